// The R210 window's look-ups through the real search dialog, as a user meets them: F3 in a
// field opens the shared dialog on the field's list, the user types a word, searches with
// Enter and picks a row with Enter; Esc leaves everything as it was.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "controls/NumEdit.h"
#include "controls/grid/DataGrid.h"
#include "r210/U_RControleAmostra.h"
#include "search/SearchDialogs.h"
#include "tests/r210/R210Fixture.h"
#include "ui/ErrorHandling.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex;

namespace {

// Every test runs on both connection paths of the data module (see R210Fixture).
class R210LookUpDialog : public ::testing::TestWithParam<test::odbc::Path>
{
protected:
    void SetUp() override
    {
        fixture = std::make_unique<test::R210Fixture>(1, 0, "TESTE", GetParam());
        ui::setErrorHandler(
            [this](QObject*, const std::exception& e) { erros << ui::errorMessage(e); });
        dialogo = std::make_unique<TF_PesquisaGlobal5>();
        F_PesquisaGlobal5 = dialogo.get();
        w = std::make_unique<TF_RControleAmostra>();
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        const int linha = w->findChild<QComboBox*>("cmbLinha")->findText("Desossa A");
        ASSERT_GE(linha, 0);
        w->findChild<QComboBox*>("cmbLinha")->setCurrentIndex(linha);
        w->findChild<QDateEdit*>("edtDataInicial")->setDate(QDate(2024, 3, 1));
        w->findChild<QDateEdit*>("edtDataFinal")->setDate(QDate(2024, 3, 3));
    }

    void TearDown() override
    {
        w.reset();
        F_PesquisaGlobal5 = nullptr;
        dialogo.reset();
        fixture.reset();
        ui::setErrorHandler({});
    }

