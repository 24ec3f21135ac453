#include "reportwindow/export/QueryWorkbook.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

#include <xlsxwriter.h>

#include "db/DatabaseError.h"
#include "db/DisplayText.h"
#include "db/Query.h"
#include "fileout/SafeFileWriter.h"
#include "fileout/StandardErrorCapture.h"
#include "reportwindow/export/CellTyping.h"

namespace orbex::reportwindow::xlsx {

namespace {

// The longest text a cell holds; longer texts are cut there rather than failing the export.
constexpr int kMaxCellText = 32767;
constexpr double kDefaultColumnWidth = 8.43;
constexpr double kMaxColumnWidth = 60;
constexpr double kColumnPadding = 1;
constexpr int kGeneralDigits = 11;
// "dd/mm/yyyy hh:mm:ss" and "dd/mm/yyyy" as shown.
constexpr double kDateTimeWidth = 19;
constexpr double kDateWidth = 10;

QString lxwReason(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

struct WorkbookDeleter
{
    // A workbook that was not closed is closed here, only to free it; its file is discarded,
    // and so is what the library says about it.
    void operator()(lxw_workbook* wb) const
    {
        fileout::StandardErrorCapture quiet;
        workbook_close(wb);
        quiet.text();
    }
};

// One open workbook, written into the safe writer's temporary file (libxlsxwriter opens it
// by name itself, and takes names as UTF-8 on every platform).
class Book
{
public:
    explicit Book(fileout::SafeFileWriter& out) : m_out(out), m_file(out.temporaryPathUtf8())
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE; // a million rows of text can pass 4 GB uncompressed
        m_wb.reset(workbook_new_opt(m_file.constData(), &options));
        if (!m_wb)
            throw ExportError(out.failure(QStringLiteral("a planilha não pôde ser criada.")));
        m_date = workbook_add_format(m_wb.get());
        format_set_num_format(m_date, "dd/mm/yyyy");
        m_dateTime = workbook_add_format(m_wb.get());
        format_set_num_format(m_dateTime, "dd/mm/yyyy hh:mm:ss");
    }

    lxw_worksheet* addSheet(const QString& name)
    {
        const QByteArray utf8 = name.toUtf8();
        // In constant-memory mode each sheet opens a scratch file; the library prints its
        // own words when it cannot.
        fileout::StandardErrorCapture libraryText;
        lxw_worksheet* sheet = workbook_add_worksheet(m_wb.get(),
                                                      name.isEmpty() ? nullptr : utf8.constData());
        if (!sheet) {
            libraryText.text();
            throw ExportError(
                QStringLiteral("Não foi possível criar a planilha \"%1\".").arg(name));
        }
        return sheet;
    }

    // The library writes the whole file here and prints its own account of a failure on
    // standard error; the user gets the module's message instead, naming the target.
    void close()
    {
        fileout::StandardErrorCapture libraryText;
        errno = 0;
        const lxw_error error = workbook_close(m_wb.release());
        const int systemError = errno;
        if (error == LXW_NO_ERROR) {
            libraryText.release();
            return;
        }
        libraryText.text();
        const bool fileFailure = error == LXW_ERROR_CREATING_XLSX_FILE
                                 || error == LXW_ERROR_CREATING_TMPFILE
                                 || error == LXW_ERROR_ZIP_FILE_OPERATION
                                 || error == LXW_ERROR_ZIP_FILE_ADD || error == LXW_ERROR_ZIP_CLOSE;
        if (fileFailure && systemError != 0)
            throw ExportError(m_out.failure(systemError));
        throw ExportError(m_out.failure(lxwReason(error)));
    }

    lxw_format* date() const { return m_date; }
    lxw_format* dateTime() const { return m_dateTime; }

private:
    fileout::SafeFileWriter& m_out;
    QByteArray m_file;
    std::unique_ptr<lxw_workbook, WorkbookDeleter> m_wb;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
};

// Writes the rows into one worksheet.
class SheetFiller
{
public:
    SheetFiller(Book& book, lxw_worksheet* sheet, const QueryWorkbookOptions& options)
        : m_book(book), m_sheet(sheet), m_options(options)
    { }

