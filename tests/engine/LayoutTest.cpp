/*
 * Lays out small reports held in memory and checks which texts land on which page and where, then
 * checks the text measuring and line breaking that the layout rests on. Most tests adjust a
 * SmallReport, run it through a Layouter and read the finished document as a sorted list of texts.
 * Expected page counts follow from adding up band heights, so changing a height in the shared
 * report shifts many expectations at once.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>

#include "engine/Layout.h"
#include "engine/Pipeline.h"
#include "engine/ReportError.h"
#include "engine/TextMetrics.h"
#include "tests/engine/QtPrinters.h"

using namespace orbex::engine;

namespace {

// A small page, 100 by 100 mm with 5 mm margins: 10 mm page header, 5 mm footer, so 75 mm for
// bands; group header, detail, group footer and summary are 5 mm each.
constexpr double kBand = 5.0;

// One printed text with its page, counted from 1, and its position in millimetres from the paper's
// top left corner, margins included. For ordinary runs y is the baseline.
struct Placed
{
    int page;
    QString text;
    double x;
    double y;
};

// The definition and the data are public so that a test can change them before run(). Row values
// are given by position in the order G, V, T; the base layout prints G and V, and tests that need
// T add a field for it.
class SmallReport
{
public:
    SmallReport()
    {
        def.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        def.page.paperMm = QSizeF(100, 100);
        def.page.leftMm = def.page.topMm = def.page.rightMm = def.page.bottomMm = 5;
        const QFont font = reportFont("Arial", 8);
        def.pageHeader.setHeightMm(10);
        def.pageHeader.addLabel(QRectF(0, 1, 40, 4), "PH", font);
        def.pageFooter.setHeightMm(kBand);
        def.pageFooter.addLabel(QRectF(0, 1, 40, 3.5), "PF", font);
        def.pageFooter.addSystemValue(QRectF(50, 1, 40, 3.5), SystemValueKind::PageNumberOfCount,
                                      font, Qt::AlignRight);
        group = &def.addGroup("G");
        group->header().setHeightMm(kBand);
        group->header().addLabel(QRectF(0, 0.5, 10, 4), "GH", font);
        group->header().addField(QRectF(10, 0.5, 20, 4), "G", font);
        def.detail.setHeightMm(kBand);
        def.detail.addLabel(QRectF(0, 0.5, 10, 4), "D", font);
        def.detail.addField(QRectF(10, 0.5, 30, 4), "V", font, Qt::AlignRight, "#,0.000;-#,0.000");
        group->footer().setHeightMm(kBand);
        group->footer().addLabel(QRectF(0, 0.5, 10, 4), "GF", font);
        // Passing the group makes the total start again for each group. The summary totals below
        // pass none and therefore run over the whole report.
        group->footer().addTotal(QRectF(10, 0.5, 30, 4), TotalKind::Sum, "V", font, Qt::AlignRight,
                                 "#,0.000;-#,0.000", group);
        group->footer().addTotal(QRectF(45, 0.5, 20, 4), TotalKind::Count, "V", font,
                                 Qt::AlignRight, "#,0;-#,0", group);
        def.summary.setHeightMm(kBand);
        def.summary.addLabel(QRectF(0, 0.5, 10, 4), "S", font);
        def.summary.addTotal(QRectF(10, 0.5, 30, 4), TotalKind::Sum, "V", font, Qt::AlignRight,
                             "#,0.000;-#,0.000");
        def.summary.addTotal(QRectF(45, 0.5, 20, 4), TotalKind::Count, "V", font, Qt::AlignRight,
                             "#,0;-#,0");
        data.setFields({"G", "V", "T"});
    }

    // Groups named A, B, C… with the given number of rows; V counts 1, 2, 3… per group.
    void addGroups(std::initializer_list<int> sizes)
    {
        // Naming starts at A on each call, so a test gives all its sizes in a single call.
        char name = 'A';
        for (int size : sizes) {
            for (int i = 1; i <= size; ++i)
                data.addRow({QString(QChar(name)), double(i), QString()});
            ++name;
        }
    }

    // Reads the data to its end and returns the shared document, which outlives the local
    // Layouter.
    std::shared_ptr<Document> run()
    {
        Layouter layouter(def, &data);
        layouter.start();
        layouter.run();
        return layouter.document();
    }

    ReportDefinition def;
    Group* group = nullptr;
    MemoryPipeline data;
};

// Rebuilds reading order from a document. A page keeps its characters in one string and each run
// is a slice of it, while page numbers are placeholders whose text is asked from the document,
// because the total is unknown while pages are being laid out.
std::vector<Placed> texts(const Document& doc)
{
    std::vector<Placed> out;
    for (const auto& page : doc.pages) {
        std::vector<Placed> onPage;
        for (const TextRun& run : page->texts)
            onPage.push_back({page->number, page->text.mid(run.offset, run.length), run.x, run.y});
        // A placeholder carries a box and no baseline. Box top plus 3 mm stands in for one, which
        // sorts the page number after the "PF" label in the same footer.
        for (const Placeholder& p : page->placeholders)
            onPage.push_back(
                {page->number, doc.placeholderText(p, page->number), p.box.x(), p.box.y() + 3});
        // Baselines within 0.01 mm count as one line and are then ordered by x, so tiny rounding
        // differences cannot swap a caption with the value to its right.
        std::stable_sort(onPage.begin(), onPage.end(), [](const Placed& a, const Placed& b) {
            return a.y < b.y - 0.01 || (std::abs(a.y - b.y) <= 0.01 && a.x < b.x);
        });
        out.insert(out.end(), onPage.begin(), onPage.end());
    }
    return out;
}

// The texts of one page, top to bottom, left to right.
QStringList pageTexts(const Document& doc, int number)
{
    QStringList list;
    for (const Placed& p : texts(doc))
        if (p.page == number)
            list << p.text;
    return list;
}

// Gives the page of the first match, or 0 when the text is nowhere, which is no valid page number.
int pageOf(const Document& doc, const QString& text)
{
    for (const Placed& p : texts(doc))
        if (p.text == text)
            return p.page;
    return 0;
}

// Rows 1 and 2 give a group sum of 3,000 and a count of 2. With a single group the summary repeats
// both values.
TEST(Layout, BandsFollowTheirOrderOnAPage)
{
    SmallReport r;
    r.addGroups({2});
    const auto doc = r.run();
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(pageTexts(*doc, 1),
              QStringList({"PH", "GH", "A", "D", "1,000", "D", "2,000", "GF", "3,000", "2", "S",
                           "3,000", "2", "PF", "Página 1 de 1"}));
}

// Runs with equal text point at the same slice of the page's string. A stored duplicate would make
// that string longer than its distinct texts put together.
TEST(Layout, EqualTextsOnAPageKeepTheirCharactersOnce)
{
    SmallReport r;
    r.addGroups({2});
    const auto doc = r.run();
    ASSERT_EQ(doc->pageCount(), 1);
    const Page& page = *doc->pages.front();
    QSet<QString> distinct;
    for (const TextRun& run : page.texts)
        distinct.insert(page.text.mid(run.offset, run.length));
    // "D", "3,000" and "2" come twice on the page (see the test above).
    ASSERT_LT(distinct.size(), qsizetype(page.texts.size()));
    qsizetype chars = 0;
    for (const QString& text : distinct)
        chars += text.size();
    EXPECT_EQ(page.text.size(), chars);
}

TEST(Layout, PageHeaderAndFooterOnEveryPageAtTheirPlace)
{
    SmallReport r;
    // With the group free to break, 40 rows plus header, footer and summary take 43 bands of 5 mm,
    // or 215 mm, which needs three pages of 75 mm.
    r.group->keepTogether = false;
    r.addGroups({40});
    const auto doc = r.run();
    ASSERT_GE(doc->pageCount(), 3);
    for (const auto& page : doc->pages) {
        const QStringList list = pageTexts(*doc, page->number);
        EXPECT_EQ(list.first(), "PH") << page->number;
        // The page number is the last text of a page, so the footer label stands one before it.
        EXPECT_EQ(list.at(list.size() - 2), "PF") << page->number;
        for (const Placed& p : texts(*doc)) {
            if (p.page != page->number)
                continue;
            if (p.text == "PH") {
                EXPECT_NEAR(p.y, 5 + 1, 3.5); // top margin plus the label's top
            }
            if (p.text == "PF") {
                EXPECT_GT(p.y, 100 - 5 - kBand);
            }
            if (p.text == "D") { // bands stay between header and footer
                // 15 is the top margin plus the page header; 90 is the paper height less the
                // bottom margin and the page footer.
                EXPECT_TRUE(p.y > 15 && p.y < 90) << p.y;
            }
        }
    }
}

// One scenario: group sizes in, page numbers out. headerPages runs parallel to groups, its first
// entry belonging to group A.
struct KeepCase
{
    const char* name;
    std::vector<int> groups;
    bool keepTogether;
    std::vector<int> headerPages; // page of each group's header ("GH" then the group name)
    int pages;
};

// The summary's 5 mm counts towards the expected pages as well. Groups of 5 and 5 rows take 35 +
// 35 + 5 = 75 mm and exactly fill one page. In the 2 and 13 case the second group fills page 2 by
// itself, so the summary alone causes page 3.
class KeepTogether : public ::testing::TestWithParam<KeepCase>
{ };

// 75 mm of room: a group takes (rows + 2) * 5 mm.
const KeepCase kKeepCases[] = {
    {"second group fits after the first", {5, 5}, true, {1, 1}, 1},
    // 60 mm used; B needs 35 mm, only 15 left: B starts on page 2.
    {"group that does not fit moves to the next page", {10, 5}, true, {1, 2}, 2},
    {"without keep together it breaks on the page", {10, 5}, false, {1, 1}, 2},
    // B needs 160 mm, more than a page: it starts on page 2 and goes on over pages 3 and 4.
    {"group larger than a page starts on the next page", {2, 30}, true, {1, 2}, 4},
    // 70 mm used, 5 mm left: room for B's header alone, which must not stay there.
    {"long group after an almost full page", {12, 20}, true, {1, 2}, 3},
    // On a fresh page there is nowhere better to start: it flows from the top.
    {"group larger than a page on a fresh page", {30}, true, {1}, 3},
    {"without keep together a long group starts where it is", {2, 30}, false, {1, 1}, 3},
    {"one-row group", {1}, true, {1}, 1},
    // exactly the room of a page (13 rows + header + footer = 75 mm) after a first group.
    {"group filling a whole page", {2, 13}, true, {1, 2}, 3},
};

TEST_P(KeepTogether, GroupHeadersLandOnTheExpectedPages)
{
    const KeepCase& c = GetParam();
    SmallReport r;
    r.group->keepTogether = c.keepTogether;
    for (size_t g = 0; g < c.groups.size(); ++g)
        r.addGroups({});
    char name = 'A';
    for (int size : c.groups) {
        for (int i = 1; i <= size; ++i)
            r.data.addRow({QString(QChar(name)), double(i), QString()});
        ++name;
    }
    const auto doc = r.run();
    EXPECT_EQ(doc->pageCount(), c.pages);
    // Group names are single letters printed in the group header, so the first page showing the
    // letter is the page where the header landed.
    for (size_t g = 0; g < c.headerPages.size(); ++g)
        EXPECT_EQ(pageOf(*doc, QString(QChar('A' + int(g)))), c.headerPages[g]) << "group " << g;
    // Every row is printed exactly once, and each group has its header and footer.
    int details = 0;
    int headers = 0;
    int footers = 0;
    for (const Placed& p : texts(*doc)) {
        // Each comparison adds 1 or 0. Counting over the whole document catches a band that was
        // printed twice or dropped when a group moved to another page.
        details += p.text == "D";
        headers += p.text == "GH";
        footers += p.text == "GF";
    }
    int rows = 0;
    for (int size : c.groups)
        rows += size;
    EXPECT_EQ(details, rows);
    EXPECT_EQ(headers, int(c.groups.size()));
    EXPECT_EQ(footers, int(c.groups.size()));
}

// Case names may hold only letters, digits and underscores, hence the replacement below.
INSTANTIATE_TEST_SUITE_P(Cases, KeepTogether, ::testing::ValuesIn(kKeepCases),
                         [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(Layout, TotalsRestartPerGroupAndTheSummaryNever)
{
    SmallReport r;
    r.addGroups({3, 2, 1}); // sums 6, 3, 1; counts 3, 2, 1
    const auto doc = r.run();
    QStringList footerValues;
    QStringList summaryValues;
    const std::vector<Placed> all = texts(*doc);
    // Sum and count stand to the right of their label on the same line, so after sorting they are
    // the next two entries. Adding an item between them would break this lookup.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].text == "GF")
            footerValues << all[i + 1].text + "/" + all[i + 2].text;
        if (all[i].text == "S")
            summaryValues << all[i + 1].text + "/" + all[i + 2].text;
    }
    EXPECT_EQ(footerValues, QStringList({"6,000/3", "3,000/2", "1,000/1"}));
    EXPECT_EQ(summaryValues, QStringList({"10,000/6"}));
}

// A null value leaves both totals untouched: 2.5 and 1.0 sum to 3,500 over three printed rows.
TEST(Layout, TotalsSkipNullValues)
{
    SmallReport r;
    r.data.addRow({"A", 2.5, QString()});
    r.data.addRow({"A", QVariant(), QString()});
    r.data.addRow({"A", 1.0, QString()});
    const auto doc = r.run();
    const QStringList list = pageTexts(*doc, 1);
    const int gf = int(list.indexOf("GF"));
    ASSERT_GE(gf, 0);
    EXPECT_EQ(list.at(gf + 1), "3,500");
    EXPECT_EQ(list.at(gf + 2), "2"); // count over the field: the NULL is not counted
}

TEST(Layout, WordWrappedFieldStretchesItsBandAndPushesTheNextDown)
{
    SmallReport r;
    // Placed at 45 mm and 25 mm wide, the field covers 50 to 75 mm on paper once the left margin
    // is added. The filter in the loop below uses that range.
    Item* note = r.def.detail.addField(QRectF(45, 0.5, 25, 4), "T", reportFont("Arial", 8));
    note->wordWrap = true;
    const QString longText =
        "uma descrição bem longa que precisa de várias linhas para caber na coluna";
    r.data.addRow({"A", 1.0, longText});
    r.data.addRow({"A", 2.0, "curta"});
    const auto doc = r.run();
    const std::vector<Placed> all = texts(*doc);
    double lastWrappedY = 0;
    int wrappedLines = 0;
    double secondRowY = 0;
    for (const Placed& p : all) {
        // A wrapped line is recognised by its column and by being a piece of the long text; other
        // texts that fall into the column, such as the page number, fail the second test.
        if (p.x >= 50 - 0.01 && p.x < 75 && p.text != "curta" && p.page == 1
            && longText.contains(p.text)) {
            lastWrappedY = std::max(lastWrappedY, p.y);
            ++wrappedLines;
        }
        if (p.text == "2,000")
            secondRowY = p.y;
    }
    EXPECT_GE(wrappedLines, 3);
    // The second row's baseline is below the last wrapped line of the first.
    EXPECT_GT(secondRowY, lastWrappedY + 2.0);
}

// The oversized text comes in the eleventh row. Group header and ten rows use 55 of the 75 mm, so
// its band starts with 20 mm left and has to be split across pages.
TEST(Layout, StretchedBandNeverRunsIntoTheFooter)
{
    SmallReport r;
    r.group->keepTogether = false;
    Item* note = r.def.detail.addField(QRectF(45, 0.5, 25, 4), "T", reportFont("Arial", 8));
    note->wordWrap = true;
    QString huge;
    for (int i = 0; i < 80; ++i)
        huge += QString("palavra%1 ").arg(i);
    for (int i = 0; i < 12; ++i)
        r.data.addRow({"A", double(i + 1), i == 10 ? huge : QString("x")});
    const auto doc = r.run();
    ASSERT_GE(doc->pageCount(), 2);
    int words = 0;
    for (const auto& page : doc->pages) {
        for (const TextRun& run : page->texts) {
            const QString text = page->text.mid(run.offset, run.length);
            if (text == "PF" || text.startsWith("Página"))
                continue;
            // Nothing above the footer's top (100 - 5 - 5 = 90 mm) except the footer itself.
            EXPECT_LT(run.y, 90.0) << text.toStdString() << " on page " << page->number;
            // Words are counted over all pages, so both a line lost at a page break and one
            // printed on two pages would change the total of 80.
            words += int(text.count("palavra"));
        }
    }
    EXPECT_EQ(words, 80); // nothing lost across the break
}

TEST(Layout, PageNumberWithCountIsRightOnEveryPage)
{
    SmallReport r;
    r.group->keepTogether = false;
    r.addGroups({50});
    const auto doc = r.run();
    // 50 rows with group header, group footer and summary make 53 bands, or 265 mm, which spreads
    // over four pages of 75 mm.
    ASSERT_GE(doc->pageCount(), 4);
    for (const auto& page : doc->pages) {
        ASSERT_EQ(page->placeholders.size(), 1u);
        EXPECT_EQ(doc->placeholderText(page->placeholders.front(), page->number),
                  QString("Página %1 de %2").arg(page->number).arg(doc->pageCount()));
    }
}

TEST(Layout, FirstPageExistsBeforeTheLastRowIsRead)
{
    SmallReport r;
    r.group->keepTogether = false;
    r.addGroups({200});
    Layouter layouter(r.def, &r.data);
    layouter.start();
    // One step produces one page and leaves the rest of the data unread, so a first page can be
    // shown while a long report is still being laid out.
    ASSERT_TRUE(layouter.step());
    EXPECT_EQ(layouter.document()->pageCount(), 1);
    EXPECT_FALSE(layouter.document()->complete);
    EXPECT_FALSE(r.data.eof());
    // Until complete, the page count reads as unknown.
    EXPECT_EQ(
        layouter.document()->placeholderText(layouter.document()->pages[0]->placeholders[0], 1),
        QString("Página 1 de …"));
    // Carries on from the page already made and fills the same document to its end.
    layouter.run();
    EXPECT_TRUE(layouter.document()->complete);
    EXPECT_TRUE(r.data.eof());
}

TEST(Layout, FormatsFollowTheReportLocale)
{
    const struct
    {
        QLocale locale;
        const char* detail;
        const char* total;
    } cases[] = {
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "1.234,500", "1.234,500"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,234.500", "1,234.500"},
    };
    for (const auto& c : cases) {
        SmallReport r;
        r.def.locale = c.locale;
        // With a single row the group sum equals the detail value, so one number checks the
        // formatting of both fields and totals.
        r.data.addRow({"A", 1234.5, QString()});
        const auto doc = r.run();
        const QStringList list = pageTexts(*doc, 1);
        EXPECT_TRUE(list.contains(c.detail)) << list.join('|').toStdString();
        EXPECT_EQ(list.at(list.indexOf("GF") + 1), c.total);
    }
}

// Without rows no group opens, so its header and footer stay away, while the summary still prints
// its totals as zero.
TEST(Layout, EmptyDataGivesOnePageWithHeaderSummaryAndFooter)
{
    SmallReport r;
    const auto doc = r.run();
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(pageTexts(*doc, 1), QStringList({"PH", "S", "0,000", "0", "PF", "Página 1 de 1"}));
}

TEST(Layout, RightAlignedTextEndsAtTheBoxEdge)
{
    SmallReport r;
    r.data.addRow({"A", 7.25, QString()});
    const auto doc = r.run();
    int found = 0;
    // The detail value, the group sum and the summary sum have boxes with the same left edge and
    // width, so one expected right edge serves for the three.
    for (const TextRun& run : doc->pages[0]->texts) {
        if (doc->pages[0]->text.mid(run.offset, run.length) == "7,250") {
            ++found;
            EXPECT_NEAR(run.x + run.width, 5 + 10 + 30, 1e-3); // margin + left + width
        }
    }
    EXPECT_EQ(found, 3); // the detail, the group total and the summary total
}

TEST(Layout, TooLongTextIsCutAtItsBox)
{
    SmallReport r;
    r.def.detail.addField(QRectF(45, 0.5, 8, 4), "T", reportFont("Arial", 8));
    r.data.addRow({"A", 1.0, "um texto que não cabe"});
    const auto doc = r.run();
    bool found = false;
    for (const TextRun& run : doc->pages[0]->texts) {
        // The added field starts at 45 mm plus the 5 mm margin. The count totals share that left
        // edge but are right-aligned in a wider box, so a window of 1 mm keeps them out.
        if (run.x >= 50 - 1e-3 && run.x < 51) {
            found = true;
            EXPECT_LE(run.width, 8 + 1e-3);
            // The text must be a true beginning of the original: cutting may drop characters at
            // the end but may not add or change any.
            EXPECT_TRUE(QString("um texto que não cabe")
                            .startsWith(doc->pages[0]->text.mid(run.offset, run.length)));
        }
    }
    EXPECT_TRUE(found);
}

// Field names are resolved in start(), so a wrong name is reported before a page is made or a row
// is laid out.
TEST(Layout, UnknownFieldIsAReportError)
{
    SmallReport r;
    r.def.detail.addField(QRectF(0, 0, 10, 4), "NAO_EXISTE", reportFont("Arial", 8));
    Layouter layouter(r.def, &r.data);
    EXPECT_THROW(layouter.start(), ReportError);
}

// Each entry is titled with the group's value and sits on the page where the group begins. A takes
// 60 mm, so B with 35 mm moves to page 2, where C with 25 mm still fits beside it.
TEST(Layout, OutlineHasANodePerGroupOnItsPage)
{
    SmallReport r;
    r.addGroups({10, 5, 3});
    const auto doc = r.run();
    QStringList nodes;
    for (const auto& page : doc->pages)
        for (const OutlineEntry& e : page->outline)
            nodes << QString("%1:%2").arg(page->number).arg(e.title);
    EXPECT_EQ(nodes, QStringList({"1:A", "2:B", "2:C"}));
}

} // namespace

namespace {

TEST(TextMetrics, NumbersMeasureAsTheShapedText)
{
    // Numbers and dates take a fast path (advances plus pair kerning); it must agree with
    // shaping the whole string.
    for (const QFont& font : {reportFont("Arial", 7), reportFont("Arial", 9, true),
                              reportFont("Arial", 7, false, true)}) {
        const TextMetrics metrics(font);
        const double em = TextMetrics::emMm(font);
        QFont reference = TextMetrics::prepare(font);
        // A pixel size has to be a whole number. The reference is measured at the rounded size and
        // scaled back by em / pixels, so rounding does not enter the comparison.
        const int pixels = qRound(em / 25.4 * TextMetrics::kReferenceDpi);
        reference.setPixelSize(pixels);
        const QFontMetricsF shaped(reference);
        for (const QString s :
             {"11", "1.234,500", "-7", "01/03/2024 06:00:37", "0000040000000000001", "77/11 1-1"}) {
            EXPECT_NEAR(metrics.widthMm(s), shaped.horizontalAdvance(s) * em / pixels, 1e-6)
                << s.toStdString();
        }
    }
}

TEST(TextMetrics, WrapBreaksAtBlanksAndCutsLongWords)
{
    const TextMetrics metrics(reportFont("Arial", 8));
    const QStringList lines = metrics.wrap("um dois três quatro cinco seis", 12.0);
    EXPECT_GT(lines.size(), 1);
    // The blank at a break is dropped from both lines, so joining with one blank restores the
    // text. An overlong word is cut without a mark, so its pieces join with nothing between them.
    EXPECT_EQ(lines.join(' '), "um dois três quatro cinco seis");
    for (const QString& line : lines)
        EXPECT_LE(metrics.widthMm(line), 12.0 + 1e-6) << line.toStdString();
    const QStringList cut = metrics.wrap("abcdefghijklmnopqrstuvwxyz", 10.0);
    EXPECT_GT(cut.size(), 1);
    EXPECT_EQ(cut.join(""), "abcdefghijklmnopqrstuvwxyz");
    // A line feed breaks the line even though the width of 100 mm would hold both parts.
    EXPECT_EQ(metrics.wrap("linha um\nlinha dois", 100.0), QStringList({"linha um", "linha dois"}));
}

struct SeparatorCase
{
    const char* text;
    double limit;
    QStringList lines;
};

// Lines are filled up to the last separator that still fits: at 16 mm "151226-10108-001" breaks
// after the second hyphen, not the first. Hyphens and slashes stay at the end of their line, while
// a blank used as the break disappears.
TEST(TextMetrics, CodesBreakAfterSeparatorsNeverInsideDigits)
{
    const TextMetrics metrics(reportFont("Arial", 6, true));
    const SeparatorCase cases[] = {
        {"151226-10108-001", 100.0, {"151226-10108-001"}},
        {"151226-10108-001", 16.0, {"151226-10108-", "001"}},
        {"20261215/10108/001", 14.0, {"20261215/", "10108/001"}},
        {"LOTE 2026 0001", 11.5, {"LOTE 2026", "0001"}},
        {"34926-101080-0001-EXPORTACAO/2026-000123",
         24.1,
         {"34926-101080-0001-", "EXPORTACAO/2026-", "000123"}},
        // No separator in reach: broken where a digit does not follow a digit, and a run of
        // digits longer than the whole line, only then, between its digits.
        {"ABC1234567890123456789", 12.0, {"ABC", "1234567890", "123456789"}},
    };
    for (const SeparatorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList lines = metrics.wrapAtSeparators(c.text, c.limit);
        EXPECT_EQ(lines, c.lines);
    }
}

// A lot-number box of 24.1 mm at 9 pt bold that shrinks down to 6 pt.
struct ShrinkReport
{
    ShrinkReport()
    {
        def.page.paperMm = QSizeF(100, 100);
        def.page.leftMm = def.page.topMm = def.page.rightMm = def.page.bottomMm = 5;
        def.detail.setHeightMm(5);
        // Word wrap together with a minimum size gives the order tested below: first shrink
        // towards 6 pt on one line, and wrap only when even that is too wide.
        Item* item = def.detail.addField(QRectF(10, 0.5, 24.1, 4), "T",
                                         reportFont("Arial", 9, true));
        item->wordWrap = true;
        item->minPointSize = 6;
        // A neighbour at a constant 9 pt in the same band, against which the baseline of the
        // shrunken number can be compared.
        def.detail.addLabel(QRectF(40, 0.5, 10, 4), "fim", reportFont("Arial", 9, true));
        data.setFields({"T"});
    }
    ReportDefinition def;
    MemoryPipeline data;
};

TEST(Layout, ALongNumberShrinksToOneLineBeforeItWraps)
{
    ShrinkReport r;
    const QString fits = "L26349-001";
    const QString shrinks = "151226-10108-001";
    const QString wraps = "34926-101080-0001-EXPORTACAO/2026-000123"; // 40 characters
    for (const QString& t : {fits, shrinks, wraps})
        r.data.addRow({t});
    Layouter layouter(r.def, &r.data);
    // Called without start() before it, so run() also has to work as the first call on a Layouter.
    layouter.run();
    const auto doc = layouter.document();
    const Page& page = *doc->pages.front();
    // Kept in the order the layout wrote them, not sorted: number and "fim" for the first two
    // rows, then the three pieces of the last number and its "fim". The indexes below depend on
    // this.
    std::vector<std::pair<QString, const TextRun*>> runs;
    for (const TextRun& run : page.texts)
        runs.emplace_back(page.text.mid(run.offset, run.length), &run);
    // A run holds an index into the document's style table, so a shrunken text shows up as a run
    // with another style.
    auto sizeOf = [&](const TextRun* run) { return doc->styles[run->style].font.pointSizeF(); };
    ASSERT_EQ(runs.size(), 8u); // three rows with "fim" each, the last number in three lines
    // A number that fits keeps 9 pt; a longer one is smaller on one line, within the box.
    EXPECT_EQ(runs[0].first, fits);
    EXPECT_DOUBLE_EQ(sizeOf(runs[0].second), 9.0);
    EXPECT_EQ(runs[2].first, shrinks);
    EXPECT_LT(sizeOf(runs[2].second), 9.0);
    EXPECT_GE(sizeOf(runs[2].second), 6.0);
    EXPECT_LE(runs[2].second->width, 24.1 + 1e-4);
    // Same baseline as its 9 pt neighbour.
    EXPECT_NEAR(runs[2].second->y, runs[3].second->y, 1e-4);
    // 40 characters do not fit at 6 pt: broken after separators, whole digit runs.
    QStringList parts;
    // Entries 4 to 6 are the wrapped pieces. Each must be at the minimum size, since wrapping
    // above it would mean that shrinking was given up too early.
    for (size_t i = 4; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(sizeOf(runs[i].second), 6.0);
        EXPECT_LE(runs[i].second->width, 24.1 + 1e-4);
        parts << runs[i].first;
    }
    // Joined without anything between them the pieces give back the number, so no hyphen was added
    // and no character lost.
    EXPECT_EQ(parts.join(QString()), wraps);
    for (const QString& part : parts)
        EXPECT_TRUE(part.endsWith('-') || part.endsWith('/') || part == parts.last())
            << part.toStdString();
}

// A footer like the sample-control report's: a caption and the printing time that may move
// left by up to 15 mm, and "Página N de M" right-aligned at the margin; one row a page.
TEST(Layout, ThePageNumberNeverOverprintsTheTextsBeforeIt)
{
    ReportDefinition def;
    def.printedAt = QDateTime(QDate(2026, 12, 15), QTime(15, 36, 0));
    // The margins leave 16 mm of height and the footer takes 4.2, so 11.8 mm remain: room for one
    // 10 mm row. The number of rows is therefore the number of pages.
    def.page.paperMm = QSizeF(210, 20);
    def.page.leftMm = def.page.rightMm = 6.35;
    def.page.topMm = def.page.bottomMm = 2;
    def.detail.setHeightMm(10);
    def.detail.addField(QRectF(0, 0, 20, 4), "N", reportFont("Arial", 7));
    const QFont font = reportFont("Arial", 7);
    def.pageFooter.setHeightMm(4.2);
    // roomMm is how far the item may be moved left. Caption and time get the same room so that
    // they can move together.
    def.pageFooter.addLabel(QRectF(144.5, 0.6, 11, 3.2), "Emissão", font)->roomMm = 15;
    def.pageFooter
        .addSystemValue(QRectF(156.4, 0.6, 25, 3.2), SystemValueKind::PrintDateTime, font)
        ->roomMm = 15;
    // 197.3 is the paper width less both side margins, so the box ends at the right margin, and
    // its left part overlaps the printing time. That overlap is harmless while the page text is
    // short.
    def.pageFooter.addSystemValue(QRectF(197.3 - 30, 0.6, 30, 3.2),
                                  SystemValueKind::PageNumberOfCount, font, Qt::AlignRight);
    MemoryPipeline data;
    data.setFields({"N"});
    const int pages = 99999;
    for (int i = 1; i <= pages; ++i)
        data.addRow({i});
    Layouter layouter(def, &data);
    layouter.run();
    const auto doc = layouter.document();
    ASSERT_EQ(doc->pageCount(), pages);
    const TextMetrics metrics(font);
    // Samples each length of page number from one to five digits, next to a total that has five
    // digits throughout.
    for (int number : {1, 9, 10, 100, 1000, 10000, 99999}) {
        SCOPED_TRACE(number);
        const Page& page = *doc->page(number);
        ASSERT_EQ(page.placeholders.size(), 1u);
        const Placeholder& p = page.placeholders.front();
        const QString text = doc->placeholderText(p, number);
        EXPECT_EQ(text, QString("Página %1 de 99999").arg(number));
        // The text is right-aligned in its box, so its real left end is the right edge less the
        // measured width; the box's own left edge says nothing about a collision.
        const double numberLeft = p.box.right() - metrics.widthMm(text);
        double right = 0;
        double emissao = 0;
        for (const TextRun& run : page.texts) {
            const QString t = page.text.mid(run.offset, run.length);
            if (t == "Emissão")
                emissao = run.x;
            if (t == "Emissão" || t.startsWith("15/12/2026"))
                right = std::max(right, double(run.x + run.width));
        }
        // Asks for a visible gap of half a millimetre, so texts that merely touch would fail.
        EXPECT_LT(right + 0.5, numberLeft);
        // Never onto what stands before it (a box ending 15 mm before the caption).
        EXPECT_GE(emissao, 6.35 + 144.5 - 15 - 1e-4);
    }
    // A short count leaves the caption where the layout puts it.
    MemoryPipeline few;
    few.setFields({"N"});
    for (int i = 1; i <= 3; ++i)
        few.addRow({i});
    // Uses the same definition again. Finding the caption at its original 150.85 mm also shows
    // that the shift made for the long report was not written back into the definition.
    Layouter second(def, &few);
    second.run();
    const Page& first = *second.document()->page(1);
    int captions = 0;
    for (const TextRun& run : first.texts) {
        if (first.text.mid(run.offset, run.length) == "Emissão") {
            EXPECT_NEAR(run.x, 6.35 + 144.5, 1e-4);
            ++captions;
        }
    }
    // Without this count the position check above could be passed by never finding the caption.
    EXPECT_EQ(captions, 1);
}

TEST(Layout, WithoutRowsTheFieldsShowTheirValuesAndTheNoDataBandPrints)
{
    SmallReport r;
    const QFont font = reportFont("Arial", 8);
    r.def.pageHeader.addField(QRectF(50, 1, 40, 4), "T", font);
    r.def.noData.setHeightMm(kBand);
    r.def.noData.addLabel(QRectF(0, 0.5, 60, 4), "Nada encontrado.", font);
    // The key is in lower case while the field is named "T", so the lookup has to ignore case.
    r.def.valuesWithoutRows.insert("t", "filtro escolhido");
    const auto doc = r.run();
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(pageTexts(*doc, 1), QStringList({"PH", "filtro escolhido", "Nada encontrado.", "S",
                                               "0,000", "0", "PF", "Página 1 de 1"}));
    // With rows, neither: the row's own value shows.
    SmallReport withRows;
    withRows.def.pageHeader.addField(QRectF(50, 1, 40, 4), "T", font);
    withRows.def.noData.addLabel(QRectF(0, 0.5, 60, 4), "Nada encontrado.", font);
    withRows.def.valuesWithoutRows.insert("T", "filtro escolhido");
    withRows.data.addRow({"A", 1.0, "da linha"});
    // A single row is enough to suppress both the substitute value and the no-data text, even
    // though both are defined for this report as well.
    const QStringList texts = pageTexts(*withRows.run(), 1);
    EXPECT_TRUE(texts.contains("da linha"));
    EXPECT_FALSE(texts.contains("filtro escolhido"));
    EXPECT_FALSE(texts.contains("Nada encontrado."));
}

} // namespace
