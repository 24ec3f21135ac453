/*
 * Bytes go through a memory buffer into a temporary file, and commit() turns that file into the
 * target. The constructor resolves and checks the target before it creates the temporary; write()
 * may then be called repeatedly, and commit() ends the work. m_handle is -1 once the file is
 * closed, which makes further writes and commits throw, while m_committed tells the destructor
 * whether the temporary still has to be removed. System error numbers become the user's text
 * through reasonOf() and failure().
 */
#include "fileout/SafeFileWriter.h"

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include "fileout/FilePlatform.h"

namespace orbex::fileout {

namespace {

constexpr size_t kBufferSize = 256 * 1024;
constexpr int kNameAttempts = 100;
const QString kSuffix = QStringLiteral(".tmp");
constexpr int kRandomLetters = 8;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The target with a link followed to the file it names; a link that names nothing stays.
QString resolved(const QString& target)
{
    const QFileInfo info(target);
    const QString absolute = info.absoluteFilePath();
    if (!info.isSymLink())
        return absolute;
    // The canonical path is empty when the link names nothing; keeping the link's own path lets
    // targetProblem() recognise and report it.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? absolute : canonical;
}

QString randomLetters()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    // sizeof counts the closing zero, so 37 - 1 = 36 is the bound, and as bounded() excludes it
    // the index runs from 0 to 35.
    for (int i = 0; i < kRandomLetters; ++i)
        out += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return out;
}

// "." + the target's name, cut (never inside a character) so the whole name fits the
// platform's limit, + "." + random letters + ".tmp".
QString temporaryName(const QString& targetName)
{
    const int room = platform::maxNameBytes() - 2 - kRandomLetters - int(kSuffix.size());
    QString stem = targetName;
    while (!stem.isEmpty() && platform::encodedName(stem).size() > room) {
        // One UTF-16 unit goes at a time. A character made of two units loses its low half first,
        // and the high half left at the end must go with it.
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return QLatin1Char('.') + stem + QLatin1Char('.') + randomLetters() + kSuffix;
}

} // namespace

// toStdString() gives UTF-8, which message() relies on when it reads what() back.
FileError::FileError(const QString& message) : std::runtime_error(message.toStdString())
{ }

// Each text completes the sentence begun by failure(), hence the lowercase start and the full
// stop. A number without a text of its own is shown with the system's description.
QString reasonOf(int systemError)
{
    switch (systemError) {
    case ENOSPC: return QStringLiteral("não há espaço livre no disco.");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("a cota de disco do usuário se esgotou.");
#endif
    case EACCES:
    case EPERM: return QStringLiteral("permissão negada.");
    case EROFS: return QStringLiteral("o disco é somente leitura.");
    case ENOENT: return QStringLiteral("a pasta não existe.");
    case ENOTDIR: return QStringLiteral("uma parte do caminho não é uma pasta.");
    case EISDIR: return QStringLiteral("o caminho é uma pasta.");
    case ENAMETOOLONG: return QStringLiteral("o nome do arquivo é longo demais.");
    case EIO: return QStringLiteral("erro de entrada e saída no disco.");
    case EFBIG: return QStringLiteral("o arquivo ficou maior do que o disco permite.");
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EBUSY: return QStringLiteral("o arquivo está em uso.");
    default: break;
    }
    return QStringLiteral("erro do sistema %1 (%2).")
        .arg(systemError)
        .arg(QString::fromLocal8Bit(std::strerror(systemError)));
}

QString SafeFileWriter::targetProblem(const QString& target)
{
    if (target.isEmpty())
        return QStringLiteral("o caminho está vazio.");
    const QString path = resolved(target);
    const QFileInfo info(path);
    // Anything but a folder is refused here, including a parent path that names a file.
    const platform::PathInfo folder = platform::inspect(info.absolutePath());
    if (folder.kind != platform::Kind::Folder)
        return QStringLiteral("a pasta \"%1\" não existe.").arg(native(info.absolutePath()));
    const platform::PathInfo at = platform::inspect(path);
    // This comes before the switch because a dangling link also has kind Missing, which would
    // otherwise pass as a free name.
    if (at.danglingLink)
        return QStringLiteral("o caminho é uma ligação simbólica para um arquivo que não existe.");
    switch (at.kind) {
    // Missing without an error is the normal case of a new file, and the empty text means no
    // objection.
    case platform::Kind::Missing: return at.error ? reasonOf(at.error) : QString();
    case platform::Kind::Folder: return QStringLiteral("o caminho é uma pasta.");
    case platform::Kind::Other:
        return QStringLiteral("o destino não é um arquivo comum (é um dispositivo, uma fila ou "
                              "outro tipo especial) e não será substituído.");
    case platform::Kind::Regular: break;
    }
    // The owner's write permission, not only access(): a file marked read-only stays so even
    // for an administrator.
    if (at.readOnly)
        return QStringLiteral("o arquivo existente é somente leitura.");
    if (!at.mayWrite)
        return reasonOf(EACCES);
    // Write permission on the folder is not asked here; creating the temporary in the constructor
    // brings that failure out.
    return {};
}

// m_target is set first because failure() names it in the messages thrown below.
SafeFileWriter::SafeFileWriter(const QString& target) : m_target(resolved(target))
{
    const QString problem = targetProblem(target);
    if (!problem.isEmpty())
        throw FileError(failure(problem));
    const QFileInfo info(m_target);
    // Starting with EEXIST lets the loop run the first time. After that only a taken name leads to
    // another attempt; success or a different error ends it.
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        m_temporary = info.absolutePath() + QLatin1Char('/') + temporaryName(info.fileName());
        error = platform::createExclusive(m_temporary, &m_handle);
    }
    if (error) {
        m_handle = -1;
        throw FileError(failure(error));
    }
    m_buffer.reserve(kBufferSize);
}

