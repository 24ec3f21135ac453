// Getting to a lot in a long preview as a supervisor does, with real clicks and keys: the
// outline's lots and pages, the thumbnails, Ctrl+Home/End, Page Down and Page Up from the page
// field and from the page, the hit list at the side panel's default width, and a lot number
// found whole although it is printed over two lines.
#include "reportwindow/preview/U_Preview.h"
#include "tests/engine/SampleReport.h"
#include "tests/preview/PreviewRunner.h"

#include "controls/Beep.h"
#include "controls/NumEdit.h"
#include "engine/Page.h"
#include "engine/Pipeline.h"
#include "engine/Report.h"
#include "engine/Viewer.h"
#include "ui/ErrorHandling.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

using namespace orbex;
using orbex::engine::Report;
using orbex::engine::Viewer;
using orbex::reportwindow::TF_Preview;

namespace {

// Where a lot starts: its page and the top of its header on that page.
struct LotPlace
{
    int page;
    double yMm;
    QString title;
};

// The R210-like sample report: 4,000 samples in lots of 27 make about 75 pages, with lots
// starting high, low and in the middle of pages. The lot number's box is narrowed so that
// every number is printed over two lines.
class PreviewLotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::sample::buildLayout(m_report.definition());
        m_report.definition().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        for (const auto& item : m_report.definition().groups().front()->header().items()) {
            if (item->field == QLatin1String("NUMERO_LOTE")) {
                item->rect.setWidth(11);
                item->wordWrap = true;
            }
        }
        engine::sample::fillRows(m_pipeline, 4000, 27);
        m_report.setPipeline(&m_pipeline);
        ui::setErrorHandler(
            [this](QObject*, const std::exception& e) { m_errors << ui::errorMessage(e); });
        m_savedBeep = controls::setBeepHook([] {});
    }

    void TearDown() override
    {
        ui::setErrorHandler({});
        controls::setBeepHook(m_savedBeep);
        EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
    }

    void runInPreview(const std::function<void(TF_Preview&)>& body)
    {
        TF_Preview window;
        m_window = &window;
        // At 150 % a page is more than two screens tall, as on a supervisor's screen.
        const auto zoomed = [&](TF_Preview& w) {
            auto* zoom = child<QComboBox>("AdrockComboBox1");
            const int item = zoom->findText(QStringLiteral("150%"));
            zoom->setCurrentIndex(item);
            emit zoom->activated(item);
            ASSERT_EQ(viewer()->zoomPercentage(), 150);
            body(w);
        };
        EXPECT_TRUE(test::runInPreview(m_report, window, zoomed, 120000))
            << "the preview never came up with its pages";
        m_window = nullptr;
    }

    template <typename T> T* child(const char* name) const
    {
        T* w = m_window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    Viewer* viewer() const { return child<Viewer>("ppViewer1"); }
    controls::TNumEdit* pageField() const { return child<controls::TNumEdit>("NumEdit1"); }
    QTreeWidget* outline() const { return child<QTreeWidget>("outline"); }
    QTabWidget* sidePanel() const { return child<QTabWidget>("sidePanel"); }
    QScrollBar* vbar() const { return viewer()->scrollArea()->verticalScrollBar(); }
    int viewHeight() const { return viewer()->scrollArea()->viewport()->height(); }
    int margin() const { return viewer()->pageMargin(); }

    // Screen pixels per millimetre of the page: the page's height is the scroll range plus
    // the visible height, less the margins.
    double pxPerMm() const
    {
        const double pageMm = m_report.document()->setup.pageSizeMm().height();
        return (vbar()->maximum() + viewHeight() - 2.0 * margin()) / pageMm;
    }

    // Where page point `yMm` of the shown page is in the view, in pixels from its top.
    double inView(double yMm) const { return margin() - vbar()->value() + yMm * pxPerMm(); }

    std::vector<LotPlace> lots() const
    {
        std::vector<LotPlace> places;
        const auto doc = m_report.document();
        for (int p = 1; p <= doc->pageCount(); ++p) {
            for (const engine::OutlineEntry& e : doc->page(p)->outline)
                places.push_back({p, e.y, e.title});
        }
        return places;
    }

    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }

    void clickTab(const QString& title)
    {
        QTabBar* bar = sidePanel()->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == title)
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        }
        ASSERT_EQ(sidePanel()->tabText(sidePanel()->currentIndex()), title);
    }

    void clickOutlineItem(QTreeWidgetItem* item)
    {
        if (item->parent())
            item->parent()->setExpanded(true);
        outline()->scrollToItem(item);
        const QRect r = outline()->visualItemRect(item);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Somewhere in the middle of page `page`, as if the user had been reading it.
    void readMiddleOf(int page)
    {
        viewer()->gotoPage(page);
        vbar()->setValue(vbar()->maximum() / 2);
        ASSERT_EQ(viewer()->absolutePageNo(), page);
    }

    // Clicks on the page (the page view takes the focus).
    void clickOnPage()
    {
        QWidget* port = viewer()->scrollArea()->viewport();
        QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(port->width() / 2, port->height() / 2));
        ASSERT_TRUE(viewer()->scrollArea()->hasFocus());
    }

    engine::MemoryPipeline m_pipeline;
    Report m_report;
    QStringList m_errors;
    controls::BeepHook m_savedBeep;
    TF_Preview* m_window = nullptr;
};

