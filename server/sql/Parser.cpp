/*
 * Turns the text of one SQL statement into a tree by recursive descent. The text is split into
 * tokens once, and the parsing methods then move one shared index through that list, looking ahead
 * where a choice depends on later tokens. Control runs from the statement kind to queries or DML,
 * then into the expression methods, which call each other from the loosest binding operator to the
 * tightest and return to queries for subqueries. A shared depth counter limits how deep the tree
 * can get. The first problem found throws an OracleError and ends the parse.
 */
#include "server/sql/Parser.h"

#include <algorithm>
#include <set>

#include "server/sql/Lexer.h"
#include "server/sql/OracleError.h"

namespace orbex::server::sql {

// The comparison is exact and the list is in upper case, so the word has to arrive in upper case.
// Callers ask only about unquoted identifiers, which is why a quoted "SELECT" can still name a
// table or a column.
bool isReservedWord(const std::string& w)
{
    static const std::set<std::string> words = {
        "ACCESS",    "ADD",      "ALL",        "ALTER",      "AND",      "ANY",        "AS",
        "ASC",       "AUDIT",    "BETWEEN",    "BY",         "CHAR",     "CHECK",      "CLUSTER",
        "COLUMN",    "COMMENT",  "COMPRESS",   "CONNECT",    "CREATE",   "CURRENT",    "DATE",
        "DECIMAL",   "DEFAULT",  "DELETE",     "DESC",       "DISTINCT", "DROP",       "ELSE",
        "EXCLUSIVE", "EXISTS",   "FILE",       "FLOAT",      "FOR",      "FROM",       "GRANT",
        "GROUP",     "HAVING",   "IDENTIFIED", "IMMEDIATE",  "IN",       "INCREMENT",  "INDEX",
        "INITIAL",   "INSERT",   "INTEGER",    "INTERSECT",  "INTO",     "IS",         "LEVEL",
        "LIKE",      "LOCK",     "LONG",       "MAXEXTENTS", "MINUS",    "MLSLABEL",   "MODE",
        "MODIFY",    "NOAUDIT",  "NOCOMPRESS", "NOT",        "NOWAIT",   "NULL",       "NUMBER",
        "OF",        "OFFLINE",  "ON",         "ONLINE",     "OPTION",   "OR",         "ORDER",
        "PCTFREE",   "PRIOR",    "PRIVILEGES", "PUBLIC",     "RAW",      "RENAME",     "RESOURCE",
        "REVOKE",    "ROW",      "ROWID",      "ROWNUM",     "ROWS",     "SELECT",     "SESSION",
        "SET",       "SHARE",    "SIZE",       "SMALLINT",   "START",    "SUCCESSFUL", "SYNONYM",
        "SYSDATE",   "TABLE",    "THEN",       "TO",         "TRIGGER",  "UID",        "UNION",
        "UNIQUE",    "UPDATE",   "USER",       "VALIDATE",   "VALUES",   "VARCHAR",    "VARCHAR2",
        "VIEW",      "WHENEVER", "WHERE",      "WITH"};
    return words.count(w) != 0;
}

namespace {

// Words after which an alias cannot stand although Oracle does not reserve them.
bool endsItem(const std::string& w)
{
    // Without this list, JOIN in "FROM a JOIN b" would be taken as the alias of a, and the
    // statement would fail at b with a general syntax error instead of the message about ANSI
    // joins.
    static const std::set<std::string> words = {
        "JOIN",   "LEFT",  "RIGHT", "INNER",   "FULL",  "CROSS",     "NATURAL", "OUTER",
        "OFFSET", "FETCH", "PIVOT", "UNPIVOT", "MODEL", "PARTITION", "SAMPLE",  "RETURNING"};
    return words.count(w) != 0;
}

// Nesting and chains of operators both deepen the tree that the translation walks
// recursively; Oracle's own limits are far above what the module writes.
constexpr int kMaxDepth = 200;

// For syntax that is recognised but not handled, so that the error names the feature. [[noreturn]]
// lets a branch end in this call without a return value.
[[noreturn]] void unsupported(const std::string& what)
{
    throw OracleError(3001, "unimplemented feature: " + what);
}

// A parsing method starts with m_at on the first token of its construct and leaves it on the first
// token after it; the caller judges whether what follows is allowed. The token list does not
// change after construction, so a reference from peek() or take() keeps meaning the same token
// while m_at moves on.
class Parser
{
public:
    Parser(const std::string& sql) : m_sql(sql), m_tokens(tokenize(sql)) { }

    Statement statement();

