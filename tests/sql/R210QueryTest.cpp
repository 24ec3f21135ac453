/*
 * Runs the sample report's Oracle statement against a small hand-made data set and checks what
 * comes back. SetUp fills the tables before each test, with rows placed on the edges of the
 * filters, and report() runs the statement with parameters that by default restrict only the line
 * and the dates. The tests then pick result columns by name and compare them as text. Two further
 * tests only translate the statement, to check its bind names and the query plan SQLite makes for
 * it.
 */
#include <gtest/gtest.h>

#include "r210/R210Statement.h"
#include "server/sql/OracleError.h"
#include "tests/sql/SqlTestDb.h"
#include "tests/support/R210Columns.h"

namespace orbex::server::sql::test {
namespace {

// The sample report's statement, line by line as the report window holds it.
const std::string kR210 = r210::r210Statement();

class R210Query : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Line 7 of company 1; products 10 (code 1001) and 11 (code 1002).
        db.exec("INSERT INTO orbex_pcp__linha_producao VALUES (7, 1, 'Linha Sete', 1, 'D')");
        db.exec("INSERT INTO orbex_pcp__linha_producao VALUES (8, 1, 'Linha Oito', 1, 'D')");
        db.exec("INSERT INTO orbex_ven__produto VALUES (10, '1001', 'Picanha', 1), (11, '1002', "
                "'Alcatra', 1)");
        db.exec("INSERT INTO orbex_pec__destino_abate (id_destino_abate, formatacao_lote) VALUES "
                "(1, 'FMT-A'), (2, 'FMT-B')");
        // The two orders lead to different lot formats, which makes the choice of format visible
        // in the results.
        db.exec("INSERT INTO orbex_ven__ordem_venda (id_ordem_venda, descricao, id_destino_abate)"
                " VALUES (500, 'Pedido 500', 1), (501, 'Pedido 501', 2)");
        // PCP table 90 on line 7; product 10 stands on two of its items (two sales orders).
        db.exec("INSERT INTO orbex_pcp__tabela_pcp VALUES (90, 'Tabela 90', " + d(2024, 3, 1)
                + ", 7)");
        db.exec("INSERT INTO orbex_pcp__tabela_pcp VALUES (91, 'Tabela 91', " + d(2024, 3, 1)
                + ", 8)");
        // Product 10 stands on orders 500 and 501 of table 90, so a plain join would list its
        // labels twice and offer both FMT-A and FMT-B; the tests expect one row per label, with
        // FMT-B. Product 11 is only on order 500 and gets FMT-A.
        db.exec("INSERT INTO orbex_pcp__item_tabela_pcp (id_tabela_pcp, id_ordem_venda, "
                "sequencial_produto)"
                " VALUES (90, 500, 10), (90, 501, 10), (90, 500, 11), (91, 500, 10)");
        db.exec("INSERT INTO orbex_pcp__lote_separacao VALUES (300, 1, " + d(2024, 3, 1) + ", 10)");
        db.exec("INSERT INTO orbex_pcp__lote_separacao VALUES (301, 2, " + d(2024, 3, 2) + ", 11)");
        // Samples of lot 300: 1 boxed (weight 9.5), 2 without box, 3 with a box of weight 0,
        // 4 created at 23:59:59 on the last day, 5 at 00:00:00 the day after, 6 not a sample.
        preEtiqueta(1, 300, 90, 10, 1, day(2024, 3, 1, 8), 10.25, "S", "NULL");
        // The only label with a collection date, and so the one that disappears when
        // FILTRA_SEM_APONTAMENTO is S.
        preEtiqueta(2, 300, 90, 10, 2, day(2024, 3, 1, 9), 11, "S", d(2024, 3, 1, 12));
        preEtiqueta(3, 300, 90, 10, 3, day(2024, 3, 2, 9), 12.5, "S", "NULL");
        preEtiqueta(4, 300, 90, 10, 4, day(2024, 3, 3, 23, 59, 59), 13, "S", "NULL");
        preEtiqueta(5, 300, 90, 10, 5, day(2024, 3, 4), 14, "S", "NULL");
        preEtiqueta(6, 300, 90, 10, 6, day(2024, 3, 1, 10), 15, "N", "NULL");
        // Lot 301: one sample of product 11.
        preEtiqueta(7, 301, 90, 11, 1, day(2024, 3, 2, 11), 20, "S", "NULL");
        // Line 8: must not be listed for line 7.
        preEtiqueta(8, 300, 91, 10, 7, day(2024, 3, 2, 11), 30, "S", "NULL");
        // Labels 2 and 4 get no row here, which is why their box number and box weight come out as
        // NULL while the labels stay listed.
        db.exec("INSERT INTO orbex_pcp__producao_automatica (id_pre_etiqueta, id_lote_entrada) "
                "VALUES (1, 900), (3, 901), (7, 902)");
        // The weights exercise the difference column: 10.25 - 9.5 gives .75 and 20 - 21 gives -1.
        // Box 42 weighs 0, and label 3 must then show a difference of 0, not its full 12.5.
        db.exec("INSERT INTO orbex_pcp__lote_entrada (id_lote_entrada, numero_caixa, peso) VALUES "
                "(900, 41, 9.5), (901, 42, 0), (902, 43, 21)");
    }

