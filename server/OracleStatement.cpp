/*
 * Runs one translated statement on the session's SQLite connection. The constructor takes prepared
 * statements from the session's pool and the destructor gives them back. The bind methods only
 * store values in m_params; execute checks that none is missing and copies them into SQLite's
 * slots before stepping. A query's first row is fetched by execute and handed out by the first
 * next(), after which the column readers look at the current row. A further execute reuses the
 * stored values, so only changed ones need binding again.
 */
#include "server/OracleStatement.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

#include "server/NumberText.h"
#include "server/OracleDate.h"
#include "server/SchemaCatalog.h"
#include "server/SessionImpl.h"
#include "server/StatementPool.h"
#include "server/sql/Ascii.h"
#include "server/sql/SqliteError.h"

namespace orbex::server {

namespace {

using Kind = sql::Translation::Kind;

// Whole values below 1e15 print without exponent or decimals: 1500.0 gives "1500". Others get 15
// significant digits, so 0.1 gives "0.1" and 1e15 itself gives "1e+15".
std::string numberText(double value)
{
    char buffer[64];
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

// Runs a statement on the connection outside any translation (savepoints).
void exec(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw sql::oracleErrorFrom(db, rc);
}

} // namespace

OracleStatement::OracleStatement(SessionImpl& session,
                                 std::shared_ptr<const sql::Translation> translation)
    : m_session(session), m_pool(session.statementPool()), m_translation(std::move(translation))
{
    m_params.resize(m_translation->paramNames.size());
    try {
        switch (m_translation->kind) {
        case Kind::Query:
        case Kind::Dml: m_main = prepareText(m_translation->sqlite, m_translation->binds); break;
        case Kind::Block:
            // A step without SQL still gets an empty entry, because runBlock pairs m_steps with
            // the translation's steps by index.
            for (const sql::Translation::Step& step : m_translation->steps)
                m_steps.push_back(step.sqlite.empty() ? Prepared{}
                                                      : prepareText(step.sqlite, step.binds));
            break;
        case Kind::SetRole: break;
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so statements already taken go
        // back to the pool here. Entries that were never filled are skipped by release.
        release(m_main);
        for (Prepared& p : m_steps)
            release(p);
        throw;
    }
}

OracleStatement::~OracleStatement()
{
    release(m_main);
    for (Prepared& p : m_steps)
        release(p);
}

void OracleStatement::release(Prepared& prepared)
{
    // The statement goes back under the same SQL text it was taken with. Clearing the pointer
    // afterwards makes a second release do nothing.
    if (prepared.stmt)
        m_pool->give(*prepared.text, prepared.stmt);
    prepared.stmt = nullptr;
}

// The result points at the given text instead of copying it, so the text must belong to
// m_translation, which this object keeps alive.
OracleStatement::Prepared OracleStatement::prepareText(const std::string& sqlite,
                                                       const std::vector<std::string>& binds)
{
    Prepared prepared;
    prepared.stmt = m_pool->take(sqlite);
    prepared.text = &sqlite;
    const int slots = sqlite3_bind_parameter_count(prepared.stmt);
    prepared.slotParam.assign(static_cast<std::size_t>(slots), -1);
    const std::vector<std::string>& names = m_translation->paramNames;
    // One parameter may fill several slots. With names A, B and binds A, B, a, slotParam becomes
    // 0, 1, 0, as names are compared in upper case. Slots past the end of binds keep -1.
    for (int slot = 0; slot < slots && slot < static_cast<int>(binds.size()); ++slot) {
        const std::string name = sql::asciiUpper(binds[static_cast<std::size_t>(slot)]);
        for (std::size_t p = 0; p < names.size(); ++p)
            if (sql::asciiUpper(names[p]) == name)
                prepared.slotParam[static_cast<std::size_t>(slot)] = static_cast<int>(p);
    }
    return prepared;
}

int OracleStatement::paramCount() const
{
    return static_cast<int>(m_params.size());
}

std::string OracleStatement::paramName(int index) const
{
    checkIndex(index);
    return m_translation->paramNames[static_cast<std::size_t>(index)];
}

void OracleStatement::checkIndex(int index) const
{
    if (index < 0 || index >= paramCount())
        throw OracleError(1006, "bind variable does not exist");
}

void OracleStatement::bindNull(int index)
{
    checkIndex(index);
    Bound& b = m_params[static_cast<std::size_t>(index)];
    // Starting from an empty Bound drops the value and text of an earlier bind to the same index.
    b = Bound{};
    b.kind = Bound::Kind::Null;
}

// 5.0 is stored as integer 5, 2.5 as a real. The 9e15 limit lies below 2^53 and well inside 64
// bits, so the cast is exact; NaN and infinities take the real branch.
void OracleStatement::bindNumber(int index, double value)
{
    checkIndex(index);
    Bound& b = m_params[static_cast<std::size_t>(index)];
    b = Bound{};
    // Whole numbers travel as integers, so that text made from them has no decimal part.
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 9e15) {
        b.kind = Bound::Kind::Integer;
        b.integer = static_cast<std::int64_t>(value);
    } else {
        b.kind = Bound::Kind::Real;
        b.real = value;
    }
}

void OracleStatement::bindText(int index, std::string_view utf8)
{
    checkIndex(index);
    Bound& b = m_params[static_cast<std::size_t>(index)];
    b = Bound{};
    if (utf8.empty()) {
        b.kind = Bound::Kind::Null; // '' is NULL, as on Oracle
    } else {
        b.kind = Bound::Kind::Text;
        // The text is copied, so the caller's buffer may go away before execute.
        b.text.assign(utf8);
    }
}

// A date stays a real even at midnight, where bindNumber would have made the whole day number an
// integer.
void OracleStatement::bindDate(int index, double days)
{
    checkIndex(index);
    Bound& b = m_params[static_cast<std::size_t>(index)];
    b = Bound{};
    b.kind = Bound::Kind::Real;
    b.real = days;
}

// An explicit bindNull counts as bound; only a parameter that no bind method has touched fails
// here.
void OracleStatement::checkBound() const
{
    for (const Bound& b : m_params)
        if (b.kind == Bound::Kind::Unbound)
            throw OracleError(1008, "not all variables bound");
}

void OracleStatement::bindAll(const Prepared& prepared)
{
    // SQLite refuses new bindings on a statement that is still stepping, so the reset comes first.
    // It does not clear old bindings, hence the separate call.
    sqlite3_reset(prepared.stmt);
    sqlite3_clear_bindings(prepared.stmt);
    for (std::size_t slot = 0; slot < prepared.slotParam.size(); ++slot) {
        const int param = prepared.slotParam[slot];
        // A slot without a parameter stays NULL, as the clearing above left it.
        if (param < 0)
            continue;
        const Bound& b = m_params[static_cast<std::size_t>(param)];
        const int n = static_cast<int>(slot) + 1;
        switch (b.kind) {
        case Bound::Kind::Integer: sqlite3_bind_int64(prepared.stmt, n, b.integer); break;
        case Bound::Kind::Real: sqlite3_bind_double(prepared.stmt, n, b.real); break;
        case Bound::Kind::Text:
            // SQLITE_STATIC means SQLite reads the bytes straight from m_params, so they must stay
            // unchanged while the statement is running.
            sqlite3_bind_text(prepared.stmt, n, b.text.c_str(), static_cast<int>(b.text.size()),
                              SQLITE_STATIC);
            break;
        default: sqlite3_bind_null(prepared.stmt, n); break;
        }
    }
}

void OracleStatement::execute()
{
    checkBound();
    m_rowPending = m_hasRow = false;
    // Set before anything can fail, so that after a failed run next() returns false instead of
    // stepping the statement. Only a query that yields a row clears it.
    m_finished = true;
    m_rowsAffected = 0;
    sqlite3* db = m_session.connection();
    switch (m_translation->kind) {
    case Kind::Query: {
        bindAll(m_main);
        const int rc = sqlite3_step(m_main.stmt);
        if (rc == SQLITE_ROW) {
            m_rowPending = true;
            m_finished = false;
        } else if (rc != SQLITE_DONE) {
            // The error is built before the reset, while the connection still describes this
            // failure.
            OracleError error = sql::oracleErrorFrom(db, rc);
            sqlite3_reset(m_main.stmt);
            throw error;
        }
        // Comes after the first step because the last way of finding a type looks at the fetched
        // row.
        resolveColumnTypes();
        break;
    }
    case Kind::Dml: {
        bindAll(m_main);
        int rc;
        // Rows the statement may return are passed over; it has to be stepped to its end for the
        // change to complete.
        while ((rc = sqlite3_step(m_main.stmt)) == SQLITE_ROW) { }
        if (rc != SQLITE_DONE) {
            OracleError error = sql::oracleErrorFrom(db, rc);
            sqlite3_reset(m_main.stmt);
            throw error;
        }
        // SQLite keeps this count per connection, so it is read before another statement can
        // replace it.
        m_rowsAffected = sqlite3_changes64(db);
        sqlite3_reset(m_main.stmt);
        break;
    }
    case Kind::Block: runBlock(); break;
    case Kind::SetRole:
        m_session.setRole(m_translation->roleName, m_translation->rolePassword,
                          !m_translation->rolePassword.empty());
        break;
    }
}

void OracleStatement::runBlock()
{
    sqlite3* db = m_session.connection();
    // A savepoint can nest inside an open transaction, where BEGIN would fail. With none open, it
    // starts one.
    exec(db, "SAVEPOINT orbex_block");
    try {
        for (std::size_t i = 0; i < m_steps.size(); ++i) {
            const sql::Translation::Step& step = m_translation->steps[i];
            Prepared& prepared = m_steps[i];
            if (step.isCall) {
                std::vector<RoutineValue> args;
                // The call's arguments are the columns of a single row computed by SQLite. Without
                // a statement the routine is called with an empty list.
                if (prepared.stmt) {
                    bindAll(prepared);
                    const int rc = sqlite3_step(prepared.stmt);
                    // An argument query must give a row, so even a normal end without one is
                    // treated as an error.
                    if (rc != SQLITE_ROW) {
                        OracleError error = sql::oracleErrorFrom(db, rc);
                        sqlite3_reset(prepared.stmt);
                        throw error;
                    }
                    // SQLite's column values last only until the reset, so the arguments are built
                    // before it. The reset then ends this read before the procedure runs.
                    for (int c = 0; c < sqlite3_column_count(prepared.stmt); ++c)
                        args.push_back(RoutineValue::of(sqlite3_column_value(prepared.stmt, c)));
                    sqlite3_reset(prepared.stmt);
                }
                m_session.callProcedure(step.routine, args);
            } else {
                bindAll(prepared);
                int rc;
                while ((rc = sqlite3_step(prepared.stmt)) == SQLITE_ROW) { }
                if (rc != SQLITE_DONE) {
                    OracleError error = sql::oracleErrorFrom(db, rc);
                    sqlite3_reset(prepared.stmt);
                    throw error;
                }
                // Counts add up over the block's SQL steps: updates of 3 and 2 rows give 5.
                // Nothing is added here for procedure calls.
                m_rowsAffected += sqlite3_changes64(db);
                sqlite3_reset(prepared.stmt);
            }
        }
    } catch (...) {
        // ROLLBACK TO undoes the steps but leaves the savepoint open, so RELEASE must follow. The
        // result is ignored so that the caller gets the original error.
        sqlite3_exec(db, "ROLLBACK TO orbex_block; RELEASE orbex_block", nullptr, nullptr, nullptr);
        throw;
    }
    // Keeps the changes as part of the surrounding transaction, or commits them if the savepoint
    // opened it.
    exec(db, "RELEASE orbex_block");
}

// The translation's type wins, then the column's declared type, then the storage class of the
// first row. An expression with no declared type and first value 7 becomes Integer; with a NULL
// there, or no row, it stays Unknown.
void OracleStatement::resolveColumnTypes()
{
    const int count = columnCount();
    m_columnTypes.assign(static_cast<std::size_t>(count), ColumnType::Unknown);
    // Kept the same length as m_columnTypes, against which rowColumn checks an index before text()
    // uses it here.
    m_textCache.assign(static_cast<std::size_t>(count), std::nullopt);
    m_textCached = false;
    for (int i = 0; i < count; ++i) {
        ColumnType type = ColumnType::Unknown;
        if (i < static_cast<int>(m_translation->columnTypes.size()))
            type = m_translation->columnTypes[static_cast<std::size_t>(i)];
        if (type == ColumnType::Unknown) {
            if (const char* declared = sqlite3_column_decltype(m_main.stmt, i))
                type = SchemaCatalog::typeOfDeclared(declared);
        }
        if (type == ColumnType::Unknown && m_rowPending) {
            switch (sqlite3_column_type(m_main.stmt, i)) {
            case SQLITE_INTEGER: type = ColumnType::Integer; break;
            case SQLITE_FLOAT: type = ColumnType::Number; break;
            case SQLITE_TEXT: type = ColumnType::Text; break;
            case SQLITE_BLOB: type = ColumnType::Blob; break;
            default: break;
            }
        }
        m_columnTypes[static_cast<std::size_t>(i)] = type;
    }
}

bool OracleStatement::next()
{
    if (m_translation->kind != Kind::Query)
        return false;
    // The row is already loaded in the statement, so stepping now would lose it.
    if (m_rowPending) {
        m_rowPending = false;
        m_hasRow = true;
        return true;
    }
    m_hasRow = false;
    if (m_finished)
        return false;
    // The cached texts belong to the row being left. The flag saves walking the cache when no
    // number was read as text.
    if (m_textCached) {
        for (auto& cached : m_textCache)
            cached.reset();
        m_textCached = false;
    }
    const int rc = sqlite3_step(m_main.stmt);
    if (rc == SQLITE_ROW) {
        m_hasRow = true;
        return true;
    }
    // Remembered because SQLite would start the query again if it were stepped after its end.
    m_finished = true;
    if (rc != SQLITE_DONE) {
        OracleError error = sql::oracleErrorFrom(m_session.connection(), rc);
        sqlite3_reset(m_main.stmt);
        throw error;
    }
    // Ends the read so that the statement holds no lock between runs.
    sqlite3_reset(m_main.stmt);
    return false;
}

bool OracleStatement::returnsRows() const
{
    return m_translation->kind == Kind::Query;
}

int OracleStatement::columnCount() const
{
    if (m_translation->kind != Kind::Query)
        return 0;
    return sqlite3_column_count(m_main.stmt);
}

// A bad index gives an empty name here, while paramName throws for one.
std::string OracleStatement::columnName(int index) const
{
    if (index < 0 || index >= columnCount())
        return {};
    if (index < static_cast<int>(m_translation->columnNames.size()))
        return m_translation->columnNames[static_cast<std::size_t>(index)];
    return sql::asciiUpper(sqlite3_column_name(m_main.stmt, index));
}

// Types are known only once execute has run; before that the answer is Unknown.
ColumnType OracleStatement::columnType(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_columnTypes.size()))
        return ColumnType::Unknown;
    return m_columnTypes[static_cast<std::size_t>(index)];
}

