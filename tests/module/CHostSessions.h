/* What a plain C host needs of the embedded server to have a session to hand over: a test
   database with one production line, and sessions opened and closed on it. C linkage. */
#ifndef ORBEX_TESTS_C_HOST_SESSIONS_H
#define ORBEX_TESTS_C_HOST_SESSIONS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the database file; 0 on success. */
int chost_create_database(const char* file);
/* Opens a session of user TESTE on the file, NULL on failure. */
void* chost_open_session(const char* file);
void chost_close_session(void* session);

#ifdef __cplusplus
}
#endif

#endif
