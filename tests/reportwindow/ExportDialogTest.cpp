// The export dialog driven as a user would, with the UI services answering.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "engine/Report.h"
#include "reportwindow/C_Print_Form5.h"
#include "reportwindow/U_RelatorioExportar.h"
#include "tests/engine/SampleReport.h"
#include "tests/reportwindow/ExportFixture.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex;
using namespace orbex::reportwindow;
using orbex::test::filesIn;
using orbex::test::readWorkbook;

namespace {

const QString kSemCaminho = QStringLiteral(
    "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");

// Each test gets a fresh database, report and dialog. Members are destroyed in reverse order, so
// the dialog, declared last, goes first, while the query, the report and the scripted answers it
// uses still exist. Keep it last.
class ExportDialogTest : public ::testing::Test
{
protected:
    // The query and the report are handed over before the dialog is shown, and both are needed:
    // the Excel tests export the query's rows, the PDF tests the report.
    void SetUp() override
    {
        engine::sample::buildLayout(report.definition());
        engine::sample::fillRows(pipeline, 30, 10);
        report.setPipeline(&pipeline);
        data.open();
        dialog.Q_Registro = &data.query;
        dialog.ppRelatorio = &report;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // Keyboard focus exists only in an active window, so without this wait the hasFocus()
        // check on the path would depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Widgets are found by object name, so renaming one in the form makes these helpers return
    // null.
    QComboBox* formato() { return dialog.findChild<QComboBox*>("cxComboFormaExportar"); }
    QLineEdit* caminho() { return dialog.findChild<QLineEdit*>("caminho"); }
    void salvar() { dialog.findChild<QToolButton*>("B_Localiza")->click(); }
    // Works in the order a user would: format, path, save. The click runs the export before it
    // returns, so tests can check files and messages on the next line.
    void exportar(int format, const QString& path)
    {
        formato()->setCurrentIndex(format);
        caminho()->setText(path);
        salvar();
    }

    test::ExportDatabase data;
    engine::Report report;
    engine::MemoryPipeline pipeline;
    ui::ScriptedUiServices answers;
    ui::ScopedServices scope{answers};
    TF_RelatorioExportar dialog;
};

TEST_F(ExportDialogTest, FormShowsTheFormatsTheSaveButtonAndThePath)
{
    EXPECT_EQ(dialog.windowTitle(), "Exportar");
    ASSERT_NE(formato(), nullptr);
    EXPECT_EQ(formato()->count(), 2);
    EXPECT_EQ(formato()->itemText(0), "Excel");
    EXPECT_EQ(formato()->itemText(1), "PDF");
    EXPECT_EQ(formato()->currentIndex(), 0);
    // Hides the fixture's salvar() inside this test; here the name is the button itself.
    auto* salvar = dialog.findChild<QToolButton*>("B_Localiza");
    EXPECT_EQ(salvar->text(), "&Salvar");
    EXPECT_EQ(salvar->toolTip(), "Salvar");
    EXPECT_TRUE(salvar->isVisible());
    // These buttons must exist but stay hidden: findChild() is dereferenced, so a removed button
    // would crash the test rather than pass it.
    for (const char* hidden : {"b_detalhe", "b_imprime", "b_grafico"})
        EXPECT_FALSE(dialog.findChild<QToolButton*>(hidden)->isVisible()) << hidden;
    EXPECT_TRUE(dialog.findChild<QToolButton*>("B_Sair")->isVisible());
    EXPECT_NE(dialog.findChild<QToolButton*>("b_arquivo"), nullptr);
    EXPECT_NE(dialog.F_Print_Form5(), nullptr);
    EXPECT_FALSE(dialog.F_Print_Form5()->isVisible());
}

TEST_F(ExportDialogTest, ControlsSitInRowsInsideTheWindow)
{
    auto* arquivo = dialog.findChild<QToolButton*>("b_arquivo");
    const QRect window = dialog.rect();
    for (QWidget* w : {static_cast<QWidget*>(formato()), static_cast<QWidget*>(caminho()),
                       static_cast<QWidget*>(arquivo)}) {
        // Controls may sit inside nested containers, so their corners are mapped to dialog
        // coordinates before they are compared.
        const QRect box(w->mapTo(&dialog, QPoint(0, 0)), w->size());
        EXPECT_TRUE(window.contains(box)) << w->objectName().toStdString();
    }
    EXPECT_LT(formato()->mapTo(&dialog, QPoint(0, 0)).y(), caminho()->mapTo(&dialog, QPoint()).y());
    // The right edge of the path box may touch the left edge of the file button but not pass it.
    EXPECT_LE(caminho()->mapTo(&dialog, QPoint(caminho()->width(), 0)).x(),
              arquivo->mapTo(&dialog, QPoint()).x());
    EXPECT_EQ(dialog.width(), 489);
    EXPECT_GE(dialog.height(), 168); // no smaller than its controls need
    // ORBEX_SCREENSHOT_DIR=dir keeps a picture of the dialog for a look.
    const QString shots = qEnvironmentVariable("ORBEX_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        dialog.grab().save(shots + "/export-dialog.png");
}

TEST_F(ExportDialogTest, EmptyOrBlankPathAsksForOneAndGivesTheFocusBack)
{
    // A null string and one of spaces only must both count as no path.
    for (const QString& path : {QString(), QStringLiteral("   ")}) {
        SCOPED_TRACE(path.toStdString());
        answers.clear();
        // Moves the focus away from the path first, so finding it there afterwards proves that the
        // export put it back.
        formato()->setFocus();
        exportar(0, path);
        EXPECT_EQ(answers.messages(), QStringList({kSemCaminho}));
        EXPECT_EQ(answers.shown()[0].type, ui::DialogType::Information);
        EXPECT_TRUE(caminho()->hasFocus());
    }
    EXPECT_TRUE(filesIn(data.dir.path()).isEmpty());
}

// The ending is compared without regard to case and is added, not swapped: "misto.Pdf" stays as
// typed, while "planilha.xlsx" becomes "planilha.xlsx.pdf".
TEST_F(ExportDialogTest, PdfGetsTheExtensionOnlyWhenItIsMissing)
{
    const struct
    {
        const char* typed;
        const char* written;
    } cases[] = {
        {"sem extensão", "sem extensão.pdf"},   {"minúsculas.pdf", "minúsculas.pdf"},
        {"MAIUSCULAS.PDF", "MAIUSCULAS.PDF"},   {"misto.Pdf", "misto.Pdf"},
        {"planilha.xlsx", "planilha.xlsx.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        answers.clear();
        exportar(1, data.dir.path(c.typed));
        EXPECT_EQ(answers.messages(), QStringList({kExportado}));
        EXPECT_TRUE(QFile::exists(data.dir.path(c.written)));
        // Catches an extension added twice, such as "minúsculas.pdf.pdf".
        EXPECT_FALSE(QFile::exists(data.dir.path(QString(c.written) + ".pdf")));
        // The helper gives the same result for a bare name as the dialog does for a full path.
        EXPECT_EQ(caminhoPdf(c.typed), c.written);
    }
    EXPECT_TRUE(dialog.isVisible()); // the dialog stays open
}

// The user types "existe" while the file on disk is "existe.pdf", so the question appears only if
// existence is checked after the extension is added.
TEST_F(ExportDialogTest, PdfOverwriteAnsweredNoWritesNothing)
{
    const QString path = data.dir.path("existe.pdf");
    {
        // The inner block closes the file, which flushes its four bytes before the export looks at
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    answers.answerMessage(ui::StandardButton::No);
    exportar(1, data.dir.path("existe"));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].text.startsWith("O Arquivo informado já existe."));
    EXPECT_EQ(QFileInfo(path).size(), 4);
}

TEST_F(ExportDialogTest, TwoExcelExportsInARowHaveTheSameShape)
{
    // One queued answer per export, each for the question whether to view the workbook.
    answers.answerMessage(ui::StandardButton::No);
    answers.answerMessage(ui::StandardButton::No);
    exportar(0, data.dir.path("primeira"));
    exportar(0, data.dir.path("segunda.xlsx"));
    EXPECT_EQ(answers.messages(),
              QStringList({"Exportação concluída! \r\nDeseja visualizar a planilha?",
                           "Exportação concluída! \r\nDeseja visualizar a planilha?"}));
    // Unlike the PDF path, the Excel path gets no extension: "primeira" is read back under exactly
    // that name.
    for (const char* name : {"primeira", "segunda.xlsx"}) {
        SCOPED_TRACE(name);
        const QJsonObject book = readWorkbook(data.dir.path(name));
        EXPECT_EQ(book["sheets"].toArray(), QJsonArray({"Relatório", "Sheet2"}));
    }
}

TEST_F(ExportDialogTest, ExcelAndPdfOneAfterTheOther)
{
    // One answer is enough, because the PDF export ends with a plain notice and "dados.pdf" does
    // not exist yet, so nothing is asked about replacing it.
    answers.answerMessage(ui::StandardButton::No);
    exportar(0, data.dir.path("dados.xlsx"));
    exportar(1, data.dir.path("dados"));
    EXPECT_TRUE(QFile::exists(data.dir.path("dados.xlsx")));
    EXPECT_TRUE(QFile::exists(data.dir.path("dados.pdf")));
    EXPECT_EQ(answers.messages().last(), kExportado);
}

// The suffix follows the format selected at the moment of the click: xlsx for index 0, then pdf
// for index 1. The first call also starts from the path already typed and puts the chosen file in
// its place.
TEST_F(ExportDialogTest, SaveDialogSuggestsTheExtensionOfTheChosenFormat)
{
    auto* arquivo = dialog.findChild<QToolButton*>("b_arquivo");
    caminho()->setText("/tmp/anterior.xlsx");
    answers.answerSaveFile(data.dir.path("escolhido.xlsx"));
    arquivo->click();
    formato()->setCurrentIndex(1);
    answers.answerSaveFile(std::nullopt);
    arquivo->click();
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].save.defaultSuffix, "xlsx");
    EXPECT_EQ(answers.shown()[0].save.initialPath, "/tmp/anterior.xlsx");
    EXPECT_TRUE(answers.shown()[0].save.filters.isEmpty());
    // The file dialog leaves the overwrite question out; for a PDF the export asks it itself, and
    // the user would otherwise be asked twice.
    EXPECT_FALSE(answers.shown()[0].save.confirmOverwrite);
    EXPECT_EQ(answers.shown()[1].save.defaultSuffix, "pdf");
    // A cancelled dialog leaves the path as it was.
    EXPECT_EQ(caminho()->text(), data.dir.path("escolhido.xlsx"));
}

// The folder is spelled "nao existe" without the accent, so finding "não existe" in the message
// proves the reason is given and not just the path repeated.
TEST_F(ExportDialogTest, PdfFailureReachesTheErrorHandlingAndTheDialogStaysOpen)
{
    exportar(1, data.dir.path("nao existe/x"));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].text.contains("não existe"))
        << answers.shown()[0].text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
}

