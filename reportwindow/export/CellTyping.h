#pragma once

#include <optional>

#include <QLocale>
#include <QString>

#include "db/DateTime.h"
#include "db/Query.h"

namespace orbex::reportwindow::xlsx {

// What one cell of an exported workbook holds.
enum class CellKind {
    Blank,    // a NULL value: nothing at all, so no weight or date that never existed shows
    Number,   // floating point
    Integer,  // a 32-bit integer, written as a number
    Date,     // a date cell shown as dd/mm/yyyy
    DateTime, // a date cell shown as dd/mm/yyyy hh:mm:ss
    Text,     // the field's display text
};

// The cell the typed export (exportar_excel2) gives a field of this type when its value is
// not NULL: floating point and 32-bit integers as numbers, dates and date-times as date
// cells, every other type as its display text.
CellKind typedCellKind(db::FieldType type);

// The spreadsheet's serial number of a module date-time, or nothing when a workbook cannot
// show it as a date (before 01/01/1900, or not a number). Spreadsheets count 29/02/1900,
// which never existed, so dates before 01/03/1900 are one less than the module's count.
std::optional<double> excelSerial(DateTime value);

// One detected cell of the automation-style export (exportar_excel).
struct DetectedCell
{
    CellKind kind = CellKind::Blank;
    double number = 0; // Number, Date, DateTime: the value (a date as module date-time)
    QString text;      // Text
};

// The automation-style export writes what a value looks like: a number when its text reads
// as a number under `locale`, else a date when it reads as dd/mm/yyyy, else text. A field
// whose type is text keeps its text whatever it looks like (a code "00123" stays "00123");
// numeric and date fields are written from their values, not re-read from text.
// `text` is the value as text; `number` the field's value as a number (numeric types) or
// date-time (date types); `isNull` gives a blank cell.
DetectedCell detectCell(db::FieldType type, bool isNull, const QString& text, double number,
                        const QLocale& locale);

} // namespace orbex::reportwindow::xlsx
