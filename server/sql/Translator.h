#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/sql/ColumnType.h"

namespace orbex::server::sql {

// What the translator needs to know of the schema: tables by their Oracle name
// ("orbex_pcp.pre_etiqueta", lower case) and their columns' types.
class Catalog
{
public:
    virtual ~Catalog() = default;
    virtual bool hasTable(const std::string& oracleName) const = 0;
    // Columns in table order, lower case; empty when the table does not exist.
    virtual std::vector<std::pair<std::string, ColumnType>>
    columns(const std::string& oracleName) const = 0;
    // The SQLite name the table is stored under.
    virtual std::string storageName(const std::string& oracleName) const = 0;
    // Routines the server offers, upper-case three- or two-part names
    // ("ORBEX.PKG_ORBEX.GET_EMPRESA"): whether it is a function usable in expressions.
    virtual bool hasFunction(const std::string& routineName) const = 0;
    virtual bool hasProcedure(const std::string& routineName) const = 0;
};

// The SQLite function a server routine is registered under: dots become "__", lower case
// ("ORBEX.PKG_ORBEX.GET_EMPRESA" -> "orbex__pkg_orbex__get_empresa").
std::string routineSqlName(const std::string& routineName);

struct Translation
{
    enum class Kind { Query, Dml, Block, SetRole };

    // One step of an anonymous block: a procedure call (its arguments as a SQLite
    // "SELECT expr, expr" over the same binds) or a DML statement.
    struct Step
    {
        bool isCall = false;
        std::string routine;            // upper case, for calls
        std::string sqlite;             // the argument SELECT (calls; may be empty) or the DML text
        std::vector<std::string> binds; // bind name for each ?N of this step's text
    };

    Kind kind = Kind::Query;
    std::string sqlite;             // Query and Dml
    std::vector<std::string> binds; // bind name (upper case) for each ?1, ?2, ... of sqlite
    std::vector<std::string>
        paramNames; // distinct bind names of the whole statement, first appearance order
    std::vector<std::string> columnNames; // Query: as Oracle names them
    std::vector<ColumnType> columnTypes;  // Query: Unknown where not inferred
    std::vector<Step> steps;              // Block
    std::string rolePassword;             // SetRole: the text after IDENTIFIED BY (unquoted)
    std::string roleName;                 // SetRole
};

// Parses one Oracle-dialect statement and gives the SQLite statement(s) with Oracle's
// semantics. Throws OracleError ("ORA-00900: invalid SQL statement", "ORA-00942: ...",
// "ORA-00904: ...: invalid identifier", ...) for what it cannot run.
Translation translate(const std::string& oracleSql, const Catalog& catalog);

} // namespace orbex::server::sql
