#pragma once

#include <memory>

#include <QString>
#include <QStringList>

namespace orbex::reportwindow::xlsx {

// Opens a finished workbook in the user's spreadsheet application. abrir_planilha tries
// Microsoft Excel first, then LibreOffice or OpenOffice; each returns false when its
// application is not there or does not start. The application keeps running on its own.
class SpreadsheetApps
{
public:
    virtual ~SpreadsheetApps() = default;
    virtual bool abrir_excel(const QString& file) = 0;
    virtual bool abrir_openoffice(const QString& file) = 0;
};

// Where no Excel can be driven (everywhere but Windows) abrir_excel fails, and
// abrir_openoffice starts the first of `officePrograms()` found on the PATH, detached, with
// the file's absolute path as its only argument (no shell, so blanks, accents and quotes in
// the name reach the program unchanged).
class PathSpreadsheetApps : public SpreadsheetApps
{
public:
    bool abrir_excel(const QString& file) override;
    bool abrir_openoffice(const QString& file) override;
};

// Names of the LibreOffice and OpenOffice programs, in the order they are looked for.
QStringList officePrograms();

// Starts `program` detached with the absolute path of `file` as its one argument.
bool startDetachedWithFile(const QString& program, const QString& file);

// The applications of this platform: the Windows one where compiled on Windows.
std::unique_ptr<SpreadsheetApps> platformSpreadsheetApps();

} // namespace orbex::reportwindow::xlsx
