// Two machines on one set of books: while this one works in a pending tab (its picker's basket
// filled, a line dialog open, a question on screen), the other audits or deletes the document.
// Every writer of the pending tab of every kind then refuses, and nothing it would have written
// reaches the document or the books. Runs on a file set and on a server set; the other machine is
// a process of its own (orv_peermachine).
#include "test_ledger_fixture.h"

#include "common/peermachine.h"

#include "core/documents/deptissue.h"
#include "core/documents/deptreturn.h"
#include "core/documents/docentry.h"
#include "core/documents/inboundrules.h"
#include "core/documents/production.h"
#include "core/documents/purchase.h"
#include "core/documents/purchasereturn.h"
#include "core/documents/sales.h"
#include "core/documents/salesreturn.h"
#include "core/documents/stocktaking.h"
#include "core/db/schema.h"

#include <functional>

namespace {

// Party codes that every document built here uses; kDeptName goes with kDept in the header of
// production and department documents.
const QString kSupplier = QStringLiteral("200001");
const QString kCustomer = QStringLiteral("300001");
const QString kDept = QStringLiteral("100002");
const QString kDeptName = QStringLiteral("生产部");

// Answers Yes; at the first question the other machine acts, as if it did while the question
// stood on this machine's screen (before the writer's transaction).
class ActingPrompt : public IPrompt
{
public:
    // Messages are recorded and need no answer.
    void showMessage(const QString& text, const QString&) override { messages << text; }
    // Each question is recorded and answered Yes, so the writer goes on to its transaction and has
    // to notice on its own what the other machine did.
    bool askYesNo(const QString& text, const QString&) override
    {
        questions << text;
        if (action) {
            // The action is moved out and cleared before it runs, so a second question does not
            // run it again, and a cleared action later shows that a question was asked.
            const std::function<void()> act = std::move(action);
            action = nullptr;
            act();
        }
        return true;
    }

    // Set only for writers that ask; it is left empty for the others.
    std::function<void()> action;
    QStringList messages;
    QStringList questions;
};

// What a writer refuses with: the document's number in the text, or its line's.
enum class Refusal
{
    // The three kinds of refusal, which pick the wording in expectedRefusal.
    Modify,     // the picker, the line dialogs, typed values, 修改 (更改)
    DeleteLine, // 删除商品
    DeleteDoc   // 删除单据
};

// One writer of one kind's pending tab.
struct PendingWriter
{
    QString name;
    Refusal refusal;
    // For a deleted document a linewise writer's message names the line, not the document's
    // number.
    bool linewise;    // works on a line of the document (its text names the line when the document is gone)
    // When true, the other machine acts from inside the first question rather than before the
    // writer is called.
    bool asks;        // asks its question before its transaction: the other machine acts then
    std::function<void(const QString& number)> prepare; // what the clerk did before (a basket filled)
    // Called with the document's number and the id of its first line.
    std::function<TDocOutcome(const QString& number, qint64 line)> write;
};

struct PendingKind
{
    // Supplies the header and line table names used to read back and compare the document.
    const TDocKind* kind;
    // Called once per writer, because each earlier document is left audited or deleted.
    std::function<QString()> pending; // a new pending document of two lines; its number
    QList<PendingWriter> writers;
};

// Fixture in which each writer of each kind's pending tab meets a document that another process
// has just audited or deleted.
class PendingWritersTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        setUpEveryKindsBooks();
        // Twenty units each of A and B are issued and audited ten days back, so a department
        // return always has issue lines to draw on.
        m_issue = auditedDeptIssue(dayText(-10), {DocLine(QStringLiteral("A"), 20), DocLine(QStringLiteral("B"), 20)});
    }

    QList<PendingKind> kinds() const;
    void runAll(bool auditedMeanwhile);

    // A document for entry today, numbered with the kind's provisional number.
    static TEntryDoc entry(const TDocKind& k) { return {provisionalNumber(k, dayText(0)), dayText(0)}; }
    qint64 issueLine(const QString& goods) const
    {
        // Looks up the id of the issue's line for the given goods; department return lines are
        // tied to it.
        return getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=? and g_sn=?"), {m_issue, goods}).toLongLong();
    }
    // One unit of the issue's line of goods into the basket, as the return's quantity dialog puts it.
    TDocOutcome returnOneOf(const QString& goods) const
    {
        const qint64 l = issueLine(goods);
        // The 0 stands for no pending line yet; the price is the one the dialog would show for
        // that issue line.
        return saveDeptReturnLine(TLineTarget::NewBasketRow, l, 0, 1, deptReturnLineInit(TLineTarget::NewBasketRow, l, 0).price,
                                  QString());
    }

    QString m_issue; // an audited department issue with open lines of A and B
};

