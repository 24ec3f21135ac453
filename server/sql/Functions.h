#pragma once

#include <functional>
#include <string>

#include "server/sql/OracleError.h"

struct sqlite3;

namespace orbex::server::sql {

// What the built-in Oracle functions ask of the session they run in.
struct SessionContext
{
    std::function<double()> sysdate;         // days since 30/12/1899
    std::function<std::string()> user;       // USER
    std::function<std::string()> dateFormat; // NLS_DATE_FORMAT, e.g. "DD/MM/YYYY"
};

// Registers on one SQLite connection the functions the translated statements call
// (decode, nvl, lpad, to_char, to_date, trunc, date arithmetic, sysdate, user, date
// literals read under the session's format, ...). The context must outlive the connection.
void registerOracleFunctions(sqlite3* db, const SessionContext* context);

// The local wall clock as days since 30/12/1899, to the second: what SYSDATE reads when the
// context gives no clock of its own.
double systemClockDays();

// The Oracle form of a failure SQLite reported for a translated statement: the functions
// above fail with "ORA-NNNNN: text", which keeps its code; SQLite's own failures map to
// the nearest Oracle error (a unique or NOT NULL constraint, a busy or read-only file).
OracleError oracleErrorFromSqlite(int resultCode, const char* message);

} // namespace orbex::server::sql
