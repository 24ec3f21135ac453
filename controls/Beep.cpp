/*
 * Installing and sounding share one function-local static hook, tested for emptiness at each beep.
 */
#include "controls/Beep.h"

#include <QApplication>

namespace orbex::controls {

namespace {
BeepHook& currentHook()
{
    static BeepHook hook;
    return hook;
}
} // namespace

BeepHook setBeepHook(BeepHook hook)
{
    BeepHook previous = std::move(currentHook());
    // The move above leaves the stored hook unspecified until this assignment.
    currentHook() = std::move(hook);
    return previous;
}

void beep()
{
    if (const BeepHook& hook = currentHook())
        hook();
    else
        QApplication::beep();
}

} // namespace orbex::controls
