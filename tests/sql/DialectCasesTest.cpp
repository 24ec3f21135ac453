/*
 * Runs Oracle-dialect statements against a small test database, where they are translated to
 * SQLite, and checks that rows, errors, column names and column types come out as Oracle gives
 * them. The data is loaded under physical names such as orbex_pcp__tabela_pcp, while the tested
 * statements use the Oracle form orbex_pcp.tabela_pcp. Two tables of cases, one for expected rows
 * and one for expected error codes, are each walked by a single test. The remaining tests look at
 * what a table row cannot show: binds, blocks, changed row counts, the translation's own fields
 * and the session's date format. Expected values are tied to the rows loaded before a test, so the
 * two have to be changed together.
 */
#include <gtest/gtest.h>

#include "datamodule/CoreStatements.h"
#include "forms/InconsistenciaStatement.h"
#include "module/ErroStatements.h"
#include "module/SessionStatements.h"
#include "r210/R210FiltrosStatements.h"
#include "server/sql/OracleError.h"
#include "tests/sql/SqlTestDb.h"
#include "tests/support/StatementLines.h"

namespace orbex::server::sql::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Small fixture shared by the case tables: lines, companies, PCP tables, products and a
// chain of optional tables (pre-label -> automatic production -> entry lot).
class Dialect : public ::testing::Test
{
protected:
    // googletest builds a new fixture object and calls this before each TEST_F, so a test may
    // delete or insert rows without disturbing another. The rows go in through exec with physical
    // table names and several VALUES groups per INSERT, not through the Oracle form under test.
    // Adding a row here can change expected counts and lists far below.
    void SetUp() override
    {
        // Codes 1, 2 and 3 give two odd and one even, which the GROUP BY mod(codigo_empresa, 2)
        // cases turn into the groups 0 with one row and 1 with two. The NULL logotipo lets the
        // logo test see a column type where there is no value to infer it from.
        db.exec("INSERT INTO orbex_fis__empresa (codigo_empresa, razao_social, logotipo) VALUES "
                "(1, 'Frigorífico Um', NULL), (2, 'Dois', NULL), (3, 'Três', NULL)");
        // The line list case expects ids 5, 1 and 2 in that order, so insertion order cannot
        // produce the right answer by chance. Ids 3 and 4 are there to be left out of it. 'Linha
        // A' occurs twice, under different second values, so the name alone does not identify a
        // row.
        db.exec("INSERT INTO orbex_pcp__linha_producao VALUES (1, 1, 'Linha B', 1, 'D'), (2, 2, "
                "'Linha A', 1, 'D'),"
                " (3, 3, 'Linha C', 1, 'D'), (4, 1, 'Inativa', 0, 'D'), (5, 1, 'Linha A', 1, 'D')");
        db.exec("INSERT INTO orbex_pcp__tabela_pcp VALUES (10, 'Tab 10', "
                + std::to_string(day(2024, 3, 1))
                + ", 1),"
                  " (11, 'Tab 11', "
                + std::to_string(day(2024, 3, 3, 14))
                + ", 1),"
                  " (12, 'Tab 12', "
                + std::to_string(day(2024, 3, 5)) + ", 2)");
        // Order 501 has a NULL description. It is what NVL replaces with '<sem>', and what must
        // sort last ascending and first descending.
        db.exec("INSERT INTO orbex_ven__ordem_venda (id_ordem_venda, descricao, id_destino_abate)"
                " VALUES (500, 'Pedido', 1), (501, NULL, NULL)");
        db.exec("INSERT INTO orbex_pcp__item_tabela_pcp (id_tabela_pcp, id_ordem_venda, "
                "sequencial_produto)"
                " VALUES (10, 500, 1), (11, 500, 2), (11, 501, 2)");
        // Two descriptions differ in the case of their first letter: LIKE 'carne%' must find
        // product 2 alone, and Upper() with 'CARNE%' must find 1 and 2. Product 002 ends in 0 and
        // is absent from the rows expected of the product look-up, although its description
        // matches the search text. Product 3, with NULL, must match neither pattern.
        db.exec("INSERT INTO orbex_ven__produto VALUES (1, '001', 'Carne Bovina', 1), (2, '002', "
                "'carne suína', 0),"
                " (3, '003', NULL, 1)");
        // Three labels follow the optional chain to different depths: label 1 reaches an entry
        // lot, label 2 stops at a production row, and label 3 has no production row at all.
        db.exec("INSERT INTO orbex_pcp__pre_etiqueta (id_pre_etiqueta, peso_liquido) VALUES (1, "
                "10), (2, 20), (3, 30)");
        // Label 2 points to lot 901, which is not inserted below. An outer join therefore has to
        // keep 901 and return NULL for the box number, while label 3 returns NULL for both.
        db.exec("INSERT INTO orbex_pcp__producao_automatica (id_pre_etiqueta, id_lote_entrada) "
                "VALUES (1, 900), (2, 901)");
        // The weight 9.5 lies between the two constants used in the filter cases. With le.peso(+)
        // > 10 the lot fails inside the join, so all three labels stay with a NULL box. With
        // le.peso > 5 the lot passes, but the NULL weights of labels 2 and 3 do not, which leaves
        // label 1 only.
        db.exec("INSERT INTO orbex_pcp__lote_entrada (id_lote_entrada, numero_caixa, peso) VALUES "
                "(900, 41, 9.5)");
        // The third value runs against the insertion order: the session read must return LANGUAGE
        // (1) before USER NAME (2). The 'OUTRO' row must be skipped by that read and must survive
        // the delete statement.
        db.exec("INSERT INTO orbex__orbex_session VALUES ('*BDE*USER NAME', 'joao', 2), "
                "('*BDE*LANGUAGE', '1', 1),"
                " ('OUTRO', 'x', 0)");
    }

