/*
 * Sets up unixODBC for the tests and wraps its handles and calls so that they exchange UTF-8
 * strings. registerDsn and processDsn write the two ini files and point the environment at them,
 * which must happen before the driver manager first reads its configuration; connectionString
 * takes care of it by calling processDsn. A Statement is opened on a Connection's handle and must
 * be gone before that Connection is destroyed. The wide flag selects the UTF-16 entry points,
 * otherwise the bytes are passed as they are. Failures to allocate or fetch become exceptions,
 * while connecting and executing return their code to the caller.
 */
#include "tests/odbcdriver/OdbcSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <QString>
#include <QTemporaryDir>

namespace orbex::test::odbc {

std::string driverPath()
{
    return ORBEX_ODBC_DRIVER_PATH;
}

void registerDsn(const std::string& dir, const std::string& dsn, const std::string& database)
{
    {
        // The inner blocks close each stream, so both files are complete on disk before the
        // environment names them.
        std::ofstream inst(dir + "/odbcinst.ini");
        inst << "[Orbex]\nDescription=Orbex embedded server\nDriver=" << driverPath() << "\n";
    }
    {
        std::ofstream ini(dir + "/odbc.ini");
        ini << "[" << dsn << "]\nDriver=Orbex\nDatabase=" << database << "\n";
    }
    ::setenv("ODBCSYSINI", dir.c_str(), 1);
    ::setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
}

std::string pathName(Path path)
{
    return path == Path::Odbc ? "Odbc" : "Embedded";
}

std::string processDsn(const std::string& moreDrivers)
{
    // The lambda runs on the first call only. Later calls return the stored name and leave the
    // files and the environment alone.
    static const std::string dsn = [&moreDrivers] {
        // Static, because the folder is deleted with this object: a plain local would take the ini
        // files away as soon as the lambda returned.
        static QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        {
            std::ofstream inst(folder + "/odbcinst.ini");
            inst << "[Orbex]\nDescription=Orbex embedded server\nDriver=" << driverPath() << "\n"
                 << moreDrivers;
        }
        {
            std::ofstream ini(folder + "/odbc.ini");
            ini << "[ORBEXTESTE]\nDriver=Orbex\n";
        }
        ::setenv("ODBCSYSINI", folder.c_str(), 1);
        ::setenv("ODBCINSTINI", "odbcinst.ini", 1);
        ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
        return std::string("ORBEXTESTE");
    }();
    return dsn;
}

std::string connectionString(const std::string& file, const std::string& user)
{
    // For the file /tmp/a.db and the user teste this gives
    // "DSN=ORBEXTESTE;DATABASE=/tmp/a.db;UID=teste;". A semicolon ends a value, so neither
    // argument may contain one.
    return "DSN=" + processDsn() + ";DATABASE=" + file + ";UID=" + user + ";";
}

std::u16string utf16(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String();
}

std::string utf8(const std::u16string& text)
{
    return QString::fromStdU16String(text).toStdString();
}

Diag diag(SQLSMALLINT type, SQLHANDLE handle, bool wide)
{
    // Stays empty, with native 0, when the handle has no record to give.
    Diag d;
    SQLSMALLINT length = 0;
    if (wide) {
        SQLWCHAR state[6] = {};
        SQLWCHAR message[1024] = {};
        if (SQL_SUCCEEDED(
                SQLGetDiagRecW(type, handle, 1, state, &d.native, message, 1024, &length))) {
            d.state = utf8(std::u16string(reinterpret_cast<const char16_t*>(state), 5));
            // The reported length is that of the full message even when it was cut to the buffer.
            // With 1500 characters only 1023 and the terminator are there, so the length is capped
            // before the buffer is read.
            d.message = utf8(std::u16string(reinterpret_cast<const char16_t*>(message),
                                            std::size_t(std::min<int>(length, 1023))));
        }
    } else {
        SQLCHAR state[6] = {};
        SQLCHAR message[1024] = {};
        if (SQL_SUCCEEDED(
                SQLGetDiagRec(type, handle, 1, state, &d.native, message, 1024, &length))) {
            d.state = reinterpret_cast<const char*>(state);
            d.message = reinterpret_cast<const char*>(message);
        }
    }
    return d;
}

Connection::Connection()
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
        throw std::runtime_error("SQLAllocHandle(ENV)");
    // The version has to be declared before a connection handle is allocated; the driver manager
    // refuses the allocation otherwise.
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc)))
        throw std::runtime_error("SQLAllocHandle(DBC)");
}

