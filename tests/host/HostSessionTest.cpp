// The host's own handover path, in process: log in, prepare the session as the ERP does,
// write the rows, load the module and call DBSync, twice.

#include <gtest/gtest.h>

#include "host/HostSession.h"
#include "host/ModuleLoader.h"
#include "server/Database.h"
#include "server/Session.h"
#include "tests/support/TempDir.h"

using namespace orbex::host;

namespace {
// Picks the "param=" lines out of the module's state text, in their order and without the prefix:
// "param=LANGUAGE=3" gives "LANGUAGE=3", as mid(6) drops the six characters of "param=".
QStringList params(const QString& state)
{
    QStringList lines;
    for (const QString& line : state.split('\n'))
        if (line.startsWith("param="))
            lines << line.mid(6);
    return lines;
}
} // namespace

// The rows are written before dbSync, which is what makes the module take them up; a new language
// therefore needs both steps again, as the second half does.
TEST(HostSession, LoginRowsAndHandoverAsTheErpDoes)
{
    orbex::test::TempDir dir;
    const QString file = dir.path("plant.orbex");
    orbex::server::createDatabase(file.toStdString(), std::nullopt);

    auto session = HostSession::openEmbedded(file, "ana");
    session->prepareSession(2, std::nullopt);
    // The handle is the server session itself, so the effect of prepareSession(2) can be read on
    // the server's side.
    auto* server = static_cast<orbex::server::Session*>(session->handle());
    EXPECT_EQ(server->currentCompany(), 2.0);
    EXPECT_TRUE(server->nlsParametersSet());

    ModuleLoader module;
    ASSERT_TRUE(module.load(ORBEX_MODULE_FILE)) << module.errorString().toStdString();
    session->writeSessionRows(sessionRows(session->serverName(), session->userName(), 2, 3));
    module.dbSync(session->handle());
    EXPECT_EQ(params(module.state()), (QStringList{"SERVER NAME=" + file, "USER NAME=ana",
                                                   "DEFAULT COMPANY=2", "LANGUAGE=3"}));
    // The line breaks on both sides make this match a whole line.
    EXPECT_TRUE(module.state().contains("\nlanguage=3\n"));

    // Handing the session over again with another language.
    session->writeSessionRows(sessionRows(session->serverName(), session->userName(), 2, 2));
    module.dbSync(session->handle());
    EXPECT_TRUE(module.state().contains("\nlanguage=2\n"));
    EXPECT_EQ(params(module.state()).last(), "LANGUAGE=2");
    module.exitAndUnload();
}

// The double quote would end a quoted password early in a statement, so prepareSession has to
// throw. FAIL returns from the test when it does not.
TEST(HostSession, ARolePasswordWithAQuoteIsRefusedBeforeReachingTheServer)
{
    orbex::test::TempDir dir;
    const QString file = dir.path("plant.orbex");
    orbex::server::createDatabase(file.toStdString(), std::nullopt);
    auto session = HostSession::openEmbedded(file, "ana");
    try {
        session->prepareSession(1, QString("x\" identified by \"y"));
        FAIL() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "A senha do papel ORBEX_USER contém um caractere inválido.");
    }
}
