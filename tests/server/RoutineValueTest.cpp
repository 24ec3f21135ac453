/*
 * Checks what an SQLite value becomes when a routine receives it as a RoutineValue, and how the
 * ASCII case helpers treat bytes that are no ASCII letters. Each value comes from a real SELECT in
 * a fresh in-memory database, so SQLite's own typing takes part in the test. The case helpers are
 * called directly and need no database.
 */
#include <gtest/gtest.h>

#include <memory>

#include <sqlite3.h>

#include "server/SessionImpl.h"
#include "server/sql/Ascii.h"

using namespace orbex::server;

namespace {

struct ValueCase
{
    const char* sql; // one SQLite expression
    RoutineValue::Kind kind;
    const char* text; // the bytes a text or BLOB value keeps
};

// Reads the value of one SQLite expression the way a routine receives it.
RoutineValue valueOfExpression(const char* expression)
{
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    // Closes the connection on return, after the statement is finalized; sqlite3_close refuses a
    // connection that still has one.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = std::string("SELECT ") + expression;
    EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The column value belongs to the statement and ends with sqlite3_finalize, so the
    // RoutineValue has to be taken first.
    RoutineValue value = RoutineValue::of(sqlite3_column_value(stmt, 0));
    sqlite3_finalize(stmt);
    return value;
}

} // namespace

TEST(RoutineValue, TakesEachSqliteValueWithItsKind)
{
    using Kind = RoutineValue::Kind;
    const ValueCase cases[] = {
        {"NULL", Kind::Null, ""},
        {"''", Kind::Null, ""}, // '' is NULL, as on Oracle
        {"'Lote 7'", Kind::Text, "Lote 7"},
        {"x'4142'", Kind::Blob, "AB"},
        {"x''", Kind::Blob, ""}, // an empty BLOB is still a BLOB
        {"42", Kind::Integer, ""},
        {"2.5", Kind::Real, ""},
    };
    for (const ValueCase& c : cases) {
        const RoutineValue v = valueOfExpression(c.sql);
        EXPECT_EQ(v.kind, c.kind) << c.sql;
        // For the other kinds the "" in the table is only a filler and is not compared.
        if (c.kind == Kind::Text || c.kind == Kind::Blob) {
            EXPECT_EQ(v.text, c.text) << c.sql;
        }
    }
    EXPECT_EQ(valueOfExpression("42").integer, 42);
    EXPECT_EQ(valueOfExpression("2.5").real, 2.5);
}

TEST(RoutineValue, KeepsTheBytesOfTextWithAnEmbeddedZero)
{
    // The expected string needs its length of 3: built from the pointer alone it would stop at the
    // zero and be just "a".
    const RoutineValue v = valueOfExpression("'a' || char(0) || 'b'");
    EXPECT_EQ(v.text, std::string("a\0b", 3));
}

TEST(AsciiCase, FoldsOnlyAsciiLetters)
{
    using orbex::server::sql::asciiLower;
    using orbex::server::sql::asciiUpper;
    EXPECT_EQ(asciiUpper("orbex_pcp.pre_Etiqueta 9"), "ORBEX_PCP.PRE_ETIQUETA 9");
    EXPECT_EQ(asciiLower("ORBEX.GET_EMPRESA"), "orbex.get_empresa");
    EXPECT_EQ(asciiUpper("produ\xc3\xa7\xc3\xa3o"), "PRODU\xc3\xa7\xc3\xa3O"); // UTF-8 bytes stay
    EXPECT_EQ(asciiLower("A\xc3\x87\xc3\x83O"), "a\xc3\x87\xc3\x83o");
    EXPECT_EQ(asciiUpper('z'), 'Z');
    // '@' and '[' stand just outside A to Z and '`' just before 'a', so a range one too wide shows
    // here.
    EXPECT_EQ(asciiLower('@'), '@');
    EXPECT_EQ(asciiUpper('`'), '`');
    EXPECT_EQ(asciiLower('['), '[');
}
