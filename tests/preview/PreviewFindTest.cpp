// The preview as a supervisor uses it: finding text from anywhere, the hit list, the side
// panel's width, the window's size when it opens, Ctrl+wheel zoom and thumbnails drawn only
// when they come into view. The page field's own keys are covered by PreviewTest.
#include "forms/ToolIcons.h"
#include "reportwindow/preview/U_Preview.h"
#include "tests/preview/PreviewRunner.h"

#include "controls/Beep.h"
#include "controls/NumEdit.h"
#include "engine/Pipeline.h"
#include "engine/Report.h"
#include "engine/Viewer.h"
#include "ui/ErrorHandling.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace orbex;
using orbex::controls::TNumEdit;
using orbex::engine::Report;
using orbex::engine::Viewer;
using orbex::reportwindow::TF_Preview;

namespace {

// One row a line, 20 mm a row, 14 rows a page. The word "alfa" stands on rows 3, 20, 40
// and 69: pages 1, 2, 3 and 5 of the 5 pages of 70 rows.
class PreviewFindTest : public ::testing::Test
{
protected:
    // Errors raised in the window's event handlers are collected instead of shown, since a message
    // box would block the test, and TearDown then fails the test if there were any. The beep is
    // replaced by an empty function and the former one is kept for TearDown.
    void SetUp() override
    {
        fill(70);
        m_report.setPipeline(&m_pipeline);
        m_report.detail().setHeightMm(20);
        m_report.detail().addField(QRectF(0, 0, 30, 8), QStringLiteral("n"),
                                   engine::reportFont(QStringLiteral("Arial"), 10));
        m_report.detail().addField(QRectF(40, 0, 100, 8), QStringLiteral("texto"),
                                   engine::reportFont(QStringLiteral("Arial"), 10));
        ui::setErrorHandler(
            [this](QObject*, const std::exception& e) { m_errors << ui::errorMessage(e); });
        m_savedBeep = controls::setBeepHook([] {});
    }

    // The handler captures this fixture, so it is removed before the fixture goes away. The check
    // comes last, so the hooks are restored whatever it finds.
    void TearDown() override
    {
        ui::setErrorHandler({});
        controls::setBeepHook(m_savedBeep);
        EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
    }

    // Calling it again replaces the rows, which the long fixture relies on. A row's page is (row -
    // 1) / 14 + 1 in whole numbers: row 20 gives 19 / 14 + 1 = 2, and row 69 gives 68 / 14 + 1 =
    // 5.
    void fill(int rows)
    {
        m_pipeline.setFields({QStringLiteral("n"), QStringLiteral("texto")});
        m_pipeline.clear();
        for (int i = 1; i <= rows; ++i) {
            QString text = QStringLiteral("linha comum");
            if (i == 3 || i == 20 || i == 40 || i == 69)
                text = QStringLiteral("aqui está Alfa %1").arg(i);
            // Only reports longer than 70 rows end with this text, so the counts of the short
            // report don't depend on it.
            if (i == rows && rows > 70)
                text = QStringLiteral("fim do relatório");
            m_pipeline.addRow({i, text});
        }
    }

    // Runs Execute; `body` runs inside the modal loop once the pages are all there.
    void runInPreview(const std::function<void(TF_Preview&)>& body)
    {
        TF_Preview window;
        // The helpers below look up widgets through m_window, so they work only while a preview is
        // running. It is cleared afterwards because the window is a local of this function.
        m_window = &window;
        EXPECT_TRUE(test::runInPreview(m_report, window, body, 60000))
            << "the preview never came up with its pages";
        m_window = nullptr;
    }

    // Finds a widget by its object name and type; a wrong name or a wrong type both give null.
    // ASSERT can't be used in a function that returns a value, so the failure is recorded and the
    // null goes back to the caller.
    template <typename T> T* child(const char* name) const
    {
        T* w = m_window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    TNumEdit* pageField() const { return child<TNumEdit>("NumEdit1"); }
    Viewer* viewer() const { return child<Viewer>("ppViewer1"); }
    QLineEdit* searchBox() const { return child<QLineEdit>("searchText"); }
    QTreeView* hitList() const { return child<QTreeView>("searchHits"); }
    QWidget* pageView() const { return child<QWidget>("pageView"); }
    QTabWidget* sidePanel() const { return child<QTabWidget>("sidePanel"); }
    QString status() const { return child<QLabel>("L_Status")->text(); }

    // The key goes to whichever widget has the focus, not to a named one, so the tests also check
    // where the preview has put the focus. Some widget must have it.
    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }

