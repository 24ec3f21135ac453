#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class QSettings;

namespace orbex::host {

// What orbex-host was asked to do: the command line over the settings file.
struct HostOptions
{
    QString database;       // embedded database file; empty: the demo database
    QString odbcConnection; // ODBC connection string; when set, the embedded file is unused
    QString user;           // login of the embedded session; empty: the demo user
    int language = 1;       // 1 Portuguese, 2 Spanish, 3 English
    double company = 1;     // the company set on the host's session at login
    QString modulePath;     // the module library; empty: beside the host
    QString openR210;       // "", "modal" or "modeless": opened once the host is up
    QString screenshotDir;  // take screenshots of the host and an R210 window, then quit
    bool help = false;
};

struct ParseResult
{
    HostOptions options;
    QString error; // Portuguese message for the user; empty when the line was understood
};

// The settings file's values. A file that holds a password is refused (an error, no values)
// when other users of the machine may read it.
ParseResult readSettings(const QSettings& settings);

// Parses the arguments (without the program name) over `defaults` (read from the settings).
// A connection string with a password is refused: a command line is seen by every user.
ParseResult parseArguments(const QStringList& arguments, const HostOptions& defaults);

// A text with '=' is an ODBC connection string ("DSN=orbex;UID=scott"), anything else the
// file of an embedded database.
bool isConnectionString(const QString& database);

// Whether an ODBC connection string carries a password (PWD or PASSWORD, any case).
bool holdsPassword(const QString& connection);

// The connection string with PWD added, braced when the password could otherwise add or end
// attributes; an empty password adds nothing.
QString withPassword(const QString& connection, const QString& password);

QString usage();

// Moves `index` from an option onto its value and gives it in `target`; false, with the
// message in `error`, when the command line ends at the option.
bool takeOptionValue(const QStringList& arguments, int& index, QString& target, QString& error);

} // namespace orbex::host
