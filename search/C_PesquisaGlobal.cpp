#include "search/C_PesquisaGlobal.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/grid/DataGrid.h"
#include "db/Query.h"
#include "forms/C_Consult_Form5.h"
#include "forms/FormKeys.h"
#include "search/PesquisaBase.h"
#include "search/SearchLogic.h"
#include "ui/ErrorHandling.h"
#include "ui/UiServices.h"

namespace orbex {

void OrdenarGrid(grid::DataGrid* grid, int column)
{
    db::Query* query = grid ? grid->query() : nullptr;
    if (!query)
        return;
    const int campo = grid->model()->fieldIndex(column);
    if (campo < 0)
        return;
    const QString nome = query->field(campo).fieldName();

    forms::BusyCursor busy;
    const QStringList antigas = query->sql();
    const QString texto = antigas.join(QLatin1Char('\n')) + QLatin1Char('\n');
    std::vector<db::Param> valores;
    for (int i = 0; i < query->paramCount(); ++i)
        valores.push_back(query->param(i));
    auto devolveValores = [&] {
        for (const db::Param& p : valores) {
            if (db::Param* atual = query->findParam(p.name()))
                *atual = p;
        }
    };

    query->setSql({search::ordenarGridSql(texto, nome)});
    devolveValores();
    try {
        query->close();
        query->open();
    } catch (const std::exception&) {
        ui::services().messageDlg(QStringLiteral("Erro no filtro!"), ui::DialogType::Error,
                                  ui::StandardButton::Ok);
        query->setSql(antigas);
        devolveValores();
        query->close();
        query->open();
        ui::abortSilently();
    }
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_DialogoConfirmavel(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(426, 336);

    m_query = new db::Query(this);
    m_query->setObjectName(QStringLiteral("Query"));
    m_query->setDatabaseName(QStringLiteral("Data_Base"));

    const BarraPesquisa barra = montaBarraPesquisa(this);
    m_bar = barra.bar;
    m_ok = barra.ok;
    m_cancela = barra.cancela;

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_label = new QLabel(QStringLiteral("Modo de Pesquisa:"), m_panel);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_conteudo = new QRadioButton(QStringLiteral("Conteúdo"), m_panel);
    m_conteudo->setObjectName(QStringLiteral("RadioButton1"));
    m_conteudo->setChecked(true);
    m_iniciado = new QRadioButton(QStringLiteral("Iniciado por"), m_panel);
    m_iniciado->setObjectName(QStringLiteral("RadioButton2"));
    m_finalizado = new QRadioButton(QStringLiteral("Finalizado por"), m_panel);
    m_finalizado->setObjectName(QStringLiteral("RadioButton3"));
    m_word = new QLineEdit(m_panel);
    m_word->setObjectName(QStringLiteral("Word_Search"));
    m_word->setFixedWidth(311);
    m_pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), m_panel);
    m_pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    m_pesquisa->setAutoDefault(false);

    auto* grade = new QGridLayout(m_panel);
    grade->setContentsMargins(4, 2, 4, 2);
    auto* modos = new QHBoxLayout;
    modos->addWidget(m_label);
    modos->addWidget(m_conteudo);
    modos->addWidget(m_iniciado);
    modos->addWidget(m_finalizado);
    modos->addStretch(1);
    grade->addLayout(modos, 0, 0, 1, 2);
    grade->addWidget(m_word, 1, 0);
    grade->addWidget(m_pesquisa, 1, 1);

    m_grid = new grid::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setQuery(m_query);

    empilhaPartes(this, {m_bar.panel, m_panel, m_grid}, m_grid);

    // The grid's menu: its short cuts act only while the grid has the focus.
    const MenuGrade menu = montaMenuGrade(this, QStringLiteral("&Pesquisar"));
    m_menu1 = menu.menu;
    m_pesquisar1 = menu.pesquisar1;
    QAction* ok1 = menu.ok1;
    QAction* cancela1 = menu.cancela1;
    m_menu2 = new QMenu(this);
    m_menu2->setObjectName(QStringLiteral("PopupMenu2"));
    m_pesquisar2 = m_menu2->addAction(QStringLiteral("&Localizar"));
    m_pesquisar2->setObjectName(QStringLiteral("Pesquisar2"));
    m_pesquisar2->setShortcut(Qt::Key_Return);
    m_pesquisar2->setShortcutContext(Qt::WidgetShortcut);

