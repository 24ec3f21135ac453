#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "server/SchemaCatalog.h"
#include "server/sql/Functions.h"
#include "server/sql/Translator.h"

namespace orbex::server::sql::test {

// A bound value: NULL, a number, a text, or a date (days since 30/12/1899).
struct Date
{
    double days;
};
using Value = std::variant<std::monostate, double, std::string, Date>;

struct Result
{
    std::vector<std::string> names;
    std::vector<ColumnType> types;
    std::vector<std::vector<std::string>> rows; // values printed by show()
    int changes = 0;
    std::vector<std::string> calls; // block steps that called a routine
};

// An in-memory database built from the server's own schema scripts (the stored tables and a
// session's TEMP tables), its catalog read back as a session reads it, and the server routines
// as small stand-ins: enough to run the dialect's statements for real.
class TestDb
{
public:
    TestDb();
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    // Raw SQLite on the storage tables (fixtures).
    void exec(const std::string& sqlite);
    // Translates and runs an Oracle-dialect statement. Throws OracleError.
    Result run(const std::string& oracle, const std::map<std::string, Value>& binds = {});

    sqlite3* db() const { return m_db; }
    const Catalog& catalog() const { return *m_catalog; }

    std::string m_dateFormat = "DD/MM/YYYY";
    double m_now;
    std::string m_user = "ORBEX_TESTE";
    SessionContext m_context;

private:
    void bindAll(sqlite3_stmt* stmt, const std::vector<std::string>& names,
                 const std::map<std::string, Value>& binds);
    sqlite3* m_db = nullptr;
    std::unique_ptr<SchemaCatalog> m_catalog;
};

// A date value: days since 30/12/1899 for a calendar date and time.
double day(int year, int month, int dayOfMonth, int hour = 0, int minute = 0, int second = 0);
// A result value as the tests compare it: NULL, numbers as Oracle prints them, dates as
// DD/MM/YYYY HH24:MI:SS, text as is.
std::string show(sqlite3_stmt* stmt, int column, ColumnType type);

} // namespace orbex::server::sql::test
