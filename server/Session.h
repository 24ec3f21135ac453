#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/SqliteHandles.h"
#include "server/Statement.h"
#include "server/sql/OracleError.h"

struct sqlite3;

namespace orbex::server {

struct SessionOptions
{
    std::string user;           // the session's USER; required (kept in upper case)
    double clockShiftHours = 0; // moves this session's SYSDATE (tests of the clock check);
                                // when 0, ORBEX_SYSDATE_SHIFT_HOURS of the environment
};

// Why a database file could not be opened.
enum class OpenFailure {
    NotFound,     // no such file
    NoPermission, // the user may not read the file
    ReadOnly,     // the server cannot keep its working files beside it (a read-only folder)
    Locked,       // another process holds it locked
    Damaged,      // unreadable as a database: damaged, or another kind of file
    NotOrbex,     // a database, but not one made by orbex-db
    OtherVersion, // an Orbex database of another schema version
};

// A failure of Session::open: the Oracle error the server gives, and what went wrong.
class OpenError : public OracleError
{
public:
    OpenError(OpenFailure failure, int code, const std::string& text)
        : OracleError(code, text), m_failure(failure)
    { }
    OpenFailure failure() const { return m_failure; }

private:
    OpenFailure m_failure;
};

// The largest move of a session's clock, in hours either way (about 100 years): beyond it
// SYSDATE would leave the years the server can hold.
inline constexpr double kMaxClockShiftHours = 876600;

// Opens an existing Orbex database file for the server's own use (no session): the checks
// of Session::open, the connection waiting up to 10 s for another process's lock. Throws
// OpenError.
SqliteConnection openDatabaseFile(const std::string& databaseFile);

// One login to an embedded Orbex database file: what the host hands to the module as its
// database handle (a Session*). It carries the user, the current company, whether the NLS
// parameters were set and whether role ORBEX_USER is enabled. Its orbex.orbex_session rows
// are its own: no other session sees them.
class Session
{
public:
    // Opens an existing database file. Throws OpenError when the file cannot be used (it
    // says why, at once: a file locked by another process is waited for about a second),
    // OracleError otherwise (an empty user, a clock shift beyond kMaxClockShiftHours).
    static std::unique_ptr<Session> open(const std::string& databaseFile,
                                         const SessionOptions& options);
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Whether `handle` is a session of this server that is open now. A handle that was never
    // a session, or whose session has gone, is not: the module adopts a handed-over pointer
    // as a session only when this says so, without ever reading through it.
    static bool isLive(const void* handle);
    // How many sessions of this process have ended so far. A session found live stays live
    // while this count is unchanged, so a caller that checks before every row asks isLive
    // again only after some session has ended.
    static std::uint64_t endedCount();

    // Oracle-dialect text in; throws OracleError for a statement the server cannot run.
    // The translation is made once per text and kept by the session. A statement must not
    // outlive its session.
    virtual std::unique_ptr<Statement> prepare(const std::string& oracleSql) = 0;
    // prepare + execute for statements without binds.
    virtual void execute(const std::string& oracleSql) = 0;

    virtual std::string user() const = 0;
    virtual std::optional<double> currentCompany() const = 0;
    virtual bool nlsParametersSet() const = 0;
    virtual bool roleEnabled() const = 0;
    virtual double sysdate() const = 0; // the session's clock, days since 30/12/1899

    virtual sqlite3* connection() = 0; // the SQLite connection behind the session

    // One transaction over several statements (the CLI's scripts). Outside of it every
    // statement commits on its own, as on the module's autocommit connection. Throw
    // OracleError.
    virtual void beginTransaction();
    virtual void commit();
    virtual void rollback();
    bool inTransaction();

protected:
    // Every session, of whatever kind, is known to the server from here until its end.
    Session();
};

} // namespace orbex::server
