#pragma once

#include <QString>
#include <QTemporaryDir>

namespace orbex::test {

// A scratch folder removed when the test ends; path(name) gives a file inside it.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString path(const QString& fileName) const;

private:
    QTemporaryDir m_dir;
};

// The source tree's root, for golden files beside the tests (set by CTest).
QString sourceDir();

} // namespace orbex::test
