/*
 * Checks how an SQLite result code and its message become an OracleError, by calling the
 * conversion directly with no database.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "server/sql/SqliteError.h"

using namespace orbex::server;

TEST(SqliteError, FailuresComeBackInOraclesTerms)
{
    struct Case
    {
        int code;
        const char* message;
        int oracle;
        const char* text;
    };
    // SQLITE_ERROR covers many failures, so there the message decides: a missing table gives 942,
    // a missing column 904, and an unknown message 600. A null text means only the code is
    // compared.
    const Case cases[] = {
        {SQLITE_CONSTRAINT_PRIMARYKEY, "UNIQUE constraint failed: t.id", 1, nullptr},
        {SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: t.x", 1, nullptr},
        {SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: t.x", 1400, nullptr},
        {SQLITE_BUSY, "database is locked", 54, nullptr},
        {SQLITE_ERROR, "no such table: x", 942, "table or view does not exist"},
        {SQLITE_ERROR, "no such column: foo", 904, "foo: invalid identifier"},
        // A routine's own Oracle wording is kept, code and text.
        {SQLITE_ERROR, "ORA-01722: invalid number", 1722, "invalid number"},
        {SQLITE_ERROR, "ORA-20005: Lote encerrado", 20005, "Lote encerrado"},
        {SQLITE_ERROR, "something else", 600, nullptr},
    };
    for (const Case& c : cases) {
        const OracleError e = sql::oracleErrorFromSqlite(c.code, c.message);
        EXPECT_EQ(e.code(), c.oracle) << c.message;
        if (c.text) {
            // Skips the prefix, "ORA-" with five digits, a colon and a blank: "ORA-00942: " is 11
            // characters.
            EXPECT_EQ(std::string(e.what()).substr(11), c.text) << c.message;
        }
    }
}
