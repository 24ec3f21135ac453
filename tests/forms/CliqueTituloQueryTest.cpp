/*
 * Runs a title click against a real query on an embedded database, to show that the rewritten
 * statement is valid and returns rows in the new order. SetUp links session, database and query by
 * alias name and opens the query; the tests then call CliqueTitulo and read back rows, SQL lines
 * and cursor.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "forms/C_Consult_Form5.h"
#include "tests/db/EmbeddedDb.h"

using namespace orbex;

namespace {

class CliqueTituloQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session = db.open();
        database.setAliasName(QStringLiteral("Data_Base"));
        database.setDriverName(QStringLiteral("embedded"));
        database.setHandle(static_cast<server::Session*>(session.get()));
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql({QStringLiteral("select codigo, nome"), QStringLiteral("from orbex.produto")});
        query.open();
    }
    // Undoes SetUp in reverse: the query closes while the database still has its session handle.
    void TearDown() override
    {
        query.close();
        database.setHandle(nullptr);
    }

    // Reads from the first row each time, so it can be called again after every reopening.
    QStringList names()
    {
        QStringList out;
        for (query.first(); !query.eof(); query.next())
            out << query.fieldByName(QStringLiteral("nome")).asString();
        return out;
    }

    test::EmbeddedDb db{"create table orbex__produto(codigo INTEGER, nome VARCHAR2(20));"
                        "insert into orbex__produto values (1, 'Pernil'), (2, 'Costela'),"
                        " (3, 'Alcatra');"};
    std::unique_ptr<server::Session> session;
    db::Database database;
    db::Query query;
    forms::TF_Consult_Form5 w;
};

// Field names as the server gives them, in upper case: the sort clause quotes them, and a
// quoted name is matched exactly.
TEST_F(CliqueTituloQuery, ReopensTheQueryInTheClickedColumnsOrder)
{
    w.CliqueTitulo(query, QStringLiteral("NOME"));
    ASSERT_TRUE(query.isActive());
    EXPECT_EQ(names(), QStringList({"Alcatra", "Costela", "Pernil"}));
    // Two original lines, two markers and one ORDER BY line make five; a second click must not add
    // to them.
    EXPECT_EQ(query.sql().size(), 5);

    w.CliqueTitulo(query, QStringLiteral("CODIGO"));
    EXPECT_EQ(names(), QStringList({"Pernil", "Costela", "Alcatra"}));
    EXPECT_EQ(query.sql().size(), 5) << "only the sort lines were replaced";
}

TEST_F(CliqueTituloQuery, AFailingOpenKeepsTheNewLinesAndRestoresTheCursor)
{
    // Dropping the table makes the next open fail after the SQL has already been rewritten.
    query.close();
    test::EmbeddedDb::exec(*session, "drop table orbex__produto");
    EXPECT_THROW(w.CliqueTitulo(query, QStringLiteral("NOME")), db::DatabaseError);
    EXPECT_EQ(query.sql().last(), QStringLiteral("ORDER BY \"NOME\""));
    EXPECT_FALSE(query.isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
