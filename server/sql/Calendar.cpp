/*
 * Converts between calendar dates, clock times and the signed day count, using integer arithmetic
 * for the date part. Values are taken apart by splitDays and put together by joinDays, which share
 * one convention: the sign belongs to the day and the time is a magnitude. The part conversions,
 * the rounding and the local clock are built on these two and on the civil-date pair. No state is
 * kept between calls.
 */
#include "server/sql/Calendar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace orbex::server::sql {

namespace {

constexpr std::int64_t kUnixEpochDay = 25569; // 01/01/1970 counted from 30/12/1899

// Days from 01/01/1970 of a proleptic Gregorian date and back (H. Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    y -= m <= 2;
    // Rounds the 400-year era down for negative years too, since plain division would round
    // towards zero and make yoe negative.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0: 1 March gives (153 * 0 + 2) / 5 + 1 - 1 = 0, 1 April
    // gives 31.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

} // namespace

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 31;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

std::int64_t dayNumber(int year, int month, int day)
{
    return daysFromCivil(year, month, day) + kUnixEpochDay;
}

void civilDate(std::int64_t dayNumber, int& year, int& month, int& day)
{
    civilFromDays(dayNumber - kUnixEpochDay, year, month, day);
}

int dayOfYear(int year, int month, int day)
{
    return int(daysFromCivil(year, month, day) - daysFromCivil(year, 1, 1)) + 1;
}

int dayOfWeek(std::int64_t dayNumber)
{
    // 30/12/1899 was a Saturday.
    return int(((dayNumber + 6) % 7 + 7) % 7) + 1;
}

DayAndTime splitDays(double days, std::int64_t unitMsecs)
{
    // Far beyond any date the server holds (years 1 to 9999), a value is held at a bound that
    // keeps every count below in range, instead of overflowing them.
    constexpr double kFarDays = 1e11;
    if (std::isnan(days))
        days = 0;
    // At this bound the day times kMsecsPerDay is 8.64e18, which still fits a 64-bit integer in
    // joinDays.
    days = std::clamp(days, -kFarDays, kFarDays);
    const double whole = std::trunc(days);
    // The unit must be positive and divide a day evenly, or the units would not add up to
    // midnight.
    const std::int64_t unitsPerDay = kMsecsPerDay / unitMsecs;
    DayAndTime result{std::int64_t(whole), 0};
    std::int64_t units = std::llround(std::fabs(days - whole) * double(unitsPerDay));
    // In whole seconds, -1.999999 rounds to 86400 units, so day -1 becomes day 0 at 00:00.
    if (units >= unitsPerDay) {
        ++result.day;
        units = 0;
    }
    result.msecs = units * unitMsecs;
    return result;
}

double joinDays(std::int64_t day, std::int64_t msecsOfDay)
{
    // One division of the whole count in milliseconds (exact in a double for every date of
    // the years 1 to 9999), so that equal instants always give equal values.
    const std::int64_t magnitude = (day < 0 ? -day : day) * kMsecsPerDay + msecsOfDay;
    const double value = double(magnitude) / double(kMsecsPerDay);
    // Day -1 at 06:00 is 108000000 / 86400000 = 1.25, returned as -1.25.
    return day < 0 ? -value : value;
}

DateParts civilParts(double days)
{
    const DayAndTime t = splitDays(days, 1000);
    DateParts p;
    civilDate(t.day, p.year, p.month, p.day);
    const std::int64_t seconds = t.msecs / 1000;
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
    return p;
}

double dateDays(const DateParts& p)
{
    const std::int64_t seconds = std::int64_t(p.hour) * 3600 + p.minute * 60 + p.second;
    return joinDays(dayNumber(p.year, p.month, p.day), seconds * 1000);
}

double roundToSecond(double days)
{
    // splitDays would turn NaN into day 0 and an infinity into its bound, so both return first.
    if (!std::isfinite(days))
        return days;
    const DayAndTime t = splitDays(days, 1000);
    return joinDays(t.day, t.msecs);
}

double linearDays(double days)
{
    if (!(days < 0))
        return days;
    const double whole = std::trunc(days);
    // -2.75 is day -2 at 18:00, so it becomes -2 + 0.75 = -1.25 on the line.
    return whole + (whole - days);
}

double fromLinearDays(double linear)
{
    if (!(linear < 0))
        return linear;
    // Floor, not trunc, finds the day an instant belongs to: -1.25 gives -2, then -2 - 0.75 =
    // -2.75.
    const double whole = std::floor(linear);
    return whole - (linear - whole);
}

double localClockDays(std::int64_t unitMsecs)
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    // Flooring keeps the millisecond remainder from 0 to 999 even for a clock set before 1970.
    const auto seconds = floor<std::chrono::seconds>(now);
    const std::int64_t msecs = duration_cast<milliseconds>(now - seconds).count();
    const std::time_t whole = std::time_t(seconds.count());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &whole);
#else
    localtime_r(&whole, &local);
#endif
    // A leap second counts as the last second of its minute.
    std::int64_t ofDay = ((std::int64_t(local.tm_hour) * 60 + local.tm_min) * 60
                          + std::min(local.tm_sec, 59))
                             * 1000
                         + msecs;
    ofDay -= ofDay % unitMsecs;
    return joinDays(dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), ofDay);
}

} // namespace orbex::server::sql
