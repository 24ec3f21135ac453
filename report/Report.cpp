/*
 * Lays out a report's pages and sends them to a printer, a PDF file or just the document kept for
 * viewing. Each output route gets its pages from one generation loop, which may run the event
 * queue between pages; a flag therefore turns away nested requests, and callers check that the
 * report still exists before reading its members again. Printing, PDF writing and image rendering
 * share PagePainter and differ only in the device and its scale. A document that was not completed
 * is neither printed nor written.
 */
#include "report/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QStandardPaths>

#include "report/Layout.h"
#include "report/PagePainter.h"
#include "report/PdfFonts.h"
#include "report/PdfOutline.h"
#include "report/TextMetrics.h"
#include "ui/UiServices.h"

namespace orbex::report {

namespace {

// Limits event processing to about 50 rounds a second.
constexpr qint64 kEventIntervalMs = 20;

// Zero margins make the whole sheet the page area. The paper size is given upright and the
// orientation turns it: 210 x 297 mm in landscape is 297 mm wide.
QPageLayout pageLayoutOf(const PageSetup& setup)
{
    return QPageLayout(QPageSize(setup.paperMm, QPageSize::Millimeter),
                       setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

Report::Report(QObject* parent) : QObject(parent)
{ }

Report::~Report()
{
    m_cancel = true;
}

void Report::setDeviceType(const QString& device)
{
    m_deviceType = device;
}

// Only raises a flag, which the generation loop reads before its next step; pages already made
// stay in the document. Without a running generation it does nothing.
void Report::cancel()
{
    if (m_generating)
        m_cancel = true;
}

// Runs without processing events, so it returns only when the pages are done.
void Report::generate()
{
    generatePages(false);
}

// The signal and the hook come before the layouter is built, so they can still change the
// definition it starts from. An exception is passed on, but only after the busy flag is cleared
// and generationFinished emitted, so a later run is not blocked.
void Report::generatePages(bool interactive)
{
    if (m_generating)
        return; // a second request from inside the event processing below
    m_generating = true;
    m_cancel = false;
    QPointer<Report> alive(this);
    try {
        emit beforePrint();
        if (m_beforePrint)
            m_beforePrint(*this);
        Layouter layouter(m_def, m_pipeline);
        layouter.start();
        // The document is stored before its first page exists, so receivers of generationStarted
        // can already follow it as it grows.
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
                // An event handler may have deleted this report; from here on no member may be
                // touched.
                if (!alive)
                    return; // the owner went away while the pages were being made
                sinceEvents.restart();
            }
        }
        m_doc->cancelled = m_cancel;
    } catch (...) {
        // Also covers a report deleted before the exception: its members are then left alone. A
        // half-made document is marked cancelled so that it does not pass for one still growing.
        if (alive) {
            m_generating = false;
            if (m_doc && !m_doc->complete)
                m_doc->cancelled = true;
            emit generationFinished();
        }
        throw;
    }
    m_generating = false;
    m_cancel = false;
    emit generationFinished();
}

void Report::print()
{
    printToDevices();
}

// Device names are compared without regard to case. A name that is neither the printer nor the PDF
// file just generates the pages, with events running only while a screen is counted in m_screens.
void Report::printToDevices()
{
    if (m_generating)
        return;
    if (m_deviceType.compare(QLatin1String("printer"), Qt::CaseInsensitive) == 0) {
        outputToPrinter(false);
    } else if (m_deviceType.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) == 0) {
        // Checked before generating, so a missing name fails at once instead of after the whole
        // layout.
        if (m_textFileName.isEmpty())
            throw ReportError(QStringLiteral("Não foi informado o arquivo PDF do relatório."));
        // The events run between pages may delete this report (its window closed): only
        // what is held here, never a member, is read once the pages are made.
        QPointer<Report> alive(this);
        const QString fileName = m_textFileName;
        generatePages(m_screens > 0);
        if (!alive)
            return;
        // The local shared pointer keeps this document alive during the writing, even if m_doc is
        // replaced.
        const std::shared_ptr<const Document> document = m_doc;
        if (document && document->complete)
            writePdf(*document, fileName);
    } else {
        generatePages(m_screens > 0);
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

// With `reuse`, a complete document is printed as it stands; otherwise the pages are laid out
// anew.
void Report::outputToPrinter(bool reuse)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_def.page.documentName);
    printer.setPageLayout(pageLayoutOf(m_def.page));
    printer.setFullPage(true);
    const bool haveAll = reuse && m_doc && m_doc->complete;
    if (m_showPrintDialog) {
        ui::PrintDialogOptions options;
        options.allowPrintToFile = m_allowPrintToFile;
        options.fileName = m_printFileName;
        options.allowPageRange = true;
        // The last page number is known only when the pages already exist, so otherwise the dialog
        // gets no upper limit.
        if (haveAll)
            options.maxPage = std::max(1, m_doc->pageCount());
        // Asked before generating, so a refused dialog costs no layout.
        if (!ui::services().printDialog(printer, options))
            return;
    }
    if (!haveAll) {
        QPointer<Report> alive(this);
        generatePages(m_screens > 0);
        if (!alive || !m_doc || !m_doc->complete)
            return;
    }
    printDocument(*m_doc, printer);
}

// The order matters: ending the painter finishes the file, then its bytes are read back for the
// font tags, and the outline pass rewrites it last.
void Report::writePdf(const Document& document, const QString& fileName)
{
    QPdfWriter writer(fileName);
    // The resolution text was measured at during layout, so widths in the PDF agree with the line
    // breaks chosen there.
    writer.setResolution(int(TextMetrics::kReferenceDpi));
    writer.setPageLayout(pageLayoutOf(document.setup));
    writer.setTitle(document.setup.documentName);
    writer.setCreator(QStringLiteral("Orbex"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".")
                              .arg(QFileInfo(fileName).absoluteFilePath()));
    // Dots per millimetre: 254 dpi would give 10.
    const PagePainter pages(document, writer.resolution() / 25.4, writer.logicalDpiY());
    for (int n = 1; n <= document.pageCount(); ++n) {
        // The writer opens with a blank first page, so a new one is requested only between pages.
        if (n > 1)
            writer.newPage();
        pages.paint(painter, n);
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".")
                              .arg(QFileInfo(fileName).absoluteFilePath()));
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        file.close();
        if (tagSubsetFonts(bytes) && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    addOutlineAndProperties(document, fileName);
}

void Report::printDocument(const Document& document, QPrinter& printer)
{
    printer.setFullPage(true);
    int from = 1;
    int to = document.pageCount();
    // The range is clamped to the document: of 10 pages, 3 to 20 prints 3 to 10, while 12 to 15
    // prints nothing. An end of 0 means the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    if (from > to)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Não foi possível iniciar a impressão."));
    const PagePainter pages(document, printer.logicalDpiX() / 25.4, printer.logicalDpiY());
    // Copies the printer cannot make itself are painted again.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    // Spans all copies, so a page break also separates one copy from the next: two copies of two
    // pages come out as 1, 2, 1, 2.
    bool first = true;
    for (int c = 0; c < copies; ++c) {
        for (int n = from; n <= to; ++n) {
            if (!first)
                printer.newPage();
            first = false;
            pages.paint(painter, n);
        }
    }
    painter.end();
}

// The pixel size follows from the paper: 210 x 297 mm at 96 dpi gives 794 x 1123.
QImage Report::renderPage(const Document& document, int number, double dpi)
{
    const QSizeF size = document.setup.pageSizeMm();
    const double pxPerMm = dpi / 25.4;
    QImage image(qRound(size.width() * pxPerMm), qRound(size.height() * pxPerMm),
                 QImage::Format_ARGB32_Premultiplied);
    // Sets the image's own resolution, which the painter's font scaling reads below; 96 dpi is
    // 3780 dots per metre.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels, so it must be filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter(document, pxPerMm, image.logicalDpiY()).paint(painter, number);
    painter.end();
    return image;
}

} // namespace orbex::report
