// The files `orbex-host r210` writes, tried as a careless or hostile operator would: targets
// that are no place for a report, four runs racing for one file, a full disk, long and
// accented names, the permissions of a replaced file; and what the files say of themselves
// (the PDF's properties, the workbook's column widths). Runs build/bin/orbex-host on the
// R210 fixture plant (tests/r210/R210Fixture.h).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "tests/r210/R210Fixture.h"
#include "tests/reportwindow/ExportFixture.h"
#include "tests/server/Fixture.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TempDir.h"

using orbex::test::TempDir;

namespace {

// How a host process ended. exitCode stays -1 when the run timed out, is -2 when the process did
// not exit normally, and otherwise is the process's own code.
struct HostRun
{
    int exitCode = -1;
    QString err;
};

// Builds the host's environment from the system's, with the configuration and runtime folders
// moved into the scratch folder so that the files of whoever runs the tests play no part. DISPLAY
// and the platform choice are removed, so the host has to manage without a screen.
QProcessEnvironment hostEnvironment(const QString& scratch)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORBEX_ROLE_PASSWORD", QString::fromLatin1(orbex::test::kFixtureRolePassword));
    env.insert("XDG_CONFIG_HOME", scratch + "/config");
    // Qt's own complaint about a missing runtime folder is no concern of these tests.
    QDir().mkpath(scratch + "/runtime");
    // A runtime folder must belong to its user with mode 0700; Qt warns on standard error
    // otherwise, and the tests below count the lines there.
    QFile::setPermissions(scratch + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", scratch + "/runtime");
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

QStringList r210Arguments(const QString& db, const QString& option, const QString& target)
{
    return {"r210",   "--db",       db,     "--user",     "TESTE", "--line", "1",
            "--from", "01/03/2024", "--to", "03/03/2024", option,  target};
}

// A file that cannot be opened reads as a null string, the same to a comparison as an empty one;
// callers therefore compare with text that is not empty.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList entries(const QString& folder)
{
    // Without Hidden, QDir would leave out dot files, and without System it would leave out pipes,
    // so a leftover temporary file could go unnoticed. Sorting by name makes two listings
    // comparable.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs the real host program against one fixture database. The database is built once for the
// suite and shared by its tests, while each test gets a target folder and a scratch folder of its
// own.
class HeadlessFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Held by pointer so that the folder with the database lives from suite set-up to suite
        // tear-down, longer than a single test object.
        s_dir = new TempDir;
        s_db = s_dir->path("plant.db");
        orbex::test::buildR210Fixture(s_db.toStdString());
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Runs the host to its end with one output option and one target; starting and waiting are
    // separate steps so that other tests can start several processes before waiting.
    HostRun run(const QString& option, const QString& target)
    {
        QProcess process;
        process.setProcessEnvironment(hostEnvironment(scratch.path()));
        process.start(ORBEX_HOST, r210Arguments(s_db, option, target));
        return finish(process);
    }

    static HostRun finish(QProcess& process)
    {
        HostRun r;
        // Allows two minutes. A process over the limit is killed and waited for, so that nothing
        // still runs when the QProcess is destroyed, and the result keeps its exit code of -1.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            r.err = "timed out";
            return r;
        }
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

    // The text of a PDF with the times of day masked: each run prints its own.
    static QString pdfText(const QString& pdf)
    {
        // The final "-" makes pdftotext write to standard output. Masking turns both "14:05" and
        // "14:05:33" into "hh:mm", so runs at different moments give equal texts.
        QString text = orbex::test::runProgram("pdftotext", {"-layout", pdf, "-"});
        return text.replace(QRegularExpression("\\d\\d:\\d\\d(:\\d\\d)?"), "hh:mm");
    }

    TempDir scratch; // configuration and runtime folders of the host
    TempDir dir;     // the targets
    static TempDir* s_dir;
    static QString s_db;
};

TempDir* HeadlessFiles::s_dir = nullptr;
QString HeadlessFiles::s_db;

TEST_F(HeadlessFiles, TargetsThatAreNoPlaceForAReportAreRefusedAndLeftAsTheyWere)
{
    QDir().mkdir(dir.path("pasta"));
    const QString fifo = dir.path("fila");
    // Opening a pipe for writing waits until somebody reads from it, and nobody does here. The
    // host therefore has to look at the kind of target before opening it, or the run would end in
    // the timeout.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString readOnly = dir.path("somente-leitura");
    {
        QFile file(readOnly);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const struct
    {
        const char* name;
        QString target;
        const char* reason;
    } cases[] = {
        {"a folder", dir.path("pasta"), "o caminho é uma pasta."},
        {"a pipe", fifo, "não é um arquivo comum"},
        {"a device", "/dev/null", "não é um arquivo comum"},
        {"standard output, a pipe here", "/dev/stdout", "não é um arquivo comum"},
        {"a read-only file", readOnly, "somente leitura"},
        {"a missing folder", dir.path("nao/existe"), "não existe"},
    };
    // Taken after the awkward targets are in place, so comparing at the end shows both a target
    // that vanished and a file left behind by one of the twelve runs.
    const QStringList before = entries(dir.path());
    for (const char* option : {"--pdf", "--xlsx"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(option) + " onto " + c.name);
            const HostRun r = run(option, c.target);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("Não foi possível gravar o arquivo")) << r.err.toStdString();
            // One line, the module's: no library speaks on standard error.
            EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
            // The message should speak of the target the user named, not of a temporary file used
            // on the way.
            EXPECT_FALSE(r.err.contains(".tmp")) << r.err.toStdString();
        }
    }
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_EQ(readAll(readOnly), "kept");
    // Checked by file type because a writer that renames a finished file over its target would
    // replace the node with an ordinary file, and its name would still be in the listing.
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null stays a device node";
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(HeadlessFiles, FourRunsToOneTargetEachLeaveAWholeReport)
{
    const QString single = dir.path("single.pdf");
    const HostRun first = run("--pdf", single);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QString expected = pdfText(single);
    // Guards the comparisons below: had the text extraction returned nothing, four empty texts
    // would equal an empty expectation.
    ASSERT_TRUE(expected.contains("Controle de Amostras Produção"));

    const QString target = dir.path("r210.pdf");
    // A neighbour whose name is the target plus a common temporary ending. A host that used this
    // fixed name for its unfinished output would overwrite or remove it.
    const QString own = dir.path("r210.pdf.part");
    {
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
    }
    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> runs;
    // The four processes are all started before the first is waited for, so that their writing can
    // overlap; a start and wait in turn would test nothing of the race.
    for (int i = 0; i < 4; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->setProcessEnvironment(hostEnvironment(scratch.path()));
        runs.back()->start(ORBEX_HOST, r210Arguments(s_db, "--pdf", target));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        // Other runs may still be working when the target is read here, so the file has to be
        // whole at that moment and not just once the last run has ended.
        const HostRun r = finish(*runs[i]);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // What stands at the target after a run ended is a whole report, never a mix.
        EXPECT_EQ(pdfText(target), expected);
    }
    EXPECT_EQ(readAll(own), "the user's own file");
    EXPECT_EQ(entries(dir.path()), QStringList({"r210.pdf", "r210.pdf.part", "single.pdf"}));
}

TEST_F(HeadlessFiles, AReplacedFileKeepsItsPermissions)
{
    for (const char* option : {"--pdf", "--xlsx"}) {
        SCOPED_TRACE(option);
        // The option becomes part of the name, giving "antigo--pdf" and "antigo--xlsx", so the
        // second round does not meet the first one's file.
        const QString target = dir.path(QString("antigo") + option);
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        // 0640 differs from the 0644 a new file gets under the common umask of 022, so finding it
        // again means the mode was carried over.
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        const HostRun r = run(option, target);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The old content had 3 bytes, so this shows the file was replaced; otherwise the
        // unchanged mode would prove nothing.
        EXPECT_GT(QFileInfo(target).size(), 1000);
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
        // bits.
        EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
    }
}

TEST_F(HeadlessFiles, LongAndAccentedNamesAreWritten)
{
    const QString accented = dir.path("Relatório de março – produção ç");
    // Linux file systems commonly allow 255 bytes for a name. 251 - 4 letters with ".pdf" make
    // 251, while 255 - 4 with ".pdf" and 255 - 5 with ".xlsx" make exactly 255. At that length a
    // temporary name formed by adding an ending to the target's would be too long, and at 251 just
    // four more bytes fit.
    const struct
    {
        const char* option;
        QString target;
    } cases[] = {
        {"--pdf", dir.path(QString(251 - 4, u'p') + ".pdf")},
        {"--pdf", dir.path(QString(255 - 4, u'q') + ".pdf")},
        {"--xlsx", dir.path(QString(255 - 5, u'x') + ".xlsx")},
        {"--pdf", accented + ".pdf"},
        {"--xlsx", accented + ".xlsx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + QFileInfo(c.target).fileName().toStdString());
        const HostRun r = run(c.option, c.target);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        if (QString(c.option) == "--pdf") {
            EXPECT_TRUE(pdfText(c.target).contains("Controle de Amostras Produção"));
        } else {
            EXPECT_EQ(orbex::test::readWorkbook(c.target)["sheets"].toArray().first(), "Relatório");
        }
    }
    // Five targets, five files: nothing temporary is left beside them, hidden files included.
    EXPECT_EQ(entries(dir.path()).size(), 5) << entries(dir.path()).join(", ").toStdString();
}

TEST_F(HeadlessFiles, AFullDiskFailsWithItsReasonAndKeepsTheOldFile)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to mount a small file system of its own";
    }
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty()) {
        GTEST_SKIP() << "unshare is not installed";
    }
    for (const char* option : {"--pdf", "--xlsx"}) {
        SCOPED_TRACE(option);
        // A good file first, of the size the run writes again.
        const QString good = dir.path(QString("good") + option);
        ASSERT_EQ(run(option, good).exitCode, 0);
        // The size in pages of 4096 bytes, rounded up. A good file of 50000 bytes takes 13 pages,
        // and the file system below is then made (13 + 1) * 4 = 56 KB: the good file fits, but a
        // second copy next to it does not.
        const qint64 pages = (QFileInfo(good).size() + 4095) / 4096;
        const QString small = dir.path(QString("small") + option);
        const QString out = dir.path(QString("out") + option);
        // The notes go to a folder outside the small file system, because that one disappears with
        // the namespace and would have no room for them anyway.
        QDir().mkdir(small);
        QDir().mkdir(out);
        // In a mount namespace of its own: a tmpfs with room for the good file and one page
        // more, the good file copied in, the run over it, then what is left looked at before
        // the namespace (and the tmpfs) goes.
        const QString script = QStringLiteral(
            "mount --make-rprivate / && mount -t tmpfs -o size=%1k tmpfs \"$1\" || exit 77\n"
            "cp \"$2\" \"$1/alvo\"\n"
            "shift 3\n"
            "\"$@\" 2> \"$OUT/err\"\n"
            "echo $? > \"$OUT/rc\"\n"
            "cmp -s \"$GOOD\" \"$DIR/alvo\" && echo same > \"$OUT/cmp\"\n"
            "ls -A \"$DIR\" > \"$OUT/ls\"\n");
        QProcess process;
        QProcessEnvironment env = hostEnvironment(scratch.path());
        // Passed as variables because "shift 3" drops the folder and the good file from the
        // script's arguments, and the lines after the run still need both.
        env.insert("OUT", out);
        env.insert("GOOD", good);
        env.insert("DIR", small);
        process.setProcessEnvironment(env);
        // After the script, "sh" becomes $0, then come the small folder, the good file and a "-"
        // filler. "shift 3" removes these three, which leaves the host and its arguments as "$@".
        process.start(unshare, QStringList{"-m", "sh", "-c", script.arg((pages + 1) * 4), "sh",
                                           small, good, "-"}
                                   + QStringList{ORBEX_HOST}
                                   + r210Arguments(s_db, option, small + "/alvo"));
        const HostRun shell = finish(process);
        // 77 is the script's own code for a mount that was refused, as can happen inside a
        // container even for root; that is a reason to skip and not a failure of the host.
        if (shell.exitCode == 77) {
            GTEST_SKIP() << "no tmpfs in a private mount namespace here: "
                         << shell.err.toStdString();
        }
        // The shell's code is that of the closing ls and says nothing about the host, whose own
        // code the script wrote to the rc file.
        ASSERT_EQ(shell.exitCode, 0) << shell.err.toStdString();
        const QString err = readAll(out + "/err");
        EXPECT_EQ(readAll(out + "/rc").trimmed(), "1") << err.toStdString();
        EXPECT_TRUE(err.contains("não há espaço livre no disco")) << err.toStdString();
        EXPECT_TRUE(err.contains(small + "/alvo")) << "names the target: " << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << "no library noise: " << err.toStdString();
        // The cmp file is written only if both files are identical; when they differ it does not
        // exist and reads as an empty string.
        EXPECT_EQ(readAll(out + "/cmp").trimmed(), "same") << "the old file is untouched";
        EXPECT_EQ(readAll(out + "/ls").trimmed(), "alvo") << "nothing left beside it";
    }
}

