#pragma once

#include <optional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace orbex::host {

// Qt keeps a session's runtime files in XDG_RUNTIME_DIR. A run without one (from cron, a
// service) gets a private folder of its own (owner only), removed when this object ends,
// instead of Qt's complaint on standard error. Made before the application object.
class RuntimeFolder
{
public:
    RuntimeFolder()
    {
#ifndef _WIN32
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return;
        m_dir.emplace(QDir::tempPath() + QStringLiteral("/orbex-host-runtime-XXXXXX"));
        if (m_dir->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
#endif
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::optional<QTemporaryDir> m_dir;
};

} // namespace orbex::host
