/*
 * Lists the rows of a caller's statement and returns one column of the row that is confirmed. Open
 * runs the statement, prepares the column list and records in m_tag whether the word search is
 * offered; showEvent then reads m_tag to place the focus. A search first applies the filter
 * through the base class and then lets it confirm a single row.
 */
#include "search/C_PesquisaGlobal5.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/grid/DataGrid.h"
#include "db/Query.h"
#include "forms/FormKeys.h"
#include "ui/ErrorHandling.h"
#include "ui/ScopeGuard.h"

namespace orbex {

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : TF_PesquisaBase(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(540, 438);

    m_localiza = adicionaLocaliza([this] { B_LocalizaClick(); });
    m_combo2->addItems(search::operadores());
    // Hidden in the grid only: the field stays in the query, so ResultField still counts it.
    m_grid->model()->hideField(QStringLiteral("ROWID"));

    dispoePainelEmLinha();
    empilhaPartes(this, {m_bar.panel, m_panel, m_grid}, m_grid);

    ligaGrade(m_grid, [this](int, const QString& field) { DBGrid1TitleClick(field); });

    // Enter in the word box searches (once); Enter elsewhere confirms.
    ligaPesquisa([this](QWidget* focus) { return focus == m_word; }, [this] { Localizar1Click(); },
                 [this] { B_LocalizaClick(); });
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField)
{
    const ui::ScopeGuard fecha([this] { m_query->close(); });

    m_query->close();
    m_query->setSql(search::montaSql(SQL, OrderField));
    m_query->open();

    if (Style == pgWordSearch) {
        m_localiza->setVisible(true);
        m_panel->setVisible(true);
        m_pesquisar1->setEnabled(true);
        m_combo1->clear();
        m_combo1->addItems(nomesDasColunas());
        // The default is selected while ROWID is still in the list, so DefaultField counts that
        // column too.
        selecionaPosicao(m_combo1, DefaultField);
        // ROWID is never offered; the chosen column stays chosen.
        for (int i = m_combo1->count() - 1; i >= 0; --i) {
            // Going from the last item to the first, a removal does not shift the items still to
            // be looked at. With ROWID, CODIGO and NOME listed and CODIGO chosen, removing item 0
            // moves the current index from 1 to 0, still on CODIGO.
            if (m_combo1->itemText(i).compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0) {
                const bool escolhida = m_combo1->currentIndex() == i;
                m_combo1->removeItem(i);
                // Qt would move the choice to a neighbouring item; -1 leaves no column chosen
                // instead.
                if (escolhida)
                    m_combo1->setCurrentIndex(-1);
            }
        }
        selecionaPosicao(m_combo2, DefaultOperator);
        // Must be set before the window is shown, because showEvent depends on it.
        m_tag = 1;
    } else {
        m_localiza->setVisible(false);
        m_panel->setVisible(false);
        m_pesquisar1->setEnabled(false);
        m_tag = 0;
    }

    if (!executa())
        return QVariant();
    return valorDaColuna(ResultField);
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    // The grid reads no rows of its own until the count has decided.
    grid::QueryModel::FetchPause pause(m_grid->model());
    // The pause lasts to the end of the method, so it covers both the new run and the count.
    aplicaPesquisa();
    confirmaSeUnica();
}

void TF_PesquisaGlobal5::Localizar1Click()
{
    B_LocalizaClick();
    m_grid->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(const QString& fieldName)
{
    ordenaPorTitulo(fieldName);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event)
{
    TF_PesquisaBase::showEvent(event);
    if (m_tag == 1) {
        m_word->setFocus();
        // The word of the previous call is marked whole, so typing replaces it.
        m_word->selectAll();
    } else {
        m_grid->setFocus();
    }
}

} // namespace orbex
