/*
 * Gives tests a scratch folder and the source root, which falls back to the current directory when
 * ORBEX_SOURCE_DIR is unset or empty.
 */
#include "tests/support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace orbex::test {

TempDir::TempDir()
{
    // Reported without stopping the test.
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
}

QString TempDir::path(const QString& fileName) const
{
    return QDir(m_dir.path()).filePath(fileName);
}

QString sourceDir()
{
    const QByteArray dir = qgetenv("ORBEX_SOURCE_DIR");
    return dir.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(dir);
}

} // namespace orbex::test
