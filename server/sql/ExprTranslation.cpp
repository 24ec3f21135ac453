// Expressions: literals, operators, conditions, CASE, subqueries and names.
#include <cmath>
#include <cstdlib>

#include "server/sql/OracleError.h"
#include "server/sql/TranslatorImpl.h"

namespace orbex::server::sql::detail {

namespace {

Out nullLiteral()
{
    // The Unknown type keeps a NULL from deciding the type of the expression around it.
    Out o = literal("NULL", ColumnType::Unknown);
    o.isNull = true;
    return o;
}

// The class several values compare as: date before number before text.
Cls commonClass(std::initializer_list<const Out*> values)
{
    // Text is the starting point, and a value of Unknown type does not change it. A number met
    // after a date does not either; the mix is refused later, when convertToClass calls asDate on
    // the number.
    Cls kind = Cls::Text;
    for (const Out* o : values) {
        if (o->isNull)
            continue;
        const Cls c = cls(o->type);
        if (c == Cls::Blob)
            inconsistent(ColumnType::Unknown, ColumnType::Blob);
        if (c == Cls::Date)
            kind = Cls::Date;
        else if (c == Cls::Number && kind != Cls::Date)
            kind = Cls::Number;
    }
    return kind;
}

std::string convertToClass(const Out& o, Cls kind)
{
    if (o.isNull)
        return "NULL";
    if (kind == Cls::Date)
        return asDate(o);
    if (kind == Cls::Number)
        return asNumber(o);
    return o.sql;
}

// The operands of a || b || c, left to right.
std::vector<const Expr*> concatOperands(const Expr& e)
{
    std::vector<const Expr*> operands;
    // An explicit stack replaces recursion, so a long chain does not deepen the call stack here.
    // The right operand is pushed first so that the left is popped first: ((a || b) || c) yields
    // a, b, c.
    std::vector<const Expr*> stack{&e};
    while (!stack.empty()) {
        const Expr* x = stack.back();
        stack.pop_back();
        if (x->kind == Expr::Kind::Binary && x->text == "||") {
            stack.push_back(x->args[1].get());
            stack.push_back(x->args[0].get());
        } else {
            operands.push_back(x);
        }
    }
    return operands;
}

// l + r or l - r where one side is a date; nothing when neither is.
std::optional<Out> dateArithmetic(const std::string& op, const Out& l, const Out& r)
{
    // The result type depends on which side is the date: date - date is a number of days, date + 1
    // and 1 + date are dates, and 1 - date is ORA-00932. For 1 + date the operands are swapped,
    // because ora_date_plus takes the date first.
    const Cls a = cls(l.type), b = cls(r.type);
    if (a == Cls::Date && b == Cls::Date) {
        if (op == "+")
            throw OracleError(975, "date + date not allowed");
        return combine("ora_sub(" + l.sql + ", " + r.sql + ")", ColumnType::Number, {&l, &r});
    }
    if (a == Cls::Date) {
        // Date arithmetic fails beyond the year 9999, as Oracle's does.
        const char* f = op == "+" ? "ora_date_plus(" : "ora_date_minus(";
        return combine(f + l.sql + ", " + asNumber(r) + ")", ColumnType::Date, {&l, &r});
    }
    if (b == Cls::Date) {
        if (op == "-")
            inconsistent(ColumnType::Number, ColumnType::Date);
        return combine("ora_date_plus(" + r.sql + ", " + asNumber(l) + ")", ColumnType::Date,
                       {&l, &r});
    }
    return std::nullopt;
}

// The type of a CASE: that of its first result that is not NULL (ELSE included).
ColumnType caseResultType(const Expr& e, const std::vector<Out>& parts)
{
    ColumnType resultType = ColumnType::Unknown;
    // The parts lie in one flat list: the optional operand, then WHEN and THEN in pairs, then the
    // optional ELSE. The first THEN is thus at index 2 with an operand and at index 1 without.
    const std::size_t firstResult = e.hasOperand ? 2 : 1;
    for (std::size_t k = firstResult; k < parts.size(); k += 2) {
        if (!parts[k].isNull) {
            resultType = parts[k].type;
            break;
        }
        if (k + 2 >= parts.size() && e.hasElse)
            break;
    }
    // ELSE also decides when the first result that is not NULL is a bind or a routine call, whose
    // type is Unknown.
    if (e.hasElse && resultType == ColumnType::Unknown && !parts.back().isNull)
        resultType = parts.back().type;
    return resultType;
}

// CASE converts nothing: its results must agree in type.
void checkCaseResults(const Expr& e, const std::vector<Out>& parts, ColumnType resultType)
{
    // Classes are compared, not column types, so Integer and Number agree. A result of unknown
    // type passes here and is converted by caseExpr.
    auto check = [&](const Out& o) {
        if (o.isNull || cls(o.type) == Cls::Unknown || cls(resultType) == Cls::Unknown)
            return;
        if (cls(o.type) != cls(resultType))
            inconsistent(resultType, o.type);
    };
    const std::size_t firstResult = e.hasOperand ? 2 : 1;
    for (std::size_t k = firstResult; k < parts.size(); k += 2)
        if (!(e.hasElse && k == parts.size() - 1))
            check(parts[k]);
    if (e.hasElse)
        check(parts.back());
}

} // namespace

std::vector<Out> Translator::args(const Expr& e, Ctx& ctx)
{
    std::vector<Out> out;
    for (const auto& a : e.args)
        out.push_back(expr(*a, ctx));
    return out;
}

Out Translator::subquery(const Query& q, Ctx& ctx, bool scalar)
{
    // The caller's reference record learns that the condition holds a subquery, whose own columns
    // are not entered there.
    if (ctx.refs)
        ctx.refs->hasSubquery = true;
    // Passing the current scope as the parent lets names inside the subquery resolve to columns of
    // the enclosing blocks.
    QueryOut sub = query(q, ctx.scope, false);
    Out o;
    o.sql = "(" + sub.sql + ")";
    // EXISTS stops here: its select list may have more than one column, and its row count is not
    // limited.
    if (!scalar)
        return o;
    if (sub.cols.size() != 1)
        throw OracleError(913, "too many values");
    o.type = sub.cols[0].type;
    // One aggregate row needs no check; otherwise more than one row is ORA-01427.
    const bool oneRow = q.block && q.block->groupBy.empty() && q.block->items.size() == 1
                        && q.block->items[0].expr && hasAggregate(q.block->items[0].expr.get());
    // LIMIT 2 is enough to notice a second row without reading the rest. For one row max() returns
    // its value, and for none it returns NULL, as a scalar subquery should. The wrapper relies on
    // query() naming the first output column c1.
    if (!oneRow)
        o.sql = "(SELECT CASE WHEN count(*) > 1 THEN ora_raise(1427) ELSE max(\"c1\") END FROM ("
                + sub.sql + " LIMIT 2))";
    return o;
}

Out Translator::expr(const Expr& e, Ctx& ctx)
{
    // Children are translated through expr, not exprNode, so the grouping test below runs at each
    // level. In mod(x, 2) + 1 grouped by mod(x, 2), the inner call is cleared first and the sum
    // never becomes ungrouped. The match is on generated SQL, so the same expression must yield
    // the same text in both places.
    Out o = exprNode(e, ctx);
    // An expression that is one of the GROUP BY expressions is grouped as a whole, whatever
    // columns it reads (select mod(x, 2) ... group by mod(x, 2)).
    if (o.ungrouped && !ctx.inAggregate && ctx.scope && ctx.scope->grouped
        && ctx.scope->groupTexts.count(o.sql))
        o.ungrouped = false;
    return o;
}

Out Translator::exprNode(const Expr& e, Ctx& ctx)
{
    switch (e.kind) {
    // The test is written as a negated "less than" so that the infinity strtod returns for a
    // literal such as 1e400 is refused too. An accepted number keeps its source text, with no
    // rounding through a double.
    case Expr::Kind::Number:
        // Oracle's numbers stay below 1E126.
        if (!(std::fabs(std::strtod(e.text.c_str(), nullptr)) < 1e126))
            throw OracleError(1426, "numeric overflow");
        return literal(e.text, ColumnType::Number);
    case Expr::Kind::String:
        // Oracle treats an empty string as NULL, so it gets the same treatment as the keyword.
        return e.text.empty() ? nullLiteral() : literal(quoteText(e.text), ColumnType::Text);
    case Expr::Kind::Null: return nullLiteral();
    // A bind's type is not known during translation; the operators around it decide how it is
    // converted.
    case Expr::Kind::Bind: return literal(bindRef(e.text), ColumnType::Unknown);
    case Expr::Kind::Name: return name(e, ctx);
    case Expr::Kind::Call:
    case Expr::Kind::TrimCall: return call(e, ctx);
    case Expr::Kind::Unary: return unary(e, ctx);
    case Expr::Kind::Binary: return e.text == "||" ? concatenation(e, ctx) : arithmetic(e, ctx);
    case Expr::Kind::Compare: {
        Out l = expr(*e.args[0], ctx);
        Out r = expr(*e.args[1], ctx);
        return compare(e.text, l, r);
    }
    case Expr::Kind::And:
    case Expr::Kind::Or:
    case Expr::Kind::Not: return logical(e, ctx);
    case Expr::Kind::IsNull: {
        Out a = expr(*e.args[0], ctx);
        return combine("(" + a.sql + (e.negated ? " IS NOT NULL)" : " IS NULL)"),
                       ColumnType::Number, {&a});
    }
    case Expr::Kind::Between: return between(e, ctx);
    case Expr::Kind::InList: return inList(e, ctx);
    case Expr::Kind::InQuery: return inQuery(e, ctx);
    case Expr::Kind::Like: return like(e, ctx);
    case Expr::Kind::Exists: {
        Out o = subquery(*e.sub, ctx, false);
        o.sql = "(EXISTS " + o.sql + ")";
        o.type = ColumnType::Number;
        return o;
    }
    case Expr::Kind::Subquery: return subquery(*e.sub, ctx, true);
    case Expr::Kind::Case: return caseExpr(e, ctx);
    // IN handles a row on its left side itself, so a row that arrives here stands where a single
    // value is required.
    case Expr::Kind::Row: throw OracleError(907, "missing right parenthesis");
    }
    throw OracleError(936, "missing expression");
}

Out Translator::unary(const Expr& e, Ctx& ctx)
{
    Out a = expr(*e.args[0], ctx);
    if (e.text == "+")
        return a;
    if (cls(a.type) == Cls::Date)
        inconsistent(ColumnType::Number, ColumnType::Date);
    // The parentheses matter: negating a negation gives (-(-5)), whereas two adjacent minus signs
    // would start an SQL comment.
    return combine("(-" + asNumber(a) + ")", ColumnType::Number, {&a});
}

// a || b || c as one call: NULL operands count as empty text.
Out Translator::concatenation(const Expr& e, Ctx& ctx)
{
    // The chain is flattened into one call because SQLite's own || returns NULL as soon as one
    // operand is NULL.
    const std::vector<const Expr*> operands = concatOperands(e);
    std::vector<Out> outs;
    std::string sql = "ora_concat(";
    for (std::size_t i = 0; i < operands.size(); ++i) {
        outs.push_back(expr(*operands[i], ctx));
        if (cls(outs.back().type) == Cls::Blob)
            inconsistent(ColumnType::Text, ColumnType::Blob);
        sql += (i ? ", " : "") + asText(outs.back());
    }
    return combineAll(sql + ")", ColumnType::Text, outs);
}

Out Translator::arithmetic(const Expr& e, Ctx& ctx)
{
    Out l = expr(*e.args[0], ctx);
    Out r = expr(*e.args[1], ctx);
    const Cls a = cls(l.type), b = cls(r.type);
    if (a == Cls::Blob || b == Cls::Blob)
        inconsistent(ColumnType::Number, ColumnType::Blob);
    const std::string& op = e.text;
    if (op == "+" || op == "-") {
        // Dates must be handled before the numeric path, where asNumber would refuse them.
        if (std::optional<Out> date = dateArithmetic(op, l, r))
            return *date;
        // A bind or routine result may be a date: the type stays open.
        const bool open = (a == Cls::Unknown && !l.isNull)
                          || (b == Cls::Unknown && !r.isNull && op == "+");
        ColumnType type = open ? ColumnType::Unknown : ColumnType::Number;
        if (a == Cls::Unknown && b == Cls::Unknown && !l.isNull && !r.isNull && op == "-")
            type = ColumnType::Number;
        // Numbers add as the decimals they stand for (see Decimal.h).
        const char* f = op == "+" ? "ora_add(" : "ora_sub(";
        return combine(f + asNumber(l) + ", " + asNumber(r) + ")", type, {&l, &r});
    }
    // Only * and / get this far, and neither accepts a date.
    if (a == Cls::Date || b == Cls::Date)
        inconsistent(ColumnType::Number, ColumnType::Date);
    const char* f = op == "/" ? "ora_div(" : "ora_mul(";
    return combine(f + asNumber(l) + ", " + asNumber(r) + ")", ColumnType::Number, {&l, &r});
}

Out Translator::logical(const Expr& e, Ctx& ctx)
{
    if (e.kind == Expr::Kind::Not) {
        Out a = expr(*e.args[0], ctx);
        return combine("(NOT " + a.sql + ")", ColumnType::Number, {&a});
    }
    // The flag tells column() to refuse (+) below an OR. The context is shared by reference, so
    // the old value is put back afterwards; otherwise a later condition joined by AND would be
    // refused as well. Restoring the saved value, not false, keeps an outer OR or IN in force.
    const bool saved = ctx.inOrIn;
    if (e.kind == Expr::Kind::Or)
        ctx.inOrIn = true;
    Out l = expr(*e.args[0], ctx);
    Out r = expr(*e.args[1], ctx);
    ctx.inOrIn = saved;
    return combine("(" + l.sql + (e.kind == Expr::Kind::And ? " AND " : " OR ") + r.sql + ")",
                   ColumnType::Number, {&l, &r});
}

Out Translator::between(const Expr& e, Ctx& ctx)
{
    Out v = expr(*e.args[0], ctx);
    Out lo = expr(*e.args[1], ctx);
    Out hi = expr(*e.args[2], ctx);
    // The three compare as one type, and SQLite's BETWEEN is kept so the planner can use an
    // index on the value.
    const Cls kind = commonClass({&v, &lo, &hi});
    // With a numeric column n, n BETWEEN '1' AND 5 becomes (n BETWEEN ora_as_number('1') AND 5):
    // the column itself stays bare.
    std::string sql = "(" + convertToClass(v, kind) + (e.negated ? " NOT BETWEEN " : " BETWEEN ")
                      + convertToClass(lo, kind) + " AND " + convertToClass(hi, kind) + ")";
    return combine(sql, ColumnType::Number, {&v, &lo, &hi});
}

Out Translator::inList(const Expr& e, Ctx& ctx)
{
    const bool saved = ctx.inOrIn;
    ctx.inOrIn = true;
    if (e.args[0]->kind == Expr::Kind::Row)
        throw OracleError(920, "invalid relational operator");
    Out v = expr(*e.args[0], ctx);
    std::vector<Out> items;
    // One class is chosen for the value and the whole list together, so a single date or number
    // anywhere converts the rest. If x is a number, x IN (1, '2') becomes (x IN (1,
    // ora_as_number('2'))). A date beside a number ends in ORA-00932 from asDate.
    bool anyDate = cls(v.type) == Cls::Date, anyNumber = cls(v.type) == Cls::Number;
    for (std::size_t i = 1; i < e.args.size(); ++i) {
        items.push_back(expr(*e.args[i], ctx));
        anyDate = anyDate || cls(items.back().type) == Cls::Date;
        anyNumber = anyNumber || cls(items.back().type) == Cls::Number;
    }
    ctx.inOrIn = saved;
    const Cls kind = anyDate ? Cls::Date : anyNumber ? Cls::Number : Cls::Text;
    std::string list;
    for (const Out& it : items)
        list += (list.empty() ? "" : ", ") + convertToClass(it, kind);
    // The value joins the items only after the list text is built, so that its flags count in
    // combineAll without it appearing in its own list.
    items.push_back(v);
    return combineAll("(" + convertToClass(v, kind) + (e.negated ? " NOT IN (" : " IN (") + list
                          + "))",
                      ColumnType::Number, items);
}

Out Translator::inQuery(const Expr& e, Ctx& ctx)
{
    const bool saved = ctx.inOrIn;
    ctx.inOrIn = true;
    if (e.args[0]->kind == Expr::Kind::Row)
        throw OracleError(3001, "unimplemented feature: multi-column IN");
    Out v = expr(*e.args[0], ctx);
    if (ctx.refs)
        ctx.refs->hasSubquery = true;
    // The subquery receives the scope but not this context, so the IN flag does not reach the
    // conditions inside it.
    QueryOut sub = query(*e.sub, ctx.scope, false);
    ctx.inOrIn = saved;
    if (sub.cols.size() != 1)
        throw OracleError(913, "too many values");
    std::string vs = v.sql;
    std::string subSql = "(" + sub.sql + ")";
    const Cls a = cls(v.type), b = cls(sub.cols[0].type);
    // The side that is not yet a date or number is the one converted. A text value against a date
    // subquery is wrapped directly; a date value against a text subquery needs a SELECT around it
    // that converts c1 row by row. Text against an unknown type is left alone.
    if (a != b && !v.isNull) {
        if (a == Cls::Date || b == Cls::Date) {
            if (a == Cls::Number || b == Cls::Number)
                inconsistent(ColumnType::Date, ColumnType::Number);
            if (a != Cls::Date)
                vs = asDate(v);
            else
                subSql = "(SELECT ora_as_date(\"c1\") FROM " + subSql + ")";
        } else if (a == Cls::Number || b == Cls::Number) {
            if (a != Cls::Number)
                vs = asNumber(v);
            else
                subSql = "(SELECT ora_as_number(\"c1\") FROM " + subSql + ")";
        }
    }
    return combine("(" + vs + (e.negated ? " NOT IN " : " IN ") + subSql + ")", ColumnType::Number,
                   {&v});
}

Out Translator::like(const Expr& e, Ctx& ctx)
{
    std::vector<Out> parts = args(e, ctx);
    std::string sql = "ora_like(";
    for (std::size_t i = 0; i < parts.size(); ++i)
        sql += (i ? ", " : "") + asText(parts[i]);
    sql += ")";
    // NOT is put around the call, since ora_like is an ordinary function and has no negated form
    // here.
    if (e.negated)
        sql = "(NOT " + sql + ")";
    return combineAll(sql, ColumnType::Number, parts);
}

Out Translator::caseExpr(const Expr& e, Ctx& ctx)
{
    std::vector<Out> parts = args(e, ctx);
    const ColumnType resultType = caseResultType(e, parts);
    checkCaseResults(e, parts, resultType);
    // When no type could be inferred the results are written as they are. Otherwise a bind among
    // text results, for example, becomes ora_text(:b).
    auto result = [&](const Out& o) {
        return resultType == ColumnType::Unknown ? o.sql : convertTo(o, resultType);
    };
    std::string sql = "(CASE";
    const std::size_t pairsEnd = e.hasElse ? parts.size() - 1 : parts.size();
    for (std::size_t i = e.hasOperand ? 1 : 0; i < pairsEnd; i += 2) {
        // A CASE with an operand is rewritten as a list of conditions, so each WHEN gets its own
        // conversion: for a numeric x, CASE x WHEN '1' becomes CASE WHEN (x = ora_as_number('1')).
        // The operand's SQL is therefore repeated once per WHEN.
        const std::string when = e.hasOperand ? compare("=", parts[0], parts[i]).sql : parts[i].sql;
        sql += " WHEN " + when + " THEN " + result(parts[i + 1]);
    }
    if (e.hasElse)
        sql += " ELSE " + result(parts.back());
    return combineAll(sql + " END)", resultType, parts);
}

// ---------------------------------------------------------------- names

Out Translator::column(const Expr& e, Ctx& ctx, Scope& scope, int depth, const Source& source,
                       const Col& col, int sourceIndex)
{
    Out o;
    // The ROWID pseudo-column is written without quotes, unlike other column names.
    const bool rowid = col.sql == "rowid" && col.name == "ROWID";
    o.sql = quoteIdent(source.sqlAlias) + "."
            + (rowid ? std::string("rowid") : quoteIdent(col.sql));
    o.type = col.type;
    o.isColumn = true;
    // The checks run in a fixed order, so a (+) on an outer block's column reports ORA-01705 even
    // where (+) is not allowed at all.
    if (e.outerJoin) {
        if (depth > 0)
            throw OracleError(1705, "an outer join cannot be specified on a correlation column");
        if (!ctx.plusAllowed)
            throw OracleError(30563, "outer join operator (+) is not allowed here");
        if (ctx.inOrIn)
            throw OracleError(1719, "outer join operator (+) not allowed in operand of OR or IN");
    }
    if (depth > 0) {
        o.isLiteral = true; // a correlated value is constant within this block
        // Here scope is the enclosing block that owns the column, not the current one. If that
        // block is grouped, is past its grouping step and is not inside an aggregate, a column
        // missing from its GROUP BY is noted on the scope, because the flag on this Out belongs to
        // the inner block.
        if (scope.grouped && scope.afterGrouping && scope.aggregateDepth == 0
            && !scope.groupTexts.count(o.sql))
            scope.ungroupedCorrelation = true;
        return o;
    }
    // The index of the source is filed by whether the reference carried (+), which lets a join
    // condition be told from a plain filter. Correlated columns returned earlier and are not
    // recorded.
    if (ctx.refs)
        (e.outerJoin ? ctx.refs->plus : ctx.refs->plain).insert(sourceIndex);
    if (scope.grouped && !ctx.inAggregate && !scope.groupTexts.count(o.sql))
        o.ungrouped = true;
    return o;
}

Out Translator::name(const Expr& e, Ctx& ctx)
{
    const auto& parts = e.parts;
    const std::string& last = parts.back().text;
    auto sourceMatches = [&](const Source& s) {
        // An alias replaces the table's name: after FROM emp e, e.id matches and emp.id does not.
        // The form schema.table.column likewise needs a source without an alias.
        if (parts.size() == 2) {
            if (!s.alias.text.empty())
                return s.alias.text == parts[0].text;
            return s.isTable && s.table == parts[0].text;
        }
        if (parts.size() == 3)
            return s.alias.text.empty() && s.isTable && s.schema == parts[0].text
                   && s.table == parts[1].text;
        return true;
    };
    static const Col rowid{"ROWID", "rowid", ColumnType::Unknown};
    int depth = 0;
    // Scopes are searched from the innermost outwards, and the first one with a match wins, so an
    // inner column hides an outer one. depth counts the steps taken, and column() treats anything
    // above 0 as correlated.
    for (Scope* scope = ctx.scope; scope; scope = scope->parent, ++depth) {
        const Col* found = nullptr;
        int foundSource = -1;
        bool qualifierFound = false;
        // The loop goes on after a match, because a second source with the same column makes the
        // name ambiguous.
        for (std::size_t i = 0; i < scope->sources.size(); ++i) {
            const Source& s = scope->sources[i];
            if (parts.size() > 1 && !sourceMatches(s))
                continue;
            qualifierFound = true;
            const Col* match = nullptr;
            for (const Col& c : s.cols) {
                if (c.name != last)
                    continue;
                if (match)
                    throw OracleError(918, "column ambiguously defined");
                match = &c;
            }
            // A real column called ROWID takes precedence. The pseudo-column is matched here only
            // for a qualified name; unqualifiedName handles the bare one.
            if (!match && parts.size() > 1 && last == "ROWID" && !parts.back().quoted && s.isTable)
                match = &rowid;
            if (!match)
                continue;
            if (found)
                throw OracleError(918, "column ambiguously defined");
            found = match;
            foundSource = int(i);
        }
        if (found)
            return column(e, ctx, *scope, depth, scope->sources[std::size_t(foundSource)], *found,
                          foundSource);
        // A qualifier that names a source of this block settles the search: a missing column is an
        // error, even if an outer block has a source of that name with the column.
        if (qualifierFound && parts.size() > 1)
            invalidIdentifier(parts);
    }
    // (+) applies to columns, so a name that no source has cannot go on to the pseudo-columns and
    // routines.
    if (e.outerJoin)
        invalidIdentifier(parts);
    return unqualifiedName(e, ctx);
}

// A name no source has: a pseudo-column, or a routine named without parentheses.
Out Translator::unqualifiedName(const Expr& e, Ctx& ctx)
{
    const auto& parts = e.parts;
    const std::string& last = parts.back().text;
    // Source columns were tried first, so a table column called LEVEL or USER still works. Quoting
    // the name skips the pseudo-columns.
    if (parts.size() == 1 && !parts[0].quoted) {
        if (last == "SYSDATE" || last == "CURRENT_DATE" || last == "SYSTIMESTAMP"
            || last == "CURRENT_TIMESTAMP" || last == "LOCALTIMESTAMP")
            return literal("ora_sysdate()", ColumnType::Date);
        if (last == "USER")
            return literal("ora_user()", ColumnType::Text);
        if (last == "ROWID") {
            // A bare ROWID is clear only with exactly one source, and that source must be a table,
            // since a subquery has no rowid of its own.
            if (!ctx.scope || ctx.scope->sources.size() != 1 || !ctx.scope->sources[0].isTable)
                invalidIdentifier(parts);
            Out o;
            o.sql = quoteIdent(ctx.scope->sources[0].sqlAlias) + ".rowid";
            o.isColumn = true;
            return o;
        }
        if (last == "ROWNUM" || last == "LEVEL")
            throw OracleError(3001, "unimplemented feature: " + last);
    }
    const std::string full = joinParts(parts);
    // This is the call path with an empty argument list, so a routine f named without parentheses
    // gives the same SQL as f().
    if (quotedPartsFold(parts) && m_catalog.hasFunction(full))
        return routine(full, {});
    invalidIdentifier(parts);
}

} // namespace orbex::server::sql::detail
