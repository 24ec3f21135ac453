#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace orbex {

// The module's date-time value: days since 30/12/1899, the whole part the date and the
// fraction the time of day (the same count the plant's other systems use).
using DateTime = double;

namespace datetime {

// Exact to the millisecond in both directions.
DateTime fromQDateTime(const QDateTime& value);
DateTime fromDate(const QDate& date);
QDateTime toQDateTime(DateTime value);
QDate toDate(DateTime value);

// "dd/mm/yyyy", followed by " hh:mm:ss" unless the time is midnight.
QString toDisplayText(DateTime value);

// Local clock of this computer.
DateTime now();

} // namespace datetime
} // namespace orbex
