// The stock shortage check of a document and the cost prices read from the ledger.
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/admin/session.h"
#include "core/ledger/stockcheck.h"

namespace {

// Goods A and B both start with 5 in stock.
class StockCheckTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        addGoods(QStringLiteral("A"), QStringLiteral("甲商品"));
        addGoods(QStringLiteral("B"), QStringLiteral("乙商品"));
        execSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn in ('A','B')"));
    }
};

// For one document kind: the lines table and quantity column the check reads, the text tail
// expected when cs_kc allows negative stock (question), and the tail expected when it refuses.
struct ShortageKind
{
    const char* kind;
    const char* lines;
    const char* qty;
    const char* question;
    const char* refusal;
};

// Every kind is run with every line set, under both cs_kc values. LY/LT share jxc_bmlysp and SC/ST
// share jxc_scrksp, each pair with its own wording. The expected text is a fixed head, the short
// goods number, then the kind's tail.
TEST_F(StockCheckTest, ShortageNamesTheSmallestShortGoodsInTheKindsWords)
{
    const QList<ShortageKind> kinds = {
        {"CJ", "jxc_jhsp", "jh_zsl", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
        {"CT", "jxc_thsp", "th_zsl", "”：退货将会出现负库存，是否继续？", "”：不能退货！"},
        {"XS", "jxc_lsxssp", "ls_zsl", "”：销售将会出现负库存，是否继续？", "”：不能销售！"},
        {"XT", "jxc_xsthsp", "th_zsl", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
        {"LY", "jxc_bmlysp", "ly_zsl", "”：领用将会出现负库存，是否继续？", "”：不能领用！"},
        {"LT", "jxc_bmlysp", "ly_zsl", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
        {"SC", "jxc_scrksp", "sc_zsl", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
        {"ST", "jxc_scrksp", "sc_zsl", "”：退货将会出现负库存，是否继续？", "”：不能退货！"},
    };
    struct Lines
    {
        const char* name;
        QList<QPair<QString, double>> lines;
        const char* shortGoods; // "" when the stock suffices
    };
    const QList<Lines> cases = {
        {"exactly the stock is no shortage", {{"A", 5}, {"B", 5}}, ""},
        {"two lines of one goods are summed", {{"A", 3}, {"A", 2.5}}, "A"},
        {"the smaller goods number is named", {{"B", 6}, {"A", 6}}, "A"},
        {"only the short one", {{"A", 1}, {"B", 9}}, "B"},
        {"tenths that sum to the stock", {{"A", 0.1}, {"A", 0.2}, {"A", 4.7}}, ""},
        {"goods without a record are ignored", {{"ZZ", 50}}, ""},
    };
    for (const ShortageKind& k : kinds) {
        for (const Lines& c : cases) {
            for (const bool allowed : {true, false}) {
                SCOPED_TRACE(std::string(k.kind) + " " + c.name + (allowed ? " allowed" : " refused"));
                // Each combination runs inside a transaction that is rolled back, so no lines or
                // parameter changes carry into the next one.
                ScratchTransaction scratch;
                setParam(QStringLiteral("cs_kc"), allowed ? 1 : 0);
                for (const auto& l : c.lines)
                    execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2) values ('DOC1',?,?)")
                                .arg(QString::fromLatin1(k.lines), QString::fromLatin1(k.qty)),
                            {l.first, l.second});
                // another document's lines do not count
                execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2) values ('DOC2','A',100)")
                            .arg(QString::fromLatin1(k.lines), QString::fromLatin1(k.qty)));
                const QString text = checkStockShortage(QStringLiteral("DOC1"), QString::fromLatin1(k.kind));
                if (QString::fromLatin1(c.shortGoods).isEmpty()) {
                    EXPECT_TRUE(text.isEmpty()) << qPrintable(text);
                } else {
                    EXPECT_EQ(text, QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“") + QString::fromLatin1(c.shortGoods)
                                        + QString::fromUtf8(allowed ? k.question : k.refusal));
                }
            }
        }
    }
    // A kind the check does not know (PD) yields no text.
    EXPECT_TRUE(checkStockShortage(QStringLiteral("DOC1"), QStringLiteral("PD")).isEmpty());
}

// An empty text returns true without a question. With cs_kc 1 the text is asked, and the queued
// answers true and false come back in turn. With cs_kc 0 it is only shown as a message and the
// result is false.
TEST_F(StockCheckTest, ConfirmAsksOrRefusesByTheParameter)
{
    EXPECT_TRUE(confirmStockShortage(QString()));
    EXPECT_TRUE(prompt.questions.isEmpty());
    setParam(QStringLiteral("cs_kc"), 1);
    prompt.answers = {true, false};
    EXPECT_TRUE(confirmStockShortage(QStringLiteral("问题")));
    EXPECT_FALSE(confirmStockShortage(QStringLiteral("问题")));
    EXPECT_EQ(prompt.questions.size(), 2);
    setParam(QStringLiteral("cs_kc"), 0);
    EXPECT_FALSE(confirmStockShortage(QStringLiteral("拒绝")));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("拒绝")});
}

