// A settled period is closed: a document dated on or before the last settlement date is neither
// audited nor has its audit cancelled, whatever its kind, and the message names the date. Before
// this, a sale dated on the settlement day was posted before the carried-forward row dated
// "… 23:59:59" and mixed into it.
#include "adminb_fixture.h"

#include "core/ledger/audit.h"
#include "core/db/dbo.h"
#include "core/ledger/posting.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "core/ledger/unpost.h"

namespace {

class ClosedPeriodTest : public AdminBTest
{
protected:
    // Posts the fixture's books and settles them at settleDate(), then clears the recorded
    // messages and questions so that each test sees only the prompts of its own steps. The
    // ASSERT_EQ inside this void helper returns from the helper only, not from the calling test.
    void settle()
    {
        postBooks();
        runSettlement(settleDate());
        ASSERT_EQ(lastSettlementDate(), settleDate());
        prompt.messages.clear();
        prompt.questions.clear();
    }
    // Moves an audited document and its ledger rows to another day, as an older version of the
    // program could leave one inside a period settled later.
    static void moveDocument(const QString& header, const QString& dateColumn, const QString& djh, const QString& day)
    {
        // The header, its goods rows in jxc_goodslist and its rows in jxc_ysyfk are all matched by
        // gl_djh and moved together, so the document's date stays the same in every table that
        // carries it.
        execSql(QStringLiteral("update %1 set %2=? where gl_djh=?").arg(header, dateColumn), {day, djh});
        execSql(QStringLiteral("update jxc_goodslist set gl_kdrq=? where gl_djh=?"), {day, djh});
        execSql(QStringLiteral("update jxc_ysyfk set k_rq=? where gl_djh=?"), {day, djh});
    }
    // Builds the exact refusal text expected from the core. Both dates in it are fixed at
    // 2023-12-31, so it only fits documents dated on that day after settling at that day; cancel
    // picks the cancel-audit verb instead of the audit verb.
    static QString refusalText(const QString& djh, bool cancel)
    {
        return QStringLiteral("单据：%1 的日期为【2023-12-31】，数据已结算到【2023-12-31】，该日期及之前的单据不能%2！")
            .arg(djh, cancel ? QStringLiteral("取消审核") : QStringLiteral("审核"));
    }
};

TEST_F(ClosedPeriodTest, AuditOfADocumentOnOrBeforeTheSettlementDateIsRefused)
{
    settle();
    // One kind of document: the header table and status column to check afterwards, a factory that
    // saves an unaudited document on a given day, and the core audit function for that kind.
    struct Case
    {
        const char* header;
        const char* status;
        std::function<QString(const QString& day)> make;
        TAuditOutcome (*auditFn)(const QString&);
    };
    // The two purchase kinds use supplier 200001 and goods A; the two sale kinds use customer
    // 300001 and goods B.
    const QList<Case> cases = {
        {"jxc_jhd", "j_status",
         [](const QString& d) { return newReceipt(d, QStringLiteral("200001"), {{QStringLiteral("A"), 1, 10}}); },
         &auditPurchaseReceipt},
        {"jxc_thd", "th_status",
         [](const QString& d) { return newPurchaseReturn(d, QStringLiteral("200001"), {{QStringLiteral("A"), 1, 10}}); },
         &auditPurchaseReturn},
        {"jxc_lsxsd", "ls_status",
         [](const QString& d) { return newSale(d, QStringLiteral("300001"), {{QStringLiteral("B"), 1, 30}}); }, &auditSale},
        {"jxc_xsthd", "th_status",
         [](const QString& d) { return newSalesReturn(d, QStringLiteral("300001"), {{QStringLiteral("B"), 1, 30}}); },
         &auditSalesReturn},
    };
    for (const Case& c : cases) {
        const QString header = QString::fromLatin1(c.header);
        // Both the settlement day itself and a day well inside the settled year must be refused.
        for (const QString& day : {QStringLiteral("2023-12-31"), QStringLiteral("2023-06-30")}) {
            const QString djh = c.make(day);
            // Taken before the audit so that the comparison at the end of the loop proves the
            // refusal wrote nothing.
            const auto before = snapshot();
            prompt.messages.clear();
            const TAuditOutcome r = c.auditFn(djh);
            EXPECT_EQ(r.result, AuditResult::Refused) << c.header << " " << day.toStdString();
            // The core only returns the reason, so no message box may appear here.
            EXPECT_TRUE(prompt.messages.isEmpty()) << "the core shows nothing; the window shows the reason";
            EXPECT_TRUE(r.reason.contains(QStringLiteral("数据已结算到【2023-12-31】"))) << r.reason.toStdString();
            EXPECT_TRUE(r.reason.endsWith(QStringLiteral("不能审核！")));
            // Status "0" means the document is still unaudited after the refusal.
            EXPECT_EQ(status(header, QString::fromLatin1(c.status), djh), QStringLiteral("0"));
            expectSameDatabase(before, snapshot());
        }
        // the day after is open
        prompt.messages.clear();
        // 2024-01-01 is the first day after the settlement, so the same kind of document posts
        // normally there.
        const QString open = c.make(QStringLiteral("2024-01-01"));
        const TAuditOutcome posted = c.auditFn(open);
        EXPECT_EQ(posted.result, AuditResult::Posted) << c.header << " " << posted.reason.toStdString();
    }
    // The four documents posted on the open day must leave stock and balances agreeing with each
    // other.
    expectBalancesConsistent();
}

TEST_F(ClosedPeriodTest, CancelOfEveryKindInsideTheSettledPeriodIsRefused)
{
    settle();
    // Makes every confirmation asked by audit() below answer Yes.
    prompt.defaultAnswer = true;
    // Six units of A come in first, so that the purchase return and the sale of A below have stock
    // to draw from.
    const QString cj = newReceipt(QStringLiteral("2024-01-10"), QStringLiteral("200001"), {{QStringLiteral("A"), 6, 10}});
    audit(cj);
    const QString ct = newPurchaseReturn(QStringLiteral("2024-01-10"), QStringLiteral("200001"), {{QStringLiteral("A"), 1, 10}});
    audit(ct);
    const QString xs = newSale(QStringLiteral("2024-01-10"), QStringLiteral("300001"), {{QStringLiteral("A"), 1, 30}});
    audit(xs);
    const QString xt = newSalesReturn(QStringLiteral("2024-01-10"), QStringLiteral("300001"), {{QStringLiteral("A"), 1, 30}});
    audit(xt);
    const QString sc = auditedProduction(QStringLiteral("SC"), QStringLiteral("2024-01-10"), {{QStringLiteral("C"), 5, 5}});
    const QString st = auditedProduction(QStringLiteral("ST"), QStringLiteral("2024-01-10"), {{QStringLiteral("C"), 1, 5}});
    const QString ly = auditedDeptIssue(QStringLiteral("2024-01-10"), {{QStringLiteral("B"), 2, 0}});
    const QString lt = auditedDeptReturn(QStringLiteral("2024-01-10"), ly, {{QStringLiteral("B"), 1, 0}});
    // The stocktaking counts C at its current stock, taken right after the production documents
    // changed it.
    const QString pd = auditedStocktaking(QStringLiteral("2024-01-10"), {{QStringLiteral("C"), stockOf(QStringLiteral("C")), 0}});

    // For each document: its number, header table, date column and status column, as moveDocument
    // and the status check need them.
    const struct
    {
        QString djh;
        const char* header;
        const char* date;
        const char* status;
    } cases[] = {
        {cj, "jxc_jhd", "j_jhrq", "j_status"},      {ct, "jxc_thd", "th_thrq", "th_status"},
        {xs, "jxc_lsxsd", "ls_xsrq", "ls_status"},  {xt, "jxc_xsthd", "th_xsrq", "th_status"},
        {sc, "jxc_scrkd", "sc_rq", "sc_status"},    {st, "jxc_scrkd", "sc_rq", "sc_status"},
        {ly, "jxc_bmlyd", "ly_rq", "ly_status"},    {lt, "jxc_bmlyd", "ly_rq", "ly_status"},
        {pd, "jxc_kcpd", "pd_rq", "pd_status"},
    };
    // Every document was audited on an open day and is now moved into the settled day, as
    // moveDocument describes.
    for (const auto& c : cases)
        moveDocument(QString::fromLatin1(c.header), QString::fromLatin1(c.date), c.djh, QStringLiteral("2023-12-31"));

    for (const auto& c : cases) {
        const auto before = snapshot();
        prompt.messages.clear();
        prompt.questions.clear();
        // Cleared so that an "ok" left over from an earlier call cannot make the check below pass.
        gHandOff.unpostResult.clear();
        // The call completes even when it refuses; the refusal comes as a message and through
        // gHandOff.unpostResult.
        ASSERT_TRUE(unpostByNumber(c.djh));
        EXPECT_EQ(prompt.messages, QStringList{refusalText(c.djh, true)}) << c.djh.toStdString();
        EXPECT_TRUE(prompt.questions.isEmpty()) << "refused before the confirmation";
        EXPECT_NE(gHandOff.unpostResult, QStringLiteral("ok"));
        // Status "1" means the document is still audited: nothing was cancelled.
        EXPECT_EQ(status(QString::fromLatin1(c.header), QString::fromLatin1(c.status), c.djh), QStringLiteral("1"));
        expectSameDatabase(before, snapshot());
    }
}

// The hook every audit window asks first (production, department and stocktaking windows too).
TEST_F(ClosedPeriodTest, TheAuditHookOfTheWindowsRefusesTheSettledPeriod)
{
    // Before any settlement the hook has no last settlement date, so it returns "ok" even for
    // 2023-12-31.
    EXPECT_EQ(checkBeforeAudit(QStringLiteral("SC23123110001"), QStringLiteral("2023-12-31")), QStringLiteral("ok"))
        << "nothing is closed before the first settlement";
    settle();
    // A time of day on the settlement day and a date from an earlier year are both inside the
    // settled period.
    for (const QString& date : {QStringLiteral("2023-12-31"), QStringLiteral("2023-12-31 10:00:00"), QStringLiteral("2022-01-01")})
        EXPECT_TRUE(checkBeforeAudit(QStringLiteral("SC23123110001"), date).contains(QStringLiteral("数据已结算到【2023-12-31】")))
            << qPrintable(date);
    // A date after the settlement date is open again, whatever the document number.
    EXPECT_EQ(checkBeforeAudit(QStringLiteral("LY24010110001"), QStringLiteral("2024-01-01")), QStringLiteral("ok"));
}

// A settlement that found no documents leaves no summary rows: its carried-forward rows still
// say how far the books are closed.
TEST_F(ClosedPeriodTest, TheLastSettlementDateSurvivesASettlementWithoutDocuments)
{
    // A new database has never been settled, so the last settlement date is empty.
    EXPECT_EQ(lastSettlementDate(), QString());
    addGoods(QStringLiteral("A"), QStringLiteral("甲商品"));
    addCustomer(QStringLiteral("300001"), QStringLiteral("一号客户"));
    addOpening(QStringLiteral("A"), QStringLiteral("2023-01-01"), 10, 5);
    // Settling with only an opening and no documents leaves jxc_nj empty, yet the date must still
    // come back from the carried-forward rows.
    runSettlement(QStringLiteral("2023-12-31"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_nj")), QStringLiteral("0"));
    EXPECT_EQ(lastSettlementDate(), QStringLiteral("2023-12-31"));

    // A sale on the settlement day itself must get the full refusal text naming that day.
    const QString djh = newSale(QStringLiteral("2023-12-31"), QStringLiteral("300001"), {{QStringLiteral("A"), 1, 9}});
    const TAuditOutcome r = auditSale(djh);
    EXPECT_EQ(r.result, AuditResult::Refused);
    EXPECT_EQ(r.reason, refusalText(djh, false));
}

} // namespace
