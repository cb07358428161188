// Registrations, receipts and payments: save, audit into the partner ledger with running
// balances, the rounding-off rows, cancel, delete and the settled period.
#include "accountsfixture.h"

#include "core/ledger/ledger.h"
#include "core/admin/session.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to AccountsTest; the tests use its partners kh and ghs and its helpers.
class RegistrationTest : public AccountsTest
{
};

TEST_F(RegistrationTest, SavedRegistrationIsPendingWithTheValuesOfItsKind)
{
    // The note's surrounding spaces are trimmed on save, as the note check below shows.
    const QString ys = add(TRegKind::Receivable, QStringLiteral("2026-03-05"), 120.5, 0, QStringLiteral("  货款  "));
    EXPECT_EQ(ys, QStringLiteral("YS26030510001"));
    const auto row = findRegistrationByNumber(TRegKind::Receivable, ys);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->audited);
    EXPECT_EQ(row->note, Q("货款"));
    EXPECT_EQ(row->partnerName, Q("华兴商贸"));
    EXPECT_EQ(v("select k_fkfs||'|'||k_djtxt||'|'||k_type from jxc_ysyfk_dj where gl_djh=?", {ys}),
              Q("应收款|增加应收款|kh"));
    // A receivable is saved with flag 1; the payment below gets -1.
    EXPECT_EQ(d("select k_flag from jxc_ysyfk_dj where gl_djh=?", {ys}), 1);
    // A pending registration lives only in jxc_ysyfk_dj; jxc_ysyfk gets rows only at audit.
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh=?", {ys}), 0); // no effect until audited

    // For a payment, the amount goes to k_sfje and the rounding-off to k_mlje, leaving k_yfje at
    // 0.
    const QString fk = add(TRegKind::Payment, QStringLiteral("2026-03-05"), 80, 0.4);
    EXPECT_EQ(v("select k_fkfs||'|'||k_djtxt||'|'||k_type from jxc_ysyfk_dj where gl_djh=?", {fk}), Q("|付款|ghs"));
    EXPECT_EQ(d("select k_flag from jxc_ysyfk_dj where gl_djh=?", {fk}), -1);
    EXPECT_EQ(d("select k_sfje from jxc_ysyfk_dj where gl_djh=?", {fk}), 80);
    EXPECT_EQ(d("select k_mlje from jxc_ysyfk_dj where gl_djh=?", {fk}), 0.4);
    EXPECT_EQ(d("select k_yfje from jxc_ysyfk_dj where gl_djh=?", {fk}), 0);
    EXPECT_EQ(fk.left(8), QStringLiteral("FK260305"));

    // only 0 is refused; a negative amount is a registration like any other
    TRegInput zero;
    zero.partnerSn = kh;
    zero.date = QStringLiteral("2026-03-05");
    const TResult<QString> refused = addRegistration(TRegKind::Receipt, zero);
    ASSERT_FALSE(refused.isOk());
    EXPECT_EQ(refused.reason(), Q("收款不能为0！"));
    // A negative amount saves and returns a number.
    EXPECT_FALSE(add(TRegKind::Receivable, QStringLiteral("2026-03-05"), -30).isEmpty());
    // the next number of the day counts the registrations
    EXPECT_EQ(proposedRegNumber(TRegKind::Receivable, QStringLiteral("2026-03-05")), QStringLiteral("YS26030510003"));
}

