/*
 * Turns the text of one statement into a flat list of tokens in a single pass from left to right.
 * Text with delimiters of its own (comments, literals, quoted names) is measured by skipAt, while
 * names, numbers, binds and operators are scanned here. The order of the tests carries meaning:
 * comments come before operators, and literal prefixes before plain names. A local helper stamps
 * each token with its offset and whether blanks came before it. The list closes with an End token
 * at the statement's length, and input that can't be read leaves as an OracleError instead of a
 * partial list.
 */
#include "server/sql/Lexer.h"

#include "server/sql/Ascii.h"
#include "server/sql/OracleError.h"
#include "server/sql/SqlScanner.h"

namespace orbex::server::sql {

namespace {

// Bytes from 0x80 up count as letters, so a name can begin with a multibyte UTF-8 character
// without being decoded. Digits are left out, which is what keeps names and numbers apart.
bool isIdentStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isComment(SqlSkip::Kind kind)
{
    return kind == SqlSkip::Kind::LineComment || kind == SqlSkip::Kind::BlockComment;
}

// Expects the text between the outer quotes, where a quote can occur only as half of a pair. It
// keeps the first of the two and steps over the second unseen, so it''s becomes it's.
std::string undoubledQuotes(const std::string& inside)
{
    std::string value;
    value.reserve(inside.size());
    for (std::size_t k = 0; k < inside.size(); ++k) {
        value += inside[k];
        if (inside[k] == '\'')
            ++k; // the second quote of a doubled pair
    }
    return value;
}

// The name a double-quoted identifier at pos holds, exactly as written.
std::string quotedName(const std::string& sql, std::size_t pos, const SqlSkip& quoted)
{
    // Tested first because the length arithmetic below counts on a closing quote at end - 1.
    if (!quoted.closed)
        throw OracleError(1740, "missing double quote in identifier");
    // The end lies one past the closing quote, so an empty pair of quotes spans exactly two bytes.
    if (quoted.end == pos + 2)
        throw OracleError(1741, "illegal zero-length identifier");
    return sql.substr(pos + 1, quoted.end - pos - 2);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::vector<Token> tokenize(const std::string& sql)
{
    // A NUL byte would end the statement text early on its way to SQLite.
    if (sql.find('\0') != std::string::npos)
        throw OracleError(911, "invalid character");
    std::vector<Token> tokens;
    const std::size_t n = sql.size();
    std::size_t i = 0;
    bool space = false;
    // Moves the pending blank flag into the token and clears it, so spaceBefore speaks only of the
    // gap directly in front of that token.
    auto push = [&](Token::Kind kind, std::string text, std::size_t start) {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.pos = int(start);
        t.spaceBefore = space;
        tokens.push_back(std::move(t));
        space = false;
    };
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            space = true;
            ++i;
            continue;
        }
        // Has to run before the operators, or the opening of a comment would come out as minus
        // signs or as a slash and a star. A comment separates tokens just as a blank does.
        if (const auto skip = skipAt(sql, i); skip && isComment(skip->kind)) {
            // An unterminated block comment runs to the end, as in Oracle.
            i = skip->end;
            space = true;
            continue;
        }
        // Taken before a national prefix is stepped over, so the token's position points at the N
        // and not at the quote.
        const std::size_t start = i;
        // N'...' national literals read as plain ones.
        if ((c == 'n' || c == 'N') && i + 1 < n && sql[i + 1] == '\'')
            ++i;
        if ((sql[i] == 'q' || sql[i] == 'Q') && i + 2 < n && sql[i + 1] == '\''
            && isBlank(sql[i + 2]))
            throw OracleError(911, "invalid character"); // q'...' takes no blank as delimiter
        if (const auto quoted = skipAt(sql, i)) {
            const std::size_t end = quoted->end;
            switch (quoted->kind) {
            case SqlSkip::Kind::Literal:
                if (!quoted->closed)
                    throw OracleError(1756, "quoted string not properly terminated");
                // Drops one quote at each end: 'ab' is four bytes long, which leaves a length of
                // 2.
                push(Token::Kind::String, undoubledQuotes(sql.substr(i + 1, end - i - 2)), start);
                break;
            case SqlSkip::Kind::QLiteral: // q'[...]': the text between the delimiters, as is
                if (!quoted->closed)
                    throw OracleError(1756, "quoted string not properly terminated");
                // The opening takes three bytes and the closing two: q'[ab]' is seven bytes long,
                // which leaves a length of 2. Quotes inside are not undoubled.
                push(Token::Kind::String, sql.substr(i + 3, end - i - 5), start);
                break;
            // Comments were consumed above, so what remains here is read as a quoted name.
            default: push(Token::Kind::QuotedIdent, quotedName(sql, i, *quoted), start); break;
            }
            i = end;
            continue;
        }
        const unsigned char d = static_cast<unsigned char>(sql[i]);
        if (isIdentStart(d)) {
            std::size_t j = i;
            while (j < n && isIdentifierPart(static_cast<unsigned char>(sql[j])))
                ++j;
            push(Token::Kind::Ident, asciiUpper(sql.substr(i, j - i)), start);
            i = j;
            continue;
        }
        // A point starts a number only when a digit follows it, as in .5. Otherwise it falls
        // through to the operators, as in owner.table.
        if (isDigit(char(d)) || (d == '.' && i + 1 < n && isDigit(sql[i + 1]))) {
            std::size_t j = i;
            while (j < n && isDigit(sql[j]))
                ++j;
            // A point followed by a second point is not taken, so the number in 1..n ends at 1.
            if (j < n && sql[j] == '.' && !(j + 1 < n && sql[j + 1] == '.')) {
                ++j;
                while (j < n && isDigit(sql[j]))
                    ++j;
            }
            // The exponent is scanned with a trial index and accepted only if it has a digit. 1e5
            // is one number, while 1em gives the number 1 and then the name EM.
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-'))
                    ++k;
                if (k < n && isDigit(sql[k])) {
                    while (k < n && isDigit(sql[k]))
                        ++k;
                    j = k;
                }
            }
            push(Token::Kind::Number, sql.substr(i, j - i), start);
            i = j;
            continue;
        }
        // Assignment is tried before a bind name. A quoted bind keeps its case, a plain one is
        // upper-cased, and a colon with no name after it is an error.
        if (d == ':') {
            std::size_t j = i + 1;
            if (j < n && sql[j] == '=') {
                push(Token::Kind::Op, ":=", start);
                i = j + 1;
                continue;
            }
            if (const auto quoted = skipAt(sql, j);
                quoted && quoted->kind == SqlSkip::Kind::QuotedIdentifier) {
                push(Token::Kind::Bind, quotedName(sql, j, *quoted), start);
                i = quoted->end;
                continue;
            }
            std::size_t k = j;
            while (k < n && isIdentifierPart(static_cast<unsigned char>(sql[k])))
                ++k;
            if (k == j)
                throw OracleError(911, "invalid character");
            push(Token::Kind::Bind, asciiUpper(sql.substr(j, k - j)), start);
            i = k;
            continue;
        }
        // Pairs are tried before single characters, or <= would come out as two tokens. A lone |,
        // ! or ^ is missing from the list below and so ends in an error.
        static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "^=", "=>", "**"};
        bool matched = false;
        if (i + 1 < n) {
            for (const char* op : twoChar) {
                if (sql[i] == op[0] && sql[i + 1] == op[1]) {
                    push(Token::Kind::Op, op, start);
                    i += 2;
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        switch (d) {
        case '(':
        case ')':
        case ',':
        case '.':
        case ';':
        case '+':
        case '-':
        case '*':
        case '/':
        case '=':
        case '<':
        case '>':
        case '@':
        case '%':
            push(Token::Kind::Op, std::string(1, char(d)), start);
            ++i;
            continue;
        default: throw OracleError(911, "invalid character");
        }
    }
    // Gives callers a token to stop on even for an empty statement, with a position for errors
    // found at the end of the text.
    Token end;
    end.kind = Token::Kind::End;
    end.pos = int(n);
    tokens.push_back(end);
    return tokens;
}

} // namespace orbex::server::sql
