#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/Statement.h"
#include "server/sql/Translator.h"

struct sqlite3_stmt;
struct sqlite3_value;

namespace orbex::server {

class SessionImpl;
class StatementPool;

// A statement of one session over its translation: a query or DML runs as one SQLite
// statement, a block runs its steps inside a savepoint (all or nothing), SET ROLE checks
// the role password. It must not outlive its session.
class OracleStatement : public Statement
{
public:
    OracleStatement(SessionImpl& session, std::shared_ptr<const sql::Translation> translation);
    ~OracleStatement() override;

    int paramCount() const override;
    std::string paramName(int index) const override;
    void bindNull(int index) override;
    void bindNumber(int index, double value) override;
    void bindText(int index, std::string_view utf8) override;
    void bindDate(int index, double days) override;

    void execute() override;
    bool next() override;
    bool returnsRows() const override;
    std::int64_t rowsAffected() const override { return m_rowsAffected; }

    int columnCount() const override;
    std::string columnName(int index) const override;
    ColumnType columnType(int index) const override;

    bool isNull(int index) const override;
    double number(int index) const override;
    std::int64_t integer(int index) const override;
    std::string_view text(int index) const override;
    std::span<const std::byte> blob(int index) const override;
    double date(int index) const override;

private:
    struct Bound
    {
        enum class Kind { Unbound, Null, Integer, Real, Text } kind = Kind::Unbound;
        std::int64_t integer = 0;
        double real = 0;
        std::string text;
    };
    struct Prepared
    {
        sqlite3_stmt* stmt = nullptr;
        const std::string* text = nullptr; // in m_translation, the pool's key
        std::vector<int> slotParam;        // parameter index of each ?N (N = slot + 1), -1 if none
    };

    Prepared prepareText(const std::string& sqlite, const std::vector<std::string>& binds);
    void bindAll(const Prepared& prepared);
    void checkIndex(int index) const;
    void checkBound() const;
    void runBlock();
    void resolveColumnTypes();
    bool rowColumn(int index) const;   // a current row and a valid column
    int storageClass(int index) const; // SQLITE_NULL also for '' and for no row
    static int storageClass(sqlite3_value* value);
    sqlite3_value* rowValue(int index) const;

    void release(Prepared& prepared);

    SessionImpl& m_session;
    std::shared_ptr<StatementPool> m_pool;
    std::shared_ptr<const sql::Translation> m_translation;
    std::vector<Bound> m_params;
    Prepared m_main;               // Query and Dml
    std::vector<Prepared> m_steps; // Block: one per step (calls without arguments: none)
    bool m_rowPending = false;     // execute fetched row one, next() has not handed it out
    bool m_hasRow = false;
    bool m_finished = true;
    std::int64_t m_rowsAffected = 0;
    std::vector<ColumnType> m_columnTypes;
    mutable std::vector<std::optional<std::string>> m_textCache;
    mutable bool m_textCached = false; // some entry of m_textCache is filled
};

} // namespace orbex::server
