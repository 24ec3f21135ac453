#pragma once

#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QStringList>

#include "db/Query.h"

namespace orbex::grid {

// Colours of one row; an invalid colour leaves the grid's own.
struct RowColours
{
    QColor text;
    QColor background;
};

// An item model over an open db::Query, read-only except for one optional check-box column.
// Rows come from the query as the view asks for them (canFetchMore/fetchMore), a batch at a
// time: a result of a million rows opens at once and only the rows seen are kept.
// Cells read the rows the query has already read, without moving its current row.
//
// Columns are the query's fields in result order, titled with their display labels, except
// the fields hidden by name (matched without regard to case), rebuilt at every open.
// The model follows the query by itself: it resets when the query opens or closes.
//
//   grid::QueryModel model;
//   model.setQuery(&query);                 // before or after query.open()
//   model.hideField("ROWID");               // kept across reopenings
//   model.setCheckField("SEL");             // a check box bound to SEL ("1"/"0"), editable;
//                                           // a click stores a local edit in the query
//   model.setRowColours([&](int row) {      // 0-based row of the model
//       return grid::RowColours{model.value(row, "ATIVO") == "1" ? Qt::black : Qt::red, {}};
//   });
// DataGrid (DataGrid.h) shows a model and keeps the query's current row and the view's in step.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryModel(QObject* parent = nullptr);
    ~QueryModel() override;

    void setQuery(db::Query* query);
    db::Query* query() const { return m_query; }

    // Fields left out of the columns.
    void hideField(const QString& name);
    void setHiddenFields(const QStringList& names);
    QStringList hiddenFields() const { return m_hidden; }

    // A field shown as a check box: checked when its display text equals `checkedValue`;
    // toggling stores `checkedValue` or `uncheckedValue` as a local edit of that row.
    // An empty name removes the check-box column.
    void setCheckField(const QString& name, const QString& checkedValue = QStringLiteral("1"),
                       const QString& uncheckedValue = QStringLiteral("0"));
    QString checkField() const { return m_checkField; }

    void setRowColours(std::function<RowColours(int row)> colours);

    // The row marked in the row indicator (the grid's current row), -1 for none.
    void setIndicatorRow(int row);

    // Rows read per fetchMore.
    void setBatchSize(int rows) { m_batch = rows > 0 ? rows : 1; }

    // The query's field index shown in `column`, or -1.
    int fieldIndex(int column) const;
    // The column showing the field (case-insensitive), or -1 when it is hidden or absent.
    int columnOfField(const QString& name) const;
    // The display text of a field in a row the model holds (empty when absent).
    QString value(int row, const QString& fieldName) const;

    // While paused the view fetches nothing by itself (a window stepping through a few rows
    // reads only those); resuming lets the view fill its rows again.
    void pauseFetching(bool paused);

    // Pauses fetching for a scope.
    class FetchPause
    {
    public:
        explicit FetchPause(QueryModel* model) : m_model(model) { m_model->pauseFetching(true); }
        ~FetchPause() { m_model->pauseFetching(false); }
        FetchPause(const FetchPause&) = delete;
        FetchPause& operator=(const FetchPause&) = delete;

    private:
        QueryModel* m_model;
    };

    // Makes the model hold rows up to `row` (0-based) when the result has them; false when
    // it has fewer.
    bool ensureRow(int row);
    // Reads the whole result (what a count of every row needs).
    void fetchAll();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // After the columns were rebuilt (every open and close of the query).
    void columnsRebuilt();
    // Fetching was resumed after a pause.
    void fetchResumed();

private:
    void rebuild();
    void grow(int rows);

    QPointer<db::Query> m_query;
    std::vector<int> m_columns; // field index per column
    int m_rows = 0;
    int m_batch = 64;
    QStringList m_hidden;
    QString m_checkField;
    QString m_checked = QStringLiteral("1");
    QString m_unchecked = QStringLiteral("0");
    int m_checkColumn = -1;
    int m_indicator = -1;
    int m_paused = 0;
    std::function<RowColours(int)> m_colours;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace orbex::grid
