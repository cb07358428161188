// The ledger windows' detail and summary of a period, the document lines behind a row and the
// recomputation of running balances.
#include "accountsfixture.h"

#include "core/reports/partnerledger.h"
#include "core/admin/session.h"

#include <gtest/gtest.h>

namespace {

class PartnerLedgerTest : public AccountsTest
{
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // a second customer, and a third that is disabled
        for (const char* name : {"东方电器", "停用客户"}) {
            TCustomerInput c;
            c.name = Q(name);
            c.typeSn = QStringLiteral("1000");
            ASSERT_TRUE(addCustomer(c).ok);
        }
        kh2 = v("select kh_sn from jxc_khxx where kh_name=?", {Q("东方电器")});
        kh3 = v("select kh_sn from jxc_khxx where kh_name=?", {Q("停用客户")});
        // kh: 100 on 02-10, receipt 30 on 02-20 (before March), 50 on 03-05, receipt 20 + 0.5 on 03-15
        audited(TRegKind::Receivable, kh, "2026-02-10", 100);
        audited(TRegKind::Receipt, kh, "2026-02-20", 30);
        audited(TRegKind::Receivable, kh, "2026-03-05", 50);
        audited(TRegKind::Receipt, kh, "2026-03-15", 20, 0.5);
        // kh2: only before the period; kh3: disabled with rows everywhere
        audited(TRegKind::Receivable, kh2, "2026-01-05", 40);
        audited(TRegKind::Receivable, kh3, "2026-02-01", 7);
        audited(TRegKind::Receivable, kh3, "2026-03-02", 8);
        execSql(QStringLiteral("update jxc_khxx set kh_forbid=1 where kh_sn=?"), {kh3});
    }
    void audited(TRegKind kind, const QString& sn, const char* date, double amount, double rounding = 0)
    {
        TRegInput in;
        in.partnerSn = sn;
        in.date = QString::fromLatin1(date);
        in.amount = amount;
        in.rounding = rounding;
        const TResult<QString> r = addRegistration(kind, in);
        ASSERT_TRUE(r.isOk());
        ASSERT_TRUE(auditRegistration(kind, r.value()).isOk());
    }
    static QStringList rows(const TSharedQuery& q, const QStringList& fields)
    {
        QStringList out;
        for (int i = 0; i < q.rowCount(); ++i) {
            QStringList cells;
            for (const QString& f : fields)
                cells << q.text(i, f);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    TLedgerViewFilter march(bool hideZero = false) const
    {
        TLedgerViewFilter f;
        f.from = QStringLiteral("2026-03-01");
        f.to = QStringLiteral("2026-03-31");
        f.hideZero = hideZero;
        return f;
    }
    QString kh2;
    QString kh3;
};

TEST_F(PartnerLedgerTest, DetailHasAnOpeningRowPerPartnerThenThePeriodsRowsWithTheirBalances)
{
    TSharedQuery q(QStringLiteral("t"));
    openLedgerDetail(TPartnerKind::Customer, march(), &q);
    const QStringList fields{"k_ghskh", "k_rq", "gl_djh", "k_djtxt", "k_qcje", "k_yfje", "k_sfje", "k_ljje"};
    const QStringList got = rows(q, fields);
    ASSERT_EQ(got.size(), 5) << got.join(QLatin1Char('\n')).toStdString();
    // kh: opening 70 dated the period's first day with no number, then its March rows
    EXPECT_EQ(got[0], kh + Q("|2026-03-01||期初应收|70|0|0|70"));
    EXPECT_TRUE(got[1].startsWith(kh + QStringLiteral("|2026-03-05|YS260305"))) << got[1].toStdString();
    EXPECT_TRUE(got[1].endsWith(Q("|增加应收款|0|50|0|120"))) << got[1].toStdString();
    EXPECT_TRUE(got[2].endsWith(Q("|收款|0|0|20|100"))) << got[2].toStdString();
    EXPECT_TRUE(got[3].endsWith(Q("|增加应收款(抹零)|0|-0.5|0|99.5"))) << got[3].toStdString();
    // kh2 moved before the period only: its opening row alone; the disabled kh3 not at all
    EXPECT_EQ(got[4], kh2 + Q("|2026-03-01||期初应收|40|0|0|40"));
    EXPECT_EQ(q.text(0, QStringLiteral("dsort")), QStringLiteral("1"));
    EXPECT_EQ(q.text(1, QStringLiteral("dsort")), QStringLiteral("2"));

    // one partner
    TLedgerViewFilter one = march();
    one.byPartner = true;
    one.partnerSn = kh2;
    openLedgerDetail(TPartnerKind::Customer, one, &q);
    EXPECT_EQ(q.rowCount(), 1);
}

TEST_F(PartnerLedgerTest, ZeroOptionHidesPartnersWithoutABalance)
{
    // kh2 is settled in March: opening 40, closing 0
    audited(TRegKind::Receipt, kh2, "2026-03-20", 40);
    TSharedQuery q(QStringLiteral("t"));
    openLedgerDetail(TPartnerKind::Customer, march(true), &q);
    // kh2 keeps its opening row (40 is not 0) but not its period rows (it closes at 0)
    QStringList partners;
    for (int i = 0; i < q.rowCount(); ++i)
        partners << q.text(i, QStringLiteral("k_ghskh")) + QLatin1Char(':') + q.text(i, QStringLiteral("dsort"));
    EXPECT_EQ(partners, (QStringList{kh + ":1", kh + ":2", kh + ":2", kh + ":2", kh2 + ":1"}));

    openLedgerSummary(TPartnerKind::Customer, march(true), false, &q);
    EXPECT_EQ(rows(q, {"k_ghskh", "wfje"}), (QStringList{kh + QStringLiteral("|99.5")}));
    openLedgerSummary(TPartnerKind::Customer, march(false), false, &q);
    EXPECT_EQ(rows(q, {"k_ghskh", "wfje"}), (QStringList{kh + QStringLiteral("|99.5"), kh2 + QStringLiteral("|0")}));
}

TEST_F(PartnerLedgerTest, SummaryOfMoversAndWithAllPartnersThoseThatDidNotMove)
{
    TSharedQuery q(QStringLiteral("t"));
    openLedgerSummary(TPartnerKind::Customer, march(), false, &q);
    const QStringList fields{"k_ghskh", "kh_name", "qcje", "yfje", "sfje", "wfje"};
    EXPECT_EQ(rows(q, fields), (QStringList{kh + Q("|华兴商贸|70|49.5|20|99.5")}));

    // 所有客户: kh2 (balance before, no movement) and the disabled kh3's movers are still out,
    // but a disabled partner without movement is listed through the work rows
    execSql(QStringLiteral("delete from jxc_ysyfk where k_ghskh=? and k_rq>='2026-03-01'"), {kh3});
    openLedgerSummary(TPartnerKind::Customer, march(), true, &q);
    EXPECT_EQ(rows(q, fields), (QStringList{kh + Q("|华兴商贸|70|49.5|20|99.5"), kh2 + Q("|东方电器|40|0|0|40"),
                                            kh3 + Q("|停用客户|7|0|0|7")}));
    EXPECT_EQ(count("select count(*) from jxc_jxchz where a_name=?", {gSession.a_name}), 2);

    // another operator's work rows stay apart
    const QString me = gSession.a_name;
    gSession.a_name = QStringLiteral("clerk");
    TLedgerViewFilter one = march();
    one.byPartner = true;
    one.partnerSn = kh2;
    openLedgerSummary(TPartnerKind::Customer, one, true, &q);
    EXPECT_EQ(rows(q, fields), (QStringList{kh2 + Q("|东方电器|40|0|0|40")}));
    gSession.a_name = me;
    EXPECT_EQ(count("select count(*) from jxc_jxchz where a_name=?", {me}), 2);
    EXPECT_EQ(count("select count(*) from jxc_jxchz where a_name='clerk'"), 1);
}

TEST_F(PartnerLedgerTest, DocumentLinesOnlyForSalesAndReturnsOfCustomers)
{
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,g_sn,gl_sl) values ('xs','XS26030510001','G1',2)"));
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,g_sn,gl_sl) values ('cj','CJ26030510001','G1',3)"));
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_GoodsList"));
    openLedgerDocumentLines(TPartnerKind::Customer, QStringLiteral("XS26030510001"));
    EXPECT_EQ(q->rowCount(), 1);
    openLedgerDocumentLines(TPartnerKind::Customer, QStringLiteral("CJ26030510001"));
    EXPECT_EQ(q->rowCount(), 0);
    openLedgerDocumentLines(TPartnerKind::Supplier, QStringLiteral("CJ26030510001"));
    EXPECT_EQ(q->rowCount(), 1);
    openLedgerDocumentLines(TPartnerKind::Customer, QString()); // the opening row
    EXPECT_EQ(q->rowCount(), 0);
    EXPECT_TRUE(ledgerDocumentPrintJob(TPartnerKind::Customer, QStringLiteral("YS26030510001")).templateFile.isEmpty());
    EXPECT_EQ(ledgerDocumentPrintJob(TPartnerKind::Supplier, QStringLiteral("CT26030510001")).templateFile.left(4),
              QStringLiteral("cgth"));
}

