// Environments and connections: handles, attributes, connecting, transactions, information.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include <odbcinst.h>
#include <sqlite3.h>

#include "odbcdriver/Driver.h"
#include "server/OracleError.h"

namespace orbex::odbc {

namespace {

// The cast matters: toupper is undefined for the negative values that a signed char holds for
// bytes above 127.
std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Writes through a volatile pointer because plain writes just before clear() could be dropped as
// having no effect. It reaches this string's own buffer only, so every copy of a text needs its
// own call.
void wipe(std::string& s)
{
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i)
        p[i] = '\0';
    s.clear();
}

// "KEY=value;KEY={va;l}}ue}" into its attributes (keys upper-cased; the first of a key wins).
std::map<std::string, std::string> parseConnectionString(const std::string& text)
{
    // For "dsn = erp;DATABASE={a;b}}c};UID=app" the result is DSN with " erp", DATABASE with
    // "a;b}c" and UID with "app": the braces protect the semicolon and a doubled closing brace
    // stands for one.
    std::map<std::string, std::string> out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // Repeated separators and spaces before a key are skipped, so ";;UID=app" still gives UID.
        while (i < n && (text[i] == ';' || text[i] == ' '))
            ++i;
        const std::size_t eq = text.find('=', i);
        // A remainder without "=" holds no attribute and ends the parse.
        if (eq == std::string::npos)
            break;
        std::string key = upper(text.substr(i, eq - i));
        // Spaces between the key and "=" are dropped; those of the value are kept.
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        i = eq + 1;
        std::string value;
        if (i < n && text[i] == '{') {
            ++i;
            while (i < n) {
                if (text[i] == '}') {
                    // Has to be tested before the closing brace is accepted, or a doubled brace
                    // would end the value early.
                    if (i + 1 < n && text[i + 1] == '}') {
                        value += '}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            while (i < n && text[i] != ';')
                ++i;
        } else {
            // Without a further ";" find returns npos, the largest size_t, and min turns it into
            // the end of the text.
            const std::size_t end = std::min(text.find(';', i), n);
            value = text.substr(i, end - i);
            i = end;
        }
        // emplace leaves an existing key alone, which is what makes the first occurrence win.
        out.emplace(std::move(key), std::move(value));
    }
    return out;
}

// Looks a key up in the data source's section of odbc.ini. A missing section or key gives the
// empty default, so callers cannot tell "missing" from "empty". The value has to fit the buffer
// together with its terminator.
std::string dsnValue(const std::string& dsn, const char* key)
{
    char buffer[4096] = {};
    const int n = SQLGetPrivateProfileString(dsn.c_str(), key, "", buffer, int(sizeof buffer),
                                             "odbc.ini");
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

// Opens the transaction that manual-commit mode works in. SQLite refuses a BEGIN inside a
// transaction, so one is sent only while sqlite3_get_autocommit says none is open; calling this
// twice is therefore harmless. Needs an open session, and reports failure by throwing, not by a
// return code.
void beginManual(Dbc* d)
{
    sqlite3* db = d->session->connection();
    if (sqlite3_get_autocommit(db) && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != 0)
        throw server::OracleError(54, sqlite3_errmsg(db));
}

// The common end of connect and driverConnect. A set d->session is what the other functions take
// as "connected", so a second connect is refused before anything is changed; otherwise the session
// would be replaced under its statements.
SQLRETURN openSession(Dbc* d, const std::string& database, const std::string& user)
{
    if (d->session) {
        d->addDiag("08002", 0, "A conexão já está aberta.");
        return SQL_ERROR;
    }
    if (database.empty()) {
        d->addDiag("08001", 12154,
                   "ORA-12154: TNS:could not resolve the connect identifier specified "
                   "(a fonte de dados não diz qual arquivo de banco abrir: DATABASE=...)");
        return SQL_ERROR;
    }
    server::SessionOptions options;
    options.user = user;
    d->session = server::Session::open(database, options);
    d->database = database;
    // Read back from the session instead of copied from the argument, so SQL_USER_NAME and the
    // completed connection string report the user the session really has.
    d->user = d->session->user();
    // Autocommit can be switched off before connecting; setConnectAttr then only records it, and
    // the first transaction has to start here.
    if (!d->autocommit)
        beginManual(d);
    return SQL_SUCCESS;
}

} // namespace

// Handles form a tree: environment, connection, statement. The input is the parent and is looked
// up with the kind it must have, so a stale handle or one of another kind gives
// SQL_INVALID_HANDLE. The new object goes into its parent's set, and the application receives what
// registerHandle returns for it.
SQLRETURN allocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output)
{
    if (!output)
        return SQL_ERROR;
    switch (type) {
    case SQL_HANDLE_ENV: {
        auto* e = new Env;
        *output = registerHandle(e);
        return SQL_SUCCESS;
    }
    case SQL_HANDLE_DBC: {
        auto* e = static_cast<Env*>(findHandle(input, Kind::Env));
        if (!e)
            return SQL_INVALID_HANDLE;
        e->clearDiag();
        auto* d = new Dbc(e);
        // freeHandle refuses to free an environment while this set has entries, and endTran walks
        // it to reach every connection of the environment.
        e->dbcs.insert(d);
        *output = registerHandle(d);
        return SQL_SUCCESS;
    }
    case SQL_HANDLE_STMT: {
        auto* d = static_cast<Dbc*>(findHandle(input, Kind::Dbc));
        if (!d)
            return SQL_INVALID_HANDLE;
        d->clearDiag();
        // Statements exist only on an open connection; freeHandle and disconnect rely on this.
        if (!d->session) {
            d->addDiag("08003", 0, "A conexão não está aberta.");
            return SQL_ERROR;
        }
        auto* s = new Stmt(d);
        d->stmts.insert(s);
        *output = registerHandle(s);
        return SQL_SUCCESS;
    }
    default: return SQL_ERROR;
    }
}

namespace {

// The handle is unregistered first, so it can no longer be looked up while the object goes away.
// The connection's set is updated before the delete because s->dbc is read from the statement.
void dropStmt(Stmt* s)
{
    unregisterHandle(s);
    s->dbc->stmts.erase(s);
    delete s;
}

} // namespace

// Frees from the leaves up: an environment must have no connections and a connection must be
// closed, otherwise HY010 is recorded and the handle stays valid. A statement can be freed at any
// time.
SQLRETURN freeHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    switch (type) {
    case SQL_HANDLE_ENV: {
        auto* e = static_cast<Env*>(findHandle(handle, Kind::Env));
        if (!e)
            return SQL_INVALID_HANDLE;
        e->clearDiag();
        if (!e->dbcs.empty()) {
            e->addDiag("HY010", 0, "O ambiente ainda tem conexões.");
            return SQL_ERROR;
        }
        unregisterHandle(e);
        delete e;
        return SQL_SUCCESS;
    }
    case SQL_HANDLE_DBC: {
        auto* d = static_cast<Dbc*>(findHandle(handle, Kind::Dbc));
        if (!d)
            return SQL_INVALID_HANDLE;
        d->clearDiag();
        // Testing the session is enough to cover the statements too: they need an open session to
        // be created, and disconnect drops them all before it closes it.
        if (d->session) {
            d->addDiag("HY010", 0, "A conexão ainda está aberta: chame SQLDisconnect antes.");
            return SQL_ERROR;
        }
        unregisterHandle(d);
        d->env->dbcs.erase(d);
        delete d;
        return SQL_SUCCESS;
    }
    case SQL_HANDLE_STMT: {
        auto* s = static_cast<Stmt*>(findHandle(handle, Kind::Stmt));
        if (!s)
            return SQL_INVALID_HANDLE;
        dropStmt(s);
        return SQL_SUCCESS;
    }
    // allocHandle gives out no descriptor handles, so none passed here can be valid.
    case SQL_HANDLE_DESC: return SQL_INVALID_HANDLE;
    default: return SQL_ERROR;
    }
}

SQLRETURN setEnvAttr(Env* e, SQLINTEGER attribute, SQLPOINTER value)
{
    // ODBC passes integer attributes inside the pointer argument itself; it is converted, never
    // dereferenced.
    const auto n = SQLINTEGER(reinterpret_cast<std::intptr_t>(value));
    switch (attribute) {
    case SQL_ATTR_ODBC_VERSION:
        if (n != SQL_OV_ODBC2 && n != SQL_OV_ODBC3 && n != SQL_OV_ODBC3_80) {
            e->addDiag("HY024", 0, "Versão de ODBC desconhecida.");
            return SQL_ERROR;
        }
        // Version 3.80 is accepted but kept as 3, so getEnvAttr answers SQL_OV_ODBC3 after a
        // request for SQL_OV_ODBC3_80.
        e->odbcVersion = n == SQL_OV_ODBC2 ? SQL_OV_ODBC2 : SQL_OV_ODBC3;
        return SQL_SUCCESS;
    case SQL_ATTR_OUTPUT_NTS:
        if (n != SQL_TRUE) {
            e->addDiag("HYC00", 0, "Os textos sempre terminam com o caractere nulo.");
            return SQL_ERROR;
        }
        return SQL_SUCCESS;
    // Accepted without effect: getEnvAttr goes on answering that pooling is off and matching is
    // strict.
    case SQL_ATTR_CONNECTION_POOLING:
    case SQL_ATTR_CP_MATCH: return SQL_SUCCESS;
    default: e->addDiag("HY092", 0, "Atributo de ambiente desconhecido."); return SQL_ERROR;
    }
}

SQLRETURN getEnvAttr(Env* e, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER, SQLINTEGER* length)
{
    SQLUINTEGER n = 0;
    switch (attribute) {
    case SQL_ATTR_ODBC_VERSION: n = SQLUINTEGER(e->odbcVersion); break;
    case SQL_ATTR_OUTPUT_NTS: n = SQL_TRUE; break;
    case SQL_ATTR_CONNECTION_POOLING: n = SQL_CP_OFF; break;
    case SQL_ATTR_CP_MATCH: n = SQL_CP_STRICT_MATCH; break;
    default: e->addDiag("HY092", 0, "Atributo de ambiente desconhecido."); return SQL_ERROR;
    }
    // Both outputs are optional. The caller's buffer length is not looked at, since every
    // environment attribute here is an integer of fixed size.
    if (value)
        *static_cast<SQLUINTEGER*>(value) = n;
    if (length)
        *length = sizeof n;
    return SQL_SUCCESS;
}

// The password comes by non-const reference so that the caller's own string is emptied, whether or
// not the connection succeeds.
SQLRETURN connect(Dbc* d, const std::string& dsn, const std::string& user, std::string& password)
{
    wipe(password); // the embedded server keeps no passwords: the file's permissions guard it
    d->dsn = dsn;
    // A user given by the caller wins over the data source's UID; the database can come only from
    // the data source.
    std::string uid = user.empty() ? dsnValue(dsn, "UID") : user;
    return openSession(d, dsnValue(dsn, "Database"), uid);
}

// Connects from a connection string. Attributes written in the string win, and the data source
// fills only the gaps: "DSN=erp;UID=app" takes Database from the erp section but not its UID. The
// caller's string is emptied after parsing, so it cannot be used again after the call.
SQLRETURN driverConnect(Dbc* d, std::string& connectionString, SQLPOINTER out,
                        SQLSMALLINT outLength, SQLSMALLINT* outLengthPtr, bool wide)
{
    std::map<std::string, std::string> a = parseConnectionString(connectionString);
    wipe(connectionString);
    // The parsed map holds its own copy of the password, which wiping the connection string did
    // not reach.
    for (const char* key : {"PWD", "PASSWORD"})
        if (auto it = a.find(key); it != a.end())
            wipe(it->second);
    // The first key with a non-empty value wins, in the order given: an empty DATABASE falls
    // through to DBQ, and if that is empty too, to the data source.
    auto value = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (auto it = a.find(k); it != a.end() && !it->second.empty())
                return it->second;
        return std::string();
    };
    d->dsn = value({"DSN"});
    std::string database = value({"DATABASE", "DBQ"});
    std::string user = value({"UID", "USER"});
    if (!d->dsn.empty()) {
        if (database.empty())
            database = dsnValue(d->dsn, "Database");
        if (user.empty())
            user = dsnValue(d->dsn, "UID");
    }
    SQLRETURN rc = openSession(d, database, user);
    if (!SQL_SUCCEEDED(rc))
        return rc;
    // The completed string names the data source, never the password.
    std::string completed;
    if (!d->dsn.empty())
        completed += "DSN=" + d->dsn + ";";
    completed += "DATABASE=" + d->database + ";UID=" + d->user + ";";
    // The connection is already open here. The code returned by putText becomes the result of the
    // whole call, but does not close the session.
    if (out || outLengthPtr)
        rc = putText(d, completed, out, outLength, wide, false, outLengthPtr);
    return rc;
}

