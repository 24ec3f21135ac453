/*
 * Turns day numbers into calendar parts and text, and back, leaving the calendar arithmetic to the
 * sql library. Formatting goes through fromDays, so the seconds shown are already rounded. Parsing
 * goes the other way: text to parts, a range check, then toDays.
 */
#include "server/OracleDate.h"

#include <cstdio>

namespace orbex::server {

double toDays(const CivilDateTime& v)
{
    return sql::dateDays(v);
}

CivilDateTime fromDays(double days)
{
    return sql::civilParts(days);
}

double localNowDays(double shiftHours)
{
    // Whole seconds, so that SYSDATE compares like Oracle's.
    return sql::roundToSecond(sql::localClockDays(1000) + shiftHours / 24.0);
}

std::string formatDateTime(double days)
{
    const CivilDateTime v = fromDays(days);
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", v.day, v.month, v.year,
                  v.hour, v.minute, v.second);
    return text;
}

std::optional<double> parseDateTime(const std::string& text)
{
    CivilDateTime v;
    // %n stores the count of characters read only when the scan gets that far, so -1 can never
    // equal the length after a partial match.
    int used = -1;
    bool matched = false;
    const char* s = text.c_str();
    const int length = static_cast<int>(text.size());
    // The longest form first; each must take the whole text.
    if (std::sscanf(s, "%2d/%2d/%4d %2d:%2d:%2d%n", &v.day, &v.month, &v.year, &v.hour, &v.minute,
                    &v.second, &used)
            == 6
        && used == length)
        matched = true;
    if (!matched) {
        // A failed scan may have filled some fields. "05/03/2024 14:30" fails the first form with
        // 5 fields read, then matches here with second 0.
        v.second = 0;
        used = -1;
        if (std::sscanf(s, "%2d/%2d/%4d %2d:%2d%n", &v.day, &v.month, &v.year, &v.hour, &v.minute,
                        &used)
                == 5
            && used == length)
            matched = true;
    }
    if (!matched) {
        v.hour = v.minute = v.second = 0;
        used = -1;
        if (std::sscanf(s, "%2d/%2d/%4d%n", &v.day, &v.month, &v.year, &used) == 3
            && used == length)
            matched = true;
    }
    if (!matched)
        return std::nullopt;
    // The month is checked first, so daysInMonth is only asked about months 1 to 12.
    if (v.month < 1 || v.month > 12 || v.day < 1 || v.day > sql::daysInMonth(v.year, v.month)
        || v.hour < 0 || v.hour > 23 || v.minute < 0 || v.minute > 59 || v.second < 0
        || v.second > 59)
        return std::nullopt;
    return toDays(v);
}

int dayOfYear(const CivilDateTime& v)
{
    return sql::dayOfYear(v.year, v.month, v.day);
}

} // namespace orbex::server
