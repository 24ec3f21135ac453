// Which cell a value becomes in an exported workbook.
#include <gtest/gtest.h>

#include "reportwindow/export/CellTyping.h"

using namespace orbex;
using namespace orbex::reportwindow::xlsx;
using db::FieldType;

namespace {

// The typed rule looks at the field type alone, so a column gets one kind of cell whatever its
// values are. LargeInt is expected as Text although it is a number: a workbook number is a double,
// which cannot hold every 64-bit integer exactly.
TEST(CellTyping, TypedExportFollowsTheFieldType)
{
    const struct
    {
        FieldType type;
        CellKind kind;
    } cases[] = {
        {FieldType::Float, CellKind::Number},  {FieldType::Integer, CellKind::Integer},
        {FieldType::Date, CellKind::Date},     {FieldType::DateTime, CellKind::DateTime},
        {FieldType::LargeInt, CellKind::Text}, {FieldType::Text, CellKind::Text},
        {FieldType::Memo, CellKind::Text},     {FieldType::Boolean, CellKind::Text},
        {FieldType::Time, CellKind::Text},     {FieldType::Blob, CellKind::Text},
        {FieldType::Unknown, CellKind::Text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typedCellKind(c.type), c.kind) << int(c.type);
}

// A DateTime counts days from 30/12/1899, while spreadsheet serials start at 1 on 01/01/1900 and
// count a 29/02/1900 that did not exist. Values from 2 up to just below 61 therefore lose one day
// (60.5 gives 59.5) and values from 61 on pass unchanged, so serial 60 is skipped. Values below 2
// and NaN have no serial.
TEST(CellTyping, SerialNumbersCountTheSpreadsheetsLeapDay)
{
    const struct
    {
        const char* name;
        DateTime value;
        std::optional<double> serial;
    } cases[] = {
        {"30/12/1899 cannot be shown", 0.0, std::nullopt},
        {"31/12/1899 cannot be shown", 1.0, std::nullopt},
        {"before 1899", -5.0, std::nullopt},
        {"01/01/1900 is serial 1", 2.0, 1.0},
        {"28/02/1900 is serial 59", 60.0, 59.0},
        {"noon of 28/02/1900", 60.5, 59.5},
        {"01/03/1900 is serial 61", 61.0, 61.0},
        {"01/03/2024 23:59:59", 45352.999988, 45352.999988},
        {"not a number", std::nan(""), std::nullopt},
    };
    // The optionals are compared exactly, so a value without a serial has to give nullopt: a
    // returned NaN would equal nothing.
    for (const auto& c : cases)
        EXPECT_EQ(excelSerial(c.value), c.serial) << c.name;
    EXPECT_EQ(excelSerial(datetime::fromDate(QDate(2024, 3, 1))), 45352.0);
}

// A null gives a blank even for a Float. Otherwise a Float, Integer or DateTime field is read from
// its number, Text and Memo keep their text, and Unknown and Boolean fields are judged by what the
// text looks like.
TEST(CellTyping, DetectedExportReadsWhatUntypedValuesLookLike)
{
    // Decimal comma and day before month: "1,5" reads as 1.5 and "02/03/2024" as 2 March.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const struct
    {
        const char* name;
        FieldType type;
        bool isNull;
        QString text;
        // Zero in the untyped cases, so the expected 1.5 can come from nowhere but the text.
        double number;
        CellKind kind;
        double expectedNumber;
        QString expectedText;
    } cases[] = {
        {"null of any type is blank", FieldType::Float, true, "", 0, CellKind::Blank, 0, ""},
        {"float from its value", FieldType::Float, false, "1234,5", 1234.5, CellKind::Number,
         1234.5, ""},
        {"integer from its value", FieldType::Integer, false, "7", 7, CellKind::Number, 7, ""},
        {"date at midnight", FieldType::DateTime, false, "01/03/2024", 45352, CellKind::Date, 45352,
         ""},
        {"date with time", FieldType::DateTime, false, "01/03/2024 12:00:00", 45352.5,
         CellKind::DateTime, 45352.5, ""},
        {"text with leading zeros stays text", FieldType::Text, false, "00123", 0, CellKind::Text,
         0, "00123"},
        {"text that looks like a date stays text", FieldType::Text, false, "02/03/2024", 0,
         CellKind::Text, 0, "02/03/2024"},
        {"memo stays text", FieldType::Memo, false, "1,5", 0, CellKind::Text, 0, "1,5"},
        {"untyped number in the locale", FieldType::Unknown, false, "1,5", 0, CellKind::Number, 1.5,
         ""},
        {"untyped date", FieldType::Unknown, false, "02/03/2024", 0, CellKind::Date,
         datetime::fromDate(QDate(2024, 3, 2)), ""},
        {"untyped impossible date is text", FieldType::Unknown, false, "31/02/2024", 0,
         CellKind::Text, 0, "31/02/2024"},
        {"untyped word is text", FieldType::Boolean, false, "True", 0, CellKind::Text, 0, "True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DetectedCell cell = detectCell(c.type, c.isNull, c.text, c.number, br);
        EXPECT_EQ(cell.kind, c.kind);
        EXPECT_DOUBLE_EQ(cell.number, c.expectedNumber);
        EXPECT_EQ(cell.text, c.expectedText);
    }
}

} // namespace
