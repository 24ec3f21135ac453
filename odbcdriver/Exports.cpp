// The C entry points the driver manager calls. Each one finds its handle in the registry
// (a handle the driver did not give out, or has freed, is SQL_INVALID_HANDLE, and nothing
// is read through it), clears the handle's diagnostics, and turns whatever the work throws
// into a diagnostic record. Wide texts are UTF-16 and become UTF-8 on the way in.

#include "odbcdriver/Driver.h"

// Gives an entry point its plain, unmangled C name and keeps it visible even in a library built
// with hidden visibility. The driver manager looks the functions up by name, so a definition
// without this macro could go unfound.
#define ORBEX_ODBC_EXPORT extern "C" __attribute__((visibility("default")))

using namespace orbex::odbc;

namespace {

// Common path of the calls that work on one known kind of handle: look up, clear, run, record the
// result. T and kind must name the same struct, since the cast below rests only on the kind that
// findHandle was asked for. The handle must still exist when work returns, because its lastReturn
// is written afterwards; work that destroys the handle cannot go through here.
template <typename T, typename F> SQLRETURN on(SQLHANDLE handle, Kind kind, F&& work)
{
    auto* h = static_cast<T*>(findHandle(handle, kind));
    if (!h)
        return SQL_INVALID_HANDLE;
    // Done before the work, so the records read after a call belong to that call alone. It also
    // means that a call passing through here drops the records of the call before it.
    h->clearDiag();
    SQLRETURN rc;
    try {
        rc = work(h);
    } catch (...) {
        // failure is given no exception, so it can only learn what was thrown from the one being
        // handled. It has to be called inside this catch block.
        rc = failure(h);
    }
    // Kept for both ways out, the normal return and the caught exception, and written last because
    // clearDiag had set it to SQL_SUCCESS.
    h->lastReturn = rc;
    return rc;
}

// Does not ask for an open session, because connecting and setting attributes beforehand come
// through here too. Work passed to it may therefore meet a null d->session.
template <typename F> SQLRETURN onDbc(SQLHDBC handle, F&& work)
{
    return on<Dbc>(handle, Kind::Dbc, std::forward<F>(work));
}

// A statement runs only on an open connection.
template <typename F> SQLRETURN onStmt(SQLHSTMT handle, F&& work)
{
    // The check runs inside the work given to on, after the diagnostics were cleared, so the
    // record added here survives for the caller to read.
    return on<Stmt>(handle, Kind::Stmt, [&](Stmt* s) -> SQLRETURN {
        // Reads through the statement's connection, so a Dbc has to outlive the statements that
        // point to it.
        if (!s->dbc->session) {
            // Returned as an ordinary result and not thrown, so failure is not called and there is
            // just this one record. The native code is 0 because the error does not come from the
            // server.
            s->addDiag("08003", 0, "A conexão não está aberta.");
            return SQL_ERROR;
        }
        return work(s);
    });
}

} // namespace

// Does not use on: there is no new handle yet to hold diagnostics, and the input is a parent whose
// kind depends on the type, null for an environment. An exception therefore ends as a bare
// SQL_ERROR, with no record made here.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input,
                                                   SQLHANDLE* output)
{
    try {
        return allocHandle(type, input, output);
    } catch (...) {
        return SQL_ERROR;
    }
}

// Goes straight to freeHandle and not through on, which would write lastReturn into the handle
// after it was destroyed. The type goes along because the handle may be of different kinds.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    return freeHandle(type, handle);
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT handle, SQLUSMALLINT option)
{
    // SQL_DROP is the older way to free the statement itself, so it takes the path of
    // SQLFreeHandle and stays out of on. The other options go to freeStmt, which must leave the
    // Stmt alive. They use on and not onStmt, so they also work when the connection has no
    // session.
    if (option == SQL_DROP)
        return freeHandle(SQL_HANDLE_STMT, handle);
    return on<Stmt>(handle, Kind::Stmt, [&](Stmt* s) { return freeStmt(s, option); });
}

