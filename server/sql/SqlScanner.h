#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orbex::server::sql {

// Whether a character continues an unquoted name: letters, digits, "_", "$", "#" and any
// byte or unit outside ASCII (names may hold accented letters).
inline bool isIdentifierPart(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
           || c == '$' || c == '#' || c >= 0x80;
}

// A stretch of a statement's text that is not code: a comment, a string literal (plain or in
// Oracle's q'...' form) or a double-quoted identifier. Whatever stands inside one (";", ":name",
// quotes, comment markers) is never read as code.
struct SqlSkip
{
    enum class Kind { LineComment, BlockComment, Literal, QLiteral, QuotedIdentifier };
    Kind kind;
    std::size_t end; // one past its last character; the text's size when the text ends first
    bool closed;     // false when the text ends before the comment or the quote does
};

// The comment, literal or quoted identifier that opens at pos, if one does:
// - "--" runs up to its newline (not included) or the end of the text;
// - "/*" runs past the next "*/", or to the end, as on Oracle;
// - '...' keeps a doubled quote inside; "..." ends at the next double quote;
// - q'[...]' ends at "]'", and likewise "()", "{}", "<>"; any other delimiter closes itself.
//   q' opens one only where a word starts and before a delimiter that is not a blank.
// Both the bytes of a std::string and the UTF-16 units of a QString are read.
std::optional<SqlSkip> skipAt(std::string_view text, std::size_t pos);
std::optional<SqlSkip> skipAt(std::u16string_view text, std::size_t pos);

} // namespace orbex::server::sql
