// Query blocks and compounds: FROM sources, star expansion, GROUP BY, HAVING, ORDER BY.
// The (+) joins of WHERE are planned by OuterJoinPlanner.
#include <algorithm>
#include <cstdlib>

#include "server/sql/Ascii.h"
#include "server/sql/OracleError.h"
#include "server/sql/TranslatorImpl.h"

namespace orbex::server::sql::detail {

// The comparison is exact, so the name has to arrive in upper case. Only these five names make
// hasAggregate, and through it groupedBlock, treat a block as grouped.
bool isAggregateName(const std::string& n)
{
    return n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX";
}

// Walks the expression tree through args. A null pointer answers false, so callers can pass a
// select item that carries no expression. A quoted or qualified name is never taken for an
// aggregate.
bool hasAggregate(const Expr* e)
{
    if (!e)
        return false;
    if (e->kind == Expr::Kind::Call && !e->over && e->parts.size() == 1 && !e->parts[0].quoted
        && isAggregateName(e->parts[0].text))
        return true;
    // The arguments of a windowed call are searched too: SUM(x) OVER () is no aggregate by itself,
    // but SUM(COUNT(*)) OVER () still makes the block grouped through its inner COUNT.
    for (const auto& a : e->args)
        if (hasAggregate(a.get()))
            return true;
    return false;
}

// Spells out the place of nulls every time, because SQLite sorts nulls as the smallest values
// while Oracle treats them as the largest. A plain DESC gives " DESC NULLS FIRST" and a plain
// ascending item gives " NULLS LAST".
std::string orderDirection(const OrderItem& item)
{
    const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.descending);
    return std::string(item.descending ? " DESC" : "")
           + (nullsFirst ? " NULLS FIRST" : " NULLS LAST");
}

namespace {

[[noreturn]] void notASelectListNumber()
{
    throw OracleError(1785, "ORDER BY item must be the number of a SELECT-list item");
}

// The "c1", "c2", ... names a block's columns carry inside the statement.
std::string columnName(std::size_t index)
{
    // The index counts from 0 and the name from 1, so the first column is "c1".
    return "c" + std::to_string(index + 1);
}

// ORDER BY of a compound query: a select-list position or an output column's name.
int compoundOrderPosition(const Expr& e, const std::vector<Col>& cols)
{
    if (e.kind == Expr::Kind::Number) {
        const int position = std::atoi(e.text.c_str());
        // atoi alone would read "1.5" as 1, so any character that is not a digit is refused as
        // well as a position outside 1 to cols.size().
        if (e.text.find_first_not_of("0123456789") != std::string::npos || position < 1
            || std::size_t(position) > cols.size())
            notASelectListNumber();
        return position;
    }
    if (e.kind != Expr::Kind::Name || e.parts.size() != 1)
        notASelectListNumber();
    // The names searched are those of the left query, since compound copies its columns from
    // there.
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name == e.parts[0].text)
            return int(i + 1);
    invalidIdentifier(e.parts);
}

// An ORDER BY item that names a select-list position or output alias: the position;
// empty for an expression.
std::string selectListTerm(const Expr& e, const std::vector<Col>& outputs)
{
    if (e.kind == Expr::Kind::Number) {
        const bool whole = e.text.find_first_not_of("0123456789") == std::string::npos;
        // Nine digits still fit a 32-bit long. A longer or fractional number becomes 0 and fails
        // the range check below.
        const long position = whole && e.text.size() < 10 ? std::atol(e.text.c_str()) : 0;
        if (position < 1 || std::size_t(position) > outputs.size())
            notASelectListNumber();
        return std::to_string(position);
    }
    // Anything but a plain one-part name is left to the caller, which translates it as an
    // expression.
    if (e.kind != Expr::Kind::Name || e.parts.size() != 1 || e.outerJoin)
        return {};
    // Holds a position counted from 1, so 0 can mean that nothing matched yet.
    int found = 0;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].name != e.parts[0].text)
            continue;
        // Two outputs with the same name are an error only once ORDER BY uses that name: SELECT a,
        // b AS a is accepted, and adding ORDER BY a raises ORA-00960.
        if (found)
            throw OracleError(960, "ambiguous column naming in select list");
        found = int(i + 1);
    }
    return found ? std::to_string(found) : std::string();
}

