#pragma once

#include <memory>
#include <optional>
#include <string>

#include "server/Session.h"
#include "tests/support/TempDir.h"

namespace orbex::test {

// An embedded Orbex database in a scratch folder, made by the server from its own schema,
// for tests of the layers above the server. Tables of the test's own are plain SQLite DDL on
// stored names ("orbex__item" is orbex.item) run before the first session opens, as a
// session reads the catalogue once. The database goes with the object; sessions must not
// outlive it.
class EmbeddedDb
{
public:
    explicit EmbeddedDb(const std::string& setupSqlite = {},
                        const std::optional<std::string>& rolePassword = std::nullopt);

    const std::string& file() const { return m_file; }
    // A new session on the database (the user is kept in upper case).
    std::unique_ptr<server::Session> open(const std::string& user = "TESTE") const;

    // Plain SQLite on a session's own connection (fixtures, and checks that must not go
    // through the server's dialect). Throw std::runtime_error.
    static void exec(server::Session& session, const std::string& sqlite);
    static std::string value(server::Session& session, const std::string& sqlite);

private:
    TempDir m_dir;
    std::string m_file;
};

} // namespace orbex::test
