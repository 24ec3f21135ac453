// The statements and parameters of the R210 window, built from plain filter values, and
// the look-up statements run on the fixture plant.
#include <gtest/gtest.h>

#include "db/DateTime.h"
#include "db/Query.h"
#include "r210/R210Filtros.h"
#include "r210/R210Statement.h"
#include "tests/r210/R210Fixture.h"

using namespace orbex;
using namespace orbex::r210;

namespace {

FiltrosR210 linhaUm()
{
    FiltrosR210 f;
    f.linha = QVariant(qlonglong(1));
    f.dataInicial = QDate(2024, 3, 1);
    f.dataFinal = QDate(2024, 3, 3);
    return f;
}

TEST(R210Filtros, ValuesAreWrittenAsTheStatementsCarryThem)
{
    struct LinhaCase
    {
        QVariant value;
        const char* text;
    };
    // The line can sit in the variant as an integer or a double, and both must give the same whole
    // number: 7 and 7.0 are both "7". A null variant gives empty text, not "0".
    const LinhaCase linhas[] = {{QVariant(qlonglong(7)), "7"},
                                {QVariant(7.0), "7"},
                                {QVariant(123456.0), "123456"},
                                {QVariant(), ""}};
    for (const LinhaCase& c : linhas)
        EXPECT_EQ(linhaSql(c.value), QString::fromLatin1(c.text));
    EXPECT_EQ(numeroSql(0), QStringLiteral("0"));
    // Seven digits would show up Qt's default six-digit format for doubles, which writes
    // 1.23457e+06.
    EXPECT_EQ(numeroSql(1234567), QStringLiteral("1234567"));
    // Day first: 1 March, not 3 January. An invalid date still gives a quoted literal, only an
    // empty one.
    EXPECT_EQ(dataSql(QDate(2024, 3, 1)), QStringLiteral("'01/03/2024'"));
    EXPECT_EQ(dataSql(QDate()), QStringLiteral("''"));
    struct ProdutoCase
    {
        const char* text;
        bool todos;
        const char* aparado;
    };
    // Blanks are cut first, and what is left means all products when it is empty or exactly "0".
    // The comparison is on text, not on the number, so "00" stays a product code. produtoAparado
    // only trims: three blanks give "" and not "0".
    const ProdutoCase produtos[] = {{"0", true, "0"},
                                    {"", true, ""},
                                    {"   ", true, ""},
                                    {" 0 ", true, "0"},
                                    {" 10101 ", false, "10101"},
                                    {"00", false, "00"}};
    for (const ProdutoCase& c : produtos) {
        EXPECT_EQ(todosProdutos(QString::fromLatin1(c.text)), c.todos) << c.text;
        EXPECT_EQ(produtoAparado(QString::fromLatin1(c.text)), QString::fromLatin1(c.aparado));
    }
}

TEST(R210Filtros, ValidationsCarryTheDatesTheLineAndTheProductionOrder)
{
    FiltrosR210 f = linhaUm();
    f.ordemProducao = 11;
    f.ordemVenda = 100;
    const BuscaR210 op = buscaOrdemProducao(f);
    EXPECT_EQ(op.tabela, QStringLiteral("ORBEX_PCP.TABELA_PCP"));
    EXPECT_EQ(op.chave, QStringLiteral("ID_TABELA_PCP"));
    EXPECT_EQ(op.valor, QVariant(11.0));
    // The repeated blanks belong to the expected text, so reformatting the statement makes these
    // comparisons fail.
    EXPECT_TRUE(op.condicao.startsWith(QStringLiteral("data_programacao  between '01/03/2024'")));
    EXPECT_TRUE(op.condicao.endsWith(QStringLiteral("'03/03/2024'  and id_linha_producao = 1")));

    const BuscaR210 ov = buscaOrdemVenda(f);
    EXPECT_TRUE(ov.tabela.endsWith(QStringLiteral("IT "))) << "with the trailing blank";
    EXPECT_EQ(ov.campo, QStringLiteral("OV.DESCRICAO"));
    EXPECT_EQ(ov.valor, QVariant(100.0));
    // The production order also narrows the sales orders. Oracle's decode compares its first two
    // arguments: 11 is not 0, so the result is the default, 11; with order 0 it would be the row's
    // own id_tabela_pcp.
    EXPECT_TRUE(ov.condicao.contains(QStringLiteral("decode( 11, 0 , t.id_tabela_pcp,11 )  ")));
    EXPECT_TRUE(ov.condicao.contains(QStringLiteral("t.id_linha_producao= 1    and")));
    EXPECT_TRUE(ov.condicao.endsWith(QStringLiteral("between '01/03/2024'  and '03/03/2024'")));

    const BuscaR210 produto = buscaProduto(QStringLiteral("  10101 "));
    EXPECT_EQ(produto.valor, QVariant(QStringLiteral("10101")));
    EXPECT_EQ(produto.condicao, QStringLiteral("utiliza_pre_pesagem = 1 "));
}

TEST(R210Filtros, ReportParametersInTheirTypes)
{
    // One query serves both cases, so the second bindRelatorio has to replace the values left by
    // the first. It is never opened: the statement's text is enough to have the parameters, and no
    // database is needed.
    db::Query q;
    QStringList lines;
    for (const char* line : kR210Lines)
        lines << QString::fromUtf8(line);
    q.setSql(lines);
    struct Case
    {
        const char* name;
        FiltrosR210 filtros;
        double linha;
        const char* produto;
        const char* semApontamento;
    };
    FiltrosR210 todos = linhaUm();
    todos.produto = QStringLiteral("   ");
    FiltrosR210 semLinha = linhaUm();
    // A null line is bound as 0, while linhaSql turns the same null into empty text. Likewise the
    // blank product of the other case is bound as "0", though trimming it gives "".
    semLinha.linha = QVariant();
    semLinha.produto = QStringLiteral(" 10101 ");
    semLinha.semColeta = true;
    semLinha.ordemProducao = 10;
    semLinha.ordemVenda = 101;
    const Case cases[] = {{"all", todos, 1, "0", "N"},
                          {"no line, a product with blanks", semLinha, 0, "10101", "S"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bindRelatorio(q, c.filtros);
        auto& ov = q.paramByName("ID_ORDEM_VENDA");
        EXPECT_EQ(ov.type(), db::ParamType::Float);
        EXPECT_EQ(ov.value().toDouble(), c.filtros.ordemVenda);
        auto& op = q.paramByName("ID_TABELA_PCP");
        EXPECT_EQ(op.type(), db::ParamType::Float);
        EXPECT_EQ(op.value().toDouble(), c.filtros.ordemProducao);
        EXPECT_EQ(q.paramByName("DATA_INICIAL").type(), db::ParamType::Date);
        EXPECT_EQ(q.paramByName("DATA_INICIAL").value().toDouble(),
                  datetime::fromDate(QDate(2024, 3, 1)));
        EXPECT_EQ(q.paramByName("DATA_FINAL").value().toDouble(),
                  datetime::fromDate(QDate(2024, 3, 3)));
        EXPECT_EQ(q.paramByName("CODIGO_PRODUTO").type(), db::ParamType::Text);
        EXPECT_EQ(q.paramByName("CODIGO_PRODUTO").value().toString(),
                  QString::fromLatin1(c.produto));
        EXPECT_EQ(q.paramByName("ID_LINHA_PRODUCAO").type(), db::ParamType::Float);
        EXPECT_EQ(q.paramByName("ID_LINHA_PRODUCAO").value().toDouble(), c.linha);
        EXPECT_EQ(q.paramByName("FILTRA_SEM_APONTAMENTO").value().toString(),
                  QString::fromLatin1(c.semApontamento));
    }
}

// The first column of every row of a look-up statement on the fixture plant.
QStringList codigos(const QString& sql)
{
    db::Query q;
    // The connection is found by this name and not passed in, so an R210Fixture must be alive
    // while this runs.
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({sql});
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

// The look-ups' statements on both connection paths of the data module.
class R210FiltrosLookUps : public ::testing::TestWithParam<test::odbc::Path>
{ };

TEST_P(R210FiltrosLookUps, ListWhatTheUserMayChoose)
{
    // Must come before the first query, since it prepares the session they run in. The clock shift
    // stays 0 because the ODBC path reports a failure for any other value.
    test::R210Fixture fixture(1, 0, "TESTE", GetParam());
    FiltrosR210 f = linhaUm();
    // PCP tables of line 1 within the dates, latest first; 12 is line 2's, 13 too late.
    EXPECT_EQ(codigos(pesquisaOrdemProducao(f)), QStringList({"11", "10"}));
    // Sales orders of the line's PCP tables, once each, by description.
    EXPECT_EQ(codigos(pesquisaOrdemVenda(f)), QStringList({"101", "100"}));
    // Production order 11 drops sales order 101, which the call above listed with no production
    // order set.
    f.ordemProducao = 11;
    EXPECT_EQ(codigos(pesquisaOrdemVenda(f)), QStringList({"100"}));
    const QStringList produtos = codigos(pesquisaProduto());
    // Only membership is checked, not the order of the rows. 40101 is one of the products
    // buildR210Fixture adds.
    EXPECT_TRUE(produtos.contains("10101"));
    EXPECT_TRUE(produtos.contains("40101"));
    EXPECT_FALSE(produtos.contains("30101")) << "not marked for pre-weighing";
    EXPECT_EQ(ordemPesquisaProduto(), QStringLiteral("Descrição"));
    // Q_Linha: the current company's lines first, each group by description.
    db::Query linhas;
    linhas.setDatabaseName(QStringLiteral("Data_Base"));
    linhas.setSql(linhasQLinha());
    linhas.open();
    QStringList nomes;
    for (; !linhas.eof(); linhas.next())
        nomes << linhas.fieldByName("DESCRICAO").asString();
    EXPECT_EQ(nomes, QStringList({"Ciclo", "Desossa A", "Desossa B"}));
    EXPECT_EQ(linhas.fieldCount(), 4);
}

// pathName becomes the suffix of the test's name, so a failure tells which connection path it
// happened on.
INSTANTIATE_TEST_SUITE_P(Paths, R210FiltrosLookUps,
                         ::testing::Values(test::odbc::Path::Embedded, test::odbc::Path::Odbc),
                         [](const auto& info) { return test::odbc::pathName(info.param); });

} // namespace