TEST_F(RegistrationTest, BackDatedAuditsKeepTheRunningBalancesAndCancelRestoresThem)
{
    const QString a = add(TRegKind::Receivable, QStringLiteral("2026-03-10"), 100);
    const QString b = add(TRegKind::Receivable, QStringLiteral("2026-03-20"), 50);
    ASSERT_TRUE(auditRegistration(TRegKind::Receivable, a).isOk());
    ASSERT_TRUE(auditRegistration(TRegKind::Receivable, b).isOk());
    EXPECT_EQ(balances("kh", kh), (QList<double>{100, 150}));

    // a receipt dated before both lowers every later balance
    const QString sk = add(TRegKind::Receipt, QStringLiteral("2026-03-01"), 30);
    ASSERT_TRUE(auditRegistration(TRegKind::Receipt, sk).isOk());
    EXPECT_EQ(balances("kh", kh), (QList<double>{-30, 70, 120}));
    EXPECT_EQ(d("select kh_lwje from jxc_khxx where kh_sn=?", {kh}), 120);
    EXPECT_EQ(d("select k_check from jxc_ysyfk_dj where gl_djh=?", {sk}), 1);
    EXPECT_EQ(v("select k_checker from jxc_ysyfk_dj where gl_djh=?", {sk}), gSession.a_name);
    EXPECT_EQ(count("select count(*) from jxc_log where log_note like ?", {Q("审核收款，客户：华兴商贸，金额：30")}), 1);

    // auditing twice changes nothing
    ASSERT_TRUE(auditRegistration(TRegKind::Receipt, sk).isOk());
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh=?", {sk}), 1);

    // cancelling the middle one restores the balances without it
    ASSERT_TRUE(cancelRegistrationAudit(TRegKind::Receivable, a).isOk());
    EXPECT_EQ(balances("kh", kh), (QList<double>{-30, 20}));
    EXPECT_EQ(d("select kh_lwje from jxc_khxx where kh_sn=?", {kh}), 20);
    EXPECT_EQ(d("select k_check from jxc_ysyfk_dj where gl_djh=?", {a}), 0);
    EXPECT_EQ(v("select k_checker||'|'||k_chkrq from jxc_ysyfk_dj where gl_djh=?", {a}), QStringLiteral("|"));
    // the incremental result is the full recompute's
    recalcBalances(kh, QStringLiteral("kh"), QStringLiteral("2000-01-01"));
    EXPECT_EQ(balances("kh", kh), (QList<double>{-30, 20}));

    // and audited again it comes back in place
    ASSERT_TRUE(auditRegistration(TRegKind::Receivable, a).isOk());
    EXPECT_EQ(balances("kh", kh), (QList<double>{-30, 70, 120}));
}

// Both rows share one date, so the order of audit sets their running balances: second first at 5,
// then first at 5 + 10 = 15.
TEST_F(RegistrationTest, SameDayAuditsTakeTheLedgerInTheOrderAudited)
{
    const QString first = add(TRegKind::Payable, QStringLiteral("2026-04-02"), 10);
    const QString second = add(TRegKind::Payable, QStringLiteral("2026-04-02"), 5);
    ASSERT_TRUE(auditRegistration(TRegKind::Payable, second).isOk());
    ASSERT_TRUE(auditRegistration(TRegKind::Payable, first).isOk());
    EXPECT_EQ(d("select k_ljje from jxc_ysyfk where gl_djh=?", {second}), 5);
    EXPECT_EQ(d("select k_ljje from jxc_ysyfk where gl_djh=?", {first}), 15);
    EXPECT_EQ(d("select ghs_lwje from jxc_ghsxx where ghs_sn=?", {ghs}), 15);
    EXPECT_EQ(count("select count(*) from jxc_log where log_note=?", {Q("审核应付款，供货商：远东纸业，金额：10")}), 1);
}