    // SetUp sets neither the clock, the user nor the date format, yet the cases expect SYSDATE to
    // be 02/03/2024 10:30:00, USER to be ORBEX_TESTE and '01/03/2024' to be read as day, month,
    // year. Those values come with TestDb itself, and changing them there changes expected results
    // here.
    TestDb db;
};

// One statement with the exact rows it must return. The cases run one after another on the same
// database, so a statement added to this table should only read.
struct RowCase
{
    // Used as the trace label, and the only thing that identifies the case when it fails.
    const char* what;
    // A std::string rather than a literal, because several cases are assembled from the module's
    // own statement pieces at start-up.
    std::string sql;
    // Cells are compared as the text TestDb renders: NULL becomes "NULL", a fraction has no
    // leading zero (".29"), and a date shows day, month, year and time. Row order counts, since
    // the nested vectors are compared element by element. An empty list means that the statement
    // must succeed and return nothing.
    Rows expected;
};

// One statement that must fail, with the number of the Oracle error it must fail with. Since it
// has to fail, it must also leave no change behind for the cases after it.
struct ErrorCase
{
    const char* what;
    const char* sql;
    // The number without prefix or leading zeros: 942 stands for an error whose text begins with
    // ORA-00942.
    int code;
};

// An inline view of ten rows of 0.1, which binary doubles add up to 0.9999999999999999.
#define TEN_TENTHS                                                                                 \
    " (select 0.1 x from dual union all select 0.1 from dual union all select 0.1 from dual"       \
    " union all select 0.1 from dual union all select 0.1 from dual union all"                     \
    " select 0.1 from dual union all select 0.1 from dual union all select 0.1 from dual"          \
    " union all select 0.1 from dual union all select 0.1 from dual)"

