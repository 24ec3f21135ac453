/*
 * Runs the date box rules without a widget: the state is a plain value and the clipboard a QString
 * passed along with the keys. Each table row is typed key by key, and the resulting text is then
 * checked the way leaving the box would, which decides between the typed date and the held one.
 * Separate tests cover the wording of the refusals and the state a box starts from when it is
 * entered.
 */
#include "controls/DateEditLogic.h"
#include "DateEditCases.h"

#include <gtest/gtest.h>

using namespace orbex::controls;
using namespace orbex::controls::datecases;

namespace {

// Must stay the same day as the 15/12/2026 written in the table and in the messages below, since
// refused rows expect it back.
const QDate kHeld(2026, 12, 15);

class DateEditRules : public ::testing::TestWithParam<DateCase>
{ };

// Types the row's keys into a state, then compares the marked text, the beeps, the clipboard and
// finally the date that would remain.
TEST_P(DateEditRules, TextCaretBeepsAndTheDateLeft)
{
    const DateCase& c = GetParam();
    DateEditState s = parseState(QString::fromLatin1(c.before));
    QString clipboard = QString::fromUtf8(c.clipboard);
    int beeps = 0;
    // type() returns true for an accepted key, so a false result counts as a beep. The keys in the
    // table are ASCII; a character above 0x7F could be negative as a char and become a different
    // code unit here.
    for (const char k : std::string(c.keys))
        beeps += DateEditLogic::type(s, QChar(char16_t(k)), clipboard) ? 0 : 1;

    EXPECT_EQ(markState(s).toStdString(), c.after);
    EXPECT_EQ(beeps, c.beeps);
    if (c.clipboardAfter) {
        EXPECT_EQ(clipboard.toStdString(), c.clipboardAfter);
    }

    QDate typed;
    const DateCheck check = DateEditLogic::check(s.text, &typed);
    EXPECT_EQ(check != DateCheck::Valid, c.refused);
    // Stands in for leaving the box: "31/02/2026" fails the check, so the held date is formatted
    // and compared, while "01/01/1900" passes and replaces it.
    const QDate left = check == DateCheck::Valid ? typed : kHeld;
    EXPECT_EQ(DateEditLogic::format(left).toStdString(), c.left);
}

INSTANTIATE_TEST_SUITE_P(Keys, DateEditRules, ::testing::ValuesIn(dateCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The messages are compared as UTF-8 bytes, so the accented literals depend on this source being
// compiled as UTF-8.
TEST(DateEditCheck, EachRefusalSaysWhyAndWhichDateStays)
{
    struct Row
    {
        const char* text;
        DateCheck check;
        const char* message;
    };
    // One row per outcome of the check. The blank mask has a message of its own that doesn't quote
    // the text, and a valid date yields an empty message.
    const Row rows[] = {
        {"__/__/____", DateCheck::Empty,
         "A data não foi informada.\nFoi mantida a data 15/12/2026."},
        {"01/11/20__", DateCheck::Incomplete,
         "Data incompleta: 01/11/20__.\nFoi mantida a data 15/12/2026."},
        {"31/04/2026", DateCheck::NotADate,
         "Data inexistente: 31/04/2026.\nFoi mantida a data 15/12/2026."},
        {"16/12/0000", DateCheck::YearOutOfRange,
         "Data fora do intervalo permitido (anos de 1900 a 9999): 16/12/0000.\n"
         "Foi mantida a data 15/12/2026."},
        {"01/11/2026", DateCheck::Valid, ""},
    };
    for (const Row& r : rows) {
        const QString text = QString::fromLatin1(r.text);
        EXPECT_EQ(DateEditLogic::check(text), r.check) << r.text;
        EXPECT_EQ(DateEditLogic::refusal(r.check, text, kHeld).toStdString(), r.message);
    }
}

// A null date is entered as the blank mask, also fully selected, so the first digit typed starts
// from the first place in both cases.
TEST(DateEditCheck, ABoxEnteredHoldsItsWholeDateSelected)
{
    EXPECT_EQ(markState(DateEditLogic::entered(kHeld)), QStringLiteral("[15/12/2026]"));
    EXPECT_EQ(markState(DateEditLogic::entered(QDate())), QStringLiteral("[__/__/____]"));
    // A text of another shape is never worked on: it becomes the blank mask.
    DateEditState odd{QStringLiteral("15-12-26"), 0, 20};
    EXPECT_EQ(markState(DateEditLogic::normalised(odd)), QStringLiteral("[__/__/____]"));
}

} // namespace
