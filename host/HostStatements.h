#pragma once

// The statement with which the host leaves one session parameter for the module (name,
// value, position, bound in that order). The only copy: the host, the module's tests and
// the benchmarks read it from here.

namespace orbex::host {

inline constexpr const char* kSqlInsereLinhaSessao =
    "insert into orbex.orbex_session (name, c_value, n_value) values (:name, :value, :pos)";

} // namespace orbex::host