// The numeric cases are chosen where binary doubles give another answer. The double nearest to
// 1.005 lies slightly below it and would round to 1.00, but 1.01 is expected. Likewise TEN_TENTHS
// would truncate to 0 if its sum stayed at 0.9999999999999999, but 1 is expected. The macro's text
// begins with a blank because it is glued directly to "from". The cases wrapped in SELECT * FROM
// (...) keep their line breaks and block comments, so the parser has to skip both.
const RowCase kRowCases[] = {
    // Old-style outer joins: the same chain in several FROM orders and spellings.
    {"outer join chain, FROM in dependency order",
     "select p.id_pre_etiqueta, pa.id_lote_entrada, le.numero_caixa"
     "  from orbex_pcp.pre_etiqueta p, orbex_pcp.producao_automatica pa, orbex_pcp.lote_entrada le"
     " where pa.id_pre_etiqueta(+) = p.id_pre_etiqueta and le.id_lote_entrada(+) = "
     "pa.id_lote_entrada order by 1",
     {{"1", "900", "41"}, {"2", "901", "NULL"}, {"3", "NULL", "NULL"}}},
    {"outer join chain, FROM reversed",
     "select p.id_pre_etiqueta, pa.id_lote_entrada, le.numero_caixa"
     "  from orbex_pcp.lote_entrada le, orbex_pcp.producao_automatica pa, orbex_pcp.pre_etiqueta p"
     " where le.id_lote_entrada(+) = pa.id_lote_entrada and pa.id_pre_etiqueta(+) = "
     "p.id_pre_etiqueta order by 1",
     {{"1", "900", "41"}, {"2", "901", "NULL"}, {"3", "NULL", "NULL"}}},
    {"outer join chain, optional tables first, (+) on the right",
     "select p.id_pre_etiqueta, pa.id_lote_entrada, le.numero_caixa"
     "  from orbex_pcp.producao_automatica pa, orbex_pcp.lote_entrada le, orbex_pcp.pre_etiqueta p"
     " where pa.id_lote_entrada = le.id_lote_entrada(+) and p.id_pre_etiqueta = "
     "pa.id_pre_etiqueta(+) order by 1",
     {{"1", "900", "41"}, {"2", "901", "NULL"}, {"3", "NULL", "NULL"}}},
    {"constant filter with (+) joins on it",
     "select p.id_pre_etiqueta, le.numero_caixa"
     "  from orbex_pcp.pre_etiqueta p, orbex_pcp.producao_automatica pa, orbex_pcp.lote_entrada le"
     " where pa.id_pre_etiqueta(+) = p.id_pre_etiqueta and le.id_lote_entrada(+) = "
     "pa.id_lote_entrada"
     "   and le.peso(+) > 10 order by 1",
     {{"1", "NULL"}, {"2", "NULL"}, {"3", "NULL"}}},
    {"constant filter without (+) makes the join inner",
     "select p.id_pre_etiqueta, le.numero_caixa"
     "  from orbex_pcp.pre_etiqueta p, orbex_pcp.producao_automatica pa, orbex_pcp.lote_entrada le"
     " where pa.id_pre_etiqueta(+) = p.id_pre_etiqueta and le.id_lote_entrada(+) = "
     "pa.id_lote_entrada"
     "   and le.peso > 5 order by 1",
     {{"1", "41"}}},
    {"anti-join through IS NULL on the optional side",
     "select p.id_pre_etiqueta from orbex_pcp.pre_etiqueta p, orbex_pcp.producao_automatica pa"
     " where p.id_pre_etiqueta = pa.id_pre_etiqueta(+) and pa.id_pre_etiqueta is null",
     {{"3"}}},

    // DECODE and NVL.
    {"decode: NULL matches NULL",
     "select decode(null, null, 'nulo', 'outro') from dual",
     {{"nulo"}}},
    {"decode: even count ends with the default",
     "select decode(1, 2, 'a', 'padrao') from dual",
     {{"padrao"}}},
    {"decode: odd count has no default", "select decode(3, 1, 'a', 2, 'b') from dual", {{"NULL"}}},
    {"decode: numeric first search compares as numbers",
     "select decode('0', 0, 'zero', 'x') from dual",
     {{"zero"}}},
    {"decode: first result fixes the type", "select decode(1, 1, 5, 'x') + 1 from dual", {{"6"}}},
    {"nvl",
     "select nvl(o.descricao, '<sem>') from orbex_ven.ordem_venda o order by o.id_ordem_venda",
     {{"Pedido"}, {"<sem>"}}},

    // The empty string is NULL.
    {"'' is null", "select count(*) from dual where '' is null", {{"1"}}},
    {"'' never equals ''", "select count(*) from dual where '' = ''", {{"0"}}},
    {"|| ignores NULL", "select 'a' || '' || null || 'b' || 1.5 from dual", {{"ab1.5"}}},
    {"|| of NULLs only is NULL", "select 'x' from dual where null || '' is null", {{"x"}}},
    {"trim to nothing is NULL", "select nvl(trim('   '), 'nulo') from dual", {{"nulo"}}},
    {"length of '' is NULL", "select nvl(length(''), -1) from dual", {{"-1"}}},

    // Text functions.
    {"lpad pads and cuts",
     "select lpad(7, 3, '0'), lpad('12345', 3), rpad('ab', 4, '*'), lpad('x', 0) from dual",
     {{"007", "123", "ab**", "NULL"}}},
    {"substr",
     "select substr('abcdef', 0, 2), substr('abcdef', -2), substr('abc', 5), substr('ação', 2, 2) "
     "from dual",
     {{"ab", "ef", "NULL", "çã"}}},
    {"upper and lower with accents",
     "select upper('ação é'), lower('ÇÃO'), initcap('carne SUÍNA') from dual",
     {{"AÇÃO É", "ção", "Carne Suína"}}},
    {"instr and replace",
     "select instr('banana', 'an', 1, 2), replace('banana', 'an', '_') from dual",
     {{"4", "b__a"}}},

    // Dates.
    {"to_char and to_date",
     "select to_char(to_date('01/03/2024 14:05:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY "
     "HH24:MI:SS'),"
     "       to_char(to_date('01/03/2024', 'DD/MM/YYYY'), 'YYYY-MM-DD DY DD-MON-YY') from dual",
     {{"01/03/2024 14:05:09", "2024-03-01 FRI 01-MAR-24"}}},
    {"trunc(date) and date arithmetic",
     "select to_char(trunc(to_date('01/03/2024 14:05', 'DD/MM/YYYY HH24:MI')), 'DD/MM/YYYY "
     "HH24:MI'),"
     "       to_char(to_date('28/02/2024', 'DD/MM/YYYY') + 1, 'DD/MM/YYYY'),"
     "       to_date('03/03/2024', 'DD/MM/YYYY') - to_date('01/03/2024 12:00', 'DD/MM/YYYY "
     "HH24:MI') from dual",
     {{"01/03/2024 00:00", "29/02/2024", "1.5"}}},
    {"SYSDATE and USER",
     "select to_char(sysdate, 'DD/MM/YYYY HH24:MI:SS'), user, trim(user) from dual",
     {{"02/03/2024 10:30:00", "ORBEX_TESTE", "ORBEX_TESTE"}}},
    {"a date reads as text under the session's format",
     "select 'Em ' || to_date('05/03/2024') from dual",
     {{"Em 05/03/2024"}}},
    {"text literals against a date read under the session's format",
     "select id_tabela_pcp from orbex_pcp.tabela_pcp where data_programacao between '01/03/2024' "
     "and '03/03/2024'",
     {{"10"}}},
    {"LIKE against a date reads the date under the session's format",
     "select id_tabela_pcp from orbex_pcp.tabela_pcp where data_programacao like '03/03%'",
     {{"11"}}},

    // LIKE is case-sensitive.
    {"LIKE is case-sensitive",
     "select sequencial_produto from orbex_ven.produto where descricao like 'carne%'",
     {{"2"}}},
    {"Upper() LIKE finds both cases",
     "select sequencial_produto from orbex_ven.produto"
     " where Upper(descricao) LIKE 'CARNE%' order by 1",
     {{"1"}, {"2"}}},
    {"LIKE with _ and escape",
     "select count(*) from dual where 'a_c' like 'a\\_c' escape '\\' and 'abc' like 'a_c'",
     {{"1"}}},

    // Analytic functions, DISTINCT, inline views, quoted identifiers.
    {"count(1) over and sum over",
     "select id_tabela_pcp, count(1) over (partition by id_linha_producao) n,"
     "       sum(id_tabela_pcp) over (partition by id_linha_producao) s from orbex_pcp.tabela_pcp "
     "order by 1",
     {{"10", "2", "21"}, {"11", "2", "21"}, {"12", "1", "12"}}},
    {"select distinct",
     "select distinct id_ordem_venda from orbex_pcp.item_tabela_pcp order by 1",
     {{"500"}, {"501"}}},
    {"SELECT * FROM (subquery) without alias, quoted aliases with accents and blanks",
     "SELECT * FROM (\r\nselect t.id_tabela_pcp \"Código\", t.descricao \"Descrição\", "
     "t.data_programacao \"Data Programação\""
     " from orbex_pcp.tabela_pcp t\r\n)\r\n/* Clausula WHERE */\r\nWHERE Upper(\"Descrição\") LIKE "
     "'%TAB 1%' \r\n"
     "/* Clausula ORDER BY */\r\nORDER BY \"Data Programação\" desc",
     {{"12", "Tab 12", "05/03/2024 00:00:00"},
      {"11", "Tab 11", "03/03/2024 14:00:00"},
      {"10", "Tab 10", "01/03/2024 00:00:00"}}},
    {"search filter on a number column compares as a number",
     "SELECT T.*  FROM (\r\nselect t.id_tabela_pcp \"Código\" from orbex_pcp.tabela_pcp t\r\n) T "
     "\r\n"
     "/* Clausula WHERE */\r\nWHERE \"Código\" >= '11' \r\n/* Clausula ORDER BY */\r\n",
     {{"11"}, {"12"}}},
    {"NULLs sort last ascending and first descending",
     "select o.descricao from orbex_ven.ordem_venda o order by 1",
     {{"Pedido"}, {"NULL"}}},
    {"NULLs first descending",
     "select o.descricao from orbex_ven.ordem_venda o order by 1 desc",
     {{"NULL"}, {"Pedido"}}},
    {"division gives decimals",
     "select 7 / 2, mod(7, 2), round(2.5), trunc(-2.7) from dual",
     {{"3.5", "1", "3", "-2"}}},
    // Numbers are decimals: what binary doubles would miss by a hair comes out as in Oracle.
    {"round and trunc work on the decimal digits",
     "select round(1.005, 2), round(0.285, 2), round(-1.005, 2), trunc(4.35 * 100), "
     "round(1234.5678, -2),"
     " trunc(0.1 * 3 * 10) from dual",
     {{"1.01", ".29", "-1.01", "435", "1200", "3"}}},
    {"floor, ceil and mod of decimals",
     "select floor(0.1 * 3 * 10), ceil(0.1 * 3 * 10), mod(0.3, 0.1),"
     " ceil(1.1 - 0.1), floor(-0.7 - 0.3) from dual",
     {{"3", "3", "0", "1", "-1"}}},
    {"to_char rounds the decimal",
     "select to_char(0.285, 'FM0.00'), to_char(1.005, '0.00'),"
     " to_char(0.1, 'FM0.00000000000000000000') from dual",
     {{"0.29", " 1.01", "0.10000000000000000000"}}},
    {"sums are equal to the decimal they stand for",
     "select count(*) from dual where 0.1 + 0.2 = 0.3 and 0.3 - 0.1 = 0.2 and 1.1 * 1.1 = 1.21 and "
     "0.3 / 0.1 = 3",
     {{"1"}}},
    {"sum and avg of ten tenths",
     "select trunc(sum(x)), sum(x), avg(x), trunc(sum(x * 3)) from" TEN_TENTHS,
     {{"1", "1", ".1", "3"}}},
    {"window sum of ten tenths",
     "select distinct trunc(sum(x) over ()), trunc(avg(x) over () * 10) from" TEN_TENTHS,
     {{"1", "1"}}},
    {"whole numbers stay whole",
     "select 9007199254740993 + 0, sum(id_tabela_pcp) * 2, avg(id_tabela_pcp)"
     " from orbex_pcp.tabela_pcp",
     {{"9007199254740993", "66", "11"}}},
    {"group by an expression",
     "select mod(codigo_empresa, 2) m, count(*) from orbex_fis.empresa"
     " group by mod(codigo_empresa, 2) order by 1",
     {{"0", "1"}, {"1", "2"}}},
    {"group by an expression used inside another",
     "select mod(codigo_empresa, 2) + 1, max(codigo_empresa) from orbex_fis.empresa"
     " group by mod(codigo_empresa, 2) having mod(codigo_empresa, 2) = 1",
     {{"2", "3"}}},
    {"having without aggregates in the select list",
     "select 1 r from orbex_fis.empresa having max(codigo_empresa) > 1",
     {{"1"}}},
    {"having over no rows is one group",
     "select 'x' from orbex_fis.empresa where 1 = 0 having count(*) = 0",
     {{"x"}}},
    {"group by with having",
     "select id_linha_producao, count(*) from orbex_pcp.tabela_pcp group by id_linha_producao"
     " having count(*) > 1",
     {{"1", "2"}}},
    {"subqueries on grouped columns, in aggregates and in WHERE",
     "select t.id_linha_producao, (select count(*) from orbex_pcp.tabela_pcp x where "
     "x.id_linha_producao ="
     " t.id_linha_producao) n, sum((select count(*) from orbex_pcp.item_tabela_pcp it where "
     "it.id_tabela_pcp ="
     " t.id_tabela_pcp)) items from orbex_pcp.tabela_pcp t where exists (select 1 from dual where "
     "t.id_tabela_pcp > 0)"
     " group by t.id_linha_producao order by 1",
     {{"1", "2", "3"}, {"2", "1", "0"}}},
    {"union and minus",
     "select 1 from dual union select 2 from dual minus select 1 from dual",
     {{"2"}}},
    {"in list and exists",
     "select id_tabela_pcp from orbex_pcp.tabela_pcp t where id_tabela_pcp in (10, '12')"
     " and exists (select 1 from orbex_pcp.linha_producao l where l.id_linha_producao = "
     "t.id_linha_producao)"
     " order by 1",
     {{"10"}, {"12"}}},
    {"correlated scalar subquery",
     "select it.id_tabela_pcp, (select o.descricao from orbex_ven.ordem_venda o where "
     "o.id_ordem_venda = it.id_ordem_venda) d"
     "  from orbex_pcp.item_tabela_pcp it order by 1, 2",
     {{"10", "Pedido"}, {"11", "Pedido"}, {"11", "NULL"}}},
    {"rowid of a table",
     "select count(rowid) from orbex_ven.produto p where p.rowid is not null",
     {{"3"}}},
    {"case",
     "select case when 1 = 2 then 'a' when '' is null then 'b' else 'c' end,"
     " case 2 when 1 then 'um' when 2 then 'dois' end from dual",
     {{"b", "dois"}}},

    // Statements of the module's windows.
    {"server routine without parentheses", orbex::kSqlEmpresaAtual, {{"1"}}},
    {"line list",
     orbex::test::crlfLines(orbex::r210::kLinha),
     {{"5", "1", "Linha A", "1"}, {"1", "1", "Linha B", "1"}, {"2", "2", "Linha A", "2"}}},
    {"sales order look-up",
     orbex::r210::kPesquisaOV
         + std::string("0, 0 , t.id_tabela_pcp,0 )      and t.id_linha_producao= 1    and ")
         + "t.data_programacao  between '01/03/2024'  and '04/03/2024'"
         + orbex::r210::kPesquisaOVOrdem,
     {{"500", "Pedido"}, {"501", "NULL"}}},
    {"product look-up wrapped by the search dialog",
     "SELECT * FROM (\r\n" + std::string(orbex::r210::kPesquisaProduto)
         + "\r\n)\r\n/* Clausula WHERE */\r\n"
           "WHERE Upper(\"Descrição\") LIKE '%CARNE%' \r\n/* Clausula ORDER BY */\r\nORDER BY "
           "\"Descrição\"",
     {{"001", "Carne Bovina"}}},
    {"production-order look-up wrapped by the search dialog, identical case",
     "SELECT * FROM (\r\n" + std::string(orbex::r210::kPesquisaOP)
         + "'01/03/2024'  and '05/03/2024'  and t.id_linha_producao = 1"
         + orbex::r210::kPesquisaOPOrdem
         + "\r\n)\r\n/* Clausula WHERE */\r\n"
           "WHERE \"Data Programação\" LIKE '%03/2024%' \r\n/* Clausula ORDER BY */\r\n",
     {{"11", "Tab 11", "03/03/2024 14:00:00"}, {"10", "Tab 10", "01/03/2024 00:00:00"}}},
    {"inconsistencies list", orbex::test::crlfLines(orbex::kSqlInconsistenciaLinhas), {}},
    {"session rows",
     orbex::module::kSqlLeParametrosSessao,
     {{"*BDE*LANGUAGE", "1", "1"}, {"*BDE*USER NAME", "joao", "2"}}},
};

