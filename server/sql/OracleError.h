#pragma once

#include <stdexcept>
#include <string>

namespace orbex::server {

// A failure in the server's own form: what() is "ORA-NNNNN: text", as Oracle words it
// (for example "ORA-00942: table or view does not exist").
class OracleError : public std::runtime_error
{
public:
    OracleError(int code, const std::string& text);
    int code() const { return m_code; }

private:
    int m_code;
};

} // namespace orbex::server
