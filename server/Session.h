#pragma once

#include <memory>
#include <optional>
#include <string>

#include "server/Statement.h"

struct sqlite3;

namespace orbex::server {

struct SessionOptions
{
    std::string user;           // the session's USER; required (kept in upper case)
    double clockShiftHours = 0; // moves this session's SYSDATE (tests of the clock check);
                                // when 0, ORBEX_SYSDATE_SHIFT_HOURS of the environment
};

// One login to an embedded Orbex database file: what the host hands to the module as its
// database handle (a Session*). It carries the user, the current company, whether the NLS
// parameters were set and whether role ORBEX_USER is enabled. Its orbex.orbex_session rows
// are its own: no other session sees them.
class Session
{
public:
    // Opens an existing database file. Throws OracleError.
    static std::unique_ptr<Session> open(const std::string& databaseFile,
                                         const SessionOptions& options);
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Whether `handle` is a session of this server that is open now. A handle that was never
    // a session, or whose session has gone, is not: the module adopts a handed-over pointer
    // as a session only when this says so, without ever reading through it.
    static bool isLive(const void* handle);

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
