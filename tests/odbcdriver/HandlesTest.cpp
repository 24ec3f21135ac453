// Handles the driver never gave out, or has freed, are refused with SQL_INVALID_HANDLE: called
// straight into the library (as the driver manager calls it) and through the driver manager.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "tests/odbcdriver/OdbcSupport.h"
#include "tests/server/Fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace orbex::test::odbc;

// The driver's own entry points, looked up in the library.
struct Driver
{
    void* library = nullptr;
    decltype(&::SQLAllocHandle) allocHandle = nullptr;
    decltype(&::SQLFreeHandle) freeHandle = nullptr;
    decltype(&::SQLDriverConnect) driverConnect = nullptr;
    decltype(&::SQLDisconnect) disconnect = nullptr;
    decltype(&::SQLExecDirect) execDirect = nullptr;
    decltype(&::SQLExecDirectW) execDirectW = nullptr;
    decltype(&::SQLPrepare) prepare = nullptr;
    decltype(&::SQLExecute) execute = nullptr;
    decltype(&::SQLBindParameter) bindParameter = nullptr;
    decltype(&::SQLFetch) fetch = nullptr;
    decltype(&::SQLGetData) getData = nullptr;
    decltype(&::SQLNumResultCols) numResultCols = nullptr;
    decltype(&::SQLGetDiagRec) getDiagRec = nullptr;
    decltype(&::SQLGetDiagFieldW) getDiagFieldW = nullptr;
    decltype(&::SQLGetInfo) getInfo = nullptr;
    decltype(&::SQLSetEnvAttr) setEnvAttr = nullptr;
    decltype(&::SQLSetConnectAttr) setConnectAttr = nullptr;
    decltype(&::SQLFreeStmt) freeStmt = nullptr;
    decltype(&::SQLEndTran) endTran = nullptr;

    // A constructor cannot use ASSERT_*, so a failed load just leaves every pointer null, and
    // SetUp reports it before the first call.
    Driver()
    {
        // RTLD_NOW makes an unresolved symbol fail here rather than at its first call. RTLD_LOCAL
        // keeps the driver's SQL* names out of global lookup, so this load does not take over the
        // plain SQL* calls in the last test.
        library = dlopen(driverPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        // `f` is deduced as a reference to the member, so the reference is stripped to get the
        // function pointer type for the cast. A name the library lacks leaves that member null.
        auto get = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(library, name));
        };
        get(allocHandle, "SQLAllocHandle");
        get(freeHandle, "SQLFreeHandle");
        get(driverConnect, "SQLDriverConnect");
        get(disconnect, "SQLDisconnect");
        get(execDirect, "SQLExecDirect");
        get(execDirectW, "SQLExecDirectW");
        get(prepare, "SQLPrepare");
        get(execute, "SQLExecute");
        get(bindParameter, "SQLBindParameter");
        get(fetch, "SQLFetch");
        get(getData, "SQLGetData");
        get(numResultCols, "SQLNumResultCols");
        get(getDiagRec, "SQLGetDiagRec");
        get(getDiagFieldW, "SQLGetDiagFieldW");
        get(getInfo, "SQLGetInfo");
        get(setEnvAttr, "SQLSetEnvAttr");
        get(setConnectAttr, "SQLSetConnectAttr");
        get(freeStmt, "SQLFreeStmt");
        get(endTran, "SQLEndTran");
    }
};

// GoogleTest makes a new fixture object for each test, so each test has its own environment,
// connection and statement, while the database file and its directory are static and shared. A
// non-null handle member means TearDown still has to release it.
class OdbcHandles : public ::testing::Test
{
protected:
    // Runs before the suite's first test, and again on each round of --gtest_repeat; the guard
    // then keeps the existing database.
    static void SetUpTestSuite()
    {
        if (s_dir)
            return;
        s_dir = new orbex::test::TempDir;
        s_file = s_dir->path("plant.db").toStdString();
        orbex::test::buildFixture(s_file);
        registerDsn(s_dir->path().toStdString(), "ORBEXTEST", s_file);
        // Deletion waits for process exit, so the directory outlives any repeat. The lambda needs
        // no capture because s_dir is static, and so converts to the plain function pointer atexit
        // takes.
        std::atexit([] { delete s_dir; });
    }

    void SetUp() override
    {
        ASSERT_NE(d.library, nullptr) << dlerror();
        ASSERT_NE(d.endTran, nullptr);
        // Parents come first: environment, connection, login, then statement. No
        // SQL_ATTR_ODBC_VERSION is set, which a driver manager would insist on before allocating a
        // connection.
        ASSERT_EQ(d.allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_SUCCESS);
        ASSERT_EQ(d.allocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_SUCCESS);
        std::string text = "DATABASE=" + s_file + ";UID=teste;PWD=x";
        ASSERT_EQ(d.driverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
                  SQL_SUCCESS);
        ASSERT_EQ(d.allocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_SUCCESS);
    }

