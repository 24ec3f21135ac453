#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

namespace orbex::module {

// The module's application object: the root that owns the module's shared windows, its
// data module and every R210 window. Windows are top-level, so ownership is a list kept
// here rather than Qt parents; whatever still lives when the object goes is deleted then.
// When the host runs no Qt application, the module creates the QApplication itself and
// its windows run their own modal loops.
class ModuleApplication : public QObject
{
    Q_OBJECT
public:
    ModuleApplication();
    ~ModuleApplication() override;

    static ModuleApplication* instance();

    // Takes ownership of `object` (deleted with the application object unless deleted
    // earlier by someone else).
    void own(QObject* object);
    // Objects owned and still alive, in the order they were handed over.
    QList<QObject*> ownedObjects() const;

    // The application object's own hidden window; created on first use.
    QWidget* ensureWindow();
    QWidget* window() const;

    bool ownsQtApplication() const { return m_qtApplication != nullptr; }

private:
    std::unique_ptr<QApplication> m_qtApplication;
    std::vector<QPointer<QObject>> m_owned;
    QPointer<QWidget> m_window;
};

} // namespace orbex::module
