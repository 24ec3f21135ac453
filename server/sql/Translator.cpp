// Statements: a query, DELETE / UPDATE / INSERT, an anonymous block of calls and DML, SET ROLE.
#include "server/sql/Translator.h"

#include <algorithm>

#include "server/sql/Ascii.h"
#include "server/sql/OracleError.h"
#include "server/sql/Parser.h"
#include "server/sql/TranslatorImpl.h"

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

namespace detail {

// An embedded double quote is doubled, so a"b becomes "a""b" and cannot end the identifier early.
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
        // Quotes are doubled as in Oracle. A zero byte is left out, because SQLite stops reading
        // statement text at the first one.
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

std::string joinParts(const std::vector<NamePart>& parts)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? "." : "") + asciiUpper(parts[i].text);
    return out;
}

// True when each quoted part is already upper case: "ORBEX" passes, "Orbex" does not. joinParts
// upper-cases quoted and plain parts alike, so a caller that must respect quoting has to ask this
// separately.
bool quotedPartsFold(const std::vector<NamePart>& parts)
{
    return std::none_of(parts.begin(), parts.end(),
                        [](const NamePart& p) { return p.quoted && p.text != asciiUpper(p.text); });
}

// Always throws. findColumn depends on that, as it has no return value after calling this.
void invalidIdentifier(const std::vector<NamePart>& parts)
{
    std::string shown;
    for (std::size_t i = 0; i < parts.size(); ++i)
        shown += (i ? "." : "") + ('"' + parts[i].text + '"');
    throw OracleError(904, shown + ": invalid identifier");
}

std::string Translator::bindRef(const std::string& name)
{
    auto it = std::find(m_binds.begin(), m_binds.end(), name);
    // The index is taken before push_back, which may invalidate the iterator. For a new name it
    // equals the old size, the slot the name is about to fill. Binds met as A, B, A therefore give
    // ?1, ?2, ?1, and m_binds holds the name for each number.
    const auto index = std::size_t(it - m_binds.begin());
    if (it == m_binds.end())
        m_binds.push_back(name);
    return "?" + std::to_string(index + 1);
}

std::string Translator::newAlias(const std::string& hint)
{
    std::string base;
    for (char c : asciiLower(hint))
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            base += c;
    // An empty or overlong base falls back to "s". The rising counter at the end keeps aliases
    // distinct even for equal hints: "emp" twice in a row gives emp_1 and emp_2.
    if (base.empty() || base.size() > 20)
        base = "s";
    return base + "_" + std::to_string(++m_aliasCounter);
}

// ---------------------------------------------------------------- DML

namespace {

const Col& findColumn(const Source& target, const NamePart& name)
{
    // The match is exact, with no case folding here. The result refers into target.cols, so it is
    // valid only as long as the target is.
    for (const Col& c : target.cols)
        if (c.name == name.text)
            return c;
    invalidIdentifier({name});
}

void checkValueCount(std::size_t values, std::size_t columns)
{
    if (values < columns)
        throw OracleError(947, "not enough values");
    if (values > columns)
        throw OracleError(913, "too many values");
}

} // namespace

std::string Translator::dmlStatement(const Dml& d)
{
    Scope scope;
    // The target table is the scope's first source; updateStatement and insertStatement both read
    // it back as sources[0].
    scope.sources.push_back(tableSource(d.table, d.alias));
    std::string sql;
    switch (d.kind) {
    case Dml::Kind::Delete: sql = "DELETE FROM " + scope.sources[0].sqlFrom; break;
    case Dml::Kind::Update: sql = updateStatement(d, scope); break;
    // INSERT returns at once, so only DELETE and UPDATE reach the WHERE step below.
    case Dml::Kind::Insert: return insertStatement(d, scope);
    }
    if (d.where) {
        // DML names the table itself; the alias stays usable in conditions.
        Ctx ctx;
        ctx.scope = &scope;
        sql += " WHERE " + expr(*d.where, ctx).sql;
    }
    return sql;
}

std::string Translator::updateStatement(const Dml& d, Scope& scope)
{
    const Source& target = scope.sources[0];
    std::string sets;
    std::set<std::string> seen;
    for (const Assignment& a : d.set) {
        const Col& c = findColumn(target, a.column);
        // Duplicates are detected by the column's SQL name, after findColumn has rejected unknown
        // columns.
        if (!seen.insert(c.sql).second)
            throw OracleError(957, "duplicate column name");
        Ctx ctx;
        ctx.scope = &scope;
        // The value is translated with the target in scope, so it may read the row's own columns
        // (SET n = n + 1), and is then converted to the type of the column it goes into.
        Out v = expr(*a.value, ctx);
        sets += (sets.empty() ? "" : ", ") + quoteIdent(c.sql) + " = " + convertTo(v, c.type);
    }
    return "UPDATE " + target.sqlFrom + " SET " + sets;
}

