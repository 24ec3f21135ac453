#pragma once

#include <string>

#include "server/sql/Ast.h"

namespace orbex::server::sql {

// Parses one Oracle-dialect statement: a query, DELETE / UPDATE / INSERT, an anonymous
// block BEGIN ... END; of routine calls and DML, CALL, or SET ROLE. Throws OracleError with
// Oracle's code for a syntax error ("ORA-00933: SQL command not properly ended", ...), and
// ORA-03001 for Oracle syntax the embedded server does not run (CONNECT BY, ANSI joins ...).
Statement parseStatement(const std::string& sql);

// Whether an unquoted word is one of Oracle's reserved words.
bool isReservedWord(const std::string& upperWord);

} // namespace orbex::server::sql
