#pragma once

// Private to the report viewer: only the engine/Viewer*.cpp files include this header.

#include <QAbstractTableModel>

namespace orbex::engine {

class TextSearch;

// The hits of the search, one line each: the page and the text of the line the hit stands
// on (worked out only for the lines the list shows).
class HitListModel : public QAbstractTableModel
{
public:
    // The text column's roles besides its text: where the hit starts in the line and its
    // length, so the line can be shortened around the hit.
    static constexpr int MatchStartRole = Qt::UserRole;
    static constexpr int MatchLengthRole = Qt::UserRole + 1;

    HitListModel(const TextSearch& search, QObject* parent);

    void reset();
    // Shows the hits found since the last call.
    void catchUp();

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TextSearch& m_search;
    int m_rows = 0;
};

} // namespace orbex::engine
