// The safe writer's file-system calls on POSIX systems (Linux).
#include "fileout/FilePlatform.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace orbex::fileout::platform {

namespace {

QByteArray name(const QString& path)
{
    return QFile::encodeName(path);
}

int retryClose(int fd)
{
    // A close interrupted by a signal has closed the descriptor on Linux: never close twice.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

} // namespace

PathInfo inspect(const QString& path)
{
    PathInfo info;
    const QByteArray n = name(path);
    struct stat st;
    if (::stat(n.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT) {
            struct stat link;
            info.danglingLink = ::lstat(n.constData(), &link) == 0 && S_ISLNK(link.st_mode);
        } else {
            info.error = error;
        }
        return info;
    }
    if (S_ISDIR(st.st_mode))
        info.kind = Kind::Folder;
    else if (S_ISREG(st.st_mode))
        info.kind = Kind::Regular;
    else
        info.kind = Kind::Other;
    info.readOnly = (st.st_mode & S_IWUSR) == 0;
    info.mayWrite = ::access(n.constData(), W_OK) == 0;
    return info;
}

int createExclusive(const QString& path, intptr_t* handle)
{
    const int fd = ::open(name(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return errno;
    *handle = fd;
    return 0;
}

int writeAll(intptr_t handle, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(int(handle), data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= size_t(n);
    }
    return 0;
}

int syncAndClose(intptr_t handle)
{
    int error = 0;
    while (::fsync(int(handle)) != 0) {
        if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    const int closed = retryClose(int(handle));
    return error ? error : closed;
}

void closeQuietly(intptr_t handle)
{
    ::close(int(handle));
}

int copyPermissions(const QString& model, const QString& temporary)
{
    struct stat st;
    if (::stat(name(model).constData(), &st) != 0)
        return errno;
    const QByteArray target = name(temporary);
    // The owner first (only an administrator may give a file away; anyone else keeps it),
    // then the mode, which a change of owner may have cleared of its set-id bits.
    if (::geteuid() == 0)
        (void)::chown(target.constData(), st.st_uid, st.st_gid);
    else
        (void)::chown(target.constData(), uid_t(-1), st.st_gid);
    if (::chmod(target.constData(), st.st_mode & 07777) != 0)
        return errno;
    return 0;
}

int replace(const QString& from, const QString& to)
{
    if (::rename(name(from).constData(), name(to).constData()) != 0)
        return errno;
    // The rename is an entry of the folder: the folder is flushed too, so a power cut
    // cannot bring the old file back. A folder that cannot be opened for this is no
    // failure of the file itself.
    const int dir = ::open(name(QFileInfo(to).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return 0;
}

void removeQuietly(const QString& path)
{
    ::unlink(name(path).constData());
}

int maxNameBytes()
{
    return NAME_MAX;
}

QByteArray encodedName(const QString& fileName)
{
    return name(fileName);
}

int standardErrorNumber()
{
    return STDERR_FILENO;
}

int duplicateDescriptor(int fd)
{
    return ::dup(fd);
}

int redirectDescriptor(int from, int to)
{
    return ::dup2(from, to);
}

void closeDescriptor(int fd)
{
    ::close(fd);
}

int descriptorOf(FILE* file)
{
    return ::fileno(file);
}

} // namespace orbex::fileout::platform
