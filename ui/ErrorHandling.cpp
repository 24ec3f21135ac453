#include "ui/ErrorHandling.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QDebug>
#include <QObject>

#include "ui/UiServices.h"

namespace orbex::ui {

namespace {

ErrorHandler& installedHandler()
{
    static ErrorHandler handler;
    return handler;
}

// The platform's plain error message: the application's title as caption, a stop icon.
void showPlainError(const QString& message)
{
    QString caption = QCoreApplication::applicationName();
    if (caption.isEmpty())
        caption = QStringLiteral("Erro");
    services().messageBox(message, caption, MessageIcon::Error, StandardButton::Ok);
}

// Calls the installed handler; when the handler itself fails (for example the error
// window cannot reach the database to word the message), the user still gets the
// original message, with the handler's failure after it.
void dispatch(QObject* sender, const std::exception& error) noexcept
{
    const ErrorHandler handler = installedHandler();
    if (!handler) {
        try {
            showPlainError(errorMessage(error));
        } catch (...) {
            qWarning("orbex: the error message could not be shown: %s", error.what());
        }
        return;
    }
    QString failure;
    try {
        handler(sender, error);
        return;
    } catch (const SilentAbort&) {
        return;
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    } catch (...) {
        failure = QStringLiteral("Erro desconhecido.");
    }
    try {
        showPlainError(errorMessage(error) + QStringLiteral("\n\n") + failure);
    } catch (...) {
        qWarning("orbex: the error message could not be shown: %s", error.what());
    }
}

} // namespace

void abortSilently()
{
    throw SilentAbort();
}

void setErrorHandler(ErrorHandler handler)
{
    installedHandler() = std::move(handler);
}

bool hasCustomErrorHandler()
{
    return static_cast<bool>(installedHandler());
}

QString errorMessage(const std::exception& error)
{
    // Every error of the module, a database error included, carries its message in what() as
    // UTF-8; the layers below need not be known here.
    return QString::fromUtf8(error.what());
}

void handleError(QObject* sender, std::exception_ptr error) noexcept
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        dispatch(sender, e);
    } catch (...) {
        dispatch(sender, std::runtime_error("Erro desconhecido."));
    }
}

void runGuarded(QObject* sender, const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        handleError(sender, std::current_exception());
    }
}

} // namespace orbex::ui
