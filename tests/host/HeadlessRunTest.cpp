// `orbex-host r210` run as a plant's schedule runs it, on the R210 fixture plant
// (tests/r210/R210Fixture.h): the login rules of orbex-host, values that cannot rewrite
// the request, databases that cannot be used, dates the report cannot hold, and a quiet
// standard error on success.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "tests/r210/R210Fixture.h"
#include "tests/server/Fixture.h"
#include "tests/support/TempDir.h"

#ifdef __linux__
#include <csignal>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

using orbex::test::TempDir;

namespace {

// Outcome of one run. An exitCode of -1 means the process was not seen to finish, -2 that it ended
// abnormally, and other values are what the program itself returned.
struct HostRun
{
    int exitCode = -1;
    QString err;
};

// Runs the real executable as a child process and judges it by exit code, standard error and the
// files it leaves. The plant database is built once for the suite and shared, while `dir` is new
// for each test. A test that locks or converts the database must therefore work on a copy, or it
// would disturb the others.
class HeadlessRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        s_db = s_dir->path("plant.db");
        orbex::test::buildR210Fixture(s_db.toStdString());
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // A scheduled run's environment: no display, no runtime folder, the fixture's role
    // password.
    QProcessEnvironment environment() const
    {
        // Starts from the environment of the test process, so the variables that could change the
        // outcome are overwritten or removed one by one below. A test that needs another value
        // changes the returned copy.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORBEX_ROLE_PASSWORD", QString::fromLatin1(orbex::test::kFixtureRolePassword));
        // Points into the test's own folder, so configuration of the account running the tests is
        // not found there.
        env.insert("XDG_CONFIG_HOME", dir.path("config"));
        env.remove("XDG_RUNTIME_DIR");
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.remove("ORBEX_PASSWORD");
        return env;
    }

    // `childSetup` runs in the child between fork and exec (limits of the run).
    HostRun host(const QStringList& arguments, const QProcessEnvironment& env,
                 const std::function<void()>& childSetup = {})
    {
        QProcess process;
        process.setProcessEnvironment(env);
#ifdef Q_OS_UNIX
        // The modifier has to be set before start(), because that call forks the child. An empty
        // function means no limits.
        if (childSetup)
            process.setChildProcessModifier(childSetup);
#endif
        process.start(ORBEX_HOST, QStringList{"r210"} + arguments);
        HostRun run;
        // Two minutes at most. After kill() the second wait lets the process end before the
        // QProcess object is destroyed, and exitCode stays -1, which matches no expected code.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            run.err = "timed out";
            return run;
        }
        // QProcess::exitCode() is only meaningful after a normal exit, so a crash gets its own
        // value and cannot pass for an expected 0 or 1.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }
    HostRun host(const QStringList& arguments)
    {
        return host(arguments, environment());
    }

    // Line 1 over the fixture's days into `pdf`, with `extra` options.
    QStringList report(const QString& pdf, const QStringList& extra = {},
                       const QString& db = s_db) const
    {
        // Other tests cut this list by index, so the order matters: 0 to 3 are the database and
        // user, 4 and 5 the line, 6 to 9 the two dates, 10 and 11 the PDF. New options belong in
        // `extra`, at the end. The default for `db` is read at each call, after SetUpTestSuite()
        // has filled s_db.
        return QStringList{"--db",   db,           "--user", "TESTE",      "--line", "1",
                           "--from", "01/03/2024", "--to",   "03/03/2024", "--pdf",  pdf}
               + extra;
    }

    TempDir dir;
    static TempDir* s_dir;
    static QString s_db;
};

TempDir* HeadlessRun::s_dir = nullptr;
QString HeadlessRun::s_db;

} // namespace

