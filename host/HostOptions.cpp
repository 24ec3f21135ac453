/*
 * Reads what the host is asked to do, from a settings file and from command lines, and handles the
 * ODBC connection strings found in either. Settings give the defaults, and parseArguments lays the
 * command line over them. One reader walks the arguments by a table of known options and leaves
 * the meaning of each value to a callback, so different commands share the login options and the
 * error rules. Whichever source names the database, it ends up either as an embedded file or as a
 * connection string, with the other field empty. Errors travel as Portuguese texts, an empty one
 * meaning success.
 */
#include "host/HostOptions.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QSettings>

namespace orbex::host {

namespace {

// The attribute names of a connection string, upper-cased; a braced value may hold ';'.
QStringList attributeNames(const QString& connection)
{
    // Each round takes the name before '=' and then skips the value up to its ';'. For
    // "DSN=orbex;UID=scott" the first round stores DSN and moves on to index 10, the second stores
    // UID and finds no further ';'.
    QStringList names;
    qsizetype i = 0;
    const qsizetype n = connection.size();
    while (i < n) {
        const qsizetype eq = connection.indexOf(QLatin1Char('='), i);
        const qsizetype semicolon = connection.indexOf(QLatin1Char(';'), i);
        // A ';' ahead of the next '=' closes a piece without a value; taking the name anyway would
        // glue that piece to the following one.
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
        // Skipping the braces keeps text inside a value from passing for an attribute:
        // "UID={a;PWD=b};X=1" gives UID and X, not PWD. An unclosed brace runs to the end of the
        // string and ends the loop.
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
    // Read access for the group counts as well as for everyone, so mode 640 is refused and 600
    // accepted.
    return QFile::permissions(file).testAnyFlags(QFile::ReadGroup | QFile::ReadOther);
#endif
}

} // namespace

bool isConnectionString(const QString& database)
{
    return database.contains(QLatin1Char('='));
}

// Compares whole attribute names, so a PWD inside a value, as in "UID=PWD", does not count.
bool holdsPassword(const QString& connection)
{
    const QStringList names = attributeNames(connection);
    return names.contains(QLatin1String("PWD")) || names.contains(QLatin1String("PASSWORD"));
}

QString withPassword(const QString& connection, const QString& password)
{
    // Besides adding nothing, this return keeps front() and back() below from being called on an
    // empty string.
    if (password.isEmpty())
        return connection;
    QString value = password;
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{'))
        || value.contains(QLatin1Char('}')) || value.contains(QLatin1Char('='))
        || value.front().isSpace() || value.back().isSpace()) {
        // Inner closing braces are doubled before the outer pair is added, otherwise the first one
        // would end the value: a}b becomes {a}}b}.
        value.replace(QLatin1String("}"), QLatin1String("}}"));
        value = QLatin1Char('{') + value + QLatin1Char('}');
    }
    QString result = connection;
    // The separator is added only where it is lacking: "DSN=orbex" and "DSN=orbex;" both give
    // "DSN=orbex;PWD=...".
    if (!result.isEmpty() && !result.endsWith(QLatin1Char(';')))
        result += QLatin1Char(';');
    return result + QStringLiteral("PWD=") + value;
}

ParseResult readSettings(const QSettings& settings)
{
    ParseResult result;
    HostOptions& o = result.options;
    const QString database = settings.value(QStringLiteral("database")).toString();
    // Checked before any option is filled, so a refused file leaves the defaults in the result. A
    // file without a password may be readable by others.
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
    // A text that is no number converts to 0, so it falls back to 1 just as 4 does. A wrong
    // language is corrected silently here, while a wrong company is an error.
    o.language = settings.value(QStringLiteral("language"), 1).toInt();
    if (o.language < 1 || o.language > 3)
        o.language = 1;
    bool companyOk = false;
    o.company = settings.value(QStringLiteral("company"), 1).toDouble(&companyOk);
    // The conversion accepts "nan" and "inf" as numbers, hence the separate test for finite
    // values. A missing key takes the default 1 and passes.
    if (!companyOk || !std::isfinite(o.company) || o.company <= 0) {
        result.error = QStringLiteral("O arquivo de configuração %1 tem uma empresa inválida: "
                                      "%2.")
                           .arg(settings.fileName(),
                                settings.value(QStringLiteral("company")).toString());
        return result;
    }
    o.modulePath = settings.value(QStringLiteral("module")).toString();
    // Moved to its own field because logIn chooses the ODBC path by whether odbcConnection is
    // filled.
    if (isConnectionString(o.database)) {
        o.odbcConnection = o.database;
        o.database.clear();
    }
    return result;
}

// The shortest form keeps as many digits as are needed to read back the same double; the usual six
// would turn 1234567 into 1.23457e+06.
QString companyText(double company)
{
    return QString::number(company, 'g', QLocale::FloatingPointShortest);
}

// Works from left to right and stops at the first error. Options before it have already been
// handed to the callback, so the caller's options may be partly filled and the error must be
// looked at first.
CommandLineRead
readCommandLine(const QStringList& arguments, const QList<OptionSpec>& known,
                const std::function<QString(const QString& option, const QString& value)>& take)
{
    CommandLineRead result;
    QSet<QString> given;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == u"--help" || arg == u"-h") {
            result.help = true;
            return result;
        }
        const auto knownOption = std::find_if(known.begin(), known.end(),
                                              [&](const OptionSpec& s) { return s.name == arg; });
        if (knownOption == known.end()) {
            result.error = QStringLiteral("Opção desconhecida: %1").arg(arg);
            return result;
        }
        // A repeated option is an error instead of the last one winning, so "--user A --user B"
        // does not quietly log in as B.
        if (given.contains(arg)) {
            result.error = QStringLiteral("A opção %1 foi dada mais de uma vez.").arg(arg);
            return result;
        }
        given.insert(arg);
        QString value;
        if (knownOption->takesValue) {
            if (i + 1 >= arguments.size()) {
                result.error = QStringLiteral("A opção %1 precisa de um valor.").arg(arg);
                return result;
            }
            // The next argument is consumed whatever it looks like, so in "--user --help" the text
            // --help is the user name and no help is shown.
            value = arguments.at(++i);
            const bool control = std::any_of(value.begin(), value.end(), [](QChar c) {
                return c.category() == QChar::Other_Control;
            });
            if (control) {
                result.error = QStringLiteral("O valor de %1 contém um caractere de controle "
                                              "(quebra de linha, tabulação ou outro), que não "
                                              "é aceito.")
                                   .arg(arg);
                return result;
            }
        }
        result.error = take(arg, value);
        if (!result.error.isEmpty())
            return result;
    }
    return result;
}

