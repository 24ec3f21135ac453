// Report engine benchmarks: an R210-like layout (ten fields a line, a lot per 40 rows,
// header, footer, totals) over 50,000 generated rows, each figure a ratio against a baseline
// measured in the same run. Times are process CPU times.
//
//   report_bench [rows] [layout]    ("layout": only lay the pages out, for profiling)
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>

#include "engine/PagePainter.h"
#include "engine/Report.h"
#include "engine/TextMetrics.h"
#include "engine/Viewer.h"
#include "tests/engine/SampleReport.h"

using namespace orbex::engine;

namespace {

// Process CPU time (user + system): the build machine is shared, so wall time says more about
// the neighbours than about this program.
class CpuTimer
{
public:
    void start() { m_start = now(); }
    void restart() { start(); }
    double elapsedMs() const { return (now() - m_start) * 1000.0; }

private:
    static double now()
    {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec + ts.tv_nsec / 1e9;
    }
    double m_start = 0;
};

long peakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// The same commands drawn with nothing of the engine: fonts sized the plain Qt way.
void paintBare(QPainter& painter, const Document& doc, const Page& page, double k, double dpi)
{
    std::vector<QFont> fonts;
    for (const TextStyle& s : doc.styles) {
        QFont f(s.font);
        f.setPointSizeF(s.font.pointSizeF() * (25.4 / 72.0) * k * 72.0 / dpi);
        fonts.push_back(f);
    }
    for (const RectCommand& r : page.rects)
        painter.fillRect(QRectF(r.x * k, r.y * k, r.w * k, r.h * k), QColor::fromRgba(r.fill));
    for (const ImageCommand& c : page.images)
        painter.drawImage(QRectF(c.x * k, c.y * k, c.w * k, c.h * k), doc.images[c.image]);
    QPen pen(Qt::black);
    for (const LineCommand& l : page.lines) {
        pen.setWidthF(l.widthPt * 25.4 / 72.0 * k);
        painter.setPen(pen);
        painter.drawLine(QPointF(l.x1 * k, l.y1 * k), QPointF(l.x2 * k, l.y2 * k));
    }
    for (const CheckCommand& c : page.checks)
        painter.drawRect(QRectF(c.x * k, c.y * k, c.w * k, c.h * k));
    int style = -1;
    for (const TextRun& t : page.texts) {
        if (t.style != style) {
            style = t.style;
            painter.setFont(fonts[style]);
            painter.setPen(doc.styles[style].color);
        }
        painter.drawText(QPointF(t.x * k, t.y * k),
                         QString::fromRawData(page.text.constData() + t.offset, t.length));
    }
    for (const Placeholder& p : page.placeholders) {
        painter.setFont(fonts[p.style]);
        painter.drawText(QPointF(p.box.x() * k, (p.box.y() + doc.styles[p.style].ascentMm) * k),
                         doc.placeholderText(p, page.number));
    }
}

struct Sample
{
    explicit Sample(int rows)
    {
        sample::buildLayout(report.definition());
        sample::fillRows(data, rows, 40);
        report.setPipeline(&data);
    }
    Report report;
    MemoryPipeline data;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;

    // 1. Memory of the laid-out report (first, so earlier work does not raise the peak).
    Sample s(rows);
    const long baseKb = peakRssKb();
    CpuTimer timer;
    timer.start();
    s.report.generate();
    const double layoutAllMs = timer.elapsedMs();
    const long peakKb = peakRssKb();
    const int pages = s.report.pageCount();
    const double kbPerPage = double(peakKb - baseKb) / pages;
    std::printf("rows %d, pages %d, layout %.0f ms\n", rows, pages, layoutAllMs);
    if (argc > 2 && std::string(argv[2]) == "layout")
        return 0;
    std::printf(
        "memory: %.1f KB per page (peak RSS %ld KB over a baseline of %ld KB)  [goal <= 50]\n",
        kbPerPage, peakKb, baseKb);

    // 2. Time until the viewer shows page 1 against laying out every page.
    {
        Viewer viewer;
        viewer.resize(1000, 800);
        viewer.show();
        viewer.setReport(&s.report);
        double firstMs = -1;
        CpuTimer t;
        QObject::connect(&s.report, &Report::pagesGenerated, &viewer, [&](int) {
            if (firstMs < 0) {
                viewer.scrollArea()->viewport()->repaint(); // shown, not just made
                firstMs = t.elapsedMs();
            }
        });
        t.start();
        s.report.printToDevices();
        const double wholeMs = t.elapsedMs();
        std::printf("first page shown: %.1f ms; layout of all pages: %.1f ms (viewer run %.1f ms); "
                    "ratio %.2f %%  [goal <= 5 %%]\n",
                    firstMs, layoutAllMs, wholeMs, 100.0 * firstMs / layoutAllMs);
        viewer.setReport(nullptr);
    }

    // 3. PDF through the report against the same texts and lines drawn directly. Two rounds:
    //    the first warms the font and PDF machinery up, the second is reported.
    for (int round = 0; round < 2; ++round) {
        const bool report = round == 1;
        CpuTimer t;
        t.start();
        s.report.setDeviceType(Report::Device::PdfFile);
        s.report.setTextFileName(dir.filePath("report.pdf"));
        s.report.print();
        const double reportMs = t.elapsedMs();

        const auto doc = s.report.document();
        t.restart();
        Report::writePdf(*doc, dir.filePath("pages.pdf"));
        const double writeMs = t.elapsedMs();

        t.restart();
        {
            QPdfWriter writer(dir.filePath("direct.pdf"));
            writer.setResolution(int(TextMetrics::kReferenceDpi));
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            const double k = writer.resolution() / 25.4;
            for (int n = 1; n <= doc->pageCount(); ++n) {
                if (n > 1)
                    writer.newPage();
                paintBare(painter, *doc, *doc->pages[n - 1], k, writer.logicalDpiY());
            }
        }
        const double directMs = t.elapsedMs();
        if (report)
            std::printf("PDF: report (layout + write) %.0f ms, writing laid-out pages %.0f ms, "
                        "direct QPdfWriter "
                        "%.0f ms; ratios %.2f and %.2f  [goal <= 1.3]\n",
                        reportMs, writeMs, directMs, reportMs / directMs, writeMs / directMs);
    }

    // 4. One page painted into an image at 100 % against a bare QPainter.
    {
        const auto doc = s.report.document();
        const double dpi = 96;
        const double k = dpi / 25.4;
        QImage image(qRound(210 * k), qRound(297 * k), QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        const int reps = 300;
        const PagePainter painterPath(*doc, k, image.logicalDpiY());
        // Warm both glyph caches first.
        {
            QPainter p(&image);
            painterPath.paint(p, 2);
            paintBare(p, *doc, *doc->pages[1], k, image.logicalDpiY());
        }
        CpuTimer t;
        t.start();
        for (int i = 0; i < reps; ++i) {
            image.fill(Qt::white);
            QPainter p(&image);
            painterPath.paint(p, 2 + i % 10);
        }
        const double engineMs = t.elapsedMs() / reps;
        t.restart();
        for (int i = 0; i < reps; ++i) {
            image.fill(Qt::white);
            QPainter p(&image);
            paintBare(p, *doc, *doc->pages[1 + i % 10], k, image.logicalDpiY());
        }
        const double bareMs = t.elapsedMs() / reps;
        std::printf(
            "page into an image at 100 %%: engine %.2f ms, bare QPainter %.2f ms; ratio %.2f  "
            "[goal <= 1.2]\n",
            engineMs, bareMs, engineMs / bareMs);
    }
    return 0;
}
