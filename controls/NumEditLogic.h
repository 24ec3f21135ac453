#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace orbex::controls {

// The number rules of the numeric edit box, kept apart from the widget so they can be
// driven with plain values: text to number, the edit and display forms, and what each
// typed character does to the text, the caret and the selection.
//
// The edit state follows the native edit's view: the selection is a start and a
// length, and with nothing selected the start is the caret.
struct NumEditState
{
    QString text;
    int selStart = 0;
    int selLength = 0;

    bool wholeTextSelected() const { return selLength == text.size(); }
    bool operator==(const NumEditState&) const = default;
};

// Character codes of the keys that reach the character filter besides printable text.
namespace NumKey {
inline constexpr char16_t Copy = 3;
inline constexpr char16_t Backspace = 8;
inline constexpr char16_t Enter = 13;
inline constexpr char16_t Paste = 22;
inline constexpr char16_t Cut = 24;
inline constexpr char16_t Escape = 27;
} // namespace NumKey

// The separators of the user's number format.
struct NumFormat
{
    QChar decimalSeparator = u'.';
    QString groupSeparator = QStringLiteral(",");

    static NumFormat fromLocale(const QLocale& locale);
};

class NumEditLogic
{
public:
    // What is left of a typed character after the rules: a null key means it was cancelled.
    struct KeyOutcome
    {
        QChar key;
        bool beep = false;
    };

    NumFormat format;
    int decimals = 2;
    // A text equal to this name reads as 0 (the control shows its own name in a form
    // designer while its value is 0).
    QString componentName;

    // Never fails: whatever is not a digit, the first decimal separator or a leading
    // minus sign is ignored. Always finite: a number too large for a double reads as the
    // largest double.
    double TextToValue(const QString& text) const;

    // Fixed-point text with exactly `decimals` digits, no grouping; non-finite values are
    // written as 0.
    QString editForm(double value) const;
    // The edit form with digit grouping when `showSeparator` is on.
    QString displayForm(double value, bool showSeparator) const;

    // The rules for one typed character: the filter, the sign toggle, the decimal
    // separator jump and the limit on decimals. `state` may be changed (the rules move
    // the caret and cut text); the returned key, if any, then goes to the edit.
    KeyOutcome KeyPress(NumEditState& state, QChar key) const;

    // The rules one by one, as KeyPress runs them.
    KeyOutcome FilterKey(const NumEditState& state, QChar key) const;
    void ToggleSign(NumEditState& state, QChar& key) const;
    void TypeDecimalSeparator(NumEditState& state, QChar& key) const;
    void LimitDecimals(NumEditState& state, QChar& key, bool& beep) const;

    // What a plain edit does with a key that passed the rules: typed text replaces the
    // selection, Backspace deletes, and the clipboard keys copy, cut and paste through
    // `clipboard`. The widget leaves this to the real edit; tests and the fuzz target
    // use it to play whole key sequences.
    static void typeIntoEdit(NumEditState& state, QChar key, QString& clipboard);

    // KeyPress followed by typeIntoEdit; returns true when the key beeped.
    bool type(NumEditState& state, QChar key, QString& clipboard) const;

    // Both bounds 0: no range. Otherwise the value must lie within both.
    static bool CheckRange(double value, double minValue, double maxValue);

private:
    bool isNegative(const QString& text) const { return TextToValue(text) < 0; }
};

} // namespace orbex::controls
