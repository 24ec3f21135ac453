/*
 * Answers single-value questions, each with a temporary query on the shared alias that is opened,
 * read at its first row and released on return. Failures pass to the caller except in
 * LogotipoEmpresa, which turns them into a null pointer. LogotipoEmpresa and EmpresaAtual depend
 * on the company set in the session, while NomeEmpresa uses the code it is given.
 */
#include "datamodule/U_Servidor.h"

#include <cmath>

#include <QLocale>

#include "datamodule/CoreStatements.h"
#include "db/DatabaseError.h"
#include "db/Query.h"

namespace orbex {

namespace {

const char* const kAlias = "Data_Base";

// Accented letters keep their case, which QString::toUpper() would change: "São João" becomes "SãO
// JOãO".
QString asciiUpper(QString text)
{
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

// The key value as the text it is bound as: whole numbers without a decimal part, Null as
// empty text.
QString keyText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString(QLatin1String(""));
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Below 1e15 a double holds whole numbers exactly and the cast to qint64 cannot overflow,
        // so 42.0 becomes "42". The finite test comes first because infinity also equals its own
        // truncation.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        // Fractions use the default locale's decimal separator, without grouping: 1234.5 becomes
        // "1234,5" under Brazilian Portuguese. At most 15 significant digits are kept.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(number, 'g', 15);
    }
    // Spelled out because QVariant's own conversion gives lower-case "true" and "false".
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return datetime::toDisplayText(datetime::fromQDateTime(value.toDateTime()));
    default: return value.toString();
    }
}

} // namespace

QString NomeEmpresa(double codigo_empresa)
{
    // Zero and negative codes stand for all companies and return before any query exists, so this
    // path works without a session.
    if (codigo_empresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query query;
    query.setDatabaseName(QString::fromLatin1(kAlias));
    query.setSql({QString::fromUtf8(kSqlNomeEmpresa)});
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query.open();
    return asciiUpper(query.fieldByName(QStringLiteral("NOME")).asString());
}

std::unique_ptr<QImage> LogotipoEmpresa()
{
    try {
        db::Query query;
        query.setDatabaseName(QString::fromLatin1(kAlias));
        query.setSql(
            {QString::fromUtf8(kSqlLogotipoEmpresa[0]), QString::fromUtf8(kSqlLogotipoEmpresa[1])});
        query.open();
        if (query.isEmpty())
            return nullptr;
        db::Field& logotipo = query.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logotipo.isNull())
            return nullptr;
        auto image = std::make_unique<QImage>();
        // The image format is detected from the bytes themselves. Data that cannot be decoded
        // gives the same null result as a missing logo.
        if (!image->loadFromData(logotipo.asBlob()) || image->isNull())
            return nullptr;
        return image;
    } catch (const std::exception&) {
        // The logo is decoration: the report prints without it.
        return nullptr;
    }
}

QVariant BuscaCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                    const QString& condicao, const QVariant& valor)
{
    db::Query query;
    // The lower-case spelling finds the same connection, since Database::findByAlias ignores case.
    query.setDatabaseName(QStringLiteral("data_base"));
    query.addSql(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela
                 + QStringLiteral(" WHERE ") + campoChave + QStringLiteral(" = :1"));
    // The parentheses keep an OR inside the condition: with "A = 1 OR B = 2" the key must still
    // match, whereas without them a row with B = 2 would qualify under any key.
    if (!condicao.isEmpty())
        query.addSql(QStringLiteral("AND (") + condicao + QLatin1Char(')'));
    query.paramByName(QStringLiteral("1")).setAsString(keyText(valor));
    query.open();
    if (query.isEmpty())
        return {};
    return query.field(0).value();
}

QVariant EmpresaAtual()
{
    db::Query query;
    query.setDatabaseName(QString::fromLatin1(kAlias));
    query.setSql({QString::fromUtf8(kSqlEmpresaAtual)});
    query.open();
    // The result is a valid integer QVariant even for code 0, so callers must compare the number
    // rather than test for null.
    return QVariant(query.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

DateTime DataHoraServidor()
{
    db::Query query;
    query.setDatabaseName(QString::fromLatin1(kAlias));
    query.setSql({QString::fromUtf8(kSqlDataHoraServidor)});
    query.open();
    // The statement quotes this column name, which keeps its mixed case on the server.
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

} // namespace orbex
