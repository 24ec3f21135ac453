#pragma once

#include <string>
#include <vector>

namespace orbex::server::sql {

// One token of an Oracle-dialect statement. Unquoted identifiers and bind names are
// upper-cased; quoted identifiers keep their text exactly; string literals hold their value
// with doubled quotes undone. Comments and blanks are dropped.
struct Token
{
    enum class Kind { Ident, QuotedIdent, String, Number, Bind, Op, End };
    Kind kind = Kind::End;
    std::string text;
    int pos = 0; // byte offset in the statement, for error positions
    bool spaceBefore = false;

    bool isOp(const char* op) const { return kind == Kind::Op && text == op; }
    bool isWord(const char* word) const { return kind == Kind::Ident && text == word; }
};

// Splits a statement into tokens. Throws OracleError for an unterminated literal or
// quoted identifier and for characters the dialect does not know.
std::vector<Token> tokenize(const std::string& sql);

} // namespace orbex::server::sql
