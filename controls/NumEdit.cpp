#include "controls/NumEdit.h"

#include "controls/Beep.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace orbex::controls {

namespace {

// QLineEdit draws its text this far inside the contents rectangle; the painted display
// form uses the same offsets so the number does not jump when the focus comes and goes.
constexpr int kHorizontalMargin = 2;

bool isFocusEntryReason(Qt::FocusReason reason)
{
    // A menu closing or the window being re-activated gives the focus back to the box
    // without the user having moved it.
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

bool isClipboardSequence(QKeyEvent* e)
{
    return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste)
           || e->matches(QKeySequence::Cut);
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every character must come through keyPressEvent and its rules.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    Qt::Alignment horizontal = alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    if (horizontal != Qt::AlignLeft && horizontal != Qt::AlignHCenter)
        horizontal = horizontal == Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment wanted = horizontal | Qt::AlignVCenter;
    if (this->alignment() == wanted)
        return;
    QLineEdit::setAlignment(wanted);
    selectAllIfFocused();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    const double current = value();
    m_decimals = std::clamp(decimals, 0, 255);
    setValue(current);
}

void TNumEdit::setShowSeparator(bool show)
{
    if (m_showSeparator == show)
        return;
    m_showSeparator = show;
    update();
}

NumFormat TNumEdit::numberFormat() const
{
    // A locale set on the box or a parent wins; otherwise the default locale as it is now,
    // so QLocale::setDefault takes effect on boxes created before it.
    for (const QWidget* w = this; w; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_SetLocale))
            return NumFormat::fromLocale(locale());
    }
    return NumFormat::fromLocale(QLocale());
}

NumEditLogic TNumEdit::logic() const
{
    NumEditLogic l;
    l.format = numberFormat();
    l.decimals = m_decimals;
    l.componentName = objectName();
    return l;
}

double TNumEdit::value() const
{
    return logic().TextToValue(text());
}

void TNumEdit::setValue(double value)
{
    setText(logic().editForm(value));
    selectAllIfFocused();
    update();
}

QString TNumEdit::displayForm() const
{
    return logic().displayForm(value(), m_showSeparator);
}

void TNumEdit::selectAllIfFocused()
{
    if (hasFocus())
        selectAll();
}

NumEditState TNumEdit::editState() const
{
    NumEditState s;
    s.text = text();
    if (hasSelectedText()) {
        s.selStart = selectionStart();
        s.selLength = int(selectedText().size());
    } else {
        s.selStart = cursorPosition();
    }
    return s;
}

void TNumEdit::applyEditState(const NumEditState& state)
{
    if (state.text != text())
        setText(state.text);
    if (state.selLength > 0)
        setSelection(state.selStart, state.selLength);
    else
        setCursorPosition(state.selStart);
}

bool TNumEdit::fitsWidth(const QString& candidate) const
{
    // The box does not scroll its text: a character that would not fit is refused. A box
    // not on screen has no meaningful width yet and takes everything.
    if (!isVisible())
        return true;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r = style()
                        ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                        .marginsRemoved(textMargins());
    const int available = r.width() - 2 * kHorizontalMargin - 1; // 1 for the caret
    return fontMetrics().horizontalAdvance(candidate) <= available;
}

void TNumEdit::typeCharacter(QChar key)
{
    emit OnKeyPress(key);
    if (key.isNull())
        return;

    NumEditState state = editState();
    const NumEditLogic rules = logic();
    const NumEditLogic::KeyOutcome out = rules.KeyPress(state, key);
    if (out.beep)
        beep();
    if (out.key.isNull()) {
        applyEditState(state);
        return;
    }

    switch (out.key.unicode()) {
    case NumKey::Backspace:
        applyEditState(state);
        backspace();
        return;
    case NumKey::Copy:
        applyEditState(state);
        copy();
        return;
    case NumKey::Cut:
        applyEditState(state);
        cut();
        return;
    case NumKey::Paste:
        applyEditState(state);
        paste();
        return;
    default: {
        NumEditState typed = state;
        QString unusedClipboard;
        NumEditLogic::typeIntoEdit(typed, out.key, unusedClipboard);
        if (!fitsWidth(typed.text)) {
            beep();
            return;
        }
        applyEditState(state);
        insert(QString(out.key));
        return;
    }
    }
}

