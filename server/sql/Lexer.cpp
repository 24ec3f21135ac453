#include "server/sql/Lexer.h"

#include "server/sql/Ascii.h"
#include "server/sql/OracleError.h"

namespace orbex::server::sql {

namespace {

bool isIdentStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

bool isIdentPart(unsigned char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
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
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
            space = true;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            // An unterminated comment runs to the end, as in Oracle.
            i = end == std::string::npos ? n : end + 2;
            space = true;
            continue;
        }
        const std::size_t start = i;
        // N'...' national literals read as plain ones.
        if ((c == 'n' || c == 'N') && i + 1 < n && sql[i + 1] == '\'')
            ++i;
        if ((sql[i] == 'q' || sql[i] == 'Q') && i + 2 < n && sql[i + 1] == '\'') {
            // Alternative quoting q'[...]'.
            char open = sql[i + 2];
            char close = open == '['   ? ']'
                         : open == '(' ? ')'
                         : open == '{' ? '}'
                         : open == '<' ? '>'
                                       : open;
            if (open == ' ' || open == '\t' || open == '\n' || open == '\r')
                throw OracleError(911, "invalid character");
            std::size_t j = i + 3;
            while (j + 1 < n && !(sql[j] == close && sql[j + 1] == '\''))
                ++j;
            if (j + 1 >= n)
                throw OracleError(1756, "quoted string not properly terminated");
            push(Token::Kind::String, sql.substr(i + 3, j - (i + 3)), start);
            i = j + 2;
            continue;
        }
        const unsigned char d = static_cast<unsigned char>(sql[i]);
        if (d == '\'') {
            std::string value;
            std::size_t j = i + 1;
            for (;;) {
                if (j >= n)
                    throw OracleError(1756, "quoted string not properly terminated");
                if (sql[j] == '\'') {
                    if (j + 1 < n && sql[j + 1] == '\'') {
                        value += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += sql[j++];
            }
            push(Token::Kind::String, std::move(value), start);
            i = j + 1;
            continue;
        }
        if (d == '"') {
            const std::size_t end = sql.find('"', i + 1);
            if (end == std::string::npos)
                throw OracleError(1740, "missing double quote in identifier");
            if (end == i + 1)
                throw OracleError(1741, "illegal zero-length identifier");
            push(Token::Kind::QuotedIdent, sql.substr(i + 1, end - i - 1), start);
            i = end + 1;
            continue;
        }
        if (isIdentStart(d)) {
            std::size_t j = i;
            while (j < n && isIdentPart(static_cast<unsigned char>(sql[j])))
                ++j;
            push(Token::Kind::Ident, asciiUpper(sql.substr(i, j - i)), start);
            i = j;
            continue;
        }
        if (isDigit(char(d)) || (d == '.' && i + 1 < n && isDigit(sql[i + 1]))) {
            std::size_t j = i;
            while (j < n && isDigit(sql[j]))
                ++j;
            if (j < n && sql[j] == '.' && !(j + 1 < n && sql[j + 1] == '.')) {
                ++j;
                while (j < n && isDigit(sql[j]))
                    ++j;
            }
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
        if (d == ':') {
            std::size_t j = i + 1;
            if (j < n && sql[j] == '=') {
                push(Token::Kind::Op, ":=", start);
                i = j + 1;
                continue;
            }
            if (j < n && sql[j] == '"') {
                const std::size_t end = sql.find('"', j + 1);
                if (end == std::string::npos)
                    throw OracleError(1740, "missing double quote in identifier");
                if (end == j + 1)
                    throw OracleError(1741, "illegal zero-length identifier");
                push(Token::Kind::Bind, sql.substr(j + 1, end - j - 1), start);
                i = end + 1;
                continue;
            }
            std::size_t k = j;
            while (k < n && (isIdentPart(static_cast<unsigned char>(sql[k]))))
                ++k;
            if (k == j)
                throw OracleError(911, "invalid character");
            push(Token::Kind::Bind, asciiUpper(sql.substr(j, k - j)), start);
            i = k;
            continue;
        }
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
    Token end;
    end.kind = Token::Kind::End;
    end.pos = int(n);
    tokens.push_back(end);
    return tokens;
}

} // namespace orbex::server::sql
