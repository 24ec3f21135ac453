#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QString>

#include "host/HostOptions.h"
#include "host/HostSession.h"

namespace orbex::host {

// The secrets of a login, from the environment only (never from the command line):
// ORBEX_PASSWORD for an ODBC login, ORBEX_ROLE_PASSWORD for role ORBEX_USER.
struct LoginSecrets
{
    std::optional<QString> password;     // set (maybe empty): used as is, nothing asked
    std::optional<QString> rolePassword; // set: the role is enabled with it

    static LoginSecrets fromEnvironment();
};

// Asks for the password of an ODBC login (the interactive host's dialog); nothing when the
// user cancels. A run without a screen has none and logs in without a password.
using PasswordPrompt = std::function<std::optional<QString>(const QString& connection)>;

// A login that could not be made; what() is a Portuguese message (UTF-8) for the user.
class LoginError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What is wrong with the secrets before any login is tried (a role password that is set
// but empty); empty when nothing is.
QString secretsProblem(const LoginSecrets& secrets);

// The connection string handed to the driver: the one given, with the password of
// ORBEX_PASSWORD or of `ask` (when there is one) added. Nothing when the user cancelled.
std::optional<QString> odbcConnectionString(const QString& connection, const LoginSecrets& secrets,
                                            const PasswordPrompt& ask);

// The one login of orbex-host and orbex-host r210: the ODBC connection or the embedded file
// (the demo database, made on first use, when none is named), then the session prepared as
// the ERP does (role, national-language parameters, company). Throws LoginError.
std::unique_ptr<HostSession> logIn(const LoginOptions& login, const LoginSecrets& secrets,
                                   const PasswordPrompt& ask);

} // namespace orbex::host
