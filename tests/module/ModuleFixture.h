#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QMultiMap>
#include <QString>
#include <QStringList>

#include "host/ModuleLoader.h"
#include "server/Session.h"
#include "tests/odbcdriver/OdbcSupport.h"
#include "tests/support/TempDir.h"

namespace orbex::test {

// The module's state report parsed: single keys by value, "param" lines in order.
struct ModuleState
{
    QMap<QString, QString> values;
    QStringList params;
    QString value(const QString& key) const { return values.value(key); }
};
ModuleState parseState(const QString& text);

// An empty Orbex database in a scratch folder with one session on it, and the module
// loaded as the host loads it.
//
// `path` chooses the host's session handed to DBSync (handle()): the embedded server's
// session itself, or an ODBC connection through unixODBC to the driver of the embedded
// server on the same file. The session rows (a table of the session) are written and read
// in that host session; session() stays the test's server session on the file.
class ModuleFixture
{
public:
    explicit ModuleFixture(double clockShiftHours = 0, odbc::Path path = odbc::Path::Embedded);
    ~ModuleFixture();

    server::Session& session() { return *m_session; }
    // What DBSync receives: the server session or the ODBC connection handle.
    void* handle();
    host::ModuleLoader& module() { return m_module; }
    ModuleState state() const { return parseState(m_module.state()); }

    // A row of orbex.orbex_session written through the test's own session.
    void insertRow(const QString& name, const std::optional<QString>& value, double position);
    QStringList sessionRowNames();

    // Opens another session on the same file (say, with another clock).
    std::unique_ptr<server::Session> openSession(double clockShiftHours);

private:
    TempDir m_dir;
    QString m_file;
    std::unique_ptr<server::Session> m_session;
    std::unique_ptr<odbc::Connection> m_odbc;
    host::ModuleLoader m_module;
};

// Answers the modal windows that open while `action` runs: each one is recorded (class,
// title, message text) and closed as a user would (OK on a message box, closing a window).
struct ModalSeen
{
    QString className;
    QString title;
    QString text;
};
std::vector<ModalSeen> answerModals(const std::function<void()>& action);

} // namespace orbex::test
