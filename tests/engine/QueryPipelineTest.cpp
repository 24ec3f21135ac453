// The report's pipeline on a real query of the connection layer (embedded server).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include "db/Database.h"
#include "db/Query.h"
#include "engine/Layout.h"
#include "engine/QueryPipeline.h"
#include "engine/Report.h"
#include "server/Database.h"
#include "server/Session.h"
#include "tests/engine/QtPrinters.h"

using namespace orbex;
using namespace orbex::engine;

namespace {

// Builds a fresh database file with three rows for each test, plus a detail band that prints one
// row as four fields. The query is prepared but left closed, so each test decides when to open it.
class QueryPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string file = m_dir.filePath("orbex.db").toStdString();
        server::createDatabase(file, std::nullopt);
        m_session = server::Session::open(file, {"HOST"});
        m_database.setAliasName("Data_Base");
        m_database.setHandle(m_session.get());
        // The query reaches the session through the database name, which has to match the alias
        // given to m_database above.
        db::Query insert;
        insert.setDatabaseName("Data_Base");
        insert.setSql({"insert into orbex_pcp.pre_etiqueta (id_pre_etiqueta, data_criacao, "
                       "peso_liquido, usuario_criacao)",
                       " values (:id, :data, :peso, :usuario)"});
        // The rows cover the edges: the last second of a day, an exact midnight with no weight,
        // and an ordinary morning time. An invalid QVariant stands for a null weight.
        const struct
        {
            int id;
            QDateTime when;
            QVariant weight;
        } rows[] = {
            {1, QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)), 1234.5},
            {2, QDateTime(QDate(2024, 3, 2), QTime(0, 0)), QVariant()},
            {3, QDateTime(QDate(2024, 3, 2), QTime(6, 30)), 2.25},
        };
        for (const auto& r : rows) {
            insert.paramByName("id").setAsFloat(r.id);
            insert.paramByName("data").setAsDate(datetime::fromQDateTime(r.when));
            // One insert serves all the rows, so a missing weight is cleared explicitly; row 2
            // must not keep the 1234.5 bound for row 1.
            if (r.weight.isValid())
                insert.paramByName("peso").setAsFloat(r.weight.toDouble());
            else
                insert.paramByName("peso").clear();
            insert.paramByName("usuario").setAsString("JOSÉ");
            insert.execSql();
        }
        // The order by clause fixes the row order, which the expected text lists depend on.
        query.setDatabaseName("Data_Base");
        query.setSql({"select id_pre_etiqueta, data_criacao, peso_liquido, usuario_criacao",
                      "  from orbex_pcp.pre_etiqueta order by id_pre_etiqueta"});

        // The Brazilian locale turns the grouping and decimal signs of the format below into a dot
        // and a comma: 1234.5 prints as 1.234,500.
        def.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        def.detail.setHeightMm(4);
        const QFont font = reportFont("Arial", 8);
        def.detail.addField(QRectF(0, 0, 10, 4), "ID_PRE_ETIQUETA", font);
        def.detail.addField(QRectF(10, 0, 40, 4), "DATA_CRIACAO", font);
        def.detail.addField(QRectF(50, 0, 30, 4), "PESO_LIQUIDO", font, Qt::AlignRight,
                            "#,0.000;-#,0.000");
        // Lower case here and upper case in the fields above: the tests expect values from both,
        // so column names have to match regardless of case.
        def.detail.addField(QRectF(80, 0, 30, 4), "usuario_criacao", font);
    }

    // Cuts each run out of the page's single text string by offset and length, in the order the
    // runs were stored. It reads the first page only, so the document needs at least one page.
    QStringList texts(const Document& doc) const
    {
        QStringList list;
        for (const TextRun& run : doc.pages[0]->texts)
            list << doc.pages[0]->text.mid(run.offset, run.length);
        return list;
    }

    // Members are destroyed in reverse order: the query and the database go before the session
    // they use, and the folder goes last, after the session on its file.
    QTemporaryDir m_dir;
    std::unique_ptr<server::Session> m_session;
    db::Database m_database;
    db::Query query;
    ReportDefinition def;
};

TEST_F(QueryPipelineTest, PrintsTheRowsOfAnOpenQueryWithTheirTypes)
{
    query.open();
    QueryPipeline pipeline(&query);
    Layouter layouter(def, &pipeline);
    layouter.run();
    // Row 2 gives three texts, not four: its null weight leaves no run at all. Its midnight value
    // prints as a bare date, while the other two rows also show the time.
    EXPECT_EQ(texts(*layouter.document()),
              QStringList({"1", "01/03/2024 23:59:59", "1.234,500", "JOSÉ", "2", "02/03/2024",
                           "JOSÉ", "3", "02/03/2024 06:30:00", "2,250", "JOSÉ"}));
}

// Both layouters share one pipeline, which the first run leaves at the end of the rows. The second
// run gives the same texts only if it goes back to the first row.
TEST_F(QueryPipelineTest, RewindsForASecondRunAndNeverOpensTheQuery)
{
    QueryPipeline pipeline(&query);
    {
        Layouter layouter(def, &pipeline);
        EXPECT_THROW(layouter.run(), ReportError); // closed: an error, not an empty report
    }
    EXPECT_FALSE(query.isActive());
    query.open();
    Layouter first(def, &pipeline);
    first.run();
    Layouter second(def, &pipeline);
    second.run();
    EXPECT_EQ(texts(*first.document()), texts(*second.document()));
    // Two empty lists would also compare equal, so the count is checked too: 4 + 3 + 4 = 11 texts.
    EXPECT_EQ(texts(*second.document()).size(), 11);
}

} // namespace