    // Ctrl+F, the word, Enter: as a user searches.
    void search(const QString& word)
    {
        // Ctrl+F selects the text already in the box, so a second search replaces the first word
        // instead of adding to it. The focus stays in the box after Enter, which the Esc tests
        // depend on.
        key(Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(searchBox()->hasFocus());
        QTest::keyClicks(searchBox(), word);
        key(Qt::Key_Return);
    }

    // Reads column 0 of the list, the page number; column 1 holds the text of the line.
    QList<int> hitListPages() const
    {
        QList<int> pages;
        const QAbstractItemModel* model = hitList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            pages << model->index(row, 0).data().toInt();
        return pages;
    }

    // Declared before the report, which is given its address, so it is destroyed after the report.
    engine::MemoryPipeline m_pipeline;
    Report m_report;
    QStringList m_errors;
    controls::BeepHook m_savedBeep;
    TF_Preview* m_window = nullptr;
};

TEST_F(PreviewFindTest, CtrlFFromThePageFieldAndFromTheViewerFocusesTheSearchBox)
{
    for (const char* from : {"NumEdit1", "pageView", "AdrockComboBox1"}) {
        runInPreview([&](TF_Preview& w) {
            // The panel is hidden, another tab is chosen and an old word is put in the box, so the
            // checks below pass only if Ctrl+F itself changes all three. Each starting widget gets
            // a new preview.
            viewer()->setSidePanelVisible(false);
            sidePanel()->setCurrentIndex(0);
            searchBox()->setText(QStringLiteral("antigo"));
            w.findChild<QWidget*>(QLatin1String(from))->setFocus(Qt::MouseFocusReason);
            key(Qt::Key_F, Qt::ControlModifier);
            EXPECT_TRUE(viewer()->isSidePanelVisible()) << from;
            EXPECT_EQ(sidePanel()->currentWidget()->objectName(), QStringLiteral("searchPage"));
            EXPECT_TRUE(searchBox()->hasFocus()) << from;
            // The last word is selected, so typing replaces it.
            EXPECT_EQ(searchBox()->selectedText(), QStringLiteral("antigo")) << from;
            EXPECT_TRUE(w.isVisible());
        });
    }
}

TEST_F(PreviewFindTest, EnterAndF3GoToTheNextHitShiftF3ToThePreviousWrappingAtTheEnds)
{
    runInPreview([&](TF_Preview&) {
        search(QStringLiteral("alfa"));
        EXPECT_EQ(viewer()->searchHitCount(), 4);
        EXPECT_EQ(viewer()->currentSearchHit(), 0);
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        EXPECT_EQ(pageField()->value(), 1);
        EXPECT_EQ(child<QLabel>("searchResult")->text(), QStringLiteral("4 ocorrência(s)."));

        // The steps form a chain: each starts from the hit the one before it left, beginning at
        // hit 0. Hits count from 0 and pages from 1, so hits 0 to 3 stand on pages 1, 2, 3 and 5.
        // Changing or moving one step shifts the expected values of those after it.
        const struct
        {
            const char* focus;
            int key;
            Qt::KeyboardModifiers mods;
            int hit;
            int page;
        } steps[] = {
            {"searchText", Qt::Key_Return, Qt::NoModifier, 1, 2},
            {"searchText", Qt::Key_F3, Qt::NoModifier, 2, 3},
            {"NumEdit1", Qt::Key_F3, Qt::NoModifier, 3, 5},
            {"pageView", Qt::Key_F3, Qt::NoModifier, 0, 1},    // wraps to the first
            {"pageView", Qt::Key_F3, Qt::ShiftModifier, 3, 5}, // and back to the last
            {"NumEdit1", Qt::Key_F3, Qt::ShiftModifier, 2, 3},
            {"AdrockComboBox1", Qt::Key_F3, Qt::ShiftModifier, 1, 2},
            {"pageView", Qt::Key_Return, Qt::NoModifier, 2, 3},
        };
        for (const auto& s : steps) {
            m_window->findChild<QWidget*>(QLatin1String(s.focus))->setFocus(Qt::MouseFocusReason);
            key(s.key, s.mods);
            EXPECT_EQ(viewer()->currentSearchHit(), s.hit) << s.focus << " " << s.key;
            EXPECT_EQ(viewer()->absolutePageNo(), s.page) << s.focus << " " << s.key;
            EXPECT_EQ(pageField()->value(), s.page) << "the page field follows";
            EXPECT_EQ(hitList()->currentIndex().row(), s.hit) << "the list marks the hit";
            // No page holds more than one matching row, so the page on view has exactly one
            // rectangle.
            EXPECT_EQ(viewer()->hitRectsOnPage().size(), 1u);
        }
    });
}

TEST_F(PreviewFindTest, HitListHasAPageAndTheLineOfEachHitAndAClickShowsItHighlighted)
{
    runInPreview([&](TF_Preview&) {
        // Written in capitals while the rows say "Alfa": the search ignores case.
        search(QStringLiteral("ALFA"));
        EXPECT_EQ(hitListPages(), QList<int>({1, 2, 3, 5}));
        const QAbstractItemModel* model = hitList()->model();
        // The line's text joins the fields of the row, here the number and the text, with two
        // spaces between them.
        EXPECT_EQ(model->index(2, 1).data().toString(), QStringLiteral("40  aqui está Alfa 40"));
        EXPECT_EQ(viewer()->searchHitLine(3), QStringLiteral("69  aqui está Alfa 69"));

        viewer()->setBackgroundColor(QColor(128, 128, 128));
        const QRect row = hitList()->visualRect(model->index(2, 1));
        // visualRect is in the coordinates of the list's viewport, so the click is sent to the
        // viewport and not to the list itself.
        QTest::mouseClick(hitList()->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_EQ(viewer()->currentSearchHit(), 2);
        EXPECT_EQ(viewer()->absolutePageNo(), 3);
        EXPECT_EQ(pageField()->value(), 3);
        // The hit is on screen in the current hit's orange.
        QApplication::processEvents();
        // The picture is taken from what the viewport really paints, so a hit that is selected but
        // scrolled out of sight would fail.
        const QImage shot = viewer()->scrollArea()->viewport()->grab().toImage();
        int orange = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                orange += QColor(shot.pixel(x, y)) == QColor(255, 150, 0);
        EXPECT_GT(orange, 20);
    });
}

TEST_F(PreviewFindTest, EscInTheSearchBoxReturnsToThePageFieldAndElsewhereCloses)
{
    runInPreview([&](TF_Preview& w) {
        search(QStringLiteral("alfa"));
        ASSERT_TRUE(searchBox()->hasFocus());
        // The first Esc only moves the focus from the search box to the page field. F3 from there
        // still goes on from hit 0 to hit 1, which shows that the search survived, and the second
        // Esc closes the window.
        key(Qt::Key_Escape);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(pageField()->hasFocus());
        EXPECT_EQ(viewer()->searchHitCount(), 4) << "the hits stay";
        key(Qt::Key_F3);
        EXPECT_EQ(viewer()->currentSearchHit(), 1);
        key(Qt::Key_Escape); // in the page field: closes, as always
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 2000));
    });
}

TEST_F(PreviewFindTest, F3WithoutASearchOpensTheSearchBox)
{
    runInPreview([&](TF_Preview&) {
        // Leaves a tab other than the search page on view, so F3 has to switch to it. With nothing
        // to look for it acts like Ctrl+F and the page doesn't change.
        sidePanel()->setCurrentIndex(0);
        key(Qt::Key_F3);
        EXPECT_TRUE(searchBox()->hasFocus());
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
    });
}

// A report long enough that the search starts while the pages are still being laid out.
class PreviewLongFindTest : public PreviewFindTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first: it connects the pipeline to the report, and it fills 70
        // rows that the next call replaces.
        PreviewFindTest::SetUp();
        fill(3000); // 215 pages; "fim do relatório" only on the last
    }

    // Runs `atFirstPage` as soon as page 1 shows, then lets the preview finish its pages.
    void runFromFirstPage(const std::function<void(TF_Preview&)>& atFirstPage,
                          const std::function<void(TF_Preview&)>& atEnd)
    {
        TF_Preview window;
        m_window = &window;
        bool started = false;
        bool ended = false;
        // Using the window as context ends the connection when the window is destroyed, before the
        // locals captured here by reference go out of use. The started flag lets the first page
        // trigger the callback only once.
        QObject::connect(&m_report, &Report::pagesGenerated, &window, [&](int count) {
            if (count != 1 || started)
                return;
            started = true;
            // Deferred to the event loop, so the callback's keys and clicks don't run inside the
            // report's own signal while it is making pages.
            QTimer::singleShot(0, &window, [&] {
                // The keys go where the user's would: wait for the window to be active.
                (void)QTest::qWaitFor([&] { return window.isActiveWindow(); }, 5000);
                atFirstPage(window);
            });
        });
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            // The end comes only when the pages are complete and no search is running, because a
            // search may still be working after the last page is made.
            if (!started || ended || m_report.isGenerating() || viewer()->isSearching())
                return;
            // Set before the callback, which may wait in a nested event loop; the timer would
            // otherwise fire there and run it a second time.
            ended = true;
            atEnd(window);
            window.close();
        });
        poll.start();
        // A preview that never finishes is closed after two minutes. Execute then returns and the
        // check of ended fails, instead of the test hanging.
        QTimer::singleShot(120000, &window, [&] { window.close(); });
        // Blocks until the window closes, so all the connections and timers above have to be in
        // place before it.
        window.Execute(&m_report);
        EXPECT_TRUE(ended);
        m_window = nullptr;
    }
};

