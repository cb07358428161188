// The nine cancel-of-audit routines: each refuses without its own right, applies the checker
// rule, changes nothing when the confirmation is answered No, and on Yes restores stock, cost,
// counters, the ledgers, the balances and the document's status exactly as before the audit.
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/ledger/posting.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"

namespace {

// Describes one cancel routine so that every test below can loop over all nine kinds with the same
// code. The expected texts are matched exactly: refusal is the whole message, and log is the note
// up to the document number.
struct UnpostCase
{
    // Chooses which document auditedDocument builds. It also serves as the prefix of the made-up
    // number in ChecksRunInTheirOrder, for example "CJ9901019999".
    const char* kind;
    // Called with a document number; its outcome is read only through prompt,
    // gHandOff.unpostResult and the database.
    void (*routine)(const QString&);
    // Names which of the three rights strings given to addOperator gets the cleared position:
    // "cggl" the first, "xsgl" the second, "kcgl" the third.
    const char* rights;
    // One-based, as rightsWithout expects; 12 clears the character at index 11.
    int position;
    const char* refusal;
    // SC and ST share jxc_scrkd, and LY and LT share jxc_bmlyd, so the same table and prefix serve
    // both kinds of each pair.
    const char* header;
    const char* prefix; // of the status, checker and check-date columns
    const char* log;
};

// A function-local static, built on the first call, so every test sees the same nine cases in the
// same order.
const QList<UnpostCase>& unpostCases()
{
    static const QList<UnpostCase> cases = {
        {"CJ", &unpostPurchaseReceipt, "cggl", 12, "您没有取消审核采购进货单的权限！", "jxc_jhd", "j", "取消审核采购入库单："},
        {"CT", &unpostPurchaseReturn, "cggl", 13, "您没有取消审核采购退货单的权限！", "jxc_thd", "th", "取消审核采购退货单："},
        {"SC", &unpostProductionReceipt, "cggl", 14, "您没有取消审核生产入库单的权限！", "jxc_scrkd", "sc",
         "取消审核生产入库单："},
        {"ST", &unpostProductionReturn, "cggl", 15, "您没有取消审核生产退库单的权限！", "jxc_scrkd", "sc",
         "取消审核次品返工单："},
        {"XS", &unpostSale, "xsgl", 12, "您没有取消审核商品销售单的权限！", "jxc_lsxsd", "ls", "取消审核商品销售单："},
        {"XT", &unpostSalesReturn, "xsgl", 13, "您没有取消审核顾客退货单的权限！", "jxc_xsthd", "th", "取消审核顾客退货单："},
        {"LY", &unpostDeptIssue, "xsgl", 14, "您没有取消审核部门领用单的权限！", "jxc_bmlyd", "ly", "取消审核部门领用单："},
        {"LT", &unpostDeptReturn, "xsgl", 15, "您没有取消审核部门退回单的权限！", "jxc_bmlyd", "ly", "取消审核部门退回单："},
        {"PD", &unpostStocktaking, "kcgl", 5, "您没有取消审核库存盘点单的权限！", "jxc_kcpd", "pd", "取消审核库存盘点单："},
    };
    return cases;
}

// Builds a 60-character rights string that is all '1' except one '0'. For example,
// rightsWithout(12) gives eleven '1', then '0', then 48 '1'. The position must lie in 1..60.
QString rightsWithout(int position)
{
    QString r(60, QLatin1Char('1'));
    r[position - 1] = QLatin1Char('0');
    return r;
}

// Adds fixed goods, one supplier, one customer and audited business on both sides of the documents
// under test, so each test has later rows and balances to recompute.
class UnpostTest : public LedgerTest
{
protected:
    // Runs before every test of this fixture. Both goods open at day -90 with 100 each, A at 10
    // and B at 20. Audited receipts and sales on day -60 and day -5 then surround the day -20
    // documents built by auditedDocument.
    void SetUp() override
    {
        LedgerTest::SetUp();
        addGoods(QStringLiteral("A"), QStringLiteral("甲商品"));
        addGoods(QStringLiteral("B"), QStringLiteral("乙商品"));
        addSupplier(QStringLiteral("200001"), QStringLiteral("一号供应商"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("一号客户"));
        addOpening(QStringLiteral("A"), dayText(-90), 100, 10);
        addOpening(QStringLiteral("B"), dayText(-90), 100, 20);
        // business before and after the documents under test, so that cancelling recomputes
        // later rows and later balances
        audit(newReceipt(dayText(-60), QStringLiteral("200001"), {{QStringLiteral("A"), 20, 11}}, 1, 100));
        audit(newSale(dayText(-60), QStringLiteral("300001"), {{QStringLiteral("A"), 5, 30}}, 1, 50));
        audit(newReceipt(dayText(-5), QStringLiteral("200001"), {{QStringLiteral("A"), 7, 13}, {QStringLiteral("B"), 3, 21}},
                         1, 0));
        audit(newSale(dayText(-5), QStringLiteral("300001"), {{QStringLiteral("A"), 9, 31}, {QStringLiteral("B"), 4, 40}}, 1,
                      100));
    }

    // Written before the snapshot: the issue that a department return returns.
    QString issueForReturn;

    // A document of the kind, audited, dated between the earlier and the later business (the
    // stocktaking, which must be the last business, today).
    QString auditedDocument(const QString& kind)
    {
        // Day -20 falls after the day -60 business and before the day -5 business, so a cancel
        // must rework the rows of day -5.
        const QString day = dayText(-20);
        // Two lines, A 4 at 12.5 and B 2 at 22, so both goods move. The shortage tests rely on B
        // being in the document.
        const QList<DocLine> lines = {{QStringLiteral("A"), 4, 12.5}, {QStringLiteral("B"), 2, 22}};
        QString djh;
        // The kinds that return early use helpers whose names say they audit themselves. Only CJ,
        // CT, XS and XT reach the audit call below.
        if (kind == QLatin1String("CJ"))
            djh = newReceipt(day, QStringLiteral("200001"), lines, 1, 40);
        else if (kind == QLatin1String("CT"))
            djh = newPurchaseReturn(day, QStringLiteral("200001"), lines, 30);
        else if (kind == QLatin1String("XS"))
            djh = newSale(day, QStringLiteral("300001"), lines, 1, 20);
        else if (kind == QLatin1String("XT"))
            djh = newSalesReturn(day, QStringLiteral("300001"), lines, 10);
        else if (kind == QLatin1String("SC") || kind == QLatin1String("ST"))
            return auditedProduction(kind, day, lines);
        else if (kind == QLatin1String("LY"))
            return auditedDeptIssue(day, lines);
        else if (kind == QLatin1String("LT"))
            return auditedDeptReturn(day, issueForReturn, {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 1}});
        else if (kind == QLatin1String("PD"))
            return auditedStocktaking(dayText(0), {{QStringLiteral("A"), 110}, {QStringLiteral("B"), 90}});
        // Audits the document created by one of the four plain branches above.
        audit(djh);
        return djh;
    }

