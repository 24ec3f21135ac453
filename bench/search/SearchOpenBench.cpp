// The search dialog on a large result, against the toolkit's own floor and the raw SQLite API,
// in one run.
//
//   search_open_bench [rows] [runs]   (default 1,000,000 rows, 31 runs)
//   search_open_bench --memory FILE   (internal: one measurement of peak memory)
//
// Measured on the embedded server, on a product table of `rows` rows:
//  - raw: preparing "select ... from orbex_ven__produto" with sqlite3 and reading 100 rows;
//  - data path: the dialog's wrapped statement opened through db::Query with the grid's
//    model over it, until the model holds the rows a grid of the dialog's size shows;
//  - Open: TF_PesquisaGlobal5::Open until the dialog is on screen with its first rows
//    (offscreen), closed at once;
//  - bare: a plain QDialog of the same size with a QTableView of the grid's size over the same
//    rows the grid showed, from exec until it is on screen with them, closed at once (the
//    floor no window can go below; Open ÷ bare should stay at or under 1.5);
//  - both are timed to the first paint of the table with its rows;
//  - peak memory of a process that opens the dialog on `rows` rows and on a tenth of them;
//  - rows read to decide a search whose result holds every row.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/grid/DataGrid.h"
#include "db/Database.h"
#include "db/Query.h"
#include "search/SearchDialogs.h"
#include "search/SearchLogic.h"
#include "server/Database.h"
#include "server/Session.h"
#include "ui/ErrorHandling.h"

using namespace orbex;
using Clock = std::chrono::steady_clock;

