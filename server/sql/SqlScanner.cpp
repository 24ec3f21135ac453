/*
 * Finds out whether a comment, literal or quoted identifier opens at a given position and, if so,
 * where it ends. Both public overloads forward to one template, skipIn, which compares characters
 * as char32_t so that bytes and UTF-16 units follow the same path. No state is kept between calls.
 * The position must be one the caller reached as code: a quote in the middle of a literal would be
 * taken for an opening one.
 */
#include "server/sql/SqlScanner.h"

#include <type_traits>

namespace orbex::server::sql {

namespace {

template <class Char> char32_t unit(Char c)
{
    // Going through the unsigned type keeps byte 0xE9 at 0xE9; widened straight from a signed char
    // it would become 0xFFFFFFE9.
    return static_cast<std::make_unsigned_t<Char>>(c);
}

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

char32_t closingOf(char32_t open)
{
    switch (open) {
    case '[': return ']';
    case '(': return ')';
    case '{': return '}';
    case '<': return '>';
    default: return open;
    }
}

template <class Char>
std::size_t find(std::basic_string_view<Char> text, std::size_t from, char32_t a, char32_t b = 0)
{
    // With b left at 0 this looks for a alone; otherwise a must be followed directly by b, and the
    // index of a is returned. A start at or past the end gives npos.
    for (std::size_t i = from; i < text.size(); ++i) {
        if (unit(text[i]) != a)
            continue;
        if (b == 0)
            return i;
        if (i + 1 < text.size() && unit(text[i + 1]) == b)
            return i;
    }
    return std::basic_string_view<Char>::npos;
}

template <class Char>
SqlSkip endingAt(SqlSkip::Kind kind, std::basic_string_view<Char> text, std::size_t found,
                 std::size_t length)
{
    if (found == std::basic_string_view<Char>::npos)
        return {kind, text.size(), false};
    return {kind, found + length, true};
}

template <class Char>
std::optional<SqlSkip> skipIn(std::basic_string_view<Char> text, std::size_t pos)
{
    using Kind = SqlSkip::Kind;
    const std::size_t n = text.size();
    if (pos >= n)
        return std::nullopt;
    const char32_t c = unit(text[pos]);
    const char32_t next = pos + 1 < n ? unit(text[pos + 1]) : 0;
    if (c == '-' && next == '-') {
        const std::size_t newline = find(text, pos + 2, '\n');
        // The end of the text closes a line comment as well as a newline does, so closed is true
        // either way.
        return SqlSkip{Kind::LineComment, newline == text.npos ? n : newline, true};
    }
    if (c == '/' && next == '*')
        return endingAt(Kind::BlockComment, text, find(text, pos + 2, '*', '/'), 2);
    if (c == '"')
        return endingAt(Kind::QuotedIdentifier, text, find(text, pos + 1, '"'), 1);
    if (c == '\'') {
        for (std::size_t i = pos + 1; i < n; ++i) {
            if (unit(text[i]) != '\'')
                continue;
            if (i + 1 < n && unit(text[i + 1]) == '\'') {
                ++i; // a doubled quote is one quote inside the literal
                continue;
            }
            return SqlSkip{Kind::Literal, i + 1, true};
        }
        return SqlSkip{Kind::Literal, n, false};
    }
    // In "faq'x'" the q belongs to a longer name, so it opens nothing and the quote after it
    // starts a plain literal.
    const bool startsWord = pos == 0 || !isIdentifierPart(unit(text[pos - 1]));
    if ((c == 'q' || c == 'Q') && next == '\'' && pos + 2 < n && startsWord
        && !isBlank(unit(text[pos + 2]))) {
        const char32_t close = closingOf(unit(text[pos + 2]));
        // For q'[it's]' at 0 the search starts at 3, passes the lone quote at 5, finds "]'" at 7
        // and gives end 9.
        return endingAt(Kind::QLiteral, text, find(text, pos + 3, close, '\''), 2);
    }
    return std::nullopt;
}

} // namespace

std::optional<SqlSkip> skipAt(std::string_view text, std::size_t pos)
{
    return skipIn(text, pos);
}

std::optional<SqlSkip> skipAt(std::u16string_view text, std::size_t pos)
{
    return skipIn(text, pos);
}

} // namespace orbex::server::sql
