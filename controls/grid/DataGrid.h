#pragma once

#include <QString>
#include <QWidget>

#include "controls/grid/QueryModel.h"

class QTableView;

namespace orbex::grid {

// The text of a count in a display format such as "Total:,0": the leading literal text,
// then the number laid out by the trailing pattern made of '0', '#', ',' and '.' (',' asks
// for thousands separators, the digits after '.' for decimals), in the user's locale.
// A format without a pattern gives the literal text followed by the number.
QString formatCount(const QString& format, double value);

// The one data grid of the module: a read-only table over a QueryModel with bold, clickable
// titles, a row indicator, row and column lines, Tab moving between columns, and an optional
// footer with a row count under one column. The grid's current row and the query's current
// row follow each other: moving in the grid moves the query (so a window reads the chosen
// row through the query's fields), and moving the query moves the grid.
//
//   grid::DataGrid grid;                     // objectName as the window names it ("DBGrid1")
//   grid.setQuery(&query);                   // columns are rebuilt at every open
//   grid.model()->hideField("ROWID");
//   grid.model()->setCheckField("SEL");      // check-box column kept in the query's edits
//   grid.model()->setRowColours(...);        // see QueryModel.h
//   grid.setFooterCount("EMPRESA", "Total:,0");   // under EMPRESA: "Total:1.234"
//   connect(&grid, &grid::DataGrid::titleClicked, ...);   // (column, field name)
//   connect(&grid, &grid::DataGrid::rowDoubleClicked, ...);
// grid.table() is the QTableView inside (focus, keys, palette for the highlighted row).
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setQuery(db::Query* query);
    db::Query* query() const { return m_model->query(); }
    QueryModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }

    // The grid's current row (0-based), -1 when none.
    int currentRow() const;

    // A footer under the column of `fieldName` showing the number of rows in `format`
    // ("Total:,0"). Counting reads the whole result. An empty field name removes it.
    void setFooterCount(const QString& fieldName, const QString& format);
    QString footerText() const;

    // Column widths fitted to the titles and the rows held, or shared out across the width
    // (a check-box column then keeps 41 pixels).
    void fitColumnsToContents();
    void setAutoColumnWidths(bool on);

    QSize sizeHint() const override;

signals:
    void titleClicked(int column, const QString& fieldName);
    void rowDoubleClicked(int row);

protected:
    // A click anywhere in the check-box column's cell, or Space, toggles the check box.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool toggleCheck(int row);
    void followQuery();
    void afterReset();
    void updateFooter();

    QueryModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QWidget* m_footer = nullptr;
    QString m_footerField;
    QString m_footerFormat;
    QString m_footerText;
    bool m_syncing = false;
    bool m_fetchingAll = false;
    bool m_autoWidths = false;
    QMetaObject::Connection m_rowConnection;
};

} // namespace orbex::grid
