/*
 * Serves the hits of a search to a table view as two columns, page and line text. The view knows
 * only the m_rows rows announced to it, so hits found since show up at the next catchUp(). After
 * the hits are replaced, reset() has to come before the view reads again, because data() checks a
 * row against m_rows and not against the hits.
 */
#include "engine/ViewerHitListModel.h"

#include "engine/TextSearch.h"

namespace orbex::engine {

HitListModel::HitListModel(const TextSearch& search, QObject* parent)
    : QAbstractTableModel(parent), m_search(search)
{ }

void HitListModel::reset()
{
    beginResetModel();
    m_rows = 0;
    endResetModel();
}

void HitListModel::catchUp()
{
    const int count = int(m_search.hits().size());
    if (count <= m_rows)
        return;
    // The last argument is the last new row itself: with 3 rows shown and 5 hits found, rows 3 to
    // 4 go in.
    beginInsertRows(QModelIndex(), m_rows, count - 1);
    m_rows = count;
    endInsertRows();
}

int HitListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : m_rows;
}

int HitListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant HitListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || !m_search.document())
        return QVariant();
    const TextSearch::Hit& hit = m_search.hits()[size_t(index.row())];
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() == 1))
        return index.column() == 0 ? QVariant(hit.page)
                                   : QVariant(TextSearch::lineText(*m_search.document(), hit));
    if (role == MatchStartRole && index.column() == 1) {
        int start = -1;
        TextSearch::lineText(*m_search.document(), hit, &start);
        return start;
    }
    if (role == MatchLengthRole && index.column() == 1)
        return hit.length;
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant HitListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Pág.") : QStringLiteral("Texto");
    return QVariant();
}

} // namespace orbex::engine