TEST_F(PartnerLedgerTest, RecomputeRepairsAPlantedWrongBalance)
{
    execSql(QStringLiteral("update jxc_ysyfk set k_ljje=999 where k_ghskh=? and k_rq='2026-03-05'"), {kh});
    execSql(QStringLiteral("update jxc_khxx set kh_lwje=1 where kh_sn=?"), {kh});
    execSql(QStringLiteral("update jxc_ysyfk set k_ljje=5 where k_ghskh=?"), {kh2});
    // one partner from the start of March: the row before stays, the rows after are repaired
    int steps = 0;
    EXPECT_EQ(recomputePartnerBalances(TPartnerKind::Customer, true, kh, QStringLiteral("2026-03-01"),
                                       [&](int done, int total) {
                                           ++steps;
                                           EXPECT_EQ(total, 1);
                                           EXPECT_EQ(done, 1);
                                       }),
              1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(balances("kh", kh), (QList<double>{100, 70, 120, 100, 99.5}));
    EXPECT_EQ(d("select kh_lwje from jxc_khxx where kh_sn=?", {kh}), 99.5);
    EXPECT_EQ(balances("kh", kh2), (QList<double>{5})); // not its turn

    // every customer (the disabled and those without rows too) from the beginning
    EXPECT_EQ(recomputePartnerBalances(TPartnerKind::Customer, false, QString(), QStringLiteral("2000-01-01")), 4);
    EXPECT_EQ(balances("kh", kh2), (QList<double>{40}));
    EXPECT_EQ(d("select kh_lwje from jxc_khxx where kh_sn='100001'"), 0);

    // a start date after every row leaves the rows and sets the partner's balance to the last one
    execSql(QStringLiteral("update jxc_khxx set kh_lwje=3 where kh_sn=?"), {kh2});
    recomputePartnerBalances(TPartnerKind::Customer, true, kh2, QStringLiteral("2027-01-01"));
    EXPECT_EQ(d("select kh_lwje from jxc_khxx where kh_sn=?", {kh2}), 40);
}

TEST_F(PartnerLedgerTest, PayablesSideUsesTheSuppliers)
{
    audited(TRegKind::Payable, ghs, "2026-02-01", 300);
    audited(TRegKind::Payment, ghs, "2026-03-03", 100, 0.2);
    TSharedQuery q(QStringLiteral("t"));
    openLedgerDetail(TPartnerKind::Supplier, march(), &q);
    EXPECT_EQ(rows(q, {"ghs_name", "k_djtxt", "k_ljje"}),
              (QStringList{Q("远东纸业|期初应付|300"), Q("远东纸业|付款|200"), Q("远东纸业|增加应付款(抹零)|199.8")}));
    openLedgerSummary(TPartnerKind::Supplier, march(), true, &q);
    EXPECT_EQ(rows(q, {"ghs_name", "qcje", "yfje", "sfje", "wfje"}), (QStringList{Q("远东纸业|300|-0.2|100|199.8")}));
    const TListPrint p = ledgerListPrint(TPartnerKind::Supplier, true, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
    EXPECT_EQ(p.templateFile, QStringLiteral("yfkhzb.fr3"));
    EXPECT_EQ(p.dataSet, QStringLiteral("frxDBDataset2"));
    EXPECT_EQ(p.variables.value(QStringLiteral("date1")), QStringLiteral("2026-03-01"));
}

} // namespace
