// The driver through unixODBC's driver manager, against the embedded server's own answers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "datamodule/CoreStatements.h"
#include "db/SqlParams.h"
#include "server/OracleError.h"
#include "server/Session.h"
#include "server/sql/Calendar.h"
#include "tests/odbcdriver/OdbcSupport.h"
#include "tests/server/Fixture.h"
#include "tests/server/R210Statement.h"
#include "tests/support/TempDir.h"

namespace {

using namespace orbex::test::odbc;
using orbex::server::Session;

// Each test opens its own ODBC connection to a shared plant file and checks what comes back
// through the C API: results, types, diagnostics and transaction effects. Where a reference is
// needed, a Session opened directly on the same file runs the same SQL, and the two answers are
// compared as text, code or rows. The plant and its data source registration are made once and
// outlive the suites, so rows one test commits stay there for the tests after it. The
// parameterized suite derived from this fixture repeats the report query with narrow and with wide
// calls.
class OdbcDriver : public ::testing::Test
{
protected:
    // One plant and one registration for the whole program: the driver manager keeps what
    // it read of the registration files.
    static void SetUpTestSuite()
    {
        // The derived suite OdbcR210 inherits this function, and GoogleTest calls it again for
        // that suite. Without the guard a second plant would replace the one whose path is already
        // registered.
        if (s_dir)
            return;
        s_dir = new orbex::test::TempDir;
        s_file = s_dir->path("plant.db").toStdString();
        orbex::test::buildFixture(s_file);
        registerDsn(s_dir->path().toStdString(), "ORBEXTEST", s_file);
        // Removal waits for the end of the program because a per-suite teardown would delete the
        // plant while a later suite still needs it.
        std::atexit([] { delete s_dir; });
    }

    // A fatal failure here makes GoogleTest skip the test body, so the tests can use dbc() without
    // checking the connection again.
    void SetUp() override
    {
        // A fresh connection for each test keeps settings such as manual commit from reaching the
        // next one.
        m_connection = std::make_unique<Connection>();
        ASSERT_TRUE(SQL_SUCCEEDED(m_connection->driverConnect("DSN=ORBEXTEST;UID=teste;PWD=x")))
            << diag(SQL_HANDLE_DBC, m_connection->dbc()).message;
    }

    SQLHDBC dbc() const { return m_connection->dbc(); }

    // Runs a query on the test's own connection and returns its one value. Several rows, no row or
    // a NULL give a marker text instead, so the caller's comparison fails with something readable.
    // It uses EXPECT because the ASSERT macros need a function returning void.
    std::string single(const std::string& sql, bool wide = false)
    {
        Statement st(dbc());
        EXPECT_TRUE(SQL_SUCCEEDED(st.exec(sql, wide))) << diag(SQL_HANDLE_STMT, st).message;
        const auto rows = st.rows(wide);
        // The order matters: the row count is checked before rows[0] is touched, and the column
        // before its optional is read.
        if (rows.size() != 1 || rows[0].empty() || !rows[0][0])
            return "<no single value>";
        return *rows[0][0];
    }

