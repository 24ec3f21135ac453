/*
 * Maps an open query to table rows and columns, showing the rows read so far and fetching further
 * ones on demand. rebuild() fills m_columns, which turns a visible column into a field index, and
 * runs when the query opens or closes or the column settings change. Later growth goes through
 * grow(), which announces the new rows to the views. Cell texts are read from the query at each
 * request and not kept here.
 */
#include "controls/grid/QueryModel.h"

#include <algorithm>
#include <limits>

#include "db/DisplayText.h"
#include "ui/ErrorHandling.h"

namespace orbex::grid {

namespace {
bool isNumeric(db::FieldType type)
{
    using db::FieldType;
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Float;
}

// A cell as the grid shows it, from a row the query already holds.
QString cellText(const db::Query& query, int recNo, int field)
{
    // Takes a record number counted from 1 and a field index of the query, not a model row and
    // column.
    const QVariant value = query.rowValue(recNo, field);
    return db::displayText(value, query.field(field).dataType());
}
} // namespace

QueryModel::QueryModel(QObject* parent) : QAbstractTableModel(parent)
{ }

QueryModel::~QueryModel()
{
    for (const auto& c : m_connections)
        disconnect(c);
}

void QueryModel::setQuery(db::Query* query)
{
    // The old query's signals must be cut first, or its next opening would rebuild this model. The
    // rebuild at the end covers a new query that is already open.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_query = query;
    if (query) {
        m_connections.push_back(connect(query, &db::Query::opened, this, &QueryModel::rebuild));
        m_connections.push_back(connect(query, &db::Query::closed, this, &QueryModel::rebuild));
    }
    rebuild();
}

void QueryModel::hideField(const QString& name)
{
    if (m_hidden.contains(name, Qt::CaseInsensitive))
        return;
    m_hidden.append(name);
    rebuild();
}

void QueryModel::setHiddenFields(const QStringList& names)
{
    m_hidden = names;
    rebuild();
}

void QueryModel::setCheckField(const QString& name, const QString& checkedValue,
                               const QString& uncheckedValue)
{
    m_checkField = name;
    m_checked = checkedValue;
    m_unchecked = uncheckedValue;
    rebuild();
}

void QueryModel::setRowColours(std::function<RowColours(int row)> colours)
{
    m_colours = std::move(colours);
    // Views ask for colours again once told that cells changed. The test avoids an index with row
    // or column -1 while the model is empty.
    if (m_rows > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

void QueryModel::setIndicatorRow(int row)
{
    // The indicator is header text, so both rows must be reported: a move from 3 to 5 reports 3
    // and 5. Rows outside the held range, such as -1, report nothing.
    const int old = m_indicator;
    m_indicator = row;
    if (old >= 0 && old < m_rows)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < m_rows && row != old)
        emit headerDataChanged(Qt::Vertical, row, row);
}

void QueryModel::rebuild()
{
    beginResetModel();
    m_indicator = -1;
    m_columns.clear();
    m_rows = 0;
    m_checkColumn = -1;
    if (m_query && m_query->isActive()) {
        for (int i = 0; i < m_query->fieldCount(); ++i) {
            const QString name = m_query->field(i).fieldName();
            if (m_hidden.contains(name, Qt::CaseInsensitive))
                continue;
            // size() is the position the field is about to take. With fields ID, SEL and NAME, ID
            // hidden and SEL as check field, m_columns becomes {1, 2} and m_checkColumn 0. A
            // hidden field is skipped before this test, so it cannot be the check-box column.
            if (!m_checkField.isEmpty() && name.compare(m_checkField, Qt::CaseInsensitive) == 0)
                m_checkColumn = int(m_columns.size());
            m_columns.push_back(i);
        }
        // The rows the query read while opening are shown at once; the view asks for more.
        m_rows = m_query->recordCount();
    }
    endResetModel();
    emit columnsRebuilt();
}

int QueryModel::fieldIndex(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[column] : -1;
}

int QueryModel::columnOfField(const QString& name) const
{
    if (!m_query || !m_query->isActive())
        return -1;
    for (int c = 0; c < int(m_columns.size()); ++c) {
        if (m_query->field(m_columns[c]).fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// Looks the field up in the query and not in m_columns, so hidden fields can be read too. A row
// not yet shown gives an empty string; nothing is fetched for it.
QString QueryModel::value(int row, const QString& fieldName) const
{
    if (!m_query || !m_query->isActive() || row < 0 || row >= m_rows)
        return QString();
    const db::Field* f = m_query->findField(fieldName);
    return f ? cellText(*m_query, row + 1, f->index()) : QString();
}

void QueryModel::grow(int rows)
{
    if (!m_query || !m_query->isActive() || rows <= m_rows)
        return;
    // Fetching comes before the insertion, so a read that throws leaves the model unchanged. With
    // 50 rows shown, 100 requested and 70 held afterwards, rows 50 to 69 are inserted.
    const int held = m_query->fetchUpTo(rows);
    if (held > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, held - 1);
        // Must change before endInsertRows, whose rowsInserted signal makes listeners such as the
        // grid's footer read rowCount().
        m_rows = held;
        endInsertRows();
    }
}

bool QueryModel::ensureRow(int row)
{
    if (row < m_rows)
        return row >= 0;
    // Works during a pause as well, which holds back canFetchMore and fetchMore but not this.
    grow(row + 1);
    return row < m_rows;
}

void QueryModel::fetchAll()
{
    grow(std::numeric_limits<int>::max());
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_query || !m_query->isActive() || index.row() >= m_rows
        || index.column() >= int(m_columns.size()))
        return {};
    const int field = m_columns[index.column()];
    const int recNo = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == m_checkColumn)
            return {};
        return cellText(*m_query, recNo, field);
    case Qt::CheckStateRole:
        if (index.column() != m_checkColumn)
            return {};
        // Compares the display text, case included; a text that differs from m_checked reads as
        // unchecked.
        return cellText(*m_query, recNo, field) == m_checked ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (index.column() == m_checkColumn)
            return int(Qt::AlignCenter);
        if (isNumeric(m_query->field(field).dataType()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (!m_colours)
            return {};
        const RowColours colours = m_colours(index.row());
        const QColor& c = role == Qt::ForegroundRole ? colours.text : colours.background;
        // An invalid colour leaves the view's own palette in use.
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default: return {};
    }
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != m_checkColumn
        || !m_query || !m_query->isActive() || index.row() >= m_rows)
        return false;
    const bool on = value.toInt() == Qt::Checked;
    bool stored = false;
    // A value the field cannot hold is the caller's fault; it reaches the error handling.
    ui::runGuarded(this, [&] {
        m_query->setRowValue(index.row() + 1, m_columns[index.column()],
                             on ? m_checked : m_unchecked);
        // Reached only when setRowValue did not throw; otherwise no change is announced.
        stored = true;
    });
    // The whole row is reported, not just the cell, because the row's colours may depend on the
    // stored value.
    if (stored)
        emit dataChanged(this->index(index.row(), 0),
                         this->index(index.row(), int(m_columns.size()) - 1));
    return stored;
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The check box is toggled by the grid (a click anywhere in its cell, or Space), not by
    // the item delegate, which only reacts on the indicator itself.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other rows get an empty text, where the base class would number them.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section == m_indicator ? QStringLiteral("\u25B6") : QString();
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_query || !m_query->isActive()
        || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == m_checkColumn)
        return QString();
    return m_query->field(m_columns[section]).displayLabel();
}

void QueryModel::pauseFetching(bool paused)
{
    // Pauses nest: after two calls with true, the first call with false leaves fetching paused and
    // the second emits fetchResumed. Each false must pair with an earlier true.
    m_paused += paused ? 1 : -1;
    if (m_paused == 0)
        emit fetchResumed();
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid() || m_paused > 0 || !m_query || !m_query->isActive())
        return false;
    // The second test covers rows the query already holds but the model does not show yet, say 80
    // against 50, even when nothing is left to fetch.
    return !m_query->isFetchedAll() || m_query->recordCount() > m_rows;
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_paused > 0)
        return;
    // A failing read (the server ends the cursor) goes to the error handling: the view
    // calls this from its own painting.
    ui::runGuarded(this, [&] { grow(m_rows + m_batch); });
}

} // namespace orbex::grid
