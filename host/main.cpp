// orbex-host: a small stand-in for the Orbex ERP. It logs in to an Orbex database (the
// embedded demo database unless told otherwise), leaves the session rows for the module,
// loads the module, hands it the session with DBSync and offers R210 from its menu. When
// the module's last window is closed it calls LibExit and unloads the module.

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include <QApplication>
#include <QByteArrayView>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include "host/HeadlessR210.h"
#include "host/HostLogin.h"
#include "host/HostOptions.h"
#include "host/HostSession.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "host/RuntimeFolder.h"

using namespace orbex::host;

namespace {

int fail(const QString& message, bool quiet)
{
    // Before the application object exists only the terminal can be told.
    quiet = quiet || !qApp;
    std::fprintf(stderr, "orbex-host: %s\n", message.toLocal8Bit().constData());
    if (!quiet)
        QMessageBox::critical(nullptr, QStringLiteral("Orbex"), message);
    return 1;
}

// The window as the screen shows it, or as it paints itself where the platform cannot
// read the screen back.
QImage screenshot(QWidget* window)
{
    QImage image;
    if (QScreen* screen = window->screen())
        image = screen->grabWindow(window->winId()).toImage();
    const bool flat = !image.isNull() && image.allGray()
                      && image.pixel(0, 0) == image.pixel(image.width() / 2, image.height() / 2);
    if (image.isNull() || flat)
        image = window->grab().toImage();
    return image;
}

QWidget* visibleR210Window()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().startsWith(QStringLiteral("R210")))
            return w;
    return nullptr;
}

// The password of an ODBC login when ORBEX_PASSWORD is not set: asked for in a dialog (never
// taken from the command line). Nothing when the user cancels.
std::optional<QString> askPassword(const QString& connection, bool quiet)
{
    if (quiet)
        return QString(); // screenshots run unattended: no dialog
    bool ok = false;
    const QString password = QInputDialog::getText(
        nullptr, QStringLiteral("Orbex"),
        QStringLiteral("Senha do banco de dados (%1):").arg(connection), QLineEdit::Password,
        QString(), &ok);
    if (!ok)
        return std::nullopt;
    return password;
}

} // namespace

int main(int argc, char** argv)
{
    // "orbex-host r210 ...": the report written to a file, without a screen.
    if (argc > 1 && QByteArrayView(argv[1]) == "r210")
        return headlessR210Main(argc, argv);

    // Options and their errors come first: they need no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orbex"),
                             QStringLiteral("orbex-host"));
    const ParseResult fromSettings = readSettings(settings);
    ParseResult parsed = parseArguments(arguments, fromSettings.options);
    if (parsed.options.help) {
        std::fputs(usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!parsed.error.isEmpty())
        return fail(parsed.error + QLatin1Char('\n') + usage(), true);
    if (!fromSettings.error.isEmpty())
        return fail(fromSettings.error, true);

    const RuntimeFolder runtimeFolder; // a host started without a desktop session
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orbex"));
    QApplication::setApplicationName(QStringLiteral("orbex-host"));
    const bool quiet = !parsed.options.screenshotDir.isEmpty();
    HostOptions& options = parsed.options;

    // The host's own login.
    std::unique_ptr<HostSession> session;
    try {
        session = logIn(options, LoginSecrets::fromEnvironment(),
                        [quiet](const QString& connection) {
            return askPassword(connection, quiet);
        });
    } catch (const LoginError& e) {
        return fail(QString::fromUtf8(e.what()), quiet);
    }

    // Load the module and hand it the session.
    ModuleLoader module;
    const QString modulePath = options.modulePath.isEmpty()
                                   ? ModuleLoader::defaultPath(QApplication::applicationDirPath())
                                   : options.modulePath;
    if (!module.load(modulePath))
        return fail(
            QStringLiteral("Não foi possível carregar o módulo: %1").arg(module.errorString()),
            quiet);

    auto handOver = [&] {
        session->writeSessionRows(sessionRows(session->serverName(), session->userName(),
                                              options.company, options.language));
        module.dbSync(session->handle());
    };
    try {
        handOver();
    } catch (const std::exception& e) {
        module.exitAndUnload();
        return fail(QStringLiteral("DBSync falhou: %1").arg(QString::fromUtf8(e.what())), quiet);
    }

    const QString where = options.odbcConnection.isEmpty()
                              ? QStringLiteral("Banco embutido: %1 - usuário %2")
                                    .arg(session->serverName(), session->userName())
                              : QStringLiteral("ODBC: %1 - usuário %2")
                                    .arg(session->serverName(), session->userName());
    int result = 0;
    {
        HostWindow window(module, handOver, where);
        window.show();

        if (!options.openR210.isEmpty()) {
            const bool modal = options.openR210 == u"modal";
            QTimer::singleShot(0, &window, [&window, modal] { window.openR210(modal); });
        }
        if (!options.screenshotDir.isEmpty()) {
            // The host alone first, then R210 opened from it, each once it has been painted.
            QTimer::singleShot(500, &window, [&] {
                QDir().mkpath(options.screenshotDir);
                const QDir dir(options.screenshotDir);
                bool ok = screenshot(&window).save(dir.filePath(QStringLiteral("host.png")));
                if (!visibleR210Window())
                    window.openR210(false);
                QTimer::singleShot(700, &window, [&, ok, dir]() mutable {
                    QWidget* r210 = visibleR210Window();
                    ok = r210 && screenshot(r210).save(dir.filePath(QStringLiteral("r210.png")))
                         && ok;
                    if (!ok)
                        std::fputs("orbex-host: screenshots not written\n", stderr);
                    // Close every window: the host then ends as a user's session would.
                    for (QWidget* w : QApplication::topLevelWidgets())
                        w->close();
                    QApplication::exit(ok ? 0 : 1);
                });
            });
        }
        result = app.exec();
    }
    // The module's last window is closed: LibExit, then unload.
    module.exitAndUnload();
    return result;
}
