/*
 * Puts the zero-padded code before the message, so 942 starts with ORA-00942, and keeps the bare
 * number for callers to test.
 */
#include "server/sql/OracleError.h"

#include <cstdio>

namespace orbex::server {

namespace {
std::string formatOracle(int code, const std::string& text)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
    return prefix + text;
}
} // namespace

OracleError::OracleError(int code, const std::string& text)
    : std::runtime_error(formatOracle(code, text)), m_code(code)
{ }

} // namespace orbex::server
