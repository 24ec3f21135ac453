/*
 * Turns the command line of a screenless R210 run into checked options, and those into the JSON
 * request handed to the module. Reading goes through the shared table-driven reader, and options
 * that are not the report's own are passed to the login code orbex-host uses too. The filters are
 * checked after the whole line has been read, in a fixed order, and the first problem becomes the
 * error. The request builder checks nothing itself, so it relies on a parse that ended with
 * neither an error nor help.
 */
#include "host/HeadlessR210.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "host/HostOptions.h"

namespace orbex::host {

namespace {

// The conversion fails on an empty text, on letters and on numbers beyond 64 bits, and the sign
// test drops negatives: "12" and "0" pass, "-3" and "1.5" do not.
bool wholeNumber(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok && n >= 0;
}

// A text can fit the pattern and still fail: "31/04/2024" has the right form, but April has no
// such day.
bool validDate(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("dd/MM/yyyy")).isValid();
}

} // namespace

HeadlessR210Parse parseHeadlessR210(const QStringList& arguments)
{
    HeadlessR210Parse result;
    HeadlessR210Options& o = result.options;
    // The line has no default, so this flag tells an omitted --line from one given as an empty
    // text: the first is asked for, the second is reported as invalid.
    bool hasLine = false;
    // Table and callback must agree: an option listed here without a branch below would reach
    // takeLoginOption, which ignores names it does not know and reports nothing.
    const QList<OptionSpec> known = loginOptionSpecs()
                                    + QList<OptionSpec>{{QStringLiteral("--line")},
                                                        {QStringLiteral("--from")},
                                                        {QStringLiteral("--to")},
                                                        {QStringLiteral("--production-order")},
                                                        {QStringLiteral("--sales-order")},
                                                        {QStringLiteral("--product")},
                                                        {QStringLiteral("--pending-only"), false},
                                                        {QStringLiteral("--pdf")},
                                                        {QStringLiteral("--xlsx")}};
    const CommandLineRead read = readCommandLine(
        arguments, known, [&](const QString& option, const QString& value) -> QString {
            if (option == u"--line") {
                o.line = value;
                hasLine = true;
            } else if (option == u"--from") {
                o.from = value;
            } else if (option == u"--to") {
                o.to = value;
            } else if (option == u"--production-order") {
                o.productionOrder = value;
            } else if (option == u"--sales-order") {
                o.salesOrder = value;
            } else if (option == u"--product") {
                o.product = value;
            } else if (option == u"--pending-only") {
                o.pendingOnly = true;
            } else if (option == u"--pdf") {
                o.pdf = value;
            } else if (option == u"--xlsx") {
                o.xlsx = value;
            } else {
                return takeLoginOption(option, value, o);
            }
            return QString();
        });
    o.help = read.help;
    result.error = read.error;
    // Help skips the checks below, so asking for it alone does not complain about a missing --db.
    if (o.help || !result.error.isEmpty())
        return result;
    auto fail = [&](const QString& message) {
        result.error = message;
        return result;
    };
    // logIn would open the demo database when none is named; this check keeps a report run from
    // reaching that fallback.
    if (o.database.isEmpty() && o.odbcConnection.isEmpty())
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
    // An omitted order keeps its default "0", which passes, so neither order needs a test for
    // presence. The product goes on to the module unchecked.
    if (!wholeNumber(o.productionOrder))
        return fail(QStringLiteral("Ordem de produção inválida: %1").arg(o.productionOrder));
    if (!wholeNumber(o.salesOrder))
        return fail(QStringLiteral("Ordem de venda inválida: %1").arg(o.salesOrder));
    // Equal emptiness means neither or both were given: no target compares true with true, two
    // targets false with false, and both fail. Just one filled path gets through.
    if (o.pdf.isEmpty() == o.xlsx.isEmpty())
        return fail(QStringLiteral("Informe um arquivo de saída: --pdf ou --xlsx."));
    return result;
}

QString headlessR210Request(const HeadlessR210Options& o)
{
    QJsonObject request{
        {QStringLiteral("line"), o.line},
        {QStringLiteral("from"), o.from},
        {QStringLiteral("to"), o.to},
        {QStringLiteral("production-order"), o.productionOrder},
        {QStringLiteral("sales-order"), o.salesOrder},
        {QStringLiteral("product"), o.product},
        {QStringLiteral("pending-only"), o.pendingOnly},
    };
    // The parse lets one target through, so an empty xlsx means pdf is filled and the request
    // carries a single output key.
    if (o.xlsx.isEmpty())
        request.insert(QStringLiteral("pdf"), o.pdf);
    else
        request.insert(QStringLiteral("xlsx"), o.xlsx);
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
}

QString headlessR210Usage()
{
    return QStringLiteral(
        "Uso: orbex-host r210 --db ARQUIVO --user NOME [--company N] --line N\n"
        "                     --from DD/MM/AAAA --to DD/MM/AAAA [--production-order N]\n"
        "                     [--sales-order N] [--product CÓDIGO] [--pending-only]\n"
        "                     (--pdf SAÍDA.pdf | --xlsx SAÍDA.xlsx)\n"
        "  Gera o R210 (Controle de Amostras Produção) sem tela, com as mesmas validações\n"
        "  da janela. Em caso de erro escreve a mensagem, termina com código 1 e não deixa\n"
        "  arquivo de saída.\n"
        "  --db \"DSN=...;UID=...\"  servidor pelo driver ODBC; a senha vem da variável\n"
        "                       ORBEX_PASSWORD, nunca da linha de comando\n"
        "  A senha do papel ORBEX_USER vem da variável ORBEX_ROLE_PASSWORD.\n");
}

} // namespace orbex::host
