/*
 * Runs a modal search over the statement a caller has written into the dialog's query, and
 * re-sorts a grid's query by a clicked column. The constructor builds the controls and ties
 * buttons, menus and keys to a few shared handlers. Open shows the window, showEvent runs the
 * statement, each search runs it again with a new pattern, and Open copies the confirmed row
 * before the query is closed. The statement, ResultField and WordSearch must be set before Open,
 * because showEvent uses the first and last of them as they stand.
 */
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
#include "ui/ScopeGuard.h"
#include "ui/UiServices.h"

namespace orbex {

void OrdenarGrid(grid::DataGrid* grid, int column)
{
    db::Query* query = grid ? grid->query() : nullptr;
    if (!query)
        return;
    // The header reports a grid column, which the model turns into a field position; a negative
    // result means there is no field to sort by.
    const int campo = grid->model()->fieldIndex(column);
    if (campo < 0)
        return;
    const QString nome = query->field(campo).fieldName();

    forms::BusyCursor busy;
    const QStringList antigas = query->sql();
    // The lines become one text with a line break after the last one too: "select *" and "from T"
    // give "select *\nfrom T\n".
    const QString texto = antigas.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // Copies are taken before the text changes. They go back by name, not by position, so a
    // parameter missing from the new text is skipped.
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
        // The old text and its values go back before the query is opened again. This second open
        // stands outside the try block, so an error in it leaves the function as an exception.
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

    const BarraPesquisa barra = montaBarraPesquisa(this);
    m_bar = barra.bar;
    m_ok = barra.ok;
    m_cancela = barra.cancela;

    m_panel = montaPainelPesquisa(this);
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
    // An auto-default button in a QDialog can be pressed by Enter from another control; here Enter
    // is left to the key handler below.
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

    // Made after the search panel's controls, which come first when Tab moves the focus.
    const GradePesquisa listagem = montaGradePesquisa(this);
    m_query = listagem.query;
    m_grid = listagem.grid;

    empilhaPartes(this, {m_bar.panel, m_panel, m_grid}, m_grid);

    // The grid's menu: its short cuts act only while the grid has the focus.
    const MenuGrade menu = montaMenuGrade(this, QStringLiteral("&Pesquisar"));
    m_menu1 = menu.menu;
    m_pesquisar1 = menu.pesquisar1;
    m_menu2 = new QMenu(this);
    m_menu2->setObjectName(QStringLiteral("PopupMenu2"));
    m_pesquisar2 = m_menu2->addAction(QStringLiteral("&Localizar"));
    m_pesquisar2->setObjectName(QStringLiteral("Pesquisar2"));
    m_pesquisar2->setShortcut(Qt::Key_Return);
    // Widget context keeps Return from acting across the whole window.
    m_pesquisar2->setShortcutContext(Qt::WidgetShortcut);

    abreMenuEm(m_grid->table(), m_menu1);
    abreMenuEm(m_panel, m_menu2);
    abreMenuEm(m_word, m_menu2);

    ligaConfirmacao(barra, menu);
    connect(m_pesquisa, &QPushButton::clicked, this,
            ui::guarded(m_pesquisa, [this] { B_PesquisaClick(); }));
    connect(m_pesquisar1, &QAction::triggered, this,
            ui::guarded(m_pesquisar1, [this] { B_PesquisaClick(); }));
    connect(m_pesquisar2, &QAction::triggered, this,
            ui::guarded(m_pesquisar2, [this] { Pesquisar2Click(); }));
    ligaGrade(m_grid, [this](int column, const QString&) { OrdenarGrid(m_grid, column); });

    // The grid's short cuts act in the grid only; Enter in the search panel searches.
    // Esc elsewhere does nothing (the window's close box still cancels).
    m_keys = new forms::KeyPreview(this, [this](QWidget* focus, QKeyEvent* e) {
        // The focus may be on the table itself or on a child of the grid, and it may be null, so
        // it is tested first.
        const bool naGrade = focus && (focus == m_grid->table() || m_grid->isAncestorOf(focus));
        const bool noPainel = focus && m_panel->isAncestorOf(focus);
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            if (naGrade)
                B_CancelaClick();
            // True is returned wherever the focus is; if the key went on to QDialog, Esc would
            // reject the dialog from the word box as well.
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
            // In the grid F3 counts as handled even while the search is disabled; elsewhere it
            // passes on.
            return naGrade;
        }
        return false;
    });
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

QString TF_PesquisaGlobal::padrao() const
{
    // Conteudo holds unless one of the other two buttons is checked.
    search::MatchMode modo = search::MatchMode::Conteudo;
    if (m_iniciado->isChecked())
        modo = search::MatchMode::IniciadoPor;
    else if (m_finalizado->isChecked())
        modo = search::MatchMode::FinalizadoPor;
    return search::padraoPesquisa(m_word->text(), modo);
}

QVariant TF_PesquisaGlobal::Open()
{
    // The guard closes the query on each way out, an exception included. The return value is built
    // before the guard runs, so the current row can still be read for it.
    const ui::ScopeGuard fecha([this] { m_query->close(); });

    centraNaTela(this);
    // The statement is not opened here, as showEvent does that. A cancelled call leaves at this
    // point with m_results untouched, so GetResults still answers for the earlier confirmed row.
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
    // ResultField counts from 1, so 2 reads field(1); the caller keeps it between 1 and the number
    // of columns.
    return valorTipado(m_query->field(ResultField - 1));
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // With three stored values, indexes 1 to 3 read positions 0 to 2, while 0 and 4 give null.
    return index >= 1 && index <= m_results.size() ? m_results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    // The pattern is set before the query reopens, so the new run uses it.
    m_query->paramByName(QStringLiteral("WordSearch")).setAsString(padrao());
    m_query->close();
    m_query->open();
}

void TF_PesquisaGlobal::Pesquisar2Click()
{
    B_PesquisaClick();
    // Reached only when the search has run: an exception from it leaves the focus in the panel,
    // ready for another word.
    m_grid->setFocus();
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_pesquisar1->setEnabled(WordSearch);
    // The word starts empty at each showing, but the match mode keeps the user's last choice.
    m_word->clear();
    m_panel->setVisible(WordSearch);
    // Qt does not support exceptions that pass out of an event handler, so the query is run under
    // the guard.
    ui::runGuarded(this, [this] {
        if (WordSearch) {
            m_word->setFocus();
            m_query->paramByName(QStringLiteral("WordSearch")).setAsString(padrao());
        } else {
            // The parameter is left alone here, so a statement used without the word search need
            // not contain WordSearch.
            m_grid->setFocus();
        }
        m_query->close();
        m_query->open();
    });
}

} // namespace orbex