TEST_F(HeadlessFiles, TheR210PdfSaysWhatItIs)
{
    const QString pdf = dir.path("r210.pdf");
    const HostRun r = run("--pdf", pdf);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString info = orbex::test::runProgram("pdfinfo", {pdf});
    // Picks one property out of the single pdfinfo output read above, so the program is run once
    // for the whole test.
    const auto field = [&](const QString& key) {
        const auto m = QRegularExpression("^" + key + ":\\s*(.*)$",
                                          QRegularExpression::MultilineOption)
                           .match(info);
        return m.hasMatch() ? m.captured(1).trimmed() : QString();
    };
    EXPECT_EQ(field("Title"), "Controle de Amostras Produção");
    EXPECT_EQ(field("Author"), "TESTE");
    // Only the two ends are fixed: the line number in front and the period behind. The text
    // between them is left open.
    EXPECT_TRUE(field("Subject").startsWith("Linha 1 - ")) << field("Subject").toStdString();
    EXPECT_TRUE(field("Subject").endsWith(", 01/03/2024 à 03/03/2024"))
        << field("Subject").toStdString();
}

// What a spreadsheet shows of a cell read back (dates in their one format, numbers as
// "General" shows them, texts as they are), in characters.
int shownLength(const QJsonObject& c)
{
    const QJsonValue v = c["v"];
    if (v.isNull())
        return 0;
    // For a date the length of its format stands for the length of its text: "dd/mm/yyyy hh:mm:ss"
    // gives 19.
    if (c["t"].toString() == "d")
        return c["f"].toString().size();
    // "General" fits a number into about 11 characters by rounding it, so longer ones are capped
    // there: 12.5 counts 4, while a third, 0.333333333333333 with its 17 characters, counts 11.
    if (v.isDouble())
        return std::min<int>(11, QString::number(v.toDouble(), 'g', 15).size());
    return v.toString().size();
}

