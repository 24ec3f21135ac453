#pragma once

#include <cstdint>
#include <string>

namespace orbex::server::sql {

// Numbers of the embedded server are doubles, but every number a statement can see stands
// for a decimal: the one of at most 15 significant digits nearest to the double (15 digits
// survive a round trip through a double). Results of arithmetic, aggregates and numeric
// functions are brought back to that decimal, so that 0.1 + 0.2 equals 0.3, and ROUND, TRUNC,
// FLOOR, CEIL and TO_CHAR work on the decimal digits, so that ROUND(1.005, 2) is 1.01.
// Oracle's range is kept: a magnitude of 1E126 or more is ORA-01426, one below 1E-130 is 0.

// The double of the value's 15-digit decimal. Throws ORA-01426 out of range (also for an
// infinity or NaN).
double decimalNumber(double value);

// ROUND (half away from zero) or TRUNC of the decimal to `places` digits after the point;
// a negative count rounds to tens, hundreds, ...
double roundDecimal(double value, std::int64_t places, bool truncate);
double floorDecimal(double value);
double ceilDecimal(double value);

// MOD of two decimals: x - y * TRUNC(x / y); y = 0 gives x.
double modDecimal(double x, double y);

// The decimal of a non-negative value written with exactly `places` digits after the point,
// rounded half away from zero ("0.29" for 0.285 and 2 places; "3" for 2.5 and 0 places).
std::string fixedDecimalText(double value, int places);

} // namespace orbex::server::sql
