/*
 * Covers the sorting by a clicked title without a database, in two layers. A table of cases checks
 * how ordenarPorCampo rewrites a statement's lines. A fake query then goes through CliqueTitulo,
 * which stores the new lines, shows a wait cursor and opens, and the tests look at lines, cursor
 * and errors afterwards, including when the open throws.
 */
#include <stdexcept>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

#include "db/DatabaseError.h"
#include "forms/C_Consult_Form5.h"
#include "ui/ErrorHandling.h"

using namespace orbex;
using namespace orbex::forms;

namespace {

// One rewrite: the lines before, the clicked field and the lines expected. The name labels a
// failure through SCOPED_TRACE.
struct Case
{
    const char* name;
    QStringList before;
    QString field;
    QStringList after;
};

TEST(OrdenarPorCampo, RewritesTheLinesAfterTheOrderByMarker)
{
    // The comparison is exact, so these must match the marker text that ordenarPorCampo writes,
    // down to the spaces.
    const QString where = QStringLiteral("/* Clausula WHERE */");
    const QString order = QStringLiteral("/* Clausula ORDER BY */");
    const Case cases[] = {
        {"no markers: three lines appended",
         {"SELECT CODIGO, DESCRICAO", "FROM PRODUTO"},
         "DESCRICAO",
         {"SELECT CODIGO, DESCRICAO", "FROM PRODUTO", where, order, "ORDER BY \"DESCRICAO\""}},
        {"markers present: the sort part is replaced",
         {"SELECT * FROM T", where, "AND X = 1", order, "ORDER BY \"A\""},
         "B",
         {"SELECT * FROM T", where, "AND X = 1", order, "ORDER BY \"B\""}},
        {"every line after the marker goes, whatever it is",
         {"SELECT * FROM T", order, "ORDER BY 1", "DESC", ""},
         "Código",
         {"SELECT * FROM T", order, "ORDER BY \"Código\""}},
        {"the last of two markers counts",
         {"SELECT * FROM (SELECT * FROM T", order, "ORDER BY X)", order, "ORDER BY \"A\""},
         "A",
         {"SELECT * FROM (SELECT * FROM T", order, "ORDER BY X)", order, "ORDER BY \"A\""}},
        {"a marker inside a longer line",
         {"SELECT * FROM T", "  " + order + " -- ordem", "ORDER BY 2"},
         "N",
         {"SELECT * FROM T", order, "ORDER BY \"N\""}},
        {"a double quote in the field name is doubled",
         {"SELECT 1 \"A\"\"B\" FROM DUAL"},
         "A\"B",
         {"SELECT 1 \"A\"\"B\" FROM DUAL", where, order, "ORDER BY \"A\"\"B\""}},
        {"an empty statement", {}, "X", {where, order, "ORDER BY \"X\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ordenarPorCampo(c.before, c.field), c.after);
    }
}

// Stands for db::Query: the statement's lines and an open that may fail.
struct FakeQuery
{
    // CliqueTitulo accepts this type as well as db::Query, so sql, setSql and open are the only
    // members it can rely on. The field order matters to the brace initialisers in the tests.
    QStringList lines;
    int opens = 0;
    bool failOpen = false;
    bool cursorWasBusy = false;

    QStringList sql() const { return lines; }
    void setSql(const QStringList& l) { lines = l; }
    void open()
    {
        // Sampled inside open() because the wait cursor is gone again by the time the caller can
        // look.
        cursorWasBusy = QApplication::overrideCursor()
                        && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Counted before the throw, so a failed attempt counts too.
        ++opens;
        if (failOpen)
            throw db::DatabaseError(QStringLiteral("ORA-00904: \"X\": invalid identifier"));
    }
};

class CliqueTituloTest : public ::testing::Test
{
protected:
    // The error handler is global; leaving one set would keep a lambda whose captured locals are
    // gone.
    void TearDown() override { ui::setErrorHandler({}); }
    TF_Consult_Form5 w;
};

TEST_F(CliqueTituloTest, TwoClicksInARowReplaceOnlyTheSortLines)
{
    FakeQuery q{{"SELECT CODIGO, DESCRICAO FROM PRODUTO"}};
    w.CliqueTitulo(q, QStringLiteral("DESCRICAO"));
    const QStringList once = q.lines;
    // One statement line, two markers and the ORDER BY line. Later clicks keep the count at 4
    // because only what follows the last marker is replaced.
    ASSERT_EQ(once.size(), 4);
    EXPECT_EQ(once.last(), QStringLiteral("ORDER BY \"DESCRICAO\""));
    w.CliqueTitulo(q, QStringLiteral("DESCRICAO"));
    EXPECT_EQ(q.lines, once) << "the same title again runs the same statement";
    w.CliqueTitulo(q, QStringLiteral("CODIGO"));
    EXPECT_EQ(q.lines.size(), 4);
    EXPECT_EQ(q.lines.last(), QStringLiteral("ORDER BY \"CODIGO\""));
    // The repeated title opened the query as well, although its lines did not change.
    EXPECT_EQ(q.opens, 3);
    EXPECT_TRUE(q.cursorWasBusy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "normal cursor afterwards";
}

TEST_F(CliqueTituloTest, AFailingOpenReachesTheErrorHandlingWithCursorRestored)
{
    QStringList errors;
    ui::setErrorHandler([&](QObject*, const std::exception& e) { errors << ui::errorMessage(e); });

    // A grid whose title click re-sorts its query, wired as a derived window does.
    QTableView grid(&w);
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("CODIGO"), QStringLiteral("X")});
    grid.setModel(&model);
    // Sets lines, opens and failOpen in that order, so this query throws on its first open.
    FakeQuery q{{"SELECT CODIGO, X FROM T"}, 0, true};
    // The guarded wrapper catches what the slot throws and hands it to the error handler, so the
    // exception does not travel through Qt's signal delivery.
    QObject::connect(grid.horizontalHeader(), &QHeaderView::sectionClicked, &w,
                     ui::guarded(grid.horizontalHeader(), [&](int column) {
                         w.CliqueTitulo(q, model.headerData(column, Qt::Horizontal).toString());
                     }));
    // Emitting the signal stands in for a mouse click; section 1 carries the header "X", which
    // becomes the sort field.
    emit grid.horizontalHeader()->sectionClicked(1);

    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.front(), QStringLiteral("ORA-00904: \"X\": invalid identifier"));
    EXPECT_EQ(q.lines.last(), QStringLiteral("ORDER BY \"X\"")) << "the new lines are kept";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