TEST_F(RegistrationTest, RoundingOffOfAReceiptWritesItsLedgerRowAndItsDiscountLine)
{
    const QString ys = add(TRegKind::Receivable, QStringLiteral("2026-05-01"), 300);
    ASSERT_TRUE(auditRegistration(TRegKind::Receivable, ys).isOk());
    const QString sk = add(TRegKind::Receipt, QStringLiteral("2026-05-03"), 100, 0.5);
    // The receipt writes its own ledger row and a second row under a new YS number for the
    // rounding-off. The second row links back through gl_djh2 and is posted as k_yfje -0.5, so 300
    // becomes 200, then 199.5.
    ASSERT_TRUE(auditRegistration(TRegKind::Receipt, sk).isOk());

    // the balance drops by the amount and the rounding-off
    EXPECT_EQ(balances("kh", kh), (QList<double>{300, 200, 199.5}));
    EXPECT_EQ(d("select k_sfje from jxc_ysyfk where gl_djh=?", {sk}), 100);
    const QString roundingNumber = v("select gl_djh from jxc_ysyfk where gl_djh2=?", {sk});
    EXPECT_EQ(roundingNumber.left(8), QStringLiteral("YS260503"));
    EXPECT_EQ(v("select k_djtxt||'|'||k_fkfs||'|'||k_note||'|'||k_djlx from jxc_ysyfk where gl_djh2=?", {sk}),
              Q("增加应收款(抹零)|应收款|收款单抹零登记：") + sk + QStringLiteral("|YS"));
    EXPECT_EQ(d("select k_yfje from jxc_ysyfk where gl_djh2=?", {sk}), -0.5);

    // The rounding-off also writes one sales line for a discount item, whose total and profit are
    // both -0.5. Its id2 holds the id of the rounding-off ledger row.
    EXPECT_EQ(count("select count(*) from jxc_goodslist where gl_djh2=?", {sk}), 1);
    EXPECT_EQ(v("select gl_flag||'|'||g_sn||'|'||g_name||'|'||g_jm||'|'||ghs_name||'|'||gl_djh from jxc_goodslist "
                "where gl_djh2=?",
                {sk}),
              Q("xs|00000000|优惠商品|YHSP|华兴商贸|") + roundingNumber);
    EXPECT_EQ(d("select gl_zje from jxc_goodslist where gl_djh2=?", {sk}), -0.5);
    EXPECT_EQ(d("select gl_lr from jxc_goodslist where gl_djh2=?", {sk}), -0.5);
    EXPECT_EQ(v("select id2 from jxc_goodslist where gl_djh2=?", {sk}),
              v("select id from jxc_ysyfk where gl_djh=?", {roundingNumber}));

    // cancel removes all three and restores the balance; a new audit draws a new number
    ASSERT_TRUE(cancelRegistrationAudit(TRegKind::Receipt, sk).isOk());
    EXPECT_EQ(balances("kh", kh), (QList<double>{300}));
    EXPECT_EQ(count("select count(*) from jxc_goodslist where gl_djh2=?", {sk}), 0);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh2=?", {sk}), 0);
    ASSERT_TRUE(auditRegistration(TRegKind::Receipt, sk).isOk());
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh2=?", {sk}), 1);
    EXPECT_EQ(count("select count(*) from jxc_goodslist where gl_djh2=?", {sk}), 1);
    EXPECT_EQ(balances("kh", kh), (QList<double>{300, 200, 199.5}));
}

TEST_F(RegistrationTest, PaymentRoundingOffTable)
{
    struct Case
    {
        double rounding;
        QList<double> balances;
        int stockLines;
        double lineAmount;
    };
    // none, a write-off, and a negative one that raises the debt
    const QList<Case> cases = {{0, {500, 400}, 0, 0}, {0.3, {500, 400, 399.7}, 1, -0.3}, {-2, {500, 400, 402}, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rounding);
        // Clears the previous case's supplier ledger rows and goods lines, so each case starts
        // with an empty ledger. The pending registrations of earlier cases stay in jxc_ysyfk_dj.
        execSql(QStringLiteral("delete from jxc_ysyfk where k_type='ghs'"));
        execSql(QStringLiteral("delete from jxc_goodslist"));
        const QString yf = add(TRegKind::Payable, QStringLiteral("2026-06-01"), 500);
        ASSERT_TRUE(auditRegistration(TRegKind::Payable, yf).isOk());
        const QString fk = add(TRegKind::Payment, QStringLiteral("2026-06-02"), 100, c.rounding);
        ASSERT_TRUE(auditRegistration(TRegKind::Payment, fk).isOk());
        EXPECT_EQ(balances("ghs", ghs), c.balances);
        EXPECT_EQ(count("select count(*) from jxc_goodslist where gl_djh2=?", {fk}), c.stockLines);
        if (c.stockLines) {
            EXPECT_EQ(d("select gl_zje from jxc_goodslist where gl_djh2=?", {fk}), c.lineAmount);
            EXPECT_EQ(d("select gl_lr from jxc_goodslist where gl_djh2=?", {fk}), 0); // no profit on a payment
            EXPECT_EQ(v("select gl_flag from jxc_goodslist where gl_djh2=?", {fk}), QStringLiteral("cj"));
            EXPECT_EQ(v("select k_djtxt from jxc_ysyfk where gl_djh2=?", {fk}), Q("增加应付款(抹零)"));
        }
    }
}

