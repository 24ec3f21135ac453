// The data module's connection set-up and the server query helpers, run against the embedded
// server.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "datamodule/CoreStatements.h"
#include "datamodule/U_Datamodule_Library.h"
#include "datamodule/U_Servidor.h"
#include "db/DatabaseError.h"
#include "db/EmbeddedDriver.h"
#include "db/Query.h"
#include "server/Database.h"
#include "server/OracleError.h"
#include "tests/db/RecordingSession.h"

using namespace orbex;
using orbex::test::OwningRecordingSession;
using orbex::test::RecordingSession;

namespace {

// Holds single quotes, a semicolon, comment dashes and a colon, which would upset the SET ROLE
// statement if the password were not taken literally inside its double quotes. It has no double
// quote, as the module refuses that character.
const char* const kRole = "Papel#2024 'x'; --y :z";

// BMP keeps colours exactly, so the logo test can compare a pixel for equality. That test expects
// this size and colour; change them together.
QByteArray bmpLogo()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Gives each test a new server file with three companies and a recorder for the SQL sent. The data
// module can work in two ways: it opens a session of its own, which the replaced opener wraps and
// leaves in ownSession, or adoptHost() lends it the host session through recorder.
class ModuleCore : public ::testing::Test
{
protected:
    std::unique_ptr<server::Session> openSession(const server::SessionOptions& options)
    {
        return server::Session::open(m_file, options);
    }

    // The rows are written through host and not through recorder, so they do not show up in the
    // recorded statements. Company 1 is complete, 2 has neither NOME_FANTASIA nor a logo, and 3
    // has logo bytes that are no picture.
    void SetUp() override
    {
        m_file = m_dir.filePath(QStringLiteral("orbex.db")).toStdString();
        server::createDatabase(m_file, std::string(kRole));
        host = openSession({"HOST"});
        recorder = std::make_unique<RecordingSession>(*host);
        host->execute("insert into ORBEX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA) "
                      "values (1, 'Frigorífico São João ltda', 'Matriz')");
        host->execute("insert into ORBEX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) "
                      "values (2, 'sem logotipo')");
        host->execute("insert into ORBEX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) "
                      "values (3, 'logotipo estragado')");
        setLogo(1, bmpLogo());
        setLogo(3, QByteArray("not a picture"));

        m_previousOpener = db::setEmbeddedSessionOpener(
            [this](const std::string& file, const server::SessionOptions& options) {
            auto own = std::make_unique<OwningRecordingSession>(openSession(options));
            // Drops anything recorded so far, so the list starts with the data module's own
            // statements.
            own->statements.clear();
            // A borrowed pointer, taken before ownership moves to the caller. It is valid only
            // while the data module keeps that session.
            ownSession = own.get();
            return std::unique_ptr<server::Session>(std::move(own));
        });
    }

    // The data module goes first, because it may still use the recorder or a session from the
    // replaced opener, whose lambda captures this fixture.
    void TearDown() override
    {
        dataModule.reset();
        db::setEmbeddedSessionOpener(m_previousOpener);
    }

    // Writes the blob through SQLite directly, where the table ORBEX_FIS.EMPRESA is named
    // orbex_fis__empresa. Binding lets the bytes hold zeros and quotes, and SQLITE_TRANSIENT makes
    // SQLite copy them, so a temporary array will do.
    void setLogo(int company, const QByteArray& bytes)
    {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(
                      host->connection(),
                      "update orbex_fis__empresa set logotipo = ? where codigo_empresa = ?", -1,
                      &stmt, nullptr),
                  SQLITE_OK);
        sqlite3_bind_blob(stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, company);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    }

    // A null argument leaves the role password unset. The driver keeps its default, embedded, for
    // which the server name is the path of the database file.
    ModuleSettings settings(const char* rolePassword = kRole)
    {
        ModuleSettings s;
        s.serverName = QString::fromStdString(m_file);
        s.userName = QStringLiteral("modulo");
        if (rolePassword)
            s.rolePassword = SecretText(QString::fromUtf8(rolePassword));
        return s;
    }

