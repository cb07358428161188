// The statements of every document kind, as the program sends them: the lists of the pending and
// query tabs, the partner of a pending document, the deletes, the change of date and the cancel of
// an audit. Each is recorded through the database layer's statement watcher and compared with the
// stored record in kind_statements/, so that a change of the code that builds them cannot change
// a statement unseen. ORV_RECORD_STATEMENTS=1 writes the record anew (then read the diff).
#include "test_ledger_fixture.h"

#include "core/documents/deptdocs.h"
#include "core/documents/deptissue.h"
#include "core/documents/deptreturn.h"
#include "core/documents/docentry.h"
#include "core/documents/production.h"
#include "core/documents/purchase.h"
#include "core/documents/purchasereturn.h"
#include "core/documents/sales.h"
#include "core/documents/salesreturn.h"
#include "core/admin/session.h"
#include "core/documents/stocktaking.h"
#include "core/ledger/unpost.h"

#include <QFile>
#include <QTextStream>
#include <functional>

namespace {

using TListSteps = QList<std::pair<QString, std::function<void()>>>;

const QString kFrom = QStringLiteral("2026-01-01");
const QString kTo = QStringLiteral("2026-12-31");
const QString kPartner = QStringLiteral("甲");
const QString kKey = QStringLiteral("k");
const QString kGoods = QStringLiteral("A");

// The record of the running test: tests/core/kind_statements/<test name>.txt.
QString recordPath()
{
    return QStringLiteral(ORV_SOURCE_DIR "/tests/core/kind_statements/")
           + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) + QStringLiteral(".txt");
}

class KindStatementsTest : public LedgerTest
{
protected:
    QStringList record;
    TSharedQuery* q = nullptr;

