#pragma once

#include <QStringList>

namespace orbex::engine {
struct Item;
class ReportDefinition;
} // namespace orbex::engine

namespace orbex::r210 {

struct FiltrosR210;

// The descriptions the window shows beside the chosen filters: the line as its list shows
// it, and the descriptions of the production order, the sales order and the product (the
// all-value labels when none is chosen).
struct DescricoesR210
{
    QString linha;
    QString ordemProducao;
    QString ordemVenda;
    QString produto;
};

// The items of the layout the window changes between runs, by the names the layout gives
// them: the company's logo and the two sample-mode check boxes.
inline const QString kItemLogotipo = QStringLiteral("ppImage1");
inline const QString kItemSorteados = QStringLiteral("ppchkSorteados");
inline const QString kItemSorteadosSemColeta = QStringLiteral("ppChkSorteadosSemColeta");

// The item named `name` of the layout `r`. A name the layout lacks means the window and the
// layout disagree: a ReportError naming the item, not a silent null.
engine::Item& itemDoRelatorio(const engine::ReportDefinition& r, const QString& name);

// A detail column of the report: its heading in the page header, the query field it prints,
// its place and width (mm), right-aligned or not, printed as a weight or as it comes.
struct ColunaR210
{
    const char* titulo;
    const char* campo;
    double left;
    double width;
    bool direita;
    bool peso;
};
// The ten detail columns, left to right.
extern const ColunaR210 kColunasR210[10];

// The printed form of the sample-control report (ppRelatorio) on A4 portrait: the page
// header with the logo, the title, the chosen filters, the sample-mode check boxes and the
// "R210" box; one lot group (ppGroup3) kept together, with its header and totals; one
// detail line per sample (kColunasR210); the report totals; the page footer.
void montaRelatorio(engine::ReportDefinition& r);

// What the page prints when the query returned no sample: the header's filters as the query
// words them ("7 - Linha Sete", "01/03/2024 à 03/03/2024", "<Todas>", "90 - Tabela 90", …),
// the session's user in the footer, and the no-data line above the totals.
void preencheSemAmostras(engine::ReportDefinition& r, const FiltrosR210& filtros,
                         const DescricoesR210& descricoes);
// "Nenhuma amostra encontrada para os filtros escolhidos."
QString semAmostras();

// The weight and count display formats of the report.
QString formatoPeso();
QString formatoQuantidade();

} // namespace orbex::r210
