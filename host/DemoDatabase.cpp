#include "host/DemoDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "server/Demo.h"

namespace orbex::host {

QString defaultDemoDatabasePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("demo.orbex"));
}

void ensureDemoDatabase(const QString& file)
{
    if (QFileInfo::exists(file))
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    server::DemoOptions options;
    // The role password a plant chose for its demo; without one the generator draws a random
    // one, and the host then logs in without enabling the role.
    if (qEnvironmentVariableIsSet("ORBEX_ROLE_PASSWORD"))
        options.rolePassword = qEnvironmentVariable("ORBEX_ROLE_PASSWORD").toStdString();
    server::createDemoDatabase(QDir::toNativeSeparators(file).toStdString(), options);
}

QString demoUser()
{
    return QStringLiteral("DEMO");
}

} // namespace orbex::host
