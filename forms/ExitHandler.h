#pragma once

#include <exception>
#include <functional>

#include <QObject>

class QWidget;

namespace orbex::forms {

// Runs a control's exit handling (`edtOrdemProducaoExit` and the like) each time the focus
// leaves it for another control of its window or for none (the report window base takes
// the focus away before a command). Focus lost because another window came up (a message
// box, a search dialog) or a menu opened is not an exit. A control that decides itself when
// it is left (a numeric box whose range check keeps the focus) announces it with its own
// OnExit() signal: the handler then follows that signal, so it never runs while the focus
// stays. The handler runs through ui::runGuarded. The control owns the watcher.
class ExitHandler : public QObject
{
    Q_OBJECT
public:
    ExitHandler(QWidget* control, std::function<void()> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void controlLeft();

private:
    QWidget* m_control;
    std::function<void()> m_handler;
};

// Takes the focus off the focused control of a window for a command, as a change of the
// active control does: the control's exit handling runs now, and if it fails the focus
// goes back to the control and the failure is thrown here, ending the command, instead of
// being reported on its own.
void leaveFocusedControl(QWidget* window);

// Installs an ExitHandler on `control`.
ExitHandler* onExit(QWidget* control, std::function<void()> handler);

} // namespace orbex::forms
