/*
 * Checks the value conversions behind Oracle-style SQL: numbers to and from text, rounding on
 * decimal digits, dates read and written by format, LIKE and case mapping. The tests feed fixed
 * inputs to free functions and compare the results exactly, except for two parsed reals that may
 * differ by a few units in the last place. Dates travel as doubles made by day() and are checked
 * by printing them with formatDate, so a change there also shows up in the tests of parseDate,
 * truncDate and roundDate. Input that Oracle refuses must throw OracleError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "server/sql/Decimal.h"
#include "server/sql/OracleError.h"
#include "server/sql/OracleValues.h"
#include "tests/sql/SqlTestDb.h"

namespace orbex::server::sql::test {
namespace {

TEST(OracleValues, NumbersPrintAsOracle)
{
    // The expected spelling has no zero before the point, no trailing zeros and no exponent:
    // 1.5e-7 gives .00000015. The sum 0.1 + 0.2 is 0.30000000000000004 as a double, so printing .3
    // also needs rounding to 15 significant digits.
    const std::pair<double, const char*> cases[] = {{0, "0"},
                                                    {0.5, ".5"},
                                                    {-0.5, "-.5"},
                                                    {10, "10"},
                                                    {1.10, "1.1"},
                                                    {0.1 + 0.2, ".3"},
                                                    {1e20, "100000000000000000000"},
                                                    {1.5e-7, ".00000015"},
                                                    {-123456.789, "-123456.789"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(numberText(value), text) << value;
}

// Numbers stand for the decimal of 15 significant digits nearest to their double, at every
// magnitude (the fast path and the text path of the conversion alike).
TEST(OracleValues, NumbersAreFifteenDigitDecimals)
{
    // 4.35 * 100 comes out as 434.99999999999994, and 15 digits bring it back to 435. The 18-digit
    // integer keeps its first 15 digits, so its tail 345678 becomes 346000. A magnitude as small
    // as 1e-131 becomes 0 instead of failing.
    const std::pair<double, double> cases[] = {{0.1 + 0.2, 0.3},
                                               {4.35 * 100, 435},
                                               {1.1 * 1.1, 1.21},
                                               {-(0.1 + 0.2), -0.3},
                                               {0.1 * 3 * 1e-12, 3e-13},
                                               {0.1 * 3 * 1e-20, 3e-21},
                                               {0.1 * 3 * 1e40, 3e39},
                                               {123456789012345678.0, 123456789012346000.0},
                                               {9.9999999999999999e5, 1e6},
                                               {1e-131, 0},
                                               {-0.0, 0},
                                               {9.99999999999999e125, 9.99999999999999e125}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(decimalNumber(value), expected) << value;
        // Converting a second time must change nothing, or a value would drift with each
        // normalization.
        EXPECT_EQ(decimalNumber(decimalNumber(value)), decimalNumber(value)) << value;
    }
    // Too large is an error where too small is not: 9.99999999999999e125 passes above, but 1e126
    // throws. 1e308 * 10 overflows to infinity, and like NaN it has no decimal value.
    for (double out : {1e126, -1e126, 1e308 * 10, std::nan("")})
        EXPECT_THROW(decimalNumber(out), OracleError) << out;
}

TEST(OracleValues, RoundingWorksOnTheDecimalDigits)
{
    struct Case
    {
        double value;
        int places;
        double rounded, truncated;
    };
    // 1.005 is stored slightly below its decimal, so rounding the double itself would give 1.00,
    // while the digits 1.005 give 1.01. Halves go away from zero (-2.5 to -3) and truncation goes
    // towards it. Negative places count left of the point: at -2, 1250 becomes 1300 or 1200.
    // Places of 400 and -400 lie beyond the digits of 1.23, which leaves it unchanged or gives 0.
    const Case cases[] = {
        {1.005, 2, 1.01, 1.0},    {0.285, 2, 0.29, 0.28},    {-1.005, 2, -1.01, -1.0},
        {2.5, 0, 3, 2},           {-2.5, 0, -3, -2},         {1234.5678, -2, 1200, 1200},
        {1250, -2, 1300, 1200},   {0.0004, 3, 0, 0},         {0.0005, 3, 0.001, 0},
        {999.95, 1, 1000, 999.9}, {1e-20 * 5, 19, 1e-19, 0}, {5e20, -21, 1e21, 0},
        {1.23, 400, 1.23, 1.23},  {1.23, -400, 0, 0},        {4.35 * 100, 0, 435, 435}};
    for (const Case& c : cases) {
        EXPECT_EQ(roundDecimal(c.value, c.places, false), c.rounded) << c.value << " " << c.places;
        EXPECT_EQ(roundDecimal(c.value, c.places, true), c.truncated) << c.value << " " << c.places;
    }
    EXPECT_EQ(floorDecimal(0.1 * 3 * 10), 3);
    EXPECT_EQ(ceilDecimal(1.1 - 0.1), 1);
    EXPECT_EQ(floorDecimal(-0.5), -1);
    EXPECT_EQ(ceilDecimal(-0.5), 0);
    // The binary remainder of these doubles is almost 0.1, because 0.3 is stored just under three
    // times the stored 0.1; on decimal digits it is 0.
    EXPECT_EQ(modDecimal(0.3, 0.1), 0);
    // The remainder takes the sign of the dividend.
    EXPECT_EQ(modDecimal(-7.5, 2), -1.5);
    // A zero divisor gives back the dividend instead of an error.
    EXPECT_EQ(modDecimal(7, 0), 7);
}

TEST(OracleValues, FixedDecimalText)
{
    // Unlike numberText, this keeps the zero before the point and pads to exactly the requested
    // places. A carry may lengthen the integer part (9.995 to 10.00), and the sign is not written:
    // -1.005 gives 1.01.
    const std::tuple<double, int, const char*> cases[] = {{0.285, 2, "0.29"},
                                                          {0.1, 20, "0.10000000000000000000"},
                                                          {2.5, 0, "3"},
                                                          {0, 2, "0.00"},
                                                          {1e20, 1, "100000000000000000000.0"},
                                                          {0.00005, 4, "0.0001"},
                                                          {0.00004, 4, "0.0000"},
                                                          {9.995, 2, "10.00"},
                                                          {-1.005, 2, "1.01"}};
    for (const auto& [value, places, text] : cases)
        EXPECT_EQ(fixedDecimalText(value, places), text) << value;
}

TEST(OracleValues, TextToNumber)
{
    EXPECT_EQ(parseNumber(" 42 ").integer, 42);
    EXPECT_TRUE(parseNumber("42").isInteger);
    EXPECT_DOUBLE_EQ(parseNumber("-.5").real, -0.5);
    EXPECT_DOUBLE_EQ(parseNumber("1e3").real, 1000);
    // The whole text must be a number; a valid start such as 12 in "12a" or 1 in "1e" is not
    // enough.
    for (const char* bad : {"", " ", "abc", "1,5", "1.2.3", "--1", "1e", "12a"})
        EXPECT_THROW(parseNumber(bad), OracleError) << bad;
}

struct DateCase
{
    const char* text;
    const char* format;
    const char* expected; // DD/MM/YYYY HH24:MI:SS, or "ORA-nnnnn"
};

TEST(OracleValues, ToDateReadsAsOracle)
{
    // Supplies what the format leaves out: "15/03" takes its year from here. The time of day is
    // not taken over, so the 10:30 must not appear in any result. It also anchors RR, where 24
    // reads as 2024 but 99 as 1999.
    const double now = day(2024, 3, 2, 10, 30);
    const DateCase cases[] = {
        {"01/03/2024", "DD/MM/YYYY", "01/03/2024 00:00:00"},
        {"1/3/2024", "DD/MM/YYYY", "01/03/2024 00:00:00"},
        {"01/03/2024 14:05:09", "DD/MM/YYYY HH24:MI:SS", "01/03/2024 14:05:09"},
        {"01/03/2024", "DD/MM/YYYY HH24:MI:SS", "01/03/2024 00:00:00"},
        {"01-MAR-24", "DD-MON-RR", "01/03/2024 00:00:00"},
        {"01-mar-99", "DD-MON-RR", "01/03/1999 00:00:00"},
        {"01-March-2024", "DD-MONTH-RR", "01/03/2024 00:00:00"},
        {"15/03", "DD/MM", "15/03/2024 00:00:00"},
        {"2024-03-01 02:15 PM", "YYYY-MM-DD HH:MI AM", "01/03/2024 14:15:00"},
        {"29/02/2024", "DD/MM/YYYY", "29/02/2024 00:00:00"},
        {"2024-03-01", "DD/MM/YYYY", "ORA-01861"},
        {"01/13/2024", "DD/MM/YYYY", "ORA-01843"},
        {"30/02/2024", "DD/MM/YYYY", "ORA-01839"}, // a day the month does not have
        {"29/02/2023", "DD/MM/YYYY", "ORA-01839"},
        {"32/01/2024", "DD/MM/YYYY", "ORA-01847"},
        {"00/01/2024", "DD/MM/YYYY", "ORA-01847"},
        {"01/03/2024 10:00", "DD/MM/YYYY", "ORA-01830"},
        {"01/03/2024 25:00", "DD/MM/YYYY HH24:MI", "ORA-01850"},
        {"aa/03/2024", "DD/MM/YYYY", "ORA-01858"},
        {"01/03/2024", "DD/MM/ZZZZ", "ORA-01821"},
        {"01-XYZ-24", "DD-MON-RR", "ORA-01843"},
    };
    for (const DateCase& c : cases) {
        std::string got;
        try {
            got = formatDate(parseDate(c.text, c.format, now), "DD/MM/YYYY HH24:MI:SS");
        } catch (const OracleError& e) {
            // "ORA-" and five digits make nine characters, so the case fixes the error code but
            // not the wording.
            got = std::string(e.what()).substr(0, 9);
        }
        EXPECT_EQ(got, c.expected) << c.text << " / " << c.format;
    }
}

TEST(OracleValues, ToCharWritesAsOracle)
{
    const double d = day(2024, 3, 1, 14, 5, 9); // a Friday
    // Month is padded to nine characters, and FM removes both that padding and the leading zero of
    // the day. DDD is 061 because 2024 is a leap year: 31 + 29 + 1. Text in double quotes is
    // copied as it stands.
    const std::pair<const char*, const char*> cases[] = {
        {"DD/MM/YYYY", "01/03/2024"}, {"HH24:MI:SS", "14:05:09"}, {"HH:MI AM", "02:05 PM"},
        {"DD-MON-RR", "01-MAR-24"},   {"Month", "March    "},     {"FMMonth DD", "March 1"},
        {"Dy, DDD", "Fri, 061"},      {"\"dia\" DD", "dia 01"},   {"YYYYMMDD", "20240301"},
        {"Q J", "1 2460371"},
    };
    for (const auto& [format, text] : cases)
        EXPECT_EQ(formatDate(d, format), text) << format;
}

TEST(OracleValues, NumberFormats)
{
    // Without FM a place is kept for the sign, so 999 yields four characters, and a number that
    // does not fit fills those four with #. MI moves the minus to the end, and excess decimals are
    // rounded, 2.5 to 3.
    const std::tuple<double, const char*, const char*> cases[] = {
        {1234.5, "9999.99", " 1234.50"},
        {1234.5, "FM9G990D00", "1,234.50"},
        {-5, "999", "  -5"},
        {0.5, "0.99", " 0.50"},
        {0, "999", "   0"},
        {12345, "999", "####"},
        {7, "FM000", "007"},
        {-7, "FM999MI", "7-"},
        {2.5, "FM9", "3"}};
    for (const auto& [value, format, text] : cases)
        EXPECT_EQ(formatNumber(value, format), text) << value << " " << format;
    EXPECT_THROW(formatNumber(1, "99X"), OracleError);
}

TEST(OracleValues, TruncAndRoundOfDates)
{
    const double d = day(2024, 8, 17, 13, 40, 31);
    // 17 August 2024 is a Saturday; D goes back to Sunday the 11th, so weeks start on Sunday.
    const std::pair<const char*, const char*> trunc[] = {
        {"DD", "17/08/2024 00:00:00"},   {"MM", "01/08/2024 00:00:00"},
        {"YYYY", "01/01/2024 00:00:00"}, {"HH24", "17/08/2024 13:00:00"},
        {"MI", "17/08/2024 13:40:00"},   {"Q", "01/07/2024 00:00:00"},
        {"D", "11/08/2024 00:00:00"}};
    for (const auto& [unit, text] : trunc)
        EXPECT_EQ(formatDate(truncDate(d, unit), "DD/MM/YYYY HH24:MI:SS"), text) << unit;
    // The date lies past the middle of each unit listed, so these cases round up: 13:40 to the
    // next day, the 17th to the next month, August to the next year.
    const std::pair<const char*, const char*> round[] = {{"DD", "18/08/2024 00:00:00"},
                                                         {"MM", "01/09/2024 00:00:00"},
                                                         {"YYYY", "01/01/2025 00:00:00"},
                                                         {"HH24", "17/08/2024 14:00:00"},
                                                         {"MI", "17/08/2024 13:41:00"}};
    for (const auto& [unit, text] : round)
        EXPECT_EQ(formatDate(roundDate(d, unit), "DD/MM/YYYY HH24:MI:SS"), text) << unit;
    EXPECT_THROW(truncDate(d, "XX"), OracleError);
}

TEST(OracleValues, LikeIsCaseSensitiveOnCharacters)
{
    // The underscore stands for one character, not one byte: ç takes two bytes in UTF-8. An
    // escaped % matches only itself, so 50\% accepts 50% but not 500. The last case fails only at
    // the final letter, after many ways to place the % signs, which makes naive backtracking very
    // slow.
    const std::tuple<const char*, const char*, const char*, bool> cases[] = {
        {"Carne", "carne", "", false}, {"Carne", "Carne", "", true},
        {"Carne", "C%", "", true},     {"ação", "a_ão", "", true},
        {"ação", "%ÇÃO", "", false},   {"ação", "%ção", "", true},
        {"50%", "50\\%", "\\", true},  {"500", "50\\%", "\\", false},
        {"a_b", "a\\_b", "\\", true},  {"", "%", "", true},
        {"abc", "%%%c", "", true},     {"aaaaaaaaaaaaaaaaaaaab", "%a%a%a%a%a%c", "", false}};
    for (const auto& [text, pattern, escape, match] : cases)
        EXPECT_EQ(likeMatch(text, pattern, escape), match) << text << " LIKE " << pattern;
    // An escape character may not stand before an ordinary letter, and it must be a single
    // character.
    EXPECT_THROW(likeMatch("a", "a\\x", "\\"), OracleError);
    EXPECT_THROW(likeMatch("a", "a", "ab"), OracleError);
}

TEST(OracleValues, CaseMappingCoversPortugueseLetters)
{
    // The pair ÿ and Ÿ needs its own mapping: the capital lies outside Latin-1, away from the
    // fixed offset that links the other accented letters here.
    EXPECT_EQ(upperText("ação, pão e maçã ü ÿ"), "AÇÃO, PÃO E MAÇÃ Ü Ÿ");
    EXPECT_EQ(lowerText("AÇÃO É Ÿ"), "ação é ÿ");
    EXPECT_EQ(upperText("\xff\xfe"), "\xff\xfe"); // invalid UTF-8 passes through
    EXPECT_EQ(charCount("ação"), 4u);
}

} // namespace
} // namespace orbex::server::sql::test