    // Must run before books() or snapshot() is taken. The department issue then belongs to the
    // starting state, and the only change left to undo is the return.
    void prepare(const QString& kind)
    {
        // The issue hands out A 5 and B 3; the LT return of day -20 brings back A 2 and B 1 of
        // them.
        if (kind == QLatin1String("LT"))
            issueForReturn = auditedDeptIssue(dayText(-30), {{QStringLiteral("A"), 5}, {QStringLiteral("B"), 3}});
    }

    // What a cancel must give back: both ledgers, stock, cost, value and counters of the goods,
    // the partners' balances and the returned quantities of issue lines.
    QMap<QString, TableRows> books() const
    {
        // Each entry is a full ordered rowset, so comparing two such maps compares every row of
        // every part.
        QMap<QString, TableRows> b;
        b.insert(QStringLiteral("goodslist"), rows(QStringLiteral("select * from jxc_goodslist order by id")));
        b.insert(QStringLiteral("ysyfk"), rows(QStringLiteral("select * from jxc_ysyfk order by id")));
        // The goods row numbered '00000000' is left out; only the listed stock, cost and counter
        // columns are compared.
        b.insert(QStringLiteral("goods"), rows(QStringLiteral("select g_sn,g_kc,g_pjjj,g_hyj,g_cgpl,g_xspl from jxc_goods "
                                                              "where g_sn<>'00000000' order by g_sn")));
        // The union is ordered by type, then by number, so customer and supplier rows come out in
        // the same order on every call.
        b.insert(QStringLiteral("balances"),
                 rows(QStringLiteral("select 'kh',kh_sn,kh_lwje from jxc_khxx union all "
                                     "select 'ghs',ghs_sn,ghs_lwje from jxc_ghsxx order by 1,2")));
        // For kinds other than LT, issueForReturn is empty when the snapshot is taken. For LT, the
        // cancel must bring the returned quantities on the issue lines back to their earlier
        // values.
        b.insert(QStringLiteral("issued"),
                 rows(QStringLiteral("select id,ly_hhsl from jxc_bmlysp where gl_djh=? order by id"), {issueForReturn}));
        return b;
    }

