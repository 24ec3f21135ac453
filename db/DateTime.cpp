#include "db/DateTime.h"

#include <cmath>

namespace orbex::datetime {

namespace {

constexpr qint64 msecsPerDay = 86400000;

QDate epoch()
{
    return QDate(1899, 12, 30);
}

} // namespace

// Before the epoch the count keeps the plant systems' convention: the whole part is the day
// (negative) and the fraction, taken as a magnitude, is still the time of day, so -1.25 is
// 29/12/1899 06:00 and not 28/12/1899 18:00.
DateTime fromQDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return 0;
    const qint64 days = epoch().daysTo(value.date());
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(msecsPerDay);
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

DateTime fromDate(const QDate& date)
{
    return date.isValid() ? double(epoch().daysTo(date)) : 0;
}

QDateTime toQDateTime(DateTime value)
{
    if (!std::isfinite(value))
        return {};
    double whole = std::trunc(value);
    qint64 msecs = std::llround(std::fabs(value - whole) * double(msecsPerDay));
    if (msecs >= msecsPerDay) {
        // Rounded up to midnight: the next day in time order, before and after the epoch.
        whole += 1;
        msecs = 0;
    }
    const QDate date = epoch().addDays(qint64(whole));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QDate toDate(DateTime value)
{
    return toQDateTime(value).date();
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
    return fromQDateTime(QDateTime::currentDateTime());
}

} // namespace orbex::datetime