// Statements are dropped first, while their connection is still whole, then the transaction is
// undone, then the session closes. The loop takes begin() anew each time because dropStmt erases
// the entry from the very set being emptied. The Dbc itself survives and can connect again.
SQLRETURN disconnect(Dbc* d)
{
    if (!d->session) {
        d->addDiag("08003", 0, "A conexão não está aberta.");
        return SQL_ERROR;
    }
    // Statements go with their connection; work not committed is undone.
    while (!d->stmts.empty())
        dropStmt(*d->stmts.begin());
    if (d->session->inTransaction())
        d->session->rollback();
    d->session.reset();
    return SQL_SUCCESS;
}

SQLRETURN setConnectAttr(Dbc* d, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER, bool)
{
    const auto n = SQLUINTEGER(reinterpret_cast<std::uintptr_t>(value));
    switch (attribute) {
    case SQL_ATTR_AUTOCOMMIT: {
        const bool on = n == SQL_AUTOCOMMIT_ON;
        // Setting the current mode again must do nothing; in particular, repeating "on" commits
        // nothing.
        if (on == d->autocommit)
            return SQL_SUCCESS;
        // Without a session there is no transaction to end or start, so only the flag changes and
        // openSession acts on it later. With one, the flag is changed last: a commit or BEGIN that
        // throws leaves the old mode recorded.
        if (d->session) {
            if (on) {
                if (d->session->inTransaction())
                    d->session->commit(); // turning autocommit on commits what is pending
            } else {
                beginManual(d);
            }
        }
        d->autocommit = on;
        return SQL_SUCCESS;
    }
    // Only stored, for getConnectAttr to give back; openSession does not use it.
    case SQL_ATTR_LOGIN_TIMEOUT: d->loginTimeout = n; return SQL_SUCCESS;
    // Accepted and ignored, so that an application setting them can go on. Asking for another
    // isolation level or access mode changes nothing, and getConnectAttr keeps answering
    // serializable and read-write.
    case SQL_ATTR_CONNECTION_TIMEOUT:
    case SQL_ATTR_ACCESS_MODE:
    case SQL_ATTR_TXN_ISOLATION:
    case SQL_ATTR_QUIET_MODE:
    case SQL_ATTR_PACKET_SIZE:
    case SQL_ATTR_TRACE:
    case SQL_ATTR_TRACEFILE:
    case SQL_ATTR_CURRENT_CATALOG: return SQL_SUCCESS;
    case SQL_ATTR_ODBC_CURSORS:
    case SQL_ATTR_ASYNC_ENABLE:
        // Only a request to turn asynchronous execution on is refused; turning it off asks for
        // what already holds. The cursor library setting passes with any value.
        if (n != 0 && attribute == SQL_ATTR_ASYNC_ENABLE) {
            d->addDiag("HYC00", 0, "Execução assíncrona não é oferecida.");
            return SQL_ERROR;
        }
        return SQL_SUCCESS;
    default:
        // Statement attributes set on the connection (ODBC 2) apply to its statements.
        d->addDiag("HY092", 0, "Atributo de conexão desconhecido.");
        return SQL_ERROR;
    }
}

