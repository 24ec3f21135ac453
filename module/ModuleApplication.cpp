#include "module/ModuleApplication.h"

#include <QApplication>
#include <QWidget>

namespace orbex::module {

namespace {
ModuleApplication* s_instance = nullptr;

// QApplication keeps references to argc and argv for its whole life.
int s_argc = 1;
char s_programName[] = "orbex_r210";
char* s_argv[] = {s_programName, nullptr};
} // namespace

ModuleApplication::ModuleApplication()
{
    if (!QCoreApplication::instance())
        m_qtApplication = std::make_unique<QApplication>(s_argc, s_argv);
    setObjectName(QStringLiteral("Application"));
    s_instance = this;
}

ModuleApplication::~ModuleApplication()
{
    if (s_instance == this)
        s_instance = nullptr;
    // A host that already destroyed its QApplication (process exit without unloading the
    // module first) leaves widgets that can no longer be deleted safely: leave them to the
    // operating system.
    if (QCoreApplication::instance()) {
        // Owned objects go last-in first-out, so a window never outlives what it uses.
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
            delete it->data();
        delete m_window.data();
        // Qt children (the translation dispatcher) go while the QApplication still exists.
        qDeleteAll(children());
    }
    m_owned.clear();
    m_qtApplication.reset();
}

ModuleApplication* ModuleApplication::instance()
{
    return s_instance;
}

void ModuleApplication::own(QObject* object)
{
    // Drop entries of objects already deleted so the list does not grow with freed windows.
    std::erase_if(m_owned, [](const QPointer<QObject>& p) { return p.isNull(); });
    m_owned.emplace_back(object);
}

QList<QObject*> ModuleApplication::ownedObjects() const
{
    QList<QObject*> alive;
    for (const auto& p : m_owned)
        if (p)
            alive.append(p.data());
    return alive;
}

QWidget* ModuleApplication::ensureWindow()
{
    if (!m_window) {
        m_window = new QWidget;
        m_window->setObjectName(QStringLiteral("ApplicationWindow"));
        m_window->setWindowTitle(QStringLiteral("Orbex R210"));
        m_window->setAttribute(Qt::WA_DontShowOnScreen);
        m_window->winId(); // the window exists natively, hidden, as the module's own
    }
    return m_window;
}

QWidget* ModuleApplication::window() const
{
    return m_window;
}

} // namespace orbex::module
