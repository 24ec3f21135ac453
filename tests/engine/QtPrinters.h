/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they sit in Qt's
 * namespace and failed comparisons show readable text.
 */
#pragma once

#include <ostream>

#include <QString>
#include <QStringList>

// Readable failure messages for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// An empty list and a list holding one empty string both print as [].
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}
QT_END_NAMESPACE