TEST_F(PreviewLongFindTest, AHitOnAPageNotLaidOutYetIsFoundAsThePagesCome)
{
    QStringList searchStatuses;
    bool searchedBeforeLastPage = false;
    runFromFirstPage(
        [&](TF_Preview&) {
        // An ASSERT inside a lambda leaves only the lambda. The second callback still runs, and
        // searchedBeforeLastPage stays false, so the check after the run catches the early exit.
        ASSERT_TRUE(m_report.isGenerating());
        // Status texts are kept only while a search is running, so the ordinary page status
        // doesn't get into the list.
        QObject::connect(viewer(), &Viewer::statusChanged, m_window, [&] {
            if (viewer()->isSearching())
                searchStatuses << status();
        });
        search(QStringLiteral("fim do"));
        // The text stands only on the last page, so a running search with no hits proves that it
        // began before that page existed.
        searchedBeforeLastPage = viewer()->isSearching() && viewer()->searchHitCount() == 0;
        },
        [&](TF_Preview&) {
        const int last = viewer()->pageCount();
        EXPECT_GT(last, 200);
        EXPECT_EQ(viewer()->searchHitCount(), 1);
        EXPECT_EQ(viewer()->currentSearchHit(), 0);
        EXPECT_EQ(viewer()->absolutePageNo(), last);
        EXPECT_EQ(pageField()->value(), last);
        EXPECT_EQ(hitListPages(), QList<int>({last}));
        // After the search the status line must be back to its normal text, with the last page as
        // the current one.
        EXPECT_EQ(status(), QStringLiteral("Página %1 de %1").arg(last));
    });
    EXPECT_TRUE(searchedBeforeLastPage);
    // The status line told how far the search had come (a few times a second).
    ASSERT_GE(searchStatuses.size(), 1);
    for (const QString& text : std::as_const(searchStatuses))
        EXPECT_TRUE(text.startsWith(QStringLiteral("Localizando \"fim do\"… página ")))
            << text.toStdString();
}

