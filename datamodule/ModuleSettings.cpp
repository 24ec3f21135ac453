/*
 * Gathers the driver, server, user and passwords for a session the module opens by itself, in
 * three layers: the struct's defaults, then an INI file, then environment variables, each later
 * layer overriding the earlier ones. The file is first tested for passwords that other users can
 * read, and a refused file contributes only its message. The load() without arguments takes one
 * snapshot of the environment and uses it both to find the file and to override its values.
 */
#include "datamodule/ModuleSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace orbex {

namespace {

bool readableByOthers(const QString& file)
{
#ifdef _WIN32
    Q_UNUSED(file);
    return false; // the user's profile folder is private by its access list
#else
    // Either bit is enough: modes 640 and 604 count as readable by others, 600 does not.
    return QFile::permissions(file).testAnyFlags(QFile::ReadGroup | QFile::ReadOther);
#endif
}

} // namespace

QString ModuleSettings::defaultFile(const QProcessEnvironment& env)
{
    const QString explicitFile = env.value(QStringLiteral("ORBEX_SETTINGS_FILE"));
    // A variable set to empty text counts as absent here, unlike the overrides in load(), which
    // apply even when empty.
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
        // The test is for the key, not its value: an empty password entry in a group-readable file
        // still gets it refused, while a file with neither key may be readable by everyone.
        if ((ini.contains(QStringLiteral("database/password"))
             || ini.contains(QStringLiteral("role/password")))
            && readableByOthers(file)) {
            settings.refusal =
                QStringLiteral(
                    "O arquivo de configuração do módulo %1 guarda uma senha e pode ser lido por "
                    "outros usuários; ele foi recusado. Deixe-o legível só pelo dono "
                    "(chmod 600 %1).")
                    .arg(file);
        }
    }
    if (settings.refusal.isEmpty() && !file.isEmpty() && QFileInfo::exists(file)) {
        QSettings ini(file, QSettings::IniFormat);
        settings.driver = ini.value(QStringLiteral("database/driver"), settings.driver).toString();
        settings.serverName = ini.value(QStringLiteral("database/server_name")).toString();
        settings.userName = ini.value(QStringLiteral("database/user_name")).toString();
        // Assigned only when the key exists, so that isSet() stays false for a password nobody
        // configured.
        if (ini.contains(QStringLiteral("database/password")))
            settings.password = SecretText(
                ini.value(QStringLiteral("database/password")).toString());
        if (ini.contains(QStringLiteral("role/password")))
            settings.rolePassword = SecretText(
                ini.value(QStringLiteral("role/password")).toString());
    }
    // From here on, contains() decides: a variable set to empty text erases the value the file
    // gave.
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
    // A blank driver from either layer falls back to the default; the other values may stay empty.
    if (settings.driver.trimmed().isEmpty())
        settings.driver = QStringLiteral("embedded");
    return settings;
}

} // namespace orbex
