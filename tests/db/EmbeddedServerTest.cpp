// The connection layer on the embedded Orbex server itself (its dialect and schema).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/DisplayText.h"
#include "db/Query.h"
#include "server/Database.h"
#include "server/Session.h"

using namespace orbex;
using namespace orbex::db;

namespace {

// Goes by way of QDateTime; without a time the result is midnight, the lower end of a day.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return datetime::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

// Members are destroyed in reverse order: the query first, then the database, then the host
// session, and last the folder that holds their file. Each test chooses how the database connects,
// through setHandle or setParams.
class EmbeddedServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_file = m_dir.filePath(QStringLiteral("orbex.db")).toStdString();
        server::createDatabase(m_file, std::nullopt);
        host = server::Session::open(m_file, {"HOST"});
        database.setAliasName(QStringLiteral("Data_Base"));
    }

    // Replaces the previous query, so a reference from an earlier call dangles afterwards. The
    // name differs from the alias in case only, so the tests rely on a lookup that ignores case.
    Query& query(const QStringList& sql)
    {
        m_query = std::make_unique<Query>();
        m_query->setDatabaseName(QStringLiteral("data_base"));
        m_query->setSql(sql);
        return *m_query;
    }

    QTemporaryDir m_dir;
    std::string m_file;
    std::unique_ptr<server::Session> host;
    Database database;
    std::unique_ptr<Query> m_query;
};

// Writes and reads back through one adopted session, with parameter and field names in mixed case,
// and then checks that letting go of the handle closes the query but not the session.
TEST_F(EmbeddedServer, BindsAndReadsEveryTypeInTheAdoptedSession)
{
    database.setHandle(host.get());
    Query& insert = query(
        {QStringLiteral("insert into orbex_pcp.pre_etiqueta"),
         QStringLiteral(" (id_pre_etiqueta, data_criacao, peso_liquido, usuario_criacao)"),
         QStringLiteral(" values (:id, :data, :peso, :usuario)")});
    insert.paramByName(QStringLiteral("ID")).setAsFloat(1);
    insert.paramByName(QStringLiteral("Data")).setAsDate(at(2024, 3, 1, 23, 59, 59));
    insert.paramByName(QStringLiteral("peso")).setAsFloat(12.345);
    insert.paramByName(QStringLiteral("usuario")).setAsString(QStringLiteral("José"));
    insert.execSql();
    EXPECT_EQ(insert.rowsAffected(), 1);
    // The second run reuses the same query with new values; the two cleared parameters must arrive
    // as NULL.
    insert.paramByName(QStringLiteral("id")).setAsFloat(2);
    insert.paramByName(QStringLiteral("data")).setAsDate(at(2024, 3, 2));
    insert.paramByName(QStringLiteral("peso")).clear();
    insert.paramByName(QStringLiteral("usuario")).clear();
    insert.execSql();

    Query& q = query(
        {QStringLiteral("select id_pre_etiqueta, data_criacao, peso_liquido, usuario_criacao"),
         QStringLiteral("  from orbex_pcp.pre_etiqueta"),
         QStringLiteral(" where data_criacao >= :ini and data_criacao < :ini + 1"),
         QStringLiteral(" order by id_pre_etiqueta")});
    // :ini stands twice in the text but is one parameter. The range is half-open: from 1 March it
    // takes 23:59:59 of that day and leaves out 2 March 00:00, which is the second row.
    ASSERT_EQ(q.paramCount(), 1);
    q.paramByName(QStringLiteral("INI")).setAsDate(at(2024, 3, 1));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID_PRE_ETIQUETA")).dataType(), FieldType::Integer);
    EXPECT_EQ(q.fieldByName(QStringLiteral("data_criacao")).dataType(), FieldType::DateTime);
    EXPECT_EQ(q.fieldByName(QStringLiteral("peso_liquido")).dataType(), FieldType::Float);
    EXPECT_EQ(q.fieldByName(QStringLiteral("usuario_criacao")).dataType(), FieldType::Text);
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_EQ(displayText(q.field(1)), QStringLiteral("01/03/2024 23:59:59"));
    EXPECT_DOUBLE_EQ(q.field(2).asFloat(), 12.345);
    EXPECT_EQ(q.field(3).asString(), QStringLiteral("José"));
    q.next();
    EXPECT_TRUE(q.eof()) << "the second row lies on the next day";

    // Reopening with a new value moves the range to 2 March, where the row with the NULLs lies; a
    // NULL text reads as an empty string.
    q.close();
    q.paramByName(QStringLiteral("ini")).setAsDate(at(2024, 3, 2));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 2);
    EXPECT_TRUE(q.field(2).isNull());
    EXPECT_TRUE(q.field(3).isNull());
    EXPECT_EQ(q.field(3).asString(), QString());

    database.setHandle(nullptr);
    EXPECT_FALSE(q.isActive());
    // The host's session goes on.
    auto check = host->prepare("select count(*) from orbex_pcp.pre_etiqueta");
    check->execute();
    ASSERT_TRUE(check->next());
    EXPECT_EQ(check->integer(0), 2);
}

// With no handle set, opening the query makes the database connect by itself from its parameters;
// the lower-case user name comes back in upper case.
TEST_F(EmbeddedServer, OwnSessionOpensTheFileNamedBySERVERNAMEAsTheUser)
{
    database.setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(m_file),
                        QStringLiteral("USER NAME=operador")});
    Query& q = query({QStringLiteral("select USER from dual")});
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("OPERADOR"));
    EXPECT_FALSE(database.isAdopted());
    auto* own = static_cast<server::Session*>(database.handle());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, host.get());
    database.close();
    EXPECT_FALSE(database.isConnected());

    // No file exists at this path, and opening it must fail, not create a new database.
    database.setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(m_file + ".absent"),
                        QStringLiteral("USER NAME=operador")});
    try {
        query({QStringLiteral("select USER from dual")}).open();
        // FAIL returns from the test and throws nothing, so the catch below sees only the error of
        // the open.
        FAIL() << "a missing database file must fail";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-"))) << e.what();
    }
    EXPECT_FALSE(database.isConnected());
}

// Only the start of the message is compared, so the test holds the error code fixed and leaves the
// rest of the wording free.
TEST_F(EmbeddedServer, ServerErrorsArriveInTheServersWording)
{
    database.setHandle(host.get());
    try {
        query({QStringLiteral("select x from orbex_pcp.nao_existe")}).open();
        FAIL() << "a missing table must fail";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-00942"))) << e.what();
    }
}

} // namespace
