/*
 * Drives a DataGrid through its widgets and its model, over a query on an embedded database, and
 * checks that grid, query and database agree. The fixture holds the chain: the session serves the
 * database object, the query finds that object by its alias, and the grid shows the query. A test
 * calls makeRows first, because that creates the table and connects the session, then gives the
 * query to the grid and runs the select with openAll. Tests that click or type show the grid and
 * process events beforehand. The last test checks the count format on its own, without the
 * fixture.
 */
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/grid/DataGrid.h"
#include "db/Database.h"
#include "db/Query.h"
#include "tests/db/EmbeddedDb.h"

using namespace orbex;

namespace {

// A table of `rows` rows: ID 1..rows, NOME "item <id>", ATIVO alternating 1/0, SEL 0.
class DataGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default locale is shared by the whole process. The footer test expects its "."
        // between thousands, and TearDown puts the C locale back for other tests.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        database.setAliasName(QStringLiteral("Data_Base"));
        database.setDriverName(QStringLiteral("embedded"));
        query.setDatabaseName(QStringLiteral("Data_Base"));
        grid.resize(400, 300);
    }
    void TearDown() override
    {
        // The query is closed and the handle taken away while the session still exists; the
        // members are destroyed only after TearDown.
        query.close();
        database.setHandle(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    // The recursion adds i + 1 while i is below `rows`, so 3 gives the IDs 1, 2 and 3. The
    // remainder i % 2 makes ATIVO 1 for odd IDs. The SQLite table orbex__item is what openAll
    // names as orbex.item.
    void makeRows(int rows)
    {
        // The table is made before the session opens: a session reads the catalogue once.
        db = std::make_unique<test::EmbeddedDb>(
            "create table orbex__item(ID INTEGER, NOME VARCHAR2(20), ATIVO INTEGER, SEL INTEGER);"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < "
            + std::to_string(rows)
            + ") insert into orbex__item select i, 'item ' || i, i % 2, 0 from n;");
        session = db->open();
        database.setHandle(static_cast<server::Session*>(session.get()));
    }

    void openAll(const QString& columns = QStringLiteral("ID, NOME, ATIVO, SEL"))
    {
        // The rowid always comes first, so unless it is hidden ID is column 1 and NOME column 2.
        query.setSql({QStringLiteral("select rowid, %1 from orbex.item order by ID").arg(columns)});
        query.open();
    }

    QString cell(int row, int column)
    {
        return grid.model()->data(grid.model()->index(row, column)).toString();
    }

    // Members are destroyed in reverse order, so the grid goes before the query, and the session
    // before the embedded database that opened it.
    std::unique_ptr<test::EmbeddedDb> db;
    std::unique_ptr<server::Session> session;
    db::Database database;
    db::Query query;
    grid::DataGrid grid;
};

TEST_F(DataGridTest, ReadsRowsOnlyAsTheViewAsksForThem)
{
    makeRows(100000);
    grid.setQuery(&query);
    openAll();
    grid::QueryModel& model = *grid.model();
    EXPECT_EQ(model.rowCount(), 1) << "the row read while opening";
    EXPECT_EQ(query.recordCount(), 1);
    ASSERT_TRUE(model.canFetchMore({}));

    grid.show();
    QApplication::processEvents();
    // The exact number depends on row height and style, so the test only sets bounds around what a
    // grid 300 pixels high can need.
    const int shown = model.rowCount();
    EXPECT_GT(shown, 1) << "the visible rows were fetched";
    EXPECT_LT(shown, 1000) << "but not the whole result";
    EXPECT_EQ(query.recordCount(), shown) << "the query holds no more than the grid";
    EXPECT_EQ(cell(0, 2), QStringLiteral("item 1"));
    EXPECT_EQ(cell(shown - 1, 1), QString::number(shown));
    EXPECT_EQ(query.recNo(), 1) << "reading cells does not move the query";

    model.fetchAll();
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_FALSE(model.canFetchMore({}));
}

TEST_F(DataGridTest, HiddenFieldsStayHiddenAcrossReopenings)
{
    makeRows(3);
    grid.setQuery(&query);
    grid.model()->hideField(QStringLiteral("ROWID"));
    openAll();
    ASSERT_EQ(grid.model()->columnCount(), 4);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_EQ(grid.model()->fieldIndex(0), 1) << "positions still count the hidden field";
    query.close();
    // This select has two fields, rowid and NOME. One visible column shows that the hiding
    // outlived the close.
    openAll(QStringLiteral("NOME"));
    EXPECT_EQ(grid.model()->columnCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("item 1"));
}

TEST_F(DataGridTest, GridAndQueryShareTheCurrentRow)
{
    makeRows(30);
    grid.setQuery(&query);
    openAll();
    grid.show();
    QApplication::processEvents();
    QTableView* table = grid.table();
    const QRect third = table->visualRect(grid.model()->index(2, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, third.center());
    // Records count from 1 and model rows from 0, so row 2 is record 3.
    EXPECT_EQ(query.recNo(), 3);
    EXPECT_EQ(query.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("item 3"));

    query.first();
    EXPECT_EQ(grid.currentRow(), 0);
    query.moveTo(25);
    EXPECT_EQ(grid.currentRow(), 24) << "the grid fetched up to the query's row";
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(query.recNo(), 26);
    // The marker in the vertical header belongs to the current row only: record 26 is row 25, and
    // row 24 has lost it.
    EXPECT_EQ(grid.model()->headerData(25, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
    EXPECT_EQ(grid.model()->headerData(24, Qt::Vertical).toString(), QString());
}

TEST_F(DataGridTest, CheckBoxColumnKeepsLocalEditsOnly)
{
    makeRows(5);
    grid.setQuery(&query);
    grid.model()->setCheckField(QStringLiteral("SEL"));
    openAll();
    grid.show();
    QApplication::processEvents();
    grid::QueryModel& model = *grid.model();
    const int sel = model.columnOfField(QStringLiteral("SEL"));
    ASSERT_GE(sel, 0);
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.data(model.index(1, sel), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    QTableView* table = grid.table();
    const QRect box = table->visualRect(model.index(1, sel));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(model.data(model.index(1, sel), Qt::CheckStateRole).toInt(), Qt::Checked);
    // rowValue counts records from 1, so record 2 is model row 1. The tick is visible through the
    // query too, not just in the model.
    EXPECT_EQ(query.rowValue(2, query.fieldByName(QStringLiteral("SEL")).index()).toInt(), 1);
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(model.data(model.index(1, sel), Qt::CheckStateRole).toInt(), Qt::Unchecked)
        << "Space on the current row toggles it back";
    // Other columns do not toggle.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(model.index(1, 0)).center());
    EXPECT_EQ(model.data(model.index(1, sel), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // The database keeps its value.
    db::Query check;
    check.setDatabaseName(QStringLiteral("Data_Base"));
    check.setSql({QStringLiteral("select SEL from orbex.item where ID = 2")});
    check.open();
    EXPECT_EQ(check.field(0).asInteger(), 0);
}

TEST_F(DataGridTest, RowColoursComeFromTheCallback)
{
    makeRows(4);
    grid.setQuery(&query);
    grid::QueryModel& model = *grid.model();
    // Row 0 has ID 1 and ATIVO 1, hence black; row 1 has ID 2 and ATIVO 0, hence red. The
    // background is left empty, and the model must then report none.
    model.setRowColours([&model](int row) {
        return grid::RowColours{model.value(row, QStringLiteral("ATIVO")) == QStringLiteral("1")
                                    ? QColor(Qt::black)
                                    : QColor(Qt::red),
                                {}};
    });
    openAll();
    model.fetchAll();
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(model.data(model.index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model.data(model.index(1, 2), Qt::BackgroundRole).isValid());
}

TEST_F(DataGridTest, TitleClickNamesTheField)
{
    makeRows(2);
    grid.setQuery(&query);
    // Lower case here, upper case in the earlier test: the case of the name must not matter. With
    // rowid hidden, section 1 is NOME.
    grid.model()->hideField(QStringLiteral("rowid"));
    openAll();
    grid.show();
    QApplication::processEvents();
    QSignalSpy spy(&grid, &grid::DataGrid::titleClicked);
    QHeaderView* titles = grid.table()->horizontalHeader();
    const int x = titles->sectionViewportPosition(1) + titles->sectionSize(1) / 2;
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(x, titles->height() / 2));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("NOME"));
    EXPECT_TRUE(grid.table()->horizontalHeader()->font().bold());
}

TEST_F(DataGridTest, FooterCountsEveryRow)
{
    makeRows(1234);
    grid.setQuery(&query);
    grid.setFooterCount(QStringLiteral("NOME"), QStringLiteral("Total:,0"));
    openAll();
    // Nothing was fetched beyond opening and the grid was never shown, yet the footer gives the
    // full count.
    EXPECT_EQ(grid.footerText(), QStringLiteral("Total:1.234"));
    query.close();
    // Deletes behind the query's back, leaving IDs 1 to 7; the count has to be taken anew on
    // reopening.
    test::EmbeddedDb::exec(*session, "delete from orbex__item where ID > 7");
    openAll();
    EXPECT_EQ(grid.footerText(), QStringLiteral("Total:7"));
}

TEST(FormatCount, LiteralThenNumberPattern)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Text before the pattern is copied as it stands, a comma asks for grouping, and the zeros
    // after the point set the decimals: ",0.0" turns 1234.56 into "1.234,6". Without a pattern the
    // plain number follows the text.
    struct Case
    {
        const char* format;
        double value;
        const char* text;
    } const cases[] = {
        {"Total:,0", 1234567, "Total:1.234.567"},
        {"Total:,0", 0, "Total:0"},
        {"Total:0", 1234, "Total:1234"},
        {"0.00", 2.5, "2,50"},
        {",0.0", 1234.56, "1.234,6"},
        {"Linhas: ", 12, "Linhas: 12"},
        {"", 3, "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid::formatCount(QString::fromUtf8(c.format), c.value),
                  QString::fromUtf8(c.text))
            << c.format;
    QLocale::setDefault(QLocale::c());
}

} // namespace
