#include "controls/DateEdit.h"

#include "controls/Beep.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace orbex::controls {

namespace {

// Focus that comes back from a popup (the calendar, a menu) or from another window, or
// goes to one: the user is still in the box.
bool staysInTheBox(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
           || reason == Qt::MenuBarFocusReason;
}

} // namespace

TDateEdit::TDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setDateRange(QDate(DateEditLogic::kFirstYear, 1, 1), QDate(DateEditLogic::kLastYear, 12, 31));
    // The box's own rules handle the mouse on the text; nothing is dropped into it.
    lineEdit()->installEventFilter(this);
    // The date box's validator would mend a half-typed text into some date (31/02 into
    // 28/02): the mask rules decide what is typed, leaving decides what is taken.
    lineEdit()->setValidator(nullptr);
    lineEdit()->setAcceptDrops(false);
    setAcceptDrops(false);
    // A date set while the box is being typed in (the calendar, a step, the program) is
    // shown whole and selected.
    connect(this, &QDateTimeEdit::dateChanged, this, [this](QDate d) {
        m_away.reset();
        if (hasFocus())
            setEditState(DateEditLogic::entered(d));
    });
}

DateEditState TDateEdit::editState() const
{
    const QLineEdit* edit = lineEdit();
    DateEditState s;
    s.text = edit->text();
    s.caret = edit->cursorPosition();
    s.anchor = s.caret;
    if (edit->hasSelectedText()) {
        const int start = edit->selectionStart();
        const int end = start + int(edit->selectedText().size());
        s.anchor = s.caret == start ? end : start;
    }
    return DateEditLogic::normalised(s);
}

void TDateEdit::setEditState(const DateEditState& state)
{
    const DateEditState s = DateEditLogic::normalised(state);
    QLineEdit* edit = lineEdit();
    // The date box's own handling of the text and the caret (its sections) stays out: the
    // text shown is the mask's until the box is left.
    const QSignalBlocker blocker(edit);
    if (edit->text() != s.text)
        edit->setText(s.text);
    if (s.hasSelection())
        edit->setSelection(s.anchor, s.caret - s.anchor);
    else
        edit->setCursorPosition(s.caret);
}

void TDateEdit::typeKey(QChar key)
{
    DateEditState s = editState();
    QString clipboard;
    if (key == QChar(DateKey::Paste))
        clipboard = QGuiApplication::clipboard()->text();
    const bool taken = DateEditLogic::type(s, key, clipboard);
    if ((key == QChar(DateKey::Copy) || key == QChar(DateKey::Cut)) && !clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(clipboard);
    setEditState(s);
    if (!taken)
        beep();
}

void TDateEdit::keyPressEvent(QKeyEvent* e)
{
    e->accept();
    if (e->matches(QKeySequence::SelectAll))
        return typeKey(QChar(DateKey::SelectAll));
    if (e->matches(QKeySequence::Copy))
        return typeKey(QChar(DateKey::Copy));
    if (e->matches(QKeySequence::Cut))
        return typeKey(QChar(DateKey::Cut));
    if (e->matches(QKeySequence::Paste))
        return typeKey(QChar(DateKey::Paste));

    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier;
    DateEditState s = editState();
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: focusNextPrevChild(e->key() == Qt::Key_Tab && !shift); return;
    case Qt::Key_Backspace: return typeKey(QChar(DateKey::Backspace));
    case Qt::Key_Delete: return typeKey(QChar(DateKey::Delete));
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!shift)
            return typeKey(QChar(e->key() == Qt::Key_Left ? DateKey::Left : DateKey::Right));
        DateEditLogic::moveTo(s, s.caret + (e->key() == Qt::Key_Left ? -1 : 1), true);
        setEditState(s);
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        DateEditLogic::moveTo(s, e->key() == Qt::Key_Home ? 0 : DateEditLogic::kLength, shift);
        setEditState(s);
        return;
    case Qt::Key_F4: showCalendar(); return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (mods & Qt::AltModifier) { // Alt+Down: the calendar
            showCalendar();
            return;
        }
        if (prepareStep()) {
            QDateEdit::keyPressEvent(e);
            afterStep(s.caret);
        }
        return;
    default: break;
    }
    const QString text = e->text();
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !text.isEmpty()
        && text.front().isPrint()) {
        for (const QChar c : text)
            typeKey(c);
        return;
    }
    // Enter, Escape and the rest go on to the window.
    e->ignore();
}

void TDateEdit::focusInEvent(QFocusEvent* e)
{
    const DateEditState shown = editState();
    QDateEdit::focusInEvent(e);
    if (staysInTheBox(e->reason())) {
        // Back from the calendar, a menu or a message: the text as it was, unless a date
        // was chosen in the calendar meanwhile.
        setEditState(m_away.value_or(shown));
        m_away.reset();
        return;
    }
    m_away.reset();
    m_refusal.clear();
    setEditState(DateEditLogic::entered(date()));
    // The click that brings the focus selects everything; the next one places the caret.
    m_selectAllOnPress = e->reason() == Qt::MouseFocusReason;
}