SQLRETURN getConnectAttr(Dbc* d, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* length, bool wide)
{
    SQLUINTEGER n = 0;
    switch (attribute) {
    case SQL_ATTR_AUTOCOMMIT: n = d->autocommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF; break;
    // Tells whether a session is open, without probing the database.
    case SQL_ATTR_CONNECTION_DEAD: n = d->session ? SQL_CD_FALSE : SQL_CD_TRUE; break;
    case SQL_ATTR_LOGIN_TIMEOUT: n = d->loginTimeout; break;
    case SQL_ATTR_CONNECTION_TIMEOUT: n = 0; break;
    case SQL_ATTR_ACCESS_MODE: n = SQL_MODE_READ_WRITE; break;
    case SQL_ATTR_TXN_ISOLATION: n = SQL_TXN_SERIALIZABLE; break;
    case SQL_ATTR_ASYNC_ENABLE: n = SQL_ASYNC_ENABLE_OFF; break;
    case SQL_ATTR_PACKET_SIZE: n = 0; break;
    // The one text attribute leaves through putText, which handles the buffer and the wide form;
    // the others share the integer path below. The empty answer fits getInfo, which reports no
    // catalogs.
    case SQL_ATTR_CURRENT_CATALOG: return putText(d, "", value, bufferLength, wide, true, length);
    default: d->addDiag("HY092", 0, "Atributo de conexão desconhecido."); return SQL_ERROR;
    }
    if (value)
        *static_cast<SQLUINTEGER*>(value) = n;
    if (length)
        *length = sizeof n;
    return SQL_SUCCESS;
}

