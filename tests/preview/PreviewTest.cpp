/*
 * Drives the preview window over a five-page report and checks its zoom, scrolling, page
 * navigation, focus, printing and closing. Tests normally hand a body to the fixture's
 * runInPreview, which runs it inside the modal loop while m_window points at the window, so the
 * child lookups work only during that time. Input goes in as key presses and clicks, and the
 * outcome is read back from the viewer, the scroll bars and the page field. The last three tests
 * call Execute or runPreview themselves, because they act before the pages are complete or look at
 * the window's end. Errors collect in m_errors through the handler set in SetUp.
 */
#include "reportwindow/preview/U_Preview.h"
#include "tests/preview/PreviewRunner.h"

#include "controls/Beep.h"
#include "controls/NumEdit.h"
#include "engine/Pipeline.h"
#include "engine/Report.h"
#include "engine/Viewer.h"
#include "ui/ErrorHandling.h"
#include "ui/ScriptedUiServices.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace orbex;
using orbex::controls::TNumEdit;
using orbex::engine::Report;
using orbex::engine::Viewer;
using orbex::reportwindow::TF_Preview;

namespace {

// A report of one number per row, 20 mm a row: 70 rows make 5 pages.
class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The only field the pipeline has is "n"; the generation error test relies on that by
        // asking for another name.
        m_pipeline.setFields({QStringLiteral("n")});
        // The row count and the 20 mm height below fix the page count. Tests that expect 5 as the
        // last page, and the rows of the key table, must change with them.
        for (int i = 1; i <= 70; ++i)
            m_pipeline.addRow({i});
        m_report.setPipeline(&m_pipeline);
        m_report.detail().setHeightMm(20);
        m_report.detail().addField(QRectF(0, 0, 60, 8), QStringLiteral("n"),
                                   engine::reportFont(QStringLiteral("Arial"), 10));
        // The handler captures this fixture, so it has to be removed in TearDown before the
        // fixture is destroyed.
        ui::setErrorHandler(
            [this](QObject*, const std::exception& e) { m_errors << ui::errorMessage(e); });
        // Installs a silent hook and keeps the one that was there, so that TearDown can put it
        // back for later tests.
        m_savedBeep = controls::setBeepHook([] {});
    }

    void TearDown() override
    {
        ui::setErrorHandler({});
        controls::setBeepHook(m_savedBeep);
    }

    // Runs Execute; `body` runs inside the modal loop once the pages are all there.
    void runInPreview(const std::function<void(TF_Preview&)>& body)
    {
        TF_Preview window;
        // Set before the body runs, because every child lookup goes through this pointer.
        m_window = &window;
        // A non-fatal check on purpose: the lines below must still run, or m_window would be left
        // pointing at a destroyed window.
        EXPECT_TRUE(test::runInPreview(m_report, window, body, 20000))
            << "the preview never came up with its pages";
        // Checked while the window object is still alive, so the viewer has to be let go when the
        // run ends and not merely by the window's destructor.
        EXPECT_EQ(m_report.screenCount(), 0) << "the report still holds the viewer";
        m_window = nullptr;
    }

    template <typename T> T* child(const char* name) const
    {
        // A missing child is recorded with its name but still returned as null, since a fatal
        // assertion cannot be used in a function that returns a value. Callers use the pointer
        // without checking it.
        T* w = m_window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    TNumEdit* pageField() const { return child<TNumEdit>("NumEdit1"); }
    Viewer* viewer() const { return child<Viewer>("ppViewer1"); }
    QScrollBar* vbar() const { return viewer()->scrollArea()->verticalScrollBar(); }
    QScrollBar* hbar() const { return viewer()->scrollArea()->horizontalScrollBar(); }
    QComboBox* zoomList() const { return child<QComboBox>("AdrockComboBox1"); }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The key goes straight to the page field whichever widget has the focus, so a test about
        // focus must check hasFocus itself.
        QTest::keyClick(pageField(), Qt::Key(k), mods);
    }

    void chooseZoom(const QString& item)
    {
        QComboBox* list = zoomList();
        const int index = list->findText(item);
        // A fatal failure here leaves only this helper; the test body goes on with the old zoom.
        ASSERT_GE(index, 0) << item.toStdString();
        // The list takes the focus first, as it would under a user's hand, so that a test can see
        // it return to the page field.
        list->setFocus();
        list->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit list->activated(index);
    }

    // Declared before the report, which is given a pointer to it, so that it is destroyed after
    // the report.
    engine::MemoryPipeline m_pipeline;
    Report m_report;
    QStringList m_errors;
    controls::BeepHook m_savedBeep;
    TF_Preview* m_window = nullptr;
};

