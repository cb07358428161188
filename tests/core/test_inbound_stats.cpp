// The receipt and return statistics: partners, listing by kind, partner and keyword, the kind
// filter, the date menu, the columns of the grid and its export, the source document.
#include "test_ledger_fixture.h"

#include "core/db/dialect.h"
#include "core/reports/inboundstats.h"
#include "core/db/pagedquery.h"
#include "core/documents/production.h"
#include "core/admin/session.h"

#include <QDate>

namespace {

const QString kSupplier = QStringLiteral("200001");

class InboundStatsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        setParam(QStringLiteral("cs_kc"), 1);
        addSupplier(kSupplier, QStringLiteral("宁波紧固件制造厂"));
        addSupplier(QStringLiteral("200002"), QStringLiteral("停用供货商"));
        execSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1 where ghs_sn='200002'"));
        addGoods(QStringLiteral("A"), QStringLiteral("内六角螺丝"), 5);
        addGoods(QStringLiteral("B"), QStringLiteral("平垫片"), 2);
        execSql(QStringLiteral("update jxc_goods set gg_name='M8' where g_sn='B'"));
        cj = newReceipt(dayText(-3), kSupplier, {DocLine(QStringLiteral("A"), 10, 5), DocLine(QStringLiteral("B"), 4, 2)});
        execSql(QStringLiteral("update jxc_jhd set j_note='月初进货' where gl_djh=?"), {cj});
        audit(cj);
        setParam(QStringLiteral("cs_shdj"), 0);
        sc = postedProduction(false, dayText(-2), QStringLiteral("A"), 3, 6);
        ct = newPurchaseReturn(dayText(-1), kSupplier, {DocLine(QStringLiteral("A"), 2, 5)});
        audit(ct);
        st = postedProduction(true, dayText(0), QStringLiteral("B"), 1, 2);
        // an old receipt outside the ranges below
        old = newReceipt(dayText(-60), kSupplier, {DocLine(QStringLiteral("B"), 1, 2)});
        audit(old);
    }

    static QStringList numbers(TPagedQuery& q)
    {
        QStringList n;
        for (int i = 0; i < q.rowCount(); ++i)
            n << q.text(i, QStringLiteral("gl_djh")) + QLatin1Char('/') + q.text(i, QStringLiteral("g_sn"));
        return n;
    }

    QString cj, sc, ct, st, old;
};

} // namespace

TEST_F(InboundStatsTest, PartnersAreEnabledSuppliersAndDepartmentsKeyedD)
{
    TSharedQuery q(QStringLiteral("Q_Ghsxx"));
    openStatsPartners(QString(), &q);
    QStringList keys;
    for (int i = 0; i < q.rowCount(); ++i)
        keys << q.text(i, QStringLiteral("ghs_sn")) + QLatin1Char('=') + q.text(i, QStringLiteral("ghs_name"));
    EXPECT_TRUE(keys.contains(QStringLiteral("200001=宁波紧固件制造厂")));
    EXPECT_TRUE(keys.contains(QStringLiteral("d100002=生产部")));
    EXPECT_FALSE(keys.contains(QStringLiteral("200002=停用供货商")));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    openStatsPartners(QStringLiteral("生产"), &q);
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.text(0, QStringLiteral("ghs_sn")), QStringLiteral("d100002"));
}