// Ends the transaction of one connection, or of every connection of an environment.
SQLRETURN endTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion)
{
    // Connections that are closed or in autocommit mode have nothing to end. For the others a new
    // transaction starts at once, because manual mode expects one to be open whenever the
    // application runs its next statement.
    auto finish = [&](Dbc* d) {
        if (!d->session || d->autocommit)
            return;
        if (completion == SQL_COMMIT) {
            if (d->session->inTransaction())
                d->session->commit();
        } else {
            d->session->rollback();
        }
        beginManual(d);
    };
    if (type == SQL_HANDLE_ENV) {
        auto* e = static_cast<Env*>(findHandle(handle, Kind::Env));
        if (!e)
            return SQL_INVALID_HANDLE;
        e->clearDiag();
        // The connections are ended one by one, not as a unit: when one throws, those before it
        // stay ended and those after it are not reached. The failure is reported on the
        // environment, the handle the caller passed.
        try {
            for (Dbc* d : e->dbcs)
                finish(d);
        } catch (...) {
            return failure(e);
        }
        return SQL_SUCCESS;
    }
    if (type == SQL_HANDLE_DBC) {
        auto* d = static_cast<Dbc*>(findHandle(handle, Kind::Dbc));
        if (!d)
            return SQL_INVALID_HANDLE;
        d->clearDiag();
        // Has to come before finish, which takes everything other than SQL_COMMIT as a rollback.
        if (completion != SQL_COMMIT && completion != SQL_ROLLBACK) {
            d->addDiag("HY012", 0, "Tipo de fim de transação inválido.");
            return SQL_ERROR;
        }
        try {
            finish(d);
        } catch (...) {
            return failure(d);
        }
        return SQL_SUCCESS;
    }
    return SQL_INVALID_HANDLE;
}

