#pragma once

// The statements that take over the host's session parameters (LeParametrosSessao): the
// rows the host left in the session's table are read, then removed. The only copy: the
// module and its tests read them from here. Plain C++, so the server's tests need no Qt.

namespace orbex::module {

inline constexpr const char* kSqlLeParametrosSessao =
    "select * from orbex.orbex_session where name like '*BDE*%' order by n_value";
inline constexpr const char* kSqlApagaParametrosSessao =
    "delete orbex.orbex_session where name like '*BDE*%'";

} // namespace orbex::module
