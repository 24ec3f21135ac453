#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QMultiMap>
#include <QString>
#include <QStringList>

#include "host/ModuleLoader.h"
#include "server/Session.h"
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
class ModuleFixture
{
public:
    explicit ModuleFixture(double clockShiftHours = 0);
    ~ModuleFixture();

    server::Session& session() { return *m_session; }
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
