/*
 * Drives TF_PesquisaGlobal2 with simulated keys and clicks and checks what it lists, where the
 * focus goes and which value it returns. The script given to open() runs while dlg.Open is still
 * waiting, so it has to end with a step that closes the dialog. In this dialog a search that finds
 * one row does not confirm it: the focus moves to the grid, and a second Enter there makes the
 * choice.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "controls/grid/DataGrid.h"
#include "db/Query.h"
#include "search/SearchDialogs.h"
#include "tests/search/SearchFixture.h"

using namespace orbex;

namespace {

class PesquisaGlobal2 : public test::SearchFixture
{
protected:
    // Positions count from 1: field 2 of the default statement is the description, and operator 1
    // is Contendo here. The script is queued before Open, which returns only once the dialog has
    // closed.
    QVariant open(std::function<void()> script, int resultField = 1, int defaultField = 2,
                  int defaultOperator = 1, pgStyle style = pgWordSearch,
                  const QString& sql = produtos())
    {
        whenShown(&dlg, std::move(script));
        return dlg.Open(sql, resultField, defaultField, defaultOperator, style);
    }
    void type(const QString& text) { test::SearchFixture::type(text); }
    // The key goes to whichever widget has the focus, so a script sets the focus first when it
    // matters.
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    int rows() { return dlg.DBGrid1()->model()->rowCount(); }

    TF_PesquisaGlobal2 dlg;
};

TEST_F(PesquisaGlobal2, OwnOperatorOrderAndNoSelfConfirmation)
{
    const QVariant result = open([&] {
        EXPECT_EQ(dlg.ComboBox2()->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(dlg.ComboBox2()->itemText(1), QStringLiteral("Iniciado"));
        EXPECT_EQ(QApplication::focusWidget(), dlg.Word_Search());
        EXPECT_TRUE(dlg.B_Pesquisa()->isEnabled());
        screenshot(&dlg, QStringLiteral("PesquisaGlobal2"));
        type(QStringLiteral("picanha"));
        key(Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible()) << "one row found, the dialog stays";
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(QApplication::focusWidget(), dlg.DBGrid1()->table());
        key(Qt::Key_Return);
    });
    EXPECT_EQ(result.toString(), QStringLiteral("10101"));
}

TEST_F(PesquisaGlobal2, EnterAnywhereInThePanelSearches)
{
    open([&] {
        type(QStringLiteral("cost"));
        dlg.ComboBox1()->setFocus();
        key(Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(rows(), 2);
        EXPECT_EQ(QApplication::focusWidget(), dlg.DBGrid1()->table());
        dlg.RadioIdentico()->setFocus();
        QTest::keyClick(dlg.RadioIdentico(), Qt::Key_Space);
        key(Qt::Key_Return);
        // The listing was 2 rows in the opening case mode; comparing the word as typed drops them.
        EXPECT_EQ(rows(), 0) << "'cost' is lower case, the column is not";
        // An empty word still searches: with Contendo every non-null row.
        dlg.Word_Search()->clear();
        QTest::mouseClick(dlg.B_Pesquisa(), Qt::LeftButton);
        EXPECT_EQ(rows(), 9);
        key(Qt::Key_Escape);
    });
}

TEST_F(PesquisaGlobal2, RowidIsAColumnLikeAnyOther)
{
    // Result and default field are both position 1, the ROWID, which stays visible and can be
    // chosen here.
    open(
        [&] {
        EXPECT_EQ(dlg.DBGrid1()->model()->columnCount(), 2);
        EXPECT_EQ(dlg.ComboBox1()->itemText(0).toUpper(), QStringLiteral("ROWID"));
        EXPECT_EQ(dlg.ComboBox1()->currentIndex(), 0);
        key(Qt::Key_Escape);
        },
        1, 1, 1, pgWordSearch,
        QStringLiteral("select p.rowid, p.descricao \"Descrição\" from orbex_ven.produto p"));
}

TEST_F(PesquisaGlobal2, SingleStyle)
{
    const QVariant result = open(
        [&] {
        EXPECT_FALSE(dlg.Panel1()->isVisible());
        // Kept to show that F3 leaves the statement alone when the style has no search panel.
        const QStringList before = dlg.Query()->sql();
        dlg.DBGrid1()->table()->setFocus();
        key(Qt::Key_F3);
        EXPECT_EQ(dlg.Query()->sql(), before);
        QTest::mouseClick(dlg.B_OK(), Qt::LeftButton);
        },
        2, 2, 1, pgSingle);
    EXPECT_EQ(result.toString(), QStringLiteral("Picanha"));
}

} // namespace
