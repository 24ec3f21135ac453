#pragma once

#include "controls/DateEditLogic.h"

#include <QDateEdit>

#include <optional>

namespace orbex::controls {

// A date box typed through the mask "__/__/____" (see DateEditLogic), with the calendar
// on request (the arrow, F4 or Alt+Down). However the box is entered (Tab, Shift+Tab, a
// click, a shortcut) the whole date is selected, so typing starts at the day's first digit;
// Ctrl+A does the same later. Tab and Shift+Tab leave the box, a typed separator does not.
//
// date() is the last date the box accepted: a typed text becomes the date when the box is
// left. Text that is not a date (blank places, 31/02, a year before 1900) is refused on
// leaving: the box shows its date again and refusal() says why, in Portuguese, until the
// box is entered again. OnExit follows each exit, accepted or refused.
class TDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

    // The edit that shows the text (tests click into it).
    using QDateEdit::lineEdit;

    // What the box shows: text, selection and caret.
    DateEditState editState() const;
    void setEditState(const DateEditState& state);

    // Why the last exit refused the typed text; empty when it was accepted.
    QString refusal() const { return m_refusal; }

signals:
    // The focus left the box for another control or for none (not for a popup, a menu or
    // another window); the typed text has been accepted or refused by then.
    void OnExit();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Runs one key of the rules on the shown state; beeps when it is refused.
    void typeKey(QChar key);
    // Accepts the typed text as the date, or shows the date again and records why not.
    void leave();
    // Up, Down, Page Up/Down and the wheel step the field under the caret of a whole date.
    bool prepareStep();
    void afterStep(int caret);

    // Opens the calendar as a click on the arrow does.
    void showCalendar();
    // Starts following the calendar once it exists.
    void watchCalendar();

    QString m_refusal;
    // What the box showed when the focus went to a popup or another window.
    std::optional<DateEditState> m_away;
    bool m_calendarWatched = false;
    bool m_selectAllOnPress = false;
    bool m_dragging = false;
};

} // namespace orbex::controls
