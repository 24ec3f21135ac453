/*
 * Tests a Session from opening to closing on a real database file, mostly with the very statements
 * the product sends. Each test works on its own copy of the fixture database and opens further
 * sessions on the same file to tell what belongs to one session (company, role, session rows) from
 * what is stored for all. Statements follow one path: prepare, bind by position from 0, execute,
 * then next for each row. Failures are compared by their Oracle code.
 */
#include <gtest/gtest.h>

#include <QtGlobal>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <memory>
#include <sqlite3.h>

#include "datamodule/CoreStatements.h"
#include "forms/InconsistenciaStatement.h"
#include "module/ErroStatements.h"
#include "module/SessionStatements.h"
#include "r210/R210FiltrosStatements.h"
#include "server/OracleDate.h"
#include "server/Session.h"
#include "server/sql/OracleError.h"
#include "tests/server/Fixture.h"
#include "tests/support/StatementLines.h"
#include "tests/support/TempDir.h"

using namespace orbex::server;

namespace {

// Gives each test a fresh copy of the plant and one open session on it, so nothing a test writes
// reaches another test.
class SessionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_file = m_dir.path("plant.db").toStdString();
        orbex::test::copyFixture(m_file);
        m_session = open();
    }

    // Opens one more session on the same file. No clock shift is passed, so the one in
    // ORBEX_SYSDATE_SHIFT_HOURS applies when that variable is set.
    std::unique_ptr<Session> open(const std::string& user = "teste")
    {
        return Session::open(m_file, {user});
    }

    // The rows of a query as text, one string per row, values joined with "|".
    static std::vector<std::string> rows(Session& session, const std::string& sql)
    {
        std::unique_ptr<Statement> st = session.prepare(sql);
        st->execute();
        return rows(*st);
    }
    // Reads from where the statement stands to its end, so it must have been executed, and a row
    // already taken with next is not in the result.
    static std::vector<std::string> rows(Statement& st)
    {
        std::vector<std::string> out;
        while (st.next()) {
            std::string row;
            for (int c = 0; c < st.columnCount(); ++c) {
                if (c)
                    row += "|";
                // Asked first, so that a NULL shows as "null" and cannot be mistaken for an empty
                // text.
                if (st.isNull(c))
                    row += "null";
                else if (st.columnType(c) == ColumnType::Date)
                    row += formatDateTime(st.date(c));
                else
                    row += std::string(st.text(c));
            }
            out.push_back(row);
        }
        return out;
    }

    // Gives 0 when nothing is thrown, so a missing error fails the comparison with the expected
    // code. An OpenError is caught here too, as an OracleError; exceptions of other types pass
    // through and fail the test.
    static int errorCode(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const OracleError& e) {
            return e.code();
        }
        return 0;
    }

    void setCompany(Session& session, double company)
    {
        std::unique_ptr<Statement> st = session.prepare(orbex::kSqlSetEmpresa);
        // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
        // without a company.
        ASSERT_EQ(st->paramCount(), 1);
        st->bindNumber(0, company);
        st->execute();
    }

    // Declared before the session, so it is destroyed after it: the file is closed before its
    // folder goes.
    orbex::test::TempDir m_dir;
    std::string m_file;
    std::unique_ptr<Session> m_session;
};

} // namespace

TEST_F(SessionFixture, OpeningRefusesWhatIsNoOrbexDatabase)
{
    EXPECT_EQ(errorCode([&] { Session::open(m_dir.path("missing.db").toStdString(), {"x"}); }),
              12154);
    const std::string other = m_dir.path("other.txt").toStdString();
    // The stream is a temporary, closed at the end of this line, so the text is in the file before
    // the session tries to open it.
    std::ofstream(other) << "not a database";
    EXPECT_EQ(errorCode([&] { Session::open(other, {"x"}); }), 12154);
    EXPECT_EQ(errorCode([&] { Session::open(m_file, {""}); }), 1017);
}

