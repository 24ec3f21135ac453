#pragma once

// The three functions the Orbex host calls. Plain C symbols; on Windows the host calls its
// plug-in modules with the stdcall convention and finds the undecorated names through
// orbex_r210.def. Arguments in the host's order and widths: pointer-sized values, the
// host's database handle (pointer-sized) and a one-byte modal flag.

#include <stdint.h>

#if defined(_WIN32)
#define ORBEX_MODULE_API __declspec(dllexport)
#define ORBEX_MODULE_CALL __stdcall
#else
#define ORBEX_MODULE_API __attribute__((visibility("default")))
#define ORBEX_MODULE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Adopts the host's open session: `handle` is the database layer's native handle
// (an orbex::server::Session* for the embedded server, an SQLHDBC for ODBC).
ORBEX_MODULE_API void ORBEX_MODULE_CALL DBSync(intptr_t ignored1, void* handle, intptr_t ignored3);

// Opens the R210 window; `modal` zero shows it modelessly, non-zero modally.
ORBEX_MODULE_API void ORBEX_MODULE_CALL Ex_F_RControleAmostra(intptr_t ignored, uint8_t modal);

// Frees the shared windows and the data module; call once after the last window closed.
ORBEX_MODULE_API void ORBEX_MODULE_CALL LibExit(void);

// Not called by the Orbex host: a UTF-8 text of "key=value" lines describing the module's
// state, for the tests and for support. Valid until the next call.
ORBEX_MODULE_API const char* ORBEX_MODULE_CALL OrbexModuleState(void);

// Not called by the Orbex host: report R210 without a screen, for orbex-host's "r210"
// command. `request` is UTF-8 "key=value" lines (line, from, to, production-order,
// sales-order, product, pending-only, pdf); the window is created hidden, filled and
// validated as a user would, and the report written to the PDF file. Returns an empty text
// on success, otherwise the message in UTF-8 (no file is left then). Valid until the next
// call. Needs DBSync first.
ORBEX_MODULE_API const char* ORBEX_MODULE_CALL OrbexRunR210(const char* request);

#ifdef __cplusplus
}
#endif

// Function pointer types for a host that resolves the exports at run time.
typedef void(ORBEX_MODULE_CALL* OrbexDBSyncFn)(intptr_t, void*, intptr_t);
typedef void(ORBEX_MODULE_CALL* OrbexExRControleAmostraFn)(intptr_t, uint8_t);
typedef void(ORBEX_MODULE_CALL* OrbexLibExitFn)(void);
typedef const char*(ORBEX_MODULE_CALL* OrbexModuleStateFn)(void);
typedef const char*(ORBEX_MODULE_CALL* OrbexRunR210Fn)(const char*);
