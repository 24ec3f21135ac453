/*
 * Runs the statement held in parametrosPesquisa, narrows it by a word and by an active or inactive
 * status, and returns the texts of one row or, in multi mode, of the marked rows. Open runs the
 * plain statement once to learn its columns and lay out the grid, and showEvent then runs the
 * first filtered listing. Each search starts again from m_base, so a new filter replaces the old
 * one. The parameters are reset when a call ends, so the caller fills them before each Open. An
 * empty m_campoAtivo means there is no status column, which the row colours, the status panel and
 * the filter all respect.
 */
#include "search/C_PesquisaGlobal5Report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

#include "controls/grid/DataGrid.h"
#include "db/DatabaseError.h"
#include "db/DisplayText.h"
#include "db/Query.h"
#include "forms/C_Consult_Form5.h"
#include "forms/FormKeys.h"
#include "ui/ErrorHandling.h"
#include "ui/ScopeGuard.h"
#include "ui/UiServices.h"

namespace orbex {

namespace {
// The grid's column slots: the check box, nine data columns and the hidden status slot.
constexpr int kSlots = 11;

QToolButton* botaoPequeno(QWidget* parent, const char* name, const QString& hint,
                          forms::ToolPicture picture)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(forms::toolIcon(picture));
    b->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : TF_PesquisaBase(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380);

    m_localiza = adicionaLocaliza([this] { B_LocalizaClick(); });
    m_combo2->addItems(search::operadores());
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->table()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The highlighted row: white on dark blue, focused or not.
    QPalette cores = m_grid->table()->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        cores.setColor(group, QPalette::Highlight, QColor(10, 36, 106));
        cores.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    m_grid->table()->setPalette(cores);
    // The function reads m_campoAtivo at each call, so it follows the status column Open picks
    // without being installed again. Rows whose status is "1" are black and the others red;
    // without a status column all rows are black.
    m_grid->model()->setRowColours([this](int row) {
        if (m_campoAtivo.isEmpty())
            return grid::RowColours{QColor(Qt::black), {}};
        const bool ativo = m_grid->model()->value(row, m_campoAtivo) == QLatin1String("1");
        return grid::RowColours{ativo ? QColor(Qt::black) : QColor(Qt::red), {}};
    });

    dispoePainelEmLinha();

    m_pnlAtivo = new QFrame(this);
    m_pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    m_ativos = new QCheckBox(QStringLiteral("Ativos"), m_pnlAtivo);
    m_ativos->setObjectName(QStringLiteral("chkAtivos"));
    m_ativos->setChecked(true);
    m_inativos = new QCheckBox(QStringLiteral("Inativos"), m_pnlAtivo);
    m_inativos->setObjectName(QStringLiteral("chkInativos"));
    auto* situacao = new QHBoxLayout(m_pnlAtivo);
    situacao->setContentsMargins(4, 0, 4, 0);
    situacao->addWidget(m_ativos);
    situacao->addWidget(m_inativos);
    situacao->addStretch(1);

    m_pnlMulti = new QFrame(this);
    m_pnlMulti->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    m_todos = botaoPequeno(m_pnlMulti, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"),
                           forms::ToolPicture::SelectAll);
    m_nenhum = botaoPequeno(m_pnlMulti, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"),
                            forms::ToolPicture::SelectNone);
    m_inverte = botaoPequeno(m_pnlMulti, "b_InverterSelecao", QStringLiteral("Inverter Seleção"),
                             forms::ToolPicture::InvertSelection);
    auto* selecao = new QHBoxLayout(m_pnlMulti);
    selecao->setContentsMargins(4, 0, 4, 0);
    selecao->addWidget(m_todos);
    selecao->addWidget(m_nenhum);
    selecao->addWidget(m_inverte);
    selecao->addStretch(1);

    empilhaPartes(this, {m_bar.panel, m_panel, m_pnlAtivo, m_grid, m_pnlMulti}, m_grid);