TEST_F(PreviewLongFindTest, ASearchCanBeStoppedWhileThePagesAreMade)
{
    for (const char* how : {"searchCancel", "Esc"}) {
        runFromFirstPage(
            [&](TF_Preview&) {
            // No row contains these words, so the search can't end by finding something and is
            // still running when it is stopped.
            search(QStringLiteral("nao existe"));
            ASSERT_TRUE(viewer()->isSearching());
            // The focus is still in the search box here. During a search Esc stops it, and the
            // window must stay open for the pages to go on.
            if (QLatin1String(how) == QLatin1String("Esc"))
                key(Qt::Key_Escape);
            else
                QTest::mouseClick(child<QToolButton>(how), Qt::LeftButton);
            EXPECT_FALSE(viewer()->isSearching()) << how;
            EXPECT_TRUE(m_report.isGenerating()) << "the pages go on being made";
            EXPECT_TRUE(child<QLabel>("searchResult")
                            ->text()
                            .startsWith(QStringLiteral("Busca interrompida")))
                << how;
            EXPECT_FALSE(status().startsWith(QStringLiteral("Localizando"))) << how;
            },
            [&](TF_Preview&) {
            // The second callback runs after the remaining pages are made, so this also shows that
            // the stopped search did not resume with them.
            EXPECT_EQ(viewer()->searchHitCount(), 0);
            EXPECT_GT(viewer()->pageCount(), 200);
        });
    }
}

