/*
 * Runs the TF_PesquisaGlobal dialog against the nine products of SearchFixture and checks what it
 * lists, returns and keeps. Open() blocks while the dialog is up, so each test hands open() a
 * script that types, clicks and checks from inside that wait and ends by confirming or cancelling.
 * Returned values and GetResults() are mostly checked afterwards. Each test has its own dlg, so a
 * row kept from an earlier call comes from an earlier open() in the same test.
 */
#include <QApplication>
#include <QHeaderView>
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

class PesquisaGlobal : public test::SearchFixture
{
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        setStatement(QStringLiteral("select codigo_produto \"Código\", descricao \"Descrição\" "
                                    "from orbex_ven.produto\nwhere upper(descricao) like "
                                    ":WordSearch"));
        dlg.WordSearch = true;
        dlg.ResultField = 1;
    }
    void setStatement(const QString& sql) { dlg.Query()->setSql(sql.split(QLatin1Char('\n'))); }
    // The script has to be queued before Open(), which returns only once the dialog has closed.
    // Locals captured by reference are therefore still alive when it runs.
    QVariant open(std::function<void()> script)
    {
        whenShown(&dlg, std::move(script));
        return dlg.Open();
    }
    void type(const QString& text) { test::SearchFixture::type(text); }
    // Goes to the widget that has the focus, so the same key differs by place: Return searches in
    // the word box and confirms the row in the table.
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    int rows() { return dlg.DBGrid1()->model()->rowCount(); }
    QString cell(int row, int column)
    {
        auto* m = dlg.DBGrid1()->model();
        m->fetchAll();
        return m->data(m->index(row, column)).toString();
    }
    // Clicks the middle of a title. A section starting at 100 and 60 wide gives x = 130, relative
    // to the header's viewport, which is why the viewport gets the click.
    void clickTitle(int section)
    {
        QHeaderView* h = dlg.DBGrid1()->table()->horizontalHeader();
        const int x = h->sectionViewportPosition(section) + h->sectionSize(section) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }

    TF_PesquisaGlobal dlg;
};

TEST_F(PesquisaGlobal, OpensWithAnEmptyWordAndAPatternOfPercentSigns)
{
    dlg.Word_Search()->setText(QStringLiteral("left from before"));
    const QVariant result = open([&] {
        EXPECT_TRUE(dlg.Word_Search()->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), dlg.Word_Search());
        // An empty word leaves nothing between the two percent signs, and LIKE then matches all
        // nine descriptions.
        EXPECT_EQ(dlg.Query()->paramByName(QStringLiteral("WordSearch")).value().toString(),
                  QStringLiteral("%%"));
        EXPECT_EQ(rows(), 9);
        screenshot(&dlg, QStringLiteral("PesquisaGlobal"));
        // The pattern becomes %COSTELA J%, which Costela alone does not match, so only product
        // 20202 is left.
        type(QStringLiteral("costela j"));
        key(Qt::Key_Return);
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(QApplication::focusWidget(), dlg.DBGrid1()->table());
        key(Qt::Key_Return);
    });
    EXPECT_EQ(result.toString(), QStringLiteral("20202"));
    EXPECT_EQ(dlg.GetResults(1), result);
    EXPECT_EQ(dlg.GetResults(2).toString(), QStringLiteral("Costela Janela"));
    // The statement has two columns, counted from 1, so 3 and 0 are both out of range and give
    // null.
    EXPECT_TRUE(dlg.GetResults(3).isNull());
    EXPECT_TRUE(dlg.GetResults(0).isNull());
}

