// Export benchmarks, each figure a ratio against a baseline measured in the same run:
//  1. exportar_excel2 of 200,000 rows x 25 columns (integer, date, number, text and number
//     columns of the R210 pre-label, five times) against writing the same cells from the
//     same query straight into libxlsxwriter;
//  2. the peak memory of the export of 1,000,000 rows against 100,000 rows (each in a
//     process of its own, the query unidirectional);
//  3. writing an R210-like PDF of about 300 pages as the module does (Qt's PDF, the outline
//     and properties pass, the checked writer flushing to the disk before the rename)
//     against Qt's PDF of the same pages written to a file as it is.
//
//   export_bench [rows [small large]]         (defaults 200,000; 100,000 and 1,000,000)
//   export_bench --memory DBFILE              (child process: prints its peak RSS in kB)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "db/Database.h"
#include "db/DisplayText.h"
#include "db/Query.h"
#include "engine/PdfOutline.h"
#include "engine/Report.h"
#include "reportwindow/PlanilhaSemJanela.h"
#include "reportwindow/export/CellTyping.h"
#include "server/Database.h"
#include "server/Session.h"
#include "tests/engine/SampleReport.h"

using namespace orbex;
using Clock = std::chrono::steady_clock;

namespace {

// Takes the work as a callable, so the clock covers exactly that call, including the destructors
// of the callable's own locals, such as a QFile that closes at its end.
double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads VmHWM, the high-water mark of the resident set. It does not fall when memory is released,
// so reading it once after the work still gives the peak.
long peakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The match must be at position 0. The six characters of "VmHWM:" are then cut off, and
        // stol skips the blanks and stops at the unit after the number.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    // Without a VmHWM line the result is 0, which main treats as "no figure" when it computes the
    // ratio.
    return 0;
}