    // Reads the status, checker and check-date columns by joining the prefix to each name. For
    // example, prefix "j" with header "jxc_jhd" reads j_status, j_checker and j_chkrq. If no
    // header row matches, value(0) gives an empty list and three empty strings.
    static QStringList headerState(const UnpostCase& c, const QString& djh)
    {
        const QString p = QString::fromLatin1(c.prefix);
        const QVariantList r = rows(QStringLiteral("select %1_status,%1_checker,%1_chkrq from %2 where gl_djh=?")
                                        .arg(p, QString::fromLatin1(c.header)),
                                    {djh})
                                   .value(0);
        return {variantText(r.value(0)), variantText(r.value(1)), variantText(r.value(2))};
    }
};

// For each kind, audits a document, cancels it with Yes answers, and checks that the books match
// the state before the audit.
TEST_F(UnpostTest, YesRestoresTheBooksExactly)
{
    for (const UnpostCase& c : unpostCases()) {
        SCOPED_TRACE(c.kind);
        ScratchTransaction scratch; // every case starts from the same books
        prepare(QString::fromLatin1(c.kind));
        // Taken before the audit, so the cancel is measured against the books as they were before
        // the document ever counted.
        const auto before = books();
        const QString djh = auditedDocument(QString::fromLatin1(c.kind));
        ASSERT_FALSE(HasFatalFailure());
        // Guards the comparison below: if the audit had left the books unchanged, equal books
        // after the cancel would prove nothing.
        ASSERT_NE(books(), before) << "the audit changed nothing";

        prompt.questions.clear();
        prompt.messages.clear();
        // Two Yes answers are queued, but the check below expects exactly one question.
        prompt.answers = {true, true};
        // Cleared so that an "ok" can only come from this call.
        gHandOff.unpostResult.clear();
        c.routine(djh);
        EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok")) << qPrintable(prompt.messages.join(QLatin1Char('|')));
        EXPECT_TRUE(prompt.messages.isEmpty());
        // The stocktaking confirmation names no number; every other kind quotes the document
        // number.
        const QString question = c.kind == QLatin1String("PD")
                                     ? QStringLiteral("您的操作将取消当前的单据，确认吗？")
                                     : QStringLiteral("您的操作将取消当前选中的已审核单据：") + djh + QStringLiteral("，确认吗？");
        EXPECT_EQ(prompt.questions, QStringList{question});

        const auto after = books();
        // Walks the keys taken before the cancel; a part missing afterwards compares against an
        // empty rowset and fails.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(it.value(), after.value(it.key())) << qPrintable(it.key());
        // A cancelled header must be pending again: status "0", with no checker and no check date.
        EXPECT_EQ(headerState(c, djh), (QStringList{QStringLiteral("0"), QString(), QString()}));
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {djh}), QStringLiteral("0"));
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_ysyfk where gl_djh=?"), {djh}), QStringLiteral("0"));
        // The newest log row by id must be the cancel note followed by the number.
        EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
                  QString::fromUtf8(c.log) + djh);
        expectLedgerConsistent();
        expectBalancesConsistent();
    }
}

