/*
 * Chooses the kind of cell for a field's value and converts dates to spreadsheet serials. The
 * typed choice goes by the declared type alone; detection also looks at the value, and at its text
 * when the type settles nothing. Detected dates keep the module's day count, so they must still
 * pass through excelSerial before being written.
 */
#include "reportwindow/export/CellTyping.h"

#include <cmath>

#include <QDate>

namespace orbex::reportwindow::xlsx {

namespace {

// 01/01/1900 and 01/03/1900 in the module's count of days since 30/12/1899.
constexpr double kFirstSerialDay = 2.0;
constexpr double kFirstMarch1900 = 61.0;

} // namespace

CellKind typedCellKind(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Float: return CellKind::Number;
    case db::FieldType::Integer: return CellKind::Integer;
    case db::FieldType::Date: return CellKind::Date;
    case db::FieldType::DateTime: return CellKind::DateTime;
    // LargeInt lands here too: as text it keeps all its digits, while a double is exact only up to
    // 2^53.
    default: return CellKind::Text;
    }
}

std::optional<double> excelSerial(DateTime value)
{
    // NaN compares false with everything, so the range test alone would let it through.
    if (!std::isfinite(value) || value < kFirstSerialDay)
        return std::nullopt;
    // 28/02/1900 is 60 in the module's count and gives 59; 01/03/1900 is 61 and stays 61.
    return value < kFirstMarch1900 ? value - 1.0 : value;
}

DetectedCell detectCell(db::FieldType type, bool isNull, const QString& text, double number,
                        const QLocale& locale)
{
    DetectedCell cell;
    if (isNull)
        return cell;
    switch (type) {
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
        cell.kind = CellKind::Number;
        cell.number = number;
        return cell;
    case db::FieldType::Date:
        cell.kind = CellKind::Date;
        cell.number = number;
        return cell;
    case db::FieldType::DateTime:
        // 45000.0 has no time part and becomes a Date; 45000.5 is noon and becomes a DateTime.
        cell.kind = std::fmod(number, 1.0) == 0.0 ? CellKind::Date : CellKind::DateTime;
        cell.number = number;
        return cell;
    case db::FieldType::Text:
    case db::FieldType::Memo:
        cell.kind = CellKind::Text;
        cell.text = text;
        return cell;
    default: break;
    }
    // A value of no declared type: what it looks like decides.
    bool ok = false;
    const double asNumber = locale.toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(asNumber)) {
        cell.kind = CellKind::Number;
        cell.number = asNumber;
        return cell;
    }
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (date.isValid()) {
        cell.kind = CellKind::Date;
        cell.number = datetime::fromDate(date);
        return cell;
    }
    cell.kind = CellKind::Text;
    cell.text = text;
    return cell;
}

} // namespace orbex::reportwindow::xlsx