    static orbex::test::TempDir* s_dir;
    // Embedded sessions open this path directly, while ODBC connections reach the same file
    // through the registration or a DATABASE keyword.
    static std::string s_file;
    std::unique_ptr<Connection> m_connection;
};

orbex::test::TempDir* OdbcDriver::s_dir = nullptr;
std::string OdbcDriver::s_file;

TEST_F(OdbcDriver, ConnectsByDataSourceOrFileAndRefusesWhatTheServerRefuses)
{
    struct Case
    {
        std::string text;
        bool wide;
        std::string state; // empty: connects
        SQLINTEGER native;
    };
    // The braces in the first password quote a value that itself holds ; and =, which would
    // otherwise split the connection string. The third case names driver and file and needs no
    // registered source. The last two fail for different reasons, a missing user and a missing
    // file, and must keep distinct states and native codes.
    const Case cases[] = {
        {"DSN=ORBEXTEST;UID=teste;PWD={a;b=c}", false, "", 0},
        {"DSN=ORBEXTEST;UID=teste;PWD=x", true, "", 0},
        {"DRIVER={Orbex};DATABASE=" + s_file + ";UID=teste", false, "", 0},
        {"DSN=ORBEXTEST;PWD=x", false, "28000", 1017},
        {"DRIVER={Orbex};DATABASE=" + s_dir->path("missing.db").toStdString() + ";UID=teste", true,
         "08001", 12154},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Connection connection;
        const SQLRETURN rc = connection.driverConnect(c.text, c.wide);
        if (c.state.empty()) {
            ASSERT_TRUE(SQL_SUCCEEDED(rc)) << diag(SQL_HANDLE_DBC, connection.dbc()).message;
            Statement st(connection.dbc());
            ASSERT_EQ(st.exec("select user from dual", c.wide), SQL_SUCCESS);
            // The user was given as teste in each case that connects, and the server reports it in
            // upper case.
            EXPECT_EQ(st.rows(c.wide).at(0).at(0), "TESTE");
        } else {
            EXPECT_EQ(rc, SQL_ERROR);
            // Diagnostics belong to the handle that failed and are replaced by the next call on
            // it, so they are read before anything else uses this connection.
            const Diag d = diag(SQL_HANDLE_DBC, connection.dbc(), c.wide);
            EXPECT_EQ(d.state, c.state);
            EXPECT_EQ(d.native, c.native);
            char code[16];
            // Zero padding to five digits turns 1017 into ORA-01017, while 12154 already fills the
            // width.
            std::snprintf(code, sizeof code, "ORA-%05d", int(c.native));
            EXPECT_NE(d.message.find(code), std::string::npos) << d.message;
        }
    }
    // SQLConnect with the data source's name, user and password.
    Connection plain;
    // These are writable arrays because SQLConnect takes pointers to non-const SQLCHAR.
    SQLCHAR dsn[] = "ORBEXTEST", user[] = "teste", password[] = "segredo";
    ASSERT_TRUE(
        SQL_SUCCEEDED(SQLConnect(plain.dbc(), dsn, SQL_NTS, user, SQL_NTS, password, SQL_NTS)))
        << diag(SQL_HANDLE_DBC, plain.dbc()).message;
    // This connection was made by calling SQLConnect directly and not through driverConnect, so
    // the test also ends it directly.
    SQLDisconnect(plain.dbc());
}

TEST_F(OdbcDriver, RolesSessionAndRoutinesWorkAsOnTheEmbeddedPath)
{
    {
        // The refused attempt has a statement of its own, and the correct password is then tried
        // on the same connection, which shows that a refusal leaves the connection usable.
        Statement st(dbc());
        EXPECT_EQ(st.exec("SET ROLE ORBEX_USER IDENTIFIED BY \"errada\""), SQL_ERROR);
        const Diag d = diag(SQL_HANDLE_STMT, st);
        EXPECT_EQ(d.native, 1979);
        EXPECT_EQ(d.message, "ORA-01979: missing or invalid password for role 'ORBEX_USER'");
    }
    Statement st(dbc());
    EXPECT_EQ(st.exec(std::string("SET ROLE ORBEX_USER IDENTIFIED BY \"")
                      + orbex::test::kFixtureRolePassword + "\""),
              SQL_SUCCESS)
        << diag(SQL_HANDLE_STMT, st).message;
    EXPECT_EQ(st.exec(orbex::kSqlSetNlsParameters), SQL_SUCCESS);

    // The company as a bound number, read back through the package.
    SQLDOUBLE company = 2;
    SQLLEN indicator = 0;
    // Binding only records the addresses. The driver reads company and indicator when the
    // statement executes, so both must still be alive and hold the wanted values at that point.
    ASSERT_EQ(SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &company, 0,
                               &indicator),
              SQL_SUCCESS);
    ASSERT_EQ(st.exec("BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(?); END;"), SQL_SUCCESS)
        << diag(SQL_HANDLE_STMT, st).message;
    // single() uses another statement on the same connection, so finding 2 here shows that the
    // company is kept by the session and not by the statement that set it.
    EXPECT_EQ(single("select ORBEX.PKG_ORBEX.Get_Empresa EMPRESA from dual"), "2");
    // The date format the procedure set, and the wording routine.
    EXPECT_EQ(single("select to_char(to_date('05/03/2024'), 'YYYY-MM-DD') from dual"),
              "2024-03-05");
    // The embedded session supplies the expected wording. The ODBC side asks for it wide, so the
    // text must also survive the way through UTF-16 and back.
    auto session = Session::open(s_file, {"teste"});
    auto wording = session->prepare(
        "select orbex.pkg_erro.mensagem_erro('ORA-00942: table or view does not exist') from "
        "dual");
    wording->execute();
    ASSERT_TRUE(wording->next());
    EXPECT_EQ(single("select orbex.pkg_erro.mensagem_erro('ORA-00942: table or view does not "
                     "exist') from dual",
                     true),
              std::string(wording->text(0)));
}

// Each value as the test compares it: numbers to 15 digits, dates as days to the millisecond.
std::string serverValue(orbex::server::Statement& st, int c)
{
    if (st.isNull(c))
        return "<null>";
    char buffer[64];
    // Integer and Number share one format, so 3 prints the same whether a side holds it as an
    // integer or as a double. odbcValue does likewise, and the two functions must change together.
    switch (st.columnType(c)) {
    case orbex::server::ColumnType::Integer:
    case orbex::server::ColumnType::Number:
        std::snprintf(buffer, sizeof buffer, "%.15g", st.number(c));
        return buffer;
    case orbex::server::ColumnType::Date:
        // Six decimals of a day are steps of 0.0864 s. One second is about 0.0000116 of a day, so
        // times a second apart still print differently while rounding noise in the last bits
        // disappears.
        std::snprintf(buffer, sizeof buffer, "%.6f", st.date(c));
        return buffer;
    default: return std::string(st.text(c));
    }
}

