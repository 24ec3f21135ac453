/*
 * Binds the owning handle types to SQLite's open, prepare and release calls, returning each result
 * code unchanged for the caller to check.
 */
#include "server/SqliteHandles.h"

#include <sqlite3.h>

namespace orbex::server {

void CloseSqliteConnection::operator()(sqlite3* db) const
{
    // _v2: a statement still open keeps the connection until it is finalized.
    sqlite3_close_v2(db);
}

void FinalizeSqliteStatement::operator()(sqlite3_stmt* stmt) const
{
    sqlite3_finalize(stmt);
}

int openSqlite(const char* file, int flags, SqliteConnection& db)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file, &raw, flags, nullptr);
    db.reset(raw);
    return rc;
}

int prepareSqlite(sqlite3* db, std::string_view sql, SqliteStatement& stmt, unsigned int flags)
{
    sqlite3_stmt* raw = nullptr;
    // The length is passed explicitly, so the view needs no terminating zero. Empty or
    // comment-only SQL returns SQLITE_OK with a null statement.
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &raw,
                                      nullptr);
    stmt.reset(raw);
    return rc;
}

} // namespace orbex::server
