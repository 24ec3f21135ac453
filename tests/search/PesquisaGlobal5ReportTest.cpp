/*
 * Tests TF_PesquisaGlobal5Report, which takes its input from parametrosPesquisa and returns a list
 * of texts. Null means the dialog was cancelled or failed to open, an empty list means several
 * rows were listed and none marked, and otherwise the list holds the result column of the chosen
 * rows. Open puts the parameters back to their defaults when it ends, so they are filled again
 * before another call on the same dialog. The scripts run while Open waits and either close the
 * dialog themselves or rely on a search that finds a single row, which confirms at once.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "controls/grid/DataGrid.h"
#include "db/Query.h"
#include "search/SearchDialogs.h"
#include "tests/search/SearchFixture.h"

using namespace orbex;

namespace {

// SEL first, the key, the description and the status column last.
const QString kMulti = QStringLiteral(
    "select 0 SEL, codigo_produto \"Código\", descricao \"Descrição\", "
    "utiliza_pre_pesagem ATIVO from orbex_ven.produto");
// No SEL and no status column, so neither the marking panel nor the status boxes appear.
const QString kSingle = QStringLiteral(
    "select codigo_produto \"Código\", descricao \"Descrição\" from orbex_ven.produto");

class PesquisaGlobal5Report : public test::SearchFixture
{
protected:
    // Sets the statement and the mode on each call because Open clears them at its end. A test
    // that needs another ResultField or DefaultField assigns it just before calling this. The
    // result is null when the script cancels.
    std::unique_ptr<QStringList> open(const QString& sql, bool multi, std::function<void()> script)
    {
        dlg.parametrosPesquisa.Sql = sql;
        dlg.parametrosPesquisa.utilizaMultiplasSelecao = multi;
        whenShown(&dlg, std::move(script));
        return dlg.Open();
    }

    void type(const QString& text) { test::SearchFixture::type(text); }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    grid::QueryModel& model() { return *dlg.DBGrid1()->model(); }
    // The rows listed (the grid reads them as it shows them; here all at once).
    int rows()
    {
        // Without this the count would cover just the rows the grid has read so far.
        model().fetchAll();
        return model().rowCount();
    }
    QTableView* table() { return dlg.DBGrid1()->table(); }
    // The point is in viewport coordinates, so the clicks that use it are sent to
    // table()->viewport() and not to the table.
    QPoint centre(int row, int column)
    {
        return table()->visualRect(model().index(row, column)).center();
    }
    // Selecting the old word first makes the new one replace it instead of being added to it. If
    // the search finds one row the dialog confirms and closes, so steps after this call need a
    // word that finds none or several.
    void search(const QString& word)
    {
        dlg.Word_Search()->setFocus();
        dlg.Word_Search()->selectAll();
        type(word);
        key(Qt::Key_Return);
    }

    TF_PesquisaGlobal5Report dlg;
};

TEST_F(PesquisaGlobal5Report, MultiSelectOpening)
{
    auto result = open(kMulti, true, [&] {
        EXPECT_TRUE(dlg.pnlMultiplasSelecao()->isVisible());
        EXPECT_TRUE(dlg.pnlAtivo()->isVisible()) << "found from the text ATIVO";
        EXPECT_TRUE(dlg.chkAtivos()->isChecked());
        EXPECT_FALSE(dlg.chkInativos()->isChecked());
        EXPECT_EQ(rows(), 7) << "only actives listed";
        EXPECT_EQ(model().columnCount(), 3) << "SEL, Código, Descrição; the status hidden";
        EXPECT_EQ(model().checkField(), QStringLiteral("SEL"));
        EXPECT_EQ(model().headerData(0, Qt::Horizontal).toString(), QString());
        QStringList chooser;
        for (int i = 0; i < dlg.ComboBox1()->count(); ++i)
            chooser << dlg.ComboBox1()->itemText(i);
        // SEL and the status column are left out of the chooser: neither is something to search
        // by.
        EXPECT_EQ(chooser, QStringList({"Código", "Descrição"}));
        EXPECT_EQ(dlg.ComboBox1()->currentText(), QStringLiteral("Descrição"));
        EXPECT_EQ(QApplication::focusWidget(), dlg.Word_Search());
        // The checked Ativos box reaches the server as a condition in the last line of the
        // statement, which is why 7 rows are listed and not all 9.
        EXPECT_TRUE(dlg.Query()->sql().last().contains(" AND ATIVO = 1 "));
        QTest::mouseClick(dlg.chkInativos(), Qt::LeftButton);
        // A row is marked before cancelling, so the null result below shows that Escape discards
        // the marks.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, centre(1, 0));
        screenshot(&dlg, QStringLiteral("PesquisaGlobal5Report"));
        key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(dlg.parametrosPesquisa.Sql.isEmpty()) << "reset when cancelled";
    EXPECT_EQ(dlg.parametrosPesquisa.ResultField.toInt(), 1);
}

TEST_F(PesquisaGlobal5Report, SeveralRowsNoneMarkedGiveAnEmptyList)
{
    dlg.parametrosPesquisa.ResultField = 1;
    // Confirms with 7 rows listed and no mark. With more than one row the current row is not taken
    // as the choice, and the list comes back empty but not null.
    auto result = open(kMulti, true, [&] { QTest::mouseClick(dlg.B_OK(), Qt::LeftButton); });
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isEmpty());
    EXPECT_TRUE(dlg.parametrosPesquisa.Sql.isEmpty()) << "reset after collecting";
}

TEST_F(PesquisaGlobal5Report, TheSingleUnmarkedRowIsTheChoice)
{
    // The script has no closing step: the search finds one row, and that confirms the dialog. The
    // row's code is returned although its box was never marked.
    auto result = open(kMulti, true, [&] { search(QStringLiteral("picanha")); });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, QStringList({"10101"}));
}

TEST_F(PesquisaGlobal5Report, DoubleClickMarksAndConfirms)
{
    auto result = open(kMulti, true, [&] {
        // The letter must leave several rows, or the search would confirm before a row could be
        // marked.
        search(QStringLiteral("o"));
        ASSERT_EQ(rows(), 3);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, centre(0, 0));
        // The double click lands on a data column, not on the check box, and still marks its row.
        // Row 1 of the three stays unmarked, so 50501 is missing from the result.
        doubleClick(table()->viewport(), centre(2, 1));
    });
    ASSERT_NE(result, nullptr);
    // Actives whose description holds an O: Costela, coração, 50% desconto; the first
    // marked by a click, the last by the double click.
    EXPECT_EQ(*result, QStringList({"20201", "80801"}));
}

TEST_F(PesquisaGlobal5Report, MarkingCommandsAndANewSearchClearingMarks)
{
    auto result = open(kMulti, true, [&] {
        QTest::mouseClick(dlg.b_SelecionarTodos(), Qt::LeftButton);
        for (int r = 0; r < rows(); ++r)
            EXPECT_EQ(model().data(model().index(r, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
        // Every row was marked, so inverting leaves none marked.
        QTest::mouseClick(dlg.b_InverterSelecao(), Qt::LeftButton);
        EXPECT_EQ(model().data(model().index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, centre(1, 0));
        // Before this only row 1 is marked. Inverting clears it and marks the others, which is why
        // row 2 is checked next to it.
        QTest::mouseClick(dlg.b_InverterSelecao(), Qt::LeftButton);
        EXPECT_EQ(model().data(model().index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(model().data(model().index(2, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
        QTest::mouseClick(dlg.b_DesmarcarTodos(), Qt::LeftButton);
        EXPECT_EQ(model().data(model().index(2, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
        // Marks everything again so that the search below has marks to lose.
        QTest::mouseClick(dlg.b_SelecionarTodos(), Qt::LeftButton);
        // A new search starts from the statement: the marks are gone.
        search(QStringLiteral(""));
        // SEL is the constant 0 in kMulti, so rows read again come back unmarked.
        for (int r = 0; r < rows(); ++r)
            EXPECT_EQ(model().data(model().index(r, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
        QTest::mouseClick(dlg.B_OK(), Qt::LeftButton);
    });
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isEmpty());
}

TEST_F(PesquisaGlobal5Report, StatusBoxesFilterAndBothClearAsksForOne)
{
    open(kMulti, true, [&] {
        // Inativos joins Ativos, which is checked from the start: 7 active and 2 inactive rows
        // make 9.
        QTest::mouseClick(dlg.chkInativos(), Qt::LeftButton);
        EXPECT_EQ(rows(), 9) << "both: every row";
        QTest::mouseClick(dlg.chkAtivos(), Qt::LeftButton);
        EXPECT_EQ(rows(), 2) << "only inactives";
        // Inactive rows are drawn red, others black.
        EXPECT_EQ(model().data(model().index(0, 1), Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::red));
        // Taken while only Inativos is checked. The next click clears the last box, and comparing
        // with this copy shows that the refused state never reached the statement.
        const QStringList before = dlg.Query()->sql();
        QTest::mouseClick(dlg.chkInativos(), Qt::LeftButton);
        // Stops here when there is no message, since first() needs a list that is not empty.
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages().first(),
                  QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        EXPECT_EQ(dlg.Query()->sql(), before) << "the listing stays as it was";
        EXPECT_EQ(rows(), 2);
        key(Qt::Key_Escape);
    });
}

TEST_F(PesquisaGlobal5Report, SingleSelectReturnsTheCurrentRowOrOneEmptyText)
{
    dlg.parametrosPesquisa.DefaultField = 2;
    auto result = open(kSingle, false, [&] {
        EXPECT_FALSE(dlg.pnlMultiplasSelecao()->isVisible());
        EXPECT_FALSE(dlg.pnlAtivo()->isVisible());
        EXPECT_EQ(model().columnCount(), 2);
        EXPECT_EQ(model().checkField(), QString());
        // Leaves two rows, 20201 and 20202, so the dialog stays open. Down then moves from the
        // first to the second before Enter confirms.
        search(QStringLiteral("cost"));
        table()->setFocus();
        key(Qt::Key_Down);
        key(Qt::Key_Return);
    });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, QStringList({"20202"}));

    // Same dialog again, now with no row to return. In single mode confirming then gives a list of
    // one empty text, unlike the empty list of the multiple mode and the null of a cancelled call.
    // QString() compares equal to any empty text, so the check does not tell a null text from an
    // empty one.
    auto empty = open(kSingle, false, [&] {
        search(QStringLiteral("nada disso"));
        QTest::mouseClick(dlg.B_OK(), Qt::LeftButton);
    });
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(*empty, QStringList({QString()}));
}

TEST_F(PesquisaGlobal5Report, ErrorsInsideOpenGiveNull)
{
    dlg.parametrosPesquisa.Sql = QStringLiteral("select nada from lugar_nenhum");
    // Differs from the default of 2 so that the reset can be seen after the failure.
    dlg.parametrosPesquisa.DefaultField = 5;
    // Called without a script, since the statement fails before there is a dialog to drive. The
    // failure shows only as the null result.
    EXPECT_EQ(dlg.Open(), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << "not reported";
    EXPECT_EQ(dlg.parametrosPesquisa.DefaultField.toInt(), 2) << "parameters reset";

    // Twelve columns are more than the grid's slots.
    dlg.parametrosPesquisa.Sql = QStringLiteral(
        "select 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k, 12 l from dual");
    // Set again together with the statement, as the failed call above has reset both.
    dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
    EXPECT_EQ(dlg.Open(), nullptr);
}

// The status boxes appear because the statement's text contains ATIVO, here as part of INATIVO.
// The filter then names a column ATIVO that the statement does not have, so the server rejects the
// search. The error is reported, the dialog still opens, and Escape leaves it as usual.
TEST_F(PesquisaGlobal5Report, AStatementMerelyContainingAtivoShowsAFailingStatusFilter)
{
    auto result = open(QStringLiteral("select codigo_produto \"Código\", descricao \"INATIVO\" "
                                      "from orbex_ven.produto"),
                       false,
                       [&] {
        EXPECT_TRUE(dlg.pnlAtivo()->isVisible());
        EXPECT_EQ(errors.size(), 1) << "the search at opening fails on the server";
        key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, nullptr);
}

TEST_F(PesquisaGlobal5Report, FewerColumnsAfterMore)
{
    // Fills the grid with three visible columns first, so the second call on the same dialog shows
    // that none of them is left over.
    open(kMulti, true, [&] { key(Qt::Key_Escape); });
    // Assigned after the first call, because cancelling puts the field back to 2, a position the
    // one-column statement does not have.
    dlg.parametrosPesquisa.DefaultField = 1; // the only entry of the chooser
    open(QStringLiteral("select descricao \"Descrição\" from orbex_ven.produto"), false, [&] {
        EXPECT_EQ(model().columnCount(), 1);
        key(Qt::Key_Escape);
    });
}

} // namespace

namespace {

// The widths a column gets when the grid fits it to what it shows.
int fittedWidth(QTableView* table, int column)
{
    // QTableView declares sizeHintForColumn as protected, while its base class has it public.
    // Calling through the base pointer still runs the table's own version.
    const QAbstractItemView* view = table;
    return std::max(view->sizeHintForColumn(column),
                    table->horizontalHeader()->sectionSizeHint(column));
}

} // namespace

// The widths the dialog gives its columns as it opens (fitted to the content when there are
// more than three, the 41-pixel check box, a first data column of at least 50 pixels) stay
// when the statement runs again: the search as the dialog shows and a search of the user's.
TEST_F(PesquisaGlobal5Report, ColumnWidthsSetOnOpeningStayWhenTheStatementRunsAgain)
{
    // One statement to open with. fitted says whether the dialog is expected to fit the columns to
    // their content, which depends on how many there are.
    struct Case
    {
        const char* name;
        QString sql;
        bool multi;
        bool fitted;
    };
    const Case cases[] = {
        {"multi, four data columns",
         QStringLiteral("select 0 SEL, sequencial_produto \"N\", codigo_produto \"Código\", "
                        "descricao \"Descrição\", utiliza_pre_pesagem \"Pesa\" "
                        "from orbex_ven.produto"),
         true, true},
        {"single, four columns",
         QStringLiteral("select sequencial_produto \"N\", codigo_produto \"Código\", "
                        "descricao \"Descrição\", utiliza_pre_pesagem \"Pesa\" "
                        "from orbex_ven.produto"),
         false, true},
        {"multi, two data columns", kMulti, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.sql, c.multi, [&] {
            QHeaderView* titles = table()->horizontalHeader();
            ASSERT_GT(titles->count(), 1);
            // In multiple mode section 0 is the check box, so the data starts at section 1.
            const int first = c.multi ? 1 : 0;
            if (c.multi) {
                EXPECT_EQ(titles->sectionSize(0), 41) << "the check-box column";
            }
            EXPECT_GE(titles->sectionSize(first), 50) << "the first data column";
            // The widths as opened, kept to compare with those after the second run.
            std::vector<int> widths;
            for (int col = 0; col < titles->count(); ++col) {
                widths.push_back(titles->sectionSize(col));
                if (c.fitted && col >= first) {
                    // Only the first data column has the minimum: a fitted width of 30 is expected
                    // as 50 there and stays 30 in a later column, where the lower bound is 0.
                    EXPECT_EQ(titles->sectionSize(col),
                              std::max(fittedWidth(table(), col), col == first ? 50 : 0))
                        << "column " << col << " fitted to its content";
                }
            }
            // Chosen by name, because position 2 is Código in the four-column statements and
            // Descrição in kMulti.
            dlg.ComboBox1()->setCurrentText(QStringLiteral("Descrição"));
            // Matches at least three rows, so the dialog does not confirm by itself and the widths
            // can be read again.
            search(QStringLiteral("co"));
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_GE(rows(), 3);
            for (int col = 0; col < titles->count(); ++col)
                EXPECT_EQ(titles->sectionSize(col), widths[size_t(col)]) << "column " << col;
            QTest::mouseClick(dlg.B_Cancela(), Qt::LeftButton);
        });
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A statement of the status column alone: the dialog opens with nothing to show but its
// status filter, in either mode, and cancelling returns null.
TEST_F(PesquisaGlobal5Report, AStatementOfTheStatusColumnAloneOpens)
{
    for (const bool multi : {true, false}) {
        SCOPED_TRACE(multi ? "multi" : "single");
        // Open also returns null when it fails before showing anything, so the null result alone
        // would not prove that the dialog appeared.
        bool shown = false;
        auto result = open(
            QStringLiteral("select utiliza_pre_pesagem ATIVO from orbex_ven.produto"), multi, [&] {
                shown = true;
                EXPECT_TRUE(dlg.pnlAtivo()->isVisible());
                EXPECT_EQ(model().columnCount(), 0) << "the status column stays hidden";
                // Holds in multiple mode too: without a SEL column there is nothing to mark.
                EXPECT_TRUE(model().checkField().isEmpty());
                QTest::mouseClick(dlg.B_Cancela(), Qt::LeftButton);
            });
        EXPECT_TRUE(shown);
        EXPECT_EQ(result, nullptr);
    }
}
