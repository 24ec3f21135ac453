/*
 * Checks the parts of Database and Query that work without a connection: finding a database by its
 * alias, the list of parameter lines, and the parameters a query derives from its statement.
 * Aliases are visible across the process for as long as their Database object lives, so the
 * objects here are local and take their names with them when a test ends.
 */
#include <gtest/gtest.h>

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Query.h"

using namespace orbex::db;

namespace {

TEST(Database, AliasIsFoundWithoutRegardToCase)
{
    Database db;
    db.setAliasName(QStringLiteral("Data_Base"));
    for (const char* spelling : {"Data_Base", "data_base", "DATA_BASE", "dAtA_bAsE"})
        EXPECT_EQ(Database::findByAlias(QString::fromLatin1(spelling)), &db) << spelling;
    // One letter short: the whole alias has to match, not just its beginning.
    EXPECT_EQ(Database::findByAlias(QStringLiteral("Data_Bas")), nullptr);
}

TEST(Database, ANewerNamesakeWinsUntilItGoes)
{
    Database first;
    first.setAliasName(QStringLiteral("Data_Base"));
    {
        Database second;
        second.setAliasName(QStringLiteral("DATA_BASE"));
        EXPECT_EQ(Database::findByAlias(QStringLiteral("data_base")), &second);
    }
    // The inner block has destroyed the second database, so the name leads back to the first,
    // which was hidden but not forgotten.
    EXPECT_EQ(Database::findByAlias(QStringLiteral("data_base")), &first);
}

TEST(Database, ParameterLinesKeepOrderAndDuplicatesAndALookUpFindsTheFirst)
{
    Database db;
    db.setParams({QStringLiteral("LANGUAGE=2"), QStringLiteral("SERVER NAME=a"),
                  QStringLiteral("language=3"), QStringLiteral("SCHEMA CACHE DIR="),
                  QStringLiteral("NOVALUE")});
    bool found = false;
    EXPECT_EQ(db.paramValue(QStringLiteral("Language"), &found), QStringLiteral("2"));
    EXPECT_TRUE(found);
    // An empty value reads the same as a missing name, so the found flag is what tells them apart:
    // true here, false for PASSWORD below.
    EXPECT_EQ(db.paramValue(QStringLiteral("SCHEMA CACHE DIR"), &found), QString());
    EXPECT_TRUE(found);
    db.paramValue(QStringLiteral("PASSWORD"), &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(db.params().size(), 5);

    db.setParamsText(QString());
    EXPECT_TRUE(db.params().isEmpty());
}

TEST(Database, QueryOnAnUnknownAliasOrDriverFails)
{
    Query q;
    q.setDatabaseName(QStringLiteral("Nenhum_Alias"));
    q.setSql({QStringLiteral("select 1 from dual")});
    EXPECT_THROW(q.open(), DatabaseError);

    Database db;
    db.setAliasName(QStringLiteral("Outro"));
    db.setDriverName(QStringLiteral("ORACLE"));
    int dummy = 0;
    EXPECT_THROW(db.setHandle(&dummy), DatabaseError);
    EXPECT_FALSE(db.isConnected());
}

TEST(Query, ChangingTheStatementKeepsValuesOfNamesThatRemain)
{
    Query q;
    q.setSql({QStringLiteral("select :a, :b from dual")});
    q.paramByName(QStringLiteral("A")).setAsFloat(1.5);
    q.paramByName(QStringLiteral("b")).setAsString(QStringLiteral("x"));
    // The new statement drops :a and moves :b from index 1 to 0. The value "x" follows the name
    // rather than the position, and :c starts without a type.
    q.setSql({QStringLiteral("select :b, :c from dual")});
    ASSERT_EQ(q.paramCount(), 2);
    EXPECT_EQ(q.param(0).type(), orbex::db::ParamType::Text);
    EXPECT_EQ(q.param(0).value().toString(), QStringLiteral("x"));
    EXPECT_EQ(q.param(1).type(), orbex::db::ParamType::Unknown);
    EXPECT_EQ(q.findParam(QStringLiteral("a")), nullptr);
    EXPECT_THROW(q.paramByName(QStringLiteral("a")), DatabaseError);
}

} // namespace
