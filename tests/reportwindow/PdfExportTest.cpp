// PDF export: the outline and the document properties added to every PDF the engine
// writes, and exportar_pdf's question, message and file handling.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "engine/PdfOutline.h"
#include "engine/Report.h"
#include "reportwindow/C_Print_Form5.h"
#include "tests/engine/SampleReport.h"
#include "tests/reportwindow/ExportFixture.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TempDir.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex;
using namespace orbex::engine;
using orbex::test::filesIn;
using orbex::test::outlineOf;
using orbex::test::runProgram;

namespace {

// Compared verbatim with the question recorded by the scripted dialogs, so the space before the CR
// LF counts as much as the words.
const QString kSobrescrever = QStringLiteral(
    "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");

// A ready-to-print report together with the rows it prints. The report is given the address of
// data, so a Sample has to stay where it was built for as long as its report is used.
struct Sample
{
    explicit Sample(int rows, int perLot)
    {
        sample::buildLayout(report.definition());
        // Sets the locale in the definition itself, so the sample does not rest on whatever locale
        // the definition starts with.
        report.definition().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        sample::fillRows(data, rows, perLot);
        report.setPipeline(&data);
    }
    Report report;
    MemoryPipeline data;
};

using Entry = test::OutlineEntry;

// Reads one property from the "Key:   value" lines pdfinfo prints; MultilineOption lets ^ and $
// match at each line instead of at the ends of the whole output. The key goes into the pattern
// unescaped, so it must hold no regular expression characters. An absent key gives a null string,
// which compares equal to an empty one.
QString infoField(const QString& pdf, const QString& key)
{
    const QString info = runProgram("pdfinfo", {pdf});
    const auto m = QRegularExpression("^" + key + ":\\s*(.*)$", QRegularExpression::MultilineOption)
                       .match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

TEST(PdfOutline, OneEntryPerLotInOrderOpeningItsPage)
{
    test::TempDir dir;
    // 17 full lots of 23 rows take 391 of the 400 rows, and the 9 left over form the eighteenth
    // lot.
    Sample s(400, 23); // 18 lots, some starting mid-page
    s.report.setDeviceType(Report::Device::PdfFile);
    s.report.setTextFileName(dir.path("lotes.pdf"));
    s.report.print();
    // The expected entries come from the laid-out document and the actual ones from the written
    // file, so the two sides of the comparison are obtained independently. The sizes are asserted
    // first because the loop indexes both lists.
    const std::vector<PdfBookmark> marks = bookmarksOf(*s.report.document());
    ASSERT_EQ(marks.size(), 18u);

    const std::vector<Entry> outline = outlineOf(dir.path("lotes.pdf"));
    ASSERT_EQ(outline.size(), marks.size());
    int previousPage = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(marks[i].title.toStdString());
        EXPECT_EQ(outline[i], (Entry{marks[i].title, marks[i].page}));
        // Equal pages are allowed because several short lots can begin on the same page; only a
        // step backwards is wrong.
        EXPECT_GE(outline[i].page, previousPage);
        previousPage = outline[i].page;
        // The page the entry opens shows its lot.
        EXPECT_TRUE(
            test::pdfPageText(dir.path("lotes.pdf"), outline[i].page).contains(marks[i].title));
    }
    // Keeps the test meaningful: were the whole report on page 1, the page comparisons above would
    // hold even for an outline that ignored pages.
    EXPECT_GT(previousPage, 1);
}

// Where each lot's header starts on its page, in millimetres from the page's top, read from
// the laid-out page itself: the baseline of the header's "Lote:" caption less its font's
// ascent and the caption's place in the band.
std::vector<PdfBookmark> lotHeadersOf(const Report& report)
{
    // The caption is looked up in the definition because the sum further down needs its place in
    // the band, which the printed text run does not carry.
    const Item* caption = nullptr;
    for (const auto& item : report.definition().groups().front()->header().items())
        if (item->kind == ItemKind::Label && item->text == QLatin1String("Lote:"))
            caption = item.get();
    std::vector<PdfBookmark> headers;
    if (!caption) {
        // A fatal ASSERT cannot be used in a function that returns a value. The failure is
        // recorded here, and the empty list then stops the caller at its size check.
        ADD_FAILURE() << "the lot header has no \"Lote:\" caption";
        return headers;
    }
    const Document& doc = *report.document();
    for (int n = 1; n <= doc.pageCount(); ++n) {
        const Page& page = *doc.page(n);
        for (const TextRun& run : page.texts) {
            // A run is a slice of the page's one text buffer. It must equal the caption exactly,
            // so longer texts that merely contain "Lote:" are passed over.
            if (page.text.mid(run.offset, run.length) != caption->text)
                continue;
            // With a baseline at 60 mm, an ascent of 3 mm and a caption placed 1 mm below the
            // band's top, the header starts at 60 - 3 - 1 = 56 mm.
            const double top = run.y - doc.styles[run.style].ascentMm - caption->rect.top();
            // The caller reads just the page and yMm of these entries, so the title stays empty.
            headers.push_back({n, 1, top, QString()});
        }
    }
    return headers;
}

// The /XYZ destinations of a PDF's outline as qpdf reads them: page and top (points from the
// page's foot), in order.
std::vector<std::pair<int, double>> outlineTargetsOf(const QString& pdf)
{
    const QString json = runProgram("qpdf", {"--json=2", "--json-key=outlines", pdf});
    std::vector<std::pair<int, double>> targets;
    const QJsonArray items = QJsonDocument::fromJson(json.toUtf8()).object()["outlines"].toArray();
    // Walks the top level of the outline alone; an entry nested under another would be missing
    // from the result and show up as a wrong count.
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        const QJsonArray dest = o["dest"].toArray();
        // An explicit PDF destination is the array page, /XYZ, left, top, zoom, hence index 1 for
        // the kind and index 3 for the top. A top that is null or missing reads as -1, a point
        // below the page's foot that matches no header.
        EXPECT_EQ(dest.at(1).toString(), "/XYZ") << o["title"].toString().toStdString();
        targets.push_back({o["destpageposfrom1"].toInt(), dest.at(3).toDouble(-1)});
    }
    return targets;
}

