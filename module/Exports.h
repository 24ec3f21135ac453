#pragma once

// The three functions the Orbex host calls. Plain C symbols; on Windows the host calls its
// plug-in modules with the stdcall convention and finds the undecorated names through
// orbex_r210.def. Arguments in the host's order and widths: pointer-sized values, the
// host's database handle (pointer-sized) and a one-byte modal flag.
//
// No C++ exception ever leaves an export. Each one returns ORBEX_OK (0) on success and
// ORBEX_FAILED (1) on failure, and OrbexLastError then gives the failure's message. The
// result is a 32-bit integer in the return register, so a host that declared the functions
// without a result still calls them correctly (it only ignores the status).

#include <stdint.h>

#if defined(_WIN32)
#define ORBEX_MODULE_API __declspec(dllexport)
#define ORBEX_MODULE_CALL __stdcall
#else
#define ORBEX_MODULE_API __attribute__((visibility("default")))
#define ORBEX_MODULE_CALL
#endif

#define ORBEX_OK 0
#define ORBEX_FAILED 1

#ifdef __cplusplus
extern "C" {
#endif

// Adopts the host's open session: `handle` is the database layer's native handle
// (an orbex::server::Session* for the embedded server, an SQLHDBC for ODBC).
// Fails for a handle that is neither an open embedded session nor an open ODBC connection.
ORBEX_MODULE_API int32_t ORBEX_MODULE_CALL DBSync(intptr_t ignored1, void* handle,
                                                  intptr_t ignored3);

// Opens the R210 window; `modal` zero shows it modelessly, non-zero modally.
ORBEX_MODULE_API int32_t ORBEX_MODULE_CALL Ex_F_RControleAmostra(intptr_t ignored, uint8_t modal);

// Frees the shared windows and the data module; call once after the last window closed.
ORBEX_MODULE_API int32_t ORBEX_MODULE_CALL LibExit(void);

// The message of the failure reported by the last call of an export, UTF-8 and never null;
// empty when that call succeeded. Valid until the next call of an export.
ORBEX_MODULE_API const char* ORBEX_MODULE_CALL OrbexLastError(void);

// Not called by the Orbex host: a UTF-8 text of "key=value" lines describing the module's
// state, for the tests and for support. Valid until the next call. Empty on a failure
// (the message in OrbexLastError).
ORBEX_MODULE_API const char* ORBEX_MODULE_CALL OrbexModuleState(void);

// Not called by the Orbex host: report R210 without a screen, for orbex-host's "r210"
// command. `request` is UTF-8 "key=value" lines (line, from, to, production-order,
// sales-order, product, pending-only, pdf); the window is created hidden, filled and
// validated as a user would, and the report written to the PDF file. Returns an empty text
// on success, otherwise the message in UTF-8 (no file is left then; OrbexLastError gives the
// same). Valid until the next call. Needs DBSync first.
ORBEX_MODULE_API const char* ORBEX_MODULE_CALL OrbexRunR210(const char* request);

#ifdef __cplusplus
}
#endif

// Function pointer types for a host that resolves the exports at run time.
typedef int32_t(ORBEX_MODULE_CALL* OrbexDBSyncFn)(intptr_t, void*, intptr_t);
typedef int32_t(ORBEX_MODULE_CALL* OrbexExRControleAmostraFn)(intptr_t, uint8_t);
typedef int32_t(ORBEX_MODULE_CALL* OrbexLibExitFn)(void);
typedef const char*(ORBEX_MODULE_CALL* OrbexLastErrorFn)(void);
typedef const char*(ORBEX_MODULE_CALL* OrbexModuleStateFn)(void);
typedef const char*(ORBEX_MODULE_CALL* OrbexRunR210Fn)(const char*);