// Pending registrations can be modified and deleted; once audited, both are refused with a reason
// until the audit is cancelled.
TEST_F(RegistrationTest, OnlyPendingRowsAreChangedOrDeleted)
{
    const QString sk = add(TRegKind::Receipt, QStringLiteral("2026-03-05"), 40, 1);
    const auto row = findRegistrationByNumber(TRegKind::Receipt, sk);
    ASSERT_TRUE(row);
    TRegInput in;
    in.partnerSn = kh;
    in.partnerName = Q("华兴商贸");
    in.date = QStringLiteral("2026-03-09");
    in.amount = 45;
    in.rounding = 0.2;
    // A 70-character note is cut down to kRegNoteMax on save.
    in.note = QString(70, QLatin1Char('n'));
    ASSERT_TRUE(modifyRegistration(TRegKind::Receipt, row->id, in).isOk());
    const auto changed = findRegistration(TRegKind::Receipt, row->id);
    // The number is not redrawn even though the date moves from 03-05 to 03-09.
    EXPECT_EQ(changed->number, sk); // the number keeps the date it was first saved with
    EXPECT_EQ(changed->date, QStringLiteral("2026-03-09"));
    EXPECT_EQ(changed->amount, 45);
    EXPECT_EQ(changed->rounding, 0.2);
    EXPECT_EQ(changed->note.size(), kRegNoteMax);

    ASSERT_TRUE(auditRegistration(TRegKind::Receipt, sk).isOk());
    EXPECT_EQ(modifyRegistration(TRegKind::Receipt, row->id, in).reason(), Q("该单据已审核，不能修改！"));
    EXPECT_EQ(deleteRegistration(TRegKind::Receipt, row->id).reason(), Q("该单据已审核，不能删除！"));
    ASSERT_TRUE(cancelRegistrationAudit(TRegKind::Receipt, sk).isOk());
    ASSERT_TRUE(deleteRegistration(TRegKind::Receipt, row->id).isOk());
    EXPECT_EQ(count("select count(*) from jxc_ysyfk_dj where gl_djh=?", {sk}), 0);
    // logged like every other delete
    EXPECT_EQ(count("select count(*) from jxc_log where log_note=?", {Q("删除收款，客户：") + row->partnerName + Q("，金额：45")}), 1);
}

// Each registration is linked through gl_djh2 to a sale or a purchase. Deleting it takes its
// amount off that document's received or paid amount.
TEST_F(RegistrationTest, DeletingAReceiptOfASaleGivesItsAmountBackNeverBelowZero)
{
    execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,ls_hkje) values ('XS26030110001',30)"));
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,j_hkje) values ('CJ26030110001',30)"));
    const QString sk = add(TRegKind::Receipt, QStringLiteral("2026-03-05"), 50);
    const QString fk = add(TRegKind::Payment, QStringLiteral("2026-03-05"), 50);
    execSql(QStringLiteral("update jxc_ysyfk_dj set gl_djh2='XS26030110001' where gl_djh=?"), {sk});
    execSql(QStringLiteral("update jxc_ysyfk_dj set gl_djh2='CJ26030110001' where gl_djh=?"), {fk});
    ASSERT_TRUE(deleteRegistration(TRegKind::Receipt, findRegistrationByNumber(TRegKind::Receipt, sk)->id).isOk());
    ASSERT_TRUE(deleteRegistration(TRegKind::Payment, findRegistrationByNumber(TRegKind::Payment, fk)->id).isOk());
    // The sale's ls_hkje stops at 0 (30 - 50 clamped), while the purchase's j_hkje takes the full
    // subtraction, 30 - 50 = -20.
    EXPECT_EQ(d("select ls_hkje from jxc_lsxsd where gl_djh='XS26030110001'"), 0);
    EXPECT_EQ(d("select j_hkje from jxc_jhd where gl_djh='CJ26030110001'"), -20);
}