// Walks the whole table in one test. Its checks do not stop the loop, so a single run reports all
// the cases that differ.
TEST_F(Dialect, GivesOraclesResults)
{
    for (const RowCase& c : kRowCases) {
        // Adds the case's label to a failure raised in this pass of the loop, and is dropped again
        // at the end of the pass.
        SCOPED_TRACE(c.what);
        // The try sits inside the loop, so a statement that throws fails only its own case and the
        // following ones still run.
        try {
            // The part after << is evaluated only when the comparison fails. The statement is then
            // translated a second time, to show the SQLite text that gave the wrong rows.
            EXPECT_EQ(db.run(c.sql).rows, c.expected) << translate(c.sql, db.catalog()).sqlite;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Neighbouring cases often differ in one detail that must lead to a different code: day 31 in
// February gives 1839, day 32 gives 1847 and month 13 gives 1843. The range cases sit right at the
// edge: 1e125 * 10 and the literal 1e126 both reach 1e126 and must overflow, and so must 9e125 +
// 9e125 = 1.8e126. The two-row subquery relies on tables 10 and 11 both being below 12.
const ErrorCase kErrorCases[] = {
    {"unknown table", "select * from orbex.nao_existe", 942},
    {"unknown column", "select nada from dual", 904},
    {"lower-case quoted name is another name", "select \"descricao\" from orbex_ven.produto", 904},
    {"quoted alias that does not exist is not a string",
     "select * from orbex_ven.produto where \"Nome\" = 'x'", 904},
    {"ambiguous column",
     "select id_tabela_pcp from orbex_pcp.tabela_pcp t, orbex_pcp.item_tabela_pcp it", 918},
    {"inline view with two columns of one name", "select * from (select 1 a, 2 a from dual)", 918},
    {"text that is no number", "select to_number('abc') from dual", 1722},
    {"text against a number column", "select 1 from orbex_pcp.tabela_pcp where id_tabela_pcp = 'x'",
     1722},
    {"date literal in another format",
     "select 1 from orbex_pcp.tabela_pcp where data_programacao = '2024-03-01'", 1861},
    {"date literal with a bad month",
     "select 1 from orbex_pcp.tabela_pcp where data_programacao = '01/13/2024'", 1843},
    {"date compared with a number", "select 1 from orbex_pcp.tabela_pcp where data_programacao = 5",
     932},
    {"division by zero", "select 1 / 0 from dual", 1476},
    {"scalar subquery with two rows",
     "select (select id_tabela_pcp from orbex_pcp.tabela_pcp where id_tabela_pcp < 12) from dual",
     1427},
    {"aggregate with a plain column", "select count(*), descricao from orbex_pcp.tabela_pcp", 937},
    {"column not grouped",
     "select descricao, count(*) from orbex_pcp.tabela_pcp group by id_linha_producao", 979},
    {"subquery on a column that is not grouped",
     "select t.id_linha_producao, (select count(*) from orbex_pcp.item_tabela_pcp it"
     " where it.id_tabela_pcp = t.id_tabela_pcp) from orbex_pcp.tabela_pcp t group by "
     "t.id_linha_producao",
     979},
    {"aggregate in WHERE", "select 1 from orbex_pcp.tabela_pcp where count(*) > 1", 934},
    {"(+) in OR",
     "select 1 from orbex_pcp.pre_etiqueta p, orbex_pcp.producao_automatica pa"
     " where pa.id_pre_etiqueta(+) = p.id_pre_etiqueta or p.id_pre_etiqueta = 1",
     1719},
    {"tables outer-joined to each other",
     "select 1 from orbex_pcp.pre_etiqueta p, orbex_pcp.producao_automatica pa"
     " where pa.id_pre_etiqueta(+) = p.id_pre_etiqueta"
     "   and p.id_pre_etiqueta(+) = pa.id_lote_entrada",
     1416},
    {"two optional tables in one predicate",
     "select 1 from orbex_pcp.pre_etiqueta p, orbex_pcp.producao_automatica pa"
     " where pa.id_pre_etiqueta(+) = p.id_pre_etiqueta(+)",
     1468},
    {"missing expression", "select from dual", 936},
    {"not properly ended", "select 1 from dual dual2 dual3", 933},
    {"missing right parenthesis", "select (1 from dual", 907},
    {"trailing semicolon", "select 1 from dual;", 911},
    {"unterminated literal", "select 'abc from dual", 1756},
    {"wrong argument count", "select nvl(1) from dual", 909},
    {"unknown function", "select nao_existe(1) from dual", 904},
    {"unknown package routine", "select orbex.pkg_orbex.nao_existe from dual", 904},
    {"unknown statement", "truncate table dual", 900},
    {"AS before a table alias", "select 1 from dual as d", 933},
    {"unknown procedure in a block", "BEGIN ORBEX.NAO_EXISTE; END;", 6550},
    {"ROWNUM is not run", "select 1 from dual where rownum = 1", 3001},
    {"CASE results of two types", "select case when 1 = 1 then 1 else 'x' end from dual", 932},
    {"date plus date", "select sysdate + sysdate from dual", 975},
    {"numeric overflow in arithmetic", "select 1e125 * 10 from dual", 1426},
    {"numeric overflow of a large product", "select 1e308 * 10 from dual", 1426},
    {"number literal beyond Oracle's range", "select 1e126 from dual", 1426},
    {"numeric overflow in a sum",
     "select sum(x) from (select 9e125 x from dual union all select 9e125 from dual)", 1426},
    {"date beyond the year 9999",
     "select count(*) from dual where to_date('31/12/9999', 'DD/MM/YYYY') + 1 > sysdate", 1841},
    {"date before the year 1",
     "select count(*) from dual where to_date('01/01/0001', 'DD/MM/YYYY') - 1 < sysdate", 1841},
    {"day not in the month", "select to_date('31/02/2024', 'DD/MM/YYYY') from dual", 1839},
    {"day of month beyond 31", "select to_date('32/01/2024', 'DD/MM/YYYY') from dual", 1847},
    {"group by expression does not group its columns",
     "select codigo_empresa from orbex_fis.empresa group by mod(codigo_empresa, 2)", 979},
    {"insert with too few values", "insert into orbex_ven.ordem_venda values (1, 'x')", 947},
};

// A case passes only if the statement throws an OracleError with the listed code. Success and an
// exception of another type both count as failures, and the loop goes on after either.
TEST_F(Dialect, FailsInOraclesForm)
{
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.what);
        try {
            db.run(c.sql);
            // Reached only when run returned normally. The failure is recorded without leaving the
            // loop.
            ADD_FAILURE() << "no error for " << c.sql;
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
            // The code alone does not show what a caller reads, so the message must also carry
            // Oracle's prefix.
            EXPECT_EQ(std::string(e.what()).substr(0, 4), "ORA-");
        } catch (const std::exception& e) {
            // Catches what was not turned into an Oracle error, such as a message straight from
            // the database layer. It has to stand after the OracleError handler so that the more
            // specific one is tried first.
            ADD_FAILURE() << "not an Oracle error: " << e.what();
        }
    }
}

// The error table compares only the code and the prefix; here the whole message is fixed.
TEST_F(Dialect, InvalidIdentifierNamesTheIdentifier)
{
    try {
        db.run("select p.nada from orbex_ven.produto p");
        // Ends the test at once, because without an exception there is no message to compare.
        FAIL();
    } catch (const OracleError& e) {
        // The number is padded to five digits, and both unquoted names are folded to upper case
        // and quoted separately, with the table alias kept as qualifier: p.nada becomes
        // "P"."NADA".
        EXPECT_STREQ(e.what(), "ORA-00904: \"P\".\"NADA\": invalid identifier");
    }
}

// Checks the translation without running it, so names and types have to be known from the
// statement and the catalog alone.
TEST_F(Dialect, ResultColumnsAreNamedAndTypedAsOracleDoes)
{
    // Six select items give seven columns, because tmp.* expands to the two columns of the inline
    // view.
    const Translation t = translate(
        "SELECT SYSDATE \"Data\", sysdate, count(1) over () total, 'x' || 1 x,"
        " nvl(null, 2) + 1, tmp.*"
        " FROM (select data_programacao, id_tabela_pcp from orbex_pcp.tabela_pcp) tmp",
        db.catalog());
    // A quoted alias keeps its case ("Data"), while unquoted aliases are folded to upper case. An
    // expression without an alias is named after its own text in upper case with the blanks
    // removed, so nvl(null, 2) + 1 becomes NVL(NULL,2)+1.
    EXPECT_EQ(t.columnNames,
              (std::vector<std::string>{"Data", "SYSDATE", "TOTAL", "X", "NVL(NULL,2)+1",
                                        "DATA_PROGRAMACAO", "ID_TABELA_PCP"}));
    // Types pass through expressions and the inline view: 'x' || 1 is text although one operand is
    // a number, and NVL with a NULL first argument still yields a number. Columns taken from the
    // table keep their catalog type, hence Integer for the id but Number for the count.
    EXPECT_EQ(t.columnTypes,
              (std::vector<ColumnType>{ColumnType::Date, ColumnType::Date, ColumnType::Number,
                                       ColumnType::Text, ColumnType::Number, ColumnType::Date,
                                       ColumnType::Integer}));
}

// A name used several times must ask the caller for one value only, whatever case it is written
// in.
TEST_F(Dialect, RepeatedNamedBindsAreOneParameter)
{
    // The bind occurs four times, once as :Codigo. The value '0' acts as "all": the second DECODE
    // then returns the row's own code, and the condition compares the column with itself.
    const char* sql =
        "select decode(:codigo , '0' , '<Todos>' , :codigo || ' - ' || p.descricao) x, :1 y"
        "  from orbex_ven.produto p where p.codigo_produto = decode(:Codigo, '0', "
        "p.codigo_produto, :codigo)"
        " order by p.codigo_produto";
    const Translation t = translate(sql, db.catalog());
    // Names are in upper case and in order of first appearance. A numbered bind such as :1 is kept
    // under its digits as a name.
    EXPECT_EQ(t.paramNames, (std::vector<std::string>{"CODIGO", "1"}));
    // '002' does not match '0', so both DECODEs fall through to their default and only product 002
    // remains. The double 5.0 has to be rendered as "5".
    EXPECT_EQ(db.run(sql, {{"CODIGO", std::string("002")}, {"1", 5.0}}).rows,
              (Rows{{"002 - carne suína", "5"}}));
    // With '0' the filter accepts all three products, including the one whose description is NULL.
    // An empty Value is passed for the other bind to show that it is accepted.
    EXPECT_EQ(db.run(sql, {{"CODIGO", std::string("0")}, {"1", Value{}}}).rows.size(), 3u);
}

// Here the key of an integer column arrives as a string and must still match, together with a
// further condition added in parentheses after a line break.
TEST_F(Dialect, KeyLookUpBindsTheKeyAsText)
{
    const char* sql =
        "SELECT DESCRICAO FROM ORBEX_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :1\r\n"
        "AND (data_programacao  between '01/03/2024'  and '03/03/2024'  and id_linha_producao = 1)";
    EXPECT_EQ(db.run(sql, {{"1", std::string("10")}}).rows, (Rows{{"Tab 10"}}));
    EXPECT_TRUE(db.run(sql, {{"1", std::string("11")}}).rows.empty());
    // The same key look-up over three comma-joined tables, with the condition text the sales order
    // window uses.
    const std::string join =
        "SELECT OV.DESCRICAO FROM ORBEX_VEN.ORDEM_VENDA OV , ORBEX_PCP.TABELA_PCP T , "
        "ORBEX_PCP.ITEM_TABELA_PCP IT  WHERE OV.ID_ORDEM_VENDA = :1\r\nAND ("
        + std::string(orbex::r210::kCondicaoOV)
        + "0, 0 , t.id_tabela_pcp,0 )      and t.id_linha_producao= 1    and "
          "t.data_programacao  between '01/03/2024'  and '03/03/2024')";
    // Order 500 has items in tables 10 and 11. The date range removes 11, so exactly one row is
    // left.
    EXPECT_EQ(db.run(join, {{"1", std::string("500")}}).rows, (Rows{{"Pedido"}}));
}

// Follows a PL/SQL block from both sides: the routine calls that a run reports, and the steps its
// translation is split into.
TEST_F(Dialect, BlocksCallRoutinesAndRunDml)
{
    // Two rows are loaded first, since the fixture leaves this table empty and a later count of 0
    // would otherwise prove nothing.
    db.exec(
        "INSERT INTO orbex_fis__inconsistencia_contabilizacao (codigo_empresa) VALUES (1), (2)");
    Result r = db.run(orbex::kSqlZeraInconsistencia);
    // Calls are listed with schema, package and routine in upper case.
    EXPECT_EQ(r.calls, (std::vector<std::string>{
                           "ORBEX_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"}));
    EXPECT_EQ(db.run("select count(*) from orbex_fis.inconsistencia_contabilizacao").rows,
              (Rows{{"0"}}));

    r = db.run(orbex::kSqlSetEmpresa, {{"EMPRESA", 2.0}});
    // The argument is written with the bound value filled in, 2.0 as 2. The list holds this run's
    // call only; the earlier one is not carried over.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"ORBEX.PKG_ORBEX.SET_EMPRESA(2)"}));
    r = db.run(orbex::kSqlSetNlsParameters);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"ORBEX.SET_NLS_PARAMETERS"}));

    const Translation t = translate(orbex::kSqlSetEmpresa, db.catalog());
    ASSERT_EQ(t.kind, Translation::Kind::Block);
    // Must be an ASSERT: steps[0] is read next, and indexing an empty vector is undefined
    // behaviour.
    ASSERT_EQ(t.steps.size(), 1u);
    EXPECT_TRUE(t.steps[0].isCall);
    // A step lists its binds by name, folded to upper case, for the value to be supplied at run
    // time.
    EXPECT_EQ(t.steps[0].binds, (std::vector<std::string>{"EMPRESA"}));
}

