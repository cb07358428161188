// A save whose commit was never answered may have written the document while the entry tab still
// holds its number and its lines. Those lines are then the saved document's: no writer of the entry
// tab adds to them, changes, moves, deletes or saves them again, whatever the kind, pending or
// audited. Runs on a file set and on a server set.
#include "test_ledger_fixture.h"

#include "core/documents/deptissue.h"
#include "core/documents/docentry.h"
#include "core/documents/inboundrules.h"
#include "core/documents/production.h"
#include "core/documents/purchase.h"
#include "core/documents/purchasereturn.h"
#include "core/documents/sales.h"
#include "core/documents/salesreturn.h"
#include "core/documents/stocktaking.h"
#include "core/ledger/ledger.h"
#include "core/ledger/posting.h"

#include <functional>

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kCustomer = QStringLiteral("300001");

class SavedNumberTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        setUpEveryKindsBooks();
    }
};

// What one kind's entry tab does to lines: adds one (a scan or a picker), changes one (the line
// dialog on an entry line, and a typed grid value where the kind has one) and deletes one.
struct EntryWriters
{
    QString name;
    const TDocKind* kind;
    std::function<QString()> saved; // a saved document with the operator's lines; its number
    std::function<TDocOutcome(TEntryDoc&)> add;
    QList<std::function<TDocOutcome(qint64)>> change;
    std::function<TDocOutcome(qint64)> remove;
};

} // namespace

