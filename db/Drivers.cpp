#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "server/Session.h"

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
                                       "(use embedded ou odbc).")
                            .arg(driver));
}

} // namespace

std::unique_ptr<Connection> adoptConnection(const QString& driver, void* handle)
{
    if (!isDriver(driver, "embedded") && !isDriver(driver, "odbc"))
        unknownDriver(driver);
    // The handle tells what it is, whatever driver the settings name for an own session: the
    // embedded server knows its open sessions, and the ODBC driver manager checks its own
    // handles without reading through a pointer it did not hand out. Nothing else is adopted.
    if (server::Session::isLive(handle))
        return adoptEmbedded(handle);
    try {
        return adoptOdbc(handle);
    } catch (const DatabaseError& e) {
        throw DatabaseError(
            QStringLiteral(
                "A conexão recebida não é uma sessão aberta do servidor Orbex embutido nem uma "
                "conexão ODBC aberta. Resposta do ODBC: %1")
                .arg(e.message()));
    }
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