// Answering No to the confirmation must stop the cancel after that single question.
TEST_F(UnpostTest, NoChangesNothing)
{
    for (const UnpostCase& c : unpostCases()) {
        SCOPED_TRACE(c.kind);
        ScratchTransaction scratch;
        prepare(QString::fromLatin1(c.kind));
        const QString djh = auditedDocument(QString::fromLatin1(c.kind));
        ASSERT_FALSE(HasFatalFailure());
        // Taken after the audit and compared over the whole database, so any write made before the
        // question was answered would show.
        const auto before = snapshot();
        prompt.questions.clear();
        prompt.answers = {false};
        gHandOff.unpostResult.clear();
        c.routine(djh);
        EXPECT_EQ(prompt.questions.size(), 1);
        EXPECT_TRUE(gHandOff.unpostResult.isEmpty());
        expectSameDatabase(before, snapshot());
    }
}

// For each kind, an operator who lacks only that kind's own right position must get the refusal
// and nothing else.
TEST_F(UnpostTest, WithoutTheOwnRightNothingHappens)
{
    for (const UnpostCase& c : unpostCases()) {
        SCOPED_TRACE(c.kind);
        ScratchTransaction scratch;
        prepare(QString::fromLatin1(c.kind));
        const QString djh = auditedDocument(QString::fromLatin1(c.kind));
        ASSERT_FALSE(HasFatalFailure());
        const QString all(60, QLatin1Char('1'));
        const QString column = QString::fromLatin1(c.rights);
        // Only the module column of this kind loses its position; the other two columns stay all
        // '1'. This makes sure that the refusal comes from that one position.
        addOperator(QStringLiteral("李四"), QStringLiteral("100002"),
                    column == QLatin1String("cggl") ? rightsWithout(c.position) : all,
                    column == QLatin1String("xsgl") ? rightsWithout(c.position) : all,
                    column == QLatin1String("kcgl") ? rightsWithout(c.position) : all);
        loginAs(QStringLiteral("李四"));
        const auto before = snapshot();
        prompt.messages.clear();
        prompt.questions.clear();
        gHandOff.unpostResult.clear();
        c.routine(djh);
        // The refusal must be the only message, and no question may be asked before it.
        EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_TRUE(prompt.questions.isEmpty());
        EXPECT_TRUE(gHandOff.unpostResult.isEmpty());
        expectSameDatabase(before, snapshot());
        // Logs back in as admin so that the next kind starts with full rights.
        loginAs(QStringLiteral("admin"));
    }
}

// Another operator may cancel only what a checker whose role holds position 12 of the module
// column audited; the administrator role and the checker himself always may. Stocktaking has no
// such rule.
TEST_F(UnpostTest, CheckerRule)
{
    // Each case is one variant of the checker rule, with the outcome expected for every kind but
    // PD.
    struct Who
    {
        const char* name;
        bool checkerHolds12;
        bool currentIsAdminRole;
        bool refused;
    };
    const QList<Who> cases = {
        {"checker lacks position 12", false, false, true},
        {"checker holds position 12", true, false, false},
        {"administrator role", false, true, false},
    };
    for (const UnpostCase& c : unpostCases()) {
        for (const Who& w : cases) {
            SCOPED_TRACE(std::string(c.kind) + " " + w.name);
            ScratchTransaction scratch;
            prepare(QString::fromLatin1(c.kind));
            const QString djh = auditedDocument(QString::fromLatin1(c.kind));
            ASSERT_FALSE(HasFatalFailure());
            const QString all(60, QLatin1Char('1'));
            const QString column = QString::fromLatin1(c.rights);
            // 王五 always lacks or holds position 12 in the module column only. For PD the column is
            // "kcgl", so 王五 simply gets all rights there.
            const QString checkerRights = w.checkerHolds12 ? all : rightsWithout(12);
            addOperator(QStringLiteral("王五"), QStringLiteral("100003"), column == QLatin1String("cggl") ? checkerRights : all,
                        column == QLatin1String("xsgl") ? checkerRights : all, all);
            addOperator(QStringLiteral("李四"), QStringLiteral("100002"), all, all, all);
            // Role '100001' is the role these tests treat as the administrator role.
            if (w.currentIsAdminRole)
                execSql(QStringLiteral("update jxc_admin set r_sn='100001' where a_name='李四'"));
            // Overwrites whoever audited the document, so 王五 becomes its checker and 李四 is
            // "another operator".
            execSql(QStringLiteral("update %1 set %2_checker='王五' where gl_djh=?")
                        .arg(QString::fromLatin1(c.header), QString::fromLatin1(c.prefix)),
                    {djh});
            loginAs(QStringLiteral("李四"));
            const auto before = snapshot();
            prompt.messages.clear();
            prompt.answers = {true, true};
            gHandOff.unpostResult.clear();
            c.routine(djh);
            // Stocktaking has no checker rule, so it is never refused here.
            const bool expectRefused = w.refused && c.kind != QLatin1String("PD");
            if (expectRefused) {
                // The refusal quotes the document number and the checker's name.
                EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("单据：") + djh
                                                       + QStringLiteral("，的审核人：王五\r\n\r\n不允许其他人取消审核！")});
                EXPECT_TRUE(gHandOff.unpostResult.isEmpty());
                expectSameDatabase(before, snapshot());
            } else {
                // On the accepted path only the result is checked; the books are covered by
                // YesRestoresTheBooksExactly.
                EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok")) << qPrintable(prompt.messages.join(QLatin1Char('|')));
            }
            loginAs(QStringLiteral("admin"));
        }
    }
}