TEST_F(SavedNumberTest, NoEntryWriterTouchesTheLinesOfASavedDocument)
{
    const QString today = dayText(0);
    const auto pendingOf = [](const std::function<QString()>& make) { return make; };
    const auto auditedOf = [](const std::function<QString()>& make) {
        return std::function<QString()>([make] {
            const QString n = make();
            audit(n);
            return n;
        });
    };
    const auto purchase = [&] { return newReceipt(today, kSupplier, {DocLine(QStringLiteral("A"), 2, 10)}); };
    const auto sale = [&] { return newSale(today, kCustomer, {DocLine(QStringLiteral("A"), 1, 20)}); };
    const auto purchaseReturn = [&] { return newPurchaseReturn(today, kSupplier, {DocLine(QStringLiteral("A"), 1, 4)}); };
    const auto salesReturn = [&] { return newSalesReturn(today, kCustomer, {DocLine(QStringLiteral("A"), 1, 20)}); };

    const auto purchaseWriters = [&](const QString& name, const std::function<QString()>& saved) {
        return EntryWriters{
            name, &purchaseReceiptKind(), saved,
            [](TEntryDoc& d) { return scanPurchaseBarcode(d, QStringLiteral("B")); },
            {[](qint64 id) {
                 return savePurchaseLine(TPurchaseLineMode::Entry, nullptr, id, {QStringLiteral("A"), 12, 3, 36, {}, {}, {}});
             },
             [](qint64 id) { return setPurchaseLineQty(id, QStringLiteral("5"), false); },
             [](qint64 id) { return setPurchaseLinePrice(id, QStringLiteral("9"), false); }},
            [](qint64 id) { return deleteEntryLine(purchaseReceiptKind(), id); }};
    };
    const auto saleWriters = [&](const QString& name, const std::function<QString()>& saved) {
        return EntryWriters{
            name, &saleKind(), saved,
            [](TEntryDoc& d) { return scanSaleBarcode(d, kCustomer, QStringLiteral("B")); },
            {[](qint64 id) {
                 TSaleLineInput in;
                 in.goods = QStringLiteral("A");
                 in.price = 20;
                 in.qty = 2;
                 in.amount = 40;
                 in.stockShown = 50;
                 return saveSaleLine(TSaleLineMode::Entry, id, in);
             },
             [](qint64 id) { return setSaleLineQty(id, QStringLiteral("5"), false); },
             [](qint64 id) { return setSaleLineDiscount(id, QStringLiteral("0.9")); }},
            [](qint64 id) { return deleteEntryLine(saleKind(), id); }};
    };
    const QList<EntryWriters> cases = {
        purchaseWriters(QStringLiteral("采购入库，待审核"), pendingOf(purchase)),
        purchaseWriters(QStringLiteral("采购入库，已审核"), auditedOf(purchase)),
        saleWriters(QStringLiteral("商品销售，待审核"), pendingOf(sale)),
        saleWriters(QStringLiteral("商品销售，已审核"), auditedOf(sale)),
        {QStringLiteral("采购退货，已审核"), &purchaseReturnKind(), auditedOf(purchaseReturn),
         [](TEntryDoc& d) {
             if (const TDocOutcome r = purchaseReturnPickerAdd({QStringLiteral("B")}); !r.ok)
                 return r;
             return commitPurchaseReturnBasket(&d);
         },
         {[](qint64 id) { return savePurchaseReturnLine(TLineTarget::EntryLine, id, {QStringLiteral("A"), 4, 2, {}, {}}); }},
         [](qint64 id) { return deleteEntryLine(purchaseReturnKind(), id); }},
        {QStringLiteral("顾客退货，待审核"), &salesReturnKind(), pendingOf(salesReturn),
         [&](TEntryDoc& d) {
             if (const TDocOutcome r = returnPickerAddDirect({QStringLiteral("B")}, kCustomer, today); !r.ok)
                 return r;
             return commitReturnBasket(&d);
         },
         {[&](qint64 id) { return saveReturnLine(TReturnLineMode::Entry, id, today, {QStringLiteral("A"), 20, 2, {}, {}}); }},
         [](qint64 id) { return deleteEntryLine(salesReturnKind(), id); }},
        {QStringLiteral("生产入库，已审核"), &productionKind(false),
         [&] { return auditedProduction(QStringLiteral("SC"), today, {DocLine(QStringLiteral("A"), 3, 4)}); },
         [](TEntryDoc& d) { return scanProductionBarcode(d, QStringLiteral("B")); },
         {[](qint64 id) { return saveProductionLine(TLineTarget::EntryLine, id, {QStringLiteral("A"), 4, 5, 20, {}, {}}); }},
         [](qint64 id) { return deleteProductionEntryLine(productionKind(false), id); }},
        {QStringLiteral("部门领用，已审核"), &deptIssueKind(),
         [&] { return auditedDeptIssue(today, {DocLine(QStringLiteral("A"), 2)}); },
         [](TEntryDoc& d) { return scanDeptIssueBarcode(d, QStringLiteral("B")); },
         {[](qint64 id) { return saveDeptIssueLine(TLineTarget::EntryLine, id, {QStringLiteral("A"), 4, 3, {}, {}}); }},
         [](qint64 id) { return deleteEntryLine(deptIssueKind(), id); }},
        {QStringLiteral("库存盘点，已审核"), &stocktakingKind(),
         [&] { return auditedStocktaking(today, {DocLine(QStringLiteral("A"), 48)}); },
         [](TEntryDoc& d) {
             if (const TDocOutcome r = stocktakingPickerAddDirect({QStringLiteral("B")}, d.number); !r.ok)
                 return r;
             return commitStocktakingBasket(&d, QString());
         },
         {[](qint64 id) { return saveStocktakingQty(TStocktakingTarget::EntryLine, id, QStringLiteral("A"), 40, 50); }},
         [](qint64 id) { return deleteStocktakingEntryLine(id); }},
    };

    for (const EntryWriters& c : cases) {
        SCOPED_TRACE(qPrintable(c.name));
        const TDocKind& k = *c.kind;
        const QString number = c.saved();
        const TableRows before = documentRows(k.header, k.lines, number);
        ASSERT_GE(before.size(), 2);
        const qint64 line =
            getSqlValue(QStringLiteral("select id from %1 where gl_djh=? order by id limit 1").arg(k.lines), {number})
                .toLongLong();
        const QString refusal = QStringLiteral("单据：%1 已经保存，它的商品不能在录入中修改或删除！").arg(number);

        // the entry tab still under the saved number, as after a save whose answer never came
        TEntryDoc doc{number, today};
        for (const auto& change : c.change) {
            const TDocOutcome r = change(line);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, refusal);
        }
        const TDocOutcome removed = c.remove(line);
        EXPECT_FALSE(removed.ok);
        EXPECT_EQ(removed.message, refusal);
        discardEntryLines(k, number);
        try {
            claimNumberForSave(k, doc);
            ADD_FAILURE() << "a second save of a saved document's lines";
        } catch (const LedgerRefusal& e) {
            EXPECT_EQ(e.message(), QStringLiteral("单据：%1 已经保存，不能重复保存！").arg(number));
        }
        EXPECT_EQ(doc.number, number);

        // a new line starts a document of its own, under a free number
        const TDocOutcome added = c.add(doc);
        ASSERT_TRUE(added.ok) << qPrintable(added.message);
        EXPECT_NE(doc.number, number);
        EXPECT_FALSE(isSavedNumber(k, doc.number));
        EXPECT_EQ(entryLineCount(k, doc.number), 1);
        // a new date takes none of the saved document's lines along
        TEntryDoc redated{number, dayText(-1)};
        renumberForDate(k, redated);
        EXPECT_NE(redated.number, number);
        EXPECT_EQ(entryLineCount(k, redated.number), 0);

        EXPECT_EQ(documentRows(k.header, k.lines, number), before);
        discardEntryLines(k, doc.number); // the next kind's numbers start clean
    }
    expectLedgerConsistent();
}

