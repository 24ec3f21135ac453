/*
 * Builds the two base windows: a dialog with the tool bar strip above a client area, and on it a
 * resizable window with an exit button, a popup menu and key handling. Esc triggers the Sair1
 * action, which clicks B_Sair, which closes the window. Enter goes from the KeyPreview filter to
 * FormKeyPress and on to handleEnterKey. The tool bar must exist before buttons are added, so the
 * base constructor creates it first.
 */
#include "forms/C_Form5.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/FormKeys.h"
#include "ui/ErrorHandling.h"

namespace orbex::forms {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = buildToolBarPanel(this);
    layout->addWidget(m_bar.panel);

    m_separator = new QFrame(m_bar.toolBar);
    m_separator->setObjectName(QStringLiteral("Panel_Separator_1"));
    m_separator->setFixedWidth(1);
    QPalette white = m_separator->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_separator->setPalette(white);
    m_separator->setAutoFillBackground(true);
    // Index 0 puts the separator before the closing stretch; addToolButton and addDivider insert
    // just before that stretch, so it stays the first element.
    m_bar.buttons->insertWidget(0, m_separator);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(m_client, 1);

    setFixedSize(398, 210);
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::keyPressEvent(QKeyEvent* event)
{
    if (!ignoreDialogKeys(event))
        QDialog::keyPressEvent(event);
}

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Resizable border.
    setMinimumSize(0, 0);
    // The base constructor's setFixedSize set both minimum and maximum to 398 by 210; unless both
    // are lifted, the window could not be resized.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    // B_Sair is the first button, right after Panel_Separator_1.
    m_sair = addToolButton(toolBar(), QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a tela"), ToolPicture::Exit);
    // The lambda calls the virtual method at click time, so a derived window's override runs
    // without connecting again.
    connect(m_sair, &QToolButton::clicked, this,
            ui::guarded(m_sair, [this] { B_SairClick(m_sair); }));

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu3"));
    m_sair1 = new QAction(QStringLiteral("&Sair"), this);
    m_sair1->setObjectName(QStringLiteral("Sair1"));
    m_sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    m_sair1->setShortcutContext(Qt::WindowShortcut);
    m_popup->addAction(m_sair1);
    addAction(m_sair1); // the shortcut works while the window is active
    connect(m_sair1, &QAction::triggered, this,
            ui::guarded(m_sair1, [this] { Sair1Click(m_sair1); }));

    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the position in this widget's coordinates, while popup expects screen
    // coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(mapToGlobal(at)); });

    m_keyPreview = new KeyPreview(
        this, [this](QWidget* focus, QKeyEvent* event) { return FormKeyPress(focus, event); });

    // Runs while the derived constructor has not started yet: events handled here meet a window
    // without the derived controls, and virtual calls reach this class's versions.
    FormCreate();
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject*)
{
    // Going through click() emits the button's clicked signal, so other connections to it run as
    // well; while the button is disabled, Esc does nothing.
    m_sair->click();
}

void TF_Single_Form5::FormCreate()
{
    QCoreApplication::processEvents();
}

bool TF_Single_Form5::FormKeyPress(QWidget* focus, QKeyEvent* event)
{
    if (!isEnterKey(event))
        return false;
    return handleEnterKey(focus, [this] { focusNextChild(); });
}

} // namespace orbex::forms
