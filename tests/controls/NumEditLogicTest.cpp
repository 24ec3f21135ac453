/*
 * Checks the numeric box rules without a widget: reading text into a value, writing a value as
 * edit and display text, the range test and the handling of keys. The tests build their rules
 * object through one helper from a number format and a count of decimals. The shared key table
 * runs once per separator style, with its texts swapped for the point style, so a row describes
 * both. State and clipboard are plain values that a key sequence changes step by step.
 */
#include "controls/NumEditLogic.h"
#include "NumEditCases.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace orbex::controls;
using namespace orbex::controls::testcases;

namespace {

// Decimal separator first, then the group separator. pointFormat() is its mirror image, which is
// what lets swapSeparators() turn one style's texts into the other's.
NumFormat commaFormat()
{
    return {u',', QStringLiteral(".")};
}

NumFormat pointFormat()
{
    return {u'.', QStringLiteral(",")};
}

NumEditLogic rules(NumFormat format, int decimals = 2)
{
    NumEditLogic l;
    l.format = format;
    l.decimals = decimals;
    return l;
}

} // namespace

// Names both locales explicitly, so the result doesn't depend on the settings of the machine
// running the test.
TEST(NumFormatTest, SeparatorsComeFromTheLocale)
{
    const NumFormat br = NumFormat::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(br.decimalSeparator, u',');
    EXPECT_EQ(br.groupSeparator, QStringLiteral("."));
    const NumFormat us = NumFormat::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decimalSeparator, u'.');
    EXPECT_EQ(us.groupSeparator, QStringLiteral(","));
}

struct TextCase
{
    const char* text;
    bool comma;
    double value;
};

class TextToValueTest : public ::testing::TestWithParam<TextCase>
{ };

// The first decimal separator counts and later ones are skipped, so "1,2,3" reads 1.23. A minus
// counts as the very first character alone: "--5" gives -5, but "5-" and " -5" give 5. A group
// separator is skipped as well, which makes "12.34" read 1234 in the comma style.
TEST_P(TextToValueTest, ReadsDigitsFirstSeparatorAndLeadingMinus)
{
    const TextCase& c = GetParam();
    const NumEditLogic l = rules(c.comma ? commaFormat() : pointFormat());
    const double v = l.TextToValue(QString::fromUtf8(c.text));
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    // Negative zero compares equal to 0, so the check above would let it pass; the sign bit has to
    // be looked at separately.
    EXPECT_FALSE(std::signbit(v) && v == 0) << "zero must not carry a sign: " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextToValueTest,
    ::testing::Values(TextCase{"", true, 0}, TextCase{"12,34", true, 12.34},
                      TextCase{"12.34", false, 12.34}, TextCase{"12.34", true, 1234},
                      TextCase{"1.234,56", true, 1234.56}, TextCase{"1,234.56", false, 1234.56},
                      TextCase{"1,2,3", true, 1.23}, TextCase{"1-2", true, 12},
                      TextCase{"a1b2", true, 12}, TextCase{"-25", true, -25},
                      TextCase{"--5", true, -5}, TextCase{"5-", true, 5}, TextCase{" -5", true, 5},
                      TextCase{"-", true, 0}, TextCase{"-0", true, 0}, TextCase{"-0,00", true, 0},
                      TextCase{",5", true, 0.5}, TextCase{"-,5", true, -0.5},
                      TextCase{"１２", true, 0}));

// The match is with the whole text. "NumEdit1" reads 0 although it contains a digit, while
// "NumEdit12" is read as usual and gives 12.
TEST(TextToValue, TextEqualToTheComponentNameReadsZero)
{
    NumEditLogic l = rules(commaFormat());
    l.componentName = QStringLiteral("NumEdit1");
    EXPECT_EQ(l.TextToValue(QStringLiteral("NumEdit1")), 0);
    EXPECT_EQ(l.TextToValue(QStringLiteral("NumEdit12")), 12);
}

// 400 nines exceed the largest double and stop at DBL_MAX with the sign kept, and a 1 after 400
// decimal zeros falls below the smallest one and gives 0. Length alone is no overflow: 400 leading
// zeros before "7,5" still read 7.5.
TEST(TextToValue, DigitsBeyondADoubleSaturateAndNeverFail)
{
    const NumEditLogic l = rules(commaFormat());
    const QString huge(400, u'9');
    EXPECT_EQ(l.TextToValue(huge), DBL_MAX);
    EXPECT_EQ(l.TextToValue(u'-' + huge), -DBL_MAX);
    EXPECT_EQ(l.TextToValue(QStringLiteral("0,") + QString(400, u'0') + u'1'), 0);
    EXPECT_EQ(l.TextToValue(QString(400, u'0') + QStringLiteral("7,5")), 7.5);
}

struct FormCase
{
    double value;
    int decimals;
    bool comma;
    bool showSeparator;
    const char* edit;
    const char* display;
};

class FormTest : public ::testing::TestWithParam<FormCase>
{ };

