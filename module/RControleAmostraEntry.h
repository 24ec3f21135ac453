#pragma once

namespace orbex::module {

// Ex_F_RControleAmostra: creates a new R210 window, reads the server clock and, when modal,
// refuses to show the window if that clock is more than 3 hours from the local one. A modal
// window is freed before returning; a modeless one stays with the application object.
void abreRControleAmostra(bool modal);

} // namespace orbex::module