// A block takes effect as a whole or not at all, whether a later step is unknown or fails on its
// data.
TEST_F(Dialect, ABlockWithAnInvalidStepRunsNothing)
{
    db.exec("INSERT INTO orbex_fis__inconsistencia_contabilizacao (codigo_empresa) VALUES (1)");
    // The DELETE is valid and stands first, so it would empty the table if steps were run before
    // the rest of the block had been accepted.
    EXPECT_THROW(
        db.run("BEGIN DELETE ORBEX_FIS.INCONSISTENCIA_CONTABILIZACAO; ORBEX.NAO_EXISTE; END;"),
        OracleError);
    // A step that fails while running undoes the steps before it.
    EXPECT_THROW(db.run("BEGIN DELETE ORBEX_FIS.INCONSISTENCIA_CONTABILIZACAO;"
                        " INSERT INTO ORBEX_FIS.INCONSISTENCIA_CONTABILIZACAO (DATA) VALUES "
                        "('31/02/2024'); END;"),
                 OracleError);
    // One count covers both blocks. If either DELETE had taken effect the result would be 0, as
    // nothing puts the row back.
    EXPECT_EQ(db.run("select count(*) from orbex_fis.inconsistencia_contabilizacao").rows,
              (Rows{{"1"}}));
}

// Uses the module's own delete statement on the three session rows of the fixture.
TEST_F(Dialect, SessionRowsAreDeletedWithoutFrom)
{
    const Result r = db.run(orbex::module::kSqlApagaParametrosSessao);
    // The change count has to be that of the DELETE itself: two of the three rows go, and the
    // query after it shows which one stayed.
    EXPECT_EQ(r.changes, 2);
    EXPECT_EQ(db.run("select name from orbex.orbex_session").rows, (Rows{{"OUTRO"}}));
}

