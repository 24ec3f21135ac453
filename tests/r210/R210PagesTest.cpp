// The printed R210 layout on generated data, read back from its PDF with pdftotext -bbox:
// the page footer of long reports and the lot numbers of the plant's lot formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include <sqlite3.h>

#include <QFile>

#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

#include "controls/NumEdit.h"
#include "engine/Format.h"
#include "engine/Layout.h"
#include "engine/Pipeline.h"
#include "engine/Report.h"
#include "r210/R210Layout.h"
#include "r210/U_RControleAmostra.h"
#include "tests/engine/SampleReport.h"
#include "tests/r210/R210Fixture.h"
#include "tests/server/Fixture.h"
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

// The texts of a laid-out page line by line, top down; a line's texts left to right.
QStringList linhasDaPagina(const engine::Page& page)
{
    std::map<int, std::vector<const engine::TextRun*>> porLinha; // by baseline, in 0.1 mm
    for (const engine::TextRun& run : page.texts)
        porLinha[qRound(run.y * 10)].push_back(&run);
    QStringList linhas;
    for (auto& [y, runs] : porLinha) {
        std::sort(runs.begin(), runs.end(),
                  [](const engine::TextRun* a, const engine::TextRun* b) { return a->x < b->x; });
        QStringList textos;
        for (const engine::TextRun* run : runs)
            textos << page.text.mid(run->offset, run->length);
        linhas << textos.join(u' ');
    }
    return linhas;
}

// Two lots in a row of one product with the same day sequence, made on different days, are
// two groups: each prints its own header and its own totals.
TEST(R210Pages, LotsOfOneSequenceOnDifferentDaysPrintAGroupEach)
{
    test::R210Fixture fixture;
    // Lots 3000 and 3001: sequence 7 of product 1 (10101), of 10/03 and 11/03/2024, on PCP 13
    // of line 1; nothing else of line 1 falls on those days.
    struct Amostra
    {
        int lote;
        const char* criada;
        double peso;
    };
    const Amostra amostras[] = {
        {3000, "10/03/2024 08:00", 11.25},
        {3000, "10/03/2024 09:00", 12.5},
        {3001, "11/03/2024 08:00", 13.0},
    };
    const int lotes[] = {3000, 3001};
    char row[200];
    std::snprintf(row, sizeof row,
                  "INSERT INTO orbex_pcp__lote_separacao VALUES (3000, 7, %.10f, 1), "
                  "(3001, 7, %.10f, 1);",
                  test::day("10/03/2024"), test::day("11/03/2024"));
    std::string script = row;
    int sequencia = 0;
    for (const Amostra& a : amostras) {
        ++sequencia;
        std::snprintf(row, sizeof row,
                      "INSERT INTO orbex_pcp__pre_etiqueta VALUES "
                      "(%d, %d, 13, 1, %d, %.10f, 'OP1', %g, 'S', NULL, NULL);",
                      30000 + sequencia, a.lote, sequencia, test::day(a.criada), a.peso);
        script += row;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fixture.file().toUtf8().constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
    const std::string erro = sqlite3_errmsg(db);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << erro;

    test::TempDir dir;
    TF_RControleAmostra w;
    w.FormShow();
    ASSERT_TRUE(w.selecionaLinha(1));
    w.findChild<QDateEdit*>(QStringLiteral("edtDataInicial"))->setDate(QDate(2024, 3, 10));
    w.findChild<QDateEdit*>(QStringLiteral("edtDataFinal"))->setDate(QDate(2024, 3, 11));
    w.geraPdf(dir.path(QStringLiteral("r210.pdf")));

    const engine::Document& doc = *w.ppRelatorio()->document();
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList linhas = linhasDaPagina(*doc.page(1));
    // Each group: its header line and the last line before the next header or the report's
    // totals, which is the group's totals line.
    QStringList cabecalhos;
    QStringList totais;
    for (int i = 0; i < linhas.size(); ++i) {
        const bool cabecalho = linhas[i].startsWith(QStringLiteral("Lote: "));
        if ((cabecalho || linhas[i].startsWith(QStringLiteral("TOTAL "))) && !cabecalhos.isEmpty()
            && totais.size() < cabecalhos.size())
            totais << linhas[i - 1];
        if (cabecalho)
            cabecalhos << linhas[i];
    }
    const QString todas = linhas.join(u'\n');
    ASSERT_EQ(cabecalhos.size(), 2) << todas.toStdString();
    ASSERT_EQ(totais.size(), 2) << todas.toStdString();
    EXPECT_NE(cabecalhos[0].section(u' ', 1, 1), cabecalhos[1].section(u' ', 1, 1))
        << "each header names its own lot";
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(lotes[k]);
        int quantidade = 0;
        double peso = 0;
        for (const Amostra& a : amostras) {
            if (a.lote == lotes[k]) {
                ++quantidade;
                peso += a.peso;
            }
        }
        const QString esperado =
            engine::DisplayFormat::value(quantidade, r210::formatoQuantidade(), doc.locale) + u' '
            + engine::DisplayFormat::value(peso, r210::formatoPeso(), doc.locale) + u' ';
        EXPECT_TRUE(totais[k].startsWith(esperado))
            << totais[k].toStdString() << " / " << esperado.toStdString();
        EXPECT_TRUE(cabecalhos[k].endsWith(QStringLiteral("Qtde Total: %1").arg(quantidade)))
            << cabecalhos[k].toStdString();
    }
}

} // namespace
