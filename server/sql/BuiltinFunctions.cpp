#include "server/sql/BuiltinFunctions.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "server/sql/Ascii.h"
#include "server/sql/OracleError.h"

namespace orbex::server::sql::detail {

namespace {

// A value converted to a type, unless the type is open.
std::string asOpenType(const Out& o, ColumnType type)
{
    return cls(type) == Cls::Unknown ? o.sql : convertTo(o, type);
}

// The arguments of one call, with the checks and conversions the handlers share.
class Args
{
public:
    Args(const std::string& fn, const std::vector<Out>& args) : m_fn(fn), m_args(args) { }

    std::size_t size() const { return m_args.size(); }
    const Out& operator[](std::size_t i) const { return m_args[i]; }
    const std::vector<Out>& all() const { return m_args; }

    void need(std::size_t lo, std::size_t hi) const
    {
        if (size() < lo || size() > hi)
            throw OracleError(909, "invalid number of arguments");
    }
    void atLeast(std::size_t lo) const
    {
        if (size() < lo)
            throw OracleError(938, "not enough arguments for function");
    }
    std::string text(std::size_t i) const
    {
        if (cls(m_args[i].type) == Cls::Blob)
            inconsistent(ColumnType::Text, ColumnType::Blob);
        return asText(m_args[i]);
    }
    std::string num(std::size_t i) const { return asNumber(m_args[i]); }
    // ", value" for an optional argument that is there.
    std::string moreText(std::size_t i) const { return size() > i ? ", " + text(i) : ""; }
    std::string moreNum(std::size_t i) const { return size() > i ? ", " + num(i) : ""; }
    // The SQLite function of the same name: "ora_lpad".
    std::string sqlName() const { return "ora_" + asciiLower(m_fn); }
    // The result: literal when every argument is, ungrouped when one is.
    Out make(std::string sql, ColumnType type) const
    {
        return combineAll(std::move(sql), type, m_args);
    }
    // The arguments brought to one type, comma-separated (as is where the type is open).
    std::string listAs(ColumnType type) const
    {
        std::string s;
        for (std::size_t i = 0; i < size(); ++i)
            s += (i ? ", " : "") + asOpenType(m_args[i], type);
        return s;
    }

private:
    const std::string& m_fn;
    const std::vector<Out>& m_args;
};

using Handler = std::function<Out(const Args&)>;

// ---------------------------------------------------------------- NULL handling

// A value converted to the type of the result, unless the type is open (or it is NULL).
std::string asResult(const Out& o, ColumnType type)
{
    return o.isNull || cls(type) == Cls::Unknown ? o.sql : convertTo(o, type);
}

Out nvl(const Args& a)
{
    a.need(2, 2);
    const ColumnType type = a[0].isNull ? a[1].type : a[0].type;
    const std::string second = asResult(a[1], type);
    const std::string first = asResult(a[0], type);
    return a.make("coalesce(" + first + ", " + second + ")", type);
}

Out nvl2(const Args& a)
{
    a.need(3, 3);
    const ColumnType type = a[1].isNull ? a[2].type : a[1].type;
    return a.make("(CASE WHEN " + a[0].sql + " IS NOT NULL THEN " + asOpenType(a[1], type)
                      + " ELSE " + asOpenType(a[2], type) + " END)",
                  type);
}

Out coalesce(const Args& a)
{
    a.atLeast(2);
    ColumnType type = ColumnType::Unknown;
    for (const Out& x : a.all()) {
        if (!x.isNull && cls(x.type) != Cls::Unknown) {
            type = x.type;
            break;
        }
    }
    return a.make("coalesce(" + a.listAs(type) + ")", type);
}

Out nullif(const Args& a)
{
    a.need(2, 2);
    const Out c = compare("=", a[0], a[1]);
    return a.make("(CASE WHEN " + c.sql + " THEN NULL ELSE " + a[0].sql + " END)", a[0].type);
}

// DECODE(value, search, result, ..., default). Searches compare as the type of the first
// search value; results take the type of the first result. CASE evaluates only the searches
// it needs and the one result it gives, as Oracle does; the key function lets NULL match
// NULL.
Out decode(const Args& a)
{
    a.atLeast(3);
    const std::size_t n = a.size();
    const Out& firstSearch = a[1];
    const Cls searchCls = firstSearch.isNull ? Cls::Text : cls(firstSearch.type);
    const ColumnType resultType = a[2].isNull ? ColumnType::Text : a[2].type;
    auto convSearch = [&](const Out& o) -> std::string {
        if (o.isNull)
            return "NULL";
        switch (searchCls) {
        case Cls::Date: return asDate(o);
        case Cls::Number: return asNumber(o);
        case Cls::Text: return cls(o.type) == Cls::Date ? asText(o) : o.sql;
        default: return o.sql;
        }
    };
    const Cls mode = searchCls == Cls::Unknown ? cls(a[0].type) : searchCls;
    const std::string modeSql = mode == Cls::Number || mode == Cls::Date ? "'N'"
                                : mode == Cls::Text                      ? "'T'"
                                                                         : "NULL";
    auto key = [&](const Out& o) {
        std::string k = "ora_decode_key(" + modeSql + ", " + convSearch(o);
        if (modeSql == "NULL")
            k += ", " + firstSearch.sql;
        return k + ")";
    };
    auto result = [&](const Out& o) {
        return cls(resultType) == Cls::Unknown ? o.sql : convertTo(o, resultType);
    };
    std::string sql = "(CASE " + key(a[0]);
    std::size_t i = 1;
    for (; i + 1 < n; i += 2)
        sql += " WHEN " + key(a[i]) + " THEN " + result(a[i + 1]);
    if (i < n)
        sql += " ELSE " + result(a[i]);
    return a.make(sql + " END)", resultType);
}

// ---------------------------------------------------------------- text

Out trim(const Args& a)
{
    a.need(1, 1);
    return a.make("ora_trim1(" + a.text(0) + ", ' ')", ColumnType::Text);
}

Out sideTrim(const Args& a) // LTRIM, RTRIM: the set defaults to a blank
{
    a.need(1, 2);
    return a.make(a.sqlName() + "(" + a.text(0) + ", " + (a.size() > 1 ? a.text(1) : "' '") + ")",
                  ColumnType::Text);
}

// ---------------------------------------------------------------- conversions

Out toChar(const Args& a)
{
    a.need(1, 2);
    const Cls c = cls(a[0].type);
    if (c == Cls::Blob)
        inconsistent(ColumnType::Text, ColumnType::Blob);
    if (a.size() == 1) {
        if (c == Cls::Date)
            return a.make("ora_date_text(" + a[0].sql + ")", ColumnType::Text);
        if (c == Cls::Text)
            return a.make(a[0].sql, ColumnType::Text);
        return a.make("ora_text(" + a[0].sql + ")", ColumnType::Text);
    }
    if (c == Cls::Date)
        return a.make("ora_to_char_date(" + a[0].sql + ", " + a.text(1) + ")", ColumnType::Text);
    if (c == Cls::Number || c == Cls::Text)
        return a.make("ora_to_char_number(" + a.num(0) + ", " + a.text(1) + ")", ColumnType::Text);
    return a.make("ora_to_char(" + a[0].sql + ", " + a.text(1) + ")", ColumnType::Text);
}

Out toNumber(const Args& a)
{
    a.need(1, 1);
    if (cls(a[0].type) == Cls::Date)
        inconsistent(ColumnType::Number, ColumnType::Date);
    return a.make(a.num(0), ColumnType::Number);
}

// ---------------------------------------------------------------- numbers and dates

Out truncOrRound(const Args& a) // TRUNC, ROUND: of a date or of a number
{
    a.need(1, 2);
    const std::string f = a.sqlName();
    const Cls c = cls(a[0].type);
    if (c == Cls::Date)
        return a.make(f + "_date(" + a[0].sql + a.moreText(1) + ")", ColumnType::Date);
    if (c == Cls::Number || c == Cls::Text)
        return a.make(f + "_number(" + a.num(0) + a.moreNum(1) + ")", ColumnType::Number);
    if (c == Cls::Blob)
        inconsistent(ColumnType::Number, ColumnType::Blob);
    return a.make(f + "(" + a[0].sql + (a.size() > 1 ? ", " + a[1].sql : "") + ")",
                  ColumnType::Unknown);
}

Out greatestOrLeast(const Args& a) // GREATEST, LEAST: as the type of the first argument
{
    a.atLeast(1);
    const ColumnType type = a[0].isNull ? ColumnType::Text : a[0].type;
    const Cls c = cls(type);
    const std::string mode = c == Cls::Text ? "'T'" : c == Cls::Unknown ? "NULL" : "'N'";
    return a.make(a.sqlName() + "(" + mode + ", " + a.listAs(type) + ")", type);
}

// A function whose arguments convert one by one and whose SQLite function takes them as
// they stand. The signature says how each converts: 't' text, 'n' number, 'd' date; those
// after '?' may be left out ("tn?t": LPAD(text, number [, text])).
Handler plain(const char* sqlName, std::string_view signature, ColumnType result)
{
    std::string kinds(signature);
    const std::size_t required = std::min(kinds.find('?'), kinds.size());
    std::erase(kinds, '?');
    return [sqlName, kinds, required, result](const Args& a) {
        a.need(required, kinds.size());
        // From the last argument to the first: of two arguments of a wrong type, the last
        // one is the one ORA-00932 names, as it always was.
        std::string list;
        for (std::size_t i = a.size(); i-- > 0;) {
            const char kind = kinds[i];
            list = (kind == 't'   ? a.text(i)
                    : kind == 'n' ? a.num(i)
                                  : asDate(a[i]))
                   + (list.empty() ? "" : ", ") + list;
        }
        return a.make(std::string(sqlName) + "(" + list + ")", result);
    };
}

const std::unordered_map<std::string, Handler>& handlers()
{
    using enum ColumnType;
    static const std::unordered_map<std::string, Handler> table = {
        // NULL handling
        {"NVL", nvl},
        {"NVL2", nvl2},
        {"COALESCE", coalesce},
        {"NULLIF", nullif},
        {"DECODE", decode},
        // text
        {"LPAD", plain("ora_lpad", "tn?t", Text)},
        {"RPAD", plain("ora_rpad", "tn?t", Text)},
        {"SUBSTR", plain("ora_substr", "tn?n", Text)},
        {"INSTR", plain("ora_instr", "tt?nn", Number)},
        {"REPLACE", plain("ora_replace", "tt?t", Text)},
        {"CONCAT", plain("ora_concat", "tt", Text)},
        {"UPPER", plain("ora_upper", "t", Text)},
        {"LOWER", plain("ora_lower", "t", Text)},
        {"INITCAP", plain("ora_initcap", "t", Text)},
        {"LENGTH", plain("ora_length", "t", Number)},
        {"CHR", plain("ora_chr", "n", Text)},
        {"ASCII", plain("ora_ascii", "t", Number)},
        {"TRIM", trim},
        {"LTRIM", sideTrim},
        {"RTRIM", sideTrim},
        // conversions
        {"TO_CHAR", toChar},
        {"TO_DATE", plain("ora_to_date", "t?t", Date)},
        {"TO_NUMBER", toNumber},
        // numbers
        {"ABS", plain("ora_abs", "n", Number)},
        {"FLOOR", plain("ora_floor", "n", Number)},
        {"CEIL", plain("ora_ceil", "n", Number)},
        {"SIGN", plain("ora_sign", "n", Number)},
        {"SQRT", plain("ora_sqrt", "n", Number)},
        {"EXP", plain("ora_exp", "n", Number)},
        {"LN", plain("ora_ln", "n", Number)},
        {"MOD", plain("ora_mod", "nn", Number)},
        {"POWER", plain("ora_power", "nn", Number)},
        {"GREATEST", greatestOrLeast},
        {"LEAST", greatestOrLeast},
        // dates (and numbers)
        {"TRUNC", truncOrRound},
        {"ROUND", truncOrRound},
        {"ADD_MONTHS", plain("ora_add_months", "dn", Date)},
        {"LAST_DAY", plain("ora_last_day", "d", Date)},
        {"MONTHS_BETWEEN", plain("ora_months_between", "dd", Number)},
    };
    return table;
}

} // namespace

std::optional<Out> builtinFunction(const std::string& upperName, const std::vector<Out>& args)
{
    const auto it = handlers().find(upperName);
    if (it == handlers().end())
        return std::nullopt;
    return it->second(Args(upperName, args));
}

} // namespace orbex::server::sql::detail
