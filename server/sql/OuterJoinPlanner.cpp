/*
 * Sorts WHERE conditions into plain filters and join conditions, then builds a FROM clause in
 * which the optional sources come last. add() fills lists indexed by FROM position and plan()
 * reads them without changing them, so the conditions must be added before plan() is called.
 * plan() places the plain sources first, then goes round the rest until all are placed or a round
 * gets nowhere.
 */
#include "server/sql/OuterJoinPlanner.h"

#include "server/sql/OracleError.h"

namespace orbex::server::sql {

OuterJoinPlanner::OuterJoinPlanner(std::vector<std::string> sourceFroms)
    : m_froms(std::move(sourceFroms)),
      m_on(m_froms.size()),
      m_dependsOn(m_froms.size()),
      m_optional(m_froms.size(), false)
{ }

void OuterJoinPlanner::add(const std::string& conditionSql, const JoinRefs& refs)
{
    if (refs.plus.empty()) {
        m_where.push_back(conditionSql);
        return;
    }
    if (refs.plus.size() > 1)
        throw OracleError(1468, "a predicate may reference only one outer-joined table");
    if (refs.hasSubquery)
        throw OracleError(1799, "a column may not be outer-joined to a subquery");
    const int optional = *refs.plus.begin();
    const auto index = std::size_t(optional);
    m_optional[index] = true;
    m_on[index].push_back(conditionSql);
    // A condition may also name its optional source plainly. Recording that as a dependency would
    // make the source wait for itself and end in ORA-01416.
    for (int d : refs.plain)
        if (d != optional)
            m_dependsOn[index].insert(d);
}

bool OuterJoinPlanner::ready(std::size_t source, const std::vector<bool>& placed) const
{
    for (int d : m_dependsOn[source])
        if (!placed[std::size_t(d)])
            return false;
    return true;
}

OuterJoinPlanner::Plan OuterJoinPlanner::plan() const
{
    Plan plan;
    plan.where = m_where;
    const std::size_t n = m_froms.size();
    std::vector<bool> placed(n, false);
    auto append = [&](std::size_t i) {
        plan.from += (plan.from.empty() ? "" : ", ") + m_froms[i];
        placed[i] = true;
    };
    for (std::size_t i = 0; i < n; ++i)
        if (!m_optional[i])
            append(i);
    bool anyInner = !plan.from.empty();
    // Each round joins the optional sources whose ON reads only sources already placed.
    for (;;) {
        bool progress = false, remaining = false;
        // A source placed here counts at once for the later ones in the same round. With FROM c,
        // b, a, where c needs b and b needs a, the first round joins b and the second joins c.
        for (std::size_t i = 0; i < n; ++i) {
            if (placed[i])
                continue;
            remaining = true;
            if (!ready(i, placed))
                continue;
            std::string on;
            for (const std::string& t : m_on[i])
                on += (on.empty() ? "" : " AND ") + t;
            if (!anyInner) {
                // Nothing to join to: the (+) conditions are plain filters.
                append(i);
                plan.where.push_back(on);
                anyInner = true;
            } else {
                plan.from += " LEFT JOIN " + m_froms[i] + " ON " + on;
                placed[i] = true;
            }
            progress = true;
        }
        if (!remaining)
            break;
        if (!progress)
            throw OracleError(1416, "two tables cannot be outer-joined to each other");
    }
    return plan;
}

} // namespace orbex::server::sql
