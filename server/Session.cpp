#include "server/Session.h"

#include <mutex>
#include <unordered_set>

#include <sqlite3.h>

#include "server/Database.h"
#include "server/SessionImpl.h"
#include "server/SqliteError.h"

namespace orbex::server {

namespace {

void run(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw oracleErrorFrom(db, rc);
}

// The sessions alive in this process. Never destroyed, so that a session ending during the
// process's exit still finds it.
struct LiveSessions
{
    std::mutex mutex;
    std::unordered_set<const void*> sessions;
};

LiveSessions& liveSessions()
{
    static auto* live = new LiveSessions;
    return *live;
}

} // namespace

Session::Session()
{
    LiveSessions& live = liveSessions();
    const std::lock_guard lock(live.mutex);
    live.sessions.insert(static_cast<const void*>(this));
}

Session::~Session()
{
    LiveSessions& live = liveSessions();
    const std::lock_guard lock(live.mutex);
    live.sessions.erase(static_cast<const void*>(this));
}

bool Session::isLive(const void* handle)
{
    if (!handle)
        return false;
    LiveSessions& live = liveSessions();
    const std::lock_guard lock(live.mutex);
    return live.sessions.count(handle) != 0;
}

std::unique_ptr<Session> Session::open(const std::string& databaseFile,
                                       const SessionOptions& options)
{
    if (options.user.empty())
        throw OracleError(1017, "invalid username/password; logon denied");
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(databaseFile.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw OracleError(12154, "TNS:could not resolve the connect identifier specified ("
                                     + databaseFile + ")");
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 10000);
    const int version = schemaVersion(db);
    if (version != kSchemaVersion) {
        sqlite3_close(db);
        throw OracleError(
            12154,
            "TNS:could not resolve the connect identifier specified (" + databaseFile
                + (version == 0 ? " is not an Orbex database)" : " has another schema version)"));
    }
    try {
        return std::make_unique<SessionImpl>(db, options);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

void Session::beginTransaction()
{
    run(connection(), "BEGIN IMMEDIATE");
}

void Session::commit()
{
    run(connection(), "COMMIT");
}

void Session::rollback()
{
    if (inTransaction())
        run(connection(), "ROLLBACK");
}

bool Session::inTransaction()
{
    return sqlite3_get_autocommit(connection()) == 0;
}

} // namespace orbex::server
