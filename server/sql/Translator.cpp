#include "server/sql/Translator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "server/sql/OracleError.h"
#include "server/sql/Lexer.h"
#include "server/sql/Parser.h"

namespace orbex::server::sql {

std::string routineSqlName(const std::string& routineName)
{
    std::string out;
    for (char c : asciiLower(routineName)) {
        if (c == '.')
            out += "__";
        else
            out += c;
    }
    return out;
}

namespace {

std::string quoteIdent(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += "\"\"";
        else
            out += c;
    }
    out += '"';
    return out;
}

std::string quoteText(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "''";
        else if (c == 0)
            continue;
        else
            out += c;
    }
    out += '\'';
    return out;
}

// Oracle's way of printing a name in ORA-00904: "A"."B".
std::string displayName(const std::vector<NamePart>& parts)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '.';
        out += '"' + parts[i].text + '"';
    }
    return out;
}

[[noreturn]] void invalidIdentifier(const std::vector<NamePart>& parts)
{
    throw OracleError(904, displayName(parts) + ": invalid identifier");
}

enum class Cls { Date, Number, Text, Unknown, Blob };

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

[[noreturn]] void inconsistent(ColumnType expected, ColumnType got)
{
    throw OracleError(932, std::string("inconsistent datatypes: expected ") + typeWord(expected)
                               + " got " + typeWord(got));
}

struct Col
{
    std::string name;  // as Oracle names it
    std::string sql;   // SQLite column name
    ColumnType type = ColumnType::Unknown;
};

struct Source
{
    NamePart alias;            // empty when none
    std::string table;         // Oracle table name (upper), tables only
    std::string schema;        // Oracle schema (upper), tables only
    bool isTable = false;
    std::string sqlAlias;
    std::string sqlFrom;       // what stands in FROM
    std::vector<Col> cols;
};

struct Scope
{
    std::vector<Source> sources;
    Scope* parent = nullptr;
    bool grouped = false;
    std::set<std::string> groupTexts;
    // While the select list, HAVING or ORDER BY of a grouped block is translated, a subquery
    // may refer to the block's columns only through its groups or inside its aggregates.
    bool afterGrouping = false;
    int aggregateDepth = 0;
    bool ungroupedCorrelation = false;
};

// What a WHERE conjunct refers to in its own query block (for (+) joins).
struct Refs
{
    std::set<int> plain;
    std::set<int> plus;
    bool hasSubquery = false;
};

struct Ctx
{
    Scope* scope = nullptr;
    Refs* refs = nullptr;
    bool plusAllowed = false;
    bool inOrIn = false;
    bool aggregatesAllowed = false;
    bool windowAllowed = false;
    bool inAggregate = false;
};

struct Out
{
    std::string sql;
    ColumnType type = ColumnType::Unknown;
    bool isNull = false;       // the NULL literal (or '')
    bool isLiteral = false;    // a literal or a bind: no column of any row
    bool ungrouped = false;    // refers to a column that is not grouped, outside aggregates
    bool isColumn = false;     // a plain column reference
};

struct QueryOut
{
    std::string sql;
    std::vector<Col> cols;
};

bool isAggregateName(const std::string& n)
{
    return n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX";
}

// Aggregates of this query block (not of its subqueries).
bool hasAggregate(const Expr* e)
{
    if (!e)
        return false;
    if (e->kind == Expr::Kind::Call && !e->over && e->parts.size() == 1 && !e->parts[0].quoted
        && isAggregateName(e->parts[0].text))
        return true;
    for (const auto& a : e->args)
        if (hasAggregate(a.get()))
            return true;
    return false;
}

class Translator
{
public:
    Translator(const Catalog& catalog) : m_catalog(catalog) {}

    Translation run(const Statement& st);

private:
    // Binds of the statement (or block step) being translated.
    std::vector<std::string> m_binds;
    int m_aliasCounter = 0;
    const Catalog& m_catalog;

    std::string bindRef(const std::string& name)
    {
        auto it = std::find(m_binds.begin(), m_binds.end(), name);
        std::size_t index = std::size_t(it - m_binds.begin());
        if (it == m_binds.end())
            m_binds.push_back(name);
        return "?" + std::to_string(index + 1);
    }

    std::string newAlias(const std::string& hint)
    {
        std::string base;
        for (char c : asciiLower(hint))
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
                base += c;
        if (base.empty() || base.size() > 20)
            base = "s";
        return base + "_" + std::to_string(++m_aliasCounter);
    }

    Source tableSource(const std::vector<NamePart>& parts, const NamePart& alias);
    QueryOut query(const Query& q, Scope* parent, bool top);
    QueryOut block(const QueryBlock& b, Scope* parent, bool top, const std::vector<OrderItem>* orderBy);
    std::string orderBy(const std::vector<OrderItem>& items, const std::vector<Col>& outputs,
                        const std::vector<std::string>& outputSql, Scope* scope, bool distinct);
    std::string dmlStatement(const Dml& d);

    Out expr(const Expr& e, Ctx& ctx);
    Out exprNode(const Expr& e, Ctx& ctx);
    Out name(const Expr& e, Ctx& ctx);
    Out call(const Expr& e, Ctx& ctx);
    Out builtin(const Expr& e, const std::string& fn, std::vector<Out>& args, Ctx& ctx);
    Out compare(const std::string& op, const Out& l, const Out& r, int pos);
    Out subquery(const Query& q, Ctx& ctx, bool scalar);
    std::vector<Out> args(const Expr& e, Ctx& ctx);
    Out routine(const std::string& name, const std::vector<Out>& args);
};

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
    Out o;
    o.sql = std::move(sql);
    o.type = type;
    o.isLiteral = true;
    for (const Out* p : parts) {
        o.ungrouped = o.ungrouped || p->ungrouped;
        o.isLiteral = o.isLiteral && p->isLiteral;
    }
    return o;
}

Out combineAll(std::string sql, ColumnType type, const std::vector<Out>& parts)
{
    Out o;
    o.sql = std::move(sql);
    o.type = type;
    o.isLiteral = true;
    for (const Out& p : parts) {
        o.ungrouped = o.ungrouped || p.ungrouped;
        o.isLiteral = o.isLiteral && p.isLiteral;
    }
    return o;
}

// The value as text, as Oracle converts it implicitly (dates under the session's format).
std::string asText(const Out& o)
{
    if (cls(o.type) == Cls::Date)
        return "ora_date_text(" + o.sql + ")";
    return o.sql;
}

std::string asNumber(const Out& o)
{
    if (o.isNull)
        return "NULL";
    switch (cls(o.type)) {
    case Cls::Number: return o.sql;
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

// Converts a value to a target type the way Oracle does on assignment or in DECODE/NVL.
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
        if (cls(o.type) == Cls::Number || cls(o.type) == Cls::Unknown)
            return "ora_text(" + o.sql + ")";
        return o.sql;
    default: return o.sql;
    }
}

Source Translator::tableSource(const std::vector<NamePart>& parts, const NamePart& alias)
{
    std::string oracleName;
    bool valid = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            oracleName += '.';
        // A quoted name reaches the catalog only when it is what the unquoted one would be.
        if (parts[i].quoted && parts[i].text != asciiUpper(parts[i].text))
            valid = false;
        oracleName += parts[i].text;
    }
    const std::string key = asciiLower(oracleName);
    if (!valid || !m_catalog.hasTable(key))
        throw OracleError(942, "table or view does not exist");
    Source s;
    s.isTable = true;
    s.alias = alias;
    s.table = asciiUpper(parts.back().text);
    s.schema = parts.size() > 1 ? asciiUpper(parts[0].text) : std::string();
    s.sqlAlias = newAlias(alias.text.empty() ? parts.back().text : alias.text);
    s.sqlFrom = quoteIdent(m_catalog.storageName(key)) + " AS " + quoteIdent(s.sqlAlias);
    for (const auto& [col, type] : m_catalog.columns(key))
        s.cols.push_back({asciiUpper(col), col, type});
    return s;
}

