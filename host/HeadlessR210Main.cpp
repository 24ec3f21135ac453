// `orbex-host r210 ...`: logs in as the host does, hands the session to the module with
// DBSync and lets the module's R210 window, created hidden, write the report to a file.

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include <QApplication>

#include "host/HeadlessR210.h"
#include "host/HostLogin.h"
#include "host/HostSession.h"
#include "host/ModuleLoader.h"
#include "host/RuntimeFolder.h"

namespace orbex::host {

namespace {

int failure(const QString& message)
{
    std::fprintf(stderr, "orbex-host r210: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int headlessR210Main(int argc, char** argv)
{
    // No display is needed: the window is never shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A scheduled run (cron) has no runtime folder of its session.
    const RuntimeFolder runtimeFolder;
    QApplication app(argc, argv);
    const HeadlessR210Parse parsed = parseHeadlessR210(QApplication::arguments().mid(2));
    if (parsed.options.help) {
        std::fputs(headlessR210Usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!parsed.error.isEmpty())
        return failure(parsed.error + QLatin1Char('\n') + headlessR210Usage());
    const HeadlessR210Options& o = parsed.options;

    // The login of orbex-host itself; nobody is there to type a password.
    std::unique_ptr<HostSession> session;
    try {
        session = logIn(o, LoginSecrets::fromEnvironment(), PasswordPrompt());
    } catch (const LoginError& e) {
        return failure(QString::fromUtf8(e.what()));
    }

    ModuleLoader module;
    const QString modulePath = o.modulePath.isEmpty()
                                   ? ModuleLoader::defaultPath(QApplication::applicationDirPath())
                                   : o.modulePath;
    if (!module.load(modulePath))
        return failure(
            QStringLiteral("Não foi possível carregar o módulo: %1").arg(module.errorString()));
    QString message;
    try {
        session->writeSessionRows(
            sessionRows(session->serverName(), session->userName(), o.company, 1));
        module.dbSync(session->handle());
        message = module.runR210(headlessR210Request(o));
    } catch (const std::exception& e) {
        message = QStringLiteral("DBSync falhou: %1").arg(QString::fromUtf8(e.what()));
    }
    module.exitAndUnload();
    if (!message.isEmpty())
        return failure(message);
    return 0;
}

} // namespace orbex::host
