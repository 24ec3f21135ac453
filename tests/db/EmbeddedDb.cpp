/*
 * Creates the scratch database through the server, then runs the test's setup over a separate raw
 * SQLite connection that is closed before the constructor returns, so sessions opened later on the
 * same path see the finished schema.
 */
#include "tests/db/EmbeddedDb.h"

#include <stdexcept>

#include <sqlite3.h>

#include "server/Database.h"

namespace orbex::test {

EmbeddedDb::EmbeddedDb(const std::string& setupSqlite,
                       const std::optional<std::string>& rolePassword)
    : m_file(m_dir.path(QStringLiteral("orbex.db")).toStdString())
{
    server::createDatabase(m_file, rolePassword);
    if (setupSqlite.empty())
        return;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open(m_file.c_str(), &db);
    try {
        if (rc != SQLITE_OK)
            throw std::runtime_error("cannot open " + m_file);
        server::execScript(db, setupSqlite);
    } catch (...) {
        // SQLite usually hands back a handle even when opening fails, so a failed open and a
        // failed script both close it here before the exception goes on.
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

std::unique_ptr<server::Session> EmbeddedDb::open(const std::string& user) const
{
    server::SessionOptions options;
    options.user = user;
    return server::Session::open(m_file, options);
}

void EmbeddedDb::exec(server::Session& session, const std::string& sqlite)
{
    server::execScript(session.connection(), sqlite);
}

std::string EmbeddedDb::value(server::Session& session, const std::string& sqlite)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(session.connection(), sqlite.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(session.connection()));
    std::string text;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        // The text belongs to the statement, so it is copied before the finalize; a NULL column
        // gives an empty string, while no row at all throws.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        text = p ? p : "";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW)
        throw std::runtime_error("no row: " + sqlite);
    return text;
}

} // namespace orbex::test
