#pragma once

#include <optional>
#include <string>

struct sqlite3;

namespace orbex::server {

// Creating and checking the embedded Orbex database file.

inline constexpr int kSchemaVersion = 1;

// The DDL of one file of the schema folder ("orbex.sql", "session.sql", "wordings.sql").
std::string schemaScript(const std::string& fileName);

// Creates a new, empty Orbex database: every table of the contract and of the server's own,
// the starting error wordings, and the role password when one is given (see
// setRolePassword). Refuses a file that already exists. Throws std::runtime_error.
void createDatabase(const std::string& file, const std::optional<std::string>& rolePassword);

// Keeps the hash of the role ORBEX_USER's password (nothing: the role has no password).
void setRolePassword(sqlite3* db, const std::optional<std::string>& password);
// The stored hash, or nothing when the role has no password.
std::optional<std::string> rolePasswordHash(sqlite3* db);

// The schema version of an open file; 0 when it is not an Orbex database.
int schemaVersion(sqlite3* db);

// Runs a script of SQLite statements; throws std::runtime_error with SQLite's message.
void execScript(sqlite3* db, const std::string& script);

} // namespace orbex::server
