#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace orbex {

// A password held in memory: it has no implicit conversion and no debug output, so it can
// only reach a statement by an explicit reveal(); it is overwritten when it goes.
class SecretText
{
public:
    SecretText() = default;
    explicit SecretText(const QString& text) : m_text(text), m_set(true) { }
    SecretText(const SecretText&) = default;
    SecretText& operator=(const SecretText&) = default;
    ~SecretText() { m_text.fill(QLatin1Char('\0')); }

    bool isSet() const { return m_set; }
    bool isEmpty() const { return m_text.isEmpty(); }
    const QString& reveal() const { return m_text; }

private:
    QString m_text;
    bool m_set = false;
};

// Where the module's own configuration comes from: the role password used after a
// connection opens by itself, and the driver, server, user and password of such a
// connection. An INI file (ORBEX_SETTINGS_FILE, or orbex-r210.ini in the user's Orbex
// configuration folder) gives the values; environment variables override it:
//   [database] driver, server_name, user_name, password  <- ORBEX_DB_DRIVER, ORBEX_SERVER_NAME,
//                                                          ORBEX_USER_NAME, ORBEX_PASSWORD
//   [role] password                                      <- ORBEX_ROLE_PASSWORD
// Nothing is built in: a value that is not configured stays empty. A file that holds a
// password while other users of the machine may read it is refused whole, as ssh refuses a
// key others can read: none of its values is taken and `refusal` says why (the environment
// still counts).
struct ModuleSettings
{
    QString driver = QStringLiteral("embedded");
    QString serverName;
    QString userName;
    SecretText password;
    SecretText rolePassword;
    QString refusal; // Portuguese; empty when the file was taken (or there is none)

    static QString
    defaultFile(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    static ModuleSettings load();
    static ModuleSettings load(const QString& file, const QProcessEnvironment& env);
};

} // namespace orbex
