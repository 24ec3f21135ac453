#pragma once

#include <functional>
#include <memory>

#include <QDialog>

#include "forms/ToolBarPanel.h"

class QEvent;
class QKeyEvent;
class QToolButton;

namespace orbex::db {
class Query;
}
namespace orbex::forms {
class KeyPreview;
}
namespace orbex::engine {
class Report;
}
namespace orbex::reportwindow::xlsx {
class SpreadsheetApps;
class WorkbookWriter;
} // namespace orbex::reportwindow::xlsx

namespace orbex::reportwindow {

// Base of the report windows: the tool bar with the report commands `B_Visualiza`
// ("&Visualiza") and `B_Imprime` ("&Imprime"), the hidden `B_Exportar` and `B_Envia`, and
// `B_Sair`; a guard that lets one report command run at a time; Enter moving to the next
// field; captions and hints that follow the translation dispatcher's language.
//
// A derived window puts its report code in an override of B_VisualizaClick, or hands its
// own handlers to the protected constructor (the R210 window binds one handler to both
// buttons). The handlers are read once, at construction; the handler tells the commands
// apart by the sender (B_Imprime prints, anything else previews). Connecting more slots to
// the buttons' clicked() later bypasses the guard.
class TF_Print_Form5 : public QDialog
{
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QObject* sender)>;

    // The click handlers a window binds to the two report commands; an empty one stands
    // for the window's own B_VisualizaClick / B_ImprimeClick.
    struct FormBindings
    {
        ClickHandler visualiza;
        ClickHandler imprime;
    };

    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    QToolButton* B_Visualiza() const { return m_visualiza; }
    QToolButton* B_Imprime() const { return m_imprime; }
    QToolButton* B_Exportar() const { return m_exportar; }
    QToolButton* B_Envia() const { return m_envia; }
    QToolButton* B_Sair() const { return m_sair; }
    QFrame* Panel_ToolBar() const { return m_bar.panel; }
    QWidget* ToolBar1() const { return m_bar.toolBar; }
    // The area below the tool bar; a derived window gives it a layout and its controls.
    QWidget* clientArea() const { return m_client; }

    // True while a report command started from B_Visualiza or B_Imprime is running.
    bool BotaoClicado() const { return m_botaoClicado; }

    // Shows `Report` in a new preview window `F_Preview` (a top-level window, modal, see
    // runPreview) and returns when the user closes it; the window is deleted also when
    // Execute fails. `Sender` is not used.
    void Preview(QObject* Sender, engine::Report& Report);

    // Writes the rows of `Q_Registro` (every field) to the workbook `caminho`, used as given:
    // the data sheet "Relatório" with a header of display names and typed cells, then one
    // empty sheet. An existing file is replaced; then asks whether to open the workbook.
    // Every failure ends in a message, nothing escapes; a failed export leaves no file.
    void exportar_excel2(db::Query& Q_Registro, const QString& caminho);
    // Writes the rows of `Q_Registro` (its leading `NumeroTotalColunas` fields, 0: all) to
    // the workbook `caminho` as an automated spreadsheet would: the header with the first
    // record, values as what they look like (text fields stay text), columns widened to
    // their contents. Asks before replacing a file; failures go on to the caller.
    void exportar_excel(db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    // Prints `ppRelatorio` to the PDF file `caminho` (asking before replacing a file) and
    // leaves the report on the PDF device; failures go on to the caller.
    void exportar_pdf(engine::Report& ppRelatorio, const QString& caminho);
    // The export dialog for a query and the report built on it, modal.
    void exportar_relatorio(db::Query& Q_Registro, engine::Report& ppRelatorio,
                            int NumeroTotalColunas);

    // Why the last exportar_excel2 failed (its message to the user says nothing of it);
    // empty after a success.
    QString ultimoErroExportacao() const { return m_ultimoErro; }

    // The workbook writer of the window.
    xlsx::WorkbookWriter& XLS();
    // The spreadsheet applications abrir_planilha tries (the platform's unless replaced).
    void setSpreadsheetApps(std::unique_ptr<xlsx::SpreadsheetApps> apps);

protected:
    TF_Print_Form5(QWidget* parent, FormBindings bindings);

    // Empty hooks, bound to the clicks of B_Visualiza and B_Imprime unless the window
    // hands other handlers to the constructor.
    virtual void B_VisualizaClick(QObject* sender);
    virtual void B_ImprimeClick(QObject* sender);
    // Closes the window.
    virtual void B_SairClick(QObject* sender);
    // Runs each time the window is shown by the program (not when the window system shows it
    // again, as on restoring it from minimised); an empty hook. An override calls it first.
    virtual void FormShow();
    // Key preview: every key meant for a control of this window passes here first;
    // handles Enter. Returns true when the key is consumed.
    virtual bool FormKeyPress(QWidget* focus, QKeyEvent* event);

    // The guard routines behind the two buttons: take the focus off the focused control
    // (its exit handling runs first), drop the click silently while a command runs,
    // otherwise run the saved handler with the flag BotaoClicado set. The flag is reset
    // however the handler ends; its error goes on to the error handling.
    void ExecutaVisualiza(QObject* sender);
    void ExecutaImprime(QObject* sender);

    // Opens `file` in Microsoft Excel, else in LibreOffice or OpenOffice, else warns.
    void abrir_planilha(const QString& file);

    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The dialog's own Esc and Enter handling is not wanted: Esc does nothing here.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void FormCreate(FormBindings bindings);
    void retranslateUi();
    void retranslateCaption();
    void executa(const ClickHandler& handler, QObject* sender);

    forms::ToolBarPanel m_bar;
    QWidget* m_client = nullptr;
    QToolButton* m_visualiza = nullptr;
    QToolButton* m_imprime = nullptr;
    QToolButton* m_exportar = nullptr;
    QToolButton* m_envia = nullptr;
    QToolButton* m_sair = nullptr;
    forms::KeyPreview* m_keyPreview = nullptr;

    std::unique_ptr<xlsx::WorkbookWriter> m_xls;
    std::unique_ptr<xlsx::SpreadsheetApps> m_planilhas;
    QString m_ultimoErro;

    ClickHandler EventoVisualizaFilho;
    ClickHandler EventoImprimeFilho;
    bool m_botaoClicado = false;
    // The caption is the base's own "Relatorio" until someone sets another one.
    bool m_settingCaption = false;
    bool m_ownCaption = false;
    bool m_shownOnce = false;
    // Hidden by minimising: the next show is the same window coming back.
    bool m_hiddenMinimised = false;
};

} // namespace orbex::reportwindow
