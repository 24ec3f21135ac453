#pragma once

#include <QString>
#include <QVariant>

#include "db/Query.h"

namespace orbex::db {

// The text a value is shown with, for whoever puts values in front of the user (grids,
// lists, exported text cells): dates as dd/mm/yyyy (the time added unless midnight), times
// as hh:mm:ss, numbers without grouping in the user's locale, a blob as "(BLOB)", NULL as "".
// `value` is in the form Field::value and Query::rowValue give for a field of `type`.
QString displayText(const QVariant& value, FieldType type);

// The current row's value of a field.
QString displayText(const Field& field);

} // namespace orbex::db
