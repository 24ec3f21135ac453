#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orbex::db {
class Query;
}

namespace orbex::r210 {

// The filters of the sample-control report as the window's controls hold them. Plain
// values, so the statements built from them are tested without a window.
struct FiltrosR210
{
    QVariant linha; // ID_LINHA_PRODUCAO of the chosen line; null when none
    QDate dataInicial;
    QDate dataFinal;
    double ordemProducao = 0; // ID_TABELA_PCP; 0 = all
    double ordemVenda = 0;    // ID_ORDEM_VENDA; 0 = all
    QString produto;          // CODIGO_PRODUTO as typed; "0" or blank = all
    bool semColeta = false;   // only the samples whose collection is not recorded
};

// A single-value look-up for BuscaCampo: the pieces the calling code writes and the typed
// key value, which travels as a bound parameter.
struct BuscaR210
{
    QString tabela;
    QString campo;
    QString chave;
    QString condicao;
    QVariant valor;
};

// The statement of Q_Linha, one entry per line: the active lines of the permitted
// companies, the current company's first.
QStringList linhasQLinha();

// A date as the statements carry it: quoted, in the module's short format ('01/03/2024').
QString dataSql(const QDate& date);
// The line number in plain digits ("7"); empty when there is no line.
QString linhaSql(const QVariant& linha);
// An order number as a whole number in plain digits ("0" when none is chosen).
QString numeroSql(double numero);

// The product code as it is validated and bound: trimmed of blanks.
QString produtoAparado(const QString& texto);
// True when the product field means every product ("0", empty or blanks only).
bool todosProdutos(const QString& texto);

// Validations of the three typed codes.
BuscaR210 buscaOrdemProducao(const FiltrosR210& f);
BuscaR210 buscaOrdemVenda(const FiltrosR210& f);
BuscaR210 buscaProduto(const QString& codigo);

// Statements of the three look-ups in the search dialog.
QString pesquisaOrdemProducao(const FiltrosR210& f);
QString pesquisaOrdemVenda(const FiltrosR210& f);
QString pesquisaProduto();
// The order field of the product look-up; the other two have none.
QString ordemPesquisaProduto();

// Labels of the all-values.
QString todas(); // "<Todas>"
QString todos(); // "<Todos>"

// The messages of a code that is not found.
QString msgOrdemProducao();
QString msgOrdemVenda();
QString msgProduto();
// Said when the user may see no production line at all.
QString msgSemLinha();

// Binds the filters to the report's query in its order and types: ID_ORDEM_VENDA,
// ID_TABELA_PCP (numbers), DATA_INICIAL, DATA_FINAL (dates), CODIGO_PRODUTO (text, "0" for
// all), ID_LINHA_PRODUCAO (number, 0 without a line), FILTRA_SEM_APONTAMENTO ("S" or "N").
void bindRelatorio(db::Query& query, const FiltrosR210& f);

} // namespace orbex::r210
