/*
 * Creates and replaces files that only their owner can read, reporting failures as
 * std::runtime_error. On POSIX systems both createPrivateFile and writePrivateFile get their
 * descriptor from createOwnerOnly, which insists on making the file itself. writePrivateFile
 * therefore first runs checkReplaceable and removes the old file. The Windows branches use plain
 * streams, and checkReplaceable passes everything there.
 */
#include "server/PrivateFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orbex::server {

namespace {

#ifndef _WIN32
[[noreturn]] void fail(const std::string& path, const std::string& why)
{
    throw std::runtime_error("cannot write " + path + ": " + why);
}

std::string lastError()
{
    return std::strerror(errno);
}

// A new file, owner-only from its creation: O_EXCL refuses whatever is there (a link too,
// dangling or not), and the mode is set on the open file, not by a name that could change.
int createOwnerOnly(const std::string& path)
{
    // The umask can only take bits away from this mode, so fchmod below sets it exactly. O_CLOEXEC
    // keeps the descriptor from programs started through exec.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        fail(path, errno == EEXIST ? std::string("it already exists") : lastError());
    struct stat st
    { };
    // fstat reads the mode back, so a file system that accepts fchmod but still reports group or
    // other bits is refused as well.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::fstat(fd, &st) != 0
        || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0 || st.st_uid != ::geteuid()) {
        const std::string why = "it cannot be made readable by its owner only (" + lastError()
                                + ")";
        ::close(fd);
        ::unlink(path.c_str());
        fail(path, why);
    }
    return fd;
}
#endif

} // namespace

void createPrivateFile(const std::string& path)
{
#ifdef _WIN32
    std::ifstream existing(path);
    if (existing)
        throw std::runtime_error("file already exists: " + path);
    std::ofstream out(path, std::ios::binary);
    if (!out)
        throw std::runtime_error("cannot create " + path);
#else
    const int fd = createOwnerOnly(path);
    if (::close(fd) != 0) {
        // Saved before unlink, which may overwrite errno.
        const std::string why = lastError();
        ::unlink(path.c_str());
        fail(path, why);
    }
#endif
}

void checkReplaceable(const std::string& path)
{
#ifndef _WIN32
    struct stat st
    { };
    // lstat looks at the link itself; stat would follow it, and the S_ISLNK test could not
    // succeed.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return;
        fail(path, lastError());
    }
    if (S_ISLNK(st.st_mode))
        fail(path, "it is a symbolic link, which is not followed");
    if (!S_ISREG(st.st_mode))
        fail(path, "it is not a regular file");
    if (st.st_uid != ::geteuid())
        fail(path, "it belongs to another user");
#else
    (void)path;
#endif
}

void writePrivateFile(const std::string& path, const std::string& content)
{
#ifdef _WIN32
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing first flushes the buffer, so a failure in that last write also shows in the test of
    // out.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
#else
    checkReplaceable(path);
    // The old file is removed, not truncated, because createOwnerOnly refuses an existing name.
    // ENOENT is fine: there was nothing to replace.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        fail(path, lastError());
    const int fd = createOwnerOnly(path);
    std::size_t written = 0;
    // write may take only part of the data: if 4096 of 10000 bytes are accepted, the next call
    // starts at 4096 with 5904 left. A call interrupted by a signal is repeated from the same
    // place. Empty content skips the loop and leaves an empty file.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const std::string why = lastError();
            ::close(fd);
            ::unlink(path.c_str());
            fail(path, why);
        }
        written += std::size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string why = lastError();
        ::unlink(path.c_str());
        fail(path, why);
    }
#endif
}

} // namespace orbex::server
