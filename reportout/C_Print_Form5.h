#pragma once

#include <functional>

#include <QDialog>

#include "forms/ToolBarPanel.h"

class QEvent;
class QKeyEvent;
class QToolButton;

namespace orbex::forms {
class KeyPreview;
}
namespace orbex::report {
class Report;
}

namespace orbex::reportout {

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

    // Shows `Report` in a new preview window `F_Preview` (a top-level window, modal) and
    // returns when the user closes it; the window is deleted also when Execute fails.
    // `Sender` is not used.
    void Preview(QObject* Sender, report::Report& Report);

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

    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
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

    ClickHandler EventoVisualizaFilho;
    ClickHandler EventoImprimeFilho;
    bool m_botaoClicado = false;
    // The caption is the base's own "Relatorio" until someone sets another one.
    bool m_settingCaption = false;
    bool m_ownCaption = false;
    bool m_shownOnce = false;
};

} // namespace orbex::reportout
