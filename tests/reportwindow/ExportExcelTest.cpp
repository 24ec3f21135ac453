// The workbook exports of the report window base, read back with openpyxl.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QJsonArray>

#include "reportwindow/C_Print_Form5.h"
#include "reportwindow/PlanilhaSemJanela.h"
#include "reportwindow/export/QueryWorkbook.h"
#include "reportwindow/export/SpreadsheetApps.h"
#include "tests/reportwindow/ExportFixture.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex;
using namespace orbex::reportwindow;
using orbex::test::ExportDatabase;
using orbex::test::filesIn;
using orbex::test::readWorkbook;
using ui::ScriptedUiServices;

namespace {

const QString kFalha = QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                      "instalado o programa: Office ou OpenOffice.");
const QString kPergunta = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");

// A sheet that is not in the book gives an empty array rather than an error, just like a sheet
// without rows.
QJsonArray rowsOf(const QJsonObject& book, const QString& sheet)
{
    return book["data"].toObject()[sheet].toObject()["rows"].toArray();
}

// Row 0 is the header where there is one. An index out of range gives an empty object, so a
// comparison fails instead of crashing.
QJsonObject cell(const QJsonArray& rows, int row, int col)
{
    return rows.at(row).toArray().at(col).toObject();
}

// The file is closed on return, so the bytes are on disk for the export that follows. A failed
// ASSERT here leaves this helper only, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, which a comparison with "kept" reports as a
// failure.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ExportExcelTest : public ::testing::Test
{
protected:
    // The spreadsheet application stands in: it records what it was asked to open.
    struct Opened : xlsx::SpreadsheetApps
    {
        explicit Opened(QStringList* files) : files(files) { }
        // Returning true reports the file as opened.
        bool abrir_excel(const QString& file) override
        {
            files->append(file);
            return true;
        }
        bool abrir_openoffice(const QString&) override { return false; }
        QStringList* files;
    };
    void SetUp() override { form.setSpreadsheetApps(std::make_unique<Opened>(&opened)); }

    QStringList opened;

    ExportDatabase data;
    ScriptedUiServices answers;
    ui::ScopedServices scope{answers};
    TF_Print_Form5 form{nullptr};
};