TEST_F(PreviewLotTest, ClickingALotInTheOutlineShowsItsHeaderAtTheTopOfTheView)
{
    runInPreview([&](TF_Preview&) {
        ASSERT_GE(viewer()->pageCount(), 65);
        const std::vector<LotPlace> all = lots();
        ASSERT_GE(all.size(), 60u);
        // The first lot, one low on a page, one high on a page in the middle, the last one.
        const LotPlace* low = &all[1];
        const LotPlace* high = &all[1];
        for (const LotPlace& l : all) {
            if (l.yMm > low->yMm)
                low = &l;
            if (l.page > 20 && l.page < 50 && l.yMm > 60 && l.yMm < 200)
                high = &l;
        }
        ASSERT_GT(high->page, 20);
        ASSERT_GT(high->yMm, 60) << "a lot that starts in the middle of a page";
        // Where the first lot's header stands in the view; every lot opened away from the
        // foot of the pages stands there too, within a point.
        std::optional<double> topOfFirst;
        const LotPlace* cases[] = {&all.front(), high, low, &all.back()};
        for (const LotPlace* lot : cases) {
            SCOPED_TRACE(lot->title.toStdString());
            readMiddleOf(lot->page == 5 ? 6 : 5);
            QTreeWidgetItem* node = nullptr;
            QTreeWidgetItem* page = outline()->topLevelItem(lot->page - 1);
            ASSERT_NE(page, nullptr);
            for (int i = 0; i < page->childCount() && !node; ++i) {
                if (page->child(i)->text(0) == lot->title)
                    node = page->child(i);
            }
            ASSERT_NE(node, nullptr);
            clickOutlineItem(node);
            EXPECT_EQ(viewer()->absolutePageNo(), lot->page);
            EXPECT_EQ(pageField()->value(), lot->page);
            const double top = inView(lot->yMm);
            if (vbar()->value() < vbar()->maximum()) {
                EXPECT_GE(top, 0) << "the header's top edge is in view";
                EXPECT_LE(top, 8) << "at the top of the view";
                if (!topOfFirst)
                    topOfFirst = top;
                EXPECT_NEAR(top, *topOfFirst, 1.0 / 72 * 25.4 * pxPerMm())
                    << "the header at " << lot->yMm << " mm on page " << lot->page;
            } else {
                // Low on the page: the page scrolls to its foot, the header is in view.
                EXPECT_GE(top, 0);
                EXPECT_LE(top + 9.3 * pxPerMm(), viewHeight());
            }
            EXPECT_EQ(outline()->currentItem(), node) << "the lot chosen stays marked";
        }
    });
}

class PreviewJumps;

struct JumpCase
{
    const char* name;
    std::function<void(PreviewJumps&)> act;
    int page; // 0: the last page
    bool atFoot;
};