// exportar_relatorio() creates its own dialog and blocks until that closes, so a timer started
// beforehand does the user's part from inside the modal loop.
TEST(ExportarRelatorio, OpensTheDialogModallyWithTheQueryAndTheReport)
{
    test::ExportDatabase data;
    data.open();
    engine::Report report;
    ui::ScriptedUiServices answers;
    ui::ScopedServices scope(answers);
    TF_Print_Form5 form(nullptr);
    TF_RelatorioExportar* seen = nullptr;
    answers.answerMessage(ui::StandardButton::No);
    // The dialog is driven once its modal loop runs (its creation lets events through).
    QTimer driver;
    int tries = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // Null until a modal window is up, and also when the modal window is of another class; the
        // next tick then tries again.
        auto* dialog = qobject_cast<TF_RelatorioExportar*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++tries > 500) // 5 s: give up rather than hang
                QApplication::exit(1);
            return;
        }
        // Stopped before the clicks below, since an event loop run during the export would
        // otherwise call this handler again.
        driver.stop();
        seen = dialog;
        EXPECT_EQ(seen->Q_Registro, &data.query);
        EXPECT_EQ(seen->ppRelatorio, &report);
        EXPECT_EQ(seen->NumeroTotalColunas, 7);
        seen->caminho()->setText(data.dir.path("modal.xlsx"));
        seen->B_Localiza()->click();
        // Closing the dialog ends the modal loop and lets exportar_relatorio() return to the test.
        seen->B_Sair()->click();
    });
    driver.start(10);
    form.exportar_relatorio(data.query, report, 7);
    // By now the dialog has been released, so the pointer is only compared with null, not
    // followed.
    EXPECT_NE(seen, nullptr);
    EXPECT_TRUE(QFile::exists(data.dir.path("modal.xlsx")));
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](QWidget* w) {
        return qobject_cast<TF_RelatorioExportar*>(w) != nullptr;
    })); // released when it closed
}

} // namespace
