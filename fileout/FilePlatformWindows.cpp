// The safe writer's file-system calls on Windows. Names travel as UTF-16 (the wide-character
// API), so any name the user can type works whatever the local code page.
#include "fileout/FilePlatform.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <QDir>
#include <QFileInfo>

namespace orbex::fileout::platform {

namespace {

std::wstring wide(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Brings Windows error codes to the errno values that reasonOf() has texts for; a file locked by
// another program thus reads as a denied permission, and a code not listed becomes EIO.
int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
    }
}

} // namespace

PathInfo inspect(const QString& path)
{
    PathInfo info;
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Nothing at the path is a normal answer: kind stays Missing and error 0. Another failure
        // also leaves Missing, but with error set, so callers must look at both.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            info.error = errnoOf(error);
        return info;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        info.kind = Kind::Folder;
    else if (attributes & FILE_ATTRIBUTE_DEVICE)
        info.kind = Kind::Other;
    else
        info.kind = Kind::Regular;
    info.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.mayWrite = !info.readOnly;
    return info;
}

int createExclusive(const QString& path, intptr_t* handle)
{
    // CREATE_NEW makes the check and the creation one step. A name already taken comes back as
    // EEXIST, the one error on which SafeFileWriter tries another name.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return errnoOf(GetLastError());
    *handle = reinterpret_cast<intptr_t>(h);
    return 0;
}

int writeAll(intptr_t handle, const char* data, size_t size)
{
    while (size > 0) {
        // WriteFile counts in 32 bits, so a larger size_t goes out in pieces of at most 1 GiB: 2.5
        // GiB takes pieces of 1, 1 and 0.5.
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle), data, chunk, &written, nullptr))
            return errnoOf(GetLastError());
        // Success without progress would repeat this loop forever, so it is reported as a full
        // disk.
        if (written == 0)
            return ENOSPC;
        data += written;
        size -= written;
    }
    return 0;
}

int syncAndClose(intptr_t handle)
{
    HANDLE h = reinterpret_cast<HANDLE>(handle);
    // The error is read before CloseHandle, which may overwrite it. The handle is closed even when
    // the flush failed, and the flush error is the one returned.
    const int error = FlushFileBuffers(h) ? 0 : errnoOf(GetLastError());
    const int closed = CloseHandle(h) ? 0 : errnoOf(GetLastError());
    return error ? error : closed;
}

void closeQuietly(intptr_t handle)
{
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

int copyPermissions(const QString& model, const QString& temporary)
{
    // Windows keeps permissions in the folder's inherited ACL; the attributes that matter to
    // a user (hidden, archive) are carried over, read-only never reaches here.
    const DWORD attributes = GetFileAttributesW(wide(model).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return errnoOf(GetLastError());
    const DWORD keep = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    // FILE_ATTRIBUTE_NORMAL is valid only by itself, so it is used just when neither attribute is
    // kept.
    if (!SetFileAttributesW(wide(temporary).c_str(), keep ? keep : FILE_ATTRIBUTE_NORMAL))
        return errnoOf(GetLastError());
    return 0;
}

int replace(const QString& from, const QString& to)
{
    // Write-through holds the call back until the move is on the disk. Copying is not allowed by
    // the flags, so a move to another volume fails instead of turning into a copy that could stop
    // halfway.
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return errnoOf(GetLastError());
    return 0;
}

void removeQuietly(const QString& path)
{
    DeleteFileW(wide(path).c_str());
}

int maxNameBytes()
{
    return 255 * 2; // 255 UTF-16 units
}

QByteArray encodedName(const QString& fileName)
{
    // Two bytes per UTF-16 unit, the measure maxNameBytes() uses: "nota" gives 8. The constructor
    // copies the bytes, so the result outlives fileName.
    return QByteArray(reinterpret_cast<const char*>(fileName.utf16()), fileName.size() * 2);
}

int standardErrorNumber()
{
    return _fileno(stderr);
}

int duplicateDescriptor(int fd)
{
    return _dup(fd);
}

int redirectDescriptor(int from, int to)
{
    // _dup2 returns 0 on success, where the POSIX dup2 returns the new descriptor, so callers may
    // only test for a negative result.
    return _dup2(from, to);
}

void closeDescriptor(int fd)
{
    _close(fd);
}

int descriptorOf(FILE* file)
{
    return _fileno(file);
}

} // namespace orbex::fileout::platform
