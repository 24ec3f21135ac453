#pragma once

// The few file-system calls the safe writer needs that Qt does not offer with their error
// numbers (exclusive creation, flushing to the disk, keeping owner and mode, replacing in one
// step). One implementation per platform: FilePlatformPosix.cpp, FilePlatformWindows.cpp.
// Every call returns 0 or the system's error number (errno values on both platforms).

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <QByteArray>
#include <QString>

namespace orbex::fileout::platform {

enum class Kind {
    Missing, // nothing there
    Regular, // a plain file
    Folder,
    Other, // a device, a pipe, a socket: nothing the module may replace
};

// What is at `path`, links followed. `error` is set when it cannot be told (other than
// "nothing there"); `writable` is false for a file held read-only or one the user may not
// write to.
struct PathInfo
{
    Kind kind = Kind::Missing;
    bool readOnly = false; // a file marked read-only (no owner write permission)
    bool mayWrite = true;  // the user may write to it (meaningful for Regular)
    bool danglingLink = false;
    int error = 0;
};
PathInfo inspect(const QString& path);

// Creates `path`, which must not exist, for writing; permissions as for any new file of
// the user (the process's mask applied).
int createExclusive(const QString& path, intptr_t* handle);
int writeAll(intptr_t handle, const char* data, size_t size);
// Everything written reaches the disk; then the handle is closed (also on failure).
int syncAndClose(intptr_t handle);
void closeQuietly(intptr_t handle);
// Gives the file at `temporary` the permissions (and where allowed the owner) of `model`.
int copyPermissions(const QString& model, const QString& temporary);
// Renames `from` over `to` in one step and makes the rename itself durable.
int replace(const QString& from, const QString& to);
void removeQuietly(const QString& path);
// The longest file name (one path component) in bytes the platform takes, encoded as it
// stores names.
int maxNameBytes();
QByteArray encodedName(const QString& name);

// Descriptors of the C library, for catching standard error (StandardErrorCapture).
int standardErrorNumber();
int duplicateDescriptor(int fd);
int redirectDescriptor(int from, int to);
void closeDescriptor(int fd);
int descriptorOf(FILE* file);

} // namespace orbex::fileout::platform
