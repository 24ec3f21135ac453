#pragma once

#include <set>
#include <string>
#include <vector>

namespace orbex::server::sql {

// What one WHERE condition reads of its own query block: the sources (by FROM position)
// named plainly and those named with Oracle's outer-join mark, "b.id(+)".
struct JoinRefs
{
    std::set<int> plain;
    std::set<int> plus;
    bool hasSubquery = false;
};

// Turns Oracle's old-style outer joins into SQLite's FROM clause. A source whose columns
// carry (+) in a WHERE condition is optional: it is LEFT JOINed, ON those conditions, once
// every source they also read stands in FROM before it; the other sources stay a plain
// comma list, in FROM order. With no plain source to join to, the (+) conditions are mere
// filters. Rejects what Oracle rejects: ORA-01468 (one condition marking two sources),
// ORA-01799 (a (+) condition with a subquery), ORA-01416 (sources outer-joined to each
// other).
class OuterJoinPlanner
{
public:
    // What stands in FROM for each source of the block, in FROM order.
    explicit OuterJoinPlanner(std::vector<std::string> sourceFroms);

    // One translated WHERE conjunct and what it reads.
    void add(const std::string& conditionSql, const JoinRefs& refs);

    struct Plan
    {
        std::string from;               // the FROM clause, without the word
        std::vector<std::string> where; // the conditions left for WHERE, ANDed
    };
    Plan plan() const;

private:
    bool ready(std::size_t source, const std::vector<bool>& placed) const;

    std::vector<std::string> m_froms;
    std::vector<std::string> m_where;
    std::vector<std::vector<std::string>> m_on; // per optional source, its (+) conditions
    std::vector<std::set<int>> m_dependsOn;     // per optional source, what its ON reads
    std::vector<bool> m_optional;
};

} // namespace orbex::server::sql