// The ODBC counterpart of serverValue: it must produce the same text for the same value. The type
// comes from SQLDescribeCol, and c counts from 1 where serverValue counts from 0.
std::string odbcValue(SQLHSTMT st, SQLUSMALLINT c, SQLSMALLINT type, bool wide)
{
    SQLLEN indicator = 0;
    char buffer[64];
    switch (type) {
    case SQL_INTEGER:
    case SQL_DOUBLE: {
        SQLDOUBLE v = 0;
        // The buffer length may be 0 because ODBC ignores it for fixed-size C types.
        EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(st, c, SQL_C_DOUBLE, &v, 0, &indicator)));
        // A NULL is reported only through the indicator and leaves v at its initial 0, so without
        // this test it would print as the number 0.
        if (indicator == SQL_NULL_DATA)
            return "<null>";
        std::snprintf(buffer, sizeof buffer, "%.15g", v);
        return buffer;
    }
    case SQL_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts{};
        EXPECT_TRUE(
            SQL_SUCCEEDED(SQLGetData(st, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator)));
        if (indicator == SQL_NULL_DATA)
            return "<null>";
        // joinDays takes the day number and the milliseconds of the day. For 06:30:15 that is ((6
        // * 60 + 30) * 60 + 15) * 1000 = 23415000. ODBC gives the fraction in nanoseconds, so
        // dividing by 1000000 makes it milliseconds.
        const double days = orbex::server::sql::joinDays(
            orbex::server::sql::dayNumber(ts.year, ts.month, ts.day),
            ((ts.hour * 60 + ts.minute) * 60 + ts.second) * 1000 + ts.fraction / 1000000);
        std::snprintf(buffer, sizeof buffer, "%.6f", days);
        return buffer;
    }
    default: {
        if (wide) {
            SQLWCHAR text[2048];
            EXPECT_TRUE(
                SQL_SUCCEEDED(SQLGetData(st, c, SQL_C_WCHAR, text, sizeof text, &indicator)));
            if (indicator == SQL_NULL_DATA)
                return "<null>";
            // The indicator counts bytes and a UTF-16 unit takes two, so a value reported as 10
            // bytes has 5 units.
            return utf8(std::u16string(reinterpret_cast<const char16_t*>(text),
                                       std::size_t(indicator / 2)));
        }
        char text[4096];
        EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(st, c, SQL_C_CHAR, text, sizeof text, &indicator)));
        if (indicator == SQL_NULL_DATA)
            return "<null>";
        return std::string(text, std::size_t(indicator));
    }
    }
}

// The parameter chooses the API form: false uses the narrow calls and SQL_C_CHAR texts, true the W
// calls and SQL_C_WCHAR texts.
class OdbcR210 : public OdbcDriver, public ::testing::WithParamInterface<bool>
{ };

