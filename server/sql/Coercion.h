#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "server/sql/ColumnType.h"

namespace orbex::server::sql::detail {

// One translated expression: its SQLite text and what the translator knows of it.
struct Out
{
    std::string sql;
    ColumnType type = ColumnType::Unknown;
    bool isNull = false;    // the NULL literal (or '')
    bool isLiteral = false; // a literal or a bind: no column of any row
    bool ungrouped = false; // refers to a column that is not grouped, outside aggregates
    bool isColumn = false;  // a plain column reference
};

// The type classes Oracle converts between: Integer and Number are one class.
enum class Cls { Date, Number, Text, Unknown, Blob };

Cls cls(ColumnType t);

// ORA-00932 with Oracle's words for the two types.
[[noreturn]] void inconsistent(ColumnType expected, ColumnType got);

// A literal (or bind) of the given type.
Out literal(std::string sql, ColumnType type);
// An expression built of others: it is literal when they all are, ungrouped when one is.
Out combine(std::string sql, ColumnType type, std::initializer_list<const Out*> parts);
Out combineAll(std::string sql, ColumnType type, const std::vector<Out>& parts);

// The value as text, as Oracle converts it implicitly (dates under the session's format).
std::string asText(const Out& o);
// The value as a number or a date; ORA-00932 for a class Oracle does not convert.
std::string asNumber(const Out& o);
std::string asDate(const Out& o);
// Converts a value to a target type the way Oracle does on assignment or in DECODE/NVL.
std::string convertTo(const Out& o, ColumnType target);

// l op r, both sides brought to one type as Oracle compares them (dates before numbers
// before text); ORA-00932 for a BLOB or a date against a number.
Out compare(const std::string& op, const Out& l, const Out& r);

} // namespace orbex::server::sql::detail
