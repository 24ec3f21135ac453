// Fetching over ODBC (unixODBC and the SQLite ODBC driver) three ways, side by side in one
// run, on the same rows of five typed columns (integer, number, text, timestamp, integer):
//
//   raw     plain ODBC C calls: SQLFetch and SQLGetData per column, the text read in the
//           driver's 8-bit form and made a QString as the application gets it;
//   wide    the connection layer's ODBC cursor (texts as UTF-16 through the wide interface);
//   narrow  a reference reader kept here only for the comparison: the cursor's reading as it
//           was with texts in the client's 8-bit encoding (SQL_C_CHAR, then fromLocal8Bit).
//
// The Query over the wide cursor is timed beside them for the whole layer's cost.
//
//   db_odbc_fetch_bench [rows]      (default 1,000,000)
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <cmath>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DateTime.h"
#include "db/Query.h"

using namespace orbex;

namespace {

// The process's CPU time: on a shared machine the wall clock counts the other programs too.
double seconds(const std::function<void()>& work)
{
    const std::clock_t start = std::clock();
    work();
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

void fill(const QString& file, long rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        fail("cannot create the database");
    sqlite3_exec(db,
                 "create table amostra (id integer, peso double, operador varchar(40), "
                 "criado timestamp, sequencia integer); begin",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "insert into amostra values (?, ?, ?, ?, ?)", -1, &stmt, nullptr);
    const char* users[] = {"OPERAÇÃO 1", "João Conceição", "SUPERVISÃO", "BALANÇA 03"};
    char when[32];
    for (long i = 1; i <= rows; ++i) {
        sqlite3_bind_int64(stmt, 1, i);
        sqlite3_bind_double(stmt, 2, 10.0 + double(i % 1000) / 7.0);
        sqlite3_bind_text(stmt, 3, users[i % 4], -1, SQLITE_STATIC);
        std::snprintf(when, sizeof when, "2024-%02ld-%02ld %02ld:%02ld:%02ld", 1 + i % 12,
                      1 + i % 28, i % 24, i % 60, (i / 60) % 60);
        sqlite3_bind_text(stmt, 4, when, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 5, i % 50);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail("insert failed");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Totals
{
    long rows = 0;
    double sum = 0;
    long long textUnits = 0;
    bool operator==(const Totals& o) const
    {
        return rows == o.rows && textUnits == o.textUnits
               && std::abs(sum - o.sum) <= 1e-9 * std::abs(sum);
    }
};

const char* const kSql = "select id, peso, operador, criado, sequencia from amostra";

// A timestamp as the application holds it, the same way for every reader.
DateTime timestampValue(const TIMESTAMP_STRUCT& ts)
{
    return datetime::fromQDateTime(
        QDateTime(QDate(ts.year, ts.month, ts.day), QTime(ts.hour, ts.minute, ts.second)));
}

// Plain ODBC C calls.
Totals rawFetch(SQLHDBC dbc)
{
    Totals t;
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)kSql, SQL_NTS)))
        fail("raw: the query failed");
    SQLBIGINT id = 0, sequence = 0;
    double weight = 0;
    char text[256];
    TIMESTAMP_STRUCT ts = {};
    SQLLEN ind = 0;
    while (SQLFetch(stmt) == SQL_SUCCESS) {
        SQLGetData(stmt, 1, SQL_C_SBIGINT, &id, 0, &ind);
        SQLGetData(stmt, 2, SQL_C_DOUBLE, &weight, 0, &ind);
        SQLGetData(stmt, 3, SQL_C_CHAR, text, sizeof text, &ind);
        const QString name = QString::fromUtf8(text, ind);
        SQLGetData(stmt, 4, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
        SQLGetData(stmt, 5, SQL_C_SBIGINT, &sequence, 0, &ind);
        t.sum += double(id) + weight + timestampValue(ts) + double(sequence);
        t.textUnits += name.size();
        ++t.rows;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return t;
}

// The connection layer's ODBC cursor.
Totals wideFetch(db::Connection& connection)
{
    Totals t;
    std::unique_ptr<db::Cursor> cursor = connection.prepare(QString::fromLatin1(kSql));
    cursor->execute();
    while (cursor->fetch()) {
        const DateTime when = cursor->date(3);
        t.sum += double(cursor->integer(0)) + cursor->number(1) + double(cursor->integer(4));
        t.sum += when;
        t.textUnits += cursor->text(2).size();
        ++t.rows;
    }
    return t;
}

// The reference reader in the client's 8-bit encoding, as the cursor read before: every
// value fetched into a reusable buffer with SQLGetData, texts in parts of SQL_C_CHAR.
struct NarrowColumn
{
    SQLSMALLINT type = 0;
    std::vector<char> bytes = std::vector<char>(256);
    qsizetype length = 0;
    SQLBIGINT integer = 0;
    double number = 0;
    TIMESTAMP_STRUCT ts = {};
};

void narrowText(SQLHSTMT stmt, SQLUSMALLINT column, NarrowColumn& c)
{
    qsizetype have = 0;
    for (;;) {
        const qsizetype room = qsizetype(c.bytes.size()) - have;
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, c.bytes.data() + have,
                                        SQLLEN(room), &indicator);
        if (rc == SQL_NO_DATA || indicator == SQL_NULL_DATA)
            break;
        if (indicator != SQL_NO_TOTAL && indicator <= room - 1) {
            have += indicator;
            break;
        }
        have += room - 1;
        c.bytes.resize(c.bytes.size() * 2);
    }
    c.length = have;
}

Totals narrowFetch(SQLHDBC dbc)
{
    Totals t;
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    const QByteArray text = QString::fromLatin1(kSql).toLocal8Bit();
    if (!SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)text.data(), SQLINTEGER(text.size())))
        || !SQL_SUCCEEDED(SQLExecute(stmt)))
        fail("narrow: the query failed");
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    std::vector<NarrowColumn> cols(columns);
    for (SQLSMALLINT i = 0; i < columns; ++i) {
        SQLCHAR name[512];
        SQLSMALLINT nameLength = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(stmt, SQLUSMALLINT(i + 1), name, sizeof name, &nameLength, &cols[i].type,
                       &size, &digits, &nullable);
    }
    while (SQLFetch(stmt) == SQL_SUCCESS) {
        for (SQLSMALLINT i = 0; i < columns; ++i) {
            NarrowColumn& c = cols[i];
            SQLLEN ind = 0;
            switch (c.type) {
            case SQL_INTEGER:
            case SQL_BIGINT:
                SQLGetData(stmt, SQLUSMALLINT(i + 1), SQL_C_SBIGINT, &c.integer, 0, &ind);
                break;
            case SQL_DOUBLE:
            case SQL_FLOAT:
                SQLGetData(stmt, SQLUSMALLINT(i + 1), SQL_C_DOUBLE, &c.number, 0, &ind);
                break;
            case SQL_TYPE_TIMESTAMP:
            case SQL_TIMESTAMP:
                SQLGetData(stmt, SQLUSMALLINT(i + 1), SQL_C_TYPE_TIMESTAMP, &c.ts, sizeof c.ts,
                           &ind);
                break;
            default: narrowText(stmt, SQLUSMALLINT(i + 1), c);
            }
        }
        const DateTime when = timestampValue(cols[3].ts);
        t.sum += double(cols[0].integer) + cols[1].number + double(cols[4].integer) + when;
        t.textUnits += QString::fromLocal8Bit(cols[2].bytes.data(), cols[2].length).size();
        ++t.rows;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return t;
}

