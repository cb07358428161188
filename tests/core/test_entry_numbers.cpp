// The number and the totals an entry tab starts with, on one set shared by two clerks. Lines a
// clerk left unsaved (a window closed while its save could not be confirmed, a program that ended)
// come back at his next opening of the kind under their number and its date, whatever the other
// clerk saved meanwhile; another clerk's lines, unsaved or just saved, never count in his totals
// and never give him his opening number. Every document kind; runs on a file set and on a server set.
#include "test_ledger_fixture.h"

#include "core/admin/session.h"
#include "core/documents/deptissue.h"
#include "core/documents/deptreturn.h"
#include "core/documents/docentry.h"
#include "core/documents/production.h"
#include "core/documents/purchase.h"
#include "core/documents/purchasereturn.h"
#include "core/documents/sales.h"
#include "core/documents/salesreturn.h"
#include "core/documents/stocktaking.h"
#include "core/ledger/codes.h"

#include <functional>

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kSupplierName = QStringLiteral("宁波紧固件制造厂");
const QString kCustomer = QStringLiteral("300001");
const QString kCustomerName = QStringLiteral("华东五金店");
const QString kZhang = QStringLiteral("张三");
const QString kLi = QStringLiteral("李四");

// One kind's entry tab as its window drives it: a line added, the total the tab shows, the save.
struct EntryKind
{
    QString name;
    const TDocKind* kind;
    std::function<TDocOutcome(TEntryDoc&)> add;
    std::function<double(const QString&)> total;
    std::function<TDocSaveResult(TEntryDoc&)> save;
};

class EntryNumberTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        prompt.defaultAnswer = true;
        setDocumentEntryParams();
        setParam(QStringLiteral("cs_kc"), 1); // negative stock asked (and allowed), not refused
        addSupplier(kSupplier, kSupplierName);
        addCustomer(kCustomer, kCustomerName);
        addGoods(QStringLiteral("B"), QStringLiteral("螺母B"), 2);
        execSql(QStringLiteral("update jxc_goods set g_jj=3,g_sj=5,g_sptm='B' where g_sn='B'"));
        addOpening(QStringLiteral("B"), dayText(-30), 500, 2);
        addTwoClerks();
    }

    // A line of an issue a department return can take back: an audited issue of its own each time.
    static QString openIssue()
    {
        const QString who = gSession.a_name;
        loginAs(QStringLiteral("admin"));
        const QString issue = auditedDeptIssue(dayText(-1), {DocLine(QStringLiteral("B"), 3)});
        loginAs(who);
        return issue;
    }

    static QList<EntryKind> kinds()
    {
        const TDeptDocSaveInput production{QStringLiteral("生产部"), QStringLiteral("100002"), QString()};
        const TDeptDocSaveInput dept{QStringLiteral("设备部"), QStringLiteral("100003"), QString()};
        return {
            {QStringLiteral("采购入库"), &purchaseReceiptKind(),
             [](TEntryDoc& d) { return scanPurchaseBarcode(d, QStringLiteral("B")); },
             [](const QString& n) { return entryTotal(purchaseReceiptKind(), n); },
             [](TEntryDoc& d) { return savePurchaseReceipt(d, {kSupplierName, kSupplier, {}, {}, 1, 0}); }},
            {QStringLiteral("采购退货"), &purchaseReturnKind(),
             [](TEntryDoc& d) {
                 if (const TDocOutcome r = purchaseReturnPickerAdd({QStringLiteral("B")}); !r.ok)
                     return r;
                 return commitPurchaseReturnBasket(&d);
             },
             &purchaseReturnEntryTotal,
             [](TEntryDoc& d) { return savePurchaseReturn(d, {kSupplierName, kSupplier, {}, 0}); }},
            {QStringLiteral("生产入库"), &productionKind(false),
             [](TEntryDoc& d) { return scanProductionBarcode(d, QStringLiteral("B")); },
             [](const QString& n) { return productionEntryTotal(productionKind(false), n); },
             [production](TEntryDoc& d) { return saveProduction(productionKind(false), d, production); }},
            {QStringLiteral("生产退库"), &productionKind(true),
             [](TEntryDoc& d) { // no scanning in a return: its picker
                 if (const TDocOutcome r = productionPickerAddDirect({QStringLiteral("B")}); !r.ok)
                     return r;
                 const qint64 row = getSqlValue(QStringLiteral("select max(id) from jxc_tempspxf")).toLongLong();
                 const TProductionLineInput line{QStringLiteral("B"), 2, 1, 2, QString(), QString()};
                 if (const TDocOutcome r = saveProductionLine(TLineTarget::BasketRow, row, line); !r.ok)
                     return r;
                 return commitProductionBasket(productionKind(true), &d);
             },
             [](const QString& n) { return productionEntryTotal(productionKind(true), n); },
             [production](TEntryDoc& d) { return saveProduction(productionKind(true), d, production); }},
            {QStringLiteral("商品销售"), &saleKind(),
             [](TEntryDoc& d) { return scanSaleBarcode(d, kCustomer, QStringLiteral("B")); }, &saleEntryOwed,
             [](TEntryDoc& d) {
                 TSaleSaveInput in;
                 in.customerName = kCustomerName;
                 in.customer = kCustomer;
                 in.settlement = 1;
                 return saveSale(d, in);
             }},
            {QStringLiteral("顾客退货"), &salesReturnKind(),
             [](TEntryDoc& d) {
                 if (const TDocOutcome r = returnPickerAddDirect({QStringLiteral("B")}, kCustomer, d.date); !r.ok)
                     return r;
                 return commitReturnBasket(&d);
             },
             &returnEntryPayable, [](TEntryDoc& d) { return saveSalesReturn(d, {kCustomerName, kCustomer, {}, 0}); }},
            {QStringLiteral("部门领用"), &deptIssueKind(),
             [](TEntryDoc& d) { return scanDeptIssueBarcode(d, QStringLiteral("B")); }, &deptIssueEntryTotal,
             [dept](TEntryDoc& d) { return saveDeptIssue(d, dept); }},
            {QStringLiteral("部门退回"), &deptReturnKind(), [](TEntryDoc& d) { return returnWholeIssue(d, openIssue()); },
             &deptReturnEntryTotal, [dept](TEntryDoc& d) { return saveDeptReturn(d, dept); }},
            {QStringLiteral("库存盘点"), &stocktakingKind(),
             [](TEntryDoc& d) {
                 if (const TDocOutcome r = stocktakingPickerAddDirect({QStringLiteral("B")}, d.number); !r.ok)
                     return r;
                 return commitStocktakingBasket(&d, QString());
             },
             [](const QString& n) { return stocktakingEntryTotals(n).counted; },
             [](TEntryDoc& d) {
                 TStocktakingSaveResult r = saveStocktaking(d, QString());
                 return TDocSaveResult{r.outcome, r.number, r.audited};
             }},
        };
    }

    // The current clerk opens the kind's window, enters a line and leaves the document unsaved.
    static TEntryDoc enterOneLine(const EntryKind& c)
    {
        TEntryDoc doc = openingEntryDoc(*c.kind, dayText(0));
        const TDocOutcome r = c.add(doc);
        EXPECT_TRUE(r.ok) << qPrintable(r.message);
        EXPECT_EQ(entryLineCount(*c.kind, doc.number), 1);
        return doc;
    }

    // The current clerk enters a document of one line and saves it; its number.
    static QString enterAndSave(const EntryKind& c)
    {
        TEntryDoc doc = enterOneLine(c);
        const TDocSaveResult r = c.save(doc);
        EXPECT_TRUE(r.outcome.ok) << qPrintable(r.outcome.message);
        EXPECT_TRUE(isSavedNumber(*c.kind, r.number));
        return r.number;
    }
};

} // namespace

