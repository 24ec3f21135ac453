/*
 * Exercises the report window's command buttons with real mouse and key events and with direct
 * clicks. A command first takes the focus from the current field, so that its exit handling runs;
 * then the bound handler runs with the button as sender while BotaoClicado() is true, and the flag
 * drops again whether the handler returns or throws. A derived window records each handler run,
 * and a process-wide error handler collects what was thrown. Further tests cover Enter, Esc and
 * the Alt keys, repeated showing, the tool bar's make-up and the palette.
 */
#include <QApplication>
#include <QLineEdit>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include "db/DatabaseError.h"
#include "forms/ExitHandler.h"
#include "reportwindow/C_Print_Form5.h"
#include "ui/ErrorHandling.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex;
using orbex::reportwindow::TF_Print_Form5;

namespace {

// A report window as R210 is: one handler bound to both commands, fields whose exit
// handling validates them.
class JanelaRelatorio : public TF_Print_Form5
{
public:
    // With bindBoth false the bindings stay empty, which leaves B_Imprime without a handler while
    // B_Visualiza still reaches the override below.
    explicit JanelaRelatorio(bool bindBoth = true)
        : TF_Print_Form5(nullptr, bindBoth ? bothCommands() : FormBindings{})
    {
        setWindowTitle(QStringLiteral("R210 - Controle de Amostras Produção"));
        setFixedSize(600, 400);
        auto* layout = new QVBoxLayout(clientArea());
        edtOrdem = new QLineEdit(clientArea());
        edtProduto = new QLineEdit(clientArea());
        grid = new QTableView(clientArea());
        model = new QStandardItemModel(2, 3, grid);
        grid->setModel(model);
        layout->addWidget(edtOrdem);
        layout->addWidget(edtProduto);
        layout->addWidget(grid);
        // Exit handling of the order field: an unknown order goes back to 0.
        connect(edtOrdem, &QLineEdit::editingFinished, this, [this] {
            // "10" stands for the one order that exists; whatever else is typed, an empty field
            // included, becomes "0".
            if (edtOrdem->text() != QStringLiteral("10"))
                edtOrdem->setText(QStringLiteral("0"));
        });
    }

    QLineEdit* edtOrdem;
    QLineEdit* edtProduto;
    QTableView* grid;
    QStandardItemModel* model;

    // One entry per handler run, in order, with ordensLidas holding the order text as the handler
    // saw it. The entry is made before duranteComando is called, so a run that throws is counted
    // too.
    QList<QObject*> senders;
    QStringList ordensLidas;
    // Lets a test act from inside a running command, for instance to click again or to throw; when
    // empty it is skipped.
    std::function<void(QObject*)> duranteComando;
    int shows = 0;

    // The R210 handler for both report commands.
    void B_VisualizaClick(QObject* sender) override
    {
        TF_Print_Form5::B_VisualizaClick(sender);
        senders << sender;
        ordensLidas << edtOrdem->text();
        // The guard has to be set already when the handler starts, as it is what turns away
        // further clicks.
        EXPECT_TRUE(BotaoClicado());
        if (duranteComando)
            duranteComando(sender);
    }

protected:
    void FormShow() override
    {
        TF_Print_Form5::FormShow();
        ++shows;
    }

private:
    FormBindings bothCommands()
    {
        FormBindings b;
        // Only the print command needs a binding: the preview command arrives at the same method
        // through the virtual call, so both end in one handler.
        b.imprime = [this](QObject* sender) { B_VisualizaClick(sender); };
        return b;
    }
};

// The window is declared last and therefore destroyed first, while the scripted dialogs and the
// error lists it may still reach are alive.
class PrintFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::setErrorHandler([this](QObject* sender, const std::exception& e) {
            errors << ui::errorMessage(e);
            errorSenders << sender;
        });
        // Focus changes and exit handling need an active window, so SetUp waits for activation; if
        // that fails, the ASSERT keeps the test body from running with misleading results.
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // The handler holds a pointer to this fixture and would dangle in the next test if it were
    // left installed.
    void TearDown() override { ui::setErrorHandler({}); }

