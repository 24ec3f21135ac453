#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "server/Demo.h"
#include "server/OracleDate.h"
#include "server/sql/OracleError.h"
#include "server/Session.h"
#include "tests/server/R210Statement.h"
#include "tests/support/TempDir.h"

using namespace orbex::server;

// Every statement the module sends, word for word, on a small demo plant: each runs and
// answers with the columns the module reads.
namespace {

struct Case
{
    const char* name;
    std::string sql;
    std::vector<std::string> columns; // empty: not a query
    bool rows = true;                 // a query that must find something on the demo
    const char* key = "ORA-00942: table or view does not exist"; // bound to :1
};

const std::string kFirst = "'04/03/2024'";
const std::string kLast = "'09/03/2024'";

std::string productLookup()
{
    return "select /*PRG #8386*/ p.codigo_produto \"Código\", p.descricao \"Descrição\" from "
           "orbex_ven.produto p where utiliza_pre_pesagem = 1  order by descricao ";
}

std::string salesOrderLookup()
{
    return "select DISTINCT ov.id_ordem_venda \"Código\" ,             ov.descricao "
           "\"Descrição\"            from orbex_ven.ordem_venda ov  ,               "
           "orbex_pcp.item_tabela_pcp it ,             orbex_pcp.tabela_pcp t                  "
           "where ov.id_ordem_venda  = it.id_ordem_venda       and t.id_tabela_pcp    = "
           "it.id_tabela_pcp         and t.id_tabela_pcp    = decode( 0, 0 , t.id_tabela_pcp,0"
           " )      and t.id_linha_producao= 1    and t.data_programacao  between " + kFirst
        + "  and " + kLast + "  order by ov.descricao   ";
}

std::string pcpLookup()
{
    return "select t.id_tabela_pcp \"Código\" ,                           t.descricao "
           "\"Descrição\" ,                            t.data_programacao \"Data Programação\""
           "           from orbex_pcp.tabela_pcp t                         where "
           "t.data_programacao  between " + kFirst + "  and " + kLast
        + "  and t.id_linha_producao = 1 order by  \"Data Programação\" desc                   ";
}

std::vector<Case> cases()
{
    const std::string crlf = "\r\n";
    return {
        {"session rows read",
         "select * from orbex.orbex_session where name like '*BDE*%' order by n_value",
         {"NAME", "C_VALUE", "N_VALUE"}, false},
        {"session rows deleted", "delete orbex.orbex_session where name like '*BDE*%'", {}},
        {"company name",
         "select RAZAO_SOCIAL NOME from ORBEX_FIS.EMPRESA WHERE Codigo_Empresa=:empresa", {"NOME"}},
        {"company logo",
         "SELECT LOGOTIPO FROM ORBEX_FIS.EMPRESA" + crlf
             + " WHERE CODIGO_EMPRESA = ORBEX.PKG_ORBEX.GET_EMPRESA" + crlf,
         {"LOGOTIPO"}},
        {"current company", "select ORBEX.PKG_ORBEX.Get_Empresa EMPRESA from dual", {"EMPRESA"}},
        {"server clock", "SELECT SYSDATE \"Data\" FROM DUAL", {"Data"}},
        {"error wording", "select orbex.pkg_erro.mensagem_erro(:1) mensagem from dual",
         {"MENSAGEM"}},
        {"inconsistencies recorded",
         "BEGIN  ORBEX_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;", {}},
        {"inconsistencies listed",
         "select i.*," + crlf + "       substr(i.descricao_erro, 1, 250) descricao" + crlf
             + "  from orbex_fis.inconsistencia_contabilizacao i" + crlf + "order by i.data,"
             + crlf + "         i.especie" + crlf + " " + crlf,
         {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO",
          "DESCRICAO"}},
        {"inconsistencies reset",
         "BEGIN  ORBEX_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
         "ORBEX_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
         {}},
        {"line list",
         "select /*PRG#8425*/ *" + crlf + " from(" + crlf + "select l.id_linha_producao," + crlf
             + "       l.codigo_empresa," + crlf + "       l.descricao descricao," + crlf
             + "       decode(l.codigo_empresa, ORBEX.PKG_ORBEX.Get_Empresa, 1, 2) campo_ordem"
             + crlf + "from orbex_pcp.linha_producao l," + crlf + "     orbex_fis.empresa e"
             + crlf + "where l.codigo_empresa = e.codigo_empresa" + crlf + "  AND l.Ativa=1"
             + crlf + "  and l.tipo_processo = 'D'" + crlf
             + "  AND ORBEX.PERMISSAO_EMPRESA( e.codigo_empresa) = 1" + crlf
             + ")order by campo_ordem, descricao" + crlf,
         {"ID_LINHA_PRODUCAO", "CODIGO_EMPRESA", "DESCRICAO", "CAMPO_ORDEM"}},
        {"production order check",
         "SELECT DESCRICAO FROM ORBEX_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :1" + crlf
             + "AND (data_programacao  between " + kFirst + "  and " + kLast
             + "  and id_linha_producao = 1)",
         {"DESCRICAO"}, false, "1"},
        {"sales order check",
         "SELECT OV.DESCRICAO FROM ORBEX_VEN.ORDEM_VENDA OV , ORBEX_PCP.TABELA_PCP T , "
         "ORBEX_PCP.ITEM_TABELA_PCP IT  WHERE OV.ID_ORDEM_VENDA = :1" + crlf
             + "AND ( ov.id_ordem_venda  = it.id_ordem_venda       and t.id_tabela_pcp    = "
               "it.id_tabela_pcp         and t.id_tabela_pcp    = decode( 0, 0 , "
               "t.id_tabela_pcp,0 )      and t.id_linha_producao= 1    and "
               "t.data_programacao  between " + kFirst + "  and " + kLast + ")",
         {"DESCRICAO"}, false, "1"},
        {"product check",
         "SELECT DESCRICAO FROM ORBEX_VEN.PRODUTO WHERE CODIGO_PRODUTO = :1" + crlf
             + "AND (utiliza_pre_pesagem = 1 )",
         {"DESCRICAO"}, true, "10101"},
        {"production order look-up", pcpLookup(), {"Código", "Descrição", "Data Programação"}},
        {"sales order look-up", salesOrderLookup(), {"Código", "Descrição"}},
        {"product look-up", productLookup(), {"Código", "Descrição"}},
        {"search dialog, filtered and sorted",
         "SELECT * FROM (" + crlf + productLookup() + crlf + ")" + crlf
             + "/* Clausula WHERE */" + crlf + "WHERE Upper(\"Descrição\") LIKE '%PICANHA%' "
             + crlf + "/* Clausula ORDER BY */" + crlf + "ORDER BY \"Descrição\"",
         {"Código", "Descrição"}},
        {"search dialog, code compared as text",
         "SELECT * FROM (" + crlf + pcpLookup() + crlf + ")" + crlf + "/* Clausula WHERE */"
             + crlf + "WHERE \"Código\" >= '1' " + crlf + "/* Clausula ORDER BY */",
         {"Código", "Descrição", "Data Programação"}},
        {"multi-select search dialog",
         "SELECT T.*  FROM (" + crlf + salesOrderLookup() + crlf + ") T " + crlf
             + "/* Clausula WHERE */" + crlf + "WHERE Lower(\"Descrição\") LIKE '%pv%' " + crlf
             + "/* Clausula ORDER BY */" + crlf,
         {"Código", "Descrição"}},
        {"simple search dialog re-sort",
         productLookup().substr(0, productLookup().find("order by"))
             + " order by \"Descrição\" DESC /* ORDER DESC */",
         {"Código", "Descrição"}},
        {"report", orbex::test::r210Statement(),
         {"SEQUENCIA_LOTE", "DATA_LOTE", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO",
          "SEQUENCIA_ETIQUETA", "ID_PRE_ETIQUETA", "ETIQUETA", "DATA_PRE_ETIQUETA",
          "USUARIO_PRE_ETIQUETA", "PESO_LIQUIDO", "DATA_COLETA_AMOSTRA",
          "USUARIO_COLETA_AMOSTRA", "NUMERO_CAIXA", "PESO", "DIFERENCA_PESO", "FORMATACAO_LOTE",
          "P_OV", "P_TABELA_PCP", "P_PRODUTO", "P_LINHA_PRODUCAO", "ID_LOTE_SEPARACAO",
          "NUMERO_LOTE", "USUARIO", "P_DATA", "PESO_PRODUZIDO", "QUANTIDADE_TOTAL_LOTE"}},
    };
}

void bindAll(Statement& st, const char* key)
{
    const std::map<std::string, std::function<void(int)>> values = {
        {"EMPRESA", [&](int p) { st.bindNumber(p, 1); }},
        {"1", [&](int p) { st.bindText(p, key); }},
        {"DATA_INICIAL", [&](int p) { st.bindDate(p, toDays({2024, 3, 4})); }},
        {"DATA_FINAL", [&](int p) { st.bindDate(p, toDays({2024, 3, 9})); }},
        {"CODIGO_PRODUTO", [&](int p) { st.bindText(p, "0"); }},
        {"ID_LINHA_PRODUCAO", [&](int p) { st.bindNumber(p, 1); }},
        {"FILTRA_SEM_APONTAMENTO", [&](int p) { st.bindText(p, "N"); }},
    };
    for (int p = 0; p < st.paramCount(); ++p) {
        const auto it = values.find(st.paramName(p));
        if (it != values.end())
            it->second(p);
        else
            st.bindNumber(p, 0);
    }
}

} // namespace

