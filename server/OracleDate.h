#pragma once

#include <optional>
#include <string>

namespace orbex::server {

// Calendar arithmetic on the server's date values: days since 30/12/1899, the fraction
// being the time of day (the storage form of every DATE column).
struct CivilDateTime
{
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

double toDays(const CivilDateTime& value);
// Rounded to the whole second, as Oracle's DATE keeps it.
CivilDateTime fromDays(double days);

// The local clock now, to the second, moved by the given hours.
double localNowDays(double shiftHours = 0);

// "DD/MM/YYYY HH24:MI:SS".
std::string formatDateTime(double days);
// Reads "DD/MM/YYYY" or "DD/MM/YYYY HH24:MI[:SS]"; nothing on a malformed or impossible date.
std::optional<double> parseDateTime(const std::string& text);

int dayOfYear(const CivilDateTime& value);

} // namespace orbex::server
