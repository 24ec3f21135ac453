/*
 * Checks how DisplayFormat turns numbers, dates and variants into text. Number masks run under two
 * locales with opposite separators, date masks run without a locale, and the last test shows how
 * value() chooses between these by the type inside the QVariant.
 */
#include <gtest/gtest.h>

#include "engine/Format.h"
#include "tests/engine/QtPrinters.h"

using orbex::engine::DisplayFormat;

namespace {

struct NumberCase
{
    const char* name;
    double value;
    const char* format;
    const char* brazil; // pt_BR: '.' groups, ',' decimals
    const char* us;     // en_US: ',' groups, '.' decimals
};

const NumberCase kNumbers[] = {
    {"weight with grouping", 1234.5, "#,0.000;-#,0.000", "1.234,500", "1,234.500"},
    {"weight negative section", -1234.5, "#,0.000;-#,0.000", "-1.234,500", "-1,234.500"},
    {"weight zero", 0.0, "#,0.000;-#,0.000", "0,000", "0.000"},
    {"weight below one keeps the zero", 0.25, "#,0.000;-#,0.000", "0,250", "0.250"},
    {"weight rounds half up on the written value", 2.0005, "#,0.000;-#,0.000", "2,001", "2.001"},
    {"weight rounding carries into the integer part", 999.9996, "#,0.000;-#,0.000", "1.000,000",
     "1,000.000"},
    {"tiny negative rounds to an unsigned zero", -0.0004, "#,0.000;-#,0.000", "0,000", "0.000"},
    {"millions", 1234567.891, "#,0.000;-#,0.000", "1.234.567,891", "1,234,567.891"},
    {"count", 12345, "#,0;-#,0", "12.345", "12,345"},
    {"count negative", -7, "#,0;-#,0", "-7", "-7"},
    {"count rounds", 2.5, "#,0;-#,0", "3", "3"},
    {"no grouping", 1234.5, "0.00", "1234,50", "1234.50"},
    {"optional decimals", 1.5, "0.##", "1,5", "1.5"},
    {"single section puts a minus", -3.25, "#,0.0", "-3,3", "-3.3"},
    {"zero section", 0.0, "#,0;-#,0;\"zero\"", "zero", "zero"},
    {"literal text around", 12.0, "Total:,0", "Total:12", "Total:12"},
    {"comma after a literal still groups", 12345.0, "Total:,0", "Total:12.345", "Total:12,345"},
    {"quoted suffix", 5.0, "0 \"kg\"", "5 kg", "5 kg"},
};

class NumberFormat : public ::testing::TestWithParam<NumberCase>
{ };

// In the mask a comma always means grouping and a point the decimals; the locale decides which
// characters appear. Running both locales catches a mask character copied straight to the output.
TEST_P(NumberFormat, UsesTheLocaleSeparators)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(DisplayFormat::number(c.value, QString::fromUtf8(c.format),
                                    QLocale(QLocale::Portuguese, QLocale::Brazil)),
              QString::fromUtf8(c.brazil));
    EXPECT_EQ(DisplayFormat::number(c.value, QString::fromUtf8(c.format),
                                    QLocale(QLocale::English, QLocale::UnitedStates)),
              QString::fromUtf8(c.us));
}

// GoogleTest takes only letters, digits and underscores in a case name, so other characters are
// replaced. Names must still differ from each other afterwards.
INSTANTIATE_TEST_SUITE_P(Cases, NumberFormat, ::testing::ValuesIn(kNumbers), [](const auto& info) {
    std::string name = info.param.name;
    // The cast matters because isalnum is undefined for negative char values.
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

struct DateCase
{
    QDateTime value;
    const char* format;
    const char* expected;
};

// An empty mask drops the time only at exact midnight; one second past it, the time is printed.
// "mm" is the month unless it follows the hours: on 5 March at 07:08, "dd/mm/yyyy hh:mm" gives 03
// for the first and 08 for the second.
TEST(DateTimeFormat, DefaultLeavesOutMidnightAndFormatsTokens)
{
    const DateCase cases[] = {
        {QDateTime(QDate(2024, 3, 1), QTime(0, 0)), "", "01/03/2024"},
        {QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1)), "", "01/03/2024 00:00:01"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), "", "31/12/2024 23:59:59"},
        {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), "dd/mm/yyyy", "05/03/2024"},
        {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), "d/m/yy", "5/3/24"},
        {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), "hh:mm", "07:08"},
        {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), "hh:nn:ss", "07:08:09"},
        {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), "dd/mm/yyyy hh:mm", "05/03/2024 07:08"},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(DisplayFormat::dateTime(c.value, QString::fromLatin1(c.format)),
                  QString::fromUtf8(c.expected))
            << c.format << " " << c.value.toString().toStdString();
}

// Null gives an empty text even when a mask is present. Without a mask an integer stays ungrouped,
// a double still takes the locale's decimal comma, and a date falls back to the default date
// format.
TEST(ValueFormat, NullIsEmptyAndTypesPickTheirFormatter)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    EXPECT_EQ(DisplayFormat::value(QVariant(), "#,0.000", brazil), QString());
    EXPECT_EQ(DisplayFormat::value(QVariant(QString("abc")), "", brazil), "abc");
    EXPECT_EQ(DisplayFormat::value(QVariant(qint64(1234567)), "", brazil), "1234567");
    EXPECT_EQ(DisplayFormat::value(QVariant(qint64(1234567)), "#,0;-#,0", brazil), "1.234.567");
    EXPECT_EQ(DisplayFormat::value(QVariant(2.5), "", brazil), "2,5");
    EXPECT_EQ(
        DisplayFormat::value(QVariant(QDateTime(QDate(2024, 3, 1), QTime(10, 0))), "", brazil),
        "01/03/2024 10:00:00");
}

} // namespace
