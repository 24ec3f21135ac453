/*
 * Supplies the two sessions the driver tests run against, one on the embedded server and one
 * through ODBC, behind the same interface. Each backend creates the items table from one shared
 * template while it is constructed, then hands out its raw session handle and runs plain
 * statements on that same session, so a test can compare what the layer did with what the session
 * holds. The ODBC side also needs configuration files and environment variables, which are written
 * during static initialisation, before a connection is made. The parameters for a self-opened
 * connection lead to the same database file as the backend's own session.
 */
#include "tests/db/Backends.h"

#include <clocale>
#include <stdexcept>

#include <sql.h>
#include <sqlext.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/db/EmbeddedDb.h"

namespace orbex::test {

namespace {

// The date-time type is %1 and the table name %2, although %2 stands first in the text: arg(a, b)
// fills by number, not by position. With "TIMESTAMP" and "items" it gives "create table items(...
// born TIMESTAMP, ...)".
const char* const itemsTable =
    "create table %2(id INTEGER, amount DOUBLE, name VARCHAR(40), born %1, photo BLOB)";

// The real embedded server, on a database it made from its schema: the other side is a
// session of its own, and plain statements run on that session's SQLite connection.
class EmbeddedBackend final : public Backend
{
public:
    EmbeddedBackend()
        : m_db(QString::fromLatin1(itemsTable)
                   .arg(QStringLiteral("DATE"), QStringLiteral("orbex__items"))
                   .toStdString()),
          m_session(m_db.open())
    { }

    QString driver() const override { return QStringLiteral("embedded"); }
    void* otherSideHandle() override { return m_session.get(); }
    void otherSideExec(const std::string& sql) override { EmbeddedDb::exec(*m_session, sql); }
    std::string otherSideValue(const std::string& sql) override
    {
        return EmbeddedDb::value(*m_session, sql);
    }
    // The server name is the path of the database file, so a connection that logs in by itself
    // finds the same items table as this session.
    QStringList selfOpenParams() const override
    {
        return {QStringLiteral("SERVER NAME=") + QString::fromStdString(m_db.file()),
                QStringLiteral("USER NAME=teste")};
    }
    QString items() const override { return QStringLiteral("orbex.items"); }
    std::string storedItems() const override { return "orbex__items"; }
    void makePrivateTable() override { }
    // Fills %1 with the dotted name: "select n_value from %1" reads from orbex.orbex_session here,
    // and from orbex__orbex_session in the variant for plain statements.
    QString privateTable(const char* sql) const override
    {
        return QString::fromUtf8(sql).arg(QStringLiteral("orbex.orbex_session"));
    }
    std::string storedPrivateTable(const char* sql) const override
    {
        return QString::fromUtf8(sql).arg(QStringLiteral("orbex__orbex_session")).toStdString();
    }
    QString missingTableText() const override
    {
        return QStringLiteral("ORA-00942: table or view does not exist");
    }

private:
    // The order of these two members matters: the session is opened on the database, so the
    // database must be constructed first, and it is destroyed last, after the session has ended.
    EmbeddedDb m_db;
    std::unique_ptr<server::Session> m_session;
};

// The ODBC driver manager reads its configuration from ODBCSYSINI/ODBCINI: one temporary
// folder for the whole run, with the SQLite ODBC driver and a data source on one file.
struct OdbcSetup
{
    // The folder is deleted with this object, so the object has to live as long as ODBC may still
    // read the files or open the database inside it.
    QTemporaryDir dir;
    QString file;

    OdbcSetup()
    {
        file = dir.filePath(QStringLiteral("orbex-odbc.db"));
        QFile inst(dir.filePath(QStringLiteral("odbcinst.ini")));
        inst.open(QIODevice::WriteOnly);
        inst.write("[SQLite3 Orbex]\n"
                   "Description=SQLite3 ODBC driver (tests)\n"
                   "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                   "Threading=2\n"
                   "DontDLClose=1\n");
        inst.close();
        QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
        ini.open(QIODevice::WriteOnly);
        // The Driver entry must repeat the section name written to odbcinst.ini above, since that
        // is how the driver manager finds the library. Database is one fixed file, shared by every
        // ODBC connection of the run.
        ini.write("[orbex_test]\nDriver=SQLite3 Orbex\nDatabase=" + file.toUtf8()
                  + "\nTimeout=5000\nSyncPragma=OFF\n");
        ini.close();
        // The SQLite ODBC driver has no wide entry points: unixODBC converts the wide calls
        // to it through the codeset of the process's locale, which a Qt application takes
        // from the environment; this program has none, so it says UTF-8 itself.
        std::setlocale(LC_ALL, "C.UTF-8");
        // ODBCSYSINI is the folder and ODBCINSTINI a file name within it, while ODBCINI is a
        // complete path.
        qputenv("ODBCSYSINI", dir.path().toUtf8());
        qputenv("ODBCINSTINI", "odbcinst.ini");
        qputenv("ODBCINI", dir.filePath(QStringLiteral("odbc.ini")).toUtf8());
    }

