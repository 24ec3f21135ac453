#pragma once

#include <memory>

#include "forms/C_Consult_Form5.h"

class QComboBox;
class QLineEdit;
class QShowEvent;
class QToolButton;

namespace orbex::db {
class Query;
}
namespace orbex::engine {
class Report;
}

namespace orbex::reportwindow {

class TF_Print_Form5;

// Appends ".pdf" to a path unless it already ends in it, in any case.
QString caminhoPdf(const QString& caminho);

// The export dialog "Exportar": the format `cxComboFormaExportar` ("Excel" or "PDF") and the
// path `caminho`, chosen with the file-save dialog behind `b_arquivo`; "&Salvar"
// (`B_Localiza`) writes the query's rows to a workbook or prints the report to a PDF. The
// dialog stays open for further exports. Its plain report window `F_Print_Form5`, never
// shown, runs the export routines; it lives as long as the dialog.
class TF_RelatorioExportar : public forms::TF_Consult_Form5
{
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by exportar_relatorio before the dialog is shown; not owned.
    db::Query* Q_Registro = nullptr;       // exported by "Excel"
    engine::Report* ppRelatorio = nullptr; // printed by "PDF"
    int NumeroTotalColunas = 0;            // kept for the caller; neither format uses it

    QComboBox* cxComboFormaExportar() const { return m_formato; }
    QLineEdit* caminho() const { return m_caminho; }
    QToolButton* b_arquivo() const { return m_arquivo; }
    TF_Print_Form5* F_Print_Form5() const { return m_printForm.get(); }

protected:
    void B_LocalizaClick(QObject* sender) override;
    void b_arquivoClick(QObject* sender);
    void showEvent(QShowEvent* event) override;

private:
    void build();

    QComboBox* m_formato = nullptr;
    QLineEdit* m_caminho = nullptr;
    QToolButton* m_arquivo = nullptr;
    std::unique_ptr<TF_Print_Form5> m_printForm;
};

} // namespace orbex::reportwindow
