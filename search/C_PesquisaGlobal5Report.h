#pragma once

#include <memory>

#include "search/PesquisaBase.h"

class QCheckBox;

namespace orbex {

// What a caller of the multi-select search dialog fills before each Open; reset after
// every call (and when the dialog is created).
struct TParametrosPesquisa
{
    QString Sql;
    QVariant ResultField = 1;  // single mode: 1-based; multi mode: counted after SEL
    QVariant DefaultField = 2; // in the chooser, which leaves out SEL and the status column
    QVariant DefaultOperator = 3;
    QString nomeCampoAtivo;       // status column (1 active, 0 inactive), upper case
    pgStyle Style = pgWordSearch; // not consulted: the search is always offered
    bool utilizaMultiplasSelecao = false;
};

// The search dialog for callers that may let the user choose several rows: an optional
// check-box column (the statement's first column, SEL) with commands to mark, clear and
// invert every row, an optional active/inactive status filter, and the chosen key values
// returned as a list of texts. Marks live in the query's local edits, never in the
// database. Search, operators and case modes are the search dialog's.
class TF_PesquisaGlobal5Report : public TF_PesquisaBase
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    // The values of the result column of the chosen rows, as texts (null as ""); null
    // (an empty pointer) when the user cancels. Errors while preparing or collecting are not
    // reported: the list as collected so far, or null, is returned.
    std::unique_ptr<QStringList> Open();

    void LimparParametros();

    QToolButton* B_Localiza() const { return m_localiza; }
    QFrame* pnlAtivo() const { return m_pnlAtivo; }
    QCheckBox* chkAtivos() const { return m_ativos; }
    QCheckBox* chkInativos() const { return m_inativos; }
    QFrame* pnlMultiplasSelecao() const { return m_pnlMulti; }
    QToolButton* b_SelecionarTodos() const { return m_todos; }
    QToolButton* b_DesmarcarTodos() const { return m_nenhum; }
    QToolButton* b_InverterSelecao() const { return m_inverte; }

    void B_LocalizaClick();
    void Localizar1Click();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The search; `confirmaUnica` false for the one that runs when the dialog opens.
    void pesquisa(bool confirmaUnica);
    enum class Marca { Todos, Nenhum, Inverte };
    void marca(Marca modo);
    bool multi() const { return parametrosPesquisa.utilizaMultiplasSelecao; }
    int campoResultado() const;
    void coleta(QStringList& lista);

    QToolButton* m_localiza = nullptr;
    QFrame* m_pnlAtivo = nullptr;
    QCheckBox* m_ativos = nullptr;
    QCheckBox* m_inativos = nullptr;
    QFrame* m_pnlMulti = nullptr;
    QToolButton* m_todos = nullptr;
    QToolButton* m_nenhum = nullptr;
    QToolButton* m_inverte = nullptr;
    QStringList m_base;   // the caller's statement wrapped, without filter
    QString m_campoAtivo; // the status column of this call
    bool m_abrindo = false;
    bool m_ajustaConteudo = false; // column widths fitted to the content when opened
};

} // namespace orbex
