// Fetching through the ODBC driver against the raw SQLite C API, side by side in one run.
//
//   odbc_fetch_bench [rows] [runs]      (default 1,000,000 rows, 5 runs; medians shown)
//
// Every row of five typed columns of the embedded server's pre-label table (integer, number,
// text, date, integer), read with SQLFetch + SQLGetData as a client reads them (the date as a
// timestamp), through unixODBC's driver manager and straight from the driver library; the raw
// SQLite loop reads the same rows of the same file. The session's own statement API, beside
// them, tells the driver's share from the server's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "server/Database.h"
#include "server/Session.h"
#include "server/sql/Calendar.h"

using namespace orbex;
using Clock = std::chrono::steady_clock;

namespace {

// Processor time of this process: on a shared, busy machine the wall clock measures the
// neighbours as much as the work.
double cpuNow()
{
    // The process clock adds up user and system time over all threads. Its starting value means
    // nothing by itself, so callers subtract two readings.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Seconds by both clocks, for a single run or for the medians of several.
struct Time
{
    double wall = 0, cpu = 0;
};

// Runs the work once and returns how far each clock moved. The work returns nothing, so callers
// pass a lambda that stores its totals in a captured variable.
Time seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    const double cpu = cpuNow();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), cpuNow() - cpu};
}

// Accepts the success codes of exec, prepare and step alike, so one helper serves them all. Any
// other code prints SQLite's message for the connection and ends the process.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Writes rows numbered from 1 with values computed from the row number, so two runs with the same
// count read identical data.
void fill(sqlite3* db, long rows)
{
    // One transaction holds all the inserts. Without it SQLite would commit after each row, and
    // filling a million rows would take far longer.
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db,
                             "insert into orbex_pcp__pre_etiqueta (id_pre_etiqueta, peso_liquido, "
                             "usuario_criacao, data_criacao, sequencia_etiqueta) values (?, ?, ?, "
                             "?, ?)",
                             -1, &stmt, nullptr),
          db, "prepare insert");
    // The row number modulo 4 picks the name: row 1 gets OPERADOR2 and row 4 gets OPERADOR1. These
    // literals live as long as the program, which is why SQLITE_STATIC can tell SQLite not to copy
    // them.
    const char* users[] = {"OPERADOR1", "OPERADOR2", "SUPERVISOR", "BALANCA03"};
    for (long i = 1; i <= rows; ++i) {
        sqlite3_bind_int64(stmt, 1, i);
        // Weights run from 10.0 up to 10 + 999/7, about 152.71, and most have a long fraction.
        sqlite3_bind_double(stmt, 2, 10.0 + double(i % 1000) / 7.0);
        sqlite3_bind_text(stmt, 3, users[i % 4], -1, SQLITE_STATIC);
        // Dates are day numbers that advance one second a row: row 1 is 45000 plus 1/86400, and
        // row 86400 has no fraction left but one whole day more, 45001. A million rows reach into
        // day 45011.
        sqlite3_bind_double(stmt, 4, 45000.0 + double(i % 86400) / 86400.0 + double(i / 86400));
        sqlite3_bind_int64(stmt, 5, i % 50);
        check(sqlite3_step(stmt), db, "insert");
        // A stepped statement must be reset before it takes new bindings; otherwise the binds of
        // the next row fail.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
}

// What one read of the table adds up to. The row and text counts let main compare the routes; the
// sum makes use of every number read, so that no read is left without effect.
struct Totals
{
    long rows = 0;
    double sum = 0;
    long long textBytes = 0;
};

// The calendar parts of a date as a client gets them (what SQL_C_TYPE_TIMESTAMP delivers).
SQL_TIMESTAMP_STRUCT timestamp(double days)
{
    const server::sql::DayAndTime split = server::sql::splitDays(days, 1);
    int y = 0, m = 0, d = 0;
    server::sql::civilDate(split.day, y, m, d);
    // With 3,723,500 ms into the day, s is 3723, which gives hour 1, minute 62 % 60 = 2 and second
    // 3. The remaining 500 ms become 500,000,000, because ODBC counts the fraction in billionths
    // of a second.
    const std::int64_t s = split.msecs / 1000;
    return {SQLSMALLINT(y),
            SQLUSMALLINT(m),
            SQLUSMALLINT(d),
            SQLUSMALLINT(s / 3600),
            SQLUSMALLINT(s / 60 % 60),
            SQLUSMALLINT(s % 60),
            SQLUINTEGER(split.msecs % 1000) * 1000000u};
}

