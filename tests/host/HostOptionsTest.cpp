/*
 * Checks how the host turns settings, command line and environment into a login, without starting
 * the program. Settings give the defaults that parseArguments() lays the command line over, and
 * parseHeadlessR210() is held to the same refusals for the report command. Passwords travel apart
 * from the options: they are refused on the command line, accepted from a settings file only if
 * other users cannot read it, and joined to the ODBC string at login. Parse errors come back as
 * text in the result, while logIn() throws.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include "host/HeadlessR210.h"
#include "host/HostLogin.h"
#include "host/HostOptions.h"
#include "host/HostSession.h"
#include "tests/support/TempDir.h"

using namespace orbex::host;

TEST(HostOptions, CommandLineOverSettings)
{
    HostOptions defaults;
    defaults.database = "settings.orbex";
    defaults.language = 2;

    struct Case
    {
        QStringList args;
        QString database, odbc, user;
        int language;
        QString error;
    };
    // A `--db` value with connection attributes goes to `odbc` and clears the database from the
    // settings, so the two are never both set in these rows. A plain file name replaces the
    // database and leaves `odbc` empty.
    const Case cases[] = {
        {{}, "settings.orbex", "", "", 2, ""},
        {{"--db", "plant.orbex", "--user", "ana"}, "plant.orbex", "", "ana", 2, ""},
        {{"--db", "DSN=orbex;UID=scott"}, "", "DSN=orbex;UID=scott", "", 2, ""},
        {{"--language", "3"}, "settings.orbex", "", "", 3, ""},
        {{"--language", "4"}, "settings.orbex", "", "", 2, "Idioma inválido: 4 (use 1, 2 ou 3)."},
        {{"--language", "x"}, "settings.orbex", "", "", 2, "Idioma inválido: x (use 1, 2 ou 3)."},
        {{"--user"}, "settings.orbex", "", "", 2, "A opção --user precisa de um valor."},
        {{"--bogus"}, "settings.orbex", "", "", 2, "Opção desconhecida: --bogus"},
    };
    for (const Case& c : cases) {
        const ParseResult r = parseArguments(c.args, defaults);
        const std::string label = c.args.join(' ').toStdString();
        EXPECT_EQ(r.error, c.error) << label;
        // After an error only the message counts. The option columns of those rows are not
        // compared.
        if (!c.error.isEmpty())
            continue;
        EXPECT_EQ(r.options.database, c.database) << label;
        EXPECT_EQ(r.options.odbcConnection, c.odbc) << label;
        EXPECT_EQ(r.options.user, c.user) << label;
        EXPECT_EQ(r.options.language, c.language) << label;
    }
}

TEST(HostOptions, R210AndScreenshotOptions)
{
    const ParseResult r = parseArguments({"--open-r210", "modeless", "--screenshot", "/tmp/x"}, {});
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(r.options.openR210, "modeless");
    EXPECT_EQ(r.options.screenshotDir, "/tmp/x");
    // A word outside the accepted ones is an error, not a silent default.
    EXPECT_FALSE(parseArguments({"--open-r210", "sometimes"}, {}).error.isEmpty());
}

TEST(SessionRows, ConnectionParametersCompanyAndLanguageInOrder)
{
    const QList<SessionRow> rows = sessionRows("demo.orbex", "DEMO", 1, 3);
    QStringList lines;
    // Flattens each row to name=value@position, so one comparison covers names, values, positions
    // and order. A missing value would show as <null>, distinct from an empty one.
    for (const SessionRow& row : rows)
        lines << QString("%1=%2@%3").arg(row.name, row.value.value_or("<null>")).arg(row.position);
    EXPECT_EQ(lines, (QStringList{"SERVER NAME=demo.orbex@1", "USER NAME=DEMO@2",
                                  "DEFAULT COMPANY=1@3", "LANGUAGE=3@4"}));
}

TEST(HostOptions, APasswordOnTheCommandLineIsRefused)
{
    struct Case
    {
        QString connection;
        bool refused;
    };
    // The attribute name counts whatever its case and the spaces around it. It must be a name,
    // though: `UID=PWD` has it as a value, and in `UID={a;PWD=b}` the semicolon is inside braces,
    // so PWD=b belongs to the user's value.
    const Case cases[] = {
        {"DSN=orbex;UID=scott;PWD=tiger", true},
        {"DSN=orbex;pwd={a;b}", true},
        {"DSN=orbex; Password = x", true},
        {"PWD=x", true},
        {"DSN=orbex;UID=PWD", false},
        {"DSN=orbex;UID={a;PWD=b}", false},
        {"DSN=orbex;UID=scott", false},
    };
    for (const Case& c : cases) {
        const ParseResult r = parseArguments({"--db", c.connection}, {});
        EXPECT_EQ(r.error.contains("ORBEX_PASSWORD"), c.refused) << c.connection.toStdString();
        // The parser and holdsPassword() must agree on every row, or a string could pass one check
        // and fail the other.
        EXPECT_EQ(holdsPassword(c.connection), c.refused) << c.connection.toStdString();
    }
}

TEST(HostOptions, ThePasswordJoinsTheConnectionStringBraced)
{
    // Braces are added only where the text needs them, and a semicolon already at the end is not
    // doubled.
    EXPECT_EQ(withPassword("DSN=orbex;UID=scott", "tiger"), "DSN=orbex;UID=scott;PWD=tiger");
    EXPECT_EQ(withPassword("DSN=orbex;UID=scott;", "tiger"), "DSN=orbex;UID=scott;PWD=tiger");
    // A password cannot add attributes of its own.
    EXPECT_EQ(withPassword("DSN=orbex", "a;DSN=other"), "DSN=orbex;PWD={a;DSN=other}");
    // Inside braces a closing brace is written twice, so `x}y` becomes `{x}}y}` and the value does
    // not end after the x.
    EXPECT_EQ(withPassword("DSN=orbex", "x}y"), "DSN=orbex;PWD={x}}y}");
    EXPECT_EQ(withPassword("DSN=orbex", " x"), "DSN=orbex;PWD={ x}");
    // An empty password adds no PWD attribute at all, not an empty one.
    EXPECT_EQ(withPassword("DSN=orbex", ""), "DSN=orbex");
}

#ifndef _WIN32
// A password in the file is refused when either the group or others may read it. The same
// permissions are fine without a password, and so is a password only the owner can read.
TEST(HostOptions, ASettingsFileWithAPasswordOthersMayReadIsRefused)
{
    orbex::test::TempDir dir;
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    struct Case
    {
        const char* name;
        QByteArray text;
        QFile::Permissions permissions;
        bool refused;
    };
    const Case cases[] = {
        {"password, others read", "database=\"DSN=orbex;PWD=tiger\"\n", owner | QFile::ReadOther,
         true},
        {"password, group reads", "database=\"DSN=orbex;PWD=tiger\"\n", owner | QFile::ReadGroup,
         true},
        {"password, owner only", "database=\"DSN=orbex;PWD=tiger\"\n", owner, false},
        {"no password, others read", "database=\"DSN=orbex;UID=scott\"\n", owner | QFile::ReadOther,
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own per case: QSettings keeps what it read of a path.
        const QString file = dir.path(QString("orbex-host-%1.ini").arg(++n));
        {
            QFile ini(file);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(c.text);
            // Closed before QSettings opens the path, so the buffered text is in the file by then.
            ini.close();
            ASSERT_TRUE(ini.setPermissions(c.permissions));
        }
        QSettings settings(file, QSettings::IniFormat);
        const ParseResult r = readSettings(settings);
        EXPECT_EQ(r.error.contains("pode ser lido por outros usuários"), c.refused)
            << r.error.toStdString();
        if (c.refused) {
            // The message names the file whose permissions need changing, and the connection
            // string is not handed on along with the error.
            EXPECT_TRUE(r.error.contains(file));
            EXPECT_TRUE(r.options.odbcConnection.isEmpty());
        } else {
            EXPECT_TRUE(r.options.odbcConnection.startsWith("DSN=orbex;"));
        }
    }
}
#endif

// Both commands read their command lines by the same rules.
TEST(HostOptions, BothCommandsShareTheRules)
{
    // Leaves out `--db` and `--pdf`, which are added per case below.
    const QStringList headless{"--user", "ana",        "--line", "1",
                               "--from", "01/03/2024", "--to",   "03/03/2024"};
    struct Case
    {
        const char* name;
        QStringList args; // added to both command lines
        QString error;    // the message both give (contained)
    };
    const Case cases[] = {
        {"password in --db", {"--db", "DSN=plant;UID=cq;PWD=x"}, "ORBEX_PASSWORD"},
        {"password braced", {"--db", "DSN=plant;password={a;b}"}, "ORBEX_PASSWORD"},
        {"repeated option", {"--user", "bia"}, "A opção --user foi dada mais de uma vez."},
        {"company nan", {"--company", "nan"}, "Empresa inválida: nan"},
        {"company inf", {"--company", "inf"}, "Empresa inválida: inf"},
        {"company -inf", {"--company", "-inf"}, "Empresa inválida: -inf"},
        {"company zero", {"--company", "0"}, "Empresa inválida: 0"},
        {"line break",
         {"--module", "lib\nx"},
         "O valor de --module contém um caractere de controle"},
        {"tab", {"--company", "1\t"}, "O valor de --company contém um caractere de controle"},
        {"unknown", {"--bogus"}, "Opção desconhecida: --bogus"},
    };
    // Each case goes through both parsers, with only the options around it differing. The messages
    // are matched by contained text, so each command may add words of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList interactive{"--user", "ana"};
        const ParseResult host = parseArguments(interactive + c.args, {});
        EXPECT_TRUE(host.error.contains(c.error)) << host.error.toStdString();
        // A case that brings its own `--db` must not get a second one, or the repeated option
        // could be reported instead of the password.
        const QStringList db = c.args.contains("--db") ? QStringList()
                                                       : QStringList{"--db", "p.db"};
        const HeadlessR210Parse r210 = parseHeadlessR210(headless + db + c.args
                                                         + QStringList{"--pdf", "x.pdf"});
        EXPECT_TRUE(r210.error.contains(c.error)) << r210.error.toStdString();
    }
}

TEST(HostOptions, RepeatedHeadlessOptionsAndControlCharactersAreRefused)
{
    const QStringList base{"--db",   "plant.db",   "--user", "ana",        "--line", "1",
                           "--from", "01/03/2024", "--to",   "03/03/2024", "--pdf",  "x.pdf"};
    EXPECT_EQ(parseHeadlessR210(base).error, "");
    EXPECT_EQ(parseHeadlessR210(base + QStringList{"--line", "3"}).error,
              "A opção --line foi dada mais de uma vez.");
    // A switch without a value falls under the same rule, although giving it twice would change
    // nothing.
    EXPECT_EQ(parseHeadlessR210(base + QStringList{"--pending-only", "--pending-only"}).error,
              "A opção --pending-only foi dada mais de uma vez.");
    EXPECT_TRUE(parseHeadlessR210(base + QStringList{"--product", "0\nline=3"})
                    .error.startsWith("O valor de --product contém um caractere de controle"));
    // U+0085 is a control character outside ASCII, so a test for codes below 32 alone would let it
    // through.
    EXPECT_TRUE(parseHeadlessR210(base + QStringList{"--product", QString(QChar(0x85))})
                    .error.startsWith("O valor de --product contém um caractere de controle"));
    // Accented and quoted codes are values like any other.
    const HeadlessR210Parse quoted = parseHeadlessR210(base
                                                       + QStringList{"--product", "Ação \"1\""});
    EXPECT_EQ(quoted.error, "");
    EXPECT_EQ(quoted.options.product, "Ação \"1\"");
    // An ODBC connection is a login like the embedded one.
    const HeadlessR210Parse odbc = parseHeadlessR210(QStringList{"--db", "DSN=plant;UID=cq"}
                                                     + base.mid(2));
    EXPECT_EQ(odbc.error, "");
    EXPECT_EQ(odbc.options.odbcConnection, "DSN=plant;UID=cq");
    EXPECT_TRUE(odbc.options.database.isEmpty());
}

TEST(HostLogin, PasswordsComeFromTheEnvironmentOrTheDialog)
{
    // Counts the calls of both prompts, which shows when the user would have been asked and when
    // not.
    int asked = 0;
    const PasswordPrompt dialog = [&](const QString&) -> std::optional<QString> {
        ++asked;
        return QString("typed");
    };
    const PasswordPrompt cancelled = [&](const QString&) -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    };
    const QString dsn = "DSN=plant;UID=cq";
    LoginSecrets fromEnvironment;
    // The semicolon makes braces necessary, so the expected string also shows that the password
    // passes through the same quoting as withPassword().
    fromEnvironment.password = "s;ecret";
    EXPECT_EQ(odbcConnectionString(dsn, fromEnvironment, dialog), "DSN=plant;UID=cq;PWD={s;ecret}");
    EXPECT_EQ(odbcConnectionString(dsn, fromEnvironment, PasswordPrompt()),
              "DSN=plant;UID=cq;PWD={s;ecret}");
    // A password from the environment wins, so the dialog has not been opened even where one was
    // available.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(odbcConnectionString(dsn, {}, dialog), "DSN=plant;UID=cq;PWD=typed");
    // Cancelling gives no connection string at all, which differs from the last case below, where
    // there is nobody to ask and the string comes back unchanged.
    EXPECT_EQ(odbcConnectionString(dsn, {}, cancelled), std::nullopt);
    EXPECT_EQ(asked, 2);
    // Without a dialog (a scheduled run) and without ORBEX_PASSWORD: no password at all.
    EXPECT_EQ(odbcConnectionString(dsn, {}, PasswordPrompt()), dsn);
}

TEST(HostLogin, ARolePasswordSetButEmptyIsRefusedBeforeLoggingIn)
{
    LoginSecrets secrets;
    // Assigning even a null QString counts as set. Only a variable that was never given leaves the
    // role password out.
    secrets.rolePassword = QString();
    LoginOptions login;
    // A source that does not exist: had the login tried to connect first, the error would be about
    // the source. The message about the variable therefore shows that the secrets are checked
    // earlier.
    login.odbcConnection = "DSN=no-such-source-anywhere";
    try {
        logIn(login, secrets, PasswordPrompt());
        FAIL() << "logged in";
    } catch (const LoginError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            "A variável ORBEX_ROLE_PASSWORD está definida, mas vazia"))
            << e.what();
    }
    secrets.rolePassword = "x";
    // An empty text means no problem was found, so one character is enough to pass this check.
    EXPECT_EQ(secretsProblem(secrets), "");
}

TEST(HostOptions, CompanyTextKeepsEveryDigit)
{
    EXPECT_EQ(companyText(1), "1");
    // Seven digits are more than the six QString::number() keeps for a double by default, which
    // would give 1.23457e+06.
    EXPECT_EQ(companyText(1234567), "1234567");
    EXPECT_EQ(companyText(2.5), "2.5");
    const QList<SessionRow> rows = sessionRows("x", "y", 1234567, 1);
    // Index 2 is the DEFAULT COMPANY row, so the session gets the same full text as companyText()
    // gives.
    EXPECT_EQ(rows.at(2).value, "1234567");
}