// The report's own statement with its binds, as the module sends it over ODBC (each bind a
// marker, dates as timestamps, numbers as doubles, texts narrow or wide), gives the rows the
// server gives the embedded path.
TEST_P(OdbcR210, ReportQueryGivesTheEmbeddedRows)
{
    const bool wide = GetParam();
    struct Filters
    {
        double order, table, line;
        std::string product, without;
        double first, last;
    };
    // The two sets differ in product, in the without flag and in the last day, so text and date
    // binds carry different values from one pass to the next.
    const Filters all{
        0, 0, 1, "0", "N", orbex::test::day("01/03/2024"), orbex::test::day("03/03/2024")};
    const Filters narrow{
        0, 0, 1, "10101", "S", orbex::test::day("01/03/2024"), orbex::test::day("02/03/2024")};
    for (const Filters& f : {all, narrow}) {
        // The embedded path.
        auto session = Session::open(s_file, {"teste"});
        // The ODBC statement runs the same settings below. Otherwise a different session format
        // could change the rows without the driver being at fault.
        session->execute(orbex::kSqlSetNlsParameters);
        auto q = session->prepare(orbex::test::r210Statement());
        // Maps a bind name to its filter value and calls the one callback that fits its kind. Both
        // paths go through it, so a name cannot get one value or type when embedded and another
        // over ODBC. Names must arrive in upper case.
        auto bindValue = [&](const std::string& name, auto&& number, auto&& text, auto&& date) {
            if (name == "ID_ORDEM_VENDA")
                number(f.order);
            else if (name == "ID_TABELA_PCP")
                number(f.table);
            else if (name == "ID_LINHA_PRODUCAO")
                number(f.line);
            else if (name == "CODIGO_PRODUTO")
                text(f.product);
            else if (name == "FILTRA_SEM_APONTAMENTO")
                text(f.without);
            else if (name == "DATA_INICIAL")
                date(f.first);
            else if (name == "DATA_FINAL")
                date(f.last);
            else {
                // This failure does not stop the test by itself. On the ODBC path no callback has
                // run, so rc keeps its SQL_ERROR and the assertion after the call stops it.
                ADD_FAILURE() << name;
            }
        };
        for (int p = 0; p < q->paramCount(); ++p)
            bindValue(
                q->paramName(p), [&](double v) { q->bindNumber(p, v); },
                [&](const std::string& v) { q->bindText(p, v); },
                [&](double v) { q->bindDate(p, v); });
        q->execute();
        std::vector<std::vector<std::string>> expected;
        while (q->next()) {
            std::vector<std::string> row;
            for (int c = 0; c < q->columnCount(); ++c)
                row.push_back(serverValue(*q, c));
            expected.push_back(row);
        }
        // Without this, two empty results would compare equal and the test would prove nothing.
        ASSERT_FALSE(expected.empty());

        // Over ODBC, on a session set up the same way.
        Statement st(dbc());
        ASSERT_EQ(st.exec(orbex::kSqlSetNlsParameters, wide), SQL_SUCCESS);
        // ODBC has no named binds, so the statement is rewritten with markers. occurrences has one
        // entry per marker, an index into names: entries 0, 1, 0 would mean three markers for two
        // names, the first name being bound twice.
        const orbex::db::SqlParams params = orbex::db::parseSqlParams(
            QString::fromStdString(orbex::test::r210Statement()));
        // Storage for one marker. ODBC keeps pointers into it from SQLBindParameter until
        // SQLExecute, so each marker needs its own, even when two markers share a name.
        struct Buffer
        {
            SQLDOUBLE number = 0;
            std::string text;
            std::u16string wideText;
            SQL_TIMESTAMP_STRUCT ts{};
            SQLLEN indicator = 0;
        };
        // The vector gets its final size before the first bind. Growing it later would move the
        // buffers and leave the bound addresses pointing at freed memory.
        std::vector<Buffer> buffers(std::size_t(params.occurrences.size()));
        const std::string positional = params.positional.toStdString();
        if (wide) {
            std::u16string text = utf16(positional);
            ASSERT_EQ(SQLPrepareW(st, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS),
                      SQL_SUCCESS)
                << diag(SQL_HANDLE_STMT, st, true).message;
        } else {
            std::string text = positional;
            ASSERT_EQ(SQLPrepare(st, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), SQL_SUCCESS)
                << diag(SQL_HANDLE_STMT, st).message;
        }
        SQLSMALLINT markers = 0;
        ASSERT_EQ(SQLNumParams(st, &markers), SQL_SUCCESS);
        // A marker the driver counts differently would shift the binds after it, so the counts are
        // compared before binding starts.
        ASSERT_EQ(markers, params.occurrences.size());
        for (qsizetype k = 0; k < params.occurrences.size(); ++k) {
            Buffer& b = buffers[std::size_t(k)];
            // ODBC numbers parameters from 1, while the list of occurrences starts at 0.
            const auto marker = SQLUSMALLINT(k + 1);
            const std::string name =
                params.names.at(params.occurrences.at(k)).toUpper().toStdString();
            // Starting from SQL_ERROR makes a name that bindValue does not know fail the
            // assertion, because then nothing assigns rc.
            SQLRETURN rc = SQL_ERROR;
            bindValue(
                name,
                [&](double v) {
                b.number = v;
                rc = SQLBindParameter(st, marker, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                      &b.number, 0, &b.indicator);
                },
                [&](const std::string& v) {
                if (wide) {
                    b.wideText = utf16(v);
                    // The indicator is a length in bytes, while the column size passed to the bind
                    // counts characters. For the product 10101 these are 10 and 5, where the
                    // narrow branch has 5 for both.
                    b.indicator = SQLLEN(b.wideText.size() * 2);
                    rc = SQLBindParameter(st, marker, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                          b.wideText.size(), 0, b.wideText.data(), b.indicator,
                                          &b.indicator);
                } else {
                    b.text = v;
                    b.indicator = SQLLEN(b.text.size());
                    rc = SQLBindParameter(st, marker, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                          b.text.size(), 0, b.text.data(), b.indicator,
                                          &b.indicator);
                }
            },
                [&](double v) {
                const orbex::server::sql::DateParts p = orbex::server::sql::civilParts(v);
                // The last member, the fraction, is 0, so a date travels with whole seconds.
                b.ts = {SQLSMALLINT(p.year),
                        SQLUSMALLINT(p.month),
                        SQLUSMALLINT(p.day),
                        SQLUSMALLINT(p.hour),
                        SQLUSMALLINT(p.minute),
                        SQLUSMALLINT(p.second),
                        0};
                // The size 23 is the length of yyyy-mm-dd hh:mm:ss.fff: 19 characters, a point and
                // the 3 decimal digits given as the next argument.
                rc = SQLBindParameter(st, marker, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                      SQL_TYPE_TIMESTAMP, 23, 3, &b.ts, sizeof b.ts, &b.indicator);
                });
            ASSERT_EQ(rc, SQL_SUCCESS) << name;
        }
        ASSERT_EQ(SQLExecute(st), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, st).message;
        SQLSMALLINT columns = 0;
        ASSERT_EQ(SQLNumResultCols(st, &columns), SQL_SUCCESS);
        ASSERT_EQ(columns, q->columnCount());
        std::vector<SQLSMALLINT> types;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            SQLCHAR name[128];
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            ASSERT_EQ(SQLDescribeCol(st, c, name, sizeof name, &nameLength, &type, &size, &digits,
                                     &nullable),
                      SQL_SUCCESS);
            // ODBC columns count from 1 and the embedded query's from 0, hence c - 1 here and in
            // types below.
            EXPECT_EQ(reinterpret_cast<const char*>(name), q->columnName(c - 1));
            types.push_back(type);
        }
        std::vector<std::vector<std::string>> got;
        // The loop stops on whatever is not plain success. An error in the middle of the fetch
        // therefore shows up as missing rows in the comparison after it.
        while (SQLFetch(st) == SQL_SUCCESS) {
            std::vector<std::string> row;
            for (SQLUSMALLINT c = 1; c <= columns; ++c)
                row.push_back(odbcValue(st, c, types[c - 1], wide));
            got.push_back(row);
        }
        // Comparing the whole vectors also checks the order of the rows, not just their content.
        EXPECT_EQ(got, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, OdbcR210, ::testing::Values(false, true));

TEST_F(OdbcDriver, TextsNumbersAndTimestampsTravelAsParametersBothWays)
{
    Statement st(dbc());
    std::string sql = "insert into orbex_fis.inconsistencia_contabilizacao (codigo_empresa, data, "
                      "chave, especie, documento, descricao_erro) values (?, ?, ?, ?, ?, ?)";
    ASSERT_EQ(SQLPrepare(st, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), SQL_SUCCESS)
        << diag(SQL_HANDLE_STMT, st).message;
    SQLINTEGER company = 7;
    SQL_TIMESTAMP_STRUCT when{2024, 3, 1, 6, 30, 15, 0};
    char key[] = "42.5"; // a text given for a decimal parameter binds as a number
    std::u16string kind = utf16("Cartão");
    char document[] = "Nº 12";
    std::u16string description = utf16("Nota fiscal não lançada — “urgente”");
    // SQL_NTS marks the zero-terminated narrow texts, and the wide ones give their length in
    // bytes: Cartão has 6 units, so 12. The 0 entries belong to fixed-size values, where the
    // indicator only has to differ from SQL_NULL_DATA.
    SQLLEN lengths[6] = {
        0, 0, SQL_NTS, SQLLEN(kind.size() * 2), SQL_NTS, SQLLEN(description.size() * 2)};
    ASSERT_EQ(SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &company, 0,
                               &lengths[0]),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19,
                               0, &when, 0, &lengths[1]),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(st, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 10, 1, key,
                               sizeof key, &lengths[2]),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(st, 4, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 20, 0,
                               kind.data(), lengths[3], &lengths[3]),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(st, 5, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, document,
                               sizeof document, &lengths[4]),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(st, 6, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 80, 0,
                               description.data(), lengths[5], &lengths[5]),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(st), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, st).message;
    // The same statement again with other values: a NULL and an ODBC timestamp literal.
    company = 8;
    // Nothing is bound again: the driver reads the variables anew at each execution. The second
    // row therefore takes company 8 and a NULL description, although the description buffer still
    // holds the old text, and repeats the other four values.
    lengths[5] = SQL_NULL_DATA;
    ASSERT_EQ(SQLExecute(st), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, st).message;
    SQLLEN count = 0;
    ASSERT_EQ(SQLRowCount(st, &count), SQL_SUCCESS);
    // The count belongs to the latest execution alone, so it is 1 although two rows have been
    // inserted by now.
    EXPECT_EQ(count, 1);

    Statement read(dbc());
    ASSERT_EQ(read.exec("select codigo_empresa, to_char(data, 'DD/MM/YYYY HH24:MI:SS'), chave, "
                        "especie, documento, descricao_erro from "
                        "orbex_fis.inconsistencia_contabilizacao order by codigo_empresa",
                        true),
              SQL_SUCCESS);
    const auto rows = read.rows(true);
    // The table must hold nothing but the two rows inserted above, so another test that commits
    // rows to it would break this check.
    ASSERT_EQ(rows.size(), 2u);
    using Row = std::vector<std::optional<std::string>>;
    EXPECT_EQ(rows[0], (Row{"7", "01/03/2024 06:30:15", "42.5", "Cartão", "Nº 12",
                            "Nota fiscal não lançada — “urgente”"}));
    EXPECT_EQ(rows[1], (Row{"8", "01/03/2024 06:30:15", "42.5", "Cartão", "Nº 12", std::nullopt}));

    // A date given as ODBC's text form for a timestamp parameter, and typed reads back.
    Statement typed(dbc());
    char stamp[] = "2024-03-02 10:20:30";
    SQLLEN stampLength = SQL_NTS;
    ASSERT_EQ(SQLBindParameter(typed, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 19, 0,
                               stamp, sizeof stamp, &stampLength),
              SQL_SUCCESS);
    // Adding 1 to a date moves it by a day, so 2 March 10:20:30 comes back as 3 March at the same
    // time. The addition also shows that the text arrived as a date. The second column is 10.5,
    // which the integer read below needs.
    ASSERT_EQ(typed.exec("select ? + 1, 7 * 1.5 from dual"), SQL_SUCCESS)
        << diag(SQL_HANDLE_STMT, typed).message;
    ASSERT_EQ(SQLFetch(typed), SQL_SUCCESS);
    SQL_TIMESTAMP_STRUCT back{};
    SQLLEN indicator = 0;
    ASSERT_EQ(SQLGetData(typed, 1, SQL_C_TYPE_TIMESTAMP, &back, sizeof back, &indicator),
              SQL_SUCCESS)
        << diag(SQL_HANDLE_STMT, typed).message;
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 3);
    EXPECT_EQ(back.day, 3);
    EXPECT_EQ(back.hour, 10);
    EXPECT_EQ(back.minute, 20);
    EXPECT_EQ(back.second, 30);
    SQLINTEGER whole = 0;
    // Reading 10.5 as an integer drops the half: the value is 10, and the call succeeds with state
    // 01S07, which reports the lost fraction.
    EXPECT_EQ(SQLGetData(typed, 2, SQL_C_SLONG, &whole, 0, &indicator), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(whole, 10);
    EXPECT_EQ(diag(SQL_HANDLE_STMT, typed).state, "01S07");
}