// Ends the process on any code but the three good ones. SQLITE_DONE has to be among them, since
// that is what a finished insert returns from sqlite3_step.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// A server database whose pre-label table holds `rows` rows.
void makeDatabase(const QString& file, long rows)
{
    // Must come first: the insert prepared below names a table that this function does not create
    // itself.
    server::createDatabase(file.toStdString(), std::nullopt);
    sqlite3* db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    // One transaction around all the inserts. Otherwise SQLite would commit every row on its own,
    // which is very slow at a million rows.
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db,
                             "insert into orbex_pcp__pre_etiqueta (id_pre_etiqueta, peso_liquido,"
                             " usuario_criacao, data_criacao, sequencia_etiqueta)"
                             " values (?, ?, ?, ?, ?)",
                             -1, &stmt, nullptr),
          db, "prepare");
    const char* users[] = {"OPERADOR1", "OPERADOR2", "SUPERVISOR", "BALANÇA03"};
    // The values depend on i alone, so equal row counts give equal data. Row 1 gets weight 10 +
    // 1/7, user OPERADOR2 and a date one minute after day 45000. Weights run from 10 to about
    // 152.7 and then repeat.
    for (long i = 1; i <= rows; ++i) {
        sqlite3_bind_int64(stmt, 1, i);
        sqlite3_bind_double(stmt, 2, 10.0 + double(i % 1000) / 7.0);
        // SQLITE_STATIC lets SQLite use the text without copying it, which is valid because the
        // strings are literals that outlive the statement.
        sqlite3_bind_text(stmt, 3, users[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_double(stmt, 4, 45000.0 + double(i) / 1440.0);
        // Every ninth row has no sequence. The null is bound explicitly because sqlite3_reset
        // keeps earlier bindings, so row 9 would otherwise repeat the 8 of row 8.
        if (i % 9 == 0)
            sqlite3_bind_null(stmt, 5);
        else
            sqlite3_bind_int64(stmt, 5, i % 50);
        check(sqlite3_step(stmt), db, "insert");
        // A stepped statement must be reset before its parameters can be bound again for the next
        // row.
        sqlite3_reset(stmt);
    }
    // Finalized before the close, since sqlite3_close refuses a connection that still has open
    // statements.
    sqlite3_finalize(stmt);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// Selects the same five columns five times, each under its own alias, numbered from the size of
// the list so far. In the second pass data_criacao finds six entries and becomes c7; the last
// column is c25.
QStringList statement()
{
    QStringList columns;
    for (int k = 0; k < 5; ++k) {
        for (const char* c : {"id_pre_etiqueta", "data_criacao", "peso_liquido", "usuario_criacao",
                              "sequencia_etiqueta"})
            columns << QStringLiteral("%1 c%2").arg(QLatin1String(c)).arg(columns.size() + 1);
    }
    return {"select " + columns.join(", "), "  from orbex_pcp.pre_etiqueta",
            " order by id_pre_etiqueta"};
}

// Leaves the query set up but closed, so that callers decide whether opening it is part of what
// they time. The database holds a bare pointer to the session. Members are destroyed in reverse
// order, query, database, session, so the session must stay declared first.
struct Connection
{
    explicit Connection(const QString& file)
    {
        session = server::Session::open(file.toStdString(), {"HOST"});
        database.setAliasName("Data_Base");
        database.setHandle(session.get());
        query.setDatabaseName("Data_Base");
        query.setUniDirectional(true);
        query.setSql(statement());
    }
    ~Connection() { query.close(); }
    std::unique_ptr<server::Session> session;
    db::Database database;
    db::Query query;
};

// The same cells written with nothing but libxlsxwriter.
void writeDirect(db::Query& q, const QString& path)
{
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps just the current row in memory, so cells have to be written
    // row by row, as the loops below do.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_format* date = workbook_add_format(wb);
    // A spreadsheet date is a plain number; without this format the cell would show the number.
    format_set_num_format(date, "dd/mm/yyyy hh:mm:ss");
    lxw_worksheet* sheet = workbook_add_worksheet(wb, "Relatório");
    workbook_add_worksheet(wb, nullptr);
    const int n = q.fieldCount();
    std::vector<db::Field*> fields;
    for (int c = 0; c < n; ++c) {
        // The field pointers are taken once and reused for every row, so they must stay valid
        // while the query moves on.
        fields.push_back(&q.field(c));
        worksheet_write_string(sheet, 0, lxw_col_t(c), q.field(c).fieldName().toUtf8().constData(),
                               nullptr);
    }
    lxw_row_t row = 0;
    for (q.first(); !q.eof(); q.next()) {
        // Incremented before writing, because row 0 holds the column names.
        ++row;
        for (int c = 0; c < n; ++c) {
            db::Field& f = *fields[size_t(c)];
            if (f.isNull())
                continue;
            switch (f.dataType()) {
            case db::FieldType::Integer:
            case db::FieldType::Float:
                worksheet_write_number(sheet, row, lxw_col_t(c), f.asFloat(), nullptr);
                break;
            case db::FieldType::DateTime:
                worksheet_write_number(sheet, row, lxw_col_t(c), f.asDateTime(), date);
                break;
            default:
                worksheet_write_string(sheet, row, lxw_col_t(c),
                                       db::displayText(f).toUtf8().constData(), nullptr);
            }
        }
    }
    // Writes the file and frees the workbook with its sheets and formats, so none of those
    // pointers may be used afterwards.
    workbook_close(wb);
}

int memoryChild(const QString& dbFile, const QString& out)
{
    Connection c(dbFile);
    c.query.open();
    const QString error = reportwindow::exportarPlanilhaSemJanela(c.query, out);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    // Standard output carries this number and nothing else, since childPeak parses all of it as
    // one integer. Errors go to stderr.
    std::printf("%ld\n", peakRssKb());
    return 0;
}

// Starts this same program again for each size, because a peak never goes down and a second export
// in one process would inherit the first one's. Output that is not a number, or is empty, gives 0.
long childPeak(const QString& self, const QString& dbFile, const QString& out)
{
    QProcess p;
    p.start(self, {"--memory", dbFile, out});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toLong();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is measured
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == "--memory")
        return memoryChild(args[2], args[3]);
    const long rows = args.size() > 1 ? args[1].toLong() : 200000;

    QTemporaryDir dir;
    const QString timeDb = dir.filePath("time.db");
    makeDatabase(timeDb, rows);
    {
        Connection c(timeDb);
        double direct = 1e9;
        double exported = 1e9;
        // The two ways alternate and each keeps its fastest round, which reduces the effect of a
        // cold cache or a passing load. Opening and closing the query is inside both timings, so
        // both pay for running it.
        for (int round = 0; round < 3; ++round) {
            direct = std::min(direct, seconds([&] {
                                  c.query.open();
                                  writeDirect(c.query, dir.filePath("direct.xlsx"));
                                  c.query.close();
                              }));
            exported = std::min(exported, seconds([&] {
                                    c.query.open();
                                    reportwindow::exportarPlanilhaSemJanela(
                                        c.query, dir.filePath("export.xlsx"));
                                    c.query.close();
                                }));
        }
        std::printf("exportar_excel2 %ld rows x 25 columns: %.2f s, direct libxlsxwriter "
                    "%.2f s, ratio %.3f (goal <= 1.3)\n",
                    rows, exported, direct, exported / direct);
    }

    // The two sizes count as a pair: with rows and just one size given, args.size() is 3 and both
    // defaults apply.
    const long smallRows = args.size() > 3 ? args[2].toLong() : 100000;
    const long largeRows = args.size() > 3 ? args[3].toLong() : 1000000;
    makeDatabase(dir.filePath("small.db"), smallRows);
    makeDatabase(dir.filePath("large.db"), largeRows);
    const long small = childPeak(args[0], dir.filePath("small.db"), dir.filePath("s.xlsx"));
    const long large = childPeak(args[0], dir.filePath("large.db"), dir.filePath("l.xlsx"));
    std::printf("peak memory %ld rows %ld kB, %ld rows %ld kB, ratio %.3f (goal <= 1.2)\n",
                largeRows, large, smallRows, small,
                small > 0 ? double(large) / double(small) : 0.0);

    engine::Report r;
    engine::sample::buildLayout(r.definition());
    engine::MemoryPipeline data;
    engine::sample::fillRows(data, 12000, 40); // about 300 pages
    r.setPipeline(&data);
    r.generate();
    // A reference into the report, so r has to outlive both PDF timings. The pages are laid out
    // once, before the clock starts.
    const engine::Document& doc = *r.document();
    const QString pdf = dir.filePath("outline.pdf");
    double full = 1e9;
    double plain = 1e9;
    for (int round = 0; round < 3; ++round) {
        full = std::min(full, seconds([&] { engine::Report::writePdf(doc, pdf); }));
        plain = std::min(plain, seconds([&] {
                             const QByteArray bytes = engine::Report::renderPdf(doc);
                             QFile file(dir.filePath("plain.pdf"));
                             file.open(QIODevice::WriteOnly);
                             file.write(bytes);
                         }));
    }
    std::printf("PDF of %d pages with %zu outline entries: with the pass and the checked "
                "writer %.2f s, Qt's PDF alone %.2f s, ratio %.3f (goal <= 1.2)\n",
                doc.pageCount(), engine::bookmarksOf(doc).size(), full, plain, full / plain);
    return 0;
}
