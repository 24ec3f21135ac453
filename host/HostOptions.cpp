#include "host/HostOptions.h"

#include <QFile>
#include <QSettings>

namespace orbex::host {

namespace {

// The attribute names of a connection string, upper-cased; a braced value may hold ';'.
QStringList attributeNames(const QString& connection)
{
    QStringList names;
    qsizetype i = 0;
    const qsizetype n = connection.size();
    while (i < n) {
        const qsizetype eq = connection.indexOf(QLatin1Char('='), i);
        const qsizetype semicolon = connection.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semicolon >= 0 && semicolon < eq)) {
            if (semicolon < 0)
                break;
            i = semicolon + 1; // a piece without a value
            continue;
        }
        names << connection.mid(i, eq - i).trimmed().toUpper();
        i = eq + 1;
        while (i < n && connection.at(i).isSpace())
            ++i;
        if (i < n && connection.at(i) == QLatin1Char('{')) {
            // Up to the closing brace; a doubled one stands for itself.
            for (++i; i < n; ++i) {
                if (connection.at(i) == QLatin1Char('}')) {
                    if (i + 1 < n && connection.at(i + 1) == QLatin1Char('}'))
                        ++i;
                    else
                        break;
                }
            }
        }
        const qsizetype end = connection.indexOf(QLatin1Char(';'), i);
        if (end < 0)
            break;
        i = end + 1;
    }
    return names;
}

bool readableByOthers(const QString& file)
{
#ifdef _WIN32
    Q_UNUSED(file);
    return false; // the user's profile folder is private by its access list
#else
    return QFile::permissions(file).testAnyFlags(QFile::ReadGroup | QFile::ReadOther);
#endif
}

} // namespace

bool isConnectionString(const QString& database)
{
    return database.contains(QLatin1Char('='));
}

bool holdsPassword(const QString& connection)
{
    const QStringList names = attributeNames(connection);
    return names.contains(QLatin1String("PWD")) || names.contains(QLatin1String("PASSWORD"));
}

QString withPassword(const QString& connection, const QString& password)
{
    if (password.isEmpty())
        return connection;
    QString value = password;
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{'))
        || value.contains(QLatin1Char('}')) || value.contains(QLatin1Char('='))
        || value.front().isSpace() || value.back().isSpace()) {
        value.replace(QLatin1String("}"), QLatin1String("}}"));
        value = QLatin1Char('{') + value + QLatin1Char('}');
    }
    QString result = connection;
    if (!result.isEmpty() && !result.endsWith(QLatin1Char(';')))
        result += QLatin1Char(';');
    return result + QStringLiteral("PWD=") + value;
}

ParseResult readSettings(const QSettings& settings)
{
    ParseResult result;
    HostOptions& o = result.options;
    const QString database = settings.value(QStringLiteral("database")).toString();
    if (isConnectionString(database) && holdsPassword(database)
        && readableByOthers(settings.fileName())) {
        result.error = QStringLiteral("O arquivo de configuração %1 guarda uma senha e pode ser "
                                      "lido por outros usuários; "
                                      "ele foi recusado. Deixe-o legível só pelo dono (chmod 600 "
                                      "%1) ou tire a senha dele "
                                      "e use a variável ORBEX_PASSWORD.")
                           .arg(settings.fileName());
        return result;
    }
    o.database = database;
    o.user = settings.value(QStringLiteral("user")).toString();
    o.language = settings.value(QStringLiteral("language"), 1).toInt();
    if (o.language < 1 || o.language > 3)
        o.language = 1;
    o.company = settings.value(QStringLiteral("company"), 1).toDouble();
    o.modulePath = settings.value(QStringLiteral("module")).toString();
    if (isConnectionString(o.database)) {
        o.odbcConnection = o.database;
        o.database.clear();
    }
    return result;
}

bool takeOptionValue(const QStringList& arguments, int& index, QString& target, QString& error)
{
    if (index + 1 >= arguments.size()) {
        error = QStringLiteral("A opção %1 precisa de um valor.").arg(arguments.at(index));
        return false;
    }
    target = arguments.at(++index);
    return true;
}

ParseResult parseArguments(const QStringList& arguments, const HostOptions& defaults)
{
    ParseResult result;
    result.options = defaults;
    HostOptions& o = result.options;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        auto value = [&](QString& target) {
            return takeOptionValue(arguments, i, target, result.error);
        };
        QString text;
        if (arg == u"--help" || arg == u"-h") {
            o.help = true;
        } else if (arg == u"--db") {
            if (!value(text))
                break;
            if (isConnectionString(text)) {
                if (holdsPassword(text)) {
                    result.error = QStringLiteral(
                        "Não ponha a senha na linha de comando, onde outros usuários a veem: "
                        "use a variável ORBEX_PASSWORD ou digite-a quando o orbex-host pedir.");
                    break;
                }
                o.odbcConnection = text;
                o.database.clear();
            } else {
                o.database = text;
                o.odbcConnection.clear();
            }
        } else if (arg == u"--user") {
            if (!value(o.user))
                break;
        } else if (arg == u"--language") {
            if (!value(text))
                break;
            bool ok = false;
            const int number = text.toInt(&ok);
            if (!ok || number < 1 || number > 3) {
                result.error = QStringLiteral("Idioma inválido: %1 (use 1, 2 ou 3).").arg(text);
                break;
            }
            o.language = number;
        } else if (arg == u"--company") {
            if (!value(text))
                break;
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (!ok || number <= 0) {
                result.error = QStringLiteral("Empresa inválida: %1.").arg(text);
                break;
            }
            o.company = number;
        } else if (arg == u"--module") {
            if (!value(o.modulePath))
                break;
        } else if (arg == u"--open-r210") {
            if (!value(o.openR210))
                break;
            if (o.openR210 != u"modal" && o.openR210 != u"modeless") {
                result.error = QStringLiteral("--open-r210 aceita modal ou modeless.");
                break;
            }
        } else if (arg == u"--screenshot") {
            if (!value(o.screenshotDir))
                break;
        } else {
            result.error = QStringLiteral("Opção desconhecida: %1").arg(arg);
            break;
        }
    }
    return result;
}

QString usage()
{
    return QStringLiteral(
        "Uso: orbex-host [opções]\n"
        "  --db ARQUIVO         banco embutido (padrão: o banco de demonstração)\n"
        "  --db \"DSN=...;UID=...\"  servidor real pelo driver ODBC (senha: variável\n"
        "                       ORBEX_PASSWORD, ou o orbex-host a pede)\n"
        "  --user NOME          usuário do banco embutido (padrão: o da demonstração)\n"
        "  --language 1|2|3     idioma entregue ao módulo: português, espanhol, inglês\n"
        "  --company N          empresa da sessão (padrão 1)\n"
        "  --module ARQUIVO     biblioteca do módulo (padrão: ../lib ao lado do programa)\n"
        "  --open-r210 modal|modeless   abre o R210 ao iniciar\n"
        "  --screenshot PASTA   grava host.png e r210.png na pasta e termina\n"
        "orbex-host r210 --help   o R210 gravado em arquivo, sem tela\n");
}

} // namespace orbex::host
