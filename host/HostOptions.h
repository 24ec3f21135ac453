#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

class QSettings;

namespace orbex::host {

// The login both commands take (orbex-host and orbex-host r210): --db, --user, --company,
// --module.
struct LoginOptions
{
    QString database;       // embedded database file; empty: the demo database
    QString odbcConnection; // ODBC connection string; when set, the embedded file is unused
    QString user;           // login of the embedded session; empty: the demo user
    double company = 1;     // the company set on the host's session at login
    QString modulePath;     // the module library; empty: beside the host
};

// What orbex-host was asked to do: the command line over the settings file.
struct HostOptions : LoginOptions
{
    int language = 1;      // 1 Portuguese, 2 Spanish, 3 English
    QString openR210;      // "", "modal" or "modeless": opened once the host is up
    QString screenshotDir; // take screenshots of the host and an R210 window, then quit
    bool help = false;
};

// One option of a command: its name and whether a value follows it.
struct OptionSpec
{
    QString name;
    bool takesValue = true;
};

// How a command line was read: --help (or -h) ends the reading.
struct CommandLineRead
{
    bool help = false;
    QString error; // Portuguese message; empty when the line was understood
};

// Reads a command line by the table `known`, handing each option and its value to `take`
// (which returns a message on a wrong value). An unknown option, a missing value, an option
// given twice and a value holding a control character (a line break, a tab) are errors.
CommandLineRead
readCommandLine(const QStringList& arguments, const QList<OptionSpec>& known,
                const std::function<QString(const QString& option, const QString& value)>& take);

// The login options, as both commands read them.
QList<OptionSpec> loginOptionSpecs();
// Applies one of the login options to `login`; returns the message of a wrong value. A
// connection string with a password is refused: a command line is seen by every user.
QString takeLoginOption(const QString& option, const QString& value, LoginOptions& login);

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

// A company number as the server reads it back exactly ("1", "2.5", "1234567").
QString companyText(double company);

} // namespace orbex::host