TEST_F(InboundStatsTest, ListingByKindPartnerAndKeyword)
{
    TPagedQuery q;
    const auto openStatsListing = [&q](TStatsKind kind, const QString& from, const QString& to, const QString& key,
                                       const QString& partner, const QString& flag = QString()) {
        q.setSelect(statsListing(kind, from, to, key, partner, flag));
        q.open();
    };
    const QString from = dayText(-7), to = dayText(0);
    struct Case
    {
        const char* name;
        TStatsKind kind;
        QString partner;
        QString key;
        QStringList expect; // newest row first
    };
    const QList<Case> cases = {
        {"all receipts", TStatsKind::Receipts, QString(), QString(), {sc + "/A", cj + "/B", cj + "/A"}},
        {"a supplier: its purchases", TStatsKind::Receipts, kSupplier, QString(), {cj + "/B", cj + "/A"}},
        {"a department: its production", TStatsKind::Receipts, QStringLiteral("d100002"), QString(), {sc + "/A"}},
        {"another department", TStatsKind::Receipts, QStringLiteral("d100003"), QString(), {}},
        {"document remark", TStatsKind::Receipts, QString(), QStringLiteral("月初"), {cj + "/B", cj + "/A"}},
        {"model", TStatsKind::Receipts, QString(), QStringLiteral("m8"), {cj + "/B"}},
        {"all returns", TStatsKind::Returns, QString(), QString(), {st + "/B", ct + "/A"}},
        {"a supplier's returns", TStatsKind::Returns, kSupplier, QString(), {ct + "/A"}},
        {"a department's returns", TStatsKind::Returns, QStringLiteral("d100002"), QString(), {st + "/B"}},
        {"returns search code, name and short code only", TStatsKind::Returns, QString(), QStringLiteral("M8"), {}},
        {"a quote is a value", TStatsKind::Receipts, QString(), QStringLiteral("' or ''='"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openStatsListing(c.kind, from, to, c.key, c.partner);
        EXPECT_EQ(numbers(q), c.expect);
    }
    // the kind filter narrows on the database, so the footers sum what is listed
    openStatsListing(TStatsKind::Receipts, from, to, QString(), QString(), QStringLiteral("sc"));
    EXPECT_EQ(numbers(q), QStringList{sc + "/A"});
    EXPECT_DOUBLE_EQ(q.sum(QStringLiteral("gl_sl")), 3);
    // the quantities as the posting stored them: returns negative
    openStatsListing(TStatsKind::Returns, from, to, QString(), QString());
    EXPECT_DOUBLE_EQ(q.value(1, QStringLiteral("gl_sl")).toDouble(), -2);
    // the whole period finds the old receipt; the end day counts in full
    openStatsListing(TStatsKind::Receipts, QStringLiteral("2000-01-01"), QStringLiteral("9999-12-31"), QString(), QString());
    EXPECT_EQ(q.rowCount(), 4);
    openStatsListing(TStatsKind::Receipts, dayText(-3), dayText(-3), QString(), QString());
    EXPECT_EQ(q.rowCount(), 2);
}

TEST_F(InboundStatsTest, KindFilterDateMenuAndColumns)
{
    EXPECT_EQ(statsKindFilterCaptions(TStatsKind::Receipts),
              (QStringList{QStringLiteral("所有单据(&X)"), QStringLiteral("采购入库单(&Y)"), QStringLiteral("生产入库单(&Z)")}));
    EXPECT_EQ(statsKindFilterCaptions(TStatsKind::Returns).value(2), QStringLiteral("次品返工单(&Z)"));
    EXPECT_TRUE(statsKindFilterFlags(TStatsKind::Receipts, 0).isEmpty());
    EXPECT_EQ(statsKindFilterFlags(TStatsKind::Receipts, 1), QStringList{QStringLiteral("cj")});
    EXPECT_EQ(statsKindFilterFlags(TStatsKind::Receipts, 2), QStringList{QStringLiteral("sc")});
    EXPECT_EQ(statsKindFilterFlags(TStatsKind::Returns, 1), QStringList{QStringLiteral("ct")});
    EXPECT_EQ(statsKindFilterFlags(TStatsKind::Returns, 2), QStringList{QStringLiteral("st")});

    const QDate today(2024, 3, 1); // a leap year's March
    const QList<std::pair<int, TDateRange>> menu = {
        {0, {"2024-03-01", "2024-03-01"}}, {1, {"2024-02-29", "2024-02-29"}}, {2, {"2024-02-28", "2024-02-28"}},
        {3, {"2024-02-23", "2024-03-01"}}, {4, {"2024-02-01", "2024-03-01"}}, {5, {"2024-03-01", "2024-03-01"}},
        {6, {"2024-02-01", "2024-02-29"}}, {7, {"2000-01-01", "9999-12-31"}},
    };
    for (const auto& [item, expect] : menu) {
        SCOPED_TRACE(dateMenuCaptions().value(item).toStdString());
        const TDateRange r = dateMenuRange(item, today);
        EXPECT_EQ(r.from, expect.from);
        EXPECT_EQ(r.to, expect.to);
    }
    // "最近七天" spans eight calendar days
    const TDateRange week = dateMenuRange(3, today);
    EXPECT_EQ(QDate::fromString(week.from, QStringLiteral("yyyy-MM-dd")).daysTo(QDate::fromString(week.to, QStringLiteral("yyyy-MM-dd"))) + 1, 8);
    EXPECT_EQ(dateMenuRange(6, QDate(2024, 1, 15)).from, QStringLiteral("2023-12-01"));
    EXPECT_EQ(dateMenuRange(6, QDate(2024, 1, 15)).to, QStringLiteral("2023-12-31"));

    const auto captions = [](const QList<TStatsColumn>& cols) {
        QStringList c;
        for (const TStatsColumn& col : cols)
            c << col.caption;
        return c;
    };
    setParam(QStringLiteral("cs_ys"), 1);
    setParam(QStringLiteral("cs_possk"), 1);
    EXPECT_EQ(captions(statsColumns(TStatsKind::Receipts, true)),
              (QStringList{"单据号", "入库日期", "相关单位", "商品编号", "商品名称", "单价", "数量", "总金额", "单位", "规格型号", "颜色",
                           "备注", "单据备注"}));
    setParam(QStringLiteral("cs_ys"), 0);
    // a set converted from the old format may hold the word; a server's number column cannot, so
    // there the parameter is given the word as the program would have read it
    if (isPostgres(accountDb())) {
        setParam(QStringLiteral("cs_possk"), 0);
        gParams.values[QStringLiteral("cs_possk")] = QStringLiteral("False");
    } else {
        setParam(QStringLiteral("cs_possk"), QStringLiteral("False"));
    }
    EXPECT_EQ(captions(statsColumns(TStatsKind::Returns, false)),
              (QStringList{"单据号", "退货日期", "相关单位", "商品编号", "商品名称", "数量", "单位", "规格型号"}));
}

TEST_F(InboundStatsTest, SourceDocumentAndListingPrint)
{
    gSession.canSeeJj = true;
    EXPECT_EQ(statsSourcePrintJob(TStatsKind::Receipts, cj).templateFile, QStringLiteral("cgjh.fr3"));
    EXPECT_EQ(statsSourcePrintJob(TStatsKind::Receipts, sc).templateFile, QStringLiteral("scrkd.fr3"));
    EXPECT_EQ(statsSourcePrintJob(TStatsKind::Returns, ct).templateFile, QStringLiteral("cgth.fr3"));
    EXPECT_EQ(statsSourcePrintJob(TStatsKind::Returns, st).templateFile, QStringLiteral("sctkd.fr3"));
    EXPECT_TRUE(statsSourcePrintJob(TStatsKind::Returns, cj).templateFile.isEmpty());
    EXPECT_EQ(statsSourcePrintJob(TStatsKind::Returns, ct).variables.value(QStringLiteral("ghsName")),
              QStringLiteral("宁波紧固件制造厂"));
    EXPECT_EQ(statsSourcePrintJob(TStatsKind::Receipts, sc).variables.value(QStringLiteral("deName")), QStringLiteral("生产部"));
    gSession.canSeeJj = false;
    EXPECT_EQ(statsSourcePrintJob(TStatsKind::Receipts, cj).templateFile, QStringLiteral("cgjh2.fr3"));
    EXPECT_EQ(statsSourcePrintJob(TStatsKind::Returns, ct).templateFile, QStringLiteral("cgth2.fr3"));

    const TListPrint p = statsListPrint(TStatsKind::Returns, QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    EXPECT_EQ(p.templateFile, QStringLiteral("thtjb.fr3"));
    EXPECT_EQ(p.dataSet, QStringLiteral("thtjb"));
    EXPECT_EQ(p.variables.value(QStringLiteral("date1")), QStringLiteral("2024-01-01"));
    EXPECT_EQ(p.variables.value(QStringLiteral("date2")), QStringLiteral("2024-01-31"));
    EXPECT_FALSE(inboundListPrintVariables(QStringLiteral("scrkdsh.fr3"), QStringLiteral("2024-01-01"), QString())
                     .contains(QStringLiteral("date1")));
}
