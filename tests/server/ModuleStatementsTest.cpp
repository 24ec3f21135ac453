/*
 * Runs the module's SQL statements against a generated demo plant and compares the answers with
 * what the module expects. cases() pairs each statement with its column names, bindAll fills the
 * placeholders by name, and the test prepares, binds, executes and checks one case after another.
 * All cases share one session and one database, so a statement that changes data affects those
 * after it. The session must first have its role, its NLS settings and its company, in that order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "datamodule/CoreStatements.h"
#include "forms/InconsistenciaStatement.h"
#include "module/ErroStatements.h"
#include "module/SessionStatements.h"
#include "r210/R210FiltrosStatements.h"
#include "server/Demo.h"
#include "server/OracleDate.h"
#include "server/Session.h"
#include "server/sql/OracleError.h"
#include "tests/server/R210Statement.h"
#include "tests/support/R210Columns.h"
#include "tests/support/StatementLines.h"
#include "tests/support/TempDir.h"

using namespace orbex::server;

// Every statement the module sends, word for word (the module's own copies), on a small demo
// plant: each runs and answers with the columns the module reads.
namespace {

using namespace orbex;
using namespace orbex::r210;

// Filled by position in cases(), so the order of the fields matters and trailing ones may be left
// out. Column names are compared exactly, including case, accents and order.
struct Case
{
    const char* name;
    std::string sql;
    std::vector<std::string> columns; // empty: not a query
    bool rows = true;                 // a query that must find something on the demo
    // The default suits the lookup of an error's wording; the check statements replace it with a
    // code such as "1" or "10101".
    const char* key = "ORA-00942: table or view does not exist"; // bound to :1
};

// These two are pasted into the SQL as quoted text, the way the module does it. They must name the
// same days that bindAll binds as real dates, and lie within the demo's last week.
const std::string kFirst = "'04/03/2024'";
const std::string kLast = "'09/03/2024'";

// Returns a std::string so that callers can join it or cut it. The re-sort case keeps the text
// before "order by" and appends its own ordering, so it needs that phrase in lower case in the
// constant.
std::string productLookup()
{
    return kPesquisaProduto;
}

// The appended text supplies the remaining arguments and the closing parenthesis that kPesquisaOV
// leaves open. The odd spacing is part of the statement as sent and should stay. The std::string
// is needed because two character pointers can't be added.
std::string salesOrderLookup()
{
    return kPesquisaOV + std::string("0, 0 , t.id_tabela_pcp,0 )      and t.id_linha_producao= 1")
           + "    and t.data_programacao  between " + kFirst + "  and " + kLast + kPesquisaOVOrdem;
}

std::string pcpLookup()
{
    return kPesquisaOP + kFirst + "  and " + kLast + "  and t.id_linha_producao = 1"
           + kPesquisaOPOrdem;
}

std::vector<Case> cases()
{
    // The statements put together here separate their lines with CR LF, as the module sends them,
    // so the parser meets the same line ends.
    const std::string crlf = "\r\n";
    // Order matters for the inconsistencies: the listing must find a row, so it comes after the
    // recording and before the reset. Cases with rows set to false may find nothing; the
    // production order with id 1, for example, need not fall in the chosen week. The search dialog
    // cases wrap a look-up in an outer SELECT, which tests quoted, accented column names, and
    // comments with nothing after them.
    return {
        {"session rows read",
         module::kSqlLeParametrosSessao,
         {"NAME", "C_VALUE", "N_VALUE"},
         false},
        {"session rows deleted", module::kSqlApagaParametrosSessao, {}},
        {"company name", kSqlNomeEmpresa, {"NOME"}},
        {"company logo", orbex::test::crlfLines(kSqlLogotipoEmpresa), {"LOGOTIPO"}},
        {"current company", kSqlEmpresaAtual, {"EMPRESA"}},
        {"server clock", kSqlDataHoraServidor, {"Data"}},
        {"error wording", kSqlMensagemErro, {"MENSAGEM"}},
        {"inconsistencies recorded", kSqlGravaInconsistencia, {}},
        {"inconsistencies listed",
         orbex::test::crlfLines(kSqlInconsistenciaLinhas),
         {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO",
          "DESCRICAO"}},
        {"inconsistencies reset", kSqlZeraInconsistencia, {}},
        {"line list",
         orbex::test::crlfLines(kLinha),
         {"ID_LINHA_PRODUCAO", "CODIGO_EMPRESA", "DESCRICAO", "CAMPO_ORDEM"}},
        {"production order check",
         "SELECT DESCRICAO FROM ORBEX_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :1" + crlf
             + "AND (data_programacao  between " + kFirst + "  and " + kLast
             + "  and id_linha_producao = 1)",
         {"DESCRICAO"},
         false,
         "1"},
        {"sales order check",
         "SELECT OV.DESCRICAO FROM ORBEX_VEN.ORDEM_VENDA OV , ORBEX_PCP.TABELA_PCP T , "
         "ORBEX_PCP.ITEM_TABELA_PCP IT  WHERE OV.ID_ORDEM_VENDA = :1"
             + crlf + "AND (" + kCondicaoOV
             + "0, 0 , t.id_tabela_pcp,0 )      and "
               "t.id_linha_producao= 1    and t.data_programacao  between "
             + kFirst + "  and " + kLast + ")",
         {"DESCRICAO"},
         false,
         "1"},
        {"product check",
         "SELECT DESCRICAO FROM ORBEX_VEN.PRODUTO WHERE CODIGO_PRODUTO = :1" + crlf
             + "AND (utiliza_pre_pesagem = 1 )",
         {"DESCRICAO"},
         true,
         "10101"},
        {"production order look-up", pcpLookup(), {"Código", "Descrição", "Data Programação"}},
        {"sales order look-up", salesOrderLookup(), {"Código", "Descrição"}},
        {"product look-up", productLookup(), {"Código", "Descrição"}},
        {"search dialog, filtered and sorted",
         "SELECT * FROM (" + crlf + productLookup() + crlf + ")" + crlf + "/* Clausula WHERE */"
             + crlf + "WHERE Upper(\"Descrição\") LIKE '%PICANHA%' " + crlf
             + "/* Clausula ORDER BY */" + crlf + "ORDER BY \"Descrição\"",
         {"Código", "Descrição"}},
        {"search dialog, code compared as text",
         "SELECT * FROM (" + crlf + pcpLookup() + crlf + ")" + crlf + "/* Clausula WHERE */" + crlf
             + "WHERE \"Código\" >= '1' " + crlf + "/* Clausula ORDER BY */",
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
        {"report", orbex::test::r210Statement(), orbex::test::kR210Columns},
    };
}