TEST_F(PreviewLongFindTest, ThumbnailsAreDrawnOnlyWhenTheyComeIntoView)
{
    // Tab 1 holds the thumbnails. It is opened at page 1, so the list grows while it is on view.
    runFromFirstPage([&](TF_Preview&) { sidePanel()->setCurrentIndex(1); },
                     [&](TF_Preview&) {
        auto* list = child<QListView>("thumbnails");
        ASSERT_EQ(list->model()->rowCount(), viewer()->pageCount());
        (void)QTest::qWaitFor([&] { return viewer()->thumbnailsDrawn() > 0; }, 2000);
        // A short extra wait lets the drawing that has begun come to rest before it is counted.
        QTest::qWait(50);
        // The rows that fit, plus two for those partly in view at the top and the bottom. A
        // viewport of 600 pixels with rows of 150 gives 4 + 2 = 6, so at most 12 drawings are
        // allowed at the top.
        const int visible = list->viewport()->height() / list->sizeHintForRow(0) + 2;
        const int drawnAtTop = viewer()->thumbnailsDrawn();
        EXPECT_GT(drawnAtTop, 0);
        // Redrawn when the page count became known, so at most twice the visible ones.
        EXPECT_LE(drawnAtTop, 2 * visible);
        // Jumping straight to the end skips the rows between, so no more than one further
        // screenful may be drawn.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        (void)QTest::qWaitFor([&] { return viewer()->thumbnailsDrawn() > drawnAtTop; }, 2000);
        QTest::qWait(50);
        EXPECT_GT(viewer()->thumbnailsDrawn(), drawnAtTop);
        EXPECT_LE(viewer()->thumbnailsDrawn(), drawnAtTop + visible);
        // A limit that doesn't depend on the size of the window: with 215 pages, 215 / 4 is 53 and
        // fewer than 53 drawings may have been made.
        EXPECT_LT(viewer()->thumbnailsDrawn(), viewer()->pageCount() / 4);
    });
}

TEST_F(PreviewFindTest, WindowFillsTheScreenAndTheSidePanelShowsItsThreeTabs)
{
    runInPreview([&](TF_Preview& w) {
        const QRect available = w.screen()->availableGeometry();
        EXPECT_EQ(w.frameGeometry(), available);
        // Where no window manager maximises it (nor draws a frame), the window is already as
        // large: its normal size is the whole area less the frame.
        const QMargins frame(w.geometry().left() - w.frameGeometry().left(),
                             w.geometry().top() - w.frameGeometry().top(),
                             w.frameGeometry().right() - w.geometry().right(),
                             w.frameGeometry().bottom() - w.geometry().bottom());
        EXPECT_TRUE(w.normalGeometry().contains(available - frame))
            << w.normalGeometry().width() << "x" << w.normalGeometry().height();

        QTabBar* tabs = sidePanel()->tabBar();
        ASSERT_EQ(tabs->count(), 3);
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << i;
        // A tab bar keeps its scroll arrows as child buttons even when it doesn't need them, so
        // they are checked for being hidden and not for being absent.
        for (const QToolButton* arrow : tabs->findChildren<QToolButton*>())
            EXPECT_FALSE(arrow->isVisible()) << "scroll arrows on the tab bar";
        EXPECT_GE(sidePanel()->width(), tabs->sizeHint().width());
    });
}

