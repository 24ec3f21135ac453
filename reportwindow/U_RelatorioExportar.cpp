/*
 * Builds the export dialog and turns its two inputs, format and path, into one call on a private
 * report window. The path is typed or comes from the file picker, and the save button checks it
 * before choosing the workbook or the PDF routine. The query and report are borrowed pointers that
 * must be set before saving; when the one for the chosen format is null, saving does nothing.
 */
#include "reportwindow/U_RelatorioExportar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include "forms/ToolIcons.h"
#include "reportwindow/C_Print_Form5.h"
#include "ui/ErrorHandling.h"
#include "ui/UiServices.h"

namespace orbex::reportwindow {

namespace {
// Position of "Excel" in the list filled by build(); the two must change together. Any other index
// is treated as PDF.
constexpr int kExcel = 0;
}

QString caminhoPdf(const QString& caminho)
{
    // "vendas.PDF" is returned unchanged, while "vendas.xlsx" becomes "vendas.xlsx.pdf", because
    // other extensions are not replaced.
    if (caminho.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return caminho;
    return caminho + QLatin1String(".pdf");
}

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : forms::TF_Consult_Form5(parent)
{
    build();
    // The plain report window whose export routines the dialog runs.
    m_printForm = std::make_unique<TF_Print_Form5>(nullptr);
}

// Defined here, where TF_Print_Form5 is a complete type; the header only forward-declares it, and
// the unique_ptr needs the full type to delete it.
TF_RelatorioExportar::~TF_RelatorioExportar() = default;

void TF_RelatorioExportar::build()
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    B_Localiza()->setText(QStringLiteral("&Salvar"));
    B_Localiza()->setToolTip(QStringLiteral("Salvar"));
    b_detalhe()->hide();
    b_imprime()->hide();
    b_grafico()->hide();

    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(12, 16, 12, 12);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(10);

    auto* formatoLabel = new QLabel(QStringLiteral("Formato"), clientArea());
    formatoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_formato = new QComboBox(clientArea());
    m_formato->setObjectName(QStringLiteral("cxComboFormaExportar"));
    m_formato->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    formatoLabel->setBuddy(m_formato);

    auto* caminhoLabel = new QLabel(QStringLiteral("Caminho"), clientArea());
    caminhoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_caminho = new QLineEdit(clientArea());
    m_caminho->setObjectName(QStringLiteral("caminho"));
    caminhoLabel->setBuddy(m_caminho);
    m_arquivo = new QToolButton(clientArea());
    m_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    m_arquivo->setAutoRaise(true);
    m_arquivo->setIcon(forms::toolIcon(forms::ToolPicture::Folder));
    m_arquivo->setToolTip(QStringLiteral("Escolher o arquivo"));
    m_arquivo->setFocusPolicy(Qt::NoFocus);

    grid->addWidget(formatoLabel, 0, 0);
    grid->addWidget(m_formato, 0, 1);
    grid->addWidget(caminhoLabel, 1, 0);
    grid->addWidget(m_caminho, 1, 1, 1, 2);
    grid->addWidget(m_arquivo, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    setTabOrder(m_formato, m_caminho);

    connect(m_arquivo, &QToolButton::clicked, this,
            ui::guarded(m_arquivo, [this] { b_arquivoClick(m_arquivo); }));
    resize(489, 168);
}

void TF_RelatorioExportar::showEvent(QShowEvent* event)
{
    forms::TF_Consult_Form5::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // keeps the user's format. A show made by the program starts again at Excel.
    if (!event->spontaneous())
        m_formato->setCurrentIndex(kExcel);
}

void TF_RelatorioExportar::b_arquivoClick(QObject*)
{
    ui::SaveFileOptions options;
    options.initialPath = m_caminho->text();
    // The default extension follows the chosen format, so a name typed without one never
    // becomes "relatorio.xlsx.pdf".
    options.defaultSuffix = m_formato->currentIndex() == kExcel ? QStringLiteral("xlsx")
                                                                : QStringLiteral("pdf");
    options.confirmOverwrite = false;
    // No value comes back when the user cancels, and the path already in the field then stays.
    if (const std::optional<QString> escolhido = ui::services().saveFileName(options))
        m_caminho->setText(*escolhido);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* sender)
{
    forms::TF_Consult_Form5::B_LocalizaClick(sender);
    const QString texto = m_caminho->text();
    // A path of blanks names no file either.
    if (texto.trimmed().isEmpty()) {
        ui::services().messageDlg(QStringLiteral("Não foi informado o caminho para salvar o "
                                                 "arquivo. Por favor, verifique!"),
                                  ui::DialogType::Information, ui::StandardButton::Ok);
        m_caminho->setFocus();
        return;
    }
    // The Excel path is passed on as typed, while the PDF path gets its extension here. The error
    // paths differ too: exportar_excel2 reports failures itself, whereas an exception from
    // exportar_pdf leaves this handler.
    if (m_formato->currentIndex() == kExcel) {
        if (Q_Registro)
            m_printForm->exportar_excel2(*Q_Registro, texto);
    } else if (ppRelatorio) {
        m_printForm->exportar_pdf(*ppRelatorio, caminhoPdf(texto));
    }
}

} // namespace orbex::reportwindow
