#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orbex::db {

// The named binds of a statement (":name", ":1"), found outside quotes and comments.
struct SqlParams
{
    QStringList names;      // distinct, first spelling, in order of first appearance
    QList<int> occurrences; // for each bind in text order, its index in names
    QString positional;     // the text with every bind replaced by "?" (ODBC markers)
};

// Names are compared without regard to case; ":=" and "::" are not binds.
SqlParams parseSqlParams(const QString& sql);

} // namespace orbex::db