TEST_F(PreviewTest, OpensMaximisedAtPageWidthOnPageOne)
{
    // Attached before the window opens, because the generation to be counted starts while it is
    // opening.
    QSignalSpy generations(&m_report, &Report::generationStarted);
    runInPreview([&](TF_Preview& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Visualização"));
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(zoomList()->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(viewer()->zoomSetting(), Viewer::ZoomSetting::PageWidth);
        EXPECT_EQ(viewer()->pageMargin(), 30);
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        EXPECT_EQ(viewer()->pageCount(), 5);
        EXPECT_EQ(pageField()->text(), QStringLiteral("1"));
        EXPECT_TRUE(pageField()->hasFocus());
        EXPECT_EQ(child<QLabel>("L_Status")->text(), viewer()->status());
        EXPECT_EQ(viewer()->status(), QStringLiteral("Página 1 de 5"));
        // One generation in all: setting the zoom, page and focus on opening must not make the
        // pages again.
        EXPECT_EQ(generations.count(), 1);
    });
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

TEST_F(PreviewTest, FormHasTheNamedControlsInOrder)
{
    runInPreview([&](TF_Preview&) {
        QStringList items;
        for (int i = 0; i < zoomList()->count(); ++i)
            items << zoomList()->itemText(i);
        // The order is checked as well as the words. chooseZoom finds its items by these same
        // texts, so a changed caption has to be changed in the zoom tests too.
        EXPECT_EQ(items, QStringList({"Largura da Página", "Página Inteira", "Tamanho Normal",
                                      "10%", "25%", "50%", "75%", "100%", "150%"}));
        EXPECT_FALSE(zoomList()->isEditable());
        const TNumEdit* field = pageField();
        EXPECT_EQ(field->decimals(), 0);
        EXPECT_TRUE(field->showSeparator());
        // The mask drops the vertical flags, so only the horizontal alignment is compared.
        EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_TRUE(field->font().bold());
        EXPECT_EQ(field->font().pointSize(), 10);
        EXPECT_EQ(field->toolTip(), QStringLiteral("Ir para a página ..."));
        const struct
        {
            const char* name;
            const char* hint;
        } buttons[] = {{"B_Sair", "Fechar a janela"},       {"B_Imprime", "Imprimir o relatório"},
                       {"SpeedButton3", "Primeira página"}, {"SpeedButton4", "Página anterior"},
                       {"SpeedButton5", "Próxima página"},  {"SpeedButton6", "Última página"}};
        // The hints hold accented letters as UTF-8 bytes, hence fromUtf8 for the comparison.
        for (const auto& b : buttons)
            EXPECT_EQ(child<QToolButton>(b.name)->toolTip(), QString::fromUtf8(b.hint)) << b.name;
        const struct
        {
            const char* name;
            const char* caption;
            QKeySequence shortcut;
        } actions[] = {{"Imprime1", "Imprime", QKeySequence(Qt::CTRL | Qt::Key_P)},
                       {"Irparapgina1", "Ir para página ...", QKeySequence(Qt::CTRL | Qt::Key_G)},
                       {"Zoom1", "Zoom", QKeySequence(Qt::CTRL | Qt::Key_Z)},
                       {"Sair1", "Sair", QKeySequence(Qt::Key_Escape)}};
        for (const auto& a : actions) {
            // Actions are found by object name like widgets, as they are QObject children of the
            // window.
            const QAction* action = child<QAction>(a.name);
            EXPECT_EQ(action->text(), QString::fromUtf8(a.caption));
            EXPECT_EQ(action->shortcut(), a.shortcut) << a.name;
        }
        EXPECT_EQ(child<QLabel>("L_Status")->font().bold(), true);
    });
}

TEST_F(PreviewTest, LeavingAndReenteringThePageFieldDoesNotRegenerate)
{
    // The count covers the opening too, so the 1 expected at the end means that none of the focus
    // changes in between started a generation.
    QSignalSpy generations(&m_report, &Report::generationStarted);
    runInPreview([&](TF_Preview&) {
        key(Qt::Key_Z, Qt::ControlModifier); // Zoom1: focus to the zoom list
        EXPECT_TRUE(zoomList()->hasFocus());
        // Sent to the zoom list, which has the focus now, to show that the shortcut works from
        // outside the page field.
        QTest::keyClick(zoomList(), Qt::Key_G, Qt::ControlModifier); // Irparapgina1
        EXPECT_TRUE(pageField()->hasFocus());
        // The mouse reason makes these two moves look like clicks, a second way of leaving and
        // entering besides the shortcuts.
        viewer()->scrollArea()->setFocus(Qt::MouseFocusReason);
        pageField()->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(pageField()->hasFocus());
        EXPECT_EQ(generations.count(), 1);
    });
}

TEST_F(PreviewTest, TypedPageAndEnterGoesThereAndKeepsTheFocus)
{
    runInPreview([&](TF_Preview&) {
        // The typed 3 has to replace the 1 shown on opening. If it were added to it, 13 or 31
        // would end on page 5, the nearest one, and the checks would fail.
        QTest::keyClicks(pageField(), QStringLiteral("3"));
        key(Qt::Key_Return);
        EXPECT_EQ(viewer()->absolutePageNo(), 3);
        EXPECT_TRUE(pageField()->hasFocus());
        EXPECT_EQ(pageField()->text(), QStringLiteral("3"));
        EXPECT_EQ(child<QLabel>("L_Status")->text(), QStringLiteral("Página 3 de 5"));
        // A page that does not exist is the viewer's business: it shows the nearest one.
        pageField()->selectAll();
        QTest::keyClicks(pageField(), QStringLiteral("99"));
        // Key_Enter with the keypad modifier is the Enter of the number pad; the main key, used
        // above, is Key_Return. Both must work.
        key(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(viewer()->absolutePageNo(), 5);
        // The field is corrected as well: it shows the page reached, not the 99 typed.
        EXPECT_EQ(pageField()->text(), QStringLiteral("5"));
    });
}

TEST_F(PreviewTest, LeavingThePageFieldGoesToTheTypedPage)
{
    runInPreview([&](TF_Preview&) {
        // No Enter follows; the Tab alone has to carry out the jump.
        QTest::keyClicks(pageField(), QStringLiteral("4"));
        key(Qt::Key_Tab);
        EXPECT_FALSE(pageField()->hasFocus());
        EXPECT_EQ(viewer()->absolutePageNo(), 4);
    });
}

struct KeyRow
{
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    int startPage;
    // Where the vertical scroll bar stands before the key: true for its maximum, false for 0.
    bool startAtBottom;
    int page;     // expected page afterwards
    int position; // 0 top, 1 bottom
};

// Takes the parameter interface alone instead of TestWithParam, which would bring in a second
// ::testing::Test base beside the one from PreviewTest.
class PreviewKeyTest : public PreviewTest, public ::testing::WithParamInterface<KeyRow>
{ };

TEST_P(PreviewKeyTest, PageFieldKeysNavigateAndScroll)
{
    const KeyRow r = GetParam();
    runInPreview([&](TF_Preview&) {
        // With a page that fits the view the maximum would be 0, top and bottom would be the same
        // value, and the position checks would prove nothing.
        ASSERT_GT(vbar()->maximum(), 0) << "the page must be taller than the view";
        viewer()->gotoPage(r.startPage);
        // Set after gotoPage, so the starting position holds whatever the page change does to the
        // scroll bar.
        vbar()->setValue(r.startAtBottom ? vbar()->maximum() : 0);
        key(r.key, r.mods);
        EXPECT_EQ(viewer()->absolutePageNo(), r.page);
        // The field has to follow the viewer also when the page changed by a key and not by
        // typing.
        EXPECT_EQ(pageField()->value(), r.page);
        // The maximum is read again after the key, as the bar now belongs to the page reached. For
        // PageUpAtTopShowsBottomOfPrevious, page 3 at the top becomes page 2 with the bar at its
        // maximum.
        EXPECT_EQ(vbar()->value(), r.position ? vbar()->maximum() : 0);
        EXPECT_TRUE(pageField()->hasFocus());
    });
}

// Plain Ctrl with Home or End changes the page, while adding Shift leaves the page alone and only
// scrolls. The last two rows are the ends of the report: with no page to go to, the view jumps to
// the other end of the same page. The names become part of the test names, so they must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, PreviewKeyTest,
    ::testing::Values(
        KeyRow{"CtrlEndFootOfTheLastPage", Qt::Key_End, Qt::ControlModifier, 2, false, 5, 1},
        KeyRow{"CtrlHomeTopOfTheFirstPage", Qt::Key_Home, Qt::ControlModifier, 4, true, 1, 0},
        KeyRow{"CtrlHomeOnTheFirstPageShowsItsTop", Qt::Key_Home, Qt::ControlModifier, 1, true, 1,
               0},
        KeyRow{"EndScrollsToBottom", Qt::Key_End, Qt::NoModifier, 3, false, 3, 1},
        KeyRow{"HomeScrollsToTop", Qt::Key_Home, Qt::NoModifier, 3, true, 3, 0},
        KeyRow{"ShiftCtrlEndOnlyScrolls", Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier, 3,
               false, 3, 1},
        KeyRow{"ShiftCtrlHomeOnlyScrolls", Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier, 3,
               true, 3, 0},
        KeyRow{"PageDownAtBottomShowsTopOfNext", Qt::Key_PageDown, Qt::NoModifier, 2, true, 3, 0},
        KeyRow{"PageUpAtTopShowsBottomOfPrevious", Qt::Key_PageUp, Qt::NoModifier, 3, false, 2, 1},
        KeyRow{"PageDownAtBottomOfLastPageJumpsToItsTop", Qt::Key_PageDown, Qt::NoModifier, 5, true,
               5, 0},
        KeyRow{"PageUpAtTopOfFirstPageJumpsToItsBottom", Qt::Key_PageUp, Qt::NoModifier, 1, false,
               1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Arrows move a line step; Page Down and Page Up a screen less one line step.
TEST_F(PreviewTest, PageKeysScrollByScreensAndArrowsByLineSteps)
{
    runInPreview([&](TF_Preview&) {
        // Enlarged so that the page overflows the view in both directions.
        chooseZoom(QStringLiteral("150%"));
        ASSERT_GT(hbar()->maximum(), 0);
        QScrollBar* v = vbar();
        const int step = v->singleStep();
        // The distance of a page key, one line step short of the view. A view 600 high with a step
        // of 20 gives 580, and the values below then run 20, 40, 620, 600, 20, 0.
        const int screen = viewer()->scrollArea()->viewport()->height() - step;
        // Keeps the two distances well apart, so that a page key acting like an arrow could not
        // pass.
        ASSERT_GT(screen, 10 * step);
        // The furthest value reached is 2 * step + screen; a lower maximum would cut it off and
        // upset the sums.
        ASSERT_GT(v->maximum(), 2 * step + screen);
        v->setValue(step);
        key(Qt::Key_Down);
        EXPECT_EQ(v->value(), 2 * step);
        key(Qt::Key_PageDown);
        EXPECT_EQ(v->value(), 2 * step + screen);
        key(Qt::Key_Up);
        EXPECT_EQ(v->value(), step + screen);
        key(Qt::Key_PageUp);
        EXPECT_EQ(v->value(), step);
        key(Qt::Key_PageUp); // not at the top yet: only scrolls
        // Stopping at 0 is what tells scrolling from a page change here: on page 1 a Page Up at
        // the very top would jump to the bottom instead.
        EXPECT_EQ(v->value(), 0);
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        QScrollBar* h = hbar();
        h->setValue(0);
        // Left and Right move the view sideways even though they are typed into a text field,
        // where they would normally move the cursor.
        key(Qt::Key_Right);
        EXPECT_EQ(h->value(), h->singleStep());
        key(Qt::Key_Left);
        EXPECT_EQ(h->value(), 0);
    });
}

TEST_F(PreviewTest, ZoomItemsAndTheirEffect)
{
    runInPreview([&](TF_Preview&) {
        chooseZoom(QStringLiteral("Tamanho Normal"));
        EXPECT_EQ(viewer()->zoomSetting(), Viewer::ZoomSetting::Percentage);
        EXPECT_EQ(viewer()->zoomPercentage(), 100);
        EXPECT_TRUE(pageField()->hasFocus());
        // Kept as the measure for "100%" below, which must give the same scroll range and the same
        // calculated zoom.
        const int normalRange = vbar()->maximum();
        const int normalZoom = viewer()->calculatedZoom();

        // Chosen in between so that the following "100%" really has to change the zoom; coming
        // straight from "Tamanho Normal" it would pass by doing nothing.
        chooseZoom(QStringLiteral("Página Inteira"));
        EXPECT_EQ(viewer()->zoomSetting(), Viewer::ZoomSetting::WholePage);
        EXPECT_NE(vbar()->maximum(), normalRange);

        chooseZoom(QStringLiteral("100%"));
        EXPECT_EQ(viewer()->zoomSetting(), Viewer::ZoomSetting::Percentage);
        EXPECT_EQ(viewer()->zoomPercentage(), 100);
        EXPECT_EQ(vbar()->maximum(), normalRange);
        EXPECT_EQ(viewer()->calculatedZoom(), normalZoom);

        // 100 is left out because it was checked just above.
        for (const int percent : {10, 25, 50, 75, 150}) {
            chooseZoom(QStringLiteral("%1%").arg(percent));
            EXPECT_EQ(viewer()->zoomPercentage(), percent);
        }
        chooseZoom(QStringLiteral("Largura da Página"));
        EXPECT_EQ(viewer()->zoomSetting(), Viewer::ZoomSetting::PageWidth);
        EXPECT_TRUE(pageField()->hasFocus());
    });
}

TEST_F(PreviewTest, PageButtonsLeaveTheFocusInThePageField)
{
    runInPreview([&](TF_Preview&) {
        const struct
        {
            const char* button;
            // Each step starts on the page the one before it reached, so the order matters: last
            // page 5, previous 4, first 1, next 2.
            int page;
        } steps[] = {
            {"SpeedButton6", 5}, {"SpeedButton4", 4}, {"SpeedButton3", 1}, {"SpeedButton5", 2}};
        for (const auto& s : steps) {
            QTest::mouseClick(child<QToolButton>(s.button), Qt::LeftButton);
            EXPECT_EQ(viewer()->absolutePageNo(), s.page) << s.button;
            EXPECT_EQ(pageField()->text(), QString::number(s.page)) << s.button;
        }
        EXPECT_TRUE(pageField()->hasFocus());
    });
}

TEST_F(PreviewTest, EscapeClosesWhereverTheFocusIs)
{
    for (const char* focus : {"NumEdit1", "AdrockComboBox1", "pageView"}) {
        // Set anew for each window. If the child is not found the body returns early, this stays
        // false and the check after the run fails as well.
        bool closed = false;
        runInPreview([&](TF_Preview& w) {
            QWidget* target = w.findChild<QWidget*>(QLatin1String(focus));
            ASSERT_NE(target, nullptr) << focus;
            target->setFocus(Qt::MouseFocusReason);
            // Sent to the widget that really has the focus, which can differ from the target if
            // the target hands its focus on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closed = QTest::qWaitFor([&] { return !w.isVisible(); }, 2000);
        });
        EXPECT_TRUE(closed) << focus;
    }
}

TEST_F(PreviewTest, PrintGoesThroughThePrintDialog)
{
    ui::ScriptedUiServices services;
    // Declared after the services it installs, so it is taken down before they are destroyed.
    const ui::ScopedServices installed(services);
    // One answer for each opening of the dialog: first from the button, then from Ctrl+P.
    services.answerPrint(false);
    services.answerPrint(false);
    runInPreview([&](TF_Preview&) {
        QTest::mouseClick(child<QToolButton>("B_Imprime"), Qt::LeftButton);
        key(Qt::Key_P, Qt::ControlModifier); // Imprime1
    });
    int printDialogs = 0;
    // Other kinds of dialog may be in the record, so only the print ones are counted.
    for (const auto& shown : services.shown())
        printDialogs += shown.kind == ui::ScriptedUiServices::Kind::Print ? 1 : 0;
    EXPECT_EQ(printDialogs, 2);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

TEST_F(PreviewTest, GenerationErrorIsReportedAndTheWindowStaysOpen)
{
    // The pipeline has no field of this name, which makes the generation fail.
    m_report.detail().addField(QRectF(70, 0, 40, 8), QStringLiteral("nao_existe"),
                               engine::reportFont(QStringLiteral("Arial"), 10));
    // Opened directly, because runInPreview waits for the pages and counts their absence as a
    // failure.
    TF_Preview window;
    bool stayedOpen = false;
    // Queued before Execute, which blocks; it fires once events are processed and then waits for
    // the error.
    QTimer::singleShot(0, &window, [&] {
        (void)QTest::qWaitFor([&] { return !m_errors.isEmpty(); }, 5000);
        // Read before close, since afterwards the window would be hidden in either case.
        stayedOpen = window.isVisible();
        window.close();
    });
    QTimer::singleShot(20000, &window, [&] { window.close(); });
    window.Execute(&m_report);
    // Exactly one: the same failure must not be reported twice.
    EXPECT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(stayedOpen);
}

TEST_F(PreviewTest, ClosingWhileThePagesAreMadeEndsExecute)
{
    TF_Preview window;
    bool pressed = false;
    bool hung = false;
    // The click comes from inside the signal, so the window is asked to close while Execute is
    // still preparing it.
    QObject::connect(&m_report, &Report::pagesGenerated, &window, [&] {
        if (pressed)
            return;
        // Set before the click, so that a further signal raised during it does not press the
        // button again.
        pressed = true;
        // The pages are made as the window shows itself, before any modal loop runs.
        window.findChild<QToolButton*>(QStringLiteral("B_Sair"))->click();
    });
    // If the early close were lost, Execute would sit in its modal loop; this ends the wait and
    // turns a stuck run into a failed check.
    QTimer::singleShot(20000, &window, [&] {
        hung = true;
        window.close();
    });
    window.Execute(&m_report);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(hung);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(m_report.isGenerating());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

TEST_F(PreviewTest, RunPreviewReleasesTheWindow)
{
    // A QPointer becomes null when its widget is deleted, so it tells a released window from one
    // that is only hidden.
    QPointer<QWidget> seen;
    bool found = false;
    // Started before runPreview, which returns only after the window is closed.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        seen = QApplication::activeModalWidget();
        found = qobject_cast<TF_Preview*>(seen.data()) != nullptr;
        if (seen)
            seen->close();
    });
    reportwindow::runPreview(m_report);
    // Needed beside the next check, because the pointer would also be null if no window had ever
    // been seen.
    EXPECT_TRUE(found);
    EXPECT_TRUE(seen.isNull());
    EXPECT_EQ(m_report.screenCount(), 0);
}

} // namespace
