/*
 * Builds the module's database settings in layers: the defaults of a fresh ModuleSettings, then an
 * INI file, then environment variables, each later layer replacing values of the earlier ones. The
 * parameterless load takes one snapshot of the process environment and uses it both to find the
 * file and to override its values. A missing file is no error; the other layers still give a
 * result.
 */
#include "module/core/ModuleSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace orbex {

QString ModuleSettings::defaultFile(const QProcessEnvironment& env)
{
    // Set but empty counts as not set here, unlike the overrides in load, where an empty value
    // replaces the file's.
    const QString explicitFile = env.value(QStringLiteral("ORBEX_SETTINGS_FILE"));
    if (!explicitFile.isEmpty())
        return explicitFile;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("Orbex/orbex-r210.ini"));
}

ModuleSettings ModuleSettings::load()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    return load(defaultFile(env), env);
}

ModuleSettings ModuleSettings::load(const QString& file, const QProcessEnvironment& env)
{
    ModuleSettings settings;
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        QSettings ini(file, QSettings::IniFormat);
        // Only the driver keeps its default when the key is missing; the server and user names
        // become empty.
        settings.driver = ini.value(QStringLiteral("database/driver"), settings.driver).toString();
        settings.serverName = ini.value(QStringLiteral("database/server_name")).toString();
        settings.userName = ini.value(QStringLiteral("database/user_name")).toString();
        if (ini.contains(QStringLiteral("database/password")))
            settings.password =
                SecretText(ini.value(QStringLiteral("database/password")).toString());
        if (ini.contains(QStringLiteral("role/password")))
            settings.rolePassword =
                SecretText(ini.value(QStringLiteral("role/password")).toString());
    }
    // Tests for presence, not content: ORBEX_SERVER_NAME set to an empty text clears the name read
    // from the file.
    if (env.contains(QStringLiteral("ORBEX_DB_DRIVER")))
        settings.driver = env.value(QStringLiteral("ORBEX_DB_DRIVER"));
    if (env.contains(QStringLiteral("ORBEX_SERVER_NAME")))
        settings.serverName = env.value(QStringLiteral("ORBEX_SERVER_NAME"));
    if (env.contains(QStringLiteral("ORBEX_USER_NAME")))
        settings.userName = env.value(QStringLiteral("ORBEX_USER_NAME"));
    if (env.contains(QStringLiteral("ORBEX_PASSWORD")))
        settings.password = SecretText(env.value(QStringLiteral("ORBEX_PASSWORD")));
    if (env.contains(QStringLiteral("ORBEX_ROLE_PASSWORD")))
        settings.rolePassword = SecretText(env.value(QStringLiteral("ORBEX_ROLE_PASSWORD")));
    // Runs after both layers, so a blank driver from either one ends as "embedded".
    if (settings.driver.trimmed().isEmpty())
        settings.driver = QStringLiteral("embedded");
    return settings;
}

} // namespace orbex