TEST_F(HeadlessFiles, TheWorkbookOpensReadable)
{
    const QString xlsx = dir.path("r210.xlsx");
    const HostRun r = run("--xlsx", xlsx);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject sheet =
        orbex::test::readWorkbook(xlsx)["data"].toObject()["Relatório"].toObject();
    const QJsonArray rows = sheet["rows"].toArray();
    const QJsonObject widths = sheet["widths"].toObject();
    // Row 0 holds the headings, so more than one row is needed for the widths to be measured
    // against real data.
    ASSERT_GT(rows.size(), 1);
    const int columns = rows.at(0).toArray().size();
    // One width for each heading; a column left at the default width would be missing from the
    // object.
    EXPECT_EQ(widths.size(), columns);
    for (int c = 0; c < columns; ++c) {
        const QString heading = rows.at(0).toArray().at(c).toObject()["v"].toString();
        SCOPED_TRACE(heading.toStdString());
        // Covers the heading as well, since the loop below starts at row 0, so a narrow column
        // with a long title must still be wide enough for the title.
        int longest = 0;
        QStringList dateFormats;
        for (const QJsonValue row : rows) {
            const QJsonObject cell = row.toArray().at(c).toObject();
            longest = std::max(longest, shownLength(cell));
            if (cell["t"].toString() == "d" && !dateFormats.contains(cell["f"].toString()))
                dateFormats << cell["f"].toString();
        }
        // openpyxl names columns by letters; the report has fewer than 27.
        const QString letter(QChar(u'A' + c));
        // Column widths are counted in characters, which is why the text length can be compared
        // with them directly.
        EXPECT_GE(widths[letter].toDouble(), longest);
        // At most one date format may occur in a column; none at all is fine, as for columns of
        // numbers or texts.
        EXPECT_LE(dateFormats.size(), 1) << dateFormats.join(", ").toStdString();
        // Columns that start with DATA_ show date and time, with DATA_LOTE left out of the rule.
        // One with no date cells has no format to check and is passed over.
        if (!dateFormats.isEmpty() && heading.startsWith("DATA_") && heading != "DATA_LOTE") {
            EXPECT_EQ(dateFormats.first(), "dd/mm/yyyy hh:mm:ss");
        }
    }
}

} // namespace