namespace {

const QString kSql = QStringLiteral("select codigo_produto \"Código\", descricao \"Descrição\" "
                                    "from orbex_ven.produto");

double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void fill(const std::string& file, long rows)
{
    server::createDatabase(file, std::nullopt);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into orbex_ven__produto (sequencial_produto, codigo_produto, "
                       "descricao, utiliza_pre_pesagem) values (?, ?, ?, 1)",
                       -1, &st, nullptr);
    for (long i = 1; i <= rows; ++i) {
        const std::string code = std::to_string(100000 + i);
        const std::string text = "Produto de teste número " + std::to_string(i);
        sqlite3_bind_int64(st, 1, i);
        sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

struct Connected
{
    std::unique_ptr<server::Session> session;
    db::Database database;

    explicit Connected(const std::string& file)
    {
        session = server::Session::open(file, {"TESTE"});
        database.setAliasName(QStringLiteral("Data_Base"));
        database.setDriverName(QStringLiteral("embedded"));
        database.setHandle(session.get());
    }
    ~Connected() { database.setHandle(nullptr); }
};

// Shown: the table's rows have been painted once. Both windows are timed to this same point,
// whether the rows came before the first paint or made a second one.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QTableView& table) : m_table(table)
    {
        m_table.viewport()->installEventFilter(this);
    }
    ~PaintWatch() override { m_table.viewport()->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_table.model() && m_table.model()->rowCount() >= 2)
            painted = true;
        return false;
    }

private:
    QTableView& m_table;
};

void waitPaintedWithRows(QTableView& table)
{
    PaintWatch watch(table);
    for (int i = 0; i < 1000 && !watch.painted; ++i)
        QApplication::processEvents();
    if (!watch.painted) {
        std::fprintf(stderr, "the table never painted its rows\n");
        std::exit(2);
    }
}

// Open until the dialog shows its first rows; the dialog then closes.
double timeOpen(TF_PesquisaGlobal5& dlg, int* shownRows)
{
    Clock::time_point shown;
    QTimer::singleShot(0, &dlg, [&] {
        waitPaintedWithRows(*dlg.DBGrid1()->table());
        shown = Clock::now();
        *shownRows = dlg.DBGrid1()->model()->rowCount();
        dlg.reject();
    });
    const auto start = Clock::now();
    dlg.Open(kSql, 1, 2, 3, pgWordSearch);
    return std::chrono::duration<double>(shown - start).count();
}

// The floor: a bare dialog with a table view over `rows` (made beforehand), from exec until
// it is on screen with them.
double timeBare(QDialog& bare, QTableView& table, const QList<QStringList>& rows)
{
    QStandardItemModel model(int(rows.size()), rows.isEmpty() ? 0 : int(rows.first().size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            model.setItem(r, c, new QStandardItem(rows[r][c]));
    }
    Clock::time_point shown;
    QTimer::singleShot(0, &bare, [&] {
        waitPaintedWithRows(table);
        shown = Clock::now();
        bare.reject();
    });
    const auto start = Clock::now();
    table.setModel(&model);
    bare.exec();
    table.setModel(nullptr);
    return std::chrono::duration<double>(shown - start).count();
}

// A process of its own, so that its peak is the dialog's: the peak before connecting and
// after Open, and the rows the grid held.
int memoryChild(const std::string& file)
{
    TF_PesquisaGlobal5 dlg;
    const long before = peakKb();
    Connected c(file);
    int shown = 0;
    timeOpen(dlg, &shown);
    std::printf("%ld %ld %d\n", before, peakKb(), shown);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0)
        return memoryChild(argv[2]);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;

    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("bench.db")).toStdString();
    std::printf("filling %ld rows...\n", rows);
    fill(file, rows);
    Connected c(file);

    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;
    std::vector<double> raw, path, open, bareTimes;
    int held = 0;
    int shown = 0;
    TF_PesquisaGlobal5 dlg;
    // The bare dialog, of the search dialog's size, over the rows its grid shows.
    QDialog bare;
    bare.resize(dlg.size());
    auto* bareLayout = new QVBoxLayout(&bare);
    auto* bareTable = new QTableView(&bare);
    bareLayout->addWidget(bareTable);
    QList<QStringList> shownRows;
    {
        QTimer::singleShot(0, &dlg, [&] {
            QAbstractItemModel* m = dlg.DBGrid1()->model();
            for (int i = 0; i < 20 && m->rowCount() < 2; ++i)
                QApplication::processEvents();
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList row;
                for (int col = 0; col < m->columnCount(); ++col)
                    row << m->index(r, col).data().toString();
                shownRows << row;
            }
            dlg.reject();
        });
        dlg.Open(kSql, 1, 2, 3, pgWordSearch);
    }
    // The bare table paints as many rows as the search grid: the same size as its table.
    bareTable->setFixedSize(dlg.DBGrid1()->table()->size());
    bareLayout->setAlignment(bareTable, Qt::AlignLeft | Qt::AlignTop);
    for (int r = 0; r < runs; ++r) {
        raw.push_back(seconds([&] {
            sqlite3* db = c.session->connection();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "select codigo_produto, descricao from orbex_ven__produto", -1,
                               &st, nullptr);
            long bytes = 0;
            for (int i = 0; i < 100 && sqlite3_step(st) == SQLITE_ROW; ++i) {
                bytes += QString::fromUtf8(
                             reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                             .size();
                bytes += QString::fromUtf8(
                             reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))
                             .size();
            }
            sqlite3_finalize(st);
            if (bytes == 0)
                std::printf("no rows\n");
        }));
        path.push_back(seconds([&] {
            db::Query q;
            q.setDatabaseName(QStringLiteral("Data_Base"));
            grid::QueryModel model;
            model.setQuery(&q);
            q.setSql(search::montaSql(kSql));
            q.open();
            // The rows a 438-pixel dialog shows, read as the grid asks for them.
            model.setBatchSize(64);
            model.fetchMore({});
            for (int row = 0; row < 20; ++row)
                model.data(model.index(row, 1));
            held = model.rowCount();
        }));
        open.push_back(timeOpen(dlg, &shown));
        bareTimes.push_back(timeBare(bare, *bareTable, shownRows));
    }

    // Rows read to decide a search that finds every row.
    int read = -1;
    QTimer::singleShot(0, &dlg, [&] {
        dlg.Word_Search()->clear();
        dlg.ComboBox2()->setCurrentIndex(2); // Contendo
        // Several rows: the search ends silently on the first one. The grid has not asked
        // for more rows yet, so what the query holds is what the search read.
        ui::runGuarded(&dlg, [&] { dlg.B_LocalizaClick(); });
        read = dlg.Query()->recordCount();
        dlg.reject();
    });
    dlg.Open(kSql, 1, 2, 3, pgWordSearch);

    std::printf("rows: %ld (median of %d runs)\n", rows, runs);
    std::printf("raw SQLite, prepare + 100 rows:            %8.3f ms\n", median(raw) * 1e3);
    std::printf("dialog statement + grid model (%d rows):   %8.3f ms  ratio %.2f\n", held,
                median(path) * 1e3, median(path) / median(raw));
    std::printf("bare QDialog + QTableView (%d rows):       %8.3f ms\n", int(shownRows.size()),
                median(bareTimes) * 1e3);
    std::printf("Open until shown (%d rows in the grid):   %8.3f ms  ratio to bare %.2f "
                "(goal <= 1.5)\n",
                shown, median(open) * 1e3, median(open) / median(bareTimes));
    std::printf("rows read to decide a search of %ld rows: %d\n", rows, read);

    const std::string smallFile = dir.filePath(QStringLiteral("small.db")).toStdString();
    fill(smallFile, rows / 10);
    struct Peak
    {
        long before = -1, after = -1;
    };
    auto child = [&](const std::string& f) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory"), QString::fromStdString(f)});
        p.waitForFinished(-1);
        const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split(' ');
        Peak k;
        if (v.size() == 3) {
            k.before = v[0].toLong();
            k.after = v[1].toLong();
        }
        return k;
    };
    const Peak big = child(file);
    const Peak small = child(smallFile);
    std::printf("peak memory of a process running Open: %ld rows %ld kB, %ld rows %ld kB, "
                "ratio %.3f\n",
                rows, big.after, rows / 10, small.after,
                small.after > 0 ? double(big.after) / double(small.after) : 0.0);
    std::printf("  growth during Open: %ld kB against %ld kB\n", big.after - big.before,
                small.after - small.before);
    return 0;
}
