/*
 * Builds one fixed report layout and the generated rows that go with it, so that tests can run the
 * engine on known input. The layout asks for its data by field name, while the rows are plain
 * lists of values matched by position, so the field list, the rows and the layout have to change
 * together. Rows of a lot are produced next to each other, which the lot group of the layout
 * relies on. The same arguments give the same rows, and other tests count on texts, positions and
 * lot counts set here.
 */
#include "tests/engine/SampleReport.h"

#include <QDateTime>

#include "r210/R210Layout.h"

namespace orbex::engine::sample {

namespace {

QFont arial(double size, bool bold = false, bool italic = false)
{
    return reportFont(QStringLiteral("Arial"), size, bold, italic);
}

// Both are set during static initialisation, so buildLayout must not be called from a static
// initialiser of another source file, where they may still be unset.
const QString kWeight = r210::formatoPeso();
const QString kCount = r210::formatoQuantidade();

} // namespace

// The order is a contract with fillRows, which appends 21 values in this order and later fills in
// places 3 (PESO_PRODUZIDO) and 4 (QUANTIDADE_TOTAL_LOTE) by number. A name inserted in the middle
// shifts the meaning of the values after it.
QStringList fields()
{
    return {QStringLiteral("ID_LOTE_SEPARACAO"),
            QStringLiteral("NUMERO_LOTE"),
            QStringLiteral("DESCRICAO_PRODUTO"),
            QStringLiteral("PESO_PRODUZIDO"),
            QStringLiteral("QUANTIDADE_TOTAL_LOTE"),
            QStringLiteral("SEQUENCIA_ETIQUETA"),
            QStringLiteral("ETIQUETA"),
            QStringLiteral("DATA_PRE_ETIQUETA"),
            QStringLiteral("USUARIO_PRE_ETIQUETA"),
            QStringLiteral("PESO_LIQUIDO"),
            QStringLiteral("DATA_COLETA_AMOSTRA"),
            QStringLiteral("USUARIO_COLETA_AMOSTRA"),
            QStringLiteral("NUMERO_CAIXA"),
            QStringLiteral("PESO"),
            QStringLiteral("DIFERENCA_PESO"),
            QStringLiteral("P_LINHA_PRODUCAO"),
            QStringLiteral("P_DATA"),
            QStringLiteral("P_TABELA_PCP"),
            QStringLiteral("P_OV"),
            QStringLiteral("P_PRODUTO"),
            QStringLiteral("USUARIO")};
}

// Resets the page setup but empties no band, so it expects a definition that holds no items yet.
// Positions are in millimetres, from the left and top edge of the band they are given to.
void buildLayout(ReportDefinition& r)
{
    r.page = PageSetup();
    // 210 mm of paper less 6.35 mm on either side. It is read after the page is reset, because the
    // full-width lines and right-aligned items depend on it.
    const double width = r.page.printableWidthMm(); // 197.3

    Band& ph = r.pageHeader;
    ph.setHeightMm(46.3);
    Item* logo = ph.addImage(QRectF(0.3, 0.3, 42.1, 18.3));
    logo->name = r210::kItemLogotipo;
    ph.addLabel(QRectF(0, 13.0, width, 6), QStringLiteral("Controle de Amostras Produção"),
                arial(14, true), Qt::AlignRight);
    ph.addLine(QRectF(0, 19.3, width, 0));
    // The two arrays are paired by index and the loop runs to a fixed 5, so they must keep the
    // same length. Captions have accents and need fromUtf8. The last pair (i = 4) starts at 20.9 +
    // 14.8 = 35.7 mm and ends at 38.9, clear of the line at 41.8.
    const char* captions[] = {"Linha Produção:", "Data Produção",
                              "Ordem Produção:", "Ordem Venda:", "Produto:"};
    const char* values[] = {"P_LINHA_PRODUCAO", "P_DATA", "P_TABELA_PCP", "P_OV", "P_PRODUTO"};
    for (int i = 0; i < 5; ++i) {
        const double top = 20.9 + 3.7 * i;
        ph.addLabel(QRectF(0.5, top, 19.3, 3.2), QString::fromUtf8(captions[i]),
                    arial(7, false, true), Qt::AlignRight);
        ph.addField(QRectF(21.4, top, 81.5, 3.2), QString::fromLatin1(values[i]),
                    arial(7, false, true));
    }
    ph.addCheckBox(QRectF(145.0, 20.1, 3.7, 4.2), true)->name = r210::kItemSorteados;
    ph.addLabel(QRectF(149.8, 20.9, 40, 3.2), QStringLiteral("Sorteados"), arial(7, false, true));
    ph.addCheckBox(QRectF(145.0, 23.8, 3.7, 4.2), false)->name = r210::kItemSorteadosSemColeta;
    ph.addLabel(QRectF(149.8, 24.6, 47, 3.2), QStringLiteral("Sorteados sem Apontamento Coleta"),
                arial(7, false, true));
    ph.addShape(QRectF(183.4, 36.8, 14.3, 5.0), QColor(215, 215, 215));
    ph.addLabel(QRectF(186.5, 37.3, 10, 4.2), QStringLiteral("R210"), arial(10, true));
    ph.addLine(QRectF(0, 41.8, width, 0));

    // The detail columns are R210's own, so what the engine is measured and checked on is
    // what the plants print.
    r.detail.setHeightMm(3.4);
    // Caption and field take the same left, width and alignment, so a heading stays over its
    // column. Captions end at 45.8 mm, just above the line at 46.0; columns not marked as weights
    // get an empty format.
    for (const r210::ColunaR210& c : r210::kColunasR210) {
        const Qt::Alignment align = c.direita ? Qt::AlignRight : Qt::AlignLeft;
        ph.addLabel(QRectF(c.left, 42.6, c.width, 3.2), QString::fromUtf8(c.titulo), arial(7, true),
                    align);
        r.detail.addField(QRectF(c.left, 0.2, c.width, 3.0), QString::fromLatin1(c.campo), arial(7),
                          align, c.peso ? kWeight : QString());
    }
    ph.addLine(QRectF(0, 46.0, width, 0));

    // Lots break on the ID but are listed in the outline by their printed number, such as
    // L001000-24.
    Group& lot = r.addGroup(QStringLiteral("ID_LOTE_SEPARACAO"));
    lot.name = QStringLiteral("ppGroup3");
    lot.outlineField = QStringLiteral("NUMERO_LOTE");
    Band& gh = lot.header();
    gh.setHeightMm(9.3);
    gh.addLabel(QRectF(4.2, 2.9, 9, 4), QStringLiteral("Lote:"), arial(9, true));
    gh.addField(QRectF(13.5, 2.9, 24.1, 4), QStringLiteral("NUMERO_LOTE"), arial(9, true));
    gh.addLabel(QRectF(38.6, 2.9, 14, 4), QStringLiteral("Produto:"), arial(9, true));
    gh.addField(QRectF(52.9, 2.9, 61.4, 4), QStringLiteral("DESCRICAO_PRODUTO"), arial(9, true));
    // ViewerTest searches for this caption, expecting one hit per lot, and checks its left edge at
    // 117.5 mm plus the page margin.
    gh.addLabel(QRectF(117.5, 2.9, 25, 4), QStringLiteral("Peso Total Lote:"), arial(9, true));
    // The lot's weight and count stand above its rows, so they are read from the data, where
    // fillRows repeats them on the lot's rows, instead of being summed by the engine.
    gh.addField(QRectF(142.9, 2.9, 19.1, 4), QStringLiteral("PESO_PRODUZIDO"), arial(9, true),
                Qt::AlignLeft, kWeight);
    gh.addLabel(QRectF(164.6, 2.9, 18, 4), QStringLiteral("Qtde Total:"), arial(9, true));
    gh.addField(QRectF(182.6, 2.9, 12.7, 4), QStringLiteral("QUANTIDADE_TOTAL_LOTE"),
                arial(9, true));
    gh.addLine(QRectF(0, 8.5, width, 0));

    // One set of totals for two bands, so the summary figures line up under the lot figures. The
    // group passed as reset restarts them at each lot; nullptr lets them run over the whole
    // report.
    auto totals = [&](Band& band, double top, const Group* reset) {
        band.addTotal(QRectF(23.6, top, 12.7, 3.2), TotalKind::Count, QStringLiteral("ETIQUETA"),
                      arial(7, true), Qt::AlignRight, kCount, reset);
        band.addTotal(QRectF(78.3, top, 18.3, 3.2), TotalKind::Sum, QStringLiteral("PESO_LIQUIDO"),
                      arial(7, true), Qt::AlignRight, kWeight, reset);
        band.addTotal(QRectF(158.0, top, 24.9, 3.2), TotalKind::Sum, QStringLiteral("PESO"),
                      arial(7, true), Qt::AlignRight, kWeight, reset);
        band.addTotal(QRectF(185.2, top, 11.9, 3.2), TotalKind::Sum,
                      QStringLiteral("DIFERENCA_PESO"), arial(7, true), Qt::AlignRight, kWeight,
                      reset);
    };
    Band& gf = lot.footer();
    gf.setHeightMm(6.6);
    gf.addLine(QRectF(0, 0.3, width, 0));
    totals(gf, 1.2, &lot);

    Band& s = r.summary;
    s.setHeightMm(7.1);
    s.addLine(QRectF(0, 1.3, width, 0));
    s.addLabel(QRectF(4.2, 1.8, 12, 3.2), QStringLiteral("TOTAL"), arial(7, true));
    totals(s, 1.8, nullptr);
    s.addLine(QRectF(0, 5.3, width, 0));

    Band& pf = r.pageFooter;
    pf.setHeightMm(4.2);
    pf.addLine(QRectF(0, 0, width, 0));
    // ViewerTest counts one hit for this name per page, so it must not appear in another band.
    pf.addLabel(QRectF(0, 0.6, 40, 3.2), QStringLiteral("DRAVELLE Software"), arial(7));
    pf.addLabel(QRectF(76.2, 0.6, 11, 3.2), QStringLiteral("Usuário:"), arial(7));
    pf.addField(QRectF(87.6, 0.6, 40, 3.2), QStringLiteral("USUARIO"), arial(7));
    pf.addLabel(QRectF(144.5, 0.6, 11, 3.2), QStringLiteral("Emissão"), arial(7));
    pf.addSystemValue(QRectF(156.4, 0.6, 25, 3.2), SystemValueKind::PrintDateTime, arial(7));
    pf.addSystemValue(QRectF(width - 30, 0.6, 30, 3.2), SystemValueKind::PageNumberOfCount,
                      arial(7), Qt::AlignRight);
}

// Replaces the pipeline's fields and rows. rowsPerLot must not be 0, since it divides; with rows
// at 0 the pipeline ends up empty.
void fillRows(MemoryPipeline& pipeline, int rows, int rowsPerLot)
{
    pipeline.setFields(fields());
    pipeline.clear();
    // UTC keeps the times independent of the time zone of the machine.
    const QDateTime base(QDate(2024, 3, 1), QTime(6, 0, 0), Qt::UTC);
    double lotWeight = 0;
    int lotStart = 0;
    std::vector<QVariantList> pending;
    // The lot's weight and count are known only after its last row, so rows wait in pending and
    // are completed here before they reach the pipeline.
    auto flushLot = [&] {
        for (QVariantList& row : pending) {
            row[3] = lotWeight;
            row[4] = qint64(pending.size());
            pipeline.addRow(row);
        }
        pending.clear();
        lotWeight = 0;
    };
    for (int i = 0; i < rows; ++i) {
        const int lot = i / rowsPerLot;
        // Closes the previous lot before the current row is built. With 30 to a lot, i = 30 gives
        // lot 1 after lot 0, the waiting 30 rows go out, and lotStart = 30 makes the new lot's
        // sequence start at 1 again.
        if (i - lotStart >= rowsPerLot || (i > 0 && lot != (i - 1) / rowsPerLot)) {
            flushLot();
            lotStart = i;
        }
        // The cycles of 97 and 89 drift apart, so differences take both signs: row 0 has 20.0 -
        // 19.5 = 0.5, row 97 has 20.0 - 20.628 = -0.628.
        const double net = 20.0 + (i % 97) * 0.137;
        const bool hasBox = i % 7 != 3;
        const double box = 19.5 + (i % 89) * 0.141;
        QVariantList row;
        // Values follow fields(); the two empty ones after the product are filled by flushLot.
        // Rows 0, 5, 10 and so on have neither collection date nor collector, rows 3, 10, 17 and
        // so on have no box, so row 10 lacks both.
        row << qint64(1000 + lot)
            << QStringLiteral("L%1-24").arg(1000 + lot, 6, 10, QLatin1Char('0'))
            << QStringLiteral("%1 CORTE BOVINO %2").arg(4000 + lot % 13).arg(lot % 13) << QVariant()
            << QVariant() << qint64(i - lotStart + 1)
            << QStringLiteral("%1%2")
                   .arg(4000 + lot % 13, 9, 10, QLatin1Char('0'))
                   .arg(i + 1, 10, 10, QLatin1Char('0'))
            << base.addSecs(i * 37) << QStringLiteral("OPERADOR%1").arg(i % 5) << net
            << (i % 5 == 0 ? QVariant() : QVariant(base.addSecs(i * 37 + 3600)))
            << (i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("COLETOR%1").arg(i % 3)))
            << (hasBox ? QVariant(QStringLiteral("CX%1").arg(i, 8, 10, QLatin1Char('0')))
                       : QVariant())
            << (hasBox ? QVariant(box) : QVariant()) << (hasBox && box > 0 ? net - box : 0.0)
            << QStringLiteral("3 - DESOSSA") << QStringLiteral("01/03/2024 à 03/03/2024")
            << QStringLiteral("<Todas>") << QStringLiteral("<Todas>") << QStringLiteral("<Todos>")
            << QStringLiteral("ORBEX");
        lotWeight += net;
        pending.push_back(row);
    }
    // The last lot has no following row to close it. With 10 rows, 4 to a lot, this writes the
    // final 2 with a count of 2.
    flushLot();
}

} // namespace orbex::engine::sample