// The edit form has no group separators; the display form has them on request. 999.999 with two
// decimals carries over to "1000,00" and "1.000,00", and 12.5 with none gives "13", not the even
// neighbour 12. A value that rounds to zero loses its minus, as -0.001 does, and NaN and infinity
// are written as zero.
TEST_P(FormTest, EditAndDisplayForms)
{
    const FormCase& c = GetParam();
    const NumEditLogic l = rules(c.comma ? commaFormat() : pointFormat(), c.decimals);
    EXPECT_EQ(l.editForm(c.value), QString::fromUtf8(c.edit));
    EXPECT_EQ(l.displayForm(c.value, c.showSeparator), QString::fromUtf8(c.display));
    // The edit form reads back as the value rounded to the decimals.
    EXPECT_DOUBLE_EQ(l.TextToValue(l.editForm(c.value)), l.TextToValue(QString::fromUtf8(c.edit)));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormTest,
    ::testing::Values(FormCase{0, 2, true, true, "0,00", "0,00"},
                      FormCase{1234567, 0, true, true, "1234567", "1.234.567"},
                      FormCase{1234567, 0, true, false, "1234567", "1234567"},
                      FormCase{1234.5, 2, false, true, "1234.50", "1,234.50"},
                      FormCase{-1234567.891, 2, true, true, "-1234567,89", "-1.234.567,89"},
                      FormCase{-123, 0, true, true, "-123", "-123"},
                      FormCase{-123456, 1, true, true, "-123456,0", "-123.456,0"},
                      FormCase{999.999, 2, true, true, "1000,00", "1.000,00"},
                      FormCase{-0.001, 2, true, true, "0,00", "0,00"},
                      FormCase{NAN, 2, true, true, "0,00", "0,00"},
                      FormCase{INFINITY, 0, true, true, "0", "0"},
                      FormCase{12.5, 0, false, true, "13", "13"}));

// With both bounds zero there is no limit, so 1e300 passes. As soon as one is set, the other
// applies literally even when it is 0: with 1 and 0 nothing in the rows passes, and with -5 and 0
// the value 1 fails. The bounds themselves belong to the range.
TEST(CheckRange, BoundsApplyAsSoonAsEitherIsNotZero)
{
    struct Row
    {
        double value, min, max;
        bool passes;
    };
    const Row rows[] = {
        {11, 1, 10, false},  {0, 1, 10, false}, {10, 1, 10, true}, {1, 1, 10, true},
        {5, 1, 0, false},    {0, 1, 0, false},  {1, 1, 0, false},  {-5, 0, 0, true},
        {1e300, 0, 0, true}, {-1, -5, 0, true}, {1, -5, 0, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(NumEditLogic::CheckRange(r.value, r.min, r.max), r.passes)
            << r.value << " in " << r.min << ".." << r.max;
}

class KeySequenceTest : public ::testing::TestWithParam<std::tuple<KeyCase, bool>>
{ };

TEST_P(KeySequenceTest, TextCaretValueAndBeeps)
{
    const auto& [c, comma] = GetParam();
    // The capture is written as `comma = comma` because structured bindings can't be captured by
    // plain name before C++20.
    const auto localised = [comma = comma](const char* s) {
        const QString q = QString::fromLatin1(s);
        return comma ? q : swapSeparators(q);
    };
    const NumEditLogic l = rules(comma ? commaFormat() : pointFormat(), c.decimals);
    NumEditState state = parseState(localised(c.before));
    QString clipboard = localised(c.clipboard);
    // Verbatim concerns the keys alone; the state, clipboard and expected text are still swapped.
    // PointJumpsBehindExistingComma thus types "." into "12.34" as well as into "12,34".
    const QString keys = c.verbatimKeys ? QString::fromLatin1(c.keys) : localised(c.keys);
    int beeps = 0;
    // Here type() returns true when the key beeps, the opposite of DateEditLogic::type().
    for (const QChar k : keys)
        beeps += l.type(state, k, clipboard) ? 1 : 0;
    EXPECT_EQ(markState(state), localised(c.after));
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_DOUBLE_EQ(l.TextToValue(state.text), c.value);
}

// Each row is run with both values of the flag, and the suffix keeps the two test names apart.
INSTANTIATE_TEST_SUITE_P(Keys, KeySequenceTest,
                         ::testing::Combine(::testing::ValuesIn(keyCases()), ::testing::Bool()),
                         [](const auto& info) {
    return std::string(std::get<0>(info.param).name)
           + (std::get<1>(info.param) ? "_Comma" : "_Point");
});

// A refused key comes back as a null character with the beep set, and the selection must survive
// it: "x" over "1[2]3" may not remove the 2.
TEST(KeyPress, RejectedKeyLeavesStateUntouched)
{
    const NumEditLogic l = rules(commaFormat(), 2);
    NumEditState s = parseState(QStringLiteral("1[2]3"));
    const NumEditState before = s;
    const NumEditLogic::KeyOutcome out = l.KeyPress(s, u'x');
    EXPECT_TRUE(out.key.isNull());
    EXPECT_TRUE(out.beep);
    EXPECT_EQ(s, before);
}

TEST(KeyPress, DecimalSeparatorOtherThanCommaOrPointCannotBeTyped)
{
    // A locale whose separator is neither: the comma and the point turn into it and are
    // refused.
    const NumEditLogic l = rules({QChar(0x066B), QString(QChar(0x066C))}, 2);
    NumEditState s = parseState(QStringLiteral("12|"));
    QString clip;
    EXPECT_TRUE(l.type(s, u',', clip));
    EXPECT_TRUE(l.type(s, u'.', clip));
    EXPECT_EQ(markState(s), QStringLiteral("12|"));
}