    // The data module with Database1 working in the host's (recorded) session.
    void adoptHost()
    {
        dataModule = std::make_unique<TDataModule_Library>(settings());
        dataModule->Database1->setHandle(static_cast<server::Session*>(recorder.get()));
        recorder->statements.clear();
    }

    // Members are destroyed in reverse order: the recorder before the host it refers to, and the
    // directory after the sessions on the file inside it.
    QTemporaryDir m_dir;
    std::string m_file;
    db::EmbeddedSessionOpener m_previousOpener;
    std::unique_ptr<server::Session> host;
    std::unique_ptr<RecordingSession> recorder;
    OwningRecordingSession* ownSession = nullptr;
    std::unique_ptr<TDataModule_Library> dataModule;
};

// The first query makes the module connect, and the set-up has to run in this order: role, NLS
// parameters, company, then the query itself. The company comes from the DEFAULT COMPANY line of
// the parameters.
TEST_F(ModuleCore, SelfOpenedConnectionEnablesRoleNlsAndTheDefaultCompany)
{
    struct Case
    {
        const char* line;
        double company;
    };
    // A missing, empty or non-numeric value falls back to company 1, and blanks around a number
    // are ignored, so " 2 " gives 2.
    const Case cases[] = {{"DEFAULT COMPANY=3", 3},
                          {nullptr, 1},
                          {"DEFAULT COMPANY=abc", 1},
                          {"DEFAULT COMPANY=", 1},
                          {"DEFAULT COMPANY= 2 ", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(no DEFAULT COMPANY)");
        // The new module is built before the assignment destroys the one from the last round, so
        // two exist for a moment.
        dataModule = std::make_unique<TDataModule_Library>(settings());
        QStringList params = dataModule->Database1->params();
        // Takes out the built-in line, so that the case's own line, or none at all, decides.
        params.removeAll(QStringLiteral("DEFAULT COMPANY=1"));
        if (c.line)
            params.append(QString::fromLatin1(c.line));
        dataModule->Database1->setParams(params);

        EXPECT_EQ(EmpresaAtual(), QVariant(int(c.company)));
        ASSERT_NE(ownSession, nullptr);
        EXPECT_TRUE(ownSession->roleEnabled());
        EXPECT_TRUE(ownSession->nlsParametersSet());
        ASSERT_EQ(ownSession->statements.size(), 4u);
        // rfind() with position 0 tests for a prefix, which leaves the password out of the
        // comparison.
        EXPECT_EQ(ownSession->statements[0].rfind("SET ROLE ORBEX_USER IDENTIFIED BY \"", 0), 0u);
        EXPECT_EQ(ownSession->statements[1], kSqlSetNlsParameters);
        EXPECT_EQ(ownSession->statements[2], kSqlSetEmpresa);
        EXPECT_EQ(ownSession->statements[3], kSqlEmpresaAtual);
        EXPECT_FALSE(dataModule->Database1->isAdopted());
        // Cleared so that the check in the next round proves that another session was opened.
        ownSession = nullptr;
    }
}

// An adopted session belongs to the host, which is expected to have set it up. The module sends
// the query alone and leaves role and NLS parameters as they were.
TEST_F(ModuleCore, AdoptedHandleRunsNoSetUpStatements)
{
    adoptHost();
    EXPECT_EQ(NomeEmpresa(2), QStringLiteral("SEM LOGOTIPO"));
    EXPECT_EQ(recorder->statements, std::vector<std::string>{kSqlNomeEmpresa});
    EXPECT_FALSE(host->roleEnabled());
    EXPECT_FALSE(host->nlsParametersSet());
    EXPECT_EQ(ownSession, nullptr) << "no session of its own was opened";
}

// The server rejects SET ROLE, so that stays the one statement sent. The error must reach the
// caller with the server's code at the front and the password in neither message() nor what(). The
// connection itself is not closed.
TEST_F(ModuleCore, WrongRolePasswordStopsTheSequenceWithTheServersErrorAndWithoutThePassword)
{
    const char* wrong = "Errada-77!";
    dataModule = std::make_unique<TDataModule_Library>(settings(wrong));
    try {
        EmpresaAtual();
        FAIL() << "a wrong role password must fail";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-01979"))) << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1String(wrong)));
        EXPECT_EQ(std::string(e.what()).find(wrong), std::string::npos);
    }
    ASSERT_NE(ownSession, nullptr);
    EXPECT_EQ(ownSession->statements.size(), 1u) << "NLS and company must not follow";
    EXPECT_FALSE(ownSession->roleEnabled());
    EXPECT_TRUE(dataModule->Database1->isConnected()) << "the connection stays open";
}

// A double quote would end the quoted name in SET ROLE, and a zero character could cut the
// statement short. The empty string stands for a password that was never set. In these cases the
// session is opened but gets no statement, and the message names the role, not the password.
TEST_F(ModuleCore, RolePasswordThatCouldEndTheQuotedNameIsRefusedBeforeAnythingIsSent)
{
    for (const QString& bad :
         {QStringLiteral("ab\"; DROP"), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"),
          QString()}) {
        ModuleSettings s = settings(nullptr);
        if (!bad.isEmpty())
            s.rolePassword = SecretText(bad);
        dataModule = std::make_unique<TDataModule_Library>(s);
        try {
            DataHoraServidor();
            FAIL() << "the password must be refused";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("ORBEX_USER"))) << e.what();
            if (!bad.isEmpty()) {
                EXPECT_FALSE(e.message().contains(bad));
            }
        }
        ASSERT_NE(ownSession, nullptr);
        EXPECT_TRUE(ownSession->statements.empty());
        ownSession = nullptr;
    }
}

