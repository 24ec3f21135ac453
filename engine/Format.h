#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace orbex::engine {

// Display formats of report fields and totals.
//
// Numbers: up to three sections "positive;negative;zero". In a section, '0' is a digit that
// always shows, '#' one that shows when significant, ',' anywhere before the decimal point
// turns on digit grouping, '.' is the decimal point; text in quotes and any other character
// is copied. Without a negative section a minus sign precedes the positive pattern. The
// grouping and decimal characters come from the locale ("1.234,500" in Brazil,
// "1,234.500" in the US). Values round half away from zero at the shown decimals, on the
// value as written with 15 significant digits (so 2.0005 shows 2.001).
//
// Date-times: d dd m mm yy yyyy h hh n nn s ss (m after h is minutes, as is n); without a
// format, "dd/mm/yyyy" followed by " hh:nn:ss" unless the time is exactly midnight.
class DisplayFormat
{
public:
    static QString number(double value, const QString& format, const QLocale& locale);
    static QString dateTime(const QDateTime& value, const QString& format = {});
    // Null gives "". Numbers go through number() (plain text in the locale when the format
    // is empty), date-times through dateTime(), everything else as text.
    static QString value(const QVariant& value, const QString& format, const QLocale& locale);
};

} // namespace orbex::engine
