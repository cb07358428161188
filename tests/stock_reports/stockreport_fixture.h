#pragma once
// Books for the stock summary, the movement detail and the cost synchronisation, worked out by
// hand (money and quantities at 2 decimals). February 2025, goods by goods:
//
//   G1 (默认类别 1000)  opening 2025-01-01  10 @ 5          stock 10   value  50   avg 5
//                       purchase 02-03      20 @ 8 = 160    stock 30   value 210   avg 7
//                       sale 02-10          12 @ 12 = 144   cost 7     stock 18   value 126
//                       sales return 02-15   2 @ 12 = 24    cost 7     stock 20   value 140
//                       dept issue 02-20     5 at cost 7 = 35          stock 15   value 105
//                       purchase return 02-25  3 @ 7 = 21              stock 12   value  84
//                       purchase 03-05       8 @ 10 = 80               stock 20   value 164  avg 8.2
//   G10 (默认类别)      purchase 02-05       1 @ 2                     stock 1    value 2
//   G2 (子类 10000001)  purchase 01-20       5 @ 4                     stock 5    value 20
//                       stocktaking 02-12  counted 4: -1 @ 4 = -4      stock 4    value 16
//   G3 (五金 1001)      purchase 03-10       2 @ 3 (after February only)
//   G4 (五金 1001)      opening 2025-01-02 of 0; purchase 01-25  3 @ 6 = 18 (before February only)
//   00000000            settlement differences in February: receipt -5, sale -3
//
// February in quantity mode:            opening    in          out          closing
//   G1                                  10 / 50    22 / 184    20 / 200     12 / 84
//   G10                                  0 / 0      1 / 2       0 / 0        1 / 2
//   G2                                   5 / 20    -1 / -4      0 / 0        4 / 16
//   00000000                             0 / 0      0 / -5      0 / -3       0 / 0
// In cost mode G1's in amount is 160 + 14 (the return at cost), out 35 + 21 + 84 (the sale at
// cost) = 140, and its difference 50 + 174 - 140 - 84 = 0.
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/admin/session.h"

class StockReportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        prompt.defaultAnswer = true;
        setParam(QStringLiteral("cs_kc"), 1);
        gSession.canSeeJj = true;
        gSession.canSeeSj = true;
        addSupplier(kSupplier, QStringLiteral("宁波紧固件制造厂"));
        addCustomer(kCustomer, QStringLiteral("城西五金店"));
        execSql(QStringLiteral("insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) values "
                               "('五金',1,2,'1001','WJ',3)"));
        execSql(QStringLiteral("insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) values "
                               "('子类',2,3,'10000001','ZL',4)"));
        addGoods(QStringLiteral("G1"), QStringLiteral("内六角螺丝"));
        addGoods(QStringLiteral("G10"), QStringLiteral("弹簧垫圈"));
        addGoods(QStringLiteral("G2"), QStringLiteral("平垫片"));
        addGoods(QStringLiteral("G3"), QStringLiteral("膨胀螺栓"));
        addGoods(QStringLiteral("G4"), QStringLiteral("六角螺母"));
        execSql(QStringLiteral("update jxc_goods set gc_sn='10000001',gg_name='M8' where g_sn='G2'"));
        execSql(QStringLiteral("update jxc_goods set gc_sn='1001' where g_sn in ('G3','G4')"));

        addOpening(QStringLiteral("G1"), QStringLiteral("2025-01-01"), 10, 5);
        addOpening(QStringLiteral("G4"), QStringLiteral("2025-01-02"), 0, 6);
        audit(newReceipt(QStringLiteral("2025-01-20"), kSupplier, {DocLine(QStringLiteral("G2"), 5, 4)}));
        audit(newReceipt(QStringLiteral("2025-01-25"), kSupplier, {DocLine(QStringLiteral("G4"), 3, 6)}));
        cj = newReceipt(QStringLiteral("2025-02-03"), kSupplier, {DocLine(QStringLiteral("G1"), 20, 8)});
        audit(cj);
        audit(newReceipt(QStringLiteral("2025-02-05"), kSupplier, {DocLine(QStringLiteral("G10"), 1, 2)}));
        xs = newSale(QStringLiteral("2025-02-10"), kCustomer, {DocLine(QStringLiteral("G1"), 12, 12)});
        audit(xs);
        pd = auditedStocktaking(QStringLiteral("2025-02-12"), {DocLine(QStringLiteral("G2"), 4)});
        xt = newSalesReturn(QStringLiteral("2025-02-15"), kCustomer, {DocLine(QStringLiteral("G1"), 2, 12)});
        audit(xt);
        ly = auditedDeptIssue(QStringLiteral("2025-02-20"), {DocLine(QStringLiteral("G1"), 5)});
        ct = newPurchaseReturn(QStringLiteral("2025-02-25"), kSupplier, {DocLine(QStringLiteral("G1"), 3, 7)});
        audit(ct);
        audit(newReceipt(QStringLiteral("2025-03-05"), kSupplier, {DocLine(QStringLiteral("G1"), 8, 10)}));
        audit(newReceipt(QStringLiteral("2025-03-10"), kSupplier, {DocLine(QStringLiteral("G3"), 2, 3)}));
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_dj,gl_sl,gl_zje,gl_kc,"
                               "gl_pjjj,gl_kczje,gl_sqsl,gl_sqje) values ('cj',?,'2025-02-03','00000000','优惠商品',0,0,-5,"
                               "0,0,0,0,0),('xs',?,'2025-02-10','00000000','优惠商品',0,0,-3,0,0,0,0,0)"),
                {cj, xs});
    }

    static inline const QString kSupplier = QStringLiteral("200001");
    static inline const QString kCustomer = QStringLiteral("300001");
    QString cj, xs, pd, xt, ly, ct;
};
