#pragma once

#include <functional>

namespace orbex::controls {

// The system beep of the controls goes through one replaceable hook, so tests can count
// the beeps instead of hearing them.
using BeepHook = std::function<void()>;

// Installs `hook` (an empty hook restores QApplication::beep) and returns the one it replaces.
BeepHook setBeepHook(BeepHook hook);

// Sounds the beep through the current hook.
void beep();

} // namespace orbex::controls
