#pragma once

#include <functional>

#include <QObject>

class QKeyEvent;
class QTableView;
class QWidget;

namespace orbex::forms {

// A data grid for the Enter key: a QTableView, unless the view is marked with the dynamic
// property "orbexToolkitGrid" = true (grids that Enter leaves like any other control).
bool isDataGrid(const QWidget* widget);

// A multi-line text editor (QPlainTextEdit, QTextEdit): Enter inserts a line break there.
bool isMemo(const QWidget* widget);

// True for the Enter character: Return or the keypad's Enter, without Ctrl, Alt or Meta.
bool isEnterKey(const QKeyEvent* event);

// A dialog's own Esc (reject) and Enter (default button) are not wanted in the module's
// windows: their key handling decides what these keys do. Marks such a key ignored, so it
// travels on, and returns true; returns false for any other key.
bool ignoreDialogKeys(QKeyEvent* event);

// Moves the grid's current cell one column to the right in the order the user sees,
// skipping hidden columns; from the last column back to the first. The row stays (the
// first row when there is no current cell). Does nothing on a grid without rows.
void selectNextColumn(QTableView* grid);

// The Enter key of the module's windows, as their key preview sees it before the focused
// control: in a data grid the next column is selected and the key goes on to the grid; in
// a memo the key goes on untouched; anywhere else `focusNext` moves the focus as Tab would
// and the key is consumed. Returns true when the key was consumed.
bool handleEnterKey(QWidget* focus, const std::function<void()>& focusNext);

// Key preview: lets a window see every key press meant for one of its own controls before
// that control does. `handler` returns true to consume the key. Keys of other windows
// (message boxes, dialogs opened from the window) are not seen.
class KeyPreview : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<bool(QWidget* focus, QKeyEvent* event)>;

    // Installed on the application; the window owns the filter.
    KeyPreview(QWidget* window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    Handler m_handler;
};

} // namespace orbex::forms