namespace {

// The form in which an answer goes back: text, a 16-bit or a 32-bit integer. ODBC fixes it for
// each information type, and getInfo writes that many bytes into the caller's buffer, so a wrong
// kind would overrun it or leave part of it unset.
enum class InfoKind { Text, Small, Int };
struct InfoValue
{
    InfoKind kind;
    std::string text;
    SQLUINTEGER number = 0;
};

InfoValue infoText(std::string s)
{
    return {InfoKind::Text, std::move(s), 0};
}
InfoValue infoSmall(SQLUINTEGER n)
{
    return {InfoKind::Small, {}, n};
}
InfoValue infoInt(SQLUINTEGER n)
{
    return {InfoKind::Int, {}, n};
}

// The table behind getInfo. It returns false for an unknown type and leaves v as it was. It reads
// fields of the connection object but never the session, so it can answer before a connection is
// open. These answers are promises to the application: change one only together with the behaviour
// it describes.
bool lookupInfo(Dbc* d, SQLUSMALLINT type, InfoValue& v)
{
    switch (type) {
    case SQL_DBMS_NAME: v = infoText("Orbex"); return true;
    case SQL_DBMS_VER: v = infoText("01.00.0000"); return true;
    case SQL_DRIVER_NAME: v = infoText("liborbexodbc.so"); return true;
    case SQL_DRIVER_VER: v = infoText("01.00.0000"); return true;
    case SQL_DRIVER_ODBC_VER: v = infoText("03.51"); return true;
    case SQL_DATA_SOURCE_NAME: v = infoText(d->dsn); return true;
    case SQL_SERVER_NAME:
    case SQL_DATABASE_NAME: v = infoText(d->database); return true;
    case SQL_USER_NAME: v = infoText(d->user); return true;
    case SQL_IDENTIFIER_QUOTE_CHAR: v = infoText("\""); return true;
    case SQL_CATALOG_NAME_SEPARATOR: v = infoText("."); return true;
    case SQL_CATALOG_TERM: v = infoText(""); return true;
    // "N" goes with the empty catalog term, the catalog name length of 0 and the empty current
    // catalog of getConnectAttr.
    case SQL_CATALOG_NAME: v = infoText("N"); return true;
    case SQL_SCHEMA_TERM: v = infoText("schema"); return true;
    case SQL_TABLE_TERM: v = infoText("table"); return true;
    case SQL_PROCEDURE_TERM: v = infoText("procedure"); return true;
    case SQL_SEARCH_PATTERN_ESCAPE: v = infoText("\\"); return true;
    case SQL_DATA_SOURCE_READ_ONLY: v = infoText("N"); return true;
    case SQL_ACCESSIBLE_TABLES:
    case SQL_ACCESSIBLE_PROCEDURES:
    case SQL_MULTIPLE_ACTIVE_TXN:
    case SQL_EXPRESSIONS_IN_ORDERBY:
    case SQL_COLUMN_ALIAS:
    case SQL_LIKE_ESCAPE_CLAUSE:
    case SQL_MAX_ROW_SIZE_INCLUDES_LONG:
    case SQL_OUTER_JOINS: v = infoText("Y"); return true;
    case SQL_MULT_RESULT_SETS:
    case SQL_NEED_LONG_DATA_LEN:
    case SQL_ROW_UPDATES:
    case SQL_PROCEDURES:
    case SQL_ORDER_BY_COLUMNS_IN_SELECT:
    case SQL_DESCRIBE_PARAMETER:
    case SQL_INTEGRITY: v = infoText("N"); return true;
    case SQL_SPECIAL_CHARACTERS: v = infoText("$#"); return true;
    case SQL_KEYWORDS:
    case SQL_COLLATION_SEQ: v = infoText(""); return true;

    // For the limits 0 means "none or unknown"; for the catalog location it means that catalogs
    // are not supported.
    case SQL_MAX_CONCURRENT_ACTIVITIES:
    case SQL_MAX_DRIVER_CONNECTIONS:
    case SQL_MAX_CATALOG_NAME_LEN:
    case SQL_MAX_CURSOR_NAME_LEN:
    case SQL_MAX_COLUMNS_IN_GROUP_BY:
    case SQL_MAX_COLUMNS_IN_INDEX:
    case SQL_MAX_COLUMNS_IN_ORDER_BY:
    case SQL_MAX_COLUMNS_IN_SELECT:
    case SQL_MAX_COLUMNS_IN_TABLE:
    case SQL_MAX_TABLES_IN_SELECT:
    case SQL_ACTIVE_ENVIRONMENTS:
    case SQL_CATALOG_LOCATION: v = infoSmall(0); return true;
    case SQL_TXN_CAPABLE: v = infoSmall(SQL_TC_DML); return true;
    // Promises that open cursors outlive the end of a transaction; endTran accordingly touches no
    // statement.
    case SQL_CURSOR_COMMIT_BEHAVIOR:
    case SQL_CURSOR_ROLLBACK_BEHAVIOR: v = infoSmall(SQL_CB_PRESERVE); return true;
    case SQL_MAX_COLUMN_NAME_LEN:
    case SQL_MAX_TABLE_NAME_LEN:
    case SQL_MAX_SCHEMA_NAME_LEN:
    case SQL_MAX_IDENTIFIER_LEN:
    case SQL_MAX_PROCEDURE_NAME_LEN:
    case SQL_MAX_USER_NAME_LEN: v = infoSmall(128); return true;
    // Unquoted names count as upper case and quoted ones keep their case: orders means ORDERS,
    // while "orders" is another name.
    case SQL_IDENTIFIER_CASE: v = infoSmall(SQL_IC_UPPER); return true;
    case SQL_QUOTED_IDENTIFIER_CASE: v = infoSmall(SQL_IC_SENSITIVE); return true;
    // Nulls sort as the highest value, so they come last in ascending order.
    case SQL_NULL_COLLATION: v = infoSmall(SQL_NC_HIGH); return true;
    // A null operand is skipped in a concatenation: 'a' || NULL gives 'a', not null.
    case SQL_CONCAT_NULL_BEHAVIOR: v = infoSmall(SQL_CB_NON_NULL); return true;
    case SQL_CORRELATION_NAME: v = infoSmall(SQL_CN_ANY); return true;
    case SQL_NON_NULLABLE_COLUMNS: v = infoSmall(SQL_NNC_NON_NULL); return true;
    case SQL_GROUP_BY: v = infoSmall(SQL_GB_GROUP_BY_CONTAINS_SELECT); return true;
    case SQL_FILE_USAGE: v = infoSmall(SQL_FILE_NOT_SUPPORTED); return true;
    case SQL_ODBC_API_CONFORMANCE: v = infoSmall(SQL_OAC_LEVEL1); return true;
    case SQL_ODBC_SQL_CONFORMANCE: v = infoSmall(SQL_OSC_MINIMUM); return true;

    // SQLGetData may be called for any column, in any order and also for bound columns;
    // SQL_GD_BLOCK is left out, so not within a block of several rows.
    case SQL_GETDATA_EXTENSIONS:
        v = infoInt(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND);
        return true;
    // The cursor answers have to agree with one another: forward only, read only and fetch next
    // here, and 0 for the static, dynamic and keyset attributes further down.
    case SQL_SCROLL_OPTIONS: v = infoInt(SQL_SO_FORWARD_ONLY); return true;
    case SQL_TXN_ISOLATION_OPTION:
    case SQL_DEFAULT_TXN_ISOLATION: v = infoInt(SQL_TXN_SERIALIZABLE); return true;
    case SQL_ASYNC_MODE: v = infoInt(SQL_AM_NONE); return true;
    case SQL_CURSOR_SENSITIVITY: v = infoInt(SQL_INSENSITIVE); return true;
    case SQL_FETCH_DIRECTION: v = infoInt(SQL_FD_FETCH_NEXT); return true;
    case SQL_SCROLL_CONCURRENCY: v = infoInt(SQL_SCCO_READ_ONLY); return true;
    case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1: v = infoInt(SQL_CA1_NEXT); return true;
    case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2:
        v = infoInt(SQL_CA2_READ_ONLY_CONCURRENCY);
        return true;
    case SQL_PARAM_ARRAY_ROW_COUNTS: v = infoInt(SQL_PARC_NO_BATCH); return true;
    case SQL_PARAM_ARRAY_SELECTS: v = infoInt(SQL_PAS_NO_SELECT); return true;
    case SQL_ODBC_INTERFACE_CONFORMANCE: v = infoInt(SQL_OIC_CORE); return true;
    case SQL_SQL_CONFORMANCE: v = infoInt(SQL_SC_SQL92_ENTRY); return true;
    // SQL_OJ_FULL is absent, so full outer joins are not announced.
    case SQL_OJ_CAPABILITIES:
        v = infoInt(SQL_OJ_LEFT | SQL_OJ_RIGHT | SQL_OJ_NOT_ORDERED);
        return true;
    case SQL_UNION: v = infoInt(SQL_U_UNION | SQL_U_UNION_ALL); return true;
    case SQL_SCHEMA_USAGE: v = infoInt(SQL_SU_DML_STATEMENTS); return true;
    case SQL_MAX_CHAR_LITERAL_LEN: v = infoInt(4000); return true;
    case SQL_AGGREGATE_FUNCTIONS:
        v = infoInt(SQL_AF_ALL | SQL_AF_AVG | SQL_AF_COUNT | SQL_AF_DISTINCT | SQL_AF_MAX
                    | SQL_AF_MIN | SQL_AF_SUM);
        return true;
    case SQL_INSERT_STATEMENT:
        v = infoInt(SQL_IS_INSERT_LITERALS | SQL_IS_INSERT_SEARCHED);
        return true;
    case SQL_ASYNC_DBC_FUNCTIONS: v = infoInt(SQL_ASYNC_DBC_NOT_CAPABLE); return true;
    // For the bit masks in this group 0 means that nothing is offered; for the maximum lengths and
    // sizes it means no limit or an unknown one.
    case SQL_BOOKMARK_PERSISTENCE:
    case SQL_LOCK_TYPES:
    case SQL_POS_OPERATIONS:
    case SQL_POSITIONED_STATEMENTS:
    case SQL_STATIC_SENSITIVITY:
    case SQL_STATIC_CURSOR_ATTRIBUTES1:
    case SQL_STATIC_CURSOR_ATTRIBUTES2:
    case SQL_DYNAMIC_CURSOR_ATTRIBUTES1:
    case SQL_DYNAMIC_CURSOR_ATTRIBUTES2:
    case SQL_KEYSET_CURSOR_ATTRIBUTES1:
    case SQL_KEYSET_CURSOR_ATTRIBUTES2:
    case SQL_BATCH_SUPPORT:
    case SQL_BATCH_ROW_COUNT:
    case SQL_MAX_ASYNC_CONCURRENT_STATEMENTS:
    case SQL_MAX_STATEMENT_LEN:
    case SQL_MAX_ROW_SIZE:
    case SQL_MAX_BINARY_LITERAL_LEN:
    case SQL_MAX_INDEX_SIZE:
    case SQL_CATALOG_USAGE:
    case SQL_DATETIME_LITERALS:
    case SQL_NUMERIC_FUNCTIONS:
    case SQL_STRING_FUNCTIONS:
    case SQL_SYSTEM_FUNCTIONS:
    case SQL_TIMEDATE_FUNCTIONS:
    case SQL_TIMEDATE_ADD_INTERVALS:
    case SQL_TIMEDATE_DIFF_INTERVALS:
    case SQL_CONVERT_FUNCTIONS:
    case SQL_ALTER_TABLE:
    case SQL_INDEX_KEYWORDS:
    case SQL_INFO_SCHEMA_VIEWS:
    case SQL_SUBQUERIES: v = infoInt(0); return true;
    default: return false;
    }
}

} // namespace

