// Fetching through Query against the raw SQLite C API, side by side in one run.
//
//   db_fetch_bench [rows]      (default 1,000,000)
//
// Measured on the embedded server itself (statements in its dialect, on its pre-label table):
// reading every row of five typed columns (integer, number, text, date, integer)
// unidirectionally, and opening the statement and reading its first row. The session's own
// statement API, measured beside them, shows the connection layer's own cost.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "db/Database.h"
#include "db/Query.h"
#include "server/Database.h"
#include "server/Session.h"

using namespace orbex;
using Clock = std::chrono::steady_clock;

namespace {

// Fills a table with generated rows, then has three readers run the same select over it, each
// reducing the rows to one Totals. The measuring routine times the readers in turn through a
// callable run on the steady clock, so figures are elapsed time, and it stops the program if the
// raw and Query totals differ. The raw reader has its own SQLite connection, while Query reaches
// the session through a Database registered under the same alias. The table must be filled and
// committed, and the Database given its handle, before measuring starts.
double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Accepts the three codes that mean success here: OK from exec and prepare, DONE from a finished
// insert, ROW from a step with data. The message belongs to the latest call on db, so check must
// come right after the call it judges.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Values follow from the row number alone, so equal row counts give equal tables. The table name
// is joined into the SQL because SQLite cannot bind an identifier.
void fill(sqlite3* db, const char* table, long rows)
{
    // One transaction around all the inserts: without it SQLite would commit after each row, and
    // filling would take far longer.
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    const std::string sql =
        std::string("insert into ") + table
        + " (id_pre_etiqueta, peso_liquido, usuario_criacao, data_criacao, sequencia_etiqueta)"
          " values (?, ?, ?, ?, ?)";
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, "prepare insert");
    const char* users[] = {"OPERADOR1", "OPERADOR2", "SUPERVISOR", "BALANCA03"};
    for (long i = 1; i <= rows; ++i) {
        sqlite3_bind_int64(stmt, 1, i);
        // Weights repeat every 1000 rows: row 7 gets 10 + 7/7 = 11, row 1000 is back at 10.
        sqlite3_bind_double(stmt, 2, 10.0 + double(i % 1000) / 7.0);
        // SQLITE_STATIC makes SQLite keep the pointer without a copy, which holds because the
        // literals outlive the statement.
        sqlite3_bind_text(stmt, 3, users[i % 4], -1, SQLITE_STATIC);
        // Dates are day numbers with the time as a fraction, one minute per row: row 1440 gets
        // 45001.0, a whole day after 45000.
        sqlite3_bind_double(stmt, 4, 45000.0 + double(i) / 1440.0);
        sqlite3_bind_int64(stmt, 5, i % 50);
        check(sqlite3_step(stmt), db, "insert");
        // A reset makes the statement ready to run again but keeps its bindings; all five are
        // overwritten on the next pass.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
}

// Adding up every value makes each reader really fetch and convert all five columns, and gives a
// result to compare.
struct Totals
{
    long rows = 0;
    double sum = 0;
    // Counts QString units (UTF-16), not encoded bytes; for the ASCII names inserted here both are
    // the same.
    long long textBytes = 0;
};

// Raw API: the values read as the application gets them (text as a QString).
Totals rawFetch(sqlite3* db, const std::string& sql, long limit = -1)
{
    // The count is compared after its increment, so the default limit of -1 never matches and the
    // whole result is read; 1 stops after the first row.
    Totals t;
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, "prepare");
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        t.sum += double(sqlite3_column_int64(stmt, 0));
        t.sum += sqlite3_column_double(stmt, 1);
        // The text is asked for before its byte count, so the count refers to the UTF-8 form just
        // produced.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        const QString s = QString::fromUtf8(text, sqlite3_column_bytes(stmt, 2));
        t.textBytes += s.size();
        t.sum += sqlite3_column_double(stmt, 3);
        t.sum += double(sqlite3_column_int64(stmt, 4));
        if (++t.rows == limit)
            break;
    }
    sqlite3_finalize(stmt);
    return t;
}

Totals queryFetch(db::Query& q, long limit = -1)
{
    Totals t;
    q.open();
    // The fields are looked up once after opening and reused for every row, which keeps the lookup
    // out of the loop's cost.
    db::Field& f0 = q.field(0);
    db::Field& f1 = q.field(1);
    db::Field& f2 = q.field(2);
    db::Field& f3 = q.field(3);
    db::Field& f4 = q.field(4);
    while (!q.eof()) {
        t.sum += double(f0.asLargeInt());
        t.sum += f1.asFloat();
        t.textBytes += f2.asString().size();
        t.sum += f3.asDateTime();
        t.sum += double(f4.asLargeInt());
        // Leaving before next() means a first-row run does not ask for a second row.
        if (++t.rows == limit)
            break;
        q.next();
    }
    // As the raw loop finalizes its statement: the session's read transaction ends here.
    q.close();
    return t;
}

