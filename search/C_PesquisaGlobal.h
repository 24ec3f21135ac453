#pragma once

#include <QVariant>
#include <QVector>

#include "forms/ToolBarPanel.h"
#include "search/PesquisaBase.h"

class QLabel;
class QPushButton;

namespace orbex {

// Re-sorts a grid's query by a clicked column, ascending and descending in turn, by
// rewriting the statement's text at its first "where" and first "order by". Parameter
// values survive. A rewritten statement that fails shows "Erro no filtro!", puts the old
// statement back, runs it again and ends the command silently. Does nothing for a grid
// without a query.
void OrdenarGrid(grid::DataGrid* grid, int column);

// The simplest search dialog: the caller writes its own statement into Query (with the
// parameter WordSearch where the typed word belongs) and sets ResultField and WordSearch;
// the dialog supplies the parameter as an upper-case LIKE pattern, lists the rows, sorts
// them by column title and returns the confirmed row's values.
class TF_PesquisaGlobal : public TF_DialogoConfirmavel
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    int ResultField = 1;
    bool WordSearch = false;

    db::Query* Query() const { return m_query; }
    grid::DataGrid* DBGrid1() const { return m_grid; }
    QLineEdit* Word_Search() const { return m_word; }
    QRadioButton* RadioButton1() const { return m_conteudo; }
    QRadioButton* RadioButton2() const { return m_iniciado; }
    QRadioButton* RadioButton3() const { return m_finalizado; }
    QFrame* Panel1() const { return m_panel; }
    QPushButton* B_Pesquisa() const { return m_pesquisa; }
    QToolButton* B_OK() const { return m_ok; }
    QToolButton* B_Cancela() const { return m_cancela; }
    QMenu* PopupMenu1() const { return m_menu1; }
    QMenu* PopupMenu2() const { return m_menu2; }

    // Column ResultField of the confirmed row (null when none is current); null when
    // cancelled.
    QVariant Open();
    // Column `index` (1-based) of the row confirmed last; null outside the stored values
    // or before any confirmed call.
    QVariant GetResults(int index) const;

    // Sets WordSearch from the word and the match mode and runs the query again.
    void B_PesquisaClick();
    // Enter in the search panel: the search, then the focus to the grid.
    void Pesquisar2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString padrao() const;

    forms::ToolBarPanel m_bar;
    db::Query* m_query = nullptr;
    grid::DataGrid* m_grid = nullptr;
    QFrame* m_panel = nullptr;
    QLabel* m_label = nullptr;
    QRadioButton* m_conteudo = nullptr;
    QRadioButton* m_iniciado = nullptr;
    QRadioButton* m_finalizado = nullptr;
    QLineEdit* m_word = nullptr;
    QPushButton* m_pesquisa = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancela = nullptr;
    QMenu* m_menu1 = nullptr;
    QMenu* m_menu2 = nullptr;
    QAction* m_pesquisar1 = nullptr;
    QAction* m_pesquisar2 = nullptr;
    forms::KeyPreview* m_keys = nullptr;
    QVector<QVariant> m_results;
};

} // namespace orbex
