#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace orbex::server {

// SQLite statements a closed statement gave back, by text, for the next statement with the
// same text. A window opened again sends the same short queries, and parsing and planning
// them is most of what they cost. The pool outlives the session when a statement does: a
// statement given back after the session closed is finalized at once.
class StatementPool
{
public:
    explicit StatementPool(sqlite3* db) : m_db(db) { }
    ~StatementPool();
    StatementPool(const StatementPool&) = delete;
    StatementPool& operator=(const StatementPool&) = delete;

    // A statement for `sqlite`, ready to bind and step; throws what SQLite's prepare reports.
    sqlite3_stmt* take(const std::string& sqlite);
    // Takes back a statement `take` gave out for `sqlite`, reset and without bindings.
    void give(const std::string& sqlite, sqlite3_stmt* stmt);
    // Finalizes what is idle, before the session closes its connection.
    void close();

private:
    // Enough for every text a window and its searches send; the oldest goes first.
    static constexpr std::size_t kMaxIdle = 32;

    sqlite3* m_db;
    std::deque<std::pair<std::string, sqlite3_stmt*>> m_idle;
};

} // namespace orbex::server
