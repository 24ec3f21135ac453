#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QToolBar;
class QToolButton;
class QFrame;
class QScreen;

namespace orbex::controls {
class TNumEdit;
}

namespace orbex::engine {
class Report;
class Viewer;
} // namespace orbex::engine

namespace orbex::reportwindow {

// The report preview window: the pages of a report in the viewer, with page buttons, a
// page-number field, a zoom list, a status line and a print command. The caller prepares
// the report's data; the window generates the pages itself, once per showing, when the
// page field first gets the focus (which it does as the window opens). Ctrl+F, F3 and
// Shift+F3 find text in the pages from wherever the focus is; Esc in the search box hands
// the focus back to the page field.
class TF_Preview : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Attaches `report` (not owned; it must outlive the call) to the viewer and shows the
    // window maximised and modal; returns when the window closes, with the report detached
    // again. The caller deletes the window afterwards (see runPreview).
    void Execute(engine::Report* report);

    engine::Viewer* viewer() const { return ppViewer1; }
    controls::TNumEdit* pageField() const { return NumEdit1; }
    // The pages have been asked for since the window was last shown.
    bool executed() const { return Executed; }

protected:
    void showEvent(QShowEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void buildForm();
    QScreen* openingScreen() const;

    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(int& key, Qt::KeyboardModifiers shift);
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void AdrockComboBox1Change();
    void B_ImprimeClick();
    void B_SairClick();
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void Sair1Click();
    void Localizar1Click();
    void ppViewer1SearchBoxEscaped();
    void ppViewer1ZoomChange();

    QToolBar* ToolBar1 = nullptr;
    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QFrame* Panel2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    controls::TNumEdit* NumEdit1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QFrame* Panel3 = nullptr;
    QComboBox* AdrockComboBox1 = nullptr;
    engine::Viewer* ppViewer1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* L_Status = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* Irparapgina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* Sair1 = nullptr;
    QAction* Localizar1 = nullptr;
    QAction* Proximaocorrencia1 = nullptr;
    QAction* Ocorrenciaanterior1 = nullptr;

    bool Executed = false;
};

// The preview window of the running preview command; empty otherwise. Set by runPreview,
// the one way the report windows open a preview, so a caller (a test, the headless run)
// can reach the open window.
extern QPointer<TF_Preview> F_Preview;

// Creates a preview window (owned by nothing, parented to `parent` for placement) as
// F_Preview, runs Execute and deletes the window, also when Execute throws. The caller's
// own clean-up (closing the report's query) belongs in a scope around the call: it then
// runs once the window is gone, whichever way the call ends.
void runPreview(engine::Report& report, QWidget* parent = nullptr);

} // namespace orbex::reportwindow