    QWidget* campo(const char* name) { return w->findChild<QWidget*>(QString::fromLatin1(name)); }
    QString texto(const char* name)
    {
        return w->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    // Presses F3 in `field`; `user` then acts on the dialog from inside its modal loop. A
    // dialog the user left open is cancelled, so a failing test cannot hang.
    void f3(const char* field, const std::function<void(TF_PesquisaGlobal5&)>& user)
    {
        bool abriu = false;
        QTimer::singleShot(0, [&] {
            abriu = QTest::qWaitForWindowActive(dialogo.get());
            if (abriu)
                user(*dialogo);
            if (dialogo->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialogo->reject();
            }
        });
        QWidget* alvo = campo(field);
        alvo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(alvo, Qt::Key_F3);
        EXPECT_TRUE(abriu) << field;
    }

    // Types a word into the search box and searches with Enter.
    static void pesquisa(TF_PesquisaGlobal5& d, const QString& palavra)
    {
        QLineEdit* word = d.Word_Search();
        ASSERT_EQ(QApplication::focusWidget(), word) << "the word box has the focus";
        QTest::keyClick(word, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(word, palavra);
        QTest::keyClick(word, Qt::Key_Return);
    }

    // Clicks the grid row whose "Código" is `codigo` and confirms it with Enter.
    static void escolhe(TF_PesquisaGlobal5& d, const QString& codigo)
    {
        grid::DataGrid* grade = d.DBGrid1();
        QTableView* tabela = grade->table();
        grade->model()->fetchAll();
        int linha = -1;
        for (int r = 0; r < grade->model()->rowCount(); ++r) {
            if (grade->model()->value(r, QStringLiteral("Código")).trimmed() == codigo)
                linha = r;
        }
        ASSERT_GE(linha, 0) << codigo.toStdString();
        ASSERT_GT(grade->model()->rowCount(), 1) << "a choice among several rows";
        const int coluna = tabela->horizontalHeader()->logicalIndex(0);
        const QRect celula = tabela->visualRect(grade->model()->index(linha, coluna));
        QTest::mouseClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
        ASSERT_EQ(QApplication::focusWidget(), tabela) << "the click puts the focus in the list";
        QTest::keyClick(tabela, Qt::Key_Return);
    }

    ui::ScriptedUiServices dialogs;
    ui::ScopedServices scope{dialogs};
    std::unique_ptr<test::R210Fixture> fixture;
    std::unique_ptr<TF_PesquisaGlobal5> dialogo;
    std::unique_ptr<TF_RControleAmostra> w;
    QStringList erros;
};

struct Escolha
{
    const char* field;
    const char* word;
    const char* code; // the row picked; empty: the word leaves one row, taken at once
    const char* label;
    const char* shown; // the field's text afterwards
    const char* description;
};

TEST_P(R210LookUpDialog, F3TypeAWordAndEnterFillTheFieldAndItsDescription)
{
    const Escolha casos[] = {
        // Two orders of the line within the days: the older one is picked in the list.
        {"edtOrdemProducao", "PCP A", "10", "txtOrdemProducao", "10", "PCP A 01/03"},
        // The sales orders of that production order: one of two.
        {"edtOrdemVenda", "PV", "100", "txtOrdemVenda", "100", "PV Mercado"},
        // One product answers the word: chosen without a second Enter.
        {"edtProduto", "alcat", "", "txtProduto", "10102", "Alcatra"},
    };
    for (const Escolha& c : casos) {
        SCOPED_TRACE(c.field);
        f3(c.field, [&](TF_PesquisaGlobal5& d) {
            pesquisa(d, QString::fromUtf8(c.word));
            if (*c.code)
                escolhe(d, QString::fromLatin1(c.code));
        });
        EXPECT_FALSE(dialogo->isVisible());
        auto* numero = qobject_cast<controls::TNumEdit*>(campo(c.field));
        const QString mostrado = numero ? QString::number(numero->value())
                                        : qobject_cast<QLineEdit*>(campo(c.field))->text();
        EXPECT_EQ(mostrado.toStdString(), c.shown);
        EXPECT_EQ(texto(c.label).toStdString(), c.description);
    }
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_P(R210LookUpDialog, EscClosesTheDialogAndChangesNothing)
{
    // Filters already chosen by typing.
    for (const auto& [field, value] :
         {std::pair{"edtOrdemProducao", "11"}, std::pair{"edtOrdemVenda", "100"},
          std::pair{"edtProduto", "10101"}}) {
        QWidget* alvo = campo(field);
        alvo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(alvo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(alvo, QString::fromLatin1(value));
        QTest::keyClick(alvo, Qt::Key_Tab);
    }
    ASSERT_EQ(texto("txtOrdemProducao"), QStringLiteral("PCP A 03/03"));
    ASSERT_EQ(texto("txtOrdemVenda"), QStringLiteral("PV Mercado"));
    ASSERT_EQ(texto("txtProduto"), QStringLiteral("Picanha"));

    for (const char* field : {"edtOrdemProducao", "edtOrdemVenda", "edtProduto"}) {
        SCOPED_TRACE(field);
        f3(field, [](TF_PesquisaGlobal5& d) {
            // A word typed, then the user thinks better of it.
            QTest::keyClicks(d.Word_Search(), QStringLiteral("PICANHA"));
            QTest::keyClick(d.Word_Search(), Qt::Key_Escape);
        });
        EXPECT_FALSE(dialogo->isVisible());
    }
    EXPECT_EQ(qobject_cast<controls::TNumEdit*>(campo("edtOrdemProducao"))->value(), 11);
    EXPECT_EQ(texto("txtOrdemProducao"), QStringLiteral("PCP A 03/03"));
    EXPECT_EQ(qobject_cast<controls::TNumEdit*>(campo("edtOrdemVenda"))->value(), 100);
    EXPECT_EQ(texto("txtOrdemVenda"), QStringLiteral("PV Mercado"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(campo("edtProduto"))->text(), QStringLiteral("10101"));
    EXPECT_EQ(texto("txtProduto"), QStringLiteral("Picanha"));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Paths, R210LookUpDialog,
                         ::testing::Values(test::odbc::Path::Embedded, test::odbc::Path::Odbc),
                         [](const auto& info) { return test::odbc::pathName(info.param); });

} // namespace
