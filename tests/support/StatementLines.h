#pragma once

#include <cstddef>
#include <string>

namespace orbex::test {

// A statement kept by the product one line per entry, as a query sends it: each line ended
// by CR LF.
template <std::size_t N> std::string crlfLines(const char* const (&lines)[N])
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

} // namespace orbex::test
