// Compiled on Windows only: Excel and OpenOffice are found where their installers register
// them (the App Paths keys), then on the PATH.
#include "reportwindow/export/SpreadsheetApps.h"

#include <QSettings>

namespace orbex::reportwindow::xlsx {

namespace {

// Looks under the current user first, so a per-user registration wins over the machine-wide one;
// gives an empty string when neither holds a path.
QString registeredProgram(const QString& exe)
{
    for (const char* root : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
        const QSettings key(QStringLiteral("%1\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                                           "App Paths\\%2")
                                .arg(QLatin1String(root), exe),
                            QSettings::NativeFormat);
        // In the native format QSettings reads a key's unnamed default value under the name
        // "Default".
        const QString path = key.value(QStringLiteral("Default")).toString();
        if (!path.isEmpty())
            return path;
    }
    return {};
}

class WindowsSpreadsheetApps : public PathSpreadsheetApps
{
public:
    bool abrir_excel(const QString& file) override
    {
        // Without a registration the path is empty and this returns false; the PATH is not
        // searched for Excel.
        return startDetachedWithFile(registeredProgram(QStringLiteral("excel.exe")), file);
    }

    bool abrir_openoffice(const QString& file) override
    {
        // A missing registration and a failed start both give false here and lead on to the PATH
        // search.
        if (startDetachedWithFile(registeredProgram(QStringLiteral("soffice.exe")), file))
            return true;
        return PathSpreadsheetApps::abrir_openoffice(file);
    }
};

} // namespace

std::unique_ptr<SpreadsheetApps> platformSpreadsheetApps()
{
    return std::make_unique<WindowsSpreadsheetApps>();
}

} // namespace orbex::reportwindow::xlsx
