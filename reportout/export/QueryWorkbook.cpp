/*
 * Exports the rows of a query to an .xlsx file in either of two styles, by field type or by what
 * the displayed text looks like. `writeQuery` checks the target path, picks a temporary name
 * beside it, lets `Book` own the libxlsxwriter workbook and `SheetFiller` stream the records into
 * its first sheet, then closes the workbook and renames the file onto the target. The order
 * matters: rows go out strictly top to bottom because of constant-memory mode, and the rename
 * comes only after a successful close. Errors leave `writeQuery` as `ExportError`, database errors
 * included, after the temporary file is removed.
 */
#include "reportout/export/QueryWorkbook.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "reportout/export/CellTyping.h"

namespace orbex::reportout::xlsx {

namespace {

// The longest text a cell holds; longer texts are cut there rather than failing the export.
constexpr int kMaxCellText = 32767;
// The width libxlsxwriter gives a column nobody sets, in characters. It is the starting point for
// growth, so a column whose texts all fit in it is never set explicitly.
constexpr double kDefaultColumnWidth = 8.43;

QString fileError(const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString lxwReason(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

struct WorkbookDeleter
{
    // A workbook that was not closed is closed here, only to free it; its file is discarded.
    void operator()(lxw_workbook* wb) const { workbook_close(wb); }
};

// One open workbook, written to `file`.
class Book
{
public:
    // Creates the workbook and the two date formats. The formats belong to the workbook and are
    // freed with it, so the pointers from `date()` and `dateTime()` must not be used after
    // `close`.
    explicit Book(const QString& file) : m_file(QFile::encodeName(file))
    {
        lxw_workbook_options options{};
        // Each row is flushed once a later row is started, so cells of an earlier row can no
        // longer be written. `fill` therefore finishes a row before moving on.
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE; // a million rows of text can pass 4 GB uncompressed
        m_wb.reset(workbook_new_opt(m_file.constData(), &options));
        if (!m_wb)
            throw ExportError(fileError(file, QStringLiteral("a planilha não pôde ser criada.")));
        m_date = workbook_add_format(m_wb.get());
        format_set_num_format(m_date, "dd/mm/yyyy");
        m_dateTime = workbook_add_format(m_wb.get());
        format_set_num_format(m_dateTime, "dd/mm/yyyy hh:mm:ss");
    }

    lxw_worksheet* addSheet(const QString& name)
    {
        // A null name makes the library choose its own default, which is how the detected style
        // gets its sheet name. The library returns null for a name it rejects, for example a
        // duplicate.
        const QByteArray utf8 = name.toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(m_wb.get(),
                                                      name.isEmpty() ? nullptr : utf8.constData());
        if (!sheet)
            throw ExportError(
                QStringLiteral("Não foi possível criar a planilha \"%1\".").arg(name));
        return sheet;
    }

    void close(const QString& file)
    {
        // `workbook_close` writes the file and frees the workbook even when it reports an error.
        // Ownership is released first so that the deleter does not close it a second time. `file`
        // only names the target in the message; the data goes to the path given to the
        // constructor.
        const lxw_error error = workbook_close(m_wb.release());
        if (error != LXW_NO_ERROR)
            throw ExportError(fileError(file, lxwReason(error)));
    }

    lxw_format* date() const { return m_date; }
    lxw_format* dateTime() const { return m_dateTime; }

private:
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

    // Writes the header to row 0 and the records from row 1 on, moving the query from its first
    // record to its end. Column widths are gathered on the way and applied last.
    void fill(db::Query& query)
    {
        const int fieldCount = query.fieldCount();
        // With 5 fields, 0 exports all 5, 3 exports the first 3, and 6 is refused.
        int columns = m_options.columns == 0 ? fieldCount : m_options.columns;
        if (columns < 0 || columns > fieldCount)
            throw ExportError(QStringLiteral("O número de colunas (%1) é maior que o número de "
                                             "campos da consulta (%2).")
                                  .arg(m_options.columns)
                                  .arg(fieldCount));
        // Fields beyond the last column a sheet can hold are left out rather than failing the
        // export.
        if (columns > LXW_COL_MAX)
            columns = LXW_COL_MAX;
        // The field pointers are taken once and read again for each record, so they must stay
        // valid while the query moves.
        m_fields.clear();
        for (int c = 0; c < columns; ++c)
            m_fields.push_back(&query.field(c));
        m_widths.assign(size_t(columns), kDefaultColumnWidth);
        m_widthChanged.assign(size_t(columns), false);

        query.first();
        lxw_row_t row = 0;
        if (!m_options.headerWithFirstRecord)
            writeHeader();
        else if (!query.eof())
            writeHeader();
        while (!query.eof()) {
            ++row;
            // Rows count from 0 and row 0 is kept for the header even when none is written. With
            // 1,048,576 rows in a sheet, 1,048,575 records fit and the next one ends the export
            // with an error.
            if (row >= LXW_ROW_MAX)
                throw ExportError(QStringLiteral("A consulta tem mais linhas do que uma planilha "
                                                 "comporta (%1).")
                                      .arg(LXW_ROW_MAX - 1));
            for (int c = 0; c < columns; ++c)
                writeCell(row, lxw_col_t(c), *m_fields[size_t(c)]);
            query.next();
        }
        // The final widths are known only after the last record.
        if (m_options.style == QueryWorkbookOptions::Style::Detected)
            applyWidths();
    }

private:
    void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            throw ExportError(
                QStringLiteral("Erro ao gravar a planilha: %1").arg(lxwReason(error)));
    }

    void writeText(lxw_row_t row, lxw_col_t col, const QString& text)
    {
        if (text.isEmpty())
            return; // an empty text is an empty cell
        // The cut is made before the conversion because the limit counts characters, not UTF-8
        // bytes.
        m_utf8 = (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toUtf8();
        check(worksheet_write_string(m_sheet, row, col, m_utf8.constData(), nullptr));
    }

    void writeNumber(lxw_row_t row, lxw_col_t col, double value, const db::Field& field)
    {
        // A cell cannot hold NaN or infinity as a number, so such a value is written as its
        // displayed text.
        if (!std::isfinite(value)) {
            writeText(row, col, field.displayText());
            return;
        }
        check(worksheet_write_number(m_sheet, row, col, value, nullptr));
    }

    void writeDate(lxw_row_t row, lxw_col_t col, DateTime value, const db::Field& field)
    {
        // A date with no serial number in the sheet's calendar is kept as text instead of being
        // lost.
        const std::optional<double> serial = excelSerial(value);
        if (!serial) {
            writeText(row, col, field.displayText());
            return;
        }
        // The fraction of the value is the time of day: 45000.0 is shown as a date alone, 45000.25
        // with the time 06:00:00. The value decides, not the field type, so a date-time field at
        // midnight shows no time.
        lxw_format* format = std::floor(value) == value ? m_book.date() : m_book.dateTime();
        check(worksheet_write_number(m_sheet, row, col, *serial, format));
    }

    void writeHeader()
    {
        for (size_t c = 0; c < m_fields.size(); ++c) {
            const db::Field& field = *m_fields[c];
            QString name = field.displayLabel();
            if (name.isEmpty())
                name = field.fieldName();
            // A 12-character heading is wider than 8.43 and sets the width to 15; an 8-character
            // one leaves the default.
            if (m_options.style == QueryWorkbookOptions::Style::Detected)
                growWidth(c, name.size(), 3);
            writeText(0, lxw_col_t(c), name);
        }
    }

    void writeCell(lxw_row_t row, lxw_col_t col, const db::Field& field)
    {
        if (field.isNull())
            return; // a NULL is an empty cell: never a 0 or a date of 1899
        // In this style the field type alone picks the kind of cell, and column widths are left
        // untouched.
        if (m_options.style == QueryWorkbookOptions::Style::Typed) {
            switch (typedCellKind(field.dataType())) {
            case CellKind::Number: writeNumber(row, col, field.asFloat(), field); return;
            case CellKind::Integer: writeNumber(row, col, double(field.asInteger()), field); return;
            case CellKind::Date:
            case CellKind::DateTime: writeDate(row, col, field.asDateTime(), field); return;
            default: writeText(row, col, field.displayText()); return;
            }
        }
        const db::FieldType type = field.dataType();
        const bool dateType = type == db::FieldType::Date || type == db::FieldType::DateTime;
        const bool numberType = type == db::FieldType::Integer || type == db::FieldType::LargeInt
                                || type == db::FieldType::Float;
        const QString text = field.displayText();
        // The width follows the displayed text, even where the cell ends up holding a number or a
        // date.
        growWidth(col, text.size(), 10);
        // Only date and number fields are asked for a numeric value; other types pass 0.0, and
        // their text is what `detectCell` has to go by.
        const DetectedCell cell = detectCell(type, false, text,
                                             dateType     ? field.asDateTime()
                                             : numberType ? field.asFloat()
                                                          : 0.0,
                                             m_options.locale);
        switch (cell.kind) {
        case CellKind::Number:
        case CellKind::Integer: writeNumber(row, col, cell.number, field); return;
        case CellKind::Date:
        case CellKind::DateTime: writeDate(row, col, cell.number, field); return;
        case CellKind::Text: writeText(row, col, cell.text); return;
        case CellKind::Blank: return;
        }
    }

    // Widths only ever grow: to the text's length plus a margin when it is wider.
    void growWidth(size_t col, qsizetype length, int margin)
    {
        // The comparison includes the margin already added. With a margin of 10, a 20-character
        // text gives width 30; a later 30-character text changes nothing, and one of 31 gives 41.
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

    Book& m_book;
    lxw_worksheet* m_sheet;
    const QueryWorkbookOptions& m_options;
    std::vector<db::Field*> m_fields;
    std::vector<double> m_widths;
    std::vector<bool> m_widthChanged;
    QByteArray m_utf8;
};

} // namespace

// `toStdString` yields UTF-8, which `message()` relies on when it converts back.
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
    // The sheet name stays empty and no extra sheets are asked for. `columns` is not checked here;
    // `fill` compares it with the query's field count.
    QueryWorkbookOptions options;
    options.style = QueryWorkbookOptions::Style::Detected;
    options.columns = columns;
    options.headerWithFirstRecord = true;
    options.locale = QLocale::system();
    return options;
}

// Returns the reason as a sentence ending that `writeQuery` puts after the path, or an empty
// string when nothing stands in the way.
QString targetProblem(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("o caminho está vazio.");
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists() || !folder.isDir())
        return QStringLiteral("a pasta \"%1\" não existe.")
            .arg(QDir::toNativeSeparators(info.absolutePath()));
    if (info.exists() && info.isDir())
        return QStringLiteral("o caminho é uma pasta.");
    // The owner's write permission, not access(): a file marked read-only stays so even for
    // an administrator.
    if (info.exists() && !(QFile::permissions(path) & QFileDevice::WriteOwner))
        return QStringLiteral("o arquivo existente é somente leitura.");
    return {};
}

QString asideName(const QString& target)
{
    // The name lies in the target's own folder, so the later rename stays within one file system.
    // For `a.xlsx` it has the form `.a.xlsx.XXXXXX.tmp`, with the X's replaced by
    // `QTemporaryFile`.
    const QFileInfo info(target);
    QTemporaryFile probe(info.absolutePath() + QLatin1String("/.") + info.fileName()
                         + QLatin1String(".XXXXXX.tmp"));
    probe.setAutoRemove(true);
    // Opening really creates the file, so a folder that cannot be written to fails here, before
    // any record is read.
    if (!probe.open())
        throw ExportError(fileError(target, probe.errorString()));
    return probe.fileName(); // removed with `probe`; the caller writes it anew
}

void moveIntoPlace(const QString& temporary, const QString& target)
{
    // `std::filesystem::rename` replaces an existing file, which `QFile::rename` refuses to do.
    // The overload with an error code reports failure without throwing, so the temporary file can
    // be removed first.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error) {
        QFile::remove(temporary);
        throw ExportError(fileError(target, QString::fromLocal8Bit(error.message())));
    }
}

void WorkbookWriter::writeQuery(db::Query& query, const QString& path,
                                const QueryWorkbookOptions& options)
{
    const QString problem = targetProblem(path);
    if (!problem.isEmpty())
        throw ExportError(fileError(path, problem));
    const QString aside = asideName(path);
    try {
        // `book` lives inside the `try`, so on an exception its destructor closes the workbook
        // before a handler removes the file. The other order could leave the file behind.
        Book book(aside);
        lxw_worksheet* data = book.addSheet(options.sheetName);
        for (int i = 0; i < options.emptySheetsAfter; ++i)
            book.addSheet({});
        SheetFiller(book, data, options).fill(query);
        // The target path is passed so that an error names the file the user asked for, not the
        // temporary one.
        book.close(path);
    } catch (const db::DatabaseError& e) {
        QFile::remove(aside);
        throw ExportError(e.message());
    } catch (...) {
        QFile::remove(aside);
        throw;
    }
    moveIntoPlace(aside, path);
}

} // namespace orbex::reportout::xlsx
