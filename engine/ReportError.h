#pragma once

#include <stdexcept>

#include <QString>

namespace orbex::engine {

// A failure while producing a report (closed data, unknown field, file that cannot be
// written). The message is Portuguese and meant for the user; it travels to the
// application's error window.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace orbex::engine