    QTableView* table = m_grid->table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint& at) {
        m_menu1->popup(table->viewport()->mapToGlobal(at));
    });
    m_panel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_panel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu2->popup(m_panel->mapToGlobal(at)); });
    m_word->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_word, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu2->popup(m_word->mapToGlobal(at)); });

    connect(m_ok, &QToolButton::clicked, this, ui::guarded(m_ok, [this] { B_OKClick(); }));
    connect(m_cancela, &QToolButton::clicked, this,
            ui::guarded(m_cancela, [this] { B_CancelaClick(); }));
    connect(m_pesquisa, &QPushButton::clicked, this,
            ui::guarded(m_pesquisa, [this] { B_PesquisaClick(); }));
    connect(m_pesquisar1, &QAction::triggered, this,
            ui::guarded(m_pesquisar1, [this] { B_PesquisaClick(); }));
    connect(ok1, &QAction::triggered, this, ui::guarded(ok1, [this] { B_OKClick(); }));
    connect(cancela1, &QAction::triggered, this,
            ui::guarded(cancela1, [this] { B_CancelaClick(); }));
    connect(m_pesquisar2, &QAction::triggered, this,
            ui::guarded(m_pesquisar2, [this] { Pesquisar2Click(); }));
    connect(
        m_grid, &grid::DataGrid::titleClicked, this,
        ui::guarded(m_grid, [this](int column, const QString&) { OrdenarGrid(m_grid, column); }));
    connect(m_grid, &grid::DataGrid::rowDoubleClicked, this,
            ui::guarded(m_grid, [this] { B_OKClick(); }));

    // The grid's short cuts act in the grid only; Enter in the search panel searches.
    // Esc elsewhere does nothing (the window's close box still cancels).
    m_keys = new forms::KeyPreview(this, [this](QWidget* focus, QKeyEvent* e) {
        const bool naGrade = focus && (focus == m_grid->table() || m_grid->isAncestorOf(focus));
        const bool noPainel = focus && m_panel->isAncestorOf(focus);
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            if (naGrade)
                B_CancelaClick();
            return true;
        }
        if (forms::isEnterKey(e)) {
            if (naGrade)
                B_OKClick();
            else if (noPainel)
                Pesquisar2Click();
            return true;
        }
        if (e->key() == Qt::Key_F3 && e->modifiers() == Qt::NoModifier) {
            if (naGrade && m_pesquisar1->isEnabled())
                B_PesquisaClick();
            return naGrade;
        }
        return false;
    });
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

QString TF_PesquisaGlobal::padrao() const
{
    search::MatchMode modo = search::MatchMode::Conteudo;
    if (m_iniciado->isChecked())
        modo = search::MatchMode::IniciadoPor;
    else if (m_finalizado->isChecked())
        modo = search::MatchMode::FinalizadoPor;
    return search::padraoPesquisa(m_word->text(), modo);
}

QVariant TF_PesquisaGlobal::Open()
{
    const FechaAoSair fecha(m_query);

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    if (!executa())
        return QVariant();
    // A confirmed call always replaces the stored row: with no row current (an empty
    // listing) every column of it is null, never the row of an earlier call.
    const bool temLinha = m_query->isActive() && !m_query->isEmpty();
    m_results.fill(QVariant(), m_query->isActive() ? m_query->fieldCount() : 0);
    if (!temLinha)
        return QVariant();
    for (int i = 0; i < m_query->fieldCount(); ++i)
        m_results[i] = valorTipado(m_query->field(i));
    return valorTipado(m_query->field(ResultField - 1));
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return index >= 1 && index <= m_results.size() ? m_results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    m_query->paramByName(QStringLiteral("WordSearch")).setAsString(padrao());
    m_query->close();
    m_query->open();
}

void TF_PesquisaGlobal::Pesquisar2Click()
{
    B_PesquisaClick();
    m_grid->setFocus();
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_pesquisar1->setEnabled(WordSearch);
    m_word->clear();
    m_panel->setVisible(WordSearch);
    ui::runGuarded(this, [this] {
        if (WordSearch) {
            m_word->setFocus();
            m_query->paramByName(QStringLiteral("WordSearch")).setAsString(padrao());
        } else {
            m_grid->setFocus();
        }
        m_query->close();
        m_query->open();
    });
}

} // namespace orbex
