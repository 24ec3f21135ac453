/*
 * Runs a sample report through its output devices and through plain generation, then checks the
 * files, the dialogs and the laid-out document. Tests that print to a device compare the page
 * count of the written PDF, read by the external pdfinfo tool, with the report's own count.
 * Dialogs are answered by scripted UI services, which have to be in scope before print() is
 * called. The generation tests look at the document directly: repeated runs, cancelling and empty
 * data.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "engine/Report.h"
#include "engine/Viewer.h"
#include "tests/engine/QtPrinters.h"
#include "tests/engine/SampleReport.h"
#include "tests/support/TempDir.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex::engine;

namespace {

// Keeps a report and its rows together, because the report is handed the address of data and reads
// from it at each generation.
struct Sample
{
    // Tests that need at least three pages use the defaults; the others pass row counts that suit
    // their case.
    explicit Sample(int rows = 90, int perLot = 30)
    {
        sample::buildLayout(report.definition());
        report.definition().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        // A fixed print time: two generations a second apart would otherwise differ in the footer.
        report.definition().printedAt = QDateTime(QDate(2024, 3, 4), QTime(14, 30, 5));
        sample::fillRows(data, rows, perLot);
        report.setPipeline(&data);
    }
    Report report;
    MemoryPipeline data;
};

// Returns the number after "Pages:" in pdfinfo's output, so a line "Pages:   3" gives 3. If the
// tool is missing, fails or prints no such line, the result is -1, which matches no real page
// count.
int pdfPages(const QString& file)
{
    QProcess p;
    p.start("pdfinfo", {file});
    p.waitForFinished(30000);
    const auto m =
        QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST(ReportDevices, PdfFileWritesEveryPageWithoutADialog)
{
    orbex::test::TempDir dir;
    orbex::ui::ScriptedUiServices ui;
    orbex::ui::ScopedServices scoped(ui);
    Sample s;
    s.report.setDeviceType(Report::Device::PdfFile);
    s.report.setTextFileName(dir.path("out.pdf"));
    s.report.print();
    EXPECT_TRUE(ui.shown().empty());
    ASSERT_TRUE(QFile::exists(dir.path("out.pdf")));
    EXPECT_EQ(pdfPages(dir.path("out.pdf")), s.report.pageCount());
    // Makes sure the comparison above covered a report of several pages, not a single one.
    EXPECT_GE(s.report.pageCount(), 3);
}

// The exception is caught by hand because its message is checked as well as its type. Only the
// start of the message is compared, so the rest may vary.
TEST(ReportDevices, PdfFileInAMissingFolderIsAReportError)
{
    orbex::test::TempDir dir;
    Sample s(5, 5);
    s.report.setDeviceType(Report::Device::PdfFile);
    s.report.setTextFileName(dir.path("nao/existe/out.pdf"));
    try {
        s.report.print();
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().startsWith("Não foi possível gravar o arquivo"))
            << e.message().toStdString();
    }
    // The failure must also end the generating state, otherwise the report would look busy after
    // the exception.
    EXPECT_FALSE(s.report.isGenerating());
}

// No file name is set before print(), and the device has no default to fall back on: an error is
// expected.
TEST(ReportDevices, PdfFileWithoutAFileNameIsAReportError)
{
    Sample s(5, 5);
    s.report.setDeviceType(Report::Device::PdfFile);
    EXPECT_THROW(s.report.print(), ReportError);
}

TEST(ReportDevices, PrinterGoesThroughThePrintDialogAndMayPrintToAFile)
{
    orbex::test::TempDir dir;
    orbex::ui::ScriptedUiServices ui;
    orbex::ui::ScopedServices scoped(ui);
    const QString file = dir.path("printed.pdf");
    // Plays the user in the dialog: it points the printer at a PDF file and returns true to
    // accept.
    ui.answerPrintWith([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    });
    Sample s;
    s.report.setAllowPrintToFile(true);
    s.report.setDeviceType(Report::Device::Printer);
    s.report.print();
    // An assertion rather than an expectation, because the lines below index the first entry.
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(ui.shown()[0].kind, orbex::ui::ScriptedUiServices::Kind::Print);
    EXPECT_TRUE(ui.shown()[0].print.allowPrintToFile);
    // The test sets no name itself, yet the dialog is offered Report.pdf in the user's documents
    // folder.
    EXPECT_EQ(QFileInfo(ui.shown()[0].print.fileName).fileName(), "Report.pdf");
    EXPECT_EQ(QFileInfo(ui.shown()[0].print.fileName).absolutePath(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(pdfPages(file), s.report.pageCount());
}

TEST(ReportDevices, CancelledPrintDialogPrintsNothing)
{
    orbex::test::TempDir dir;
    orbex::ui::ScriptedUiServices ui;
    orbex::ui::ScopedServices scoped(ui);
    // The scripted answer false stands for the user pressing cancel.
    ui.answerPrint(false);
    Sample s;
    s.report.setAllowPrintToFile(false);
    s.report.setDeviceType(Report::Device::Printer);
    s.report.print();
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_FALSE(ui.shown()[0].print.allowPrintToFile);
    EXPECT_FALSE(s.report.document()); // nothing was even laid out
}

TEST(ReportDevices, PrinterWithTheDialogOffPrintsStraightAway)
{
    // A file printer the test chooses: a test never reaches the machine's real printer.
    orbex::test::TempDir dir;
    orbex::ui::ScriptedUiServices ui;
    orbex::ui::ScopedServices scoped(ui);
    Sample s(3, 3);
    s.report.setShowPrintDialog(false);
    s.report.setDeviceType(Report::Device::Printer);
    // With the dialog off, no callback can redirect the printer, so the target file is set on the
    // report itself.
    s.report.setPrinterOutputFileName(dir.path("impressora.pdf"));
    s.report.print();
    EXPECT_TRUE(ui.shown().empty());
    EXPECT_EQ(pdfPages(dir.path("impressora.pdf")), s.report.pageCount());
}

TEST(ReportDevices, PrintingToAFileWritesThePagesAskedForLikeAnyPdf)
{
    orbex::test::TempDir dir;
    orbex::ui::ScriptedUiServices ui;
    orbex::ui::ScopedServices scoped(ui);
    const QString file = dir.path("pagina2.pdf");
    ui.answerPrintWith([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // The range is inclusive: pages 2 to 3 make the two pages expected in the file, while the
        // report itself still counts all its pages.
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    Sample s;
    s.report.pageSetup().properties.title = "Amostras";
    s.report.setDeviceType(Report::Device::Printer);
    s.report.print();
    // The range has to exist in full, or the count of two below would prove nothing.
    ASSERT_GE(s.report.pageCount(), 3);
    EXPECT_EQ(pdfPages(file), 2);
    QProcess info;
    info.start("pdfinfo", {file});
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains("Amostras"))
        << "written as every PDF of the module, with its properties";
    // The exact list, hidden files included, shows that printing leaves no temporary file beside
    // the result.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"pagina2.pdf"}));

    // A target that cannot take the file is refused before any page is laid out.
    Sample other(5, 5);
    other.report.setShowPrintDialog(false);
    other.report.setDeviceType(Report::Device::Printer);
    // The target is an existing folder, which cannot be written as a file.
    other.report.setPrinterOutputFileName(dir.path());
    EXPECT_THROW(other.report.print(), ReportError);
    EXPECT_FALSE(other.report.document());
}

// The handler sets the check box to true on the first call and false on the second. The drawn box
// following both values shows that the handler ran before the layout of each generation.
TEST(ReportGeneration, BeforePrintRunsAtEveryGenerationBeforeTheRows)
{
    Sample s(4, 2);
    int calls = 0;
    s.report.setBeforePrint([&](Report& r) {
        ++calls;
        // The handler may still change items: the check box is drawn as set here.
        r.findItem("ppchkSorteados")->checked = calls == 1;
    });
    s.report.generate();
    ASSERT_EQ(s.report.document()->pages[0]->checks.size(), 2u);
    EXPECT_TRUE(s.report.document()->pages[0]->checks[0].checked);
    s.report.generate();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(s.report.document()->pages[0]->checks[0].checked);
}

// Each generation has to build a new document; otherwise the loop would compare one document with
// itself. Without a rewind the second one would lack the rows.
TEST(ReportGeneration, SecondRunRewindsThePipelineAndGivesTheSamePages)
{
    Sample s;
    s.report.generate();
    const auto first = s.report.document();
    s.report.generate();
    const auto second = s.report.document();
    ASSERT_NE(first, second);
    ASSERT_EQ(first->pageCount(), second->pageCount());
    for (int n = 0; n < first->pageCount(); ++n)
        EXPECT_EQ(first->pages[n]->text, second->pages[n]->text) << n;
}

// The handler cancels from inside the generation, when the second page is reported. With 600 rows
// there is much more to lay out, so stopping at exactly two pages shows that the cancel took
// effect immediately.
TEST(ReportGeneration, CancelStopsAtOnceAndKeepsThePagesMade)
{
    Sample s(600, 40);
    Viewer viewer; // a screen device makes the generation interactive
    viewer.setReport(&s.report);
    QObject::connect(&s.report, &Report::pagesGenerated, &s.report, [&](int count) {
        if (count == 2)
            s.report.cancel();
    });
    s.report.printToDevices();
    EXPECT_FALSE(s.report.isGenerating());
    // A cancelled document stays available with its finished pages, but is marked as cancelled and
    // not as complete.
    EXPECT_TRUE(s.report.document()->cancelled);
    EXPECT_FALSE(s.report.document()->complete);
    EXPECT_EQ(s.report.pageCount(), 2);
}

// Zero rows is a valid run, not an error or a cancel: it ends complete, with a single page.
TEST(ReportGeneration, EmptyDataStillGivesOnePage)
{
    Sample s(0, 1);
    s.report.generate();
    EXPECT_EQ(s.report.pageCount(), 1);
    EXPECT_TRUE(s.report.document()->complete);
}

} // namespace
