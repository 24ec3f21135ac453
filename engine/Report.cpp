/*
 * Lays out a report's pages and delivers them to viewers, a printer or a PDF file. generatePages()
 * drives the layouter step by step and shares the growing document through m_doc; the output
 * methods then print or write that document only when it is complete. m_generating turns away
 * nested requests, while m_cancel is polled between steps. Since events may run between pages and
 * delete the report, code that goes on afterwards tests a QPointer before touching members. PDF
 * targets are opened before layout and committed last.
 */
#include "engine/Report.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QStandardPaths>

#include "engine/Layout.h"
#include "engine/PagePainter.h"
#include "engine/PdfFonts.h"
#include "engine/PdfOutline.h"
#include "engine/TextMetrics.h"
#include "fileout/SafeFileWriter.h"
#include "ui/UiServices.h"

namespace orbex::engine {

namespace {

constexpr qint64 kEventIntervalMs = 20;

QPageLayout pageLayoutOf(const PageSetup& setup)
{
    return QPageLayout(QPageSize(setup.paperMm, QPageSize::Millimeter),
                       setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The safe writer of a PDF target; a target that cannot take the file is refused here,
// before any page is laid out.
std::unique_ptr<fileout::SafeFileWriter> pdfTarget(const QString& fileName)
{
    try {
        return std::make_unique<fileout::SafeFileWriter>(fileName);
    } catch (const fileout::FileError& e) {
        throw ReportError(e.message());
    }
}

bool printsToPdfFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// The pages a printer asks for, in the order they are painted: its range, each copy the
// printer cannot make itself painted again.
std::vector<int> printedPages(const Document& document, QPrinter& printer)
{
    int from = 1;
    int to = document.pageCount();
    // A fromPage() of 0 means no range was set. With 10 pages, a range of 8 to 20 gives 8, 9, 10,
    // while 12 to 15 gives from 12 and to 10, so the list stays empty.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    // Two copies of three pages come out collated, as 1 2 3 1 2 3.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    std::vector<int> pages;
    for (int c = 0; c < copies; ++c) {
        for (int n = from; n <= to; ++n)
            pages.push_back(n);
    }
    return pages;
}

} // namespace

Report::Report(QObject* parent) : QObject(parent)
{ }

Report::~Report()
{
    m_cancel = true;
}

void Report::cancel()
{
    // generatePages() clears the flag before it emits beforePrint, so a cancel from that handler
    // holds and stops the loop before its first step.
    if (m_generating)
        m_cancel = true;
}

void Report::generate()
{
    generatePages(false);
}

void Report::generatePages(bool interactive)
{
    if (m_generating)
        return; // a second request from inside the event processing below
    m_generating = true;
    m_cancel = false;
    // Becomes null when the report is deleted, which an event handled below may do.
    QPointer<Report> alive(this);
    try {
        emit beforePrint();
        if (m_beforePrint)
            m_beforePrint(*this);
        Layouter layouter(m_def, m_pipeline);
        layouter.start();
        // Set before generationStarted, so a slot that calls document() gets the new pages, not
        // those of the last run.
        m_doc = layouter.document();
        emit generationStarted();
        // Events run after the first page (so it shows at once) and then every few
        // milliseconds: often enough to feel live, seldom enough to cost nothing.
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        bool first = true;
        while (!m_cancel && layouter.step()) {
            emit pagesGenerated(m_doc->pageCount());
            if (interactive && (first || sinceEvents.elapsed() >= kEventIntervalMs)) {
                first = false;
                QCoreApplication::processEvents();
                // From here no member may be read, and a deleted report emits no
                // generationFinished.
                if (!alive)
                    return; // the owner went away while the pages were being made
                sinceEvents.restart();
            }
        }
        m_doc->cancelled = m_cancel;
    } catch (...) {
        if (alive) {
            m_generating = false;
            // If the failure came before the layouter's document was taken, m_doc is still the
            // previous one, and a complete one must not be marked cancelled.
            if (m_doc && !m_doc->complete)
                m_doc->cancelled = true;
            emit generationFinished();
        }
        throw;
    }
    // Both flags are reset before the signal, so a slot may start the next generation.
    m_generating = false;
    m_cancel = false;
    emit generationFinished();
}

void Report::print()
{
    printToDevices();
}

void Report::printToDevices()
{
    if (m_generating)
        return;
    switch (m_device) {
    case Device::Printer: outputToPrinter(false); break;
    case Device::PdfFile: {
        if (m_textFileName.isEmpty())
            throw ReportError(QStringLiteral("Não foi informado o arquivo PDF do relatório."));
        // The events run between pages may delete this report (its window closed): only
        // what is held here, never a member, is read once the pages are made.
        QPointer<Report> alive(this);
        const std::unique_ptr<fileout::SafeFileWriter> out = pdfTarget(m_textFileName);
        generatePages(m_screens > 0);
        if (!alive)
            return;
        const std::shared_ptr<const Document> document = m_doc;
        // A cancelled run leaves the writer uncommitted, so the target file is not replaced.
        if (document && document->complete)
            writePdf(*document, *out);
        break;
    }
    case Device::Screen: generatePages(m_screens > 0); break;
    }
}

void Report::printToPrinter()
{
    if (m_generating)
        return;
    outputToPrinter(true);
}

QString Report::defaultPrintFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Report.pdf"));
}

void Report::outputToPrinter(bool reuse)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_def.page.documentName);
    printer.setPageLayout(pageLayoutOf(m_def.page));
    printer.setFullPage(true);
    if (!m_printerOutputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printerOutputFileName);
    }
    // Pages of a cancelled or failed run are laid out again rather than printed in part.
    const bool haveAll = reuse && m_doc && m_doc->complete;
    if (m_showPrintDialog) {
        ui::PrintDialogOptions options;
        options.allowPrintToFile = m_allowPrintToFile;
        options.fileName = m_printFileName;
        options.allowPageRange = true;
        // The page total is known only when the pages already exist; an empty document still gives
        // a limit of 1.
        if (haveAll)
            options.maxPage = std::max(1, m_doc->pageCount());
        if (!ui::services().printDialog(printer, options))
            return;
    }
    // Printing to a file: the file is checked before any page is laid out.
    std::unique_ptr<fileout::SafeFileWriter> out;
    // Tested after the dialog, since the choice between file and printer can change there.
    if (printsToPdfFile(printer))
        out = pdfTarget(printer.outputFileName());
    if (!haveAll) {
        QPointer<Report> alive(this);
        generatePages(m_screens > 0);
        if (!alive || !m_doc || !m_doc->complete)
            return;
    }
    if (out) {
        const std::vector<int> pages = printedPages(*m_doc, printer);
        // An empty list means the whole document to writePdf(), so a range that selects nothing
        // must stop here instead of being passed on.
        if (!pages.empty())
            writePdf(*m_doc, *out, pages);
        return;
    }
    printDocument(*m_doc, printer);
}