// `asClient`: the date handed over as the driver hands it (calendar parts), so that both
// loops deliver the same values; without it the raw loop stops at SQLite's REAL.
Totals rawFetch(sqlite3* db, bool asClient)
{
    // Preparing and finalizing are part of the timed work here, as they are in the session and
    // ODBC loops.
    Totals t;
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db,
                             "select id_pre_etiqueta, peso_liquido, usuario_criacao, data_criacao, "
                             "sequencia_etiqueta from orbex_pcp__pre_etiqueta",
                             -1, &stmt, nullptr),
          db, "prepare");
    char text[256];
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        t.sum += double(sqlite3_column_int64(stmt, 0));
        t.sum += sqlite3_column_double(stmt, 1);
        // SQLite owns this text and may release it at the next step, so it is copied into a local
        // buffer, as a client would receive it. The text is asked for before its byte count, so
        // that the count belongs to the UTF-8 form.
        const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        // At most 255 bytes are taken, which leaves room for the terminator.
        const int n = std::min(sqlite3_column_bytes(stmt, 2), int(sizeof text) - 1);
        std::memcpy(text, s, std::size_t(n));
        text[n] = '\0';
        t.textBytes += n;
        if (asClient)
            t.sum += timestamp(sqlite3_column_double(stmt, 3)).day;
        else
            t.sum += sqlite3_column_double(stmt, 3);
        t.sum += double(sqlite3_column_int64(stmt, 4));
        ++t.rows;
    }
    sqlite3_finalize(stmt);
    return t;
}

// The same five columns in the same order as the raw loop, but with schema and table joined by a
// dot; in the SQLite file the table is orbex_pcp__pre_etiqueta. The session and both ODBC loops
// use this text.
const char* kOracleSql = "select id_pre_etiqueta, peso_liquido, usuario_criacao, data_criacao, "
                         "sequencia_etiqueta from orbex_pcp.pre_etiqueta";

// Reads through the server's statement API, whose columns count from 0 where ODBC's count from 1.
// The date is added as a plain day number, so this loop does no calendar split of its own.
Totals sessionFetch(server::Session& session)
{
    Totals t;
    auto statement = session.prepare(kOracleSql);
    statement->execute();
    char text[256];
    while (statement->next()) {
        t.sum += double(statement->integer(0));
        t.sum += statement->number(1);
        const std::string_view s = statement->text(2);
        const std::size_t n = std::min(s.size(), sizeof text - 1);
        std::memcpy(text, s.data(), n);
        text[n] = '\0';
        t.textBytes += long(n);
        t.sum += statement->date(3);
        t.sum += double(statement->integer(4));
        ++t.rows;
    }
    return t;
}

// The ODBC calls a client makes, either the driver manager's or the driver's own.
struct Api
{
    // The defaults are the functions this program is linked with, so an Api built without
    // arguments calls the driver manager.
    decltype(&::SQLAllocHandle) allocHandle = &::SQLAllocHandle;
    decltype(&::SQLFreeHandle) freeHandle = &::SQLFreeHandle;
    decltype(&::SQLSetEnvAttr) setEnvAttr = &::SQLSetEnvAttr;
    decltype(&::SQLDriverConnect) driverConnect = &::SQLDriverConnect;
    decltype(&::SQLDisconnect) disconnect = &::SQLDisconnect;
    decltype(&::SQLExecDirect) execDirect = &::SQLExecDirect;
    decltype(&::SQLFetch) fetch = &::SQLFetch;
    decltype(&::SQLGetData) getData = &::SQLGetData;
    decltype(&::SQLBindCol) bindCol = &::SQLBindCol;

    // Loads the driver library and points each entry at the driver's own function, leaving the
    // manager out of the call path. The library stays loaded, since the returned pointers lead
    // into it. RTLD_LOCAL keeps its ODBC names, equal to the manager's, from serving other
    // libraries' lookups.
    static Api direct(const char* library)
    {
        void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(1);
        }
        Api a;
        // Each entry has a different function type. The type is taken from the entry itself, with
        // the reference removed, so one lambda can cast them all.
        auto get = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
        };
        get(a.allocHandle, "SQLAllocHandle");
        get(a.freeHandle, "SQLFreeHandle");
        get(a.setEnvAttr, "SQLSetEnvAttr");
        get(a.driverConnect, "SQLDriverConnect");
        get(a.disconnect, "SQLDisconnect");
        get(a.execDirect, "SQLExecDirect");
        get(a.fetch, "SQLFetch");
        get(a.getData, "SQLGetData");
        get(a.bindCol, "SQLBindCol");
        return a;
    }
};

