#pragma once

#include <QDialog>

#include "forms/ToolBarPanel.h"

class QAction;
class QKeyEvent;
class QMenu;
class QToolButton;

namespace orbex::forms {

class KeyPreview;

// Base of the module's ordinary windows: the white tool bar strip at the top
// (`Panel_ToolBar` with `ToolBar1`, whose first element is `Panel_Separator_1`) above a
// client area where a derived window puts its own controls. Fixed size 398 by 210, caption
// "<Inserir um Título>" until the derived window sets its own. Never shown by itself.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
    ~TF_Global_Form5() override;

    QFrame* Panel_ToolBar() const { return m_bar.panel; }
    QFrame* Panel_TopToolBar() const { return m_bar.topStrip; }
    QWidget* ToolBar1() const { return m_bar.toolBar; }
    QFrame* Bevel_Panel() const { return m_bar.bevel; }
    // The area below the tool bar; a derived window gives it a layout and its controls.
    QWidget* clientArea() const { return m_client; }

protected:
    const ToolBarPanel& toolBar() const { return m_bar; }
    // The dialog's own Esc (reject) and Enter (default button) keys are not wanted here:
    // the windows' key handling decides what these keys do.
    void keyPressEvent(QKeyEvent* event) override;

private:
    ToolBarPanel m_bar;
    QFrame* m_separator = nullptr;
    QWidget* m_client = nullptr;
};

// A window with the exit button `B_Sair` ("&Sair"), Esc doing what that button does, and
// Enter moving to the next field as Tab does (in a data grid to the next column, in a
// memo a line break). Resizable, with minimise button.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair() const { return m_sair; }
    QMenu* PopupMenu3() const { return m_popup; }
    QAction* Sair1() const { return m_sair1; }

protected:
    // Click on B_Sair: closes the window (a modal window ends its modal loop).
    virtual void B_SairClick(QObject* sender);
    // Esc: performs a click on B_Sair, so whatever the button does, Esc does too.
    virtual void Sair1Click(QObject* sender);
    // Processes the events waiting in the queue (pending repaints among them). Runs at the
    // end of this class's construction.
    void FormCreate();
    // Key preview: every key meant for a control of this window passes here first.
    // Returns true when the key is consumed.
    virtual bool FormKeyPress(QWidget* focus, QKeyEvent* event);

private:
    QToolButton* m_sair = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_sair1 = nullptr;
    KeyPreview* m_keyPreview = nullptr;
};

} // namespace orbex::forms