// Runs three of the module's statements whose results reach the user: company name, error wording
// and logo.
TEST_F(Dialect, ErrorWordingAndLogoStatements)
{
    EXPECT_EQ(db.run(orbex::kSqlNomeEmpresa, {{"EMPRESA", 1.0}}).rows, (Rows{{"Frigorífico Um"}}));
    // The bound text contains a colon of its own. It is data, so it must come back unchanged
    // behind the prefix and not be taken for another bind.
    EXPECT_EQ(
        db.run(orbex::kSqlMensagemErro, {{"1", std::string("ORA-00001: unique constraint")}}).rows,
        (Rows{{"Mensagem: ORA-00001: unique constraint"}}));
    const Result logo = db.run(orbex::test::crlfLines(orbex::kSqlLogotipoEmpresa));
    // The logo is NULL, so the Blob type has to come from the column and not from the value found
    // in the row.
    EXPECT_EQ(logo.types, (std::vector<ColumnType>{ColumnType::Blob}));
    EXPECT_EQ(logo.rows, (Rows{{"NULL"}}));
}

// Literals are given in a type other than the column's, and reading them back shows that they were
// converted when stored.
TEST_F(Dialect, InsertAndUpdateConvertToTheColumnTypes)
{
    // Text '7' goes to a number, the date text is read under the session's format, and the final
    // '' has to be stored as NULL.
    db.run("insert into orbex_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, "
           "descricao_erro)"
           " values ('7', '05/03/2024', 12, '')");
    // One assigned column is qualified with the alias and the other is not; both forms must be
    // accepted. The WHERE finds the row only if its date and this literal are read alike.
    db.run("update orbex_fis.inconsistencia_contabilizacao i set i.especie = 'NF', documento = 1.5"
           " where i.data = '05/03/2024'");
    const Result r = db.run("select codigo_empresa + 1, to_char(data, 'YYYY-MM-DD'), chave, "
                            "descricao_erro, especie, documento"
                            " from orbex_fis.inconsistencia_contabilizacao");
    // 7 + 1 gives 8, so the code can be used in arithmetic, and to_char shows the 5th of March, so
    // day and month were not swapped. The fixture puts no rows in this table, hence the single
    // row.
    EXPECT_EQ(r.rows, (Rows{{"8", "2024-03-05", "12", "NULL", "NF", "1.5"}}));
}