    static std::string d(int y, int m, int dd, int h = 0, int mi = 0, int s = 0)
    {
        // std::to_string writes six digits after the point, so dates are stored slightly rounded.
        // The seconds must survive this, as label 4 is expected back as 23:59:59.
        return std::to_string(day(y, m, dd, h, mi, s));
    }

    void preEtiqueta(int id, int lote, int tabela, int produto, int seq, double created,
                     double peso, const char* amostra, const std::string& coleta)
    {
        // The collection date is inserted as raw SQL, so callers pass either NULL or a number from
        // d(), whereas the sample flag is put in quotes. The values follow the table's column
        // order, as no column names are given.
        db.exec("INSERT INTO orbex_pcp__pre_etiqueta VALUES (" + std::to_string(id) + ", "
                + std::to_string(lote) + ", " + std::to_string(tabela) + ", "
                + std::to_string(produto) + ", " + std::to_string(seq) + ", "
                + std::to_string(created) + ", 'OPERADOR', " + std::to_string(peso) + ", '"
                + amostra + "', " + coleta + ", NULL)");
    }

    Result report(double ordemVenda = 0, double tabela = 0, const std::string& produto = "0",
                  const std::string& semColeta = "N", double linha = 7)
    {
        // Both dates carry a time of day that must not matter. The start is 15:20 on 1 March, yet
        // labels created at 8:00 and 9:00 that day are listed; the end is 6:00 on 3 March, yet the
        // label of 23:59:59 is too.
        return db.run(kR210, {{"ID_ORDEM_VENDA", ordemVenda},
                              {"ID_TABELA_PCP", tabela},
                              {"DATA_INICIAL", Date{day(2024, 3, 1, 15, 20)}},
                              {"DATA_FINAL", Date{day(2024, 3, 3, 6)}},
                              {"CODIGO_PRODUTO", produto},
                              {"ID_LINHA_PRODUCAO", linha},
                              {"FILTRA_SEM_APONTAMENTO", semColeta}});
    }

    int col(const Result& r, const std::string& name)
    {
        for (std::size_t i = 0; i < r.names.size(); ++i)
            if (r.names[i] == name)
                return int(i);
        // Marks the test as failed but lets it go on with the first column, so the later
        // comparisons may fail as well.
        ADD_FAILURE() << "no column " << name;
        return 0;
    }

    // Returns one column in row order, with SQL nulls as the text NULL. It is empty when the
    // report has no rows, so indexing the result needs at least one row.
    std::vector<std::string> column(const Result& r, const std::string& name)
    {
        std::vector<std::string> out;
        const int c = col(r, name);
        for (const auto& row : r.rows)
            out.push_back(row[std::size_t(c)]);
        return out;
    }

    TestDb db;
};

