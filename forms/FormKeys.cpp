/*
 * Decides what Enter and Esc do in the module's windows and delivers key presses to a window ahead
 * of its controls. KeyPreview filters the application's events down to key presses aimed at its
 * window's focused control and hands them to the handler. For Enter that handler ends in
 * handleEnterKey, which sorts the control into grid, memo or other.
 */
#include "forms/FormKeys.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

#include "ui/ErrorHandling.h"

namespace orbex::forms {

bool isDataGrid(const QWidget* widget)
{
    // An unset property reads as false, so an unmarked table view counts as a data grid.
    // handleEnterKey relies on the type check here for its static_cast.
    return qobject_cast<const QTableView*>(widget)
           && !widget->property("orbexToolkitGrid").toBool();
}

bool isMemo(const QWidget* widget)
{
    return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

bool isEnterKey(const QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Shift is left out of the mask, so Shift+Enter counts as plain Enter.
    return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool ignoreDialogKeys(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->ignore(); return true;
    default: return false;
    }
}

void selectNextColumn(QTableView* grid)
{
    QAbstractItemModel* model = grid->model();
    if (!model || model->rowCount() == 0 || model->columnCount() == 0)
        return;
    const QHeaderView* header = grid->horizontalHeader();
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int columns = model->columnCount();
    int visual = current.isValid() ? header->visualIndex(current.column()) : 0;
    // Walk the columns in the order shown; hidden ones cannot be selected.
    for (int step = 0; step < columns; ++step) {
        // With 4 columns, the current one at position 2 and position 3 hidden, the steps try 3,
        // then (3 + 1) % 4 = 0 and stop there. The loop makes at most one full round, so a grid
        // with all columns hidden is left unchanged.
        visual = (visual + 1) % columns;
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical)) {
            grid->setCurrentIndex(model->index(row, logical));
            return;
        }
    }
}

bool handleEnterKey(QWidget* focus, const std::function<void()>& focusNext)
{
    if (isDataGrid(focus)) {
        selectNextColumn(static_cast<QTableView*>(focus));
        return false;
    }
    if (isMemo(focus))
        return false;
    focusNext();
    return true;
}

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_window)
        return false;
    // A key the focused control ignored travels on to its parents; the window has seen it
    // already on its way to the control.
    QWidget* target = QApplication::focusWidget();
    // With no focused control in this window, the window itself stands in as the target, so keys
    // sent directly to it are still previewed.
    if (!target || target->window() != m_window)
        target = m_window;
    if (widget != target)
        return false;
    // Set only when the handler returns normally; after a reported failure it is still false and
    // the key goes on to the control.
    bool consumed = false;
    ui::runGuarded(m_window, [&] { consumed = m_handler(widget, static_cast<QKeyEvent*>(event)); });
    return consumed;
}

} // namespace orbex::forms