    void SetUp() override
    {
        LedgerTest::SetUp();
        q = F_DataModule()->query(QStringLiteral("Q_KindStatements"));
        addGoods(QStringLiteral("A"), QStringLiteral("甲商品"));
        addGoods(QStringLiteral("B"), QStringLiteral("乙商品"));
        addSupplier(QStringLiteral("200001"), QStringLiteral("一号供应商"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("一号客户"));
        addOpening(QStringLiteral("A"), dayText(-90), 100, 10);
        addOpening(QStringLiteral("B"), dayText(-90), 100, 20);
    }

    // Runs step with the watcher on and adds its statements under the title; a shared query's
    // bound values follow its text.
    void capture(const QString& title, const std::function<void()>& step)
    {
        QStringList sent;
        const TStatementWatcher previous = setStatementWatcher([&sent](const QString& sql) { sent << sql; });
        q->close();
        q->setSql(QString());
        try {
            step();
        } catch (...) {
            setStatementWatcher(previous);
            throw;
        }
        setStatementWatcher(previous);
        record << QStringLiteral("== ") + title;
        for (const QString& s : sent)
            record << s.simplified();
        if (!q->sql().isEmpty()) {
            QStringList args;
            for (const QVariant& v : q->args())
                args << v.toString();
            record << QStringLiteral("args: ") + args.join(QLatin1Char('|'));
        }
    }

    void compareWithRecord()
    {
        const QString actual = record.join(QLatin1Char('\n')) + QLatin1Char('\n');
        QFile f(recordPath());
        if (qEnvironmentVariableIntValue("ORV_RECORD_STATEMENTS") == 1) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(actual.toUtf8());
            return;
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(recordPath());
        const QStringList expected = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        const QStringList got = actual.split(QLatin1Char('\n'));
        // the first difference names its statement, which a plain comparison of the texts would bury
        QString title;
        for (int i = 0; i < std::max(expected.size(), got.size()); ++i) {
            const QString e = expected.value(i);
            const QString g = got.value(i);
            if (g.startsWith(QStringLiteral("== ")))
                title = g;
            ASSERT_EQ(g, e) << "line " << i + 1 << " under " << qPrintable(title);
        }
    }

    static const TDocKind& kind(const char* prefix) { return docKindOf(QString::fromLatin1(prefix)); }
};

TEST_F(KindStatementsTest, ListsSendTheRecordedStatements)
{
    const TListSteps steps = {
        // purchase receipt
        {"openPurchasePending", [&] { openPurchasePending(kPartner, kKey, q); }},
        {"openPurchasePendingLines", [&] { openPurchasePendingLines(kKey, q); }},
        {"pendingSupplierName", [&] { pendingSupplierName(kKey); }},
        {"openPurchaseDocList", [&] { openPurchaseDocList(kFrom, kTo, kPartner, q); }},
        {"openPurchaseSummary", [&] { openPurchaseSummary(kFrom, kTo, kPartner, q); }},
        {"openPurchaseDetail", [&] { openPurchaseDetail(kFrom, kTo, kPartner, q); }},
        {"openPurchaseGoodsRows", [&] { openPurchaseGoodsRows(kGoods, kFrom, kTo, kPartner, q); }},
        {"openDocLedgerRows", [&] { openDocLedgerRows(kKey, q); }},
        // purchase return
        {"openPurchaseReturnPending", [&] { openPurchaseReturnPending(kPartner, kKey, q); }},
        {"openPurchaseReturnPendingLines", [&] { openPurchaseReturnPendingLines(kKey, q); }},
        {"pendingReturnSupplier", [&] { pendingReturnSupplier(kKey); }},
        {"openPurchaseReturnDocList", [&] { openPurchaseReturnDocList(kFrom, kTo, kKey, q); }},
        {"openPurchaseReturnDocLines", [&] { openPurchaseReturnDocLines(kKey, q); }},
        {"openPurchaseReturnSummary", [&] { openPurchaseReturnSummary(kFrom, kTo, kKey, q); }},
        {"openPurchaseReturnGoodsRows", [&] { openPurchaseReturnGoodsRows(kGoods, kFrom, kTo, kKey, q); }},
        {"openPurchaseReturnDetail", [&] { openPurchaseReturnDetail(kFrom, kTo, kKey, q); }},
        // sale
        {"openSalePending", [&] { openSalePending(kPartner, kKey, q); }},
        {"openSalePendingLines", [&] { openSalePendingLines(kKey, q); }},
        {"pendingCustomerName", [&] { pendingCustomerName(kKey); }},
        {"openSaleDocList", [&] { openSaleDocList(kFrom, kTo, kPartner, q); }},
        {"openSaleSummary", [&] { openSaleSummary(kFrom, kTo, kPartner, q); }},
        {"openSaleDetail", [&] { openSaleDetail(kFrom, kTo, kPartner, q); }},
        {"openSaleGoodsRows", [&] { openSaleGoodsRows(kGoods, kFrom, kTo, kPartner, q); }},
        // sales return
        {"openReturnPending", [&] { openReturnPending(kPartner, kKey, q); }},
        {"openReturnPendingLines", [&] { openReturnPendingLines(kKey, q); }},
        {"openReturnDocList", [&] { openReturnDocList(kFrom, kTo, kKey, q); }},
        {"openReturnDocLines", [&] { openReturnDocLines(kKey, q); }},
        {"openReturnSummary", [&] { openReturnSummary(kFrom, kTo, kKey, q); }},
        {"openReturnGoodsRows", [&] { openReturnGoodsRows(kGoods, kFrom, kTo, kKey, q); }},
        {"openReturnDetail", [&] { openReturnDetail(kFrom, kTo, kKey, q); }},
        // production receipt and return
        {"openProductionPending SC", [&] { openProductionPending(kind("SC"), kKey, q); }},
        {"openProductionPending ST", [&] { openProductionPending(kind("ST"), kKey, q); }},
        {"openProductionPendingLines", [&] { openProductionPendingLines(kKey, q); }},
        {"openProductionDocList SC", [&] { openProductionDocList(kind("SC"), kFrom, kTo, kPartner, kKey, q); }},
        {"openProductionDocList ST", [&] { openProductionDocList(kind("ST"), kFrom, kTo, kPartner, kKey, q); }},
        {"openProductionDocLines", [&] { openProductionDocLines(kKey, q); }},
        {"openProductionSummary SC", [&] { openProductionSummary(kind("SC"), kFrom, kTo, kPartner, kKey, q); }},
        {"openProductionSummary ST", [&] { openProductionSummary(kind("ST"), kFrom, kTo, kPartner, kKey, q); }},
        {"openProductionSummaryLines SC",
         [&] { openProductionSummaryLines(kind("SC"), kGoods, kPartner, kFrom, kTo, q); }},
        {"openProductionDetail ST", [&] { openProductionDetail(kind("ST"), kFrom, kTo, kPartner, kKey, q); }},
        // department issue and return
        {"openDeptIssuePending", [&] { openDeptIssuePending(kKey, q); }},
        {"openDeptIssuePendingLines", [&] { openDeptIssuePendingLines(kKey, q); }},
        {"openDeptIssueDocList", [&] { openDeptIssueDocList(kFrom, kTo, kPartner, kKey, q); }},
        {"openDeptIssueDocLines", [&] { openDeptIssueDocLines(kKey, q); }},
        {"openDeptIssueSummary", [&] { openDeptIssueSummary(kFrom, kTo, kPartner, kKey, q); }},
        {"openDeptIssueSummaryLines", [&] { openDeptIssueSummaryLines(kGoods, kPartner, kFrom, kTo, q); }},
        {"openDeptIssueDetail", [&] { openDeptIssueDetail(kFrom, kTo, kPartner, kKey, q); }},
        {"openDeptReturnPending", [&] { openDeptReturnPending(kKey, q); }},
        {"openDeptReturnPendingLines", [&] { openDeptReturnPendingLines(kKey, q); }},
        {"openDeptReturnDocList", [&] { openDeptReturnDocList(kFrom, kTo, kPartner, kKey, q); }},
        {"openDeptReturnDocLines", [&] { openDeptReturnDocLines(kKey, q); }},
        {"openDeptReturnSummary", [&] { openDeptReturnSummary(kFrom, kTo, kPartner, kKey, q); }},
        {"openDeptReturnSummaryLines", [&] { openDeptReturnSummaryLines(kGoods, kPartner, kFrom, kTo, q); }},
        {"openDeptReturnDetail", [&] { openDeptReturnDetail(kFrom, kTo, kPartner, kKey, q); }},
        // stocktaking
        {"openStocktakingPending", [&] { openStocktakingPending(kKey, q); }},
        {"openStocktakingLines", [&] { openStocktakingLines(kKey, q); }},
        {"openStocktakingDocList", [&] { openStocktakingDocList(kFrom, kTo, kKey, q); }},
        {"openStocktakingDetail", [&] { openStocktakingDetail(kFrom, kTo, kKey, q); }},
    };
    for (const auto& [title, step] : steps)
        capture(title, step);
    // the entry and document lines of every kind
    for (const char* prefix : {"CJ", "CT", "SC", "ST", "XS", "XT", "LY", "LT", "PD"}) {
        capture(QStringLiteral("openEntryLines ") + QLatin1String(prefix), [&] { openEntryLines(kind(prefix), kKey, q); });
        capture(QStringLiteral("openDocumentLines ") + QLatin1String(prefix),
                [&] { openDocumentLines(kind(prefix), kKey, q); });
    }
    compareWithRecord();
}

TEST_F(KindStatementsTest, WritesSendTheRecordedStatements)
{
    const QString day = dayText(-20);
    const QList<DocLine> lines = {{QStringLiteral("A"), 4, 12.5}, {QStringLiteral("B"), 2, 22}};
    prompt.defaultAnswer = true;

    // pending documents: the change of date, then the delete
    const QList<std::pair<const char*, QString>> pending = {
        {"CJ", newReceipt(day, QStringLiteral("200001"), lines, 1, 40)},
        {"CT", newPurchaseReturn(day, QStringLiteral("200001"), lines, 30)},
        {"XS", newSale(day, QStringLiteral("300001"), lines, 1, 20)},
        {"XT", newSalesReturn(day, QStringLiteral("300001"), lines, 10)},
    };
    for (const auto& [prefix, djh] : pending) {
        const QString partner = QLatin1String(prefix).startsWith(QLatin1Char('C')) ? QStringLiteral("200001")
                                                                                      : QStringLiteral("300001");
        QString now = djh;
        capture(QStringLiteral("changePendingDocument ") + QLatin1String(prefix), [&] {
            const TDocOutcome r = changePendingDocument(kind(prefix), djh, djh, day, partner, QStringLiteral("备注"));
            EXPECT_TRUE(r.ok) << qPrintable(r.message);
            now = r.value;
        });
        capture(QStringLiteral("deletePendingDocument ") + QLatin1String(prefix),
                [&] { EXPECT_TRUE(deletePendingDocument(kind(prefix), now).ok); });
    }

    // audited documents: the cancel of the audit
    const QString issue = auditedDeptIssue(dayText(-30), {{QStringLiteral("A"), 5}, {QStringLiteral("B"), 3}});
    QString djh = newReceipt(day, QStringLiteral("200001"), lines, 1, 40);
    audit(djh);
    capture(QStringLiteral("unpostPurchaseReceipt"), [&] { unpostPurchaseReceipt(djh); });
    djh = newPurchaseReturn(day, QStringLiteral("200001"), lines, 30);
    audit(djh);
    capture(QStringLiteral("unpostPurchaseReturn"), [&] { unpostPurchaseReturn(djh); });
    djh = newSale(day, QStringLiteral("300001"), lines, 1, 20);
    audit(djh);
    capture(QStringLiteral("unpostSale"), [&] { unpostSale(djh); });
    djh = newSalesReturn(day, QStringLiteral("300001"), lines, 10);
    audit(djh);
    capture(QStringLiteral("unpostSalesReturn"), [&] { unpostSalesReturn(djh); });
    djh = auditedProduction(QStringLiteral("SC"), day, lines);
    capture(QStringLiteral("unpostProductionReceipt"), [&] { unpostProductionReceipt(djh); });
    djh = auditedProduction(QStringLiteral("ST"), day, lines);
    capture(QStringLiteral("unpostProductionReturn"), [&] { unpostProductionReturn(djh); });
    djh = auditedDeptReturn(day, issue, {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 1}});
    capture(QStringLiteral("unpostDeptReturn"), [&] { unpostDeptReturn(djh); });
    capture(QStringLiteral("unpostDeptIssue"), [&] { unpostDeptIssue(issue); });
    djh = auditedStocktaking(dayText(0), {{QStringLiteral("A"), 110}, {QStringLiteral("B"), 90}});
    capture(QStringLiteral("unpostStocktaking"), [&] { unpostStocktaking(djh); });
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    compareWithRecord();
}

// What the posting, the cancel of an audit and the department lists take from a kind's descriptor
// beyond its column names: the partner ledger's kind and the sign of the kinds that share tables.
TEST(KindDescriptorTest, PartnerLedgerKindAndFlagOfEveryKind)
{
    struct Case
    {
        const char* prefix;
        const char* partnerLedgerKind;
        int flag;
    };
    const Case cases[] = {
        {"CJ", "ghs", 1}, {"CT", "ghs", 1}, {"XS", "kh", 1}, {"XT", "kh", 1}, {"SC", "", 1},
        {"ST", "", -1},   {"LY", "", 1},    {"LT", "", -1},  {"PD", "", 1},
    };
    for (const Case& c : cases) {
        const TDocKind* k = findDocKind(QString::fromLatin1(c.prefix));
        ASSERT_NE(k, nullptr) << c.prefix;
        EXPECT_EQ(k->partnerLedgerKind(), QString::fromLatin1(c.partnerLedgerKind)) << c.prefix;
        EXPECT_EQ(k->flag, c.flag) << c.prefix;
    }
}

} // namespace