Connection::~Connection()
{
    // The order matters: a connection must be closed before its handle can be freed, and the
    // environment can go only after its connection.
    if (m_connected)
        SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

SQLRETURN Connection::driverConnect(const std::string& text, bool wide)
{
    SQLRETURN rc;
    if (wide) {
        // A local copy is needed because the ODBC call takes a pointer to non-const text. The
        // length is counted in UTF-16 units, not bytes.
        std::u16string w = utf16(text);
        rc = SQLDriverConnectW(m_dbc, nullptr, reinterpret_cast<SQLWCHAR*>(w.data()),
                               SQLSMALLINT(w.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    } else {
        std::string copy = text;
        rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(copy.data()),
                              SQLSMALLINT(copy.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }
    // Success with information also counts as connected, so the destructor disconnects in that
    // case too.
    m_connected = SQL_SUCCEEDED(rc);
    return rc;
}

Statement::Statement(SQLHDBC dbc)
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt)))
        throw std::runtime_error("SQLAllocHandle(STMT): " + diag(SQL_HANDLE_DBC, dbc).message);
}

Statement::~Statement()
{
    SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
}

SQLRETURN Statement::exec(const std::string& sql, bool wide)
{
    if (wide) {
        std::u16string w = utf16(sql);
        return SQLExecDirectW(m_stmt, reinterpret_cast<SQLWCHAR*>(w.data()), SQLINTEGER(w.size()));
    }
    std::string copy = sql;
    // SQL_NTS makes the call read up to the terminator that std::string keeps after its text,
    // whereas the wide branch passes its length.
    return SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(copy.data()), SQL_NTS);
}

std::vector<std::vector<std::optional<std::string>>> Statement::rows(bool wide)
{
    std::vector<std::vector<std::optional<std::string>>> out;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(m_stmt, &columns);
    for (;;) {
        const SQLRETURN rc = SQLFetch(m_stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            throw std::runtime_error("SQLFetch: " + diag(SQL_HANDLE_STMT, m_stmt).message);
        std::vector<std::optional<std::string>> row;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            SQLLEN indicator = 0;
            if (wide) {
                SQLWCHAR buffer[4096];
                const SQLRETURN r = SQLGetData(m_stmt, c, SQL_C_WCHAR, buffer, sizeof buffer,
                                               &indicator);
                if (!SQL_SUCCEEDED(r))
                    throw std::runtime_error("SQLGetData: "
                                             + diag(SQL_HANDLE_STMT, m_stmt).message);
                // The indicator is checked before the buffer, which holds no value for NULL.
                // Otherwise it counts bytes, so the wide text "abc" reports 6 and is read as 3
                // units.
                if (indicator == SQL_NULL_DATA)
                    row.emplace_back();
                else
                    row.emplace_back(utf8(std::u16string(reinterpret_cast<const char16_t*>(buffer),
                                                         std::size_t(indicator / 2))));
            } else {
                char buffer[8192];
                const SQLRETURN r = SQLGetData(m_stmt, c, SQL_C_CHAR, buffer, sizeof buffer,
                                               &indicator);
                if (!SQL_SUCCEEDED(r))
                    throw std::runtime_error("SQLGetData: "
                                             + diag(SQL_HANDLE_STMT, m_stmt).message);
                if (indicator == SQL_NULL_DATA)
                    row.emplace_back();
                else
                    row.emplace_back(std::string(buffer, std::size_t(indicator)));
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace orbex::test::odbc
