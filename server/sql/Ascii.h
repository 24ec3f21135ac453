#pragma once

#include <string>
#include <string_view>

namespace orbex::server::sql {

// ASCII case folding: Oracle folds unquoted names, keywords and format models this way, and
// bytes outside A-Z/a-z (UTF-8 sequences included) pass unchanged whatever the C locale is.
inline char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

inline char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline std::string asciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = asciiUpper(c);
    return out;
}

inline std::string asciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

} // namespace orbex::server::sql
