/*
 * Checks that four readers of SQL text agree on where code stops and a comment, literal or quoted
 * name begins. One table of texts goes through the scanner itself, the script splitter, the
 * bind-name parser and the lexer. The texts hide semicolons, colons and comment markers in places
 * where they must not count. codeOf() and lexed() turn the scanner's and the lexer's results into
 * strings, so that a case can state its expectations in plain text.
 */
#include <gtest/gtest.h>

#include <string>

#include "db/SqlParams.h"
#include "server/ScriptSplitter.h"
#include "server/sql/Lexer.h"
#include "server/sql/OracleError.h"
#include "server/sql/SqlScanner.h"

using namespace orbex::server;
using namespace orbex::server::sql;

namespace {

// The text with every comment, literal and quoted name the scanner skips shown as a tag
// ("!" when the text ends inside it), so that what is left is the code.
std::string codeOf(const std::string& text)
{
    std::string code;
    std::size_t i = 0;
    while (i < text.size()) {
        // The scanner gets the whole text and a position, not a substring, so it can look at the
        // character before. That is how the q in xq'a' is known to end a word, leaving an ordinary
        // literal.
        const auto skip = skipAt(text, i);
        if (!skip) {
            code += text[i++];
            continue;
        }
        switch (skip->kind) {
        case SqlSkip::Kind::LineComment: code += "{--"; break;
        case SqlSkip::Kind::BlockComment: code += "{/**/"; break;
        case SqlSkip::Kind::Literal: code += "{''"; break;
        case SqlSkip::Kind::QLiteral: code += "{q''"; break;
        case SqlSkip::Kind::QuotedIdentifier: code += "{\"\""; break;
        }
        // A line comment counts as closed even when the text ends without a newline.
        code += skip->closed ? "}" : "!}";
        // The end is the first position after the skipped part. For a line comment that is the
        // newline, which therefore stays in the code.
        i = skip->end;
    }
    return code;
}

// The tokens as the translator reads them, or the Oracle error the lexer gives.
std::string lexed(const std::string& text)
{
    try {
        std::string out;
        for (const Token& t : tokenize(text)) {
            if (t.kind == Token::Kind::End)
                break;
            if (!out.empty())
                out += ' ';
            // Literals are shown by value, so 'it''s' appears as 'it's'. Unquoted names come out
            // in upper case, while quoted ones keep their spelling.
            if (t.kind == Token::Kind::String)
                out += "'" + t.text + "'";
            else if (t.kind == Token::Kind::QuotedIdent)
                out += "\"" + t.text + "\"";
            else if (t.kind == Token::Kind::Bind)
                out += ":" + t.text;
            else
                out += t.text;
        }
        return out;
    } catch (const OracleError& e) {
        // Keeps only the code, "ORA-" with its five digits.
        return std::string(e.what()).substr(0, 9);
    }
}

struct ScanCase
{
    const char* what;
    const char* text;
    const char* code;   // codeOf(text)
    // A last statement without a semicolon counts too, so one semicolon between two selects gives
    // 2.
    int statements;     // how many the script splitter finds
    const char* binds;  // the bind names the connection layer finds, joined by ","
    const char* tokens; // lexed(text)
};

// A q-literal ends only where its closing delimiter is directly followed by a quote. In q'{a'}b;}'
// the first } is followed by b, so the value runs on to a'}b; and the semicolon in it ends no
// statement. In an unterminated text the rest is swallowed, which leaves one statement and no bind
// names.
const ScanCase kCases[] = {
    {"line comment", "select 1 -- a; :x\nfrom dual", "select 1 {--}\nfrom dual", 1, "",
     "SELECT 1 FROM DUAL"},
    {"line comment ending the text without a newline", "select 1 from dual --:x;",
     "select 1 from dual {--}", 1, "", "SELECT 1 FROM DUAL"},
    {"block comment", "select /* ; :x\n-- */ 1 from dual", "select {/**/} 1 from dual", 1, "",
     "SELECT 1 FROM DUAL"},
    {"comment markers inside literals", "select '--', '/*' from t where a = :a",
     "select {''}, {''} from t where a = :a", 1, "a", "SELECT '--' , '/*' FROM T WHERE A = :A"},
    {"doubled quotes inside a literal", "select 'it''s; :x' from t where b = :b",
     "select {''} from t where b = :b", 1, "b", "SELECT 'it's; :x' FROM T WHERE B = :B"},
    {"double-quoted identifier", "select \"a;b--:x\" from t where c = :c",
     "select {\"\"} from t where c = :c", 1, "c", "SELECT \"a;b--:x\" FROM T WHERE C = :C"},
    {"q-literal in brackets", "select q'[it's; :x]' from t where d = :d",
     "select {q''} from t where d = :d", 1, "d", "SELECT 'it's; :x' FROM T WHERE D = :D"},
    {"q-literal in braces", "select q'{a'}b;}' from dual", "select {q''} from dual", 1, "",
     "SELECT 'a'}b;' FROM DUAL"},
    {"q-literal in angle brackets", "select Q'<--;>' from dual", "select {q''} from dual", 1, "",
     "SELECT '--;' FROM DUAL"},
    {"q-literal in parentheses", "select q'(/*:x)' from dual", "select {q''} from dual", 1, "",
     "SELECT '/*:x' FROM DUAL"},
    {"q-literal closed by its own delimiter", "select q'!a';b!' from dual",
     "select {q''} from dual", 1, "", "SELECT 'a';b' FROM DUAL"},
    {"a q ending a word opens no q-literal", "select xq'a' from dual", "select xq{''} from dual", 1,
     "", "SELECT XQ 'a' FROM DUAL"},
    {"semicolons in code end statements", "select 1 from dual; select ';:x' from dual",
     "select 1 from dual; select {''} from dual", 2, "",
     "SELECT 1 FROM DUAL ; SELECT ';:x' FROM DUAL"},
    // Unterminated: the text runs to its end; the lexer refuses a literal or a name, not a
    // comment, as Oracle does.
    {"unterminated literal", "select 'abc; :x from dual", "select {''!}", 1, "", "ORA-01756"},
    {"unterminated q-literal", "select q'[abc]; :x from dual", "select {q''!}", 1, "", "ORA-01756"},
    {"unterminated quoted identifier", "select \"abc; :x from dual", "select {\"\"!}", 1, "",
     "ORA-01740"},
    {"unterminated block comment", "select 1 /* ; :x", "select 1 {/**/!}", 1, "", "SELECT 1"},
};

} // namespace

TEST(SqlScanner, SkipsCommentsLiteralsAndQuotedNamesForEveryReader)
{
    for (const ScanCase& c : kCases) {
        // Adds the case's name to the message of any check below that fails, as the four checks do
        // not print it themselves.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codeOf(c.text), c.code);
        EXPECT_EQ(int(splitScript(c.text).size()), c.statements);
        // The bind names keep the spelling of the text, here lower case, while the lexer's tokens
        // show the same names in upper case.
        EXPECT_EQ(orbex::db::parseSqlParams(QString::fromUtf8(c.text)).names.join(u','),
                  QString::fromUtf8(c.binds));
        EXPECT_EQ(lexed(c.text), c.tokens);
    }
}