// Checks the company twice: in the server session's own state and through the query that
// EmpresaAtual() sends.
TEST_F(ModuleCore, SetEmpresaMakesTheCompanyCurrent)
{
    adoptHost();
    dataModule->SetEmpresa(2);
    EXPECT_EQ(host->currentCompany(), std::optional<double>(2));
    EXPECT_EQ(EmpresaAtual(), QVariant(2));
}

// Codes of 0 and below mean all companies and are answered without a query. For other codes the
// name comes back with a to z in capitals and accented letters untouched, so "São" becomes "SãO".
TEST_F(ModuleCore, NomeEmpresaAsksNothingForAllCompaniesAndUpperCasesAsciiOnly)
{
    adoptHost();
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-5), QStringLiteral("<Todas>"));
    EXPECT_TRUE(recorder->statements.empty());
    EXPECT_EQ(NomeEmpresa(1), QStringLiteral("FRIGORíFICO SãO JOãO LTDA"));
    EXPECT_EQ(NomeEmpresa(99), QString()) << "an unknown code gives empty text, not <Todas>";
}

// The arguments are table, wanted column, key column, extra condition and key value. The key
// travels as the bound parameter :1 and is not part of the text.
TEST_F(ModuleCore, BuscaCampoSendsOneLineWithoutConditionAndTwoWithIt)
{
    adoptHost();
    EXPECT_EQ(BuscaCampo(QStringLiteral("ORBEX_FIS.EMPRESA"), QStringLiteral("NOME_FANTASIA"),
                         QStringLiteral("CODIGO_EMPRESA"), QString(), QVariant(1.0)),
              QVariant(QStringLiteral("Matriz")));
    ASSERT_EQ(recorder->statements.size(), 1u);
    EXPECT_EQ(recorder->statements[0],
              "SELECT NOME_FANTASIA FROM ORBEX_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1");

    // The extra condition is put in brackets, so an OR inside it cannot undo the key comparison.
    // Code 1 does not satisfy CODIGO_EMPRESA > 1, so no row is found.
    const QVariant none = BuscaCampo(
        QStringLiteral("ORBEX_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
        QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("CODIGO_EMPRESA > 1"), QVariant(1));
    ASSERT_EQ(recorder->statements.size(), 2u);
    EXPECT_EQ(recorder->statements[1],
              "SELECT RAZAO_SOCIAL FROM ORBEX_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1\n"
              "AND (CODIGO_EMPRESA > 1)");
    EXPECT_FALSE(none.isValid()) << "no row gives Null, not an empty text";
}

TEST_F(ModuleCore, BuscaCampoTellsANullColumnFromAMissingRowAndBindsTheKeyAsText)
{
    adoptHost();
    // Company 2 exists but has no NOME_FANTASIA. The result is an invalid QVariant, the same as
    // for a missing row.
    const QVariant nullColumn = BuscaCampo(
        QStringLiteral("ORBEX_FIS.EMPRESA"), QStringLiteral("NOME_FANTASIA"),
        QStringLiteral("CODIGO_EMPRESA"), QString(), QVariant(2));
    EXPECT_FALSE(nullColumn.isValid());
    // A key that looks like SQL stays a value.
    const QVariant injected = BuscaCampo(
        QStringLiteral("ORBEX_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA"),
        QStringLiteral("RAZAO_SOCIAL"), QString(), QVariant(QStringLiteral("x' or '1'='1")));
    EXPECT_FALSE(injected.isValid());
    EXPECT_EQ(BuscaCampo(QStringLiteral("ORBEX_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA"),
                         QStringLiteral("RAZAO_SOCIAL"), QString(),
                         QVariant(QStringLiteral("sem logotipo")))
                  .toInt(),
              2);
    // A null key finds nothing, since in SQL a comparison with NULL is never true.
    EXPECT_FALSE(BuscaCampo(QStringLiteral("ORBEX_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                            QStringLiteral("CODIGO_EMPRESA"), QString(), QVariant())
                     .isValid());
    // The text "3" still matches the numeric code 3.
    EXPECT_EQ(BuscaCampo(QStringLiteral("ORBEX_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                         QStringLiteral("CODIGO_EMPRESA"), QString(),
                         QVariant(QStringLiteral("3"))),
              QVariant(QStringLiteral("logotipo estragado")));
    // A failing query raises an error, so a wrong table name cannot pass for a missing row.
    EXPECT_THROW(BuscaCampo(QStringLiteral("ORBEX_FIS.NAO_EXISTE"), QStringLiteral("X"),
                            QStringLiteral("Y"), QString(), QVariant(1)),
                 db::DatabaseError);
}

TEST_F(ModuleCore, DataHoraServidorKeepsTheTimeOfDay)
{
    adoptHost();
    const DateTime server = DataHoraServidor();
    // DateTime counts in days, so 2.0 / 86400 is a tolerance of two seconds. The part after the
    // decimal point is the time of day, which would be 0 if the helper returned just the date.
    EXPECT_NEAR(server, host->sysdate(), 2.0 / 86400);
    const double fraction = server - std::floor(server);
    const double local = datetime::now();
    EXPECT_NEAR(fraction, local - std::floor(local), 5.0 / 86400) << "the time of day is kept";
}

// A company without a logo, one with unreadable bytes and a code that does not exist, 42, all give
// a null pointer instead of an exception, so callers have to test the result before using it.
TEST_F(ModuleCore, LogotipoEmpresaGivesThePictureOrNothingAndNeverRaises)
{
    adoptHost();
    struct Case
    {
        double company;
        bool picture;
    };
    for (const Case c : {Case{1, true}, Case{2, false}, Case{3, false}, Case{42, false}}) {
        dataModule->SetEmpresa(c.company);
        std::unique_ptr<QImage> logo;
        EXPECT_NO_THROW(logo = LogotipoEmpresa()) << c.company;
        ASSERT_EQ(logo != nullptr, c.picture) << c.company;
        if (logo) {
            EXPECT_EQ(logo->size(), QSize(4, 3));
            EXPECT_EQ(QColor(logo->pixel(1, 1)), QColor(10, 200, 30));
        }
    }
    // A failing query (no connection can be opened) gives nothing as well.
    dataModule->Database1->setHandle(nullptr);
    // With the adopted session gone and no parameters left, the module has nothing to connect to,
    // so the query must fail.
    dataModule->Database1->setParams({});
    EXPECT_EQ(LogotipoEmpresa(), nullptr);
}

// The positions matter as well as the texts, so inserting a line in the built-in list shifts the
// indexes checked here.
TEST(DataModule, BuiltInParameterListAndSettings)
{
    const QStringList builtIn = TDataModule_Library::builtInParams();
    ASSERT_EQ(builtIn.size(), 21);
    EXPECT_EQ(builtIn.first(), QStringLiteral("SERVER NAME="));
    EXPECT_EQ(builtIn.at(6), QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"));
    EXPECT_EQ(builtIn.at(18), QStringLiteral("USER NAME="));
    EXPECT_EQ(builtIn.at(19), QStringLiteral("PASSWORD="));
    EXPECT_EQ(builtIn.last(), QStringLiteral("DEFAULT COMPANY=1"));

    {
        // The braces are needed: with parentheses this would declare a function. The inner block
        // destroys this module before the configured one is built.
        TDataModule_Library unconfigured{ModuleSettings()};
        EXPECT_EQ(unconfigured.Database1->params(), builtIn);
        EXPECT_EQ(unconfigured.Database1->aliasName(), QStringLiteral("Data_Base"));
        EXPECT_EQ(unconfigured.Database1->driverName(), QStringLiteral("embedded"));
        EXPECT_FALSE(unconfigured.Database1->isConnected());
    }

    ModuleSettings s;
    s.driver = QStringLiteral("odbc");
    s.serverName = QStringLiteral("ORBEXPRD");
    s.userName = QStringLiteral("usuario");
    s.password = SecretText(QStringLiteral("segredo"));
    TDataModule_Library configured(s);
    EXPECT_EQ(configured.Database1->driverName(), QStringLiteral("odbc"));
    EXPECT_EQ(configured.Database1->paramValue(QStringLiteral("SERVER NAME")),
              QStringLiteral("ORBEXPRD"));
    EXPECT_EQ(configured.Database1->paramValue(QStringLiteral("USER NAME")),
              QStringLiteral("usuario"));
    EXPECT_EQ(configured.Database1->paramValue(QStringLiteral("PASSWORD")),
              QStringLiteral("segredo"));
    // Settings fill in existing lines and add none, so the count stays at 21.
    EXPECT_EQ(configured.Database1->params().size(), 21);
}

// Each setting is looked up on its own: a variable that is set replaces the file's value, and the
// user name, which has none here, still comes from the file.
TEST(ModuleSettings, EnvironmentOverridesTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orbex-r210.ini"));
    {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[database]\ndriver=odbc\nserver_name=ARQUIVO\nuser_name=do_arquivo\npassword=p1\n"
            "[role]\npassword=r1\n");
        // Without this, load() could refuse the file because it holds passwords, and the values
        // below would be empty.
        ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner); // it holds passwords
    }
    // An environment built this way is empty, so variables of the machine running the test have no
    // influence.
    QProcessEnvironment none;
    const ModuleSettings fromFile = ModuleSettings::load(file, none);
    EXPECT_EQ(fromFile.driver, QStringLiteral("odbc"));
    EXPECT_EQ(fromFile.serverName, QStringLiteral("ARQUIVO"));
    EXPECT_EQ(fromFile.userName, QStringLiteral("do_arquivo"));
    EXPECT_EQ(fromFile.password.reveal(), QStringLiteral("p1"));
    EXPECT_EQ(fromFile.rolePassword.reveal(), QStringLiteral("r1"));

    QProcessEnvironment env;
    env.insert(QStringLiteral("ORBEX_DB_DRIVER"), QStringLiteral("embedded"));
    env.insert(QStringLiteral("ORBEX_SERVER_NAME"), QStringLiteral("/dados/orbex.db"));
    env.insert(QStringLiteral("ORBEX_ROLE_PASSWORD"), QStringLiteral("r2"));
    const ModuleSettings overridden = ModuleSettings::load(file, env);
    EXPECT_EQ(overridden.driver, QStringLiteral("embedded"));
    EXPECT_EQ(overridden.serverName, QStringLiteral("/dados/orbex.db"));
    EXPECT_EQ(overridden.userName, QStringLiteral("do_arquivo"));
    EXPECT_EQ(overridden.rolePassword.reveal(), QStringLiteral("r2"));

    // A file that does not exist is no error; the defaults apply, with embedded as the driver.
    const ModuleSettings nothing = ModuleSettings::load(dir.filePath(QStringLiteral("absent.ini")),
                                                        none);
    EXPECT_EQ(nothing.driver, QStringLiteral("embedded"));
    EXPECT_TRUE(nothing.serverName.isEmpty());
    EXPECT_FALSE(nothing.rolePassword.isSet());

    QProcessEnvironment pointed;
    pointed.insert(QStringLiteral("ORBEX_SETTINGS_FILE"), file);
    EXPECT_EQ(ModuleSettings::defaultFile(pointed), file);
    // Just the end of the path is compared, as the directory before it depends on the platform and
    // user.
    EXPECT_TRUE(ModuleSettings::defaultFile(none).endsWith(QLatin1String("Orbex/orbex-r210.ini")));
}

#ifndef _WIN32
// Relies on POSIX permission bits, hence the platform condition. A file is refused when it holds a
// password and its group or others may read it; either fact alone does not matter.
TEST(ModuleSettings, AFileHoldingAPasswordThatOthersMayReadIsRefused)
{
    QTemporaryDir dir;
    // A file of its own per case: QSettings keeps what it read of a path.
    int files = 0;
    QString file;
    auto write = [&](const QByteArray& text, QFile::Permissions permissions) {
        file = dir.filePath(QStringLiteral("orbex-r210-%1.ini").arg(++files));
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
        ini.close();
        // Permissions are set once the text is written and the file closed. A failing ASSERT
        // leaves this lambda, not the test.
        ASSERT_TRUE(ini.setPermissions(permissions));
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    const QByteArray withPassword =
        "[database]\nserver_name=/dados/orbex.db\nuser_name=ana\npassword=p1\n"
        "[role]\npassword=r1\n";
    const QProcessEnvironment none;
    struct Case
    {
        const char* name;
        QByteArray text;
        QFile::Permissions permissions;
        bool refused;
    };
    const Case cases[] = {
        {"others read", withPassword, owner | QFile::ReadOther, true},
        {"group reads", withPassword, owner | QFile::ReadGroup, true},
        {"owner only", withPassword, owner, false},
        {"no password, others read", "[database]\nserver_name=/dados/orbex.db\n",
         owner | QFile::ReadOther, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.text, c.permissions);
        const ModuleSettings s = ModuleSettings::load(file, none);
        // A refused file gives nothing at all, as a key that others could read gives no
        // login; the data module tells why when it needs a session of its own.
        EXPECT_EQ(s.serverName.isEmpty(), c.refused);
        // The expectation follows from the case's text: an accepted file sets a password exactly
        // when its text has one.
        EXPECT_EQ(s.password.isSet(), c.refused ? false : c.text.contains("password"));
        EXPECT_EQ(s.rolePassword.isSet(), c.refused ? false : c.text.contains("[role]"));
        // The query reaches this module through the alias Data_Base. Opening is meant to fail in
        // every case, as the path names no database; what differs is the message, which speaks of
        // the file's permissions and gives its path only after a refusal.
        TDataModule_Library dataModule(s);
        db::Query query;
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql({QStringLiteral("SELECT SYSDATE FROM DUAL")});
        try {
            query.open();
            ADD_FAILURE() << "there is no database to open";
        } catch (const db::DatabaseError& e) {
            EXPECT_EQ(e.message().contains(QStringLiteral("pode ser lido por outros usuários")),
                      c.refused)
                << e.message().toStdString();
            if (c.refused) {
                EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
            }
        }
        EXPECT_FALSE(dataModule.Database1->isConnected());
    }

    // The environment still gives what it gives.
    write(withPassword, owner | QFile::ReadOther);
    QProcessEnvironment env;
    env.insert(QStringLiteral("ORBEX_PASSWORD"), QStringLiteral("p2"));
    // Refusing the file drops its own values but not those of the environment, so p2 arrives
    // although the file says p1.
    EXPECT_EQ(ModuleSettings::load(file, env).password.reveal(), QStringLiteral("p2"));
}
#endif

} // namespace
