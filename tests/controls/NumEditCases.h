#pragma once

#include "controls/NumEditLogic.h"

#include <QString>

#include <ostream>
#include <vector>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Key sequences for the numeric edit box, shared by the rules test and the widget test.
//
// States are written with markers: "|" is the caret, "[...]" the selection (the caret
// then stands at its end). Keys are characters; "\b" is Backspace, "\r" Enter, "\x03",
// "\x16" and "\x18" copy, paste and cut, "\x01" Ctrl+A. Texts and keys are written for a
// comma locale; the point locale runs every case with "," and "." swapped, unless the
// case is marked verbatim (it then types the given keys in both locales).
namespace orbex::controls::testcases {

struct KeyCase
{
    const char* name;
    int decimals;
    const char* before;
    const char* keys;
    const char* after;
    int beeps;
    double value;
    const char* clipboard = "";
    bool verbatimKeys = false;
};

inline const std::vector<KeyCase>& keyCases()
{
    static const std::vector<KeyCase> cases = {
        {"MinusMakesNegativeBesideSameDigit", 0, "2|5", "-", "-2|5", 0, -25},
        {"MinusTwiceGivesTheNumberBack", 0, "2|5", "--", "2|5", 0, 25},
        {"MinusOnNegativeAtEnd", 0, "-25|", "-", "25|", 0, 25},
        {"MinusInZeroChangesNothing", 0, "0|", "-", "0|", 0, 0},
        {"MinusInZeroWithDecimals", 2, "|0,00", "-", "|0,00", 0, 0},
        {"MinusWithWholeTextSelectedReplacesIt", 0, "[25]", "-", "-|", 0, 0},
        {"MinusInEmptyTextIsTyped", 0, "|", "-", "-|", 0, 0},
        {"MinusWithPartOfTextSelected", 0, "[1]2", "-", "-|12", 0, -12},
        {"NothingInFrontOfTheMinus", 0, "|-12", "5", "|-12", 1, -12},
        {"NoBackspaceInFrontOfTheMinus", 0, "|-12", "\b", "|-12", 1, -12},
        {"MinusInFrontOfTheMinusRemovesIt", 0, "|-12", "-", "|12", 0, 12},
        {"SelectionInFrontOfTheMinusIsReplaced", 0, "[-1]2", "5", "5|2", 0, 52},
        {"DecimalsZeroRefusesComma", 0, "12|", ",", "12|", 1, 12},
        {"DecimalsZeroRefusesPoint", 0, "12|", ".", "12|", 1, 12, "", true},
        {"CommaJumpsBehindExistingComma", 2, "|12,34", ",", "12,|34", 0, 12.34},
        {"PointJumpsBehindExistingComma", 2, "|12,34", ".", "12,|34", 0, 12.34, "", true},
        {"CommaCutsToTheDecimals", 2, "1|234", ",", "1,|23", 0, 1.23},
        {"CommaAtTheEndIsTyped", 2, "12|", ",", "12,|", 0, 12},
        {"CommaReplacesWholeSelection", 2, "[12,34]", ",", ",|", 0, 0},
        {"DigitInFullDecimalsDropsTheLast", 2, "12,3|4", "5", "12,35|", 0, 12.35},
        {"DigitRightAfterCommaInFullDecimals", 2, "12,|34", "9", "12,9|3", 0, 12.93},
        {"DigitAtTheEndOfFullDecimalsBeeps", 2, "12,34|", "5", "12,34|", 1, 12.34},
        {"BackspaceAtTheEnd", 2, "12,34|", "\b", "12,3|", 0, 12.3},
        {"TypingDecimalsStopsAtTheCount", 2, "12|", ",567", "12,56|", 1, 12.56},
        {"DigitsInTheWholePartAreFree", 2, "1|2,34", "99", "199|2,34", 0, 1992.34},
        {"LettersBlanksAndEnterBeep", 2, "1|", "a \r", "1|", 3, 1},
        {"OtherControlCharactersBeep", 2, "1|", "\x01", "1|", 1, 1},
        {"PastedMinusInsideReadsAsDigits", 0, "|", "\x16", "1-2|", 0, 12, "1-2"},
        {"PastedLettersAreIgnoredByValue", 0, "|", "\x16", "a1b2|", 0, 12, "a1b2"},
        {"CopyInFullDecimalsKeepsTheText", 2, "12,3|4", "\x03", "12,3|4", 0, 12.34},
        {"CutInFullDecimalsWithoutSelection", 2, "12,3|4", "\x18", "12,3|4", 0, 12.34},
        {"PasteInFullDecimalsInsertsAsPasted", 2, "12,3|4", "\x16", "12,39|4", 0, 12.394, "9"},
        {"CutTakesTheSelection", 2, "1[23]4", "\x18", "1|4", 0, 14},
        {"CutThenPasteMovesDigits", 0, "[12]3", "\x18\x16\x16", "1212|3", 0, 12123},
    };
    return cases;
}

inline std::ostream& operator<<(std::ostream& os, const KeyCase& c)
{
    return os << c.name;
}

// "12,3|4" -> text "12,34", caret 4; "1[23]4" -> selection 1..3.
inline NumEditState parseState(const QString& marked)
{
    NumEditState s;
    int selectionOpen = -1;
    for (const QChar c : marked) {
        if (c == u'|') {
            s.selStart = int(s.text.size());
        } else if (c == u'[') {
            selectionOpen = int(s.text.size());
        } else if (c == u']') {
            s.selStart = selectionOpen;
            s.selLength = int(s.text.size()) - selectionOpen;
        } else {
            s.text.append(c);
        }
    }
    return s;
}

inline QString markState(const NumEditState& s)
{
    QString m = s.text;
    if (s.selLength > 0) {
        m.insert(s.selStart + s.selLength, u']');
        m.insert(s.selStart, u'[');
    } else {
        m.insert(s.selStart, u'|');
    }
    return m;
}

// The case's text (or keys, or clipboard) for a point locale.
inline QString swapSeparators(QString s)
{
    for (QChar& c : s) {
        if (c == u',')
            c = u'.';
        else if (c == u'.')
            c = u',';
    }
    return s;
}

} // namespace orbex::controls::testcases
