// The whole module over the driver: `orbex-host r210` on a data source of the driver gives
// the report and the workbook it gives on the database file itself.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "tests/odbcdriver/OdbcSupport.h"
#include "tests/server/Fixture.h"
#include "tests/support/TempDir.h"

namespace {

struct HostRun
{
    // Stays -1 when the wait for the process fails and becomes -2 after a crash, where exitCode()
    // has no meaning, so neither can pass for success.
    int exitCode = -1;
    QString err;
};

// Runs the host to its end with a fixed locale and the given configuration directory, whatever the
// caller's shell has set; other variables are inherited. Passwords travel in the environment and
// do not appear among the arguments.
HostRun host(const QString& configDir, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    env.insert(QStringLiteral("ORBEX_ROLE_PASSWORD"),
               QString::fromLatin1(orbex::test::kFixtureRolePassword));
    env.insert(QStringLiteral("ORBEX_PASSWORD"), QStringLiteral("qualquer"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    // With these removed the host gets neither an X display nor a platform plugin chosen by the
    // caller, as on a machine without a screen.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORBEX_HOST), QStringList{QStringLiteral("r210")} + arguments);
    HostRun run;
    if (!process.waitForFinished(180000)) {
        process.kill();
        // Lets the killed process end before the QProcess object is destroyed.
        process.waitForFinished();
        run.err = QStringLiteral("timed out");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Returns standard output alone. A program that cannot start yields an empty string, so callers
// have to check that there is content.
QString output(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF's text with the issue time masked (it differs between two runs).
QString pdfText(const QString& pdf)
{
    // "-" sends the text to standard output, and -layout keeps the page's columns, so a shifted
    // column shows up as a difference.
    QString text = output(QStringLiteral("pdftotext"),
                          {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // For example, "Emissão 03/03/2024 10:15:42" becomes "Emissão <hora>".
    text.replace(
        QRegularExpression(QString::fromUtf8("Emissão \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")),
        QString::fromUtf8("Emissão <hora>"));
    return text;
}

// Every cell of every sheet, with its type, as a spreadsheet program reads it.
QString workbookCells(const QString& xlsx)
{
    // The system's Python, which carries openpyxl (python3-openpyxl).
    return output(QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                      ? QStringLiteral("/usr/bin/python3")
                      : QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys, openpyxl\n"
                                  "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                  "for ws in wb.worksheets:\n"
                                  "    print('#', ws.title)\n"
                                  "    for row in ws.iter_rows():\n"
                                  "        print('|'.join(c.data_type + ':' + repr(c.value) "
                                  "for c in row))\n"),
                   xlsx});
}

// For each output kind the host runs twice with the same filters and configuration. Only the
// source arguments and the output path differ, so a difference in content points to the way the
// data was read.
TEST(OdbcHost, TheReportOverTheDataSourceIsTheReportOverTheFile)
{
    orbex::test::TempDir dir;
    const QString file = dir.path(QStringLiteral("plant.db"));
    orbex::test::buildFixture(file.toStdString());
    orbex::test::odbc::registerDsn(dir.path().toStdString(), "ORBEXHOST", file.toStdString());
    const QString config = dir.path(QStringLiteral("config"));
    const QStringList filters{"--line", "1", "--from", "01/03/2024", "--to", "03/03/2024"};
    const QStringList embedded{"--db", file, "--user", "teste"};
    const QStringList odbc{"--db", "DSN=ORBEXHOST;UID=teste"};

    for (const QString& kind : {QStringLiteral("pdf"), QStringLiteral("xlsx")}) {
        SCOPED_TRACE(kind.toStdString());
        const QString overFile = dir.path(QStringLiteral("file.") + kind);
        const QString overDsn = dir.path(QStringLiteral("dsn.") + kind);
        const HostRun a = host(config, embedded + filters + QStringList{"--" + kind, overFile});
        ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
        const HostRun b = host(config, odbc + filters + QStringList{"--" + kind, overDsn});
        ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
        // Extracted content is compared, not file bytes. In a workbook each cell carries its type,
        // so the number 1 (n:1) and the text 1 (s:'1') count as different.
        const QString left = kind == u"pdf" ? pdfText(overFile) : workbookCells(overFile);
        const QString right = kind == u"pdf" ? pdfText(overDsn) : workbookCells(overDsn);
        // Two failed extractions would both be empty and compare equal; the minimum length rules
        // that out.
        ASSERT_GT(left.size(), 200) << left.toStdString();
        EXPECT_EQ(right.toStdString(), left.toStdString());
    }
    // The samples themselves are there (pre-labels of line 1 in the days asked for).
    EXPECT_TRUE(pdfText(dir.path(QStringLiteral("dsn.pdf")))
                    .contains(QStringLiteral("0000101010000000001")));
}

// host() still passes a password, and the data source is registered as in the test above, so the
// missing UID is what the login fails on.
TEST(OdbcHost, AFailingLoginOverTheDataSourceSaysWhy)
{
    orbex::test::TempDir dir;
    const QString file = dir.path(QStringLiteral("plant.db"));
    orbex::test::buildFixture(file.toStdString());
    orbex::test::odbc::registerDsn(dir.path().toStdString(), "ORBEXHOST", file.toStdString());
    // No user: the server's own refusal reaches the operator.
    const HostRun run = host(dir.path(QStringLiteral("config")),
                             {"--db", "DSN=ORBEXHOST", "--line", "1", "--from", "01/03/2024",
                              "--to", "03/03/2024", "--pdf", dir.path(QStringLiteral("x.pdf"))});
    EXPECT_NE(run.exitCode, 0);
    // A timeout or a crash also gives a non-zero code; the error number ties the failure to the
    // login.
    EXPECT_TRUE(run.err.contains(QStringLiteral("ORA-01017"))) << run.err.toStdString();
    // A refused login must leave no report file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.path(QStringLiteral("x.pdf"))));
}

} // namespace
