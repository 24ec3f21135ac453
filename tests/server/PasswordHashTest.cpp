/*
 * Checks the hashing of passwords and their verification against the stored form. That form has
 * four parts divided by dollar signs: the scheme, the iterations, the salt and the digest, the
 * last two in hex.
 */
#include <gtest/gtest.h>

#include "server/PasswordHash.h"

using namespace orbex::server;

TEST(PasswordHash, VerifiesOnlyTheRightPassword)
{
    const std::string stored = hashPassword("s3cret-Role");
    EXPECT_TRUE(verifyPassword("s3cret-Role", stored));
    for (const char* wrong : {"s3cret-role", "", "s3cret-Role ", "x"})
        EXPECT_FALSE(verifyPassword(wrong, stored)) << wrong;
}

TEST(PasswordHash, StoredFormIsSaltedAndHoldsNoPassword)
{
    const std::string a = hashPassword("s3cret-Role");
    const std::string b = hashPassword("s3cret-Role");
    // A new salt for each call makes the two results differ, so stored forms cannot be compared
    // with each other; a password has to go through verifyPassword.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find("s3cret"), std::string::npos);
    EXPECT_EQ(a.rfind("pbkdf2-sha256$", 0), 0u);
}

TEST(PasswordHash, MalformedStoredFormsNeverMatch)
{
    // These must give false, not throw. The last one has a digest of 64 hex digits but 0
    // iterations.
    for (const char* stored : {"", "s3cret", "pbkdf2-sha256$1$00$00", "md5$1$00$00",
                               "pbkdf2-sha256$0$aabb$"
                               "00000000000000000000000000000000000000000000000000000000000000"
                               "00"})
        EXPECT_FALSE(verifyPassword("s3cret", stored)) << stored;
}

// RFC 7914, section 11: PBKDF2-HMAC-SHA256 ("passwd", "salt", 1 iteration), first 32 bytes.
TEST(PasswordHash, MatchesThePublishedPbkdf2Vector)
{
    const std::string stored = "pbkdf2-sha256$1$73616c74$"
                               "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc";
    EXPECT_TRUE(verifyPassword("passwd", stored));
    EXPECT_FALSE(verifyPassword("passwe", stored));
}