// The lines of a document still being entered are the clerk's to change and delete: the check of a
// saved number refuses nothing else.
TEST_F(SavedNumberTest, LinesOfADocumentBeingEnteredStayTheClerksToChange)
{
    TEntryDoc doc{provisionalNumber(purchaseReceiptKind(), dayText(0)), dayText(0)};
    const QString start = doc.number;
    ASSERT_TRUE(scanPurchaseBarcode(doc, QStringLiteral("A")).ok);
    ASSERT_TRUE(scanPurchaseBarcode(doc, QStringLiteral("B")).ok);
    EXPECT_EQ(doc.number, start);
    const qint64 a = getSqlValue(QStringLiteral("select id from jxc_jhsp where gl_djh=? and g_sn='A'"), {start}).toLongLong();
    const qint64 b = getSqlValue(QStringLiteral("select id from jxc_jhsp where gl_djh=? and g_sn='B'"), {start}).toLongLong();
    EXPECT_TRUE(setPurchaseLineQty(a, QStringLiteral("5"), false).ok);
    EXPECT_TRUE(deleteEntryLine(purchaseReceiptKind(), b).ok);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,jh_sl from jxc_jhsp where gl_djh=?"), {start}),
              (TableRows{{QStringLiteral("A"), 5.0}}));
    EXPECT_FALSE(claimNumberForSave(purchaseReceiptKind(), doc));
    EXPECT_EQ(savedStateOf(purchaseReceiptKind(), start), TSavedState::NotSaved);
    discardEntryLines(purchaseReceiptKind(), start);
    EXPECT_EQ(entryLineCount(purchaseReceiptKind(), start), 0);
}

// What became of a save is read from the books: not saved, pending or audited.
TEST_F(SavedNumberTest, TheStateOfASaveIsReadFromTheBooks)
{
    const QString pending = newReceipt(dayText(0), kSupplier, {DocLine(QStringLiteral("A"), 2, 10)});
    const QString audited = newReceipt(dayText(0), kSupplier, {DocLine(QStringLiteral("A"), 1, 10)});
    audit(audited);
    const TDocKind& k = purchaseReceiptKind();
    EXPECT_EQ(savedStateOf(k, pending), TSavedState::Pending);
    EXPECT_EQ(savedStateOf(k, audited), TSavedState::Audited);
    EXPECT_EQ(savedStateOf(k, provisionalNumber(k, dayText(0))), TSavedState::NotSaved);
}

// A refusal of the program's own reaches the clerk as it was written, the document's number in
// its letters as stored; only a raw text (an engine's, a library's) is shown lower-cased.
TEST_F(SavedNumberTest, TheProgramsOwnRefusalsAreShownAsWrittenAndOnlyRawTextsLowerCased)
{
    const QString saved = newReceipt(dayText(0), kSupplier, {DocLine(QStringLiteral("A"), 2, 10)});
    const QString unsaved = provisionalNumber(purchaseReceiptKind(), dayText(0));
    ASSERT_TRUE(saved.startsWith(QLatin1String("CJ")));
    ASSERT_TRUE(unsaved.startsWith(QLatin1String("CJ")));
    const struct
    {
        QString name;
        std::function<void()> work;
        QString shown;
    } cases[] = {
        {QStringLiteral("a second save of a saved document"),
         [&] {
             TEntryDoc doc{saved, dayText(0)};
             claimNumberForSave(purchaseReceiptKind(), doc);
         },
         QStringLiteral("单据：%1 已经保存，不能重复保存！").arg(saved)},
        {QStringLiteral("an audit of a document without a header"), [&] { postPurchaseReceipt(unsaved); },
         QStringLiteral("单据：%1 没有找到单据表头，不能审核！").arg(unsaved)},
        {QStringLiteral("a number of no kind of ours"), [] { docKindOf(QStringLiteral("ZZ26121410001")); },
         QStringLiteral("单据：ZZ26121410001 不是本系统的单据类型！")},
        {QStringLiteral("a raw text"), [] { throw DbError(QStringLiteral("No Such Table: JXC_GOODS")); },
         QStringLiteral("no such table: jxc_goods")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.name));
        prompt.messages.clear();
        try {
            c.work();
            ADD_FAILURE() << "nothing was refused";
        } catch (const DbError& e) {
            EXPECT_FALSE(handleApplicationException(e));
        }
        EXPECT_EQ(prompt.messages, QStringList{c.shown});
    }
}
