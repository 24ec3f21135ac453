// Connecting, running a statement and disconnecting many times leaves no memory behind.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <string>

#include "tests/odbcdriver/OdbcSupport.h"
#include "tests/server/Fixture.h"
#include "tests/support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator holds for the program.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace orbex::test::odbc;

// glibc counts the chunks parked in its per-thread cache and fast bins as in use, so
// uordblks drifts by tens of kilobytes with the allocation pattern alone. With both turned
// off (ctest starts this test with these tunables) it is the exact count of live bytes.
constexpr const char* exactMallocTunables = "glibc.malloc.tcache_count=0:glibc.malloc.mxfast=0";

bool countIsExact()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables && std::string(tunables).find(exactMallocTunables) != std::string::npos;
#endif
}

std::size_t allocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// One cycle as a client makes it: environment, connection, a prepared statement with a
// bound parameter, every row fetched and read, then everything freed.
void cycle(int n)
{
    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.driverConnect("DSN=ORBEXTEST;UID=teste;PWD=x")))
        << diag(SQL_HANDLE_DBC, connection.dbc()).message;
    Statement st(connection.dbc());
    SQLCHAR sql[] = "select id_pre_etiqueta, usuario_criacao, data_criacao, peso_liquido from "
                    "orbex_pcp.pre_etiqueta where id_pre_etiqueta > ? order by 1";
    ASSERT_EQ(SQLPrepare(st, sql, SQL_NTS), SQL_SUCCESS);
    SQLINTEGER from = n % 3;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &from, 0,
                               &indicator),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(st), SQL_SUCCESS);
    int rows = 0;
    while (SQLFetch(st) == SQL_SUCCESS) {
        char text[64];
        SQL_TIMESTAMP_STRUCT ts;
        SQLLEN length = 0;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(st, 2, SQL_C_CHAR, text, sizeof text, &length)));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(st, 3, SQL_C_TYPE_TIMESTAMP, &ts, 0, &length)));
        ++rows;
    }
    ASSERT_GT(rows, 0);
}

TEST(OdbcCycles, AThousandConnectionsLeaveNoMemoryBehind)
{
    ASSERT_TRUE(countIsExact()) << "start this test with GLIBC_TUNABLES=" << exactMallocTunables
                                << " (ctest does)";
    orbex::test::TempDir dir;
    const std::string file = dir.path("plant.db").toStdString();
    orbex::test::buildFixture(file);
    registerDsn(dir.path().toStdString(), "ORBEXTEST", file);
    // The first cycles load the driver and fill the caches that live as long as the process.
    for (int i = 0; i < 50; ++i)
        ASSERT_NO_FATAL_FAILURE(cycle(i));
    const std::size_t before = allocatedBytes();
    for (int i = 0; i < 1000; ++i)
        ASSERT_NO_FATAL_FAILURE(cycle(i));
    const std::size_t after = allocatedBytes();
    // The count is exact, so a leak of even the smallest chunk a cycle would show here.
    EXPECT_LT(after, before + 16 * 1000) << "before " << before << ", after " << after;
}

} // namespace