    ui::ScriptedUiServices dialogs;
    ui::ScopedServices scope{dialogs};
    QStringList errors;
    QList<QObject*> errorSenders;
    JanelaRelatorio w;
};

TEST_F(PrintFormTest, EachCommandRunsTheBoundHandlerWithItsButtonAsSender)
{
    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    QTest::mouseClick(w.B_Imprime(), Qt::LeftButton);
    ASSERT_EQ(w.senders.size(), 2);
    EXPECT_EQ(w.senders[0], w.B_Visualiza());
    EXPECT_EQ(w.senders[1], w.B_Imprime());
    EXPECT_FALSE(w.BotaoClicado());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(w.shows, 1) << "the show hook ran once";
}

TEST_F(PrintFormTest, TheFocusedFieldIsValidatedBeforeTheCommandRuns)
{
    w.edtOrdem->setFocus();
    QTest::keyClicks(w.edtOrdem, QStringLiteral("77"));
    // The click moves the focus out of the field, which ends the editing and turns "77" into "0";
    // only then does the handler read the text. In the opposite order it would have seen "77".
    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    ASSERT_EQ(w.ordensLidas.size(), 1);
    EXPECT_EQ(w.ordensLidas.front(), QStringLiteral("0")) << "the handler saw the reset value";
    EXPECT_FALSE(w.edtOrdem->hasFocus());
}