TEST_F(OdbcDriver, LongTextsAndBlobsComeInParts)
{
    std::string longText;
    for (int i = 0; i < 400; ++i)
        longText += "ação-" + std::to_string(i) + " ";
    // The text comes to 4290 bytes: 400 pieces with 8 fixed bytes each, since ç and ã take two,
    // plus 1090 digits. The check keeps it above 4000 bytes if the pieces are changed.
    ASSERT_GT(longText.size(), 4000u);
    {
        Statement st(dbc());
        SQLLEN length = SQLLEN(longText.size());
        ASSERT_EQ(SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR,
                                   longText.size(), 0, longText.data(), length, &length),
                  SQL_SUCCESS);
        ASSERT_EQ(st.exec("insert into orbex.orbex_session (name, c_value) values ('longo', ?)"),
                  SQL_SUCCESS)
            << diag(SQL_HANDLE_STMT, st).message;
    }
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        Statement st(dbc());
        ASSERT_EQ(st.exec("select c_value from orbex.orbex_session where name = 'longo'"),
                  SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(st), SQL_SUCCESS);
        // The parts are only joined here and compared at the end, because a narrow part may end in
        // the middle of a two-byte character such as ç.
        std::string narrowParts;
        std::u16string wideParts;
        int calls = 0;
        for (;;) {
            char buffer[101];
            SQLLEN indicator = 0;
            // Both sizes are in bytes and include room for the terminator: 101 leaves 100 bytes of
            // narrow text, and 100 leaves 49 UTF-16 units.
            const SQLRETURN rc = SQLGetData(st, 1, wide ? SQL_C_WCHAR : SQL_C_CHAR, buffer,
                                            wide ? 100 : 101, &indicator);
            // Repeated calls on one column continue where the last one stopped, and SQL_NO_DATA
            // comes once the value has been handed over completely. It is the normal way out of
            // the loop.
            if (rc == SQL_NO_DATA)
                break;
            ASSERT_TRUE(SQL_SUCCEEDED(rc)) << diag(SQL_HANDLE_STMT, st).message;
            // A NULL or an unknown total length would be negative and would turn into a huge count
            // in the casts below.
            ASSERT_GT(indicator, 0);
            ++calls;
            if (wide) {
                // The indicator gives what was still left before this call, not what was copied,
                // so the part is the smaller of that and the room in the buffer.
                const std::size_t units = std::min<std::size_t>(std::size_t(indicator) / 2, 49);
                wideParts.append(reinterpret_cast<const char16_t*>(buffer), units);
            } else {
                narrowParts.append(buffer, std::min<std::size_t>(std::size_t(indicator), 100));
            }
            if (rc == SQL_SUCCESS_WITH_INFO) {
                EXPECT_EQ(diag(SQL_HANDLE_STMT, st).state, "01004");
            }
        }
        // Narrow reading takes 43 calls, 42 full parts and one of 90 bytes, and the bound is 4290
        // / 100 = 42. Wide parts hold only 49 units, so they need more calls.
        EXPECT_GE(calls, int(longText.size() / 100));
        EXPECT_EQ(wide ? utf8(wideParts) : narrowParts, longText);
    }
    // The company's logo, in parts of 3 bytes, as the server stores it.
    Statement st(dbc());
    ASSERT_EQ(st.exec("select logotipo from orbex_fis.empresa where codigo_empresa = 1"),
              SQL_SUCCESS);
    SQLSMALLINT type = 0;
    ASSERT_EQ(SQLDescribeCol(st, 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(type, SQL_LONGVARBINARY);
    ASSERT_EQ(SQLFetch(st), SQL_SUCCESS);
    std::string blob;
    for (;;) {
        // Binary data has no terminator, so all 3 bytes carry content: the 7 bytes of BM-logo
        // arrive as 3, 3 and 1.
        char part[3];
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(st, 1, SQL_C_BINARY, part, sizeof part, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        ASSERT_TRUE(SQL_SUCCEEDED(rc));
        blob.append(part, std::min<std::size_t>(std::size_t(indicator), sizeof part));
    }
    EXPECT_EQ(blob, "BM-logo");
}

TEST_F(OdbcDriver, FailuresCarryTheOracleCodeAndTheServersText)
{
    struct Case
    {
        const char* sql;
        const char* state;
    };
    // The insert relies on company 1 already being in the plant, so it breaks the key on each path
    // and leaves no row behind for the next attempt.
    const Case cases[] = {
        {"select * from orbex_pcp.nao_existe", "42S02"},
        {"select nao_existe from dual", "42S22"},
        {"insert into orbex_fis.empresa (codigo_empresa, razao_social) values (1, 'X')", "23000"},
        {"select to_number('abc') from dual", "22018"},
        {"selec 1 from dual", "42000"},
    };
    auto session = Session::open(s_file, {"teste"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::string expected;
        int code = 0;
        try {
            // Preparing, executing and fetching all stand inside the try, because the server may
            // report the error at each of these steps. The loop drains the rows for the same
            // reason.
            auto q = session->prepare(c.sql);
            q->execute();
            while (q->next()) { }
        } catch (const orbex::server::OracleError& e) {
            expected = e.what();
            code = e.code();
        }
        // An empty text means the embedded path did not fail, which would leave nothing to compare
        // the driver with.
        ASSERT_FALSE(expected.empty());
        for (const bool wide : {false, true}) {
            Statement st(dbc());
            EXPECT_EQ(st.exec(c.sql, wide), SQL_ERROR);
            const Diag d = diag(SQL_HANDLE_STMT, st, wide);
            EXPECT_EQ(d.state, c.state);
            EXPECT_EQ(d.native, code);
            EXPECT_EQ(d.message, expected);
            // The same through the record's fields.
            SQLINTEGER native = 0;
            // Records count from 1. The native code is an integer field, so the buffer length is
            // not used and the returned length may be null.
            ASSERT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, st, 1, SQL_DIAG_NATIVE, &native, 0, nullptr),
                      SQL_SUCCESS);
            EXPECT_EQ(native, code);
            // (The wide form of this field is answered by the driver manager from its own
            // copy of the record; the driver's own is checked in the direct tests.)
            char text[512];
            SQLSMALLINT bytes = 0;
            ASSERT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, st, 1, SQL_DIAG_MESSAGE_TEXT, text,
                                      sizeof text, &bytes),
                      SQL_SUCCESS);
            EXPECT_EQ(std::string(text, std::size_t(bytes)), expected);
        }
    }
}