// The writers every kind has: its picker's 确定, its line dialog on a pending line, 删除商品, 修改 and
// 删除单据.
QList<PendingWriter> commonWriters(const TDocKind& k, const std::function<void(const QString&)>& fillBasket,
                                   const std::function<TDocOutcome(const QString&)>& commit,
                                   const std::function<TDocOutcome(const QString&, qint64)>& lineDialog,
                                   void (*recompute)(const QString&),
                                   const std::function<TDocOutcome(const QString&)>& change)
{
    // The five writers come in this order: the picker's 确定 (after filling the basket), the line
    // dialog, 删除商品 (asks first), the header change, and 删除单据 (asks first).
    const TDocKind* kind = &k;
    return {
        {QStringLiteral("新增商品 确定(F5)"), Refusal::Modify, false, false, fillBasket,
         [commit](const QString& n, qint64) { return commit(n); }},
        {QStringLiteral("修改商品"), Refusal::Modify, true, false, {}, lineDialog},
        {QStringLiteral("删除商品"), Refusal::DeleteLine, true, true, {},
         [kind, recompute](const QString&, qint64 line) { return deletePendingLineAndRecompute(*kind, line, recompute); }},
        {QStringLiteral("修改（日期、往来单位、备注）"), Refusal::Modify, false, false, {},
         [change](const QString& n, qint64) { return change(n); }},
        {QStringLiteral("删除单据"), Refusal::DeleteDoc, false, true, {},
         [kind](const QString& n, qint64) { return deletePendingDocument(*kind, n); }},
    };
}

