/*
 * Checks the text functions behind the search dialogs without a window or a database: strings go
 * in and the exact SQL text is compared, blanks included. One group builds a statement as a list
 * of lines, in which marker lines show where the filter and the order belong, so that later
 * searches and title clicks can replace them. The other group, under OrdenarGrid, takes a free
 * statement apart at its keywords and puts it together again with a new order. Most tests are
 * tables of cases whose name or input is printed on failure.
 */
#include <gtest/gtest.h>

#include "search/SearchLogic.h"
#include "tests/search/HostileWords.h"

using namespace orbex::search;

namespace {

const QString W = kMarcaWhere;
const QString O = kMarcaOrderBy;

// The value is trimmed, its single quotes are doubled, and it is then put between quotes, with
// percent signs added for the three LIKE operators. Numbers are quoted too, and a blank always
// follows the literal. For example, D'Ávila with = gives = 'D''Ávila' and that blank.
TEST(Predicado, EveryOperator)
{
    struct Case
    {
        const char* operador;
        const char* valor;
        const char* esperado;
    } const cases[] = {
        {"Iniciado", "abc", "LIKE 'abc%' "},
        {"Finalizado", "abc", "LIKE '%abc' "},
        {"Contendo", "abc", "LIKE '%abc%' "},
        {"=", "abc", "= 'abc' "},
        {"<", "10", "< '10' "},
        {"<=", "10", "<= '10' "},
        {">", "10", "> '10' "},
        {">=", "10", ">= '10' "},
        {"<>", "10", "<> '10' "},
        // Trimmed of blanks and control characters at both ends, not inside.
        {"=", "  a b \t\r\n", "= 'a b' "},
        {"Contendo", "", "LIKE '%%' "},
        // Quotes doubled: the literal cannot be ended by the word.
        {"=", "D'Ávila", "= 'D''Ávila' "},
        {"Contendo", "''", "LIKE '%''''%' "},
        // Wildcards typed by the user stay wildcards.
        {"Contendo", "50%_x", "LIKE '%50%_x%' "},
        {"Iniciado", "_", "LIKE '_%' "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Predicado(QString::fromUtf8(c.operador), QString::fromUtf8(c.valor)),
                  QString::fromUtf8(c.esperado))
            << c.operador << " " << c.valor;
}

// Both lists hold the same nine operators; only the first three differ in order, so an index into
// one does not fit the other.
TEST(Predicado, OperatorListsInTheirOrder)
{
    EXPECT_EQ(operadores(),
              QStringList({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_EQ(operadores2(),
              QStringList({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
}

// Letters outside A to Z keep their case: coração becomes CORAçãO, with ç and ã untouched. The
// column is wrapped in Upper or Lower to match the word, and Identico leaves both as they are.
TEST(LinhaFiltro, CaseModesConvertOnlyUnaccentedLetters)
{
    struct Case
    {
        CaseMode modo;
        const char* palavra;
        const char* esperado;
    } const cases[] = {
        {CaseMode::Maiusculas, "coração", "WHERE Upper(\"Descrição\") LIKE '%CORAçãO%' "},
        {CaseMode::Minusculas, "CORAÇÃO", "WHERE Lower(\"Descrição\") LIKE '%coraÇÃo%' "},
        {CaseMode::Identico, "CoRaÇãO", "WHERE \"Descrição\" LIKE '%CoRaÇãO%' "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linhaFiltro(QStringLiteral("Descrição"), c.modo, QStringLiteral("Contendo"),
                              QString::fromUtf8(c.palavra)),
                  QString::fromUtf8(c.esperado));
    EXPECT_EQ(linhaFiltro(QStringLiteral("a\"b"), CaseMode::Identico, QStringLiteral("="),
                          QStringLiteral("x")),
              QStringLiteral("WHERE \"a\"\"b\" = 'x' "))
        << "a double quote in a column name is doubled";
}

// The caller's statement stays one list entry even when it contains a newline, so positions in the
// list do not depend on its length. An opening order is trimmed, quoted and added as a sixth line
// after the order marker; without one there are five lines.
TEST(Statement, LayoutOfAnOpening)
{
    EXPECT_EQ(montaSql(QStringLiteral("select 1 A from dual")),
              QStringList({"SELECT * FROM (", "select 1 A from dual", ")", W, O}));
    EXPECT_EQ(montaSql(QStringLiteral("select\n1 A from dual"), QStringLiteral("  Descrição ")),
              QStringList({"SELECT * FROM (", "select\n1 A from dual", ")", W, O,
                           "ORDER BY \"Descrição\""}));
    EXPECT_EQ(montaSqlReport(QStringLiteral("select 1 A from dual")),
              QStringList({"SELECT T.*  FROM (", "select 1 A from dual", ") T ", W, O}));
}

TEST(Statement, FilterAndOrderLines)
{
    // "S" stands for the caller's statement. f1 and f2 differ in column and value, so a leftover
    // of the first filter would show after the second search.
    const QStringList base = montaSql(QStringLiteral("S"));
    const QString f1 = QStringLiteral("WHERE \"A\" = '1' ");
    const QString f2 = QStringLiteral("WHERE \"B\" = '2' ");
    struct Case
    {
        const char* name;
        QStringList lines;
        QStringList esperado;
    } const cases[] =
        {
            {"first search", aplicaFiltro(base, f1), {"SELECT * FROM (", "S", ")", W, f1, O}},
            {"two searches leave one filter line",
             aplicaFiltro(aplicaFiltro(base, f1), f2),
             {"SELECT * FROM (", "S", ")", W, f2, O}},
            {"a search keeps the opening order",
             aplicaFiltro(montaSql(QStringLiteral("S"), QStringLiteral("A")), f1),
             {"SELECT * FROM (", "S", ")", W, f1, O, "ORDER BY \"A\""}},
            {"a title click keeps the filter",
             ordenaPorColuna(aplicaFiltro(base, f1), "B"),
             {"SELECT * FROM (", "S", ")", W, f1, O, "ORDER BY \"B\""}},
            {"a title click replaces the opening order",
             ordenaPorColuna(montaSql(QStringLiteral("S"), QStringLiteral("A")), "C"),
             {"SELECT * FROM (", "S", ")", W, O, "ORDER BY \"C\""}},
            {"a search after a title click keeps its order",
             aplicaFiltro(ordenaPorColuna(aplicaFiltro(base, f1), "B"), f2),
             {"SELECT * FROM (", "S", ")", W, f2, O, "ORDER BY \"B\""}},
            {"markers inside the caller's statement are the caller's",
             aplicaFiltro(montaSql(QStringLiteral("select * from t\n") + W + "\n" + O), f1),
             {"SELECT * FROM (", "select * from t\n" + W + "\n" + O, ")", W, f1, O}},
            // The filter goes before the ORDER BY marker; nothing of the statement is lost.
            {"a WHERE marker after the ORDER BY marker",
             aplicaFiltro({"SELECT * FROM (", "S", ")", O, "ORDER BY \"A\"", W}, f1),
             {"SELECT * FROM (", "S", ")", W, f1, O, "ORDER BY \"A\"", W}},
            {"a WHERE marker right after the ORDER BY marker",
             aplicaFiltro({"SELECT * FROM (", "S", ")", O, W}, f1),
             {"SELECT * FROM (", "S", ")", W, f1, O, W}},
            {"a second search on it replaces the first filter",
             aplicaFiltro(aplicaFiltro({"SELECT * FROM (", "S", ")", O, W}, f1), f2),
             {"SELECT * FROM (", "S", ")", W, f2, O, W}},
            {"the status line goes after the order marker",
             [&] {
        // The status line starts with AND, so it extends the WHERE of f1 and makes sense only
        // after a filter. It is appended at the end, behind the order marker, which works here
        // because no ORDER BY line follows.
        QStringList l = aplicaFiltro(montaSqlReport(QStringLiteral("S")), f1);
        l.append(linhaSituacao(QStringLiteral("ATIVO"), true, false));
        return l;
             }(),
             {"SELECT T.*  FROM (", "S", ") T ", W, f1, O, " AND ATIVO = 1 "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, c.esperado) << c.name;
    // The first flag alone asks for 1 and the second alone for 0. With both set there is nothing
    // to restrict, and the line is empty.
    EXPECT_EQ(linhaSituacao(QStringLiteral("ATIVO"), false, true),
              QStringLiteral(" AND ATIVO = 0 "));
    EXPECT_EQ(linhaSituacao(QStringLiteral("ATIVO"), true, true), QString());
}

// The word may change nothing but its own line. The base has six lines and the filter makes seven:
// 0 to 3 must equal the base, 4 is the filter, and 5 and 6 are the base's 4 and 5.
TEST(Statement, HostileWordsStayInsideTheirLiteral)
{
    const QStringList base = montaSql(QStringLiteral("select x from t"), QStringLiteral("X"));
    for (const orbex::test::HostileWord& h : orbex::test::hostileWords()) {
        // The second round searches twice with the same word, so that a word which upsets finding
        // the old filter line would show as an extra or missing line.
        for (int twice = 0; twice < 2; ++twice) {
            QStringList lines = aplicaFiltro(
                base,
                linhaFiltro(QStringLiteral("X"), CaseMode::Identico, QStringLiteral("="), h.word));
            if (twice)
                lines = aplicaFiltro(lines, linhaFiltro(QStringLiteral("X"), CaseMode::Identico,
                                                        QStringLiteral("="), h.word));
            // Has to be an ASSERT, because at(4) below needs the line to exist.
            ASSERT_EQ(lines.size(), 7) << h.name;
            EXPECT_EQ(lines.mid(0, 4), base.mid(0, 4)) << h.name;
            EXPECT_EQ(lines.mid(5), base.mid(4)) << h.name;
            QString literal = h.searched;
            literal.replace(QLatin1Char('\''), QLatin1String("''"));
            EXPECT_EQ(lines.at(4), "WHERE \"X\" = '" + literal + "' ") << h.name;
        }
    }
}

TEST(Statement, MarkerLines)
{
    // Blanks around the marker are ignored and the last match wins, so the answer is 3 and not 1.
    // The whole line has to be the marker; no match, or an empty list, gives -1.
    EXPECT_EQ(linhaDaMarca({"a", W, "b", "  " + W}, W), 3);
    EXPECT_EQ(linhaDaMarca({"a", "WHERE \"X\" = '" + W + "' "}, W), -1)
        << "a searched word holding the marker's text is no marker";
    EXPECT_EQ(linhaDaMarca({}, O), -1);
}

// The word is trimmed, its unaccented letters are put in upper case, and percent signs are added
// on the open sides: " pic " gives %PIC%. An empty word in Conteudo mode gives %%, which matches
// any text.
TEST(PadraoPesquisa, PatternOfTheMatchModes)
{
    EXPECT_EQ(padraoPesquisa(QStringLiteral(" pic "), MatchMode::Conteudo), "%PIC%");
    EXPECT_EQ(padraoPesquisa(QStringLiteral("coração"), MatchMode::IniciadoPor), "CORAçãO%");
    EXPECT_EQ(padraoPesquisa(QStringLiteral("x\t"), MatchMode::FinalizadoPor), "%X");
    EXPECT_EQ(padraoPesquisa(QString(), MatchMode::Conteudo), "%%");
}

// The split is a plain text search that ignores case and knows nothing of subqueries or word
// limits. In somewhere_x it cuts after "some" and drops the character following the keyword,
// leaving "x from t " as filter. When the order by comes before the where, the head still runs up
// to the where and the filter is empty, so head and order overlap.
TEST(OrdenarGrid, SplitsAtTheFirstWhereAndOrderBy)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* cabeca;
        const char* filtro;
        const char* ordenacao;
    } const cases[] = {
        {"neither", "select a from t\n", "select a from t\n", "", ""},
        {"where only", "select a from t\nwhere a like :WordSearch\n", "select a from t\n",
         "a like :WordSearch", ""},
        {"order by only", "select a from t\norder by a\n", "select a from t\n", "", "a"},
        {"both", "select a from t WHERE b = 1 ORDER BY a desc\n", "select a from t ", "b = 1 ",
         "a desc"},
        {"a where inside a subquery comes first",
         "select * from (select * from u where k = 1) v where x = 2\n",
         "select * from (select * from u ", "k = 1) v where x = 2", ""},
        {"a where inside a longer name", "select somewhere_x from t order by 1\n", "select some",
         "x from t ", "1"},
        {"an order by before the where", "select * from t order by (select 1 where 1=1)\n",
         "select * from t order by (select 1 ", "", "(select 1 where 1=1)"},
    };
    for (const Case& c : cases) {
        const PartesSql p = separaSql(QString::fromUtf8(c.text));
        EXPECT_EQ(p.cabeca, QString::fromUtf8(c.cabeca)) << c.name;
        EXPECT_EQ(p.filtro, QString::fromUtf8(c.filtro)) << c.name;
        EXPECT_EQ(p.ordenacao, QString::fromUtf8(c.ordenacao)) << c.name;
    }
}

// The order turns descending when the present one is on the same quoted column and not yet
// descending; otherwise it starts ascending. The head keeps the blank before the old order by and
// a new one is added, so the gap grows by one blank per click, as the second and third cases show.
TEST(OrdenarGrid, AscendingThenDescending)
{
    const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
    const QString desc = QStringLiteral(" DESC /* ORDER DESC */");
    struct Case
    {
        const char* name;
        QString text;
        QString field;
        QString esperado;
    } const cases[] = {
        {"first click", "select a, b from t\n", "b", "select a, b from t\n order by \"b\"" + asc},
        {"second click on the same title", "select a, b from t\n order by \"b\"" + asc + "\n", "b",
         "select a, b from t\n  order by \"b\"" + desc},
        {"third click", "select a, b from t\n  order by \"b\"" + desc + "\n", "b",
         "select a, b from t\n   order by \"b\"" + asc},
        {"another title starts ascending", "select a, b from t\n order by \"b\"" + asc + "\n", "a",
         "select a, b from t\n  order by \"a\"" + asc},
        {"the filter is kept, trimmed", "select a from t\nwhere a like :WordSearch \n", "a",
         "select a from t\n where a like :WordSearch order by \"a\"" + asc},
        {"an own ordering is replaced", "select a from t where a > 1 order by b, c\n", "a",
         "select a from t  where a > 1 order by \"a\"" + asc},
        {"an own ordering on exactly the column turns descending",
         "select a from t order by \"a\"\n", "a", "select a from t  order by \"a\"" + desc},
        {"quotes in the column name", "select 1 \"x\"\"y\" from dual\n", "x\"y",
         "select 1 \"x\"\"y\" from dual\n order by \"x\"\"y\"" + asc},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ordenarGridSql(c.text, c.field), c.esperado) << c.name;
}

} // namespace
