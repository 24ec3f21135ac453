#pragma once

#include <stdexcept>

#include <QLocale>
#include <QString>

namespace orbex::db {
class Query;
}

namespace orbex::reportwindow::xlsx {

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
        Typed,    // the cell follows the field's type (the direct writer's export); each
                  // column as wide as its heading and longest value shown (up to 60)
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
// cells. The file goes through the module's safe writer (fileout/SafeFileWriter.h): a
// target that cannot take it (a folder, a device, a file held read-only, ...) is refused
// before the first row is read, and the workbook appears, or replaces an older file, only
// when complete. Failures throw ExportError with the writer's message (target and reason).
class WorkbookWriter
{
public:
    void writeQuery(db::Query& query, const QString& path, const QueryWorkbookOptions& options);
};

// The width in characters a spreadsheet needs to show `text` whole: capital and wide
// letters count a little more than one, every other character one (at least the number of
// characters). Lines of a text of several lines are measured apart.
double displayWidth(const QString& text);
// The characters a number takes in the "General" format (at most 11, as spreadsheets show).
int generalWidth(double value);
// The width given to a column whose heading and values need `needed` characters: one
// character of padding, at most 60.
double columnWidth(double needed);

} // namespace orbex::reportwindow::xlsx