TEST_F(ExportExcelTest, TypedWorkbookHasDataSheetHeaderAndOneCellTypePerFieldType)
{
    data.open();
    // A display label replaces the field name in the heading; the other three columns show their
    // field names.
    data.query.fieldByName("PESO_LIQUIDO").setDisplayLabel("Peso líquido");
    const QString path = data.dir.path("amostras.xlsx");
    form.exportar_excel2(data.query, path);

    // With no answer queued, the question counts as answered Yes, which is why the file ends up in
    // the opened list below.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, kPergunta);
    EXPECT_EQ(answers.shown()[0].caption, ".:: Processo Concluído ::.");
    EXPECT_EQ(answers.shown()[0].icon, ui::MessageIcon::Question);
    EXPECT_EQ(answers.shown()[0].buttons, ui::StandardButton::Yes | ui::StandardButton::No);
    EXPECT_EQ(opened, QStringList({path})); // answered Yes

    const QJsonObject book = readWorkbook(path);
    EXPECT_EQ(book["sheets"].toArray(), QJsonArray({"Relatório", "Sheet2"}));
    const QJsonArray rows = rowsOf(book, "Relatório");
    // The header and the four rows of the fixture.
    ASSERT_EQ(rows.size(), 5);
    const QStringList header = {"ID_PRE_ETIQUETA", "DATA_CRIACAO", "Peso líquido",
                                "USUARIO_CRIACAO"};
    for (int c = 0; c < header.size(); ++c) {
        EXPECT_EQ(cell(rows, 0, c)["t"], "s");
        EXPECT_EQ(cell(rows, 0, c)["v"].toString(), header[c]);
    }
    // Row by row: integer, date-time, weight and text cells; NULLs are empty cells.
    const struct
    {
        const char* name;
        // Data starts at row 1 under the header, so row 1 holds the record with id 1 and row 4 the
        // one with id 4.
        int row, col;
        const char* type;
        // Numbers, texts and nulls share one column of the table, and comparing QJsonValues checks
        // the type along with the value: the text "00123" would not match the number 123.
        QJsonValue value;
        const char* format;
    } cases[] = {
        {"integer key", 1, 0, "n", 1, "General"},
        {"date with time", 1, 1, "d", "2024-03-01T23:59:59", "dd/mm/yyyy hh:mm:ss"},
        {"weight", 1, 2, "n", 1234.5, "General"},
        {"text with accent", 1, 3, "s", "JOSÉ", "General"},
        // One format for the column: a value at midnight shows its time as the others do.
        {"date at midnight", 2, 1, "d", "2024-03-02T00:00:00", "dd/mm/yyyy hh:mm:ss"},
        {"null weight is empty", 2, 2, "n", QJsonValue::Null, "General"},
        {"leading zeros kept", 2, 3, "s", "00123", "General"},
        {"null date is empty", 3, 1, "n", QJsonValue::Null, "General"},
        {"null text is empty", 3, 3, "n", QJsonValue::Null, "General"},
        {"negative weight", 4, 2, "n", -0.125, "General"},
        {"date-like text stays text", 4, 3, "s", "02/03/2024", "General"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject got = cell(rows, c.row, c.col);
        EXPECT_EQ(got["t"].toString(), c.type);
        EXPECT_EQ(got["v"], c.value);
        EXPECT_EQ(got["f"].toString(), c.format);
    }
    EXPECT_TRUE(rowsOf(book, "Sheet2").isEmpty());
}

// The characters a spreadsheet shows for a cell read back: dates in their format, numbers
// as "General" shows them, texts as they are.
int shownLength(const QJsonObject& c)
{
    const QJsonValue v = c["v"];
    if (v.isNull())
        return 0;
    if (c["t"].toString() == "d")
        return c["f"].toString().size(); // "dd/mm/yyyy hh:mm:ss" shows as many characters
    // Fifteen significant digits, cut at the 11 characters "General" has room for: 1234.5 counts
    // 6, while 10.1428571428571 has 16 and counts 11. The int is spelled out because size()
    // returns a wider type.
    if (v.isDouble())
        return std::min<int>(11, QString::number(v.toDouble(), 'g', 15).size());
    return v.toString().size();
}

TEST_F(ExportExcelTest, EveryColumnIsAsWideAsItsHeadingAndLongestValue)
{
    data.open();
    // At 32 characters this label is longer than any user name in the rows, so in column D the
    // heading decides the width.
    data.query.fieldByName("USUARIO_CRIACAO").setDisplayLabel("Usuário que criou a pré-etiqueta");
    const QString path = data.dir.path("larguras.xlsx");
    answers.answerMessage(ui::StandardButton::No);
    form.exportar_excel2(data.query, path);
    const QJsonObject sheet = readWorkbook(path)["data"].toObject()["Relatório"].toObject();
    const QJsonArray rows = sheet["rows"].toArray();
    const QJsonObject widths = sheet["widths"].toObject();
    ASSERT_EQ(widths.size(), 4);
    const QString letters = "ABCD";
    for (int c = 0; c < 4; ++c) {
        int longest = 0;
        // Row 0 is included, so the heading competes with the values on equal terms.
        for (const QJsonValue row : rows)
            longest = std::max(longest, shownLength(row.toArray().at(c).toObject()));
        SCOPED_TRACE(letters[c].toLatin1());
        const double width = widths[letters.mid(c, 1)].toDouble();
        // Both bounds matter: for column B, whose longest text is 19 characters, the width must
        // lie between 19 and 30.5.
        EXPECT_GE(width, longest);
        EXPECT_LE(width, longest * 1.5 + 2) << "not much wider than needed";
    }
    // "DATA_CRIACAO" (12) is shorter than a date with its time (19 characters).
    EXPECT_GE(widths["B"].toDouble(), 19);
}

TEST_F(ExportExcelTest, AVeryLongTextWidensItsColumnToSixtyCharactersAtMost)
{
    using xlsx::columnWidth;
    using xlsx::displayWidth;
    // Two hundred characters would ask for far more, and the limit holds the column at 60.
    EXPECT_EQ(columnWidth(displayWidth(QString(200, u'x'))), 60);
    // Only a lower bound, since wide letters may be counted as more than one character each.
    EXPECT_GE(displayWidth("MMMM"), 4);
    EXPECT_GE(displayWidth("Relatório"), 9);
    // "dois dias" has 9 characters and "sol" has 3; lines are measured apart, not added up.
    EXPECT_EQ(displayWidth("dois dias\nsol"), 9) << "the longest line of a text";
    EXPECT_EQ(xlsx::generalWidth(1234.5), 6);
    EXPECT_EQ(xlsx::generalWidth(-0.125), 6);
    EXPECT_EQ(xlsx::generalWidth(10.0 + 1.0 / 7.0), 11) << "General shows 11 characters";
}

TEST_F(ExportExcelTest, EmptyQueryGivesOnlyTheHeaderRow)
{
    // The fixture's ids run from 1 to 4, so asking for those above 100 opens a query with fields
    // but no rows.
    data.open(100);
    const QString path = data.dir.path("vazio.xlsx");
    form.exportar_excel2(data.query, path);
    const QJsonArray rows = rowsOf(readWorkbook(path), "Relatório");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(cell(rows, 0, 3)["v"].toString(), "USUARIO_CRIACAO");
}

TEST_F(ExportExcelTest, EveryExportOfOneWindowHasTheSameShape)
{
    data.open();
    // The first name comes back in the third pass, so that export meets its own earlier file: it
    // must still hold 5 rows, not 10, and raise no extra question.
    for (const char* name : {"um.xlsx", "dois.xlsx", "um.xlsx"}) {
        SCOPED_TRACE(name);
        form.exportar_excel2(data.query, data.dir.path(name));
        const QJsonObject book = readWorkbook(data.dir.path(name));
        EXPECT_EQ(book["sheets"].toArray(), QJsonArray({"Relatório", "Sheet2"}));
        EXPECT_EQ(rowsOf(book, "Relatório").size(), 5);
    }
    EXPECT_EQ(answers.messages(), QStringList({kPergunta, kPergunta, kPergunta}));
}

// The exporter leaves the path alone, and the content is still a workbook that can be read under
// the bare name.
TEST_F(ExportExcelTest, PathWithoutExtensionIsWrittenAsGiven)
{
    data.open();
    const QString path = data.dir.path("planilha sem extensão");
    form.exportar_excel2(data.query, path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".xlsx"));
    EXPECT_EQ(rowsOf(readWorkbook(path), "Relatório").size(), 5);
}

