#include <gtest/gtest.h>

#include "host/HostOptions.h"
#include "host/HostSession.h"

using namespace orbex::host;

TEST(HostOptions, CommandLineOverSettings)
{
    HostOptions defaults;
    defaults.database = "settings.orbex";
    defaults.language = 2;

    struct Case { QStringList args; QString database, odbc, user; int language; QString error; };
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