    void fill(db::Query& query)
    {
        const int fieldCount = query.fieldCount();
        int columns = m_options.columns == 0 ? fieldCount : m_options.columns;
        if (columns < 0 || columns > fieldCount)
            throw ExportError(QStringLiteral("O número de colunas (%1) é maior que o número de "
                                             "campos da consulta (%2).")
                                  .arg(m_options.columns)
                                  .arg(fieldCount));
        if (columns > LXW_COL_MAX)
            columns = LXW_COL_MAX;
        m_fields.clear();
        for (int c = 0; c < columns; ++c)
            m_fields.push_back(&query.field(c));
        m_widths.assign(size_t(columns), kDefaultColumnWidth);
        m_widthChanged.assign(size_t(columns), false);
        m_needed.assign(size_t(columns), 0.0);

        query.first();
        lxw_row_t row = 0;
        if (!m_options.headerWithFirstRecord)
            writeHeader();
        else if (!query.eof())
            writeHeader();
        while (!query.eof()) {
            ++row;
            if (row >= LXW_ROW_MAX)
                throw ExportError(QStringLiteral("A consulta tem mais linhas do que uma planilha "
                                                 "comporta (%1).")
                                      .arg(LXW_ROW_MAX - 1));
            for (int c = 0; c < columns; ++c)
                writeCell(row, lxw_col_t(c), *m_fields[size_t(c)]);
            query.next();
        }
        if (m_options.style == QueryWorkbookOptions::Style::Detected)
            applyWidths();
        else
            applyShownWidths();
    }

private:
    void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            throw ExportError(
                QStringLiteral("Erro ao gravar a planilha: %1").arg(lxwReason(error)));
    }

    // The typed export sizes each column to what it shows: the longest heading or value.
    void needWidth(lxw_col_t col, double width)
    {
        double& needed = m_needed[col];
        if (width > needed)
            needed = width;
    }
    void needTextWidth(lxw_col_t col, const QString& text)
    {
        // Measured only when it may be the widest so far (no character counts above 1.5).
        if (double(text.size()) * 1.5 > m_needed[col] && m_needed[col] < kMaxColumnWidth)
            needWidth(col, displayWidth(text));
    }

    void writeText(lxw_row_t row, lxw_col_t col, const QString& text)
    {
        if (text.isEmpty())
            return; // an empty text is an empty cell
        if (m_options.style == QueryWorkbookOptions::Style::Typed)
            needTextWidth(col, text);
        m_utf8 = (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toUtf8();
        check(worksheet_write_string(m_sheet, row, col, m_utf8.constData(), nullptr));
    }

    void writeNumber(lxw_row_t row, lxw_col_t col, double value, const db::Field& field)
    {
        if (!std::isfinite(value)) {
            writeText(row, col, db::displayText(field));
            return;
        }
        if (m_options.style == QueryWorkbookOptions::Style::Typed && m_needed[col] < kGeneralDigits)
            needWidth(col, generalWidth(value));
        check(worksheet_write_number(m_sheet, row, col, value, nullptr));
    }

    // `withTime`: the column's one format is "dd/mm/yyyy hh:mm:ss" (a date-time column, also
    // for values at midnight), else "dd/mm/yyyy".
    void writeDate(lxw_row_t row, lxw_col_t col, DateTime value, bool withTime,
                   const db::Field& field)
    {
        const std::optional<double> serial = excelSerial(value);
        if (!serial) {
            writeText(row, col, db::displayText(field));
            return;
        }
        needWidth(col, withTime ? kDateTimeWidth : kDateWidth);
        lxw_format* format = withTime ? m_book.dateTime() : m_book.date();
        check(worksheet_write_number(m_sheet, row, col, *serial, format));
    }

    void writeHeader()
    {
        for (size_t c = 0; c < m_fields.size(); ++c) {
            const db::Field& field = *m_fields[c];
            QString name = field.displayLabel();
            if (name.isEmpty())
                name = field.fieldName();
            if (m_options.style == QueryWorkbookOptions::Style::Detected)
                growWidth(c, name.size(), 3);
            writeText(0, lxw_col_t(c), name);
        }
    }

    void writeCell(lxw_row_t row, lxw_col_t col, const db::Field& field)
    {
        if (field.isNull())
            return; // a NULL is an empty cell: never a 0 or a date of 1899
        if (m_options.style == QueryWorkbookOptions::Style::Typed) {
            switch (typedCellKind(field.dataType())) {
            case CellKind::Number: writeNumber(row, col, field.asFloat(), field); return;
            case CellKind::Integer: writeNumber(row, col, double(field.asInteger()), field); return;
            case CellKind::Date: writeDate(row, col, field.asDateTime(), false, field); return;
            case CellKind::DateTime: writeDate(row, col, field.asDateTime(), true, field); return;
            default: writeText(row, col, db::displayText(field)); return;
            }
        }
        const db::FieldType type = field.dataType();
        const bool dateType = type == db::FieldType::Date || type == db::FieldType::DateTime;
        const bool numberType = type == db::FieldType::Integer || type == db::FieldType::LargeInt
                                || type == db::FieldType::Float;
        const QString text = db::displayText(field);
        growWidth(col, text.size(), 10);
        const DetectedCell cell = detectCell(type, false, text,
                                             dateType     ? field.asDateTime()
                                             : numberType ? field.asFloat()
                                                          : 0.0,
                                             m_options.locale);
        switch (cell.kind) {
        case CellKind::Number:
        case CellKind::Integer: writeNumber(row, col, cell.number, field); return;
        case CellKind::Date: writeDate(row, col, cell.number, false, field); return;
        case CellKind::DateTime: writeDate(row, col, cell.number, true, field); return;
        case CellKind::Text: writeText(row, col, cell.text); return;
        case CellKind::Blank: return;
        }
    }

    // Widths only ever grow: to the text's length plus a margin when it is wider.
    void growWidth(size_t col, qsizetype length, int margin)
    {
        if (m_widths[col] < double(length)) {
            m_widths[col] = double(length + margin);
            m_widthChanged[col] = true;
        }
    }

    void applyWidths()
    {
        for (size_t c = 0; c < m_widths.size(); ++c) {
            if (m_widthChanged[c])
                check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), m_widths[c],
                                           nullptr));
        }
    }

    void applyShownWidths()
    {
        for (size_t c = 0; c < m_needed.size(); ++c) {
            if (m_needed[c] > 0)
                check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c),
                                           columnWidth(m_needed[c]), nullptr));
        }
    }

    Book& m_book;
    lxw_worksheet* m_sheet;
    const QueryWorkbookOptions& m_options;
    std::vector<db::Field*> m_fields;
    std::vector<double> m_widths;
    std::vector<bool> m_widthChanged;
    std::vector<double> m_needed; // typed export: the characters each column shows at most
    QByteArray m_utf8;
};

} // namespace

