// The one calendar of the system's date values, tested once: day counts and calendar dates
// both ways, before and after 30/12/1899, and the rounding at the end of a day.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "server/sql/Calendar.h"
#include "server/sql/OracleValues.h"

namespace orbex::server::sql::test {
namespace {

struct CalendarCase
{
    const char* what;
    double days;
    int year, month, day;
    std::int64_t msecs; // time of day
};

// Each value is the one its date and time join to, and splits back into them.
const CalendarCase kCases[] = {
    {"the epoch", 0, 1899, 12, 30, 0},
    {"the day after the epoch", 1, 1899, 12, 31, 0},
    {"01/01/1900 06:00", 2.25, 1900, 1, 1, 6 * 3600000},
    {"01/03/1900 (1900 was no leap year)", 61, 1900, 3, 1, 0},
    {"a leap day", 45351, 2024, 2, 29, 0},
    {"01/03/2000 (2000 was a leap year)", 36586, 2000, 3, 1, 0},
    {"noon", 45352.5, 2024, 3, 1, 12 * 3600000},
    {"the last millisecond of a day", 45657 + 86399999.0 / 86400000.0, 2024, 12, 31, 86399999},
    // Before the epoch the whole part counts back and the fraction is still the time of day.
    {"the day before the epoch", -1, 1899, 12, 29, 0},
    {"29/12/1899 06:00", -1.25, 1899, 12, 29, 6 * 3600000},
    {"28/12/1899 18:00", -2.75, 1899, 12, 28, 18 * 3600000},
    {"01/01/1899 00:00:01", -363 - 1.0 / 86400, 1899, 1, 1, 1000},
    {"the first day of the year 1", -693593, 1, 1, 1, 0},
    {"the last day of the year 9999", 2958465, 9999, 12, 31, 0},
};

TEST(Calendar, DaysAndDatesConvertBothWays)
{
    for (const CalendarCase& c : kCases) {
        const std::int64_t day = dayNumber(c.year, c.month, c.day);
        // The case values are written as sums; the calendar divides once (nearest double).
        EXPECT_DOUBLE_EQ(joinDays(day, c.msecs), c.days) << c.what;
        const DayAndTime t = splitDays(c.days);
        EXPECT_EQ(t.day, day) << c.what;
        EXPECT_EQ(t.msecs, c.msecs) << c.what;
        int year = 0, month = 0, dayOfMonth = 0;
        civilDate(t.day, year, month, dayOfMonth);
        EXPECT_EQ(year, c.year) << c.what;
        EXPECT_EQ(month, c.month) << c.what;
        EXPECT_EQ(dayOfMonth, c.day) << c.what;
    }
}

TEST(Calendar, PartsToTheSecondFollowTheSameConvention)
{
    for (const CalendarCase& c : kCases) {
        if (c.msecs % 1000 != 0)
            continue;
        const DateParts p = civilParts(c.days);
        const std::int64_t seconds = c.msecs / 1000;
        EXPECT_EQ(p.year, c.year) << c.what;
        EXPECT_EQ(p.month, c.month) << c.what;
        EXPECT_EQ(p.day, c.day) << c.what;
        EXPECT_EQ(p.hour * 3600 + p.minute * 60 + p.second, seconds) << c.what;
        EXPECT_DOUBLE_EQ(dateDays(p), c.days) << c.what;
    }
}

struct SplitCase
{
    const char* what;
    double days;
    std::int64_t unitMsecs;
    std::int64_t day, msecs;
};

TEST(Calendar, SplittingRoundsTheTimeAndMovesMidnightToTheNextDay)
{
    const SplitCase cases[] = {
        {"a time rounding up to midnight", 45352.9999999999, 1, 45353, 0},
        {"the same before the epoch: 29/12 23:59:59.99.. is 30/12", -1.9999999999, 1, 0, 0},
        {"30/12/1899 23:59:59.99.. written negative", -0.9999999999, 1, 1, 0},
        {"a negative fraction alone is a time of 30/12/1899", -0.25, 1, 0, 6 * 3600000},
        {"to the second, down", 45352 + 0.4 / 86400, 1000, 45352, 0},
        {"to the second, up", 45352 + 0.6 / 86400, 1000, 45352, 1000},
        {"to the second before the epoch", -1.25 - 0.6 / 86400, 1000, -1, 6 * 3600000 + 1000},
        {"the last second of a day stays on it", 45354 + 0.99999, 1000, 45354, 86399000},
    };
    for (const SplitCase& c : cases) {
        const DayAndTime t = splitDays(c.days, c.unitMsecs);
        EXPECT_EQ(t.day, c.day) << c.what;
        EXPECT_EQ(t.msecs, c.msecs) << c.what;
    }
    EXPECT_DOUBLE_EQ(roundToSecond(-1.25 - 0.6 / 86400), -1.25 - 1.0 / 86400);
    EXPECT_EQ(roundToSecond(45352 + 0.4 / 86400), 45352);
    EXPECT_TRUE(std::isnan(roundToSecond(NAN)));
}

TEST(Calendar, AddingDaysWorksOnTheTimeLineAcrossTheEpoch)
{
    const std::tuple<const char*, double, double> cases[] = {
        {"29/12/1899 06:00", -1.25, -0.75},
        {"29/12/1899 18:00", -1.75, -0.25},
        {"28/12/1899 00:00", -2, -2},
        {"30/12/1899 06:00 is the same from the epoch on", 0.25, 0.25},
    };
    for (const auto& [what, days, linear] : cases) {
        EXPECT_EQ(linearDays(days), linear) << what;
        EXPECT_EQ(fromLinearDays(linear), days) << what;
    }
    // 29/12/1899 18:00 plus half a day is 30/12/1899 06:00; minus two days, 27/12/1899 18:00.
    EXPECT_EQ(fromLinearDays(linearDays(-1.75) + 0.5), 0.25);
    EXPECT_EQ(fromLinearDays(linearDays(-1.75) - 2), -3.75);
}

TEST(Calendar, WeekdaysMonthsAndYears)
{
    EXPECT_EQ(dayOfWeek(0), 7);                     // 30/12/1899, a Saturday
    EXPECT_EQ(dayOfWeek(1), 1);                     // a Sunday
    EXPECT_EQ(dayOfWeek(-1), 6);                    // a Friday
    EXPECT_EQ(dayOfWeek(dayNumber(2024, 3, 1)), 6); // a Friday
    EXPECT_EQ(dayOfYear(2024, 12, 31), 366);
    EXPECT_EQ(dayOfYear(2023, 3, 1), 60);
    EXPECT_EQ(daysInMonth(1900, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    EXPECT_EQ(daysInMonth(2024, 13), 31);
    EXPECT_TRUE(isLeapYear(2024));
    EXPECT_FALSE(isLeapYear(2100));
}

// TO_DATE and TO_CHAR count the days as the connection layer does (db/DateTime.h), so a date
// before the epoch means the same day on both sides.
TEST(Calendar, TheSqlFunctionsKeepTheTimeOfDayBeforeTheEpoch)
{
    const double now = dayNumber(2024, 3, 1);
    EXPECT_EQ(parseDate("29/12/1899 06:00", "DD/MM/YYYY HH24:MI", now), -1.25);
    EXPECT_EQ(parseDate("01/01/0001 12:00", "DD/MM/YYYY HH24:MI", now), -693593.5);
    EXPECT_EQ(formatDate(-1.25, "DD/MM/YYYY HH24:MI:SS"), "29/12/1899 06:00:00");
    EXPECT_EQ(formatDate(-2.75, "DD/MM/YYYY HH24:MI:SS D"), "28/12/1899 18:00:00 5");
    EXPECT_EQ(formatDate(truncDate(-1.25, "DD"), "DD/MM/YYYY HH24:MI:SS"), "29/12/1899 00:00:00");
}

TEST(Calendar, TheClockCutsToTheUnitItIsAskedFor)
{
    const double seconds = localClockDays(1000);
    const DayAndTime t = splitDays(seconds);
    EXPECT_EQ(t.msecs % 1000, 0);
    EXPECT_GT(seconds, dayNumber(2020, 1, 1));
    EXPECT_NEAR(localClockDays(), seconds, 60.0 / 86400);
}

} // namespace
} // namespace orbex::server::sql::test
