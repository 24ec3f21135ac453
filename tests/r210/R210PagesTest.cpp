// The printed R210 layout on generated data, read back from its PDF with pdftotext -bbox:
// the page footer of long reports and the lot numbers of the plant's lot formats.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>

#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

#include "controls/NumEdit.h"
#include "engine/Layout.h"
#include "engine/Pipeline.h"
#include "engine/Report.h"
#include "r210/R210Layout.h"
#include "r210/U_RControleAmostra.h"
#include "tests/engine/SampleReport.h"
#include "tests/r210/R210Fixture.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TempDir.h"

using namespace orbex;
using engine::MemoryPipeline;
using test::PdfWord;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;
constexpr double kLeftMm = 6.35;

std::shared_ptr<engine::Document> layOut(engine::ReportDefinition& def, MemoryPipeline& data)
{
    def.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    def.printedAt = QDateTime(QDate(2026, 12, 15), QTime(15, 36, 0));
    engine::Layouter layouter(def, &data);
    layouter.run();
    return layouter.document();
}

// The words of the page footer (below the top of its 4.2 mm band).
std::vector<PdfWord> footerWords(const std::vector<PdfWord>& words)
{
    std::vector<PdfWord> out;
    for (const PdfWord& w : words)
        if (w.box.top() > (297 - 6.35 - 4.2) * kPtPerMm)
            out.push_back(w);
    return out;
}

// The words left to right.
QString joined(std::vector<PdfWord> words)
{
    std::sort(words.begin(), words.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
    QStringList texts;
    for (const PdfWord& w : words)
        texts << w.text;
    return texts.join(u' ');
}

TEST(R210Pages, TheFooterNeverOverprintsOnLongReports)
{
    engine::ReportDefinition def;
    r210::montaRelatorio(def);
    MemoryPipeline data;
    engine::sample::fillRows(data, 12000, 1); // twelve lots of one sample a page
    const auto doc = layOut(def, data);
    ASSERT_GE(doc->pageCount(), 1000);
    const std::vector<int> pages{1, 10, 100, 1000};
    test::TempDir dir;
    const QString pdf = dir.path(QStringLiteral("longo.pdf"));
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(engine::Report::renderPdf(*doc, pages));
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i]);
        const std::vector<PdfWord> footer = footerWords(test::pdfWords(pdf, int(i) + 1));
        EXPECT_EQ(joined(footer).toStdString(),
                  QStringLiteral("DRAVELLE Software Usuário: ORBEX Emissão 15/12/2026 15:36:00 "
                                 "Página %1 de %2")
                      .arg(pages[i])
                      .arg(doc->pageCount())
                      .toStdString());
        for (size_t a = 0; a < footer.size(); ++a)
            for (size_t b = a + 1; b < footer.size(); ++b)
                EXPECT_FALSE(footer[a].box.intersects(footer[b].box))
                    << footer[a].text.toStdString() << " / " << footer[b].text.toStdString();
        // Where they fit, the texts keep their places; else the printing time moves left only as
        // far as the page number needs (half an em apart), never onto the user's box (ending
        // at 127.6 mm).
        auto left = [&](const QString& text) {
            for (const PdfWord& w : footer)
                if (w.text == text)
                    return w.box.left();
            return -1.0;
        };
        double timeRight = -1;
        for (const PdfWord& w : footer)
            if (w.text == u"15:36:00")
                timeRight = w.box.right();
        const double emissao = left(QStringLiteral("Emissão"));
        const double gap = left(QStringLiteral("Página")) - timeRight;
        if (std::abs(emissao - (kLeftMm + 144.5) * kPtPerMm) > 0.6) {
            EXPECT_NEAR(gap, 0.5 * 7, 1.0);
        }
        EXPECT_GT(gap, 2.0);
        EXPECT_GT(emissao, (kLeftMm + 127.6) * kPtPerMm);
    }
}

// A report of a few pages keeps the layout's places in its footer.
TEST(R210Pages, AShortReportKeepsTheFooterWhereTheLayoutPutsIt)
{
    engine::ReportDefinition def;
    r210::montaRelatorio(def);
    MemoryPipeline data;
    engine::sample::fillRows(data, 100, 1);
    const auto doc = layOut(def, data);
    ASSERT_LT(doc->pageCount(), 10);
    test::TempDir dir;
    const QString pdf = dir.path(QStringLiteral("curto.pdf"));
    engine::Report::writePdf(*doc, pdf);
    for (int page = 1; page <= doc->pageCount(); ++page) {
        int found = 0;
        for (const PdfWord& w : footerWords(test::pdfWords(pdf, page))) {
            if (w.text == u"Emissão") {
                EXPECT_NEAR(w.box.left(), (kLeftMm + 144.5) * kPtPerMm, 0.6);
                ++found;
            }
        }
        EXPECT_EQ(found, 1);
    }
}

