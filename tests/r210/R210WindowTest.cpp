// The R210 filter window on the fixture plant, driven with keys and clicks as a user would.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QShowEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>

#include "controls/NumEdit.h"
#include "datamodule/U_Servidor.h"
#include "db/DateTime.h"
#include "db/Query.h"
#include "engine/Report.h"
#include "r210/R210Filtros.h"
#include "r210/U_RControleAmostra.h"
#include "reportwindow/preview/U_Preview.h"
#include "tests/r210/R210Fixture.h"
#include "tests/support/TempDir.h"
#include "ui/ErrorHandling.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex;

namespace {

// Runs `acao` once `pronto` holds, looking every 20 ms: on a slow or loaded machine the
// window takes a while to reach its dialog or preview, and a fixed delay would miss it and
// leave the modal loop waiting for ever. Stops looking when the test's scope ends.
class QuandoPronto
{
public:
    // The timer runs from construction but fires only while an event loop turns, so build this
    // object before the click that blocks. Whatever `acao` captures by reference must outlive it.
    QuandoPronto(std::function<bool()> pronto, std::function<void()> acao)
    {
        m_timer.setInterval(20);
        // The connection has no context object and ends with m_timer. As m_timer is a member, the
        // slot can never run on a destroyed `this`.
        QObject::connect(&m_timer, &QTimer::timeout, [this, pronto, acao] {
            if (!pronto())
                return;
            // Stops before acting because `acao` may turn the event loop itself. The preview test
            // waits 50 ms inside it, long enough for a 20 ms timer to fire again and run the
            // action twice.
            m_timer.stop();
            acao();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// The arguments of one call to the look-up callback, kept so that a test can check what the window
// asked for without a search dialog.
struct Consulta
{
    QString sql;
    int resultField;
    int defaultField;
    int defaultOperator;
    pgStyle style;
    QString orderField;
};

// Every test runs on both connection paths of the data module (see R210Fixture).
class R210Window : public ::testing::TestWithParam<test::odbc::Path>
{
protected:
    // Builds a new fixture and window, and may be called again within a test, as the company cases
    // do. `erros` and `consultas` are not emptied here. A failed ASSERT leaves only this function,
    // not the test that called it.
    void abre(double company = 1, double clockShiftHours = 0, const std::string& user = "TESTE")
    {
        // The old window goes before the old fixture, so that no window is left without its data
        // module.
        w.reset();
        fixture.reset(); // one data module at a time holds the alias "Data_Base"
        fixture = std::make_unique<test::R210Fixture>(company, clockShiftHours, user, GetParam());
        // Exceptions that reach the handler become text in `erros`, so a test can end by checking
        // that nothing went wrong behind its clicks.
        ui::setErrorHandler(
            [this](QObject*, const std::exception& e) { erros << ui::errorMessage(e); });
        // Created only now because the window reads its lines and dates through the fixture's data
        // module.
        w = std::make_unique<TF_RControleAmostra>();
        // Takes the place of the search dialog: records the call and answers with `resposta` as it
        // stands at that moment, so a test sets the answer before each click.
        w->setPesquisa(
            [this](const QString& sql, int r, int d, int o, pgStyle s, const QString& order) {
            consultas.push_back({sql, r, d, o, s, order});
            return resposta;
        });
        w->show();
        // Focus moves and QApplication::focusWidget() count only in an active window, and most of
        // the checks below rest on them.
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    // The window goes first, then its data module. The error handler goes last, so errors raised
    // while closing still have somewhere to land, and it must go because it captures this test
    // object.
    void TearDown() override
    {
        w.reset();
        fixture.reset();
        ui::setErrorHandler({});
    }

    // Looks a widget up by its object name. It uses EXPECT because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    template <class T> T* child(const char* name)
    {
        T* widget = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QComboBox* linha() { return child<QComboBox>("cmbLinha"); }
    controls::TNumEdit* op() { return child<controls::TNumEdit>("edtOrdemProducao"); }
    controls::TNumEdit* ov() { return child<controls::TNumEdit>("edtOrdemVenda"); }
    QLineEdit* produto() { return child<QLineEdit>("edtProduto"); }
    QString texto(const char* label) { return child<QLabel>(label)->text(); }

    // The fixture's days, 01/03/2024 to 03/03/2024, typed into the date editors.
    void datasDoFixture()
    {
        child<QDateEdit>("edtDataInicial")->setDate(QDate(2024, 3, 1));
        child<QDateEdit>("edtDataFinal")->setDate(QDate(2024, 3, 3));
    }

    // Chooses by description because the position of a line depends on the company. A missing
    // description gives -1, which would clear the combo's choice, so it fails first.
    void escolheLinha(const QString& descricao)
    {
        QComboBox* combo = linha();
        const int index = combo->findText(descricao);
        ASSERT_GE(index, 0) << descricao.toStdString();
        combo->setCurrentIndex(index);
    }

    // Types `text` into a field and leaves it with Tab.
    void digitaESai(QWidget* field, const QString& text)
    {
        // Takes the focus first, so that the Tab below really leaves this field.
        field->setFocus(Qt::TabFocusReason);
        // Select all and Delete empty the field, so an empty `text` leaves it blank instead of
        // keeping the old value.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        // Leaving the field sets off its validation, so the labels, the focus and any message can
        // be checked as soon as this returns.
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // Stands in for the message and print dialogs, recording each one shown. Declared before
    // `scope`, which refers to it, so it is destroyed after it.
    ui::ScriptedUiServices dialogs;
    ui::ScopedServices scope{dialogs};
    std::unique_ptr<test::R210Fixture> fixture;
    std::unique_ptr<TF_RControleAmostra> w;
    std::vector<Consulta> consultas;
    // The next answer of the look-up. An invalid QVariant, its initial state, means the user
    // cancelled.
    QVariant resposta;
    QStringList erros;
};

TEST_P(R210Window, CaptionSizeControlsAndInitialContents)
{
    abre();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("R210 - Controle de Amostras Produção"));
    EXPECT_EQ(w->size(), QSize(588, 283));
    EXPECT_EQ(op()->value(), 0);
    // The order fields show nothing for zero, while the product field below shows "0". Both states
    // mean no filter.
    EXPECT_EQ(op()->text(), QString());
    EXPECT_EQ(ov()->value(), 0);
    EXPECT_EQ(produto()->text(), QStringLiteral("0"));
    EXPECT_EQ(texto("txtOrdemProducao"), QStringLiteral("<Todas>"));
    EXPECT_EQ(texto("txtOrdemVenda"), QStringLiteral("<Todas>"));
    EXPECT_EQ(texto("txtProduto"), QStringLiteral("<Todos>"));
    EXPECT_TRUE(child<QRadioButton>("rdbSorteadas")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("rdbSorteadasSemColeta")->isChecked());
    EXPECT_EQ(linha()->width(), 353);
    EXPECT_EQ(op()->width(), 81);
    EXPECT_EQ(child<QToolButton>("btnProduto")->size(), QSize(23, 23));
    // Tab order: line, dates, orders, product, the two sample modes.
    const char* ordem[] = {"edtDataInicial", "edtDataFinal", "edtOrdemProducao",
                           "edtOrdemVenda",  "edtProduto",   "rdbSorteadas"};
    // Starts at the line combo; each Tab is then sent to whatever holds the focus, so one wrong
    // step makes the following names fail too.
    linha()->setFocus(Qt::TabFocusReason);
    for (const char* name : ordem) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // The date editors' inner line edit holds the focus.
        while (focused && focused->objectName().isEmpty() && focused->parentWidget())
            focused = focused->parentWidget();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->objectName(), QString::fromLatin1(name));
    }
    // Tabbing through untouched fields leaves each of them, and their initial contents must pass
    // without a message.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// A company to open the window for, the order its list must have and the entry that must be
// chosen.
struct LinhaCase
{
    const char* name;
    double company;
    QStringList entries;
    const char* chosen;
};

// Reopens the window for each company. Company 2 owns "Desossa B", so that line moves ahead of
// "Ciclo" and "Desossa A", which keep their order.
TEST_P(R210Window, CurrentCompanysLinesComeFirstAndItsFirstIsChosen)
{
    const LinhaCase cases[] = {
        {"company 1", 1, {"Ciclo", "Desossa A", "Desossa B"}, "Ciclo"},
        {"company 2", 2, {"Desossa B", "Ciclo", "Desossa A"}, "Desossa B"},
        // No line of its own: the first of the list.
        {"company 3", 3, {"Ciclo", "Desossa A", "Desossa B"}, "Ciclo"},
    };
    for (const LinhaCase& c : cases) {
        SCOPED_TRACE(c.name);
        w.reset();
        abre(c.company);
        QStringList entries;
        for (int i = 0; i < linha()->count(); ++i)
            entries << linha()->itemText(i);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(linha()->currentText(), QString::fromUtf8(c.chosen));
        // The query's current row must agree with the combo from the start, not only after the
        // user has chosen.
        EXPECT_EQ(w->Q_Linha()->fieldByName("DESCRICAO").asString(), QString::fromUtf8(c.chosen));
        // Choosing another entry makes it the current row.
        linha()->setCurrentIndex(1);
        // Each case starts on entry 0, so choosing entry 1 is a real change that the combo
        // signals. For company 2 the row must become "Ciclo".
        EXPECT_EQ(w->Q_Linha()->fieldByName("DESCRICAO").asString(), c.entries.at(1));
    }
}

TEST_P(R210Window, BothDatesComeFromTheServersClock)
{
    // The server 30 hours behind the local clock: its date, not the local one.
    if (GetParam() == test::odbc::Path::Odbc) {
        GTEST_SKIP() << "the ODBC driver's sessions run on the machine's clock";
    }
    // More than 24 hours, so the two dates differ at any time of day: 10:00 on the 5th becomes
    // 04:00 on the 4th. A shift of 6 hours would often stay on the same day.
    abre(1, -30);
    const QDate servidor = datetime::toDate(DataHoraServidor());
    // Without a real difference the checks below would pass even if the window used the local
    // clock.
    ASSERT_NE(servidor, QDate::currentDate());
    EXPECT_EQ(child<QDateEdit>("edtDataInicial")->date(), servidor);
    EXPECT_EQ(child<QDateEdit>("edtDataFinal")->date(), servidor);
}

// Leaves each field with zero or nothing in it. The product is a text field, so a run of blanks
// must also count as empty.
TEST_P(R210Window, ZeroAndBlankFieldsMeanAllWithoutAMessage)
{
    abre();
    digitaESai(op(), QStringLiteral("0"));
    digitaESai(ov(), QString());
    for (const char* text : {"0", "", "   "}) {
        digitaESai(produto(), QString::fromLatin1(text));
        EXPECT_EQ(texto("txtProduto"), QStringLiteral("<Todos>"));
    }
    EXPECT_EQ(texto("txtOrdemProducao"), QStringLiteral("<Todas>"));
    EXPECT_EQ(texto("txtOrdemVenda"), QStringLiteral("<Todas>"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(erros.isEmpty());
}

// A text typed into a field and the label it must give. The production order and product tests
// share it.
struct OrdemCase
{
    const char* name;
    const char* typed;
    const char* label; // nullptr: not found
};

// The cases run on one window, each starting from what the last one left. Refusing 12 must
// therefore also remove the value and label that 10 had set.
TEST_P(R210Window, ProductionOrderMustBelongToTheLineAndTheDates)
{
    abre();
    escolheLinha(QStringLiteral("Desossa A"));
    datasDoFixture();
    const OrdemCase cases[] = {
        {"of the line within the dates", "10", "PCP A 01/03"},
        {"of another line", "12", nullptr},
        {"programmed after the last date", "13", nullptr},
        {"that does not exist", "999", nullptr},
    };
    for (const OrdemCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the previous case's message, so that the count of one below belongs to this case
        // alone.
        dialogs.clear();
        digitaESai(op(), QString::fromLatin1(c.typed));
        if (c.label) {
            EXPECT_EQ(texto("txtOrdemProducao"), QString::fromUtf8(c.label));
            EXPECT_EQ(op()->value(), QString::fromLatin1(c.typed).toDouble());
            EXPECT_TRUE(dialogs.messages().isEmpty());
            EXPECT_EQ(QApplication::focusWidget(), ov()) << "the focus moves on";
        } else {
            ASSERT_EQ(dialogs.shown().size(), 1u);
            EXPECT_EQ(dialogs.shown()[0].text,
                      QStringLiteral("Ordem Produção não cadastrada no Sistema!"));
            EXPECT_EQ(dialogs.shown()[0].type, ui::DialogType::Error);
            EXPECT_EQ(dialogs.shown()[0].buttons, ui::StandardButtons(ui::StandardButton::Ok));
            EXPECT_EQ(op()->value(), 0);
            EXPECT_EQ(texto("txtOrdemProducao"), QStringLiteral("<Todas>"));
            // A refused order holds the user in the field, unlike a refused product, which lets
            // the focus go on.
            EXPECT_EQ(QApplication::focusWidget(), op()) << "the focus stays";
        }
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Goes from a loose filter to a strict one: 101 is accepted while no production order is chosen,
// refused once PCP 11 is, and 100 is then accepted in its place.
TEST_P(R210Window, SalesOrderMustBeOnTheChosenProductionOrder)
{
    abre();
    escolheLinha(QStringLiteral("Desossa A"));
    datasDoFixture();
    // No production order: any PCP table of the line within the dates.
    digitaESai(ov(), QStringLiteral("101"));
    EXPECT_EQ(texto("txtOrdemVenda"), QStringLiteral("PV Europa"));
    // PCP 11 has items of order 100 only: 101 exists but is not on it.
    digitaESai(op(), QStringLiteral("11"));
    // Stops here if 11 was refused: the field would be back at zero, 101 would be accepted again,
    // and the checks below would mislead.
    ASSERT_EQ(texto("txtOrdemProducao"), QStringLiteral("PCP A 03/03"));
    digitaESai(ov(), QStringLiteral("101"));
    // Exactly one message in the whole test so far, so neither the first 101 nor the 11 raised
    // one.
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Ordem Venda não localizada no Sistema!")});
    EXPECT_EQ(ov()->value(), 0);
    EXPECT_EQ(texto("txtOrdemVenda"), QStringLiteral("<Todas>"));
    EXPECT_EQ(QApplication::focusWidget(), ov());
    digitaESai(ov(), QStringLiteral("100"));
    EXPECT_EQ(texto("txtOrdemVenda"), QStringLiteral("PV Mercado"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_P(R210Window, ProductIsValidatedByItsTrimmedCodeAndMustBePreWeighed)
{
    abre();
    // The three refusals have different causes but give the same message. A product that exists
    // without a description is treated as not registered.
    const OrdemCase cases[] = {
        {"surrounded by blanks", "  10101 ", "Picanha"},
        {"not marked for pre-weighing", "30101", nullptr},
        {"found with a NULL description", "20101", nullptr},
        {"unknown", "99999", nullptr},
    };
    for (const OrdemCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        digitaESai(produto(), QString::fromLatin1(c.typed));
        if (c.label) {
            EXPECT_EQ(texto("txtProduto"), QString::fromUtf8(c.label));
            EXPECT_TRUE(dialogs.messages().isEmpty());
        } else {
            EXPECT_EQ(dialogs.messages(),
                      QStringList{QStringLiteral("Produto não cadastrado no Sistema!")});
            // Back to "0", the value that stands for all products, so a refused code cannot stay
            // behind as a filter.
            EXPECT_EQ(produto()->text(), QStringLiteral("0"));
            EXPECT_EQ(texto("txtProduto"), QStringLiteral("<Todos>"));
            // The focus goes on to where the user moved it.
            EXPECT_EQ(QApplication::focusWidget(), child<QRadioButton>("rdbSorteadas"));
        }
    }
}

// `resposta` is left invalid, so each look-up counts as cancelled and the fields keep their values
// from one key press to the next.
TEST_P(R210Window, F3WithAnyModifierOpensTheLookUpWithItsArguments)
{
    abre();
    escolheLinha(QStringLiteral("Desossa A"));
    datasDoFixture();
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                               Qt::ControlModifier, Qt::AltModifier};
    for (Qt::KeyboardModifiers m : modifiers) {
        // Emptied on each pass, so a size of one means this key press opened the look-up exactly
        // once.
        consultas.clear();
        op()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(op(), Qt::Key_F3, m);
        ASSERT_EQ(consultas.size(), 1u) << int(m);
    }
    // Refers to the call recorded by the last pass, with Alt. The reference is good only until
    // `consultas` is cleared below.
    const Consulta& c = consultas.front();
    EXPECT_EQ(c.resultField, 1);
    EXPECT_EQ(c.defaultField, 2);
    EXPECT_EQ(c.defaultOperator, 3);
    EXPECT_EQ(c.style, pgWordSearch);
    EXPECT_EQ(c.orderField, QString());
    // Comparing with SQL built from the window's own filters would not show a filter that was read
    // wrongly, so the next two lines pin the dates and the line as literal text.
    EXPECT_EQ(c.sql, r210::pesquisaOrdemProducao(w->filtros()));
    EXPECT_TRUE(c.sql.contains(QStringLiteral("between '01/03/2024'  and '03/03/2024'")));
    EXPECT_TRUE(c.sql.contains(QStringLiteral("t.id_linha_producao = 1 ")));

    consultas.clear();
    produto()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(produto(), Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_EQ(consultas.size(), 1u);
    // The product look-up names an order field, where the production order one passes an empty
    // string.
    EXPECT_EQ(consultas[0].orderField, QStringLiteral("Descrição"));
    EXPECT_EQ(consultas[0].sql, r210::pesquisaProduto());
}

// Follows one window through the three look-ups, each answered with a value that validation
// accepts, so every field ends up filled and labelled.
TEST_P(R210Window, ALookUpFillsTheFieldAndValidatesIt)
{
    abre();
    escolheLinha(QStringLiteral("Desossa A"));
    datasDoFixture();
    // The product field had the focus: it is validated before the list opens.
    produto()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(produto(), QStringLiteral("99"));
    resposta = 11.0;
    QTest::mouseClick(child<QToolButton>("btnOrdemProducao"), Qt::LeftButton);
    // Only the leftover product text is refused, and that does not stop the look-up from opening
    // and filling the order.
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Produto não cadastrado no Sistema!")});
    EXPECT_EQ(op()->value(), 11);
    EXPECT_EQ(texto("txtOrdemProducao"), QStringLiteral("PCP A 03/03"));

    // The sales-order list follows the chosen production order.
    resposta = QStringLiteral("100");
    QTest::mouseClick(child<QToolButton>("btnOrdemVenda"), Qt::LeftButton);
    ASSERT_EQ(consultas.size(), 2u);
    // Oracle's decode returns the fourth argument unless the first equals the second. With order
    // 11 it gives 11; with 0 it would give the column itself, which restricts nothing.
    EXPECT_TRUE(consultas[1].sql.contains(QStringLiteral("decode( 11, 0 , t.id_tabela_pcp,11 )")));
    EXPECT_EQ(texto("txtOrdemVenda"), QStringLiteral("PV Mercado"));

    resposta = QStringLiteral("10101");
    QTest::mouseClick(child<QToolButton>("btnProduto"), Qt::LeftButton);
    EXPECT_EQ(produto()->text(), QStringLiteral("10101"));
    EXPECT_EQ(texto("txtProduto"), QStringLiteral("Picanha"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_P(R210Window, ACancelledLookUpChangesNothing)
{
    abre();
    escolheLinha(QStringLiteral("Desossa A"));
    datasDoFixture();
    digitaESai(op(), QStringLiteral("10"));
    dialogs.clear();
    resposta = QVariant(); // the user cancels
    for (const char* button : {"btnOrdemProducao", "btnOrdemVenda", "btnProduto"})
        QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton);
    // Three recorded calls prove that every button did open its look-up, so the unchanged fields
    // come from the cancelling.
    EXPECT_EQ(consultas.size(), 3u);
    EXPECT_EQ(op()->value(), 10);
    EXPECT_EQ(texto("txtOrdemProducao"), QStringLiteral("PCP A 01/03"));
    EXPECT_EQ(ov()->value(), 0);
    EXPECT_EQ(produto()->text(), QStringLiteral("0"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// Every filter set here differs from its opening value, so a window that took the restore for a
// first opening would show it: the line would go back to "Ciclo" and the order to zero.
TEST_P(R210Window, ARestoredWindowKeepsItsFilters)
{
    abre();
    escolheLinha(QStringLiteral("Desossa A"));
    datasDoFixture();
    digitaESai(op(), QStringLiteral("10"));
    digitaESai(produto(), QStringLiteral("10101"));
    // What the window system sends when the minimised window is restored.
    QShowEvent restored;
    // A show event caused by show() is not spontaneous; one from the window system is. The flag is
    // set by hand so that the test does not depend on a window manager.
    QSpontaneKeyEvent::setSpontaneous(&restored);
    QApplication::instance()->notify(w.get(), &restored); // sendEvent clears the flag
    // Then the same thing by way of Qt's own calls, with processEvents delivering what they leave
    // queued.
    w->showMinimized();
    w->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(linha()->currentText(), QStringLiteral("Desossa A"));
    EXPECT_EQ(child<QDateEdit>("edtDataInicial")->date(), QDate(2024, 3, 1));
    EXPECT_EQ(op()->value(), 10);
    EXPECT_EQ(texto("txtOrdemProducao"), QStringLiteral("PCP A 01/03"));
    EXPECT_EQ(texto("txtProduto"), QStringLiteral("Picanha"));
}

TEST_P(R210Window, NoLineAtAllIsSaidAndTheLookUpsWait)
{
    // A user who may see no company: the list comes back empty.
    abre(1, 0, "NINGUEM");
    // An answer is ready, so a look-up that opened in spite of the empty list would be recorded
    // and fill its field.
    resposta = 10.0;
    EXPECT_EQ(linha()->count(), 0);
    // The message comes while the window opens, before any click.
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Nenhuma linha de produção disponível.")});
    dialogs.clear();
    QTest::mouseClick(child<QToolButton>("btnOrdemProducao"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>("btnProduto"), Qt::LeftButton);
    // The product look-up stays shut too, although its SQL takes no line.
    EXPECT_TRUE(consultas.empty());
    // A typed order cannot belong to no line: refused without asking the server.
    digitaESai(op(), QStringLiteral("10"));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Ordem Produção não cadastrada no Sistema!")});
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_P(R210Window, VisualizaPreviewsInANewWindowAndClosesTheQuery)
{
    abre();
    escolheLinha(QStringLiteral("Desossa A"));
    datasDoFixture();
    // Stays -1 if the preview never appears, so the page check cannot pass by accident.
    int pages = -1;
    bool previewSeen = false;
    // Set up before the click, which does not return until the preview is closed.
    QuandoPronto quandoPreview([] { return !F_Preview.isNull() && F_Preview->isVisible(); },
                               [&] {
        previewSeen = true;
        // Gives the preview time to handle its pending events before the pages are counted.
        QTest::qWait(50);
        pages = w->ppRelatorio()->pageCount();
        // Ends the preview's modal loop and lets the click below return.
        F_Preview->close();
    });
    QTest::mouseClick(w->B_Visualiza(), Qt::LeftButton);
    EXPECT_TRUE(previewSeen);
    EXPECT_GE(pages, 1);
    EXPECT_TRUE(F_Preview.isNull()) << "released after the preview";
    EXPECT_FALSE(w->Q_Relatorio()->isActive());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_P(R210Window, ImprimeGoesThroughThePrintDialogAndKeepsTheQueryOpen)
{
    abre();
    escolheLinha(QStringLiteral("Desossa A"));
    datasDoFixture();
    test::TempDir dir;
    const QString pdf = dir.path(QStringLiteral("impresso.pdf"));
    // Answers the print dialog as a user who accepts it, after turning the printer to a PDF file,
    // so the test needs no real printer.
    dialogs.answerPrintWith([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QTest::mouseClick(w->B_Imprime(), Qt::LeftButton);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].print.allowPrintToFile);
    // QFileInfo gives size 0 for a missing file, so this covers both a missing and an empty one.
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    // Printing leaves the query open, where the preview and the export close it.
    EXPECT_TRUE(w->Q_Relatorio()->isActive());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

namespace {

TEST_P(R210Window, ExportarRunsTheQueryAndOpensTheExportDialog)
{
    abre();
    escolheLinha(QStringLiteral("Desossa A"));
    datasDoFixture();
    ASSERT_TRUE(w->B_Exportar()->isVisible());
    EXPECT_EQ(w->B_Exportar()->text(), QStringLiteral("E&xportar"));
    QString dialog;
    bool queryOpen = false;
    int rows = 0;
    // Waits for any modal widget, not a particular one. If a message box came up instead, it would
    // be closed and its name would fail the check below.
    QuandoPronto quandoDialogo([] { return QApplication::activeModalWidget() != nullptr; },
                               [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Copied now, because the dialog may be gone by the time the click returns.
        dialog = modal->objectName();
        queryOpen = w->Q_Relatorio()->isActive();
        if (queryOpen) {
            // Goes to the last row before counting, so the count covers the whole result even if
            // rows are fetched only as they are reached.
            w->Q_Relatorio()->last();
            rows = w->Q_Relatorio()->recordCount();
        }
        modal->close();
    });
    QTest::mouseClick(w->B_Exportar(), Qt::LeftButton);
    EXPECT_EQ(dialog, QStringLiteral("F_RelatorioExportar"));
    EXPECT_TRUE(queryOpen);
    EXPECT_EQ(rows, 4) << "pre-labels 1, 3, 4 and 5";
    EXPECT_FALSE(w->Q_Relatorio()->isActive());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The headless commands leave the report query closed and reading both ways again, whether
// the file was written or the command failed on its way.
TEST_P(R210Window, HeadlessCommandsCloseTheQueryHoweverTheyEnd)
{
    abre();
    escolheLinha(QStringLiteral("Desossa A"));
    datasDoFixture();
    const test::TempDir dir;
    // A file to write, the command that writes it and whether it can succeed. The folder
    // "sem-pasta" is never created, so those two writes must fail.
    struct Caso
    {
        const char* arquivo;
        bool pdf;
        bool gravado;
    };
    const Caso casos[] = {{"r210.pdf", true, true},
                          {"sem-pasta/r210.pdf", true, false},
                          {"r210.xlsx", false, true},
                          {"sem-pasta/r210.xlsx", false, false}};
    for (const Caso& c : casos) {
        const QString alvo = dir.path(QString::fromLatin1(c.arquivo));
        bool falhou = false;
        // A failure may come as an exception from either command or as a non-empty result from
        // geraPlanilha. Both count the same here.
        try {
            if (c.pdf)
                w->geraPdf(alvo);
            else
                falhou = !w->geraPlanilha(alvo).isEmpty();
        } catch (const std::exception&) {
            falhou = true;
        }
        EXPECT_EQ(falhou, !c.gravado) << c.arquivo;
        EXPECT_EQ(QFileInfo::exists(alvo), c.gravado) << c.arquivo;
        // All the cases share one window, so a query left open or one-way by a failed command
        // would also spoil the next case.
        EXPECT_FALSE(w->Q_Relatorio()->isActive()) << c.arquivo;
        EXPECT_FALSE(w->Q_Relatorio()->isUniDirectional()) << c.arquivo;
    }
}

// Runs each test of the suite once per connection path and puts the path's name in the test name,
// so that a failure tells which connection it came from.
INSTANTIATE_TEST_SUITE_P(Paths, R210Window,
                         ::testing::Values(test::odbc::Path::Embedded, test::odbc::Path::Odbc),
                         [](const auto& info) { return test::odbc::pathName(info.param); });

} // namespace
