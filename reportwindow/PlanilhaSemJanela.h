#pragma once

#include <QString>

namespace orbex::db {
class Query;
}

namespace orbex::reportwindow {

// For runs without a user (the host's command line): writes the rows of `query`, open, to
// the workbook `caminho` through exportar_excel2, as the export dialog's "Excel" does, and
// answers No to its question, so nothing is opened and no window is shown. Returns an empty
// text on success, else why the workbook could not be written (no file is left then).
// Needs a QApplication. For a million rows open the query unidirectional first, so its rows
// are not kept as they are read.
QString exportarPlanilhaSemJanela(db::Query& query, const QString& caminho);

} // namespace orbex::reportwindow
