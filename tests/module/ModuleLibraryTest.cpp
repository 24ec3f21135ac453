// The module loaded as the host loads it (dlopen), driven through its exports; the test
// writes the session rows through the host's session handed to DBSync (see ModuleFixture).

#include <cstddef>
#include <stdexcept>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include "tests/module/ModuleFixture.h"

using namespace orbex::test;
using namespace orbex::test::odbc;

// The SQLite ODBC driver keeps a few blocks of every connection until the process ends; they
// are the driver's. (Read by sanitizer builds only.)
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by name and ignores leaks whose stack has a frame
    // matching the pattern.
    return "leak:libsqlite3odbc\n";
}

namespace {

// The order counts: the joined list is compared with the module's "created" and "destroyed"
// reports, so moving a name here changes what both tests demand.
const QStringList kSharedObjects = {
    "F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report",
    "F_Erro",           "DataModule_Library"};

const QString kClockWarning = QStringLiteral(
    "Data/hora do servidor é muito diferente do computador local.");

// Gives the class name expected in the state report, the reference name with a T in front:
// "F_Erro" splits at the first underscore into "F" and "Erro" and becomes "TF_Erro".
QString className(const QString& reference)
{
    return reference == u"DataModule_Library" ? QStringLiteral("TDataModule_Library")
                                              : QStringLiteral("T") + reference.section('_', 0, 0)
                                                    + '_' + reference.section('_', 1);
}

// Compared as the start of the exception text, so the module may add detail after it.
const QString kNotASession = QStringLiteral(
    "A conexão recebida não é uma sessão aberta do servidor Orbex embutido nem uma conexão "
    "ODBC aberta.");

// The driver manager reads where its configuration is once, at its first use in the process
// (already a DBSync with a handle it does not know asks it): set it up before any test runs,
// with the driver of the embedded server (the fixture's ODBC path) and SQLite's.
const bool odbcConfigured =
    (processDsn("[SQLite3 Orbex]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                "DontDLClose=1\n"),
     true);

// A host's ODBC login: the SQLite ODBC driver on a scratch file.
class OdbcLogin
{
public:
    OdbcLogin()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        // The ODBC version has to be set on the environment before a connection handle is
        // allocated from it; the driver manager refuses the allocation otherwise.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        // The driver name must match the section registered in odbcConfigured. Naming the driver
        // directly avoids the need for a configured data source.
        QByteArray connect = "DRIVER={SQLite3 Orbex};Database=" + m_dir.filePath("host.db").toUtf8()
                             + ";";
        if (!SQL_SUCCEEDED(SQLDriverConnect(m_dbc, nullptr,
                                            reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS,
                                            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            throw std::runtime_error("the test cannot log in through ODBC");
    }
    ~OdbcLogin()
    {
        // ODBC requires this order: disconnect, free the connection, then free its environment.
        // The scratch folder is a member and is removed after this body, when the database file is
        // no longer in use.
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    void* handle() const { return m_dbc; }
    void exec(const char* sql)
    {
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        // The result is kept so that the statement handle can be freed before a possible throw.
        // SQL_NO_DATA passes as success, since ODBC 3 returns it for an update or delete that
        // touches no row.
        const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            throw std::runtime_error(std::string("ODBC statement failed: ") + sql);
    }

private:
    QTemporaryDir m_dir;
    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
};

} // namespace

TEST(ModuleLifecycle, LoadCreatesTheSharedObjectsInOrder)
{
    ModuleFixture f;
    // No DBSync has run yet, so the values below are the module's state straight after loading: no
    // handle, no error handler and the default language 1.
    const ModuleState s = f.state();
    EXPECT_EQ(s.value("loaded"), "1");
    EXPECT_EQ(s.value("qtApplicationOwned"), "0"); // the test's QApplication is used
    EXPECT_EQ(s.value("created"), kSharedObjects.join(','));
    for (const QString& name : kSharedObjects)
        EXPECT_EQ(s.value(name), className(name)) << name.toStdString();
    EXPECT_EQ(s.value("shortDateFormat"), "dd/mm/yyyy");
    EXPECT_EQ(s.value("handle"), "0");
    EXPECT_EQ(s.value("errorHandler"), "0");
    EXPECT_EQ(s.value("applicationWindow"), "0");
    EXPECT_EQ(s.value("language"), "1");
    EXPECT_EQ(s.value("languageName"), "Portuguese");
    EXPECT_TRUE(s.params.contains("NET PROTOCOL=TNS")); // the built-in list until DBSync
    EXPECT_EQ(s.value("localizer"), "0"); // no widget catalogue beside the test program
}

TEST(ModuleLifecycle, LibExitFreesInCreationOrderAndASecondLibExitFreesNothing)
{
    ModuleFixture f;
    f.module().libExit();
    ModuleState s = f.state();
    // Compared with the same list as "created", so the objects are freed first to last and not in
    // reverse.
    EXPECT_EQ(s.value("destroyed"), kSharedObjects.join(','));
    for (const QString& name : kSharedObjects)
        EXPECT_EQ(s.value(name), "") << name.toStdString();
    EXPECT_EQ(s.value("language"), "0"); // the dispatcher went with the data module

    f.module().libExit();
    s = f.state();
    // The report still holds each name once; a second round of freeing would have lengthened it.
    EXPECT_EQ(s.value("destroyed"), kSharedObjects.join(','));

    // Nothing is left to hand the session to: the host gets a failure, not a crash.
    EXPECT_THROW(f.module().dbSync(&f.session()), std::exception);
    EXPECT_THROW(f.module().openR210(false), std::exception);
    EXPECT_EQ(f.state().value("r210Windows"), "");
}

// The handover, the windows and the error window on both paths of the host's session.
class OnEachPath : public ::testing::TestWithParam<Path>
{ };

// Each pair of rows checks three things at once: the "*BDE*" prefix is cut off, name and value are
// joined with '=', and the position decides the order.
TEST_P(OnEachPath, RowsBecomeTheParameterListInNValueOrder)
{
    ModuleFixture f(0, GetParam());
    // Inserted first but with position 2, so a list in insertion order would put SERVER NAME ahead
    // of LANGUAGE and fail.
    f.insertRow("*BDE*SERVER NAME", "orbex_prod", 2);
    f.insertRow("*BDE*LANGUAGE", "3", 1);
    f.module().dbSync(f.handle());

    const ModuleState s = f.state();
    EXPECT_EQ(s.params, (QStringList{"LANGUAGE=3", "SERVER NAME=orbex_prod"}));
    EXPECT_EQ(s.value("handle"), "1");
    EXPECT_EQ(s.value("adopted"), "1");
    EXPECT_EQ(s.value("errorHandler"), "1");
    EXPECT_EQ(s.value("applicationWindow"), "1");
    // The parameter LANGUAGE=3 selects this language; before the handover the report says 1,
    // Portuguese.
    EXPECT_EQ(s.value("language"), "3");
    EXPECT_EQ(s.value("languageName"), "English");
    // The catalogue the dispatcher installed translates the report windows' texts.
    EXPECT_EQ(QCoreApplication::translate("TF_Print_Form5", "&Visualiza"), "&View");
}

// One handover: the rows put into the session table as name, value and position, then the
// parameter list and language number they must lead to.
struct RowCase
{
    // Becomes part of the generated test name, so it may hold only characters GoogleTest accepts
    // there, which rules out spaces and dashes.
    const char* name;
    std::vector<std::tuple<QString, std::optional<QString>, double>> rows;
    QStringList params;
    int language;
};

// Each case on both paths of the host's session.
class SessionRows : public ::testing::TestWithParam<std::tuple<RowCase, Path>>
{ };

TEST_P(SessionRows, GiveTheseParametersAndLanguage)
{
    const RowCase& c = std::get<0>(GetParam());
    ModuleFixture f(0, std::get<1>(GetParam()));
    for (const auto& [name, value, position] : c.rows)
        f.insertRow(name, value, position);
    f.module().dbSync(f.handle());
    const ModuleState s = f.state();
    EXPECT_EQ(s.params, c.params);
    EXPECT_EQ(s.value("language").toInt(), c.language);
}

// Nine cases on two paths make 18 tests. The prefix is removed wherever it occurs in a name that
// starts with it, so "*BDE*A*BDE*B" becomes "AB", and a null value gives "PASSWORD=". A language
// that is no whole number, such as "ingles" or "2.5", stays in the list but selects 1. With
// LANGUAGE given twice, both entries remain and the first by position, 3, wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionRows,
    ::testing::Combine(
        ::testing::Values(
            RowCase{"PrefixInsideTheName", {{"*BDE*A*BDE*B", "x", 1}}, {"AB=x"}, 1},
            RowCase{"NullValueIsEmptyText", {{"*BDE*PASSWORD", std::nullopt, 1}}, {"PASSWORD="}, 1},
            RowCase{"Spanish", {{"*BDE*LANGUAGE", "2", 1}}, {"LANGUAGE=2"}, 2},
            RowCase{"LanguageNotANumber", {{"*BDE*LANGUAGE", "ingles", 1}}, {"LANGUAGE=ingles"}, 1},
            RowCase{"LanguageWithDecimals", {{"*BDE*LANGUAGE", "2.5", 1}}, {"LANGUAGE=2.5"}, 1},
            RowCase{"NoLanguageRow", {{"*BDE*USER NAME", "ana", 1}}, {"USER NAME=ana"}, 1},
            RowCase{"DuplicateNamesKept",
                    {{"*BDE*LANGUAGE", "3", 1}, {"*BDE*LANGUAGE", "2", 2}},
                    {"LANGUAGE=3", "LANGUAGE=2"},
                    3},
            RowCase{"PrefixIsCaseSensitive", {{"*bde*X", "1", 1}, {"*BDE*Y", "2", 2}}, {"Y=2"}, 1},
            RowCase{"NoRows", {}, {}, 1}),
        ::testing::Values(Path::Embedded, Path::Odbc)),
    [](const auto& info) {
    // The path name is appended because both paths share the case names, and GoogleTest requires
    // unique names within a suite.
    return std::string(std::get<0>(info.param).name) + pathName(std::get<1>(info.param));
    });

TEST_P(OnEachPath, ReadRowsAreDeletedAndOtherRowsUntouched)
{
    ModuleFixture f(0, GetParam());
    f.insertRow("*BDE*LANGUAGE", "2", 1);
    f.insertRow("*BDE*SERVER NAME", "x", 2);
    f.insertRow("OUTRO", "a", 3);
    // Holds the prefix, but not at the start of the name, so it must be left alone like OUTRO.
    f.insertRow("X*BDE*", "b", 4);
    f.module().dbSync(f.handle());
    // sessionRowNames() sorts by name, so the expected list is alphabetical and does not depend on
    // insertion order.
    EXPECT_EQ(f.sessionRowNames(), (QStringList{"OUTRO", "X*BDE*"}));
}

TEST_P(OnEachPath, ASecondDBSyncWithoutRowsEmptiesTheListAndResetsTheLanguage)
{
    ModuleFixture f(0, GetParam());
    f.insertRow("*BDE*LANGUAGE", "3", 1);
    f.module().dbSync(f.handle());
    // Stops the test here if the first handover did not select 3; without that the return to 1
    // below would prove nothing.
    ASSERT_EQ(f.state().value("language"), "3");
    // The first call deleted the rows it read, so this one finds none although the test removed
    // nothing itself.
    f.module().dbSync(f.handle());
    const ModuleState s = f.state();
    EXPECT_TRUE(s.params.isEmpty());
    EXPECT_EQ(s.value("language"), "1");
    EXPECT_EQ(s.value("languageName"), "Portuguese");
    EXPECT_EQ(s.value("handle"), "1");
}

TEST(SessionHandover, QueriesAfterDBSyncSendNoRoleNlsOrCompanyStatement)
{
    ModuleFixture f;
    // A default company arrives as a plain parameter; the last check shows that it does not become
    // the session's current company.
    f.insertRow("*BDE*DEFAULT COMPANY", "7", 1);
    f.module().dbSync(&f.session());
    f.module().openR210(false); // reads the server clock through the adopted handle
    // These flags live in the server session, so they show what the module did to the very session
    // it adopted.
    EXPECT_FALSE(f.session().roleEnabled());
    EXPECT_FALSE(f.session().nlsParametersSet());
    EXPECT_FALSE(f.session().currentCompany().has_value());
}

TEST(SessionHandover, ANullHandleFailsAndLeavesTheConnectionWithoutHandle)
{
    ModuleFixture f;
    f.insertRow("*BDE*LANGUAGE", "3", 1);
    // The error handler is in place before the handle is checked, but the rows are read after it.
    // That is why the handler reports 1 below while the language keeps its default and the row
    // survives.
    EXPECT_THROW(f.module().dbSync(nullptr), std::exception);
    const ModuleState s = f.state();
    EXPECT_EQ(s.value("handle"), "0");
    EXPECT_EQ(s.value("errorHandler"), "1"); // installed before the handle is taken
    EXPECT_EQ(s.value("language"), "1");
    EXPECT_EQ(f.sessionRowNames(), QStringList{"*BDE*LANGUAGE"}); // nothing read
}

TEST(SessionHandover, WhatIsNoOpenSessionFailsDBSyncWithAClearMessage)
{
    ModuleFixture f;
    f.insertRow("*BDE*LANGUAGE", "3", 1);
    // Gives the module a valid address with readable memory behind it, so the refusal has to come
    // from recognising sessions and not from a null check.
    std::vector<std::byte> zeros(4096); // read as a session, it would end the host
    std::unique_ptr<orbex::server::Session> ended = f.openSession(0);
    // Keeps the address of a session that is destroyed on the next line. The test passes it on as
    // a bare value and does not read through it.
    void* closed = ended.get();
    ended.reset();
    for (void* handle : {static_cast<void*>(zeros.data()), closed}) {
        try {
            f.module().dbSync(handle);
            ADD_FAILURE() << "DBSync accepted what is no session";
        } catch (const std::exception& e) {
            // The text has accented letters, so it is decoded as UTF-8 before the comparison.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(kNotASession)) << e.what();
        }
        const ModuleState s = f.state();
        EXPECT_EQ(s.value("handle"), "0");
        EXPECT_EQ(s.value("language"), "1");
    }
    EXPECT_EQ(f.sessionRowNames(), QStringList{"*BDE*LANGUAGE"}); // nothing read

    // The module still takes a real session afterwards.
    f.module().dbSync(&f.session());
    EXPECT_EQ(f.state().value("language"), "3");
}

TEST(SessionHandover, AnOdbcHandleGoesToOdbcUnderTheDefaultSettings)
{
    ModuleFixture f; // the driver setting is the default, embedded
    OdbcLogin host;
    // SQLite reads the part before the dot as a database name, so attaching one called orbex lets
    // the module's query for orbex.orbex_session find its table.
    host.exec("attach database ':memory:' as orbex");
    host.exec("create table orbex.orbex_session (name varchar(80), c_value varchar(80), "
              "n_value integer)");
    host.exec("insert into orbex.orbex_session values ('*BDE*LANGUAGE', '3', 1)");
    // The rows are read through the ODBC connection; SQLite, standing in for the server
    // here, knows no DELETE without FROM, so the handover stops at the deletion with the
    // server's own text, as on any server failure at that step.
    try {
        f.module().dbSync(host.handle());
        ADD_FAILURE() << "SQLite accepted the Oracle DELETE";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("syntax error")) << e.what();
    }
    const ModuleState s = f.state();
    // The handle stays adopted although DBSync threw, because it was taken before the rows were
    // read and deleted. A handle that is refused leaves 0 here instead.
    EXPECT_EQ(s.value("handle"), "1");
    EXPECT_EQ(s.value("adopted"), "1");
}

TEST(SessionHandover, AMissingTableFailsAndKeepsTheHandleListAndLanguage)
{
    ModuleFixture f;
    f.insertRow("*BDE*LANGUAGE", "2", 1);
    f.module().dbSync(&f.session());
    // The embedded server keeps orbex.orbex_session in this temporary table. Temporary tables
    // belong to one SQLite connection, so it has to be dropped through the session's own
    // connection.
    ASSERT_EQ(sqlite3_exec(f.session().connection(), "DROP TABLE temp.orbex__orbex_session",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_THROW(f.module().dbSync(&f.session()), std::exception);
    const ModuleState s = f.state();
    EXPECT_EQ(s.value("handle"), "1");
    // The second handover failed while reading, and the results of the first remain: the parameter
    // list and language are replaced only once the rows could be read.
    EXPECT_EQ(s.params, QStringList{"LANGUAGE=2"});
    EXPECT_EQ(s.value("language"), "2");
}

// One call of openR210: the server clock's shift in hours, whether the window is opened modally,
// and whether it should open or give way to the clock warning.
struct ClockCase
{
    const char* name;
    double shiftHours;
    bool modal;
    bool opens;
};

class ClockCheck : public ::testing::TestWithParam<ClockCase>
{ };

TEST_P(ClockCheck, OpensOrWarns)
{
    const ClockCase& c = GetParam();
    // Uses the embedded path, as the fixture can shift the clock only there.
    ModuleFixture f(c.shiftHours);
    f.module().dbSync(&f.session());
    // A modal openR210 returns only after its window is closed, so without answerModals the test
    // would hang here.
    const auto seen = answerModals([&] { f.module().openR210(c.modal); });
    const ModuleState s = f.state();
    // Three outcomes are told apart. A modal window that opens is seen once and freed, a modeless
    // one is not seen by answerModals and stays visible, and a refused one leaves just the warning
    // box.
    if (c.opens && c.modal) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, "R210 - Controle de Amostras Produção");
        EXPECT_EQ(s.value("r210Windows"), ""); // freed after it closed
    } else if (c.opens) {
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(s.value("r210Visible"), "1");
    } else {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, kClockWarning);
        EXPECT_EQ(s.value("r210Windows"), ""); // freed unshown
        EXPECT_EQ(s.value("F_RControleAmostra"), "");
    }
}

// The limit is inclusive and works in both directions: 3 hours still opens, while 3 + 1/60, about
// 3.017 hours, warns. The modeless cases open even 24 hours apart, so the warning belongs to the
// modal call.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockCheck,
    ::testing::Values(ClockCase{"Exactly3HoursAhead", 3, true, true},
                      ClockCase{"Exactly3HoursBehind", -3, true, true},
                      ClockCase{"ThreeHoursOneMinuteAhead", 3 + 1 / 60.0, true, false},
                      ClockCase{"ThreeHoursOneMinuteBehind", -3 - 1 / 60.0, true, false},
                      ClockCase{"ModelessADayApart", 24, false, true},
                      ClockCase{"ModelessADayBehind", -24, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(OnEachPath, TwoModelessR210CallsLeaveTwoWindowsAndTheReferenceOnTheSecond)
{
    ModuleFixture f(0, GetParam());
    f.module().dbSync(f.handle());
    f.module().openR210(false);
    f.module().openR210(false);
    const ModuleState s = f.state();
    // The report lists windows by number in the order they were opened. The second call neither
    // reuses nor closes the first window, but the shared reference moves on to number 2.
    EXPECT_EQ(s.value("r210Windows"), "1,2");
    EXPECT_EQ(s.value("r210Visible"), "1,2");
    EXPECT_EQ(s.value("F_RControleAmostra"), "2");
}

TEST(OpenR210, AFailingClockQueryEscapesToTheHostAndNoWindowShows)
{
    ModuleFixture f;
    f.module().dbSync(&f.session());
    // The server clock is queried through the table dual, so dropping it makes that query fail. It
    // is dropped after DBSync, so the handover itself succeeds and the failure falls in openR210.
    ASSERT_EQ(sqlite3_exec(f.session().connection(), "DROP TABLE dual", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_THROW(f.module().openR210(false), std::exception);
    const ModuleState s = f.state();
    EXPECT_EQ(s.value("r210Visible"), "");
    // The window list is empty too, so the failed call leaves no hidden window behind.
    EXPECT_EQ(s.value("r210Windows"), "");
}

TEST_P(OnEachPath, TheErrorWindowIsTheHiddenBorderlessWindowThatDBSyncInstalls)
{
    ModuleFixture f(0, GetParam());
    f.module().dbSync(f.handle());
    QWidget* erro = nullptr;
    // topLevelWidgets() includes hidden windows, which matters because this one is not shown; it
    // is recognised by its object name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"F_Erro")
            erro = w;
    ASSERT_NE(erro, nullptr);
    // Qt's meta-object gives the name with its namespace, unlike the module's state report, which
    // says "TF_Erro". EXPECT_STREQ compares the characters, where EXPECT_EQ would compare two
    // pointers.
    EXPECT_STREQ(erro->metaObject()->className(), "orbex::TF_Erro");
    EXPECT_TRUE(erro->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(erro->size(), QSize(479, 208));
    EXPECT_EQ(erro->windowTitle(), "Mensagem");
    EXPECT_FALSE(erro->isVisible());
    EXPECT_EQ(f.state().value("errorHandler"), "1");
}

// Runs each OnEachPath test above once per path. GoogleTest applies this to the whole suite, so a
// new TEST_P of that suite is covered without a change here.
INSTANTIATE_TEST_SUITE_P(Paths, OnEachPath, ::testing::Values(Path::Embedded, Path::Odbc),
                         [](const auto& info) { return pathName(info.param); });
