/*
 * Builds the test database the export tests run on and reads back what they write. The constructor
 * creates a database in a temporary folder, connects to it under an alias and inserts four rows;
 * open() then selects from them, so a test that skips it works with a closed query. Workbooks are
 * read by a Python script that prints JSON, and folder listings leave the database's own files
 * out.
 */
#include "tests/reportwindow/ExportFixture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

#include "server/Database.h"

namespace orbex::test {

ExportDatabase::ExportDatabase()
{
    const std::string file = dir.path("orbex.db").toStdString();
    server::createDatabase(file, std::nullopt);
    m_session = server::Session::open(file, {"HOST"});
    // The alias links the queries to this session: both name "Data_Base" and hold no pointer to
    // it.
    m_database.setAliasName("Data_Base");
    m_database.setHandle(m_session.get());
    db::Query insert;
    insert.setDatabaseName("Data_Base");
    insert.setSql({"insert into orbex_pcp.pre_etiqueta (id_pre_etiqueta, data_criacao, "
                   "peso_liquido, usuario_criacao)",
                   " values (:id, :data, :peso, :usuario)"});
    // An invalid date, an invalid variant and a null string each stand for NULL.
    const struct
    {
        int id;
        QDateTime when;
        QVariant weight;
        QString user;
    } rows[] = {
        {1, QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)), 1234.5, "JOSÉ"},
        {2, QDateTime(QDate(2024, 3, 2), QTime(0, 0)), QVariant(), "00123"},
        {3, QDateTime(), 2.25, QString()},
        {4, QDateTime(QDate(2024, 3, 4), QTime(6, 30)), -0.125, "02/03/2024"},
    };
    // One query serves all rows, so every parameter is set or cleared each time; otherwise row 2
    // could keep the weight 1234.5 of row 1.
    for (const auto& r : rows) {
        insert.paramByName("id").setAsFloat(r.id);
        if (r.when.isValid())
            insert.paramByName("data").setAsDate(datetime::fromQDateTime(r.when));
        else
            insert.paramByName("data").clear();
        if (r.weight.isValid())
            insert.paramByName("peso").setAsFloat(r.weight.toDouble());
        else
            insert.paramByName("peso").clear();
        if (r.user.isNull())
            insert.paramByName("usuario").clear();
        else
            insert.paramByName("usuario").setAsString(r.user);
        insert.execSql();
    }
    query.setDatabaseName("Data_Base");
}

// Members are destroyed in reverse order, the session before the query, so the query is closed
// while its session still exists.
ExportDatabase::~ExportDatabase()
{
    query.close();
}

void ExportDatabase::open(int minId)
{
    // Allows a second call on a query that is already open.
    query.close();
    query.setSql({"select id_pre_etiqueta, data_criacao, peso_liquido, usuario_criacao",
                  "  from orbex_pcp.pre_etiqueta where id_pre_etiqueta > :minimo",
                  " order by id_pre_etiqueta"});
    query.paramByName("minimo").setAsFloat(minId);
    query.open();
}

QJsonObject readWorkbook(const QString& path)
{
    const QString script = QDir(sourceDir()).filePath("tests/reportwindow/read_xlsx.py");
    // Debian's python3 carries python3-openpyxl; another python3 first on the PATH may not.
    QString python = qEnvironmentVariable("ORBEX_PYTHON");
    if (python.isEmpty())
        python = QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                       : QStringLiteral("python3");
    const QString json = runProgram(python, {script, path});
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // ASSERT cannot be used in a function that returns a value, so a failed read is recorded and
    // an empty object returned.
    EXPECT_TRUE(doc.isObject()) << error.errorString().toStdString();
    return doc.object();
}

QStringList filesIn(const QString& folder)
{
    // Sorted by name, so two listings can be compared directly.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System,
                                               QDir::Name);
    files.removeIf([](const QString& name) { return name.startsWith("orbex.db"); });
    return files;
}

} // namespace orbex::test
