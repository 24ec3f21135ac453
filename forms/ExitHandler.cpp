#include "forms/ExitHandler.h"

#include <QFocusEvent>
#include <QWidget>

#include "ui/ErrorHandling.h"

namespace orbex::forms {

ExitHandler::ExitHandler(QWidget* control, std::function<void()> handler)
    : QObject(control), m_control(control), m_handler(std::move(handler))
{
    control->installEventFilter(this);
}

bool ExitHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control && event->type() == QEvent::FocusOut) {
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
            break;
        default:
            ui::runGuarded(m_control, m_handler);
        }
    }
    return false;
}

ExitHandler* onExit(QWidget* control, std::function<void()> handler)
{
    return new ExitHandler(control, std::move(handler));
}

} // namespace orbex::forms