TEST(ModuleStatements, RunVerbatimOnTheDemoPlant)
{
    orbex::test::TempDir dir;
    const std::string file = dir.path("demo.db").toStdString();
    DemoOptions options;
    options.samples = 300;
    options.lastDay = toDays({2024, 3, 9});
    options.rolePassword = std::string("DemoRole7");
    createDemoDatabase(file, options);

    std::unique_ptr<Session> session = Session::open(file, {"orbex"});
    // What the module's own connection runs first.
    session->execute("SET ROLE ORBEX_USER IDENTIFIED BY DemoRole7");
    session->execute("BEGIN ORBEX.SET_NLS_PARAMETERS; END;");
    std::unique_ptr<Statement> company =
        session->prepare("BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(:empresa); END;");
    bindAll(*company, "");
    company->execute();

    for (const Case& c : cases()) {
        try {
            std::unique_ptr<Statement> st = session->prepare(c.sql);
            bindAll(*st, c.key);
            st->execute();
            EXPECT_EQ(st->returnsRows(), !c.columns.empty()) << c.name;
            std::vector<std::string> columns;
            for (int k = 0; k < st->columnCount(); ++k)
                columns.push_back(st->columnName(k));
            EXPECT_EQ(columns, c.columns) << c.name;
            if (!c.columns.empty() && c.rows) {
                EXPECT_TRUE(st->next()) << c.name << " found nothing";
            }
        } catch (const OracleError& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
}
