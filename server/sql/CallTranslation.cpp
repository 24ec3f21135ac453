// Calls: TRIM(... FROM ...), aggregates, window functions and their OVER clause, the
// built-in functions (BuiltinFunctions.cpp) and the server's routines.
#include "server/sql/Ascii.h"
#include "server/sql/BuiltinFunctions.h"
#include "server/sql/OracleError.h"
#include "server/sql/TranslatorImpl.h"

namespace orbex::server::sql::detail {

namespace {

bool isRankingName(const std::string& fn)
{
    return fn == "ROW_NUMBER" || fn == "RANK" || fn == "DENSE_RANK";
}

} // namespace

// Dispatch runs from the most specific form to the least. Aggregates and ranking functions go
// first because they alone may carry OVER; by the time the arguments are translated, OVER,
// DISTINCT and * have been refused.
Out Translator::call(const Expr& e, Ctx& ctx)
{
    if (e.kind == Expr::Kind::TrimCall)
        return trimCall(e, ctx);
    // A quoted or qualified name is not matched against the aggregate, ranking and built-in names,
    // so "SUM"(x) or pkg.sum(x) can reach a routine.
    const bool builtinName = e.parts.size() == 1 && !e.parts[0].quoted;
    const std::string fn = builtinName ? e.parts[0].text : std::string();
    if (builtinName && isAggregateName(fn))
        return aggregate(e, fn, ctx);
    if (builtinName && isRankingName(fn))
        return ranking(e, fn, ctx);
    if (e.over)
        throw OracleError(30484, "missing OVER clause for this function");
    if (e.distinct || e.starArg)
        throw OracleError(936, "missing expression");
    std::vector<Out> a = args(e, ctx);
    if (builtinName) {
        // An empty result means the name is not a built-in, and the lookup goes on to the catalog.
        // A built-in therefore hides a routine of the same unquoted name.
        if (std::optional<Out> o = builtinFunction(fn, a))
            return *o;
    }
    const std::string full = joinParts(e.parts);
    if (!quotedPartsFold(e.parts) || !m_catalog.hasFunction(full))
        invalidIdentifier(e.parts);
    for (const Out& x : a)
        if (cls(x.type) == Cls::Blob)
            inconsistent(ColumnType::Unknown, ColumnType::Blob);
    return routine(full, a);
}

// The parser puts the value last and the optional set before it, while the SQL function takes the
// value first: TRIM(LEADING '0' FROM x) becomes ora_ltrim1(x, '0'). Without a set, one space is
// trimmed.
Out Translator::trimCall(const Expr& e, Ctx& ctx)
{
    std::vector<Out> a = args(e, ctx);
    const Out& value = a.back();
    const std::string set = a.size() > 1 ? asText(a[0]) : "' '";
    const char* f = e.text == "LEADING"    ? "ora_ltrim1"
                    : e.text == "TRAILING" ? "ora_rtrim1"
                                           : "ora_trim1";
    return combineAll(std::string(f) + "(" + asText(value) + ", " + set + ")", ColumnType::Text, a);
}

// " OVER (PARTITION BY ... ORDER BY ...)" of a window function; ungrouped tells whether it
// reads a column that is not grouped.
std::string Translator::overClause(const Expr& e, const Ctx& ctx, bool& ungrouped)
{
    // The flags are changed on a copy, so the caller's context keeps its own. The scope pointer in
    // the copy still leads to the same scope.
    Ctx w = ctx;
    w.windowAllowed = false;
    w.inAggregate = false;
    // Grouping happens before windows are computed, so RANK() OVER (ORDER BY SUM(x)) is accepted
    // in a grouped block and SUM is refused here in one that is not.
    w.aggregatesAllowed = ctx.scope && ctx.scope->grouped;
    std::string partition;
    for (const ExprPtr& p : e.partitionBy) {
        Out o = expr(*p, w);
        ungrouped = ungrouped || o.ungrouped;
        partition += (partition.empty() ? "PARTITION BY " : ", ") + o.sql;
    }
    std::string order;
    for (const OrderItem& it : e.overOrder) {
        Out o = expr(*it.expr, w);
        ungrouped = ungrouped || o.ungrouped;
        order += (order.empty() ? " ORDER BY " : ", ") + o.sql + orderDirection(it);
    }
    return " OVER (" + partition + order + ")";
}

Out Translator::aggregate(const Expr& e, const std::string& fn, Ctx& ctx)
{
    if (e.over && !ctx.windowAllowed)
        throw OracleError(30483, "window functions are not allowed here");
    if (!e.over && !ctx.aggregatesAllowed)
        throw OracleError(934, "group function is not allowed here");
    if (!e.over && ctx.inAggregate)
        throw OracleError(935, "group function is nested too deeply");
    if (e.starArg && fn != "COUNT")
        throw OracleError(936, "missing expression");
    if (!e.starArg && e.args.size() != 1)
        throw OracleError(909, "invalid number of arguments");
    Ctx inner = ctx;
    // A plain aggregate may read columns that are not grouped, and this flag stops column() from
    // marking them. With OVER the argument is evaluated after grouping, so marking stays on and
    // SUM(SUM(x)) OVER () is legal in a grouped block.
    inner.inAggregate = !e.over;
    inner.windowAllowed = false;
    inner.aggregatesAllowed = e.over ? ctx.scope && ctx.scope->grouped : false;
    std::string argSql = "*";
    ColumnType type = ColumnType::Number;
    bool ungrouped = false;
    if (!e.starArg) {
        // The depth is kept on the scope, not in the context, because a subquery inside the
        // argument reaches this block through its parent scope; column() reads it there for
        // correlated names.
        if (!e.over && ctx.scope)
            ++ctx.scope->aggregateDepth;
        Out a = expr(*e.args[0], inner);
        if (!e.over && ctx.scope)
            --ctx.scope->aggregateDepth;
        ungrouped = a.ungrouped;
        if (fn == "SUM" || fn == "AVG")
            argSql = asNumber(a);
        else if (cls(a.type) == Cls::Blob)
            inconsistent(ColumnType::Unknown, ColumnType::Blob);
        else
            argSql = a.sql;
        // MIN and MAX return one of their inputs and keep its type, so MAX of a date still
        // compares and converts as a date. The other aggregates stay NUMBER.
        if (fn == "MIN" || fn == "MAX")
            type = a.type;
    }
    // SUM and AVG add decimals (see Decimal.h); the others are SQLite's own.
    const std::string sqlName = fn == "SUM" || fn == "AVG" ? "ora_" + asciiLower(fn)
                                                           : asciiLower(fn);
    Out o;
    o.sql = sqlName + "(" + (e.distinct ? "DISTINCT " : "") + argSql + ")";
    o.type = type;
    // Only the window form passes ungrouped on, gathered from both the argument and the OVER
    // clause.
    if (e.over) {
        o.sql += overClause(e, ctx, ungrouped);
        o.ungrouped = ungrouped;
    }
    return o;
}

// ROW_NUMBER, RANK, DENSE_RANK: window functions only.
Out Translator::ranking(const Expr& e, const std::string& fn, Ctx& ctx)
{
    if (!e.over)
        throw OracleError(30484, "missing OVER clause for this function");
    if (!ctx.windowAllowed)
        throw OracleError(30483, "window functions are not allowed here");
    if (!e.args.empty() || e.starArg)
        throw OracleError(909, "invalid number of arguments");
    Out o;
    o.sql = asciiLower(fn) + "()" + overClause(e, ctx, o.ungrouped);
    // ROW_NUMBER may number rows without an order. This check follows the translation of the
    // clause, so an error inside PARTITION BY is reported first.
    if (fn != "ROW_NUMBER" && e.overOrder.empty())
        throw OracleError(30485, "missing ORDER BY expression in the OVER clause");
    o.type = ColumnType::Number;
    return o;
}

Out Translator::routine(const std::string& fullName, const std::vector<Out>& args)
{
    std::string sql = quoteIdent(routineSqlName(fullName)) + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        sql += (i ? ", " : "") + args[i].sql;
    sql += ")";
    // The result type stays Unknown, which makes later conversions wrap the call, for example in
    // ora_as_number, where a number is needed.
    return combineAll(sql, ColumnType::Unknown, args);
}

} // namespace orbex::server::sql::detail
