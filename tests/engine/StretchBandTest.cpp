// A detail band that stretches with a word-wrapped text (an error description printed whole):
// it grows by the lines the text needs, the rows after it follow below it, and near the
// page foot it moves whole to the next page.

#include <gtest/gtest.h>

#include "engine/Layout.h"
#include "engine/Pipeline.h"
#include "engine/TextMetrics.h"

using namespace orbex::engine;

namespace {

// 100 by 100 mm, 5 mm margins, 10 mm page header and 5 mm page footer: 75 mm for rows
// (from 15 to 90 mm). A row is 5 mm: a number and a description 25 mm wide.
constexpr double kContentTop = 15.0;
constexpr double kContentBottom = 90.0;
constexpr double kRow = 5.0;

struct Linha
{
    int page;
    QString text;
    double top; // of the text line
};

class StretchReport
{
public:
    StretchReport()
    {
        def.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        def.page.paperMm = QSizeF(100, 100);
        def.page.leftMm = def.page.topMm = def.page.rightMm = def.page.bottomMm = 5;
        def.pageHeader.setHeightMm(10);
        def.pageHeader.addLabel({0, 1, 40, 4}, "Cabeçalho", font);
        def.pageFooter.setHeightMm(5);
        def.pageFooter.addLabel({0, 1, 40, 4}, "Rodapé", font);
        def.detail.setHeightMm(kRow);
        def.detail.addField({0, 0.5, 10, 4}, "N", font, Qt::AlignRight, "0");
        Item* text = def.detail.addField({15, 0.5, 25, 4}, "T", font);
        text->wordWrap = true;
        def.detail.addField({45, 0.5, 20, 4}, "F", font); // beside the text: stays on line 1
        data.setFields({"N", "T", "F"});
    }

    std::vector<Linha> run()
    {
        Layouter layouter(def, &data);
        layouter.start();
        layouter.run();
        const auto doc = layouter.document();
        pages = doc->pageCount();
        std::vector<Linha> runs;
        for (const auto& page : doc->pages) {
            for (const TextRun& r : page->texts) {
                const TextStyle& s = doc->styles[r.style];
                runs.push_back(
                    {page->number, page->text.mid(r.offset, r.length), r.y - s.ascentMm});
            }
        }
        return runs;
    }

    const QFont font = reportFont("Arial", 8);
    ReportDefinition def;
    MemoryPipeline data;
    int pages = 0;
};

// Five to seven lines in 25 mm at 8 points: a row of about 20 mm.
const QString kLongo = QStringLiteral(
    "Conta contábil 4.1.02.003 não cadastrada no plano de contas vigente da empresa");

int pageOf(const std::vector<Linha>& runs, const QString& text)
{
    for (const Linha& r : runs)
        if (r.text == text)
            return r.page;
    return 0;
}

TEST(StretchBand, WrappedTextStretchesTheBandAndTheNextRowFollowsIt)
{
    StretchReport r;
    r.data.addRow({1.0, kLongo, "ao lado"});
    r.data.addRow({2.0, "curta", "x"});
    const std::vector<Linha> runs = r.run();
    const TextMetrics metrics(TextMetrics::prepare(r.font));
    const QStringList lines = metrics.wrap(kLongo, 25);
    ASSERT_GE(lines.size(), 4);

    std::vector<Linha> printed;
    for (const Linha& run : runs)
        if (lines.contains(run.text))
            printed.push_back(run);
    ASSERT_EQ(printed.size(), size_t(lines.size())) << "every line printed";
    for (size_t i = 1; i < printed.size(); ++i)
        EXPECT_NEAR(printed[i].top - printed[i - 1].top, metrics.lineHeightMm(), 1e-3);

    const double stretched = kRow + lines.size() * metrics.lineHeightMm() - 4;
    double second = 0;
    double beside = 0;
    for (const Linha& run : runs) {
        if (run.text == "2")
            second = run.top;
        if (run.text == "ao lado")
            beside = run.top;
    }
    EXPECT_NEAR(beside, printed.front().top, 1e-3) << "an item beside the text stays on line 1";
    EXPECT_NEAR(second, kContentTop + stretched + 0.5, 1e-3) << "the next row starts below";
}

struct FootCase
{
    const char* name;
    int rowsBefore;   // ordinary rows before the long one
    int expectedPage; // where the whole long row lands
};

class StretchBandNearTheFoot : public ::testing::TestWithParam<FootCase>
{ };

TEST_P(StretchBandNearTheFoot, MovesWholeOrStays)
{
    const FootCase& c = GetParam();
    StretchReport r;
    for (int i = 1; i <= c.rowsBefore; ++i)
        r.data.addRow({double(i), "curta", "x"});
    r.data.addRow({99.0, kLongo, "ao lado"});
    const std::vector<Linha> runs = r.run();
    const TextMetrics metrics(TextMetrics::prepare(r.font));
    const QStringList lines = metrics.wrap(kLongo, 25);
    ASSERT_GE(lines.size(), 5);
    ASSERT_LE(lines.size(), 7);

    int seen = 0;
    for (const Linha& run : runs) {
        if (!lines.contains(run.text) && run.text != "99" && run.text != "ao lado")
            continue;
        ++seen;
        EXPECT_EQ(run.page, c.expectedPage) << run.text.toStdString();
        EXPECT_LE(run.top + metrics.lineHeightMm(), kContentBottom + 1e-3)
            << "nothing runs into the footer";
    }
    EXPECT_EQ(seen, lines.size() + 2);
    EXPECT_EQ(r.pages, c.expectedPage);
    if (c.expectedPage == 2) {
        // The row opens page 2; page 1 ends with the last short row, nothing of this one.
        for (const Linha& run : runs)
            if (run.text == "99") {
                EXPECT_NEAR(run.top, kContentTop + 0.5, 1e-3);
            }
        EXPECT_EQ(pageOf(runs, QString::number(c.rowsBefore)), 1);
    }
}

// The long row is about 20 mm high: after 10 rows (50 mm) it still fits the 75 mm; after
// 12 (60 mm) it does not and moves whole.
INSTANTIATE_TEST_SUITE_P(Cases, StretchBandNearTheFoot,
                         ::testing::Values(FootCase{"FitsAfterTenRows", 10, 1},
                                           FootCase{"MovesAfterTwelveRows", 12, 2},
                                           FootCase{"MovesAfterFourteenRows", 14, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
