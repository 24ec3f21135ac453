/*
 * Supplies one table of box states, key strings and expected results, together with the small
 * notation that makes those states readable. A test turns a row's `before` into a DateEditState
 * with parseState, feeds it the keys, and writes the result back with markState to compare it with
 * `after`. The two functions must therefore agree on the markers, because a change to one alone
 * breaks the comparison of otherwise correct states. The rules test works on the state directly,
 * and the widget test loads it into a real box, so a row has to hold for both.
 */
#pragma once

#include "controls/DateEditLogic.h"

#include <QString>

#include <ostream>
#include <vector>

// Key sequences for the masked date box, shared by the rules test and the widget test.
//
// States are written with markers: "|" is the caret, "[...]" the selection (the caret then
// stands at its end). Keys are characters: digits and separators as typed, "\b" Backspace,
// "\x7f" Delete, "\x01" Ctrl+A, "\x02" Home, "\x05" End, "\x11" Left, "\x12" Right,
// "\x03", "\x16" and "\x18" copy, paste and cut.
//
// Every case starts from the box holding 15/12/2026. `left` is the date the box holds
// after it is left; a refused text leaves 15/12/2026 and a reason (`refused`).
namespace orbex::controls::datecases {

// Rows are filled by position, so a new field belongs at the end with a default, or the existing
// rows shift. A row that sets `clipboard` must also spell out `refused`, which comes before it.
// `name` becomes part of the test name, so it must be unique and made of letters, digits or
// underscores. A null `clipboardAfter` means the clipboard is not compared at all, which differs
// from expecting an empty one.
struct DateCase
{
    const char* name;
    const char* before;
    const char* keys;
    const char* after;
    int beeps;
    const char* left;
    bool refused = false;
    const char* clipboard = "";
    const char* clipboardAfter = nullptr; // the clipboard after the keys, when it changes
};

// The vector is built on the first call and shared by later ones, so a suite can ask for it during
// start-up without depending on the order of static initialisation.
inline const std::vector<DateCase>& dateCases()
{
    // Control keys followed by digits are written as separate literals because a hex escape takes
    // all hex digits after it: "\x01" joined to "01112026" would be read as one oversized
    // character. In LeftAndRightMoveTheCaret, four Lefts bring the caret from 10 to 6, "2027"
    // overwrites the year and returns it to 10, then Left and Right go to 9 and back to 10.
    static const std::vector<DateCase> cases = {
        {"DigitsFillTheDateFromItsFirstDigit", "[15/12/2026]", "01112026", "01/11/2026|", 0,
         "01/11/2026"},
        {"SeparatorsAsTypedGiveTheSameDate", "[15/12/2026]", "01/11/2026", "01/11/2026|", 0,
         "01/11/2026"},
        {"ASeparatorEndsAOneDigitDay", "[15/12/2026]", "5/10/2026", "05/10/2026|", 0, "05/10/2026"},
        {"ASeparatorEndsAOneDigitMonth", "[15/12/2026]", "5/6/2026", "05/06/2026|", 0,
         "05/06/2026"},
        {"PointsAndDashesAreSeparatorsToo", "[15/12/2026]", "1.2-2026", "01/02/2026|", 0,
         "01/02/2026"},
        {"ASecondSeparatorIsIgnored", "[15/12/2026]", "01//11/2026", "01/11/2026|", 0,
         "01/11/2026"},
        {"ASeparatorInsideTheYearBeeps", "[15/12/2026]", "01/11/20/26", "01/11/2026|", 1,
         "01/11/2026"},
        {"DigitsBeyondTheYearBeep", "[15/12/2026]", "011120269", "01/11/2026|", 1, "01/11/2026"},
        {"LettersBeepAndChangeNothing", "|15/12/2026", "a ", "|15/12/2026", 2, "15/12/2026"},
        {"TypingOverwritesFromTheCaret", "15/12/|2026", "2027", "15/12/2027|", 0, "15/12/2027"},
        {"ASelectedMonthIsRetyped", "15/[12]/2026", "03", "15/03/|2026", 0, "15/03/2026"},
        {"CtrlAThenDigits", "15/1|2/2026",
         "\x01"
         "01112026",
         "01/11/2026|", 0, "01/11/2026"},
        {"HomeThenDigits", "15/12/20|26",
         "\x02"
         "0111",
         "01/11/|2026", 0, "01/11/2026"},
        {"BackspaceBlanksBackwards", "15/12/2026|", "\b\b", "15/12/20|__", 0, "15/12/2026", true},
        {"BackspaceJumpsTheSeparator", "15/12/|2026", "\b", "15/1|_/2026", 0, "15/12/2026", true},
        {"BackspaceThenRetype", "15/12/2026|", "\b\b27", "15/12/2027|", 0, "15/12/2027"},
        {"BackspaceOverTheWholeSelection", "[15/12/2026]", "\b", "|__/__/____", 0, "15/12/2026",
         true},
        {"DeleteBlanksInFrontOfTheCaret", "|15/12/2026", "\x7f", "|_5/12/2026", 0, "15/12/2026",
         true},
        {"DeleteThenRetype", "15|/12/2026",
         "\x7f"
         "0",
         "15/0|2/2026", 0, "15/02/2026"},
        {"LeftAndRightMoveTheCaret", "15/12/2026|",
         "\x11\x11\x11\x11"
         "2027\x11\x12",
         "15/12/2027|", 0, "15/12/2027"},
        {"EndThenDigitsBeep", "|15/12/2026",
         "\x05"
         "1",
         "15/12/2026|", 1, "15/12/2026"},
        {"PasteAWholeDate", "[15/12/2026]", "\x16", "01/11/2026|", 0, "01/11/2026", false,
         "01/11/2026"},
        {"PasteDigitsOnly", "[15/12/2026]", "\x16", "01/11/2026|", 0, "01/11/2026", false,
         "01112026"},
        {"PasteAShortDateWithBlanks", "[15/12/2026]", "\x16", "01/11/2026|", 0, "01/11/2026", false,
         " 1/11/2026\n"},
        {"PasteAnIsoDate", "[15/12/2026]", "\x16", "01/11/2026|", 0, "01/11/2026", false,
         "2026-11-01"},
        {"PasteWithoutDigitsChangesNothing", "[15/12/2026]", "\x16", "[15/12/2026]", 1,
         "15/12/2026", false, "amanhã"},
        {"PasteAtTheCaretOverwrites", "15/12/|2026", "\x16", "15/12/2030|", 0, "15/12/2030", false,
         "2030"},
        {"CutBlanksThePlacesAndPasteRefills", "[15]/12/2026",
         "\x18"
         "\x16",
         "15/|12/2026", 0, "15/12/2026", false, "", "15"},
        {"CopyKeepsTheText", "[15/12/2026]", "\x03", "[15/12/2026]", 0, "15/12/2026", false, "",
         "15/12/2026"},
        {"AnIncompleteDateIsRefused", "[15/12/2026]", "0111", "01/11/|____", 0, "15/12/2026", true},
        {"ADayThatDoesNotExistIsRefused", "[15/12/2026]", "31022026", "31/02/2026|", 0,
         "15/12/2026", true},
        {"DayZeroIsRefused", "[15/12/2026]", "00112026", "00/11/2026|", 0, "15/12/2026", true},
        {"MonthThirteenIsRefused", "[15/12/2026]", "01132026", "01/13/2026|", 0, "15/12/2026",
         true},
        {"YearZeroIsRefused", "[15/12/2026]", "16120000", "16/12/0000|", 0, "15/12/2026", true},
        {"YearBefore1900IsRefused", "[15/12/2026]", "31121899", "31/12/1899|", 0, "15/12/2026",
         true},
        {"Year1900IsTaken", "[15/12/2026]", "01011900", "01/01/1900|", 0, "01/01/1900"},
        {"Year9999IsTaken", "[15/12/2026]", "31129999", "31/12/9999|", 0, "31/12/9999"},
        {"LeapDayOfALeapYear", "[15/12/2026]", "29022028", "29/02/2028|", 0, "29/02/2028"},
        {"LeapDayOfAnotherYearIsRefused", "[15/12/2026]", "29022027", "29/02/2027|", 0,
         "15/12/2026", true},
    };
    return cases;
}

// Lets GoogleTest print a failing parameter by its name. It is found through the namespace of
// DateCase, so it has to stay in the same one.
inline std::ostream& operator<<(std::ostream& os, const DateCase& c)
{
    return os << c.name;
}

// "15/1|2/2026" -> caret 4; "15/[12]/2026" -> anchor 3, caret 5.
inline DateEditState parseState(const QString& marked)
{
    DateEditState s;
    // Remembers where "[" stood until "]" arrives. The brackets must come as a pair in that order,
    // since a lone "]" would leave the anchor at -1.
    int open = -1;
    for (const QChar c : marked) {
        if (c == u'|') {
            // Markers are not copied into the text, so the length collected so far is the position
            // of the marker in the finished text.
            s.anchor = s.caret = int(s.text.size());
        } else if (c == u'[') {
            open = int(s.text.size());
        } else if (c == u']') {
            // The anchor goes to the opening and the caret to the end, so this notation can't
            // express a selection made from right to left.
            s.anchor = open;
            s.caret = int(s.text.size());
        } else {
            s.text.append(c);
        }
    }
    return s;
}

// Writes just the range of a selection, not which end holds the caret, so a comparison through
// this text doesn't notice a swapped anchor and caret.
inline QString markState(const DateEditState& s)
{
    QString m = s.text;
    if (s.hasSelection()) {
        // The closing bracket goes in first, because inserting "[" would move the end by one. For
        // 3 to 5 in 15/12/2026 this gives "15/12]/2026" and then "15/[12]/2026".
        m.insert(s.selEnd(), u']');
        m.insert(s.selStart(), u'[');
    } else {
        // QString::insert pads with blanks when the position lies behind the end, so a caret out
        // of range shows up as extra blanks in front of the bar.
        m.insert(s.caret, u'|');
    }
    return m;
}

} // namespace orbex::controls::datecases
