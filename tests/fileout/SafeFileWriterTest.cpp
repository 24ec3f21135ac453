// The one writer of the module's files, on real files: targets it refuses before anything is
// written, the temporary beside the target, permissions, long names, links and a full disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "fileout/SafeFileWriter.h"
#include "fileout/StandardErrorCapture.h"
#include "tests/support/TempDir.h"

using orbex::fileout::FileError;
using orbex::fileout::SafeFileWriter;
using orbex::test::TempDir;

namespace {

// ASSERT_TRUE needs a void function and leaves only this helper, not the test that called it. The
// file is closed on return, so the bytes are in place for the next step.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file gives the same empty result as an empty one, so the tests compare
// with contents that are not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Temporaries start with a dot, so a listing without Hidden would overlook one left behind; System
// adds pipes and broken links. Sorting by name lets the tests compare with a written-out list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Keeps the permission bits and drops the file type. A path that cannot be read gives 0, which
// matches none of the expected modes.
mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The message a refused or failed target gives.
QString failureOf(const std::function<void()>& work)
{
    // Returns an empty text if nothing was thrown. Exceptions other than FileError pass through
    // and fail the test. A writer made inside work is already destroyed when the message is
    // returned.
    try {
        work();
    } catch (const FileError& e) {
        return e.message();
    }
    return {};
}

TEST(SafeFileWriter, RefusesTargetsThatCannotTakeAFileBeforeWritingAnything)
{
    TempDir dir;
    QDir().mkdir(dir.path("pasta"));
    const QString fifo = dir.path("fila");
    // Opening a pipe for writing waits until someone reads it, so a writer that opened this target
    // without looking at its type first could hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // The folder itself is writable, and replacing a file by rename asks only for that. The
    // refusal therefore has to come from looking at the file's own permissions.
    const QString readOnly = dir.path("somente-leitura.pdf");
    writeFile(readOnly, "kept");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QString dangling = dir.path("ligacao.pdf");
    // The folder nada does not exist, so the link leads nowhere.
    ASSERT_TRUE(QFile::link(dir.path("nada/aqui.pdf"), dangling));
    const struct
    {
        const char* name;
        QString target;
        const char* reason;
    } cases[] = {
        {"a folder", dir.path("pasta"), "o caminho é uma pasta."},
        {"a missing folder", dir.path("nao/existe.pdf"), "não existe."},
        {"a pipe", fifo, "não é um arquivo comum"},
        {"a device", QStringLiteral("/dev/null"), "não é um arquivo comum"},
        {"a read-only file", readOnly, "somente leitura"},
        {"a link to nothing", dangling, "ligação simbólica"},
        {"an empty path", QString(), "o caminho está vazio."},
    };
    // Taken after the folder, pipe, file and link are set up, so any later difference comes from
    // the writer.
    const QStringList before = entries(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reason is checked twice, from the question asked in advance and from the exception,
        // so the two cannot drift apart.
        EXPECT_TRUE(SafeFileWriter::targetProblem(c.target).contains(QString::fromUtf8(c.reason)))
            << SafeFileWriter::targetProblem(c.target).toStdString();
        // Only constructed, with neither write nor commit: the refusal must come from the
        // constructor.
        const QString message = failureOf([&] { SafeFileWriter out(c.target); });
        EXPECT_TRUE(message.startsWith("Não foi possível gravar o arquivo \""))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
        // The empty path has no name to look for, and for the broken link the test leaves open
        // which path the message names.
        if (!c.target.isEmpty() && c.target != dangling) {
            EXPECT_TRUE(message.contains(c.target))
                << "names the target: " << message.toStdString();
        }
        EXPECT_FALSE(message.contains(".tmp")) << "never the temporary: " << message.toStdString();
    }
    EXPECT_EQ(entries(dir.path()), before) << "nothing created beside the targets";
    EXPECT_EQ(readFile(readOnly), "kept");
    struct stat st;
    // If a regular file had been moved over the device, its type would have changed.
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null stays a device";
}

TEST(SafeFileWriter, AFolderTheUserMayNotWriteInIsRefusedAtOnce)
{
    // Permission checks do not hold root back, so the refusal could not be provoked.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "an administrator may write in any folder";
    }
    TempDir dir;
    QDir().mkdir(dir.path("fechada"));
    // Read and execute without write: the folder can be entered and listed, but no file can be
    // created in it.
    QFile::setPermissions(dir.path("fechada"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString message = failureOf([&] { SafeFileWriter out(dir.path("fechada/a.pdf")); });
    EXPECT_TRUE(message.contains("permissão negada")) << message.toStdString();
    QFile::setPermissions(dir.path("fechada"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(SafeFileWriter, TheTargetChangesOnlyAtCommitAndKeepsItsPermissions)
{
    TempDir dir;
    const QString target = dir.path("r210.pdf");
    writeFile(target, "old");
    // Owner read and write plus group read is 0640, the mode expected again after the commit.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ReadGroup);
    // A neighbour with a likely name for a temporary. It must survive, so the writer may not
    // simply take such a name for itself.
    writeFile(dir.path("r210.pdf.part"), "the user's own file");
    {
        SafeFileWriter out(target);
        // Beside the target means on the same file system, which a rename into its place requires.
        EXPECT_EQ(QFileInfo(out.temporaryPath()).absolutePath(), dir.path());
        EXPECT_TRUE(QFileInfo(out.temporaryPath()).fileName().startsWith(".r210.pdf."));
        out.write(QByteArray(600 * 1024, 'x')); // more than the writer keeps in memory
        out.write("new");
        EXPECT_EQ(readFile(target), "old") << "nothing replaced before commit";
        out.commit();
    }
    // Both writes must arrive complete and in order, although the first goes past the memory
    // buffer and the second is tiny.
    EXPECT_EQ(readFile(target), QByteArray(600 * 1024, 'x') + "new");
    EXPECT_EQ(modeOf(target), mode_t(0640));
    EXPECT_EQ(readFile(dir.path("r210.pdf.part")), "the user's own file");
    EXPECT_EQ(entries(dir.path()), QStringList({"r210.pdf", "r210.pdf.part"}));
}

TEST(SafeFileWriter, ANewFileGetsTheUsersUsualPermissions)
{
    TempDir dir;
    // The mask belongs to the whole process, so the old one is kept and put back after the commit.
    // With 022, the usual 0666 of a new file becomes 0644, whatever mask the tests were started
    // with.
    const mode_t mask = ::umask(022);
    {
        SafeFileWriter out(dir.path("novo.xlsx"));
        out.write("x");
        out.commit();
    }
    ::umask(mask);
    EXPECT_EQ(modeOf(dir.path("novo.xlsx")), mode_t(0644));
}

TEST(SafeFileWriter, WithoutCommitTheTemporaryGoesAndTheTargetStays)
{
    TempDir dir;
    const QString target = dir.path("r.pdf");
    writeFile(target, "old");
    // Declared outside the block, because the path is needed after the writer is gone.
    QString temporary;
    {
        SafeFileWriter out(target);
        temporary = out.temporaryPath();
        out.write("half");
        EXPECT_TRUE(QFileInfo::exists(temporary));
    }
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(entries(dir.path()), QStringList({"r.pdf"}));
}

// Both are open at once and both commit: the later commit decides the contents, and no temporary
// stays behind.
TEST(SafeFileWriter, TwoWritersOfOneTargetNeverShareTheirTemporary)
{
    TempDir dir;
    const QString target = dir.path("r.pdf");
    SafeFileWriter a(target);
    SafeFileWriter b(target);
    EXPECT_NE(a.temporaryPath(), b.temporaryPath());
    a.write("a");
    b.write("b");
    a.commit();
    b.commit();
    EXPECT_EQ(readFile(target), "b");
    EXPECT_EQ(entries(dir.path()), QStringList({"r.pdf"}));
}

TEST(SafeFileWriter, NamesUpToTheLongestTheSystemTakesAreWritten)
{
    TempDir dir;
    // The usual limit is 255 bytes for one name. The temporary's name adds to the target's, so at
    // these lengths it has to be shortened while the target keeps its full name.
    for (int length : {251, 252, 253, 254, 255}) {
        SCOPED_TRACE(length);
        // The 4 characters of ".pdf" are taken off, so the whole name has the given length: 251
        // times r plus 4 makes 255.
        const QString name = QString(length - 4, u'r') + ".pdf";
        SafeFileWriter out(dir.path(name));
        EXPECT_LE(QFile::encodeName(QFileInfo(out.temporaryPath()).fileName()).size(), 255);
        out.write("ok");
        out.commit();
        EXPECT_EQ(readFile(dir.path(name)), "ok");
    }
    // Two bytes a character: the temporary's name is cut between characters, not inside one.
    const QString accented = QString(125, u'ç') + ".pdf"; // 254 bytes
    SafeFileWriter out(dir.path(accented));
    const QString temporary = QFileInfo(out.temporaryPath()).fileName();
    EXPECT_LE(QFile::encodeName(temporary).size(), 255);
    EXPECT_EQ(QString::fromUtf8(QFile::encodeName(temporary)), temporary);
    out.write("ç");
    out.commit();
    EXPECT_EQ(readFile(dir.path(accented)), "ç");
    // Five names from the loop and the accented one; a forgotten temporary would make it more.
    EXPECT_EQ(entries(dir.path()).size(), 6);
}

TEST(SafeFileWriter, ALinkKeepsPointingAtTheFileItNames)
{
    TempDir dir;
    QDir().mkdir(dir.path("real"));
    writeFile(dir.path("real/r.pdf"), "old");
    ASSERT_TRUE(QFile::link(dir.path("real/r.pdf"), dir.path("atalho.pdf")));
    {
        SafeFileWriter out(dir.path("atalho.pdf"));
        // The writer works on the file behind the link. Replacing the path as given would turn the
        // link into a plain file and leave the real one old.
        EXPECT_EQ(out.target(), dir.path("real/r.pdf"));
        out.write("new");
        out.commit();
    }
    EXPECT_TRUE(QFileInfo(dir.path("atalho.pdf")).isSymLink());
    EXPECT_EQ(readFile(dir.path("real/r.pdf")), "new");
}

// A small file system of the test's own: a tmpfs in a private mount namespace (root only).
QString smallFileSystem(const QString& folder, const char* size)
{
    // Returns why the test has to be skipped, or an empty text once the file system is mounted.
    if (::geteuid() != 0)
        return QStringLiteral("needs root to mount a small file system");
    // The process gets its own view of the mounts, and the next call stops changes from spreading
    // to the rest of the system. Without both, the tmpfs could show up outside the test. This view
    // lasts after the test as well.
    if (::unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("no private mount namespace here");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("cannot make the mounts private");
    const QByteArray options = QByteArray("size=") + size;
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData())
        != 0)
        return QStringLiteral("cannot mount a tmpfs");
    return {};
}

TEST(SafeFileWriter, AFullDiskIsReportedAndTheOldFileStays)
{
    TempDir dir;
    const QString small = dir.path("pequeno");
    QDir().mkdir(small);
    const QString skip = smallFileSystem(small, "64k");
    if (!skip.isEmpty()) {
        GTEST_SKIP() << skip.toStdString();
    }
    const QString target = small + "/r.pdf";
    // Takes 20 of the 64 KiB, so the new data runs out of room while the old file is still there.
    writeFile(target, QByteArray(20 * 1024, 'o'));
    const QString message = failureOf([&] {
        SafeFileWriter out(target);
        // Offers 64 * 16 KiB = 1 MiB, far more than fits. Whether the error comes from a write or
        // only from the commit, it is caught, as both are inside the lambda.
        for (int i = 0; i < 64; ++i)
            out.write(QByteArray(16 * 1024, 'n'));
        out.commit();
    });
    EXPECT_TRUE(message.contains("não há espaço livre no disco")) << message.toStdString();
    EXPECT_TRUE(message.contains(target)) << message.toStdString();
    EXPECT_EQ(readFile(target), QByteArray(20 * 1024, 'o'));
    // The failed writer is already destroyed here, so its temporary must be gone too.
    EXPECT_EQ(entries(small), QStringList({"r.pdf"}));
    ::umount(QFile::encodeName(small).constData());
}

TEST(StandardErrorCapture, CatchesWhatALibraryPrintsAndCanGiveItBack)
{
    QByteArray caught;
    {
        orbex::fileout::StandardErrorCapture capture;
        std::fprintf(stderr, "[ERROR] the library speaks\n");
        // Read while the capture is still active; the end of the block then gives standard error
        // back.
        caught = capture.text();
    }
    EXPECT_EQ(caught, "[ERROR] the library speaks\n");
    std::fprintf(stderr, "standard error works again\n"); // shows in the test's output
}

} // namespace
