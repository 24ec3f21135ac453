// Report R210 as the plant receives it: `orbex-host r210 ... --pdf` on the fixture plant,
// read back with pdftotext -layout under a comma locale. The right answers are worked out
// by hand from the fixture (tests/server/Fixture.cpp and R210Fixture.cpp):
//   line 1, 01/03/2024 to 03/03/2024, drawn samples: pre-labels 1, 3 (lot 1000), 4 (lot
//   1001) and 5 (lot 1002, created 03/03 23:59:59); 6 (04/03 00:00:00), 7 (line 2),
//   8 (29/02) and 2 (not drawn) stay out. Pre-label 1: 20 kg, box 9001 of 19.5 kg;
//   3: 22 kg, no box; 4: 18 kg, box 9002 of 0 kg; 5: 25 kg, box 9003 of 24 kg.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "server/Demo.h"
#include "server/OracleDate.h"
#include "server/Session.h"
#include "tests/r210/R210Fixture.h"
#include "tests/server/Fixture.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TempDir.h"

using orbex::test::TempDir;

namespace {

// The outcome of one run of the host program. exitCode holds the program's own code after a normal
// end, -2 after a crash, and stays -1 when no end was seen within the time allowed, so a test that
// expects 0 or 1 cannot take a crash or a hang for an answer.
struct Execucao
{
    int exitCode = -1;
    QString err;
};

// `orbex-host r210 --db DB --user USER ARGUMENTS…` under a comma locale, with no display.
Execucao executarHost(const QString& db, const QString& user, const QString& rolePassword,
                      const QString& configDir, const QStringList& arguments)
{
    QProcess process;
    // The child starts from the tests' own environment, so search paths and the like carry over,
    // and only the entries below differ. LC_ALL outranks LANG and the single LC_ categories, so a
    // locale set outside cannot change the decimal comma.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    // The role password travels in the environment, not among the arguments.
    env.insert(QStringLiteral("ORBEX_ROLE_PASSWORD"), rolePassword);
    // The caller passes a folder inside a temporary directory, which keeps the settings of whoever
    // runs the tests out of the result.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the command needs no display
    process.setProcessEnvironment(env);
    const QStringList all{QStringLiteral("r210"), QStringLiteral("--db"), db,
                          QStringLiteral("--user"), user};
    // ORBEX_HOST has to be a macro that expands to a string literal, since QStringLiteral accepts
    // nothing else. Arguments go over as a list without a shell, so a value such as " 10101 "
    // keeps its blanks.
    process.start(QStringLiteral(ORBEX_HOST), all + arguments);
    Execucao run;
    // QProcess collects the child's output while it waits, so reading it only afterwards cannot
    // block the child on a full pipe. After kill() the second wait lets the process really end
    // before the QProcess object is destroyed.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("timed out");
        return run;
    }
    // QProcess::exitCode() means something only after a normal exit, hence the test of
    // exitStatus() first.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The tests of this suite share one fixture database, built once, and each runs the host as a
// separate process on it. No test may change that database, or the hand-worked totals of the
// others would no longer hold. The files a test produces go into its own dir.
class R210Report : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Held by pointer so that the directory is created and removed at set times: it must exist
        // until the last test has run, because s_db is a path inside it.
        s_dir = new TempDir;
        s_db = s_dir->path(QStringLiteral("plant.db"));
        orbex::test::buildR210Fixture(s_db.toStdString());
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    Execucao host(const QStringList& arguments)
    {
        // The reports print this user in the page footer, where the tests look for "Usuário:
        // TESTE".
        return executarHost(s_db, QStringLiteral("TESTE"),
                            QString::fromLatin1(orbex::test::kFixtureRolePassword),
                            dir.path(QStringLiteral("config")), arguments);
    }

    // The report for line 1 over the fixture's days, plus `extra` options.
    Execucao relatorio(const QString& pdf, const QStringList& extra = {},
                       const QString& line = QStringLiteral("1"))
    {
        // The extra options come after the path, so an option that takes a value must bring it
        // along in the same list. Tests that need other dates call host() directly.
        return host(
            QStringList{"--line", line, "--from", "01/03/2024", "--to", "03/03/2024", "--pdf", pdf}
            + extra);
    }

