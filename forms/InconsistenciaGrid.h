#pragma once

#include <QString>

class QWidget;

namespace orbex::db {
class Query;
}

namespace orbex {

// The grid of the accounting inconsistencies window, `cxGrid1`: the rows of `query` (the
// window's Q_Inconsistencia) in six columns with centred titles, and a footer with the row
// count under "Empresa". It follows the query: reopening it shows the rows as they are now.
// The grid is a child of `parent`; the query must outlive it.
QWidget* criaGradeInconsistencias(QWidget* parent, db::Query* query);

// The footer's text for a row count: "Total:" and the count with digit grouping.
QString textoRodapeInconsistencias(int count);

} // namespace orbex
