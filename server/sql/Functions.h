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

} // namespace orbex::server::sql