TEST(PdfOutline, EachEntryOpensItsPageAtTheLotsHeader)
{
    test::TempDir dir;
    Sample s(400, 23); // 18 lots, most starting mid-page
    s.report.setDeviceType(engine::Report::Device::PdfFile);
    s.report.setTextFileName(dir.path("lotes.pdf"));
    s.report.print();
    const std::vector<PdfBookmark> headers = lotHeadersOf(s.report);
    ASSERT_EQ(headers.size(), 18u);
    const std::vector<std::pair<int, double>> targets = outlineTargetsOf(dir.path("lotes.pdf"));
    ASSERT_EQ(targets.size(), headers.size());
    constexpr double kPtPerMm = 72.0 / 25.4;
    // PDF heights are counted from the foot and yMm from the top, so one side has to be flipped.
    // On an A4 page of 297 mm, about 841.9 pt, a header 100 mm down lies 283.5 pt from the top,
    // and its destination should be near 558.4.
    const double pageHeightPt = s.report.document()->setup.pageSizeMm().height() * kPtPerMm;
    int midPage = 0;
    for (size_t i = 0; i < headers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(targets[i].first, headers[i].page);
        EXPECT_NEAR(pageHeightPt - targets[i].second, headers[i].yMm * kPtPerMm, 1.0)
            << "the view opens at the header, within 1 pt";
        // Counts the headers more than 100 mm down their page. Without at least one, an outline
        // that merely opened each page at its top could come close to passing.
        midPage += headers[i].yMm > 100;
    }
    EXPECT_GT(midPage, 0) << "some lot starts low on its page";
}

TEST(PdfOutline, DocumentPropertiesComeFromThePageSetup)
{
    test::TempDir dir;
    Sample s(30, 10);
    // A reference to the report's own properties, so the expectations below compare the file with
    // what the report holds after printing.
    DocumentProperties& p = s.report.pageSetup().properties;
    p.title = "Controle de Amostras Produção";
    p.author = "JOSÉ";
    // The run of three spaces is part of the value: infoField trims the ends alone, so inner
    // spacing lost on the way to the file would fail the comparison.
    p.subject = "Linha: 1 - ABATE   Data: 01/03/2024 a 31/03/2024";
    p.creator = "Orbex R210 0.1";
    s.report.setDeviceType(Report::Device::PdfFile);
    s.report.setTextFileName(dir.path("props.pdf"));
    s.report.print();
    const QString pdf = dir.path("props.pdf");
    EXPECT_EQ(infoField(pdf, "Title"), p.title);
    EXPECT_EQ(infoField(pdf, "Author"), p.author);
    EXPECT_EQ(infoField(pdf, "Subject"), p.subject);
    EXPECT_EQ(infoField(pdf, "Creator"), p.creator);
    EXPECT_EQ(filesIn(dir.path()), QStringList({"props.pdf"})); // nothing left beside it
}

TEST(PdfOutline, WithoutPropertiesTheTitleIsTheDocumentName)
{
    test::TempDir dir;
    Sample s(5, 5);
    s.report.setDeviceType(Report::Device::PdfFile);
    s.report.setTextFileName(dir.path("plain.pdf"));
    s.report.print();
    // No property was set here, so the title has to fall back to the document name and the creator
    // to a fixed "Orbex", while the author is left out and read back as a null string.
    EXPECT_EQ(infoField(dir.path("plain.pdf"), "Title"), s.report.pageSetup().documentName);
    EXPECT_EQ(infoField(dir.path("plain.pdf"), "Creator"), "Orbex");
    EXPECT_EQ(infoField(dir.path("plain.pdf"), "Author"), QString());
}