TEST_F(HeadlessRun, ASuccessfulScheduledRunWritesNothingOnStandardError)
{
    const QString pdf = dir.path("r210.pdf");
    const HostRun run = host(report(pdf));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Compared with the empty string rather than searched for known messages, so a stray warning
    // from a library fails the test too.
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(HeadlessRun, ValuesCannotRewriteTheRequest)
{
    const QString pdf = dir.path("r210.pdf");
    // Line feed, carriage return and tab. The message names the option as typed, `--product`,
    // while the module's own refusal names the bare key, so this text shows that the command line
    // reader stopped the run.
    for (const QString& product : {QString("0\nline=3"), QString("0\rline=3"), QString("0\tx")}) {
        const HostRun run = host(report(pdf, {"--product", product}));
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("O valor de --product contém um caractere de controle"))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

TEST_F(HeadlessRun, TheLoginRulesOfTheHost)
{
    const QString pdf = dir.path("r210.pdf");
    struct Case
    {
        const char* name;
        QStringList args;
        QString roleVariable; // "-" leaves the fixture's
        QString says;
    };
    // Each row spoils one thing in an otherwise complete command line, so the expected message can
    // only come from that rule. The last row drops the first four arguments with mid(4) and puts
    // `--db` back, which leaves only the user missing.
    const Case cases[] = {
        {"password in --db", report(pdf, {}, "DSN=plant;UID=cq;PWD=tiger"), "-", "ORBEX_PASSWORD"},
        {"repeated line", report(pdf, {"--line", "3"}), "-",
         "A opção --line foi dada mais de uma vez."},
        {"company nan", report(pdf, {"--company", "nan"}), "-", "Empresa inválida: nan"},
        {"company inf", report(pdf, {"--company", "inf"}), "-", "Empresa inválida: inf"},
        {"empty role password", report(pdf), "", "ORBEX_ROLE_PASSWORD está definida, mas vazia"},
        {"no user", QStringList{"--db", s_db} + report(pdf).mid(4), "-",
         "Informe o usuário do banco com --user."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = environment();
        // An empty string is a real value here: it defines the variable with nothing in it, which
        // the host must tell apart from a usable password. Hence the separate "-" mark for rows
        // that keep the fixture's password.
        if (c.roleVariable != "-")
            env.insert("ORBEX_ROLE_PASSWORD", c.roleVariable);
        const HostRun run = host(c.args, env);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        // "tiger" is the password in the first row. The refusal must not echo it, since the
        // standard error of a scheduled run may end up in a log.
        EXPECT_FALSE(run.err.contains("tiger")) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

TEST_F(HeadlessRun, DatesTheReportCannotHoldAreRefused)
{
    const QString pdf = dir.path("r210.pdf");
    // The first pair is out of range at its start and the second at its end, so both ends are
    // checked.
    for (const QStringList& dates : {QStringList{"--from", "01/01/0001", "--to", "03/03/2024"},
                                     QStringList{"--from", "01/03/2024", "--to", "13/09/1752"}}) {
        QStringList args = report(pdf);
        // Removes indexes 6 to 9 of report(), the `--from` and `--to` pairs. Without this the
        // dates added below would be second ones, and the run would be refused for repeated
        // options instead.
        args.erase(args.begin() + 6, args.begin() + 10); // the fixture's dates
        const HostRun run = host(args + dates);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("está fora do período aceito")) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

TEST_F(HeadlessRun, ADatabaseThatCannotBeUsedIsNamedForWhatItIs)
{
    const QString pdf = dir.path("r210.pdf");
    // Held locked by another process (this one).
    const QString locked = dir.path("locked.db");
    // A copy, because the lock taken below would otherwise block the database the other tests of
    // the suite read.
    ASSERT_TRUE(QFile::copy(s_db, locked));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(locked.toUtf8().constData(), &holder), SQLITE_OK);
    // The transaction stays open on purpose: the exclusive lock has to last until every host run
    // below has ended, and only the ROLLBACK after the loop gives it up.
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "CREATE TABLE held (a);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QString text = dir.path("notes.txt");
    {
        // The inner scope closes the file, so the text is on disk before the host opens it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("These are notes, not a database; long enough for a header to be read.\n");
    }
    const std::pair<QString, QString> cases[] = {
        {locked, "está bloqueado por outro processo. Tente de novo em instantes."},
        {text, "está danificado ou não é um banco de dados."},
        {dir.path("missing.db"), "não existe."},
    };
    // All three exit with 1, so only the message tells a busy database, which is worth another
    // try, from a damaged or a missing one.
    for (const auto& [db, says] : cases) {
        SCOPED_TRACE(db.toStdString());
        const HostRun run = host(report(pdf, {}, db));
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(says)) << run.err.toStdString();
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

namespace {

// A missing or unreadable file gives an empty array. The callers compare with text that is not
// empty, so a lost PDF still shows as a difference.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file of a folder, hidden ones (a temporary left behind) included.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// Three runs over the same target: refused for its data, broken off while writing, and successful.
// The target must hold either the complete old bytes or a complete new PDF, and the folder must
// hold nothing else.
TEST_F(HeadlessRun, ARunOverAnExistingPdfReplacesItOnlyWhenItSucceeds)
{
    const QString folder = dir.path("saida");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pdf = folder + "/r210.pdf";
    const QByteArray old = "%PDF-1.4 the report of yesterday, kept until a new one is whole\n";
    // The size limit holds for every file of the run, SQLite's shared memory of a WAL database
    // (32 KB) too: the limited run reads a copy of the plant in rollback-journal mode, which
    // a run that only reads never writes.
    const QString journalDb = dir.path("journal.db");
    ASSERT_TRUE(QFile::copy(s_db, journalDb));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(journalDb.toUtf8().constData(), &db), SQLITE_OK);
    // The journal mode is stored in the database file, so the host's own connection finds it
    // later. The result is kept in rc and checked after sqlite3_close(), so a failure does not
    // leave the connection open.
    const int rc = sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    struct Case
    {
        const char* name;
        QStringList extra;
        bool smallFileLimit; // writes fail once a file outgrows 4 KB
        int exitCode;
        // Empty when the text is not checked: contains("") is true for any message.
        QString says;
    };
    const Case cases[] = {
        {"a production order the line does not have", {"--production-order", "999"}, false, 1, ""},
        {"a failure while the PDF is written", {}, true, 1, "maior do que o disco permite"},
        {"a successful run", {}, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Written again for each case, so no case depends on what the one before left, and
            // closed by the scope before the host starts.
            QFile file(pdf);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(old), old.size());
        }
        // Stays empty for the cases without a limit, and host() then installs no modifier.
        std::function<void()> limit;
#ifdef __linux__
        if (c.smallFileLimit) {
            // Ignored, the signal lets the write fail with EFBIG instead of ending the run.
            limit = [] {
                // Sets the soft and the hard limit to 4096 bytes. This runs in the child only, so
                // the test process can still write its own files. Both the limit and the ignored
                // signal survive the exec and so apply to the host.
                const rlimit fourKilobytes{4096, 4096};
                ::setrlimit(RLIMIT_FSIZE, &fourKilobytes);
                ::signal(SIGXFSZ, SIG_IGN);
            };
        }
#else
        // The write failure is provoked only through the Linux limit, so elsewhere this case is
        // left out and the other two still run.
        if (c.smallFileLimit)
            continue;
#endif
        const HostRun run = host(report(pdf, c.extra, c.smallFileLimit ? journalDb : s_db),
                                 environment(), limit);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        const QByteArray now = contentsOf(pdf);
        if (c.exitCode == 0) {
            EXPECT_NE(now, old);
            EXPECT_TRUE(now.startsWith("%PDF-"));
            // trimmed() allows for a line end after the marker. Header and end marker together
            // rule out a PDF cut off halfway.
            EXPECT_TRUE(now.trimmed().endsWith("%%EOF")) << "a whole PDF";
        } else {
            EXPECT_EQ(now, old) << "the old file stays as it was";
            if (!c.says.isEmpty()) {
                EXPECT_TRUE(run.err.contains("r210.pdf")) << "the failure names the target";
            }
        }
        // The whole listing is compared, so a temporary file left by a failed run fails the test
        // whatever its name.
        EXPECT_EQ(filesIn(folder).join(", ").toStdString(), "r210.pdf")
            << "nothing left beside the target";
    }
}

// A reader of the folder always finds a report under the target's name: the new file is
// renamed over the old one, which is never removed first.
TEST_F(HeadlessRun, TheOldPdfIsNeverMissingWhileTheNewOneTakesItsPlace)
{
#ifndef __linux__
    GTEST_SKIP() << "watches the folder with inotify";
#else
    const QString folder = dir.path("saida");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pdf = folder + "/r210.pdf";
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 the report of yesterday\n");
    }
    // Non-blocking, because the loop below reads until the queue is empty and would otherwise wait
    // forever for a further event.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Added after the old report is written and before the host starts, so the queue holds only
    // what happens during the run. Replacing a file by rename reports IN_MOVED_TO for the target
    // and no IN_DELETE, while removing it first would report the delete.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                                IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO),
              0);
    const HostRun run = host(report(pdf));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The events of the run are queued by the time it has ended.
    QStringList gone;
    QStringList arrived;
    // Aligned for inotify_event because the bytes are read through a pointer to that type below.
    alignas(inotify_event) char buffer[16 * 1024];
    // One read can return several events. When none are left it returns -1, which ends the loop.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // The name is padded with zero bytes, so it is read as a C string and not by `len`. A
            // `len` of 0 means the event carries no name.
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                gone << name;
            if (event->mask & IN_MOVED_TO)
                arrived << name;
            // Events vary in size: the fixed header plus `len` bytes of padded name. Stepping by
            // the header alone would land inside the name.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(arrived, QStringList{"r210.pdf"}) << "the new report was renamed into place";
    // Other names may appear here, since a temporary renamed within this folder reports
    // IN_MOVED_FROM for its old name. Only the target must never leave.
    EXPECT_FALSE(gone.contains("r210.pdf")) << gone.join(", ").toStdString();
    EXPECT_EQ(filesIn(folder).join(", ").toStdString(), "r210.pdf");
#endif
}
