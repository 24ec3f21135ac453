#include "reportwindow/preview/U_Preview.h"

#include "controls/NumEdit.h"
#include "engine/Report.h"
#include "engine/Viewer.h"
#include "forms/ToolIcons.h"
#include "ui/ErrorHandling.h"
#include "ui/ScopeGuard.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <memory>

namespace orbex::reportwindow {

namespace {

const QColor kNavy(0, 0, 128);

QToolButton* speedButton(QWidget* parent, const char* name, forms::ToolPicture picture,
                         const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(forms::toolIcon(picture));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // Page buttons never take the focus, so pressing them leaves the page field alone.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A titled group of the tool bar: a navy caption above its controls.
QFrame* titledPanel(QWidget* parent, const char* name, const QString& title, QHBoxLayout*& row)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    // As wide as its controls: the tool bar does not spread them over a wide screen.
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 1, 4, 2);
    column->setSpacing(1);
    auto* caption = new QLabel(title, panel);
    caption->setAlignment(Qt::AlignHCenter);
    QPalette pal = caption->palette();
    pal.setColor(QPalette::WindowText, kNavy);
    caption->setPalette(pal);
    column->addWidget(caption);
    row = new QHBoxLayout;
    row->setSpacing(1);
    column->addLayout(row);
    return panel;
}

// The scroll bar moved by `steps` line increments, within its range.
void scrollBy(QScrollBar* bar, int steps)
{
    bar->setValue(bar->value() + steps * bar->singleStep());
}

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : QDialog(parent)
{
    buildForm();
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::buildForm()
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    QFont formFont = font();
    formFont.setFamilies({QStringLiteral("MS Sans Serif"), formFont.family()});
    formFont.setPointSize(8);
    setFont(formFont);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Tool bar.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    ToolBar1->setMovable(false);
    ToolBar1->setStyleSheet(
        QStringLiteral("QToolBar#ToolBar1 { border-bottom: 1px solid palette(mid); }"));

    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    B_Sair->setIcon(forms::toolIcon(forms::ToolPicture::Exit));
    B_Sair->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    B_Sair->setFocusPolicy(Qt::NoFocus);
    B_Sair->setAutoRaise(true);
    ToolBar1->addWidget(B_Sair);

    B_Imprime = new QToolButton(ToolBar1);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setText(QStringLiteral("&Imprime"));
    B_Imprime->setToolTip(QStringLiteral("Imprimir o relatório"));
    B_Imprime->setIcon(forms::toolIcon(forms::ToolPicture::Print));
    B_Imprime->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    B_Imprime->setFocusPolicy(Qt::NoFocus);
    B_Imprime->setAutoRaise(true);
    ToolBar1->addWidget(B_Imprime);

    ToolBar1->addSeparator();

    QHBoxLayout* pageRow = nullptr;
    Panel2 = titledPanel(ToolBar1, "Panel2", QStringLiteral("Paginação"), pageRow);
    SpeedButton3 = speedButton(Panel2, "SpeedButton3", forms::ToolPicture::FirstPage,
                               QStringLiteral("Primeira página"));
    SpeedButton4 = speedButton(Panel2, "SpeedButton4", forms::ToolPicture::PriorPage,
                               QStringLiteral("Página anterior"));
    NumEdit1 = new controls::TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setAlignment(Qt::AlignHCenter);
    QFont pageFont = NumEdit1->font();
    pageFont.setBold(true);
    pageFont.setPointSize(10);
    NumEdit1->setFont(pageFont);
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setFixedWidth(60);
    SpeedButton5 = speedButton(Panel2, "SpeedButton5", forms::ToolPicture::NextPage,
                               QStringLiteral("Próxima página"));
    SpeedButton6 = speedButton(Panel2, "SpeedButton6", forms::ToolPicture::LastPage,
                               QStringLiteral("Última página"));
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton4),
                       static_cast<QWidget*>(NumEdit1), static_cast<QWidget*>(SpeedButton5),
                       static_cast<QWidget*>(SpeedButton6)})
        pageRow->addWidget(w);
    ToolBar1->addWidget(Panel2);

    QHBoxLayout* zoomRow = nullptr;
    Panel3 = titledPanel(ToolBar1, "Panel3", QStringLiteral("Zoom"), zoomRow);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"),
                               QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
                               QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"),
                               QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    zoomRow->addWidget(AdrockComboBox1);
    ToolBar1->addWidget(Panel3);
    layout->addWidget(ToolBar1);

    // Viewer.
    ppViewer1 = new engine::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setPageMargin(30);
    ppViewer1->setZoomSetting(engine::Viewer::ZoomSetting::PageWidth);
    // Ctrl+wheel steps through the percentages of the zoom list.
    std::vector<int> steps;
    for (int i = 0; i < AdrockComboBox1->count(); ++i) {
        const QString item = AdrockComboBox1->itemText(i);
        if (item.endsWith(u'%'))
            steps.push_back(item.chopped(1).toInt());
    }
    ppViewer1->setZoomSteps(steps);
    layout->addWidget(ppViewer1, 1);

    // Status line.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    auto* statusRow = new QHBoxLayout(Panel1);
    statusRow->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = L_Status->font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    QPalette statusPal = L_Status->palette();
    statusPal.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(statusPal);
    statusRow->addWidget(L_Status);
    layout->addWidget(Panel1);

    // Context menu of the whole window; its short cuts work wherever the focus is.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto menuItem =
        [this](const char* name, const QString& caption, const QKeySequence& key) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    Imprime1 = menuItem("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = menuItem("Irparapgina1", QStringLiteral("Ir para página ..."),
                            QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = menuItem("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Finding text: Ctrl+F to the search box, F3 and Shift+F3 through the hits, wherever the
    // focus is (Enter in the search box goes on to the next hit as well).
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    Localizar1 = menuItem("Localizar1", QStringLiteral("Localizar ..."),
                          QKeySequence(Qt::CTRL | Qt::Key_F));
    Proximaocorrencia1 = menuItem("Proximaocorrencia1", QStringLiteral("Próxima ocorrência"),
                                  QKeySequence(Qt::Key_F3));
    Ocorrenciaanterior1 = menuItem("Ocorrenciaanterior1", QStringLiteral("Ocorrência anterior"),
                                   QKeySequence(Qt::SHIFT | Qt::Key_F3));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Sair1 = menuItem("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));

    // The page field is the first control of the tab order: it has the focus as the
    // window opens, which is what generates the pages.
    setTabOrder(NumEdit1, AdrockComboBox1);
    NumEdit1->setFocus();

    // Event bindings; every handler runs through the error handling.
    using ui::guarded;
    connect(NumEdit1, &controls::TNumEdit::OnEnter, this,
            guarded(NumEdit1, [this] { NumEdit1Enter(); }));
    connect(NumEdit1, &controls::TNumEdit::OnExit, this,
            guarded(NumEdit1, [this] { NumEdit1Exit(); }));
    connect(NumEdit1, &controls::TNumEdit::OnKeyDown, this,
            [this](int& key, Qt::KeyboardModifiers shift) {
        ui::runGuarded(NumEdit1, [&] { NumEdit1KeyDown(key, shift); });
    });
    connect(ppViewer1, &engine::Viewer::pageChanged, this,
            guarded(ppViewer1, [this] { ppViewer1PageChange(); }));
    connect(ppViewer1, &engine::Viewer::statusChanged, this,
            guarded(ppViewer1, [this] { ppViewer1StatusChange(); }));
    connect(SpeedButton3, &QToolButton::clicked, this,
            guarded(SpeedButton3, [this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this,
            guarded(SpeedButton4, [this] { SpeedButton4Click(); }));
    connect(SpeedButton5, &QToolButton::clicked, this,
            guarded(SpeedButton5, [this] { SpeedButton5Click(); }));
    connect(SpeedButton6, &QToolButton::clicked, this,
            guarded(SpeedButton6, [this] { SpeedButton6Click(); }));
    connect(AdrockComboBox1, &QComboBox::activated, this,
            guarded(AdrockComboBox1, [this] { AdrockComboBox1Change(); }));
    connect(B_Imprime, &QToolButton::clicked, this,
            guarded(B_Imprime, [this] { B_ImprimeClick(); }));
    connect(B_Sair, &QToolButton::clicked, this, guarded(B_Sair, [this] { B_SairClick(); }));
    connect(Imprime1, &QAction::triggered, this, guarded(Imprime1, [this] { Imprime1Click(); }));
    connect(Irparapgina1, &QAction::triggered, this,
            guarded(Irparapgina1, [this] { Irparapgina1Click(); }));
    connect(Zoom1, &QAction::triggered, this, guarded(Zoom1, [this] { Zoom1Click(); }));
    connect(Sair1, &QAction::triggered, this, guarded(Sair1, [this] { Sair1Click(); }));
    connect(Localizar1, &QAction::triggered, this,
            guarded(Localizar1, [this] { Localizar1Click(); }));
    connect(Proximaocorrencia1, &QAction::triggered, this,
            guarded(Proximaocorrencia1, [this] { ppViewer1->findNext(); }));
    connect(Ocorrenciaanterior1, &QAction::triggered, this,
            guarded(Ocorrenciaanterior1, [this] { ppViewer1->findPrevious(); }));
    connect(ppViewer1, &engine::Viewer::searchBoxEscaped, this,
            guarded(ppViewer1, [this] { ppViewer1SearchBoxEscaped(); }));
    connect(ppViewer1, &engine::Viewer::zoomChanged, this,
            guarded(ppViewer1, [this] { ppViewer1ZoomChange(); }));
}

void TF_Preview::Execute(engine::Report* report)
{
    ppViewer1->setReport(report);
    // Detach also when the modal loop is left by an exception, so the report never keeps
    // a device of a window about to be deleted.
    const ui::ScopeGuard detach([this] { ppViewer1->setReport(nullptr); });

    // A modal loop of our own instead of QDialog::exec: the pages are generated as the page
    // field gets the focus, which can happen while show() is still running and lets events
    // run; a window closed then (Esc during generation) would leave exec() waiting forever.
    setWindowModality(Qt::ApplicationModal);
    // The window opens over the whole available area of its screen also where no window
    // manager maximises it (a kiosk, a remote X display); the maximised state is for the
    // window managers that do.
    setGeometry(openingScreen()->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
}

QScreen* TF_Preview::openingScreen() const
{
    if (parentWidget() && parentWidget()->screen())
        return parentWidget()->screen();
    if (QScreen* under = QGuiApplication::screenAt(QCursor::pos()))
        return under;
    return QGuiApplication::primaryScreen();
}

void TF_Preview::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        ui::runGuarded(this, [this] { FormShow(); });
    QDialog::showEvent(e);
}

void TF_Preview::contextMenuEvent(QContextMenuEvent* e)
{
    PopupMenu1->popup(e->globalPos());
}

void TF_Preview::FormShow()
{
    Executed = false;
    // The viewer starts at page width already: no zoom change to run.
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::NumEdit1Enter()
{
    if (Executed || !ppViewer1->report())
        return;
    ppViewer1->report()->printToDevices();
    Executed = true;
}

void TF_Preview::NumEdit1Exit()
{
    // The field admits no decimals; a huge pasted number asks for the last page there is.
    const double page = std::trunc(NumEdit1->value());
    ppViewer1->gotoPage(int(std::clamp(page, double(INT_MIN), double(INT_MAX))));
}

void TF_Preview::NumEdit1KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    QAbstractScrollArea* area = ppViewer1->scrollArea();
    QScrollBar* vertical = area->verticalScrollBar();
    QScrollBar* horizontal = area->horizontalScrollBar();
    // Qt's maximum already leaves out the visible height: it is the bottom position.
    const auto bottom = [vertical] { return vertical->maximum(); };
    const bool onlyCtrl = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: NumEdit1Exit(); break;
    // A screen at a time, from page to page (the viewer keeps a line of the screen before).
    case Qt::Key_PageUp: ppViewer1->screenUp(); break;
    case Qt::Key_PageDown: ppViewer1->screenDown(); break;
    // Ctrl+End shows the end of the last page, Ctrl+Home the top of the first.
    case Qt::Key_End:
        if (onlyCtrl)
            ppViewer1->lastPage();
        vertical->setValue(bottom());
        break;
    case Qt::Key_Home:
        if (onlyCtrl)
            ppViewer1->firstPage();
        vertical->setValue(0);
        break;
    case Qt::Key_Left: scrollBy(horizontal, -1); break;
    case Qt::Key_Right: scrollBy(horizontal, 1); break;
    case Qt::Key_Up: scrollBy(vertical, -1); break;
    case Qt::Key_Down: scrollBy(vertical, 1); break;
    default: break;
    }
    // No key is consumed: the page field gets every key as well.
}

void TF_Preview::ppViewer1PageChange()
{
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange()
{
    L_Status->setText(ppViewer1->status());
}

void TF_Preview::SpeedButton3Click()
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click()
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click()
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click()
{
    ppViewer1->lastPage();
}

void TF_Preview::AdrockComboBox1Change()
{
    using Zoom = engine::Viewer::ZoomSetting;
    const QString text = AdrockComboBox1->currentText();
    if (text == QStringLiteral("Largura da Página"))
        ppViewer1->setZoomSetting(Zoom::PageWidth);
    else if (text == QStringLiteral("Página Inteira"))
        ppViewer1->setZoomSetting(Zoom::WholePage);
    else if (text == QStringLiteral("Tamanho Normal") || text == QStringLiteral("100%"))
        ppViewer1->setZoomPercentage(100);
    else if (text == QStringLiteral("10%"))
        ppViewer1->setZoomPercentage(10);
    else if (text == QStringLiteral("25%"))
        ppViewer1->setZoomPercentage(25);
    else if (text == QStringLiteral("50%"))
        ppViewer1->setZoomPercentage(50);
    else if (text == QStringLiteral("75%"))
        ppViewer1->setZoomPercentage(75);
    else if (text == QStringLiteral("150%"))
        ppViewer1->setZoomPercentage(150);
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::B_ImprimeClick()
{
    ppViewer1->print();
}

void TF_Preview::B_SairClick()
{
    close();
}

void TF_Preview::Imprime1Click()
{
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click()
{
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click()
{
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Localizar1Click()
{
    ppViewer1->showSearch();
}

void TF_Preview::ppViewer1SearchBoxEscaped()
{
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1ZoomChange()
{
    // The list names the zoom the wheel chose, without applying it a second time.
    const int item = AdrockComboBox1->findText(
        QStringLiteral("%1%").arg(ppViewer1->zoomPercentage()));
    if (item >= 0) {
        const QSignalBlocker quiet(AdrockComboBox1);
        AdrockComboBox1->setCurrentIndex(item);
    }
}

void TF_Preview::Sair1Click()
{
    B_Sair->click();
}

QPointer<TF_Preview> F_Preview;

void runPreview(engine::Report& report, QWidget* parent)
{
    // F_Preview empties itself as the window is deleted.
    const std::unique_ptr<TF_Preview> window(new TF_Preview(parent));
    F_Preview = window.get();
    window->Execute(&report);
}

} // namespace orbex::reportwindow
