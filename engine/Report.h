#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "engine/Model.h"
#include "engine/Page.h"
#include "engine/Pipeline.h"
#include "engine/ReportError.h"

class QPrinter;

namespace orbex::fileout {
class SafeFileWriter;
}

namespace orbex::engine {

// A banded report: its layout (built in code, see ReportDefinition), the data pipeline it
// prints, and the output device. print() lays the pages out as the rows stream from the
// pipeline and sends them to the chosen device:
//   Device::Screen  – the viewers showing the report, which show page 1 as soon as it exists;
//   Device::Printer – the print dialog of the UI services (unless switched off), then the
//                     printer;
//   Device::PdfFile – the file textFileName(), with no dialog.
// Generation runs on the calling (GUI) thread; between pages it lets the event loop run so the
// viewer stays live, and cancel() stops it at once. Failures (closed data, unknown field,
// file that cannot be written) are ReportError exceptions.
class Report : public QObject
{
    Q_OBJECT
public:
    // Where print() sends the pages.
    enum class Device { Screen, Printer, PdfFile };

    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // The layout. Build it before the first print; items may change between prints.
    ReportDefinition& definition() { return m_def; }
    const ReportDefinition& definition() const { return m_def; }
    PageSetup& pageSetup() { return m_def.page; }
    Band& pageHeader() { return m_def.pageHeader; }
    Band& detail() { return m_def.detail; }
    Band& summary() { return m_def.summary; }
    Band& pageFooter() { return m_def.pageFooter; }
    Group& addGroup(const QString& breakField) { return m_def.addGroup(breakField); }
    Item* findItem(const QString& name) const { return m_def.findItem(name); }
    void setLocale(const QLocale& locale) { m_def.locale = locale; }

    // Not owned; it must outlive every print. It is rewound, never opened, by the report.
    void setPipeline(DataPipeline* pipeline) { m_pipeline = pipeline; }
    DataPipeline* pipeline() const { return m_pipeline; }

    // Runs at the start of every generation, before the first row is read (also emitted as
    // the beforePrint signal).
    void setBeforePrint(std::function<void(Report&)> handler)
    {
        m_beforePrint = std::move(handler);
    }

    void setDeviceType(Device device) { m_device = device; }
    Device deviceType() const { return m_device; }
    void setTextFileName(const QString& fileName) { m_textFileName = fileName; }
    QString textFileName() const { return m_textFileName; }
    void setAllowPrintToFile(bool allow) { m_allowPrintToFile = allow; }
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    // The file the print dialog offers for printing to a file: "Report.pdf" in the user's
    // documents folder unless set.
    void setPrintFileName(const QString& fileName) { m_printFileName = fileName; }
    QString printFileName() const { return m_printFileName; }
    void setShowPrintDialog(bool show) { m_showPrintDialog = show; }
    bool showPrintDialog() const { return m_showPrintDialog; }
    // The printer device prints into this PDF file instead of on the system's default
    // printer, as the print dialog's printing to a file does (the dialog, when shown, starts
    // with it chosen). Empty (the default): the printer.
    void setPrinterOutputFileName(const QString& fileName) { m_printerOutputFileName = fileName; }
    QString printerOutputFileName() const { return m_printerOutputFileName; }

    // Generates to the chosen device (see the class comment).
    void print();
    // Generates the pages to every attached device: with a viewer attached it fills the
    // viewer; a printer or PDF file device set on the report is served as by print().
    void printToDevices();
    // Sends the pages already laid out (generating them when there are none) to the printer,
    // through the print dialog unless it is switched off. The viewer's print command.
    void printToPrinter();
    // Stops a running generation at once; the pages made so far stay viewable.
    void cancel();
    bool isGenerating() const { return m_generating; }

    // Lays every page out (no device, no event processing). Tests and exports use it.
    void generate();
    // The pages of the last (or running) generation; null before the first.
    std::shared_ptr<const Document> document() const { return m_doc; }
    int pageCount() const { return m_doc ? m_doc->pageCount() : 0; }

    // Writes the laid-out pages to a PDF file (text stays text, fonts embedded as subsets,
    // with the outline and the document properties) through the module's safe writer: the
    // file appears, or replaces an older one, only once complete. ReportError on failure.
    static void writePdf(const Document& document, const QString& fileName);
    // The same into a writer already made (so its target was checked before the pages were
    // laid out), committed at the end; `pages` lists the document's pages to write, in
    // order (empty: all).
    static void writePdf(const Document& document, fileout::SafeFileWriter& out,
                         const std::vector<int>& pages = {});
    // The PDF Qt paints of `pages` (empty: all), subset fonts tagged, before the outline and
    // properties are added: what writePdf starts from.
    static QByteArray renderPdf(const Document& document, const std::vector<int>& pages = {});
    // Paints the laid-out pages on a printer already set up (page range and copies honoured).
    // A printer set to print into a PDF file writes it as writePdf does.
    static void printDocument(const Document& document, QPrinter& printer);
    // Page `number` as an image at the given resolution, white paper.
    static QImage renderPage(const Document& document, int number, double dpi);

    // Screens showing the pages as they are made (a viewer counts itself in through
    // Viewer::setReport and follows the signals below). While there is one, a generation
    // lets the event loop run between pages. The report knows no viewer itself.
    void addScreen() { ++m_screens; }
    void removeScreen() { m_screens = std::max(0, m_screens - 1); }
    int screenCount() const { return m_screens; }

signals:
    void beforePrint();
    void generationStarted();
    void pagesGenerated(int pageCount); // one or more new pages exist
    void generationFinished();          // complete, cancelled or failed

private:
    static QString defaultPrintFileName();
    void generatePages(bool interactive);
    void outputToPrinter(bool reuse);

    ReportDefinition m_def;
    DataPipeline* m_pipeline = nullptr;
    std::function<void(Report&)> m_beforePrint;
    Device m_device = Device::Screen;
    QString m_textFileName;
    bool m_allowPrintToFile = false;
    QString m_printFileName = defaultPrintFileName();
    bool m_showPrintDialog = true;
    QString m_printerOutputFileName;
    bool m_generating = false;
    bool m_cancel = false;
    std::shared_ptr<Document> m_doc;
    int m_screens = 0;
};

} // namespace orbex::engine