TEST_F(PrintFormTest, AClickWhileACommandRunsIsDroppedSilently)
{
    int nested = 0;
    w.duranteComando = [&](QObject*) {
        // Lets just the first run click again. Should the guard ever fail to drop a click, the
        // nested run returns here and the test fails on its count instead of recursing without
        // end.
        if (nested++ > 0)
            return;
        // The preview lets the event loop run: the user clicks both buttons again.
        w.B_Visualiza()->click();
        w.B_Imprime()->click();
        QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    };
    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    // Three clicks were made during the command, two by call and one by mouse, and none of them is
    // run or queued for later.
    EXPECT_EQ(w.senders.size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << "dropped without any message";
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(w.BotaoClicado());
    QTest::mouseClick(w.B_Imprime(), Qt::LeftButton);
    EXPECT_EQ(w.senders.size(), 2) << "the next command runs normally";
}

TEST_F(PrintFormTest, AnErrorResetsTheGuardAndReachesTheErrorHandling)
{
    w.duranteComando = [](QObject*) {
        // Thrown from inside the handler, so the exception has to pass through the code that holds
        // the guard before it reaches the error handler.
        throw db::DatabaseError(QStringLiteral("ORA-01843: not a valid month"));
    };
    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.front(), QStringLiteral("ORA-01843: not a valid month"));
    EXPECT_EQ(errorSenders.front(), w.B_Visualiza());
    EXPECT_FALSE(w.BotaoClicado());

    // Without the hook the same command succeeds. The count then reads 2 because the failed run
    // had been recorded before it threw, and the error count stays at 1.
    w.duranteComando = nullptr;
    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    EXPECT_EQ(w.senders.size(), 2) << "the handler runs again after the error";
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(PrintFormTest, AFailingExitHandlingEndsTheCommandAndKeepsTheFocus)
{
    bool falhar = true;
    int validacoes = 0;
    // The handler refers to the locals falhar and validacoes, so the test can turn the failure off
    // later without installing another handler.
    forms::onExit(w.edtProduto, [&] {
        ++validacoes;
        if (falhar)
            throw db::DatabaseError(QStringLiteral("ORA-03114: not connected to ORACLE"));
    });
    w.edtProduto->setFocus();
    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    // One call, although the failed exit leaves the focus in the field: returning the focus must
    // not validate the field a second time.
    EXPECT_EQ(validacoes, 1);
    EXPECT_TRUE(w.senders.isEmpty()) << "the command did not run";
    ASSERT_EQ(errors.size(), 1) << "one message, for the failure";
    EXPECT_EQ(errors.front(), QStringLiteral("ORA-03114: not connected to ORACLE"));
    EXPECT_EQ(QApplication::focusWidget(), w.edtProduto) << "the focus stays in the field";
    EXPECT_FALSE(w.BotaoClicado());

    // The focus never left the field, so this click triggers its exit handling again. That is the
    // second validation; it succeeds, and the command goes on.
    falhar = false;
    QTest::mouseClick(w.B_Imprime(), Qt::LeftButton);
    EXPECT_EQ(validacoes, 2);
    ASSERT_EQ(w.senders.size(), 1);
    EXPECT_EQ(w.senders.front(), w.B_Imprime());
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(PrintFormTest, EnterMovesToTheNextFieldAndCyclesGridColumns)
{
    w.edtOrdem->setFocus();
    // "10" is the value the exit handling accepts, so the text must survive Enter moving the focus
    // on.
    QTest::keyClicks(w.edtOrdem, QStringLiteral("10"));
    QTest::keyClick(w.edtOrdem, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.edtProduto);
    EXPECT_EQ(w.edtOrdem->text(), QStringLiteral("10"));

    w.grid->setFocus();
    // The last of three columns, in the second row. Enter goes back to column 0 of that same row,
    // neither down a row nor out of the grid.
    w.grid->setCurrentIndex(w.model->index(1, 2));
    QTest::keyClick(w.grid, Qt::Key_Return);
    EXPECT_EQ(w.grid->currentIndex(), w.model->index(1, 0));
    EXPECT_EQ(QApplication::focusWidget(), w.grid);
}

TEST_F(PrintFormTest, EscDoesNothingAndAltKeysRunTheCommands)
{
    w.edtProduto->setFocus();
    QTest::keyClick(w.edtProduto, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.senders.isEmpty());

    QTest::keyClick(w.edtProduto, Qt::Key_V, Qt::AltModifier);
    // Waits up to 2 seconds for the command instead of expecting it on return, so the check does
    // not depend on when the shortcut is delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.senders.size() == 1; }, 2000));
    EXPECT_EQ(w.senders.back(), w.B_Visualiza());
    QTest::keyClick(w.edtProduto, Qt::Key_I, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.senders.size() == 2; }, 2000));
    EXPECT_EQ(w.senders.back(), w.B_Imprime());

    // Comes last because it hides the window, after which the other keys could not be tried.
    QTest::keyClick(w.edtProduto, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 2000)) << "Alt+S closes";
    EXPECT_TRUE(errors.isEmpty());
}

TEST(PrintForm, TheWindowSystemShowingTheWindowAgainIsNoNewShowing)
{
    JanelaRelatorio w;
    w.show();
    ASSERT_EQ(w.shows, 1);
    // What restoring a minimised window delivers: a show event from the window system.
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    QApplication::instance()->notify(&w, &restored); // sendEvent would clear the flag
    EXPECT_EQ(w.shows, 1) << "a restored window keeps what the user typed";
    w.showMinimized();
    w.showNormal();
    // Delivers the events still queued by minimising and restoring, so that a second count caused
    // by them would be seen here.
    QApplication::processEvents();
    EXPECT_EQ(w.shows, 1);
    // Hidden and shown again by the program: a new showing.
    w.hide();
    w.show();
    EXPECT_EQ(w.shows, 2);
}