TEST_F(R210Query, ColumnsAreNamedAndTypedAsTheReportExpects)
{
    const Result r = report();
    // The comparison covers the order of the columns as well as their names.
    const std::vector<std::string>& expected = orbex::test::kR210Columns;
    EXPECT_EQ(r.names, expected);
    EXPECT_EQ(r.types[std::size_t(col(r, "DATA_LOTE"))], ColumnType::Date);
    EXPECT_EQ(r.types[std::size_t(col(r, "DATA_PRE_ETIQUETA"))], ColumnType::Date);
    EXPECT_EQ(r.types[std::size_t(col(r, "DATA_COLETA_AMOSTRA"))], ColumnType::Date);
    EXPECT_EQ(r.types[std::size_t(col(r, "ETIQUETA"))], ColumnType::Text);
    EXPECT_EQ(r.types[std::size_t(col(r, "P_DATA"))], ColumnType::Text);
    EXPECT_EQ(r.types[std::size_t(col(r, "QUANTIDADE_TOTAL_LOTE"))], ColumnType::Number);
}

TEST_F(R210Query, ListsTheDrawnSamplesOfTheLineWithinTheDates)
{
    const Result r = report();
    // Ordered by lot, then label sequence; 5 (next day), 6 (not drawn), 8 (other line) are out;
    // 1 is listed once although its product stands on two items of its PCP table.
    EXPECT_EQ(column(r, "ID_PRE_ETIQUETA"), (std::vector<std::string>{"1", "2", "3", "4", "7"}));
    EXPECT_EQ(column(r, "NUMERO_CAIXA"),
              (std::vector<std::string>{"41", "NULL", "42", "NULL", "43"}));
    EXPECT_EQ(column(r, "PESO"), (std::vector<std::string>{"9.5", "NULL", "0", "NULL", "21"}));
    // The difference is 0 both for a label without a box (2 and 4) and for one whose box weighs 0
    // (3).
    EXPECT_EQ(column(r, "DIFERENCA_PESO"), (std::vector<std::string>{".75", "0", "0", "0", "-1"}));
    EXPECT_EQ(column(r, "ETIQUETA")[0], "0000010010000000001");
    EXPECT_EQ(column(r, "DESCRICAO_PRODUTO")[0], "1001 Picanha");
    EXPECT_EQ(column(r, "DATA_PRE_ETIQUETA")[3], "03/03/2024 23:59:59");
    EXPECT_EQ(column(r, "P_DATA")[0], "01/03/2024 à 03/03/2024");
    EXPECT_EQ(column(r, "USUARIO")[0], "ORBEX_TESTE");
    EXPECT_EQ(column(r, "P_OV")[0], "<Todas>");
    EXPECT_EQ(column(r, "P_TABELA_PCP")[0], "<Todas>");
    EXPECT_EQ(column(r, "P_PRODUTO")[0], "<Todos>");
    EXPECT_EQ(column(r, "P_LINHA_PRODUCAO")[0], "7 - Linha Sete");
    EXPECT_EQ(column(r, "FORMATACAO_LOTE"),
              (std::vector<std::string>{"FMT-B", "FMT-B", "FMT-B", "FMT-B", "FMT-A"}));
    EXPECT_EQ(column(r, "NUMERO_LOTE")[0], "1001/1/FMT-B");
    // The lot's total is repeated on each of its rows: 10.25 + 11 + 12.5 + 13 = 46.75. Labels 5
    // and 6 belong to lot 300 too but are filtered out, so they do not count, and the second order
    // of product 10 does not double the sum.
    EXPECT_EQ(column(r, "PESO_PRODUZIDO"),
              (std::vector<std::string>{"46.75", "46.75", "46.75", "46.75", "20"}));
    EXPECT_EQ(column(r, "QUANTIDADE_TOTAL_LOTE"),
              (std::vector<std::string>{"4", "4", "4", "4", "1"}));
}