// Whether a star's qualifier ("t.*", "schema.t.*") names the source.
bool starMatches(const std::vector<NamePart>& qualifier, const Source& s)
{
    if (qualifier.empty())
        return true;
    // An alias hides the table's own name: with FROM emp e, "e.*" matches and "emp.*" does not.
    if (!s.alias.text.empty())
        return qualifier.size() == 1 && qualifier[0].text == s.alias.text;
    // An inline view without an alias has no name to qualify with, so only a bare star reaches it.
    if (!s.isTable)
        return false;
    return (qualifier.size() == 1 && qualifier[0].text == s.table)
           || (qualifier.size() == 2 && qualifier[0].text == s.schema
               && qualifier[1].text == s.table);
}

// Oracle names an unaliased expression after its text, blanks left out, 30 characters.
std::string outputName(const SelectItem& item)
{
    if (!item.alias.text.empty())
        return item.alias.text;
    if (item.expr->kind == Expr::Kind::Name)
        return item.expr->parts.back().text;
    std::string name;
    // The whole source text is put in upper case, so "sal * 12 + 1" becomes "SAL*12+1". The cut to
    // 30 characters comes after the blanks are gone, and an alias or plain column name has already
    // returned above.
    for (char c : asciiUpper(item.source))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            name += c;
    if (name.size() > 30)
        name.resize(30);
    return name;
}

// The WHERE condition split at its top-level ANDs, in written order.
std::vector<const Expr*> conjuncts(const Expr* where)
{
    std::vector<const Expr*> out;
    std::vector<const Expr*> stack;
    if (where)
        stack.push_back(where);
    while (!stack.empty()) {
        const Expr* e = stack.back();
        stack.pop_back();
        if (e->kind == Expr::Kind::And) {
            // The right side is pushed first so that the left one is popped first: (a AND b) AND c
            // comes out as a, b, c. An OR is not split and stays one condition.
            stack.push_back(e->args[1].get());
            stack.push_back(e->args[0].get());
        } else {
            out.push_back(e);
        }
    }
    return out;
}

// Looks at the syntax tree only, because the answer is needed before any item is translated. An
// aggregate that appears only in ORDER BY is enough to make the block grouped.
bool groupedBlock(const QueryBlock& b, const std::vector<OrderItem>* orderItems)
{
    if (!b.groupBy.empty() || b.having != nullptr)
        return true;
    for (const SelectItem& it : b.items)
        if (hasAggregate(it.expr.get()))
            return true;
    if (orderItems)
        for (const OrderItem& it : *orderItems)
            if (hasAggregate(it.expr.get()))
                return true;
    return false;
}

// The select list with its output names: inside the statement "c1", "c2", ...; at the top
// Oracle's names, kept apart where SQLite (which compares names without case) would not.
std::string selectClause(const QueryBlock& b, bool top, std::vector<Col>& outputs,
                         const std::vector<std::string>& outputSql)
{
    std::string sql = b.distinct ? "SELECT DISTINCT " : "SELECT ";
    std::set<std::string> seen;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        std::string alias = columnName(i);
        if (top) {
            alias = outputs[i].name;
            // A repeated name gets its position added: two columns named A become "A" and "A#2".
            // Only the SQL alias changes; outputs[i].name keeps the Oracle name.
            if (!seen.insert(asciiLower(alias)).second)
                alias += "#" + std::to_string(i + 1);
            // Records the suffixed name as well, so a later column really called "A#2" is seen as
            // a repeat. For a name without a suffix this insert changes nothing.
            seen.insert(asciiLower(alias));
        }
        sql += (i ? ", " : "") + outputSql[i] + " AS " + quoteIdent(alias);
        outputs[i].sql = columnName(i);
    }
    return sql;
}

} // namespace

Source Translator::tableSource(const std::vector<NamePart>& parts, const NamePart& alias)
{
    std::string oracleName;
    for (std::size_t i = 0; i < parts.size(); ++i)
        oracleName += (i ? "." : "") + parts[i].text;
    // The catalog is asked with the dotted name in lower case, for example "hr.emp" for HR.EMP.
    const std::string key = asciiLower(oracleName);
    // A quoted name reaches the catalog only when it is what the unquoted one would be.
    if (!quotedPartsFold(parts) || !m_catalog.hasTable(key))
        throw OracleError(942, "table or view does not exist");
    Source s;
    s.isTable = true;
    s.alias = alias;
    s.table = asciiUpper(parts.back().text);
    s.schema = parts.size() > 1 ? asciiUpper(parts[0].text) : std::string();
    s.sqlAlias = newAlias(alias.text.empty() ? parts.back().text : alias.text);
    s.sqlFrom = quoteIdent(m_catalog.storageName(key)) + " AS " + quoteIdent(s.sqlAlias);
    // Each column keeps two names: the upper-case one that Oracle text is matched against, and the
    // catalog's own spelling, which goes into the SQL.
    for (const auto& [col, type] : m_catalog.columns(key))
        s.cols.push_back({asciiUpper(col), col, type});
    return s;
}

