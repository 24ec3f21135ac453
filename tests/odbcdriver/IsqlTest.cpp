// unixODBC's own client, isql, on a data source of the driver: the report's statement with
// its binds written as literals, an outer join in Oracle's (+) form, a decode, and a failing
// statement whose Oracle code reaches the user.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>

#include "datamodule/CoreStatements.h"
#include "server/OracleError.h"
#include "server/Session.h"
#include "tests/odbcdriver/OdbcSupport.h"
#include "tests/server/Fixture.h"
#include "tests/server/R210Statement.h"
#include "tests/support/TempDir.h"

namespace {

using orbex::server::Session;
using Table = std::vector<std::vector<std::string>>; // the header row first

// A client that never started leaves exitCode at -1 with the reason in err, so a test that asserts
// a zero exit and prints err shows why.
struct IsqlRun
{
    int exitCode = -1;
    std::string out, err;
};

// isql -v DSN UID PWD -b, one statement on standard input; columns split by tabs (-x0x09)
// under a header row (-c).
IsqlRun isql(const std::string& statement)
{
    QProcess p;
#ifdef ORBEX_ASAN_RUNTIME
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The C++ runtime too, so that the sanitizer finds the exceptions' functions at start.
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORBEX_ASAN_RUNTIME ":libstdc++.so.6"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0")); // isql's own
    // A child process inherits this process's environment by default. Setting one by hand
    // therefore has to start from a copy of it, or the ODBCSYSINI and ODBCINI set by registerDsn
    // would be lost and ORBEXISQL would not be found.
    p.setProcessEnvironment(env);
#endif
    p.start(QStringLiteral("isql"),
            {QStringLiteral("-v"), QStringLiteral("ORBEXISQL"), QStringLiteral("teste"),
             QStringLiteral("qualquer"), QStringLiteral("-b"), QStringLiteral("-x0x09"),
             QStringLiteral("-c")});
    if (!p.waitForStarted(10000))
        return {-1, {}, "isql did not start (Debian package unixodbc)"};
    // isql runs what it has read when a line ends, so the statement must hold no line break of its
    // own. Closing the channel then gives it end of input, which makes it exit.
    p.write(QByteArray::fromStdString(statement + "\n"));
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

// Turns isql's output into rows of cells so that it compares directly with what embedded()
// returns. Blank lines are dropped, and a last line without a line break still counts, because end
// then falls back to the size of the text.
Table table(const std::string& out)
{
    Table rows;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            // Adjacent tabs give an empty cell, which is how a NULL arrives. For "1\t\t5" the cuts
            // start at 0, 2 and 3 and give "1", "" and "5". The last cell has no tab after it, so
            // npos takes the rest of the line.
            cells.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        rows.push_back(cells);
    }
    return rows;
}

// The same statement on the embedded path, as isql shows it (NULL as nothing).
Table embedded(Session& session, const std::string& sql,
               const std::map<std::string, std::string>& texts = {},
               const std::map<std::string, double>& numbers = {},
               const std::map<std::string, double>& dates = {})
{
    // Binds are found by name, in texts first, then numbers, then dates. A name in none of the
    // maps makes dates.at throw, so a forgotten value fails the test instead of running with an
    // unset bind. Statements without binds skip the loop and need no maps.
    auto q = session.prepare(sql);
    for (int p = 0; p < q->paramCount(); ++p) {
        const std::string name = q->paramName(p);
        if (texts.count(name))
            q->bindText(p, texts.at(name));
        else if (numbers.count(name))
            q->bindNumber(p, numbers.at(name));
        else
            q->bindDate(p, dates.at(name));
    }
    q->execute();
    Table rows;
    std::vector<std::string> header;
    for (int c = 0; c < q->columnCount(); ++c)
        header.push_back(q->columnName(c));
    rows.push_back(header);
    while (q->next()) {
        std::vector<std::string> row;
        // NULL and an empty text become the same empty string here, because isql's output can't
        // tell them apart either.
        for (int c = 0; c < q->columnCount(); ++c)
            row.emplace_back(q->isNull(c) ? std::string_view() : q->text(c));
        rows.push_back(row);
    }
    return rows;
}

// The named columns of a table, header included.
Table columns(const Table& t, const std::vector<std::string>& names)
{
    // Holds the position of each wanted name in the header. A name that isn't there gets the
    // header's size, and its cells then read "<missing>": names B and X on the header A, B give
    // positions 1 and 2, so the row 1, 2 becomes 2, <missing>.
    std::vector<std::size_t> at;
    for (const std::string& name : names) {
        std::size_t i = 0;
        while (i < t.at(0).size() && t[0][i] != name)
            ++i;
        at.push_back(i);
    }
    Table out;
    for (const auto& row : t) {
        std::vector<std::string> picked;
        for (std::size_t i : at)
            picked.push_back(i < row.size() ? row[i] : "<missing>");
        out.push_back(picked);
    }
    return out;
}

// The database file and its data source are made once for the suite and shared by its tests. The
// isql process and the sessions opened inside the test read that same file, which is what makes
// their answers comparable.
class Isql : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder holds both the database and the ini files that the environment points to, so
        // it has to live until the last test has ended.
        s_dir = new orbex::test::TempDir;
        s_file = s_dir->path("plant.db").toStdString();
        orbex::test::buildFixture(s_file);
        orbex::test::odbc::registerDsn(s_dir->path().toStdString(), "ORBEXISQL", s_file);
    }
    static void TearDownTestSuite() { delete s_dir; }

    static orbex::test::TempDir* s_dir;
    static std::string s_file;
};