bool TNumEdit::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // The box claims only the keys it handles itself. Other control combinations
        // (undo, select all, ...) are refused by the number rules anyway, so the window's
        // short cuts keep working while the box has the focus.
        auto* ke = static_cast<QKeyEvent*>(e);
        if (isClipboardSequence(ke)) {
            e->accept();
            return true;
        }
        if ((ke->modifiers() & Qt::ControlModifier) && ke->key() >= Qt::Key_A
            && ke->key() <= Qt::Key_Z)
            return QWidget::event(e);
    }
    return QLineEdit::event(e);
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    emit OnKeyDown(key, e->modifiers());
    if (key == 0) {
        e->accept();
        return;
    }

    const Qt::KeyboardModifiers mods = e->modifiers();
    if (isClipboardSequence(e)) {
        typeCharacter(QChar(e->matches(QKeySequence::Copy)    ? NumKey::Copy
                            : e->matches(QKeySequence::Paste) ? NumKey::Paste
                                                              : NumKey::Cut));
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Backspace && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        typeCharacter(QChar(NumKey::Backspace));
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        // The window sees Enter and Esc first (default and cancel buttons); only a key no
        // one took is a character for the box, which the number rules refuse with a beep.
        bool taken = false;
        if (!isWindow() && parentWidget()) {
            e->accept();
            QCoreApplication::sendEvent(parentWidget(), e);
            taken = e->isAccepted();
        }
        if (!taken)
            typeCharacter(QChar(e->key() == Qt::Key_Escape ? NumKey::Escape : NumKey::Enter));
        e->accept();
        return;
    }
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && e->key() >= Qt::Key_A
        && e->key() <= Qt::Key_Z) {
        typeCharacter(QChar(char16_t(e->key() - Qt::Key_A + 1)));
        e->accept();
        return;
    }
    const QString text = e->text();
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !text.isEmpty()
        && text.front().isPrint()) {
        for (const QChar c : text)
            typeCharacter(c);
        e->accept();
        return;
    }
    // Caret movement, Delete, function keys: the plain edit behaviour.
    QLineEdit::keyPressEvent(e);
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    const bool entry = !m_restoringFocus && (isFocusEntryReason(e->reason()) || !m_entered);
    if (!entry) {
        QLineEdit::focusInEvent(e);
        if (m_restoringFocus)
            selectAll();
        return;
    }
    m_entered = true;
    setText(logic().editForm(value()));
    QLineEdit::focusInEvent(e);
    emit OnEnter();
    selectAll();
    m_selectAllOnPress = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    m_selectAllOnPress = false;
    if (!m_entered || !isFocusEntryReason(e->reason())) {
        QLineEdit::focusOutEvent(e);
        update();
        return;
    }
    // A box that is being hidden or disabled cannot keep the focus: it simply leaves.
    if (isVisible() && isEnabled() && !CheckRange())
        return;
    m_entered = false;
    update();
    QLineEdit::focusOutEvent(e);
    emit OnExit();
}

bool TNumEdit::CheckRange()
{
    if (NumEditLogic::CheckRange(value(), m_minValue, m_maxValue))
        return true;
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
        emit OnOutOfRange(this);
    else
        beep();
    selectAll();
    if (!hasFocus()) {
        m_restoringFocus = true;
        setFocus(Qt::OtherFocusReason);
        m_restoringFocus = false;
    }
    return false;
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    const bool selectAfter = m_selectAllOnPress && e->button() == Qt::LeftButton;
    m_selectAllOnPress = false;
    QLineEdit::mousePressEvent(e);
    // The click that brought the focus selects everything; the next one places the caret.
    if (selectAfter)
        selectAll();
}

void TNumEdit::hideEvent(QHideEvent* e)
{
    // A window shown again starts a fresh entry.
    m_entered = false;
    QLineEdit::hideEvent(e);
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }

    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);

    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    r = r.marginsRemoved(textMargins());
    p.setClipRect(r);

    const QFontMetrics fm = fontMetrics();
    const QString text = displayForm();
    const int lineHeight = std::max(fm.boundingRect(text).height(), fm.height());
    const QRect lineRect(r.x() + kHorizontalMargin, r.y() + (r.height() - lineHeight + 1) / 2,
                         r.width() - 2 * kHorizontalMargin, lineHeight);

    // The same horizontal placement as the edit's own text layout.
    const int widthUsed = fm.horizontalAdvance(text) + 1;
    int scroll = 0;
    if (widthUsed <= lineRect.width()) {
        const Qt::Alignment va = QStyle::visualAlignment(layoutDirection(), alignment());
        if (va & Qt::AlignRight)
            scroll = widthUsed - lineRect.width() + 1;
        else if (va & Qt::AlignHCenter)
            scroll = (widthUsed - lineRect.width()) / 2;
    }

    // palette() answers for the current colour group: grey text when disabled.
    p.setPen(palette().color(QPalette::Text));
    p.setFont(font());
    p.drawText(QPoint(lineRect.x() - scroll, lineRect.y() + fm.ascent()), text);
}

} // namespace orbex::controls
