#pragma once

namespace orbex::module {

// Keeps the Qt libraries the module loaded in the process until it ends. Qt's core keeps
// pointers into the widget and print libraries (their registered types); if unloading the
// module took those libraries with it while the core stayed, a later load would find the
// pointers dangling. Qt's own plug-ins are kept the same way.
void fixaBibliotecasQt();

} // namespace orbex::module
