/*
 * Opens a database session from the login options and the secrets of the environment, and reports
 * what goes wrong as a LoginError with a Portuguese message. The secrets are checked first, before
 * any file or server is touched. Then either the ODBC connection, completed with a password, or an
 * embedded file is opened, and the session is prepared with the company and the role password. The
 * caller gets a session only when all these steps succeeded.
 */
#include "host/HostLogin.h"

#include <QFileInfo>

#include "host/DemoDatabase.h"
#include "server/Session.h"

namespace orbex::host {

namespace {

// What the user is told when the embedded server cannot open the file.
QString openFailureMessage(const server::OpenError& e, const QString& file)
{
    switch (e.failure()) {
    case server::OpenFailure::NotFound:
        return QStringLiteral("O banco de dados %1 não existe.").arg(file);
    case server::OpenFailure::NoPermission:
        return QStringLiteral("Sem permissão para ler o banco de dados %1.").arg(file);
    case server::OpenFailure::ReadOnly:
        // One arg call replaces every %1, so for demo.orbex the text also names demo.orbex-wal and
        // demo.orbex-shm.
        return QStringLiteral("Sem permissão para gravar na pasta do banco de dados %1: o "
                              "servidor cria ali os seus arquivos de trabalho (%1-wal e "
                              "%1-shm).")
            .arg(file);
    case server::OpenFailure::Locked:
        return QStringLiteral("O banco de dados %1 está bloqueado por outro processo. Tente de "
                              "novo em instantes.")
            .arg(file);
    case server::OpenFailure::Damaged:
        return QStringLiteral("O banco de dados %1 está danificado ou não é um banco de dados.")
            .arg(file);
    case server::OpenFailure::NotOrbex:
        return QStringLiteral("%1 não é um banco de dados do Orbex.").arg(file);
    case server::OpenFailure::OtherVersion:
        return QStringLiteral("O banco de dados %1 é de outra versão do Orbex.").arg(file);
    }
    // Reached by a failure value without a case above; the exception's own text is used then.
    return QString::fromUtf8(e.what());
}

[[noreturn]] void fail(const QString& message)
{
    throw LoginError(message.toStdString());
}

} // namespace

LoginSecrets LoginSecrets::fromEnvironment()
{
    // A variable that is set but empty stays distinct from an unset one: an empty ORBEX_PASSWORD
    // means no prompt, an empty ORBEX_ROLE_PASSWORD is refused by secretsProblem.
    LoginSecrets secrets;
    if (qEnvironmentVariableIsSet("ORBEX_PASSWORD"))
        secrets.password = qEnvironmentVariable("ORBEX_PASSWORD");
    if (qEnvironmentVariableIsSet("ORBEX_ROLE_PASSWORD"))
        secrets.rolePassword = qEnvironmentVariable("ORBEX_ROLE_PASSWORD");
    return secrets;
}

QString secretsProblem(const LoginSecrets& secrets)
{
    if (secrets.rolePassword && secrets.rolePassword->isEmpty())
        return QStringLiteral("A variável ORBEX_ROLE_PASSWORD está definida, mas vazia: ponha "
                              "nela a senha do papel ORBEX_USER ou remova-a (sem ela o papel "
                              "não é ativado).");
    return QString();
}

// The sources are tried in order: a password already in the string, then the environment, then the
// prompt. An empty optional means the user cancelled, while an empty password returns the string
// unchanged.
std::optional<QString> odbcConnectionString(const QString& connection, const LoginSecrets& secrets,
                                            const PasswordPrompt& ask)
{
    if (holdsPassword(connection))
        return connection; // a settings file only its owner reads may hold it
    if (secrets.password)
        return withPassword(connection, *secrets.password);
    if (!ask)
        return connection;
    const std::optional<QString> password = ask(connection);
    if (!password)
        return std::nullopt;
    return withPassword(connection, *password);
}

std::unique_ptr<HostSession> logIn(const LoginOptions& login, const LoginSecrets& secrets,
                                   const PasswordPrompt& ask)
{
    const QString problem = secretsProblem(secrets);
    if (!problem.isEmpty())
        fail(problem);
    std::unique_ptr<HostSession> session;
    // Declared outside the try so that the OpenError handler can name the file, including the demo
    // path chosen below.
    QString file;
    try {
        if (!login.odbcConnection.isEmpty()) {
            const std::optional<QString> connection = odbcConnectionString(login.odbcConnection,
                                                                           secrets, ask);
            if (!connection)
                fail(QStringLiteral("Nenhuma senha informada: o orbex-host não entrou."));
            session = HostSession::openOdbc(*connection);
        } else {
            file = login.database;
            QString user = login.user;
            if (file.isEmpty()) {
                file = defaultDemoDatabasePath();
                ensureDemoDatabase(file);
                // The demo user stands in only for the demo database; a named file without a user
                // fails just below.
                if (user.isEmpty())
                    user = demoUser();
            }
            if (user.isEmpty())
                fail(QStringLiteral("Informe o usuário do banco com --user."));
            session = HostSession::openEmbedded(file, user);
        }
        session->prepareSession(login.company, secrets.rolePassword);
    } catch (const LoginError&) {
        // LoginError is itself a std::exception, so without this handler the messages of fail
        // above would be wrapped in the general text at the end.
        throw;
    } catch (const server::OpenError& e) {
        fail(openFailureMessage(e, file));
    } catch (const std::exception& e) {
        fail(QStringLiteral("Não foi possível entrar no banco: %1")
                 .arg(QString::fromUtf8(e.what())));
    }
    return session;
}

} // namespace orbex::host