QueryOut Translator::query(const Query& q, Scope* parent, bool top)
{
    // A single block gets the ORDER BY handed down, since its items may be expressions over the
    // block's sources and can even make it grouped. A compound sorts its combined result instead.
    if (q.block)
        return block(*q.block, parent, top, q.orderBy.empty() ? nullptr : &q.orderBy);
    return compound(q, parent, top);
}

QueryOut Translator::compound(const Query& q, Scope* parent, bool top)
{
    // Both sides are translated with top false, so each one names its columns "c1", "c2", ... and
    // the same column list can select from either.
    QueryOut left = query(*q.left, parent, false);
    QueryOut right = query(*q.right, parent, false);
    if (left.cols.size() != right.cols.size())
        throw OracleError(1789, "query block has incorrect number of result columns");
    for (std::size_t i = 0; i < left.cols.size(); ++i) {
        const Cls a = cls(left.cols[i].type), b = cls(right.cols[i].type);
        // Types are compared by class, and an unknown class fits any other.
        if (a != b && a != Cls::Unknown && b != Cls::Unknown)
            throw OracleError(1790,
                              "expression must have same datatype as corresponding expression");
        // Takes the known type from the right side, so that an enclosing compound checks its next
        // operand against a real type and not against an unknown one.
        if (a == Cls::Unknown)
            left.cols[i].type = right.cols[i].type;
    }
    const std::string op = q.setOp == "MINUS" ? "EXCEPT" : q.setOp;
    QueryOut out;
    out.cols = left.cols;
    // Each side is wrapped so that its own ORDER BY and aliases stay inside it.
    std::string cols;
    for (std::size_t i = 0; i < out.cols.size(); ++i)
        cols += (i ? ", " : "") + quoteIdent(columnName(i));
    out.sql = "SELECT " + cols + " FROM (" + left.sql + ") " + op + " SELECT " + cols + " FROM ("
              + right.sql + ")";
    for (std::size_t i = 0; i < out.cols.size(); ++i)
        out.cols[i].sql = columnName(i);
    std::string order;
    for (const OrderItem& item : q.orderBy)
        order += std::string(order.empty() ? " ORDER BY " : ", ")
                 + std::to_string(compoundOrderPosition(*item.expr, out.cols))
                 + orderDirection(item);
    // The sort terms are positions, so they hold for the wrapped result whatever its columns are
    // called.
    if (!order.empty())
        out.sql = "SELECT * FROM (" + out.sql + ")" + order;
    if (top) {
        // Name the result columns as Oracle does.
        std::string named;
        for (std::size_t i = 0; i < out.cols.size(); ++i)
            named += (i ? ", " : "") + quoteIdent(columnName(i)) + " AS "
                     + quoteIdent(out.cols[i].name);
        out.sql = "SELECT " + named + " FROM (" + out.sql + ")";
    }
    return out;
}

void Translator::addSources(const QueryBlock& b, Scope& scope, Scope* parent)
{
    for (const FromItem& item : b.from) {
        if (!item.sub) {
            scope.sources.push_back(tableSource(item.table, item.alias));
            continue;
        }
        // The inline view gets the outer parent and not this block's scope, so it cannot see its
        // neighbours in the same FROM list.
        QueryOut sub = query(*item.sub, parent, false);
        Source s;
        s.alias = item.alias;
        s.sqlAlias = newAlias(item.alias.text.empty() ? std::string("v") : item.alias.text);
        s.sqlFrom = "(" + sub.sql + ") AS " + quoteIdent(s.sqlAlias);
        // The view was built with top false, so the sql names of these columns are the "cN"
        // aliases its SELECT really gives out.
        s.cols = sub.cols;
        scope.sources.push_back(std::move(s));
    }
}