    static QString texto(const QString& pdf)
    {
        QProcess p;
        // With -layout, the cells of one printed row stay on one line of text, which the row
        // patterns rely on; "-" sends the text to standard output. If the tool fails the result is
        // empty, and an empty text satisfies each count of 0, so a test must also expect some line
        // that has to be there.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The words of a line of the text, blanks collapsed.
    static QStringList linhas(const QString& text)
    {
        QStringList out;
        for (QString line : text.split(QLatin1Char('\n'))) {
            // simplified() also strips the form feed that pdftotext puts before the first line of
            // a following page, so a pattern starting with ^ works there too. An empty cell leaves
            // no trace: a row without a box simply has fewer words.
            line = line.simplified();
            if (!line.isEmpty())
                out << line;
        }
        return out;
    }

    // True when at least one line matches. The pattern may match anywhere in the line unless it
    // carries ^ or $, and a literal point must be escaped, as in "1\\.500,150".
    static bool temLinha(const QStringList& lines, const QString& pattern)
    {
        const QRegularExpression re(pattern);
        for (const QString& l : lines)
            if (re.match(l).hasMatch())
                return true;
        return false;
    }

    static int conta(const QString& text, const QString& what) { return text.count(what); }

    // GoogleTest makes a new fixture object for each test, so this directory starts empty every
    // time, unlike s_dir.
    TempDir dir;
    static TempDir* s_dir;
    static QString s_db;
};

TempDir* R210Report::s_dir = nullptr;
QString R210Report::s_db;

TEST_F(R210Report, DrawnSamplesOfTheLineWithinTheDatesWithLotAndReportTotals)
{
    const QString pdf = dir.path(QStringLiteral("r210.pdf"));
    const Execucao run = relatorio(pdf);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = texto(pdf);
    const QStringList l = linhas(text);
    // Header.
    EXPECT_TRUE(temLinha(l, "Controle de Amostras Produção")) << text.toStdString();
    EXPECT_TRUE(temLinha(l, "^Linha Produção: 1 - Desossa A"));
    EXPECT_TRUE(temLinha(l, "^Data Produção 01/03/2024 à 03/03/2024"));
    EXPECT_TRUE(temLinha(l, "^Ordem Produção: <Todas>"));
    EXPECT_TRUE(temLinha(l, "^Ordem Venda: <Todas>"));
    EXPECT_TRUE(temLinha(l, "^Produto: <Todos>"));
    EXPECT_TRUE(temLinha(l, "R210"));
    // Anchored at both ends, so an added, missing or moved column heading fails here.
    EXPECT_TRUE(temLinha(l, "^Sequência Pré-Etiqueta Data Pré-Etiqueta Usuário Peso Data "
                            "Apontamento Coleta Usuário Coleta Testeira Peso Dif\\.$"));
    // The samples; pre-label 1 is on two sales orders of its PCP table and listed once.
    EXPECT_EQ(conta(text, "0000101010000000001"), 1);
    // The leading number is the sequence, not the pre-label: pre-labels 4 and 5 below also start
    // with 1. The last cell is sample weight less box weight, 20,000 - 19,500 = 0,500.
    EXPECT_TRUE(temLinha(l, "^1 0000101010000000001 01/03/2024 OP1 20,000 01/03/2024 08:00:00 "
                            "CQ 9001 19,500 0,500$"));
    // No box: empty box number and weight, difference 0.
    EXPECT_TRUE(temLinha(l, "^3 0000101010000000003 01/03/2024 11:00:00 OP2 22,000 0,000$"));
    // A box of weight 0: its weight shows, the difference is 0.
    EXPECT_TRUE(temLinha(l, "^1 0000101020000000004 01/03/2024 12:00:00 OP2 18,000 9002 0,000 "
                            "0,000$"));
    // 23:59:59 of the last day is in, 00:00:00 of the next day out.
    EXPECT_TRUE(temLinha(l, "^1 0000101010000000005 03/03/2024 23:59:59 OP1 25,000 "
                            "04/03/2024 07:00:00 CQ 9003 24,000 1,000$"));
    EXPECT_EQ(conta(text, "0000101010000000006"), 0);
    EXPECT_EQ(conta(text, "0000101010000000008"), 0);
    EXPECT_EQ(conta(text, "0000101010000000002"), 0);
    // Lots: header totals equal the footer's count and sample weight.
    int lotes = 0;
    // Adds 1 for each line that begins with the caption. "Peso Total Lote:" stands further along
    // the same line and is not counted a second time.
    for (const QString& line : l)
        lotes += line.startsWith(QStringLiteral("Lote:"));
    EXPECT_EQ(lotes, 3);
    EXPECT_TRUE(temLinha(l, "Produto: 10101 Picanha Peso Total Lote: 42,000 Qtde Total: 2$"));
    // Lot 1000 holds pre-labels 1 and 3: 20 + 22 = 42,000 of samples and 19,500 of boxes. The
    // difference is the sum of the rows' differences, 0,500 + 0,000, and not 42,000 - 19,500 =
    // 22,500, because a sample without a box counts 0.
    EXPECT_TRUE(temLinha(l, "^2 42,000 19,500 0,500$"));
    EXPECT_TRUE(temLinha(l, "Produto: 10102 Alcatra Peso Total Lote: 18,000 Qtde Total: 1$"));
    EXPECT_TRUE(temLinha(l, "^1 18,000 0,000 0,000$"));
    EXPECT_TRUE(temLinha(l, "Produto: 10101 Picanha Peso Total Lote: 25,000 Qtde Total: 1$"));
    EXPECT_TRUE(temLinha(l, "^1 25,000 24,000 1,000$"));
    // Over the three lots: 20 + 22 + 18 + 25 = 85,000; 19,5 + 0 + 24 = 43,500; and again the rows'
    // differences, 0,5 + 0 + 0 + 1 = 1,500, not 85,000 - 43,500.
    EXPECT_TRUE(temLinha(l, "^TOTAL 4 85,000 43,500 1,500$"));
    // Footer.
    EXPECT_TRUE(temLinha(l, "^DRAVELLE Software Usuário: TESTE Emissão \\d\\d/\\d\\d/\\d{4} "
                            "\\d\\d:\\d\\d:\\d\\d Página 1 de 1$"));
}

TEST_F(R210Report, SamplesWithoutCollectionAndTheChosenFiltersInTheHeader)
{
    const QString pdf = dir.path(QStringLiteral("pendentes.pdf"));
    // The blanks around the product code are deliberate input: the product must still be found,
    // and the header must show the code without them.
    const Execucao run = relatorio(pdf, {"--pending-only", "--production-order", "10",
                                         "--sales-order", "100", "--product", " 10101 "});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = texto(pdf);
    const QStringList l = linhas(text);
    EXPECT_TRUE(temLinha(l, "^Ordem Produção: 10 - PCP A 01/03")) << text.toStdString();
    EXPECT_TRUE(temLinha(l, "^Ordem Venda: 100 - PV Mercado"));
    EXPECT_TRUE(temLinha(l, "^Produto: 10101 - Picanha"));
    // Only pre-label 3: drawn, no collection recorded, product 10101 of PCP 10.
    EXPECT_EQ(conta(text, "0000101010000000003"), 1);
    EXPECT_EQ(conta(text, "0000101010000000001"), 0);
    // Pre-label 3 has no box, so its 22,000 kg come with a box weight and a difference of zero.
    EXPECT_TRUE(temLinha(l, "^TOTAL 1 22,000 0,000 0,000$"));
}

// No sample for the filters: the page still shows what was asked for and says that nothing
// was found, above the totals of zero.
TEST_F(R210Report, AnEmptyResultSaysSoAndShowsTheFilters)
{
    const QString pdf = dir.path(QStringLiteral("vazio.pdf"));
    // Finding nothing counts as success: the host must exit with 0 and write the PDF.
    const Execucao run = host({"--line", "1", "--from", "01/01/2023", "--to", "02/01/2023",
                               "--product", "10101", "--pending-only", "--pdf", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = texto(pdf);
    const QStringList l = linhas(text);
    EXPECT_TRUE(temLinha(l, "^Linha Produção: 1 - Desossa A")) << text.toStdString();
    EXPECT_TRUE(temLinha(l, "^Data Produção 01/01/2023 à 02/01/2023"));
    EXPECT_TRUE(temLinha(l, "^Ordem Produção: <Todas>"));
    EXPECT_TRUE(temLinha(l, "^Ordem Venda: <Todas>"));
    EXPECT_TRUE(temLinha(l, "^Produto: 10101 - Picanha"));
    EXPECT_TRUE(temLinha(l, "^TOTAL 0 0,000 0,000 0,000$"));
    EXPECT_TRUE(temLinha(l, "^DRAVELLE Software Usuário: TESTE Emissão"));
    // The message, once, between the column headings and the TOTAL line.
    const std::vector<orbex::test::PdfWord> words = orbex::test::pdfWords(pdf, 1);
    // Tops are measured from the upper edge of the page, so a smaller value stands higher. If the
    // message or the TOTAL line is not found, its -1 makes one of the comparisons below fail.
    double nenhuma = -1;
    double total = -1;
    double headings = -1;
    for (const orbex::test::PdfWord& w : words) {
        if (w.text == u"Nenhuma")
            nenhuma = w.box.top();
        else if (w.text == u"TOTAL")
            total = w.box.top();
        else if (w.text == u"Sequência")
            headings = w.box.top();
    }
    EXPECT_EQ(conta(text, QStringLiteral("Nenhuma amostra encontrada para os filtros escolhidos.")),
              1);
    EXPECT_GT(nenhuma, headings);
    EXPECT_LT(nenhuma, total);
}

TEST_F(R210Report, ALotOf150SamplesGoesOverPagesWithItsTotals)
{
    const QString pdf = dir.path(QStringLiteral("ciclo.pdf"));
    const Execucao run = host(
        {"--line", "6", "--from", "05/03/2024", "--to", "05/03/2024", "--pdf", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = texto(pdf);
    const QStringList l = linhas(text);
    // The point groups thousands and the comma marks decimals: 1.500,150 kg over 150 samples is
    // 10,001 kg on average. The lot's header, its totals line and the report's TOTAL must agree
    // although the rows run over three pages.
    EXPECT_TRUE(temLinha(l, "Peso Total Lote: 1\\.500,150 Qtde Total: 150$")) << text.toStdString();
    EXPECT_TRUE(temLinha(l, "^150 1\\.500,150 0,000 0,000$"));
    EXPECT_TRUE(temLinha(l, "^TOTAL 150 1\\.500,150 0,000 0,000$"));
    EXPECT_TRUE(temLinha(l, "Página 1 de 3$"));
    EXPECT_TRUE(temLinha(l, "Página 3 de 3$"));
    // The number is padded with zeros to ten digits after a fixed prefix of nine, so 10001 gives
    // 0000401010000010001. A count of exactly 1 shows that no row is lost or printed twice at a
    // page break.
    for (int i = 10001; i <= 10150; ++i)
        ASSERT_EQ(conta(text, QStringLiteral("000040101%1").arg(i, 10, 10, QLatin1Char('0'))), 1)
            << i;
}

// One failing call: name labels it in the test output, arguments is the part that varies, and
// message is a fragment that the host's error output must contain.
struct FalhaCase
{
    const char* name;
    QStringList arguments;
    const char* message;
};

TEST_F(R210Report, AFailingRunSaysWhyAndLeavesNoFile)
{
    const QString pdf = dir.path(QStringLiteral("nada.pdf"));
    // These calls are well formed but ask for something the plant's data does not allow. The dates
    // and the output path are added in the loop.
    const FalhaCase cases[] = {
        {"a line the window does not offer", {"--line", "5"}, "linha de produção 5"},
        {"a production order of another line",
         {"--line", "1", "--production-order", "12"},
         "Ordem Produção não cadastrada no Sistema!"},
        {"a sales order not on the production order",
         {"--line", "1", "--production-order", "11", "--sales-order", "101"},
         "Ordem Venda não localizada no Sistema!"},
        {"a product not marked for pre-weighing",
         {"--line", "1", "--product", "30101"},
         "Produto não cadastrado no Sistema!"},
    };
    for (const FalhaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Execucao run = host(
            c.arguments + QStringList{"--from", "01/03/2024", "--to", "03/03/2024", "--pdf", pdf});
        EXPECT_EQ(run.exitCode, 1);
        // Case is ignored because a fragment such as "linha de produção 5" may stand at the start
        // of a sentence.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message), Qt::CaseInsensitive))
            << run.err.toStdString();
        // All cases share one path, so a file left by one would fail the later ones too. The name
        // with ".part" is checked as well, so that no half-written output stays behind.
        EXPECT_FALSE(QFileInfo::exists(pdf));
        EXPECT_FALSE(QFileInfo::exists(pdf + QStringLiteral(".part")));
    }
    // Each list here ends in an option that still lacks its value, and the loop appends the path
    // as that value. In the first case it goes to --pdf; in the second --product takes it, which
    // leaves the call without an output file.
    const FalhaCase forma[] = {
        {"a malformed date",
         {"--from", "31/02/2024", "--to", "03/03/2024", "--pdf"},
         "Data inicial inválida"},
        {"no output file",
         {"--from", "01/03/2024", "--to", "03/03/2024", "--product"},
         "Informe um arquivo de saída"},
    };
    for (const FalhaCase& c : forma) {
        SCOPED_TRACE(c.name);
        const Execucao run = host(QStringList{"--line", "1"} + c.arguments + QStringList{pdf});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

TEST_F(R210Report, AWorkbookHoldsTheReportQueryRowsOfTheFilters)
{
    const QString xlsx = dir.path(QStringLiteral("r210.xlsx"));
    const Execucao run = host(
        QStringList{"--line", "1", "--from", "01/03/2024", "--to", "03/03/2024", "--xlsx", xlsx});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Read back as a spreadsheet program would: sheets, then each row's cells.
    QProcess python;
    // The interpreter under /usr/bin is preferred, otherwise the one on the search path is used;
    // whichever runs must have openpyxl installed.
    python.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                     ? QStringLiteral("/usr/bin/python3")
                     : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                 "print('|'.join(wb.sheetnames))\n"
                                 "for r in wb.worksheets[0].iter_rows(values_only=True):\n"
                                 "    print('|'.join('' if v is None else str(v) for v in r))\n"),
                  xlsx});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList rows = QString::fromUtf8(python.readAllStandardOutput())
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A script that fails before printing leaves no rows, and its error output then explains why.
    ASSERT_FALSE(rows.isEmpty()) << python.readAllStandardError().toStdString();
    // The bar is printed only between names, so this asks for "Relatório" as the first sheet and
    // at least one sheet after it.
    EXPECT_TRUE(rows.first().startsWith(QString::fromUtf8("Relatório|")))
        << rows.first().toStdString();
    // The header, then the four drawn samples the PDF lists (pre-label 1 once).
    ASSERT_EQ(rows.size(), 1 + 1 + 4) << rows.join(QLatin1Char('\n')).toStdString();
    const QString all = rows.join(QLatin1Char('\n'));
    for (const char* label : {"0000101010000000001", "0000101010000000003", "0000101020000000004",
                              "0000101010000000005"})
        EXPECT_EQ(all.count(QString::fromLatin1(label)), 1) << label;
    EXPECT_EQ(all.count(QStringLiteral("0000101010000000006")), 0);
    EXPECT_FALSE(QFileInfo::exists(xlsx + QStringLiteral(".part")));
}

} // namespace

// The demo plant's busiest line over a month: the PDF's outline has one entry per lot, in the
// order the report prints the lots, each opening the page where its lot starts. (Lots of
// different products may share a number: the entries follow the lots, not the numbers.)
TEST(R210Outline, OneEntryPerLotOfTheMonthInOrderOpeningItsPage)
{
    using namespace orbex::server;
    TempDir dir;
    const QString db = dir.path(QStringLiteral("demo.orbex"));
    // The last day of the demo data is fixed, so the month queried below does not depend on when
    // the test runs. The role password set here must be the one used in SET ROLE and in the host
    // run.
    DemoOptions options;
    options.lastDay = toDays({2024, 3, 9});
    options.rolePassword = std::string("Outline7");
    createDemoDatabase(db.toStdString(), options);

    std::string line;
    {
        // The inner block closes the session before the host opens the same database file. The
        // statement is declared after the session and is therefore destroyed first.
        std::unique_ptr<Session> session = Session::open(db.toStdString(), {"ORBEX"});
        session->execute("SET ROLE ORBEX_USER IDENTIFIED BY Outline7");
        // The busiest line is looked up instead of written down, so the test follows the demo
        // data. Only drawn samples count, as in the report, and "1" orders by the first selected
        // column, so a tie goes to the lowest line number.
        std::unique_ptr<Statement> busiest = session->prepare(
            "select t.id_linha_producao from orbex_pcp.pre_etiqueta p, orbex_pcp.tabela_pcp t "
            "where t.id_tabela_pcp = p.id_tabela_pcp and p.amostra = 'S' "
            "and p.data_criacao >= :a and p.data_criacao < :b "
            "group by t.id_linha_producao order by count(*) desc, 1");
        // The upper bound is exclusive: from 10/02 up to but not including 10/03 takes in the
        // whole of 09/03, the same days as --from 10/02/2024 --to 09/03/2024 below. Parameters are
        // numbered from 0, in the order :a, :b.
        busiest->bindDate(0, toDays({2024, 2, 10}));
        busiest->bindDate(1, toDays({2024, 3, 10}));
        busiest->execute();
        ASSERT_TRUE(busiest->next());
        line = std::to_string(busiest->integer(0));
    }
    const QString pdf = dir.path(QStringLiteral("mes.pdf"));
    const Execucao run = executarHost(db, QStringLiteral("ORBEX"), QStringLiteral("Outline7"),
                                      dir.path(QStringLiteral("config")),
                                      {"--line", QString::fromStdString(line), "--from",
                                       "10/02/2024", "--to", "09/03/2024", "--pdf", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The lots as the pages print them, in order, each with its page. Every number of the
    // demo's formats stands whole on its lot's line (printed smaller where it is long).
    std::vector<orbex::test::OutlineEntry> lots;
    const int pages = orbex::test::pdfPageCount(pdf);
    for (int page = 1; page <= pages; ++page) {
        const QStringList lines = orbex::test::pdfPageText(pdf, page).split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lines.size(); ++n) {
            // The caption must be the first word, which leaves out "Peso Total Lote:", and the
            // size check guards words[1]. A number broken over two lines would give only its first
            // piece, and a header repeated on a later page would add an entry; either would differ
            // from the outline.
            const QStringList words = lines[n].simplified().split(QLatin1Char(' '));
            if (words.size() < 2 || words[0] != QStringLiteral("Lote:"))
                continue;
            lots.push_back({words[1], page});
        }
    }
    // Keeps the final comparison from passing on an empty or tiny list.
    ASSERT_GT(lots.size(), 20u) << "a month of the busiest line holds many lots";
    EXPECT_GT(pages, 5);
    // Makes sure the data really includes long numbers, without which the claim that they print
    // whole would go untested.
    EXPECT_TRUE(std::any_of(lots.begin(), lots.end(), [](const auto& lot) {
        return lot.title.size() > 14;
    })) << "some lot numbers of the demo are longer than their box";
    // Compares titles, pages and order in one step, so a missing, extra or misplaced entry fails.
    EXPECT_EQ(orbex::test::outlineOf(pdf), lots);
}
