#include "core/admin/password.h"

#include <gtest/gtest.h>

TEST(Password, Pbkdf2MatchesPublishedVectors)
{
    struct Case { const char* pass; const char* salt; int iterations; int len; const char* hex; };
    const Case cases[] = {
        {"password", "salt", 1, 32, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 2, 32, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pbkdf2Sha256(c.pass, c.salt, c.iterations, c.len).toHex(), QByteArray(c.hex)) << c.pass << c.iterations;
}

TEST(Password, HashIsSaltedAndVerifiesTheComparisonForm)
{
    const QString h1 = hashPassword(QStringLiteral("abc(1)"));
    const QString h2 = hashPassword(QStringLiteral("abc(1)"));
    EXPECT_NE(h1, h2); // salted
    EXPECT_FALSE(h1.contains(QStringLiteral("abc(1)"))); // never the text itself (hex digits may spell "abc")
    EXPECT_TRUE(verifyPassword(QStringLiteral("abc(1)"), h1));
    EXPECT_TRUE(verifyPassword(QStringLiteral("  abc(1) "), h1)); // trimmed like the stored form
    EXPECT_FALSE(verifyPassword(QStringLiteral("abc(2)"), h1));
    // ' becomes ‘ in the comparison form, so both spellings match one stored hash
    EXPECT_TRUE(verifyPassword(QStringLiteral("o\u2018k"), hashPassword(QStringLiteral("o'k"))));
    const QString empty = hashPassword(QString());
    EXPECT_TRUE(verifyPassword(QString(), empty));
    EXPECT_FALSE(verifyPassword(QStringLiteral("x"), empty));
    EXPECT_FALSE(verifyPassword(QString(), QString()));           // a plain-text or empty column never matches
    EXPECT_FALSE(verifyPassword(QStringLiteral("abc"), QStringLiteral("abc")));
}