TEST_F(ExportExcelTest, ExistingFileIsReplacedWithoutQuestion)
{
    data.open();
    const QString path = data.dir.path("antiga.xlsx");
    writeFile(path, "old contents");
    // This No is meant for the question about viewing. If replacing the file were asked about as
    // well, the No would go to that question and the message list would differ.
    answers.answerMessage(ui::StandardButton::No);
    form.exportar_excel2(data.query, path);
    EXPECT_EQ(answers.messages(), QStringList({kPergunta}));
    EXPECT_TRUE(opened.isEmpty()); // answered No: nothing is opened
    EXPECT_EQ(rowsOf(readWorkbook(path), "Relatório").size(), 5);
}

// Two ways to fail, a folder that is not there and a file that may not be written, must end in the
// same message.
TEST_F(ExportExcelTest, FailureShowsTheMessageAndLeavesNoFile)
{
    data.open();
    // A folder that does not exist.
    const QString missing = data.dir.path("nao existe/planilha.xlsx");
    form.exportar_excel2(data.query, missing);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(form.ultimoErroExportacao().isEmpty());

    // A file held read-only keeps its contents, and nothing is left beside it.
    const QString locked = data.dir.path("travada.xlsx");
    writeFile(locked, "kept");
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    // Taken after the file is written and includes hidden files, so a temporary file left behind
    // by the failed export would show up as a difference.
    const QStringList before = filesIn(data.dir.path());
    form.exportar_excel2(data.query, locked);
    EXPECT_EQ(readFile(locked), "kept");
    EXPECT_EQ(filesIn(data.dir.path()), before);

    ASSERT_EQ(answers.shown().size(), 2u);
    for (const auto& shown : answers.shown()) {
        EXPECT_EQ(shown.text, kFalha);
        EXPECT_EQ(shown.kind, ScriptedUiServices::Kind::MessageDlg);
        EXPECT_EQ(shown.type, ui::DialogType::Information);
        EXPECT_EQ(shown.buttons, ui::StandardButtons(ui::StandardButton::Ok));
    }
}

