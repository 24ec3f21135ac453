/*
 * Turns a SQLite failure into an OracleError. oracleErrorFrom reads the code and message from the
 * connection and hands them to oracleErrorFromSqlite, which tries three sources in turn: an Oracle
 * code inside the message, the result code, and last the wording of the message. The connection
 * must be asked before another SQLite call is made on it, since that call can replace the error it
 * holds.
 */
#include "server/sql/SqliteError.h"

#include <cctype>
#include <string>

#include <sqlite3.h>

namespace orbex::server::sql {

OracleError oracleErrorFromSqlite(int resultCode, std::string_view text)
{
    const std::string message(text);
    // A routine that failed words its error as Oracle does; keep it.
    const std::size_t at = message.find("ORA-");
    // The five digits stand at at+4 to at+8 and the colon at at+9, so the size test must come
    // before that index is read. "ORA-01403: no data found" gives code 1403 and text "no data
    // found"; anything before "ORA-" is dropped.
    if (at != std::string::npos && at + 10 <= message.size() && message[at + 9] == ':') {
        bool digits = true;
        for (std::size_t k = at + 4; k < at + 9; ++k)
            digits = digits && std::isdigit(static_cast<unsigned char>(message[k]));
        if (digits) {
            std::string text = message.substr(at + 10);
            if (!text.empty() && text[0] == ' ')
                text.erase(0, 1);
            return OracleError(std::stoi(message.substr(at + 4, 5)), text);
        }
    }
    auto has = [&](const char* part) { return message.find(part) != std::string::npos; };
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT. The cases inside compare the full code to tell the
    // constraints apart.
    switch (resultCode & 0xff) {
    case SQLITE_CONSTRAINT:
        if (resultCode == SQLITE_CONSTRAINT_NOTNULL)
            return OracleError(1400, "cannot insert NULL (" + message + ")");
        if (resultCode == SQLITE_CONSTRAINT_PRIMARYKEY || resultCode == SQLITE_CONSTRAINT_UNIQUE)
            return OracleError(1, "unique constraint violated (" + message + ")");
        if (resultCode == SQLITE_CONSTRAINT_FOREIGNKEY)
            return OracleError(2291, "integrity constraint violated - parent key not found");
        // Constraint codes not matched above end here, including a plain SQLITE_CONSTRAINT without
        // extended detail.
        return OracleError(2290, "check constraint violated (" + message + ")");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OracleError(54,
                           "resource busy and acquire with NOWAIT specified or timeout expired");
    case SQLITE_READONLY: return OracleError(16000, "database open for read-only access");
    case SQLITE_NOMEM: return OracleError(4030, "out of process memory");
    case SQLITE_FULL: return OracleError(1653, "unable to extend table: disk full");
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return OracleError(1115, "IO error reading block from file (" + message + ")");
    case SQLITE_INTERRUPT: return OracleError(1013, "user requested cancel of current operation");
    default: break;
    }
    // SQLite reports missing tables, missing columns and syntax errors under the same general
    // SQLITE_ERROR, so from here only the message tells them apart.
    if (has("no such table"))
        return OracleError(942, "table or view does not exist");
    if (has("no such column"))
        return OracleError(904, message.substr(message.find("no such column") + 16)
                                    + ": invalid identifier");
    if (has("syntax error"))
        return OracleError(900, "invalid SQL statement (" + message + ")");
    if (has("more than one row"))
        return OracleError(1427, "single-row subquery returns more than one row");
    return OracleError(600, "internal error code, arguments: [embedded], [" + message + "]");
}

OracleError oracleErrorFrom(sqlite3* db, int resultCode)
{
    // When the connection holds no error its extended code is 0, and the caller's resultCode is
    // used instead.
    return oracleErrorFromSqlite(sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db)
                                                              : resultCode,
                                 sqlite3_errmsg(db));
}

} // namespace orbex::server::sql