TEST_F(OdbcDriver, ColumnsAreDescribedWithTheirOdbcTypes)
{
    Statement st(dbc());
    ASSERT_EQ(st.exec("select id_pre_etiqueta, peso_liquido, usuario_criacao, data_criacao "
                      "Criada from orbex_pcp.pre_etiqueta"),
              SQL_SUCCESS);
    struct Expected
    {
        const char* name;
        SQLSMALLINT type;
    };
    const Expected expected[] = {{"ID_PRE_ETIQUETA", SQL_INTEGER},
                                 {"PESO_LIQUIDO", SQL_DOUBLE},
                                 {"USUARIO_CRIACAO", SQL_VARCHAR},
                                 {"CRIADA", SQL_TYPE_TIMESTAMP}};
    SQLSMALLINT columns = 0;
    ASSERT_EQ(SQLNumResultCols(st, &columns), SQL_SUCCESS);
    ASSERT_EQ(columns, 4);
    for (SQLUSMALLINT c = 1; c <= 4; ++c) {
        SQLWCHAR name[64];
        SQLSMALLINT length = 0, type = 0;
        // The 64 and the returned length count characters here, unlike SQLGetInfoW, which counts
        // bytes.
        ASSERT_EQ(SQLDescribeColW(st, c, name, 64, &length, &type, nullptr, nullptr, nullptr),
                  SQL_SUCCESS);
        EXPECT_EQ(
            utf8(std::u16string(reinterpret_cast<const char16_t*>(name), std::size_t(length))),
            expected[c - 1].name);
        EXPECT_EQ(type, expected[c - 1].type);
        SQLLEN concise = 0;
        // Numeric attributes come back through the last pointer and texts through the character
        // buffer, so each of the two calls leaves the other output null. The concise type keeps a
        // timestamp as SQL_TYPE_TIMESTAMP, so it can be compared with the described type.
        ASSERT_EQ(SQLColAttribute(st, c, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &concise),
                  SQL_SUCCESS);
        EXPECT_EQ(concise, expected[c - 1].type);
        char label[64];
        SQLSMALLINT bytes = 0;
        ASSERT_EQ(SQLColAttribute(st, c, SQL_DESC_LABEL, label, sizeof label, &bytes, nullptr),
                  SQL_SUCCESS);
        EXPECT_STREQ(label, expected[c - 1].name);
    }
    // A name cut to the caller's buffer says so.
    SQLCHAR small[4];
    SQLSMALLINT length = 0;
    EXPECT_EQ(
        SQLDescribeCol(st, 1, small, sizeof small, &length, nullptr, nullptr, nullptr, nullptr),
        SQL_SUCCESS_WITH_INFO);
    // Four bytes hold three characters and the terminator. The length still reports the full 15 of
    // ID_PRE_ETIQUETA, which tells a caller how much room to provide.
    EXPECT_STREQ(reinterpret_cast<const char*>(small), "ID_");
    EXPECT_EQ(length, 15);
}