// 张三 leaves a line unsaved; 李四 saves two documents of the kind meanwhile, so the next number has
// moved past 张三's. 张三's next opening is his document again: its number, its date, its line and
// its total.
TEST_F(EntryNumberTest, LeftLinesComeBackAfterAnotherClerkSavedInBetween)
{
    for (const EntryKind& c : kinds()) {
        SCOPED_TRACE(qPrintable(c.name));
        const TDocKind& k = *c.kind;
        loginAs(kZhang);
        const TEntryDoc left = enterOneLine(c);
        const double leftTotal = c.total(left.number);
        EXPECT_GT(leftTotal, 0);

        loginAs(kLi);
        const QString first = enterAndSave(c);
        const QString second = enterAndSave(c);
        EXPECT_NE(first, left.number);
        EXPECT_NE(second, left.number);
        ASSERT_NE(provisionalNumber(k, dayText(0)), left.number) << "the next number moved on";

        loginAs(kZhang);
        const TEntryDoc back = openingEntryDoc(k, dayText(0));
        EXPECT_EQ(back.number, left.number);
        EXPECT_EQ(back.date, dayText(0));
        EXPECT_EQ(entryLineCount(k, back.number), 1);
        EXPECT_DOUBLE_EQ(c.total(back.number), leftTotal);

        // saved, it is a document of its own; the next opening starts a new one
        TEntryDoc doc = back;
        const TDocSaveResult saved = c.save(doc);
        EXPECT_TRUE(saved.outcome.ok) << qPrintable(saved.outcome.message);
        if (!saved.outcome.ok) {
            discardEntryLines(k, left.number); // the next kind starts clean
            continue;
        }
        EXPECT_EQ(saved.number, left.number);
        const TEntryDoc next = openingEntryDoc(k, dayText(0));
        EXPECT_EQ(next.number, provisionalNumber(k, dayText(0)));
        EXPECT_EQ(entryLineCount(k, next.number), 0);
    }
}

// 李四's unsaved line under the number in hand and 李四's document just saved under it: neither
// shows in 张三's total, neither number is 张三's opening number, and 张三's own lines count alone.
TEST_F(EntryNumberTest, AnotherClerksLinesNeverCountOrGiveTheOpeningNumber)
{
    for (const EntryKind& c : kinds()) {
        SCOPED_TRACE(qPrintable(c.name));
        const TDocKind& k = *c.kind;
        loginAs(kLi);
        TEntryDoc his = enterOneLine(c);
        const double hisTotal = c.total(his.number);
        EXPECT_GT(hisTotal, 0);
        ASSERT_EQ(his.number, provisionalNumber(k, dayText(0)));

        // 张三 opens while 李四's line is unsaved under the next number
        loginAs(kZhang);
        EXPECT_DOUBLE_EQ(c.total(his.number), 0);
        TEntryDoc mine = openingEntryDoc(k, dayText(0));
        EXPECT_NE(mine.number, his.number);
        EXPECT_DOUBLE_EQ(c.total(mine.number), 0);
        ASSERT_TRUE(c.add(mine).ok);
        const double myTotal = c.total(mine.number);
        EXPECT_GT(myTotal, 0);
        // 李四's line put under 张三's number as well (two windows that took it at the same moment)
        execSql(QStringLiteral("update %1 set gl_djh=? where gl_djh=? and a_name=?").arg(k.lines), {mine.number, his.number, kLi});
        EXPECT_DOUBLE_EQ(c.total(mine.number), myTotal);
        execSql(QStringLiteral("update %1 set gl_djh=? where gl_djh=? and a_name=?").arg(k.lines), {his.number, mine.number, kLi});
        discardEntryLines(k, mine.number);

        // 李四 saves: 张三's next document neither opens on it nor counts its lines
        loginAs(kLi);
        const TDocSaveResult saved = c.save(his);
        ASSERT_TRUE(saved.outcome.ok) << qPrintable(saved.outcome.message);
        loginAs(kZhang);
        EXPECT_DOUBLE_EQ(c.total(saved.number), 0);
        const TEntryDoc next = openingEntryDoc(k, dayText(0));
        EXPECT_NE(next.number, saved.number);
        EXPECT_FALSE(isSavedNumber(k, next.number));
        EXPECT_DOUBLE_EQ(c.total(next.number), 0);
    }
}

