#pragma once

#include <memory>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace orbex::server {

// Owning SQLite handles: every path out of a scope, a throw included, releases them.
struct CloseSqliteConnection
{
    void operator()(sqlite3* db) const; // sqlite3_close_v2
};

struct FinalizeSqliteStatement
{
    void operator()(sqlite3_stmt* stmt) const; // sqlite3_finalize
};

using SqliteConnection = std::unique_ptr<sqlite3, CloseSqliteConnection>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, FinalizeSqliteStatement>;

// Opens a connection with sqlite3_open_v2; on failure the handle SQLite may still give (for its
// message) is owned all the same.
int openSqlite(const char* file, int flags, SqliteConnection& db);

// Prepares a statement with sqlite3_prepare_v3; `stmt` holds nothing when it fails.
int prepareSqlite(sqlite3* db, std::string_view sql, SqliteStatement& stmt, unsigned int flags = 0);

} // namespace orbex::server