// The length argument is not passed on. ODBC hands integer attributes over in the pointer itself,
// so value may be a number such as SQL_OV_ODBC3 and not an address.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV handle, SQLINTEGER attribute,
                                                  SQLPOINTER value, SQLINTEGER)
{
    return on<Env>(handle, Kind::Env, [&](Env* e) { return setEnvAttr(e, attribute, value); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV handle, SQLINTEGER attribute,
                                                  SQLPOINTER value, SQLINTEGER bufferLength,
                                                  SQLINTEGER* length)
{
    return on<Env>(handle, Kind::Env,
                   [&](Env* e) { return getEnvAttr(e, attribute, value, bufferLength, length); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLConnect(SQLHDBC handle, SQLCHAR* dsn, SQLSMALLINT dsnLength,
                                               SQLCHAR* user, SQLSMALLINT userLength,
                                               SQLCHAR* password, SQLSMALLINT passwordLength)
{
    return onDbc(handle, [&](Dbc* d) {
        // Texts are converted inside the lambda, so an exception from a conversion also becomes a
        // diagnostic on the connection. The password needs a named variable because connect takes
        // it by non-const reference and may change it in place; the other two are temporaries that
        // live until connect returns. A length of SQL_NTS (-3) stays -3 when it widens to
        // SQLINTEGER.
        std::string secret = toUtf8(password, passwordLength);
        return connect(d, toUtf8(dsn, dsnLength), toUtf8(user, userLength), secret);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLConnectW(SQLHDBC handle, SQLWCHAR* dsn,
                                                SQLSMALLINT dsnLength, SQLWCHAR* user,
                                                SQLSMALLINT userLength, SQLWCHAR* password,
                                                SQLSMALLINT passwordLength)
{
    return onDbc(handle, [&](Dbc* d) {
        // The same calls as in SQLConnect, but the SQLWCHAR pointers choose the overload of toUtf8
        // that reads UTF-16. From here on both forms share one connect.
        std::string secret = toUtf8(password, passwordLength);
        return connect(d, toUtf8(dsn, dsnLength), toUtf8(user, userLength), secret);
    });
}

// The window handle and the completion mode are left unnamed and not passed on, so driverConnect
// has only the connection string to work from.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLDriverConnect(SQLHDBC handle, SQLHWND, SQLCHAR* in,
                                                     SQLSMALLINT inLength, SQLCHAR* out,
                                                     SQLSMALLINT outLength,
                                                     SQLSMALLINT* outLengthPtr, SQLUSMALLINT)
{
    return onDbc(handle, [&](Dbc* d) {
        std::string text = toUtf8(in, inLength);
        // The output buffer reaches driverConnect as an untyped pointer, so the last argument
        // alone tells the width of its characters. It must match the entry point: true here would
        // put two-byte units into a byte buffer.
        return driverConnect(d, text, out, outLength, outLengthPtr, false);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC handle, SQLHWND, SQLWCHAR* in,
                                                      SQLSMALLINT inLength, SQLWCHAR* out,
                                                      SQLSMALLINT outLength,
                                                      SQLSMALLINT* outLengthPtr, SQLUSMALLINT)
{
    return onDbc(handle, [&](Dbc* d) {
        std::string text = toUtf8(in, inLength);
        return driverConnect(d, text, out, outLength, outLengthPtr, true);
    });
}

// Can go through onDbc because disconnecting ends the session and not the handle: the Dbc is still
// there when lastReturn is written.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC handle)
{
    return onDbc(handle, [&](Dbc* d) { return disconnect(d); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC handle, SQLINTEGER attribute,
                                                      SQLPOINTER value, SQLINTEGER length)
{
    // The value is passed on unconverted, since it may be a number or a text depending on the
    // attribute. The wide flag tells setConnectAttr how to read it if it is a text.
    return onDbc(handle,
                 [&](Dbc* d) { return setConnectAttr(d, attribute, value, length, false); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC handle, SQLINTEGER attribute,
                                                       SQLPOINTER value, SQLINTEGER length)
{
    return onDbc(handle, [&](Dbc* d) { return setConnectAttr(d, attribute, value, length, true); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC handle, SQLINTEGER attribute,
                                                      SQLPOINTER value, SQLINTEGER bufferLength,
                                                      SQLINTEGER* length)
{
    // Here the flag concerns texts going out; a numeric attribute has the same form in both entry
    // points.
    return onDbc(handle, [&](Dbc* d) {
        return getConnectAttr(d, attribute, value, bufferLength, length, false);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC handle, SQLINTEGER attribute,
                                                       SQLPOINTER value, SQLINTEGER bufferLength,
                                                       SQLINTEGER* length)
{
    return onDbc(handle, [&](Dbc* d) {
        return getConnectAttr(d, attribute, value, bufferLength, length, true);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetInfo(SQLHDBC handle, SQLUSMALLINT type, SQLPOINTER value,
                                               SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    // Reached without a session check, so getInfo can be asked about a connection that is not open
    // yet.
    return onDbc(handle,
                 [&](Dbc* d) { return getInfo(d, type, value, bufferLength, length, false); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetInfoW(SQLHDBC handle, SQLUSMALLINT type, SQLPOINTER value,
                                                SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    return onDbc(handle,
                 [&](Dbc* d) { return getInfo(d, type, value, bufferLength, length, true); });
}

// There is no wide form, as no text passes. What supported points to depends on function: one
// value, or a whole array when the caller asks about all functions at once.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetFunctions(SQLHDBC handle, SQLUSMALLINT function,
                                                    SQLUSMALLINT* supported)
{
    return onDbc(handle, [&](Dbc* d) { return getFunctions(d, function, supported); });
}

// The handle may be an environment or a connection, so no single kind can be given to on. The type
// goes along and endTran does the lookup itself.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle,
                                               SQLSMALLINT completion)
{
    return endTran(type, handle, completion);
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLNativeSql(SQLHDBC handle, SQLCHAR* in, SQLINTEGER inLength,
                                                 SQLCHAR* out, SQLINTEGER bufferLength,
                                                 SQLINTEGER* length)
{
    // Only converts and forwards; the statement text needs no Stmt, and onDbc does not require an
    // open session for it.
    return onDbc(handle, [&](Dbc* d) {
        return nativeSql(d, toUtf8(in, inLength), out, bufferLength, length, false);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLNativeSqlW(SQLHDBC handle, SQLWCHAR* in, SQLINTEGER inLength,
                                                  SQLWCHAR* out, SQLINTEGER bufferLength,
                                                  SQLINTEGER* length)
{
    return onDbc(handle, [&](Dbc* d) {
        return nativeSql(d, toUtf8(in, inLength), out, bufferLength, length, true);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER length)
{
    // The converted text is a temporary that lives until prepare returns. Anything that needs it
    // later, at execute for instance, has to hold a copy.
    return onStmt(handle, [&](Stmt* s) { return prepare(s, toUtf8(text, length)); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLPrepareW(SQLHSTMT handle, SQLWCHAR* text, SQLINTEGER length)
{
    return onStmt(handle, [&](Stmt* s) { return prepare(s, toUtf8(text, length)); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT handle)
{
    // Takes no text: it runs what an earlier prepare left in the Stmt, with the parameters bound
    // there.
    return onStmt(handle, [&](Stmt* s) { return execute(s); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER length)
{
    return onStmt(handle, [&](Stmt* s) { return execDirect(s, toUtf8(text, length)); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT handle, SQLWCHAR* text,
                                                   SQLINTEGER length)
{
    return onStmt(handle, [&](Stmt* s) { return execDirect(s, toUtf8(text, length)); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLNumParams(SQLHSTMT handle, SQLSMALLINT* count)
{
    return onStmt(handle, [&](Stmt* s) { return numParams(s, count); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT handle, SQLUSMALLINT number,
                                                     SQLSMALLINT* type, SQLULEN* size,
                                                     SQLSMALLINT* digits, SQLSMALLINT* nullable)
{
    return onStmt(handle,
                  [&](Stmt* s) { return describeParam(s, number, type, size, digits, nullable); });
}

// The caller's data and indicator are passed on as pointers. ODBC reads such buffers when the
// statement runs and not at binding, so the caller must keep them valid until then. Parameter
// numbers start at 1, as in Stmt::params.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLBindParameter(SQLHSTMT handle, SQLUSMALLINT number,
                                                     SQLSMALLINT ioType, SQLSMALLINT cType,
                                                     SQLSMALLINT sqlType, SQLULEN size,
                                                     SQLSMALLINT digits, SQLPOINTER data,
                                                     SQLLEN bufferLength, SQLLEN* indicator)
{
    return onStmt(handle, [&](Stmt* s) {
        return bindParameter(s, number, ioType, cType, sqlType, size, digits, data, bufferLength,
                             indicator);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT handle, SQLSMALLINT* count)
{
    return onStmt(handle, [&](Stmt* s) { return numResultCols(s, count); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT handle, SQLUSMALLINT column,
                                                   SQLCHAR* name, SQLSMALLINT bufferLength,
                                                   SQLSMALLINT* nameLength, SQLSMALLINT* type,
                                                   SQLULEN* size, SQLSMALLINT* digits,
                                                   SQLSMALLINT* nullable)
{
    // ODBC counts this name buffer in characters, while SQLColAttribute counts its text buffer in
    // bytes. A bufferLength of 10 thus means 20 bytes in SQLDescribeColW but only 5 UTF-16 units
    // in SQLColAttributeW. The numbers are forwarded as they came, so the two functions must treat
    // them differently.
    return onStmt(handle, [&](Stmt* s) {
        return describeCol(s, column, name, bufferLength, nameLength, type, size, digits, nullable,
                           false);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT handle, SQLUSMALLINT column,
                                                    SQLWCHAR* name, SQLSMALLINT bufferLength,
                                                    SQLSMALLINT* nameLength, SQLSMALLINT* type,
                                                    SQLULEN* size, SQLSMALLINT* digits,
                                                    SQLSMALLINT* nullable)
{
    return onStmt(handle, [&](Stmt* s) {
        return describeCol(s, column, name, bufferLength, nameLength, type, size, digits, nullable,
                           true);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLColAttribute(SQLHSTMT handle, SQLUSMALLINT column,
                                                    SQLUSMALLINT field, SQLPOINTER text,
                                                    SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                                    SQLLEN* number)
{
    // Depending on field, the answer is a text or a number, which is why both text and number are
    // handed over. The wide flag matters only for texts.
    return onStmt(handle, [&](Stmt* s) {
        return colAttribute(s, column, field, text, bufferLength, length, number, false);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT handle, SQLUSMALLINT column,
                                                     SQLUSMALLINT field, SQLPOINTER text,
                                                     SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                                     SQLLEN* number)
{
    return onStmt(handle, [&](Stmt* s) {
        return colAttribute(s, column, field, text, bufferLength, length, number, true);
    });
}

// Columns count from 1, as in Stmt::columns. The buffers are filled by later fetches, so their
// addresses must stay valid while the column is bound.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLBindCol(SQLHSTMT handle, SQLUSMALLINT column,
                                               SQLSMALLINT cType, SQLPOINTER data,
                                               SQLLEN bufferLength, SQLLEN* indicator)
{
    return onStmt(
        handle, [&](Stmt* s) { return bindCol(s, column, cType, data, bufferLength, indicator); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT handle)
{
    // onStmt has checked only the connection. Whether a result is open and where it stands is for
    // fetch to find out from the Stmt.
    return onStmt(handle, [&](Stmt* s) { return fetch(s); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT handle, SQLSMALLINT orientation,
                                                   SQLLEN offset)
{
    return onStmt(handle, [&](Stmt* s) { return fetchScroll(s, orientation, offset); });
}

// A long value may be read over several calls. The position is kept in the Stmt (partColumn,
// partOffset), which clearing the diagnostics does not touch, so the next call can go on where the
// last one stopped. With terminated pieces, a 10-byte text read through a 5-byte buffer takes
// three calls, giving 4, 4 and 2 bytes.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT handle, SQLUSMALLINT column,
                                               SQLSMALLINT cType, SQLPOINTER data,
                                               SQLLEN bufferLength, SQLLEN* indicator)
{
    return onStmt(
        handle, [&](Stmt* s) { return getData(s, column, cType, data, bufferLength, indicator); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT handle, SQLLEN* count)
{
    return onStmt(handle, [&](Stmt* s) { return rowCount(s, count); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLMoreResults(SQLHSTMT handle)
{
    return onStmt(handle, [&](Stmt* s) { return moreResults(s); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT handle)
{
    return onStmt(handle, [&](Stmt* s) { return closeCursor(s); });
}

// Uses on and not onStmt, so it succeeds without an open session. It still clears the statement's
// earlier diagnostics and refuses an unknown handle.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT handle)
{
    // Statements run to the end inside the call that started them: nothing to cancel.
    return on<Stmt>(handle, Kind::Stmt, [](Stmt*) { return SQLRETURN(SQL_SUCCESS); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute,
                                                   SQLPOINTER value, SQLINTEGER length)
{
    // Statement attributes are kept in the Stmt, so on is enough and no open session is asked for.
    // No wide flag is passed: the narrow and wide forms do exactly the same.
    return on<Stmt>(handle, Kind::Stmt,
                    [&](Stmt* s) { return setStmtAttr(s, attribute, value, length); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT handle, SQLINTEGER attribute,
                                                    SQLPOINTER value, SQLINTEGER length)
{
    return on<Stmt>(handle, Kind::Stmt,
                    [&](Stmt* s) { return setStmtAttr(s, attribute, value, length); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute,
                                                   SQLPOINTER value, SQLINTEGER bufferLength,
                                                   SQLINTEGER* length)
{
    return on<Stmt>(handle, Kind::Stmt, [&](Stmt* s) {
        return getStmtAttr(s, attribute, value, bufferLength, length);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT handle, SQLINTEGER attribute,
                                                    SQLPOINTER value, SQLINTEGER bufferLength,
                                                    SQLINTEGER* length)
{
    return on<Stmt>(handle, Kind::Stmt, [&](Stmt* s) {
        return getStmtAttr(s, attribute, value, bufferLength, length);
    });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT handle, SQLSMALLINT type)
{
    // The type catalogue does not come from the server (see FixedResult), yet onStmt still
    // requires an open session here. No text goes in or out of this call, which is why the wide
    // form is identical.
    return onStmt(handle, [&](Stmt* s) { return getTypeInfo(s, type); });
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT handle, SQLSMALLINT type)
{
    return onStmt(handle, [&](Stmt* s) { return getTypeInfo(s, type); });
}

// Must not go through on, which would clear the very records the caller is asking for and
// overwrite lastReturn. The type is passed along because diagnostics can be read from handles of
// different kinds. An exception gives a bare SQL_ERROR, since recording it would change the list
// being read.
ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle,
                                                  SQLSMALLINT record, SQLCHAR* state,
                                                  SQLINTEGER* native, SQLCHAR* message,
                                                  SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    try {
        return getDiagRec(type, handle, record, state, native, message, bufferLength, length,
                          false);
    } catch (...) {
        return SQL_ERROR;
    }
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT type, SQLHANDLE handle,
                                                   SQLSMALLINT record, SQLWCHAR* state,
                                                   SQLINTEGER* native, SQLWCHAR* message,
                                                   SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    try {
        // Both state and message are wide here, and the one flag covers them. The state buffer
        // carries no length of its own: five characters and a terminator take 12 bytes in UTF-16,
        // against 6 in the narrow form.
        return getDiagRec(type, handle, record, state, native, message, bufferLength, length, true);
    } catch (...) {
        return SQL_ERROR;
    }
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE handle,
                                                    SQLSMALLINT record, SQLSMALLINT field,
                                                    SQLPOINTER info, SQLSMALLINT bufferLength,
                                                    SQLSMALLINT* length)
{
    // Kept out of on for the same reason as SQLGetDiagRec: reading a field must leave the records
    // and lastReturn as the previous call left them. Whether info receives a text or a number
    // depends on field, so it stays untyped.
    try {
        return getDiagField(type, handle, record, field, info, bufferLength, length, false);
    } catch (...) {
        return SQL_ERROR;
    }
}

ORBEX_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT type, SQLHANDLE handle,
                                                     SQLSMALLINT record, SQLSMALLINT field,
                                                     SQLPOINTER info, SQLSMALLINT bufferLength,
                                                     SQLSMALLINT* length)
{
    try {
        // The flag changes only the fields that are texts; numeric ones are written alike by both
        // forms.
        return getDiagField(type, handle, record, field, info, bufferLength, length, true);
    } catch (...) {
        return SQL_ERROR;
    }
}
