#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QString>

namespace orbex::fileout {

// A file that could not be written; message() (and what(), as UTF-8) is the Portuguese text
// for the user: it names the target and says why.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Writes one file the module produces (a PDF, a workbook) so that the target is either left
// as it was or replaced whole by a complete file:
//
//  - the constructor refuses, before any work starts, a target that cannot take a new file:
//    a missing folder, a folder, a device, a pipe or other non-regular file, a file held
//    read-only, a folder the user may not write in;
//  - what is written goes to a temporary file of a unique name beside the target (so the
//    final rename stays on one file system, and two runs never share it); every write is
//    checked;
//  - commit() flushes it to the disk, closes it (checked), gives it the permissions of the
//    file it replaces and renames it over the target in one step;
//  - without commit() (a failure, an exception) the temporary is removed.
//
// A symbolic link as target is followed: the file it names is replaced, the link stays.
// A process killed while writing leaves at most its own temporary file, hidden and of a
// name no other run takes ("." + the target's name + "." + random letters + ".tmp").
// Every failure is a FileError naming the target (never the temporary) with the reason.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const QString& target);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Why `target` cannot take a new file (Portuguese, lowercase, ending in a full stop), or
    // an empty text. The constructor asks the same.
    static QString targetProblem(const QString& target);

    // The file replaced by commit(): absolute, a link followed.
    const QString& target() const { return m_target; }
    // The temporary, for a library that opens the file by name and writes it itself (it
    // must have closed it before commit()); UTF-8, as such libraries take names on every
    // platform.
    const QString& temporaryPath() const { return m_temporary; }
    QByteArray temporaryPathUtf8() const { return m_temporary.toUtf8(); }

    void write(const char* data, size_t size);
    void write(const QByteArray& bytes) { write(bytes.constData(), size_t(bytes.size())); }

    // Puts the written file in place (see the class comment). Once only.
    void commit();

    // The message of a failure to write this target for a system error number, or with a
    // reason of the caller's.
    QString failure(int systemError) const;
    QString failure(const QString& reason) const;

private:
    void flushBuffer();
    void discard();

    QString m_target;
    QString m_temporary;
    intptr_t m_handle = -1;
    std::vector<char> m_buffer;
    bool m_committed = false;
};

// A Portuguese reason for a system error number ("não há espaço livre no disco.").
QString reasonOf(int systemError);

} // namespace orbex::fileout
