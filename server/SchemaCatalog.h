#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "server/sql/Translator.h"

struct sqlite3;

namespace orbex::server {

// What one session may name in its SQL: the tables of the Oracle schemas (stored as
// "<schema>__<table>", its own TEMP tables included), "dual", and the server routines.
// Read from the connection once, when the session opens.
class SchemaCatalog : public sql::Catalog
{
public:
    static const std::set<std::string>& oracleSchemas(); // orbex, orbex_fis, ...
    static const std::set<std::string>& functionNames(); // upper case, full names
    static const std::set<std::string>& procedureNames();

    explicit SchemaCatalog(sqlite3* db);

    bool hasTable(const std::string& oracleName) const override;
    std::vector<std::pair<std::string, ColumnType>>
    columns(const std::string& oracleName) const override;
    std::string storageName(const std::string& oracleName) const override;
    bool hasFunction(const std::string& routineName) const override;
    bool hasProcedure(const std::string& routineName) const override;

    std::vector<std::string> tableNames() const; // Oracle names, sorted

    // The column type a declared SQLite type stands for ("VARCHAR2(40)" -> Text).
    static ColumnType typeOfDeclared(const std::string& declared);

private:
    struct Table
    {
        std::string storage;
        std::vector<std::pair<std::string, ColumnType>> columns;
    };
    const Table* find(const std::string& oracleName) const;

    std::map<std::string, Table> m_tables; // by lower-case Oracle name
};

} // namespace orbex::server