// Goods A's own average 7.777 appears in results rounded to 7.78.
class CostPriceTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        addGoods(QStringLiteral("A"), QStringLiteral("甲商品"), 7.777);
    }
    // Writes a stock-ledger row for A with only a flag, a date and the average gl_pjjj, and
    // returns its id.
    static qint64 ledgerRow(const QString& flag, const QString& date, double average)
    {
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,gl_pjjj) values (?,?,'A',?)"),
                {flag, date, average});
        return lastInsertId();
    }
};

// The result is the average of the last ledger row on or before the date, whatever its flag. If no
// row is that early, the first later row is used. An average of 0 falls back to the goods' own
// average, and every result is rounded to two decimals.
TEST_F(CostPriceTest, CostPriceOnADate)
{
    // no ledger: the goods' own average
    EXPECT_EQ(getCostPrice(QStringLiteral("A"), QStringLiteral("2024-05-01")), 7.78);
    ledgerRow(QStringLiteral("cj"), QStringLiteral("2024-05-10"), 10.005);
    ledgerRow(QStringLiteral("xs"), QStringLiteral("2024-05-10"), 11);
    ledgerRow(QStringLiteral("cj"), QStringLiteral("2024-05-20"), 0);
    struct Case
    {
        const char* date;
        double cost;
    };
    const QList<Case> cases = {
        {"2024-05-01", 10.01}, // nothing before: the first later row (10.005 rounds up)
        {"2024-05-10", 11},    // the last row of the day
        {"2024-05-15", 11},
        {"2024-05-25", 7.78},  // an average of 0 falls back to the goods' own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_DOUBLE_EQ(getCostPrice(QStringLiteral("A"), QString::fromLatin1(c.date)), c.cost);
    }
    // fixed cost whatever the ledger says
    execSql(QStringLiteral("update jxc_goods set g_gdcbj=1,g_jj=3.456 where g_sn='A'"));
    EXPECT_DOUBLE_EQ(getCostPrice(QStringLiteral("A"), QStringLiteral("2024-05-15")), 3.46);
    EXPECT_DOUBLE_EQ(getCostPriceExcluding(QStringLiteral("A"), QStringLiteral("2024-05-15"), QStringLiteral("1")), 3.46);
    // no goods record
    EXPECT_EQ(getCostPrice(QStringLiteral("NONE"), QStringLiteral("2024-05-15")), 0.0);
}

// With an entry id, the excluding reader looks only at rows entered before that one. On the same
// day it takes the latest such row, and an average of 0 there is returned as it is. With no such
// row that day, it takes an earlier day's row, and with nothing earlier, the first row after the
// date.
TEST_F(CostPriceTest, CostBeforeOneLedgerRow)
{
    const qint64 q = ledgerRow(QStringLiteral("qc"), QStringLiteral("2024-05-01"), 5);
    const qint64 a = ledgerRow(QStringLiteral("cj"), QStringLiteral("2024-05-03"), 6);
    const qint64 b = ledgerRow(QStringLiteral("xs"), QStringLiteral("2024-05-10"), 0);
    const qint64 c = ledgerRow(QStringLiteral("cj"), QStringLiteral("2024-05-10"), 8);
    const qint64 d = ledgerRow(QStringLiteral("xs"), QStringLiteral("2024-05-10"), 9);
    struct Case
    {
        const char* name;
        const char* date;
        qint64 entry;
        double cost;
    };
    const QList<Case> cases = {
        {"the row of the day entered just before", "2024-05-10", d, 8},
        {"an average of 0 is kept", "2024-05-10", c, 0},
        {"first of its day: the last earlier non-opening row", "2024-05-10", b, 6},
        {"the last row of an earlier day entered before", "2024-05-03", a, 5},
        {"only an opening row before", "2024-05-02", q, 5},
        {"the first row after the date", "2024-04-01", q, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_DOUBLE_EQ(getCostPriceExcluding(QStringLiteral("A"), QString::fromLatin1(k.date), QString::number(k.entry)),
                         k.cost);
    }
    // With the ledger empty, the goods' own average 7.78 is returned.
    execSql(QStringLiteral("delete from jxc_goodslist"));
    EXPECT_DOUBLE_EQ(getCostPriceExcluding(QStringLiteral("A"), QStringLiteral("2024-05-10"), QStringLiteral("1")), 7.78);
}

} // namespace
