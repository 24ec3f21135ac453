/*
 * Hands a workbook to an office program found on the PATH, trying the candidate names in order
 * until one starts; every launch goes through startDetachedWithFile, which reports failure as
 * false.
 */
#include "reportwindow/export/SpreadsheetApps.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace orbex::reportwindow::xlsx {

QStringList officePrograms()
{
    return {QStringLiteral("libreoffice"), QStringLiteral("soffice"), QStringLiteral("openoffice4"),
            QStringLiteral("openoffice"), QStringLiteral("ooffice")};
}

bool startDetachedWithFile(const QString& program, const QString& file)
{
    // Callers may pass a failed lookup straight in: an empty name counts as not started.
    if (program.isEmpty())
        return false;
    // An absolute path never starts with "-", so the program cannot read it as an option.
    return QProcess::startDetached(program, {QFileInfo(file).absoluteFilePath()});
}

bool PathSpreadsheetApps::abrir_excel(const QString&)
{
    return false;
}

bool PathSpreadsheetApps::abrir_openoffice(const QString& file)
{
    // A program that is found but does not start is passed over for the next name.
    for (const QString& name : officePrograms()) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty() && startDetachedWithFile(program, file))
            return true;
    }
    return false;
}

#ifndef Q_OS_WIN
std::unique_ptr<SpreadsheetApps> platformSpreadsheetApps()
{
    return std::make_unique<PathSpreadsheetApps>();
}
#endif

} // namespace orbex::reportwindow::xlsx
