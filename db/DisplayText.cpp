/*
 * Turns one field value into text by switching on its field type; the Field overload passes the
 * current row's value and type to the QVariant one. Types without a case of their own fall back to
 * the QVariant's text.
 */
#include "db/DisplayText.h"

#include <QLocale>

namespace orbex::db {

namespace {

QLocale displayLocale()
{
    QLocale locale;
    // Without this, 1234567 would show with the locale's thousands separators.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

QString displayText(const QVariant& value, FieldType type)
{
    if (!value.isValid())
        return QString(QLatin1String(""));
    switch (type) {
    case FieldType::Date:
        return datetime::toDate(value.toDouble()).toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Time:
        return datetime::toQDateTime(value.toDouble()).time().toString(QStringLiteral("hh:mm:ss"));
    case FieldType::DateTime: return datetime::toDisplayText(value.toDouble());
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, with the locale's
    // decimal sign.
    case FieldType::Float: return displayLocale().toString(value.toDouble(), 'g', 15);
    case FieldType::Integer:
    case FieldType::LargeInt: return displayLocale().toString(value.toLongLong());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob: return QStringLiteral("(BLOB)");
    default: return value.toString();
    }
}

QString displayText(const Field& field)
{
    return displayText(field.value(), field.dataType());
}

} // namespace orbex::db
