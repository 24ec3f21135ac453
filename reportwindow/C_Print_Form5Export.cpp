// The export routines of the report window base: workbook, PDF, the export dialog and
// opening a workbook in the spreadsheet application.
#include "reportwindow/C_Print_Form5.h"

#include <QDir>
#include <QFileInfo>

#include "db/Query.h"
#include "engine/Report.h"
#include "fileout/SafeFileWriter.h"
#include "forms/C_Consult_Form5.h"
#include "reportwindow/U_RelatorioExportar.h"
#include "reportwindow/export/QueryWorkbook.h"
#include "reportwindow/export/SpreadsheetApps.h"
#include "ui/ErrorHandling.h"
#include "ui/UiServices.h"

namespace orbex::reportwindow {

namespace {

// Asked by podeSobrescrever, so exportar_excel and exportar_pdf put the same question.
const QString kSobrescrever = QStringLiteral(
    "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");

// True when there is no file at `caminho` or the user agrees to replace it.
bool podeSobrescrever(const QString& caminho)
{
    if (!QFileInfo::exists(caminho))
        return true;
    // Only an explicit Yes lets the export go on; any other result leaves the existing file alone.
    return ui::services().messageDlg(kSobrescrever, ui::DialogType::Warning,
                                     ui::StandardButton::Yes | ui::StandardButton::No)
           == ui::StandardButton::Yes;
}

// Turns a caught exception into text. It is rethrown here so that the catch clauses can tell a
// std::exception from anything else; `error` must hold an exception, as it does when taken from
// std::current_exception() inside a catch block.
QString motivo(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return ui::errorMessage(e);
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

} // namespace

xlsx::WorkbookWriter& TF_Print_Form5::XLS()
{
    // Made on first use and then kept, so later exports from this window share one writer.
    if (!m_xls)
        m_xls = std::make_unique<xlsx::WorkbookWriter>();
    return *m_xls;
}

// Takes ownership. Passing null makes the next abrir_planilha fall back to the platform's
// launcher.
void TF_Print_Form5::setSpreadsheetApps(std::unique_ptr<xlsx::SpreadsheetApps> apps)
{
    m_planilhas = std::move(apps);
}

void TF_Print_Form5::exportar_excel2(db::Query& Q_Registro, const QString& caminho)
{
    // Cleared first, so that an empty text after the call belongs to this export and not to an
    // earlier one.
    m_ultimoErro.clear();
    try {
        // Every export writes a workbook of its own: the data sheet and one empty sheet.
        XLS().writeQuery(Q_Registro, caminho, xlsx::typedWorkbook());
        const ui::StandardButton answer = ui::services().messageBox(
            QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
            QStringLiteral(".:: Processo Concluído ::."), ui::MessageIcon::Question,
            ui::StandardButton::Yes | ui::StandardButton::No);
        if (answer == ui::StandardButton::Yes)
            abrir_planilha(caminho);
    } catch (...) {
        // The message below is the same for every failure, so the actual reason is kept only here.
        m_ultimoErro = motivo(std::current_exception());
        ui::services().messageDlg(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se "
                                                 "esta instalado o programa: Office ou "
                                                 "OpenOffice."),
                                  ui::DialogType::Information, ui::StandardButton::Ok);
    }
}

void TF_Print_Form5::exportar_excel(db::Query& Q_Registro, const QString& caminho,
                                    int NumeroTotalColunas)
{
    if (!podeSobrescrever(caminho))
        return;
    {
        // The inner block ends the busy state before the success message opens, and also when the
        // export throws.
        forms::BusyCursor wait;
        // With 0 the writer takes the query's own field count; a negative count, or one above it,
        // throws ExportError. Nothing here catches that, so it reaches the caller and the success
        // message is skipped.
        XLS().writeQuery(Q_Registro, caminho, xlsx::detectedWorkbook(NumeroTotalColunas));
    }
    ui::services().messageDlg(kExportado, ui::DialogType::Information, ui::StandardButton::Ok);
}

void TF_Print_Form5::exportar_pdf(engine::Report& ppRelatorio, const QString& caminho)
{
    // A target that cannot take the file is refused before the question and before any page
    // is made; the report's PDF-file device writes through the module's safe writer, so the
    // file appears, or replaces an older one, only once complete.
    const QString problem = fileout::SafeFileWriter::targetProblem(caminho);
    if (!problem.isEmpty())
        throw engine::ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(caminho), problem));
    if (!podeSobrescrever(caminho))
        return;
    // The device, target and dialog setting must be in place before print(), which takes no
    // arguments. They are set on the caller's report, and this routine does not restore them.
    ppRelatorio.setDeviceType(engine::Report::Device::PdfFile);
    ppRelatorio.setTextFileName(caminho);
    ppRelatorio.setShowPrintDialog(false);
    ppRelatorio.print();
    // The return of print() alone does not prove that a file was made: a missing or incomplete
    // document becomes an error, so success is announced only for a complete one.
    const std::shared_ptr<const engine::Document> document = ppRelatorio.document();
    if (!document || !document->complete)
        throw engine::ReportError(
            QStringLiteral("O relatório não foi gerado; o arquivo \"%1\" não foi gravado.")
                .arg(QDir::toNativeSeparators(caminho)));
    ui::services().messageDlg(kExportado, ui::DialogType::Information, ui::StandardButton::Ok);
}

void TF_Print_Form5::exportar_relatorio(db::Query& Q_Registro, engine::Report& ppRelatorio,
                                        int NumeroTotalColunas)
{
    const std::unique_ptr<TF_RelatorioExportar> F_RelatorioExportar(
        new TF_RelatorioExportar(nullptr));
    F_RelatorioExportar->Q_Registro = &Q_Registro;
    F_RelatorioExportar->ppRelatorio = &ppRelatorio;
    F_RelatorioExportar->NumeroTotalColunas = NumeroTotalColunas;
    // exec() blocks until the dialog closes, so the addresses of the caller's query and report
    // stay valid for as long as the dialog can use them.
    F_RelatorioExportar->exec();
}

void TF_Print_Form5::abrir_planilha(const QString& file)
{
    if (!m_planilhas)
        m_planilhas = xlsx::platformSpreadsheetApps();
    bool aberto = false;
    // A launch failure must not escape: exportar_excel2 calls this inside its own try block and
    // would report an already written workbook as a failed export.
    try {
        // OpenOffice is tried only when the Excel call returns false.
        aberto = m_planilhas->abrir_excel(file) || m_planilhas->abrir_openoffice(file);
    } catch (...) {
        aberto = false;
    }
    if (!aberto)
        ui::services().messageBox(
            QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                           "Verifique se algum destes softwares estão instalado!"),
            QStringLiteral(".:: Advertência ::."), ui::MessageIcon::Warning,
            ui::StandardButton::Ok);
}

} // namespace orbex::reportwindow
