/*
 * Tests the helpers that build payment requests. joinQueryString joins pairs with = and & and
 * leaves the values as they are. makeXmlCdata puts each value in a CDATA element inside one xml
 * element. The file also checks the 32-character nonce, the MD5 hex digest, and writeTmpFileUtf8,
 * which writes text with a UTF-8 byte order mark into the program folder's tmp folder.
 */
#include "common/testenv.h"

#include "core/documents/payhelpers.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

namespace {

using PayHelpersTest = ProgramFolderTest;

TEST(PayHelpers, QueryString)
{
    EXPECT_EQ(joinQueryString({{"a", "1"}, {"b", "2"}}), QStringLiteral("a=1&b=2"));
    EXPECT_EQ(joinQueryString({}), QString());
    // Values are not escaped, so an & inside a value looks the same as a separator between pairs.
    EXPECT_EQ(joinQueryString({{"body", "商品 x&y"}}), QStringLiteral("body=商品 x&y")); // nothing escaped
}

TEST(PayHelpers, XmlBody)
{
    EXPECT_EQ(makeXmlCdata({{"a", "1"}}), QStringLiteral("<xml> <a><![CDATA[1]]></a></xml>"));
    // An empty list still gives the xml element, with the single space after the opening tag.
    EXPECT_EQ(makeXmlCdata({}), QStringLiteral("<xml> </xml>"));
    EXPECT_EQ(makeXmlCdata({{"a", "1"}, {"b", "<x>"}}),
              QStringLiteral("<xml> <a><![CDATA[1]]></a><b><![CDATA[<x>]]></b></xml>"));
}

TEST(PayHelpers, ValueCannotEndTheCdataSection)
{
    // The value contains the sequence that closes a CDATA section. The output is parsed back and
    // must hold exactly xml, body and total_fee, with body equal to the original text.
    const QString hostile = QStringLiteral("x]]><sign>forged</sign><![CDATA[y");
    const QString xml = makeXmlCdata({{"body", hostile}, {"total_fee", "100"}});
    // read back: exactly the two elements, with the value intact
    QXmlStreamReader r(xml);
    QStringList names;
    QString body;
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement) {
            names << r.name().toString();
            if (r.name() == QLatin1String("body"))
                body = r.readElementText();
        }
    }
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(names, (QStringList{"xml", "body", "total_fee"}));
    EXPECT_EQ(body, hostile);
}

TEST(PayHelpers, NonceIs32CharactersFromTheAlphabet)
{
    const QString alphabet = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QSet<QString> seen;
    QSet<QChar> used;
    // 200 nonces must all differ and draw only from the 62-character alphabet. Their 6400
    // characters must cover more than 55 distinct characters.
    for (int i = 0; i < 200; ++i) {
        const QString n = makeNonce();
        ASSERT_EQ(n.size(), 32);
        for (const QChar c : n) {
            ASSERT_TRUE(alphabet.contains(c)) << n.toStdString();
            used << c;
        }
        seen << n;
    }
    EXPECT_EQ(seen.size(), 200); // calls in the same instant differ
    EXPECT_GT(used.size(), 55);  // 6400 draws reach (nearly) every character
}

TEST(PayHelpers, Md5)
{
    // The digest is expected as 32 lowercase hex characters.
    EXPECT_EQ(md5Hex(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(md5Hex(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

TEST_F(PayHelpersTest, ScratchFilesAreUtf8WithBom)
{
    // Empty text still writes the three-byte byte order mark, and the tmp folder is created if it
    // is missing.
    writeTmpFileUtf8(QStringLiteral("empty.txt"), QString());
    QFile empty(folder->file(QStringLiteral("tmp/empty.txt")));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly)); // the folder was created
    EXPECT_EQ(empty.readAll(), QByteArray("\xEF\xBB\xBF"));

    // Rewriting a file replaces it completely: none of the longer old text survives behind the
    // shorter new text.
    writeTmpFileUtf8(QStringLiteral("req.txt"), QStringLiteral("old text, longer than the new one"));
    writeTmpFileUtf8(QStringLiteral("req.txt"), QStringLiteral("商品"));
    QFile req(folder->file(QStringLiteral("tmp/req.txt")));
    ASSERT_TRUE(req.open(QIODevice::ReadOnly));
    EXPECT_EQ(req.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("商品").toUtf8());

    // names with a folder part stay out of other folders; errors are silent
    writeTmpFileUtf8(QStringLiteral("../escape.txt"), QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(folder->file(QStringLiteral("escape.txt"))));
    QFile::remove(folder->file(QStringLiteral("tmp/req.txt")));
    // A folder with the file's name makes the write fail, and the call must still not throw.
    QDir(folder->file(QStringLiteral("tmp"))).mkdir(QStringLiteral("req.txt")); // a folder in the way
    EXPECT_NO_THROW(writeTmpFileUtf8(QStringLiteral("req.txt"), QStringLiteral("x")));
}

} // namespace