TEST_F(RegistrationTest, ASettledPeriodRefusesAuditAndCancelAndLeavesTheBooks)
{
    // The receivable stays pending, while the receipt with a rounding-off of 1 is audited before
    // the period is settled.
    const QString ys = add(TRegKind::Receivable, QStringLiteral("2026-01-10"), 70);
    const QString sk = add(TRegKind::Receipt, QStringLiteral("2026-01-12"), 20, 1);
    ASSERT_TRUE(auditRegistration(TRegKind::Receipt, sk).isOk());
    // A jxc_nj row dated 2026-01-31 settles the books up to that date, which covers both
    // registrations.
    execSql(QStringLiteral("insert into jxc_nj (nj_year) values ('2026-01-31')"));

    const TOutcome audit = auditRegistration(TRegKind::Receivable, ys);
    ASSERT_FALSE(audit.isOk());
    EXPECT_TRUE(audit.reason().contains(QStringLiteral("2026-01-31"))) << audit.reason().toStdString();
    // The refused audit leaves no ledger row and keeps k_check at 0.
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh=?", {ys}), 0);
    EXPECT_EQ(v("select k_check from jxc_ysyfk_dj where gl_djh=?", {ys}), QStringLiteral("0"));

    const TOutcome cancel = cancelRegistrationAudit(TRegKind::Receipt, sk);
    ASSERT_FALSE(cancel.isOk());
    EXPECT_TRUE(cancel.reason().contains(Q("取消审核")));
    // The receipt's own ledger row, its rounding-off row and its goods line all stay after the
    // refused cancel.
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh=? or gl_djh2=?", {sk, sk}), 2);
    EXPECT_EQ(count("select count(*) from jxc_goodslist where gl_djh2=?", {sk}), 1);
}

TEST_F(RegistrationTest, AFailingAuditLeavesNothingHalfPosted)
{
    const QString sk = add(TRegKind::Receipt, QStringLiteral("2026-03-05"), 10, 0.5);
    // Makes every insert into jxc_goodslist fail, so the audit breaks at the rounding-off's goods
    // line.
    injectFault(QStringLiteral("no_line"), QStringLiteral("before insert"), QStringLiteral("jxc_goodslist"), QString(),
                QStringLiteral("disk gone"));
    EXPECT_THROW((void)auditRegistration(TRegKind::Receipt, sk), DbError);
    removeFault(QStringLiteral("no_line"), QStringLiteral("jxc_goodslist"));
    // Neither the receipt's ledger row nor its rounding-off row remains, and the registration is
    // still unaudited.
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh=? or gl_djh2=?", {sk, sk}), 0);
    EXPECT_EQ(v("select k_check from jxc_ysyfk_dj where gl_djh=?", {sk}), QStringLiteral("0"));
}

