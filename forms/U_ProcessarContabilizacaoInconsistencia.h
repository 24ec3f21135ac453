#pragma once

#include <memory>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "forms/C_Form5.h"
#include "forms/InconsistenciaStatement.h"

class QToolButton;

namespace orbex::db {
class Query;
}
namespace orbex::grid {
class DataGrid;
}
namespace orbex::engine {
class Report;
class QueryPipeline;
} // namespace orbex::engine

namespace orbex {

// The statement of Q_Inconsistencia, line by line.
inline const QStringList kSqlInconsistencia = [] {
    QStringList lines;
    for (const char* line : kSqlInconsistenciaLinhas)
        lines << QString::fromUtf8(line);
    return lines;
}();

// The accounting inconsistencies the server recorded for the session, in a grid that the
// user may print as the report "Relação Inconsistências Contabilização". Opened only by the
// error window, for an accounting failure; it opens its query on creation, and its creator
// shows it modally and releases it.
class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5
{
    Q_OBJECT
public:
    // Opens Q_Inconsistencia and runs FormCreate; a failing query or server call throws.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QToolButton* B_Imprime() const { return m_imprime; }
    grid::DataGrid* cxGrid1() const { return m_grid; }
    db::Query* Q_Inconsistencia() const { return m_query; }
    engine::Report* Relatorio() const { return m_relatorio; }
    engine::QueryPipeline* Q_Relatorio() const { return m_pipeline.get(); }

    // Company name and period printed in the report's header.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

protected:
    // The base's creation handler, then the company of the session and the period, each
    // date from its own read of the server clock.
    void FormCreate();
    // Sends the report to the printer, through the print dialog.
    virtual void B_ImprimeClick(QObject* Sender);
    // The report's header takes the company and the period.
    void RelatorioBeforePrint();

private:
    void montaGrade();
    void montaRelatorio();

    QToolButton* m_imprime = nullptr;
    db::Query* m_query = nullptr;
    grid::DataGrid* m_grid = nullptr;
    engine::Report* m_relatorio = nullptr;
    std::unique_ptr<engine::QueryPipeline> m_pipeline;
};

// The window while the error window shows it; empty otherwise.
extern QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

} // namespace orbex