// Numeric answers ignore bufferLength, as their size is fixed by the type. The length is set even
// when value is null, so a caller can ask for the size alone.
SQLRETURN getInfo(Dbc* d, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT bufferLength,
                  SQLSMALLINT* length, bool wide)
{
    InfoValue v{InfoKind::Int, {}, 0};
    if (!lookupInfo(d, type, v)) {
        d->addDiag("HY096", 0, "Informação pedida desconhecida pelo driver.");
        return SQL_ERROR;
    }
    switch (v.kind) {
    case InfoKind::Text: return putText(d, v.text, value, bufferLength, wide, true, length);
    case InfoKind::Small:
        if (value)
            *static_cast<SQLUSMALLINT*>(value) = SQLUSMALLINT(v.number);
        if (length)
            *length = sizeof(SQLUSMALLINT);
        return SQL_SUCCESS;
    case InfoKind::Int:
        if (value)
            *static_cast<SQLUINTEGER*>(value) = v.number;
        if (length)
            *length = sizeof(SQLUINTEGER);
        return SQL_SUCCESS;
    }
    return SQL_SUCCESS;
}

namespace {

// The single list behind all three answers of getFunctions; an entry point not listed here is
// reported as unsupported even if the driver has it.
const SQLUSMALLINT kFunctions[] = {
    SQL_API_SQLALLOCHANDLE,    SQL_API_SQLFREEHANDLE,    SQL_API_SQLFREESTMT,
    SQL_API_SQLCONNECT,        SQL_API_SQLDRIVERCONNECT, SQL_API_SQLDISCONNECT,
    SQL_API_SQLPREPARE,        SQL_API_SQLEXECUTE,       SQL_API_SQLEXECDIRECT,
    SQL_API_SQLNUMPARAMS,      SQL_API_SQLDESCRIBEPARAM, SQL_API_SQLBINDPARAMETER,
    SQL_API_SQLNUMRESULTCOLS,  SQL_API_SQLDESCRIBECOL,   SQL_API_SQLCOLATTRIBUTE,
    SQL_API_SQLBINDCOL,        SQL_API_SQLFETCH,         SQL_API_SQLFETCHSCROLL,
    SQL_API_SQLGETDATA,        SQL_API_SQLROWCOUNT,      SQL_API_SQLMORERESULTS,
    SQL_API_SQLCLOSECURSOR,    SQL_API_SQLCANCEL,        SQL_API_SQLENDTRAN,
    SQL_API_SQLGETINFO,        SQL_API_SQLGETTYPEINFO,   SQL_API_SQLGETFUNCTIONS,
    SQL_API_SQLSETENVATTR,     SQL_API_SQLGETENVATTR,    SQL_API_SQLSETCONNECTATTR,
    SQL_API_SQLGETCONNECTATTR, SQL_API_SQLSETSTMTATTR,   SQL_API_SQLGETSTMTATTR,
    SQL_API_SQLGETDIAGREC,     SQL_API_SQLGETDIAGFIELD,  SQL_API_SQLNATIVESQL,
};

} // namespace

