#include "db/Connection.h"
#include "db/DatabaseError.h"

namespace orbex::db {

std::unique_ptr<Connection> adoptEmbedded(void* handle);
std::unique_ptr<Connection> openEmbedded(const Database& database);
std::unique_ptr<Connection> adoptOdbc(void* handle);
std::unique_ptr<Connection> openOdbc(const Database& database);

namespace {

bool isDriver(const QString& driver, const char* name)
{
    return driver.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void unknownDriver(const QString& driver)
{
    throw DatabaseError(QStringLiteral("Driver de banco de dados desconhecido: '%1' "
                                       "(use embedded ou odbc).").arg(driver));
}

} // namespace

std::unique_ptr<Connection> adoptConnection(const QString& driver, void* handle)
{
    if (isDriver(driver, "embedded"))
        return adoptEmbedded(handle);
    if (isDriver(driver, "odbc"))
        return adoptOdbc(handle);
    unknownDriver(driver);
}

std::unique_ptr<Connection> openConnection(const QString& driver, const Database& database)
{
    if (isDriver(driver, "embedded"))
        return openEmbedded(database);
    if (isDriver(driver, "odbc"))
        return openOdbc(database);
    unknownDriver(driver);
}

} // namespace orbex::db
