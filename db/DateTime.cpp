#include "db/DateTime.h"

#include <cmath>

#include "server/sql/Calendar.h"

namespace orbex::datetime {

namespace calendar = server::sql;

namespace {

// Day numbers through Qt's own day count, so that dates keep QDate's years (no year 0).
qint64 dayNumber(const QDate& date)
{
    return date.toJulianDay() - calendar::kJulianDayOfEpoch;
}

// Far beyond any date a QDate shows; the conversions stay defined on absurd values.
constexpr double kLargestDayCount = 1e11;

} // namespace

DateTime fromQDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return 0;
    return calendar::joinDays(dayNumber(value.date()), value.time().msecsSinceStartOfDay());
}

DateTime fromDate(const QDate& date)
{
    return date.isValid() ? double(dayNumber(date)) : 0;
}

QDateTime toQDateTime(DateTime value, Qt::TimeSpec zone)
{
    if (!std::isfinite(value) || std::fabs(value) > kLargestDayCount)
        return {};
    const calendar::DayAndTime t = calendar::splitDays(value);
    return QDateTime(QDate::fromJulianDay(t.day + calendar::kJulianDayOfEpoch),
                     QTime::fromMSecsSinceStartOfDay(int(t.msecs)), zone);
}

QDate toDate(DateTime value)
{
    // The day alone: no local time to resolve, which a QDateTime does at some cost.
    if (!std::isfinite(value) || std::fabs(value) > kLargestDayCount)
        return {};
    return QDate::fromJulianDay(calendar::splitDays(value).day + calendar::kJulianDayOfEpoch);
}

QString toDisplayText(DateTime value)
{
    const QDateTime dt = toQDateTime(value);
    if (!dt.isValid())
        return {};
    const QString date = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (dt.time().msecsSinceStartOfDay() == 0)
        return date;
    return date + QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
}

DateTime now()
{
    return calendar::localClockDays();
}

DateTime nowToTheSecond()
{
    return calendar::localClockDays(1000);
}

} // namespace orbex::datetime
