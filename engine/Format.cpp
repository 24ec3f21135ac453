/*
 * Turns numbers and date-times into display text by a pattern. A numeric pattern is split into
 * sections, the section that suits the value's sign is parsed into a Section, and the value is
 * rounded as a string of decimal digits before padding, grouping and literals are added. Date
 * patterns are read directly, one run of equal letters at a time. Nothing is kept between calls,
 * so a pattern is parsed afresh for each value.
 */
#include "engine/Format.h"

#include <cmath>

namespace orbex::engine {

namespace {

// A parsed section: the literals around the digits and the limits on how many digits show. The
// sign is not part of it; the caller deals with that.
struct Section
{
    QString prefix;
    QString suffix;
    int minInt = 0;  // '0's before the decimal point
    int minFrac = 0; // '0's after it
    int maxFrac = 0; // '0's and '#'s after it
    bool grouping = false;
    bool hasDigits = false;
};

// Splits at ';' outside quotes.
QStringList splitSections(const QString& format)
{
    // Quotes stay in the pieces because parseSection() needs them to tell literals from digit
    // marks. The last piece is added even when empty, so the result has at least one section.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

// Reads one section from left to right. "#,##0.00" gives grouping, minInt 1, minFrac 2 and maxFrac
// 2; "0.0##" gives minFrac 1 and maxFrac 3.
Section parseSection(const QString& text)
{
    Section s;
    bool inFraction = false;
    bool seenDigit = false;
    bool afterDigits = false;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (afterDigits ? s.suffix : s.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            // A quoted text after the first digit mark ends the number, so whatever follows
            // belongs to the suffix.
            if (seenDigit)
                afterDigits = true;
            continue;
        }
        const bool digitChar = c == u'0' || c == u'#';
        // A comma anywhere before the decimal point turns grouping on, as in "Total:,0".
        if (!afterDigits && (digitChar || c == u',' || c == u'.')) {
            if (c == u'.') {
                inFraction = true;
            } else if (c == u',') {
                if (!inFraction)
                    s.grouping = true;
            } else {
                seenDigit = true;
                if (inFraction) {
                    ++s.maxFrac;
                    // A '0' also forces the places before it: "0.#0" always shows two decimals.
                    if (c == u'0')
                        s.minFrac = s.maxFrac;
                } else if (c == u'0') {
                    ++s.minInt;
                }
            }
            continue;
        }
        // From the first literal after the digits on, '0', '#', ',' and '.' are copied as plain
        // text.
        if (seenDigit)
            afterDigits = true;
        (afterDigits ? s.suffix : s.prefix) += c;
    }
    s.hasDigits = seenDigit;
    return s;
}

// |value| rounded half away from zero to `decimals`, as decimal digit strings.
void roundedDigits(double value, int decimals, QString& intPart, QString& fracPart)
{
    // 15 significant digits undo the binary representation error (2.0005 is stored as
    // 2.000499999…), so the rounding below is decimal rounding of the value as written.
    QString digits = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde±x
    const int ePos = digits.indexOf(u'e');
    const int exponent = digits.mid(ePos + 1).toInt();
    QString mantissa = digits.left(ePos);
    mantissa.remove(u'.');
    // Position of the decimal point within mantissa: exponent + 1.
    int pointPos = exponent + 1;
    // Small values need zeros in front: 0.05 has mantissa "500…" and exponent -2, so pointPos is
    // -1; two zeros make it "00500…" with the point after the first digit.
    if (pointPos <= 0) {
        mantissa.prepend(QString(-pointPos + 1, u'0'));
        pointPos = 1;
    }
    // One digit beyond those kept must exist, as the rounding looks at it.
    while (mantissa.size() < pointPos + decimals + 1)
        mantissa.append(u'0');
    // Keep pointPos + decimals digits and round on the next one.
    const int keep = pointPos + decimals;
    // 2.0005 to 3 decimals keeps "2000" and sees a '5' next, which gives "2001", that is 2 and
    // 001.
    const bool roundUp = mantissa.at(keep).unicode() >= u'5';
    QByteArray kept = mantissa.left(keep).toLatin1();
    if (roundUp) {
        int i = kept.size() - 1;
        while (i >= 0) {
            if (kept[i] == '9') {
                kept[i] = '0';
                --i;
            } else {
                kept[i] = char(kept[i] + 1);
                break;
            }
        }
        // The carry ran off the front: 9.99 to 1 decimal turns "99" into "00", then "100", and the
        // point moves right to give 10 and 0.
        if (i < 0) {
            kept.prepend('1');
            ++pointPos;
        }
    }
    intPart = QString::fromLatin1(kept.left(pointPos));
    fracPart = QString::fromLatin1(kept.mid(pointPos));
    // Leading zeros of the integer part go; the section decides how many to show.
    int firstNonZero = 0;
    while (firstNonZero < intPart.size() && intPart.at(firstNonZero) == u'0')
        ++firstNonZero;
    // A value below 1 leaves an empty integer part, which isZeroAt() relies on.
    intPart = intPart.mid(firstNonZero);
}

// Formats the magnitude of the value; a minus sign has to come from the caller or from the
// section's own literals. A section without digit marks gives its literals alone.
QString applySection(const Section& s, double value, const QLocale& locale)
{
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    QString intPart;
    QString fracPart;
    roundedDigits(value, s.maxFrac, intPart, fracPart);
    // Drops optional decimals: 2.5 under "0.0##" arrives as "500" and leaves as "5".
    while (fracPart.size() > s.minFrac && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    if (intPart.size() < s.minInt)
        intPart.prepend(QString(s.minInt - intPart.size(), u'0'));
    if (s.grouping && intPart.size() > 3) {
        const QString group = locale.groupSeparator();
        QString grouped;
        const int n = intPart.size();
        for (int i = 0; i < n; ++i) {
            // Groups are counted from the right: in "1234567" a separator goes before the digits
            // at index 1 and 4. Zeros added for minInt are grouped as well.
            if (i > 0 && (n - i) % 3 == 0)
                grouped += group;
            grouped += intPart.at(i);
        }
        intPart = grouped;
    }
    QString result = s.prefix + intPart;
    // With no decimals left the decimal point goes too.
    if (!fracPart.isEmpty())
        result += locale.decimalPoint() + fracPart;
    return result + s.suffix;
}

// Whether the value shows as zero once rounded, so that -0.004 at two decimals gets no minus sign.
bool isZeroAt(double value, int decimals)
{
    QString i;
    QString f;
    roundedDigits(value, decimals, i, f);
    return i.isEmpty() && f.count(u'0') == f.size();
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

QString DisplayFormat::number(double value, const QString& format, const QLocale& locale)
{
    // Infinities and NaN have no digits to lay out and show as empty text.
    if (!std::isfinite(value))
        return QString();
    if (format.isEmpty()) {
        QLocale plain(locale);
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(value, 'g', 15);
    }
    const QStringList sections = splitSections(format);
    const Section positive = parseSection(sections.at(0));
    // The decimals of the first section decide what counts as zero, even when another section is
    // then used.
    const bool zero = isZeroAt(value, positive.maxFrac);
    if (zero && sections.size() >= 3 && !sections.at(2).isEmpty())
        return applySection(parseSection(sections.at(2)), 0.0, locale);
    if (value < 0 && !zero) {
        // A negative section supplies its own sign: "0.00;(0.00)" shows -5 as (5.00) in a locale
        // with a decimal point.
        if (sections.size() >= 2 && !sections.at(1).isEmpty())
            return applySection(parseSection(sections.at(1)), value, locale);
        return u'-' + applySection(positive, value, locale);
    }
    return applySection(positive, value, locale);
}

QString DisplayFormat::dateTime(const QDateTime& value, const QString& format)
{
    if (!value.isValid())
        return QString();
    const QDate d = value.date();
    const QTime t = value.time();
    if (format.isEmpty()) {
        QString text = twoDigits(d.day()) + u'/' + twoDigits(d.month()) + u'/'
                       + QString::number(d.year()).rightJustified(4, u'0');
        if (t.msecsSinceStartOfDay() != 0)
            text += u' ' + twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':'
                    + twoDigits(t.second());
        return text;
    }
    QString out;
    bool afterHour = false;
    const QString f = format;
    int i = 0;
    while (i < f.size()) {
        const QChar c = f.at(i).toLower();
        if (c == u'"' || c == u'\'') {
            // An unclosed quote takes the rest of the format as literal text.
            const int end = f.indexOf(f.at(i), i + 1);
            out += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        int run = 1;
        while (i + run < f.size() && f.at(i + run).toLower() == c)
            ++run;
        switch (c.unicode()) {
        case u'd': out += run >= 2 ? twoDigits(d.day()) : QString::number(d.day()); break;
        // After an hour 'm' means minutes: in "hh:mm dd/mm" the first "mm" is minutes. Being a
        // letter, it then clears the flag, so the second is the month.
        case u'm':
            if (afterHour)
                out += run >= 2 ? twoDigits(t.minute()) : QString::number(t.minute());
            else
                out += run >= 2 ? twoDigits(d.month()) : QString::number(d.month());
            break;
        case u'y':
            // Three or more letters give the four-digit year, one or two the last two digits.
            out += run >= 3 ? QString::number(d.year()).rightJustified(4, u'0')
                            : twoDigits(d.year() % 100);
            break;
        case u'h': out += run >= 2 ? twoDigits(t.hour()) : QString::number(t.hour()); break;
        case u'n': out += run >= 2 ? twoDigits(t.minute()) : QString::number(t.minute()); break;
        case u's': out += run >= 2 ? twoDigits(t.second()) : QString::number(t.second()); break;
        default: out += QString(run, f.at(i)); break;
        }
        // "m" right after an hour token (separators aside) means minutes.
        if (c.isLetter())
            afterHour = c == u'h';
        i += run;
    }
    return out;
}

QString DisplayFormat::value(const QVariant& value, const QString& format, const QLocale& locale)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Integers without a format skip number(), whose 15 significant digits would cut a long
        // 64-bit value short.
        if (format.isEmpty() && value.typeId() != QMetaType::Double
            && value.typeId() != QMetaType::Float)
            return QString::number(value.toLongLong());
        return number(value.toDouble(), format, locale);
    case QMetaType::QDateTime: return dateTime(value.toDateTime(), format);
    // A date takes the start of its day, so one formatter serves both types.
    case QMetaType::QDate: return dateTime(value.toDate().startOfDay(), format);
    default: return value.toString();
    }
}

} // namespace orbex::engine
