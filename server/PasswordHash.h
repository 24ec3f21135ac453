#pragma once

#include <string>

namespace orbex::server {

// The stored form of the role password: PBKDF2-HMAC-SHA256 with a random salt, written as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". The password itself is never kept.
std::string hashPassword(const std::string& password);
// Whether password matches a stored form made by hashPassword (false for a malformed one).
bool verifyPassword(const std::string& password, const std::string& stored);

} // namespace orbex::server