// Owns one environment and one connection for its whole life, so connecting stays outside the
// timed loops. It keeps only a reference to the Api, which must outlive it; main declares both
// Apis first.
struct OdbcConnection
{
    const Api& api;
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;

    OdbcConnection(const Api& a, const std::string& connection) : api(a)
    {
        api.allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // The ODBC version has to be set before a connection handle is allocated from the
        // environment. The number itself travels in the pointer argument.
        api.setEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        api.allocHandle(SQL_HANDLE_DBC, env, &dbc);
        // SQLDriverConnect takes a non-const string, hence the copy.
        std::string text = connection;
        if (!SQL_SUCCEEDED(api.driverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                             SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
            std::fprintf(stderr, "connection failed: %s\n", connection.c_str());
            std::exit(1);
        }
    }
    ~OdbcConnection()
    {
        // Order matters: a connection must be disconnected before its handle is freed, and the
        // environment can go only after its connection.
        api.disconnect(dbc);
        api.freeHandle(SQL_HANDLE_DBC, dbc);
        api.freeHandle(SQL_HANDLE_ENV, env);
    }
};

Totals odbcFetch(OdbcConnection& c)
{
    const Api& api = c.api;
    Totals t;
    SQLHSTMT st = nullptr;
    api.allocHandle(SQL_HANDLE_STMT, c.dbc, &st);
    std::string sql = kOracleSql;
    if (!SQL_SUCCEEDED(api.execDirect(st, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
        std::fprintf(stderr, "execute failed\n");
        std::exit(1);
    }
    char text[256];
    // Anything other than SQL_SUCCESS ends the loop, an error as well as the end of the data. A
    // read cut short shows up later, when main compares the row counts.
    while (api.fetch(st) == SQL_SUCCESS) {
        SQLBIGINT id = 0, sequence = 0;
        SQLDOUBLE weight = 0;
        SQL_TIMESTAMP_STRUCT ts;
        SQLLEN indicator = 0;
        // Columns are read in ascending order, which ODBC drivers may insist on. The length
        // argument is 0 for the fixed-size numbers because it is ignored for them.
        api.getData(st, 1, SQL_C_SBIGINT, &id, 0, &indicator);
        api.getData(st, 2, SQL_C_DOUBLE, &weight, 0, &indicator);
        api.getData(st, 3, SQL_C_CHAR, text, sizeof text, &indicator);
        // For text the indicator holds the length in bytes without the terminator. It must be
        // added now, because the next SQLGetData call overwrites it.
        t.textBytes += indicator;
        api.getData(st, 4, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator);
        api.getData(st, 5, SQL_C_SBIGINT, &sequence, 0, &indicator);
        t.sum += double(id) + weight + ts.day + double(sequence);
        ++t.rows;
    }
    api.freeHandle(SQL_HANDLE_STMT, st);
    return t;
}

// The same rows with the columns bound once (SQLBindCol): one call a row.
Totals odbcBoundFetch(OdbcConnection& c)
{
    const Api& api = c.api;
    Totals t;
    SQLHSTMT st = nullptr;
    api.allocHandle(SQL_HANDLE_STMT, c.dbc, &st);
    // The driver writes to these addresses at each fetch, so they stand outside the loop and must
    // live until the statement is freed.
    SQLBIGINT id = 0, sequence = 0;
    SQLDOUBLE weight = 0;
    SQL_TIMESTAMP_STRUCT ts{};
    char text[256];
    // One fetch fills all five columns, so each needs an indicator of its own.
    SQLLEN ind[5] = {};
    api.bindCol(st, 1, SQL_C_SBIGINT, &id, 0, &ind[0]);
    api.bindCol(st, 2, SQL_C_DOUBLE, &weight, 0, &ind[1]);
    api.bindCol(st, 3, SQL_C_CHAR, text, sizeof text, &ind[2]);
    api.bindCol(st, 4, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind[3]);
    api.bindCol(st, 5, SQL_C_SBIGINT, &sequence, 0, &ind[4]);
    std::string sql = kOracleSql;
    if (!SQL_SUCCEEDED(api.execDirect(st, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
        std::fprintf(stderr, "execute failed\n");
        std::exit(1);
    }
    while (api.fetch(st) == SQL_SUCCESS) {
        t.textBytes += ind[2];
        t.sum += double(id) + weight + ts.day + double(sequence);
        ++t.rows;
    }
    api.freeHandle(SQL_HANDLE_STMT, st);
    return t;
}

// Sorts the two clocks separately, so the wall and processor medians may come from different runs.
// It needs at least one time; with an even count it takes the upper middle, the third smallest of
// four.
Time median(std::vector<Time> v)
{
    Time m;
    std::vector<double> w, c;
    for (const Time& t : v) {
        w.push_back(t.wall);
        c.push_back(t.cpu);
    }
    std::sort(w.begin(), w.end());
    std::sort(c.begin(), c.end());
    return {w[w.size() / 2], c[c.size() / 2]};
}

} // namespace

int main(int argc, char** argv)
{
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    // Declared first so that it is destroyed last: the session and connections are gone before the
    // folder is deleted with everything in it.
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("bench.orbex")).toStdString();
    // This creates the tables; the raw connection below then fills one of them before any reader
    // opens the file.
    server::createDatabase(file, std::nullopt);
    sqlite3* raw = nullptr;
    check(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), raw, "open");
    fill(raw, rows);

    // The driver and a data source registered in the scratch folder only. ORBEX_ODBC_DRIVER
    // names another build of the driver (to compare two builds on the same machine state).
    const char* other = std::getenv("ORBEX_ODBC_DRIVER");
    // An empty variable counts as unset.
    const std::string library = other && *other ? other : ORBEX_ODBC_DRIVER_PATH;
    const std::string folder = dir.path().toStdString();
    // Both streams are temporaries that close at the end of their statements, so the files are
    // complete before the driver manager reads them.
    std::ofstream(folder + "/odbcinst.ini") << "[Orbex]\nDriver=" << library << "\n";
    std::ofstream(folder + "/odbc.ini") << "[ORBEXBENCH]\nDriver=Orbex\nDatabase=" << file << "\n";
    // These must be set before the first connection is made. The first variable names a folder,
    // the second a file.
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);

    auto session = server::Session::open(file, {"bench"});
    const Api manager;
    const Api driver = Api::direct(library.c_str());
    OdbcConnection viaManager(manager, "DSN=ORBEXBENCH;UID=bench");
    // Here the connection string names the database file itself instead of the data source.
    OdbcConnection direct(driver, "DATABASE=" + file + ";UID=bench");

    std::vector<Time> tRaw, tPlain, tSession, tManager, tDirect, tBound;
    // By route: a is raw with calendar dates, b the session, c the manager, d the driver, e raw
    // with REAL dates and f bound columns. Each round overwrites them, so the check below sees the
    // last round.
    Totals a, b, c, d, e, f;
    // All six routes run in every round, so a change in the machine's load touches them all
    // instead of one.
    for (int i = 0; i < runs; ++i) {
        tRaw.push_back(seconds([&] { a = rawFetch(raw, true); }));
        tPlain.push_back(seconds([&] { e = rawFetch(raw, false); }));
        tManager.push_back(seconds([&] { c = odbcFetch(viaManager); }));
        tDirect.push_back(seconds([&] { d = odbcFetch(direct); }));
        tSession.push_back(seconds([&] { b = sessionFetch(*session); }));
        tBound.push_back(seconds([&] { f = odbcBoundFetch(viaManager); }));
    }
    // Sums are left out of the comparison because the routes add different things: a adds the day
    // of the month, b the whole day number.
    if (a.rows != rows || b.rows != rows || c.rows != rows || d.rows != rows || f.rows != rows
        || a.textBytes != c.textBytes || a.textBytes != d.textBytes || a.textBytes != f.textBytes) {
        std::fprintf(stderr, "the reads disagree: %ld %ld %ld %ld rows\n", a.rows, b.rows, c.rows,
                     d.rows);
        return 1;
    }
    // Ratios are taken against the raw loop that also splits dates, so its own line prints 1.00x.
    // A route at 0.30 s against a base of 0.20 s prints 1.50x.
    const Time base = median(tRaw);
    std::printf("%ld rows of 5 columns, median of %d runs (processor time; wall clock)\n", rows,
                runs);
    auto line = [&](const char* what, const std::vector<Time>& t) {
        const Time m = median(t);
        std::printf("  %-40s %7.3f s %5.2fx raw;  %7.3f s %5.2fx raw\n", what, m.cpu,
                    m.cpu / base.cpu, m.wall, m.wall / base.wall);
    };
    line("raw SQLite C API, dates as timestamps", tRaw);
    line("raw SQLite C API, dates as REAL", tPlain);
    line("server session API", tSession);
    line("ODBC driver, called straight", tDirect);
    line("ODBC through unixODBC (SQLFetch+SQLGetData)", tManager);
    line("ODBC through unixODBC (SQLBindCol+SQLFetch)", tBound);
    // Closing succeeds only when no statement is left open; fill and rawFetch finalize theirs.
    sqlite3_close(raw);
    return 0;
}
