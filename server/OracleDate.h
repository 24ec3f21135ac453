#pragma once

#include <optional>
#include <string>

#include "server/sql/Calendar.h"

namespace orbex::server {

// The server's date values in the system's one calendar (server/sql/Calendar.h): days since
// 30/12/1899, the fraction being the time of day (the storage form of every DATE column).
using CivilDateTime = sql::DateParts;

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
