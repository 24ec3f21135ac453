#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/sql/Coercion.h"

namespace orbex::server::sql::detail {

// The built-in Oracle functions (NVL, DECODE, SUBSTR, TO_CHAR, TRUNC, ...), each a handler
// in a table by name that checks its arguments and gives the call of the ora_* SQLite
// function that runs it (see Functions.h). Nothing when the name is not a built-in one (it
// may still be a server routine); ORA-00909/ORA-00938 for a wrong number of arguments and
// ORA-00932 for an argument of a type the function does not take.
std::optional<Out> builtinFunction(const std::string& upperName, const std::vector<Out>& args);

} // namespace orbex::server::sql::detail
