#include "reportwindow/C_Print_Form5.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHideEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/ExitHandler.h"
#include "forms/FormKeys.h"
#include "reportwindow/export/QueryWorkbook.h"
#include "reportwindow/export/SpreadsheetApps.h"
#include "reportwindow/preview/U_Preview.h"
#include "ui/ErrorHandling.h"
#include "ui/ScopeGuard.h"

namespace orbex::reportwindow {

namespace {

// Texts of the translation table; the catalogues of the dispatcher translate them under
// the class name, so they apply to every report window's inherited buttons.
QString tabela(const char* text)
{
    return QCoreApplication::translate("TF_Print_Form5", text);
}

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : TF_Print_Form5(parent, FormBindings{})
{ }

TF_Print_Form5::TF_Print_Form5(QWidget* parent, FormBindings bindings) : QDialog(parent)
{
    build();
    FormCreate(std::move(bindings));
}

TF_Print_Form5::~TF_Print_Form5() = default;

namespace {

// Black captions, whatever the desktop's colours. The palette is set only where it has
// other ones: a palette of its own makes every control of the window a new palette, and
// the style then draws their frames anew instead of copying the ones it drew for the last
// window. Called again when the application's palette changes.
void legendasPretas(QWidget* window)
{
    if (window->palette().color(QPalette::WindowText) == QColor(Qt::black))
        return;
    QPalette palette = window->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    window->setPalette(palette);
}

} // namespace

void TF_Print_Form5::build()
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    legendasPretas(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = forms::buildToolBarPanel(this);
    layout->addWidget(m_bar.panel);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(m_client, 1);

    m_visualiza = forms::addToolButton(m_bar, QStringLiteral("B_Visualiza"), {}, {},
                                       forms::ToolPicture::Preview);
    m_imprime = forms::addToolButton(m_bar, QStringLiteral("B_Imprime"), {}, {},
                                     forms::ToolPicture::Print);
    // No translation entry: "E&xportar" in every language.
    m_exportar = forms::addToolButton(m_bar, QStringLiteral("B_Exportar"),
                                      QStringLiteral("E&xportar"), QStringLiteral("Exportar"),
                                      forms::ToolPicture::Export);
    m_exportar->hide();
    m_envia = forms::addToolButton(m_bar, QStringLiteral("B_Envia"), {}, {},
                                   forms::ToolPicture::Send);
    m_envia->hide();
    m_sair = forms::addToolButton(m_bar, QStringLiteral("B_Sair"), {}, {},
                                  forms::ToolPicture::Exit);
    forms::addDivider(m_bar);

    connect(m_sair, &QToolButton::clicked, this,
            ui::guarded(m_sair, [this] { B_SairClick(m_sair); }));

    m_keyPreview = new forms::KeyPreview(
        this, [this](QWidget* focus, QKeyEvent* event) { return FormKeyPress(focus, event); });

    retranslateUi();
    setFixedSize(481, 199);
}

void TF_Print_Form5::FormCreate(FormBindings bindings)
{
    QCoreApplication::processEvents();
    // The form's bindings, read once: the window's own handlers unless others were given.
    EventoVisualizaFilho = bindings.visualiza
                               ? std::move(bindings.visualiza)
                               : ClickHandler([this](QObject* s) { B_VisualizaClick(s); });
    EventoImprimeFilho = bindings.imprime ? std::move(bindings.imprime)
                                          : ClickHandler([this](QObject* s) { B_ImprimeClick(s); });
    connect(m_visualiza, &QToolButton::clicked, this,
            ui::guarded(m_visualiza, [this] { ExecutaVisualiza(m_visualiza); }));
    connect(m_imprime, &QToolButton::clicked, this,
            ui::guarded(m_imprime, [this] { ExecutaImprime(m_imprime); }));
    m_botaoClicado = false;
}

void TF_Print_Form5::retranslateCaption()
{
    // The caption entry is the plain report window's: a derived window keeps the caption
    // it sets, or the untranslated "Relatorio" it inherits. The class is known only once
    // construction is over, hence the raw caption until the window is first shown.
    if (!m_shownOnce) {
        m_settingCaption = true;
        setWindowTitle(QStringLiteral("Relatorio"));
        m_settingCaption = false;
        return;
    }
    if (metaObject() == &TF_Print_Form5::staticMetaObject && !m_ownCaption) {
        m_settingCaption = true;
        setWindowTitle(tabela("Relatorio"));
        m_settingCaption = false;
    }
}

void TF_Print_Form5::retranslateUi()
{
    retranslateCaption();
    m_visualiza->setText(tabela("&Visualiza"));
    m_visualiza->setToolTip(tabela("Exibir o relatório em vídeo"));
    m_imprime->setText(tabela("&Imprime"));
    m_imprime->setToolTip(tabela("Imprimir o relatório"));
    m_envia->setText(tabela("&Envia"));
    m_envia->setToolTip(tabela("Enviar E-mail"));
    m_sair->setText(tabela("&Sair"));
    m_sair->setToolTip(tabela("Fechar a janela"));
}

void TF_Print_Form5::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    else if (event->type() == QEvent::WindowTitleChange && !m_settingCaption)
        m_ownCaption = true;
    else if (event->type() == QEvent::PaletteChange)
        legendasPretas(this);
    QDialog::changeEvent(event);
}

void TF_Print_Form5::showEvent(QShowEvent* event)
{
    if (!m_shownOnce) {
        m_shownOnce = true;
        retranslateCaption();
    }
    QDialog::showEvent(event);
    // A window restored from minimised is shown again by the window system (a spontaneous
    // show), or by the platform after it hid it to minimise it: that is no new showing, and
    // what the user typed must stay.
    const bool restored = event->spontaneous() || m_hiddenMinimised;
    m_hiddenMinimised = false;
    if (!restored)
        ui::runGuarded(this, [this] { FormShow(); });
}

void TF_Print_Form5::hideEvent(QHideEvent* event)
{
    m_hiddenMinimised = event->spontaneous() || isMinimized();
    QDialog::hideEvent(event);
}

void TF_Print_Form5::keyPressEvent(QKeyEvent* event)
{
    if (!forms::ignoreDialogKeys(event))
        QDialog::keyPressEvent(event);
}

void TF_Print_Form5::B_VisualizaClick(QObject*)
{ }

void TF_Print_Form5::B_ImprimeClick(QObject*)
{ }

void TF_Print_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Print_Form5::FormShow()
{ }

bool TF_Print_Form5::FormKeyPress(QWidget* focus, QKeyEvent* event)
{
    if (!forms::isEnterKey(event))
        return false;
    return forms::handleEnterKey(focus, [this] { focusNextChild(); });
}

void TF_Print_Form5::Preview(QObject*, engine::Report& Report)
{
    runPreview(Report);
}

void TF_Print_Form5::ExecutaVisualiza(QObject* sender)
{
    executa(EventoVisualizaFilho, sender);
}

void TF_Print_Form5::ExecutaImprime(QObject* sender)
{
    executa(EventoImprimeFilho, sender);
}

void TF_Print_Form5::executa(const ClickHandler& handler, QObject* sender)
{
    // The focused field's exit handling (its validation) runs before the command; if it
    // fails, the command ends there with that failure.
    forms::leaveFocusedControl(this);
    if (m_botaoClicado)
        ui::abortSilently();
    m_botaoClicado = true;
    const ui::ScopeGuard solta([this] { m_botaoClicado = false; });
    handler(sender);
}

} // namespace orbex::reportwindow
