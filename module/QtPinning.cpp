#include "module/QtPinning.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPrinterInfo>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace orbex::module {

namespace {
// Marks the library holding `address` as never to be unloaded.
void fixa(const void* address)
{
#if defined(_WIN32)
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       static_cast<LPCWSTR>(address), &module);
#else
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fname) {
        // RTLD_NOLOAD: only flags the library already loaded; the extra reference is the
        // point, so the handle is never closed.
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
#endif
}
} // namespace

void fixaBibliotecasQt()
{
    fixa(reinterpret_cast<const void*>(&qVersion));
    fixa(reinterpret_cast<const void*>(&QGuiApplication::platformName));
    fixa(reinterpret_cast<const void*>(&QApplication::topLevelWidgets));
    fixa(reinterpret_cast<const void*>(&QPrinterInfo::availablePrinterNames));
}

} // namespace orbex::module