TEST_F(PesquisaGlobal, MatchModes)
{
    open([&] {
        QTest::mouseClick(dlg.RadioButton2(), Qt::LeftButton);
        EXPECT_EQ(rows(), 9) << "choosing a mode does not search";
        dlg.Word_Search()->setFocus();
        // RadioButton2 matches at the start. Picanha, Alcatra and 50% desconto also contain a c,
        // so matching anywhere would list seven rows instead of four.
        type(QStringLiteral("c"));
        key(Qt::Key_Return);
        EXPECT_EQ(rows(), 4) << "Carcaça, Costela, Costela Janela, coração";
        QTest::mouseClick(dlg.RadioButton3(), Qt::LeftButton);
        QTest::mouseClick(dlg.B_Pesquisa(), Qt::LeftButton);
        EXPECT_EQ(rows(), 0);
        dlg.Word_Search()->setFocus();
        key(Qt::Key_Escape);
        EXPECT_TRUE(dlg.isVisible()) << "Esc in the word box does nothing";
        dlg.DBGrid1()->table()->setFocus();
        key(Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    });
}

TEST_F(PesquisaGlobal, TitleClicksAlternateAndKeepTheParameter)
{
    open([&] {
        type(QStringLiteral("cost"));
        key(Qt::Key_Return);
        // Titles count from 0 but GetResults() from 1, so title 1 is the description.
        clickTitle(1);
        const QString first = dlg.Query()->sql().join("\n");
        EXPECT_TRUE(first.endsWith(" order by \"Descrição\" ASC /* ORDER ASC */"))
            << first.toStdString();
        // The statement was set as two lines; the rewritten text is stored as a single entry.
        EXPECT_EQ(dlg.Query()->sql().size(), 1);
        EXPECT_EQ(cell(0, 1), QStringLiteral("Costela"));
        EXPECT_EQ(dlg.Query()->paramByName(QStringLiteral("WordSearch")).value().toString(),
                  QStringLiteral("%COST%"));
        clickTitle(1);
        EXPECT_TRUE(dlg.Query()->sql().join("\n").endsWith(
            " order by \"Descrição\" DESC /* ORDER DESC */"));
        EXPECT_EQ(cell(0, 1), QStringLiteral("Costela Janela"));
        EXPECT_EQ(rows(), 2) << "the filter stayed";
        clickTitle(0);
        EXPECT_TRUE(
            dlg.Query()->sql().join("\n").endsWith(" order by \"Código\" ASC /* ORDER ASC */"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        key(Qt::Key_Escape);
    });
}

TEST_F(PesquisaGlobal, ABadSplitShowsErroNoFiltroAndRestoresTheStatement)
{
    // The name somewhere_x contains the letters "where", which the split takes for the start of a
    // filter. The click then builds "descricao some where x from orbex_ven.produto", which cannot
    // run.
    setStatement(QStringLiteral("select codigo_produto \"Código\", descricao somewhere_x "
                                "from orbex_ven.produto"));
    dlg.WordSearch = false;
    open([&] {
        EXPECT_FALSE(dlg.Panel1()->isVisible());
        EXPECT_EQ(rows(), 9);
        const QStringList before = dlg.Query()->sql();
        clickTitle(0);
        // A failed ASSERT leaves only this lambda; whenShown() then closes the dialog, so Open()
        // still returns.
        ASSERT_EQ(dialogs.messages(), QStringList({"Erro no filtro!"}));
        EXPECT_EQ(dlg.Query()->sql(), before);
        EXPECT_TRUE(dlg.Query()->isActive());
        EXPECT_EQ(rows(), 9);
        EXPECT_TRUE(errors.isEmpty()) << "ended silently";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        key(Qt::Key_Escape);
    });
}

TEST_F(PesquisaGlobal, CancelGivesNullAndKeepsTheResults)
{
    open([&] {
        dlg.DBGrid1()->table()->setFocus();
        key(Qt::Key_Return);
    });
    const QVariant kept = dlg.GetResults(2);
    // The second opening has another statement and is cancelled, so the row kept from the first
    // must be neither cleared nor replaced.
    setStatement(QStringLiteral("select codigo_produto, descricao from orbex_ven.produto "
                                "where descricao like :WordSearch"));
    const QVariant result = open([&] { QTest::mouseClick(dlg.B_Cancela(), Qt::LeftButton); });
    EXPECT_TRUE(result.isNull());
    EXPECT_EQ(dlg.GetResults(2), kept);
    EXPECT_EQ(kept.toString(), QStringLiteral("Picanha"));
}

// Confirming an empty listing replaces the row kept from the call before: every column of
// the stored row is null, as the returned value is.
TEST_F(PesquisaGlobal, ConfirmingAnEmptyListingLeavesNoRowOfAnEarlierCall)
{
    open([&] {
        dlg.DBGrid1()->table()->setFocus();
        key(Qt::Key_Return);
    });
    ASSERT_EQ(dlg.GetResults(2).toString(), QStringLiteral("Picanha"));
    setStatement(QStringLiteral("select codigo_produto \"Código\", descricao \"Descrição\" "
                                "from orbex_ven.produto\nwhere upper(descricao) like "
                                ":WordSearch"));
    const QVariant result = open([&] {
        type(QStringLiteral("nada disso"));
        key(Qt::Key_Return);
        EXPECT_EQ(rows(), 0);
        // B_OK closes the dialog even with no row to take, and this counts as a confirmation,
        // unlike B_Cancela.
        QTest::mouseClick(dlg.B_OK(), Qt::LeftButton);
    });
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(result.isNull());
    for (int column : {1, 2})
        EXPECT_TRUE(dlg.GetResults(column).isNull()) << "column " << column;
}

// A date column comes back as a date and time from this dialog as from the search dialog,
// both as the returned value and through GetResults.
TEST_F(PesquisaGlobal, ADateColumnComesBackAsADateAsFromTheSearchDialog)
{
    const QDateTime expected(QDate(2026, 11, 5), QTime(0, 0));
    setStatement(QStringLiteral(
        "select to_date('05/11/2026', 'dd/mm/yyyy') \"Data\", descricao \"Descrição\" "
        "from orbex_ven.produto\nwhere upper(descricao) like :WordSearch"));
    const QVariant result = open([&] {
        dlg.DBGrid1()->table()->setFocus();
        key(Qt::Key_Return);
    });
    // The type is checked as well because toDateTime() also converts a suitable text, so the next
    // check alone could pass for a string.
    EXPECT_EQ(result.typeId(), QMetaType::QDateTime) << result.typeName();
    EXPECT_EQ(result.toDateTime(), expected);
    EXPECT_EQ(dlg.GetResults(1), result);

    TF_PesquisaGlobal5 other;
    whenShown(&other, [&] { QTest::mouseClick(other.B_OK(), Qt::LeftButton); });
    const QVariant fromOther = other.Open(
        QStringLiteral("select to_date('05/11/2026', 'dd/mm/yyyy') \"Data\", descricao "
                       "\"Descrição\" from orbex_ven.produto"),
        1, 2, 3, pgWordSearch, QString());
    EXPECT_EQ(fromOther, result);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
