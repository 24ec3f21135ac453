/*
 * Builds, from an open SQLite connection, the lookup that maps Oracle-style names to stored tables
 * and their column types. The constructor lists the tables and views of main and then temp,
 * derives each Oracle name from the stored name and reads the columns through readColumns. Later
 * lookups go through find on the resulting map and do not touch the database. Routine names come
 * from fixed sets in the code, so the connection has no influence on them.
 */
#include "server/SchemaCatalog.h"

#include <algorithm>
#include <cctype>

#include <sqlite3.h>

#include "server/SqliteHandles.h"
#include "server/sql/Ascii.h"

namespace orbex::server {

namespace {

// Returns the columns in declaration order, with lower-case names. If the statement cannot be
// prepared the list is empty, and the constructor still records the table.
std::vector<std::pair<std::string, ColumnType>> readColumns(sqlite3* db, const std::string& schema,
                                                            const std::string& table)
{
    std::vector<std::pair<std::string, ColumnType>> columns;
    SqliteStatement statement;
    if (prepareSqlite(db, "SELECT name, type FROM pragma_table_info(?1, ?2) ORDER BY cid",
                      statement)
        != SQLITE_OK)
        return columns;
    sqlite3_stmt* stmt = statement.get();
    sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, schema.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        columns.emplace_back(sql::asciiLower(name ? name : ""),
                             SchemaCatalog::typeOfDeclared(type ? type : ""));
    }
    return columns;
}

} // namespace

// Entries must be lower case, because the constructor lower-cases the owner before looking it up
// here.
const std::set<std::string>& SchemaCatalog::oracleSchemas()
{
    static const std::set<std::string> schemas = {"orbex", "orbex_fis", "orbex_pcp", "orbex_ven",
                                                  "orbex_pec"};
    return schemas;
}

// Entries must be upper case: hasFunction converts the name it is given and then needs an exact
// match. The same holds for procedureNames and hasProcedure.
const std::set<std::string>& SchemaCatalog::functionNames()
{
    static const std::set<std::string> names = {
        "ORBEX.PKG_ORBEX.GET_EMPRESA",
        "ORBEX.PERMISSAO_EMPRESA",
        "ORBEX.PKG_ERRO.MENSAGEM_ERRO",
        "ORBEX_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE",
    };
    return names;
}

const std::set<std::string>& SchemaCatalog::procedureNames()
{
    static const std::set<std::string> names = {
        "ORBEX.PKG_ORBEX.SET_EMPRESA",
        "ORBEX.SET_NLS_PARAMETERS",
        "ORBEX_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
        "ORBEX_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA",
    };
    return names;
}

// Matches by prefix, so lengths and precisions are ignored: "NUMBER(10)" and "NUMBER(10,2)" both
// give Number. A type that fits no prefix, such as "TIMESTAMP", or an empty one gives Unknown.
ColumnType SchemaCatalog::typeOfDeclared(const std::string& declared)
{
    const std::string type = sql::asciiUpper(declared);
    auto startsWith = [&](const char* prefix) { return type.rfind(prefix, 0) == 0; };
    if (startsWith("INT"))
        return ColumnType::Integer;
    if (startsWith("NUMBER") || startsWith("NUMERIC") || startsWith("REAL") || startsWith("FLOAT")
        || startsWith("DOUBLE") || startsWith("DECIMAL"))
        return ColumnType::Number;
    if (startsWith("DATE"))
        return ColumnType::Date;
    if (startsWith("VARCHAR") || startsWith("CHAR") || startsWith("TEXT") || startsWith("CLOB")
        || startsWith("NVARCHAR"))
        return ColumnType::Text;
    // "LONG RAW" needs its own test, as it does not begin with "RAW"; "LONG" alone stays Unknown.
    if (startsWith("BLOB") || startsWith("RAW") || startsWith("LONG RAW"))
        return ColumnType::Blob;
    return ColumnType::Unknown;
}

SchemaCatalog::SchemaCatalog(sqlite3* db)
{
    // The order is needed: temp comes second, so its entries overwrite those of main in the
    // assignment below.
    for (const char* schema : {"main", "temp"}) {
        SqliteStatement statement;
        const std::string sql = std::string("SELECT name FROM ") + schema
                                + ".sqlite_master WHERE type IN ('table', 'view')";
        // A schema whose list cannot be read is skipped without an error, leaving its tables
        // unknown.
        if (prepareSqlite(db, sql, statement) != SQLITE_OK)
            continue;
        sqlite3_stmt* stmt = statement.get();
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const std::string storage = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            std::string oracleName;
            if (sql::asciiLower(storage) == "dual") {
                oracleName = "dual";
            } else {
                // Splits at the first double underscore, so "orbex_fis__nota__item" becomes
                // "orbex_fis.nota__item". The single underscore inside the owner does not count.
                // Names without "__" or with an owner outside oracleSchemas stay out of the
                // catalog.
                const std::size_t split = storage.find("__");
                if (split == std::string::npos)
                    continue;
                const std::string owner = sql::asciiLower(storage.substr(0, split));
                if (!oracleSchemas().count(owner))
                    continue;
                oracleName = owner + "." + sql::asciiLower(storage.substr(split + 2));
            }
            // A session's TEMP table hides a stored one of the same name, as in SQLite.
            if (m_tables.count(oracleName) && std::string(schema) == "main")
                continue;
            // The storage name keeps the spelling SQLite reported; only the key is lower-cased.
            m_tables[oracleName] = Table{storage, readColumns(db, schema, storage)};
        }
    }
    // Done after both passes, so that "sys.dual" copies the final "dual" entry, a TEMP one
    // included.
    if (m_tables.count("dual"))
        m_tables["sys.dual"] = m_tables["dual"];
}

// The pointer leads into m_tables, which only the constructor changes, so it holds as long as the
// catalog does. Null means the name is unknown.
const SchemaCatalog::Table* SchemaCatalog::find(const std::string& oracleName) const
{
    const auto it = m_tables.find(sql::asciiLower(oracleName));
    return it == m_tables.end() ? nullptr : &it->second;
}

bool SchemaCatalog::hasTable(const std::string& oracleName) const
{
    return find(oracleName) != nullptr;
}

std::vector<std::pair<std::string, ColumnType>>
SchemaCatalog::columns(const std::string& oracleName) const
{
    // An empty result can mean an unknown table or one whose columns could not be read; hasTable
    // tells them apart.
    const Table* table = find(oracleName);
    return table ? table->columns : std::vector<std::pair<std::string, ColumnType>>{};
}

std::string SchemaCatalog::storageName(const std::string& oracleName) const
{
    const Table* table = find(oracleName);
    return table ? table->storage : std::string();
}

bool SchemaCatalog::hasFunction(const std::string& routineName) const
{
    return functionNames().count(sql::asciiUpper(routineName)) != 0;
}

bool SchemaCatalog::hasProcedure(const std::string& routineName) const
{
    return procedureNames().count(sql::asciiUpper(routineName)) != 0;
}

std::vector<std::string> SchemaCatalog::tableNames() const
{
    std::vector<std::string> names;
    // The map's key order gives the sorting. "dual" and "sys.dual" are both listed when present.
    for (const auto& [name, table] : m_tables)
        names.push_back(name);
    return names;
}

} // namespace orbex::server
