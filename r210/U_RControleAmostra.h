#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QVariant>

#include "r210/R210Filtros.h"
#include "reportwindow/C_Print_Form5.h"
#include "reportwindow/preview/U_Preview.h"
#include "search/SearchDialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace orbex::controls {
class TDateEdit;
class TNumEdit;
} // namespace orbex::controls
namespace orbex::db {
class Query;
}
namespace orbex::engine {
class QueryPipeline;
class Report;
} // namespace orbex::engine

namespace orbex {

// The window of report R210, "Controle de Amostras Produção": the user picks a production
// line and a range of production days, perhaps one production order, one sales order and
// one product, and whether all drawn samples or only those without a collection record are
// listed; "&Visualiza" previews the report, "&Imprime" prints it, "E&xportar" exports it.
//
// Typed codes are validated when their field is left; F3 or the picture button beside a
// field opens the shared search dialog. The statements are built by r210/R210Filtros.h,
// the printed layout by r210/R210Layout.h. The window owns its queries and the report.
class TF_RControleAmostra : public reportwindow::TF_Print_Form5
{
    Q_OBJECT
public:
    explicit TF_RControleAmostra(QWidget* parent = nullptr);
    ~TF_RControleAmostra() override;

    // The search dialog call of the look-ups: F_PesquisaGlobal5->Open unless a test puts
    // another function here. Arguments as TF_PesquisaGlobal5::Open.
    using Pesquisa =
        std::function<QVariant(const QString& sql, int resultField, int defaultField,
                               int defaultOperator, pgStyle style, const QString& orderField)>;
    void setPesquisa(Pesquisa pesquisa) { m_pesquisa = std::move(pesquisa); }

    // The filters as the controls hold them now.
    r210::FiltrosR210 filtros() const;

    db::Query* Q_Linha() const { return m_qLinha; }
    db::Query* Q_Relatorio() const;
    engine::Report* ppRelatorio() const;

    // Event handlers, public so the headless run fills the window as a user would.
    void edtOrdemProducaoExit();
    void edtOrdemVendaExit();
    void edtProdutoExit();
    void btnOrdemProducaoClick();
    void btnOrdemVendaClick();
    void btnProdutoClick();
    void B_VisualizaClick(QObject* sender) override;
    // "E&xportar": the report query run with the current filters, as for the preview, then
    // the export dialog over it and the report.
    void B_ExportarClick();
    void ppRelatorioBeforePrint();
    // The report command with the PDF-file device: the query run with the current filters,
    // the report written to `fileName`, the query closed again.
    void geraPdf(const QString& fileName);
    // The same query's rows written to the workbook `fileName` as the export dialog's
    // "Excel" writes them, without asking anything; the query is read once, keeping no rows.
    // Returns an empty text on success, else why the workbook was not written (no file is
    // left then).
    QString geraPlanilha(const QString& fileName);

    // Selects the line whose ID_LINHA_PRODUCAO is `linha`; false when the list has none.
    bool selecionaLinha(double linha);

    // The show step: the lines listed anew, the current company's first chosen, both dates
    // set to the server's date. Runs each time the program shows the window.
    void FormShow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // Makes the report query, its pipeline and the report the first time one is needed.
    void preparaRelatorio() const;
    void abreRelatorio();
    void naoEncontrado(const QString& mensagem);
    // The exit of an order field: 0 is every order; another number must name an order of
    // the chosen line, else the field goes back to 0 with the message.
    void validaOrdem(controls::TNumEdit* campo, QLabel* descricaoCampo,
                     r210::BuscaR210 (*busca)(const r210::FiltrosR210&), const QString& mensagem);
    // Leaving a date box: a refused text is reported and ends a running command.
    void edtDataExit(controls::TDateEdit* data);
    QVariant pesquisa(const QString& sql, const QString& orderField);
    // A look-up: the focus to `campo` (the field left is validated first), then, with a line
    // chosen, the search dialog on the statement `sql` builds at that moment (it reads the
    // filters just validated), ordered by `ordem`; a chosen value is put in the field by
    // `poeValor` and validated by the field's exit handler `aoSair`.
    void pesquisaCampo(QWidget* campo, const std::function<QString()>& sql, const QString& ordem,
                       const std::function<void(const QVariant&)>& poeValor,
                       const std::function<void()>& aoSair);
    // The three look-ups: the field, its picture button and the look-up command both run.
    struct LookUp
    {
        QWidget* campo;
        QToolButton* botao;
        void (TF_RControleAmostra::*clique)();
    };
    std::array<LookUp, 3> lookUps() const;
    bool temLinha() const;

    Pesquisa m_pesquisa;

    db::Query* m_qLinha = nullptr;
    mutable db::Query* m_qRelatorio = nullptr;
    mutable engine::Report* m_ppRelatorio = nullptr;
    mutable std::unique_ptr<engine::QueryPipeline> m_ppDBPipeline1;

    QComboBox* cmbLinha = nullptr;
    controls::TDateEdit* edtDataInicial = nullptr;
    controls::TDateEdit* edtDataFinal = nullptr;
    controls::TNumEdit* edtOrdemProducao = nullptr;
    controls::TNumEdit* edtOrdemVenda = nullptr;
    QLineEdit* edtProduto = nullptr;
    QToolButton* btnOrdemProducao = nullptr;
    QToolButton* btnOrdemVenda = nullptr;
    QToolButton* btnProduto = nullptr;
    QLabel* txtOrdemProducao = nullptr;
    QLabel* txtOrdemVenda = nullptr;
    QLabel* txtProduto = nullptr;
    QRadioButton* rdbSorteadas = nullptr;
    QRadioButton* rdbSorteadasSemColeta = nullptr;
    bool m_preenchendoLinhas = false;
};

// The preview window of the running preview command; empty otherwise.
using reportwindow::F_Preview;

} // namespace orbex
