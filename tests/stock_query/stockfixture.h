#pragma once
// The books both suites read: four goods in a small category tree, a receipt, sales and returns
// on credit, a production receipt and a department issue, worked by hand:
//
//   goods  category   min  stock  average  preset cost  moves
//   A      10010001   10   9      6        4            receipt 10 @6, K1 buys 2, returns 1
//   B      1001       0    -1     2        0            receipt 4 @2, K2 buys 2 and returns them, K1 buys 5
//   C      1000       6    6      3        0            receipt 5 @3, production 3 @3, issue 1, K3 buys 1
//   D      1000       disabled
//
//   K1 中山路8号: A 2 @10 unpaid (20), return 1 (10), B 5 @3 paid in full -> owes 10
//   K2: B 2 @3 unpaid (6), their whole return unpaid -> 0 at its latest row
//   K3 (disabled afterwards): C 1 @5 unpaid -> owes 5, never listed
#include "test_ledger_fixture.h"

#include "core/admin/session.h"

inline const QString kSupplier = QStringLiteral("200001");
inline const QString kK1 = QStringLiteral("300001");
inline const QString kK2 = QStringLiteral("300002");
inline const QString kK3 = QStringLiteral("300003");

class StockBooksTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        prompt.defaultAnswer = true;
        setParam(QStringLiteral("cs_kc"), 1);
        setParam(QStringLiteral("cs_ys"), 1);
        setParam(QStringLiteral("cs_possk"), 1);
        gSession.canSeeJj = true;
        gSession.canSeeSj = true;
        execSql(QStringLiteral("insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) values "
                               "('五金',1,3,'1001','WJ',3)"));
        execSql(QStringLiteral("insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) values "
                               "('螺丝',3,4,'10010001','LS',4)"));
        addSupplier(kSupplier, QStringLiteral("宁波紧固件制造厂"));
        addCustomer(kK1, QStringLiteral("东方五金店"), QStringLiteral("中山路8号"));
        addCustomer(kK2, QStringLiteral("西湖建材"), QStringLiteral("文三路"));
        addCustomer(kK3, QStringLiteral("停用客户"), QString());
        addGoods(QStringLiteral("A"), QStringLiteral("内六角螺丝"));
        addGoods(QStringLiteral("B"), QStringLiteral("平垫片"));
        addGoods(QStringLiteral("C"), QStringLiteral("弹簧"));
        addGoods(QStringLiteral("D"), QStringLiteral("旧货"));
        execSql(QStringLiteral("update jxc_goods set gc_sn='10010001',g_zdkc=10,g_jj=4,g_zhxs=2,g_sptm='6901234',"
                               "gg_name='M8',g_jm='NLJLS' where g_sn='A'"));
        execSql(QStringLiteral("update jxc_goods set gc_sn='1001',g_zdkc=0 where g_sn='B'"));
        execSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='D'"));

        cj = newReceipt(dayText(-5), kSupplier,
                        {DocLine(QStringLiteral("A"), 10, 6), DocLine(QStringLiteral("B"), 4, 2), DocLine(QStringLiteral("C"), 5, 3)});
        execSql(QStringLiteral("update jxc_jhd set j_note='月初进货' where gl_djh=?"), {cj});
        audit(cj);
        setParam(QStringLiteral("cs_shdj"), 0);
        sc = postedProduction(false, dayText(-4), QStringLiteral("C"), 3, 3);
        xs1 = newSale(dayText(-3), kK1, {DocLine(QStringLiteral("A"), 2, 10)}, 1, 0);
        audit(xs1);
        xs2 = newSale(dayText(-3), kK2, {DocLine(QStringLiteral("B"), 2, 3)}, 1, 0);
        audit(xs2);
        xs3 = newSale(dayText(-3), kK3, {DocLine(QStringLiteral("C"), 1, 5)}, 1, 0);
        audit(xs3);
        execSql(QStringLiteral("update jxc_khxx set kh_forbid=1 where kh_sn=?"), {kK3});
        xt = newSalesReturn(dayText(-2), kK1, {DocLine(QStringLiteral("A"), 1, 10)}, 0);
        audit(xt);
        xt2 = newSalesReturn(dayText(-2), kK2, {DocLine(QStringLiteral("B"), 2, 3)}, 0);
        audit(xt2);
        xs4 = newSale(dayText(-1), kK1, {DocLine(QStringLiteral("B"), 5, 3)});
        audit(xs4);
        ly = auditedDeptIssue(dayText(-1), {DocLine(QStringLiteral("C"), 1)});
        // the issue's window files its rows under its department
        execSql(QStringLiteral("update jxc_goodslist set ghs_sn='100003',ghs_name='设备部' where gl_djh=?"), {ly});
        pending = newSale(dayText(0), kK1, {DocLine(QStringLiteral("A"), 1, 10)}, 1, 0);
        execSql(QStringLiteral("update jxc_goods set g_zdkc=6 where g_sn='C'"));
    }

    QString cj, sc, xs1, xs2, xs3, xs4, xt, xt2, ly, pending;
};
