/*
 * Decides how a translated expression is converted when its type does not suit its place. Column
 * types are first reduced to classes, and the as... functions and convertTo then return either the
 * SQL unchanged, the SQL wrapped in an ora_ function, or ORA-00932. compare applies them to two
 * operands, while literal, combine and combineAll build the resulting Out and merge the flags of
 * its parts. Nothing here keeps state; each result depends on the arguments alone.
 */
#include "server/sql/Coercion.h"

#include "server/sql/OracleError.h"

namespace orbex::server::sql::detail {

Cls cls(ColumnType t)
{
    switch (t) {
    case ColumnType::Date: return Cls::Date;
    case ColumnType::Integer:
    case ColumnType::Number: return Cls::Number;
    case ColumnType::Text: return Cls::Text;
    case ColumnType::Blob: return Cls::Blob;
    case ColumnType::Unknown: break;
    }
    return Cls::Unknown;
}

namespace {

const char* typeWord(ColumnType t)
{
    switch (cls(t)) {
    case Cls::Date: return "DATE";
    case Cls::Number: return "NUMBER";
    case Cls::Text: return "CHAR";
    case Cls::Blob: return "BLOB";
    case Cls::Unknown: break;
    }
    return "-";
}

} // namespace

void inconsistent(ColumnType expected, ColumnType got)
{
    // An Unknown type prints as a dash, so a BLOB where no particular type was expected reads
    // "expected - got BLOB".
    throw OracleError(932, std::string("inconsistent datatypes: expected ") + typeWord(expected)
                               + " got " + typeWord(got));
}

Out literal(std::string sql, ColumnType type)
{
    Out o;
    o.sql = std::move(sql);
    o.type = type;
    o.isLiteral = true;
    return o;
}

Out combine(std::string sql, ColumnType type, std::initializer_list<const Out*> parts)
{
    // Starting from a literal makes the loop a plain AND, and no parts at all leave the result
    // literal. isNull is not carried over: NULL + 1 is an ordinary expression to later code.
    Out o = literal(std::move(sql), type);
    for (const Out* p : parts) {
        o.ungrouped = o.ungrouped || p->ungrouped;
        o.isLiteral = o.isLiteral && p->isLiteral;
    }
    return o;
}

Out combineAll(std::string sql, ColumnType type, const std::vector<Out>& parts)
{
    Out o = literal(std::move(sql), type);
    for (const Out& p : parts) {
        o.ungrouped = o.ungrouped || p.ungrouped;
        o.isLiteral = o.isLiteral && p.isLiteral;
    }
    return o;
}

std::string asText(const Out& o)
{
    if (cls(o.type) == Cls::Date)
        return "ora_date_text(" + o.sql + ")";
    return o.sql;
}

std::string asNumber(const Out& o)
{
    // The NULL literal has type Unknown and would otherwise be wrapped in a pointless conversion
    // call.
    if (o.isNull)
        return "NULL";
    switch (cls(o.type)) {
    case Cls::Number: return o.sql;
    // No break is needed in these cases, since inconsistent() throws.
    case Cls::Date: inconsistent(ColumnType::Number, ColumnType::Date);
    case Cls::Blob: inconsistent(ColumnType::Number, ColumnType::Blob);
    default: return "ora_as_number(" + o.sql + ")";
    }
}

std::string asDate(const Out& o)
{
    if (o.isNull)
        return "NULL";
    switch (cls(o.type)) {
    case Cls::Date: return o.sql;
    case Cls::Number: inconsistent(ColumnType::Date, ColumnType::Number);
    case Cls::Blob: inconsistent(ColumnType::Date, ColumnType::Blob);
    default: return "ora_as_date(" + o.sql + ")";
    }
}

std::string convertTo(const Out& o, ColumnType target)
{
    if (o.isNull)
        return "NULL";
    switch (cls(target)) {
    case Cls::Date: return asDate(o);
    case Cls::Number: return asNumber(o);
    case Cls::Text:
        if (cls(o.type) == Cls::Date)
            return "ora_date_text(" + o.sql + ")";
        // Unlike asText, this also wraps numbers and values of unknown type, so the result really
        // is text and not just usable as text.
        if (cls(o.type) == Cls::Number || cls(o.type) == Cls::Unknown)
            return "ora_text(" + o.sql + ")";
        return o.sql;
    default: return o.sql;
    }
}

Out compare(const std::string& op, const Out& l, const Out& r)
{
    std::string ls = l.sql, rs = r.sql;
    // A NULL literal on either side switches off conversion and type errors, so even a BLOB can be
    // compared with it.
    if (!l.isNull && !r.isNull) {
        const Cls a = cls(l.type), b = cls(r.type);
        if (a == Cls::Blob || b == Cls::Blob)
            inconsistent(ColumnType::Unknown, ColumnType::Blob);
        // With a date column d, d = '01-JAN-20' becomes (d = ora_as_date('01-JAN-20')). Text
        // against a bind, or two binds, falls through both branches and is compared as written.
        if (a == Cls::Date || b == Cls::Date) {
            if (a == Cls::Number || b == Cls::Number)
                inconsistent(ColumnType::Date, ColumnType::Number);
            if (a != Cls::Date)
                ls = asDate(l);
            if (b != Cls::Date)
                rs = asDate(r);
        } else if (a == Cls::Number || b == Cls::Number) {
            if (a != Cls::Number)
                ls = asNumber(l);
            if (b != Cls::Number)
                rs = asNumber(r);
        }
    }
    return combine("(" + ls + " " + op + " " + rs + ")", ColumnType::Number, {&l, &r});
}

} // namespace orbex::server::sql::detail
