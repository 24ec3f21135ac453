/*
 * Builds the parts the search dialogs have in common and runs the search they share.
 * TF_PesquisaBase's constructor creates tool bar, query, grid, search controls and menus; a
 * derived dialog then lays them out and binds its own commands through ligaPesquisa and ligaGrade.
 * A search turns the chosen column, operator, case mode and word into one filter line, puts it
 * into the query's SQL and reopens the query, so the current filter and ordering live in that SQL
 * text. OK, Cancel and the close box set m_confirmado, which executa returns once the modal run is
 * over.
 */
#include "search/PesquisaBase.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/grid/DataGrid.h"
#include "db/DateTime.h"
#include "db/Query.h"
#include "forms/C_Consult_Form5.h"
#include "forms/FormKeys.h"
#include "ui/ErrorHandling.h"

namespace orbex {

BarraPesquisa montaBarraPesquisa(QWidget* dialog)
{
    BarraPesquisa barra;
    barra.bar = forms::buildToolBarPanel(dialog);
    barra.ok = forms::addToolButton(barra.bar, QStringLiteral("B_OK"), QStringLiteral("&OK"),
                                    QString(), forms::ToolPicture::Ok);
    barra.cancela = forms::addToolButton(barra.bar, QStringLiteral("B_Cancela"),
                                         QStringLiteral("&Cancela"), QString(),
                                         forms::ToolPicture::Cancel);
    return barra;
}

MenuGrade montaMenuGrade(QWidget* dialog, const QString& textoPesquisa)
{
    MenuGrade m;
    m.menu = new QMenu(dialog);
    m.menu->setObjectName(QStringLiteral("PopupMenu1"));
    m.pesquisar1 = m.menu->addAction(textoPesquisa);
    m.pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    m.pesquisar1->setShortcut(Qt::Key_F3);
    m.menu->addSeparator();
    m.ok1 = m.menu->addAction(QStringLiteral("OK"));
    m.ok1->setObjectName(QStringLiteral("OK1"));
    m.ok1->setShortcut(Qt::Key_Return);
    m.cancela1 = m.menu->addAction(QStringLiteral("Cancela"));
    m.cancela1->setObjectName(QStringLiteral("Cancela1"));
    m.cancela1->setShortcut(Qt::Key_Escape);
    // The default context would let these keys fire from anywhere in the window. The loop passes
    // over the separator too, which has no key and is not affected.
    for (QAction* a : m.menu->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
    return m;
}

// The order of `parts` is the order on screen. Parts other than `stretch` get factor 0 and so no
// share of the spare height. The layout becomes the dialog's own, and a widget takes only one, so
// this runs once per dialog.
void empilhaPartes(QWidget* dialog, std::initializer_list<QWidget*> parts, QWidget* stretch)
{
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* part : parts)
        layout->addWidget(part, part == stretch ? 1 : 0);
}

// Query and grid are children of the dialog and are destroyed with it; the caller must not delete
// the pointers it gets.
GradePesquisa montaGradePesquisa(QWidget* dialog)
{
    GradePesquisa g;
    g.query = new db::Query(dialog);
    g.query->setObjectName(QStringLiteral("Query"));
    g.query->setDatabaseName(QStringLiteral("Data_Base"));
    g.grid = new grid::DataGrid(dialog);
    g.grid->setObjectName(QStringLiteral("DBGrid1"));
    g.grid->setQuery(g.query);
    return g;
}

QFrame* montaPainelPesquisa(QWidget* dialog)
{
    auto* panel = new QFrame(dialog);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

void abreMenuEm(QWidget* widget, QMenu* menu)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // A table reports the point on its rows' area, not on the table with its headers.
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    QWidget* origem = area ? area->viewport() : widget;
    // The menu is the connection's context object, so the connection ends with the menu and the
    // lambda cannot run on a deleted one.
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [menu, origem](const QPoint& at) { menu->popup(origem->mapToGlobal(at)); });
}