Totals queryFetch(db::Query& q)
{
    Totals t;
    q.open();
    db::Field& f0 = q.field(0);
    db::Field& f1 = q.field(1);
    db::Field& f2 = q.field(2);
    db::Field& f3 = q.field(3);
    db::Field& f4 = q.field(4);
    while (!q.eof()) {
        t.sum += double(f0.asLargeInt()) + f1.asFloat() + f3.asDateTime() + double(f4.asLargeInt());
        t.textUnits += f2.asString().size();
        ++t.rows;
        q.next();
    }
    q.close();
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The SQLite ODBC driver has no wide entry points: unixODBC converts the wide calls
    // through the codeset of the locale, which must be UTF-8 for the texts to arrive whole.
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        fail("no C.UTF-8 locale");
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    fill(file, rows);
    QFile inst(dir.filePath(QStringLiteral("odbcinst.ini")));
    inst.open(QIODevice::WriteOnly);
    inst.write("[SQLite3 Bench]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
    inst.close();
    qputenv("ODBCSYSINI", dir.path().toUtf8());
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", dir.filePath(QStringLiteral("odbc.ini")).toUtf8());

    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const QByteArray connect = "DRIVER={SQLite3 Bench};Database=" + file.toUtf8() + ";";
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connect.constData(), SQL_NTS,
                                        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
        fail("cannot connect through ODBC");

    std::unique_ptr<db::Connection> connection = db::adoptConnection(QStringLiteral("odbc"), dbc);
    db::Database database;
    database.setAliasName(QStringLiteral("Data_Base"));
    database.setDriverName(QStringLiteral("odbc"));
    database.setHandle(dbc);
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setUniDirectional(true);
    q.setSql({QString::fromLatin1(kSql)});

    // Interleaved runs, best of each.
    std::vector<double> raw, wide, narrow, query;
    Totals a, b, c, d;
    const int runs = 5;
    for (int run = 0; run < runs; ++run) {
        raw.push_back(seconds([&] { a = rawFetch(dbc); }));
        wide.push_back(seconds([&] { b = wideFetch(*connection); }));
        narrow.push_back(seconds([&] { c = narrowFetch(dbc); }));
        query.push_back(seconds([&] { d = queryFetch(q); }));
    }
    if (!(a == b) || !(a == c) || !(a == d) || a.rows != rows)
        fail("the readers disagree on the rows read");
    const double r = *std::min_element(raw.begin(), raw.end());
    const double w = *std::min_element(wide.begin(), wide.end());
    const double n = *std::min_element(narrow.begin(), narrow.end());
    const double qq = *std::min_element(query.begin(), query.end());
    std::printf("ODBC fetch, %ld rows of 5 columns (CPU time, best of %d, interleaved)\n", a.rows,
                runs);
    std::printf("  raw ODBC %.3f s, wide cursor %.3f s, narrow reference %.3f s, Query %.3f s\n", r,
                w, n, qq);
    std::printf("  wide / raw %.2f (goal <= 1.3)\n", w / r);
    std::printf("  wide / narrow %.2f (goal <= 1.1)\n", w / n);
    std::printf("  Query / raw %.2f\n", qq / r);
    q.close();
    database.setHandle(nullptr);
    connection.reset();
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}
