#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/sql/Calendar.h"

namespace orbex::server::sql {

// Oracle's conversions between numbers, dates and text, as the built-in functions of the
// embedded server need them. Dates are day counts of the one calendar (Calendar.h), which
// Oracle keeps to the second. Failures throw OracleError with Oracle's code.

// A number as Oracle's TO_CHAR(n) prints it: no exponent, no trailing zeros, ".5" for 0.5.
std::string numberText(double value);
std::string integerText(std::int64_t value);

// Text to a number as Oracle's implicit conversion reads it (blanks around allowed).
// Throws ORA-01722 when the text is not a number.
struct ParsedNumber
{
    bool isInteger = false;
    std::int64_t integer = 0;
    double real = 0;
};
ParsedNumber parseNumber(std::string_view text);

// The calendar parts of a DATE (server/sql/Calendar.h), to the second; ORA-01841 outside
// the years 1 to 9999.
DateParts dateParts(double days);

// TO_CHAR(date, format) and TO_DATE(text, format); now gives the default year and month.
std::string formatDate(double days, std::string_view format);
double parseDate(std::string_view text, std::string_view format, double now);
// TO_CHAR(number, format) with the number format elements 9 0 . , D G FM S MI $.
std::string formatNumber(double value, std::string_view format);
// Whether a format model is a number format (else it is read as a date format).
bool isNumberFormat(std::string_view format);

// TRUNC / ROUND of a date to a format unit ("DD", "MM", "YYYY", "HH24", "MI", "Q", "D").
double truncDate(double days, std::string_view unit);
double roundDate(double days, std::string_view unit);

// Unicode case mapping for the Latin letters (ASCII, Latin-1 and Latin Extended-A).
std::string upperText(std::string_view utf8);
std::string lowerText(std::string_view utf8);

// Number of characters of UTF-8 text, and the byte offset of a character.
std::size_t charCount(std::string_view utf8);

// Oracle's LIKE on characters, case-sensitive; escape is 0 when there is none.
bool likeMatch(std::string_view text, std::string_view pattern, std::string_view escape);

} // namespace orbex::server::sql