ExportError::ExportError(const QString& message) : std::runtime_error(message.toStdString())
{ }

QueryWorkbookOptions typedWorkbook()
{
    QueryWorkbookOptions options;
    options.style = QueryWorkbookOptions::Style::Typed;
    options.sheetName = QStringLiteral("Relatório");
    options.emptySheetsAfter = 1;
    return options;
}

QueryWorkbookOptions detectedWorkbook(int columns)
{
    QueryWorkbookOptions options;
    options.style = QueryWorkbookOptions::Style::Detected;
    options.columns = columns;
    options.headerWithFirstRecord = true;
    options.locale = QLocale::system();
    return options;
}

double displayWidth(const QString& text)
{
    double widest = 0;
    double line = 0;
    for (const QChar ch : text) {
        if (ch == u'\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        // Spreadsheet widths count the digits of the default font; capitals are wider,
        // M and W most of all.
        if (ch == u'M' || ch == u'W' || ch == u'm' || ch == u'w' || ch == u'@')
            line += 1.5;
        else if (ch.isUpper())
            line += 1.2;
        else
            line += 1.0;
    }
    return std::max(widest, line);
}

int generalWidth(double value)
{
    char buffer[64];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    const int length = result.ec == std::errc() ? int(result.ptr - buffer) : kGeneralDigits;
    return std::min(length, kGeneralDigits);
}

double columnWidth(double needed)
{
    return std::min(kMaxColumnWidth, needed + kColumnPadding);
}

void WorkbookWriter::writeQuery(db::Query& query, const QString& path,
                                const QueryWorkbookOptions& options)
{
    try {
        // The target is checked here, before the first row is read.
        fileout::SafeFileWriter out(path);
        Book book(out);
        lxw_worksheet* data = book.addSheet(options.sheetName);
        for (int i = 0; i < options.emptySheetsAfter; ++i)
            book.addSheet({});
        SheetFiller(book, data, options).fill(query);
        book.close();
        out.commit();
    } catch (const fileout::FileError& e) {
        throw ExportError(e.message());
    } catch (const db::DatabaseError& e) {
        throw ExportError(e.message());
    }
}

} // namespace orbex::reportwindow::xlsx