QList<PendingKind> PendingWritersTest::kinds() const
{
    const QString today = dayText(0);
    const auto note = QStringLiteral("改过");
    // Production and its return share writers; isReturn picks which kind they work on.
    const auto productionWriters = [today, note](bool isReturn) {
        const TDocKind* k = &productionKind(isReturn);
        return commonWriters(
            *k, [](const QString&) { ASSERT_TRUE(productionPickerAddDirect({QStringLiteral("B")}).ok); },
            [k](const QString& n) { return commitProductionBasket(*k, nullptr, n); },
            [](const QString&, qint64 line) {
                return saveProductionLine(TLineTarget::PendingLine, line, {QStringLiteral("A"), 4, 5, 20, {}, {}});
            },
            &updateProductionPendingAmounts,
            [today, note](const QString& n) { return saveModiDate(n, n, today, kDept, note); });
    };
    // Returns a maker of pending documents: it adds A and B through the picker, commits the basket
    // into the entry and saves it under the department.
    const auto pendingProduction = [](bool isReturn) {
        return [isReturn] {
            const TDocKind& k = productionKind(isReturn);
            TEntryDoc d = entry(k);
            EXPECT_TRUE(productionPickerAddDirect({QStringLiteral("A"), QStringLiteral("B")}).ok);
            EXPECT_TRUE(commitProductionBasket(k, &d).ok);
            const TProductionSaveResult r = saveProduction(k, d, {kDeptName, kDept, QString()});
            EXPECT_TRUE(r.outcome.ok) << qPrintable(r.outcome.message);
            return r.number;
        };
    };
    // The customer and date that the sale pickers and the gift dialog need.
    const auto saleTarget = [today] { return TSaleTarget{kCustomer, today}; };

    QList<PendingKind> out;
    // 采购入库: the line dialog, and a price and a quantity typed into the pending grid
    {
        // Purchase receipts add two writers that type a price and a quantity into the pending grid
        // on top of the common five.
        QList<PendingWriter> w = commonWriters(
            purchaseReceiptKind(),
            [](const QString& n) { ASSERT_TRUE(pickerAddDirect({QStringLiteral("B")}, 2, n).ok); },
            [](const QString& n) { return commitBasket(nullptr, n); },
            [](const QString&, qint64 line) {
                return savePurchaseLine(TPurchaseLineMode::Pending, nullptr, line, {QStringLiteral("A"), 12, 3, 36, {}, {}, {}});
            },
            &updateCheckShdjYfje,
            [today, note](const QString& n) {
                return changePendingDocument(purchaseReceiptKind(), n, n, today, kSupplier, note);
            });
        w << PendingWriter{QStringLiteral("单价（表格中输入）"), Refusal::Modify, true, false, {},
                           [](const QString&, qint64 line) { return setPurchaseLinePrice(line, QStringLiteral("9"), true); }}
          << PendingWriter{QStringLiteral("数量（表格中输入）"), Refusal::Modify, true, false, {},
                           [](const QString&, qint64 line) { return setPurchaseLineQty(line, QStringLiteral("5"), true); }};
        out << PendingKind{&purchaseReceiptKind(),
                           [today] {
                               // Two lines, A and B, give a pending receipt with a line to work on
                               // and another beside it.
                               return newReceipt(today, kSupplier, {DocLine(QStringLiteral("A"), 1, 10), DocLine(QStringLiteral("B"), 1, 2)},
                                                 1, 5);
                           },
                           w};
    }
    // 采购退货
    out << PendingKind{&purchaseReturnKind(),
                       [today] {
                           return newPurchaseReturn(today, kSupplier,
                                                    {DocLine(QStringLiteral("A"), 1, 4), DocLine(QStringLiteral("B"), 1, 2)});
                       },
                       commonWriters(
                           purchaseReturnKind(),
                           [](const QString&) { ASSERT_TRUE(purchaseReturnPickerAdd({QStringLiteral("B")}).ok); },
                           [](const QString& n) { return commitPurchaseReturnBasket(nullptr, n); },
                           [](const QString&, qint64 line) {
                               return savePurchaseReturnLine(TLineTarget::PendingLine, line, {QStringLiteral("A"), 4, 2, {}, {}});
                           },
                           &updateReturnPendingAmounts,
                           [today, note](const QString& n) {
                               return changePendingDocument(purchaseReturnKind(), n, n, today, kSupplier, note);
                           })};
    // 生产入库, 生产退库
    out << PendingKind{&productionKind(false), pendingProduction(false), productionWriters(false)};
    out << PendingKind{&productionKind(true), pendingProduction(true), productionWriters(true)};
    // 商品销售: also 添加赠品, the gift's dialog and typed values
    {
        // Sales add the gift picker, the gift's line dialog and the two typed grid values on top
        // of the common five.
        QList<PendingWriter> w = commonWriters(
            saleKind(),
            [saleTarget](const QString& n) { ASSERT_TRUE(salePickerAddDirect({QStringLiteral("B")}, 2, saleTarget(), n).ok); },
            [](const QString& n) { return commitSaleBasket(nullptr, n); },
            [](const QString&, qint64 line) {
                TSaleLineInput in;
                in.goods = QStringLiteral("A");
                in.price = 20;
                in.qty = 2;
                in.amount = 40;
                in.stockShown = 50;
                return saveSaleLine(TSaleLineMode::Pending, line, in);
            },
            &updateSaleCheckShdjYfje,
            [today, note](const QString& n) { return changePendingSale(n, n, today, kCustomer, note); });
        // The gift picker fills the basket with B, and 确定 then commits it into the pending sale
        // like the ordinary picker does.
        w << PendingWriter{QStringLiteral("添加赠品 确定(F5)"), Refusal::Modify, false, false,
                           [saleTarget](const QString&) {
                               ASSERT_TRUE(giftPickerAddDirect(QStringLiteral("B"), saleTarget()).ok);
                           },
                           [](const QString& n, qint64) { return commitSaleBasket(nullptr, n); }}
          << PendingWriter{QStringLiteral("赠品的修改商品"), Refusal::Modify, true, false, {},
                           [saleTarget](const QString&, qint64 line) {
                               TGiftLineInput in;
                               in.goods = QStringLiteral("A");
                               in.qty = 1;
                               in.stockShown = 50;
                               return saveGiftLine(TSaleLineMode::Pending, line, saleTarget(), in);
                           }}
          << PendingWriter{QStringLiteral("单价（表格中输入）"), Refusal::Modify, true, false, {},
                           [](const QString&, qint64 line) { return setSaleLinePrice(line, QStringLiteral("9"), true); }}
          << PendingWriter{QStringLiteral("数量（表格中输入）"), Refusal::Modify, true, false, {},
                           [](const QString&, qint64 line) { return setSaleLineQty(line, QStringLiteral("5"), true); }};
        out << PendingKind{&saleKind(),
                           [today] {
                               return newSale(today, kCustomer, {DocLine(QStringLiteral("A"), 1, 20), DocLine(QStringLiteral("B"), 1, 3)},
                                              1, 5);
                           },
                           w};
    }
    // 顾客退货
    out << PendingKind{&salesReturnKind(),
                       [today] {
                           return newSalesReturn(today, kCustomer,
                                                 {DocLine(QStringLiteral("A"), 1, 20), DocLine(QStringLiteral("B"), 1, 3)});
                       },
                       commonWriters(
                           salesReturnKind(),
                           [today](const QString&) {
                               // The return picker needs the customer and date, since they are
                               // passed to it.
                               ASSERT_TRUE(returnPickerAddDirect({QStringLiteral("B")}, kCustomer, today).ok);
                           },
                           [](const QString& n) { return commitReturnBasket(nullptr, n); },
                           [today](const QString&, qint64 line) {
                               return saveReturnLine(TReturnLineMode::Pending, line, today, {QStringLiteral("A"), 20, 2, {}, {}});
                           },
                           &updateReturnCheckShdjYfje,
                           [today, note](const QString& n) {
                               return changePendingDocument(salesReturnKind(), n, n, today, kCustomer, note);
                           })};
    // 部门领用
    out << PendingKind{&deptIssueKind(),
                       [today] {
                           // The issue is built through the picker and the basket, not with a
                           // single helper, and saved under the department.
                           TEntryDoc d = entry(deptIssueKind());
                           EXPECT_TRUE(deptIssuePickerAdd({QStringLiteral("A"), QStringLiteral("B")}, today).ok);
                           EXPECT_TRUE(commitDeptIssueBasket(&d).ok);
                           const TDeptIssueSaveResult r = saveDeptIssue(d, {kDeptName, kDept, QString()});
                           EXPECT_TRUE(r.outcome.ok) << qPrintable(r.outcome.message);
                           return r.number;
                       },
                       commonWriters(
                           deptIssueKind(),
                           [today](const QString&) { ASSERT_TRUE(deptIssuePickerAdd({QStringLiteral("B")}, today).ok); },
                           [](const QString& n) { return commitDeptIssueBasket(nullptr, n); },
                           [](const QString&, qint64 line) {
                               return saveDeptIssueLine(TLineTarget::PendingLine, line, {QStringLiteral("A"), 4, 3, {}, {}});
                           },
                           &updateDeptIssuePendingAmount,
                           [today, note](const QString& n) { return saveModiDate(n, n, today, kDept, note); })};
    // 部门退回: lines of the audited issue's open lines
    out << PendingKind{&deptReturnKind(),
                       [this] {
                           // The return's two lines are one unit each of the audited issue's A and
                           // B lines.
                           TEntryDoc d = entry(deptReturnKind());
                           for (const QString& g : {QStringLiteral("A"), QStringLiteral("B")})
                               EXPECT_TRUE(returnOneOf(g).ok);
                           EXPECT_TRUE(commitDeptReturnBasket(&d).ok);
                           const TDeptReturnSaveResult r = saveDeptReturn(d, {kDeptName, kDept, QString()});
                           EXPECT_TRUE(r.outcome.ok) << qPrintable(r.outcome.message);
                           return r.number;
                       },
                       commonWriters(
                           deptReturnKind(),
                           [this](const QString&) { ASSERT_TRUE(returnOneOf(QStringLiteral("B")).ok); },
                           [](const QString& n) { return commitDeptReturnBasket(nullptr, n); },
                           [this](const QString&, qint64 line) {
                               // Saves against the pending line with one unit at price 4, still
                               // tied to the issue's A line.
                               return saveDeptReturnLine(TLineTarget::PendingLine, issueLine(QStringLiteral("A")), line, 1, 4,
                                                         QString());
                           },
                           &updateDeptReturnPendingAmount,
                           [today, note](const QString& n) { return saveModiDate(n, n, today, kDept, note); })};
    // 库存盘点: a sheet counts each goods once, so the picker adds the one not yet on it
    out << PendingKind{&stocktakingKind(),
                       [] {
                           // The sheet holds A only, counted at 48 with 50 shown, leaving B for
                           // the picker writer to add.
                           TEntryDoc d = entry(stocktakingKind());
                           EXPECT_TRUE(saveStocktakingQty(TStocktakingTarget::NewBasketRow, 0, QStringLiteral("A"), 48, 50).ok);
                           EXPECT_TRUE(commitStocktakingBasket(&d, QString()).ok);
                           const TStocktakingSaveResult r = saveStocktaking(d, QStringLiteral("盘点"));
                           EXPECT_TRUE(r.outcome.ok) << qPrintable(r.outcome.message);
                           return r.number;
                       },
                       commonWriters(
                           stocktakingKind(),
                           [](const QString& n) {
                               ASSERT_TRUE(stocktakingPickerAddDirect({QStringLiteral("B")}, n).ok);
                           },
                           [](const QString& n) { return commitStocktakingBasket(nullptr, n); },
                           [](const QString&, qint64 line) {
                               // Recounts A on the pending line, at 40 with 50 shown.
                               return saveStocktakingQty(TStocktakingTarget::PendingLine, line, QStringLiteral("A"), 40, 50);
                           },
                           &updateStocktakingPendingTotals,
                           [today](const QString& n) { return changeStocktakingDate(n, n, today); })};
    return out;
}