    connect(m_grid, &grid::DataGrid::rowDoubleClicked, this,
            ui::guarded(m_grid, [this] { cxGrid1DBTableView1DblClick(); }));
    // The clicked signal comes from the user only, not from setChecked, so showEvent can reset
    // both boxes without starting extra searches.
    connect(m_ativos, &QCheckBox::clicked, this,
            ui::guarded(m_ativos, [this] { B_LocalizaClick(); }));
    connect(m_inativos, &QCheckBox::clicked, this,
            ui::guarded(m_inativos, [this] { B_LocalizaClick(); }));
    connect(m_todos, &QToolButton::clicked, this,
            ui::guarded(m_todos, [this] { b_SelecionarTodosClick(); }));
    connect(m_nenhum, &QToolButton::clicked, this,
            ui::guarded(m_nenhum, [this] { b_DesmarcarTodosClick(); }));
    connect(m_inverte, &QToolButton::clicked, this,
            ui::guarded(m_inverte, [this] { b_InverterSelecaoClick(); }));

    // The search is always offered here (F3 included).
    ligaPesquisa([this](QWidget* focus) { return focus == m_word; }, [this] { Localizar1Click(); },
                 [this] { B_LocalizaClick(); });

    LimparParametros();
}

void TF_PesquisaGlobal5Report::LimparParametros()
{
    // Assigning a fresh value resets all the parameters together, so nothing of one call reaches
    // the next.
    parametrosPesquisa = TParametrosPesquisa();
}

int TF_PesquisaGlobal5Report::campoResultado() const
{
    // In multi mode the check column is field 0 and is not counted, so ResultField 1 reads field
    // 1. In single mode 1 reads field 0, and the value must be at least 1.
    const int posicao = parametrosPesquisa.ResultField.toInt();
    return multi() ? posicao : posicao - 1;
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::unique_ptr<QStringList> lista;
    try {
        const ui::ScopeGuard fecha([this] { m_query->close(); });

        m_pnlMulti->setVisible(multi());
        // Kept in upper case because column names are raised to upper case before they are
        // compared with it. When the caller names no status column, a statement whose text
        // contains ATIVO in any letter case is taken to have a column of that name.
        m_campoAtivo = parametrosPesquisa.nomeCampoAtivo.toUpper();
        if (m_campoAtivo.isEmpty()
            && parametrosPesquisa.Sql.toUpper().contains(QLatin1String("ATIVO")))
            m_campoAtivo = QStringLiteral("ATIVO");
        m_pnlAtivo->setVisible(!m_campoAtivo.isEmpty());

        m_base = search::montaSqlReport(parametrosPesquisa.Sql);
        m_query->close();
        // The check column and hidden columns of the previous call are forgotten before the new
        // statement opens, as they name columns it may not have.
        m_grid->model()->setCheckField(QString());
        m_grid->model()->setHiddenFields({});
        m_query->setSql(m_base);
        m_query->open();

        const QStringList nomes = nomesDasColunas();
        // Columns fill the slots in order: multi mode from the check-box slot, single mode
        // from the first data slot; one more falls into the hidden status slot.
        const int primeiro = multi() ? 0 : 1;
        // With 11 slots, single mode takes up to 10 columns and multi mode up to 11, and the last
        // column of a full set is hidden. One more raises an error that the catch below turns into
        // a null result.
        if (nomes.size() + primeiro > kSlots)
            throw db::DatabaseError(
                QStringLiteral("A pesquisa tem colunas demais (%1).").arg(nomes.size()));
        QStringList ocultos;
        if (nomes.size() + primeiro == kSlots)
            ocultos.append(nomes.last());
        QStringList escolha;
        for (const QString& nome : nomes) {
            // The status column is hidden and left out of the search list. A column hidden only
            // because it fell into the last slot can still be searched.
            if (nome.toUpper() == m_campoAtivo)
                ocultos.append(nome);
            else
                escolha.append(nome);
        }
        // Counted before SEL is removed, so the check column weighs in the choice of widths. SEL,
        // COD, NOME and CIDADE give 4, which is more than 3, and the columns are fitted to their
        // contents although only three can be searched.
        const int n = int(escolha.size());
        if (multi()) {
            escolha.removeIf(
                [](const QString& nome) { return nome.toUpper() == QLatin1String("SEL"); });
        }
        m_grid->model()->setHiddenFields(ocultos);
        // The first column feeds the check boxes, unless it is the hidden status column
        // (a statement of that column alone has no check box to show).
        const bool temMarca = multi() && !nomes.isEmpty() && !ocultos.contains(nomes.first());
        m_grid->model()->setCheckField(temMarca ? nomes.first() : QString());
        m_ajustaConteudo = n > 3;
        if (m_ajustaConteudo) {
            m_grid->fitColumnsToContents();
        } else {
            m_grid->setAutoColumnWidths(true);
        }
        QHeaderView* titulos = m_grid->table()->horizontalHeader();
        const int marca = m_grid->model()->columnOfField(m_grid->model()->checkField());
        // The first data column is 1 when the check boxes stand in column 0, and 0 otherwise. It
        // gets at least 50 pixels, provided the grid has such a column at all.
        const int primeiraDeDados = marca == 0 ? 1 : 0;
        if (marca == 0) {
            titulos->setSectionResizeMode(0, QHeaderView::Fixed);
            titulos->resizeSection(0, 41);
        }
        if (primeiraDeDados < titulos->count() && titulos->sectionSize(primeiraDeDados) < 50)
            titulos->resizeSection(primeiraDeDados, 50);

        m_combo1->clear();
        m_combo1->addItems(escolha);
        m_localiza->setVisible(true);
        m_panel->setVisible(true);
        m_pesquisar1->setEnabled(true);
        // DefaultField refers to the shortened list, without the status column and, in multi mode,
        // without SEL.
        selecionaPosicao(m_combo1, parametrosPesquisa.DefaultField.toInt());
        selecionaPosicao(m_combo2, parametrosPesquisa.DefaultOperator.toInt());

        if (executa()) {
            // Made before collecting, so a confirmed call with no marked row gives an empty list,
            // while null stands for a cancelled call or an earlier failure.
            lista = std::make_unique<QStringList>();
            coleta(*lista);
            // The reset waits for coleta, which still reads ResultField through campoResultado.
            LimparParametros();
        }
    } catch (const std::exception&) {
        // Not reported: the caller gets what was collected, or null.
        LimparParametros();
    }
    return lista;
}

void TF_PesquisaGlobal5Report::coleta(QStringList& lista)
{
    const int campo = campoResultado();
    if (!multi()) {
        // Single mode reads the current row, so the query must still be open; Open's guard closes
        // it only after this.
        lista.append(db::displayText(m_query->field(campo)));
        return;
    }
    if (!m_query->isActive())
        return;
    // Asking for two rows at most is enough to tell one row from several without reading the whole
    // listing.
    if (m_query->fetchUpTo(2) == 1) {
        // A single row listed is the choice, marked or not.
        lista.append(
            db::displayText(m_query->rowValue(1, campo), m_query->field(campo).dataType()));
        return;
    }
    grid::QueryModel& model = *m_grid->model();
    // Marks are looked for in all rows, so those the grid has not read yet are fetched first.
    model.fetchAll();
    // The mark is the first field of the statement; the rows below count from 1, as rowValue
    // expects.
    const int sel = 0;
    for (int row = 1; row <= m_query->recordCount(); ++row) {
        if (m_query->rowValue(row, sel).toDouble() == 1)
            lista.append(
                db::displayText(m_query->rowValue(row, campo), m_query->field(campo).dataType()));
    }
}

// QDialog brings accept, reject and the close box through here. On acceptance the parameters stay,
// because Open collects the result after the dialog has closed.
void TF_PesquisaGlobal5Report::done(int result)
{
    // Closing without confirming ends the call: the parameters are reset.
    if (result != QDialog::Accepted)
        LimparParametros();
    TF_PesquisaBase::done(result);
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event)
{
    TF_PesquisaBase::showEvent(event);
    m_word->setFocus();
    m_word->selectAll();
    // Each showing starts with active rows only, whatever was ticked before. The word is kept, so
    // it already filters this first listing.
    m_ativos->setChecked(true);
    m_inativos->setChecked(false);
    // With false, a first listing of one row stays on screen instead of confirming itself before
    // the user has searched.
    ui::runGuarded(this, [this] { pesquisa(false); });
}

void TF_PesquisaGlobal5Report::pesquisa(bool confirmaUnica)
{
    const bool situacao = !m_campoAtivo.isEmpty();
    if (situacao && !m_ativos->isChecked() && !m_inativos->isChecked()) {
        ui::services().messageDlg(
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
            ui::DialogType::Information, ui::StandardButton::Ok);
        // Nothing has been changed yet, so the previous listing stays in the grid.
        return;
    }
    // The grid reads no rows of its own until the count has decided.
    grid::QueryModel::FetchPause pause(m_grid->model());
    {
        // The inner block ends the busy cursor before a single row is confirmed, while the pause
        // lasts to the end of the method.
        forms::BusyCursor busy;
        const QString filtro = search::linhaFiltro(m_combo1->currentText(), caseMode(),
                                                   m_combo2->currentText(), m_word->text());
        // The filter goes into the statement as first built, not into the text of the last search,
        // so searching "A" and then "B" looks for "B" alone.
        QStringList lines = search::aplicaFiltro(m_base, filtro);
        if (situacao)
            lines.append(search::linhaSituacao(m_campoAtivo, m_ativos->isChecked(),
                                               m_inativos->isChecked()));
        // Running the statement again gives the grid new columns at the default width:
        // the widths set when the dialog opened (or by the user since) are kept.
        QHeaderView* titulos = m_grid->table()->horizontalHeader();
        std::vector<int> larguras;
        if (m_ajustaConteudo) {
            for (int c = 0; c < titulos->count(); ++c)
                larguras.push_back(titulos->sectionSize(c));
        }
        m_query->setSql(lines);
        m_query->open();
        // The widths are put back by position, which is right only while the number of columns is
        // unchanged. The check column also needs its fixed mode again.
        if (m_ajustaConteudo && int(larguras.size()) == titulos->count()) {
            const int marca = m_grid->model()->columnOfField(m_grid->model()->checkField());
            for (int c = 0; c < titulos->count(); ++c) {
                if (c == marca)
                    titulos->setSectionResizeMode(c, QHeaderView::Fixed);
                titulos->resizeSection(c, larguras[size_t(c)]);
            }
        }
    }
    if (confirmaUnica)
        confirmaSeUnica();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    pesquisa(true);
}

void TF_PesquisaGlobal5Report::Localizar1Click()
{
    B_LocalizaClick();
    // Comes after the search, so an exception from it leaves the focus in the word box.
    m_grid->setFocus();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick()
{
    // On an empty listing a double click neither marks nor confirms.
    if (!m_query->isActive() || m_query->isEmpty())
        return;
    if (multi()) {
        grid::QueryModel& model = *m_grid->model();
        const int coluna = model.columnOfField(model.checkField());
        const int row = m_grid->currentRow();
        // The mark is set, not toggled, so a row already marked stays in the result, together with
        // any others marked before. It has to be set before B_OKClick, as coleta gathers marked
        // rows when there are several.
        if (coluna >= 0 && row >= 0)
            model.setData(model.index(row, coluna), Qt::Checked, Qt::CheckStateRole);
    }
    B_OKClick();
}

void TF_PesquisaGlobal5Report::marca(Marca modo)
{
    grid::QueryModel& model = *m_grid->model();
    const int coluna = model.columnOfField(model.checkField());
    // Without a check column or rows there is nothing to mark.
    if (coluna < 0 || !m_query->isActive() || m_query->isEmpty())
        return;
    // Rows not yet read into the grid would otherwise keep their old mark.
    model.fetchAll();
    const int campo = model.fieldIndex(coluna);
    for (int row = 0; row < model.rowCount(); ++row) {
        bool marcado = modo == Marca::Todos;
        // The model counts rows from 0 and the query from 1, so model row 0 is read with
        // rowValue(1). Only a 0 becomes marked: 1, 0, 1 turns into 0, 1, 0. For the other two
        // modes the old value does not matter.
        if (modo == Marca::Inverte)
            marcado = m_query->rowValue(row + 1, campo).toDouble() == 0;
        model.setData(model.index(row, coluna), marcado ? Qt::Checked : Qt::Unchecked,
                      Qt::CheckStateRole);
    }
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    marca(Marca::Todos);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    marca(Marca::Nenhum);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    marca(Marca::Inverte);
}

} // namespace orbex
