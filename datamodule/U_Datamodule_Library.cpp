/*
 * Configures the shared connection and prepares each session it opens by itself. The constructor
 * fills in the parameters and installs the hooks without connecting; Database::open() later runs
 * the before hook, opens the session and calls Database1AfterConnect, which enables the role, then
 * the formats, then the company. A handle adopted through setHandle() passes through neither hook.
 * The statements run on temporary queries that name the connection by its alias.
 */
#include "datamodule/U_Datamodule_Library.h"

#include <cmath>

#include <QLocale>

#include "datamodule/CoreStatements.h"
#include "db/DatabaseError.h"
#include "db/Query.h"

namespace orbex {

namespace {

const char* const kAlias = "Data_Base";

// A server error must never carry the role password, whatever the server put in its text.
QString withoutSecret(QString message, const QString& secret)
{
    // Replacing an empty string would insert the mask around every character of the message.
    if (!secret.isEmpty())
        message.replace(secret, QStringLiteral("****"));
    return message;
}

// The company a new session starts with, from the connection's own parameter list. A missing
// entry, text that is not a number and a non-finite number all give 1.
double defaultCompany(const db::Database& connection)
{
    bool found = false;
    const QString text = connection.paramValue(QStringLiteral("DEFAULT COMPANY"), &found).trimmed();
    if (!found)
        return 1;
    bool ok = false;
    // Separators follow the application's default locale: under Brazilian Portuguese "1.000" reads
    // as 1000 and "2,5" as 2.5.
    const double value = QLocale().toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : 1;
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner)
    : TDataModule_Library(ModuleSettings::load(), owner)
{ }

TDataModule_Library::TDataModule_Library(const ModuleSettings& settings, QObject* owner)
    : QObject(owner), m_settings(settings)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1 = new db::Database(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setAliasName(QString::fromLatin1(kAlias));
    Database1->setDriverName(m_settings.driver);

    QStringList params = builtInParams();
    for (QString& line : params) {
        // The whole line must match, so these entries have to end at the equals sign in
        // builtInParams(). With the server name ORCL the line becomes "SERVER NAME=ORCL"; an entry
        // that already had a value would be left alone.
        if (line == QLatin1String("SERVER NAME="))
            line += m_settings.serverName;
        else if (line == QLatin1String("USER NAME="))
            line += m_settings.userName;
        else if (line == QLatin1String("PASSWORD="))
            line += m_settings.password.reveal();
    }
    Database1->setParams(params);
    // A settings file refused for its permissions: a session of the module's own must say
    // why instead of failing for the values that were not taken.
    if (!m_settings.refusal.isEmpty()) {
        qWarning("%s", qPrintable(m_settings.refusal));
        // Throwing here makes open() stop before it reaches the driver. A session handed over by
        // the host does not run this hook, so it works even with a refused file.
        Database1->setBeforeConnect(
            [this](db::Database&) { throw db::DatabaseError(m_settings.refusal); });
    }
    Database1->setAfterConnect([this](db::Database& sender) { Database1AfterConnect(sender); });
}

// Database1 is a Qt child, deleted only in QObject's destructor, when m_settings is already gone;
// closing here ends the session while the members still exist.
TDataModule_Library::~TDataModule_Library()
{
    // Only drops an adopted handle; an own session is closed.
    Database1->close();
}

QStringList TDataModule_Library::builtInParams()
{
    return {
        QStringLiteral("SERVER NAME="),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME="),
        QStringLiteral("PASSWORD="),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

// By the time this runs, open() has stored the connection, so Database::connection() returns this
// session instead of opening another. An exception leaves it open, and since open() returns at
// once for an open connection, the sequence is not repeated until the session is closed and opened
// again.
void TDataModule_Library::Database1AfterConnect(db::Database& sender)
{
    const QString& senha = m_settings.rolePassword.reveal();
    if (senha.isEmpty())
        throw db::DatabaseError(QStringLiteral(
            "A senha do papel ORBEX_USER não está configurada (variável ORBEX_ROLE_PASSWORD ou "
            "arquivo de configuração do módulo)."));
    // The password goes into the statement as a quoted identifier, which ends only at a
    // double quote: refusing that character (and NUL) keeps any password from changing what
    // the statement does.
    if (senha.contains(QLatin1Char('"')) || senha.contains(QChar(u'\0')))
        throw db::DatabaseError(QStringLiteral(
            "A senha do papel ORBEX_USER configurada contém aspas duplas ou um caractere nulo, "
            "que não são permitidos. Corrija a configuração do módulo."));

    db::Query query;
    query.setDatabaseName(QString::fromLatin1(kAlias));
    // SET ROLE takes the password as part of its text, not as a bind parameter, hence the
    // concatenation and the character check above. The quotes also preserve the password's letter
    // case.
    query.setSql(
        {QStringLiteral("SET ROLE ORBEX_USER IDENTIFIED BY \"") + senha + QLatin1Char('"')});
    try {
        query.execSql();
    } catch (const db::DatabaseError& e) {
        // The SQL text contains the password, so it is cleared on the failing path as well as
        // after success. Only the masked message goes into the new exception.
        query.clearSql();
        throw db::DatabaseError(withoutSecret(e.message(), senha));
    }
    query.clearSql();

    query.setSql({QString::fromUtf8(kSqlSetNlsParameters)});
    query.execSql();

    query.setSql({QString::fromUtf8(kSqlSetEmpresa)});
    query.paramByName(QStringLiteral("empresa")).setAsFloat(defaultCompany(sender));
    query.execSql();
}

// Uses the same statement as the connection set-up. If the query has to open the session first,
// Database1AfterConnect sets the default company before this call replaces it. Failures reach the
// caller as exceptions.
void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query query;
    query.setDatabaseName(QString::fromLatin1(kAlias));
    query.setSql({QString::fromUtf8(kSqlSetEmpresa)});
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query.execSql();
}

} // namespace orbex
