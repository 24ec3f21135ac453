#pragma once

#include <QChar>
#include <QDate>
#include <QString>

namespace orbex::controls {

// The typing rules of the date box, kept apart from the widget so they can be driven with
// plain values. The box always shows the mask "dd/mm/yyyy": eight digit places, blanks
// shown as '_', and the two fixed separators. Typed digits overwrite the places one after
// the other, skipping the separators; a typed separator ends the day or month typed so far
// ("5/" gives "05/"); Backspace and Delete blank places instead of shifting text; a paste
// is typed character by character.
//
// The selection runs from `anchor` to `caret`; with both equal nothing is selected.
struct DateEditState
{
    QString text;
    int anchor = 0;
    int caret = 0;

    int selStart() const { return anchor < caret ? anchor : caret; }
    int selEnd() const { return anchor < caret ? caret : anchor; }
    bool hasSelection() const { return anchor != caret; }
    bool operator==(const DateEditState&) const = default;
};

// Character codes of the keys that reach the rules besides printable text (as in a
// terminal: Ctrl+A is 1, Ctrl+C 3, Ctrl+V 22, Ctrl+X 24).
namespace DateKey {
inline constexpr char16_t SelectAll = 1;
inline constexpr char16_t Home = 2;
inline constexpr char16_t Copy = 3;
inline constexpr char16_t End = 5;
inline constexpr char16_t Backspace = 8;
inline constexpr char16_t Left = 17;
inline constexpr char16_t Right = 18;
inline constexpr char16_t Paste = 22;
inline constexpr char16_t Cut = 24;
inline constexpr char16_t Delete = 127;
} // namespace DateKey

// What leaving the box finds in it.
enum class DateCheck {
    Valid,
    Empty,          // no digit typed
    Incomplete,     // some places still blank
    NotADate,       // 31/02/2026, 00/10/2026, 10/13/2026
    YearOutOfRange, // before 1900 (a year is typed with four digits, so never after 9999)
};

class DateEditLogic
{
public:
    static constexpr int kLength = 10;
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 9999;

    static QString blankText() { return QStringLiteral("__/__/____"); }
    // "dd/MM/yyyy"; the blank mask for an invalid date.
    static QString format(const QDate& date);
    // The whole date selected, as when the box is entered.
    static DateEditState entered(const QDate& date);
    // A text of any other shape (never shown by the box itself) becomes the blank mask.
    static DateEditState normalised(DateEditState state);

    // One typed character: a digit, a separator ('/', '.', '-'), or one of DateKey's
    // codes. The clipboard keys read or write `clipboard`. Returns false when the key was
    // refused (the box beeps): a letter, a digit with no place left, a separator inside
    // the year.
    static bool type(DateEditState& state, QChar key, QString& clipboard);

    static bool typeDigit(DateEditState& state, QChar digit);
    static bool typeSeparator(DateEditState& state);
    static void backspace(DateEditState& state);
    static void deleteForward(DateEditState& state);
    // Every character of `text` typed in turn over the selection; an ISO date
    // (2026-11-01) is taken whole. Returns false if some character was refused.
    static bool paste(DateEditState& state, const QString& text);
    // The selected text, then the selected places blanked.
    static QString cut(DateEditState& state);
    static QString selectedText(const DateEditState& state);
    static void selectAll(DateEditState& state);
    // Moves the caret to `position` (0..10); with `extend` the anchor stays.
    static void moveTo(DateEditState& state, int position, bool extend);

    static DateCheck check(const QString& text, QDate* date = nullptr);
    // Why `text` cannot stay in the box and which date it keeps, in the user's words.
    static QString refusal(DateCheck check, const QString& text, const QDate& kept);

private:
    static bool isPlace(int position);
    static void blankSelection(DateEditState& state);
};

} // namespace orbex::controls
