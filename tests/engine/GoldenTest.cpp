/*
 * Prints one fixed sample report to PDF and checks the result from outside with the pdfinfo,
 * pdffonts, pdftotext and pdftoppm programs. Text and first page are compared with stored golden
 * files, which the first two tests write instead of comparing when updating is switched on. The
 * other two tests check the comparison itself and hold the on-screen rendering against the PDF.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include "engine/Report.h"
#include "tests/engine/QtPrinters.h"
#include "tests/engine/SampleReport.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TempDir.h"

using namespace orbex::engine;
using orbex::test::runProgram;

namespace {

// Golden files sit beside this test; ORBEX_UPDATE_GOLDEN=1 rewrites them from the output.
QString goldenPath(const QString& name)
{
    // The macro must expand to a string literal, since it is joined with the slash at compile
    // time.
    return QStringLiteral(ORBEX_REPORT_GOLDEN_DIR "/") + name;
}

bool updating()
{
    // An unset or non-numeric variable reads as 0, so comparing is the default.
    return qEnvironmentVariableIntValue("ORBEX_UPDATE_GOLDEN") == 1;
}

QImage logo()
{
    // Drawn in code so that the page has a picture without depending on an image file.
    QImage image(168, 73, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(10, 10, 60, 50, QColor(30, 60, 140));
    p.fillRect(90, 20, 60, 30, QColor(200, 40, 40));
    return image;
}

// The sample report over 120 rows, 40 to a lot, with a fixed generation time.
struct GoldenReport
{
    // Locale and printing time are pinned because both show up in the output; the real clock would
    // change the golden text on each run. The layout has to be built before findItem, whose result
    // is used at once.
    GoldenReport()
    {
        sample::buildLayout(report.definition());
        report.definition().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        report.definition().printedAt = QDateTime(QDate(2024, 3, 4), QTime(14, 30, 5));
        report.findItem("ppImage1")->image = logo();
        sample::fillRows(data, 120, 40);
        report.setPipeline(&data);
    }

    // Hands back its argument so the call can be nested directly in rasterPage1.
    QString writePdf(const QString& file)
    {
        report.setDeviceType(Report::Device::PdfFile);
        report.setTextFileName(file);
        report.print();
        return file;
    }

    Report report;
    MemoryPipeline data;
};

QImage rasterPage1(const QString& pdf, const QString& prefix, int dpi = 50)
{
    // With -singlefile the program writes exactly prefix.png, without a page number in the name,
    // which is why that path can be loaded below. If no file appears, the returned image is null.
    runProgram("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-gray", "-png",
                            "-singlefile", pdf, prefix});
    return QImage(prefix + ".png").convertToFormat(QImage::Format_Grayscale8);
}

// Worst mean difference of 8x8-pixel cells: anti-aliasing moves a few grey levels, a moved
// or missing item moves a whole cell.
double worstCellDifference(const QImage& a, const QImage& b, QPoint* where = nullptr, int cell = 8)
{
    // 255 is the largest grey difference possible, so images of different size fail against the
    // tolerance without being read out of bounds.
    if (a.size() != b.size())
        return 255.0;
    double worst = 0;
    for (int cy = 0; cy < a.height(); cy += cell) {
        for (int cx = 0; cx < a.width(); cx += cell) {
            double sum = 0;
            int n = 0;
            // Cells at the right and bottom edges are clipped, and n counts the pixels really
            // visited, so a narrow edge cell is averaged over its own size. At a width of 413 the
            // last cell starts at 408 and is 5 pixels wide.
            for (int y = cy; y < std::min(cy + cell, a.height()); ++y) {
                const uchar* la = a.constScanLine(y);
                const uchar* lb = b.constScanLine(y);
                for (int x = cx; x < std::min(cx + cell, a.width()); ++x, ++n)
                    sum += std::abs(int(la[x]) - int(lb[x]));
            }
            if (sum / n > worst) {
                worst = sum / n;
                if (where)
                    *where = QPoint(cx, cy);
            }
        }
    }
    return worst;
}

// Worst difference of the mean grey of cells: how much ink each part of the page carries,
// blind to sub-pixel placement of glyphs.
double worstCellInkDifference(const QImage& a, const QImage& b, QPoint* where, int cell)
{
    // Greys are summed per cell before they are subtracted, so a black pixel shifted by one inside
    // a cell gives 0 here, while the pixelwise comparison would count it twice.
    double worst = 0;
    // Partial cells at the edges are left out. Both images are read with the size of the first, so
    // callers pass two of equal size.
    for (int cy = 0; cy + cell <= a.height(); cy += cell) {
        for (int cx = 0; cx + cell <= a.width(); cx += cell) {
            double sa = 0;
            double sb = 0;
            for (int y = cy; y < cy + cell; ++y) {
                const uchar* la = a.constScanLine(y);
                const uchar* lb = b.constScanLine(y);
                for (int x = cx; x < cx + cell; ++x) {
                    sa += la[x];
                    sb += lb[x];
                }
            }
            const double d = std::abs(sa - sb) / (cell * cell);
            if (d > worst) {
                worst = d;
                *where = QPoint(cx, cy);
            }
        }
    }
    return worst;
}

// Mean grey levels per cell. In an 8x8 cell three pixels flipped from white to black give 765 / 64
// = 11.95 and pass; four give 15.9 and fail.
constexpr double kCellTolerance = 12.0;

TEST(Golden, PdfTextsFontsPagesAndSize)
{
    orbex::test::TempDir dir;
    GoldenReport golden;
    const QString pdf = golden.writePdf(dir.path("sample.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    const int pages = golden.report.pageCount();
    ASSERT_GE(pages, 2);

    const QString info = runProgram("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(pages))))
        << info.toStdString();
    // PDF sizes are in points, 72 to the inch: A4 comes to 595.28 by 841.89, and half a point is
    // left for rounding.
    const QRegularExpressionMatch size =
        QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
    ASSERT_TRUE(size.hasMatch());
    EXPECT_NEAR(size.captured(1).toDouble(), 210 / 25.4 * 72, 0.5);
    EXPECT_NEAR(size.captured(2).toDouble(), 297 / 25.4 * 72, 0.5);
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Report"))) << info.toStdString();

    // Every font embedded as a subset, all of them Liberation Sans (Arial's metrics).
    const QStringList fonts = runProgram("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
    // The first two lines of the listing are its heading. Without this check an empty list would
    // let the loop below pass with nothing examined.
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& line : fonts) {
        EXPECT_TRUE(line.contains("LiberationSans")) << line.toStdString();
        // The columns matched are embedded, subset, Unicode map and the two numbers of the object
        // ID; the first two must say yes, the third is free.
        EXPECT_TRUE(
            line.contains(QRegularExpression("\\byes\\s+yes\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$")))
            << "not embedded as a subset: " << line.toStdString();
    }

    // The texts in their order.
    const QString text = runProgram("pdftotext", {"-layout", pdf, "-"});
    // Updating ends the test here, so the checks below run on the next normal run.
    if (updating()) {
        QFile out(goldenPath("sample.txt"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return;
    }
    QFile expected(goldenPath("sample.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << "missing golden text";
    EXPECT_EQ(text, QString::fromUtf8(expected.readAll()));
    // These texts are spelled out besides the golden file because that file can be rewritten from
    // a wrong output.
    const QStringList inOrder = {"Controle de Amostras Produção",
                                 "Linha Produção:",
                                 "3 - DESOSSA",
                                 "Lote:",
                                 "L001000-24",
                                 "Peso Total Lote:",
                                 "000000001",
                                 "Página 1 de " + QString::number(pages)};
    qsizetype at = 0;
    for (const QString& s : inOrder) {
        const qsizetype found = text.indexOf(s, at);
        EXPECT_GE(found, 0) << s.toStdString() << " missing or out of order";
        // The search position moves only on a hit, so one missing text does not make the following
        // ones fail too.
        if (found >= 0)
            at = found;
    }
    EXPECT_TRUE(text.contains("TOTAL")) << "summary";
    EXPECT_TRUE(text.contains("04/03/2024 14:30:05")) << "generation time";
}

TEST(Golden, FirstPageLooksLikeTheStoredImage)
{
    orbex::test::TempDir dir;
    GoldenReport golden;
    const QImage page = rasterPage1(golden.writePdf(dir.path("sample.pdf")), dir.path("page"));
    ASSERT_FALSE(page.isNull());
    if (updating()) {
        ASSERT_TRUE(page.save(goldenPath("sample_page1.png")));
        return;
    }
    const QImage stored =
        QImage(goldenPath("sample_page1.png")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(stored.isNull()) << "missing golden image";
    QPoint where;
    EXPECT_LE(worstCellDifference(page, stored, &where), kCellTolerance)
        << "at " << where.x() << "," << where.y();
}

// Guards the tolerance: if it were too loose, a displaced or hidden item would pass the golden
// test unnoticed. At 50 dpi the 4 mm shift is about 7.9 pixels, nearly one whole cell.
TEST(Golden, ImageComparisonCatchesAMovedOrMissingItem)
{
    orbex::test::TempDir dir;
    const QImage stored =
        QImage(goldenPath("sample_page1.png")).convertToFormat(QImage::Format_Grayscale8);
    if (stored.isNull()) {
        // Before the first update run there is nothing to compare with, so this test is skipped
        // and the golden image test reports the missing file.
        GTEST_SKIP() << "golden image not written yet";
    }
    {
        GoldenReport moved;
        // The report code moves 4 mm to the left.
        for (const auto& item : moved.report.pageHeader().items())
            if (item->text == "R210")
                item->rect.translate(-4, 0);
        const QImage page = rasterPage1(moved.writePdf(dir.path("moved.pdf")), dir.path("moved"));
        EXPECT_GT(worstCellDifference(page, stored), kCellTolerance);
    }
    {
        GoldenReport missing;
        missing.report.findItem("ppchkSorteados")->visible = false;
        const QImage page = rasterPage1(missing.writePdf(dir.path("missing.pdf")),
                                        dir.path("missing"));
        EXPECT_GT(worstCellDifference(page, stored), kCellTolerance);
    }
}

TEST(Golden, ScreenImageMatchesThePdfPage)
{
    // One paint path: page 1 painted into an image looks like the PDF rasterised.
    orbex::test::TempDir dir;
    GoldenReport golden;
    // At 150 dpi hairlines are wider than a pixel, so both rasterisers draw them alike.
    const QImage pdfPage = rasterPage1(golden.writePdf(dir.path("sample.pdf")), dir.path("page"),
                                       150);
    const QImage screen = Report::renderPage(*golden.report.document(), 1, 150)
                              .convertToFormat(QImage::Format_Grayscale8);
    // Both round the page to whole pixels their own way; compare the common part.
    ASSERT_LE(std::abs(screen.width() - pdfPage.width()), 1);
    ASSERT_LE(std::abs(screen.height() - pdfPage.height()), 1);
    // Takes the smaller width and the smaller height, so both images are cropped from the top left
    // corner and neither is rescaled, which would blur the greys.
    const QSize common = screen.size().boundedTo(pdfPage.size());
    // Two rasterisers place small glyphs up to a pixel apart, so this compares the ink of
    // 3 mm cells rather than pixels.
    QPoint where;
    EXPECT_LE(worstCellInkDifference(screen.copy(QRect(QPoint(), common)),
                                     pdfPage.copy(QRect(QPoint(), common)), &where, 18),
              2 * kCellTolerance) // the logo's colours turn grey a little differently
        << "at " << where.x() << "," << where.y();
}

} // namespace
