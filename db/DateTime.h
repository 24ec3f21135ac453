#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace orbex {

// The module's date-time value: days since 30/12/1899, the whole part the date and the
// fraction the time of day (the same count the plant's other systems use). The calendar is
// the system's one (server/sql/Calendar.h); before the epoch the fraction is still the time
// of day, so -1.25 is 29/12/1899 06:00.
using DateTime = double;

namespace datetime {

// Exact to the millisecond in both directions.
DateTime fromQDateTime(const QDateTime& value);
DateTime fromDate(const QDate& date);
// A wall-clock value without a zone is best read as Qt::UTC: no time-zone look-up, and no
// time falls into a daylight-saving gap.
QDateTime toQDateTime(DateTime value, Qt::TimeSpec zone = Qt::LocalTime);
QDate toDate(DateTime value);

// "dd/mm/yyyy", followed by " hh:mm:ss" unless the time is midnight.
QString toDisplayText(DateTime value);

// Local clock of this computer, to the millisecond; and cut to the whole second, the
// resolution of the server's clock, so that both reads of one instant agree on the second.
DateTime now();
DateTime nowToTheSecond();

} // namespace datetime
} // namespace orbex