// Uses the dialog's size at the time of the call, so it must have its final size by then. On an
// available area of 1920 x 1080 at the origin, an 800 x 600 dialog moves to (959 - 399, 539 - 299)
// = (560, 240).
void centraNaTela(QWidget* dialog)
{
    if (const QScreen* screen = dialog->screen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

// All four routes call the virtual B_OKClick and B_CancelaClick, so an override in a derived
// dialog takes effect for buttons and menu alike.
void TF_DialogoConfirmavel::ligaConfirmacao(const BarraPesquisa& barra, const MenuGrade& menu)
{
    connect(barra.ok, &QToolButton::clicked, this, ui::guarded(barra.ok, [this] { B_OKClick(); }));
    connect(barra.cancela, &QToolButton::clicked, this,
            ui::guarded(barra.cancela, [this] { B_CancelaClick(); }));
    connect(menu.ok1, &QAction::triggered, this, ui::guarded(menu.ok1, [this] { B_OKClick(); }));
    connect(menu.cancela1, &QAction::triggered, this,
            ui::guarded(menu.cancela1, [this] { B_CancelaClick(); }));
}

// The constructor of TF_PesquisaBase does not call this; a dialog does so itself, once, since a
// second call would connect the same clicks again.
void TF_DialogoConfirmavel::ligaGrade(grid::DataGrid* grade,
                                      std::function<void(int column, const QString& field)> ordena)
{
    connect(grade, &grid::DataGrid::titleClicked, this, ui::guarded(grade, std::move(ordena)));
    connect(grade, &grid::DataGrid::rowDoubleClicked, this,
            ui::guarded(grade, [this] { B_OKClick(); }));
}

// Only creates the parts: the panel has no layout until dispoePainelEmLinha or the derived dialog
// gives it one, and the search actions of both menus do nothing until ligaPesquisa connects them.
TF_PesquisaBase::TF_PesquisaBase(QWidget* parent) : TF_DialogoConfirmavel(parent)
{
    setWindowTitle(QStringLiteral("Pesquisa "));

    const BarraPesquisa barra = montaBarraPesquisa(this);
    m_bar = barra.bar;
    m_ok = barra.ok;
    m_cancela = barra.cancela;

    const GradePesquisa grade = montaGradePesquisa(this);
    m_query = grade.query;
    m_grid = grade.grid;
    m_panel = montaPainelPesquisa(this);

    m_combo1 = new QComboBox(m_panel);
    m_combo1->setObjectName(QStringLiteral("ComboBox1"));
    m_combo1->setEditable(false);
    m_combo2 = new QComboBox(m_panel);
    m_combo2->setObjectName(QStringLiteral("ComboBox2"));
    m_combo2->setEditable(false);
    m_word = new QLineEdit(m_panel);
    m_word->setObjectName(QStringLiteral("Word_Search"));
    m_maiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), m_panel);
    m_maiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    m_minuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), m_panel);
    m_minuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    m_identico = new QRadioButton(QStringLiteral("&Idêntico"), m_panel);
    m_identico->setObjectName(QStringLiteral("RadioIdentico"));
    // The three buttons share the panel as parent, so Qt keeps just one of them checked; checking
    // this one gives caseMode a definite answer from the start.
    m_maiuscula->setChecked(true);

    // The context menus show the short cuts; the keys themselves are read by the dialog's
    // key preview, so each key runs its command once.
    const MenuGrade menu = montaMenuGrade(this, QStringLiteral("&Localizar"));
    m_menu1 = menu.menu;
    m_pesquisar1 = menu.pesquisar1;
    m_ok1 = menu.ok1;
    m_cancela1 = menu.cancela1;
    m_menu2 = new QMenu(this);
    m_menu2->setObjectName(QStringLiteral("PopupMenu2"));
    m_localizar1 = m_menu2->addAction(QStringLiteral("Localizar"));
    m_localizar1->setObjectName(QStringLiteral("Localizar1"));
    m_localizar1->setShortcut(Qt::Key_Return);
    m_localizar1->setShortcutContext(Qt::WidgetShortcut);

    abreMenuEm(this, m_menu1);
    abreMenuEm(m_grid->table(), m_menu1);
    ligaConfirmacao(barra, menu);
}

TF_PesquisaBase::~TF_PesquisaBase() = default;

search::CaseMode TF_PesquisaBase::caseMode() const
{
    if (m_minuscula->isChecked())
        return search::CaseMode::Minusculas;
    if (m_identico->isChecked())
        return search::CaseMode::Identico;
    return search::CaseMode::Maiusculas;
}

void TF_DialogoConfirmavel::B_OKClick()
{
    m_confirmado = true;
    accept();
}

void TF_DialogoConfirmavel::B_CancelaClick()
{
    m_confirmado = false;
    reject();
}

// Clearing the flag first keeps the answer of an earlier run from leaking into this one; a run
// that ends without B_OKClick therefore counts as cancelled.
bool TF_DialogoConfirmavel::executa()
{
    m_confirmado = false;
    exec();
    return m_confirmado;
}

// The close box does not pass through B_CancelaClick, so the flag is cleared here as well;
// QDialog's handler then ends the modal run.
void TF_DialogoConfirmavel::closeEvent(QCloseEvent* event)
{
    m_confirmado = false;
    QDialog::closeEvent(event);
}

// Starts from the SQL the query holds now, not from the caller's statement, so an ordering chosen
// by a title click survives a new search.
void TF_PesquisaBase::aplicaPesquisa()
{
    forms::BusyCursor busy;
    const QString filtro = search::linhaFiltro(m_combo1->currentText(), caseMode(),
                                               m_combo2->currentText(), m_word->text());
    m_query->setSql(search::aplicaFiltro(m_query->sql(), filtro));
    m_query->open();
}

