/*
 * Checks the conversion of text to a double with one table of cases. A text marked valid must give
 * the listed value, such as 25E-2 giving 0.25, and the others must throw an OracleError with code
 * 1722 and its exact message.
 */
#include <gtest/gtest.h>

#include "server/NumberText.h"
#include "server/OracleError.h"

using namespace orbex::server;

TEST(NumberText, ReadsNumbersAndRefusesTheRestWithInvalidNumber)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool valid;
        double value; // when valid
    };
    const Case cases[] = {
        {"integer", "42", true, 42},
        {"blanks around", "  42\t \n", true, 42},
        {"minus sign", "-7", true, -7},
        {"plus sign", "+7", true, 7},
        {"decimal point", "2.50", true, 2.5},
        {"decimal point first", ".5", true, 0.5},
        {"exponent", "1e3", true, 1000},
        {"negative exponent", "25E-2", true, 0.25},
        {"empty", "", false, 0},
        {"only blanks", "   ", false, 0},
        {"a word", "abc", false, 0},
        {"garbage after the number", "12abc", false, 0},
        {"two numbers", "1 2", false, 0},
        {"a lone sign", "-", false, 0},
        {"decimal comma", "2,5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.valid) {
            EXPECT_DOUBLE_EQ(numberFromText(c.text), c.value);
            continue;
        }
        try {
            numberFromText(c.text);
            // Reached only when the call above returned without throwing. The failure is not
            // fatal, so the remaining cases still run, each named by its trace.
            ADD_FAILURE() << "accepted \"" << c.text << '"';
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), 1722);
            EXPECT_STREQ(e.what(), "ORA-01722: invalid number");
        }
    }
}