QByteArray Report::renderPdf(const Document& document, const std::vector<int>& pages)
{
    // The inner block destroys the painter, the writer and the buffer before tagSubsetFonts()
    // works on bytes, which the buffer writes into.
    QByteArray bytes;
    {
        // Qt's writer paints into memory: the file itself is written once, checked, by the
        // outline pass.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // The same 1200 dpi that TextMetrics measures fonts on, which gives PagePainter about
        // 47.24 units per millimetre.
        writer.setResolution(int(TextMetrics::kReferenceDpi));
        writer.setPageLayout(pageLayoutOf(document.setup));
        writer.setTitle(document.setup.properties.title.isEmpty()
                            ? document.setup.documentName
                            : document.setup.properties.title);
        writer.setCreator(QStringLiteral("Orbex"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Não foi possível gerar o PDF do relatório."));
        const PagePainter painted(document, writer.resolution() / 25.4, writer.logicalDpiY());
        bool first = true;
        const auto paint = [&](int n) {
            // begin() has already opened the first page, so a new one is started only between
            // pages; otherwise the PDF would open with a blank page.
            if (!first)
                writer.newPage();
            first = false;
            painted.paint(painter, n);
        };
        if (pages.empty()) {
            for (int n = 1; n <= document.pageCount(); ++n)
                paint(n);
        } else {
            for (int n : pages)
                paint(n);
        }
        if (!painter.end())
            throw ReportError(QStringLiteral("Não foi possível gerar o PDF do relatório."));
    }
    tagSubsetFonts(bytes);
    return bytes;
}

void Report::writePdf(const Document& document, fileout::SafeFileWriter& out,
                      const std::vector<int>& pages)
{
    // The commit comes last: an exception while painting or adding the outline leaves before it,
    // and the file is not put in place.
    writeWithOutlineAndProperties(document, renderPdf(document, pages), out, pages);
    try {
        out.commit();
    } catch (const fileout::FileError& e) {
        throw ReportError(e.message());
    }
}

void Report::writePdf(const Document& document, const QString& fileName)
{
    writePdf(document, *pdfTarget(fileName));
}

void Report::printDocument(const Document& document, QPrinter& printer)
{
    // A printer handed in by a caller may still count positions from its printable area, which
    // would shift the pages.
    printer.setFullPage(true);
    const std::vector<int> pages = printedPages(document, printer);
    if (pages.empty())
        return;
    if (printsToPdfFile(printer)) {
        writePdf(document, *pdfTarget(printer.outputFileName()), pages);
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Não foi possível iniciar a impressão."));
    const PagePainter painted(document, printer.logicalDpiX() / 25.4, printer.logicalDpiY());
    bool first = true;
    for (int n : pages) {
        if (!first)
            printer.newPage();
        first = false;
        painted.paint(painter, n);
    }
    painter.end();
}

QImage Report::renderPage(const Document& document, int number, double dpi)
{
    const QSizeF size = document.setup.pageSizeMm();
    // A page of 210 x 297 mm at 96 dpi gets about 3.78 pixels per millimetre, hence an image of
    // 794 x 1123 pixels.
    const double pxPerMm = dpi / 25.4;
    QImage image(qRound(size.width() * pxPerMm), qRound(size.height() * pxPerMm),
                 QImage::Format_ARGB32_Premultiplied);
    // An inch is 0.0254 m, so 96 dpi becomes 3780 dots per metre. This must be set before
    // PagePainter is given image.logicalDpiY() below.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter(document, pxPerMm, image.logicalDpiY()).paint(painter, number);
    painter.end();
    return image;
}

} // namespace orbex::engine
