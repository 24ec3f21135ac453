#pragma once

// The translator's working parts, shared by its source files:
//   Translator.cpp        statements: queries, DML and anonymous blocks
//   QueryTranslation.cpp  query blocks: FROM sources, star expansion, GROUP BY, ORDER BY
//   OuterJoinPlanner.cpp  the (+) joins of a block's WHERE
//   ExprTranslation.cpp   expressions and names
//   CallTranslation.cpp   calls: aggregates, window functions and their OVER clause, routines
//   BuiltinFunctions.cpp  the built-in Oracle functions, by name
//   Coercion.cpp          Oracle's implicit conversions

#include <set>
#include <string>
#include <vector>

#include "server/sql/Ast.h"
#include "server/sql/Coercion.h"
#include "server/sql/OuterJoinPlanner.h"
#include "server/sql/Translator.h"

namespace orbex::server::sql::detail {

struct Col
{
    std::string name; // as Oracle names it
    std::string sql;  // SQLite column name
    ColumnType type = ColumnType::Unknown;
};

// A table or inline view of a FROM clause.
struct Source
{
    NamePart alias;     // empty when none
    std::string table;  // Oracle table name (upper), tables only
    std::string schema; // Oracle schema (upper), tables only
    bool isTable = false;
    std::string sqlAlias;
    std::string sqlFrom; // what stands in FROM
    std::vector<Col> cols;
};

// The names one query block sees, its parent's after its own.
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

// Where an expression stands, which decides what it may contain.
struct Ctx
{
    Scope* scope = nullptr;
    JoinRefs* refs = nullptr; // a WHERE conjunct of the block: what it reads, for (+) joins
    bool plusAllowed = false;
    bool inOrIn = false;
    bool aggregatesAllowed = false;
    bool windowAllowed = false;
    bool inAggregate = false;
};

struct QueryOut
{
    std::string sql;
    std::vector<Col> cols;
};

std::string quoteIdent(const std::string& name);
std::string quoteText(const std::string& text);
// The upper-case dotted name ("ORBEX.PKG_ORBEX.GET_EMPRESA").
std::string joinParts(const std::vector<NamePart>& parts);
// Whether every quoted part is what its unquoted spelling would be (the catalog knows
// names only in that form).
bool quotedPartsFold(const std::vector<NamePart>& parts);
// ORA-00904 for the name as Oracle prints it: "A"."B".
[[noreturn]] void invalidIdentifier(const std::vector<NamePart>& parts);
// " DESC NULLS FIRST" and the like: Oracle puts NULLs last ascending, first descending,
// unless the item says otherwise.
std::string orderDirection(const OrderItem& item);
// COUNT, SUM, AVG, MIN, MAX.
bool isAggregateName(const std::string& name);
// Aggregates of this query block (not of its subqueries).
bool hasAggregate(const Expr* e);

// Translates one parsed statement against the catalog; one instance per statement.
class Translator
{
public:
    explicit Translator(const Catalog& catalog) : m_catalog(catalog) { }

    Translation run(const Statement& st);

private:
    // Statements (Translator.cpp).
    std::string dmlStatement(const Dml& d);
    std::string insertStatement(const Dml& d, Scope& scope);
    std::string updateStatement(const Dml& d, Scope& scope);
    Translation::Step blockStep(const BlockStep& s);
    std::string bindRef(const std::string& name);
    std::string newAlias(const std::string& hint);

    // Query blocks (QueryTranslation.cpp).
    Source tableSource(const std::vector<NamePart>& parts, const NamePart& alias);
    QueryOut query(const Query& q, Scope* parent, bool top);
    QueryOut compound(const Query& q, Scope* parent, bool top);
    QueryOut block(const QueryBlock& b, Scope* parent, bool top,
                   const std::vector<OrderItem>* orderBy);
    void addSources(const QueryBlock& b, Scope& scope, Scope* parent);
    std::string groupBy(const QueryBlock& b, Scope& scope);
    void selectList(const QueryBlock& b, Scope& scope, std::vector<Col>& outputs,
                    std::vector<std::string>& outputSql);
    void expandStar(const SelectItem& item, const Scope& scope, std::vector<Col>& outputs,
                    std::vector<std::string>& outputSql);
    std::string fromAndWhere(const QueryBlock& b, Scope& scope);
    std::string having(const QueryBlock& b, Scope& scope);
    std::string orderBy(const std::vector<OrderItem>& items, const std::vector<Col>& outputs,
                        const std::vector<std::string>& outputSql, Scope* scope, bool distinct);

    // Expressions (ExprTranslation.cpp).
    Out expr(const Expr& e, Ctx& ctx);
    Out exprNode(const Expr& e, Ctx& ctx);
    Out unary(const Expr& e, Ctx& ctx);
    Out concatenation(const Expr& e, Ctx& ctx);
    Out arithmetic(const Expr& e, Ctx& ctx);
    Out logical(const Expr& e, Ctx& ctx);
    Out between(const Expr& e, Ctx& ctx);
    Out inList(const Expr& e, Ctx& ctx);
    Out inQuery(const Expr& e, Ctx& ctx);
    Out like(const Expr& e, Ctx& ctx);
    Out caseExpr(const Expr& e, Ctx& ctx);
    Out name(const Expr& e, Ctx& ctx);
    Out column(const Expr& e, Ctx& ctx, Scope& scope, int depth, const Source& source,
               const Col& col, int sourceIndex);
    Out unqualifiedName(const Expr& e, Ctx& ctx);
    Out subquery(const Query& q, Ctx& ctx, bool scalar);
    std::vector<Out> args(const Expr& e, Ctx& ctx);

    // Calls (CallTranslation.cpp).
    Out call(const Expr& e, Ctx& ctx);
    Out trimCall(const Expr& e, Ctx& ctx);
    Out aggregate(const Expr& e, const std::string& fn, Ctx& ctx);
    Out ranking(const Expr& e, const std::string& fn, Ctx& ctx);
    std::string overClause(const Expr& e, const Ctx& ctx, bool& ungrouped);
    Out routine(const std::string& name, const std::vector<Out>& args);

    // Binds of the statement (or block step) being translated.
    std::vector<std::string> m_binds;
    int m_aliasCounter = 0;
    const Catalog& m_catalog;
};

} // namespace orbex::server::sql::detail
