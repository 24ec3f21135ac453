#include "tests/sql/SqlTestDb.h"

#include "server/Database.h"
#include "server/sql/OracleError.h"
#include "server/sql/OracleValues.h"
#include "server/sql/SqliteError.h"

namespace orbex::server::sql::test {

using CT = ColumnType;

// day(2024, 3, 2, 10, 30, 0) gives 45353.4375: 45353 whole days, plus 10.5 / 24 for the time.
double day(int year, int month, int dayOfMonth, int hour, int minute, int second)
{
    DateParts p;
    p.year = year;
    p.month = month;
    p.day = dayOfMonth;
    p.hour = hour;
    p.minute = minute;
    p.second = second;
    return dateDays(p);
}

// The storage class of the cell picks the format; the translated type matters only for telling
// dates from plain numbers.
std::string show(sqlite3_stmt* stmt, int column, ColumnType type)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return "NULL";
    case SQLITE_INTEGER:
        // A date at midnight has no fraction and SQLite may hand it back as an INTEGER, so dates
        // are looked for here as well as under SQLITE_FLOAT.
        if (type == CT::Date)
            return formatDate(double(sqlite3_column_int64(stmt, column)), "DD/MM/YYYY HH24:MI:SS");
        return integerText(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        if (type == CT::Date)
            return formatDate(sqlite3_column_double(stmt, column), "DD/MM/YYYY HH24:MI:SS");
        return numberText(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB: return "<blob>";
    default: return reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    }
}

namespace {

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int(ctx, 1);
}

// Grants companies 1 and 2 and refuses other numbers; a NULL argument reads as 0 and is refused
// too.
void permissao(sqlite3_context* ctx, int, sqlite3_value** a)
{
    const int company = sqlite3_value_int(a[0]);
    sqlite3_result_int(ctx, company == 1 || company == 2 ? 1 : 0);
}

void mensagem(sqlite3_context* ctx, int, sqlite3_value** a)
{
    // NULL in gives NULL out, which also keeps a null text pointer from being appended below.
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string t = "Mensagem: ";
    t += reinterpret_cast<const char*>(sqlite3_value_text(a[0]));
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because t is gone once the function
    // returns.
    sqlite3_result_text(ctx, t.c_str(), -1, SQLITE_TRANSIENT);
}

// Stand-in for the lot label: product code, lot sequence and the format, joined.
void etiquetaLote(sqlite3_context* ctx, int, sqlite3_value** a)
{
    std::string t;
    // Starts at 1, so the first argument plays no part in the label: (9, 'P1', 7, NULL) gives
    // "P1/7/-".
    for (int i = 1; i < 4; ++i) {
        if (i > 1)
            t += "/";
        const unsigned char* v = sqlite3_value_text(a[i]);
        t += v ? reinterpret_cast<const char*>(v) : "-";
    }
    sqlite3_result_text(ctx, t.c_str(), -1, SQLITE_TRANSIENT);
}

} // namespace

TestDb::TestDb()
{
    m_now = day(2024, 3, 2, 10, 30, 0);
    // The callbacks read the members when called, so a test that changes m_now, m_user or
    // m_dateFormat affects later statements. They hold this, so a copied object would still read
    // the first one's members.
    m_context.sysdate = [this] { return m_now; };
    m_context.user = [this] { return m_user; };
    m_context.dateFormat = [this] { return m_dateFormat; };
    sqlite3_open(":memory:", &m_db);
    registerOracleFunctions(m_db, &m_context);
    // SQLite finds a function by name and argument count; both must match what the translated SQL
    // calls, or the statement fails to prepare.
    sqlite3_create_function(m_db, "orbex__pkg_orbex__get_empresa", 0, SQLITE_UTF8, nullptr,
                            getEmpresa, nullptr, nullptr);
    sqlite3_create_function(m_db, "orbex__permissao_empresa", 1, SQLITE_UTF8, nullptr, permissao,
                            nullptr, nullptr);
    sqlite3_create_function(m_db, "orbex__pkg_erro__mensagem_erro", 1, SQLITE_UTF8, nullptr,
                            mensagem, nullptr, nullptr);
    sqlite3_create_function(m_db, "orbex_pcp__pkg_lote_separacao__etiqueta_lote", 4, SQLITE_UTF8,
                            nullptr, etiquetaLote, nullptr, nullptr);
    // The tables come from the product's schema, never from a copy kept here.
    server::execScript(m_db, server::schemaScript("orbex.sql"));
    server::execScript(m_db, server::schemaScript("session.sql"));
    // Must follow both scripts, so that the stored tables and the session's tables exist when the
    // catalog is read.
    m_catalog = std::make_unique<SchemaCatalog>(m_db);
}