// Builds the exact message the writer must refuse with. An audited document gets the 已经审核 text
// with its number; a deleted one gets the line's text for a linewise writer and the document's
// text with its number otherwise. For example, 删除商品 on a deleted document expects 单据中的该商品已经删除！.
QString expectedRefusal(const PendingWriter& w, bool audited, const QString& number)
{
    const bool deleting = w.refusal != Refusal::Modify;
    if (audited)
        return (deleting ? QStringLiteral("单据：%1 已经审核，不能删除！") : QStringLiteral("单据：%1 已经审核，不能修改！")).arg(number);
    if (w.linewise)
        return deleting ? QStringLiteral("单据中的该商品已经删除！") : QStringLiteral("单据中的该商品已经删除，不能修改！");
    return (deleting ? QStringLiteral("单据：%1 已经删除！") : QStringLiteral("单据：%1 已经删除，不能修改！")).arg(number);
}

void PendingWritersTest::runAll(bool auditedMeanwhile)
{
    // The other machine is a separate process, started once for every kind and writer.
    const std::unique_ptr<PeerMachine> other = startPeerMachine();
    ASSERT_TRUE(other->ready());
    for (const PendingKind& kind : kinds()) {
        const TDocKind& k = *kind.kind;
        for (const PendingWriter& w : kind.writers) {
            SCOPED_TRACE(qPrintable(k.kindName + QStringLiteral("：") + w.name));
            // Called before each writer and once at the end, so no writer starts with what an
            // earlier one left there.
            clearTempspxf();
            const QString number = kind.pending();
            ASSERT_FALSE(number.isEmpty());
            ASSERT_EQ(savedStateOf(k, number), TSavedState::Pending);
            // The first line of the new document by id is the one that linewise writers work on.
            const qint64 line =
                getSqlValue(QStringLiteral("select id from %1 where gl_djh=? order by id limit 1").arg(k.lines), {number})
                    .toLongLong();
            ASSERT_GT(line, 0);
            if (w.prepare)
                w.prepare(number);
            // An ASSERT inside a prepare lambda returns only from the lambda, so the run stops
            // here instead.
            if (HasFatalFailure())
                return;

            // the other machine audits or deletes the document while this one is at it
            TableRows books;
            TableRows partners;
            TableRows document;
            const auto otherMachineActs = [&] {
                // The process must answer ok, otherwise the expectations below would be checked
                // against a document it never changed.
                const QString done = auditedMeanwhile ? other->audit(number) : other->deletePending(number);
                ASSERT_EQ(done, QStringLiteral("ok"));
                books = rows(QStringLiteral("select * from jxc_goodslist order by id"));
                partners = rows(QStringLiteral("select * from jxc_ysyfk order by id"));
                document = documentRows(k.header, k.lines, number);
            };
            ActingPrompt asking;
            TDocOutcome r;
            {
                // The scope routes this writer's questions to the acting prompt.
                PromptScope scope(&asking);
                if (w.asks)
                    asking.action = otherMachineActs;
                else
                    otherMachineActs();
                r = w.write(number, line);
            }
            if (HasFatalFailure())
                return;
            // A cleared action means an asking writer did ask; for the others it was never set.
            EXPECT_TRUE(asking.action == nullptr) << "the writer asked nothing";

            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, expectedRefusal(w, auditedMeanwhile, number));
            // stale marks the refusal as coming from a change made elsewhere.
            EXPECT_TRUE(r.stale);
            EXPECT_EQ(savedStateOf(k, number), auditedMeanwhile ? TSavedState::Audited : TSavedState::NotSaved);
            EXPECT_EQ(documentRows(k.header, k.lines, number), document);
            if (!auditedMeanwhile) {
                // A deleted document must keep neither its header nor its lines.
                EXPECT_TRUE(document.isEmpty());
            }
            // The goods ledger and the partner ledger must match their rows taken after the other
            // machine acted.
            EXPECT_EQ(rows(QStringLiteral("select * from jxc_goodslist order by id")), books);
            EXPECT_EQ(rows(QStringLiteral("select * from jxc_ysyfk order by id")), partners);
        }
    }
    clearTempspxf();
    // After every writer has been refused, the ledgers and balances must still add up.
    expectLedgerConsistent();
    expectBalancesConsistent();
}

} // namespace

TEST_F(PendingWritersTest, EveryWriterOfAPendingTabRefusesADocumentAuditedMeanwhile)
{
    // The other machine audits each pending document.
    runAll(true);
}

TEST_F(PendingWritersTest, EveryWriterOfAPendingTabRefusesADocumentDeletedMeanwhile)
{
    // The other machine deletes each pending document.
    runAll(false);
}
