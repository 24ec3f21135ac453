#pragma once

// The ODBC driver of the embedded Orbex server: the state behind its handles. The exported
// C entry points (Exports.cpp) check a handle against the registry, convert wide texts to
// UTF-8 and call the functions declared at the end of this header, which do the work.

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "server/Session.h"
#include "server/Statement.h"

namespace orbex::odbc {

enum class Kind : std::uint32_t { Env = 0x4f454e56, Dbc = 0x4f444243, Stmt = 0x4f53544d };

struct DiagRecord
{
    std::string state; // SQLSTATE, five characters
    SQLINTEGER native = 0;
    std::string message;
};

struct Handle
{
    explicit Handle(Kind k) : kind(k) { }
    virtual ~Handle() = default;
    Kind kind;
    std::uintptr_t id = 0; // what the caller holds; never given out twice
    std::vector<DiagRecord> diag;
    SQLRETURN lastReturn = SQL_SUCCESS;
    void clearDiag()
    {
        diag.clear();
        lastReturn = SQL_SUCCESS;
    }
    void addDiag(const char* state, SQLINTEGER native, std::string message)
    {
        diag.push_back({state, native, std::move(message)});
    }
};

struct Dbc;
struct Stmt;

struct Env : Handle
{
    Env() : Handle(Kind::Env) { }
    SQLINTEGER odbcVersion = SQL_OV_ODBC3;
    std::set<Dbc*> dbcs;
};

struct Dbc : Handle
{
    explicit Dbc(Env* e) : Handle(Kind::Dbc), env(e) { }
    Env* env;
    std::unique_ptr<server::Session> session;
    bool autocommit = true;
    SQLUINTEGER loginTimeout = 0;
    std::string dsn, database, user;
    std::set<Stmt*> stmts;
};

// A value handed over to SQLBindCol or SQLBindParameter.
struct Binding
{
    bool bound = false;
    SQLSMALLINT cType = SQL_C_DEFAULT;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* indicator = nullptr;
};

// Rows that do not come from the server (the type catalogue).
struct FixedColumn
{
    std::string name;
    server::ColumnType type;
};
struct FixedValue
{
    bool null = true;
    std::int64_t integer = 0;
    std::string text;
};
struct FixedResult
{
    std::vector<FixedColumn> columns;
    std::vector<std::vector<FixedValue>> rows;
    std::size_t position = 0; // 1-based row after a fetch; 0 before the first
};

struct Stmt : Handle
{
    explicit Stmt(Dbc* d) : Handle(Kind::Stmt), dbc(d) { }
    Dbc* dbc;
    std::unique_ptr<server::Statement> statement;
    std::unique_ptr<FixedResult> fixed;
    std::vector<int> markerParams;         // for ODBC marker k+1, the statement's parameter index
    bool noDataWhenNoRows = false;         // a searched UPDATE or DELETE: no row is SQL_NO_DATA
    bool executed = false;                 // a result set is open (or the statement has run)
    bool hasRow = false;                   // positioned on a row
    std::vector<server::ColumnType> types; // of the open result, kept at execute
    std::vector<Binding> columns;          // 1-based, index 0 unused
    std::vector<Binding> params;           // 1-based, index 0 unused
    SQLULEN* rowsFetched = nullptr;
    SQLUSMALLINT* rowStatus = nullptr;
    SQLULEN maxLength = 0;
    SQLULEN maxRows = 0;
    std::uint64_t rowsRead = 0;
    // SQLGetData in parts: the column being read, how much of it went out already, and its
    // value converted once.
    int partColumn = 0;
    std::size_t partOffset = 0;
    std::string partBytes;
    std::u16string partWide;
    // The calendar date of the last day number put out: the dates of a result are often on
    // few days, and each is worked out once.
    std::int64_t calendarDay = std::numeric_limits<std::int64_t>::min();
    int calendarYear = 0, calendarMonth = 0, calendarDayOfMonth = 0;
};

// Handles the driver gave out and has not freed: a handle is used only when found here.
SQLHANDLE registerHandle(Handle* h);
void unregisterHandle(Handle* h);
Handle* findHandle(const void* h, Kind kind);
inline SQLHANDLE handleOf(const Handle* h)
{
    return reinterpret_cast<SQLHANDLE>(h->id);
}

// SQLSTATE for an Oracle error number.
const char* stateOfOracleCode(int code);

// Wide texts of the ODBC API are UTF-16 (unixODBC's SQLWCHAR).
std::string toUtf8(const SQLWCHAR* text, SQLINTEGER length);
std::string toUtf8(const SQLCHAR* text, SQLINTEGER length);
std::u16string toUtf16(const std::string& utf8);

// Writes a text into a caller's buffer, cut to fit and terminated; the full length (in
// characters or bytes as `lengthInBytes` says) goes to *length. SQL_SUCCESS_WITH_INFO with
// 01004 on a cut.
SQLRETURN putText(Handle* h, const std::string& utf8, SQLPOINTER buffer, SQLLEN bufferLength,
                  bool wide, bool lengthInBytes, SQLLEN* length);
SQLRETURN putText(Handle* h, const std::string& utf8, SQLPOINTER buffer, SQLLEN bufferLength,
                  bool wide, bool lengthInBytes, SQLSMALLINT* length);
SQLRETURN putText(Handle* h, const std::string& utf8, SQLPOINTER buffer, SQLLEN bufferLength,
                  bool wide, bool lengthInBytes, SQLINTEGER* length);

// The work behind the entry points; texts are UTF-8, `wide` says how texts go out.
SQLRETURN allocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output);
SQLRETURN freeHandle(SQLSMALLINT type, SQLHANDLE handle);
SQLRETURN freeStmt(Stmt* s, SQLUSMALLINT option);
SQLRETURN setEnvAttr(Env* e, SQLINTEGER attribute, SQLPOINTER value);
SQLRETURN getEnvAttr(Env* e, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                     SQLINTEGER* length);
SQLRETURN connect(Dbc* d, const std::string& dsn, const std::string& user, std::string& password);
SQLRETURN driverConnect(Dbc* d, std::string& connectionString, SQLPOINTER out,
                        SQLSMALLINT outLength, SQLSMALLINT* outLengthPtr, bool wide);
