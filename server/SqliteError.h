#pragma once

#include <string>

#include "server/sql/OracleError.h"

struct sqlite3;

namespace orbex::server {

// Turns SQLite's failure on a connection into the error Oracle gives for the same fault
// ("UNIQUE constraint failed" -> ORA-00001, a routine's own "ORA-NNNNN: ..." text kept).
OracleError oracleErrorFrom(sqlite3* db, int resultCode);
OracleError oracleErrorFromMessage(int resultCode, const std::string& message);

} // namespace orbex::server
