/*
 * Runs the typed workbook export with a scripted answer in place of a user and returns the error
 * text it left.
 */
#include "reportwindow/PlanilhaSemJanela.h"

#include "reportwindow/C_Print_Form5.h"
#include "ui/ScriptedUiServices.h"

namespace orbex::reportwindow {

QString exportarPlanilhaSemJanela(db::Query& query, const QString& caminho)
{
    ui::ScriptedUiServices respostas;
    respostas.answerMessage(ui::StandardButton::No); // "Deseja visualizar a planilha?"
    const ui::ScopedServices scope(respostas);
    TF_Print_Form5 F_Print_Form5(nullptr);
    F_Print_Form5.exportar_excel2(query, caminho);
    return F_Print_Form5.ultimoErroExportacao();
}

} // namespace orbex::reportwindow
