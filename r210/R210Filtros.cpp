/*
 * Turns the report's filter values into SQL text and bound parameters, keeping no state of its
 * own. Small formatters write dates, lines and order numbers as SQL text; the busca functions use
 * them to describe a check of one typed code, and the pesquisa functions to complete the search
 * statements. Typed codes under validation travel apart from that text, in valor. bindRelatorio
 * writes no SQL and hands all filters to the report query as parameters.
 */
#include "r210/R210Filtros.h"

#include <cmath>

#include "db/DateTime.h"
#include "db/Query.h"
#include "r210/R210FiltrosStatements.h"

namespace orbex::r210 {

namespace {

// The statement pieces hold accented column titles such as "Código", which a Latin-1 conversion
// would garble.
QString texto(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QStringList linhasQLinha()
{
    QStringList lines;
    for (const char* line : kLinha)
        lines << texto(line);
    return lines;
}

QString dataSql(const QDate& date)
{
    // The module's short date format, "dd/mm/yyyy"; the server reads it under the date
    // settings of the session. An empty date gives an empty quoted text, as the date editor
    // passes its empty value on unchecked.
    return QLatin1Char('\'') + date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('\'');
}

QString linhaSql(const QVariant& linha)
{
    if (!linha.isValid() || linha.isNull())
        return QString();
    bool ok = false;
    const double number = linha.toDouble(&ok);
    // A whole number loses any decimal or padded form: 7.0 and "007" both give "7". The 1e15 bound
    // keeps the cast within qint64. Fractions and non-numeric texts fall through to the variant's
    // own text.
    if (ok && std::floor(number) == number && std::abs(number) < 1e15)
        return QString::number(qint64(number));
    return linha.toString();
}

QString numeroSql(double numero)
{
    // Cuts toward zero and does not round: 12.9 gives "12".
    return QString::number(qint64(std::trunc(numero)));
}

QString produtoAparado(const QString& texto)
{
    return texto.trimmed();
}

bool todosProdutos(const QString& texto)
{
    // Trimming comes first, so " 0 " means all products, while "00" counts as a code.
    const QString codigo = produtoAparado(texto);
    return codigo.isEmpty() || codigo == u"0";
}

// The number must exist within the chosen line and dates; a production order planned outside them
// is not found.
BuscaR210 buscaOrdemProducao(const FiltrosR210& f)
{
    BuscaR210 b;
    b.tabela = QStringLiteral("ORBEX_PCP.TABELA_PCP");
    b.campo = QStringLiteral("DESCRICAO");
    b.chave = QStringLiteral("ID_TABELA_PCP");
    b.valor = f.ordemProducao;
    b.condicao = QStringLiteral("data_programacao  between ") + dataSql(f.dataInicial)
                 + QStringLiteral("  and ") + dataSql(f.dataFinal)
                 + QStringLiteral("  and id_linha_producao = ") + linhaSql(f.linha);
    return b;
}

BuscaR210 buscaOrdemVenda(const FiltrosR210& f)
{
    BuscaR210 b;
    // The aliases OV, T and IT are used by the condition below and by campo and chave, so they
    // must change together.
    b.tabela = QStringLiteral("ORBEX_VEN.ORDEM_VENDA OV , ORBEX_PCP.TABELA_PCP T , "
                              "ORBEX_PCP.ITEM_TABELA_PCP IT ");
    b.campo = QStringLiteral("OV.DESCRICAO");
    b.chave = QStringLiteral("OV.ID_ORDEM_VENDA");
    b.valor = f.ordemVenda;
    // The number goes in twice to complete decode(op, 0, t.id_tabela_pcp, op). With 0 the column
    // is compared with itself, so any production order matches; with 123 only t.id_tabela_pcp =
    // 123 does.
    const QString op = numeroSql(f.ordemProducao);
    b.condicao = texto(kCondicaoOV) + op + QStringLiteral(", 0 , t.id_tabela_pcp,") + op
                 + QStringLiteral(" )  ") + QStringLiteral("    and t.id_linha_producao= ")
                 + linhaSql(f.linha) + QStringLiteral("    and t.data_programacao  between ")
                 + dataSql(f.dataInicial) + QStringLiteral("  and ") + dataSql(f.dataFinal);
    return b;
}

BuscaR210 buscaProduto(const QString& codigo)
{
    BuscaR210 b;
    b.tabela = QStringLiteral("ORBEX_VEN.PRODUTO");
    b.campo = QStringLiteral("DESCRICAO");
    b.chave = QStringLiteral("CODIGO_PRODUTO");
    b.valor = produtoAparado(codigo);
    b.condicao = QStringLiteral("utiliza_pre_pesagem = 1 ");
    return b;
}

QString pesquisaOrdemProducao(const FiltrosR210& f)
{
    // kPesquisaOP ends right after "between", so the first date must follow it directly and the
    // ordering piece must come last.
    return texto(kPesquisaOP) + dataSql(f.dataInicial) + QStringLiteral("  and ")
           + dataSql(f.dataFinal) + QStringLiteral("  and t.id_linha_producao = ")
           + linhaSql(f.linha) + texto(kPesquisaOPOrdem);
}

QString pesquisaOrdemVenda(const FiltrosR210& f)
{
    // Same decode and same limits as buscaOrdemVenda, so the search dialog lists the orders that
    // validation accepts. Change both together.
    const QString op = numeroSql(f.ordemProducao);
    return texto(kPesquisaOV) + op + QStringLiteral(", 0 , t.id_tabela_pcp,") + op
           + QStringLiteral(" )  ") + QStringLiteral("    and t.id_linha_producao= ")
           + linhaSql(f.linha) + QStringLiteral("    and t.data_programacao  between ")
           + dataSql(f.dataInicial) + QStringLiteral("  and ") + dataSql(f.dataFinal)
           + texto(kPesquisaOVOrdem);
}

QString pesquisaProduto()
{
    return texto(kPesquisaProduto);
}

QString ordemPesquisaProduto()
{
    // Must equal the column title that kPesquisaProduto gives to p.descricao.
    return QStringLiteral("Descrição");
}

QString todas()
{
    return QStringLiteral("<Todas>");
}

QString todos()
{
    return QStringLiteral("<Todos>");
}

QString msgOrdemProducao()
{
    return QStringLiteral("Ordem Produção não cadastrada no Sistema!");
}

QString msgOrdemVenda()
{
    return QStringLiteral("Ordem Venda não localizada no Sistema!");
}

QString msgProduto()
{
    return QStringLiteral("Produto não cadastrado no Sistema!");
}

QString msgSemLinha()
{
    return QStringLiteral("Nenhuma linha de produção disponível.");
}

void bindRelatorio(db::Query& query, const FiltrosR210& f)
{
    query.paramByName(QStringLiteral("ID_ORDEM_VENDA")).setAsFloat(f.ordemVenda);
    query.paramByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(f.ordemProducao);
    query.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(datetime::fromDate(f.dataInicial));
    query.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(datetime::fromDate(f.dataFinal));
    // Trimmed as in validation, so the report filters by the code that was checked. A blank field
    // binds "0", the same as a typed zero.
    const QString produto = produtoAparado(f.produto);
    query.paramByName(QStringLiteral("CODIGO_PRODUTO"))
        .setAsString(produto.isEmpty() ? QStringLiteral("0") : produto);
    query.paramByName(QStringLiteral("ID_LINHA_PRODUCAO"))
        .setAsFloat(f.linha.isNull() || !f.linha.isValid() ? 0.0 : f.linha.toDouble());
    query.paramByName(QStringLiteral("FILTRA_SEM_APONTAMENTO"))
        .setAsString(f.semColeta ? QStringLiteral("S") : QStringLiteral("N"));
}

} // namespace orbex::r210
