#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/SchemaCatalog.h"
#include "server/Session.h"
#include "server/sql/Functions.h"
#include "server/sql/Translator.h"

struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace orbex::server {

class StatementPool;

// A value handed to or returned by a server routine.
struct RoutineValue
{
    enum class Kind { Null, Integer, Real, Text, Blob } kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;

    // A SQLite value as a routine sees it: text keeps its bytes and '' is NULL, as on Oracle;
    // a BLOB stays a BLOB (its bytes in text), whatever its length.
    static RoutineValue of(sqlite3_value* value);

    bool isNull() const { return kind == Kind::Null; }
    std::optional<double> asNumber() const; // nothing for NULL; throws ORA-01722 for bad text
    std::optional<std::string> asText() const;
};

// The one implementation of Session: a SQLite connection with the session's state, its
// translation cache and the server routines registered on it.
class SessionImpl : public Session
{
public:
    SessionImpl(sqlite3* db, const SessionOptions& options);
    ~SessionImpl() override;

    std::unique_ptr<Statement> prepare(const std::string& oracleSql) override;
    void execute(const std::string& oracleSql) override;

    std::string user() const override { return m_user; }
    std::optional<double> currentCompany() const override { return m_company; }
    bool nlsParametersSet() const override { return m_nlsSet; }
    bool roleEnabled() const override { return m_roleEnabled; }
    double sysdate() const override;
    sqlite3* connection() override { return m_db; }
    const std::shared_ptr<StatementPool>& statementPool() const { return m_pool; }

    const SchemaCatalog& catalog() const { return *m_catalog; }
    // The translation of a statement text, made once per text.
    std::shared_ptr<const sql::Translation> translation(const std::string& oracleSql);

    // Runs a procedure of the server (upper-case name) with its arguments.
    void callProcedure(const std::string& routine, const std::vector<RoutineValue>& args);
    void setRole(const std::string& roleName, const std::string& password, bool identified);

    // Routines usable in expressions.
    std::optional<std::string> mensagemErro(const std::optional<std::string>& text);
    int permissaoEmpresa(std::optional<double> company);

private:
    void registerRoutines();
    sqlite3_stmt* cached(const char* sql); // prepared once, owned here
    void gravaInconsistencia();
    void zeraInconsistencia();

    sqlite3* m_db;
    std::string m_user;
    std::optional<double> m_company;
    bool m_nlsSet = false;
    bool m_roleEnabled = false;
    double m_clockShiftHours = 0;
    sql::SessionContext m_context;
    std::unique_ptr<SchemaCatalog> m_catalog;
    std::unordered_map<std::string, std::shared_ptr<const sql::Translation>> m_translations;
    std::map<std::string, SqliteStatement> m_cachedStatements;
    std::shared_ptr<StatementPool> m_pool;
};

} // namespace orbex::server