SQLRETURN disconnect(Dbc* d);
SQLRETURN setConnectAttr(Dbc* d, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length,
                         bool wide);
SQLRETURN getConnectAttr(Dbc* d, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* length, bool wide);
SQLRETURN getInfo(Dbc* d, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT bufferLength,
                  SQLSMALLINT* length, bool wide);
SQLRETURN getFunctions(Dbc* d, SQLUSMALLINT function, SQLUSMALLINT* supported);
SQLRETURN endTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion);
SQLRETURN prepare(Stmt* s, const std::string& sql);
SQLRETURN execute(Stmt* s);
SQLRETURN execDirect(Stmt* s, const std::string& sql);
SQLRETURN numParams(Stmt* s, SQLSMALLINT* count);
SQLRETURN describeParam(Stmt* s, SQLUSMALLINT number, SQLSMALLINT* type, SQLULEN* size,
                        SQLSMALLINT* digits, SQLSMALLINT* nullable);
SQLRETURN bindParameter(Stmt* s, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType,
                        SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLPOINTER data,
                        SQLLEN bufferLength, SQLLEN* indicator);
SQLRETURN numResultCols(Stmt* s, SQLSMALLINT* count);
SQLRETURN describeCol(Stmt* s, SQLUSMALLINT column, SQLPOINTER name, SQLSMALLINT bufferLength,
                      SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLULEN* size,
                      SQLSMALLINT* digits, SQLSMALLINT* nullable, bool wide);
SQLRETURN colAttribute(Stmt* s, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                       SQLSMALLINT bufferLength, SQLSMALLINT* length, SQLLEN* number, bool wide);
SQLRETURN bindCol(Stmt* s, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER data,
                  SQLLEN bufferLength, SQLLEN* indicator);
SQLRETURN fetch(Stmt* s);
SQLRETURN fetchScroll(Stmt* s, SQLSMALLINT orientation, SQLLEN offset);
SQLRETURN getData(Stmt* s, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER data,
                  SQLLEN bufferLength, SQLLEN* indicator);
SQLRETURN rowCount(Stmt* s, SQLLEN* count);
SQLRETURN moreResults(Stmt* s);
SQLRETURN closeCursor(Stmt* s);
SQLRETURN setStmtAttr(Stmt* s, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length);
SQLRETURN getStmtAttr(Stmt* s, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                      SQLINTEGER* length);
SQLRETURN getTypeInfo(Stmt* s, SQLSMALLINT type);
SQLRETURN getDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLPOINTER state,
                     SQLINTEGER* native, SQLPOINTER message, SQLSMALLINT bufferLength,
                     SQLSMALLINT* length, bool wide);
SQLRETURN getDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                       SQLPOINTER info, SQLSMALLINT bufferLength, SQLSMALLINT* length, bool wide);
SQLRETURN nativeSql(Dbc* d, const std::string& sql, SQLPOINTER out, SQLINTEGER bufferLength,
                    SQLINTEGER* length, bool wide);

// Records what a failed call threw on the handle's diagnostics.
SQLRETURN failure(Handle* h);

} // namespace orbex::odbc
