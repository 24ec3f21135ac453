#include <gtest/gtest.h>

#include "module/ClockCheck.h"
#include "module/SessionParameters.h"

using namespace orbex::module;

TEST(NomeParametro, RemovesEveryPrefixCaseSensitively)
{
    const struct
    {
        const char* row;
        const char* name;
    } cases[] = {
        {"*BDE*SERVER NAME", "SERVER NAME"},
        {"*BDE*A*BDE*B", "AB"}, // not only the leading one
        {"*BDE*", ""},
        {"*BDE*X*bde*", "X*bde*"}, // lower case is not the prefix
        {"*BDE**BDE*LANGUAGE", "LANGUAGE"},
        {"*BD*BDE*E*", "*BDE*"}, // one pass: what removal leaves behind stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(nomeParametro(QString::fromUtf8(c.row)), QString::fromUtf8(c.name)) << c.row;
}

TEST(NumeroIdioma, WholeNumbersOrOne)
{
    const struct
    {
        const char* value;
        bool present;
        int number;
    } cases[] = {
        {"3", true, 3}, {"2", true, 2},      {"1", true, 1},   {" 2 ", true, 2},
        {"", true, 1},  {"ingles", true, 1}, {"2.0", true, 1}, {"2,5", true, 1},
        {"7", true, 7}, {"-1", true, -1},    {"3", false, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numeroIdioma(QString::fromUtf8(c.value), c.present), c.number) << c.value;
}

TEST(RelogioMuitoDiferente, ThreeHoursEitherWayStillPasses)
{
    // Clocks read to the second, as the server and the module read them: seconds / 86400.
    const qint64 now = qint64(46000) * 86400 + 12 * 3600 + 34 * 60 + 56;
    auto at = [](qint64 seconds) { return double(seconds) / 86400.0; };
    const struct
    {
        const char* name;
        qint64 offset;
        bool differs;
    } cases[] = {
        {"same", 0, false},
        {"exactly 3 h ahead", 3 * 3600, false},
        {"exactly 3 h behind", -3 * 3600, false},
        {"3 h 1 min ahead", 3 * 3600 + 60, true},
        {"3 h 1 min behind", -3 * 3600 - 60, true},
        {"3 h 1 s ahead", 3 * 3600 + 1, true},
        {"3 h 1 s behind", -3 * 3600 - 1, true},
        {"2 h 59 min 59 s behind", -3 * 3600 + 1, false},
        {"a day ahead", 86400, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relogioMuitoDiferente(at(now + c.offset), at(now)), c.differs) << c.name;
    EXPECT_FALSE(relogioMuitoDiferente(46000.5 + 0.125, 46000.5));
    EXPECT_FALSE(relogioMuitoDiferente(46000.5 - 0.125, 46000.5));
}

TEST(RelogioMuitoDiferente, TheServerIsComparedWithTheLocalClockAroundItsRead)
{
    // The server's clock is read between two reads of the local clock, and a second may
    // begin between them: the server then counts against the whole span, so that where the
    // seconds fall never turns 3 hours into 3 hours and a second.
    const qint64 read = qint64(46000) * 86400 + 12 * 3600 + 34 * 60 + 56;
    auto at = [](qint64 seconds) { return double(seconds) / 86400.0; };
    const struct
    {
        const char* name;
        qint64 server, before, after;
        bool differs;
    } cases[] = {
        {"3 h behind, a second begins after the server's read", read - 3 * 3600, read, read + 1,
         false},
        {"3 h ahead, a second begins before the server's read", read + 3 * 3600, read - 1, read,
         false},
        {"3 h ahead, a second begins after the server's read", read + 3 * 3600, read, read + 1,
         false},
        {"3 h 1 s behind the earlier read", read - 3 * 3600 - 1, read, read + 1, true},
        {"3 h 1 s ahead of the later read", read + 3 * 3600 + 1, read - 1, read, true},
        {"3 h 1 min behind, within one second", read - 3 * 3600 - 60, read, read, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relogioMuitoDiferente(at(c.server), at(c.before), at(c.after)), c.differs)
            << c.name;
}
