#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "server/sql/ColumnType.h"

namespace orbex::server {

// A prepared Oracle-dialect statement of one session. Parameters are the statement's
// distinct bind names (":name" or ":1"), upper-cased, in order of first appearance; a name
// that stands several times is bound once. Dates travel as days since 30/12/1899.
class Statement
{
public:
    virtual ~Statement() = default;

    virtual int paramCount() const = 0;
    virtual std::string paramName(int index) const = 0; // 0-based

    virtual void bindNull(int index) = 0;
    virtual void bindNumber(int index, double value) = 0;
    virtual void bindText(int index, std::string_view utf8) = 0; // "" binds NULL, as Oracle
    virtual void bindDate(int index, double days) = 0;

    // Runs the statement with the current binds (again from the start if it ran before).
    // For a query, positions before the first row. Throws OracleError.
    virtual void execute() = 0;
    // Fetches the next row; false after the last one. Throws OracleError.
    virtual bool next() = 0;
    virtual bool returnsRows() const = 0;
    virtual std::int64_t rowsAffected() const = 0;

    virtual int columnCount() const = 0;
    // As Oracle names it: upper case, unless the alias was quoted ("Data" stays "Data").
    virtual std::string columnName(int index) const = 0;
    virtual ColumnType columnType(int index) const = 0;

    // Values of the current row.
    virtual bool isNull(int index) const = 0;
    virtual double number(int index) const = 0;
    virtual std::int64_t integer(int index) const = 0;
    virtual std::string_view text(int index) const = 0; // valid until the next fetch
    virtual std::span<const std::byte> blob(int index) const = 0;
    virtual double date(int index) const = 0; // days since 30/12/1899
};

} // namespace orbex::server