// The query is deliberately not opened: the constructor of the fixture only connects it. The
// failure must come as a message, before any file is created.
TEST_F(ExportExcelTest, ClosedQueryFailsWithTheMessage)
{
    const QString path = data.dir.path("fechada.xlsx");
    form.exportar_excel2(data.query, path);
    EXPECT_EQ(answers.messages(), QStringList({kFalha}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(filesIn(data.dir.path()).isEmpty());
}

TEST_F(ExportExcelTest, AutomationStyleWorkbookDetectsValuesAndWidensColumns)
{
    data.open();
    const QString path = data.dir.path("excel.xlsx");
    // A column count of 0 means all columns; the four widths checked below depend on it.
    form.exportar_excel(data.query, path, 0);
    EXPECT_EQ(answers.messages(), QStringList({"Relatório exportado com sucesso"}));
    const QJsonObject book = readWorkbook(path);
    EXPECT_EQ(book["sheets"].toArray(), QJsonArray({"Sheet1"}));
    const QJsonArray rows = rowsOf(book, "Sheet1");
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(cell(rows, 0, 0)["v"].toString(), "ID_PRE_ETIQUETA");
    // The value arrives as a number although this export works from what values look like, since a
    // weight field is read from its value and not from "1234,5".
    EXPECT_EQ(cell(rows, 1, 2)["v"].toDouble(), 1234.5);
    EXPECT_EQ(cell(rows, 1, 1)["t"], "d");
    // A text field is text whatever it looks like: leading zeros and dates stay as typed.
    EXPECT_EQ(cell(rows, 2, 3)["t"], "s");
    EXPECT_EQ(cell(rows, 2, 3)["v"], "00123");
    EXPECT_EQ(cell(rows, 4, 3)["t"], "s");
    EXPECT_EQ(cell(rows, 3, 2)["v"].toDouble(), 2.25);
    EXPECT_EQ(cell(rows, 2, 2)["v"], QJsonValue::Null);
    // Widths grow to the header plus 3 ("ID_PRE_ETIQUETA": 15 + 3) or the longest value
    // plus 10 ("01/03/2024 23:59:59": 19 + 10); "PESO_LIQUIDO" (12) beats "1234,5". The file
    // stores a width of n characters as n + 0.71 (the cell padding), as Excel does.
    const QJsonObject widths = book["data"].toObject()["Sheet1"].toObject()["widths"].toObject();
    EXPECT_NEAR(widths["A"].toDouble(), 18.71, 0.01);
    EXPECT_NEAR(widths["B"].toDouble(), 29.71, 0.01);
    // The heading wins on bare length, 12 against 6, before anything is added. With the additions
    // compared instead, 6 + 10 = 16 would beat 12 + 3 = 15 and the width would be 16.71.
    EXPECT_NEAR(widths["C"].toDouble(), 15.71, 0.01);
    EXPECT_NEAR(widths["D"].toDouble(), 18.71, 0.01);
}

// The header is written along with the first record, so an empty query gives an empty sheet, where
// exportar_excel2() still writes its header row.
TEST_F(ExportExcelTest, AutomationStyleHeaderComesWithTheFirstRecord)
{
    data.open(100);
    const QString path = data.dir.path("vazia.xlsx");
    form.exportar_excel(data.query, path, 0);
    EXPECT_TRUE(rowsOf(readWorkbook(path), "Sheet1").isEmpty());
}

TEST_F(ExportExcelTest, AutomationStyleExportsTheLeadingColumnsAndChecksTheirNumber)
{
    data.open();
    const QString path = data.dir.path("duas.xlsx");
    // Two means the first two fields of the query; the number of rows is not affected.
    form.exportar_excel(data.query, path, 2);
    const QJsonArray rows = rowsOf(readWorkbook(path), "Sheet1");
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.at(0).toArray().size(), 2);
    // Five columns are more than the query's four. The error is thrown to the caller rather than
    // shown as a message, and it comes before the file is created.
    EXPECT_THROW(form.exportar_excel(data.query, data.dir.path("cinco.xlsx"), 5),
                 xlsx::ExportError);
    EXPECT_FALSE(QFile::exists(data.dir.path("cinco.xlsx")));
}

TEST_F(ExportExcelTest, AutomationStyleAsksBeforeReplacing)
{
    data.open();
    const QString path = data.dir.path("existe.xlsx");
    writeFile(path, "kept");
    // Refusing ends the export at once: the old bytes stay and no second message follows.
    answers.answerMessage(ui::StandardButton::No);
    form.exportar_excel(data.query, path, 0);
    EXPECT_EQ(readFile(path), "kept");
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text,
              "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
    EXPECT_EQ(answers.shown()[0].type, ui::DialogType::Warning);

    // The same call with the opposite answer replaces the file, which then reads back as a full
    // workbook.
    answers.answerMessage(ui::StandardButton::Yes);
    form.exportar_excel(data.query, path, 0);
    EXPECT_EQ(rowsOf(readWorkbook(path), "Sheet1").size(), 5);
}

TEST_F(ExportExcelTest, WithoutWindowTheRowsAreWrittenAndNothingIsAsked)
{
    data.open();
    const QString path = data.dir.path("headless.xlsx");
    // An empty string means success; on failure the returned text gives the reason, as the call on
    // the folder "x" shows.
    EXPECT_EQ(exportarPlanilhaSemJanela(data.query, path), QString());
    EXPECT_EQ(rowsOf(readWorkbook(path), "Relatório").size(), 5);
    EXPECT_TRUE(answers.shown().empty()); // its own answers, none of the caller's

    const QString reason = exportarPlanilhaSemJanela(data.query, data.dir.path("x/y.xlsx"));
    EXPECT_TRUE(reason.contains("não existe")) << reason.toStdString();
}

} // namespace