// ---------------------------------------------------------------- queries

QueryOut Translator::query(const Query& q, Scope* parent, bool top)
{
    if (q.block)
        return block(*q.block, parent, top, q.orderBy.empty() ? nullptr : &q.orderBy);
    QueryOut left = query(*q.left, parent, false);
    QueryOut right = query(*q.right, parent, false);
    if (left.cols.size() != right.cols.size())
        throw OracleError(1789, "query block has incorrect number of result columns");
    for (std::size_t i = 0; i < left.cols.size(); ++i) {
        const Cls a = cls(left.cols[i].type), b = cls(right.cols[i].type);
        if (a != b && a != Cls::Unknown && b != Cls::Unknown)
            throw OracleError(1790, "expression must have same datatype as corresponding expression");
        if (a == Cls::Unknown)
            left.cols[i].type = right.cols[i].type;
    }
    const std::string op = q.setOp == "MINUS" ? "EXCEPT" : q.setOp;
    QueryOut out;
    out.cols = left.cols;
    // Each side is wrapped so that its own ORDER BY and aliases stay inside it.
    std::string cols;
    for (std::size_t i = 0; i < out.cols.size(); ++i)
        cols += (i ? ", " : "") + quoteIdent("c" + std::to_string(i + 1));
    out.sql = "SELECT " + cols + " FROM (" + left.sql + ") " + op + " SELECT " + cols + " FROM ("
              + right.sql + ")";
    for (std::size_t i = 0; i < out.cols.size(); ++i)
        out.cols[i].sql = "c" + std::to_string(i + 1);
    if (!q.orderBy.empty()) {
        std::string order;
        for (const OrderItem& item : q.orderBy) {
            int position = 0;
            const Expr& e = *item.expr;
            if (e.kind == Expr::Kind::Number) {
                position = std::atoi(e.text.c_str());
                if (e.text.find_first_not_of("0123456789") != std::string::npos || position < 1
                    || std::size_t(position) > out.cols.size())
                    throw OracleError(1785, "ORDER BY item must be the number of a SELECT-list item");
            } else if (e.kind == Expr::Kind::Name && e.parts.size() == 1) {
                for (std::size_t i = 0; i < out.cols.size(); ++i) {
                    if (out.cols[i].name == e.parts[0].text) {
                        position = int(i + 1);
                        break;
                    }
                }
                if (!position)
                    invalidIdentifier(e.parts);
            } else {
                throw OracleError(1785, "ORDER BY item must be the number of a SELECT-list item");
            }
            order += std::string(order.empty() ? " ORDER BY " : ", ") + std::to_string(position)
                     + (item.descending ? " DESC" : "")
                     + ((item.nulls == 1 || (item.nulls == 0 && item.descending)) ? " NULLS FIRST"
                                                                                  : " NULLS LAST");
        }
        out.sql = "SELECT * FROM (" + out.sql + ")" + order;
    }
    if (top) {
        // Name the result columns as Oracle does.
        std::string cols2;
        for (std::size_t i = 0; i < out.cols.size(); ++i)
            cols2 += (i ? ", " : "") + quoteIdent("c" + std::to_string(i + 1)) + " AS "
                     + quoteIdent(out.cols[i].name);
        out.sql = "SELECT " + cols2 + " FROM (" + out.sql + ")";
    }
    return out;
}