    // The setup is made on the first call and reused afterwards, so the files are written once
    // however many backends are created.
    static OdbcSetup& instance()
    {
        static OdbcSetup setup;
        return setup;
    }
};

// The driver manager reads its configuration paths once, at its first use in the process:
// set them up before any test runs.
const bool odbcConfigured = (OdbcSetup::instance(), true);

class OdbcBackend final : public Backend
{
public:
    OdbcBackend()
    {
        OdbcSetup::instance();
        // The order is fixed by ODBC: the environment must know its version before a connection
        // handle can be allocated from it.
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        SQLCHAR connect[] = "DSN=orbex_test;";
        const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, connect, SQL_NTS, nullptr, 0, nullptr,
                                              SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc))
            throw std::runtime_error("the test cannot connect through ODBC: "
                                     + diag(SQL_HANDLE_DBC, m_dbc));
        // The database file outlives a single backend, so the table of an earlier test may still
        // be there. Dropping it first lets the create succeed and gives each test an empty table.
        otherSideExec("drop table if exists items");
        otherSideExec(QString::fromLatin1(itemsTable)
                          .arg(QStringLiteral("TIMESTAMP"), QStringLiteral("items"))
                          .toStdString());
    }
    ~OdbcBackend() override
    {
        // ODBC frees from the inside out: a connection must be disconnected before its handle is
        // freed, and the environment can go only after its connection.
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }

    QString driver() const override { return QStringLiteral("odbc"); }
    void* otherSideHandle() override { return m_dbc; }
    void otherSideExec(const std::string& sql) override
    {
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS);
        // SQL_NO_DATA is no failure: ODBC 3 returns it for an update or delete that matched no
        // row. The message is copied out here because the diagnostics vanish with the statement
        // handle freed below.
        const std::string message = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA
                                        ? ""
                                        : diag(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (!message.empty())
            throw std::runtime_error(message);
    }
    std::string otherSideValue(const std::string& sql) override
    {
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS);
        std::string value;
        std::string message;
        if (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLFetch(stmt))) {
            // One byte goes to the terminator, so at most 255 bytes of the value come back.
            // Starting from zeros keeps the buffer a valid empty string if nothing is written to
            // it.
            char buffer[256] = {};
            SQLLEN length = 0;
            SQLGetData(stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, &length);
            value = buffer;
        } else {
            message = diag(SQL_HANDLE_STMT, stmt);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (!message.empty())
            throw std::runtime_error(message);
        return value;
    }
    QStringList selfOpenParams() const override
    {
        // The server name is the data source section of odbc.ini, which points at the same file as
        // this backend's own connection.
        return {QStringLiteral("SERVER NAME=orbex_test"), QStringLiteral("USER NAME=teste")};
    }
    QString items() const override { return QStringLiteral("items"); }
    std::string storedItems() const override { return "items"; }
    void makePrivateTable() override
    {
        otherSideExec("create temp table mark(name TEXT, n_value INTEGER)");
    }
    QString privateTable(const char* sql) const override
    {
        return QString::fromUtf8(sql).arg(QStringLiteral("mark"));
    }
    std::string storedPrivateTable(const char* sql) const override
    {
        return QString::fromUtf8(sql).arg(QStringLiteral("mark")).toStdString();
    }
    // The driver's message repeats the name of the table it did not find, so this text fits only
    // statements that ask for missing_table.
    QString missingTableText() const override { return QStringLiteral("missing_table"); }

private:
    // Returns the text of the first diagnostic record only. The buffers start zeroed, so a handle
    // without a record gives an empty string, which the callers take as nothing to throw.
    static std::string diag(SQLSMALLINT type, SQLHANDLE handle)
    {
        SQLCHAR state[6] = {}, message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
        return std::string(reinterpret_cast<char*>(message));
    }

    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
};

} // namespace

// The comparison is exact and case-sensitive: only "odbc" selects ODBC, and any other text, "ODBC"
// included, gives the embedded server.
std::unique_ptr<Backend> Backend::create(const QString& driver)
{
    if (driver == QLatin1String("odbc"))
        return std::make_unique<OdbcBackend>();
    return std::make_unique<EmbeddedBackend>();
}

} // namespace orbex::test
