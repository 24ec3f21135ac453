#pragma once

#include <cstdint>

namespace orbex::server::sql {

// The one calendar of the system's date values: a count of days since 30/12/1899 whose whole
// part is the date and whose fraction is the time of day (the proleptic Gregorian calendar).
// Before 30/12/1899 the whole part counts back and the fraction, as a magnitude, is still the
// time of day: -1.25 is 29/12/1899 06:00, not 28/12/1899 18:00. That is the count of the
// plant's other systems, so a value read from them or handed to them means the same date.
// The server, the SQL functions and the connection layer all convert through here.

constexpr std::int64_t kMsecsPerDay = 86400000;
// The Julian day number of day 0, 30/12/1899 (Oracle's "J" format, Qt's QDate::toJulianDay).
constexpr std::int64_t kJulianDayOfEpoch = 2415019;

struct DateParts
{
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

bool isLeapYear(int year);
// 31 for a month outside 1..12, so that a caller's range check reports the month itself.
int daysInMonth(int year, int month);

// The day number of a date (0 for 30/12/1899, negative before it) and back.
std::int64_t dayNumber(int year, int month, int day);
void civilDate(std::int64_t dayNumber, int& year, int& month, int& day);
int dayOfYear(int year, int month, int day); // 1 for 1 January
int dayOfWeek(std::int64_t dayNumber);       // 1 for Sunday .. 7 for Saturday

// A value as its day number and its time of day in milliseconds, the time rounded to
// `unitMsecs` (1 for milliseconds, 1000 for whole seconds). A time that rounds up to
// midnight is the next day in time order, before the epoch as after it. Values far beyond
// the years 1 to 9999 (NaN too) give a day far away, never an overflow.
struct DayAndTime
{
    std::int64_t day = 0;
    std::int64_t msecs = 0;
};
DayAndTime splitDays(double days, std::int64_t unitMsecs = 1);
// The nearest double to the day and time of day; splitDays gives them back.
double joinDays(std::int64_t day, std::int64_t msecsOfDay);

// Calendar parts to the second, and back; no range check (the SQL functions add Oracle's).
DateParts civilParts(double days);
double dateDays(const DateParts& parts);
// The same instant rounded to the whole second, as a DATE keeps it (NaN and infinities pass).
double roundToSecond(double days);

// The same instant on a straight time line (days since 30/12/1899 00:00, negative before it)
// and back: -1.25 (29/12/1899 06:00) is -0.75 there. Adding days is done on the line; the two
// counts agree from the epoch on.
double linearDays(double days);
double fromLinearDays(double linear);

// This computer's local wall clock, cut (not rounded) to `unitMsecs`, so that every reader of
// one instant agrees on its second.
double localClockDays(std::int64_t unitMsecs = 1);

} // namespace orbex::server::sql