class PreviewJumps : public PreviewLotTest, public ::testing::WithParamInterface<JumpCase>
{
public:
    void clickThumbnail(int page)
    {
        clickTab(QStringLiteral("Miniaturas"));
        auto* list = child<QListView>("thumbnails");
        const QModelIndex index = list->model()->index(page - 1, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    void clickOutlinePage(int page) { clickOutlineItem(outline()->topLevelItem(page - 1)); }
    void clickNextPageButton()
    {
        QTest::mouseClick(child<QWidget>("SpeedButton5"), Qt::LeftButton);
    }
    void fromPageField(int k, Qt::KeyboardModifiers mods)
    {
        pageField()->setFocus();
        key(k, mods);
    }
    void fromPage(int k, Qt::KeyboardModifiers mods)
    {
        clickOnPage();
        key(k, mods);
    }
};

TEST_P(PreviewJumps, AJumpShowsTheTopOfThePageOrTheFootForCtrlEnd)
{
    const JumpCase& c = GetParam();
    runInPreview([&](TF_Preview&) {
        readMiddleOf(12);
        ASSERT_GT(vbar()->value(), 0);
        c.act(*this);
        const int page = c.page ? c.page : viewer()->pageCount();
        EXPECT_EQ(viewer()->absolutePageNo(), page);
        EXPECT_EQ(pageField()->value(), page);
        EXPECT_EQ(vbar()->value(), c.atFoot ? vbar()->maximum() : 0);
        EXPECT_EQ(outline()->currentItem(), outline()->topLevelItem(page - 1))
            << "the outline marks the page shown";
    });
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, PreviewJumps,
    ::testing::Values(
        JumpCase{"OutlinePage", [](PreviewJumps& t) { t.clickOutlinePage(30); }, 30, false},
        JumpCase{"OutlineSamePage", [](PreviewJumps& t) { t.clickOutlinePage(12); }, 12, false},
        JumpCase{"Thumbnail", [](PreviewJumps& t) { t.clickThumbnail(40); }, 40, false},
        JumpCase{"CtrlHomeInThePageField",
                 [](PreviewJumps& t) { t.fromPageField(Qt::Key_Home, Qt::ControlModifier); }, 1,
                 false},
        JumpCase{"CtrlEndInThePageField",
                 [](PreviewJumps& t) { t.fromPageField(Qt::Key_End, Qt::ControlModifier); }, 0,
                 true},
        JumpCase{"CtrlHomeOnThePage",
                 [](PreviewJumps& t) { t.fromPage(Qt::Key_Home, Qt::ControlModifier); }, 1, false},
        JumpCase{"CtrlEndOnThePage",
                 [](PreviewJumps& t) { t.fromPage(Qt::Key_End, Qt::ControlModifier); }, 0, true},
        JumpCase{"NextPageButton", [](PreviewJumps& t) { t.clickNextPageButton(); }, 13, false}),
    [](const auto& info) { return std::string(info.param.name); });

class PreviewPageDown : public PreviewLotTest, public ::testing::WithParamInterface<bool>
{ };

// Page Down moves a screen (keeping a line of the screen before) and goes on from the foot of
// a page to the top of the next; Page Up goes back the same way. From the page field and
// from the page after a click on it alike.
TEST_P(PreviewPageDown, MovesAScreenAndCrossesPages)
{
    const bool onPage = GetParam();
    runInPreview([&](TF_Preview&) {
        viewer()->gotoPage(3);
        vbar()->setValue(0);
        if (onPage)
            clickOnPage();
        else
            pageField()->setFocus();
        QWidget* focus = QApplication::focusWidget();
        const int screen = viewHeight();
        ASSERT_GT(vbar()->maximum(), screen) << "the page must be taller than two screens";
        const int most = int(std::ceil(double(vbar()->maximum()) / (0.8 * screen))) + 1;
        int presses = 0;
        while (viewer()->absolutePageNo() == 3 && presses <= most) {
            const int before = vbar()->value();
            key(Qt::Key_PageDown);
            ++presses;
            if (viewer()->absolutePageNo() == 3 && vbar()->value() < vbar()->maximum()) {
                EXPECT_GE(vbar()->value() - before, int(0.8 * screen)) << "press " << presses;
                EXPECT_LT(vbar()->value() - before, screen) << "a line of the screen stays";
            }
        }
        EXPECT_EQ(viewer()->absolutePageNo(), 4) << "after " << presses << " presses";
        EXPECT_EQ(vbar()->value(), 0) << "the top of the next page";
        EXPECT_EQ(pageField()->value(), 4);
        EXPECT_EQ(outline()->currentItem(), outline()->topLevelItem(3));
        key(Qt::Key_PageUp);
        EXPECT_EQ(viewer()->absolutePageNo(), 3);
        EXPECT_EQ(vbar()->value(), vbar()->maximum()) << "the foot of the page before";
        key(Qt::Key_PageUp);
        EXPECT_EQ(vbar()->maximum() - vbar()->value(),
                  std::max(vbar()->singleStep(), screen - vbar()->singleStep()));
        EXPECT_EQ(QApplication::focusWidget(), focus) << "the keys leave the focus where it was";
    });
}

INSTANTIATE_TEST_SUITE_P(Focus, PreviewPageDown, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnThePage" : "PageField"; });

// At the side panel's default width the hit list shows the page apart from the line and the
// hit itself in every line, the line shortened around it.
TEST_F(PreviewLotTest, TheHitListShowsEveryHitAtTheDefaultWidth)
{
    runInPreview([&](TF_Preview&) {
        QSignalSpy finished(viewer(), &Viewer::searchFinished);
        key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bovino"));
        key(Qt::Key_Return);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
        const int hits = viewer()->searchHitCount();
        ASSERT_GE(hits, 60) << "a hit in every lot header";
        auto* list = child<QTreeView>("searchHits");
        ASSERT_TRUE(list->isVisible());
        const int column = list->header()->sectionSize(1);
        int shortened = 0;
        for (int i = 0; i < hits; i += 7) {
            const QString shown = viewer()->searchHitShownText(i);
            const QString line = viewer()->searchHitLine(i);
            EXPECT_TRUE(shown.contains(QStringLiteral("BOVINO"))) << shown.toStdString();
            EXPECT_LE(list->fontMetrics().horizontalAdvance(shown), column);
            EXPECT_EQ(list->model()->index(i, 0).data().toInt(), viewer()->searchHitPage(i));
            EXPECT_FALSE(line.startsWith(QString::number(viewer()->searchHitPage(i))));
            shortened += shown != line ? 1 : 0;
        }
        EXPECT_GT(shortened, 0) << "the lines are longer than the list is wide";
    });
}

// The lot number is printed over two lines of its box; searching the whole number finds it,
// marks it on the page and lists its whole line.
TEST_F(PreviewLotTest, AWholeLotNumberPrintedOverTwoLinesIsFound)
{
    runInPreview([&](TF_Preview&) {
        const std::vector<LotPlace> all = lots();
        ASSERT_GT(all.size(), 40u);
        const LotPlace lot = all[37];
        const engine::Page* page = m_report.document()->page(lot.page);
        for (const engine::TextRun& run : page->texts)
            ASSERT_FALSE(page->text.mid(run.offset, run.length).contains(lot.title))
                << "the fixture prints the number over two lines";
        key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), lot.title);
        key(Qt::Key_Return);
        for (int i = 0; i < 3000 && viewer()->isSearching(); ++i)
            QTest::qWait(10);
        ASSERT_FALSE(viewer()->isSearching());
        ASSERT_EQ(viewer()->searchHitCount(), 1);
        EXPECT_EQ(viewer()->searchHitPage(0), lot.page);
        EXPECT_EQ(viewer()->absolutePageNo(), lot.page);
        EXPECT_TRUE(viewer()->searchHitLine(0).contains(lot.title));
        EXPECT_TRUE(viewer()->searchHitShownText(0).contains(lot.title));
        const std::vector<QRectF> marks = viewer()->hitRectsOnPage();
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_GT(marks[0].height(), 1.5 * 3.2) << "the mark covers both lines";
        EXPECT_LE(marks[0].top(), lot.yMm + 9.3);
        EXPECT_GE(marks[0].top(), lot.yMm);
    });
}

} // namespace