TEST(PrintForm, ImprimeWithoutABoundHandlerDoesNothing)
{
    QStringList errors;
    ui::setErrorHandler([&](QObject*, const std::exception& e) { errors << ui::errorMessage(e); });
    JanelaRelatorio w(false); // only its own B_VisualizaClick, nothing bound to B_Imprime
    w.B_Imprime()->click();
    EXPECT_TRUE(w.senders.isEmpty());
    EXPECT_FALSE(w.BotaoClicado());
    // The preview command needs no binding, as its default route is the virtual method. One run
    // shows that the silence before it came from the missing handler and not from a dead window.
    w.B_Visualiza()->click();
    EXPECT_EQ(w.senders.size(), 1);
    EXPECT_TRUE(errors.isEmpty());
    ui::setErrorHandler({});
}

TEST(PrintForm, ToolBarAndWindow)
{
    TF_Print_Form5 w;
    // Needed before the table below is checked, since isVisible() is false for a child as long as
    // its window is not shown.
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(w.size(), QSize(481, 199));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.findChild<QWidget*>("Panel_ToolBar")->height(), 37);
    EXPECT_TRUE(w.findChild<QWidget*>("Panel_TopToolBar"));
    EXPECT_TRUE(w.findChild<QWidget*>("Bevel_Panel"));
    struct ButtonCase
    {
        const char* name;
        const char* caption;
        const char* hint;
        bool visible;
    };
    const ButtonCase buttons[] = {
        {"B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo", true},
        {"B_Imprime", "&Imprime", "Imprimir o relatório", true},
        {"B_Exportar", "E&xportar", "Exportar", false},
        {"B_Envia", "&Envia", "Enviar E-mail", false},
        {"B_Sair", "&Sair", "Fechar a janela", true},
    };
    // Starts at -1 so that a first button at x = 0 still counts as further right. Hidden buttons
    // are left out of the order check, and the visible ones must follow one another in the table's
    // order.
    int lastX = -1;
    for (const ButtonCase& s : buttons) {
        SCOPED_TRACE(s.name);
        auto* b = w.findChild<QToolButton*>(s.name);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->parentWidget(), w.findChild<QWidget*>("ToolBar1"));
        EXPECT_EQ(b->text(), QString::fromUtf8(s.caption));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(s.hint));
        EXPECT_EQ(b->isVisible(), s.visible);
        EXPECT_EQ(b->height(), 26);
        if (s.visible) {
            EXPECT_GT(b->x(), lastX);
            lastX = b->x();
        }
    }
    QTest::mouseClick(w.B_Sair(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

} // namespace

// Captions are black whatever the desktop's colours, also after the desktop changes them;
// where its captions already are black, the fields of one window have the same palette as
// those of the last one, so the style copies the frames it drew then instead of drawing
// each anew.
TEST(PrintForm, CaptionsBlackAndFieldsOnTheSamePaletteInEveryWindow)
{
    // The application palette is shared by the whole process, so it is saved here and put back at
    // the end for the tests that follow.
    const QPalette original = QApplication::palette();
    ASSERT_EQ(original.color(QPalette::WindowText), QColor(Qt::black)) << "the style's own";
    {
        TF_Print_Form5 first;
        auto* firstField = new QLineEdit(first.clientArea());
        first.show();
        TF_Print_Form5 w;
        auto* field = new QLineEdit(w.clientArea());
        w.show();
        EXPECT_EQ(w.palette().color(QPalette::WindowText), QColor(Qt::black));
        // Equal cache keys mean the two palettes share the same data; palettes with equal colours
        // built separately would have different keys. A frame cached by the style under that key
        // can then be used again.
        EXPECT_EQ(field->palette().cacheKey(), firstField->palette().cacheKey());

        QPalette red = original;
        red.setColor(QPalette::WindowText, Qt::red);
        // Changes the desktop's colours under open windows, so the black must be kept when the
        // change arrives and not just at construction.
        QApplication::setPalette(red);
        EXPECT_EQ(w.palette().color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_EQ(field->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
    {
        // Built while the application palette is still red, which covers a window opened after the
        // change.
        TF_Print_Form5 w;
        EXPECT_EQ(w.palette().color(QPalette::WindowText), QColor(Qt::black));
    }
    QApplication::setPalette(original);
}
