#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include <QString>

class QObject;

namespace orbex::ui {

// Ends the current command quietly: the error handling drops it without any message.
class SilentAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Throws SilentAbort.
[[noreturn]] void abortSilently();

// The application-wide handler of errors that escape an event handler. `sender` is the
// object whose event started the handler (may be null).
using ErrorHandler = std::function<void(QObject* sender, const std::exception& error)>;

// Installs the application-wide handler; an empty function restores the default, which
// shows the error's message in a plain error message box through the UI services.
void setErrorHandler(ErrorHandler handler);
bool hasCustomErrorHandler();

// The text of an error as the user should read it: what() read as UTF-8 (a database error
// keeps its message there in UTF-8).
QString errorMessage(const std::exception& error);

// Runs an event handler. Qt lets no exception cross its event loop, so every slot of the
// module's windows runs through here: SilentAbort is dropped, any other exception goes to
// the installed error handler. Never throws.
void runGuarded(QObject* sender, const std::function<void()>& handler) noexcept;

// Hands an exception caught elsewhere to the error handling (SilentAbort is dropped).
void handleError(QObject* sender, std::exception_ptr error) noexcept;

// A slot for QObject::connect that runs `fn` (with the signal's arguments, or none) through
// runGuarded:  connect(button, &QAbstractButton::clicked, this, guarded(button, [this] {...}));
template <typename Fn> auto guarded(QObject* sender, Fn fn)
{
    return [sender, fn = std::move(fn)](auto&&... args) {
        runGuarded(sender, [&] {
            // A slot may take the signal's arguments or none of them.
            if constexpr (std::is_invocable_v<const Fn&, decltype(args)...>)
                fn(std::forward<decltype(args)>(args)...);
            else
                fn();
        });
    };
}

} // namespace orbex::ui