// Besides building the clause, this fills scope.groupTexts with the SQL of each key. Later checks
// compare that text, so it has to run before the select list is expanded.
std::string Translator::groupBy(const QueryBlock& b, Scope& scope)
{
    std::string sql;
    for (const ExprPtr& g : b.groupBy) {
        Ctx ctx;
        ctx.scope = &scope;
        Out o = expr(*g, ctx);
        scope.groupTexts.insert(o.sql);
        // A constant groups nothing, but SQLite would read an integer as a column position.
        sql += (sql.empty() ? " GROUP BY " : ", ") + (o.isLiteral ? "ora_text(NULL)" : o.sql);
    }
    return sql;
}

// Appends one entry to outputs and one to outputSql for each column, in FROM order and then column
// order. The two vectors must stay parallel, because selectClause and orderBy pair them by index.
void Translator::expandStar(const SelectItem& item, const Scope& scope, std::vector<Col>& outputs,
                            std::vector<std::string>& outputSql)
{
    bool found = false;
    for (const Source& s : scope.sources) {
        if (!starMatches(item.starQualifier, s))
            continue;
        found = true;
        if (!s.isTable) {
            // An inline view whose columns share a name cannot be expanded.
            std::set<std::string> names;
            for (const Col& c : s.cols)
                if (!names.insert(c.name).second)
                    throw OracleError(918, "column ambiguously defined");
        }
        for (const Col& c : s.cols) {
            const std::string ref = quoteIdent(s.sqlAlias) + "." + quoteIdent(c.sql);
            // In a grouped block every column the star yields must itself be a grouping key:
            // SELECT * FROM t GROUP BY a fails if t also has a column b. The reference must be
            // spelled exactly as the translated key for the lookup to succeed.
            if (scope.grouped && !scope.groupTexts.count(ref))
                throw OracleError(979, "not a GROUP BY expression");
            // The SQL name stays empty here; selectClause fills it in once the column's final
            // index is known.
            outputs.push_back({c.name, "", c.type});
            outputSql.push_back(ref);
        }
    }
    if (!found)
        invalidIdentifier(item.starQualifier);
}

void Translator::selectList(const QueryBlock& b, Scope& scope, std::vector<Col>& outputs,
                            std::vector<std::string>& outputSql)
{
    // Oracle accepts a bare star only as the sole item. "SELECT *, a" is refused with ORA-00923,
    // while "SELECT t.*, a" passes.
    const bool lonelyStar = b.items.size() == 1 && b.items[0].star
                            && b.items[0].starQualifier.empty();
    for (const SelectItem& item : b.items) {
        if (item.star) {
            if (item.starQualifier.empty() && !lonelyStar)
                throw OracleError(923, "FROM keyword not found where expected");
            expandStar(item, scope, outputs, outputSql);
            continue;
        }
        Ctx ctx;
        ctx.scope = &scope;
        ctx.aggregatesAllowed = true;
        ctx.windowAllowed = true;
        Out o = expr(*item.expr, ctx);
        // Without GROUP BY the block is grouped by an aggregate or HAVING, which Oracle reports as
        // ORA-00937; with GROUP BY the same mistake is ORA-00979.
        if (o.ungrouped || scope.ungroupedCorrelation)
            throw OracleError(b.groupBy.empty() ? 937 : 979,
                              b.groupBy.empty() ? "not a single-group group function"
                                                : "not a GROUP BY expression");
        outputs.push_back({outputName(item), "", o.type});
        outputSql.push_back(o.sql);
    }
    // A block grouped only by its HAVING (or ORDER BY) aggregates is one group, as in Oracle;
    // SQLite needs an aggregate in the select list to see it so. count(*) is never negative.
    if (scope.grouped && b.groupBy.empty() && !outputSql.empty()
        && std::none_of(b.items.begin(), b.items.end(),
                        [](const SelectItem& it) { return hasAggregate(it.expr.get()); }))
        outputSql[0] = "CASE WHEN count(*) >= 0 THEN " + outputSql[0] + " END";
}

