#include "server/NumberText.h"

#include <cctype>
#include <cstdlib>

#include "server/OracleError.h"

namespace orbex::server {

double numberFromText(const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end); // skips the blanks before the number
    // Nothing read is no number, whatever blanks follow: checked before skipping them, or
    // text of blanks alone would pass as 0.
    bool valid = end != text;
    while (valid && *end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (!valid || *end)
        throw OracleError(1722, "invalid number");
    return value;
}

} // namespace orbex::server
