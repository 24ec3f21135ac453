// The preview's responsiveness on a long R210-like report (2,000 pages by default), figures
// measured side by side in one run:
//   - searching a word that stands once on the last page, started from the preview as it
//     shows page 1, against laying the same report out to the end with no window;
//   - the longest gap between two turns of the event loop while the pages are laid out with
//     the thumbnails tab open, while the search above runs, and while a finished report is
//     searched.
//
//   preview_bench [pages]     (run it on a real display for figures that include painting:
//                              xvfb-run -a -s "-screen 0 1600x1000x24" preview_bench)
#include <cstdio>
#include <ctime>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>

#include "engine/Report.h"
#include "engine/Viewer.h"
#include "reportwindow/preview/U_Preview.h"
#include "tests/engine/SampleReport.h"

using namespace orbex;
using engine::Report;
using engine::Viewer;

namespace {

double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Wall and CPU time of one stretch of work.
struct Stopwatch
{
    void start()
    {
        m_wall.start();
        m_cpu = cpuMs();
    }
    void stop()
    {
        wallMs = double(m_wall.nsecsElapsed()) / 1e6;
        cpuMsSpent = cpuMs() - m_cpu;
    }
    double wallMs = 0;
    double cpuMsSpent = 0;

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

// The longest time between two turns of the event loop: a timer due every millisecond can
// only be late by as much as the loop was kept from turning.
class GapMeter : public QObject
{
public:
    GapMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const double cpu = threadCpuMs();
            m_longest = std::max(m_longest, now - m_last);
            m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
            m_last = now;
            m_lastCpu = cpu;
        });
    }
    void start()
    {
        m_longest = 0;
        m_longestCpu = 0;
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuMs();
        m_timer.start();
    }
    // The longest gap in wall time and, as the second figure, in the GUI thread's own CPU
    // time: on a busy machine the wall gap also holds the time other programs had the CPU.
    std::pair<double, double> stop()
    {
        m_timer.stop();
        const qint64 now = m_clock.nsecsElapsed();
        return {double(std::max(m_longest, now - m_last)) / 1e6,
                std::max(m_longestCpu, threadCpuMs() - m_lastCpu)};
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    double m_lastCpu = 0;
    double m_longestCpu = 0;
};

struct Sample
{
    explicit Sample(int rows)
    {
        engine::sample::buildLayout(report.definition());
        report.definition().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        engine::sample::fillRows(data, rows, 40);
        report.setPipeline(&data);
    }
    QString lastLabel()
    {
        data.first();
        for (int i = 1; i < data.rowCount(); ++i)
            data.next();
        return data.value(data.fieldIndex(QStringLiteral("ETIQUETA"))).toString();
    }
    Report report;
    engine::MemoryPipeline data;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int wantedPages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    // Rows for the wanted page count, from a short run.
    int rows = 0;
    {
        Sample probe(4000);
        probe.report.generate();
        rows = int(4000.0 * wantedPages / probe.report.pageCount()) + 1;
    }
    Sample s(rows);
    const QString word = s.lastLabel();

    // 1. Laying out to the end, no window: the baseline (best of two, fonts warm).
    Stopwatch layout;
    for (int run = 0; run < 2; ++run) {
        Stopwatch one;
        one.start();
        s.report.generate();
        one.stop();
        if (run == 0 || one.wallMs < layout.wallMs)
            layout = one;
    }
    const int pages = s.report.pageCount();

    // A first window pays once for fonts, styles and pictures, which the host has loaded long
    // before a user previews a report: a short preview first.
    {
        Sample small(200);
        reportwindow::TF_Preview window;
        QObject::connect(&small.report, &Report::generationFinished, &window,
                         [&] { QTimer::singleShot(100, &window, [&] { window.close(); }); });
        window.Execute(&small.report);
    }

    GapMeter gaps;
    // 2. Laying out with the thumbnails tab open, then 3. searching the finished report.
    std::pair<double, double> layoutGap;
    std::pair<double, double> finishedGap;
    Stopwatch windowLayout;
    Stopwatch finishedSearch;
    {
        reportwindow::TF_Preview window;
        Viewer* viewer = window.viewer();
        window.findChild<QTabWidget*>(QStringLiteral("sidePanel"))->setCurrentIndex(1);
        bool started = false;
        QObject::connect(&s.report, &Report::pagesGenerated, &window, [&](int count) {
            if (count == 1 && !started) {
                started = true;
                gaps.start();
                windowLayout.start();
            }
        });
        QObject::connect(&s.report, &Report::generationFinished, &window, [&] {
            windowLayout.stop();
            layoutGap = gaps.stop();
            QTimer::singleShot(200, &window, [&] {
                gaps.start();
                finishedSearch.start();
                viewer->startSearch(word);
            });
        });
        QObject::connect(viewer, &Viewer::searchFinished, &window, [&] {
            if (!finishedSearch.wallMs && viewer->searchText() == word) {
                finishedSearch.stop();
                finishedGap = gaps.stop();
                QTimer::singleShot(0, &window, [&] { window.close(); });
            }
        });
        window.Execute(&s.report);
        QObject::disconnect(&s.report, nullptr, &window, nullptr);
    }

    // 4. The search from page 1 while the preview lays the pages out.
    Stopwatch search;
    std::pair<double, double> searchGap;
    int hitPage = 0;
    {
        reportwindow::TF_Preview window;
        Viewer* viewer = window.viewer();
        bool started = false;
        QObject::connect(&s.report, &Report::pagesGenerated, &window, [&](int count) {
            if (count != 1 || started)
                return;
            started = true;
            QTimer::singleShot(0, &window, [&] {
                gaps.start();
                search.start();
                viewer->showSearch();
                viewer->startSearch(word);
            });
        });
        QObject::connect(viewer, &Viewer::searchFinished, &window, [&] {
            if (!started)
                return;
            search.stop();
            searchGap = gaps.stop();
            hitPage = viewer->searchHitCount() == 1 ? viewer->absolutePageNo() : -1;
            QTimer::singleShot(0, &window, [&] { window.close(); });
        });
        window.Execute(&s.report);
        QObject::disconnect(&s.report, nullptr, &window, nullptr);
    }

    std::printf("report: %d pages, %d rows; hit on page %d (last page %d)\n", pages, rows, hitPage,
                pages);
    std::printf("layout to the end, no window:        %8.0f ms wall %8.0f ms cpu\n", layout.wallMs,
                layout.cpuMsSpent);
    std::printf("search from page 1 while laying out: %8.0f ms wall %8.0f ms cpu\n", search.wallMs,
                search.cpuMsSpent);
    std::printf("  ratio search / layout:             %8.2f wall %8.2f cpu   (goal <= 1.3)\n",
                search.wallMs / layout.wallMs, search.cpuMsSpent / layout.cpuMsSpent);
    std::printf("layout in the window, thumbnails:    %8.0f ms wall %8.0f ms cpu\n",
                windowLayout.wallMs, windowLayout.cpuMsSpent);
    std::printf("search of the finished report:       %8.0f ms wall\n", finishedSearch.wallMs);
    std::printf("longest event-loop gap (goal <= 100 ms), wall / GUI thread cpu:\n");
    std::printf("  laying out, thumbnails tab open:   %8.1f ms %8.1f ms\n", layoutGap.first,
                layoutGap.second);
    std::printf("  searching while laying out:        %8.1f ms %8.1f ms\n", searchGap.first,
                searchGap.second);
    std::printf("  searching the finished report:     %8.1f ms %8.1f ms\n", finishedGap.first,
                finishedGap.second);
    return hitPage == pages ? 0 : 1;
}