// " FROM ... WHERE ...": plain conditions, and the (+) conditions that build the outer joins.
std::string Translator::fromAndWhere(const QueryBlock& b, Scope& scope)
{
    std::vector<std::string> froms;
    for (const Source& s : scope.sources)
        froms.push_back(s.sqlFrom);
    OuterJoinPlanner planner(std::move(froms));
    for (const Expr* c : conjuncts(b.where.get())) {
        // Each condition gets its own JoinRefs, so the planner receives the references of one
        // condition at a time.
        JoinRefs refs;
        Ctx ctx;
        ctx.scope = &scope;
        ctx.refs = &refs;
        ctx.plusAllowed = true;
        Out o = expr(*c, ctx);
        planner.add(o.sql, refs);
    }
    // The plan is asked for only after every condition has been added, since the (+) conditions
    // together decide the shape of FROM. Whatever is returned in plan.where is joined with AND.
    const OuterJoinPlanner::Plan plan = planner.plan();
    std::string sql = " FROM " + plan.from;
    for (std::size_t i = 0; i < plan.where.size(); ++i)
        sql += (i ? " AND " : " WHERE ") + plan.where[i];
    return sql;
}

std::string Translator::having(const QueryBlock& b, Scope& scope)
{
    if (!b.having)
        return {};
    // Aggregates are enabled here, but windowAllowed is not set as it is for the select list and
    // ORDER BY.
    Ctx ctx;
    ctx.scope = &scope;
    ctx.aggregatesAllowed = true;
    Out o = expr(*b.having, ctx);
    if (o.ungrouped || scope.ungroupedCorrelation)
        throw OracleError(979, "not a GROUP BY expression");
    return " HAVING " + o.sql;
}

// The order of steps matters more than the order of clauses in the SQL. Sources come first so that
// names can be resolved, then the grouped flag and the grouping keys, which the select list is
// checked against. WHERE is translated after the select list but written before GROUP BY.
QueryOut Translator::block(const QueryBlock& b, Scope* parent, bool top,
                           const std::vector<OrderItem>* orderItems)
{
    Scope scope;
    scope.parent = parent;
    addSources(b, scope, parent);
    scope.grouped = groupedBlock(b, orderItems);
    const std::string groupSql = groupBy(b, scope);

    std::vector<Col> outputs;
    std::vector<std::string> outputSql;
    scope.afterGrouping = true;
    selectList(b, scope, outputs, outputSql);
    // WHERE works on rows before they are grouped, so the flag is lowered for it and raised again
    // for HAVING and ORDER BY.
    scope.afterGrouping = false;
    const std::string fromWhereSql = fromAndWhere(b, scope);
    scope.afterGrouping = true;
    const std::string havingSql = having(b, scope);

    QueryOut out;
    out.sql = selectClause(b, top, outputs, outputSql) + fromWhereSql + groupSql + havingSql;
    if (orderItems)
        out.sql += orderBy(*orderItems, outputs, outputSql, &scope, b.distinct);
    // The columns are moved out last, because orderBy still reads them.
    out.cols = std::move(outputs);
    return out;
}

std::string Translator::orderBy(const std::vector<OrderItem>& items,
                                const std::vector<Col>& outputs,
                                const std::vector<std::string>& outputSql, Scope* scope,
                                bool distinct)
{
    std::string sql;
    for (const OrderItem& item : items) {
        const Expr& e = *item.expr;
        // Output names are tried before source columns, so with SELECT -sal AS sal, ORDER BY sal
        // sorts by the negated value.
        std::string term = selectListTerm(e, outputs);
        if (term.empty()) {
            Ctx ctx;
            ctx.scope = scope;
            ctx.aggregatesAllowed = true;
            ctx.windowAllowed = true;
            Out o = expr(e, ctx);
            if (o.ungrouped || (scope && scope->ungroupedCorrelation))
                throw OracleError(979, "not a GROUP BY expression");
            // An expression whose SQL equals that of a selected column is sorted by its position.
            // Under DISTINCT this match is required, except for a constant, which is dropped.
            auto it = std::find(outputSql.begin(), outputSql.end(), o.sql);
            if (it != outputSql.end())
                term = std::to_string(it - outputSql.begin() + 1);
            else if (distinct && !o.isLiteral)
                throw OracleError(1791, "not a SELECTed expression");
            else if (o.isLiteral)
                continue; // a constant orders nothing (and SQLite would read it as a position)
            else
                term = o.sql;
        }
        // Testing for empty text rather than the first item keeps the prefix right when leading
        // constants were skipped. If every item was a constant, the result is empty and no ORDER
        // BY is written.
        sql += (sql.empty() ? " ORDER BY " : ", ") + term + orderDirection(item);
    }
    return sql;
}

} // namespace orbex::server::sql::detail