QueryOut Translator::block(const QueryBlock& b, Scope* parent, bool top,
                           const std::vector<OrderItem>* orderItemsPtr)
{
    Scope scope;
    scope.parent = parent;
    for (const FromItem& item : b.from) {
        if (item.sub) {
            QueryOut sub = query(*item.sub, parent, false);
            Source s;
            s.alias = item.alias;
            s.sqlAlias = newAlias(item.alias.text.empty() ? std::string("v") : item.alias.text);
            s.sqlFrom = "(" + sub.sql + ") AS " + quoteIdent(s.sqlAlias);
            s.cols = sub.cols;
            scope.sources.push_back(std::move(s));
        } else {
            scope.sources.push_back(tableSource(item.table, item.alias));
        }
    }

    scope.grouped = !b.groupBy.empty() || b.having != nullptr;
    if (!scope.grouped) {
        for (const SelectItem& it : b.items)
            if (hasAggregate(it.expr.get()))
                scope.grouped = true;
        if (orderItemsPtr)
            for (const OrderItem& it : *orderItemsPtr)
                if (hasAggregate(it.expr.get()))
                    scope.grouped = true;
    }

    std::string groupSql;
    for (const ExprPtr& g : b.groupBy) {
        Ctx ctx;
        ctx.scope = &scope;
        Out o = expr(*g, ctx);
        scope.groupTexts.insert(o.sql);
        // A constant groups nothing, but SQLite would read an integer as a column position.
        groupSql += (groupSql.empty() ? " GROUP BY " : ", ") + (o.isLiteral ? "ora_text(NULL)" : o.sql);
    }

    // Select list.
    std::vector<Col> outputs;
    std::vector<std::string> outputSql;
    const bool lonelyStar = b.items.size() == 1 && b.items[0].star && b.items[0].starQualifier.empty();
    scope.afterGrouping = true;
    for (const SelectItem& item : b.items) {
        if (item.star) {
            if (item.starQualifier.empty() && !lonelyStar)
                throw OracleError(923, "FROM keyword not found where expected");
            bool found = false;
            for (const Source& s : scope.sources) {
                if (!item.starQualifier.empty()) {
                    const auto& qp = item.starQualifier;
                    bool match = false;
                    if (!s.alias.text.empty())
                        match = qp.size() == 1 && qp[0].text == s.alias.text;
                    else if (s.isTable)
                        match = (qp.size() == 1 && qp[0].text == s.table)
                                || (qp.size() == 2 && qp[0].text == s.schema && qp[1].text == s.table);
                    if (!match)
                        continue;
                }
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
                    if (scope.grouped && !scope.groupTexts.count(ref))
                        throw OracleError(979, "not a GROUP BY expression");
                    outputs.push_back({c.name, "", c.type});
                    outputSql.push_back(ref);
                }
            }
            if (!found)
                invalidIdentifier(item.starQualifier);
            continue;
        }
        Ctx ctx;
        ctx.scope = &scope;
        ctx.aggregatesAllowed = true;
        ctx.windowAllowed = true;
        Out o = expr(*item.expr, ctx);
        if (o.ungrouped || scope.ungroupedCorrelation)
            throw OracleError(b.groupBy.empty() ? 937 : 979,
                              b.groupBy.empty() ? "not a single-group group function"
                                                : "not a GROUP BY expression");
        std::string name;
        if (!item.alias.text.empty()) {
            name = item.alias.text;
        } else if (item.expr->kind == Expr::Kind::Name) {
            name = item.expr->parts.back().text;
        } else {
            // Oracle names an unaliased expression after its text, blanks left out.
            for (char c : asciiUpper(item.source))
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                    name += c;
            if (name.size() > 30)
                name.resize(30);
        }
        outputs.push_back({name, "", o.type});
        outputSql.push_back(o.sql);
    }

    // A block grouped only by its HAVING (or ORDER BY) aggregates is one group, as in Oracle;
    // SQLite needs an aggregate in the select list to see it so. count(*) is never negative.
    if (scope.grouped && b.groupBy.empty() && !outputSql.empty()
        && std::none_of(b.items.begin(), b.items.end(),
                        [](const SelectItem& it) { return hasAggregate(it.expr.get()); }))
        outputSql[0] = "CASE WHEN count(*) >= 0 THEN " + outputSql[0] + " END";

    // WHERE: plain conditions, and the (+) conditions that build the outer joins.
    std::vector<const Expr*> conjuncts;
    std::vector<const Expr*> stack;
    if (b.where)
        stack.push_back(b.where.get());
    while (!stack.empty()) {
        const Expr* e = stack.back();
        stack.pop_back();
        if (e->kind == Expr::Kind::And) {
            stack.push_back(e->args[1].get());
            stack.push_back(e->args[0].get());
        } else {
            conjuncts.push_back(e);
        }
    }
    scope.afterGrouping = false;
    std::vector<std::string> whereTerms;
    const std::size_t n = scope.sources.size();
    std::vector<std::vector<std::string>> onTerms(n);
    std::vector<std::set<int>> deps(n);
    std::vector<bool> optional(n, false);
    for (const Expr* c : conjuncts) {
        Refs refs;
        Ctx ctx;
        ctx.scope = &scope;
        ctx.refs = &refs;
        ctx.plusAllowed = true;
        Out o = expr(*c, ctx);
        if (refs.plus.empty()) {
            whereTerms.push_back(o.sql);
            continue;
        }
        if (refs.plus.size() > 1)
            throw OracleError(1468, "a predicate may reference only one outer-joined table");
        if (refs.hasSubquery)
            throw OracleError(1799, "a column may not be outer-joined to a subquery");
        const int opt = *refs.plus.begin();
        optional[std::size_t(opt)] = true;
        onTerms[std::size_t(opt)].push_back(o.sql);
        for (int d : refs.plain)
            if (d != opt)
                deps[std::size_t(opt)].insert(d);
    }
    std::string fromSql;
    std::vector<bool> placed(n, false);
    bool anyInner = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (optional[i])
            continue;
        fromSql += (fromSql.empty() ? "" : ", ") + scope.sources[i].sqlFrom;
        placed[i] = true;
        anyInner = true;
    }
    for (;;) {
        bool progress = false, remaining = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (placed[i])
                continue;
            remaining = true;
            bool ready = true;
            for (int d : deps[i])
                if (!placed[std::size_t(d)])
                    ready = false;
            if (!ready)
                continue;
            std::string on;
            for (const std::string& t : onTerms[i])
                on += (on.empty() ? "" : " AND ") + t;
            if (!anyInner) {
                // Nothing to join to: the (+) conditions are plain filters.
                fromSql += (fromSql.empty() ? "" : ", ") + scope.sources[i].sqlFrom;
                whereTerms.push_back(on);
                anyInner = true;
            } else {
                fromSql += " LEFT JOIN " + scope.sources[i].sqlFrom + " ON " + on;
            }
            placed[i] = true;
            progress = true;
        }
        if (!remaining)
            break;
        if (!progress)
            throw OracleError(1416, "two tables cannot be outer-joined to each other");
    }

    scope.afterGrouping = true;
    std::string havingSql;
    if (b.having) {
        Ctx ctx;
        ctx.scope = &scope;
        ctx.aggregatesAllowed = true;
        Out o = expr(*b.having, ctx);
        if (o.ungrouped || scope.ungroupedCorrelation)
            throw OracleError(979, "not a GROUP BY expression");
        havingSql = " HAVING " + o.sql;
    }

    QueryOut out;
    std::string sql = b.distinct ? "SELECT DISTINCT " : "SELECT ";
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string alias = top ? outputs[i].name : "c" + std::to_string(i + 1);
        sql += (i ? ", " : "") + outputSql[i] + " AS " + quoteIdent(alias);
        outputs[i].sql = "c" + std::to_string(i + 1);
    }
    if (top) {
        // SQLite compares names without case: keep Oracle's distinct names apart.
        std::set<std::string> seen;
        sql = b.distinct ? "SELECT DISTINCT " : "SELECT ";
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            std::string alias = outputs[i].name;
            if (!seen.insert(asciiLower(alias)).second)
                alias += "#" + std::to_string(i + 1);
            seen.insert(asciiLower(alias));
            sql += (i ? ", " : "") + outputSql[i] + " AS " + quoteIdent(alias);
        }
    }
    sql += " FROM " + fromSql;
    std::string where;
    for (const std::string& t : whereTerms)
        where += (where.empty() ? " WHERE " : " AND ") + t;
    sql += where + groupSql + havingSql;
    if (orderItemsPtr)
        sql += orderBy(*orderItemsPtr, outputs, outputSql, &scope, b.distinct);
    out.sql = std::move(sql);
    out.cols = std::move(outputs);
    return out;
}

std::string Translator::orderBy(const std::vector<OrderItem>& items, const std::vector<Col>& outputs,
                                const std::vector<std::string>& outputSql, Scope* scope, bool distinct)
{
    std::string sql;
    for (const OrderItem& item : items) {
        const Expr& e = *item.expr;
        std::string term;
        if (e.kind == Expr::Kind::Number) {
            const bool whole = e.text.find_first_not_of("0123456789") == std::string::npos;
            const long position = whole && e.text.size() < 10 ? std::atol(e.text.c_str()) : 0;
            if (position < 1 || std::size_t(position) > outputs.size())
                throw OracleError(1785, "ORDER BY item must be the number of a SELECT-list item");
            term = std::to_string(position);
        } else if (e.kind == Expr::Kind::Name && e.parts.size() == 1 && !e.outerJoin) {
            int found = 0;
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                if (outputs[i].name == e.parts[0].text) {
                    if (found)
                        throw OracleError(960, "ambiguous column naming in select list");
                    found = int(i + 1);
                }
            }
            if (found)
                term = std::to_string(found);
        }
        if (term.empty()) {
            Ctx ctx;
            ctx.scope = scope;
            ctx.aggregatesAllowed = true;
            ctx.windowAllowed = true;
            Out o = expr(e, ctx);
            if (o.ungrouped || (scope && scope->ungroupedCorrelation))
                throw OracleError(979, "not a GROUP BY expression");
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
        sql += (sql.empty() ? " ORDER BY " : ", ") + term + (item.descending ? " DESC" : "")
               + ((item.nulls == 1 || (item.nulls == 0 && item.descending)) ? " NULLS FIRST"
                                                                            : " NULLS LAST");
    }
    return sql;
}

// ---------------------------------------------------------------- expressions

std::vector<Out> Translator::args(const Expr& e, Ctx& ctx)
{
    std::vector<Out> out;
    for (const auto& a : e.args)
        out.push_back(expr(*a, ctx));
    return out;
}

