// Page 1 of the R210 report on the fixture plant against a stored image: a moved, missing
// or resized item of the printed layout changes a whole cell of the page.
#include <gtest/gtest.h>

#include <QImage>

#include "engine/Report.h"
#include "r210/U_RControleAmostra.h"
#include "tests/r210/R210Fixture.h"
#include "tests/support/TempDir.h"

#include <QComboBox>
#include <QDateEdit>

using namespace orbex;

namespace {

QString goldenPath()
{
    return QStringLiteral(ORBEX_R210_GOLDEN_DIR "/r210_page1.png");
}

// Worst mean difference of 8x8-pixel cells: anti-aliasing moves a few grey levels, a moved
// or missing item moves a whole cell.
double worstCell(const QImage& a, const QImage& b, QPoint* where)
{
    if (a.size() != b.size())
        return 255.0;
    double worst = 0;
    const int cell = 8;
    for (int cy = 0; cy + cell <= a.height(); cy += cell) {
        for (int cx = 0; cx + cell <= a.width(); cx += cell) {
            double sum = 0;
            for (int y = cy; y < cy + cell; ++y) {
                const uchar* la = a.constScanLine(y);
                const uchar* lb = b.constScanLine(y);
                for (int x = cx; x < cx + cell; ++x)
                    sum += std::abs(int(la[x]) - int(lb[x]));
            }
            if (sum / (cell * cell) > worst) {
                worst = sum / (cell * cell);
                *where = QPoint(cx, cy);
            }
        }
    }
    return worst;
}

// Page 1 of the report of line 1 over the fixture's days at 100 dpi, in grey.
QImage paginaUm(const std::function<void(engine::Report&)>& muda = {},
                test::odbc::Path path = test::odbc::Path::Embedded)
{
    test::R210Fixture fixture(1, 0, "TESTE", path);
    test::TempDir dir;
    TF_RControleAmostra w;
    w.FormShow();
    EXPECT_TRUE(w.selecionaLinha(1));
    w.findChild<QDateEdit*>("edtDataInicial")->setDate(QDate(2024, 3, 1));
    w.findChild<QDateEdit*>("edtDataFinal")->setDate(QDate(2024, 3, 3));
    engine::Report& r = *w.ppRelatorio();
    r.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    r.definition().printedAt = QDateTime(QDate(2024, 3, 4), QTime(14, 30, 5));
    if (muda)
        muda(r);
    w.geraPdf(dir.path(QStringLiteral("r210.pdf")));
    return engine::Report::renderPage(*r.document(), 1, 100)
        .convertToFormat(QImage::Format_Grayscale8);
}

constexpr double kTolerance = 12.0;

// The page is the same whichever way the data module reaches the server.
class R210GoldenPage : public ::testing::TestWithParam<test::odbc::Path>
{ };

TEST_P(R210GoldenPage, PageOneLooksLikeTheStoredImage)
{
    const QImage page = paginaUm({}, GetParam());
    ASSERT_FALSE(page.isNull());
    if (qEnvironmentVariableIntValue("ORBEX_UPDATE_GOLDEN") == 1
        && GetParam() == test::odbc::Path::Embedded) {
        ASSERT_TRUE(page.save(goldenPath()));
        return;
    }
    const QImage stored = QImage(goldenPath()).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(stored.isNull()) << "missing golden image";
    QPoint where;
    EXPECT_LE(worstCell(page, stored, &where), kTolerance)
        << "at " << where.x() << "," << where.y();
}

INSTANTIATE_TEST_SUITE_P(Paths, R210GoldenPage,
                         ::testing::Values(test::odbc::Path::Embedded, test::odbc::Path::Odbc),
                         [](const auto& info) { return test::odbc::pathName(info.param); });

TEST(R210Golden, TheComparisonCatchesAMovedOrMissingItem)
{
    const QImage stored = QImage(goldenPath()).convertToFormat(QImage::Format_Grayscale8);
    if (stored.isNull()) {
        GTEST_SKIP() << "golden image not written yet";
    }
    QPoint where;
    const QImage moved = paginaUm([](engine::Report& r) {
        for (const auto& item : r.pageHeader().items())
            if (item->text == u"R210")
                item->rect.translate(-4, 0);
    });
    EXPECT_GT(worstCell(moved, stored, &where), kTolerance);
    const QImage missing = paginaUm(
        [](engine::Report& r) { r.findItem("ppchkSorteados")->visible = false; });
    EXPECT_GT(worstCell(missing, stored, &where), kTolerance);
}

} // namespace