TEST_F(PreviewFindTest, TheSidePanelKeepsTheWidthTheUserGivesIt)
{
    int chosen = 0;
    runInPreview([&](TF_Preview& w) {
        auto* splitter = qobject_cast<QSplitter*>(sidePanel()->parentWidget());
        ASSERT_NE(splitter, nullptr);
        // Handle 1 lies between the splitter's first and second widgets; handle 0 is never shown.
        QWidget* handle = splitter->handle(1);
        const int before = sidePanel()->width();
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        // Built by hand so that it carries the left button as held down: a splitter handle ignores
        // a move without it.
        QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(90, 0)),
                         handle->mapToGlobal(QPointF(grip + QPoint(90, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(90, 0));
        chosen = sidePanel()->width();
        EXPECT_NEAR(chosen, before + 90, 2);
        // The preview opens filling the screen, so it is brought back to normal size before it is
        // made narrower.
        w.showNormal();
        w.resize(w.width() - 150, w.height());
        QApplication::processEvents();
        EXPECT_EQ(sidePanel()->width(), chosen) << "a narrower window keeps the panel's width";
    });
    // This is a new window on the same report, so the width must have been kept outside the first
    // one. That is why chosen is declared outside both lambdas.
    runInPreview([&](TF_Preview&) {
        EXPECT_EQ(sidePanel()->width(), chosen) << "the next preview opens with it";
    });
}

TEST_F(PreviewFindTest, CtrlWheelZoomsInStepsOfTheZoomListAroundThePointer)
{
    runInPreview([&](TF_Preview&) {
        QComboBox* list = child<QComboBox>("AdrockComboBox1");
        QWidget* port = viewer()->scrollArea()->viewport();
        QScrollBar* v = viewer()->scrollArea()->verticalScrollBar();
        // Sends one wheel event with an angle of delta, where 120 is one notch and a positive
        // value turns away from the user.
        const auto wheel = [&](int delta, Qt::KeyboardModifiers mods, QPoint at) {
            QWheelEvent event(QPointF(at), QPointF(port->mapToGlobal(at)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
            QApplication::sendEvent(port, &event);
        };
        // The page point under the pointer, in millimetres from the page's top.
        const auto mmUnder = [&](QPoint at) {
            // Pixels per millimetre at the present zoom: at 100 % and 96 dots per inch, 96 / 25.4
            // = 3.78. With the bar at 300, the pointer at 100 and a margin of 22, the point is 378
            // / 3.78 = 100 mm down the page.
            const double k = viewer()->calculatedZoom() / 100.0 * port->logicalDpiY() / 25.4;
            return (v->value() + at.y() - viewer()->pageMargin()) / k;
        };
        const QPoint at(port->width() / 2, port->height() / 3);
        // From page width the first notch up goes to the next percentage of the list.
        const std::vector<int> percentages{10, 25, 50, 75, 100, 150};
        const int pageWidthZoom = viewer()->calculatedZoom();
        wheel(120, Qt::ControlModifier, at);
        // upper_bound takes the first entry strictly greater, so 80 leads to 100 and exactly 75
        // also leads to 100. The zoom at page width has to be below 150, or there would be no next
        // entry.
        EXPECT_EQ(viewer()->zoomPercentage(),
                  *std::upper_bound(percentages.begin(), percentages.end(), pageWidthZoom));

        viewer()->setZoomPercentage(50);
        // Another chain, starting from 50. A delta of -240 is two notches, 75 to 50 to 25. Ten
        // notches either way stop at the ends of the list, 10 and 150. The first -60 is half a
        // notch and changes nothing; the second completes it and goes from 150 to 100.
        const struct
        {
            int delta;
            int zoom;
        } steps[] = {{120, 75},   {120, 100}, {-120, 75}, {-240, 25}, {-1200, 10},
                     {1200, 150}, {120, 150}, {-60, 150}, {-60, 100}};
        for (size_t i = 0; i < std::size(steps); ++i) {
            const auto& s = steps[i];
            const double before = mmUnder(at);
            wheel(s.delta, Qt::ControlModifier, at);
            EXPECT_EQ(viewer()->zoomSetting(), Viewer::ZoomSetting::Percentage) << i;
            EXPECT_EQ(viewer()->zoomPercentage(), s.zoom) << i;
            EXPECT_EQ(list->currentText(), QStringLiteral("%1%").arg(s.zoom)) << i;
            // At either end of its range the scroll bar can't move far enough to hold the point,
            // so the position is checked only in between. Half a millimetre allows for rounding to
            // whole pixels.
            if (v->value() > 0 && v->value() < v->maximum()) {
                EXPECT_NEAR(mmUnder(at), before, 0.5) << "the point under the pointer stays " << i;
            }
        }
        // Without Ctrl the wheel scrolls and the zoom stays.
        v->setValue(0);
        wheel(-120, Qt::NoModifier, at);
        EXPECT_GT(v->value(), 0);
        // 100 is the zoom that the last step above left.
        EXPECT_EQ(viewer()->zoomPercentage(), 100);
    });
}

TEST_F(PreviewFindTest, ThePrintButtonShowsAPrinter)
{
    runInPreview([&](TF_Preview& w) {
        const QIcon icon = child<QToolButton>("B_Imprime")->icon();
        // Both icons are drawn at the same size and compared pixel by pixel, so the test judges
        // the picture shown and not the name of the icon.
        const QImage shown = icon.pixmap(32).toImage();
        // Taken from the window's own style, so it is the save picture this window would really
        // show.
        const QImage diskette =
            w.style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(32).toImage();
        EXPECT_NE(shown, diskette);
        // The printer of the module's own picture set, the same on every window.
        EXPECT_EQ(shown, forms::toolIcon(forms::ToolPicture::Print).pixmap(32).toImage());
    });
}

} // namespace
