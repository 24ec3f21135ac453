#include "host/HeadlessR210.h"

#include "host/HostOptions.h"

namespace orbex::host {

namespace {

bool wholeNumber(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok && n >= 0;
}

bool validDate(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("dd/MM/yyyy")).isValid();
}

} // namespace

HeadlessR210Parse parseHeadlessR210(const QStringList& arguments)
{
    HeadlessR210Parse result;
    HeadlessR210Options& o = result.options;
    bool hasLine = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        auto value = [&](QString& target) {
            return takeOptionValue(arguments, i, target, result.error);
        };
        QString text;
        bool ok = true;
        if (arg == u"--help" || arg == u"-h") {
            o.help = true;
            return result;
        } else if (arg == u"--db") {
            ok = value(o.database);
        } else if (arg == u"--user") {
            ok = value(o.user);
        } else if (arg == u"--module") {
            ok = value(o.modulePath);
        } else if (arg == u"--company") {
            ok = value(text);
            if (ok) {
                bool number = false;
                o.company = text.toDouble(&number);
                if (!number || o.company <= 0) {
                    result.error = QStringLiteral("Empresa inválida: %1.").arg(text);
                    return result;
                }
            }
        } else if (arg == u"--line") {
            ok = value(o.line);
            hasLine = ok;
        } else if (arg == u"--from") {
            ok = value(o.from);
        } else if (arg == u"--to") {
            ok = value(o.to);
        } else if (arg == u"--production-order") {
            ok = value(o.productionOrder);
        } else if (arg == u"--sales-order") {
            ok = value(o.salesOrder);
        } else if (arg == u"--product") {
            ok = value(o.product);
        } else if (arg == u"--pending-only") {
            o.pendingOnly = true;
        } else if (arg == u"--pdf") {
            ok = value(o.pdf);
        } else if (arg == u"--xlsx") {
            ok = value(o.xlsx);
        } else {
            result.error = QStringLiteral("Opção desconhecida: %1").arg(arg);
            return result;
        }
        if (!ok)
            return result;
    }
    auto fail = [&](const QString& message) {
        result.error = message;
        return result;
    };
    if (o.database.isEmpty())
        return fail(QStringLiteral("Informe o banco de dados com --db."));
    if (!hasLine)
        return fail(QStringLiteral("Informe a linha de produção com --line."));
    if (!wholeNumber(o.line))
        return fail(QStringLiteral("Linha de produção inválida: %1").arg(o.line));
    if (o.from.isEmpty() || o.to.isEmpty())
        return fail(QStringLiteral("Informe as datas com --from e --to (DD/MM/AAAA)."));
    if (!validDate(o.from))
        return fail(QStringLiteral("Data inicial inválida: %1 (use DD/MM/AAAA).").arg(o.from));
    if (!validDate(o.to))
        return fail(QStringLiteral("Data final inválida: %1 (use DD/MM/AAAA).").arg(o.to));
    if (!wholeNumber(o.productionOrder))
        return fail(QStringLiteral("Ordem de produção inválida: %1").arg(o.productionOrder));
    if (!wholeNumber(o.salesOrder))
        return fail(QStringLiteral("Ordem de venda inválida: %1").arg(o.salesOrder));
    if (o.pdf.isEmpty() == o.xlsx.isEmpty())
        return fail(QStringLiteral("Informe um arquivo de saída: --pdf ou --xlsx."));
    return result;
}

QString headlessR210Request(const HeadlessR210Options& o)
{
    QStringList lines;
    lines << QStringLiteral("line=") + o.line << QStringLiteral("from=") + o.from
          << QStringLiteral("to=") + o.to << QStringLiteral("production-order=") + o.productionOrder
          << QStringLiteral("sales-order=") + o.salesOrder << QStringLiteral("product=") + o.product
          << QStringLiteral("pending-only=") + (o.pendingOnly ? u'1' : u'0')
          << (o.xlsx.isEmpty() ? QStringLiteral("pdf=") + o.pdf : QStringLiteral("xlsx=") + o.xlsx);
    return lines.join(QLatin1Char('\n'));
}

QString headlessR210Usage()
{
    return QStringLiteral(
        "Uso: orbex-host r210 --db ARQUIVO [--user NOME] [--company N] --line N\n"
        "                     --from DD/MM/AAAA --to DD/MM/AAAA [--production-order N]\n"
        "                     [--sales-order N] [--product CÓDIGO] [--pending-only]\n"
        "                     (--pdf SAÍDA.pdf | --xlsx SAÍDA.xlsx)\n"
        "  Gera o R210 (Controle de Amostras Produção) sem tela, com as mesmas validações\n"
        "  da janela. Em caso de erro escreve a mensagem, termina com código 1 e não deixa\n"
        "  arquivo de saída.\n");
}

} // namespace orbex::host
