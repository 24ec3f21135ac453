#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>

namespace orbex::host {

// One "*BDE*" row handed to the module: the parameter's name (without the prefix), its
// value (nothing for NULL) and its position.
struct SessionRow
{
    QString name;
    std::optional<QString> value;
    int position = 0;
};

// The rows the host writes before DBSync: the connection's parameters, the default company
// and the language, in this order.
QList<SessionRow> sessionRows(const QString& serverName, const QString& userName, double company,
                              int language);

// The host's own login to the Orbex database, whose native handle it hands to the module.
// Failures are std::exception with the server's or the driver's text.
class HostSession
{
public:
    virtual ~HostSession() = default;

    // The embedded server: an existing database file, logged in as `user`.
    static std::unique_ptr<HostSession> openEmbedded(const QString& file, const QString& user);
    // A real server through the ODBC driver manager.
    static std::unique_ptr<HostSession> openOdbc(const QString& connectionString);

    // What DBSync receives: an orbex::server::Session* or an SQLHDBC.
    virtual void* handle() const = 0;
    virtual void execute(const QString& sql) = 0;
    virtual void insertSessionRow(const SessionRow& row) = 0;
    virtual QString serverName() const = 0;
    virtual QString userName() const = 0;

    // What the ERP does after logging in: the role (when a password is configured), the
    // session's national-language parameters and its company.
    void prepareSession(double company, const std::optional<QString>& rolePassword);
    // Writes the rows for the module (after clearing the "*BDE*" rows left by an earlier run).
    void writeSessionRows(const QList<SessionRow>& rows);
};

} // namespace orbex::host
