#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace orbex::test::odbc {

// The driver library under test (the build tree's liborbexodbc.so).
std::string driverPath();

// Registers the driver as "Orbex" and a data source `dsn` on `database` in files of the
// folder `dir` (odbcinst.ini, odbc.ini), and points unixODBC at them, so nothing outside the
// test's folder changes.
void registerDsn(const std::string& dir, const std::string& dsn, const std::string& database);

// The module's acceptance tests run once on each connection path: the data module on the
// embedded server's session, or on an ODBC connection through unixODBC to this driver.
enum class Path { Embedded, Odbc };
std::string pathName(Path path); // "Embedded", "Odbc": the instantiation names

// The data source every test program uses for the ODBC path, registered once per process
// (unixODBC reads where its configuration is only once) in a folder of the process's own.
// `moreDrivers` adds sections to odbcinst.ini for a program that also needs other drivers;
// only the first call's text counts. A connection names its file with DATABASE=.
std::string processDsn(const std::string& moreDrivers = {});
// "DSN=...;DATABASE=<file>;UID=<user>" on the process's data source.
std::string connectionString(const std::string& file, const std::string& user);

struct Diag
{
    std::string state;
    SQLINTEGER native = 0;
    std::string message;
};
// The first diagnostic record of a handle, read through the ANSI or the wide entry point.
Diag diag(SQLSMALLINT type, SQLHANDLE handle, bool wide = false);

std::u16string utf16(const std::string& utf8);
std::string utf8(const std::u16string& text);

// An environment and a connection through the driver manager.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    SQLRETURN driverConnect(const std::string& text, bool wide = false);
    SQLHENV env() const { return m_env; }
    SQLHDBC dbc() const { return m_dbc; }
    bool connected() const { return m_connected; }

private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
};

// A statement freed at the end of the scope.
class Statement
{
public:
    explicit Statement(SQLHDBC dbc);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    operator SQLHSTMT() const { return m_stmt; }
    SQLRETURN exec(const std::string& sql, bool wide = false);
    // Every row, every column read as UTF-8 text (SQL_C_CHAR or SQL_C_WCHAR); NULL as nullopt.
    std::vector<std::vector<std::optional<std::string>>> rows(bool wide = false);

private:
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

} // namespace orbex::test::odbc