// Answers in one of three shapes chosen by function: a bit map for ODBC 3, an array of flags for
// ODBC 2, or one flag for a single function. The caller's array must have the size that shape
// requires, since it is cleared in full first.
SQLRETURN getFunctions(Dbc* d, SQLUSMALLINT function, SQLUSMALLINT* supported)
{
    if (!supported)
        return SQL_SUCCESS;
    if (function == SQL_API_ODBC3_ALL_FUNCTIONS) {
        std::memset(supported, 0, SQL_API_ODBC3_ALL_FUNCTIONS_SIZE * sizeof(SQLUSMALLINT));
        // Each element holds 16 functions: the id divided by 16 picks the element and the
        // remainder the bit. SQLAllocHandle, id 1001, is bit 9 of element 62.
        for (SQLUSMALLINT f : kFunctions)
            supported[f >> 4] |= SQLUSMALLINT(1 << (f & 0xf));
        return SQL_SUCCESS;
    }
    if (function == SQL_API_ALL_FUNCTIONS) {
        std::memset(supported, 0, 100 * sizeof(SQLUSMALLINT));
        // This older array has places for ids 0 to 99 only. ODBC 3 functions such as
        // SQLAllocHandle, with ids above 1000, are left out, as they would be written past its
        // end.
        for (SQLUSMALLINT f : kFunctions)
            if (f < 100)
                supported[f] = SQL_TRUE;
        return SQL_SUCCESS;
    }
    *supported = std::find(std::begin(kFunctions), std::end(kFunctions), function)
                         != std::end(kFunctions)
                     ? SQL_TRUE
                     : SQL_FALSE;
    return SQL_SUCCESS;
}

// Gives the statement back unchanged; no translated form of it is shown to the application.
SQLRETURN nativeSql(Dbc* d, const std::string& sql, SQLPOINTER out, SQLINTEGER bufferLength,
                    SQLINTEGER* length, bool wide)
{
    return putText(d, sql, out, bufferLength, wide, false, length);
}

} // namespace orbex::odbc
