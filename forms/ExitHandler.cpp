#include "forms/ExitHandler.h"

#include <QFocusEvent>
#include <QWidget>

#include "ui/ErrorHandling.h"

namespace orbex::forms {

namespace {

// Set while leaveFocusedControl moves the focus: exit handlers hand their failure to it.
std::exception_ptr* g_exitFailure = nullptr;

} // namespace

ExitHandler::ExitHandler(QWidget* control, std::function<void()> handler)
    : QObject(control), m_control(control), m_handler(std::move(handler))
{
    // The focus-out event reaches a watcher before the control has checked its value, so a
    // control that may keep the focus is followed by its own word instead.
    if (control->metaObject()->indexOfSignal("OnExit()") >= 0)
        connect(control, SIGNAL(OnExit()), this, SLOT(controlLeft()));
    else
        control->installEventFilter(this);
}

bool ExitHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control && event->type() == QEvent::FocusOut) {
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason: break;
        default: controlLeft();
        }
    }
    return false;
}

void ExitHandler::controlLeft()
{
    if (g_exitFailure) {
        try {
            m_handler();
        } catch (...) {
            if (!*g_exitFailure)
                *g_exitFailure = std::current_exception();
        }
    } else {
        ui::runGuarded(m_control, m_handler);
    }
}

void leaveFocusedControl(QWidget* window)
{
    QWidget* focused = window->focusWidget();
    if (!focused || focused == window)
        return;
    std::exception_ptr failure;
    std::exception_ptr* outer = g_exitFailure;
    g_exitFailure = &failure;
    window->setFocus(Qt::OtherFocusReason);
    g_exitFailure = outer;
    if (failure) {
        focused->setFocus(Qt::OtherFocusReason);
        std::rethrow_exception(failure);
    }
}

ExitHandler* onExit(QWidget* control, std::function<void()> handler)
{
    return new ExitHandler(control, std::move(handler));
}

} // namespace orbex::forms
