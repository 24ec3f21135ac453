/*
 * Runs splitScript over small scripts and compares the text and the starting line of each
 * statement it returns. A plain statement ends at a semicolon or a slash line, a PL/SQL block only
 * at a slash line or the end of the script.
 */
#include <gtest/gtest.h>

#include "server/ScriptSplitter.h"

using namespace orbex::server;

namespace {
struct Expected
{
    std::string text;
    int line;
};
} // namespace

TEST(ScriptSplitter, SplitsLikeSqlPlus)
{
    struct Case
    {
        const char* name;
        std::string script;
        std::vector<Expected> statements;
    };
    // A plain statement loses its semicolon, while a block keeps the one after END and loses only
    // the slash. The slash counts when it is alone on its line, blanks allowed: "  /  " ends a
    // block, "4 / 2" ends nothing.
    const Case cases[] = {
        {"two statements on their lines",
         "select 1 from dual;\nselect 2 from dual;\n",
         {{"select 1 from dual", 1}, {"select 2 from dual", 2}}},
        {"semicolon inside quotes and comments",
         "insert into t values ('a;b', \"c;d\"); -- x;\n/* y; */ select 'it''s;' from dual;",
         {{"insert into t values ('a;b', \"c;d\")", 1}, {"select 'it''s;' from dual", 2}}},
        {"comments inside a statement stay",
         "select /*PRG#8425*/ * -- all;\n from dual;",
         {{"select /*PRG#8425*/ * -- all;\n from dual", 1}}},
        {"block ends at the slash line",
         "BEGIN ORBEX.SET_NLS_PARAMETERS; END;\n/\nselect 1 from dual;",
         {{"BEGIN ORBEX.SET_NLS_PARAMETERS; END;", 1}, {"select 1 from dual", 3}}},
        {"multi-line block",
         "\n\nbegin\n  x;\n  delete t;\nend;\n  /  \n",
         {{"begin\n  x;\n  delete t;\nend;", 3}}},
        {"last statement without terminator",
         "select 1 from dual;\n\nselect 2\nfrom dual",
         {{"select 1 from dual", 1}, {"select 2\nfrom dual", 3}}},
        {"block without slash at the end", "BEGIN x; END;", {{"BEGIN x; END;", 1}}},
        {"slash ends a plain statement too",
         "select 1\nfrom dual\n/\n",
         {{"select 1\nfrom dual", 1}}},
        {"comments and blanks only", "-- nothing\n/* here */\n;\n", {}},
        {"line counts through quoted newlines",
         "select 'a\nb' from dual;\nselect 3 from dual;",
         {{"select 'a\nb' from dual", 1}, {"select 3 from dual", 3}}},
        {"create procedure is a block",
         "create or replace procedure p is begin null; end;\n/",
         {{"create or replace procedure p is begin null; end;", 1}}},
        {"division is not a terminator",
         "select 4 / 2 from dual;",
         {{"select 4 / 2 from dual", 1}}},
    };
    for (const Case& c : cases) {
        const std::vector<ScriptStatement> got = splitScript(c.script);
        // Must stop the test on a mismatch, since the loop below uses got's size to index the
        // expected statements; the cases after a failing one are then not run.
        ASSERT_EQ(got.size(), c.statements.size()) << c.name;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].text, c.statements[k].text) << c.name;
            EXPECT_EQ(got[k].line, c.statements[k].line) << c.name;
        }
    }
}