Out Translator::compare(const std::string& op, const Out& l, const Out& r, int pos)
{
    std::string ls = l.sql, rs = r.sql;
    ColumnType type = ColumnType::Number;
    if (!l.isNull && !r.isNull) {
        const Cls a = cls(l.type), b = cls(r.type);
        if (a == Cls::Blob || b == Cls::Blob)
            inconsistent(ColumnType::Unknown, ColumnType::Blob);
        if (a == Cls::Date || b == Cls::Date) {
            if (a == Cls::Number)
                inconsistent(ColumnType::Date, ColumnType::Number);
            if (b == Cls::Number)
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
    Out o;
    o.sql = "(" + ls + " " + op + " " + rs + ")";
    o.type = type;
    o.ungrouped = l.ungrouped || r.ungrouped;
    o.isLiteral = l.isLiteral && r.isLiteral;
    return o;
}

Out Translator::subquery(const Query& q, Ctx& ctx, bool scalar)
{
    if (ctx.refs)
        ctx.refs->hasSubquery = true;
    QueryOut sub = query(q, ctx.scope, false);
    Out o;
    if (scalar) {
        if (sub.cols.size() != 1)
            throw OracleError(913, "too many values");
        o.type = sub.cols[0].type;
        // One aggregate row needs no check; otherwise more than one row is ORA-01427.
        const bool oneRow = q.block && q.block->groupBy.empty() && !q.block->items.empty()
                            && q.block->items.size() == 1 && q.block->items[0].expr
                            && hasAggregate(q.block->items[0].expr.get());
        if (oneRow)
            o.sql = "(" + sub.sql + ")";
        else
            o.sql = "(SELECT CASE WHEN count(*) > 1 THEN ora_raise(1427) ELSE max(\"c1\") END FROM ("
                    + sub.sql + " LIMIT 2))";
    } else {
        o.sql = "(" + sub.sql + ")";
    }
    return o;
}

Out Translator::expr(const Expr& e, Ctx& ctx)
{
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
    case Expr::Kind::Number:
        // Oracle's numbers stay below 1E126.
        if (!(std::fabs(std::strtod(e.text.c_str(), nullptr)) < 1e126))
            throw OracleError(1426, "numeric overflow");
        return literal(e.text, ColumnType::Number);
    case Expr::Kind::String: {
        if (e.text.empty()) {
            Out o = literal("NULL", ColumnType::Unknown);
            o.isNull = true;
            return o;
        }
        return literal(quoteText(e.text), ColumnType::Text);
    }
    case Expr::Kind::Null: {
        Out o = literal("NULL", ColumnType::Unknown);
        o.isNull = true;
        return o;
    }
    case Expr::Kind::Bind:
        return literal(bindRef(e.text), ColumnType::Unknown);
    case Expr::Kind::Name:
        return name(e, ctx);
    case Expr::Kind::Call:
    case Expr::Kind::TrimCall:
        return call(e, ctx);
    case Expr::Kind::Unary: {
        Out a = expr(*e.args[0], ctx);
        if (e.text == "+")
            return a;
        if (cls(a.type) == Cls::Date)
            inconsistent(ColumnType::Number, ColumnType::Date);
        return combine("(-" + asNumber(a) + ")", ColumnType::Number, {&a});
    }
    case Expr::Kind::Binary: {
        if (e.text == "||") {
            // Flatten a || b || c into one call: NULL operands count as empty text.
            std::vector<const Expr*> operands;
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
        Out l = expr(*e.args[0], ctx);
        Out r = expr(*e.args[1], ctx);
        const Cls a = cls(l.type), b = cls(r.type);
        if (a == Cls::Blob || b == Cls::Blob)
            inconsistent(ColumnType::Number, ColumnType::Blob);
        if (e.text == "+" || e.text == "-") {
            ColumnType type = ColumnType::Number;
            std::string ls, rs;
            if (a == Cls::Date && b == Cls::Date) {
                if (e.text == "+")
                    throw OracleError(975, "date + date not allowed");
                ls = l.sql;
                rs = r.sql;
                type = ColumnType::Number;
            } else if (a == Cls::Date) {
                // Date arithmetic fails beyond the year 9999, as Oracle's does.
                const char* f = e.text == "+" ? "ora_date_plus(" : "ora_date_minus(";
                return combine(f + l.sql + ", " + asNumber(r) + ")", ColumnType::Date, {&l, &r});
            } else if (b == Cls::Date) {
                if (e.text == "-")
                    inconsistent(ColumnType::Number, ColumnType::Date);
                return combine("ora_date_plus(" + r.sql + ", " + asNumber(l) + ")",
                               ColumnType::Date, {&l, &r});
            } else {
                ls = asNumber(l);
                rs = asNumber(r);
                // A bind or routine result may be a date: the type stays open.
                type = (a == Cls::Unknown && !l.isNull) || (b == Cls::Unknown && !r.isNull && e.text == "+")
                           ? ColumnType::Unknown
                           : ColumnType::Number;
                if (a == Cls::Unknown && b == Cls::Unknown && !l.isNull && !r.isNull && e.text == "-")
                    type = ColumnType::Number;
            }
            // Numbers add as the decimals they stand for (see Decimal.h).
            const char* f = e.text == "+" ? "ora_add(" : "ora_sub(";
            return combine(f + ls + ", " + rs + ")", type, {&l, &r});
        }
        if (a == Cls::Date)
            inconsistent(ColumnType::Number, ColumnType::Date);
        if (b == Cls::Date)
            inconsistent(ColumnType::Number, ColumnType::Date);
        if (e.text == "/")
            return combine("ora_div(" + asNumber(l) + ", " + asNumber(r) + ")", ColumnType::Number, {&l, &r});
        return combine("ora_mul(" + asNumber(l) + ", " + asNumber(r) + ")", ColumnType::Number,
                       {&l, &r});
    }
    case Expr::Kind::Compare: {
        Out l = expr(*e.args[0], ctx);
        Out r = expr(*e.args[1], ctx);
        return compare(e.text, l, r, e.pos);
    }
    case Expr::Kind::And:
    case Expr::Kind::Or: {
        const bool saved = ctx.inOrIn;
        if (e.kind == Expr::Kind::Or)
            ctx.inOrIn = true;
        Out l = expr(*e.args[0], ctx);
        Out r = expr(*e.args[1], ctx);
        ctx.inOrIn = saved;
        return combine("(" + l.sql + (e.kind == Expr::Kind::And ? " AND " : " OR ") + r.sql + ")",
                       ColumnType::Number, {&l, &r});
    }
    case Expr::Kind::Not: {
        Out a = expr(*e.args[0], ctx);
        return combine("(NOT " + a.sql + ")", ColumnType::Number, {&a});
    }
    case Expr::Kind::IsNull: {
        Out a = expr(*e.args[0], ctx);
        return combine("(" + a.sql + (e.negated ? " IS NOT NULL)" : " IS NULL)"), ColumnType::Number, {&a});
    }
    case Expr::Kind::Between: {
        Out v = expr(*e.args[0], ctx);
        Out lo = expr(*e.args[1], ctx);
        Out hi = expr(*e.args[2], ctx);
        // The three compare as one type (date before number before text), and SQLite's
        // BETWEEN is kept so the planner can use an index on the value.
        Cls kind = Cls::Text;
        for (const Out* o : {&v, &lo, &hi}) {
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
        auto conv = [&](const Out& o) {
            if (o.isNull)
                return std::string("NULL");
            if (kind == Cls::Date)
                return asDate(o);
            if (kind == Cls::Number)
                return asNumber(o);
            return o.sql;
        };
        std::string sql = "(" + conv(v) + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + conv(lo) + " AND "
                          + conv(hi) + ")";
        return combine(sql, ColumnType::Number, {&v, &lo, &hi});
    }
    case Expr::Kind::InList: {
        const bool saved = ctx.inOrIn;
        ctx.inOrIn = true;
        if (e.args[0]->kind == Expr::Kind::Row)
            throw OracleError(920, "invalid relational operator");
        Out v = expr(*e.args[0], ctx);
        std::vector<Out> items;
        std::string list;
        bool anyDate = cls(v.type) == Cls::Date, anyNumber = cls(v.type) == Cls::Number;
        for (std::size_t i = 1; i < e.args.size(); ++i) {
            items.push_back(expr(*e.args[i], ctx));
            anyDate = anyDate || cls(items.back().type) == Cls::Date;
            anyNumber = anyNumber || cls(items.back().type) == Cls::Number;
        }
        ctx.inOrIn = saved;
        auto conv = [&](const Out& o) {
            if (o.isNull)
                return std::string("NULL");
            if (anyDate)
                return asDate(o);
            if (anyNumber)
                return asNumber(o);
            return o.sql;
        };
        for (const Out& it : items)
            list += (list.empty() ? "" : ", ") + conv(it);
        items.push_back(v);
        return combineAll("(" + conv(v) + (e.negated ? " NOT IN (" : " IN (") + list + "))",
                          ColumnType::Number, items);
    }
    case Expr::Kind::InQuery: {
        const bool saved = ctx.inOrIn;
        ctx.inOrIn = true;
        if (e.args[0]->kind == Expr::Kind::Row)
            throw OracleError(3001, "unimplemented feature: multi-column IN");
        Out v = expr(*e.args[0], ctx);
        if (ctx.refs)
            ctx.refs->hasSubquery = true;
        QueryOut sub = query(*e.sub, ctx.scope, false);
        ctx.inOrIn = saved;
        if (sub.cols.size() != 1)
            throw OracleError(913, "too many values");
        std::string vs = v.sql;
        std::string subSql = "(" + sub.sql + ")";
        const Cls a = cls(v.type), b = cls(sub.cols[0].type);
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
        return combine("(" + vs + (e.negated ? " NOT IN " : " IN ") + subSql + ")", ColumnType::Number, {&v});
    }
    case Expr::Kind::Like: {
        Out v = expr(*e.args[0], ctx);
        Out p = expr(*e.args[1], ctx);
        std::string sql = "ora_like(" + asText(v) + ", " + asText(p);
        std::vector<Out> parts{v, p};
        if (e.args.size() > 2) {
            Out esc = expr(*e.args[2], ctx);
            sql += ", " + asText(esc);
            parts.push_back(esc);
        }
        sql += ")";
        if (e.negated)
            sql = "(NOT " + sql + ")";
        return combineAll(sql, ColumnType::Number, parts);
    }
    case Expr::Kind::Exists: {
        Out o = subquery(*e.sub, ctx, false);
        o.sql = "(EXISTS " + o.sql + ")";
        o.type = ColumnType::Number;
        return o;
    }
    case Expr::Kind::Subquery:
        return subquery(*e.sub, ctx, true);
    case Expr::Kind::Case: {
        std::vector<Out> parts = args(e, ctx);
        std::size_t i = 0;
        std::string sql = "(CASE";
        ColumnType resultType = ColumnType::Unknown;
        std::size_t firstResult = e.hasOperand ? 2 : 1;
        for (std::size_t k = firstResult; k < parts.size(); k += 2) {
            if (!parts[k].isNull) {
                resultType = parts[k].type;
                break;
            }
            if (k + 2 >= parts.size() && e.hasElse)
                break;
        }
        if (e.hasElse && resultType == ColumnType::Unknown && !parts.back().isNull)
            resultType = parts.back().type;
        // CASE converts nothing: its results must agree in type.
        auto checkResult = [&](const Out& o) {
            if (o.isNull || cls(o.type) == Cls::Unknown || cls(resultType) == Cls::Unknown)
                return;
            if (cls(o.type) != cls(resultType))
                inconsistent(resultType, o.type);
        };
        for (std::size_t k = firstResult; k < parts.size(); k += 2)
            if (!(e.hasElse && k == parts.size() - 1))
                checkResult(parts[k]);
        if (e.hasElse)
            checkResult(parts.back());
        auto result = [&](const Out& o) { return resultType == ColumnType::Unknown ? o.sql : convertTo(o, resultType); };
        if (e.hasOperand) {
            const Out& operand = parts[0];
            i = 1;
            std::vector<std::string> whens;
            const std::size_t pairsEnd = e.hasElse ? parts.size() - 1 : parts.size();
            for (; i + 1 < pairsEnd + 1 && i < pairsEnd; i += 2) {
                Out c = compare("=", operand, parts[i], e.pos);
                sql += " WHEN " + c.sql + " THEN " + result(parts[i + 1]);
            }
        } else {
            const std::size_t pairsEnd = e.hasElse ? parts.size() - 1 : parts.size();
            for (; i < pairsEnd; i += 2)
                sql += " WHEN " + parts[i].sql + " THEN " + result(parts[i + 1]);
        }
        if (e.hasElse)
            sql += " ELSE " + result(parts.back());
        sql += " END)";
        return combineAll(sql, resultType, parts);
    }
    case Expr::Kind::Row:
        throw OracleError(907, "missing right parenthesis");
    }
    throw OracleError(936, "missing expression");
}

Out Translator::routine(const std::string& fullName, const std::vector<Out>& args)
{
    std::string sql = quoteIdent(routineSqlName(fullName)) + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        sql += (i ? ", " : "") + args[i].sql;
    sql += ")";
    return combineAll(sql, ColumnType::Unknown, args);
}

std::string joinParts(const std::vector<NamePart>& parts)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? "." : "") + asciiUpper(parts[i].text);
    return out;
}

Out Translator::name(const Expr& e, Ctx& ctx)
{
    const auto& parts = e.parts;
    const std::string& last = parts.back().text;
    auto colMatches = [&](const Col& c) { return c.name == last; };
    auto sourceMatches = [&](const Source& s) {
        if (parts.size() == 2) {
            if (!s.alias.text.empty())
                return s.alias.text == parts[0].text;
            return s.isTable && s.table == parts[0].text;
        }
        if (parts.size() == 3)
            return s.alias.text.empty() && s.isTable && s.schema == parts[0].text && s.table == parts[1].text;
        return true;
    };
    int depth = 0;
    for (Scope* scope = ctx.scope; scope; scope = scope->parent, ++depth) {
        const Col* found = nullptr;
        int foundSource = -1;
        bool qualifierFound = false;
        for (std::size_t i = 0; i < scope->sources.size(); ++i) {
            const Source& s = scope->sources[i];
            if (parts.size() > 1 && !sourceMatches(s))
                continue;
            qualifierFound = true;
            const Col* match = nullptr;
            for (const Col& c : s.cols) {
                if (colMatches(c)) {
                    if (match)
                        throw OracleError(918, "column ambiguously defined");
                    match = &c;
                }
            }
            if (!match && parts.size() > 1 && last == "ROWID" && !parts.back().quoted && s.isTable) {
                static const Col rowid{"ROWID", "rowid", ColumnType::Unknown};
                match = &rowid;
            }
            if (match) {
                if (found)
                    throw OracleError(918, "column ambiguously defined");
                found = match;
                foundSource = int(i);
            }
        }
        if (found) {
            const Source& s = scope->sources[std::size_t(foundSource)];
            Out o;
            o.sql = quoteIdent(s.sqlAlias) + "." + (found->sql == "rowid" && found->name == "ROWID"
                                                        ? std::string("rowid")
                                                        : quoteIdent(found->sql));
            o.type = found->type;
            o.isColumn = true;
            if (e.outerJoin) {
                if (!ctx.plusAllowed || depth > 0)
                    throw OracleError(depth > 0 ? 1705 : 30563,
                                      depth > 0 ? "an outer join cannot be specified on a correlation column"
                                                : "outer join operator (+) is not allowed here");
                if (ctx.inOrIn)
                    throw OracleError(1719, "outer join operator (+) not allowed in operand of OR or IN");
            }
            if (depth == 0) {
                if (ctx.refs) {
                    if (e.outerJoin)
                        ctx.refs->plus.insert(foundSource);
                    else
                        ctx.refs->plain.insert(foundSource);
                }
                if (scope->grouped && !ctx.inAggregate && !scope->groupTexts.count(o.sql))
                    o.ungrouped = true;
            } else {
                o.isLiteral = true; // a correlated value is constant within this block
                if (scope->grouped && scope->afterGrouping && scope->aggregateDepth == 0
                    && !scope->groupTexts.count(o.sql))
                    scope->ungroupedCorrelation = true;
            }
            return o;
        }
        if (qualifierFound && parts.size() > 1) {
            if (parts.size() == 2 && last == "ROWID")
                invalidIdentifier(parts);
            invalidIdentifier(parts);
        }
    }
    if (e.outerJoin)
        invalidIdentifier(parts);
    if (parts.size() == 1 && !parts[0].quoted) {
        if (last == "SYSDATE" || last == "CURRENT_DATE" || last == "SYSTIMESTAMP"
            || last == "CURRENT_TIMESTAMP" || last == "LOCALTIMESTAMP")
            return literal("ora_sysdate()", ColumnType::Date);
        if (last == "USER")
            return literal("ora_user()", ColumnType::Text);
        if (last == "ROWID") {
            if (ctx.scope && ctx.scope->sources.size() == 1 && ctx.scope->sources[0].isTable) {
                Out o;
                o.sql = quoteIdent(ctx.scope->sources[0].sqlAlias) + ".rowid";
                o.isColumn = true;
                return o;
            }
            invalidIdentifier(parts);
        }
        if (last == "ROWNUM" || last == "LEVEL")
            throw OracleError(3001, "unimplemented feature: " + last);
    }
    // A routine named without parentheses is still a call.
    const std::string full = joinParts(parts);
    bool quotedOk = true;
    for (const NamePart& p : parts)
        if (p.quoted && p.text != asciiUpper(p.text))
            quotedOk = false;
    if (quotedOk && m_catalog.hasFunction(full))
        return routine(full, {});
    invalidIdentifier(parts);
}

Out Translator::call(const Expr& e, Ctx& ctx)
{
    const bool builtinName = e.parts.size() == 1 && !e.parts[0].quoted;
    const std::string fn = builtinName ? e.parts[0].text : std::string();
    if (e.kind == Expr::Kind::TrimCall) {
        std::vector<Out> a = args(e, ctx);
        const Out& value = a.back();
        std::string set = a.size() > 1 ? asText(a[0]) : "' '";
        const char* f = e.text == "LEADING" ? "ora_ltrim1" : e.text == "TRAILING" ? "ora_rtrim1" : "ora_trim1";
        return combineAll(std::string(f) + "(" + asText(value) + ", " + set + ")", ColumnType::Text, a);
    }
    if (builtinName && isAggregateName(fn)) {
        if (e.over) {
            if (!ctx.windowAllowed)
                throw OracleError(30483, "window functions are not allowed here");
        } else {
            if (!ctx.aggregatesAllowed)
                throw OracleError(934, "group function is not allowed here");
            if (ctx.inAggregate)
                throw OracleError(935, "group function is nested too deeply");
        }
        if (e.starArg && fn != "COUNT")
            throw OracleError(936, "missing expression");
        if (!e.starArg && e.args.size() != 1)
            throw OracleError(909, "invalid number of arguments");
        Ctx inner = ctx;
        inner.inAggregate = !e.over;
        inner.windowAllowed = false;
        inner.aggregatesAllowed = e.over ? ctx.scope && ctx.scope->grouped : false;
        std::string argSql;
        ColumnType type = ColumnType::Number;
        bool ungrouped = false;
        if (e.starArg) {
            argSql = "*";
        } else {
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
            if (fn == "MIN" || fn == "MAX")
                type = a.type;
        }
        // SUM and AVG add decimals (see Decimal.h); the others are SQLite's own.
        const std::string sqlName =
            fn == "SUM" || fn == "AVG" ? "ora_" + asciiLower(fn) : asciiLower(fn);
        std::string sql = sqlName + "(" + (e.distinct ? "DISTINCT " : "") + argSql + ")";
        if (e.over) {
            std::string over;
            Ctx w = ctx;
            w.windowAllowed = false;
            w.inAggregate = false;
            w.aggregatesAllowed = ctx.scope && ctx.scope->grouped;
            for (const ExprPtr& p : e.partitionBy) {
                Out o = expr(*p, w);
                ungrouped = ungrouped || o.ungrouped;
                over += (over.empty() ? "PARTITION BY " : ", ") + o.sql;
            }
            std::string order;
            for (const OrderItem& it : e.overOrder) {
                Out o = expr(*it.expr, w);
                ungrouped = ungrouped || o.ungrouped;
                order += (order.empty() ? " ORDER BY " : ", ") + o.sql + (it.descending ? " DESC" : "")
                         + ((it.nulls == 1 || (it.nulls == 0 && it.descending)) ? " NULLS FIRST" : " NULLS LAST");
            }
            sql += " OVER (" + over + order + ")";
        }
        Out o;
        o.sql = sql;
        o.type = type;
        o.ungrouped = e.over ? ungrouped : false;
        return o;
    }
    if (builtinName && (fn == "ROW_NUMBER" || fn == "RANK" || fn == "DENSE_RANK")) {
        if (!e.over)
            throw OracleError(30484, "missing OVER clause for this function");
        if (!ctx.windowAllowed)
            throw OracleError(30483, "window functions are not allowed here");
        if (!e.args.empty() || e.starArg)
            throw OracleError(909, "invalid number of arguments");
        Ctx w = ctx;
        w.windowAllowed = false;
        w.aggregatesAllowed = ctx.scope && ctx.scope->grouped;
        std::string over;
        bool ungrouped = false;
        for (const ExprPtr& p : e.partitionBy) {
            Out o = expr(*p, w);
            ungrouped = ungrouped || o.ungrouped;
            over += (over.empty() ? "PARTITION BY " : ", ") + o.sql;
        }
        std::string order;
        for (const OrderItem& it : e.overOrder) {
            Out o = expr(*it.expr, w);
            ungrouped = ungrouped || o.ungrouped;
            order += (order.empty() ? " ORDER BY " : ", ") + o.sql + (it.descending ? " DESC" : "")
                     + ((it.nulls == 1 || (it.nulls == 0 && it.descending)) ? " NULLS FIRST" : " NULLS LAST");
        }
        if (fn != "ROW_NUMBER" && order.empty())
            throw OracleError(30485, "missing ORDER BY expression in the OVER clause");
        Out o;
        o.sql = asciiLower(fn) + "() OVER (" + over + order + ")";
        o.type = ColumnType::Number;
        o.ungrouped = ungrouped;
        return o;
    }
    if (e.over)
        throw OracleError(30484, "missing OVER clause for this function");
    if (e.distinct || e.starArg)
        throw OracleError(936, "missing expression");
    std::vector<Out> a = args(e, ctx);
    if (builtinName) {
        Out o = builtin(e, fn, a, ctx);
        if (!o.sql.empty())
            return o;
    }
    const std::string full = joinParts(e.parts);
    bool quotedOk = true;
    for (const NamePart& p : e.parts)
        if (p.quoted && p.text != asciiUpper(p.text))
            quotedOk = false;
    if (quotedOk && m_catalog.hasFunction(full)) {
        for (Out& x : a)
            if (cls(x.type) == Cls::Blob)
                inconsistent(ColumnType::Unknown, ColumnType::Blob);
        return routine(full, a);
    }
    invalidIdentifier(e.parts);
}

// Built-in Oracle functions. Returns an Out with empty sql when fn is not one of them.
Out Translator::builtin(const Expr& e, const std::string& fn, std::vector<Out>& a, Ctx& ctx)
{
    const std::size_t n = a.size();
    auto need = [&](std::size_t lo, std::size_t hi) {
        if (n < lo || n > hi)
            throw OracleError(909, "invalid number of arguments");
    };
    auto text = [&](std::size_t i) {
        if (cls(a[i].type) == Cls::Blob)
            inconsistent(ColumnType::Text, ColumnType::Blob);
        return asText(a[i]);
    };
    auto num = [&](std::size_t i) { return asNumber(a[i]); };
    auto make = [&](std::string sql, ColumnType type) { return combineAll(std::move(sql), type, a); };
    auto list = [&](auto conv) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += (i ? ", " : "") + conv(i);
        return s;
    };

    if (fn == "NVL") {
        need(2, 2);
        ColumnType type = a[0].isNull ? a[1].type : a[0].type;
        std::string second = a[1].isNull || cls(type) == Cls::Unknown ? a[1].sql : convertTo(a[1], type);
        std::string first = a[0].isNull || cls(type) == Cls::Unknown ? a[0].sql : convertTo(a[0], type);
        return make("coalesce(" + first + ", " + second + ")", type);
    }
    if (fn == "NVL2") {
        need(3, 3);
        ColumnType type = a[1].isNull ? a[2].type : a[1].type;
        return make("(CASE WHEN " + a[0].sql + " IS NOT NULL THEN "
                        + (cls(type) == Cls::Unknown ? a[1].sql : convertTo(a[1], type)) + " ELSE "
                        + (cls(type) == Cls::Unknown ? a[2].sql : convertTo(a[2], type)) + " END)",
                    type);
    }
    if (fn == "COALESCE") {
        if (n < 2)
            throw OracleError(938, "not enough arguments for function");
        ColumnType type = ColumnType::Unknown;
        for (const Out& x : a)
            if (!x.isNull && cls(x.type) != Cls::Unknown) {
                type = x.type;
                break;
            }
        return make("coalesce(" + list([&](std::size_t i) {
                        return cls(type) == Cls::Unknown ? a[i].sql : convertTo(a[i], type);
                    }) + ")",
                    type);
    }
    if (fn == "NULLIF") {
        need(2, 2);
        Out c = compare("=", a[0], a[1], e.pos);
        return make("(CASE WHEN " + c.sql + " THEN NULL ELSE " + a[0].sql + " END)", a[0].type);
    }
    if (fn == "DECODE") {
        if (n < 3)
            throw OracleError(938, "not enough arguments for function");
        // Searches compare as the type of the first search value; results take the type of
        // the first result.
        const Out& firstSearch = a[1];
        const Cls searchCls = firstSearch.isNull ? Cls::Text : cls(firstSearch.type);
        ColumnType resultType = a[2].isNull ? ColumnType::Text : a[2].type;
        auto convSearch = [&](const Out& o) -> std::string {
            if (o.isNull)
                return "NULL";
            switch (searchCls) {
            case Cls::Date: return asDate(o);
            case Cls::Number: return asNumber(o);
            case Cls::Text: return cls(o.type) == Cls::Date ? asText(o) : o.sql;
            default: return cls(o.type) == Cls::Date ? o.sql : o.sql;
            }
        };
        // CASE evaluates only the searches it needs and the one result it gives, as Oracle
        // does; the key function lets NULL match NULL.
        Cls mode = searchCls;
        if (mode == Cls::Unknown)
            mode = cls(a[0].type);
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
        sql += " END";
        return make(sql + ")", resultType);
    }
    if (fn == "LPAD" || fn == "RPAD") {
        need(2, 3);
        return make("ora_" + asciiLower(fn) + "(" + text(0) + ", " + num(1) + (n > 2 ? ", " + text(2) : "") + ")",
                    ColumnType::Text);
    }
    if (fn == "SUBSTR") {
        need(2, 3);
        return make("ora_substr(" + text(0) + ", " + num(1) + (n > 2 ? ", " + num(2) : "") + ")", ColumnType::Text);
    }
    if (fn == "TRIM") {
        need(1, 1);
        return make("ora_trim1(" + text(0) + ", ' ')", ColumnType::Text);
    }
    if (fn == "LTRIM" || fn == "RTRIM") {
        need(1, 2);
        return make("ora_" + asciiLower(fn) + "(" + text(0) + ", " + (n > 1 ? text(1) : "' '") + ")", ColumnType::Text);
    }
    if (fn == "UPPER" || fn == "LOWER" || fn == "INITCAP") {
        need(1, 1);
        return make("ora_" + asciiLower(fn) + "(" + text(0) + ")", ColumnType::Text);
    }
    if (fn == "LENGTH") {
        need(1, 1);
        return make("ora_length(" + text(0) + ")", ColumnType::Number);
    }
    if (fn == "INSTR") {
        need(2, 4);
        return make("ora_instr(" + text(0) + ", " + text(1) + (n > 2 ? ", " + num(2) : "")
                        + (n > 3 ? ", " + num(3) : "") + ")",
                    ColumnType::Number);
    }
    if (fn == "REPLACE") {
        need(2, 3);
        return make("ora_replace(" + text(0) + ", " + text(1) + (n > 2 ? ", " + text(2) : "") + ")", ColumnType::Text);
    }
    if (fn == "CONCAT") {
        need(2, 2);
        return make("ora_concat(" + text(0) + ", " + text(1) + ")", ColumnType::Text);
    }
    if (fn == "TO_CHAR") {
        need(1, 2);
        const Cls c = cls(a[0].type);
        if (c == Cls::Blob)
            inconsistent(ColumnType::Text, ColumnType::Blob);
        if (n == 1) {
            if (c == Cls::Date)
                return make("ora_date_text(" + a[0].sql + ")", ColumnType::Text);
            if (c == Cls::Text)
                return make(a[0].sql, ColumnType::Text);
            return make("ora_text(" + a[0].sql + ")", ColumnType::Text);
        }
        if (c == Cls::Date)
            return make("ora_to_char_date(" + a[0].sql + ", " + text(1) + ")", ColumnType::Text);
        if (c == Cls::Number || c == Cls::Text)
            return make("ora_to_char_number(" + num(0) + ", " + text(1) + ")", ColumnType::Text);
        return make("ora_to_char(" + a[0].sql + ", " + text(1) + ")", ColumnType::Text);
    }
    if (fn == "TO_DATE") {
        need(1, 2);
        return make("ora_to_date(" + text(0) + (n > 1 ? ", " + text(1) : "") + ")", ColumnType::Date);
    }
    if (fn == "TO_NUMBER") {
        need(1, 1);
        if (cls(a[0].type) == Cls::Date)
            inconsistent(ColumnType::Number, ColumnType::Date);
        return make(num(0), ColumnType::Number);
    }
    if (fn == "TRUNC" || fn == "ROUND") {
        need(1, 2);
        const std::string f = asciiLower(fn);
        const Cls c = cls(a[0].type);
        if (c == Cls::Date)
            return make("ora_" + f + "_date(" + a[0].sql + (n > 1 ? ", " + text(1) : "") + ")", ColumnType::Date);
        if (c == Cls::Number || c == Cls::Text)
            return make("ora_" + f + "_number(" + num(0) + (n > 1 ? ", " + num(1) : "") + ")", ColumnType::Number);
        if (c == Cls::Blob)
            inconsistent(ColumnType::Number, ColumnType::Blob);
        return make("ora_" + f + "(" + a[0].sql + (n > 1 ? ", " + a[1].sql : "") + ")", ColumnType::Unknown);
    }
    if (fn == "ABS" || fn == "FLOOR" || fn == "CEIL" || fn == "SIGN" || fn == "SQRT" || fn == "EXP" || fn == "LN") {
        need(1, 1);
        return make("ora_" + asciiLower(fn) + "(" + num(0) + ")", ColumnType::Number);
    }
    if (fn == "MOD" || fn == "POWER") {
        need(2, 2);
        return make("ora_" + asciiLower(fn) + "(" + num(0) + ", " + num(1) + ")", ColumnType::Number);
    }
    if (fn == "GREATEST" || fn == "LEAST") {
        if (n < 1)
            throw OracleError(938, "not enough arguments for function");
        ColumnType type = a[0].isNull ? ColumnType::Text : a[0].type;
        const Cls c = cls(type);
        std::string mode = c == Cls::Text ? "'T'" : c == Cls::Unknown ? "NULL" : "'N'";
        return make("ora_" + asciiLower(fn) + "(" + mode + ", " + list([&](std::size_t i) {
                        return c == Cls::Unknown ? a[i].sql : convertTo(a[i], type);
                    }) + ")",
                    type);
    }
    if (fn == "ADD_MONTHS") {
        need(2, 2);
        return make("ora_add_months(" + asDate(a[0]) + ", " + num(1) + ")", ColumnType::Date);
    }
    if (fn == "LAST_DAY") {
        need(1, 1);
        return make("ora_last_day(" + asDate(a[0]) + ")", ColumnType::Date);
    }
    if (fn == "MONTHS_BETWEEN") {
        need(2, 2);
        return make("ora_months_between(" + asDate(a[0]) + ", " + asDate(a[1]) + ")", ColumnType::Number);
    }
    if (fn == "CHR") {
        need(1, 1);
        return make("ora_chr(" + num(0) + ")", ColumnType::Text);
    }
    if (fn == "ASCII") {
        need(1, 1);
        return make("ora_ascii(" + text(0) + ")", ColumnType::Number);
    }
    return Out{};
}