TEST_F(RegistrationTest, ListsShowTheirKindInThePeriodAndThePartner)
{
    add(TRegKind::Receivable, QStringLiteral("2026-03-05"), 1);
    add(TRegKind::Receivable, QStringLiteral("2026-03-31"), 2);
    add(TRegKind::Receivable, QStringLiteral("2026-04-01"), 3);
    add(TRegKind::Receipt, QStringLiteral("2026-03-06"), 4);
    const auto rows = [](TRegKind kind, const TRegListFilter& f) {
        TPagedQuery q;
        q.setSelect(registrationList(kind, f));
        q.open();
        return q.totalCount();
    };
    // Both dates are inclusive: 03-05 and 03-31 count, 04-01 does not. A receipt in the same
    // period is listed only under its own kind.
    EXPECT_EQ(rows(TRegKind::Receivable, {QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31")}), 2);
    EXPECT_EQ(rows(TRegKind::Receipt, {QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31")}), 1);
    // The filter fields are from, to, byPartner and partnerSn, in that order.
    EXPECT_EQ(rows(TRegKind::Receivable, {QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"), true, kh}), 2);
    // a name typed but never taken from the panel lists nothing
    EXPECT_EQ(rows(TRegKind::Receivable, {QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"), true, QString()}), 0);
}

TEST_F(RegistrationTest, VoucherShowsTheBalanceAndAPendingRegistrationsOwnAmount)
{
    const QString a = add(TRegKind::Receivable, QStringLiteral("2026-03-05"), 100);
    ASSERT_TRUE(auditRegistration(TRegKind::Receivable, a).isOk());
    // The second receivable stays pending.
    const QString b = add(TRegKind::Receivable, QStringLiteral("2026-03-06"), 0.5);
    auto v1 = regVoucher(TRegKind::Receivable, b);
    ASSERT_TRUE(v1);
    // A pending receivable shows the ledger balance plus its own amount: 100 + 0.5 = 100.5. The
    // variable yf holds that own amount of 0.5 written out in words.
    EXPECT_EQ(v1->variables.value(QStringLiteral("ysyfje")), QStringLiteral("100.5"));
    EXPECT_EQ(v1->variables.value(QStringLiteral("yf")), Q("伍角"));
    EXPECT_EQ(v1->templateFile, QStringLiteral("ysyfysk.fr3"));
    // a receipt shows the balance as it stands, audited or not
    const QString sk = add(TRegKind::Receipt, QStringLiteral("2026-03-07"), 40);
    // A pending receipt shows the balance as it stands, 100, without its own 40. After the audit
    // it shows 60.
    EXPECT_EQ(regVoucher(TRegKind::Receipt, sk)->variables.value(QStringLiteral("ysyfje")), QStringLiteral("100"));
    ASSERT_TRUE(auditRegistration(TRegKind::Receipt, sk).isOk());
    EXPECT_EQ(regVoucher(TRegKind::Receipt, sk)->variables.value(QStringLiteral("ysyfje")), QStringLiteral("60"));
    EXPECT_EQ(regBalanceLabel(TPartnerKind::Customer, kh), QStringLiteral("60"));
    // The supplier has no ledger rows in this test, and the label is an empty string rather than
    // 0.
    EXPECT_EQ(regBalanceLabel(TPartnerKind::Supplier, ghs), QString());
}

} // namespace

namespace {

// A customer saved with an opening amount gets a registration that is already audited and carries
// the opening text. That registration can be cancelled and audited again like any other.
TEST_F(RegistrationTest, AnOpeningBalanceOfTheCustomerDialogIsCancelledAndAuditedLikeAnyOther)
{
    TCustomerInput c;
    c.name = Q("期初客户");
    c.typeSn = QStringLiteral("1000");
    c.opening = 50;
    ASSERT_TRUE(addCustomer(c).ok);
    const QString sn = v("select kh_sn from jxc_khxx where kh_name=?", {Q("期初客户")});
    const QString number = v("select gl_djh from jxc_ysyfk_dj where k_ghskh=?", {sn});
    const auto row = findRegistrationByNumber(TRegKind::Receivable, number);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->audited);
    EXPECT_EQ(row->djtxt, Q("期初应收款"));

    ASSERT_TRUE(cancelRegistrationAudit(TRegKind::Receivable, number).isOk());
    // Cancelling removes the customer's only ledger row and resets kh_lwje to 0.
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where k_ghskh=?", {sn}), 0);
    EXPECT_EQ(d("select kh_lwje from jxc_khxx where kh_sn=?", {sn}), 0);
    ASSERT_TRUE(auditRegistration(TRegKind::Receivable, number).isOk());
    // The audit posts the 50 again and keeps the opening text on the ledger row.
    EXPECT_EQ(balances("kh", sn), (QList<double>{50}));
    EXPECT_EQ(v("select k_djtxt from jxc_ysyfk where gl_djh=?", {number}), Q("期初应收款"));
}

} // namespace
