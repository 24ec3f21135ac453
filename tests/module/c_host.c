/* The module loaded by a host written in plain C, which has no way to catch a C++ exception:
   every failure must come back as a status, with its message from OrbexLastError, and the
   process must go on. Prints one line per failed check; the exit status is their number. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "module/Exports.h"
#include "tests/module/CHostSessions.h"

static int failures = 0;

#define EXPECT(condition, what)                                                                    \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            ++failures;                                                                            \
            printf("FAILED line %d: %s\n", __LINE__, what);                                        \
        }                                                                                          \
    } while (0)

static OrbexDBSyncFn dbSync;
static OrbexExRControleAmostraFn openR210;
static OrbexLibExitFn libExit;
static OrbexLastErrorFn lastError;
static OrbexModuleStateFn moduleState;
static OrbexRunR210Fn runR210;

/* A failed call: status ORBEX_FAILED and a message holding `expected`. */
static void expectFailure(int32_t status, const char* expected, const char* what)
{
    const char* message = lastError();
    printf("%s -> %d: %s\n", what, (int)status, message ? message : "(null)");
    EXPECT(status == ORBEX_FAILED, what);
    EXPECT(message != NULL && message[0] != '\0' && strstr(message, expected) != NULL, what);
}

static void expectSuccess(int32_t status, const char* what)
{
    const char* message = lastError();
    printf("%s -> %d\n", what, (int)status);
    EXPECT(status == ORBEX_OK, what);
    EXPECT(message != NULL && message[0] == '\0', what);
}

int main(int argc, char** argv)
{
    const char* modulePath = argc > 1 ? argv[1] : ORBEX_MODULE_FILE;
    char dir[] = "/tmp/orbex_c_host_XXXXXX";
    char file[64];
    char request[512];
    unsigned char garbage[256];
    void* library;
    void* session;
    void* closed;
    const char* text;

    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!mkdtemp(dir))
        return 100;
    snprintf(file, sizeof file, "%s/orbex.db", dir);
    if (chost_create_database(file) != 0)
        return 101;

    library = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        printf("dlopen: %s\n", dlerror());
        return 102;
    }
    dbSync = (OrbexDBSyncFn)dlsym(library, "DBSync");
    openR210 = (OrbexExRControleAmostraFn)dlsym(library, "Ex_F_RControleAmostra");
    libExit = (OrbexLibExitFn)dlsym(library, "LibExit");
    lastError = (OrbexLastErrorFn)dlsym(library, "OrbexLastError");
    moduleState = (OrbexModuleStateFn)dlsym(library, "OrbexModuleState");
    runR210 = (OrbexRunR210Fn)dlsym(library, "OrbexRunR210");
    if (!dbSync || !openR210 || !libExit || !lastError || !moduleState || !runR210)
        return 103;
    EXPECT(lastError() != NULL && lastError()[0] == '\0', "no failure yet");

    /* The window before any session was handed over: the module has no database to ask the
       server's clock (its own login finds no database here either). */
    expectFailure(openR210(0, 0), "", "Ex_F_RControleAmostra before DBSync");
    expectFailure(openR210(0, 1), "", "modal Ex_F_RControleAmostra before DBSync");

    /* Handles that are no session. */
    memset(garbage, 0xA5, sizeof garbage);
    expectFailure(dbSync(0, NULL, 0), "handle nulo", "DBSync(NULL)");
    expectFailure(dbSync(0, garbage, 0), "não é uma sessão aberta", "DBSync(garbage)");
    expectFailure(dbSync(0, (void*)1, 0), "não é uma sessão aberta", "DBSync((void*)1)");
    expectFailure(dbSync(0, (void*)(intptr_t)-8, 0), "não é uma sessão aberta",
                  "DBSync(top of the address space)");
    {
        /* An ODBC connection handle that never connected. */
        SQLHENV env = SQL_NULL_HANDLE;
        SQLHDBC dbc = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        EXPECT(dbc != SQL_NULL_HANDLE, "an ODBC handle");
        expectFailure(dbSync(0, dbc, 0), "nem uma conexão ODBC aberta",
                      "DBSync(unconnected ODBC handle)");
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    closed = chost_open_session(file);
    EXPECT(closed != NULL, "a session to close");
    chost_close_session(closed);
    expectFailure(dbSync(0, closed, 0), "não é uma sessão aberta", "DBSync(closed session)");

    /* A live session works, then the host closes it behind the module's back. */
    session = chost_open_session(file);
    EXPECT(session != NULL, "a live session");
    expectSuccess(dbSync(0, session, 0), "DBSync(live session)");
    expectSuccess(openR210(0, 0), "Ex_F_RControleAmostra after DBSync");
    chost_close_session(session);
    expectFailure(openR210(0, 0), "foi fechada", "Ex_F_RControleAmostra after the session closed");
    expectFailure(openR210(0, 1), "foi fechada",
                  "modal Ex_F_RControleAmostra after the session closed");
    snprintf(request, sizeof request,
             "{\"line\":\"1\",\"from\":\"01/01/2024\",\"to\":\"02/01/2024\",\"pdf\":\"%s/r.pdf\"}",
             dir);
    text = runR210(request);
    printf("OrbexRunR210 after the session closed: %s\n", text);
    EXPECT(text != NULL && strstr(text, "foi fechada") != NULL,
           "OrbexRunR210 after the session closed");
    EXPECT(text != NULL && strcmp(text, lastError()) == 0,
           "OrbexRunR210 message in OrbexLastError");

    /* A refused request to the run without a screen. */
    text = runR210("{\"no-such-key\":\"1\"}");
    printf("OrbexRunR210(bad request): %s\n", text);
    EXPECT(text != NULL && strstr(text, "chave desconhecida") != NULL
               && strcmp(text, lastError()) == 0,
           "OrbexRunR210(bad request)");

    /* A new session is taken again. */
    session = chost_open_session(file);
    expectSuccess(dbSync(0, session, 0), "DBSync(a new session)");
    text = moduleState();
    EXPECT(text != NULL && strstr(text, "handle=1") != NULL, "OrbexModuleState");

    /* After LibExit nothing is left to take a session. */
    expectSuccess(libExit(), "LibExit");
    expectFailure(dbSync(0, session, 0), "LibExit", "DBSync after LibExit");
    expectSuccess(libExit(), "second LibExit");

    chost_close_session(session);
    dlclose(library);
    unlink(file);
    rmdir(dir);
    printf("%d failed\n", failures);
    return failures;
}