TEST_F(OdbcDriver, ManualCommitKeepsWorkUntilCommittedAndAutocommitIsTheDefault)
{
    Connection other;
    ASSERT_TRUE(SQL_SUCCEEDED(other.driverConnect("DSN=ORBEXTEST;UID=outro")));
    const std::string count = "select count(*) from orbex.usuario_empresa where usuario = 'ODBC'";
    // Counts through the second connection with a new statement each time, so what it returns does
    // not depend on the first connection's own view of its uncommitted work.
    auto seenByOther = [&] {
        Statement st(other.dbc());
        EXPECT_EQ(st.exec(count), SQL_SUCCESS);
        return *st.rows().at(0).at(0);
    };
    SQLUINTEGER mode = 0;
    ASSERT_EQ(SQLGetConnectAttr(dbc(), SQL_ATTR_AUTOCOMMIT, &mode, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(mode, SQL_AUTOCOMMIT_ON);
    // ODBC passes integer attributes in the pointer argument itself, hence the cast of a constant
    // and not the address of a variable.
    ASSERT_EQ(SQLSetConnectAttr(dbc(), SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_SUCCESS);
    {
        Statement st(dbc());
        ASSERT_EQ(st.exec("insert into orbex.usuario_empresa values ('ODBC', 9)"), SQL_SUCCESS)
            << diag(SQL_HANDLE_STMT, st).message;
    }
    // The connection sees its own insert before the commit. The 0 after the rollback is meaningful
    // only because this 1 was seen first.
    EXPECT_EQ(single(count), "1");
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc(), SQL_ROLLBACK), SQL_SUCCESS);
    EXPECT_EQ(single(count), "0");
    {
        Statement st(dbc());
        ASSERT_EQ(st.exec("insert into orbex.usuario_empresa values ('ODBC', 9)"), SQL_SUCCESS);
    }
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc(), SQL_COMMIT), SQL_SUCCESS);
    ASSERT_EQ(SQLSetConnectAttr(dbc(), SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
              SQL_SUCCESS);
    EXPECT_EQ(seenByOther(), "1");
    // A searched delete reports its rows; one that finds none is SQL_NO_DATA.
    Statement st(dbc());
    // Autocommit is on again, so this delete reaches the other connection without SQLEndTran, as
    // the last check shows. It also removes the row the test committed.
    EXPECT_EQ(st.exec("delete orbex.usuario_empresa where usuario = 'ODBC'"), SQL_SUCCESS);
    SQLLEN rows = 0;
    ASSERT_EQ(SQLRowCount(st, &rows), SQL_SUCCESS);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(st.exec("delete orbex.usuario_empresa where usuario = 'ODBC'"), SQL_NO_DATA);
    EXPECT_EQ(seenByOther(), "0");
}

