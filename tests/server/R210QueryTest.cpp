/*
 * Runs the report's statement against a fixture database and compares the rows with labels whose
 * place in the data is known. The database is built once and shared, which works because the tests
 * only read it; each test opens its own session and prepares the statement anew. run() binds a set
 * of filters by parameter name, executes, and turns the result into maps from column name to text,
 * from which the tests pick the columns they compare.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "datamodule/CoreStatements.h"
#include "server/OracleDate.h"
#include "server/Session.h"
#include "server/sql/OracleError.h"
#include "tests/server/Fixture.h"
#include "tests/server/R210Statement.h"
#include "tests/support/R210Columns.h"
#include "tests/support/TempDir.h"

using namespace orbex::server;
using orbex::test::day;

namespace {

// The defaults leave every filter open except the line and the dates: 0 means all sales orders,
// tables and products, and N asks for samples with or without a collection. The line has no such
// value, as 0 finds nothing, so it is set to 1.
struct Filters
{
    double first = day("01/03/2024 15:30:00"); // the time of day is ignored
    double last = day("03/03/2024 10:00:00");
    double salesOrder = 0;
    double pcpTable = 0;
    std::string product = "0";
    double line = 1;
    std::string withoutCollection = "N";
};

using Row = std::map<std::string, std::string>;

// Gives any column as text for comparison. Null is tested first and gets a word of its own, which
// keeps it apart from a weight of 0; dates are formatted here, so the expected texts do not depend
// on how the session would print them.
std::string valueText(const Statement& st, int c)
{
    if (st.isNull(c))
        return "null";
    if (st.columnType(c) == ColumnType::Date)
        return formatDateTime(st.date(c));
    return std::string(st.text(c));
}

class R210Query : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new orbex::test::TempDir;
        s_file = s_dir->path("r210.db").toStdString();
        orbex::test::buildFixture(s_file);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Session settings last only as long as the session, so every new one gets the NLS parameters
    // before the report is prepared.
    void SetUp() override
    {
        m_session = Session::open(s_file, {"teste"});
        m_session->execute(orbex::kSqlSetNlsParameters);
        m_query = m_session->prepare(orbex::test::r210Statement());
    }

    // Sets all parameters on each call, so one prepared statement can serve many runs without a
    // filter from the run before staying in force.
    std::vector<Row> run(const Filters& f)
    {
        Statement& q = *m_query;
        for (int p = 0; p < q.paramCount(); ++p) {
            const std::string name = q.paramName(p);
            if (name == "ID_ORDEM_VENDA")
                q.bindNumber(p, f.salesOrder);
            else if (name == "ID_TABELA_PCP")
                q.bindNumber(p, f.pcpTable);
            else if (name == "DATA_INICIAL")
                q.bindDate(p, f.first);
            else if (name == "DATA_FINAL")
                q.bindDate(p, f.last);
            else if (name == "CODIGO_PRODUTO")
                q.bindText(p, f.product);
            else if (name == "ID_LINHA_PRODUCAO")
                q.bindNumber(p, f.line);
            else if (name == "FILTRA_SEM_APONTAMENTO")
                q.bindText(p, f.withoutCollection);
            else {
                // A parameter this chain does not know fails the test by name, which is easier to
                // trace than the unbound error that execute would raise.
                ADD_FAILURE() << "unexpected parameter " << name;
            }
        }
        q.execute();
        std::vector<Row> rows;
        // Reads to the end and copies the values out, so the rows stay valid when the statement is
        // executed again.
        while (q.next()) {
            Row row;
            for (int c = 0; c < q.columnCount(); ++c)
                row[q.columnName(c)] = valueText(q, c);
            rows.push_back(row);
        }
        return rows;
    }

    static std::vector<std::string> column(const std::vector<Row>& rows, const char* name)
    {
        std::vector<std::string> values;
        // at() throws for a missing column, where operator[] would not compile on a const map and
        // would otherwise add an empty value.
        for (const Row& row : rows)
            values.push_back(row.at(name));
        return values;
    }

    static orbex::test::TempDir* s_dir;
    static std::string s_file;
    // Must stay above m_query: members are destroyed in reverse order, so the statement goes
    // before the session that prepared it.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Statement> m_query;
};

orbex::test::TempDir* R210Query::s_dir = nullptr;
std::string R210Query::s_file;

} // namespace

TEST_F(R210Query, ParametersAndColumnsAreTheReportsOwn)
{
    // Each name once, however often it stands in the text (the report binds by name).
    std::set<std::string> params;
    for (int p = 0; p < m_query->paramCount(); ++p)
        params.insert(m_query->paramName(p));
    // The count and the set are both needed: the set alone would hide a name listed twice, and the
    // count alone would not show a wrong name.
    EXPECT_EQ(m_query->paramCount(), 7);
    EXPECT_EQ(params, (std::set<std::string>{"DATA_INICIAL", "DATA_FINAL", "ID_ORDEM_VENDA",
                                             "ID_TABELA_PCP", "CODIGO_PRODUTO", "ID_LINHA_PRODUCAO",
                                             "FILTRA_SEM_APONTAMENTO"}));
    run(Filters{});
    std::vector<std::string> columns;
    for (int c = 0; c < m_query->columnCount(); ++c)
        columns.push_back(m_query->columnName(c));
    // Compares vectors, so the order of the columns counts as well as their names.
    EXPECT_EQ(columns, orbex::test::kR210Columns);
}

// All filters at their all-values: the samples of line 1 from 01/03 00:00:00 to 03/03
// 23:59:59. Label 1 (00:00:00 of the first day) and label 5 (23:59:59 of the last) are in;
// label 8 (29/02 23:59:59) and label 6 (04/03 00:00:00) are out; label 2 is no sample;
// label 7 is on line 2. Labels 1 and 3 stand on two sales orders and are listed once.
TEST_F(R210Query, AllValuesListEverySampleOfTheLineOnce)
{
    const std::vector<Row> rows = run(Filters{});
    ASSERT_EQ(column(rows, "ID_PRE_ETIQUETA"), (std::vector<std::string>{"1", "3", "4", "5"}));

    const Row& first = rows[0];
    // The lot holds labels 1 and 3, so its totals are 20 + 22 = 42 and 2; counting them once for
    // each of their two sales orders would give 84 and 4. The difference is 20 - 19.5 = 0.5. In
    // the lot number, 01/03/2024 is day 61 of its year, which JJJAA turns into 06124, and the
    // product 10101 is padded to six digits.
    const Row expected = {
        {"SEQUENCIA_LOTE", "1"},
        {"DATA_LOTE", "01/03/2024 00:00:00"},
        {"CODIGO_PRODUTO", "10101"},
        {"DESCRICAO_PRODUTO", "10101 Picanha"},
        {"SEQUENCIA_ETIQUETA", "1"},
        {"ID_PRE_ETIQUETA", "1"},
        {"ETIQUETA", "0000101010000000001"},
        {"DATA_PRE_ETIQUETA", "01/03/2024 00:00:00"},
        {"USUARIO_PRE_ETIQUETA", "OP1"},
        {"PESO_LIQUIDO", "20"},
        {"DATA_COLETA_AMOSTRA", "01/03/2024 08:00:00"},
        {"USUARIO_COLETA_AMOSTRA", "CQ"},
        {"NUMERO_CAIXA", "9001"},
        {"PESO", "19.5"},
        {"DIFERENCA_PESO", "0.5"},
        // Orders 100 (DDMMAA...) and 101 (JJJAA...) of the lot's product: the greatest.
        {"FORMATACAO_LOTE", "JJJAA-PPPPPP-SSSS"},
        {"P_OV", "<Todas>"},
        {"P_TABELA_PCP", "<Todas>"},
        {"P_PRODUTO", "<Todos>"},
        {"P_LINHA_PRODUCAO", "1 - Desossa A"},
        {"ID_LOTE_SEPARACAO", "1000"},
        {"NUMERO_LOTE", "06124-010101-0001"},
        {"USUARIO", "TESTE"},
        {"P_DATA", "01/03/2024 à 03/03/2024"},
        {"PESO_PRODUZIDO", "42"},
        {"QUANTIDADE_TOTAL_LOTE", "2"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(first.at(name), value) << name;

    // No box: empty box number and weight, difference 0.
    EXPECT_EQ(rows[1].at("NUMERO_CAIXA"), "null");
    EXPECT_EQ(rows[1].at("PESO"), "null");
    EXPECT_EQ(rows[1].at("DIFERENCA_PESO"), "0");
    EXPECT_EQ(rows[1].at("DATA_COLETA_AMOSTRA"), "null");
    // A box of weight 0: the weight shows, the difference is 0.
    EXPECT_EQ(rows[2].at("PESO"), "0");
    EXPECT_EQ(rows[2].at("DIFERENCA_PESO"), "0");
    EXPECT_EQ(rows[2].at("FORMATACAO_LOTE"), "DDMMAA-PPPPP-SSS");
    EXPECT_EQ(rows[2].at("NUMERO_LOTE"), "010324-10102-002");
    EXPECT_EQ(rows[2].at("PESO_PRODUZIDO"), "18");
    EXPECT_EQ(rows[3].at("DATA_PRE_ETIQUETA"), "03/03/2024 23:59:59");
    EXPECT_EQ(rows[3].at("NUMERO_LOTE"), "030324-10101-001");
    EXPECT_EQ(rows[3].at("DIFERENCA_PESO"), "1");
    // Label 6 of the same lot lies outside the range: the lot's totals leave it out.
    EXPECT_EQ(rows[3].at("PESO_PRODUZIDO"), "25");
    // With label 6 the totals would be 51 and 2, as the case up to 04/03 in the next test shows.
    EXPECT_EQ(rows[3].at("QUANTIDADE_TOTAL_LOTE"), "1");
}

TEST_F(R210Query, FiltersNarrowTheSamplesAndTheLotTotals)
{
    // The three lists run in step, one entry for each expected row. The lot totals therefore
    // repeat for labels of the same lot, as in 42 and 42 for labels 1 and 3.
    struct Case
    {
        const char* name;
        Filters filters;
        std::vector<std::string> labels;
        std::vector<std::string> lotWeights;
        std::vector<std::string> lotCounts;
    };
    // Starts from the defaults and applies one change, so a case that fails points to a single
    // filter.
    auto with = [](auto change) {
        Filters f;
        change(f);
        return f;
    };
    // The filters act on the lot totals as well as on the rows. Without collections, label 1 drops
    // out and its lot falls from 42 to 22. From 29/02 on, label 8 adds 19 to the same lot, giving
    // 61 and 3; it is listed after labels 1 and 3 despite its earlier time, because it stands with
    // its lot. A range that ends before it starts, or no line, gives no rows and no error.
    const std::vector<Case> cases = {
        {"without collection only",
         with([](Filters& f) { f.withoutCollection = "S"; }),
         {"3", "4"},
         {"22", "18"},
         {"1", "1"}},
        {"sales order 101: only its items count",
         with([](Filters& f) { f.salesOrder = 101; }),
         {"1", "3"},
         {"42", "42"},
         {"2", "2"}},
        {"sales order 100",
         with([](Filters& f) { f.salesOrder = 100; }),
         {"1", "3", "4", "5"},
         {"42", "42", "18", "25"},
         {"2", "2", "1", "1"}},
        {"production order 11", with([](Filters& f) { f.pcpTable = 11; }), {"5"}, {"25"}, {"1"}},
        {"product 10102", with([](Filters& f) { f.product = "10102"; }), {"4"}, {"18"}, {"1"}},
        {"last day 02/03 leaves out 03/03 23:59:59",
         with([](Filters& f) { f.last = day("02/03/2024 23:00:00"); }),
         {"1", "3", "4"},
         {"42", "42", "18"},
         {"2", "2", "1"}},
        {"range from 29/02 takes in 29/02 23:59:59",
         with([](Filters& f) { f.first = day("29/02/2024"); }),
         {"1", "3", "8", "4", "5"},
         {"61", "61", "61", "18", "25"},
         {"3", "3", "3", "1", "1"}},
        {"up to 04/03 takes in 04/03 00:00:00",
         with([](Filters& f) { f.last = day("04/03/2024"); }),
         {"1", "3", "4", "5", "6"},
         {"42", "42", "18", "51", "51"},
         {"2", "2", "1", "2", "2"}},
        {"line 2", with([](Filters& f) { f.line = 2; }), {"7"}, {"30"}, {"1"}},
        {"first date after the last",
         with([](Filters& f) { f.first = day("04/03/2024"); }),
         {},
         {},
         {}},
        {"no line chosen", with([](Filters& f) { f.line = 0; }), {}, {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<Row> rows = run(c.filters);
        EXPECT_EQ(column(rows, "ID_PRE_ETIQUETA"), c.labels) << c.name;
        EXPECT_EQ(column(rows, "PESO_PRODUZIDO"), c.lotWeights) << c.name;
        EXPECT_EQ(column(rows, "QUANTIDADE_TOTAL_LOTE"), c.lotCounts) << c.name;
    }
}

TEST_F(R210Query, HeaderTextsNameTheChosenFilters)
{
    Filters f;
    f.salesOrder = 101;
    f.pcpTable = 10;
    f.product = "10101";
    const std::vector<Row> rows = run(f);
    // Labels 1 and 3 match all three filters. The size is asserted because the first row is read
    // next.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("P_OV"), "101 - PV Europa");
    EXPECT_EQ(rows[0].at("P_TABELA_PCP"), "10 - PCP A 01/03");
    EXPECT_EQ(rows[0].at("P_PRODUTO"), "10101 - Picanha");
}

TEST_F(R210Query, RunningTwiceGivesTheSameRows)
{
    const std::vector<Row> first = run(Filters{});
    // Uses the same prepared statement again, so a cursor left at its end or a total carried over
    // from the first run would show up as a difference.
    const std::vector<Row> second = run(Filters{});
    EXPECT_EQ(first, second);
}

TEST_F(R210Query, UnboundParametersAreRefused)
{
    std::unique_ptr<Statement> query = m_session->prepare(orbex::test::r210Statement());
    try {
        query->execute();
        FAIL() << "ran without binds";
    } catch (const OracleError& e) {
        // ORA-01008, the error for a parameter without a value; the statement must raise it at
        // execute and not treat the filters as null.
        EXPECT_EQ(e.code(), 1008);
    }
}
