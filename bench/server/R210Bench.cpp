// Timings of the R210 query on demo plants, as ratios measured side by side in one run:
//  1. through the session (translation cached per text) against the translated text run
//     with the raw SQLite API, on the large plant;
//  2. the same one-line, one-week query on the large plant against a plant ten times
//     smaller that holds the same week's rows.
// Also reports how long the large demo took to build.
//
// usage: orbex_bench_server [--samples N] [--dir PATH] [--runs R]
//   builds (or reuses) PATH/demo-N.db and PATH/demo-N/10.db

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "server/Demo.h"
#include "server/OracleDate.h"
#include "server/Session.h"
#include "server/SessionImpl.h"
#include "tests/server/R210Statement.h"

using namespace orbex::server;
using Clock = std::chrono::steady_clock;

namespace {

const double kLastDay = toDays({2024, 3, 9}); // a Saturday
const double kWeekStart = kLastDay - 5;       // Monday

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

std::string ensureDemo(const std::string& dir, std::int64_t samples)
{
    const std::string file = dir + "/demo-" + std::to_string(samples) + ".db";
    if (std::filesystem::exists(file)) {
        std::printf("reusing %s\n", file.c_str());
        return file;
    }
    DemoOptions options;
    options.samples = samples;
    options.seed = 42;
    options.lastDay = kLastDay;
    options.rolePassword = std::string("bench-only");
    const auto started = Clock::now();
    const DemoSummary s = createDemoDatabase(file, options);
    std::printf("demo --samples %lld: %.1f s (%lld pre-labels, %lld boxes, %lld lines)\n",
                static_cast<long long>(samples), seconds(started),
                static_cast<long long>(s.preLabels), static_cast<long long>(s.boxes),
                static_cast<long long>(s.lines));
    return file;
}

// One run through the session: bind, execute, read every value. Returns the row count.
int runSession(Statement& q)
{
    for (int p = 0; p < q.paramCount(); ++p) {
        const std::string name = q.paramName(p);
        if (name == "DATA_INICIAL")
            q.bindDate(p, kWeekStart);
        else if (name == "DATA_FINAL")
            q.bindDate(p, kLastDay);
        else if (name == "CODIGO_PRODUTO")
            q.bindText(p, "0");
        else if (name == "ID_LINHA_PRODUCAO")
            q.bindNumber(p, 1);
        else if (name == "FILTRA_SEM_APONTAMENTO")
            q.bindText(p, "N");
        else
            q.bindNumber(p, 0);
    }
    q.execute();
    int rows = 0;
    std::size_t bytes = 0;
    while (q.next()) {
        ++rows;
        for (int c = 0; c < q.columnCount(); ++c)
            if (!q.isNull(c))
                bytes += q.columnType(c) == ColumnType::Text
                             ? q.text(c).size()
                             : static_cast<std::size_t>(q.number(c) != 0);
    }
    return rows + static_cast<int>(bytes % 1);
}

// The same on the raw SQLite API, with the translated text prepared each run.
int runRaw(sqlite3* db, const sql::Translation& t)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, t.sqlite.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw prepare: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    for (std::size_t slot = 0; slot < t.binds.size(); ++slot) {
        const std::string& name = t.binds[slot];
        const int n = static_cast<int>(slot) + 1;
        if (name == "DATA_INICIAL")
            sqlite3_bind_double(stmt, n, kWeekStart);
        else if (name == "DATA_FINAL")
            sqlite3_bind_double(stmt, n, kLastDay);
        else if (name == "CODIGO_PRODUTO")
            sqlite3_bind_text(stmt, n, "0", 1, SQLITE_STATIC);
        else if (name == "ID_LINHA_PRODUCAO")
            sqlite3_bind_int64(stmt, n, 1);
        else if (name == "FILTRA_SEM_APONTAMENTO")
            sqlite3_bind_text(stmt, n, "N", 1, SQLITE_STATIC);
        else
            sqlite3_bind_int64(stmt, n, 0);
    }
    int rows = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_TEXT:
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
                break;
            case SQLITE_NULL: break;
            default: bytes += sqlite3_column_double(stmt, c) != 0; break;
            }
        }
    }
    sqlite3_finalize(stmt);
    return rows + static_cast<int>(bytes % 1);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    std::int64_t samples = 1000000;
    std::string dir = std::filesystem::temp_directory_path().string() + "/orbex-bench";
    int runs = 41;
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string arg = argv[k];
        if (arg == "--samples")
            samples = std::atoll(argv[k + 1]);
        else if (arg == "--dir")
            dir = argv[k + 1];
        else if (arg == "--runs")
            runs = std::atoi(argv[k + 1]);
    }
    std::filesystem::create_directories(dir);
    const std::string large = ensureDemo(dir, samples);
    const std::string small = ensureDemo(dir, samples / 10);

    const std::string text = orbex::test::r210Statement();
    std::unique_ptr<Session> big = Session::open(large, {"ORBEX"});
    std::unique_ptr<Session> little = Session::open(small, {"ORBEX"});
    auto* impl = dynamic_cast<SessionImpl*>(big.get());
    const std::shared_ptr<const sql::Translation> translation = impl->translation(text);

    if (std::getenv("ORBEX_BENCH_PLAN")) {
        std::printf("%s\n", translation->sqlite.c_str());
        sqlite3_stmt* plan = nullptr;
        sqlite3_prepare_v2(big->connection(), ("EXPLAIN QUERY PLAN " + translation->sqlite).c_str(),
                           -1, &plan, nullptr);
        while (plan && sqlite3_step(plan) == SQLITE_ROW)
            std::printf("plan: %d %d %s\n", sqlite3_column_int(plan, 0),
                        sqlite3_column_int(plan, 1),
                        reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
        sqlite3_finalize(plan);
    }

    // Warm both files and check that all three paths see the same week.
    const int rowsBig = runSession(*big->prepare(text));
    const int rowsRaw = runRaw(big->connection(), *translation);
    const int rowsSmall = runSession(*little->prepare(text));
    std::printf("rows of line 1, %s to %s: large %d, raw %d, small %d\n",
                formatDateTime(kWeekStart).substr(0, 10).c_str(),
                formatDateTime(kLastDay).substr(0, 10).c_str(), rowsBig, rowsRaw, rowsSmall);
    if (rowsBig != rowsRaw || rowsBig != rowsSmall || rowsBig == 0) {
        std::fprintf(stderr, "the three paths disagree\n");
        return 1;
    }

    // Interleaved, so that both sides of each ratio see the same machine load; the order
    // turns every run, so that neither side always follows the other.
    std::vector<double> session, raw, onSmall;
    auto timeSession = [&] {
        const auto t = Clock::now();
        std::unique_ptr<Statement> q = big->prepare(
            text); // a new statement each time, as the report does
        runSession(*q);
        session.push_back(seconds(t));
    };
    auto timeRaw = [&] {
        const auto t = Clock::now();
        runRaw(big->connection(), *translation);
        raw.push_back(seconds(t));
    };
    auto timeSmall = [&] {
        const auto t = Clock::now();
        std::unique_ptr<Statement> q = little->prepare(text);
        runSession(*q);
        onSmall.push_back(seconds(t));
    };
    for (int r = 0; r < runs; ++r) {
        switch (r % 3) {
        case 0:
            timeSession();
            timeRaw();
            timeSmall();
            break;
        case 1:
            timeRaw();
            timeSmall();
            timeSession();
            break;
        default:
            timeSmall();
            timeSession();
            timeRaw();
            break;
        }
    }
    const double s = median(session), r = median(raw), m = median(onSmall);
    std::printf("R210, one line, one week (median of %d runs; fastest %.3f / %.3f / %.3f ms):\n",
                runs, *std::min_element(session.begin(), session.end()) * 1000,
                *std::min_element(raw.begin(), raw.end()) * 1000,
                *std::min_element(onSmall.begin(), onSmall.end()) * 1000);
    std::printf("  through the session  %8.3f ms\n", s * 1000);
    std::printf("  raw SQLite API       %8.3f ms   ratio session/raw   %.3f (goal <= 1.1)\n",
                r * 1000, s / r);
    std::printf("  plant 10x smaller    %8.3f ms   ratio large/small   %.3f (goal <= 1.5)\n",
                m * 1000, s / m);
    return 0;
}
