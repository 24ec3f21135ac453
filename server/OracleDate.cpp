#include "server/OracleDate.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace orbex::server {

namespace {

// Days from 01/01/1970 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

const long long kEpochOffset = daysFromCivil(1899, 12, 30); // 30/12/1899 from 1970

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

} // namespace

double toDays(const CivilDateTime& v)
{
    const long long day = daysFromCivil(v.year, v.month, v.day) - kEpochOffset;
    return static_cast<double>(day) + (v.hour * 3600 + v.minute * 60 + v.second) / 86400.0;
}

CivilDateTime fromDays(double days)
{
    const double totalSeconds = std::round(days * 86400.0);
    long long whole = static_cast<long long>(std::floor(totalSeconds / 86400.0));
    long long seconds = static_cast<long long>(totalSeconds - static_cast<double>(whole) * 86400.0);
    if (seconds >= 86400) {
        ++whole;
        seconds -= 86400;
    }
    CivilDateTime v;
    civilFromDays(whole + kEpochOffset, v.year, v.month, v.day);
    v.hour = static_cast<int>(seconds / 3600);
    v.minute = static_cast<int>(seconds / 60 % 60);
    v.second = static_cast<int>(seconds % 60);
    return v;
}

double localNowDays(double shiftHours)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    CivilDateTime v{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour, local.tm_min, local.tm_sec};
    // Whole seconds, so that SYSDATE compares like Oracle's.
    return std::round((toDays(v) + shiftHours / 24.0) * 86400.0) / 86400.0;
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
    int used = -1;
    bool matched = false;
    const char* s = text.c_str();
    const int length = static_cast<int>(text.size());
    // The longest form first; each must take the whole text.
    if (std::sscanf(s, "%2d/%2d/%4d %2d:%2d:%2d%n", &v.day, &v.month, &v.year, &v.hour,
                    &v.minute, &v.second, &used) == 6 && used == length)
        matched = true;
    if (!matched) {
        v.second = 0;
        used = -1;
        if (std::sscanf(s, "%2d/%2d/%4d %2d:%2d%n", &v.day, &v.month, &v.year, &v.hour,
                        &v.minute, &used) == 5 && used == length)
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
    if (v.month < 1 || v.month > 12 || v.day < 1 || v.day > daysInMonth(v.year, v.month)
        || v.hour < 0 || v.hour > 23 || v.minute < 0 || v.minute > 59 || v.second < 0
        || v.second > 59)
        return std::nullopt;
    return toDays(v);
}

int dayOfYear(const CivilDateTime& v)
{
    return static_cast<int>(daysFromCivil(v.year, v.month, v.day)
                            - daysFromCivil(v.year, 1, 1)) + 1;
}

} // namespace orbex::server