// Runs exportar_pdf with scripted dialogs in place of real ones: answers holds the replies queued
// by a test and records what was shown. It is declared before scope, which refers to it and so
// must be destroyed first.
class ExportPdfTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    ui::ScriptedUiServices answers;
    ui::ScopedServices scope{answers};
    reportwindow::TF_Print_Form5 form{nullptr};
    Sample sample{60, 20};
};

TEST_F(ExportPdfTest, WritesThePdfAndSaysSo)
{
    const QString path = dir.path("relatório de amostras.pdf");
    form.exportar_pdf(sample.report, path);
    // No reply was queued because the target does not exist yet; the success message is the one
    // dialog expected.
    EXPECT_EQ(answers.messages(), QStringList({"Relatório exportado com sucesso"}));
    EXPECT_EQ(answers.shown()[0].type, ui::DialogType::Information);
    // 60 rows at 20 per lot make three lots, and therefore three outline entries.
    EXPECT_EQ(outlineOf(path).size(), 3u);
    // The report stays on the PDF device, named after the file, without print dialog.
    EXPECT_EQ(sample.report.deviceType(), Report::Device::PdfFile);
    EXPECT_EQ(sample.report.textFileName(), path);
    EXPECT_FALSE(sample.report.showPrintDialog());
    EXPECT_EQ(filesIn(dir.path()), QStringList({"relatório de amostras.pdf"}));
}

TEST_F(ExportPdfTest, ExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    const QString path = dir.path("existe.pdf");
    {
        // The inner block closes the file, and so flushes its four bytes, before the export looks
        // at it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    answers.answerMessage(ui::StandardButton::No);
    form.exportar_pdf(sample.report, path);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, kSobrescrever);
    EXPECT_EQ(answers.shown()[0].type, ui::DialogType::Warning);
    EXPECT_EQ(answers.shown()[0].buttons, ui::StandardButton::Yes | ui::StandardButton::No);
    // Still the four bytes of "kept": after a No the old file has not even been truncated.
    EXPECT_EQ(QFileInfo(path).size(), 4);

    answers.answerMessage(ui::StandardButton::Yes);
    form.exportar_pdf(sample.report, path);
    EXPECT_EQ(answers.messages().last(), "Relatório exportado com sucesso");
    // Far above the four bytes of the old content, so the file really was replaced by a report.
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

TEST_F(ExportPdfTest, FailuresGoToTheCallerAndLeaveNoFile)
{
    // The missing folder is tried first, while the sample is still good; the unknown field added
    // afterwards makes each later export of this sample fail.
    EXPECT_THROW(form.exportar_pdf(sample.report, dir.path("falta/x.pdf")), ReportError);
    EXPECT_FALSE(QFile::exists(dir.path("falta/x.pdf")));
    // A report whose data cannot be read fails during generation: nothing is left behind.
    sample.report.detail().addField({0, 0, 10, 3}, "CAMPO_QUE_NAO_EXISTE", reportFont("Arial", 7));
    EXPECT_THROW(form.exportar_pdf(sample.report, dir.path("y.pdf")), ReportError);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    // The failure travels as an exception alone. exportar_pdf shows no dialog of its own, so a
    // caller that catches the error has to report it.
    EXPECT_TRUE(answers.shown().empty());
}

TEST_F(ExportPdfTest, ATargetThatCannotTakeTheFileIsRefusedBeforeAnyQuestionOrPage)
{
    const QString readOnly = dir.path("somente-leitura.pdf");
    {
        QFile f(readOnly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    // The permissions are reduced after the content is written, as the file could not be opened
    // for writing afterwards.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // The folder carries a .pdf ending, so its name alone does not tell it from a file.
    QDir().mkdir(dir.path("pasta.pdf"));
    const struct
    {
        const char* name;
        QString target;
        const char* reason;
    } cases[] = {
        {"a read-only file", readOnly, "o arquivo existente é somente leitura."},
        {"a folder", dir.path("pasta.pdf"), "o caminho é uma pasta."},
        {"a device", "/dev/null", "não é um arquivo comum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught by hand instead of with EXPECT_THROW, because the message has to be examined: it
        // opens with the full target path and then gives the reason.
        try {
            form.exportar_pdf(sample.report, c.target);
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QString("Não foi possível gravar o arquivo \"%1\": ").arg(c.target)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason)));
        }
        EXPECT_TRUE(answers.shown().empty()) << "refused before the question";
        // A null document shows that printing never began. This works because no case in this test
        // exports successfully, which would leave a document behind.
        EXPECT_FALSE(sample.report.document()) << "and before any page was laid out";
    }
    QFile f(readOnly);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "kept");
    // The folder pasta.pdf is not in the expected list, since filesIn reports files and not
    // folders.
    EXPECT_EQ(filesIn(dir.path()), QStringList({"somente-leitura.pdf"}));
}

} // namespace
