/*
 * Opens database files, keeps a process-wide register of living sessions and wraps SQLite's
 * transaction commands. Session::open checks the user and the clock shift first; openDatabaseFile
 * then inspects the path, connects and reads the schema version, and a SessionImpl takes over the
 * connection. A file that cannot be used is reported through refuse, which pairs an OpenFailure
 * with an Oracle error number and text. Session's constructor and destructor maintain the register
 * behind isLive and endedCount, so a session of any derived class is in it.
 */
#include "server/Session.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_set>

#include <sqlite3.h>

#include "server/Database.h"
#include "server/SessionImpl.h"
#include "server/sql/SqliteError.h"

namespace orbex::server {

namespace {

void run(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw sql::oracleErrorFrom(db, rc);
}

// The sessions alive in this process. Never destroyed, so that a session ending during the
// process's exit still finds it.
struct LiveSessions
{
    std::mutex mutex;
    std::unordered_set<const void*> sessions;
    std::atomic<std::uint64_t> ended{0};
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
    // The key is the address of the Session part of the object, so the handle a host passes on
    // must come from a Session*.
    live.sessions.insert(static_cast<const void*>(this));
}

Session::~Session()
{
    LiveSessions& live = liveSessions();
    const std::lock_guard lock(live.mutex);
    live.sessions.erase(static_cast<const void*>(this));
    // Counted after the erase and under the same lock: a caller that sees the new count and asks
    // isLive again finds the session already gone.
    live.ended.fetch_add(1, std::memory_order_release);
}

bool Session::isLive(const void* handle)
{
    if (!handle)
        return false;
    LiveSessions& live = liveSessions();
    const std::lock_guard lock(live.mutex);
    return live.sessions.count(handle) != 0;
}

std::uint64_t Session::endedCount()
{
    // Takes no lock, so a check before every row costs one atomic load; acquire pairs with the
    // release in the destructor.
    return liveSessions().ended.load(std::memory_order_acquire);
}

namespace {

// How long opening waits for a file another process holds locked: long enough for a
// checkpoint or a short write of another session, short enough to tell a user at once.
constexpr int kOpenWaitMsecs = 1000;
// How long a statement of an open session waits for another process's lock.
constexpr int kStatementWaitMsecs = 10000;

[[noreturn]] void refuse(OpenFailure failure, const std::string& file, const std::string& detail)
{
    switch (failure) {
    case OpenFailure::NotFound:
        throw OpenError(failure, 12154,
                        "TNS:could not resolve the connect identifier specified (" + file
                            + " does not exist)");
    case OpenFailure::NoPermission:
        throw OpenError(failure, 1031, "insufficient privileges: this user may not read " + file);
    case OpenFailure::ReadOnly:
        throw OpenError(failure, 1031,
                        "insufficient privileges: the server cannot create its working files ("
                            + file + "-wal, " + file + "-shm) in the folder of " + file
                            + ", which this user may not write to");
    case OpenFailure::Locked:
        throw OpenError(failure, 54,
                        "resource busy: " + file
                            + " is locked by another process; try again later");
    case OpenFailure::Damaged:
        throw OpenError(failure, 12154,
                        "TNS:could not resolve the connect identifier specified (" + file
                            + " is damaged or is not a database: " + detail + ")");
    case OpenFailure::NotOrbex:
        throw OpenError(failure, 12154,
                        "TNS:could not resolve the connect identifier specified (" + file
                            + " is not an Orbex database)");
    case OpenFailure::OtherVersion:
        throw OpenError(failure, 12154,
                        "TNS:could not resolve the connect identifier specified (" + file
                            + " has another schema version)");
    }
    throw OpenError(failure, 600, detail);
}

// What a failed step of opening means for the user.
OpenFailure failureOf(int resultCode, const std::string& message)
{
    // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517
    // & 0xff gives 5, SQLITE_BUSY.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return OpenFailure::Locked;
    // The file itself was read before (see Session::open): what cannot be opened or written
    // now are the working files beside it.
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM: return OpenFailure::ReadOnly;
    case SQLITE_ERROR:
        // SQLITE_ERROR covers many SQL errors, so only the message text tells that the settings
        // table is absent.
        if (message.find("no such table") != std::string::npos)
            return OpenFailure::NotOrbex;
        return OpenFailure::Damaged;
    default: return OpenFailure::Damaged;
    }
}

// The schema version of an open file; refuses what cannot be read.
int checkedSchemaVersion(sqlite3* db, const std::string& file)
{
    SqliteStatement stmt;
    // Opening a connection does not read the file's content yet; this first query does, so a
    // damaged header or a lock shows up here and not in openSqlite.
    int rc = prepareSqlite(db,
                           "SELECT value FROM main.orbex_server_settings "
                           "WHERE name = 'schema_version'",
                           stmt);
    // Stays 0 when the table has no such row; openDatabaseFile takes 0 for NotOrbex, so no real
    // schema may use that number.
    int version = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW) {
            version = sqlite3_column_int(stmt.get(), 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK; // the table without the row: not one of ours
        }
    }
    const int extended = rc == SQLITE_OK ? rc : sqlite3_extended_errcode(db);
    const std::string message = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(db);
    if (rc != SQLITE_OK)
        refuse(failureOf(extended, message), file, message);
    return version;
}

double checkedClockShift(double hours, const char* source)
{
    // NaN compares false with everything and would pass the range test alone, hence isfinite.
    if (!std::isfinite(hours) || std::fabs(hours) > kMaxClockShiftHours)
        throw OracleError(1841, std::string(source) + " must be a number of hours from -"
                                    + std::to_string(long(kMaxClockShiftHours)) + " to "
                                    + std::to_string(long(kMaxClockShiftHours)));
    return hours;
}

// The session's clock shift: the one asked for, else ORBEX_SYSDATE_SHIFT_HOURS.
double clockShift(const SessionOptions& options)
{
    // 0 stands for not given, so an option of 0 cannot switch off a shift set in the environment.
    if (options.clockShiftHours != 0)
        return checkedClockShift(options.clockShiftHours, "the clock shift");
    const char* shift = std::getenv("ORBEX_SYSDATE_SHIFT_HOURS");
    if (!shift || !*shift)
        return 0;
    char* end = nullptr;
    const double hours = std::strtod(shift, &end);
    // The whole value must be a number: "1.5" moves the clock by an hour and a half, while "1.5h"
    // stops at the h and is passed on as NaN to raise the same error as a value out of range.
    if (end == shift || *end)
        return checkedClockShift(std::nan(""), "ORBEX_SYSDATE_SHIFT_HOURS");
    return checkedClockShift(hours, "ORBEX_SYSDATE_SHIFT_HOURS");
}

} // namespace

