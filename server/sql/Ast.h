#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orbex::server::sql {

// The parsed form of an Oracle-dialect statement, before names are resolved.

struct Query;

// A name as written: unquoted parts are upper-cased, quoted ones kept exactly.
struct NamePart
{
    std::string text;
    bool quoted = false;
};

struct OrderItem;

struct Expr
{
    enum class Kind {
        Number,
        String,
        Null,
        Bind,
        Name,    // column, pseudo-column or routine without parentheses: parts
        Call,    // function or routine with parentheses: parts, args
        Unary,   // op: "-", "+"
        Binary,  // op: "+", "-", "*", "/", "||"
        Compare, // op: "=", "<>", "<", "<=", ">", ">="
        And,
        Or,
        Not,
        IsNull,   // negated
        Between,  // negated; args: value, low, high
        InList,   // negated; args: value, items...
        InQuery,  // negated; args: value (or a row of values), sub
        Like,     // negated; args: value, pattern [, escape]
        Exists,   // sub
        Subquery, // scalar sub
        Case,     // args: [operand], when, then, when, then..., [else]; hasOperand, hasElse
        Row,      // (a, b) list, only as the left side of IN
        TrimCall, // TRIM(mode char FROM value): op = LEADING/TRAILING/BOTH; args: [char], value
    };

    Kind kind = Kind::Null;
    std::string text;            // literal text, bind name, operator
    std::vector<NamePart> parts; // Name, Call
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<Query> sub;
    bool negated = false;
    bool outerJoin = false;  // Name followed by (+)
    bool distinct = false;   // Call: aggregate over distinct values
    bool starArg = false;    // Call: count(*)
    bool hasOperand = false; // Case
    bool hasElse = false;    // Case
    bool over = false;       // Call: analytic form
    std::vector<std::unique_ptr<Expr>> partitionBy;
    std::vector<OrderItem> overOrder;
    int pos = 0;
    std::string source; // the expression as written, for default column names
};

using ExprPtr = std::unique_ptr<Expr>;

struct OrderItem
{
    ExprPtr expr;
    bool descending = false;
    int nulls = 0; // 0 default, 1 first, 2 last
};

struct SelectItem
{
    ExprPtr expr; // null for a star
    bool star = false;
    std::vector<NamePart> starQualifier; // t.* : parts before the star
    NamePart alias;                      // empty text when none
    std::string source;
};

struct FromItem
{
    std::vector<NamePart> table; // a table: schema and name
    std::unique_ptr<Query> sub;  // or an inline view
    NamePart alias;
    int pos = 0;
};

struct QueryBlock
{
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

// A query block or a compound of them, with its ordering.
struct Query
{
    std::unique_ptr<QueryBlock> block;  // when not compound
    std::string setOp;                  // "UNION", "UNION ALL", "INTERSECT", "MINUS"
    std::unique_ptr<Query> left, right; // compound
    std::vector<OrderItem> orderBy;
};

struct Assignment
{
    NamePart column;
    ExprPtr value;
};

struct Dml
{
    enum class Kind { Delete, Update, Insert } kind = Kind::Delete;
    std::vector<NamePart> table;
    NamePart alias;
    ExprPtr where;
    std::vector<Assignment> set;   // Update
    std::vector<NamePart> columns; // Insert
    std::vector<ExprPtr> values;   // Insert ... VALUES
    std::unique_ptr<Query> select; // Insert ... SELECT
};

struct CallStep
{
    std::vector<NamePart> routine;
    std::vector<ExprPtr> args;
    int pos = 0;
};

struct BlockStep
{
    std::unique_ptr<CallStep> call;
    std::unique_ptr<Dml> dml;
};

struct Statement
{
    enum class Kind { Query, Dml, Block, SetRole } kind = Kind::Query;
    std::unique_ptr<Query> query;
    std::unique_ptr<Dml> dml;
    std::vector<BlockStep> steps;
    std::string roleName;
    std::string rolePassword;
    std::vector<std::string> bindNames; // distinct, in order of first appearance in the text
};

} // namespace orbex::server::sql
