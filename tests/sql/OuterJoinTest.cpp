/*
 * Checks how Oracle's (+) outer joins become SQLite LEFT JOINs. Statements go through translate()
 * with a small fixed catalog, and joinsOf() cuts the result down to its FROM and WHERE for
 * comparison with a table of expected texts. A second table lists uses of (+) that must fail, each
 * with its Oracle error code. The last test leaves the translator out and hands the planner
 * ready-made conditions, which separates a fault in join ordering from one in parsing.
 */
#include <gtest/gtest.h>

#include <map>

#include "server/sql/OracleError.h"
#include "server/sql/OuterJoinPlanner.h"
#include "server/sql/Translator.h"

namespace orbex::server::sql {
namespace {

// Three tables A, B and C with the columns ID and X, stored under their own lower-case names.
class ThreeTables : public Catalog
{
public:
    bool hasTable(const std::string& name) const override
    {
        // Compared without folding case, so a name must arrive in lower case to be found.
        return name == "a" || name == "b" || name == "c";
    }
    std::vector<std::pair<std::string, ColumnType>> columns(const std::string& name) const override
    {
        // An unknown table yields an empty column list, not an error.
        if (!hasTable(name))
            return {};
        return {{"id", ColumnType::Number}, {"x", ColumnType::Number}};
    }
    std::string storageName(const std::string& name) const override { return name; }
    // With no functions or procedures known, a name in a test statement can only resolve to a
    // table or column.
    bool hasFunction(const std::string&) const override { return false; }
    bool hasProcedure(const std::string&) const override { return false; }
};

// The FROM and WHERE of a translated "select a.id from <from> where <where>", quotes
// dropped: "a AS a_1 LEFT JOIN b AS b_2 ON (a_1.id = b_2.id)".
std::string joinsOf(const std::string& from, const std::string& where)
{
    const Translation t = translate("select 1 from " + from + " where " + where, ThreeTables());
    // The select list is the constant 1, so the first " FROM " belongs to the outer query; the 6
    // skips its six characters.
    std::string sql = t.sqlite.substr(t.sqlite.find(" FROM ") + 6);
    std::erase(sql, '"');
    return sql;
}

struct JoinCase
{
    const char* what;
    const char* from;
    const char* where;
    const char* joins; // FROM ... WHERE ... as SQLite gets it
};

// The number in an alias is the source's position in FROM, not in the join order: "c, b, a" gives
// c_1, b_2 and a_3 although a is joined first. A marked condition moves into the ON of its table,
// an unmarked one stays in WHERE, and WHERE disappears when nothing is left for it.
const JoinCase kJoinCases[] = {
    {"no (+): a plain comma list", "a, b", "a.id = b.id",
     "a AS a_1, b AS b_2 WHERE (a_1.id = b_2.id)"},
    {"the marked table is left-joined", "a, b", "a.id = b.id(+)",
     "a AS a_1 LEFT JOIN b AS b_2 ON (a_1.id = b_2.id)"},
    {"whichever side the mark stands on", "a, b", "b.id(+) = a.id",
     "a AS a_1 LEFT JOIN b AS b_2 ON (b_2.id = a_1.id)"},
    {"the optional table first in FROM still joins after", "b, a", "a.id = b.id(+)",
     "a AS a_2 LEFT JOIN b AS b_1 ON (a_2.id = b_1.id)"},
    {"all (+) conditions of a table make its ON", "a, b",
     "a.id = b.id(+) and b.x(+) = 5 and a.x > 1",
     "a AS a_1 LEFT JOIN b AS b_2 ON (a_1.id = b_2.id) AND (b_2.x = 5) WHERE (a_1.x > 1)"},
    {"a chain joins in dependency order", "c, b, a", "a.id = b.id(+) and b.x = c.id(+)",
     "a AS a_3 LEFT JOIN b AS b_2 ON (a_3.id = b_2.id) LEFT JOIN c AS c_1 ON (b_2.x = c_1.id)"},
    {"two optional tables of one inner table", "a, b, c", "a.id = b.id(+) and a.id = c.id(+)",
     "a AS a_1 LEFT JOIN b AS b_2 ON (a_1.id = b_2.id) LEFT JOIN c AS c_3 ON (a_1.id = c_3.id)"},
    {"with nothing to join to, (+) only filters", "b", "b.x(+) = 1", "b AS b_1 WHERE (b_1.x = 1)"},
    {"aliases name the sources", "a p, b q", "p.id = q.id(+)",
     "a AS p_1 LEFT JOIN b AS q_2 ON (p_1.id = q_2.id)"},
};

TEST(OuterJoin, TurnsMarkedConditionsIntoLeftJoins)
{
    for (const JoinCase& c : kJoinCases)
        EXPECT_EQ(joinsOf(c.from, c.where), c.joins) << c.what;
}

struct RejectCase
{
    const char* what;
    const char* from;
    const char* where;
    // The number alone, without the "ORA-" prefix: 1468 stands for ORA-01468.
    int code;
};

// In the case of tables joined to each other, b has to wait for a and a for b, so no join order
// exists.
const RejectCase kRejectCases[] = {
    {"one condition marking two tables", "a, b", "a.id(+) = b.id(+)", 1468},
    {"a (+) condition with a subquery", "a, b", "b.id(+) = (select max(id) from c)", 1799},
    {"tables outer-joined to each other", "a, b", "a.id = b.id(+) and b.x = a.x(+)", 1416},
    {"(+) under OR", "a, b", "a.id = b.id(+) or a.x = 1", 1719},
    {"(+) in IN", "a, b", "b.id(+) in (1, 2) and a.id = b.id(+)", 1719},
    {"(+) on a correlation column", "a, b",
     "a.id = b.id and exists (select 1 from c where c.id = a.id(+))", 1705},
    {"(+) on a name no table has", "a, b", "a.id = b.nada(+)", 904},
};

TEST(OuterJoin, RejectsWhatOracleRejects)
{
    for (const RejectCase& c : kRejectCases) {
        try {
            joinsOf(c.from, c.where);
            // Reached only when translation succeeded. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), c.code) << c.what << ": " << e.what();
        }
    }
}

TEST(OuterJoin, MarkOutsideWhereIsNotAllowed)
{
    EXPECT_THROW(
        {
            try {
                translate("select b.id(+) from a, b", ThreeTables());
            } catch (const OracleError& e) {
                EXPECT_EQ(e.code(), 30563);
                // The exception has to go on to EXPECT_THROW, which would otherwise report that
                // nothing was thrown. The inner handler exists only to check the code.
                throw;
            }
        },
        OracleError);
}

TEST(OuterJoinPlanner, PlansFromWhatEachConditionReads)
{
    OuterJoinPlanner planner({"A", "B", "C"});
    // The numbers index the source list above. The first set holds the tables a condition reads
    // unmarked, the second the marked one, so this condition joins C (2) to B (1). It is added
    // before the one that joins B to A, yet the plan must place B first, since C's ON reads B.
    planner.add("c_on_b", JoinRefs{{1}, {2}, false});
    planner.add("b_on_a", JoinRefs{{0}, {1}, false});
    // With no marked table the condition belongs to no ON and ends up in the plan's where list.
    planner.add("a_filter", JoinRefs{{0}, {}, false});
    const OuterJoinPlanner::Plan plan = planner.plan();
    EXPECT_EQ(plan.from, "A LEFT JOIN B ON b_on_a LEFT JOIN C ON c_on_b");
    EXPECT_EQ(plan.where, std::vector<std::string>{"a_filter"});
}

} // namespace
} // namespace orbex::server::sql