SqliteConnection openDatabaseFile(const std::string& databaseFile)
{
    // The file itself first: missing, unreadable, or no file at all.
    std::error_code ec;
    const std::filesystem::path path(databaseFile);
    // The error_code overload reports a failed lookup through the status instead of throwing
    // filesystem_error, which is not an OpenError.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        refuse(OpenFailure::NotFound, databaseFile, {});
    if (!std::filesystem::is_regular_file(status))
        refuse(OpenFailure::Damaged, databaseFile, "not a regular file");
    if (!std::ifstream(path, std::ios::binary))
        refuse(OpenFailure::NoPermission, databaseFile, {});

    SqliteConnection db;
    // Without SQLITE_OPEN_CREATE a file removed since the check is an error and not a new empty
    // database. NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not
    // use it at once.
    const int rc = openSqlite(databaseFile.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                              db);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db.get()) : "out of memory";
        const int extended = db ? sqlite3_extended_errcode(db.get()) : rc;
        refuse(failureOf(extended, message), databaseFile, message);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kOpenWaitMsecs);
    const int version = checkedSchemaVersion(db.get(), databaseFile);
    if (version != kSchemaVersion)
        refuse(version == 0 ? OpenFailure::NotOrbex : OpenFailure::OtherVersion, databaseFile, {});
    sqlite3_busy_timeout(db.get(), kStatementWaitMsecs);
    return db;
}

std::unique_ptr<Session> Session::open(const std::string& databaseFile,
                                       const SessionOptions& options)
{
    if (options.user.empty())
        throw OracleError(1017, "invalid username/password; logon denied");
    SessionOptions resolved = options;
    resolved.clockShiftHours = clockShift(options);
    SqliteConnection db = openDatabaseFile(databaseFile);
    // If the constructor throws, no SessionImpl destructor runs and db still closes the
    // connection; releasing it earlier would leak it.
    auto session = std::make_unique<SessionImpl>(db.get(), resolved);
    db.release(); // the session closes it
    return session;
}

void Session::beginTransaction()
{
    // IMMEDIATE takes the write lock at once, so a busy file fails here and not halfway through
    // the script's statements.
    run(connection(), "BEGIN IMMEDIATE");
}

void Session::commit()
{
    run(connection(), "COMMIT");
}

void Session::rollback()
{
    // SQLite ends the transaction itself after some errors, such as a full disk, and a ROLLBACK
    // would then fail; the test lets callers roll back without knowing whether that happened.
    if (inTransaction())
        run(connection(), "ROLLBACK");
}

bool Session::inTransaction()
{
    return sqlite3_get_autocommit(connection()) == 0;
}

} // namespace orbex::server
