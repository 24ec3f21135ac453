#include "r210/R210Layout.h"

#include <QColor>

#include "db/Database.h"
#include "db/Query.h"
#include "engine/Model.h"
#include "engine/ReportError.h"
#include "r210/R210Filtros.h"

namespace orbex::r210 {

using namespace orbex::engine;

namespace {

QFont arial(double size, bool bold = false, bool italic = false)
{
    return reportFont(QStringLiteral("Arial"), size, bold, italic);
}

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The four totals under their columns: count of labels, sums of the sample weight, the box
// weight and the difference; restarted per lot, or never (reset null).
void totais(Band& band, double top, const Group* reset)
{
    const QFont font = arial(7, true);
    band.addTotal(QRectF(23.6, top, 12.7, 3.2), TotalKind::Count, QStringLiteral("ETIQUETA"), font,
                  Qt::AlignRight, formatoQuantidade(), reset);
    band.addTotal(QRectF(78.3, top, 18.3, 3.2), TotalKind::Sum, QStringLiteral("PESO_LIQUIDO"),
                  font, Qt::AlignRight, formatoPeso(), reset);
    band.addTotal(QRectF(158.0, top, 24.9, 3.2), TotalKind::Sum, QStringLiteral("PESO"), font,
                  Qt::AlignRight, formatoPeso(), reset);
    band.addTotal(QRectF(185.2, top, 11.9, 3.2), TotalKind::Sum, QStringLiteral("DIFERENCA_PESO"),
                  font, Qt::AlignRight, formatoPeso(), reset);
}

} // namespace

const ColunaR210 kColunasR210[10] = {
    {"Sequência", "SEQUENCIA_ETIQUETA", 2.1, 10.3, true, false},
    {"Pré-Etiqueta", "ETIQUETA", 13.2, 27.3, false, false},
    {"Data Pré-Etiqueta", "DATA_PRE_ETIQUETA", 41.8, 23.8, false, false},
    {"Usuário", "USUARIO_PRE_ETIQUETA", 65.9, 14.0, false, false},
    {"Peso", "PESO_LIQUIDO", 81.2, 15.3, true, true},
    {"Data Apontamento Coleta", "DATA_COLETA_AMOSTRA", 98.7, 28.0, false, false},
    {"Usuário Coleta", "USUARIO_COLETA_AMOSTRA", 130.7, 18.5, false, false},
    {"Testeira", "NUMERO_CAIXA", 150.3, 18.5, false, false},
    {"Peso", "PESO", 167.2, 15.6, true, true},
    {"Dif.", "DIFERENCA_PESO", 183.9, 13.2, true, true},
};

Item& itemDoRelatorio(const ReportDefinition& r, const QString& name)
{
    if (Item* item = r.findItem(name))
        return *item;
    throw ReportError(QStringLiteral("O relatório não tem o item \"%1\".").arg(name));
}

QString formatoPeso()
{
    return QStringLiteral("#,0.000;-#,0.000");
}

QString formatoQuantidade()
{
    return QStringLiteral("#,0;-#,0");
}

void preencheSemAmostras(ReportDefinition& r, const FiltrosR210& filtros,
                         const DescricoesR210& descricoes)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    auto comCodigo = [](const QString& codigo, const QString& descricao) {
        return QStringLiteral("%1 - %2").arg(codigo, descricao);
    };
    QHash<QString, QVariant>& v = r.valuesWithoutRows;
    v.clear();
    const QString linha = linhaSql(filtros.linha);
    v.insert(QStringLiteral("P_LINHA_PRODUCAO"),
             linha.isEmpty() ? descricoes.linha : comCodigo(linha, descricoes.linha));
    v.insert(QStringLiteral("P_DATA"),
             QStringLiteral("%1 à %2").arg(filtros.dataInicial.toString(formato),
                                           filtros.dataFinal.toString(formato)));
    v.insert(QStringLiteral("P_TABELA_PCP"),
             filtros.ordemProducao == 0
                 ? todas()
                 : comCodigo(numeroSql(filtros.ordemProducao), descricoes.ordemProducao));
    v.insert(QStringLiteral("P_OV"),
             filtros.ordemVenda == 0
                 ? todas()
                 : comCodigo(numeroSql(filtros.ordemVenda), descricoes.ordemVenda));
    v.insert(QStringLiteral("P_PRODUTO"),
             todosProdutos(filtros.produto)
                 ? todos()
                 : comCodigo(produtoAparado(filtros.produto), descricoes.produto));
    // The user the query names: the session's, as the host handed it over, or else the
    // server's own word for it.
    QString usuario;
    if (const db::Database* conexao = db::Database::findByAlias(QStringLiteral("Data_Base")))
        usuario = conexao->paramValue(QStringLiteral("USER NAME")).trimmed();
    if (usuario.isEmpty()) {
        try {
            db::Query consulta;
            consulta.setDatabaseName(QStringLiteral("Data_Base"));
            consulta.setSql({QStringLiteral("select /*PRG#8425*/ trim(user) usuario from dual")});
            consulta.open();
            usuario = consulta.fieldByName(QStringLiteral("USUARIO")).asString();
        } catch (...) {
            // Without it the footer's user stays empty, as the page's other fields would.
        }
    }
    v.insert(QStringLiteral("USUARIO"), usuario);
}

