#include "server/StatementPool.h"

#include <iterator>

#include <sqlite3.h>

#include "server/sql/SqliteError.h"

namespace orbex::server {

StatementPool::~StatementPool()
{
    close();
}

sqlite3_stmt* StatementPool::take(const std::string& sqlite)
{
    // The newest first: a text sent again is usually the one just given back.
    for (auto it = m_idle.rbegin(); it != m_idle.rend(); ++it) {
        if (it->first == sqlite) {
            sqlite3_stmt* stmt = it->second;
            m_idle.erase(std::next(it).base());
            return stmt;
        }
    }
    if (!m_db)
        throw OracleError(3114, "not connected to ORACLE");
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sqlite.c_str(), static_cast<int>(sqlite.size()), 0,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw sql::oracleErrorFrom(m_db, rc);
    }
    return stmt;
}

void StatementPool::give(const std::string& sqlite, sqlite3_stmt* stmt)
{
    if (!stmt)
        return;
    // A reset statement holds no read of the database; a failed one is not kept.
    if (!m_db || sqlite3_reset(stmt) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_clear_bindings(stmt);
    if (m_idle.size() >= kMaxIdle) {
        sqlite3_finalize(m_idle.front().second);
        m_idle.pop_front();
    }
    m_idle.emplace_back(sqlite, stmt);
}

void StatementPool::close()
{
    for (auto& [text, stmt] : m_idle)
        sqlite3_finalize(stmt);
    m_idle.clear();
    m_db = nullptr;
}

} // namespace orbex::server
