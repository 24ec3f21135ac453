/*
 * Checks the conversions between calendar dates and a count of days, where the whole part is the
 * day and the fraction is the time: 45352.5 is noon on 01/03/2024. The first test takes each date
 * to days and back; the others cover formatting, parsing, the clock and values beyond the
 * calendar.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "server/OracleDate.h"

using namespace orbex::server;

TEST(OracleDate, DaysFollowTheCalendarFrom30December1899)
{
    struct Case
    {
        CivilDateTime date;
        double days;
    };
    const Case cases[] = {
        {{1899, 12, 30}, 0},   {{1900, 1, 1}, 2},
        {{2024, 3, 1}, 45352}, {{2024, 2, 29}, 45351}, // leap day
        {{2000, 3, 1}, 36586}, {{2024, 3, 1, 12, 0, 0}, 45352.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(toDays(c.date), c.days)
            << c.date.day << "/" << c.date.month << "/" << c.date.year;
        const CivilDateTime back = fromDays(c.days);
        EXPECT_EQ(back.year, c.date.year);
        EXPECT_EQ(back.month, c.date.month);
        EXPECT_EQ(back.day, c.date.day);
        EXPECT_EQ(back.hour, c.date.hour);
    }
}

TEST(OracleDate, LastSecondOfTheDayStaysOnThatDay)
{
    // This is 86399/86400 of a day, about 0.999988. The 0.99999 below is 86399.136 seconds and
    // must also print 23:59:59; rounding it up to a whole day would print the next date.
    const double lastSecond = toDays({2024, 3, 3, 23, 59, 59});
    EXPECT_EQ(formatDateTime(lastSecond), "03/03/2024 23:59:59");
    EXPECT_EQ(formatDateTime(45354 + 0.99999), "03/03/2024 23:59:59");
    EXPECT_EQ(formatDateTime(45355), "04/03/2024 00:00:00");
}

TEST(OracleDate, ParsesTheThreeFormsAndRejectsTheRest)
{
    EXPECT_EQ(parseDateTime("01/03/2024"), 45352.0);
    EXPECT_EQ(parseDateTime("01/03/2024 12:00"), 45352.5);
    EXPECT_EQ(parseDateTime("01/03/2024 06:00:00"), 45352.25);
    for (const char* bad : {"31/02/2024", "29/02/2023", "01/13/2024", "01/03/2024x", "",
                            "2024-03-01", "01/03/2024 24:00:00", "aa/bb/cccc"})
        EXPECT_FALSE(parseDateTime(bad).has_value()) << bad;
}

TEST(OracleDate, ClockIsWholeSecondsAndHonoursTheShift)
{
    const double now = localNowDays();
    EXPECT_DOUBLE_EQ(now * 86400, std::round(now * 86400));
    const double later = localNowDays(4);
    // Four hours are 4/24 of a day. The 60 seconds of tolerance cover the time that passes between
    // the two clock readings.
    EXPECT_NEAR(later - now, 4.0 / 24, 60.0 / 86400);
}

TEST(OracleDate, DayOfYear)
{
    EXPECT_EQ(dayOfYear({2024, 1, 1}), 1);
    // 31 + 29 + 1 = 61 in a leap year, one less in 2023.
    EXPECT_EQ(dayOfYear({2024, 3, 1}), 61);
    EXPECT_EQ(dayOfYear({2023, 3, 1}), 60);
    EXPECT_EQ(dayOfYear({2024, 12, 31}), 366);
}

TEST(OracleDate, ValuesFarBeyondTheCalendarDoNotOverflow)
{
    // Far outside the years 1 to 9999 (and NaN): a day far away, never an overflow (the
    // sanitizer tree stops at one).
    for (double days : {1e300, -1e300, 1e20, -1e20, double(INFINITY), -double(INFINITY)}) {
        const CivilDateTime far = fromDays(days);
        EXPECT_TRUE(far.year > 9999 || far.year < 1) << days;
    }
    (void)fromDays(NAN);
    EXPECT_GT(localNowDays(1e308), localNowDays());
    EXPECT_LT(localNowDays(-1e20), localNowDays());
}
