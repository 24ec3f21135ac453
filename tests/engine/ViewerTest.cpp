/*
 * Runs a real viewer on a real report and checks what the user would see: page position, status
 * text, scroll bars, pixels, outline, thumbnails and search hits. The fixture prepares the report
 * without generating it, so a test can connect to signals first and then call printToDevices. That
 * call returns once generation has ended or been stopped, which is why results are checked right
 * after it. Tests that act in the middle of a run do so from the pagesGenerated signal, which
 * carries the number of pages made so far.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "engine/Report.h"
#include "engine/Viewer.h"
#include "tests/engine/QtPrinters.h"
#include "tests/engine/SampleReport.h"
#include "tests/support/TempDir.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex::engine;

namespace {

class ViewerTest : public ::testing::Test
{
protected:
    // Leaves the report ready but without pages. Tests add their signal handlers before
    // generating, since a handler connected later would miss the run.
    void SetUp() override
    {
        sample::buildLayout(report.definition());
        report.definition().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        // The outline and search tests expect exactly these 5 lots, 150 / 30.
        sample::fillRows(data, 150, 30); // 5 lots
        report.setPipeline(&data);
        // The zoom and painting tests work from the viewport's pixels, so the window gets a
        // definite size and is shown before it receives the report.
        viewer.resize(900, 700);
        viewer.show();
        viewer.setReport(&report);
    }

    // Members are destroyed in reverse order, so the viewer goes while the report it shows still
    // exists.
    Report report;
    MemoryPipeline data;
    Viewer viewer;
};

TEST_F(ViewerTest, FillsWhileGeneratingAndReportsProgressThenThePosition)
{
    QStringList statuses;
    QObject::connect(&viewer, &Viewer::statusChanged, [&] { statuses << viewer.status(); });
    QSignalSpy pageSpy(&viewer, &Viewer::pageChanged);
    // Stays -1 if the second page is never announced, which the check for 1 would then catch.
    int pageWhenSecondMade = -1;
    QObject::connect(&report, &Report::pagesGenerated, [&](int count) {
        if (count == 2)
            pageWhenSecondMade = viewer.absolutePageNo();
    });
    report.printToDevices();
    EXPECT_EQ(pageWhenSecondMade, 1); // page 1 was on show before the rest existed
    ASSERT_GE(viewer.pageCount(), 4);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    // At least one status for page 1, one for page 2 and the final position.
    ASSERT_GE(statuses.size(), 3);
    EXPECT_EQ(statuses.first(), "Gerando página 1…");
    EXPECT_TRUE(statuses.contains("Gerando página 2…"));
    EXPECT_EQ(viewer.status(), QString("Página 1 de %1").arg(viewer.pageCount()));
    EXPECT_GE(pageSpy.count(), 1);
}

TEST_F(ViewerTest, NavigationAndGoToPage)
{
    report.printToDevices();
    const int n = viewer.pageCount();
    // Created after the generation, so it counts only the signals caused by the steps below.
    QSignalSpy spy(&viewer, &Viewer::pageChanged);
    // The steps form one walk: each starts on the page the one before left, so their order
    // matters. Requests outside the range end on the nearest page, 999 on n and 0 on 1.
    const struct
    {
        const char* step;
        std::function<void()> action;
        int expected;
    } steps[] = {
        {"next", [&] { viewer.nextPage(); }, 2},
        {"next", [&] { viewer.nextPage(); }, 3},
        {"prior", [&] { viewer.priorPage(); }, 2},
        {"last", [&] { viewer.lastPage(); }, n},
        {"next past the end stays", [&] { viewer.nextPage(); }, n},
        {"first", [&] { viewer.firstPage(); }, 1},
        {"prior before the start stays", [&] { viewer.priorPage(); }, 1},
        {"go to 3", [&] { viewer.gotoPage(3); }, 3},
        {"go to a page past the end", [&] { viewer.gotoPage(999); }, n},
        {"go to 0", [&] { viewer.gotoPage(0); }, 1},
    };
    // Goes up by one for each step, including those that stay on the same page: a pageChanged is
    // expected even when the number does not change.
    int emitted = 0;
    for (const auto& s : steps) {
        s.action();
        EXPECT_EQ(viewer.absolutePageNo(), s.expected) << s.step;
        EXPECT_EQ(viewer.status(), QString("Página %1 de %2").arg(s.expected).arg(n)) << s.step;
        EXPECT_EQ(spy.count(), ++emitted) << s.step; // the page field can follow every request
    }
}

TEST_F(ViewerTest, ZoomSettingsAndScrollBars)
{
    report.printToDevices();
    QAbstractScrollArea* area = viewer.scrollArea();
    ASSERT_TRUE(area);
    const int vw = area->viewport()->width();
    const int vh = area->viewport()->height();
    // Height to width of an A4 page, used to work out the page's pixel height from its width.
    const double pageRatio = 297.0 / 210.0;

    EXPECT_EQ(viewer.zoomSetting(), Viewer::ZoomSetting::PageWidth);
    // Page width: the page plus its two 30 px margins fill the width; no horizontal scroll.
    const int pageWidthPx = vw - 60;
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    // The scroll range is what does not fit: page height plus both margins, less the viewport
    // height. For a viewport 700 px wide the page is 640 px wide and about 905 px high, so the
    // content is about 965 px. The 2 px allow for rounding.
    EXPECT_NEAR(area->verticalScrollBar()->maximum(), pageWidthPx * pageRatio + 60 - vh, 2);
    EXPECT_GT(area->verticalScrollBar()->singleStep(), 0);

    // The page now has to fit both ways, so neither bar has any range left.
    viewer.setZoomSetting(Viewer::ZoomSetting::WholePage);
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);

    viewer.setZoomPercentage(150);
    EXPECT_EQ(viewer.zoomSetting(), Viewer::ZoomSetting::Percentage);
    EXPECT_EQ(viewer.zoomPercentage(), 150);
    EXPECT_EQ(viewer.calculatedZoom(), 150);
    // Millimetres to inches, to pixels at the screen's resolution, then the zoom. At 96 dpi this
    // gives 210 / 25.4 * 96 * 1.5, about 1190.6 px.
    const double px = 210.0 / 25.4 * area->logicalDpiX() * 1.5;
    EXPECT_NEAR(area->horizontalScrollBar()->maximum(), px + 60 - vw, 2);

    // The zoom stays at 150 %, so only the margins in the range change, from 2 * 30 to 2 * 10 px.
    viewer.setPageMargin(10);
    EXPECT_NEAR(area->horizontalScrollBar()->maximum(), px + 20 - vw, 2);
    viewer.setZoomPercentage(10000);
    EXPECT_EQ(viewer.zoomPercentage(), 800); // clamped
}

TEST_F(ViewerTest, PaintsThePageOnTheBackground)
{
    viewer.setBackgroundColor(QColor(128, 128, 128));
    viewer.setPageColor(Qt::white);
    report.printToDevices();
    // The panel takes width from the page area; the events are processed afterwards so the new
    // arrangement is in place before the picture is taken.
    viewer.setSidePanelVisible(false);
    QApplication::processEvents();
    const QImage shot = viewer.scrollArea()->viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(128, 128, 128)); // inside the 30 px margin
    EXPECT_EQ(QColor(shot.pixel(40, 40)), QColor(Qt::white));   // the page's own margin
    int dark = 0;                                               // some ink on the page
    // Looks at every second pixel both ways, about a quarter of them, and adds 1 for each dark
    // one. The limit only has to tell a printed page from a blank one.
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 200);
}

TEST_F(ViewerTest, OutlineHasAPageNodeWithItsLots)
{
    report.printToDevices();
    auto* tree = viewer.findChild<QTreeWidget*>("outline");
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->topLevelItemCount(), viewer.pageCount());
    QStringList lots;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* page = tree->topLevelItem(i);
        EXPECT_EQ(page->text(0), QString("Página %1").arg(i + 1));
        // Written as page:lot, so one list shows both which lots appear and the page each is filed
        // under.
        for (int c = 0; c < page->childCount(); ++c)
            lots << QString("%1:%2").arg(i + 1).arg(page->child(c)->text(0));
    }
    // Five entries in all: a lot that runs over several pages is listed once.
    EXPECT_EQ(lots.size(), 5);
    EXPECT_TRUE(lots.first().startsWith("1:L001000-24"));
    // Clicking a lot's node shows its page.
    QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 1);
    // Sends the tree's own signal in place of a mouse click. The node is the top-level one of the
    // last page, hence the page expected below.
    emit tree->itemClicked(last, 0);
    EXPECT_EQ(viewer.absolutePageNo(), viewer.pageCount());
}

// The outline grows page by page during a run, so a second run must start it afresh; nodes left
// from the first would double the count.
TEST_F(ViewerTest, ASecondRunBuildsTheOutlineAgainFromItsFirstPage)
{
    report.printToDevices();
    const int pages = viewer.pageCount();
    report.printToDevices();
    auto* tree = viewer.findChild<QTreeWidget*>("outline");
    ASSERT_TRUE(tree);
    ASSERT_EQ(viewer.pageCount(), pages);
    ASSERT_EQ(tree->topLevelItemCount(), pages);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Página 1");
    EXPECT_EQ(tree->topLevelItem(pages - 1)->text(0), QString("Página %1").arg(pages));
}

TEST_F(ViewerTest, ThumbnailsOnePerPage)
{
    report.printToDevices();
    auto* list = viewer.findChild<QListView*>("thumbnails");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->model()->rowCount(), viewer.pageCount());
    // Row 1 is page 2. Asking for the decoration must give a real picture, not just an entry in
    // the list.
    const QVariant icon = list->model()->data(list->model()->index(1, 0), Qt::DecorationRole);
    EXPECT_FALSE(icon.value<QPixmap>().isNull());
    // Rows count from 0 and pages from 1, so row 2 shows page 3.
    emit list->clicked(list->model()->index(2, 0));
    EXPECT_EQ(viewer.absolutePageNo(), 3);
    viewer.setSidePanelVisible(false);
    EXPECT_FALSE(viewer.isSidePanelVisible());
}

TEST_F(ViewerTest, SearchFindsEveryPageAndHighlightsTheHits)
{
    report.printToDevices();
    EXPECT_EQ(viewer.findText("peso total lote"), 5); // case ignored, one per lot
    // Hits are numbered from 0, and the first one is current as soon as the search ends.
    EXPECT_EQ(viewer.currentSearchHit(), 0);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    const std::vector<QRectF> rects = viewer.hitRectsOnPage();
    ASSERT_FALSE(rects.empty());
    // "Peso Total Lote:" sits at 117.5 mm from the left margin of 6.35 mm.
    EXPECT_NEAR(rects.front().left(), 123.85, 0.01);
    EXPECT_GT(rects.front().width(), 3.0);
    int pageOfLast = 0;
    // Four steps lead from hit 0 to hit 4. The page is followed along the way to show that the
    // viewer turns to the page of the hit.
    for (int i = 1; i < 5; ++i) {
        viewer.findNext();
        pageOfLast = viewer.absolutePageNo();
    }
    EXPECT_EQ(viewer.currentSearchHit(), 4);
    EXPECT_GT(pageOfLast, 1);
    viewer.findNext(); // wraps round
    EXPECT_EQ(viewer.currentSearchHit(), 0);
    viewer.findPrevious();
    EXPECT_EQ(viewer.currentSearchHit(), 4);
    // A search without result must also drop the marks of the search before.
    EXPECT_EQ(viewer.findText("não existe no relatório"), 0);
    EXPECT_TRUE(viewer.hitRectsOnPage().empty());

    // The side panel's search field does the same.
    auto* edit = viewer.findChild<QLineEdit*>("searchText");
    ASSERT_TRUE(edit);
    edit->setText("dravelle");
    QTest::keyClick(edit, Qt::Key_Return);
    // The word stands only in the page footer, so hits and pages agree in number and the second
    // hit is on page 2.
    EXPECT_EQ(viewer.searchHitCount(), viewer.pageCount()); // once in every footer
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    QTest::keyClick(edit, Qt::Key_Return); // the same text again: the next hit
    EXPECT_EQ(viewer.absolutePageNo(), 2);
}

TEST_F(ViewerTest, ANewSearchMarksItsOwnHitsOnThePageShown)
{
    report.printToDevices();
    ASSERT_EQ(viewer.findText("peso total lote"), 5);
    // Kept as a copy from the first search, to compare with the marks of the second.
    const std::vector<QRectF> whole = viewer.hitRectsOnPage();
    // The start of the same words: as many hits in the same places, each marked narrower.
    ASSERT_EQ(viewer.findText("peso total"), 5);
    const std::vector<QRectF> start = viewer.hitRectsOnPage();
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(start.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_DOUBLE_EQ(start[i].left(), whole[i].left()) << i;
        EXPECT_LT(start[i].width(), whole[i].width()) << i;
    }
}

// 3000 rows replace the fixture's 150, so plenty of pages remain to be made when the viewer is
// hidden.
TEST_F(ViewerTest, HidingTheViewerStopsTheGenerationAtOnce)
{
    sample::fillRows(data, 3000, 40);
    QObject::connect(&report, &Report::pagesGenerated, &viewer, [&](int count) {
        if (count == 1)
            viewer.hide(); // the preview window closes
    });
    report.printToDevices();
    EXPECT_FALSE(report.isGenerating());
    // Exactly 1: the stop takes effect before a second page is finished.
    EXPECT_EQ(report.pageCount(), 1);
    EXPECT_TRUE(report.document()->cancelled);
}

TEST_F(ViewerTest, DestroyingTheReportDetachesTheViewer)
{
    // On the heap because the report has to die before the viewer, the reverse of the fixture's
    // order.
    auto* other = new Report;
    sample::buildLayout(other->definition());
    MemoryPipeline rows;
    sample::fillRows(rows, 10, 5);
    other->setPipeline(&rows);
    viewer.setReport(other);
    other->printToDevices();
    EXPECT_GE(viewer.pageCount(), 1);
    delete other;
    EXPECT_EQ(viewer.report(), nullptr);
    viewer.nextPage(); // nothing to show, nothing breaks
    viewer.print();
}

TEST_F(ViewerTest, AReportDeletedWhileItsPagesAreMadeForAFileWritesNothing)
{
    orbex::test::TempDir dir;
    const QString pdf = dir.path(QStringLiteral("r.pdf"));
    auto* other = new Report;
    sample::buildLayout(other->definition());
    MemoryPipeline rows;
    sample::fillRows(rows, 3000, 40);
    other->setPipeline(&rows);
    other->setDeviceType(Report::Device::PdfFile);
    other->setTextFileName(pdf);
    viewer.setReport(other);
    // The window that owns the report closes while the pages are being made: the report goes
    // during the event processing between two pages.
    QObject::connect(other, &Report::pagesGenerated, &viewer, [&](int count) {
        // Not deleted here directly, because the report is still sending this signal. The zero
        // timer runs at the next event processing, while printToDevices is still under way; after
        // that call the pointer must not be used.
        if (count == 1)
            QTimer::singleShot(0, &viewer, [&] { delete other; });
    });
    other->printToDevices();
    EXPECT_EQ(viewer.report(), nullptr);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ViewerTest, PrintAskedWhileGeneratingWaitsForTheLastPage)
{
    orbex::ui::ScriptedUiServices ui;
    orbex::ui::ScopedServices scoped(ui);
    // The print dialog is answered with a refusal, so the test needs no printer.
    ui.answerPrint(false);
    QObject::connect(&report, &Report::pagesGenerated, &viewer, [&](int count) {
        if (count == 1)
            viewer.print();
    });
    report.printToDevices();
    ASSERT_EQ(ui.shown().size(), 1u);
    // The request came at page 1, yet the single dialog offers the final page count, so it was
    // opened after the last page.
    EXPECT_EQ(ui.shown()[0].print.maxPage, viewer.pageCount());
}

} // namespace
