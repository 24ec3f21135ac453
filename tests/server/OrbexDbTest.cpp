/*
 * Runs the orbex-db program as a separate process and judges it by its exit code, its two output
 * streams and the files it leaves behind. Each test starts with its own folder and a fresh copy of
 * the fixture database, so it may change, lock or close off that copy without touching another
 * test. The program is found through the environment variable ORBEX_BINARY_DIR, which must be set
 * before the tests run. Where the role password matters, a test sets or removes
 * ORBEX_ROLE_PASSWORD in a copy of the environment handed to the child, so the caller's own value
 * has no effect.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "tests/server/Fixture.h"
#include "tests/server/R210Statement.h"
#include "tests/support/TempDir.h"

namespace {

struct Result
{
    // Stays -1 for a program that did not end normally, so a crash cannot pass for exit code 0, 1
    // or 2. A test that asks only for a code other than 0 would accept it, which is why such tests
    // also look at the error text or the files.
    int exitCode = -1;
    QString out, err;
};

// Starts the program, feeds it the optional input, waits for its end and collects both streams as
// UTF-8 text. A run that takes longer than 60 seconds fails the calling test.
Result orbexDb(const QStringList& args, const QString& stdinText = {},
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    const QByteArray binaryDir = qgetenv("ORBEX_BINARY_DIR");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QString::fromLocal8Bit(binaryDir) + "/bin/orbex-db", args);
    if (!stdinText.isEmpty())
        process.write(stdinText.toUtf8());
    // Gives the program its end of input. Without this, a program reading standard input would
    // wait for more until the time limit.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A digest of the whole content, so two equal results before and after a run mean that not a byte
// of the database file changed.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class OrbexDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_file = m_dir.path("plant.db");
        orbex::test::copyFixture(m_file.toStdString());
    }
    // Writes the text to a new file and returns its path. The local QFile closes at the return,
    // which flushes the text to disk before the caller starts the program on it.
    QString script(const QString& text)
    {
        // The counter goes up with each call, giving script1.sql, script2.sql and so on, so a test
        // can hold several scripts without one replacing another.
        const QString path = m_dir.path(QString("script%1.sql").arg(++m_scripts));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    orbex::test::TempDir m_dir;
    QString m_file;
    int m_scripts = 0;
};

} // namespace

TEST_F(OrbexDb, CsvHasAHeaderDatesAndDecimalPoints)
{
    const Result r = orbexDb({"sql", m_file, "--csv", "-e",
                              "select id_pre_etiqueta, data_criacao, peso_liquido, "
                              "usuario_coleta_amostra from orbex_pcp.pre_etiqueta "
                              "where id_pre_etiqueta in (1, 3) order by 1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The header has the column names in upper case, lines end in CR LF, and midnight is written
    // out as 00:00:00. Label 3 has no collecting user, so its line ends right after the last
    // comma.
    EXPECT_EQ(r.out, "ID_PRE_ETIQUETA,DATA_CRIACAO,PESO_LIQUIDO,USUARIO_COLETA_AMOSTRA\r\n"
                     "1,01/03/2024 00:00:00,20,CQ\r\n"
                     "3,01/03/2024 11:00:00,22,\r\n");
    const Result weights = orbexDb({"sql", m_file, "--csv", "-e",
                                    "select peso, 'a,\"b\"' texto from orbex_pcp.lote_entrada "
                                    "where id_lote_entrada = 500"});
    // A field holding a comma or quotes is put in quotes and its inner quotes are doubled: a,"b"
    // becomes "a,""b""". The number keeps a decimal point and needs no quotes.
    EXPECT_EQ(weights.out, "PESO,TEXTO\r\n19.5,\"a,\"\"b\"\"\"\r\n");
}

TEST_F(OrbexDb, TableOutputAndCompanyOption)
{
    const Result r = orbexDb(
        {"sql", m_file, "--user", "teste", "--company", "2", "-e",
         "select ORBEX.PKG_ORBEX.Get_Empresa EMPRESA, user usuario from dual"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Numbers stand at the right of their column and texts at the left, padded to the heading:
    // TESTE gets two blanks to fill the seven places of USUARIO. The 2 comes from --company, and
    // the user name given in lower case comes back in upper case.
    EXPECT_EQ(r.out, "EMPRESA USUARIO\n------- -------\n      2 TESTE  \n(1 row)\n");
}

TEST_F(OrbexDb, ReportRunsWithBoundFilters)
{
    QString text;
    for (const char* line : orbex::test::kR210Lines)
        text += QString::fromUtf8(line) + "\n";
    // The parameter names are given in both lower and upper case (data_inicial, DATA_FINAL), so
    // the options must match them whatever their case. The value 0 for sales order, table and
    // product means all of them, while S keeps only samples without a collection.
    const Result r = orbexDb({"sql",
                              m_file,
                              "--user",
                              "teste",
                              "--csv",
                              "-f",
                              script(text),
                              "--date",
                              "data_inicial=01/03/2024",
                              "--date",
                              "DATA_FINAL=03/03/2024",
                              "--number",
                              "id_ordem_venda=0",
                              "--number",
                              "id_tabela_pcp=0",
                              "--text",
                              "codigo_produto=0",
                              "--number",
                              "id_linha_producao=1",
                              "--text",
                              "filtra_sem_apontamento=S"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split("\r\n", Qt::SkipEmptyParts);
    // The header and two samples: label 3 of 22 and label 4 of 18. The size is asserted, not just
    // expected, because the lines are then read by index.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("SEQUENCIA_LOTE,DATA_LOTE,"));
    EXPECT_TRUE(lines[1].contains(",3,0000101010000000003,01/03/2024 11:00:00,OP2,22,,"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(",010324-10102-002,TESTE,01/03/2024 à 03/03/2024,18,1"))
        << lines[2].toStdString();

    // The same script without values must stop with ORA-01008; running it with nulls instead would
    // give an empty report that looks like a valid answer.
    const Result unbound = orbexDb({"sql", m_file, "-f", script(text)});
    EXPECT_NE(unbound.exitCode, 0);
    EXPECT_TRUE(unbound.err.contains("ORA-01008"));
}

TEST_F(OrbexDb, AFailingScriptKeepsNothingAndNamesItsLine)
{
    const QByteArray before = fileHash(m_file);
    const QString path = script(
        "delete orbex_pcp.pre_etiqueta;\n"
        "BEGIN\n  ORBEX.SET_NLS_PARAMETERS;\nEND;\n/\n"
        "insert into orbex_ven.produto (sequencial_produto, codigo_produto) values (9, '9');\n"
        "\n"
        "insert into orbex_ven.produto (sequencial_produto, codigo_produto)\n"
        "  values (1, 'duplicado');\n"
        "delete orbex_ven.produto;\n");
    const Result r = orbexDb({"sql", m_file, "-f", path});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("line 8: ORA-00001")) << r.err.toStdString();
    // The first delete and the first insert had succeeded by the time of the error, so an
    // unchanged file shows that they were rolled back along with the failing statement.
    EXPECT_EQ(fileHash(m_file), before);

    const Result count = orbexDb(
        {"sql", m_file, "--csv", "-e", "select count(*) n from orbex_pcp.pre_etiqueta"});
    EXPECT_EQ(count.out, "N\r\n8\r\n");
}

TEST_F(OrbexDb, AScriptCommitsAsAWhole)
{
    const QString path = script(
        "insert into orbex_ven.produto (sequencial_produto, codigo_produto, descricao)\n"
        "  values (9, '90909', 'Cupim');\n"
        "update orbex_ven.produto set utiliza_pre_pesagem = 1 where sequencial_produto = 9;\n"
        "commit;\n"
        "select codigo_produto, descricao, utiliza_pre_pesagem from orbex_ven.produto "
        "where sequencial_produto = 9;\n");
    const Result r = orbexDb({"sql", m_file, "--csv", "-f", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The comparison covers the whole output, so the insert, the update and the commit must print
    // nothing in CSV mode. Only the result of the select may appear, or a reader of the CSV would
    // meet stray lines.
    EXPECT_EQ(r.out, "CODIGO_PRODUTO,DESCRICAO,UTILIZA_PRE_PESAGEM\r\n90909,Cupim,1\r\n");
}

TEST_F(OrbexDb, CreateRefusesAnExistingFileAndKeepsTheRolePasswordSecret)
{
    const QByteArray before = fileHash(m_file);
    // The refusal must come before anything is written: the digest taken above has to match
    // afterwards.
    EXPECT_NE(orbexDb({"create", m_file}).exitCode, 0);
    EXPECT_EQ(fileHash(m_file), before);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORBEX_ROLE_PASSWORD", "Papel-Secreto-1");
    const QString fresh = m_dir.path("fresh.db");
    const Result created = orbexDb({"create", fresh}, {}, env);
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_FALSE(created.out.contains("Papel-Secreto-1"));

    // The quotes let the password carry hyphens and keep its case. Success here shows that the
    // value from the environment was stored in the new database as the role's password.
    EXPECT_EQ(orbexDb({"sql", fresh, "-e", "SET ROLE ORBEX_USER IDENTIFIED BY \"Papel-Secreto-1\""})
                  .exitCode,
              0);
    const Result wrong = orbexDb(
        {"sql", fresh, "-e", "SET ROLE ORBEX_USER IDENTIFIED BY \"Chute-9\""});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_TRUE(wrong.err.contains("ORA-01979")) << wrong.err.toStdString();
    // The message may name the error but must not repeat the password that was tried, since error
    // output often ends up in logs.
    EXPECT_FALSE(wrong.err.contains("Chute-9"));
}

TEST_F(OrbexDb, RolePasswordCanBeChangedFromAFile)
{
    const QString secretFile = m_dir.path("role.txt");
    {
        QFile file(secretFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The line end is not part of the password: the SET ROLE below succeeds without it.
        file.write("NovaSenha42\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("ORBEX_ROLE_PASSWORD");
    // With neither the variable nor a password file there is nothing to set, which counts as a
    // wrong command line (2), not as a failed run (1).
    EXPECT_EQ(orbexDb({"role-password", m_file}, {}, env).exitCode, 2);
    const Result changed = orbexDb({"role-password", m_file, "--role-password-file", secretFile});
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    EXPECT_EQ(
        orbexDb({"sql", m_file, "-e", "SET ROLE ORBEX_USER IDENTIFIED BY NovaSenha42"}).exitCode,
        0);
    // The old password must stop working; without this check, a change that merely added a second
    // password would pass.
    EXPECT_NE(
        orbexDb({"sql", m_file, "-e",
                 QString("SET ROLE ORBEX_USER IDENTIFIED BY ") + orbex::test::kFixtureRolePassword})
            .exitCode,
        0);
}

TEST_F(OrbexDb, DemoWithFewSamples)
{
    const QString demo = m_dir.path("demo.db");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("ORBEX_ROLE_PASSWORD");
    // With the variable removed, the program has to make up a password itself. Seed and last day
    // are fixed, so the generated data does not depend on the day of the test.
    const Result r = orbexDb(
        {"demo", demo, "--samples", "120", "--seed", "7", "--last-day", "09/03/2024"}, {}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("samples 120")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("generated, written to " + demo + ".role-password"));
    QFile secret(demo + ".role-password");
    ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
    const QString password = QString::fromUtf8(secret.readAll()).trimmed();
    EXPECT_GE(password.size(), 12);
    // The output tells where the password was written, never the password itself.
    EXPECT_FALSE(r.out.contains(password));
    EXPECT_EQ(secret.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_TRUE(password[0].isLetter());
    EXPECT_EQ(orbexDb({"sql", demo, "-e", "SET ROLE ORBEX_USER IDENTIFIED BY \"" + password + "\""})
                  .exitCode,
              0);
    const Result count = orbexDb(
        {"sql", demo, "--csv", "-e",
         "select count(*) n from orbex_pcp.pre_etiqueta where amostra = 'S'"});
    EXPECT_EQ(count.out, "N\r\n120\r\n");
    // Exit code 1 here is a run that failed because the file already exists; the 2 below is a
    // number that cannot be read on the command line.
    EXPECT_EQ(orbexDb({"demo", demo, "--samples", "10"}).exitCode, 1);
    EXPECT_EQ(orbexDb({"demo", m_dir.path("x.db"), "--samples", "ten"}).exitCode, 2);
}

#ifndef _WIN32
#include <sys/stat.h>

TEST_F(OrbexDb, TheGeneratedRolePasswordNeverGoesThroughALinkNorOverAnotherFile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("ORBEX_ROLE_PASSWORD");
    const QString victim = m_dir.path("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me\n");
    }
    const QString absent = m_dir.path("absent.txt");
    // The two links differ in what following them would do: the first would overwrite the user's
    // file, the second would create a file at the place it points to. Each case has its own demo
    // name, so nothing left by the first can affect the second.
    const struct
    {
        const char* name;
        QString target;
        const char* demo;
    } links[] = {{"to a file of the user", victim, "linked-file.db"},
                 {"to nothing yet", absent, "linked-absent.db"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        const QString demo = m_dir.path(QString::fromLatin1(link.demo));
        // The link stands exactly where the program would write the password, which is the demo's
        // path with .role-password added.
        ASSERT_TRUE(QFile::link(link.target, demo + ".role-password"));
        const Result r = orbexDb({"demo", demo, "--samples", "10"}, {}, env);
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(demo + ".role-password")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(demo)) << "a demo whose role password is lost was kept";
    }
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me\n");
    // Reading by others is still allowed, so the program did not tighten the permissions of the
    // link's target either. This counts on the file having been created with that bit, as under a
    // umask of 022.
    EXPECT_EQ(kept.permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
    EXPECT_FALSE(QFile::exists(absent));

    // A plain file of the user's left by an earlier demo of the name is replaced, and the new
    // one is private from its creation whatever the umask lets others do.
    const QString demo = m_dir.path("again.db");
    {
        QFile old(demo + ".role-password");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    // The umask belongs to the process and passes to the child, so 0 takes no permission away and
    // the program must ask for a private file itself. It is put back right after the run, before
    // an assertion could leave the test with it still at 0.
    const mode_t saved = ::umask(0);
    const Result r = orbexDb({"demo", demo, "--samples", "10"}, {}, env);
    ::umask(saved);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile secret(demo + ".role-password");
    ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
    EXPECT_NE(secret.readAll(), "old\n");
    // Masks out reading and writing by the owner. Any bit that remains would be a right of the
    // group or of others, or a right to execute.
    EXPECT_EQ(secret.permissions()
                  & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                      | QFileDevice::WriteUser),
              QFileDevice::Permissions{});
}
#endif

TEST_F(OrbexDb, NumbersMustBeNumbersAndFilesAreReadOnlyUpToALimit)
{
    // Exit code 2 goes with a value refused on the command line, 1 with a file that turns out too
    // long while being read.
    struct Case
    {
        QStringList args;
        int exitCode;
        QString says;
    };
    const QString demo = m_dir.path("demo.db");
    // Texts such as nan, inf and 1e308 can be parsed as doubles, so a parser's success is not
    // enough and each option needs its own check. The seed takes digits only: 1e3 is refused
    // although it equals 1000. /dev/zero has no end, so reading must stop at the limit; waiting
    // for the end of the file would never finish.
    const Case cases[] = {
        {{"demo", demo, "--seed", "nan"}, 2, "--seed must be a whole number"},
        {{"demo", demo, "--seed", "-1"}, 2, "--seed must be a whole number"},
        {{"demo", demo, "--seed", "1e3"}, 2, "--seed must be a whole number"},
        {{"demo", demo, "--samples", "nan"}, 2, "--samples is not a number: nan"},
        {{"sql", m_file, "--company", "nan", "-e", "select 1 from dual"},
         2,
         "--company is not a number: nan"},
        {{"sql", m_file, "--company", "inf", "-e", "select 1 from dual"},
         2,
         "--company is not a number: inf"},
        {{"sql", m_file, "--number", "x=nan", "-e", "select :x from dual"},
         2,
         "--number is not a number: nan"},
        {{"sql", m_file, "--clock-shift", "1e308", "-e", "select sysdate from dual"},
         2,
         "--clock-shift must be a number of hours from -876600 to 876600"},
        {{"sql", m_file, "-f", "/dev/zero"}, 1, "the script /dev/zero is longer than"},
        {{"role-password", m_file, "--role-password-file", "/dev/zero"},
         1,
         "the role password file /dev/zero is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = orbexDb(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // The bad options must be found before the database is created, or a refused command would
    // leave a file behind.
    EXPECT_FALSE(QFile::exists(demo));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The same setting from the environment gives exit code 1, where the --clock-shift option
    // gives 2.
    env.insert("ORBEX_SYSDATE_SHIFT_HOURS", "1e20");
    const Result shifted = orbexDb({"sql", m_file, "-e", "select sysdate from dual"}, {}, env);
    EXPECT_EQ(shifted.exitCode, 1);
    EXPECT_TRUE(shifted.err.contains("ORBEX_SYSDATE_SHIFT_HOURS must be a number of hours"))
        << shifted.err.toStdString();
}

TEST_F(OrbexDb, ALockedDatabaseIsReportedAtOnce)
{
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.toUtf8().constData(), &holder), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets other connections read; the exclusive locking
    // mode keeps readers out as well. The table is created inside the open transaction and goes
    // away with the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "CREATE TABLE held (a);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // One command that only queries and one that changes the database, as both must report the
    // lock. script() serves here just to write the password file.
    for (const QStringList& args :
         {QStringList{"sql", m_file, "-e", "select 1 from dual"},
          QStringList{"role-password", m_file, "--role-password-file", script("new\n")}}) {
        const Result r = orbexDb(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("is locked by another process; try again later"))
            << r.err.toStdString();
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    // In exclusive locking mode the end of the transaction does not release the lock; closing the
    // connection does.
    sqlite3_close(holder);
}

#ifndef _WIN32
// A file the user may not read, and one in a folder the user may not write to. Root may do
// both, so as root orbex-db runs as the unprivileged user "nobody" (through setpriv).
TEST_F(OrbexDb, PermissionProblemsAreNamed)
{
    // Stays empty for an ordinary user, whose run starts the program directly. The checks on this
    // list below choose the permissions that shut out the user who will really run the program.
    QStringList prefix;
    if (geteuid() == 0) {
        if (QStandardPaths::findExecutable("setpriv").isEmpty()) {
            GTEST_SKIP() << "running as root without setpriv: root may read any file";
        }
        // The extra groups are dropped too; otherwise a right granted to one of root's groups
        // could still open the file.
        prefix = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    // Does not go through orbexDb because under setpriv the program itself becomes an argument,
    // after the options that change the user.
    auto run = [&](const QString& file) {
        QProcess process;
        const QString program = QString::fromLocal8Bit(qgetenv("ORBEX_BINARY_DIR"))
                                + "/bin/orbex-db";
        const QStringList args{"sql", file, "-e", "select 1 from dual"};
        if (prefix.isEmpty())
            process.start(program, args);
        else
            process.start("setpriv", prefix + QStringList{program} + args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return Result{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
    };
    // The owner may do everything; the group and others may read and enter but not write. So
    // "nobody" can reach a file in such a folder but cannot create one beside it.
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // The folders on the way must be open to "nobody"; this test changes none of them.
    if (!prefix.isEmpty()) {
        // Climbs from the parent of the test's folder up to the root. One folder without the
        // execute bit for others would keep "nobody" from reaching the database, and the error
        // would then be about the path and not about the file.
        for (QString dir = QFileInfo(m_dir.path()).absolutePath(); dir != "/";
             dir = QFileInfo(dir).absolutePath())
            if (!(QFile::permissions(dir) & QFile::ExeOther)) {
                GTEST_SKIP() << dir.toStdString() << " is closed to other users";
            }
    }
    QFile::setPermissions(m_dir.path(), all);

    // The file only its owner (root, or the user with its read bit taken) may read.
    ASSERT_TRUE(QFile::setPermissions(
        m_file, prefix.isEmpty() ? QFile::WriteOwner : QFile::ReadOwner | QFile::WriteOwner));
    const Result unreadable = run(m_file);
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_TRUE(unreadable.err.contains("insufficient privileges: this user may not read"))
        << unreadable.err.toStdString();

    // Readable by all, in a folder this user may not write to: no working files can be made.
    const QString folder = m_dir.path("closed");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString inside = folder + "/plant.db";
    orbex::test::copyFixture(inside.toStdString());
    QFile::setPermissions(inside, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                      | QFile::ReadOther);
    // As root, the usual rights are enough, since the program runs as another user who may not
    // write here. An ordinary user owns the folder, so its own write bit has to go.
    QFile::setPermissions(folder, prefix.isEmpty() ? QFile::ReadOwner | QFile::ExeOwner : all);
    const Result closed = run(inside);
    // Done before the expectations, because the file inside can be deleted only while its folder
    // is writable.
    QFile::setPermissions(folder, all | QFile::WriteOwner);
    EXPECT_EQ(closed.exitCode, 1);
    EXPECT_TRUE(closed.err.contains("cannot create its working files")) << closed.err.toStdString();
}
#endif
