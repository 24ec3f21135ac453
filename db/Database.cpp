#include "db/Database.h"

#include <QPointer>

#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/Query.h"

namespace orbex::db {

namespace {

// Every live connection, in order of registration; the look-up takes the latest match.
QList<Database*>& registry()
{
    static QList<Database*> list;
    return list;
}

QString lineName(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return (eq < 0 ? line : line.left(eq)).trimmed();
}

} // namespace

struct Database::Private
{
    QString alias;
    QString driver = QStringLiteral("embedded");
    QStringList params;
    std::function<void(Database&)> beforeConnect;
    std::function<void(Database&)> afterConnect;
    std::unique_ptr<Connection> connection;
    QList<Query*> dataSets;
    bool connecting = false;
};

Database::Database(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    registry().append(this);
}

Database::~Database()
{
    // Datasets that outlive the connection must not keep a cursor of a session that goes.
    close();
    registry().removeAll(this);
}

void Database::setAliasName(const QString& alias)
{
    d->alias = alias;
    // Move to the end so that this one wins the look-up over an older namesake.
    registry().removeAll(this);
    registry().append(this);
}

QString Database::aliasName() const
{
    return d->alias;
}

Database* Database::findByAlias(const QString& alias)
{
    const QList<Database*>& list = registry();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i)->d->alias.compare(alias, Qt::CaseInsensitive) == 0)
            return list.at(i);
    }
    return nullptr;
}

void Database::setDriverName(const QString& driver)
{
    if (d->connection && driver.compare(d->driver, Qt::CaseInsensitive) != 0)
        throw DatabaseError(
            QStringLiteral("Não é possível trocar o driver de uma conexão aberta."));
    d->driver = driver;
}

QString Database::driverName() const
{
    return d->driver;
}

QStringList Database::params() const
{
    return d->params;
}

void Database::setParams(const QStringList& lines)
{
    if (d->connection)
        throw DatabaseError(
            QStringLiteral("Não é possível alterar os parâmetros de uma conexão aberta."));
    d->params = lines;
}

void Database::setParamsText(const QString& text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // The text form ends every line with a line break: the last, empty piece is no line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setParams(lines);
}

QString Database::paramValue(const QString& name, bool* found) const
{
    const QString wanted = name.trimmed();
    for (const QString& line : d->params) {
        if (lineName(line).compare(wanted, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            return eq < 0 ? QString() : line.mid(eq + 1);
        }
    }
    if (found)
        *found = false;
    return {};
}

void Database::setBeforeConnect(std::function<void(Database&)> handler)
{
    d->beforeConnect = std::move(handler);
}

void Database::setAfterConnect(std::function<void(Database&)> handler)
{
    d->afterConnect = std::move(handler);
}

void Database::setHandle(void* handle)
{
    closeDataSets();
    // Dropping an adopted connection only forgets the handle; an own session is closed.
    d->connection.reset();
    if (handle)
        d->connection = adoptConnection(d->driver, handle);
}

void* Database::handle() const
{
    return d->connection ? d->connection->nativeHandle() : nullptr;
}

bool Database::isConnected() const
{
    return d->connection != nullptr;
}

bool Database::isAdopted() const
{
    return d->connection && !d->connection->isOwn();
}

void Database::open()
{
    if (d->connection)
        return;
    if (d->connecting)
        throw DatabaseError(QStringLiteral("A conexão já está sendo aberta."));
    d->connecting = true;
    try {
        if (d->beforeConnect)
            d->beforeConnect(*this);
        d->connection = openConnection(d->driver, *this);
    } catch (...) {
        d->connecting = false;
        throw;
    }
    d->connecting = false;
    // A failing set-up step leaves the connection open with what was done so far and
    // reaches whatever asked for the connection.
    if (d->afterConnect)
        d->afterConnect(*this);
}

void Database::close()
{
    closeDataSets();
    d->connection.reset();
}

void Database::closeDataSets()
{
    // Closing detaches, so work on a copy.
    const QList<Query*> open = d->dataSets;
    for (Query* query : open)
        query->close();
}

QList<Query*> Database::dataSets() const
{
    return d->dataSets;
}

Connection& Database::connection()
{
    if (!d->connection)
        open();
    return *d->connection;
}

void Database::attach(Query* query)
{
    if (!d->dataSets.contains(query))
        d->dataSets.append(query);
}

void Database::detach(Query* query)
{
    d->dataSets.removeAll(query);
}

} // namespace orbex::db
