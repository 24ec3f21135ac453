// Report R210 from its window on a large demo plant, the busiest line over a whole year,
// as ratios measured side by side in one run:
//  1. from the click on "&Visualiza" to page 1 in the preview, against the time the query
//     alone takes to return its first row through db::Query;
//  2. the PDF run of the window (the headless command's path) against the query's full
//     read plus the engine's own PDF writing of the same pages; the PDF's size per page;
//  3. memory of the preview of that year per page, over the memory before the click, after a
//     first preview of one week has paid what any first preview costs once (printed too).
//     Measured in a process of its own on the demo already built: in this one, the heap the
//     demo's construction left behind is reused by the preview and hides what it takes.
//     Both the resident memory and the heap in use are printed.
//
// usage: r210_window_bench [--samples N] [--dir PATH]   (offscreen; builds PATH/demo-N.db)
//        r210_window_bench --memory [--samples N] [--dir PATH]   (only 3, on a built demo)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QToolButton>

#include "datamodule/CoreStatements.h"
#include "datamodule/U_Datamodule_Library.h"
#include "db/DateTime.h"
#include "db/Query.h"
#include "engine/Report.h"
#include "r210/R210Filtros.h"
#include "r210/R210Statement.h"
#include "r210/U_RControleAmostra.h"
#include "reportwindow/preview/U_Preview.h"
#include "server/Demo.h"
#include "server/OracleDate.h"
#include "server/Session.h"

using namespace orbex;
using Clock = std::chrono::steady_clock;

namespace {

const double kLastDay = server::toDays({2024, 3, 9});

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Resident memory of this process in kB.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Heap in use by this process in kB (what malloc handed out and was not given back).
long heapKb()
{
    return long(mallinfo2().uordblks / 1024);
}

std::string ensureDemo(const std::string& dir, std::int64_t samples)
{
    const std::string file = dir + "/demo-" + std::to_string(samples) + ".db";
    if (std::filesystem::exists(file))
        return file;
    server::DemoOptions options;
    options.samples = samples;
    options.seed = 42;
    options.lastDay = kLastDay;
    options.rolePassword = std::string("bench-only");
    const auto started = Clock::now();
    server::createDemoDatabase(file, options);
    std::printf("demo --samples %lld built in %.1f s\n", static_cast<long long>(samples),
                seconds(started));
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::int64_t samples = 1000000;
    std::string dir = std::filesystem::temp_directory_path().string() + "/orbex-bench";
    bool memoryOnly = false;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--memory")
            memoryOnly = true;
        else if (arg == "--samples" && k + 1 < argc)
            samples = std::atoll(argv[++k]);
        else if (arg == "--dir" && k + 1 < argc)
            dir = argv[++k];
    }
    std::filesystem::create_directories(dir);
    const std::string file = ensureDemo(dir, samples);
    std::unique_ptr<server::Session> session = server::Session::open(file, {"ORBEX"});
    session->execute("SET ROLE ORBEX_USER IDENTIFIED BY \"bench-only\"");
    session->execute(kSqlSetNlsParameters);
    session->execute("BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(1); END;");
    TDataModule_Library dataModule{ModuleSettings{}};
    dataModule.Database1->setHandle(session.get());

    // The busiest line over the last year.
    const QDate last = datetime::toDate(kLastDay);
    const QDate first = last.addDays(-364);
    db::Query busiest;
    busiest.setDatabaseName(QStringLiteral("Data_Base"));
    busiest.setSql({QStringLiteral(
        "select t.id_linha_producao linha, count(*) n from orbex_pcp.pre_etiqueta p, "
        "orbex_pcp.tabela_pcp t where t.id_tabela_pcp = p.id_tabela_pcp and p.amostra = 'S' "
        "and p.data_criacao between :a and :b group by t.id_linha_producao order by n desc")});
    busiest.paramByName(QStringLiteral("a")).setAsDate(datetime::fromDate(first));
    busiest.paramByName(QStringLiteral("b")).setAsDate(datetime::fromDate(last) + 0.99999);
    busiest.open();
    const double line = busiest.fieldByName(QStringLiteral("LINHA")).asFloat();
    std::printf("line %.0f, %s to %s: %d samples\n", line, qPrintable(first.toString("dd/MM/yyyy")),
                qPrintable(last.toString("dd/MM/yyyy")),
                busiest.fieldByName(QStringLiteral("N")).asInteger());
    busiest.close();