TEST_F(SessionFixture, OpeningSaysWhatIsWrongWithTheFile)
{
    const std::string folder = m_dir.path("folder").toStdString();
    std::filesystem::create_directory(folder);
    const std::string text = m_dir.path("text.txt").toStdString();
    std::ofstream(text) << "not a database, and long enough to be read as one's header\n";
    // An SQLite database of another program.
    const std::string other = m_dir.path("other.db").toStdString();
    {
        sqlite3* db = nullptr;
        sqlite3_open(other.c_str(), &db);
        // Without a table SQLite would write nothing and leave an empty file, which is not the
        // case wanted here.
        sqlite3_exec(db, "CREATE TABLE t (a)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // A copy of the plant held locked by another connection, as another process would.
    const std::string locked = m_dir.path("locked.db").toStdString();
    orbex::test::copyFixture(locked);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(locked.c_str(), &holder), SQLITE_OK);
    // The holder keeps its lock through the whole loop below. The table is created only inside the
    // open transaction and never reaches the file for good.
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "CREATE TABLE held (a);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    struct Case
    {
        std::string file;
        OpenFailure failure;
        const char* says;
    };
    // The same missing file that gives code 12154 above is told apart here by its OpenFailure; a
    // folder counts as Damaged, not as NotFound.
    const Case cases[] = {
        {m_dir.path("missing.db").toStdString(), OpenFailure::NotFound, "does not exist"},
        {folder, OpenFailure::Damaged, "is damaged or is not a database"},
        {text, OpenFailure::Damaged, "is damaged or is not a database"},
        {other, OpenFailure::NotOrbex, "is not an Orbex database"},
        {locked, OpenFailure::Locked, "is locked by another process; try again later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            Session::open(c.file, {"teste"});
            // Records the failure without leaving the loop, so the remaining files are still tried
            // and the holder is still closed.
            ADD_FAILURE() << "opened";
        } catch (const OpenError& e) {
            EXPECT_EQ(e.failure(), c.failure) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    // In EXCLUSIVE locking mode the end of the transaction does not give up the lock; closing the
    // connection does, so the open below depends on this line.
    sqlite3_close(holder);
    // Free again, the same file opens.
    EXPECT_TRUE(Session::open(locked, {"teste"}));
}

TEST_F(SessionFixture, ClockShiftsBeyondTheCalendarAreRefused)
{
    // The limit itself, 876600 hours or 36525 days, is accepted below and one hour more is
    // refused. NaN is listed because it compares false with every bound, so a plain test for too
    // large or too small would let it pass.
    for (double hours : {1e308, -1e308, 876601.0, double(INFINITY), double(NAN)})
        EXPECT_EQ(errorCode([&] { Session::open(m_file, {"teste", hours}); }), 1841) << hours;
    EXPECT_TRUE(Session::open(m_file, {"teste", 876600}));
    // The same limits hold for the shift given as text, and the text must be a number to its end:
    // "4 hours" is refused and not read as 4.
    for (const char* shift : {"1e20", "-1e20", "inf", "nan", "4 hours"}) {
        qputenv("ORBEX_SYSDATE_SHIFT_HOURS", shift);
        EXPECT_EQ(errorCode([&] { open(); }), 1841) << shift;
    }
    // The environment belongs to the whole process; left set, the last bad shift would make the
    // sessions of later tests fail to open.
    qunsetenv("ORBEX_SYSDATE_SHIFT_HOURS");
}

TEST_F(SessionFixture, CompanyIsTheSessionsOwn)
{
    const std::string current = orbex::kSqlEmpresaAtual;
    EXPECT_EQ(rows(*m_session, current), std::vector<std::string>{"null"});
    EXPECT_FALSE(m_session->currentCompany());
    setCompany(*m_session, 2);
    EXPECT_EQ(m_session->currentCompany(), 2.0);
    // Prepared by hand this time, because the rows helper that takes a text gives no access to the
    // column name.
    std::unique_ptr<Statement> st = m_session->prepare(current);
    st->execute();
    EXPECT_EQ(st->columnName(0), "EMPRESA");
    EXPECT_EQ(rows(*st), std::vector<std::string>{"2"});

    // The second session reads the same file and still has no company, so the choice made above is
    // not kept where others see it.
    std::unique_ptr<Session> other = open();
    EXPECT_EQ(rows(*other, current), std::vector<std::string>{"null"});
}

TEST_F(SessionFixture, NlsParametersAndUser)
{
    // Opened as "teste": the name comes back in upper case, as Oracle keeps unquoted names.
    EXPECT_EQ(m_session->user(), "TESTE");
    EXPECT_FALSE(m_session->nlsParametersSet());
    m_session->execute(orbex::kSqlSetNlsParameters);
    EXPECT_TRUE(m_session->nlsParametersSet());
    // Dates written as text in the statements read as DD/MM/YYYY from now on.
    EXPECT_EQ(rows(*m_session, "SELECT DESCRICAO FROM ORBEX_PCP.TABELA_PCP WHERE ID_TABELA_PCP "
                               "= 10\r\nAND (data_programacao  between '01/03/2024'  and "
                               "'03/03/2024'  and id_linha_producao = 1)"),
              std::vector<std::string>{"PCP A 01/03"});
}

TEST_F(SessionFixture, RolePasswordIsCheckedAndNeverEchoed)
{
    EXPECT_FALSE(m_session->roleEnabled());
    struct Case
    {
        std::string statement;
        int code;
    };
    // Both wrong passwords contain XYZ, the mark searched for in the messages below. A wrong
    // password and a missing one give the same code, 1979; another role's name gives 1919.
    const Case refused[] = {
        {"SET ROLE ORBEX_USER IDENTIFIED BY \"errada-XYZ\"", 1979},
        {"SET ROLE ORBEX_USER IDENTIFIED BY errada_XYZ", 1979},
        {"SET ROLE ORBEX_USER", 1979},
        {"SET ROLE OUTRO_PAPEL IDENTIFIED BY x", 1919},
    };
    for (const Case& c : refused) {
        try {
            m_session->execute(c.statement);
            ADD_FAILURE() << "accepted: " << c.statement;
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), c.code) << c.statement;
            EXPECT_EQ(std::string(e.what()).find("XYZ"), std::string::npos) << e.what();
        }
    }
    // Checked after all the refusals, so that none of them has enabled the role on the way.
    EXPECT_FALSE(m_session->roleEnabled());
    m_session->execute(std::string("SET ROLE ORBEX_USER IDENTIFIED BY \"")
                       + orbex::test::kFixtureRolePassword + "\"");
    EXPECT_TRUE(m_session->roleEnabled());
    // A new session is needed for the unquoted password: in the first the role is already on, and
    // success there would prove nothing.
    std::unique_ptr<Session> other = open();
    other->execute(std::string("SET ROLE ORBEX_USER IDENTIFIED BY ")
                   + orbex::test::kFixtureRolePassword);
    EXPECT_TRUE(other->roleEnabled());
}

TEST_F(SessionFixture, SessionRowsArePrivateToTheirSession)
{
    std::unique_ptr<Session> host = open();
    std::unique_ptr<Session> stranger = open();
    std::unique_ptr<Statement> insert = host->prepare(
        "insert into orbex.orbex_session (name, c_value, n_value) values (:name, :valor, :n)");
    // Written out of order on purpose of the check below: n_value runs 2, 1, 3, one row has no
    // value, and the last name lacks the *BDE* prefix.
    const struct
    {
        const char* name;
        const char* value;
        double n;
    } written[] = {{"*BDE*SERVER NAME", "ORBEX", 2},
                   {"*BDE*LANGUAGE", "3", 1},
                   {"*BDE*A*BDE*B", nullptr, 3},
                   {"OUTRO", "fica", 0}};
    for (const auto& w : written) {
        insert->bindText(0, w.name);
        if (w.value)
            insert->bindText(1, w.value);
        else
            insert->bindNull(1);
        insert->bindNumber(2, w.n);
        insert->execute();
    }
    const std::string read = orbex::module::kSqlLeParametrosSessao;
    // The rows come by n_value, not by name or order of insertion, and OUTRO is left out.
    EXPECT_EQ(rows(*host, read),
              (std::vector<std::string>{"*BDE*LANGUAGE|3|1", "*BDE*SERVER NAME|ORBEX|2",
                                        "*BDE*A*BDE*B|null|3"}));
    EXPECT_TRUE(rows(*stranger, read).empty());

    std::unique_ptr<Statement> del = host->prepare(orbex::module::kSqlApagaParametrosSessao);
    del->execute();
    // Three, not four: the delete takes the same rows the read returned, and OUTRO stays.
    EXPECT_EQ(del->rowsAffected(), 3);
    EXPECT_TRUE(rows(*host, read).empty());
    EXPECT_EQ(rows(*host, "select name from orbex.orbex_session"),
              std::vector<std::string>{"OUTRO"});
}

// The list of lines: active lines of type D of the companies the user may see, the
// current company's first, each group by description.
TEST_F(SessionFixture, LineListFollowsPermissionsAndCurrentCompany)
{
    const std::string qLinha = orbex::test::crlfLines(orbex::r210::kLinha);
    setCompany(*m_session, 2);
    std::unique_ptr<Statement> st = m_session->prepare(qLinha);
    st->execute();
    ASSERT_EQ(st->columnCount(), 4);
    EXPECT_EQ(st->columnName(0), "ID_LINHA_PRODUCAO");
    EXPECT_EQ(st->columnName(3), "CAMPO_ORDEM");
    EXPECT_EQ(rows(*st),
              (std::vector<std::string>{"2|2|Desossa B|1", "6|1|Ciclo|2", "1|1|Desossa A|2"}));
    // The same three lines come back, since the permissions have not changed; only the last column
    // and the order follow the new company.
    setCompany(*m_session, 1);
    EXPECT_EQ(rows(*m_session, qLinha),
              (std::vector<std::string>{"6|1|Ciclo|1", "1|1|Desossa A|1", "2|2|Desossa B|2"}));
    // This user sees a single line, of company 3. No company was set in this session, so the line
    // falls in group 2.
    std::unique_ptr<Session> other = open("outro");
    EXPECT_EQ(rows(*other, qLinha), std::vector<std::string>{"5|3|Desossa Proibida|2"});
}

TEST_F(SessionFixture, ServerHelperStatements)
{
    // The logo statement below is executed with nothing bound, so the company has to come from the
    // session.
    setCompany(*m_session, 1);
    std::unique_ptr<Statement> name = m_session->prepare(orbex::kSqlNomeEmpresa);
    name->bindNumber(0, 1);
    name->execute();
    EXPECT_EQ(name->columnName(0), "NOME");
    EXPECT_EQ(rows(*name), std::vector<std::string>{"Frigorífico Teste Ltda"});

    std::unique_ptr<Statement> logo = m_session->prepare(
        orbex::test::crlfLines(orbex::kSqlLogotipoEmpresa));
    logo->execute();
    ASSERT_TRUE(logo->next());
    EXPECT_EQ(logo->columnType(0), ColumnType::Blob);
    EXPECT_EQ(logo->blob(0).size(), 7u);

    std::unique_ptr<Statement> clock = m_session->prepare(orbex::kSqlDataHoraServidor);
    clock->execute();
    ASSERT_TRUE(clock->next());
    EXPECT_EQ(clock->columnName(0), "Data");
    // The two clocks are read one after the other, so up to a minute, 60/86400 of a day, may lie
    // between them.
    EXPECT_NEAR(clock->date(0), localNowDays(), 60.0 / 86400);

    std::unique_ptr<Statement> lookup = m_session->prepare(
        "SELECT DESCRICAO FROM ORBEX_VEN.PRODUTO WHERE CODIGO_PRODUTO = :1\r\n"
        "AND (utiliza_pre_pesagem = 1 )");
    // One statement serves all three codes: each execute starts over with the value just bound,
    // and a code that finds nothing gives no rows, not an error.
    for (const auto& [code, expected] :
         std::vector<std::pair<const char*, std::vector<std::string>>>{
             {"10102", {"Alcatra"}}, {"30101", {}}, {"99999", {}}}) {
        lookup->bindText(0, code);
        lookup->execute();
        EXPECT_EQ(rows(*lookup), expected) << code;
    }
}

TEST_F(SessionFixture, ClockShiftMovesSysdate)
{
    std::unique_ptr<Session> shifted = Session::open(m_file, {"teste", 5});
    // Dates count in days, so five hours are 5/24, about 0.208.
    EXPECT_NEAR(shifted->sysdate() - localNowDays(), 5.0 / 24, 60.0 / 86400);
    qputenv("ORBEX_SYSDATE_SHIFT_HOURS", "-4");
    std::unique_ptr<Session> fromEnvironment = open();
    // The shift is taken when the session opens: the clock below is read with the variable already
    // gone and is still four hours back.
    qunsetenv("ORBEX_SYSDATE_SHIFT_HOURS");
    std::unique_ptr<Statement> clock = fromEnvironment->prepare(orbex::kSqlDataHoraServidor);
    clock->execute();
    ASSERT_TRUE(clock->next());
    EXPECT_NEAR(clock->date(0) - localNowDays(), -4.0 / 24, 60.0 / 86400);
}

TEST_F(SessionFixture, ErrorMessagesInTheUsersWording)
{
    std::unique_ptr<Statement> st = m_session->prepare(orbex::kSqlMensagemErro);
    const std::pair<const char*, const char*> cases[] = {
        {"ORA-00942: table or view does not exist",
         "Tabela ou visão não encontrada no banco de dados."},
        {"ORA-20010: Lote já encerrado.\nORA-06512: at \"ORBEX.X\", line 4", "Lote já encerrado."},
        {"ORA-31999: coisa nova", "Erro não previsto no banco de dados (ORA-31999): coisa nova. "
                                  "Informe o suporte técnico."},
    };
    for (const auto& [text, wording] : cases) {
        st->bindText(0, text);
        st->execute();
        EXPECT_EQ(st->columnName(0), "MENSAGEM");
        EXPECT_EQ(rows(*st), std::vector<std::string>{wording}) << text;
    }
    // A plant's own wording replaces the built-in one.
    sqlite3_exec(m_session->connection(),
                 "UPDATE orbex__mensagem_erro SET mensagem = "
                 "'Sem tabela.' WHERE codigo_erro = 942",
                 nullptr, nullptr, nullptr);
    // The statement prepared before the change gives the new wording, so the built-in text is not
    // held from its earlier runs.
    st->bindText(0, "ORA-00942: table or view does not exist");
    st->execute();
    EXPECT_EQ(rows(*st), std::vector<std::string>{"Sem tabela."});
}

TEST_F(SessionFixture, AccountingInconsistenciesOfTheSessionsCompany)
{
    const std::string grava = orbex::kSqlGravaInconsistencia;
    const std::string zera = orbex::kSqlZeraInconsistencia;
    const std::string list = orbex::test::crlfLines(orbex::kSqlInconsistenciaLinhas);
    // Wraps the product's list as a subquery, so that only the three columns compared here are
    // read.
    const std::string listed = "select chave, especie, descricao from (" + list + ")";
    setCompany(*m_session, 1);
    m_session->execute(grava);
    m_session->execute(grava); // twice: no row twice
    EXPECT_EQ(rows(*m_session, listed), (std::vector<std::string>{"1|CT-e|Centro de custo inativo",
                                                                  "2|NF-e|Conta não informada"}));
    // The rows recorded by the first session do not show in another one on the same file.
    std::unique_ptr<Session> other = open();
    EXPECT_TRUE(rows(*other, list).empty());

    m_session->execute(zera);
    EXPECT_TRUE(rows(*m_session, list).empty());
    // The shown ones are done with; company 2's stay pending.
    setCompany(*m_session, 2);
    m_session->execute(grava);
    EXPECT_EQ(rows(*m_session, listed), std::vector<std::string>{"3|NF-e|Outra empresa"});
    setCompany(*m_session, 1);
    m_session->execute(grava);
    // One row and not three: the two of company 1 were finished by the clearing above and are not
    // recorded again.
    EXPECT_EQ(rows(*m_session, listed).size(), 1u);
}

TEST_F(SessionFixture, AFailingBlockLeavesNothingBehind)
{
    m_session->execute("insert into orbex.orbex_session (name, c_value, n_value) "
                       "values ('*BDE*X', 'y', 1)");
    // The delete runs, then the insert breaks the company key: both are undone.
    const int code = errorCode([&] {
        // The whole block is sent as one text and succeeds or fails as a unit, though no
        // transaction was begun around it.
        m_session->execute("BEGIN DELETE orbex.orbex_session; INSERT INTO orbex_fis.empresa "
                           "(codigo_empresa, razao_social) VALUES (1, 'Duplicada'); END;");
    });
    EXPECT_EQ(code, 1);
    // The row inserted before the block is back; being a statement of its own, it is not undone
    // with the block.
    EXPECT_EQ(rows(*m_session, "select name from orbex.orbex_session"),
              std::vector<std::string>{"*BDE*X"});
    EXPECT_EQ(
        rows(*m_session, "select razao_social from orbex_fis.empresa where codigo_empresa = 1"),
        std::vector<std::string>{"Frigorífico Teste Ltda"});
}

TEST_F(SessionFixture, TransactionsRollBackAsAWhole)
{
    m_session->beginTransaction();
    m_session->execute("delete orbex_ven.produto where codigo_produto = '10101'");
    // The session sees its own delete before anything is committed, which shows that the rollback
    // below has something to undo.
    EXPECT_TRUE(
        rows(*m_session, "select 1 from orbex_ven.produto where codigo_produto = '10101'").empty());
    m_session->rollback();
    EXPECT_FALSE(m_session->inTransaction());
    EXPECT_EQ(
        rows(*m_session, "select descricao from orbex_ven.produto where codigo_produto = '10101'"),
        std::vector<std::string>{"Picanha"});
}

TEST_F(SessionFixture, UnknownObjectsGiveOracleErrors)
{
    // The error already comes from prepare, before any execute, so a caller has to expect it
    // there.
    EXPECT_EQ(errorCode([&] { m_session->prepare("select * from orbex.nao_existe"); }), 942);
    EXPECT_EQ(errorCode([&] { m_session->prepare("select nao_existe from dual"); }), 904);
}

// A text sent again reuses what SQLite made of it the first time; the new statement must
// not see anything of the old one: its place in the rows, its values, its hold on the file.
TEST_F(SessionFixture, AStatementSentAgainStartsAfresh)
{
    const std::string sql = "select codigo_produto from orbex_ven.produto "
                            "where codigo_produto > :desde order by 1";
    // The lambda lets the statement go as soon as its rows are read, so the next prepare of the
    // same text can reuse it.
    const std::vector<std::string> all = [&] {
        std::unique_ptr<Statement> st = m_session->prepare(sql);
        st->bindText(0, "0");
        st->execute();
        return rows(*st);
    }();
    // The end of the test binds the second code and expects the rows from the third on; with fewer
    // than three codes that comparison would be empty.
    ASSERT_GE(all.size(), 3u);

    {
        // Left half read, with a value bound: the session's read of the file stays open.
        std::unique_ptr<Statement> st = m_session->prepare(sql);
        st->bindText(0, all[0]);
        st->execute();
        ASSERT_TRUE(st->next());
    }
    // The statement given back holds no read of the file: another session's change is seen.
    std::unique_ptr<Session> other = open();
    const std::string changed = "select descricao from orbex_ven.produto "
                                "where codigo_produto = '"
                                + all[0] + "'";
    // A read left open by the half-read statement could block this update or keep the first
    // session on the old data.
    EXPECT_NO_THROW(other->execute("update orbex_ven.produto set descricao = 'Mudou' "
                                   "where codigo_produto = '"
                                   + all[0] + "'"));
    EXPECT_EQ(rows(*m_session, changed), std::vector<std::string>{"Mudou"});

    std::unique_ptr<Statement> again = m_session->prepare(sql);
    // Nothing is bound yet. If the code bound in the scope above were kept, this would run and
    // return rows instead of error 1008.
    EXPECT_EQ(errorCode([&] { again->execute(); }), 1008) << "the old value is not bound";
    again->bindText(0, all[1]);
    again->execute();
    EXPECT_EQ(rows(*again), std::vector<std::string>(all.begin() + 2, all.end()))
        << "from the first row after the new value";

    // A statement may outlive its session; it is then let go on its own.
    std::unique_ptr<Statement> last = m_session->prepare(sql);
    // The session goes first on purpose of the check: the statement still exists and must be able
    // to end without it.
    m_session.reset();
    last.reset();
}
