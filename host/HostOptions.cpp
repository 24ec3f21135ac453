#include "host/HostOptions.h"

namespace orbex::host {

bool isConnectionString(const QString& database)
{
    return database.contains(QLatin1Char('='));
}

ParseResult parseArguments(const QStringList& arguments, const HostOptions& defaults)
{
    ParseResult result;
    result.options = defaults;
    HostOptions& o = result.options;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        auto value = [&](QString& target) {
            if (i + 1 >= arguments.size()) {
                result.error = QStringLiteral("A opção %1 precisa de um valor.").arg(arg);
                return false;
            }
            target = arguments.at(++i);
            return true;
        };
        QString text;
        if (arg == u"--help" || arg == u"-h") {
            o.help = true;
        } else if (arg == u"--db") {
            if (!value(text))
                break;
            if (isConnectionString(text)) {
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
        "  --db \"DSN=...;UID=...;PWD=...\"  servidor real pelo driver ODBC\n"
        "  --user NOME          usuário do banco embutido (padrão: o da demonstração)\n"
        "  --language 1|2|3     idioma entregue ao módulo: português, espanhol, inglês\n"
        "  --company N          empresa da sessão (padrão 1)\n"
        "  --module ARQUIVO     biblioteca do módulo (padrão: ../lib ao lado do programa)\n"
        "  --open-r210 modal|modeless   abre o R210 ao iniciar\n"
        "  --screenshot PASTA   grava host.png e r210.png na pasta e termina\n"
        "orbex-host r210 --help   o R210 gravado em arquivo, sem tela\n");
}

} // namespace orbex::host