bool OracleStatement::rowColumn(int index) const
{
    // The count kept at execute: asking SQLite for it on every read costs a call per value.
    return m_hasRow && index >= 0 && index < static_cast<int>(m_columnTypes.size());
}

// The current row's value of a column, or null without a row. Reading through the value
// costs one statement call per read instead of one per question asked of the column.
sqlite3_value* OracleStatement::rowValue(int index) const
{
    return rowColumn(index) ? sqlite3_column_value(m_main.stmt, index) : nullptr;
}

int OracleStatement::storageClass(sqlite3_value* value)
{
    if (!value)
        return SQLITE_NULL;
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0)
        return SQLITE_NULL; // '' is NULL
    return type;
}

int OracleStatement::storageClass(int index) const
{
    return storageClass(rowValue(index));
}

bool OracleStatement::isNull(int index) const
{
    return storageClass(index) == SQLITE_NULL;
}

// NULL reads as 0, so a caller that must tell them apart asks isNull. Text such as " 12.5 " gives
// 12.5, and text that is no number throws.
double OracleStatement::number(int index) const
{
    sqlite3_value* value = rowValue(index);
    switch (storageClass(value)) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    default: return numberFromText(reinterpret_cast<const char*>(sqlite3_value_text(value)));
    }
}

// Stored integers skip the detour through double, which would turn 9007199254740993 into
// 9007199254740992. Other values are rounded, halves away from zero: 2.5 gives 3 and -2.5 gives
// -3.
std::int64_t OracleStatement::integer(int index) const
{
    sqlite3_value* value = rowValue(index);
    switch (storageClass(value)) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return sqlite3_value_int64(value);
    default: return static_cast<std::int64_t>(std::llround(number(index)));
    }
}

