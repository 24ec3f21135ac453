#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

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
    EXPECT_FALSE(parseArguments({"--open-r210", "sometimes"}, {}).error.isEmpty());
}

TEST(SessionRows, ConnectionParametersCompanyAndLanguageInOrder)
{
    const QList<SessionRow> rows = sessionRows("demo.orbex", "DEMO", 1, 3);
    QStringList lines;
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
        EXPECT_EQ(holdsPassword(c.connection), c.refused) << c.connection.toStdString();
    }
}

TEST(HostOptions, ThePasswordJoinsTheConnectionStringBraced)
{
    EXPECT_EQ(withPassword("DSN=orbex;UID=scott", "tiger"), "DSN=orbex;UID=scott;PWD=tiger");
    EXPECT_EQ(withPassword("DSN=orbex;UID=scott;", "tiger"), "DSN=orbex;UID=scott;PWD=tiger");
    // A password cannot add attributes of its own.
    EXPECT_EQ(withPassword("DSN=orbex", "a;DSN=other"), "DSN=orbex;PWD={a;DSN=other}");
    EXPECT_EQ(withPassword("DSN=orbex", "x}y"), "DSN=orbex;PWD={x}}y}");
    EXPECT_EQ(withPassword("DSN=orbex", " x"), "DSN=orbex;PWD={ x}");
    EXPECT_EQ(withPassword("DSN=orbex", ""), "DSN=orbex");
}

#ifndef _WIN32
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
            ini.close();
            ASSERT_TRUE(ini.setPermissions(c.permissions));
        }
        QSettings settings(file, QSettings::IniFormat);
        const ParseResult r = readSettings(settings);
        EXPECT_EQ(r.error.contains("pode ser lido por outros usuários"), c.refused)
            << r.error.toStdString();
        if (c.refused) {
            EXPECT_TRUE(r.error.contains(file));
            EXPECT_TRUE(r.options.odbcConnection.isEmpty());
        } else {
            EXPECT_TRUE(r.options.odbcConnection.startsWith("DSN=orbex;"));
        }
    }
}
#endif