// ---------------------------------------------------------------- DML

std::string Translator::dmlStatement(const Dml& d)
{
    Scope scope;
    scope.sources.push_back(tableSource(d.table, d.alias));
    Source& target = scope.sources[0];
    // DML names the table itself; the alias stays usable in conditions.
    const std::string storage = target.sqlFrom.substr(0, target.sqlFrom.find(" AS "));
    auto whereSql = [&]() -> std::string {
        if (!d.where)
            return {};
        Ctx ctx;
        ctx.scope = &scope;
        Out o = expr(*d.where, ctx);
        return " WHERE " + o.sql;
    };
    auto findCol = [&](const NamePart& name) -> const Col& {
        for (const Col& c : target.cols)
            if (c.name == name.text)
                return c;
        invalidIdentifier({name});
    };
    switch (d.kind) {
    case Dml::Kind::Delete:
        return "DELETE FROM " + target.sqlFrom + whereSql();
    case Dml::Kind::Update: {
        std::string sets;
        std::set<std::string> seen;
        for (const Assignment& a : d.set) {
            const Col& c = findCol(a.column);
            if (!seen.insert(c.sql).second)
                throw OracleError(957, "duplicate column name");
            Ctx ctx;
            ctx.scope = &scope;
            Out v = expr(*a.value, ctx);
            sets += (sets.empty() ? "" : ", ") + quoteIdent(c.sql) + " = " + convertTo(v, c.type);
        }
        return "UPDATE " + target.sqlFrom + " SET " + sets + whereSql();
    }
    case Dml::Kind::Insert: {
        std::vector<const Col*> cols;
        std::set<std::string> seen;
        if (d.columns.empty()) {
            for (const Col& c : target.cols)
                cols.push_back(&c);
        } else {
            for (const NamePart& p : d.columns) {
                const Col& c = findCol(p);
                if (!seen.insert(c.sql).second)
                    throw OracleError(957, "duplicate column name");
                cols.push_back(&c);
            }
        }
        std::string colList;
        for (const Col* c : cols)
            colList += (colList.empty() ? "" : ", ") + quoteIdent(c->sql);
        std::string sql = "INSERT INTO " + storage + " (" + colList + ") ";
        Scope empty;
        if (d.select) {
            QueryOut q = query(*d.select, nullptr, false);
            if (q.cols.size() < cols.size())
                throw OracleError(947, "not enough values");
            if (q.cols.size() > cols.size())
                throw OracleError(913, "too many values");
            std::string list;
            for (std::size_t i = 0; i < cols.size(); ++i) {
                Out o;
                o.sql = quoteIdent(q.cols[i].sql);
                o.type = q.cols[i].type;
                list += (i ? ", " : "") + convertTo(o, cols[i]->type);
            }
            return sql + "SELECT " + list + " FROM (" + q.sql + ")";
        }
        if (d.values.size() < cols.size())
            throw OracleError(947, "not enough values");
        if (d.values.size() > cols.size())
            throw OracleError(913, "too many values");
        std::string list;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            Ctx ctx;
            ctx.scope = &empty;
            Out v = expr(*d.values[i], ctx);
            list += (i ? ", " : "") + convertTo(v, cols[i]->type);
        }
        return sql + "VALUES (" + list + ")";
    }
    }
    return {};
}