TEST(R210Pages, ALotNumberReadsAsOneNumber)
{
    engine::ReportDefinition def;
    r210::montaRelatorio(def);
    MemoryPipeline data;
    engine::sample::fillRows(data, 5, 1);
    // The plant's lot formats (DDMMAA-PPPPP-SSS, JJJAA-PPPPPP-SSSS, AAAAMMDD/PPPPP/SSS,
    // LAAJJJ-SSS) and a number of the column's full 40 characters.
    const QStringList numbers{"151226-10108-001", "34926-101080-0001", "20261215/10108/001",
                              "L26349-001", "34926-101080-0001-EXPORTACAO/2026-000123"};
    MemoryPipeline lots;
    lots.setFields(engine::sample::fields());
    const int numero = int(engine::sample::fields().indexOf(QStringLiteral("NUMERO_LOTE")));
    const int columns = int(engine::sample::fields().size());
    int r = 0;
    for (data.first(); !data.eof(); data.next(), ++r) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row << data.value(c);
        row[numero] = numbers[r];
        lots.addRow(row);
    }
    const auto doc = layOut(def, lots);
    test::TempDir dir;
    const QString pdf = dir.path(QStringLiteral("lotes.pdf"));
    engine::Report::writePdf(*doc, pdf);
    if (qEnvironmentVariableIsSet("KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("KEEP_PDF"));

    const std::vector<PdfWord> words = test::pdfWords(pdf, 1);
    const double boxLeft = (kLeftMm + 13.5) * kPtPerMm;
    const double boxRight = (kLeftMm + 13.5 + 24.1) * kPtPerMm;
    // The captions "Lote:" of the lot headers (not the one of "Peso Total Lote:"), top down.
    std::vector<PdfWord> captions;
    for (const PdfWord& w : words)
        if (w.text == u"Lote:" && w.box.right() < boxLeft)
            captions.push_back(w);
    std::sort(captions.begin(), captions.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.box.top() < b.box.top(); });
    QStringList found;
    for (const PdfWord& caption : captions) {
        // The words inside the number's box, from its line down to the lot header's rule.
        std::vector<PdfWord> inBox;
        for (const PdfWord& w : words)
            if (w.box.left() >= boxLeft - 0.5 && w.box.right() <= boxRight + 0.5
                && w.box.top() >= caption.box.top() - 2
                && w.box.top() < caption.box.top() + 8.5 * kPtPerMm)
                inBox.push_back(w);
        std::sort(inBox.begin(), inBox.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.box.top() < b.box.top(); });
        QString number;
        for (const PdfWord& w : inBox) {
            // Only ever broken after a separator.
            if (!number.isEmpty()) {
                EXPECT_TRUE(number.endsWith(u'-') || number.endsWith(u'/')) << number.toStdString();
            }
            number += w.text;
        }
        found << number;
    }
    EXPECT_EQ(found.join(u'|').toStdString(), numbers.join(u'|').toStdString());
    // The demo's formats each stand on one line, on the line of "Lote:".
    for (int k = 0; k < 4; ++k) {
        const auto it = std::find_if(words.begin(), words.end(),
                                     [&](const PdfWord& w) { return w.text == numbers[k]; });
        EXPECT_NE(it, words.end()) << numbers[k].toStdString();
    }
    // The outline names every lot whole.
    std::vector<test::OutlineEntry> expected;
    for (const QString& n : numbers)
        expected.push_back({n, 1});
    EXPECT_EQ(test::outlineOf(pdf), expected);
}

// The filters a page shows when the query returned no sample are worded as the query words
// them when it returns samples: the same filters on the fixture plant, with samples, print
// exactly those texts in the page header (and the user in the footer).
TEST(R210Pages, WithoutSamplesTheFiltersReadAsTheQueryWordsThem)
{
    test::R210Fixture fixture;
    test::TempDir dir;
    TF_RControleAmostra w;
    w.FormShow();
    ASSERT_TRUE(w.selecionaLinha(1));
    w.findChild<QDateEdit*>(QStringLiteral("edtDataInicial"))->setDate(QDate(2024, 3, 1));
    w.findChild<QDateEdit*>(QStringLiteral("edtDataFinal"))->setDate(QDate(2024, 3, 3));
    w.findChild<controls::TNumEdit*>(QStringLiteral("edtOrdemProducao"))->setValue(10);
    w.edtOrdemProducaoExit();
    w.findChild<controls::TNumEdit*>(QStringLiteral("edtOrdemVenda"))->setValue(100);
    w.edtOrdemVendaExit();
    w.findChild<QLineEdit*>(QStringLiteral("edtProduto"))->setText(QStringLiteral(" 10101 "));
    w.edtProdutoExit();
    w.findChild<QRadioButton*>(QStringLiteral("rdbSorteadasSemColeta"))->setChecked(true);
    w.geraPdf(dir.path(QStringLiteral("r210.pdf")));

    const engine::Document& doc = *w.ppRelatorio()->document();
    const engine::Page& page = *doc.page(1);
    QStringList printed;
    for (const engine::TextRun& run : page.texts)
        printed << page.text.mid(run.offset, run.length);
    ASSERT_TRUE(printed.contains(QStringLiteral("0000101010000000003"))) << "a run with samples";
    const QHash<QString, QVariant>& sem = w.ppRelatorio()->definition().valuesWithoutRows;
    const QStringList campos{"P_LINHA_PRODUCAO", "P_DATA", "P_TABELA_PCP", "P_OV",
                             "P_PRODUTO",        "USUARIO"};
    for (const QString& campo : campos) {
        SCOPED_TRACE(campo.toStdString());
        ASSERT_TRUE(sem.contains(campo));
        EXPECT_TRUE(printed.contains(sem.value(campo).toString()))
            << sem.value(campo).toString().toStdString() << " not in "
            << printed.join(u'|').toStdString();
    }
    EXPECT_EQ(sem.value(QStringLiteral("P_PRODUTO")).toString(), QStringLiteral("10101 - Picanha"));
}

} // namespace