TEST_F(R210Query, FiltersNarrowTheRowsAndTheLotTotals)
{
    // Without label 2 the lot has three samples, and its weight falls by 11 to 35.75, so the
    // totals follow the filters.
    const Result semColeta = report(0, 0, "0", "S");
    EXPECT_EQ(column(semColeta, "ID_PRE_ETIQUETA"), (std::vector<std::string>{"1", "3", "4", "7"}));
    EXPECT_EQ(column(semColeta, "QUANTIDADE_TOTAL_LOTE")[0], "3");
    EXPECT_EQ(column(semColeta, "PESO_PRODUZIDO")[0], "35.75");

    const Result produto = report(0, 0, "1002");
    EXPECT_EQ(column(produto, "ID_PRE_ETIQUETA"), (std::vector<std::string>{"7"}));
    EXPECT_EQ(column(produto, "P_PRODUTO")[0], "1002 - Alcatra");

    // Label 7 drops out although it is in table 90, because its product 11 is not on order 501.
    const Result pedido = report(501, 90);
    EXPECT_EQ(column(pedido, "ID_PRE_ETIQUETA"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(column(pedido, "P_OV")[0], "501 - Pedido 501");
    EXPECT_EQ(column(pedido, "P_TABELA_PCP")[0], "90 - Tabela 90");

    // An unknown line gives an empty result, not an error.
    EXPECT_TRUE(report(0, 0, "0", "N", 99).rows.empty());
}

TEST_F(R210Query, ParametersAreTheDistinctBindNamesInTextOrder)
{
    // A bind name used several times in the statement counts once, at the place where it first
    // appears.
    const Translation t = translate(kR210, db.catalog());
    EXPECT_EQ(t.paramNames, (std::vector<std::string>{
                                "DATA_INICIAL", "DATA_FINAL", "ID_ORDEM_VENDA", "ID_TABELA_PCP",
                                "CODIGO_PRODUTO", "ID_LINHA_PRODUCAO", "FILTRA_SEM_APONTAMENTO"}));
}

TEST_F(R210Query, EveryTableIsReachedThroughAnIndex)
{
    // Two tables appear more than once, because they can be reached by different columns and
    // SQLite chooses among them. The indexes are created only in this test; the others run without
    // them.
    const char* const indexes[] = {"orbex_pcp__pre_etiqueta(data_criacao)",
                                   "orbex_pcp__pre_etiqueta(id_tabela_pcp)",
                                   "orbex_pcp__pre_etiqueta(id_lote_separacao)",
                                   "orbex_pcp__producao_automatica(id_pre_etiqueta)",
                                   "orbex_pcp__lote_entrada(id_lote_entrada)",
                                   "orbex_ven__produto(sequencial_produto)",
                                   "orbex_pcp__lote_separacao(id_lote_separacao)",
                                   "orbex_pcp__tabela_pcp(id_tabela_pcp)",
                                   "orbex_pcp__tabela_pcp(id_linha_producao)",
                                   "orbex_pcp__item_tabela_pcp(id_tabela_pcp, sequencial_produto)",
                                   "orbex_ven__ordem_venda(id_ordem_venda)",
                                   "orbex_pcp__linha_producao(id_linha_producao)",
                                   "orbex_pec__destino_abate(id_destino_abate)"};
    int n = 0;
    for (const char* index : indexes)
        db.exec("CREATE INDEX ix" + std::to_string(++n) + " ON " + index);
    const Translation t = translate(kR210, db.catalog());
    sqlite3_stmt* plan = nullptr;
    // Stops the test if the translated statement does not compile, since there would be no plan to
    // step through.
    ASSERT_EQ(
        sqlite3_prepare_v2(db.db(), ("EXPLAIN QUERY PLAN " + t.sqlite).c_str(), -1, &plan, nullptr),
        SQLITE_OK);
    int searches = 0;
    while (sqlite3_step(plan) == SQLITE_ROW) {
        // The fourth column of EXPLAIN QUERY PLAN holds the readable step, which starts with SCAN
        // for a full pass or SEARCH for an indexed lookup.
        const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        // Only the inline views are scanned; every stored table is searched by index.
        if (detail.rfind("SCAN", 0) == 0) {
            EXPECT_TRUE(detail.find("tmp") != std::string::npos
                        || detail.find("subquery") != std::string::npos)
                << detail;
        }
        if (detail.rfind("SEARCH", 0) == 0)
            ++searches;
    }
    // SQLite wants prepared statements finalized before their connection is closed.
    sqlite3_finalize(plan);
    // This counts table accesses, not indexes; that the list above also has 13 entries is a
    // coincidence.
    EXPECT_EQ(searches, 13); // nine tables of the query, four of its lot-format sub-select
}

TEST_F(R210Query, RunningTwiceGivesTheSameRows)
{
    // Both runs share one database, so the statement may leave nothing behind that changes a later
    // run. Row order is compared too.
    EXPECT_EQ(report().rows, report().rows);
}

} // namespace
} // namespace orbex::server::sql::test