// A number whose header is not audited, whether it is pending after a first cancel or does not
// exist at all, gets the same refusal.
TEST_F(UnpostTest, ADocumentWithoutAuditedHeaderIsRefused)
{
    for (const UnpostCase& c : unpostCases()) {
        SCOPED_TRACE(c.kind);
        ScratchTransaction scratch;
        prepare(QString::fromLatin1(c.kind));
        const QString djh = auditedDocument(QString::fromLatin1(c.kind));
        ASSERT_FALSE(HasFatalFailure());
        prompt.answers = {true, true};
        // The first cancel makes the document pending, so the second try below hits a header that
        // exists but is not audited.
        c.routine(djh); // now pending
        ASSERT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
        // The second number matches no document of any kind, yet the message must be identical.
        for (const QString& number : {djh, QStringLiteral("XX2001019999")}) {
            const auto before = snapshot();
            prompt.messages.clear();
            prompt.questions.clear();
            gHandOff.unpostResult.clear();
            c.routine(number);
            EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("单据：") + number + QStringLiteral("，不是已审核的单据，不能取消审核！")});
            EXPECT_TRUE(prompt.questions.isEmpty());
            EXPECT_TRUE(gHandOff.unpostResult.isEmpty());
            expectSameDatabase(before, snapshot());
        }
    }
}

// When gHandOff.context is "kcpd", the routine must cancel without asking.
TEST_F(UnpostTest, BatchContextSkipsOnlyTheConfirmation)
{
    for (const UnpostCase& c : unpostCases()) {
        SCOPED_TRACE(c.kind);
        ScratchTransaction scratch;
        prepare(QString::fromLatin1(c.kind));
        const QString djh = auditedDocument(QString::fromLatin1(c.kind));
        ASSERT_FALSE(HasFatalFailure());
        prompt.questions.clear();
        prompt.answers.clear();
        // No queued answers and a default of No: if any question were asked, the cancel would stop
        // and the result would stay empty.
        prompt.defaultAnswer = false;
        gHandOff.context = QStringLiteral("kcpd");
        gHandOff.unpostResult.clear();
        c.routine(djh);
        // Cleared right after the call so that the context cannot leak into the next kind.
        gHandOff.context.clear();
        EXPECT_TRUE(prompt.questions.isEmpty());
        EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    }
}

// If the cancel fails after stock, ledgers and header have already been rewritten, every one of
// those writes must be undone together.
TEST_F(UnpostTest, AFailureHalfWayLeavesTheDocumentAudited)
{
    for (const UnpostCase& c : unpostCases()) {
        SCOPED_TRACE(c.kind);
        ScratchTransaction scratch;
        prepare(QString::fromLatin1(c.kind));
        const QString djh = auditedDocument(QString::fromLatin1(c.kind));
        ASSERT_FALSE(HasFatalFailure());
        // the log is written last: by then the stock, the ledgers and the header have changed
        injectFault(QStringLiteral("fail_log"), QStringLiteral("before insert"), QStringLiteral("jxc_log"), QString(),
                    QStringLiteral("磁盘已满"));
        const auto before = snapshot();
        prompt.messages.clear();
        prompt.answers = {true, true};
        gHandOff.unpostResult.clear();
        c.routine(djh);
        // Removed before any ASSERT. An assertion that fails returns from the test, and that would
        // leave the fault in place for later tests.
        removeFault(QStringLiteral("fail_log"), QStringLiteral("jxc_log"));
        EXPECT_TRUE(gHandOff.unpostResult.isEmpty());
        ASSERT_EQ(prompt.messages.size(), 1);
        // The message must begin with the fixed failure text and must also carry the database
        // error that was injected.
        EXPECT_TRUE(prompt.messages.first().startsWith(QStringLiteral("取消审核没有完成")));
        EXPECT_TRUE(prompt.messages.first().contains(QStringLiteral("磁盘已满")));
        expectSameDatabase(before, snapshot());
    }
}