// The view points into m_textCache for numbers and into SQLite's memory for text, so it must be
// used or copied before the next call of next() or execute.
std::string_view OracleStatement::text(int index) const
{
    sqlite3_value* value = rowValue(index);
    const int type = storageClass(value);
    if (type == SQLITE_NULL)
        return {};
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        std::optional<std::string>& cached = m_textCache[static_cast<std::size_t>(index)];
        if (!cached) {
            // Numbers are formatted here because sqlite3_value_text would convert the value in
            // place and could change the storage class later reads see.
            cached = type == SQLITE_INTEGER ? std::to_string(sqlite3_value_int64(value))
                                            : numberText(sqlite3_value_double(value));
            m_textCached = true;
        }
        return *cached;
    }
    const char* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
    // The length is asked after the text, so it counts the bytes of the UTF-8 form just fetched.
    return std::string_view(data, static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

std::span<const std::byte> OracleStatement::blob(int index) const
{
    if (storageClass(index) == SQLITE_NULL)
        return {};
    // An empty blob is not NULL to isNull, yet it gives an empty span just as NULL does.
    const void* data = sqlite3_column_blob(m_main.stmt, index);
    const int size = sqlite3_column_bytes(m_main.stmt, index);
    return {static_cast<const std::byte*>(data), static_cast<std::size_t>(size)};
}

// Numbers are taken as day counts unchanged, while text must fit parseDateTime: "01/01/1900" gives
// 2, two days after 30/12/1899. NULL and empty text give 0, which is also a valid day, so isNull
// is needed to tell them apart.
double OracleStatement::date(int index) const
{
    sqlite3_value* value = rowValue(index);
    switch (storageClass(value)) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        if (std::optional<double> days = parseDateTime(text))
            return *days;
        throw OracleError(1861, "literal does not match format string");
    }
    default: return number(index);
    }
}

} // namespace orbex::server