    // Reads the whole token list, not the tree, so the result does not depend on m_at. Names come
    // in order of first appearance and without repeats: binds b, a, b give b, a.
    std::vector<std::string> bindNames() const
    {
        std::vector<std::string> names;
        for (const Token& t : m_tokens)
            if (t.kind == Token::Kind::Bind
                && std::find(names.begin(), names.end(), t.text) == names.end())
                names.push_back(t.text);
        return names;
    }

private:
    // Looking past the end yields the last token, so callers can test peek(1) or peek(2) without a
    // bounds check. This relies on the list being non-empty, and atEnd() on its last token being
    // of kind End.
    const Token& peek(int ahead = 0) const
    {
        std::size_t i = m_at + std::size_t(ahead);
        return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
    }
    // The index stops at the last token, so taking at the end returns that token again and m_at
    // stays valid.
    const Token& take() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }
    bool atEnd() const { return peek().kind == Token::Kind::End; }
    bool acceptOp(const char* op)
    {
        if (peek().isOp(op)) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool acceptWord(const char* w)
    {
        if (peek().isWord(w)) {
            ++m_at;
            return true;
        }
        return false;
    }
    void expectOp(const char* op)
    {
        if (acceptOp(op))
            return;
        // The error depends on the symbol that was expected, not on the one found; only for
        // symbols other than parentheses does it matter whether the text has run out.
        if (std::string(op) == ")")
            throw OracleError(907, "missing right parenthesis");
        if (std::string(op) == "(")
            throw OracleError(906, "missing left parenthesis");
        if (atEnd())
            throw OracleError(921, "unexpected end of SQL command");
        throw OracleError(933, "SQL command not properly ended");
    }
    void expectWord(const char* w)
    {
        if (acceptWord(w))
            return;
        if (std::string(w) == "FROM")
            throw OracleError(923, "FROM keyword not found where expected");
        throw OracleError(905, "missing keyword");
    }

    // One more link of a left-deep chain (a AND b AND c ...): it deepens the tree too.
    void chainLink(int& chain)
    {
        // The link is counted twice: in m_depth for the limit, and in chain so that the caller can
        // take its links off again when its loop ends. Forgetting "m_depth -= chain" would charge
        // one finished chain to everything parsed after it.
        ++chain;
        if (++m_depth > kMaxDepth)
            throw OracleError(3001, "unimplemented feature: statement nested too deeply");
    }

    // Holds one level for as long as the method that owns it runs. A parenthesised expression
    // costs five levels (expr, notExpr, additive, unary, primary). In the select list of a
    // top-level query, which already holds three, a literal can stand in 38 pairs of parentheses
    // (3 + 5 * 39 = 198), while a 39th pair goes over 200 and throws.
    struct DepthGuard
    {
        DepthGuard(int& depth) : m_depth(depth)
        {
            if (++m_depth > kMaxDepth)
                throw OracleError(3001, "unimplemented feature: statement nested too deeply");
        }
        ~DepthGuard() { --m_depth; }
        int& m_depth;
    };

    std::string sourceBetween(int startPos, int endPos) const
    {
        // The range is half-open, in byte offsets of the statement. Offsets that do not form a
        // valid range give empty text, not an exception from substr.
        if (startPos < 0 || endPos < startPos || std::size_t(endPos) > m_sql.size())
            return {};
        return m_sql.substr(std::size_t(startPos), std::size_t(endPos - startPos));
    }
    int endOfPrevious() const
    {
        // Byte offset just after the previous token: start of the current token less blanks.
        int pos = peek().pos;
        while (pos > 0) {
            const char c = m_sql[std::size_t(pos - 1)];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                --pos;
            else
                break;
        }
        return pos;
    }

    // Tells a subquery from a parenthesised expression or list without moving m_at. At least one
    // parenthesis is required, and several are looked through, as in "((SELECT". WITH counts too,
    // so that query() gets to report it as an unsupported feature.
    bool startsQueryAfterParen() const
    {
        std::size_t i = m_at;
        while (i < m_tokens.size() && m_tokens[i].isOp("("))
            ++i;
        return i > m_at && i < m_tokens.size()
               && (m_tokens[i].isWord("SELECT") || m_tokens[i].isWord("WITH"));
    }

    // Unlike startsQueryAfterParen(), this also accepts a query that starts right at the current
    // token. It is the test to use once the opening parenthesis has been consumed.
    bool startsQuery() const
    {
        if (peek().isWord("SELECT"))
            return true;
        if (peek().isWord("WITH"))
            return true;
        // ( ( select ...
        std::size_t i = m_at;
        while (i < m_tokens.size() && m_tokens[i].isOp("("))
            ++i;
        return i > m_at && i < m_tokens.size() && m_tokens[i].isWord("SELECT");
    }

    std::unique_ptr<Query> query();
    std::unique_ptr<Query> queryTerm();
    std::unique_ptr<QueryBlock> queryBlock();
    std::vector<OrderItem> orderItems();
    bool aliasFollows() const;
    NamePart alias();
    FromItem fromItem();
    std::vector<NamePart> qualifiedName();

    ExprPtr expr();
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr comparison();
    ExprPtr additive();
    ExprPtr multiplicative();
    ExprPtr unary();
    ExprPtr primary();
    ExprPtr nameOrCall();
    ExprPtr caseExpr();
    void callTail(Expr& call);

    std::unique_ptr<Dml> dml();
    void statementEnd(bool allowSemicolon);

    // Only a reference: the caller's string must outlive the parser. Token positions are used as
    // byte offsets into it, for the text of select items and for role passwords.
    const std::string& m_sql;
    std::vector<Token> m_tokens;
    std::size_t m_at = 0;
    // Shared by DepthGuard and chainLink(), so nesting and operator chains draw on the same limit.
    // It is not wound back fully when the limit is exceeded, as that exception ends the parse.
    int m_depth = 0;
};

ExprPtr makeExpr(Expr::Kind kind, int pos)
{
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->pos = pos;
    return e;
}

// Chooses the statement kind from the first token, or the first two for SET ROLE. Queries, DML and
// SET ROLE finish with statementEnd(), which rejects leftover tokens; blocks and calls make their
// own check, because their end looks different.
Statement Parser::statement()
{
    Statement st;
    if (atEnd())
        throw OracleError(900, "invalid SQL statement");
    // An opening parenthesis goes to query() even when no SELECT follows, so "(1)" fails with
    // ORA-00928 for the missing SELECT and not with the general ORA-00900.
    if (startsQuery() || peek().isOp("(")) {
        st.kind = Statement::Kind::Query;
        st.query = query();
        statementEnd(false);
        return st;
    }
    const Token& first = peek();
    if (first.isWord("DELETE") || first.isWord("UPDATE") || first.isWord("INSERT")) {
        st.kind = Statement::Kind::Dml;
        st.dml = dml();
        statementEnd(false);
        return st;
    }
    if (first.isWord("SET") && peek(1).isWord("ROLE")) {
        m_at += 2;
        st.kind = Statement::Kind::SetRole;
        const Token& role = take();
        if (role.kind != Token::Kind::Ident && role.kind != Token::Kind::QuotedIdent)
            throw OracleError(1919, "role does not exist");
        st.roleName = role.text;
        // The password clause is optional. For an unquoted password the slice starts at the
        // token's position and has the length of its text, so the token text must have as many
        // bytes as its spelling in the statement.
        if (acceptWord("IDENTIFIED")) {
            expectWord("BY");
            const Token& pw = take();
            if (pw.kind != Token::Kind::Ident && pw.kind != Token::Kind::QuotedIdent
                && pw.kind != Token::Kind::Number)
                throw OracleError(988, "missing or invalid password(s)");
            // The password is case-sensitive: take it as written.
            st.rolePassword = pw.kind == Token::Kind::QuotedIdent
                                  ? pw.text
                                  : m_sql.substr(
                                      std::size_t(pw.pos),
                                      std::min(m_sql.size() - std::size_t(pw.pos), pw.text.size()));
        }
        statementEnd(false);
        return st;
    }
    if (first.isWord("BEGIN") || first.isWord("CALL")) {
        st.kind = Statement::Kind::Block;
        const bool isCall = first.isWord("CALL");
        ++m_at;
        // One turn per step. BEGIN repeats until END, while CALL leaves after a single step. END
        // is tested before a step is read, so a block without steps is accepted and gives an empty
        // list.
        for (;;) {
            if (!isCall && acceptWord("END")) {
                acceptOp(";");
                // The semicolon after END may be left out, but nothing else may follow. The column
                // in these messages is the byte offset plus one, counted from the start of the
                // whole text, since the line is given as 1 throughout.
                if (!atEnd())
                    throw OracleError(6550, "line 1, column " + std::to_string(peek().pos + 1)
                                                + ":\nPLS-00103: Encountered the symbol \""
                                                + peek().text + "\"");
                break;
            }
            if (atEnd())
                throw OracleError(6550,
                                  "line 1, column " + std::to_string(peek().pos + 1)
                                      + ":\nPLS-00103: Encountered the symbol \"end-of-file\"");
            BlockStep step;
            // dml() stops at the first token it cannot use and does not check for the end of the
            // statement. That is what lets it serve here too, where a semicolon and further steps
            // follow.
            if (peek().isWord("DELETE") || peek().isWord("UPDATE") || peek().isWord("INSERT")) {
                if (isCall)
                    throw OracleError(6576, "not a valid function or procedure name");
                step.dml = dml();
            } else if (peek().isWord("NULL") && peek(1).isOp(";")) {
                // Only NULL is consumed here, its semicolon below. The step then holds neither a
                // call nor a DML statement and is not added to the list.
                ++m_at;
            } else if (peek().kind == Token::Kind::Ident
                       || peek().kind == Token::Kind::QuotedIdent) {
                auto call = std::make_unique<CallStep>();
                call->pos = peek().pos;
                call->routine = qualifiedName();
                // In a block a routine may be named without parentheses, as in "BEGIN p; END;",
                // and gets an empty argument list. CALL insists on the parentheses, even when
                // there is nothing between them.
                if (acceptOp("(")) {
                    if (!acceptOp(")")) {
                        do {
                            // A named argument shows only in its second token, "p => 1", so the
                            // test has to look one token past the name before expr() takes that
                            // name for a column.
                            if (peek(1).isOp("=>"))
                                unsupported("named arguments");
                            call->args.push_back(expr());
                        } while (acceptOp(","));
                        expectOp(")");
                    }
                } else if (isCall) {
                    throw OracleError(6576, "not a valid function or procedure name");
                }
                step.call = std::move(call);
            } else {
                throw OracleError(6550, "line 1, column " + std::to_string(peek().pos + 1)
                                            + ":\nPLS-00103: Encountered the symbol \""
                                            + peek().text + "\"");
            }
            if (step.call || step.dml)
                st.steps.push_back(std::move(step));
            // CALL takes no closing semicolon: anything after the routine is an error. In a block,
            // every step must be closed by one, the last before END included.
            if (isCall) {
                if (!atEnd())
                    throw OracleError(933, "SQL command not properly ended");
                break;
            }
            if (!acceptOp(";"))
                throw OracleError(6550, "line 1, column " + std::to_string(peek().pos + 1)
                                            + ":\nPLS-00103: Encountered the symbol \""
                                            + (atEnd() ? std::string("end-of-file") : peek().text)
                                            + "\" when expecting \";\"");
        }
        return st;
    }
    if (first.isWord("DECLARE"))
        unsupported("DECLARE blocks");
    throw OracleError(900, "invalid SQL statement");
}

// Apart from the end of the text, everything that reaches this point is an error, and the tests
// only choose the message. Leftover tokens often mean a known clause that the grammar does not
// read, so those are named before the general ORA-00933.
void Parser::statementEnd(bool allowSemicolon)
{
    if (atEnd())
        return;
    if (peek().isOp(";"))
        throw OracleError(911, "invalid character");
    if (peek().isWord("FOR") && peek(1).isWord("UPDATE"))
        unsupported("FOR UPDATE");
    if (peek().isWord("CONNECT") || peek().isWord("START"))
        unsupported("hierarchical queries");
    if (peek().isWord("JOIN") || peek().isWord("LEFT") || peek().isWord("RIGHT")
        || peek().isWord("INNER") || peek().isWord("FULL") || peek().isWord("CROSS")
        || peek().isWord("NATURAL"))
        unsupported("ANSI joins");
    if (peek().isOp(")"))
        throw OracleError(907, "missing right parenthesis");
    throw OracleError(933, "SQL command not properly ended");
}

// Reads one to three parts; the size is tested after the part is added, so a.b.c passes and
// a.b.c.d throws. Each part records whether it was quoted. Reserved words are refused only when
// unquoted.
std::vector<NamePart> Parser::qualifiedName()
{
    std::vector<NamePart> parts;
    for (;;) {
        const Token& t = peek();
        if (t.kind == Token::Kind::Ident) {
            if (isReservedWord(t.text))
                throw OracleError(903, "invalid table name");
            parts.push_back({t.text, false});
        } else if (t.kind == Token::Kind::QuotedIdent) {
            parts.push_back({t.text, true});
        } else {
            throw OracleError(903, "invalid table name");
        }
        ++m_at;
        if (parts.size() > 3)
            throw OracleError(933, "SQL command not properly ended");
        if (!acceptOp("."))
            break;
    }
    if (peek().isOp("@"))
        unsupported("database links");
    return parts;
}

// Parses one DELETE, UPDATE or INSERT and leaves the token after it to the caller. A statement
// that starts with neither of the first two must be an INSERT, or expectWord() throws.
std::unique_ptr<Dml> Parser::dml()
{
    DepthGuard guard(m_depth);
    auto d = std::make_unique<Dml>();
    if (acceptWord("DELETE")) {
        d->kind = Dml::Kind::Delete;
        acceptWord("FROM");
        d->table = qualifiedName();
        if (aliasFollows())
            d->alias = alias();
        if (acceptWord("WHERE"))
            d->where = expr();
    } else if (acceptWord("UPDATE")) {
        d->kind = Dml::Kind::Update;
        d->table = qualifiedName();
        if (aliasFollows() && !peek().isWord("SET"))
            d->alias = alias();
        expectWord("SET");
        do {
            Assignment a;
            const Token& c = take();
            if (c.kind == Token::Kind::Ident && !isReservedWord(c.text))
                a.column = {c.text, false};
            else if (c.kind == Token::Kind::QuotedIdent)
                a.column = {c.text, true};
            else
                throw OracleError(904, "invalid identifier");
            // In "SET t.a = 1" the name read first was a qualifier. It is overwritten by the
            // column after the dot and not kept, nor is it compared with the table or its alias
            // here.
            if (acceptOp(".")) {
                // alias.column
                const Token& c2 = take();
                if (c2.kind == Token::Kind::Ident && !isReservedWord(c2.text))
                    a.column = {c2.text, false};
                else if (c2.kind == Token::Kind::QuotedIdent)
                    a.column = {c2.text, true};
                else
                    throw OracleError(904, "invalid identifier");
            }
            if (!acceptOp("="))
                throw OracleError(927, "missing equal sign");
            a.value = expr();
            d->set.push_back(std::move(a));
        } while (acceptOp(","));
        if (acceptWord("WHERE"))
            d->where = expr();
    } else {
        expectWord("INSERT");
        expectWord("INTO");
        d->kind = Dml::Kind::Insert;
        d->table = qualifiedName();
        if (aliasFollows() && !peek().isWord("VALUES") && !peek().isWord("SELECT"))
            d->alias = alias();
        // A parenthesis after the table opens either a column list, "t (a, b) VALUES ...", or a
        // query, "t (SELECT ...)". Only the first is consumed here; the second is left for query()
        // below.
        if (peek().isOp("(") && !startsQueryAfterParen()) {
            ++m_at;
            do {
                const Token& c = take();
                if (c.kind == Token::Kind::Ident && !isReservedWord(c.text))
                    d->columns.push_back({c.text, false});
                else if (c.kind == Token::Kind::QuotedIdent)
                    d->columns.push_back({c.text, true});
                else
                    throw OracleError(928, "missing SELECT keyword");
            } while (acceptOp(","));
            expectOp(")");
        }
        // The number of values is not compared with the number of columns at this stage; both
        // lists go into the tree as written.
        if (acceptWord("VALUES")) {
            expectOp("(");
            do {
                d->values.push_back(expr());
            } while (acceptOp(","));
            expectOp(")");
        } else if (startsQuery() || peek().isOp("(")) {
            d->select = query();
        } else {
            throw OracleError(926, "missing VALUES keyword");
        }
    }
    return d;
}

// Set operators have equal rank and group from the left: "a UNION b MINUS c" becomes (a UNION b)
// MINUS c. Each operator wraps what has been read so far as the left side of a new node, so the
// tree gets one level deeper per operator, which chainLink() counts.
std::unique_ptr<Query> Parser::query()
{
    DepthGuard guard(m_depth);
    if (peek().isWord("WITH"))
        unsupported("WITH clause");
    auto q = queryTerm();
    int chain = 0;
    for (;;) {
        std::string op;
        if (peek().isWord("UNION")) {
            ++m_at;
            op = acceptWord("ALL") ? "UNION ALL" : "UNION";
        } else if (peek().isWord("INTERSECT")) {
            ++m_at;
            op = "INTERSECT";
        } else if (peek().isWord("MINUS")) {
            ++m_at;
            op = "MINUS";
        } else {
            break;
        }
        chainLink(chain);
        auto compound = std::make_unique<Query>();
        compound->setOp = op;
        compound->left = std::move(q);
        compound->right = queryTerm();
        q = std::move(compound);
    }
    // ORDER BY is read after the set operators and so belongs to the whole compound, not to its
    // last branch.
    if (peek().isWord("ORDER")) {
        ++m_at;
        if (acceptWord("SIBLINGS"))
            unsupported("ORDER SIBLINGS BY");
        expectWord("BY");
        // The list can already be filled when the query was a single parenthesised one with its
        // own ORDER BY, since queryTerm() hands that node back unwrapped. A second ORDER BY
        // outside the parentheses is refused instead of replacing the first.
        if (!q->orderBy.empty())
            throw OracleError(933, "SQL command not properly ended");
        q->orderBy = orderItems();
    }
    m_depth -= chain;
    return q;
}

// Parentheses leave no node of their own: the inner query is returned as it is, and the grouping
// shows only in the shape of the tree.
std::unique_ptr<Query> Parser::queryTerm()
{
    DepthGuard guard(m_depth);
    if (acceptOp("(")) {
        auto q = query();
        expectOp(")");
        return q;
    }
    auto q = std::make_unique<Query>();
    q->block = queryBlock();
    return q;
}

// Serves both the ORDER BY of a query and the one inside OVER. nulls is 1 for NULLS FIRST and 2
// for NULLS LAST; without the clause it keeps its default, so an unstated order can be told from a
// stated one.
std::vector<OrderItem> Parser::orderItems()
{
    std::vector<OrderItem> items;
    do {
        OrderItem item;
        item.expr = expr();
        if (acceptWord("DESC"))
            item.descending = true;
        else
            acceptWord("ASC");
        if (acceptWord("NULLS")) {
            if (acceptWord("FIRST"))
                item.nulls = 1;
            else if (acceptWord("LAST"))
                item.nulls = 2;
            else
                throw OracleError(905, "missing keyword");
        }
        items.push_back(std::move(item));
    } while (acceptOp(","));
    return items;
}

// Only looks, without consuming. A quoted name is accepted whatever its text, while an unquoted
// one must be neither reserved nor a word that begins a following clause.
bool Parser::aliasFollows() const
{
    const Token& t = peek();
    if (t.kind == Token::Kind::QuotedIdent)
        return true;
    if (t.kind != Token::Kind::Ident)
        return false;
    if (isReservedWord(t.text) || endsItem(t.text))
        return false;
    return true;
}

// Takes the current token whatever it is, so the caller must have checked it first, with
// aliasFollows() or a test of its own.
NamePart Parser::alias()
{
    const Token& t = take();
    return {t.text, t.kind == Token::Kind::QuotedIdent};
}

// Reads the clauses of one SELECT in the order they are written. ORDER BY is left to query(),
// because it may apply to several blocks joined by set operators.
std::unique_ptr<QueryBlock> Parser::queryBlock()
{
    DepthGuard guard(m_depth);
    if (!acceptWord("SELECT"))
        throw OracleError(928, "missing SELECT keyword");
    auto b = std::make_unique<QueryBlock>();
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
        b->distinct = true;
    else
        acceptWord("ALL");
    do {
        SelectItem item;
        const int start = peek().pos;
        if (peek().isOp("*")) {
            ++m_at;
            item.star = true;
        } else {
            // t.* or schema.t.*
            std::size_t i = m_at;
            std::vector<NamePart> parts;
            bool qualifiedStar = false;
            while (i + 1 < m_tokens.size()
                   && (m_tokens[i].kind == Token::Kind::Ident
                       || m_tokens[i].kind == Token::Kind::QuotedIdent)
                   && m_tokens[i + 1].isOp(".")) {
                parts.push_back({m_tokens[i].text, m_tokens[i].kind == Token::Kind::QuotedIdent});
                i += 2;
                if (i < m_tokens.size() && m_tokens[i].isOp("*")) {
                    qualifiedStar = true;
                    break;
                }
            }
            if (qualifiedStar) {
                item.star = true;
                item.starQualifier = std::move(parts);
                m_at = i + 1;
            } else {
                item.expr = expr();
                // Must come before the alias is read: endOfPrevious() measures back from the
                // current token, so afterwards the alias would be part of the text. For "a + 1 x"
                // the text is "a + 1".
                item.source = sourceBetween(start, endOfPrevious());
                // After AS a usable name is required. Without AS the alias is optional, and a
                // token that cannot be one is left for the next clause.
                if (acceptWord("AS")) {
                    if (peek().kind != Token::Kind::Ident
                        && peek().kind != Token::Kind::QuotedIdent)
                        throw OracleError(923, "FROM keyword not found where expected");
                    if (peek().kind == Token::Kind::Ident && isReservedWord(peek().text))
                        throw OracleError(923, "FROM keyword not found where expected");
                    item.alias = alias();
                } else if (aliasFollows()) {
                    item.alias = alias();
                }
            }
        }
        b->items.push_back(std::move(item));
    } while (acceptOp(","));
    if (peek().isWord("INTO"))
        unsupported("SELECT INTO");
    // FROM is mandatory, so "SELECT 1" alone fails with ORA-00923.
    expectWord("FROM");
    do {
        b->from.push_back(fromItem());
    } while (acceptOp(","));
    if (peek().isWord("JOIN") || peek().isWord("LEFT") || peek().isWord("RIGHT")
        || peek().isWord("INNER") || peek().isWord("FULL") || peek().isWord("CROSS")
        || peek().isWord("NATURAL"))
        unsupported("ANSI joins");
    if (acceptWord("WHERE"))
        b->where = expr();
    if (peek().isWord("CONNECT") || peek().isWord("START"))
        unsupported("hierarchical queries");
    // Two rounds accept GROUP BY and HAVING in either order, each at most once. A repeated clause
    // is not consumed, so it is left over for the caller, which finds a token it does not expect.
    for (int round = 0; round < 2; ++round) {
        if (peek().isWord("GROUP") && b->groupBy.empty()) {
            ++m_at;
            expectWord("BY");
            do {
                b->groupBy.push_back(expr());
            } while (acceptOp(","));
        } else if (peek().isWord("HAVING") && !b->having) {
            ++m_at;
            b->having = expr();
        }
    }
    return b;
}

// Reads either a parenthesised query or a table name, then an optional alias. qualifiedName() lets
// three parts through for routine names, so the limit of two for tables, schema and name, is
// applied here.
FromItem Parser::fromItem()
{
    DepthGuard guard(m_depth);
    FromItem item;
    item.pos = peek().pos;
    if (acceptOp("(")) {
        if (!startsQuery())
            throw OracleError(903, "invalid table name");
        item.sub = query();
        expectOp(")");
    } else {
        if (peek().isWord("TABLE") || peek().isWord("LATERAL"))
            unsupported("table expressions");
        item.table = qualifiedName();
        if (item.table.size() > 2)
            throw OracleError(933, "SQL command not properly ended");
    }
    // Oracle allows AS before a column alias but not before a table alias, so it is refused here.
    if (peek().isWord("AS"))
        throw OracleError(933, "SQL command not properly ended");
    if (aliasFollows())
        item.alias = alias();
    return item;
}

// Entry point for a complete expression, starting at the loosest operator. The guard here and
// those further down make each return to expr() through parentheses or arguments count towards the
// limit.
ExprPtr Parser::expr()
{
    DepthGuard guard(m_depth);
    return orExpr();
}

// Builds a left-deep tree: "a OR b OR c" becomes Or(Or(a, b), c). The operands come from
// andExpr(), so AND binds more tightly and "a OR b AND c" becomes Or(a, And(b, c)).
ExprPtr Parser::orExpr()
{
    auto left = andExpr();
    int chain = 0;
    while (peek().isWord("OR")) {
        chainLink(chain);
        const int pos = take().pos;
        auto e = makeExpr(Expr::Kind::Or, pos);
        e->args.push_back(std::move(left));
        e->args.push_back(andExpr());
        left = std::move(e);
    }
    m_depth -= chain;
    return left;
}

ExprPtr Parser::andExpr()
{
    auto left = notExpr();
    int chain = 0;
    while (peek().isWord("AND")) {
        // The link is counted before its right operand is parsed, so a long chain leaves less
        // depth for its later operands. With plain columns as operands, the WHERE of a top-level
        // query takes 192 ANDs: four levels are held before the chain and the last operand needs
        // four more.
        chainLink(chain);
        const int pos = take().pos;
        auto e = makeExpr(Expr::Kind::And, pos);
        e->args.push_back(std::move(left));
        e->args.push_back(notExpr());
        left = std::move(e);
    }
    m_depth -= chain;
    return left;
}

// NOT binds more loosely than the comparisons, so "NOT a = b" negates the whole comparison. The
// call to itself allows "NOT NOT a", with one level counted for each NOT.
ExprPtr Parser::notExpr()
{
    DepthGuard guard(m_depth);
    if (peek().isWord("NOT")) {
        const int pos = take().pos;
        auto e = makeExpr(Expr::Kind::Not, pos);
        e->args.push_back(notExpr());
        return e;
    }
    return comparison();
}

// Reads one operand and at most one comparison after it. Without an operator the operand itself is
// returned, which is how plain values pass through the logical levels. In "a = b = c" the second
// "=" is not consumed and is left for the caller to reject.
ExprPtr Parser::comparison()
{
    auto left = additive();
    const Token& t = peek();
    const int pos = t.pos;
    static const char* const ops[] = {"=", "<>", "!=", "^=", "<", "<=", ">", ">="};
    for (const char* op : ops) {
        if (t.isOp(op)) {
            ++m_at;
            if (peek().isWord("ANY") || peek().isWord("ALL") || peek().isWord("SOME"))
                unsupported("ANY / ALL comparisons");
            auto e = makeExpr(Expr::Kind::Compare, pos);
            std::string o = op;
            // The spellings "!=" and "^=" become "<>", so the tree knows a single form of
            // inequality.
            if (o == "!=" || o == "^=")
                o = "<>";
            e->text = o;
            e->args.push_back(std::move(left));
            e->args.push_back(additive());
            return e;
        }
    }
    bool negated = false;
    // NOT is consumed only when BETWEEN, IN or LIKE follows. It then becomes a flag on that node,
    // not a Not node around it.
    if (t.isWord("NOT")
        && (peek(1).isWord("BETWEEN") || peek(1).isWord("IN") || peek(1).isWord("LIKE"))) {
        negated = true;
        ++m_at;
    }
    if (acceptWord("BETWEEN")) {
        auto e = makeExpr(Expr::Kind::Between, pos);
        e->negated = negated;
        e->args.push_back(std::move(left));
        // The bounds are read with additive(), which stops at AND. With expr() the first bound in
        // "x BETWEEN 1 AND 2" would swallow the AND, and expectWord() would not find it.
        e->args.push_back(additive());
        expectWord("AND");
        e->args.push_back(additive());
        return e;
    }
    if (acceptWord("IN")) {
        if (!peek().isOp("("))
            throw OracleError(906, "missing left parenthesis");
        // The two forms of IN give different nodes: InQuery holds the tested value in args and the
        // query in sub, while InList holds the tested value first in args and the candidates after
        // it.
        if (startsQueryAfterParen()) {
            ++m_at;
            auto e = makeExpr(Expr::Kind::InQuery, pos);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->sub = query();
            expectOp(")");
            return e;
        }
        ++m_at;
        auto e = makeExpr(Expr::Kind::InList, pos);
        e->negated = negated;
        e->args.push_back(std::move(left));
        do {
            e->args.push_back(additive());
        } while (acceptOp(","));
        expectOp(")");
        return e;
    }
    if (acceptWord("LIKE")) {
        auto e = makeExpr(Expr::Kind::Like, pos);
        e->negated = negated;
        e->args.push_back(std::move(left));
        e->args.push_back(additive());
        // ESCAPE adds a third argument, so its presence can be told from the number of arguments.
        if (acceptWord("ESCAPE"))
            e->args.push_back(additive());
        return e;
    }
    if (negated)
        throw OracleError(920, "invalid relational operator");
    if (acceptWord("IS")) {
        auto e = makeExpr(Expr::Kind::IsNull, pos);
        e->negated = acceptWord("NOT");
        if (!acceptWord("NULL"))
            throw OracleError(908, "missing NULL keyword");
        e->args.push_back(std::move(left));
        return e;
    }
    return left;
}

// "+", "-" and "||" share one rank and group from the left: "1 - 2 + 3" becomes (1 - 2) + 3, and
// "a || b + c" becomes (a || b) + c.
ExprPtr Parser::additive()
{
    DepthGuard guard(m_depth);
    auto left = multiplicative();
    int chain = 0;
    for (;;) {
        const Token& t = peek();
        if (t.isOp("+") || t.isOp("-") || t.isOp("||")) {
            chainLink(chain);
            ++m_at;
            auto e = makeExpr(Expr::Kind::Binary, t.pos);
            e->text = t.text;
            e->args.push_back(std::move(left));
            e->args.push_back(multiplicative());
            left = std::move(e);
        } else {
            m_depth -= chain;
            return left;
        }
    }
}

ExprPtr Parser::multiplicative()
{
    auto left = unary();
    int chain = 0;
    for (;;) {
        const Token& t = peek();
        if (t.isOp("*") || t.isOp("/")) {
            chainLink(chain);
            ++m_at;
            auto e = makeExpr(Expr::Kind::Binary, t.pos);
            e->text = t.text;
            e->args.push_back(std::move(left));
            e->args.push_back(unary());
            left = std::move(e);
        } else if (t.isOp("**")) {
            unsupported("** operator");
        } else {
            m_depth -= chain;
            return left;
        }
    }
}

// A sign applies to the next unary operand only, so "-a * b" becomes (-a) * b. A negative number
// is a Unary node over a positive Number, not a literal of its own.
ExprPtr Parser::unary()
{
    DepthGuard guard(m_depth);
    const Token& t = peek();
    if (t.isOp("-") || t.isOp("+")) {
        ++m_at;
        auto e = makeExpr(Expr::Kind::Unary, t.pos);
        e->text = t.text;
        e->args.push_back(unary());
        return e;
    }
    if (t.isWord("PRIOR"))
        unsupported("hierarchical queries");
    return primary();
}

ExprPtr Parser::primary()
{
    DepthGuard guard(m_depth);
    const Token& t = peek();
    switch (t.kind) {
    case Token::Kind::Number: {
        ++m_at;
        auto e = makeExpr(Expr::Kind::Number, t.pos);
        e->text = t.text;
        return e;
    }
    case Token::Kind::String: {
        ++m_at;
        auto e = makeExpr(Expr::Kind::String, t.pos);
        e->text = t.text;
        return e;
    }
    case Token::Kind::Bind: {
        ++m_at;
        auto e = makeExpr(Expr::Kind::Bind, t.pos);
        e->text = t.text;
        return e;
    }
    case Token::Kind::Op:
        if (t.isOp("(")) {
            // Three things can start with a parenthesis. A query becomes a Subquery node; "(a, b)"
            // becomes a Row with its items in args; "(a)" returns the inner expression without a
            // node, as the tree already shows the grouping.
            if (startsQueryAfterParen()) {
                ++m_at;
                auto e = makeExpr(Expr::Kind::Subquery, t.pos);
                e->sub = query();
                expectOp(")");
                return e;
            }
            ++m_at;
            auto inner = expr();
            if (peek().isOp(",")) {
                auto row = makeExpr(Expr::Kind::Row, t.pos);
                row->args.push_back(std::move(inner));
                while (acceptOp(","))
                    row->args.push_back(expr());
                expectOp(")");
                return row;
            }
            expectOp(")");
            return inner;
        }
        if (atEnd())
            throw OracleError(936, "missing expression");
        throw OracleError(936, "missing expression");
    case Token::Kind::End: throw OracleError(936, "missing expression");
    case Token::Kind::Ident:
        // NULL, EXISTS and DATE are reserved words and would be refused by the general test
        // further down, so they are handled first. CASE is not on that list and would otherwise be
        // read as a column name.
        if (t.text == "NULL") {
            ++m_at;
            return makeExpr(Expr::Kind::Null, t.pos);
        }
        if (t.text == "CASE")
            return caseExpr();
        if (t.text == "EXISTS" && peek(1).isOp("(")) {
            ++m_at;
            const int pos = t.pos;
            ++m_at;
            if (!startsQuery())
                throw OracleError(928, "missing SELECT keyword");
            auto e = makeExpr(Expr::Kind::Exists, pos);
            e->sub = query();
            expectOp(")");
            return e;
        }
        // The literal is rewritten as a call of TO_DATE with a fixed format, so later stages meet
        // one form of date conversion only. DATE without a string after it goes on to the reserved
        // word test and fails there.
        if (t.text == "DATE" && peek(1).kind == Token::Kind::String) {
            // ANSI date literal: DATE 'YYYY-MM-DD'.
            ++m_at;
            auto e = makeExpr(Expr::Kind::Call, t.pos);
            e->parts = {{"TO_DATE", false}};
            auto text = makeExpr(Expr::Kind::String, peek().pos);
            text->text = take().text;
            auto fmt = makeExpr(Expr::Kind::String, t.pos);
            fmt->text = "YYYY-MM-DD";
            e->args.push_back(std::move(text));
            e->args.push_back(std::move(fmt));
            return e;
        }
        // These six words are reserved but stand for values, so they may start an expression. The
        // other reserved words mean that the operand is absent, as in "SELECT FROM t".
        if (isReservedWord(t.text) && t.text != "USER" && t.text != "SYSDATE" && t.text != "ROWID"
            && t.text != "ROWNUM" && t.text != "UID" && t.text != "LEVEL")
            throw OracleError(936, "missing expression");
        return nameOrCall();
    case Token::Kind::QuotedIdent: return nameOrCall();
    }
    throw OracleError(936, "missing expression");
}

// The parts lie flat in args: the operand if there is one, then pairs of WHEN and THEN, then the
// ELSE value. hasOperand and hasElse are needed to split them again. "CASE x WHEN 1 THEN 'a' ELSE
// 'b' END" gives x, 1, 'a', 'b' with both flags set.
ExprPtr Parser::caseExpr()
{
    DepthGuard guard(m_depth);
    auto e = makeExpr(Expr::Kind::Case, take().pos);
    if (!peek().isWord("WHEN")) {
        e->hasOperand = true;
        e->args.push_back(expr());
    }
    if (!peek().isWord("WHEN"))
        throw OracleError(905, "missing keyword");
    while (acceptWord("WHEN")) {
        e->args.push_back(expr());
        expectWord("THEN");
        e->args.push_back(expr());
    }
    if (acceptWord("ELSE")) {
        e->hasElse = true;
        e->args.push_back(expr());
    }
    expectWord("END");
    return e;
}

// Reads a dotted name of up to four parts and then decides from what follows whether it is a call,
// an outer-join column or a plain name. A word without parentheses, such as SYSDATE, therefore
// gives a Name node and not a Call.
ExprPtr Parser::nameOrCall()
{
    const int pos = peek().pos;
    std::vector<NamePart> parts;
    for (;;) {
        const Token& t = peek();
        if (t.kind == Token::Kind::Ident)
            parts.push_back({t.text, false});
        else if (t.kind == Token::Kind::QuotedIdent)
            parts.push_back({t.text, true});
        else if (!parts.empty())
            throw OracleError(904, "invalid identifier");
        else
            throw OracleError(936, "missing expression");
        ++m_at;
        if (parts.size() > 4)
            throw OracleError(904, "invalid identifier");
        // The dot is consumed only when a name follows it; otherwise it stays for the caller.
        if (!(peek().isOp(".")
              && (peek(1).kind == Token::Kind::Ident || peek(1).kind == Token::Kind::QuotedIdent)))
            break;
        ++m_at;
    }
    // (+) marks the optional side of an old-style outer join.
    if (peek().isOp("(") && peek(1).isOp("+") && peek(2).isOp(")")) {
        m_at += 3;
        auto e = makeExpr(Expr::Kind::Name, pos);
        e->parts = std::move(parts);
        e->outerJoin = true;
        return e;
    }
    if (peek().isOp("(")) {
        ++m_at;
        auto e = makeExpr(Expr::Kind::Call, pos);
        e->parts = std::move(parts);
        // Only the bare, unquoted name counts as the built-in with its special syntax; with a
        // schema in front, or in quotes, the name is parsed like other functions.
        const bool isTrim = e->parts.size() == 1 && !e->parts[0].quoted
                            && e->parts[0].text == "TRIM";
        if (isTrim
            && (peek().isWord("LEADING") || peek().isWord("TRAILING") || peek().isWord("BOTH"))) {
            e->kind = Expr::Kind::TrimCall;
            e->text = take().text;
            // The characters to trim may be left out. "TRIM(LEADING '0' FROM x)" gives two
            // arguments, '0' and x, while "TRIM(LEADING FROM x)" gives x alone, so the trimmed
            // text is the last argument in both.
            if (!peek().isWord("FROM"))
                e->args.push_back(expr());
            expectWord("FROM");
            e->args.push_back(expr());
            expectOp(")");
            return e;
        }
        if (peek().isOp(")")) {
            ++m_at;
        } else if (peek().isOp("*")) {
            ++m_at;
            e->starArg = true;
            expectOp(")");
        } else {
            if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
                e->distinct = true;
            else
                acceptWord("ALL");
            e->args.push_back(expr());
            // "TRIM('0' FROM x)" reveals its form only after the first argument. The node is then
            // turned from a Call into a TrimCall with BOTH filled in, while "TRIM(x)" stays an
            // ordinary Call.
            if (isTrim && acceptWord("FROM")) {
                e->kind = Expr::Kind::TrimCall;
                e->text = "BOTH";
                e->args.push_back(expr());
                expectOp(")");
                return e;
            }
            while (acceptOp(",")) {
                if (peek(1).isOp("=>"))
                    unsupported("named arguments");
                e->args.push_back(expr());
            }
            expectOp(")");
        }
        // OVER comes after the closing parenthesis, so it is read last. The TRIM forms with FROM
        // have returned by now and take no such tail.
        callTail(*e);
        return e;
    }
    auto e = makeExpr(Expr::Kind::Name, pos);
    e->parts = std::move(parts);
    return e;
}

// Adds the OVER clause to a call already built. The over flag is set apart from the lists because
// "OVER ()" is valid and leaves both of them empty.
void Parser::callTail(Expr& call)
{
    if (peek().isWord("WITHIN") || peek().isWord("KEEP"))
        unsupported("ordered-set aggregates");
    if (!acceptWord("OVER"))
        return;
    call.over = true;
    expectOp("(");
    if (acceptWord("PARTITION")) {
        expectWord("BY");
        do {
            call.partitionBy.push_back(expr());
        } while (acceptOp(","));
    }
    if (acceptWord("ORDER")) {
        expectWord("BY");
        call.overOrder = orderItems();
    }
    // Frames are refused by name here; otherwise ROWS would only show up as a missing right
    // parenthesis.
    if (peek().isWord("ROWS") || peek().isWord("RANGE"))
        unsupported("window frames");
    expectOp(")");
}

} // namespace

// The bind names are collected after the parse has succeeded, so a statement that fails reports
// its syntax error and returns nothing. The parser lives only within this call, which keeps its
// reference to sql valid.
Statement parseStatement(const std::string& sql)
{
    Parser parser(sql);
    Statement st = parser.statement();
    st.bindNames = parser.bindNames();
    return st;
}

} // namespace orbex::server::sql