    // GoogleTest calls this even when SetUp stopped at a failed ASSERT, so each handle is tested
    // for null first. Children are released before parents, and the connection is closed before it
    // is freed.
    void TearDown() override
    {
        if (stmt)
            d.freeHandle(SQL_HANDLE_STMT, stmt);
        if (dbc) {
            d.disconnect(dbc);
            d.freeHandle(SQL_HANDLE_DBC, dbc);
        }
        if (env)
            d.freeHandle(SQL_HANDLE_ENV, env);
    }

    // Every kind of call on `h` as a statement, a connection and an environment.
    void expectRefused(SQLHANDLE h, const char* what)
    {
        SCOPED_TRACE(what);
        SQLCHAR sql[] = "select 1 from dual";
        char buffer[16];
        SQLLEN indicator = 0;
        SQLSMALLINT count = 0;
        SQLINTEGER native = 0;
        SQLCHAR state[6];
        EXPECT_EQ(d.execDirect(h, sql, SQL_NTS), SQL_INVALID_HANDLE);
        EXPECT_EQ(d.prepare(h, sql, SQL_NTS), SQL_INVALID_HANDLE);
        EXPECT_EQ(d.execute(h), SQL_INVALID_HANDLE);
        EXPECT_EQ(d.bindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, buffer, 1,
                                  &indicator),
                  SQL_INVALID_HANDLE);
        EXPECT_EQ(d.fetch(h), SQL_INVALID_HANDLE);
        EXPECT_EQ(d.getData(h, 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator),
                  SQL_INVALID_HANDLE);
        EXPECT_EQ(d.numResultCols(h, &count), SQL_INVALID_HANDLE);
        EXPECT_EQ(d.freeStmt(h, SQL_CLOSE), SQL_INVALID_HANDLE);
        // A live statement with no records would give SQL_NO_DATA here, so the result tells a bad
        // handle from an empty diagnostic list.
        EXPECT_EQ(d.getDiagRec(SQL_HANDLE_STMT, h, 1, state, &native, nullptr, 0, nullptr),
                  SQL_INVALID_HANDLE);
        EXPECT_EQ(d.getInfo(h, SQL_DBMS_NAME, buffer, sizeof buffer, nullptr), SQL_INVALID_HANDLE);
        EXPECT_EQ(d.setConnectAttr(h, SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
                  SQL_INVALID_HANDLE);
        EXPECT_EQ(d.endTran(SQL_HANDLE_DBC, h, SQL_COMMIT), SQL_INVALID_HANDLE);
        EXPECT_EQ(d.disconnect(h), SQL_INVALID_HANDLE);
        EXPECT_EQ(
            d.setEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
            SQL_INVALID_HANDLE);
        SQLHANDLE child = nullptr;
        EXPECT_EQ(d.allocHandle(SQL_HANDLE_STMT, h, &child), SQL_INVALID_HANDLE);
        // Freeing is tried last, as all three kinds, after the other calls have seen `h` as it was
        // passed in.
        EXPECT_EQ(d.freeHandle(SQL_HANDLE_STMT, h), SQL_INVALID_HANDLE);
        EXPECT_EQ(d.freeHandle(SQL_HANDLE_DBC, h), SQL_INVALID_HANDLE);
        EXPECT_EQ(d.freeHandle(SQL_HANDLE_ENV, h), SQL_INVALID_HANDLE);
    }

    static orbex::test::TempDir* s_dir;
    static std::string s_file;
    Driver d;
    SQLHANDLE env = nullptr, dbc = nullptr, stmt = nullptr;
};

orbex::test::TempDir* OdbcHandles::s_dir = nullptr;
std::string OdbcHandles::s_file;