TEST_F(OdbcDriver, InformationAndTypeCatalogue)
{
    SQLWCHAR name[32];
    SQLSMALLINT bytes = 0;
    ASSERT_EQ(SQLGetInfoW(dbc(), SQL_DBMS_NAME, name, sizeof name, &bytes), SQL_SUCCESS);
    // SQLGetInfoW measures in bytes, so the length is halved to get UTF-16 units.
    EXPECT_EQ(utf8(std::u16string(reinterpret_cast<const char16_t*>(name), std::size_t(bytes / 2))),
              "Orbex");
    char user[32];
    ASSERT_EQ(SQLGetInfo(dbc(), SQL_USER_NAME, user, sizeof user, &bytes), SQL_SUCCESS);
    EXPECT_STREQ(user, "TESTE");
    // The variable must have exactly the type ODBC defines for this item, because the driver
    // writes through an untyped pointer and is given no size.
    SQLUSMALLINT txn = 0;
    ASSERT_EQ(SQLGetInfo(dbc(), SQL_TXN_CAPABLE, &txn, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(txn, SQL_TC_DML);

    Statement st(dbc());
    ASSERT_EQ(SQLGetTypeInfo(st, SQL_ALL_TYPES), SQL_SUCCESS);
    std::vector<std::pair<std::string, std::string>> types;
    for (const auto& row : st.rows())
        types.emplace_back(*row.at(0), *row.at(1));
    // The comparison includes the order, which ODBC fixes by ascending data type code: -4, 4, 8,
    // 12, 93. The first two columns of each row are the type's name and that code.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"BLOB", "-4"}, {"INTEGER", "4"}, {"NUMBER", "8"}, {"VARCHAR2", "12"}, {"DATE", "93"}};
    EXPECT_EQ(types, expected);
    Statement one(dbc());
    // Asking for a single type must filter the catalogue, here to the one row whose code is 93.
    ASSERT_EQ(SQLGetTypeInfoW(one, SQL_TYPE_TIMESTAMP), SQL_SUCCESS);
    const auto rows = one.rows(true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0), "DATE");
}

} // namespace
