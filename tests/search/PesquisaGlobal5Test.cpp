/*
 * Tests TF_PesquisaGlobal5 from opening to returned value: searching, case modes, sorting, errors
 * and odd words. The script passed to open() runs while dlg.Open waits, and the value returned
 * tells which row was chosen, or is null when the dialog was cancelled or had no row. A search
 * that finds one row confirms it and closes the dialog, so some scripts end with Enter in the word
 * box, while those that find none or several need a closing step. The dialog object lives for a
 * whole test, so a second open() also shows what it remembers.
 */
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "controls/grid/DataGrid.h"
#include "db/Query.h"
#include "search/SearchDialogs.h"
#include "tests/search/HostileWords.h"
#include "tests/search/SearchFixture.h"
#include "ui/ErrorHandling.h"

using namespace orbex;

namespace {

class PesquisaGlobal5 : public test::SearchFixture
{
protected:
    // Positions count from 1 in the statement's own column order: field 2 is the description, and
    // operator 3 is Contendo in this dialog.
    QVariant open(std::function<void()> script, int resultField = 1, int defaultField = 2,
                  int defaultOperator = 3, pgStyle style = pgWordSearch,
                  const QString& orderField = QString(), const QString& sql = produtos())
    {
        whenShown(&dlg, std::move(script));
        return dlg.Open(sql, resultField, defaultField, defaultOperator, style, orderField);
    }

    void type(const QString& text) { test::SearchFixture::type(text); }
    // Goes to the widget with the focus, so a script that has clicked elsewhere gives the focus
    // back to the word box before Enter.
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

    // Counts the rows the grid has read so far, which can be fewer than the statement finds.
    int rows() { return dlg.DBGrid1()->model()->rowCount(); }
    QString cell(int row, int column)
    {
        auto* m = dlg.DBGrid1()->model();
        return m->data(m->index(row, column)).toString();
    }
    QStringList column(int c)
    {
        // Reads the remaining rows first, so that the list covers the full result.
        dlg.DBGrid1()->model()->fetchAll();
        QStringList out;
        for (int r = 0; r < rows(); ++r)
            out << cell(r, c);
        return out;
    }
    // Clicks the middle of a column title, away from the edges where a drag would resize it. A
    // section that starts at 100 and is 80 wide is clicked at 140.
    void clickTitle(int section)
    {
        QHeaderView* h = dlg.DBGrid1()->table()->horizontalHeader();
        const int x = h->sectionViewportPosition(section) + h->sectionSize(section) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }

    TF_PesquisaGlobal5 dlg;
};

TEST_F(PesquisaGlobal5, OpensWithTheSearchReady)
{
    const QVariant result = open([&] {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Pesquisa "));
        EXPECT_EQ(QApplication::focusWidget(), dlg.Word_Search());
        EXPECT_EQ(dlg.ComboBox1()->currentText(), QStringLiteral("Descrição"));
        EXPECT_EQ(dlg.ComboBox2()->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(dlg.ComboBox2()->count(), 9);
        EXPECT_TRUE(dlg.B_Localiza()->isVisible());
        EXPECT_FALSE(dlg.B_Localiza()->isEnabled()) << "the word is empty";
        EXPECT_EQ(rows(), 9);
        // The caller's statement is wrapped as a subquery, so conditions and order can be added
        // outside it.
        EXPECT_EQ(dlg.Query()->sql().first(), QStringLiteral("SELECT * FROM ("));
        screenshot(&dlg, QStringLiteral("PesquisaGlobal5"));
        key(Qt::Key_Escape);
    });
    EXPECT_TRUE(result.isNull());
    // The dialog object outlives the call, but its query does not stay open.
    EXPECT_FALSE(dlg.Query()->isActive()) << "closed at the end of the call";
}

TEST_F(PesquisaGlobal5, OneRowFoundConfirmsAndReturnsIt)
{
    bool closed = false;
    const QVariant result = open([&] {
        type(QStringLiteral("picanha"));
        EXPECT_TRUE(dlg.B_Localiza()->isEnabled());
        key(Qt::Key_Return);
        // Read inside the script, because once Open has returned the dialog is hidden in any case.
        closed = !dlg.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(result.toString(), QStringLiteral("10101"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(PesquisaGlobal5, SeveralRowsLeaveTheFirstCurrentAndTheFocusInTheWordBox)
{
    takeStatements();
    const QVariant result = open([&] {
        type(QStringLiteral("costela"));
        // Drops what opening and typing have run, so the list taken after Enter holds the search
        // alone.
        takeStatements();
        key(Qt::Key_Return);
        const QStringList ran = takeStatements();
        EXPECT_EQ(ran.size(), 1) << "Enter in the word box searches once";
        ASSERT_TRUE(dlg.isVisible());
        EXPECT_EQ(rows(), 2);
        EXPECT_EQ(dlg.Query()->recNo(), 1);
        EXPECT_EQ(dlg.DBGrid1()->currentRow(), 0);
        // Two rows are enough to know that there is more than one and that nothing may be
        // confirmed automatically.
        EXPECT_EQ(dlg.Query()->recordCount(), 2) << "two rows read to decide";
        EXPECT_EQ(QApplication::focusWidget(), dlg.Word_Search());
        // Down in the word box does not reach the grid; Enter in the grid confirms.
        key(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), dlg.Word_Search());
        dlg.DBGrid1()->table()->setFocus();
        // Moves from row 0 to row 1, so the result is the second code and not the first.
        key(Qt::Key_Down);
        key(Qt::Key_Return);
    });
    EXPECT_EQ(result.toString(), QStringLiteral("20202"));
}

TEST_F(PesquisaGlobal5, NoRowsLeaveAnEmptyGridAndConfirmingGivesNull)
{
    bool open = true;
    // The local flag named open hides the method, hence the explicit this.
    const QVariant result = this->open([&] {
        type(QStringLiteral("nada disso"));
        key(Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(rows(), 0);
        // With no rows the focus goes to the grid, unlike a search that finds several. Enter there
        // confirms, and without a current row the value is null.
        EXPECT_EQ(QApplication::focusWidget(), dlg.DBGrid1()->table());
        key(Qt::Key_Return);
        open = dlg.isVisible();
    });
    EXPECT_FALSE(open);
    EXPECT_TRUE(result.isNull());
}

TEST_F(PesquisaGlobal5, RowidIsHiddenYetCountedInPositions)
{
    const QString sql = QStringLiteral("select p.rowid, p.codigo_produto \"Código\", "
                                       "p.descricao \"Descrição\" from orbex_ven.produto p");
    // ROWID is position 1 of the statement though the grid leaves it out. Result field 2 is
    // therefore Código, the grid's column 0, and default field 3 is Descrição, the second entry of
    // the chooser.
    const QVariant result = open(
        [&] {
        EXPECT_EQ(dlg.DBGrid1()->model()->columnCount(), 2);
        EXPECT_EQ(dlg.DBGrid1()->model()->headerData(0, Qt::Horizontal).toString(),
                  QStringLiteral("Código"));
        EXPECT_EQ(dlg.ComboBox1()->count(), 2);
        EXPECT_EQ(dlg.ComboBox1()->currentText(), QStringLiteral("Descrição"));
        type(QStringLiteral("fraldinha"));
        key(Qt::Key_Return);
        },
        2, 3, 3, pgWordSearch, QString(), sql);
    EXPECT_EQ(result.toString(), QStringLiteral("40401"));

    // ROWID itself chosen: no column remains chosen.
    open(
        [&] {
        // The chooser has no entry for the hidden column, so nothing is selected.
        EXPECT_EQ(dlg.ComboBox1()->currentIndex(), -1);
        key(Qt::Key_Escape);
        },
        2, 1, 3, pgWordSearch, QString(), sql);
}

TEST_F(PesquisaGlobal5, TheNextCallKeepsWordAndCaseModeButNotTheFilter)
{
    open([&] {
        QTest::mouseClick(dlg.RadioMinuscula(), Qt::LeftButton);
        dlg.Word_Search()->setFocus();
        type(QStringLiteral("costela"));
        key(Qt::Key_Return);
        // Changes the operator without searching, so the next call can show that it goes back to
        // the one passed to Open.
        dlg.ComboBox2()->setCurrentIndex(0);
        key(Qt::Key_Escape);
    });
    open([&] {
        EXPECT_EQ(dlg.Word_Search()->text(), QStringLiteral("costela"));
        // The remembered word comes up selected, which is why typing replaces it further down.
        EXPECT_EQ(dlg.Word_Search()->selectedText(), QStringLiteral("costela"));
        EXPECT_TRUE(dlg.RadioMinuscula()->isChecked());
        EXPECT_EQ(dlg.ComboBox2()->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(rows(), 9) << "the previous filter is not applied";
        type(QStringLiteral("alc"));
        EXPECT_EQ(dlg.Word_Search()->text(), QStringLiteral("alc")) << "typing replaces it";
        key(Qt::Key_Escape);
    });
}

TEST_F(PesquisaGlobal5, UpperCaseModeKeepsAccentedLettersOfTheWord)
{
    const QVariant first = open([&] {
        EXPECT_TRUE(dlg.RadioMaiuscula()->isChecked());
        // In this mode only the plain letters of the word are raised, giving CORAçãO, which is not
        // how the server raises the stored description.
        type(QStringLiteral("coração"));
        key(Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(rows(), 0) << "CORAçãO does not match Upper('coração')";
        // The same word compared as typed finds it.
        QTest::mouseClick(dlg.RadioIdentico(), Qt::LeftButton);
        dlg.Word_Search()->setFocus();
        key(Qt::Key_Return);
    });
    EXPECT_EQ(first.toString(), QStringLiteral("50501"));
    // The case mode survives between calls, so it is switched back from Identico. CORA has no
    // accented letter, and both sides agree.
    const QVariant second = open([&] {
        QTest::mouseClick(dlg.RadioMaiuscula(), Qt::LeftButton);
        dlg.Word_Search()->setFocus();
        dlg.Word_Search()->selectAll();
        type(QStringLiteral("CORA"));
        key(Qt::Key_Return);
    });
    EXPECT_EQ(second.toString(), QStringLiteral("50501"));
}

TEST_F(PesquisaGlobal5, ARejectedSearchIsReportedAndTheDialogStaysUsable)
{
    const QString sql = QStringLiteral("select sequencial_produto \"Seq\", descricao \"Descrição\" "
                                       "from orbex_ven.produto");
    // Default field 1 is the numeric column, so the word abc makes the server reject the
    // comparison.
    const QVariant result = open(
        [&] {
        QTest::mouseClick(dlg.RadioIdentico(), Qt::LeftButton);
        dlg.Word_Search()->setFocus();
        type(QStringLiteral("abc"));
        key(Qt::Key_Return);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(rows(), 0);
        // The override cursor must be gone even when the search fails, or the whole application
        // would keep it.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        dlg.Word_Search()->selectAll();
        // A valid number in the same dialog finds one row and closes it, so the failed search has
        // left nothing behind that blocks the next one.
        type(QStringLiteral("6"));
        key(Qt::Key_Return);
        },
        1, 1, 4, pgWordSearch, QString(), sql);
    EXPECT_EQ(result.toInt(), 6);
}

TEST_F(PesquisaGlobal5, ARejectedStatementLeavesOpenWithTheError)
{
    // The statement fails while opening, so the error reaches the caller as an exception and no
    // dialog is shown. An error in a later search is reported inside the dialog instead.
    EXPECT_ANY_THROW(
        dlg.Open(QStringLiteral("select nada from lugar_nenhum"), 1, 1, 3, pgWordSearch));
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(PesquisaGlobal5, HostileWordsAreSearchedAsPlainText)
{
    // Taken before the test adds its own rows, to compare with the count at the end.
    const int before = countProducts();
    int id = 100;
    for (const test::HostileWord& h : test::hostileWords()) {
        std::string text = h.searched.toStdString();
        std::string quoted;
        // Doubles each quote for the SQL literal, so D'Ávila is stored from 'D''Ávila'. Going byte
        // by byte is fine in UTF-8, where no byte of a longer character equals a quote.
        for (char c : text)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        exec("INSERT INTO orbex_ven__produto VALUES (" + std::to_string(id) + ", 'H"
             + std::to_string(id) + "', '" + quoted + "', 1)");
        // The word goes in as typed, while the stored row holds the text it should be compared
        // with. The code returned must be the one just inserted, H100 for the first word, H101 for
        // the next.
        const QVariant result = open(
            [&] {
            QTest::mouseClick(dlg.RadioIdentico(), Qt::LeftButton);
            dlg.Word_Search()->setText(h.word);
            dlg.Word_Search()->setFocus();
            key(Qt::Key_Return);
            },
            1, 2, 4);
        EXPECT_EQ(result.toString(), QStringLiteral("H%1").arg(id)) << h.name;
        EXPECT_TRUE(errors.isEmpty()) << h.name << ": " << errors.join("\n").toStdString();
        // Cleared so that an error from one word is not counted against the next.
        errors.clear();
        ++id;
    }
    // Only the inserts above may have changed the table: one row for each word.
    EXPECT_EQ(countProducts(), before + int(test::hostileWords().size()))
        << "no statement did more than search";
}

TEST_F(PesquisaGlobal5, TitleClickSortsAndKeepsTheFilter)
{
    open([&] {
        clickTitle(1);
        // A digit sorts before the letters, so this row comes first.
        EXPECT_EQ(column(1).first(), QStringLiteral("50% desconto"));
        EXPECT_EQ(dlg.Query()->sql().last(), QStringLiteral("ORDER BY \"Descrição\""));
        dlg.Word_Search()->setFocus();
        type(QStringLiteral("a"));
        key(Qt::Key_Return);
        const QStringList names = column(1);
        EXPECT_EQ(names.first(), QStringLiteral("Alcatra")) << "the search kept the order";
        clickTitle(0);
        // Eight of the nine codes: 80801 is missing because 50% desconto has no A. The filter has
        // outlived the change of order.
        EXPECT_EQ(column(0), QStringList({"10101", "10102", "20201", "20202", "30101", "40401",
                                          "50501", "70701"}));
        EXPECT_TRUE(dlg.Query()->sql().join("\n").contains("LIKE '%A%'"));
        clickTitle(0);
        EXPECT_EQ(column(0).first(), QStringLiteral("10101")) << "always ascending";
        key(Qt::Key_Escape);
    });
}

TEST_F(PesquisaGlobal5, OrderFieldOrdersTheOpening)
{
    // The field name is passed with blanks around it, and the listing still comes up ordered by
    // it.
    open(
        [&] {
        EXPECT_EQ(column(1).first(), QStringLiteral("50% desconto"));
        EXPECT_EQ(column(1).at(1), QStringLiteral("Alcatra"));
        key(Qt::Key_Escape);
        },
        1, 2, 3, pgWordSearch, QStringLiteral(" Descrição "));
}

TEST_F(PesquisaGlobal5, SingleStyleHasNoSearch)
{
    const QVariant result = open(
        [&] {
        EXPECT_FALSE(dlg.Panel1()->isVisible());
        EXPECT_FALSE(dlg.B_Localiza()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dlg.DBGrid1()->table());
        const QStringList before = dlg.Query()->sql();
        key(Qt::Key_F3);
        EXPECT_EQ(dlg.Query()->sql(), before) << "F3 does nothing";
        // The grid has the focus from the start in this style, so Down goes straight from the
        // first row to the second, 10102.
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        },
        1, 2, 3, pgSingle);
    EXPECT_EQ(result.toString(), QStringLiteral("10102"));
}

TEST_F(PesquisaGlobal5, F3AndDoubleClick)
{
    const QVariant result = open([&] {
        type(QStringLiteral("ost"));
        dlg.ComboBox1()->setFocus();
        // F3 searches from any field and, unlike Enter, is not tied to the word box. The word
        // leaves the two Costela rows, so the dialog stays open.
        key(Qt::Key_F3);
        EXPECT_EQ(rows(), 2);
        EXPECT_EQ(QApplication::focusWidget(), dlg.ComboBox1()) << "F3 left the focus";
        QTableView* t = dlg.DBGrid1()->table();
        // A double click on row 1 confirms without any key, which makes the second code the
        // result.
        doubleClick(t->viewport(), t->visualRect(dlg.DBGrid1()->model()->index(1, 0)).center());
    });
    EXPECT_EQ(result.toString(), QStringLiteral("20202"));
}

} // namespace

namespace {

TEST_F(PesquisaGlobal5, ASearchReadsTwoRowsToDecide)
{
    // Adds 501 rows, 1000 to 1500, far more than the search should read before it decides.
    exec("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
         "INSERT INTO orbex_ven__produto SELECT i, 'G' || i, 'Granel ' || i, 1 FROM n");
    // Starts at -1 so that a script that never ran fails the check for 2.
    int read = -1;
    int model = -1;
    open([&] {
        type(QStringLiteral("granel"));
        // Calls the handler directly, so the counts can be taken before the event loop lets the
        // grid ask for more rows.
        ui::runGuarded(&dlg, [&] { dlg.B_LocalizaClick(); });
        read = dlg.Query()->recordCount();
        model = dlg.DBGrid1()->model()->rowCount();
        QApplication::processEvents();
        EXPECT_GT(dlg.DBGrid1()->model()->rowCount(), 2) << "then the grid fills itself";
        key(Qt::Key_Escape);
    });
    EXPECT_EQ(read, 2);
    EXPECT_LE(model, 2);
}

} // namespace
