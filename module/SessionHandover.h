#pragma once

#include <QString>

namespace orbex::module {

// The handover of the host's database session: DBSync adopts the host's handle and takes
// over the connection parameters and the language that the host left as "*BDE*" rows in
// orbex.orbex_session.

// DBSync with the host's native handle. Failures travel to the caller (the host).
void DBSync(void* handle);

// Reads the "*BDE*" rows of the session in n_value order as "NAME=VALUE" lines (each
// ended by CR LF) and deletes them. Commits nothing.
QString LeParametrosSessao();

} // namespace orbex::module