// Exhausting the stack would end the whole test process, and no catch could stop it. Excessive
// depth must therefore be refused with an ordinary OracleError.
TEST_F(Dialect, DeepStatementsFailInsteadOfExhaustingTheStack)
{
    auto repeat = [](const std::string& piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    // The limit must not hit realistic statements: 30 nested parentheses, and below 150 added
    // conditions, still have to run.
    EXPECT_EQ(db.run("select " + repeat("(", 30) + "1" + repeat(")", 30) + " from dual").rows,
              (Rows{{"1"}}));
    EXPECT_EQ(db.run("select 1 from dual where 1 = 1" + repeat(" and 1 = 1", 150)).rows,
              (Rows{{"1"}}));
    // The four shapes grow in different ways: nested parentheses, a chain of AND, a chain of + and
    // a chain of UNION. Flat-looking chains are included because they too can become deep trees
    // once parsed.
    for (const std::string& deep :
         {"select " + repeat("(", 5000) + "1" + repeat(")", 5000) + " from dual",
          "select 1 from dual where 1 = 1" + repeat(" and 1 = 1", 5000),
          "select 1" + repeat(" + 1", 5000) + " from dual",
          "select 1 from dual" + repeat(" union select 1 from dual", 5000)}) {
        try {
            db.run(deep);
            ADD_FAILURE() << "accepted";
        } catch (const OracleError& e) {
            // The same code as for ROWNUM in the error table: the statement is refused as one that
            // is not run.
            EXPECT_EQ(e.code(), 3001);
        }
    }
}

// Only the translation is examined. The role statement has a kind of its own and hands over the
// name and password as separate fields.
TEST_F(Dialect, SetRoleKeepsThePasswordAsWritten)
{
    Translation t = translate("SET ROLE ORBEX_USER IDENTIFIED BY Segr3do", db.catalog());
    EXPECT_EQ(t.kind, Translation::Kind::SetRole);
    EXPECT_EQ(t.roleName, "ORBEX_USER");
    // Mixed case has to survive although the word is unquoted; folding it to upper case like an
    // identifier would yield a different password.
    EXPECT_EQ(t.rolePassword, "Segr3do");
    t = translate("SET ROLE ORBEX_USER IDENTIFIED BY \"a b\"", db.catalog());
    // In the quoted form the quotes are delimiters and are dropped, while the blank between them
    // is kept.
    EXPECT_EQ(t.rolePassword, "a b");
}

// The format is switched on a database that is already loaded. Stored dates stay as they are; what
// changes is how text is read as a date and how a date is written as text.
TEST_F(Dialect, DateFormatFollowsTheSession)
{
    db.m_dateFormat = "";
    // Before the session sets its parameters Oracle reads DD-MON-RR.
    EXPECT_EQ(
        db.run(
              "select id_tabela_pcp from orbex_pcp.tabela_pcp where data_programacao = '01-MAR-24'")
            .rows,
        (Rows{{"10"}}));
    // The same literal matches table 10 elsewhere in these tests, so the error here comes from the
    // session's format alone.
    EXPECT_THROW(db.run("select 1 from orbex_pcp.tabela_pcp where data_programacao = '01/03/2024'"),
                 OracleError);
    db.m_dateFormat = "YYYY-MM-DD";
    // Neither function is given a format, so the text is read and written back under the session's
    // format and must return unchanged.
    EXPECT_EQ(db.run("select to_char(to_date('2024-03-05')) from dual").rows,
              (Rows{{"2024-03-05"}}));
}

} // namespace
} // namespace orbex::server::sql::test
