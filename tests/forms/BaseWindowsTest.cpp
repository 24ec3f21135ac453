/*
 * Drives real windows with simulated keys and clicks to pin down how the base forms treat Enter,
 * Esc, focus and their tool bars. A template puts fields, a memo and a grid on a base form; the
 * fixture shows and activates one before each of its tests, since focus checks mean nothing in an
 * inactive window. Key tests send a key to one control and then read focus, text and signal
 * counts. Layout tests look up children by object name and compare geometry, captions and flags.
 * The closing tests settle when exit handlers run and that a second window keeps its own keys.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "forms/C_Consult_Form5.h"
#include "forms/C_Form5.h"
#include "forms/ExitHandler.h"

using namespace orbex::forms;

namespace {

// A window as a derived module window would be: a few fields, a memo and a data grid,
// and an exit button with behaviour of its own.
template <typename Base> class JanelaTeste : public Base
{
public:
    JanelaTeste()
    {
        // The base depends on the template parameter, so its members are found only through
        // this->.
        auto* layout = new QVBoxLayout(this->clientArea());
        // Qt appends each new widget to the focus chain, so the order of creation is the tab order
        // that the Enter tests count on: edtPrimeiro, edtSegundo, memo, grid, edtUltimo. Creating
        // a control elsewhere in this sequence changes where Enter lands.
        edtPrimeiro = new QLineEdit(this->clientArea());
        edtSegundo = new QLineEdit(this->clientArea());
        memo = new QPlainTextEdit(this->clientArea());
        grid = new QTableView(this->clientArea());
        // A view does not own its model, so the grid is made its parent. With 4 columns the last
        // index is 3, from which the wrapping test starts.
        model = new QStandardItemModel(3, 4, grid);
        grid->setModel(model);
        edtUltimo = new QLineEdit(this->clientArea());
        // The casts give the braced list a single element type; pointers to different widget
        // classes would not deduce one.
        for (QWidget* w : {static_cast<QWidget*>(edtPrimeiro), static_cast<QWidget*>(edtSegundo),
                           static_cast<QWidget*>(memo), static_cast<QWidget*>(grid),
                           static_cast<QWidget*>(edtUltimo)})
            layout->addWidget(w);
        this->resize(500, 400);
    }

    QLineEdit* edtPrimeiro;
    QLineEdit* edtSegundo;
    QPlainTextEdit* memo;
    QTableView* grid;
    QStandardItemModel* model;
    QLineEdit* edtUltimo;
    int sairClicks = 0;

protected:
    // Counts the call before forwarding it. The count shows that the virtual call reached the
    // derived window, and the base call is what still closes it.
    void B_SairClick(QObject* sender) override
    {
        ++sairClicks;
        Base::B_SairClick(sender);
    }
};

using Janela = JanelaTeste<TF_Single_Form5>;

class BaseWindowsTest : public ::testing::Test
{
protected:
    // The ASSERT sits in SetUp because a fatal failure there makes gtest skip the test body, so no
    // key test runs against a window that never became active.
    void SetUp() override
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Checks the starting point as well as setting it. A failed ASSERT returns from this helper
    // only; the calling test goes on.
    void focus(QWidget* widget)
    {
        widget->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }

    Janela w;
};

TEST_F(BaseWindowsTest, EnterInAnEditMovesToTheNextFieldWithoutTypingIntoIt)
{
    focus(w.edtPrimeiro);
    w.edtPrimeiro->setText(QStringLiteral("123"));
    // A line edit emits returnPressed when it handles Enter itself, so a count of zero shows that
    // the key never got that far.
    QSignalSpy returnPressed(w.edtPrimeiro, &QLineEdit::returnPressed);
    QTest::keyClick(w.edtPrimeiro, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.edtSegundo);
    EXPECT_EQ(w.edtPrimeiro->text(), QStringLiteral("123"));
    EXPECT_EQ(returnPressed.count(), 0) << "the key is consumed by the window";

    // The keypad's Enter does the same.
    QTest::keyClick(w.edtSegundo, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), w.memo);
}

TEST_F(BaseWindowsTest, EnterInAMemoInsertsALineBreak)
{
    focus(w.memo);
    QTest::keyClicks(w.memo, QStringLiteral("linha 1"));
    QTest::keyClick(w.memo, Qt::Key_Return);
    QTest::keyClicks(w.memo, QStringLiteral("linha 2"));
    EXPECT_EQ(QApplication::focusWidget(), w.memo);
    EXPECT_EQ(w.memo->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
}

TEST_F(BaseWindowsTest, EnterInADataGridSelectsTheNextColumnWrappingToTheFirst)
{
    focus(w.grid);
    // The view emits activated from its own handling of Enter. Three steps giving three signals
    // show that moving the current cell does not swallow the key, unlike in an edit.
    QSignalSpy activated(w.grid, &QAbstractItemView::activated);
    struct Step
    {
        int from;
        int to;
    };
    // Columns run from 0 to 3: 0 goes to 1, 2 to 3, and 3 wraps to 0. The row stays 1, so wrapping
    // does not move down a line.
    const Step steps[] = {{0, 1}, {2, 3}, {3, 0}};
    for (const Step& s : steps) {
        w.grid->setCurrentIndex(w.model->index(1, s.from));
        QTest::keyClick(w.grid, Qt::Key_Return);
        EXPECT_EQ(w.grid->currentIndex().column(), s.to) << "from column " << s.from;
        EXPECT_EQ(w.grid->currentIndex().row(), 1);
        EXPECT_EQ(QApplication::focusWidget(), w.grid);
    }
    EXPECT_EQ(activated.count(), 3) << "the grid receives the key too";
}

TEST_F(BaseWindowsTest, EnterInADataGridSkipsHiddenColumns)
{
    focus(w.grid);
    // With 3 and 0 hidden, the search from column 2 passes 3, wraps, passes 0 and stops at 1, so
    // hidden columns are skipped on both sides of the wrap.
    w.grid->setColumnHidden(3, true);
    w.grid->setColumnHidden(0, true);
    w.grid->setCurrentIndex(w.model->index(0, 2));
    QTest::keyClick(w.grid, Qt::Key_Return);
    EXPECT_EQ(w.grid->currentIndex().column(), 1);
}

TEST_F(BaseWindowsTest, EnterLeavesAGridThatIsNotADataGrid)
{
    // This dynamic property alone makes the same table count as an ordinary field: Enter goes on
    // to edtUltimo and the current column stays 0.
    w.grid->setProperty("orbexToolkitGrid", true);
    focus(w.grid);
    w.grid->setCurrentIndex(w.model->index(0, 0));
    QTest::keyClick(w.grid, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.edtUltimo);
    EXPECT_EQ(w.grid->currentIndex().column(), 0);
}

TEST_F(BaseWindowsTest, OtherKeysReachTheControlUntouched)
{
    focus(w.edtPrimeiro);
    QTest::keyClicks(w.edtPrimeiro, QStringLiteral("ab"));
    QTest::keyClick(w.edtPrimeiro, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(w.edtPrimeiro->text(), QStringLiteral("ab"));
    EXPECT_EQ(QApplication::focusWidget(), w.edtPrimeiro) << "Ctrl+Enter is not the Enter key";
}

TEST_F(BaseWindowsTest, EscAnywhereClicksTheExitButtonOfTheDerivedWindow)
{
    focus(w.edtSegundo);
    // The key goes to a field, not to the button, yet the derived override runs exactly once and
    // its base call hides the window.
    QTest::keyClick(w.edtSegundo, Qt::Key_Escape);
    EXPECT_EQ(w.sairClicks, 1);
    EXPECT_FALSE(w.isVisible());
}

TEST(BaseWindows, EscEndsTheModalLoopOfAModalWindow)
{
    Janela w;
    // A zero timer fires only once exec() is running its event loop, so Esc arrives inside the
    // modal loop. Both timers have w as context and are dropped if w is destroyed first.
    QTimer::singleShot(0, &w, [&] {
        QApplication::setActiveWindow(&w);
        if (QTest::qWaitForWindowActive(&w))
            QTest::keyClick(w.edtPrimeiro, Qt::Key_Escape);
        // Should Esc fail, the loop ends anyway and the checks below fail.
        QTimer::singleShot(2000, &w, [&] { w.done(99); });
    });
    w.exec();
    EXPECT_EQ(w.sairClicks, 1);
    // The fallback ends the loop with 99, which differs from Rejected, so the two endings cannot
    // be confused.
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

TEST(BaseWindows, GlobalFormLayoutAndCaption)
{
    TF_Global_Form5 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(w.size(), QSize(398, 210));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed border";
    // Showing the window lets the pending layout run; the geometry read below is settled only
    // after that.
    w.show();
    auto* panel = w.findChild<QFrame*>("Panel_ToolBar");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->height(), 37);
    EXPECT_EQ(panel->geometry().top(), 0);
    auto* top = w.findChild<QFrame*>("Panel_TopToolBar");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->height(), 5);
    auto* bar = w.findChild<QWidget*>("ToolBar1");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->geometry(), QRect(0, 5, w.width(), 30));
    EXPECT_TRUE(w.findChild<QFrame*>("Bevel_Panel"));
    auto* separator = w.findChild<QFrame*>("Panel_Separator_1");
    ASSERT_TRUE(separator);
    EXPECT_EQ(separator->width(), 1);
    EXPECT_EQ(separator->parentWidget(), bar);
}

struct ButtonSpec
{
    const char* name;
    const char* caption;
    const char* hint;
    bool visible;
};

// Checks the buttons against specs given in left-to-right order. The window is shown first because
// isVisible() is true only when the parents are visible too.
void expectButtons(QWidget& w, const std::vector<ButtonSpec>& specs)
{
    w.show();
    // Starts below zero so that a first button at x 0 would pass as well.
    int lastX = -1;
    for (const ButtonSpec& s : specs) {
        SCOPED_TRACE(s.name);
        auto* b = w.findChild<QToolButton*>(s.name);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text(), QString::fromUtf8(s.caption));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(s.hint));
        EXPECT_EQ(b->isVisible(), s.visible);
        EXPECT_EQ(b->size(), QSize(65, 26));
        EXPECT_TRUE(b->autoRaise()) << "flat";
        EXPECT_TRUE(b->font().bold());
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        // Hidden buttons take no part in the order check, as their position on the bar need not be
        // settled.
        if (s.visible) {
            EXPECT_GT(b->x(), lastX) << "left to right";
            lastX = b->x();
        }
    }
}

TEST(BaseWindows, SingleFormExitButtonAndEscShortcut)
{
    TF_Single_Form5 w;
    expectButtons(w, {{"B_Sair", "&Sair", "Fechar a tela", true}});
    // The separator is 1 pixel wide, so a button directly after it starts at x 1.
    EXPECT_EQ(w.B_Sair()->x(), 1) << "first button, right after the separator";
    EXPECT_LT(w.minimumSize().width(), w.maximumSize().width()) << "resizable";
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    auto* sair1 = w.findChild<QAction*>("Sair1");
    ASSERT_TRUE(sair1);
    EXPECT_EQ(sair1->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    auto* popup = w.findChild<QMenu*>("PopupMenu3");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->actions().contains(sair1));
}

TEST(BaseWindows, ConsultFormToolBar)
{
    TF_Consult_Form5 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("F_Consult_Form5"));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    expectButtons(w, {
                         {"B_Sair", "&Sair", "Fechar a janela", true},
                         {"B_Localiza", "&Localizar", "Localiza um registro", true},
                         {"b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado", true},
                         {"b_imprime", "&Imprime", "Imprimir os dados da consulta", true},
                         {"b_grafico", "&Gráfico", "Exibir o gráfico da consulta", false},
                     });
    // Measured from the right edge of B_Sair: if that button stands at 1 and is 65 wide it ends at
    // 66, and B_Localiza starts at 74.
    EXPECT_EQ(w.B_Localiza()->x() - (w.B_Sair()->x() + w.B_Sair()->width()), 8)
        << "a divider 8 wide after B_Sair";
}

TEST(BaseWindows, LocalizarTakesTheFocusOffTheFieldSoItsExitHandlingRuns)
{
    JanelaTeste<TF_Consult_Form5> w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.edtSegundo->setFocus();
    QTest::keyClicks(w.edtSegundo, QStringLiteral("42"));
    QSignalSpy exited(w.edtSegundo, &QLineEdit::editingFinished);
    // The tool buttons have the NoFocus policy, so a mouse click by itself would leave the focus
    // in the edit and editingFinished would not fire. The click's handling has to move the focus
    // away.
    QTest::mouseClick(w.B_Localiza(), Qt::LeftButton);
    EXPECT_EQ(exited.count(), 1);
    EXPECT_FALSE(w.edtSegundo->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), &w) << "the window itself keeps the focus";
    EXPECT_TRUE(w.isVisible());
}

} // namespace

namespace {

TEST_F(BaseWindowsTest, ExitHandlingRunsWhenTheFocusMovesOnNotWhenAnotherWindowComesUp)
{
    QStringList exits;
    // Each run appends the current text, so the list records both how often the handler ran and
    // what it saw.
    orbex::forms::onExit(w.edtPrimeiro, [&] { exits << w.edtPrimeiro->text(); });
    focus(w.edtPrimeiro);
    QTest::keyClicks(w.edtPrimeiro, QStringLiteral("7"));

    // Another window takes the activation (a message box would): no exit.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(exits.isEmpty());
    other.hide();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(QApplication::focusWidget(), w.edtPrimeiro);

    // Enter moves on: the exit handling runs once, even without a change of text.
    QTest::keyClick(w.edtPrimeiro, Qt::Key_Return);
    focus(w.edtPrimeiro);
    // Second departure, this time as by a mouse click and with the text untouched since the first.
    // It adds another "7", which gives the two entries expected below.
    w.edtSegundo->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(exits, QStringList({QStringLiteral("7"), QStringLiteral("7")}));
}

} // namespace

namespace {

TEST_F(BaseWindowsTest, KeysOfAnotherWindowOpenedFromTheWindowAreNotTouched)
{
    // The dialog is a child object of w but a window of its own, so parentage alone must not
    // decide whose keys the base form handles.
    QDialog other(&w);
    auto* layout = new QVBoxLayout(&other);
    auto* first = new QLineEdit(&other);
    auto* second = new QLineEdit(&other);
    layout->addWidget(first);
    layout->addWidget(second);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    first->setFocus();
    QSignalSpy returnPressed(first, &QLineEdit::returnPressed);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(returnPressed.count(), 1) << "the edit of the other window got its Enter";
    EXPECT_EQ(QApplication::focusWidget(), first);
}

} // namespace
