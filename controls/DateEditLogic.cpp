/*
 * Edits a ten-character date mask held in a plain state value, then judges the resulting text. A
 * key goes through type(), which hands it to a digit, separator, deletion, movement or clipboard
 * routine; paste feeds its characters back through the same digit and separator routines. Nothing
 * is kept between calls: text, anchor and caret travel in the state, and the clipboard is the
 * caller's string. The editing routines index the text directly, so they need a full-length mask
 * and positions from 0 to 10, which entered() and normalised() supply. Whether the digits form a
 * real date is left to check(), so an impossible date can stand while it is being typed.
 */
#include "controls/DateEditLogic.h"

#include <algorithm>

namespace orbex::controls {

namespace {

constexpr QChar kBlank = u'_';
constexpr QChar kSeparator = u'/';

// ASCII digits alone count; QChar::isDigit would also let in digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isSeparatorKey(QChar c)
{
    return c == u'/' || c == u'.' || c == u'-';
}

// The first place of the field that holds `position`: day 0, month 3, year 6.
int fieldStart(int position)
{
    // A separator belongs to the field before it: position 2 gives 0, position 5 gives 3, and the
    // end position 10 gives 6.
    return position < 3 ? 0 : position < 6 ? 3 : 6;
}

} // namespace

// Position 10 is a valid caret but not a place, so the bounds test also guards indexing at the end
// of the text.
bool DateEditLogic::isPlace(int position)
{
    return position >= 0 && position < kLength && position != 2 && position != 5;
}

QString DateEditLogic::format(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : blankText();
}

DateEditState DateEditLogic::entered(const QDate& date)
{
    DateEditState s;
    s.text = format(date);
    if (s.text.size() != kLength) // a year beyond 9999 cannot be shown in the mask
        s.text = blankText();
    s.anchor = 0;
    s.caret = kLength;
    return s;
}

DateEditState DateEditLogic::normalised(DateEditState state)
{
    // Tests shape alone: "99/99/9999" passes, while "1/2/2026" has eight characters and is
    // replaced by the blank mask. The size test comes first because the loop reads ten characters.
    bool shaped = state.text.size() == kLength;
    for (int i = 0; shaped && i < kLength; ++i) {
        const QChar c = state.text.at(i);
        shaped = isPlace(i) ? (isDigit(c) || c == kBlank) : c == kSeparator;
    }
    if (!shaped)
        state.text = blankText();
    state.anchor = std::clamp(state.anchor, 0, kLength);
    state.caret = std::clamp(state.caret, 0, kLength);
    return state;
}

void DateEditLogic::blankSelection(DateEditState& state)
{
    // Separators inside the selection survive: positions 1 to 4 of "01/02/2026" become
    // "0_/_2/2026", with the caret at 1.
    for (int i = state.selStart(); i < state.selEnd(); ++i)
        if (isPlace(i))
            state.text[i] = kBlank;
    state.caret = state.anchor = state.selStart();
}

bool DateEditLogic::typeDigit(DateEditState& state, QChar digit)
{
    if (state.hasSelection())
        blankSelection(state);
    int place = state.caret;
    // The arrow keys can leave the caret on a separator, so a digit typed at 2 lands in place 3.
    // At 10 no place is left and the digit is refused.
    while (place < kLength && !isPlace(place))
        ++place;
    if (place >= kLength)
        return false;
    state.text[place] = digit;
    int next = place + 1;
    // The caret never waits in front of a separator: the next digit goes past it anyway.
    if (next < kLength && !isPlace(next))
        ++next;
    state.caret = state.anchor = next;
    return true;
}

bool DateEditLogic::typeSeparator(DateEditState& state)
{
    if (state.hasSelection()) {
        // A separator over a selection ends nothing: the caret goes to where it starts.
        state.caret = state.anchor = state.selStart();
        return true;
    }
    const int start = fieldStart(state.caret);
    // Counts caret distance, not digits: at caret 2 the day is passed as it stands, even if blank,
    // and the caret goes to 3.
    const int typed = state.caret - start;
    if (typed == 0)
        return true; // already at the start of a field: "01/" after "01" lands here
    if (start == 6)
        return false; // the year has no separator after it
    if (typed == 1) {
        // One digit typed: it is the field's units ("5/" means the 5th).
        const QChar units = state.text.at(start);
        // The second place is written first because it copies the first, which the next line
        // overwrites. "5_/" with the caret at 1 becomes "05/"; a digit already in the second place
        // is lost.
        state.text[start + 1] = units == kBlank ? QChar(u'0') : units;
        state.text[start] = u'0';
    }
    state.caret = state.anchor = start + 3;
    return true;
}

void DateEditLogic::backspace(DateEditState& state)
{
    if (state.hasSelection()) {
        blankSelection(state);
        return;
    }
    int place = state.caret - 1;
    // From caret 3 this steps over the separator and blanks place 1, the last digit of the day.
    while (place >= 0 && !isPlace(place))
        --place;
    if (place < 0)
        return;
    state.text[place] = kBlank;
    state.caret = state.anchor = place;
}

void DateEditLogic::deleteForward(DateEditState& state)
{
    if (state.hasSelection()) {
        blankSelection(state);
        return;
    }
    int place = state.caret;
    while (place < kLength && !isPlace(place))
        ++place;
    if (place >= kLength)
        return;
    // As in a masked edit: the place is blanked and the caret stays in front of it.
    state.text[place] = kBlank;
    state.caret = state.anchor = place;
}

bool DateEditLogic::paste(DateEditState& state, const QString& text)
{
    const QString trimmed = text.trimmed();
    const QDate iso = QDate::fromString(trimmed, Qt::ISODate);
    // An ISO date must bypass the typing below, where its year would fill the day and month first.
    // It replaces the whole text, whatever is selected.
    if (iso.isValid() && trimmed.size() == 10) {
        state.text = format(iso);
        state.caret = state.anchor = kLength;
        return true;
    }
    // Text without a digit is no date: the box keeps what it shows.
    if (std::none_of(trimmed.begin(), trimmed.end(), isDigit))
        return false;
    if (state.hasSelection())
        blankSelection(state);
    bool allTaken = true;
    for (const QChar c : trimmed) {
        // The typing call stands before && so that it still runs after an earlier refusal; the
        // other way round, the first refused character would stop the rest from being typed.
        if (isDigit(c))
            allTaken = typeDigit(state, c) && allTaken;
        else if (isSeparatorKey(c))
            allTaken = typeSeparator(state) && allTaken;
        else if (!c.isSpace())
            allTaken = false;
    }
    return allTaken;
}

QString DateEditLogic::selectedText(const DateEditState& state)
{
    return state.text.mid(state.selStart(), state.selEnd() - state.selStart());
}

QString DateEditLogic::cut(DateEditState& state)
{
    const QString taken = selectedText(state);
    if (state.hasSelection())
        blankSelection(state);
    return taken;
}

void DateEditLogic::selectAll(DateEditState& state)
{
    state.anchor = 0;
    state.caret = kLength;
}

void DateEditLogic::moveTo(DateEditState& state, int position, bool extend)
{
    state.caret = std::clamp(position, 0, kLength);
    if (!extend)
        state.anchor = state.caret;
}

bool DateEditLogic::type(DateEditState& state, QChar key, QString& clipboard)
{
    // DateKey codes are control characters, so they never clash with the digits and separators
    // tested first.
    if (isDigit(key))
        return typeDigit(state, key);
    if (isSeparatorKey(key))
        return typeSeparator(state);
    switch (key.unicode()) {
    case DateKey::SelectAll: selectAll(state); return true;
    case DateKey::Home: moveTo(state, 0, false); return true;
    case DateKey::End: moveTo(state, kLength, false); return true;
    case DateKey::Left:
        // With a selection, Left and Right collapse it to that side instead of moving one step;
        // moveTo clamps the step at both ends.
        moveTo(state, state.hasSelection() ? state.selStart() : state.caret - 1, false);
        return true;
    case DateKey::Right:
        moveTo(state, state.hasSelection() ? state.selEnd() : state.caret + 1, false);
        return true;
    case DateKey::Backspace: backspace(state); return true;
    case DateKey::Delete: deleteForward(state); return true;
    case DateKey::Copy:
        // Without a selection, copy and cut leave the clipboard as it was and still count as
        // accepted.
        if (state.hasSelection())
            clipboard = selectedText(state);
        return true;
    case DateKey::Cut:
        if (state.hasSelection())
            clipboard = cut(state);
        return true;
    case DateKey::Paste: return paste(state, clipboard);
    default: return false;
    }
}

DateCheck DateEditLogic::check(const QString& text, QDate* date)
{
    // Cleared first, so each failing return leaves the caller an invalid date rather than an old
    // one.
    if (date)
        *date = QDate();
    if (text.size() != kLength || text == blankText())
        return DateCheck::Empty;
    // Blanks must be ruled out before the conversions, as toInt gives 0 for text such as "1_".
    if (text.contains(kBlank))
        return DateCheck::Incomplete;
    const int day = text.mid(0, 2).toInt();
    const int month = text.mid(3, 2).toInt();
    const int year = text.mid(6, 4).toInt();
    // The year is judged before the day and month, so "31/02/1800" is reported as out of range,
    // not as a nonexistent date.
    if (year < kFirstYear || year > kLastYear)
        return DateCheck::YearOutOfRange;
    const QDate d(year, month, day);
    if (!d.isValid())
        return DateCheck::NotADate;
    if (date)
        *date = d;
    return DateCheck::Valid;
}

QString DateEditLogic::refusal(DateCheck check, const QString& text, const QDate& kept)
{
    QString why;
    switch (check) {
    case DateCheck::Valid: return QString();
    case DateCheck::Empty: why = QStringLiteral("A data não foi informada."); break;
    case DateCheck::Incomplete: why = QStringLiteral("Data incompleta: %1.").arg(text); break;
    case DateCheck::NotADate: why = QStringLiteral("Data inexistente: %1.").arg(text); break;
    case DateCheck::YearOutOfRange:
        why = QStringLiteral("Data fora do intervalo permitido (anos de %1 a %2): %3.")
                  .arg(kFirstYear)
                  .arg(kLastYear)
                  .arg(text);
        break;
    }
    // If the kept date is itself invalid, format() puts the blank mask in this sentence.
    return why + u'\n' + QStringLiteral("Foi mantida a data %1.").arg(format(kept));
}

} // namespace orbex::controls