Translation Translator::run(const Statement& st)
{
    Translation t;
    switch (st.kind) {
    case Statement::Kind::Query: {
        t.kind = Translation::Kind::Query;
        QueryOut q = query(*st.query, nullptr, true);
        t.sqlite = std::move(q.sql);
        for (const Col& c : q.cols) {
            t.columnNames.push_back(c.name);
            t.columnTypes.push_back(c.type);
        }
        t.binds = m_binds;
        break;
    }
    case Statement::Kind::Dml:
        t.kind = Translation::Kind::Dml;
        t.sqlite = dmlStatement(*st.dml);
        t.binds = m_binds;
        break;
    case Statement::Kind::Block:
        t.kind = Translation::Kind::Block;
        for (const BlockStep& s : st.steps) {
            m_binds.clear();
            Translation::Step step;
            if (s.call) {
                step.isCall = true;
                step.routine = joinParts(s.call->routine);
                bool quotedOk = true;
                for (const NamePart& p : s.call->routine)
                    if (p.quoted && p.text != asciiUpper(p.text))
                        quotedOk = false;
                if (!quotedOk || !m_catalog.hasProcedure(step.routine))
                    throw OracleError(6550, "line 1, column " + std::to_string(s.call->pos + 1)
                                                + ":\nPLS-00201: identifier '" + step.routine
                                                + "' must be declared");
                Scope empty;
                std::string list;
                for (const ExprPtr& a : s.call->args) {
                    Ctx ctx;
                    ctx.scope = &empty;
                    Out o = expr(*a, ctx);
                    list += (list.empty() ? "" : ", ") + o.sql;
                }
                if (!list.empty())
                    step.sqlite = "SELECT " + list;
            } else {
                step.sqlite = dmlStatement(*s.dml);
            }
            step.binds = m_binds;
            t.steps.push_back(std::move(step));
        }
        break;
    case Statement::Kind::SetRole:
        t.kind = Translation::Kind::SetRole;
        t.roleName = st.roleName;
        t.rolePassword = st.rolePassword;
        break;
    }
    t.paramNames = st.bindNames;
    return t;
}

} // namespace

Translation translate(const std::string& oracleSql, const Catalog& catalog)
{
    const Statement st = parseStatement(oracleSql);
    Translator translator(catalog);
    return translator.run(st);
}

} // namespace orbex::server::sql