orbex::test::TempDir* Isql::s_dir = nullptr;
std::string Isql::s_file;

TEST_F(Isql, RunsTheReportStatementWithItsBindsAsLiterals)
{
    std::string sql;
    // The lines are joined with spaces, not line breaks, so that isql receives the whole report as
    // one statement.
    for (const char* line : orbex::test::kR210Lines)
        sql += std::string(line) + " ";
    const std::pair<const char*, const char*> literals[] = {
        {":data_inicial", "to_date('01/03/2024', 'DD/MM/YYYY')"},
        {":data_final", "to_date('03/03/2024', 'DD/MM/YYYY')"},
        {":id_ordem_venda", "0"},
        {":id_tabela_pcp", "0"},
        {":codigo_produto", "'0'"},
        {":id_linha_producao", "1"},
        {":filtra_sem_apontamento", "'N'"},
    };
    // The patterns have no word boundary, so this works only while no bind name in the list is the
    // beginning of another one. Case is ignored because the statement may spell a bind differently
    // from the list.
    for (const auto& [bind, literal] : literals)
        sql = std::regex_replace(sql, std::regex(bind, std::regex::icase), literal);
    // None of the literals contains a colon, so a colon left over means a bind that was not
    // replaced. Stopping here gives a clearer message than a server error would.
    ASSERT_EQ(sql.find(':'), std::string::npos) << sql;
    const IsqlRun run = isql(sql);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Table got = table(run.out);

    auto session = Session::open(s_file, {"teste"});
    session->execute(orbex::kSqlSetNlsParameters);
    const Table expected = embedded(
        *session, orbex::test::r210Statement(),
        {{"CODIGO_PRODUTO", "0"}, {"FILTRA_SEM_APONTAMENTO", "N"}},
        {{"ID_ORDEM_VENDA", 0}, {"ID_TABELA_PCP", 0}, {"ID_LINHA_PRODUCAO", 1}},
        {{"DATA_INICIAL", orbex::test::day("01/03/2024")},
         {"DATA_FINAL", orbex::test::day("03/03/2024")}});
    // More than two rows means the header and at least two rows of data, so two empty results
    // can't pass as equal.
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(got.at(0), expected.at(0)); // every column, by the server's names
    // The header comparison covers all columns, while the values are compared for just these ones.
    const std::vector<std::string> shown = {"ETIQUETA",
                                            "NUMERO_LOTE",
                                            "DESCRICAO_PRODUTO",
                                            "PESO_LIQUIDO",
                                            "NUMERO_CAIXA",
                                            "DIFERENCA_PESO",
                                            "USUARIO",
                                            "P_DATA",
                                            "P_PRODUTO",
                                            "PESO_PRODUZIDO",
                                            "QUANTIDADE_TOTAL_LOTE"};
    EXPECT_EQ(columns(got, shown), columns(expected, shown));
}

TEST_F(Isql, OuterJoinDecodeAndAFailureShowTheServersAnswers)
{
    auto session = Session::open(s_file, {"teste"});
    const std::string join =
        "select p.id_pre_etiqueta, le.numero_caixa, le.peso from orbex_pcp.pre_etiqueta p, "
        "orbex_pcp.producao_automatica pa, orbex_pcp.lote_entrada le where "
        "pa.id_pre_etiqueta(+) = p.id_pre_etiqueta and le.id_lote_entrada(+) = "
        "pa.id_lote_entrada order by p.id_pre_etiqueta";
    const std::string decode =
        "select id_pre_etiqueta, decode(amostra, 'S', 'Sorteada', 'N', 'Normal', 'Outra') tipo, "
        "decode(usuario_coleta_amostra, null, '<sem coleta>', usuario_coleta_amostra) coleta "
        "from orbex_pcp.pre_etiqueta order by 1";
    // Both statements go through isql and through the open session, and the complete tables must
    // match, header included. At least three data rows are required for the comparison to count.
    for (const std::string& sql : {join, decode}) {
        SCOPED_TRACE(sql);
        const IsqlRun run = isql(sql);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Table expected = embedded(*session, sql);
        ASSERT_GT(expected.size(), 3u);
        EXPECT_EQ(table(run.out), expected);
    }
    // Some pre-labels have no box: the outer join keeps them with empty columns.
    bool unmatched = false;
    // Column 1 is numero_caixa, which embedded() leaves empty for NULL. The header row can't set
    // the flag by mistake because its cell holds the column's name.
    for (const auto& row : embedded(*session, join))
        unmatched = unmatched || row.at(1).empty();
    EXPECT_TRUE(unmatched);

    // The error text is looked for in standard output, where isql prints its diagnostics. Standard
    // error is added only to the failure message.
    const IsqlRun failed = isql("select * from orbex_pcp.nao_existe");
    EXPECT_NE(failed.out.find("ORA-00942: table or view does not exist"), std::string::npos)
        << failed.out << failed.err;
    const IsqlRun role = isql("SET ROLE ORBEX_USER IDENTIFIED BY errada");
    EXPECT_NE(role.out.find("ORA-01979: missing or invalid password for role 'ORBEX_USER'"),
              std::string::npos)
        << role.out << role.err;
}

} // namespace