QString semAmostras()
{
    return QStringLiteral("Nenhuma amostra encontrada para os filtros escolhidos.");
}

void montaRelatorio(ReportDefinition& r)
{
    r.page = PageSetup(); // A4 portrait, 6.35 mm on every side
    r.page.documentName = QStringLiteral("Report");
    const double largura = r.page.printableWidthMm(); // 197.3

    // Page header.
    Band& ph = r.pageHeader;
    ph.setHeightMm(46.3);
    Item* logo = ph.addImage(QRectF(0.3, 0.3, 42.1, 18.3), ImageMode::Stretch);
    logo->name = kItemLogotipo;
    ph.addLabel(QRectF(0, 13.0, largura, 6), u8("Controle de Amostras Produção"), arial(14, true),
                Qt::AlignRight)
        ->name = QStringLiteral("ppLabel1");
    ph.addLine(QRectF(0, 19.3, largura, 0), 0.75)->name = QStringLiteral("ppLine1");
    const char* legendas[] = {"Linha Produção:", "Data Produção",
                              "Ordem Produção:", "Ordem Venda:", "Produto:"};
    const char* valores[] = {"P_LINHA_PRODUCAO", "P_DATA", "P_TABELA_PCP", "P_OV", "P_PRODUTO"};
    for (int i = 0; i < 5; ++i) {
        const double top = 20.9 + 3.7 * i;
        ph.addLabel(QRectF(0.5, top, 19.3, 3.2), u8(legendas[i]), arial(7, false, true),
                    Qt::AlignRight);
        ph.addField(QRectF(21.4, top, 81.5, 3.2), QString::fromLatin1(valores[i]),
                    arial(7, false, true));
    }
    ph.addCheckBox(QRectF(145.0, 20.1, 3.7, 4.2), true)->name = kItemSorteados;
    ph.addLabel(QRectF(149.8, 20.9, 40, 3.2), QStringLiteral("Sorteados"), arial(7, false, true))
        ->name = QStringLiteral("ppLabel12");
    ph.addCheckBox(QRectF(145.0, 23.8, 3.7, 4.2), false)->name = kItemSorteadosSemColeta;
    ph.addLabel(QRectF(149.8, 24.6, 47, 3.2), QStringLiteral("Sorteados sem Apontamento Coleta"),
                arial(7, false, true))
        ->name = QStringLiteral("ppLabel18");
    ph.addShape(QRectF(183.4, 36.8, 14.3, 5.0), QColor(215, 215, 215))->name = QStringLiteral(
        "ppShape43");
    ph.addLabel(QRectF(186.5, 37.3, 10, 4.2), QStringLiteral("R210"), arial(10, true))->name =
        QStringLiteral("ppLabel57");
    ph.addLine(QRectF(0, 41.8, largura, 0), 0.75)->name = QStringLiteral("ppLine4");

    // Detail: one line per sample, with the column headings in the page header.
    r.detail.setHeightMm(3.4);
    for (const ColunaR210& c : kColunasR210) {
        const Qt::Alignment align = c.direita ? Qt::AlignRight : Qt::AlignLeft;
        ph.addLabel(QRectF(c.left, 42.6, c.width, 3.2), u8(c.titulo), arial(7, true), align);
        r.detail.addField(QRectF(c.left, 0.2, c.width, 3.0), QString::fromLatin1(c.campo), arial(7),
                          align, c.peso ? formatoPeso() : QString());
    }
    ph.addLine(QRectF(0, 46.0, largura, 0), 0.75)->name = QStringLiteral("ppLine2");

    // The lot group, kept together, one outline node per lot.
    Group& lote = r.addGroup(QStringLiteral("ID_LOTE_SEPARACAO"));
    lote.name = QStringLiteral("ppGroup3");
    lote.keepTogether = true;
    lote.outline = true;
    lote.outlineField = QStringLiteral("NUMERO_LOTE");
    Band& gh = lote.header();
    gh.setHeightMm(9.3);
    const QFont negrito9 = arial(9, true);
    gh.addLabel(QRectF(4.2, 2.9, 9, 4), QStringLiteral("Lote:"), negrito9);
    // A lot number reads as one number: too long for its box it is printed smaller, down to
    // 6 pt, and only if still too long it goes on over the next line, broken after a '-' or
    // '/' or at a blank, never cut (two lots of one day would then print the same number).
    Item* numeroLote = gh.addField(QRectF(13.5, 2.9, 24.1, 4), QStringLiteral("NUMERO_LOTE"),
                                   negrito9);
    numeroLote->wordWrap = true;
    numeroLote->minPointSize = 6;
    gh.addLabel(QRectF(38.6, 2.9, 14, 4), QStringLiteral("Produto:"), negrito9);
    gh.addField(QRectF(52.9, 2.9, 61.4, 4), QStringLiteral("DESCRICAO_PRODUTO"), negrito9);
    gh.addLabel(QRectF(117.5, 2.9, 25, 4), QStringLiteral("Peso Total Lote:"), negrito9);
    gh.addField(QRectF(142.9, 2.9, 19.1, 4), QStringLiteral("PESO_PRODUZIDO"), negrito9,
                Qt::AlignLeft, formatoPeso());
    gh.addLabel(QRectF(164.6, 2.9, 18, 4), QStringLiteral("Qtde Total:"), negrito9);
    gh.addField(QRectF(182.6, 2.9, 12.7, 4), QStringLiteral("QUANTIDADE_TOTAL_LOTE"), negrito9);
    gh.addLine(QRectF(0, 8.5, largura, 0), 0.75);

    Band& gf = lote.footer();
    gf.setHeightMm(6.6);
    gf.addLine(QRectF(0, 0, largura, 0), 0.75);
    totais(gf, 1.2, &lote);

    // Report totals.
    Band& s = r.summary;
    s.setHeightMm(7.1);
    s.addLine(QRectF(0, 1.3, largura, 0), 0.75);
    s.addLabel(QRectF(4.2, 1.8, 12, 3.2), QStringLiteral("TOTAL"), arial(7, true));
    totais(s, 1.8, nullptr);
    s.addLine(QRectF(0, 5.3, largura, 0), 0.75);

    // With no sample for the filters, the page says so above the totals.
    r.noData.setHeightMm(6.0);
    r.noData.addLabel(QRectF(4.2, 2.0, 150, 3.6), semAmostras(), arial(9, true))->name =
        QStringLiteral("lblSemAmostras");

    // Page footer.
    Band& pf = r.pageFooter;
    pf.setHeightMm(4.2);
    pf.addLine(QRectF(0, 0, largura, 0), 0.75);
    pf.addLabel(QRectF(0, 0.6, 40, 3.2), QStringLiteral("DRAVELLE Software"), arial(7));
    pf.addLabel(QRectF(76.2, 0.6, 11, 3.2), u8("Usuário:"), arial(7));
    pf.addField(QRectF(87.6, 0.6, 40, 3.2), QStringLiteral("USUARIO"), arial(7));
    // The printing time moves left, with its caption, as far as "Página N de M" needs (up to
    // 99.999 de 99.999), never onto the user's box that ends at 127.6.
    pf.addLabel(QRectF(144.5, 0.6, 11, 3.2), u8("Emissão"), arial(7))->roomMm = 15;
    pf.addSystemValue(QRectF(156.4, 0.6, 25, 3.2), SystemValueKind::PrintDateTime, arial(7))
        ->roomMm = 15;
    pf.addSystemValue(QRectF(largura - 30, 0.6, 30, 3.2), SystemValueKind::PageNumberOfCount,
                      arial(7), Qt::AlignRight);
}

} // namespace orbex::r210