    r210::FiltrosR210 filtros;
    filtros.linha = line;
    filtros.dataInicial = first;
    filtros.dataFinal = last;
    QStringList statement;
    for (const char* l : r210::kR210Lines)
        statement << QString::fromUtf8(l);

    // Baseline 1: the query alone to its first row, on a warm cache (a first full read goes
    // before it, as the report's own run comes after it).
    double firstRow = 0;
    double fullRead = 0;
    int rows = 0;
    std::size_t touched = 0;
    if (!memoryOnly) {
        db::Query query;
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql(statement);
        r210::bindRelatorio(query, filtros);
        query.open();
        while (!query.eof())
            query.next();
        query.close();
        const auto t = Clock::now();
        query.open();
        firstRow = seconds(t);
        // Baseline 2a: the query's full read, every field of every row.
        for (; !query.eof(); query.next(), ++rows)
            for (int c = 0; c < query.fieldCount(); ++c)
                touched += query.field(c).asString().size();
        fullRead = seconds(t);
        query.close();
    }

    TF_RControleAmostra w;
    w.FormShow();
    if (!w.selecionaLinha(line)) {
        std::fprintf(stderr, "the window does not offer line %.0f\n", line);
        return 1;
    }
    auto* dataInicial = w.findChild<QDateEdit*>(QStringLiteral("edtDataInicial"));
    auto* dataFinal = w.findChild<QDateEdit*>(QStringLiteral("edtDataFinal"));
    engine::Report* report = w.ppRelatorio();

    // A first preview of the year's first week: what any first preview costs once (fonts,
    // the window, the server's caches) is then in the baseline, and the year's preview below
    // shows what its pages cost. Both figures are printed.
    const auto closePreviewWhenLaidOut = QObject::connect(report,
                                                          &engine::Report::generationFinished, [] {
                                                              QTimer::singleShot(0, [] {
                                                                  if (F_Preview)
                                                                      F_Preview->close();
                                                              });
                                                          });
    dataInicial->setDate(first);
    dataFinal->setDate(first.addDays(6));
    const long rssFresh = residentKb();
    const long heapFresh = heapKb();
    w.B_Visualiza()->click();
    const long rssFirstWeek = residentKb();
    const long heapFirstWeek = heapKb();
    const int weekPages = report->pageCount();
    QObject::disconnect(closePreviewWhenLaidOut);
    dataFinal->setDate(last);

    // 1 and 3: the preview. Page 1 is timed when the first page exists and the viewer has
    // painted it; the window stays until the whole year is laid out, for the memory figure.
    double toPage1 = -1;
    long rssAtEnd = 0;
    long heapAtEnd = 0;
    const long rssBefore = residentKb();
    const long heapBefore = heapKb();
    const long sqliteBefore = long(sqlite3_memory_used() / 1024);
    long sqliteAtEnd = 0;
    Clock::time_point clicked;
    QObject::connect(report, &engine::Report::pagesGenerated, [&](int) {
        if (toPage1 < 0) {
            QApplication::processEvents();
            toPage1 = seconds(clicked);
        }
    });
    QObject::connect(report, &engine::Report::generationFinished, [&] {
        rssAtEnd = residentKb();
        heapAtEnd = heapKb();
        sqliteAtEnd = long(sqlite3_memory_used() / 1024);
        QTimer::singleShot(0, [] {
            if (F_Preview)
                F_Preview->close();
        });
    });
    clicked = Clock::now();
    w.B_Visualiza()->click();
    const int pages = report->pageCount();

