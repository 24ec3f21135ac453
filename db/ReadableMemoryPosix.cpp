#include "db/ReadableMemory.h"

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

namespace orbex::db {

namespace {

// A pipe kept for the process: the kernel copies what is written from the caller's memory
// and answers EFAULT, without a signal, when that memory cannot be read.
struct ProbePipe
{
    std::mutex mutex;
    int fds[2] = {-1, -1};
    bool ok = false;
    ProbePipe()
    {
        ok = ::pipe(fds) == 0;
        if (ok) {
            ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
            ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
            ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
            ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        }
    }
    ~ProbePipe()
    {
        if (ok) {
            ::close(fds[0]);
            ::close(fds[1]);
        }
    }
};

// The write itself, straight to the kernel on Linux: a sanitizer's wrapper of write() would
// report reading a block the process freed, which is exactly what may be handed over here and
// what the kernel's copy looks at only to say whether it can be read.
ssize_t probeWrite(int fd, const char* data, std::size_t size)
{
#if defined(__linux__)
    return ssize_t(::syscall(SYS_write, fd, data, size));
#else
    return ::write(fd, data, size);
#endif
}

} // namespace

bool isReadableMemory(const void* address, std::size_t size)
{
    if (!address)
        return false;
    static ProbePipe probe;
    if (!probe.ok)
        return false;
    const std::lock_guard lock(probe.mutex);
    const char* p = static_cast<const char*>(address);
    char sink[256];
    while (size > 0) {
        const std::size_t part = size < sizeof sink ? size : sizeof sink;
        ssize_t written;
        do
            written = probeWrite(probe.fds[1], p, part);
        while (written < 0 && errno == EINTR);
        if (written <= 0)
            return false; // EFAULT: not mapped, or not readable
        ssize_t drained;
        do
            drained = ::read(probe.fds[0], sink, std::size_t(written));
        while (drained < 0 && errno == EINTR);
        if (drained != written)
            return false;
        p += written;
        size -= std::size_t(written);
    }
    return true;
}

} // namespace orbex::db