// Which number comes back, and with which date: the document whose lines were entered last first,
// the others one after each save; the date its number carries; lines under a number another
// clerk's saved document holds are that document's and do not come back; without such lines the
// next number of the day, as always; a whole document handed over for return starts afresh.
TEST_F(EntryNumberTest, WhichLeftDocumentComesBackAndWithWhichDate)
{
    const TDocKind& k = purchaseReceiptKind();
    const auto scan = [](TEntryDoc& d) { ASSERT_TRUE(scanPurchaseBarcode(d, QStringLiteral("B")).ok); };
    loginAs(kZhang);
    EXPECT_EQ(openingEntryDoc(k, dayText(0)).number, provisionalNumber(k, dayText(0)));

    // yesterday's document, then one of today, then one more of yesterday entered last
    TEntryDoc older{provisionalNumber(k, dayText(-1)), dayText(-1)};
    scan(older);
    TEntryDoc today{provisionalNumber(k, dayText(0)), dayText(0)};
    scan(today);
    scan(today);
    TEntryDoc last{getNewDjhByDate(k.lines, QStringLiteral("gl_djh"), k.prefix, dayText(-1)), dayText(-1)};
    scan(last);
    ASSERT_NE(last.number, older.number);

    // a number 李四 has since saved a document under is that document's, whoever's lines are there
    TEntryDoc taken{getNewDjhByDate(k.lines, QStringLiteral("gl_djh"), k.prefix, dayText(0)), dayText(0)};
    scan(taken);
    loginAs(kLi);
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_yfje,j_sfje,j_note,a_name,j_status,j_jsfs) "
                           "values (?,?,?,0,0,'',?,0,1)"),
            {taken.number, kSupplier, dayText(0), kLi});
    loginAs(kZhang);

    // lines under what is no number of the program's form are no document to open
    execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,g_zhxs,jh_zsl) values (?,1,1,1,'B',?,1,1)"),
            {QStringLiteral("CJ26133110001"), kZhang});
    execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,g_zhxs,jh_zsl) values (?,1,1,1,'B',?,1,1)"),
            {QStringLiteral("CJ2612AB10001"), kZhang});

    // a whole document handed over for return opens on a number of its own
    const TEntryDoc own = openingEntryDoc(k, dayText(0), false);
    EXPECT_EQ(own.number, provisionalNumber(k, dayText(0)));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {own.number}), (TableRows{{0}}));

    QStringList opened;
    for (int i = 0; i < 4; ++i) {
        TEntryDoc d = openingEntryDoc(k, dayText(0));
        opened << d.number + QLatin1Char(' ') + d.date;
        if (entryLineCount(k, d.number) == 0)
            break;
        ASSERT_TRUE(savePurchaseReceipt(d, {kSupplierName, kSupplier, {}, {}, 1, 0}).outcome.ok);
    }
    EXPECT_EQ(opened, (QStringList{last.number + QLatin1Char(' ') + dayText(-1), today.number + QLatin1Char(' ') + dayText(0),
                                   older.number + QLatin1Char(' ') + dayText(-1),
                                   provisionalNumber(k, dayText(0)) + QLatin1Char(' ') + dayText(0)}));
    EXPECT_EQ(rows(QStringLiteral("select j_jhrq,j_yfje from jxc_jhd where gl_djh=? or gl_djh=? or gl_djh=? order by gl_djh"),
                   {older.number, last.number, today.number}),
              (TableRows{{dayText(-1), 2.0}, {dayText(-1), 2.0}, {dayText(0), 4.0}}));
}
