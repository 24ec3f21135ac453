/*
 * Checks the conversions between QDateTime and a day count held in a double: the whole part counts
 * days from 30/12/1899 and the fraction is the time of day. A table of cases runs both directions
 * and the display text, and separate tests cover milliseconds and rounding at midnight.
 */
#include <gtest/gtest.h>

#include "db/DateTime.h"

using namespace orbex;

namespace {

struct Case
{
    // Printed with a failed check, to tell which row of the table it was.
    const char* what;
    QDateTime value;
    double days;
    const char* display;
};

class DateTimeCases : public ::testing::TestWithParam<Case>
{ };

TEST_P(DateTimeCases, ConvertsBothWaysExactly)
{
    const Case& c = GetParam();
    EXPECT_DOUBLE_EQ(datetime::fromQDateTime(c.value), c.days) << c.what;
    EXPECT_EQ(datetime::toQDateTime(c.days), c.value) << c.what;
    EXPECT_EQ(datetime::toDisplayText(c.days), QString::fromUtf8(c.display)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DateTimeCases,
    ::testing::Values(
        Case{"the epoch", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0, "30/12/1899"},
        Case{"a plain date", QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 45352, "01/03/2024"},
        Case{"noon", QDateTime(QDate(2024, 3, 1), QTime(12, 0)), 45352.5, "01/03/2024 12:00:00"},
        Case{"six in the morning", QDateTime(QDate(1900, 1, 1), QTime(6, 0)), 2.25,
             "01/01/1900 06:00:00"},
        // Before the epoch the fraction is still the time of day.
        Case{"before the epoch", QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25,
             "29/12/1899 06:00:00"},
        Case{"last second of a day", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)),
             45657 + 86399.0 / 86400.0, "31/12/2024 23:59:59"}));

TEST(DateTime, MillisecondsSurviveTheRoundTrip)
{
    // Near day 45000 neighbouring doubles are about 7e-12 days apart and a millisecond is about
    // 1.2e-8, so each millisecond has its own value, the last one of the day (86399999) included.
    for (int ms : {1, 499, 500, 999, 86399999}) {
        const QDateTime value(QDate(2023, 7, 15), QTime::fromMSecsSinceStartOfDay(ms));
        EXPECT_EQ(datetime::toQDateTime(datetime::fromQDateTime(value)), value) << ms;
    }
}

TEST(DateTime, AValueRoundingUpToMidnightMovesToTheNextDay)
{
    // The value lies 1e-10 days, under a hundredth of a millisecond, before midnight, so rounding
    // to milliseconds must carry into the date as well.
    EXPECT_EQ(datetime::toQDateTime(45352.9999999999), QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
    EXPECT_EQ(datetime::toDate(45352.75), QDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(datetime::fromDate(QDate(2024, 3, 1)), 45352);
}

} // namespace
