#pragma once

#include <QString>

namespace orbex::host {

// The embedded demo database the host opens when no other is named: "demo.orbex" in the
// user's data folder (~/.local/share/Orbex/orbex-host on Linux).
QString defaultDemoDatabasePath();

// Creates the demo database at `file` unless it exists. Throws std::runtime_error.
void ensureDemoDatabase(const QString& file);

// The user the host logs in as on the demo database.
QString demoUser();

} // namespace orbex::host