// Must follow the opening of the query. With one row, next() runs past the end and eof() is true,
// so the dialog confirms; with two or more, eof() is false and the user stays in the grid.
void TF_PesquisaBase::confirmaSeUnica()
{
    if (!m_query->isActive() || m_query->isEmpty())
        return;
    // The count reads two rows at most (the caller pauses the grid's fetching from the
    // search on); the grid fills itself afterwards.
    m_query->first();
    m_query->next();
    if (!m_query->eof()) {
        // A second row: the user chooses.
        m_query->first();
        // This must leave the method: going on would reach B_OKClick and confirm the first of
        // several rows.
        ui::abortSilently();
    }
    // next() went past the only row; going back makes it current again, so that valorDaColuna
    // reads it after the dialog has closed.
    m_query->first();
    B_OKClick();
}

// Another click on the same title gives the same ascending order, since ordenaPorColuna does not
// toggle.
void TF_PesquisaBase::ordenaPorTitulo(const QString& fieldName)
{
    forms::BusyCursor busy;
    m_query->setSql(search::ordenaPorColuna(m_query->sql(), fieldName));
    m_query->open();
}

QVariant valorTipado(db::Field& field)
{
    const QVariant value = field.value();
    // NULL leaves here, before the switch, so a date column without a value is not converted into
    // some date.
    if (!value.isValid())
        return QVariant();
    switch (field.dataType()) {
    case db::FieldType::Date:
    case db::FieldType::DateTime:
    case db::FieldType::Time: return datetime::toQDateTime(field.asDateTime());
    default: return value;
    }
}

// `position` counts from 1 while the query's fields count from 0: position 2 reads field(1). The
// caller must keep it between 1 and the number of columns.
QVariant TF_PesquisaBase::valorDaColuna(int position)
{
    if (!m_query->isActive() || m_query->isEmpty())
        return QVariant();
    return valorTipado(m_query->field(position - 1));
}

// In a list of 4 entries, position 4 selects index 3, while 0 and 5 give -1, which leaves the list
// without a selection.
void TF_PesquisaBase::selecionaPosicao(QComboBox* list, int position)
{
    list->setCurrentIndex(position >= 1 && position <= list->count() ? position - 1 : -1);
}

QStringList TF_PesquisaBase::nomesDasColunas() const
{
    QStringList names;
    for (int i = 0; i < m_query->fieldCount(); ++i)
        names.append(m_query->field(i).fieldName());
    return names;
}

QToolButton* TF_PesquisaBase::adicionaLocaliza(std::function<void()> localiza)
{
    QToolButton* botao = forms::addToolButton(
        m_bar, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
        QStringLiteral("Localiza um registro"), forms::ToolPicture::Find);
    // textChanged reports changes only, so the starting state for the empty word box has to be set
    // by hand. The signal also comes when code sets the text, not just when the user types.
    botao->setEnabled(false);
    connect(m_word, &QLineEdit::textChanged, botao,
            [botao](const QString& text) { botao->setEnabled(!text.isEmpty()); });
    connect(botao, &QToolButton::clicked, this, ui::guarded(botao, std::move(localiza)));
    return botao;
}

// The spare width is shared in the ratio 3 : 2 : 4 between column, operator and word; the case
// modes take what they need. The layout is installed on the panel, so call this once.
void TF_PesquisaBase::dispoePainelEmLinha()
{
    auto* modos = new QVBoxLayout;
    modos->setSpacing(0);
    modos->addWidget(m_maiuscula);
    modos->addWidget(m_minuscula);
    modos->addWidget(m_identico);
    auto* linha = new QHBoxLayout(m_panel);
    linha->setContentsMargins(4, 2, 4, 2);
    linha->addWidget(m_combo1, 3);
    linha->addWidget(m_combo2, 2);
    linha->addWidget(m_word, 4);
    linha->addLayout(modos);
}

void TF_PesquisaBase::ligaPesquisa(std::function<bool(QWidget*)> enterPesquisa,
                                   std::function<void()> localizar1, std::function<void()> pesquisa)
{
    abreMenuEm(m_word, m_menu2);
    connect(m_pesquisar1, &QAction::triggered, this, ui::guarded(m_pesquisar1, pesquisa));
    connect(m_localizar1, &QAction::triggered, this, ui::guarded(m_localizar1, localizar1));
    // The menu connections above take copies of `pesquisa` and `localizar1`; here they are moved
    // from, so this step has to come last. The handler returns true for a key it has dealt with
    // and false for the rest.
    m_keys = new forms::KeyPreview(
        this, [this, enterPesquisa = std::move(enterPesquisa), localizar1 = std::move(localizar1),
               pesquisa = std::move(pesquisa)](QWidget* focus, QKeyEvent* e) {
            if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
                B_CancelaClick();
                return true;
            }
            // The focus decides what Enter means: in the search it runs `localizar1`, elsewhere it
            // confirms as OK does.
            if (forms::isEnterKey(e)) {
                if (enterPesquisa(focus))
                    localizar1();
                else
                    B_OKClick();
                return true;
            }
            // F3 counts as handled even while the menu's search action is disabled; it then simply
            // does nothing.
            if (e->key() == Qt::Key_F3 && e->modifiers() == Qt::NoModifier) {
                if (m_pesquisar1->isEnabled())
                    pesquisa();
                return true;
            }
            return false;
        });
}

} // namespace orbex
