#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

namespace orbex::db {

class Query;
class Connection;

// A named connection. Queries reach it by its alias, matched without regard to case
// ("Data_Base" and "data_base" are the same connection). It either works on a native
// session handle that someone else opened (adopted with setHandle) or opens a session of
// its own from its parameter list when a query needs one.
//
// Drivers: "embedded" (the embedded Orbex server; the handle is an orbex::server::Session*)
// and "odbc" (the handle is an ODBC connection handle, SQLHDBC).
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    // Registers the alias; a second Database with the same alias replaces the first in the
    // look-up until it is destroyed.
    void setAliasName(const QString& alias);
    QString aliasName() const;
    static Database* findByAlias(const QString& alias);

    void setDriverName(const QString& driver);
    QString driverName() const;

    // Ordered NAME=VALUE lines; duplicates are kept and a look-up finds the first.
    QStringList params() const;
    // Refused (DatabaseError) while a handle is held, adopted or own.
    void setParams(const QStringList& lines);
    void setParamsText(const QString& text); // lines separated by CR LF or LF
    QString paramValue(const QString& name, bool* found = nullptr) const;

    // Runs before the connection opens a session by itself; a failure inside it stops the
    // opening (nothing is opened) and propagates to whatever asked for the connection.
    void setBeforeConnect(std::function<void(Database&)> handler);
    // Runs after the connection opened by itself, and only then (never on an adopted handle).
    // A failure inside it propagates to whatever opened the connection.
    void setAfterConnect(std::function<void(Database&)> handler);

    // Adopts a native session handle (no login, no after-connect); nullptr drops it. Dropping
    // an adopted handle never closes the other side's session. Closes every open dataset first.
    void setHandle(void* handle);
    void* handle() const;

    bool isConnected() const;
    bool isAdopted() const;
    // Opens a session of its own from the parameter list (no-op when already connected).
    void open();
    // Closes the datasets, then drops an adopted handle or closes an own session.
    void close();

    // Open datasets attached to this connection.
    void closeDataSets();
    QList<Query*> dataSets() const;

    // Internal: the driver connection of the current session (opened on demand).
    Connection& connection();
    void attach(Query* query);
    void detach(Query* query);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orbex::db
