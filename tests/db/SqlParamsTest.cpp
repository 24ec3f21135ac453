/*
 * Runs parseSqlParams over a table of SQL texts and compares three results for each: the distinct
 * bind names, the order in which binds refer to those names, and the text with each bind turned
 * into a question mark.
 */
#include <gtest/gtest.h>

#include "db/SqlParams.h"

using orbex::db::parseSqlParams;

namespace {

struct Case
{
    const char* what;
    const char* sql;
    // Names match without regard to case and keep the spelling met first: ":Data", ":DATA" and
    // ":data" give the single entry "Data".
    QStringList names;
    // One index into names for each question mark, in text order. ":b", ":a", ":b" gives names {b,
    // a} and occurrences {0, 1, 0}, so a repeated name can be bound at each of its places.
    QList<int> occurrences;
    const char* positional;
};

class SqlParamsCases : public ::testing::TestWithParam<Case>
{ };

TEST_P(SqlParamsCases, FindsTheBindsOutsideQuotesAndComments)
{
    const Case& c = GetParam();
    const auto parsed = parseSqlParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(parsed.names, c.names) << c.what;
    EXPECT_EQ(parsed.occurrences, c.occurrences) << c.what;
    EXPECT_EQ(parsed.positional, QString::fromUtf8(c.positional)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SqlParamsCases,
    ::testing::Values(
        Case{"one name three times, any case",
             "a = :Data or b = :DATA or c = :data",
             {"Data"},
             {0, 0, 0},
             "a = ? or b = ? or c = ?"},
        Case{"names in order of first appearance",
             "x = :b and y = :a and z = :b",
             {"b", "a"},
             {0, 1, 0},
             "x = ? and y = ? and z = ?"},
        Case{"numeric name", "WHERE k = :1", {"1"}, {0}, "WHERE k = ?"},
        Case{"colons inside literals and quoted names",
             "select '10:30', \"a:b\" from t where x = :x",
             {"x"},
             {0},
             "select '10:30', \"a:b\" from t where x = ?"},
        Case{"doubled quote stays in the literal",
             "select 'it''s :no' from t",
             {},
             {},
             "select 'it''s :no' from t"},
        Case{"comments",
             "/*PRG#8425 :no */ select 1 -- :nor\n from t where a=:yes",
             {"yes"},
             {0},
             "/*PRG#8425 :no */ select 1 -- :nor\n from t where a=?"},
        Case{"assignment and casts are no binds", "x := 1; y::int", {}, {}, "x := 1; y::int"},
        Case{"block with a bind",
             "BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(:empresa); END;",
             {"empresa"},
             {0},
             "BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(?); END;"}));

} // namespace