void TDateEdit::focusOutEvent(QFocusEvent* e)
{
    m_selectAllOnPress = false;
    m_dragging = false;
    if (staysInTheBox(e->reason())) {
        m_away = editState();
        watchCalendar();
        QDateEdit::focusOutEvent(e);
        setEditState(*m_away);
        return;
    }
    leave();
    QDateEdit::focusOutEvent(e);
    emit OnExit();
}

void TDateEdit::showCalendar()
{
    // The date box opens its calendar only for a press on its arrow: the keys press it.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                QStyle::SC_ComboBoxArrow, this);
    const QPointF at = arrow.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

void TDateEdit::watchCalendar()
{
    QCalendarWidget* calendar = m_calendarWatched ? nullptr : calendarWidget();
    if (!calendar)
        return;
    m_calendarWatched = true;
    // A date chosen there replaces the text; closing the calendar otherwise keeps it.
    const auto chosen = [this](QDate) { m_away.reset(); };
    connect(calendar, &QCalendarWidget::clicked, this, chosen);
    connect(calendar, &QCalendarWidget::activated, this, chosen);
    // Closing the calendar sets the box's date again, which would put the date over a
    // half-typed text; the date is the same, so nothing else is lost.
    if (QObject* popup = calendar->parent())
        disconnect(popup, SIGNAL(hidingCalendar(QDate)), this, SLOT(setDate(QDate)));
}

void TDateEdit::leave()
{
    const QString text = editState().text;
    QDate typed;
    const DateCheck check = DateEditLogic::check(text, &typed);
    if (check == DateCheck::Valid) {
        m_refusal.clear();
        setDate(typed);
    } else {
        m_refusal = DateEditLogic::refusal(check, text, date());
        // Nobody shows the reason: at least the beep says the text was not taken.
        if (!isSignalConnected(QMetaMethod::fromSignal(&TDateEdit::OnExit)))
            beep();
    }
    setEditState(DateEditLogic::entered(date()));
}

bool TDateEdit::prepareStep()
{
    const DateEditState s = editState();
    QDate whole;
    if (DateEditLogic::check(s.text, &whole) != DateCheck::Valid) {
        beep();
        return false;
    }
    setDate(whole);
    setCurrentSection(s.caret <= 2   ? QDateTimeEdit::DaySection
                      : s.caret <= 5 ? QDateTimeEdit::MonthSection
                                     : QDateTimeEdit::YearSection);
    return true;
}

void TDateEdit::afterStep(int caret)
{
    DateEditState s = DateEditLogic::entered(date());
    DateEditLogic::moveTo(s, caret, false);
    setEditState(s);
}

void TDateEdit::wheelEvent(QWheelEvent* e)
{
    if (!hasFocus() || !prepareStep()) {
        e->ignore();
        return;
    }
    const int caret = editState().caret;
    QDateEdit::wheelEvent(e);
    afterStep(caret);
}

void TDateEdit::contextMenuEvent(QContextMenuEvent* e)
{
    const DateEditState s = editState();
    QMenu menu(this);
    QAction* cut = menu.addAction(QStringLiteral("Recor&tar"));
    QAction* copy = menu.addAction(QStringLiteral("&Copiar"));
    QAction* paste = menu.addAction(QStringLiteral("C&olar"));
    menu.addSeparator();
    QAction* all = menu.addAction(QStringLiteral("Selecionar &tudo"));
    cut->setEnabled(s.hasSelection());
    copy->setEnabled(s.hasSelection());
    paste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    QAction* chosen = menu.exec(e->globalPos());
    if (chosen == cut)
        typeKey(QChar(DateKey::Cut));
    else if (chosen == copy)
        typeKey(QChar(DateKey::Copy));
    else if (chosen == paste)
        typeKey(QChar(DateKey::Paste));
    else if (chosen == all)
        typeKey(QChar(DateKey::SelectAll));
}

bool TDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != lineEdit())
        return QDateEdit::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton)
            return false; // the context menu
        if (me->button() != Qt::LeftButton)
            return true; // no pasting of the mouse selection
        DateEditState s = editState();
        if (m_selectAllOnPress) {
            DateEditLogic::selectAll(s);
        } else {
            DateEditLogic::moveTo(s, lineEdit()->cursorPositionAt(me->position().toPoint()),
                                  me->modifiers() & Qt::ShiftModifier);
            m_dragging = true;
        }
        m_selectAllOnPress = false;
        setEditState(s);
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_dragging && (me->buttons() & Qt::LeftButton)) {
            DateEditState s = editState();
            DateEditLogic::moveTo(s, lineEdit()->cursorPositionAt(me->position().toPoint()), true);
            setEditState(s);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: m_dragging = false; return true;
    case QEvent::MouseButtonDblClick: typeKey(QChar(DateKey::SelectAll)); return true;
    case QEvent::ContextMenu: contextMenuEvent(static_cast<QContextMenuEvent*>(event)); return true;
    default: return false;
    }
}

bool TDateEdit::focusNextPrevChild(bool next)
{
    // Tab leaves the box, as in every other field, instead of walking through its parts.
    return QWidget::focusNextPrevChild(next);
}

} // namespace orbex::controls