SafeFileWriter::~SafeFileWriter()
{
    if (!m_committed)
        discard();
}

void SafeFileWriter::discard()
{
    // The file is closed before it is removed, since Windows does not delete it while this handle
    // is open.
    if (m_handle != -1)
        platform::closeQuietly(m_handle);
    m_handle = -1;
    if (!m_temporary.isEmpty())
        platform::removeQuietly(m_temporary);
}

void SafeFileWriter::flushBuffer()
{
    if (m_buffer.empty())
        return;
    const int error = platform::writeAll(m_handle, m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    if (error)
        throw FileError(failure(error));
}

void SafeFileWriter::write(const char* data, size_t size)
{
    if (m_handle == -1)
        throw FileError(failure(QStringLiteral("o arquivo já foi fechado.")));
    // Older bytes go out first to keep the order: with 200 KiB waiting and 100 KiB arriving, the
    // 200 are written and the 100 take their place.
    if (m_buffer.size() + size > kBufferSize)
        flushBuffer();
    // A block this large skips the buffer, which is empty by now: had it held even one byte, the
    // sum would have passed the limit and flushed it.
    if (size >= kBufferSize) {
        if (const int error = platform::writeAll(m_handle, data, size))
            throw FileError(failure(error));
        return;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
}

void SafeFileWriter::commit()
{
    if (m_handle == -1)
        throw FileError(failure(QStringLiteral("o arquivo já foi fechado.")));
    flushBuffer();
    const intptr_t handle = m_handle;
    // Cleared before the close, so that if syncAndClose() fails, discard() does not close the same
    // handle again, by then perhaps given to another file.
    m_handle = -1;
    if (const int error = platform::syncAndClose(handle))
        throw FileError(failure(error));
    // The file replaced keeps its permissions (and owner, where the user may give it).
    if (platform::inspect(m_target).kind == platform::Kind::Regular) {
        // Permissions are set before the rename, so the target never shows up under its name with
        // those of the temporary.
        if (const int error = platform::copyPermissions(m_target, m_temporary))
            throw FileError(failure(error));
    }
    if (const int error = platform::replace(m_temporary, m_target))
        throw FileError(failure(error));
    // Set only after the rename: a failure in an earlier step leaves it false, and the destructor
    // removes the temporary.
    m_committed = true;
}

QString SafeFileWriter::failure(int systemError) const
{
    return failure(reasonOf(systemError));
}

QString SafeFileWriter::failure(const QString& reason) const
{
    // Both values go into one arg() call, so a "%2" inside the file name is not taken for the
    // place of the reason.
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
        .arg(native(m_target), reason);
}

} // namespace orbex::fileout