// The session's statement API without the connection layer: what the server itself costs.
Totals sessionFetch(server::Session& session, const std::string& sql, long limit = -1)
{
    Totals t;
    // Prepared anew in every call, as in the raw reader, so preparation is part of the measured
    // time.
    auto statement = session.prepare(sql);
    statement->execute();
    while (statement->next()) {
        t.sum += double(statement->integer(0));
        t.sum += statement->number(1);
        const std::string_view text = statement->text(2);
        // The view is turned into a QString before the statement moves on, matching the text
        // conversion of the raw reader.
        t.textBytes += QString::fromUtf8(text.data(), qsizetype(text.size())).size();
        t.sum += statement->date(3);
        t.sum += double(statement->integer(4));
        if (++t.rows == limit)
            break;
    }
    return t;
}

// Takes its own copy, so sorting leaves the caller's samples in order. The list must not be empty;
// with 201 samples the result is the one at index 100.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void measure(const char* title, sqlite3* raw, const std::string& rawSql, const QString& querySql,
             server::Session& session)
{
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setUniDirectional(true);
    q.setSql({querySql});

    // Whole result: runs interleaved, best of each.
    std::vector<double> rawTimes, queryTimes, sessionTimes;
    Totals a, b, c;
    // With the variable set to a nonzero integer, whole-result reading shrinks to one run, and the
    // first-row part below grows from 201 to 20001 repetitions.
    const int runs = qEnvironmentVariableIntValue("ORBEX_BENCH_FIRST_ONLY") ? 1 : 7;
    for (int run = 0; run < runs; ++run) {
        rawTimes.push_back(seconds([&] { a = rawFetch(raw, rawSql); }));
        queryTimes.push_back(seconds([&] { b = queryFetch(q); }));
        sessionTimes.push_back(seconds([&] { c = sessionFetch(session, querySql.toStdString()); }));
    }
    if (a.rows != b.rows || a.textBytes != b.textBytes
        || std::abs(a.sum - b.sum) > 1e-6 * std::abs(a.sum)) {
        std::fprintf(stderr, "%s: results differ (%ld/%ld rows)\n", title, a.rows, b.rows);
        std::exit(1);
    }
    const double rawBest = *std::min_element(rawTimes.begin(), rawTimes.end());
    const double queryBest = *std::min_element(queryTimes.begin(), queryTimes.end());
    const double sessionBest = *std::min_element(sessionTimes.begin(), sessionTimes.end());

    // Open and first row: many repetitions, medians.
    std::vector<double> rawFirst, queryFirst, sessionFirst;
    const int repetitions = qEnvironmentVariableIntValue("ORBEX_BENCH_FIRST_ONLY") ? 20001 : 201;
    for (int run = 0; run < repetitions; ++run) {
        rawFirst.push_back(seconds([&] { rawFetch(raw, rawSql, 1); }));
        queryFirst.push_back(seconds([&] { queryFetch(q, 1); }));
        sessionFirst.push_back(seconds([&] { sessionFetch(session, querySql.toStdString(), 1); }));
    }
    const double rawOne = median(rawFirst), queryOne = median(queryFirst);
    const double sessionOne = median(sessionFirst);

    std::printf("%s\n", title);
    std::printf("  all %ld rows: raw %.3f s, Query %.3f s, ratio %.2f (goal <= 1.1)\n", a.rows,
                rawBest, queryBest, queryBest / rawBest);
    std::printf("  open + first row: raw %.1f us, Query %.1f us, ratio %.2f (goal <= 2)\n",
                rawOne * 1e6, queryOne * 1e6, queryOne / rawOne);
    std::printf("  the session's statement API alone: all rows %.3f s (ratio %.2f), "
                "first row %.1f us (ratio %.2f)\n",
                sessionBest, sessionBest / rawBest, sessionOne * 1e6, sessionOne / rawOne);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir dir;

    {
        // The embedded server on its own schema.
        const std::string file = dir.filePath(QStringLiteral("server.db")).toStdString();
        server::createDatabase(file, std::nullopt);
        auto session = server::Session::open(file, {"BENCH"});
        // Filled through the session's own SQLite handle, hence the table's physical name with the
        // double underscore; the raw select uses it too, while the Query text uses the dotted
        // schema name.
        fill(session->connection(), "orbex_pcp__pre_etiqueta", rows);
        sqlite3* raw = nullptr;
        sqlite3_open(file.c_str(), &raw);
        db::Database database;
        // The alias must equal the database name set on the Query in measure, which is how the two
        // find each other.
        database.setAliasName(QStringLiteral("Data_Base"));
        database.setHandle(session.get());
        measure(
            "embedded server (orbex_pcp.pre_etiqueta)", raw,
            "select id_pre_etiqueta, peso_liquido, usuario_criacao, data_criacao,"
            " sequencia_etiqueta from orbex_pcp__pre_etiqueta",
            QStringLiteral("select id_pre_etiqueta, peso_liquido, usuario_criacao, data_criacao,"
                           " sequencia_etiqueta from orbex_pcp.pre_etiqueta"),
            *session);
        // Detached while the session still exists; the session is destroyed only at the end of
        // this block.
        database.setHandle(nullptr);
        sqlite3_close(raw);
    }
    return 0;
}