// A name added here also needs a branch in takeLoginOption, which accepts an unhandled one without
// effect.
QList<OptionSpec> loginOptionSpecs()
{
    return {{QStringLiteral("--db")},
            {QStringLiteral("--user")},
            {QStringLiteral("--company")},
            {QStringLiteral("--module")}};
}

QString takeLoginOption(const QString& option, const QString& value, LoginOptions& login)
{
    if (option == u"--db") {
        if (isConnectionString(value)) {
            if (holdsPassword(value))
                return QStringLiteral(
                    "Não ponha a senha na linha de comando, onde outros usuários a veem: "
                    "use a variável ORBEX_PASSWORD (a janela do orbex-host também a pede).");
            // Setting one field clears the other, so --db fully replaces a database that came from
            // the settings. Without this, a connection string from there would still win over a
            // file named here.
            login.odbcConnection = value;
            login.database.clear();
        } else {
            login.database = value;
            login.odbcConnection.clear();
        }
    } else if (option == u"--user") {
        login.user = value;
    } else if (option == u"--company") {
        bool ok = false;
        // The number is read with a decimal point whatever the system's language: "2.5" is
        // accepted, "2,5" is not.
        const double number = value.toDouble(&ok);
        // NaN and the infinities are no company either.
        if (!ok || !std::isfinite(number) || number <= 0)
            return QStringLiteral("Empresa inválida: %1 (use o número da empresa, maior que "
                                  "zero).")
                .arg(value);
        login.company = number;
    } else if (option == u"--module") {
        login.modulePath = value;
    }
    return QString();
}

ParseResult parseArguments(const QStringList& arguments, const HostOptions& defaults)
{
    ParseResult result;
    // Starting from the defaults means an option that is not given keeps its settings value.
    // Repeats are counted on the command line only, so overriding a setting is no duplicate.
    result.options = defaults;
    HostOptions& o = result.options;
    const QList<OptionSpec> known = loginOptionSpecs()
                                    + QList<OptionSpec>{{QStringLiteral("--language")},
                                                        {QStringLiteral("--open-r210")},
                                                        {QStringLiteral("--screenshot")}};
    const CommandLineRead read = readCommandLine(
        arguments, known, [&](const QString& option, const QString& value) -> QString {
            if (option == u"--language") {
                bool ok = false;
                const int number = value.toInt(&ok);
                // Stricter than the settings file: a number outside 1 to 3 is reported here, not
                // replaced by 1.
                if (!ok || number < 1 || number > 3)
                    return QStringLiteral("Idioma inválido: %1 (use 1, 2 ou 3).").arg(value);
                o.language = number;
            } else if (option == u"--open-r210") {
                if (value != u"modal" && value != u"modeless")
                    return QStringLiteral("--open-r210 aceita modal ou modeless.");
                o.openR210 = value;
            } else if (option == u"--screenshot") {
                o.screenshotDir = value;
            } else {
                return takeLoginOption(option, value, o);
            }
            return QString();
        });
    o.help = read.help;
    result.error = read.error;
    return result;
}

QString usage()
{
    // Written by hand apart from the option tables, so a change to an option has to be made here
    // too.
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