    if (memoryOnly) {
        // What the laid-out pages themselves hold (their arrays' capacity), by kind.
        std::size_t chars = 0, texts = 0, lines = 0, rects = 0, other = 0, runs = 0, nLines = 0;
        for (const auto& page : report->document()->pages) {
            chars += std::size_t(page->text.capacity()) * sizeof(QChar);
            texts += page->texts.capacity() * sizeof(engine::TextRun);
            lines += page->lines.capacity() * sizeof(engine::LineCommand);
            rects += page->rects.capacity() * sizeof(engine::RectCommand);
            other += page->images.capacity() * sizeof(engine::ImageCommand)
                     + page->checks.capacity() * sizeof(engine::CheckCommand)
                     + page->placeholders.capacity() * sizeof(engine::Placeholder)
                     + page->outline.capacity() * sizeof(engine::OutlineEntry)
                     + sizeof(engine::Page);
            runs += page->texts.size();
            nLines += page->lines.size();
        }
        const double n = std::max(1, pages) * 1024.0;
        std::printf("   pages' own storage per page: characters %.1f kB, %.0f text runs %.1f kB, "
                    "%.0f lines %.1f kB, rectangles %.1f kB, the rest %.1f kB\n",
                    chars / n, runs * 1024.0 / n, texts / n, nLines * 1024.0 / n, lines / n,
                    rects / n, other / n);
        std::printf("   of the heap, SQLite's own (page cache, statements): %ld kB over %ld kB, "
                    "%.1f kB per page\n",
                    sqliteAtEnd - sqliteBefore, sqliteBefore,
                    double(sqliteAtEnd - sqliteBefore) / std::max(1, pages));
        std::printf("3. preview memory of %d pages: resident %ld kB over %ld kB before, %.1f kB "
                    "per page; heap in use %ld kB over %ld kB, %.1f kB per page (goal <= 50)\n"
                    "   (before it, the first preview of the process, one week of %d pages, "
                    "took resident %ld kB over %ld kB, heap %ld kB)\n",
                    pages, rssAtEnd - rssBefore, rssBefore,
                    double(rssAtEnd - rssBefore) / std::max(1, pages), heapAtEnd - heapBefore,
                    heapBefore, double(heapAtEnd - heapBefore) / std::max(1, pages), weekPages,
                    rssFirstWeek - rssFresh, rssFresh, heapFirstWeek - heapFresh);
        return 0;
    }

    // 2: the PDF of the window against the full read plus the engine's PDF of those pages.
    const QString pdf = QString::fromStdString(dir + "/r210-bench.pdf");
    auto t = Clock::now();
    w.geraPdf(pdf);
    const double windowPdf = seconds(t);
    t = Clock::now();
    engine::Report::writePdf(*report->document(), pdf + QStringLiteral(".engine.pdf"));
    const double enginePdf = seconds(t);
    const double pdfKb = QFileInfo(pdf).size() / 1024.0;

    std::printf("rows %d, pages %d (%zu characters read)\n", rows, pages, touched);
    std::printf("1. click to page 1: %.3f s; query to first row: %.3f s; ratio %.2f "
                "(goal <= 1.3)\n",
                toPage1, firstRow, toPage1 / firstRow);
    std::printf("2. window PDF: %.3f s; full read %.3f s + engine PDF %.3f s; ratio %.2f "
                "(goal <= 1.2); %.1f kB per page\n",
                windowPdf, fullRead, enginePdf, windowPdf / (fullRead + enginePdf),
                pdfKb / std::max(1, pages));
    std::filesystem::remove(pdf.toStdString());
    std::filesystem::remove((pdf + QStringLiteral(".engine.pdf")).toStdString());
    std::fflush(stdout);

    // 3 in a fresh process on the demo just used.
    QProcess memory;
    memory.setProcessChannelMode(QProcess::ForwardedChannels);
    memory.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--memory"), QStringLiteral("--samples"), QString::number(samples),
                  QStringLiteral("--dir"), QString::fromStdString(dir)});
    if (!memory.waitForFinished(-1) || memory.exitCode() != 0) {
        std::fprintf(stderr, "the memory run failed\n");
        return 1;
    }
    return 0;
}