// Binds by name and not by position, so one table of values serves every statement, whatever
// placeholders it has and in whatever order. A positional :1 is found under the name "1" and takes
// the case's key.
void bindAll(Statement& st, const char* key)
{
    // The functions hold st and key by reference, which is sound because the map does not outlive
    // this call.
    const std::map<std::string, std::function<void(int)>> values =
        {
            {"EMPRESA",
             [&](int p) {
        st.bindNumber(p, 1);
             }},
            {"1", [&](int p) { st.bindText(p, key); }},
            {"DATA_INICIAL",
             [&](int p) {
        // Bound as a day number, the same Monday that kFirst spells out as text.
        st.bindDate(p, toDays({2024, 3, 4}));
             }},
                                                          {"DATA_FINAL",
                                                           [&](int p) {
        st.bindDate(p, toDays({2024, 3, 9}));
                                                           }},
        {"CODIGO_PRODUTO", [&](int p) { st.bindText(p, "0"); }},
        {"ID_LINHA_PRODUCAO", [&](int p) { st.bindNumber(p, 1); }},
        {"FILTRA_SEM_APONTAMENTO", [&](int p) { st.bindText(p, "N"); }},
        };
    // Positions start at 0 here, unlike in SQLite's own bind calls. A name without an entry in the
    // map gets the number 0, so no placeholder is left unbound.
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
    // Ends the plant on the Saturday in kLast, so the queried week is the one the generator fills
    // last.
    options.lastDay = toDays({2024, 3, 9});
    // A fixed password, because the SET ROLE statement below has to quote it.
    options.rolePassword = std::string("DemoRole7");
    createDemoDatabase(file, options);

    std::unique_ptr<Session> session = Session::open(file, {"orbex"});
    // What the module's own connection runs first.
    session->execute("SET ROLE ORBEX_USER IDENTIFIED BY DemoRole7");
    session->execute(kSqlSetNlsParameters);
    // Selects company 1, which bindAll supplies under EMPRESA, before the cases run; the query for
    // the current company is among those that must return a row.
    std::unique_ptr<Statement> company = session->prepare(kSqlSetEmpresa);
    bindAll(*company, "");
    company->execute();

    for (const Case& c : cases()) {
        try {
            std::unique_ptr<Statement> st = session->prepare(c.sql);
            bindAll(*st, c.key);
            st->execute();
            // A case without columns must not be a query, and one with columns must be.
            EXPECT_EQ(st->returnsRows(), !c.columns.empty()) << c.name;
            std::vector<std::string> columns;
            // For a statement that is not a query the list is expected to stay empty and so equals
            // the empty list in the case.
            for (int k = 0; k < st->columnCount(); ++k)
                columns.push_back(st->columnName(k));
            EXPECT_EQ(columns, c.columns) << c.name;
            if (!c.columns.empty() && c.rows) {
                // Fetching one row is enough to show that the query finds something; its values
                // are not compared.
                EXPECT_TRUE(st->next()) << c.name << " found nothing";
            }
        } catch (const OracleError& e) {
            // Caught inside the loop, so one rejected statement is reported by name and the
            // remaining cases still run.
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
}