TEST_F(OdbcHandles, TheLibraryAnswersWhenCalledDirectly)
{
    SQLCHAR sql[] = "select 'ação' from dual";
    ASSERT_EQ(d.execDirect(stmt, sql, SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(d.fetch(stmt), SQL_SUCCESS);
    char text[16];
    SQLLEN indicator = 0;
    // In UTF-8 "ação" is 6 bytes, since ç and ã take two each, so it fits the 16-byte buffer with
    // its terminator. The indicator gives the length without the terminator.
    ASSERT_EQ(d.getData(stmt, 1, SQL_C_CHAR, text, sizeof text, &indicator), SQL_SUCCESS);
    EXPECT_EQ(std::string(text, std::size_t(indicator)), "ação");
    // A failure's text through the wide diagnostic field.
    std::u16string bad = utf16("select * from orbex.nao_existe");
    EXPECT_EQ(d.execDirectW(stmt, reinterpret_cast<SQLWCHAR*>(bad.data()), SQL_NTS), SQL_ERROR);
    SQLWCHAR message[128];
    SQLSMALLINT bytes = 0;
    // Lengths here are in bytes: the buffer is passed as 256, not 128. The expected message has 39
    // characters, so `bytes` comes back as 78 and half of it is the length in UTF-16 units.
    ASSERT_EQ(d.getDiagFieldW(SQL_HANDLE_STMT, stmt, 1, SQL_DIAG_MESSAGE_TEXT, message,
                              sizeof message, &bytes),
              SQL_SUCCESS);
    EXPECT_EQ(
        utf8(std::u16string(reinterpret_cast<const char16_t*>(message), std::size_t(bytes / 2))),
        "ORA-00942: table or view does not exist");
}

TEST_F(OdbcHandles, NullGarbageFreedAndWrongKindHandlesAreRefused)
{
    expectRefused(nullptr, "null");
    // Not an address the driver gave out; reading through it to decide could crash the process.
    expectRefused(reinterpret_cast<SQLHANDLE>(std::uintptr_t(0xdeadbeef)), "garbage");
    char bytes[64] = {};
    // This memory can be read, so the refusal cannot depend on a failing access.
    expectRefused(bytes, "a caller's own memory");

    // Freed handles: a statement, then its connection and environment; a new statement made
    // meanwhile stays valid and the freed one stays refused.
    SQLHANDLE freed = stmt;
    ASSERT_EQ(d.freeHandle(SQL_HANDLE_STMT, stmt), SQL_SUCCESS);
    // Without this, TearDown would free the statement a second time.
    stmt = nullptr;
    SQLHANDLE fresh = nullptr;
    // Allocated before the freed value is tried again: if the new statement got the same handle
    // value, the old one would be accepted and the checks below would fail.
    ASSERT_EQ(d.allocHandle(SQL_HANDLE_STMT, dbc, &fresh), SQL_SUCCESS);
    expectRefused(freed, "freed statement");
    SQLCHAR sql[] = "select 1 from dual";
    // The refused calls on the old value, frees among them, must leave the new statement working.
    EXPECT_EQ(d.execDirect(fresh, sql, SQL_NTS), SQL_SUCCESS);

    // A connection's statements go with its disconnection.
    ASSERT_EQ(d.disconnect(dbc), SQL_SUCCESS);
    EXPECT_EQ(d.fetch(fresh), SQL_INVALID_HANDLE);
    SQLHANDLE freedDbc = dbc;
    ASSERT_EQ(d.freeHandle(SQL_HANDLE_DBC, dbc), SQL_SUCCESS);
    dbc = nullptr;
    expectRefused(freedDbc, "freed connection");
    SQLHANDLE freedEnv = env;
    ASSERT_EQ(d.freeHandle(SQL_HANDLE_ENV, env), SQL_SUCCESS);
    env = nullptr;
    expectRefused(freedEnv, "freed environment");
}

// All three handles are live here, so a refusal has to come from their kind. None is set to null,
// because a refused free leaves the handle for TearDown to release.
TEST_F(OdbcHandles, AHandleOfOneKindIsNoHandleOfAnother)
{
    SQLCHAR sql[] = "select 1 from dual";
    EXPECT_EQ(d.execDirect(dbc, sql, SQL_NTS), SQL_INVALID_HANDLE);
    EXPECT_EQ(d.execDirect(env, sql, SQL_NTS), SQL_INVALID_HANDLE);
    EXPECT_EQ(d.disconnect(stmt), SQL_INVALID_HANDLE);
    EXPECT_EQ(d.freeHandle(SQL_HANDLE_ENV, dbc), SQL_INVALID_HANDLE);
    EXPECT_EQ(d.freeHandle(SQL_HANDLE_DBC, stmt), SQL_INVALID_HANDLE);
    EXPECT_EQ(d.execDirect(stmt, sql, SQL_NTS), SQL_SUCCESS); // all still alive
}

// The SQL* calls here are the linked ones, not the pointers in `d`, and the statement belongs to a
// separate connection made through the data source that SetUpTestSuite registered.
TEST_F(OdbcHandles, TheDriverManagerRefusesThemToo)
{
    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.driverConnect("DSN=ORBEXTEST;UID=teste")));
    SQLHSTMT st = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, connection.dbc(), &st), SQL_SUCCESS);
    ASSERT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, st), SQL_SUCCESS);
    SQLCHAR sql[] = "select 1 from dual";
    char bytes[64] = {};
    // `st` keeps its old value after the free, so the loop covers null, a freed handle and memory
    // that was never a handle.
    for (SQLHSTMT bad : {SQLHSTMT(nullptr), st, SQLHSTMT(bytes)}) {
        EXPECT_EQ(SQLExecDirect(bad, sql, SQL_NTS), SQL_INVALID_HANDLE);
        EXPECT_EQ(SQLFetch(bad), SQL_INVALID_HANDLE);
        EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, bad), SQL_INVALID_HANDLE);
    }
    EXPECT_EQ(SQLDisconnect(SQLHDBC(bytes)), SQL_INVALID_HANDLE);
}

} // namespace
