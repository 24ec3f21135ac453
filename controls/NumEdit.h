#pragma once

#include "controls/NumEditLogic.h"

#include <QLineEdit>

namespace orbex::controls {

// One-line edit box for a number. With the focus it holds the plain number text for
// editing (fixed decimals, no grouping); without the focus it paints the number itself,
// grouped when ShowSeparator is on. Typed keys are filtered so the text stays a number
// (see NumEditLogic), and leaving the box checks MinValue..MaxValue when either is not 0:
// a value out of range keeps the focus and OnExit does not run.
//
// Separators follow the control's locale when one was set on it or on a parent window,
// otherwise the application's default QLocale at the time of use.
class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(int Decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(bool ShowSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double Value READ value WRITE setValue USER true)

public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // Left, right (the default) or centre; other flags are dropped. Hides
    // QLineEdit::setAlignment so the whole text is selected again when focused.
    void setAlignment(Qt::Alignment alignment);

    int decimals() const { return m_decimals; }
    // 0 to 255; rewrites the text in edit form with the new count.
    void setDecimals(int decimals);

    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }

    // The number read from the current text; never fails.
    double value() const;
    // Writes the value in edit form; selects the whole text when focused.
    void setValue(double value);

    // What the box paints without the focus.
    QString displayForm() const;
    // The rules with this control's current settings and separators.
    NumEditLogic logic() const;

    // The range check run on leaving: on failure OnOutOfRange (or a beep when nothing is
    // connected to it), whole text selected, focus given back. Returns whether it passed.
    bool CheckRange();

signals:
    // The box became the focused control (not on a return from a menu or another window).
    void OnEnter();
    // The focus left the box and the range check passed.
    void OnExit();
    void OnOutOfRange(orbex::controls::TNumEdit* sender);
    // Every key press, before the box handles it; set `key` to 0 to consume it.
    // Connect directly only: the handler changes the emitter's variable.
    void OnKeyDown(int& key, Qt::KeyboardModifiers shift);
    // Each typed character before the number rules; set `key` to a null QChar to cancel
    // it. Connect directly only.
    void OnKeyPress(QChar& key);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    NumFormat numberFormat() const;
    NumEditState editState() const;
    void applyEditState(const NumEditState& state);
    void typeCharacter(QChar key);
    bool fitsWidth(const QString& text) const;
    void selectAllIfFocused();

    int m_decimals = 2;
    bool m_showSeparator = true;
    double m_minValue = 0;
    double m_maxValue = 0;
    // Between a real focus entry and the exit that matched it.
    bool m_entered = false;
    // The range check is putting the focus back: not a new entry.
    bool m_restoringFocus = false;
    // The focus came with a mouse click: the press selects the whole text.
    bool m_selectAllOnPress = false;
};

} // namespace orbex::controls
