#pragma once

#include <QStringList>

namespace orbex::report {
class ReportDefinition;
}

namespace orbex::reports {

// The printed form of the sample-control report (ppRelatorio) on A4 portrait: the page
// header with the logo, the title, the chosen filters, the sample-mode check boxes and the
// "R210" box; one lot group (ppGroup3) kept together, with its header and totals; one
// detail line per sample; the report totals; the page footer. Items the window changes
// between runs are named: ppImage1, ppchkSorteados, ppChkSorteadosSemColeta.
void montaRelatorio(report::ReportDefinition& r);

// The weight and count display formats of the report.
QString formatoPeso();
QString formatoQuantidade();

} // namespace orbex::reports