TestDb::~TestDb()
{
    // SQLite refuses to close a connection that still has open statements, so run() has to
    // finalize its statements even when one fails.
    sqlite3_close(m_db);
}

void TestDb::exec(const std::string& sqlite)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sqlite.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied first, because the text belongs to SQLite and is freed before the throw.
        std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in " + sqlite);
    }
}

// names[i] belongs to parameter i + 1, since SQLite counts parameters from 1. A name without a
// value raises error 1008; values the statement does not name are ignored.
void TestDb::bindAll(sqlite3_stmt* stmt, const std::vector<std::string>& names,
                     const std::map<std::string, Value>& binds)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto it = binds.find(names[i]);
        if (it == binds.end())
            throw OracleError(1008, "not all variables bound");
        const int k = int(i + 1);
        // An empty text is bound as NULL, as Oracle treats the two alike, and a date goes in as
        // its number of days.
        const Value& v = it->second;
        if (std::holds_alternative<double>(v))
            sqlite3_bind_double(stmt, k, std::get<double>(v));
        else if (std::holds_alternative<Date>(v))
            sqlite3_bind_double(stmt, k, std::get<Date>(v).days);
        else if (std::holds_alternative<std::string>(v) && !std::get<std::string>(v).empty())
            sqlite3_bind_text(stmt, k, std::get<std::string>(v).c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(stmt, k);
    }
}

Result TestDb::run(const std::string& oracle, const std::map<std::string, Value>& binds)
{
    const Translation t = translate(oracle, *m_catalog);
    Result r;
    // Shared by queries, DML and block steps; rows and change counts add up in r over the calls.
    auto runOne = [&](const std::string& sql, const std::vector<std::string>& names, bool collect) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(m_db) + "\n"
                                     + sql);
        // Binding, stepping and printing can all throw, so the statement is finalized before the
        // error travels on.
        try {
            bindAll(stmt, names, binds);
            for (;;) {
                const int rc = sqlite3_step(stmt);
                if (rc == SQLITE_DONE)
                    break;
                if (rc != SQLITE_ROW)
                    throw oracleErrorFrom(m_db, rc);
                // Rows are dropped but stepping goes on, so the statement still runs to its end.
                if (!collect)
                    continue;
                std::vector<std::string> row;
                // A column past the end of the translated types is shown as Unknown, so its
                // numbers are not turned into dates.
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    row.push_back(show(stmt, c,
                                       c < int(t.columnTypes.size()) ? t.columnTypes[std::size_t(c)]
                                                                     : CT::Unknown));
                r.rows.push_back(std::move(row));
            }
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
        sqlite3_finalize(stmt);
        r.changes += sqlite3_changes(m_db);
    };
    switch (t.kind) {
    case Translation::Kind::Query:
        r.names = t.columnNames;
        r.types = t.columnTypes;
        runOne(t.sqlite, t.binds, true);
        break;
    case Translation::Kind::Dml: runOne(t.sqlite, t.binds, false); break;
    case Translation::Kind::Block:
        // Makes the block all or nothing: when the third step fails, the changes of the first two
        // are undone.
        exec("SAVEPOINT block");
        try {
            for (const auto& step : t.steps) {
                if (step.isCall) {
                    std::string call = step.routine;
                    // A step with SQL evaluates its arguments first: the first column of the last
                    // row goes between the brackets, so a value of 5 for routine X is recorded as
                    // X(5), and no row gives X(). Without SQL the bare name is recorded.
                    if (!step.sqlite.empty()) {
                        Result args;
                        runOne(step.sqlite, step.binds, true);
                        call += "(" + (r.rows.empty() ? std::string() : r.rows.back()[0]) + ")";
                        // The argument row is not part of the block's result, and leaving it would
                        // let a later call that returns no row pick it up.
                        r.rows.clear();
                    }
                    r.calls.push_back(call);
                } else {
                    runOne(step.sqlite, step.binds, false);
                }
            }
        } catch (...) {
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes
            // it, so the next block starts outside any leftover one.
            exec("ROLLBACK TO block");
            exec("RELEASE block");
            throw;
        }
        exec("RELEASE block");
        break;
    case Translation::Kind::SetRole:
        r.calls.push_back("ROLE " + t.roleName + "/" + t.rolePassword);
        break;
    }
    return r;
}

} // namespace orbex::server::sql::test
