#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace orbex::db {

// A failure reported by the database or the connection layer. The message is the server's
// own text (for example "ORA-00942: table or view does not exist"); the error window
// has the server word it for the user. what() is the same message in UTF-8, which is how the
// error handling of the windows reads every error.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace orbex::db
