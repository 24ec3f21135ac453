#pragma once

#include <stdexcept>

#include <QLocale>
#include <QString>

namespace orbex::db {
class Query;
}

namespace orbex::reportout::xlsx {

// A workbook that could not be written; what() is the Portuguese reason (UTF-8).
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// How the rows of a query become a workbook.
struct QueryWorkbookOptions
{
    enum class Style {
        Typed,    // the cell follows the field's type (the direct writer's export)
        Detected, // the cell follows what the value looks like; text fields stay text, and
                  // column widths grow with the longest header and value (automation style)
    };
    Style style = Style::Typed;
    QString sheetName;        // empty: the writer's default ("Sheet1")
    int emptySheetsAfter = 0; // empty worksheets following the data sheet
    int columns = 0;          // the leading fields exported; 0: every field
    // The header row is written with the first record, so a query without rows gives a
    // sheet without header (the automation export does so).
    bool headerWithFirstRecord = false;
    QLocale locale; // number reading of the Detected style
};

// The options of exportar_excel2: "Relatório" first, typed cells, one empty sheet after it.
QueryWorkbookOptions typedWorkbook();
// The options of exportar_excel: one worksheet "Sheet1", detected cells, column widths, the
// header written with the first record; `columns` leading fields (0: all).
QueryWorkbookOptions detectedWorkbook(int columns);

// The workbook writer of the report windows (`XLS`): writes the rows of a query to an Office
// Open XML workbook with libxlsxwriter in constant-memory mode, so the memory used does
// not grow with the number of rows.
//
// The query is read from its first record to past its last; every field (or the leading
// `columns`) becomes a column, headed by the field's display name. NULL values are empty
// cells. The workbook is written beside the target under a temporary name and moved into
// place only when complete, so a failure never leaves a half-written file where the user
// asked for one, and an existing file is replaced only by a complete one. A file held
// read-only is not replaced. Failures throw ExportError.
class WorkbookWriter
{
public:
    void writeQuery(db::Query& query, const QString& path, const QueryWorkbookOptions& options);
};

// The path made absolute, and the reason it cannot take a new file, if any (a folder that
// does not exist, a folder in its place, a file held read-only).
QString targetProblem(const QString& path);

// Moves `temporary` onto `target`, replacing a file there. Throws ExportError.
void moveIntoPlace(const QString& temporary, const QString& target);

// A free name beside `target` for writing aside (the file is not created).
QString asideName(const QString& target);

} // namespace orbex::reportout::xlsx