std::string Translator::insertStatement(const Dml& d, Scope& scope)
{
    const Source& target = scope.sources[0];
    std::vector<const Col*> cols;
    std::set<std::string> seen;
    // Without a column list the values go to all the table's columns in table order, and the loop
    // after this one has nothing to do. The pointers stay good because the scope, which owns the
    // columns, outlives this call.
    if (d.columns.empty()) {
        for (const Col& c : target.cols)
            cols.push_back(&c);
    }
    for (const NamePart& p : d.columns) {
        const Col& c = findColumn(target, p);
        if (!seen.insert(c.sql).second)
            throw OracleError(957, "duplicate column name");
        cols.push_back(&c);
    }
    std::string colList;
    for (const Col* c : cols)
        colList += (colList.empty() ? "" : ", ") + quoteIdent(c->sql);
    // Keeps only the table name: '"t" AS a' gives '"t"'. Without " AS " find returns npos and
    // substr keeps the whole text.
    const std::string storage = target.sqlFrom.substr(0, target.sqlFrom.find(" AS "));
    const std::string sql = "INSERT INTO " + storage + " (" + colList + ") ";
    std::string list;
    if (d.select) {
        // The query becomes a subquery so that each of its output columns can be named and
        // converted to the type of the target column in the same place. The count is checked first
        // because the loop indexes q.cols by the target's columns.
        QueryOut q = query(*d.select, nullptr, false);
        checkValueCount(q.cols.size(), cols.size());
        for (std::size_t i = 0; i < cols.size(); ++i) {
            Out o;
            o.sql = quoteIdent(q.cols[i].sql);
            o.type = q.cols[i].type;
            list += (i ? ", " : "") + convertTo(o, cols[i]->type);
        }
        return sql + "SELECT " + list + " FROM (" + q.sql + ")";
    }
    checkValueCount(d.values.size(), cols.size());
    // VALUES expressions are translated against a scope without sources, so there is no table for
    // a column name to resolve to.
    Scope empty;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        Ctx ctx;
        ctx.scope = &empty;
        Out v = expr(*d.values[i], ctx);
        list += (i ? ", " : "") + convertTo(v, cols[i]->type);
    }
    return sql + "VALUES (" + list + ")";
}

// ---------------------------------------------------------------- statements

Translation::Step Translator::blockStep(const BlockStep& s)
{
    // Each step is a SQLite text of its own, so its numbering restarts at ?1. Without this, a
    // second step would carry on from the first one's numbers and list its binds too.
    m_binds.clear();
    Translation::Step step;
    if (s.call) {
        step.isCall = true;
        step.routine = joinParts(s.call->routine);
        // joinParts has already upper-cased the name, so a quoted mixed-case name would wrongly
        // match the catalog; quotedPartsFold rejects it first. The position counts from 0 and the
        // reported column from 1.
        if (!quotedPartsFold(s.call->routine) || !m_catalog.hasProcedure(step.routine))
            throw OracleError(6550, "line 1, column " + std::to_string(s.call->pos + 1)
                                        + ":\nPLS-00201: identifier '" + step.routine
                                        + "' must be declared");
        Scope empty;
        std::string list;
        for (const ExprPtr& a : s.call->args) {
            Ctx ctx;
            ctx.scope = &empty;
            list += (list.empty() ? "" : ", ") + expr(*a, ctx).sql;
        }
        if (!list.empty())
            step.sqlite = "SELECT " + list;
    } else {
        step.sqlite = dmlStatement(*s.dml);
    }
    // Copied only after the text is built, because translating the expressions is what fills
    // m_binds.
    step.binds = m_binds;
    return step;
}

Translation Translator::run(const Statement& st)
{
    Translation t;
    switch (st.kind) {
    case Statement::Kind::Query: {
        t.kind = Translation::Kind::Query;
        QueryOut q = query(*st.query, nullptr, true);
        // Only the SQL text is moved out; q.cols is still read below for the result's names and
        // types.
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
        // Steps are translated in source order and each carries its own binds, so the top-level
        // sqlite and binds stay empty for a block.
        for (const BlockStep& s : st.steps)
            t.steps.push_back(blockStep(s));
        break;
    case Statement::Kind::SetRole:
        t.kind = Translation::Kind::SetRole;
        t.roleName = st.roleName;
        t.rolePassword = st.rolePassword;
        break;
    }
    // These names come from the parser and cover the whole statement, whereas a block's binds are
    // listed step by step.
    t.paramNames = st.bindNames;
    return t;
}

} // namespace detail

Translation translate(const std::string& oracleSql, const Catalog& catalog)
{
    const Statement st = parseStatement(oracleSql);
    // A new Translator for each call starts with no binds and a fresh alias counter, so nothing
    // carries over between statements.
    detail::Translator translator(catalog);
    return translator.run(st);
}

} // namespace orbex::server::sql