// question and refusal hold only the tail that follows the goods number; the test builds the full
// text from them.
struct ShortageCase
{
    const char* kind;
    void (*routine)(const QString&);
    const char* question;
    const char* refusal;
};

// Cancelling a document that brought goods in takes them out again: with too little left the
// cancel asks (negative stock allowed) or refuses.
TEST_F(UnpostTest, ShortageOfTheStockTheCancelTakesOut)
{
    // These are the four kinds that bring goods in, so cancelling them takes goods out.
    const QList<ShortageCase> cases = {
        {"CJ", &unpostPurchaseReceipt, "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
        {"SC", &unpostProductionReceipt, "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
        {"XT", &unpostSalesReturn, "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
        {"LT", &unpostDeptReturn, "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
    };
    for (const ShortageCase& c : cases) {
        for (const bool negativeAllowed : {true, false}) {
            SCOPED_TRACE(std::string(c.kind) + (negativeAllowed ? " asks" : " refuses"));
            ScratchTransaction scratch;
            // cs_kc 1 lets stock go negative after asking; cs_kc 0 refuses.
            setParam(QStringLiteral("cs_kc"), negativeAllowed ? 1 : 0);
            prepare(QString::fromLatin1(c.kind));
            const QString djh = auditedDocument(QString::fromLatin1(c.kind));
            ASSERT_FALSE(HasFatalFailure());
            // everything of B is sold afterwards
            execSql(QStringLiteral("update jxc_goods set g_kc=0 where g_sn='B'"));
            // For example, the refusing case expects "该单据中至少一种商品库存不足，\r\n\r\n“B”：不能出库！".
            const QString text = QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“B") + QString::fromUtf8(
                                     negativeAllowed ? c.question : c.refusal);
            const auto before = snapshot();
            prompt.messages.clear();
            prompt.questions.clear();
            // No to the shortage question, so the cancel must stop there; in the refusing case the
            // answer is never asked for.
            prompt.answers = {false};
            gHandOff.unpostResult.clear();
            c.routine(djh);
            if (negativeAllowed) {
                EXPECT_EQ(prompt.questions, QStringList{text});
                EXPECT_TRUE(prompt.messages.isEmpty());
            } else {
                EXPECT_EQ(prompt.messages, QStringList{text});
                EXPECT_TRUE(prompt.questions.isEmpty());
            }
            EXPECT_TRUE(gHandOff.unpostResult.isEmpty());
            expectSameDatabase(before, snapshot());
        }
    }
}

// The checks run in a fixed order: own right, audited header, checker rule, hook, shortage,
// confirmation. Each case makes two checks fail at once and expects only the earlier one to speak.
TEST_F(UnpostTest, ChecksRunInTheirOrder)
{
    const QString all(60, QLatin1Char('1'));
    for (const UnpostCase& c : unpostCases()) {
        SCOPED_TRACE(c.kind);
        const QString column = QString::fromLatin1(c.rights);
        // These are the kinds whose cancel takes stock out, the same four as in the shortage test.
        const bool hasShortageCheck = QStringList{"CJ", "SC", "XT", "LT"}.contains(QString::fromLatin1(c.kind));
        ScratchTransaction scratch;
        // Negative stock is allowed, so a shortage shows up as a question whose order against the
        // confirmation can be seen.
        setParam(QStringLiteral("cs_kc"), 1);
        prepare(QString::fromLatin1(c.kind));
        const QString djh = auditedDocument(QString::fromLatin1(c.kind));
        ASSERT_FALSE(HasFatalFailure());
        // whatever the document moved, B now has no stock left
        execSql(QStringLiteral("update jxc_goods set g_kc=0 where g_sn='B'"));
        // Every call made through this helper must be stopped by a check, leaving no result and no
        // change in the database.
        auto run = [&](const QString& number, const QList<bool>& answers) {
            const auto before = snapshot();
            prompt.messages.clear();
            prompt.questions.clear();
            prompt.answers = answers;
            prompt.defaultAnswer = false;
            gHandOff.unpostResult.clear();
            c.routine(number);
            EXPECT_TRUE(gHandOff.unpostResult.isEmpty());
            expectSameDatabase(before, snapshot());
        };

        // the own right comes before the header: no right and no such document gives the refusal
        addOperator(QStringLiteral("李四"), QStringLiteral("100002"),
                    column == QLatin1String("cggl") ? rightsWithout(c.position) : all,
                    column == QLatin1String("xsgl") ? rightsWithout(c.position) : all,
                    column == QLatin1String("kcgl") ? rightsWithout(c.position) : all);
        loginAs(QStringLiteral("李四"));
        // The number does not exist and the operator lacks the right. Only the rights refusal may
        // appear, which shows that it is checked before the header.
        run(QString::fromLatin1(c.kind) + QStringLiteral("9901019999"), {});
        EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.refusal)});
        loginAs(QStringLiteral("admin"));
        // PD's remaining checks (checker, shortage) do not apply, so only the first pair is
        // tested.
        if (c.kind == QLatin1String("PD"))
            continue; // no checker rule, hook or shortage check

        // the checker rule comes before the shortage question and the confirmation
        addOperator(QStringLiteral("王五"), QStringLiteral("100003"), column == QLatin1String("cggl") ? rightsWithout(12) : all,
                    column == QLatin1String("xsgl") ? rightsWithout(12) : all, all);
        addOperator(QStringLiteral("赵六"), QStringLiteral("100004"), all, all, all);
        const QString checkerColumn = QString::fromLatin1(c.prefix) + QStringLiteral("_checker");
        execSql(QStringLiteral("update %1 set %2='王五' where gl_djh=?").arg(QString::fromLatin1(c.header), checkerColumn),
                {djh});
        // The snapshot is taken after the checker update, so only the routine's own writes are
        // compared. Two Yes answers are queued: if the checker rule were passed, the shortage
        // question and the confirmation would be answered and the cancel would go through.
        const auto checkerChanged = snapshot();
        loginAs(QStringLiteral("赵六"));
        prompt.messages.clear();
        prompt.questions.clear();
        prompt.answers = {true, true};
        c.routine(djh);
        EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("单据：") + djh
                                               + QStringLiteral("，的审核人：王五\r\n\r\n不允许其他人取消审核！")});
        EXPECT_TRUE(prompt.questions.isEmpty());
        expectSameDatabase(checkerChanged, snapshot());
        loginAs(QStringLiteral("admin"));
        // Makes admin the checker, so the admin login below passes the checker rule and reaches
        // the later checks.
        execSql(QStringLiteral("update %1 set %2='admin' where gl_djh=?").arg(QString::fromLatin1(c.header), checkerColumn),
                {djh});

        // the shortage question (only for the kinds whose cancel takes stock out) comes before the
        // confirmation; No to the confirmation still changes nothing
        const QString confirm =
            QStringLiteral("您的操作将取消当前选中的已审核单据：") + djh + QStringLiteral("，确认吗？");
        // Yes to the shortage question and No to the confirmation, so both questions appear but
        // nothing is cancelled.
        run(djh, hasShortageCheck ? QList<bool>{true, false} : QList<bool>{false});
        if (hasShortageCheck)
            EXPECT_EQ(prompt.questions,
                      (QStringList{QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“B”：出库将会出现负库存，是否继续？"), confirm}));
        else
            EXPECT_EQ(prompt.questions, QStringList{confirm}); // the stock of B is not asked about
        EXPECT_TRUE(prompt.messages.isEmpty());
    }
}

// A stocktaking can be cancelled only while no business for its goods is dated after it. The first
// blocking row in date order is named in the refusal.
TEST_F(UnpostTest, StocktakingCannotBeCancelledAfterLaterBusiness)
{
    const QString pd = auditedStocktaking(dayText(-3), {{QStringLiteral("A"), 120}});
    // the business of day -5 in SetUp is earlier: no refusal from it; a row of the same day does
    // not block either
    addOpening(QStringLiteral("B"), dayText(-3), 1, 20);
    {
        ScratchTransaction scratch;
        prompt.answers = {true};
        gHandOff.unpostResult.clear();
        unpostStocktaking(pd);
        EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok")) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    }
    // a row of the same day carrying a time of day sorts after the bare date and blocks
    execSql(QStringLiteral("update jxc_goodslist set gl_kdrq=? where gl_flag='qc' and g_sn='B' and gl_kdrq=?"),
            {dayText(-3) + QStringLiteral(" 10:00:00"), dayText(-3)});
    const QString later = newReceipt(dayText(-1), QStringLiteral("200001"), {{QStringLiteral("A"), 1, 10}});
    audit(later);
    // In the first pass the timed opening row blocks first; the message shows empty brackets for
    // its number even though the day -1 receipt also exists. In the second pass that row is
    // deleted, so the receipt is the first blocker and its number is quoted.
    for (const QString& blocker : {QString(), later}) {
        if (!blocker.isEmpty())
            execSql(QStringLiteral("delete from jxc_goodslist where gl_flag='qc' and g_sn='B' and gl_kdrq like '% %'"));
        const auto before = snapshot();
        prompt.messages.clear();
        prompt.questions.clear();
        gHandOff.unpostResult.clear();
        unpostStocktaking(pd);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages.first(), QStringLiteral("在【") + dayText(-3) + QStringLiteral("】日期之后盘点商品已发生业务，")
                                               + QStringLiteral("\r\n\r\n单号为：【") + blocker
                                               + QStringLiteral("】，\r\n\r\n该盘点单 ") + pd + QStringLiteral(" 不能撤销！"));
        EXPECT_TRUE(prompt.questions.isEmpty());
        EXPECT_TRUE(gHandOff.unpostResult.isEmpty());
        expectSameDatabase(before, snapshot());
    }
}

// The customer's price row for A written by the sale's audit must survive the cancel unchanged.
TEST_F(UnpostTest, CancelledSaleKeepsTheCustomersLastPrice)
{
    // This sale and the one in the next test are audited outside any ScratchTransaction, within
    // their own test.
    const QString djh = newSale(dayText(-20), QStringLiteral("300001"), {{QStringLiteral("A"), 2, 33}});
    audit(djh);
    const TableRows price = rows(QStringLiteral("select kb_dj,kb_note from jxc_khbj where kh_sn='300001' and g_sn='A'"));
    ASSERT_EQ(price.size(), 1);
    prompt.answers = {true};
    unpostSale(djh);
    ASSERT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    EXPECT_EQ(rows(QStringLiteral("select kb_dj,kb_note from jxc_khbj where kh_sn='300001' and g_sn='A'")), price);
}

TEST_F(UnpostTest, PendingLeftoverOfTheNumberIsRemoved)
{
    const QString djh = newReceipt(dayText(-20), QStringLiteral("200001"), {{QStringLiteral("A"), 2, 10}});
    audit(djh);
    // Adds a second, pending header row with the same number next to the audited one, with status
    // 0.
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_yfje,j_sfje,a_name,j_status,j_jsfs) "
                           "values (?,'200001',?,0,0,'admin',0,1)"),
            {djh, dayText(-20)});
    prompt.answers = {true};
    unpostPurchaseReceipt(djh);
    ASSERT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    // Exactly one header row is left: the cancelled one, with the pending leftover gone.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhd where gl_djh=?"), {djh}), QStringLiteral("1"));
}

// The sale's number is sent to the sale cancel, as the jxc_lsxsd status shows. A "YS" number,
// which belongs to none of the nine kinds, returns false.
TEST_F(UnpostTest, ByNumberCallsTheRoutineOfThePrefix)
{
    const QString djh = newSale(dayText(-20), QStringLiteral("300001"), {{QStringLiteral("A"), 2, 33}});
    audit(djh);
    prompt.answers = {true};
    EXPECT_TRUE(unpostByNumber(djh));
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), djh), QStringLiteral("0"));
    EXPECT_FALSE(unpostByNumber(QStringLiteral("YS2401010001")));
}

} // namespace
