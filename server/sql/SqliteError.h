#pragma once

#include <string_view>

#include "server/sql/OracleError.h"

struct sqlite3;

namespace orbex::server::sql {

// The Oracle form of a failure SQLite reported: a message that already carries an
// "ORA-NNNNN: text" (the functions and routines fail that way) keeps its code and text;
// SQLite's own failures map to the error Oracle gives for the same fault ("UNIQUE constraint
// failed" -> ORA-00001, "no such table" -> ORA-00942, a busy or read-only file, ...).
OracleError oracleErrorFromSqlite(int resultCode, std::string_view message);

// The same for the last failure on a connection, read with its extended result code.
OracleError oracleErrorFrom(sqlite3* db, int resultCode);

} // namespace orbex::server::sql
