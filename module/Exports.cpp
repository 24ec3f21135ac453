#include "module/Exports.h"

#include <QByteArray>

#include "module/Library.h"
#include "module/ModuleState.h"
#include "module/RControleAmostraEntry.h"
#include "module/SessionHandover.h"

namespace {

// Library initialisation when the host loads the module, and the application object's
// end when it unloads it.
struct CargaDaBiblioteca
{
    CargaDaBiblioteca() { orbex::module::inicializaBiblioteca(); }
    ~CargaDaBiblioteca() { orbex::module::finalizaBiblioteca(); }
};
const CargaDaBiblioteca s_carga;

QByteArray s_estado;

} // namespace

// The exports catch nothing: a failure ends the call and reaches the host.

void ORBEX_MODULE_CALL DBSync(intptr_t, void* handle, intptr_t)
{
    orbex::module::DBSync(handle);
}

void ORBEX_MODULE_CALL Ex_F_RControleAmostra(intptr_t, uint8_t modal)
{
    orbex::module::abreRControleAmostra(modal != 0);
}

void ORBEX_MODULE_CALL LibExit(void)
{
    orbex::module::LibExit();
}

const char* ORBEX_MODULE_CALL OrbexModuleState(void)
{
    s_estado = orbex::module::estadoDoModulo().toUtf8();
    return s_estado.constData();
}
