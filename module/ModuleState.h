#pragma once

#include <QString>

namespace orbex::module {

// The module's state as "key=value" lines, for the tests and for support:
//   loaded, qtApplicationOwned, applicationWindow (0/1)
//   created / destroyed: shared objects in the order they were created / freed
//   F_PesquisaGlobal ... DataModule_Library: the class of the referenced object, or empty
//   r210Windows: serial numbers of the R210 windows alive; F_RControleAmostra: the serial of
//   the referenced one (empty when none); r210Visible: serials of those shown
//   handle (0/1), adopted (0/1), param (one line per parameter, in order)
//   language (0 once the dispatcher is gone), languageName, localizer (0/1),
//   errorHandler (0/1), shortDateFormat
QString estadoDoModulo();

} // namespace orbex::module
