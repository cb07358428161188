// The stocktaking road through the core calls its window makes: lines by picker, quantity dialog
// and import, the save with its refusals, the audit into the stock ledger, the pending tab's
// audits and change of date, and the cancel of every document booked after the last sheet.
#include "test_ledger_fixture.h"

#include "core/documents/docentry.h"
#include "core/basicdata/goodspick.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/documents/stocktaking.h"
#include "core/ledger/unpost.h"

namespace {

const QString kSupplier = QStringLiteral("200001");

class StocktakingTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        prompt.defaultAnswer = true;
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_jews"), 2);
        addSupplier(kSupplier, QStringLiteral("东方供货"));
        addGoods(QStringLiteral("A"), QStringLiteral("甲"), 0);
        addGoods(QStringLiteral("B"), QStringLiteral("乙"), 0);
        addGoods(QStringLiteral("C"), QStringLiteral("丙"), 0);
        addOpening(QStringLiteral("A"), dayText(-10), 100, 3.333);
        addOpening(QStringLiteral("B"), dayText(-10), 50, 2);
        addOpening(QStringLiteral("C"), dayText(-10), 10, 1);
        // an average of more decimals than the ledger keeps, as an older cost may have
        execSql(QStringLiteral("update jxc_goods set g_pjjj=3.333 where g_sn='A'"));
    }

    static TEntryDoc entry(const QString& date = dayText(0))
    {
        return {provisionalNumber(stocktakingKind(), date), date};
    }
    // Entry lines as the picker writes them: each goods counted at qty (its stock as the book).
    static void addLines(TEntryDoc& d, const QList<DocLine>& counted)
    {
        for (const DocLine& l : counted) {
            ASSERT_TRUE(saveStocktakingQty(TStocktakingTarget::NewBasketRow, 0, l.goods, l.qty, stockOf(l.goods)).ok);
        }
        ASSERT_TRUE(commitStocktakingBasket(&d, QString()).ok);
    }
    static QString saved(const QList<DocLine>& counted, const QString& date = dayText(0))
    {
        TEntryDoc d = entry(date);
        addLines(d, counted);
        const TStocktakingSaveResult r = saveStocktaking(d, QStringLiteral("月末盘点"));
        EXPECT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
        return r.number;
    }
    static QString lastLog()
    {
        return getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1"));
    }
    static TableRows ledger(const QString& djh)
    {
        return rows(QStringLiteral("select gl_flag,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,gl_sysl,ghs_name,gl_note,gl_checker "
                                   "from jxc_goodslist where gl_djh=? order by id"),
                    {djh});
    }
};

} // namespace

TEST_F(StocktakingTest, AuditPostsTheDifferencesAtTheAverageCost)
{
    const QString d = dayText(-1);
    const QString pd = saved({{QStringLiteral("A"), 97}, {QStringLiteral("B"), 50}, {QStringLiteral("C"), 12}}, d);
    EXPECT_EQ(lastLog(), QStringLiteral("增加库存盘点单") + pd + QStringLiteral("，共3种商品"));
    EXPECT_EQ(rows(QStringLiteral("select pd_sl,kc_sl,pd_status,pd_rq,pd_note from jxc_kcpd where gl_djh=?"), {pd}),
              (TableRows{{159.0, 160.0, 0, d, QStringLiteral("月末盘点")}}));
    EXPECT_EQ(stockOf(QStringLiteral("A")), 100); // nothing moves before the audit

    const TAuditOutcome a = auditStocktaking(pd);
    ASSERT_EQ(a.result, AuditResult::Posted) << a.reason.toStdString();
    // B was counted as booked: no row; A's loss of 3 at 3.333 is -9.999, -10.00 at two decimals
    EXPECT_EQ(ledger(pd), (TableRows{{QStringLiteral("pd"), d, QStringLiteral("A"), 3.333, -3.0, -10.0, -3.0,
                                      QStringLiteral("库存盘点"), QStringLiteral("库存盘点"), QStringLiteral("admin")},
                                     {QStringLiteral("pd"), d, QStringLiteral("C"), 1.0, 2.0, 2.0, 2.0,
                                      QStringLiteral("库存盘点"), QStringLiteral("库存盘点"), QStringLiteral("admin")}}));
    EXPECT_EQ(stockOf(QStringLiteral("A")), 97);
    EXPECT_EQ(stockOf(QStringLiteral("B")), 50);
    EXPECT_EQ(stockOf(QStringLiteral("C")), 12);
    EXPECT_EQ(status(QStringLiteral("jxc_kcpd"), QStringLiteral("pd_status"), pd), QStringLiteral("1"));
    EXPECT_EQ(lastLog(), QStringLiteral("库存盘点单通过") + pd + QStringLiteral("审核，共2个商品"));
    expectLedgerConsistent();
    EXPECT_EQ(auditStocktaking(pd).result, AuditResult::AlreadyAudited);

    // its cancel (the shared routine) takes every trace out again
    gHandOff.unpostResult.clear();
    unpostStocktaking(pd);
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    EXPECT_TRUE(ledger(pd).isEmpty());
    EXPECT_EQ(stockOf(QStringLiteral("A")), 100);
    expectLedgerConsistent();
}

TEST_F(StocktakingTest, SaveRefusesWhatWouldPostAWrongDifference)
{
    TEntryDoc empty = entry(dayText(-2));
    EXPECT_EQ(saveStocktaking(empty, QString()).outcome.message, QStringLiteral("单据中没有业务发生，不能保存！"));

    // a later sheet, even a pending one
    saved({{QStringLiteral("A"), 99}}, dayText(-1));
    TEntryDoc early = entry(dayText(-2));
    addLines(early, {{QStringLiteral("B"), 49}});
    const QString d2 = dayText(-2);
    const auto before = snapshot();
    EXPECT_EQ(saveStocktaking(early, QString()).outcome.message,
              QStringLiteral("在【") + d2 + QStringLiteral("】日期之后已有盘点单，不能再次盘点?"));
    expectSameDatabase(before, snapshot());

    // a stock movement after the day refuses; one on the day itself does not
    const QString d0 = dayText(0);
    audit(newReceipt(d0, kSupplier, {{QStringLiteral("C"), 5, 1}}));
    TEntryDoc late = entry(dayText(-1));
    addLines(late, {{QStringLiteral("B"), 49}});
    EXPECT_EQ(saveStocktaking(late, QString()).outcome.message,
              QStringLiteral("在【") + dayText(-1) + QStringLiteral("】日期之后已发生业务，不能盘点！"));
    TEntryDoc sameDay = entry(d0);
    addLines(sameDay, {{QStringLiteral("B"), 49}});
    EXPECT_TRUE(saveStocktaking(sameDay, QString()).outcome.ok);

    // a declined question writes nothing
    prompt.defaultAnswer = false;
    TEntryDoc declined = entry(d0);
    addLines(declined, {{QStringLiteral("C"), 1}});
    EXPECT_FALSE(saveStocktaking(declined, QString()).outcome.ok);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_kcpd where gl_djh=?"), {declined.number}), QStringLiteral("0"));
}

TEST_F(StocktakingTest, SaveAuditsAtOnceWhenTheSettingSaysSo)
{
    setParam(QStringLiteral("cs_shdj"), QString()); // empty counts as on
    const QString pd = saved({{QStringLiteral("A"), 90}});
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后将直接审核，是否确认保存？")));
    EXPECT_EQ(status(QStringLiteral("jxc_kcpd"), QStringLiteral("pd_status"), pd), QStringLiteral("1"));
    EXPECT_EQ(stockOf(QStringLiteral("A")), 90);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_log where log_note like '增加库存盘点单%'")),
              QStringLiteral("0"));
    openStocktakingPending(QString());
    EXPECT_EQ(F_DataModule()->query(QStringLiteral("Q_Kcpd"))->rowCount(), 0);
}

TEST_F(StocktakingTest, AuditListLeavesSheetsWithLaterBusinessPending)
{
    const QString first = saved({{QStringLiteral("A"), 95}}, dayText(-3));
    addOpening(QStringLiteral("C"), dayText(-2), 1, 1); // business after the first sheet only
    const QString second = saved({{QStringLiteral("B"), 45}}, dayText(-1));

    const TDocOutcome r = auditStocktakingList({first, second});
    EXPECT_EQ(prompt.questions.last(),
              QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）"));
    EXPECT_EQ(r.message, QStringLiteral("在【") + dayText(-3) + QStringLiteral("】日期之后已发生业务，不能盘点，该盘点单 ") + first
                             + QStringLiteral(" 已作废！"));
    EXPECT_EQ(status(QStringLiteral("jxc_kcpd"), QStringLiteral("pd_status"), first), QStringLiteral("0"));
    EXPECT_EQ(status(QStringLiteral("jxc_kcpd"), QStringLiteral("pd_status"), second), QStringLiteral("1"));
    EXPECT_EQ(stockOf(QStringLiteral("B")), 45);

    // the single audit refuses at once
    EXPECT_EQ(auditStocktakingAsked(first).message, r.message);
    EXPECT_EQ(stockOf(QStringLiteral("A")), 100);
}

TEST_F(StocktakingTest, LinesFromTheQuantityDialogAndThePicker)
{
    TEntryDoc d = entry();
    // the book quantity is the stock when the dialog opened, even when it moves before OK
    const TStocktakingQtyInit init = stocktakingQtyInit(TStocktakingTarget::NewBasketRow, QStringLiteral("A"), 0);
    EXPECT_EQ(init.qty, 100);
    EXPECT_EQ(saveStocktakingQty(TStocktakingTarget::NewBasketRow, 0, QStringLiteral("A"), -1, init.goods.g_kc).message,
              QStringLiteral("数量不能为负数！"));
    addOpening(QStringLiteral("A"), dayText(-1), 5, 3.333);
    ASSERT_TRUE(saveStocktakingQty(TStocktakingTarget::NewBasketRow, 0, QStringLiteral("A"), 0, init.goods.g_kc).ok);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ts_dj,ts_sl from jxc_tempspxf where a_name='admin'")),
              (TableRows{{QStringLiteral("A"), 100.0, 0.0}}));

    // several at once: the basket's duplicate is reported once, the others come at their stock
    const TDocOutcome many = stocktakingPickerAddDirect({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, d.number);
    EXPECT_EQ(many.message, stocktakingDuplicateText());
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ts_dj,ts_sl from jxc_tempspxf where a_name='admin' order by id")),
              (TableRows{{QStringLiteral("A"), 100.0, 0.0}, {QStringLiteral("B"), 50.0, 50.0}, {QStringLiteral("C"), 10.0, 10.0}}));
    // "修改(F9)" of a basket row changes the count only
    const qint64 rowB = getSqlValue(QStringLiteral("select id from jxc_tempspxf where g_sn='B'")).toLongLong();
    EXPECT_EQ(stocktakingQtyInit(TStocktakingTarget::BasketRow, QStringLiteral("B"), rowB).qty, 50);
    ASSERT_TRUE(saveStocktakingQty(TStocktakingTarget::BasketRow, rowB, QStringLiteral("B"), 48, 999).ok);
    EXPECT_EQ(rows(QStringLiteral("select ts_dj,ts_sl from jxc_tempspxf where id=?"), {rowB}), (TableRows{{50.0, 48.0}}));
    ASSERT_EQ(commitStocktakingBasket(&d, QString()).value, QStringLiteral("3"));
    EXPECT_EQ(basketRowCount(), 0);

    // goods on the sheet are refused; a basket row of such goods is dropped at OK
    EXPECT_TRUE(stocktakingAlreadyAdded(QStringLiteral("B"), d.number));
    ASSERT_TRUE(saveStocktakingQty(TStocktakingTarget::NewBasketRow, 0, QStringLiteral("B"), 7, 50).ok);
    EXPECT_EQ(commitStocktakingBasket(&d, QString()).value, QStringLiteral("0"));
    const TStocktakingTotals t = stocktakingTotals(d.number);
    EXPECT_EQ(t.counted, 58);
    EXPECT_EQ(t.book, 160);

    // the picker lists the most sold goods first
    execSql(QStringLiteral("update jxc_goods set g_xspl=9 where g_sn='C'"));
    TGoodsPickFilter f;
    f.mostSoldFirst = true;
    EXPECT_EQ(inboundGoodsPage(f, 0).value(0).g_sn, QStringLiteral("C"));

    // "删除" takes the goods' line out
    const qint64 lineB = getSqlValue(QStringLiteral("select id from jxc_kcpdsp where g_sn='B'")).toLongLong();
    ASSERT_TRUE(deleteStocktakingEntryLine(lineB).ok);
    EXPECT_EQ(stocktakingLineCount(d.number), 2);
}

TEST_F(StocktakingTest, PendingSheetEditsRecomputeItsTotals)
{
    addOperator(QStringLiteral("张三"), QStringLiteral("300001"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
    const QString pd = saved({{QStringLiteral("A"), 98}, {QStringLiteral("B"), 50}});
    loginAs(QStringLiteral("张三"));
    const qint64 lineA = getSqlValue(QStringLiteral("select id from jxc_kcpdsp where g_sn='A'")).toLongLong();
    EXPECT_EQ(stocktakingQtyInit(TStocktakingTarget::PendingLine, QStringLiteral("A"), lineA).qty, 98);
    ASSERT_TRUE(saveStocktakingQty(TStocktakingTarget::PendingLine, lineA, QStringLiteral("A"), 101, 0).ok);
    EXPECT_EQ(rows(QStringLiteral("select pd_sl,kc_sl,a_name from jxc_kcpdsp where id=?"), {lineA}),
              (TableRows{{101.0, 100.0, QStringLiteral("张三")}}));
    EXPECT_EQ(rows(QStringLiteral("select pd_sl,kc_sl from jxc_kcpd where gl_djh=?"), {pd}), (TableRows{{151.0, 150.0}}));

    // the pending picker adds to that sheet
    ASSERT_TRUE(stocktakingPickerAddDirect({QStringLiteral("C")}, pd).ok);
    ASSERT_TRUE(commitStocktakingBasket(nullptr, pd).ok);
    EXPECT_EQ(rows(QStringLiteral("select pd_sl,kc_sl from jxc_kcpd where gl_djh=?"), {pd}), (TableRows{{161.0, 160.0}}));

    // a new date takes the number of that day; the lines follow
    const QString d = dayText(-4);
    const QString proposed = proposeNumberForDate(pd, dayText(0), d);
    const TDocOutcome moved = changeStocktakingDate(pd, proposed, d);
    ASSERT_TRUE(moved.ok);
    EXPECT_EQ(moved.value, proposed);
    EXPECT_EQ(rows(QStringLiteral("select pd_rq,pd_status from jxc_kcpd where gl_djh=?"), {proposed}),
              (TableRows{{d, 0}}));
    EXPECT_EQ(stocktakingLineCount(proposed), 3);
    EXPECT_EQ(stocktakingLineCount(pd), 0);
}

TEST_F(StocktakingTest, ImportStagesByPositionAndImportsTheGoodRows)
{
    TEntryDoc d = entry();
    struct Case
    {
        QStringList row;
        QString status, note;
    };
    const QList<Case> cases = {
        {{QStringLiteral("95"), QStringLiteral("A")}, QStringLiteral("0"), QStringLiteral("可顺利导入")},
        {{QString(), QStringLiteral("B")}, QStringLiteral("2"), QStringLiteral("数量不能为空")},
        {{QStringLiteral("-1"), QStringLiteral("B")}, QStringLiteral("2"), QStringLiteral("数量不能为负数")},
        {{QStringLiteral("3"), QStringLiteral("ZZ")}, QStringLiteral("2"), QStringLiteral("商品编号不正确")},
        {{QString(), QStringLiteral("ZZ")}, QStringLiteral("2"), QStringLiteral("商品编号不正确")},
        {{QStringLiteral("0"), QStringLiteral("A")}, QStringLiteral("0"), QStringLiteral("可顺利导入")},
    };
    QList<QStringList> sheet;
    for (const Case& c : cases)
        sheet << c.row;
    TLineImportRun run;
    ASSERT_TRUE(stageStocktakingImport(sheet, &run).ok);
    EXPECT_EQ(run.read, 6);
    EXPECT_EQ(run.failed, 4);
    const TableRows staged = rows(QStringLiteral("select ghs_sn,ts_note,ts_zje from jxc_tempspxf where a_name='admin' order by id"));
    ASSERT_EQ(staged.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(staged[i][0].toString(), cases[i].status) << i;
        EXPECT_EQ(staged[i][1].toString(), cases[i].note) << i;
    }
    EXPECT_EQ(staged[0][2].toDouble(), 100); // the stock when the workbook was read

    const TDocOutcome done = commitStocktakingImport(d, run);
    EXPECT_EQ(done.value, QStringLiteral("导入完毕\r\n\r\n共6条记录\r\n\r\n成功导入2条\r\n\r\n失败4条"));
    // the same goods twice in the workbook: two lines
    EXPECT_EQ(rows(QStringLiteral("select g_sn,pd_sl,kc_sl from jxc_kcpdsp where gl_djh=? order by id"), {d.number}),
              (TableRows{{QStringLiteral("A"), 95.0, 100.0}, {QStringLiteral("A"), 0.0, 100.0}}));
    EXPECT_EQ(basketRowCount(), 0);

    // a quantity that is no number stops the reading; the rows before it stay staged
    const TDocOutcome stopped =
        stageStocktakingImport({{QStringLiteral("1"), QStringLiteral("B")}, {QStringLiteral("x"), QStringLiteral("C")}}, &run);
    EXPECT_TRUE(stopped.refusedWithMessage());
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name='admin'")), QStringLiteral("1"));
    EXPECT_EQ(commitStocktakingImport(d, TLineImportRun{}).message, QStringLiteral("模板中没有数据，不能进行导入操作！"));
}

TEST_F(StocktakingTest, AGoodsItemOnSeveralLinesIsOneCount)
{
    // a workbook that counts a goods item on two shelves repeats it: A 100 in stock counted as 40 and
    // 60, C 10 counted as 4 and 3, B counted once (A keeps the ledger's own average: no row moves it)
    execSql(QStringLiteral("update jxc_goods set g_pjjj=3.33 where g_sn='A'"));
    TEntryDoc d = entry(dayText(-1));
    TLineImportRun run;
    ASSERT_TRUE(stageStocktakingImport({{QStringLiteral("40"), QStringLiteral("A")},
                                        {QStringLiteral("4"), QStringLiteral("C")},
                                        {QStringLiteral("60"), QStringLiteral("A")},
                                        {QStringLiteral("48"), QStringLiteral("B")},
                                        {QStringLiteral("3"), QStringLiteral("C")}},
                                       &run)
                    .ok);
    ASSERT_TRUE(commitStocktakingImport(d, run).ok);
    ASSERT_EQ(stocktakingLineCount(d.number), 5);
    const TStocktakingSaveResult r = saveStocktaking(d, QString());
    ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();

    const TAuditOutcome a = auditStocktaking(r.number);
    ASSERT_EQ(a.result, AuditResult::Posted) << a.reason.toStdString();
    // one row per goods item whose count differs, in the order of its first line
    EXPECT_EQ(rows(QStringLiteral("select g_sn,gl_sl,gl_sysl,gl_zje from jxc_goodslist where gl_djh=? order by id"), {r.number}),
              (TableRows{{QStringLiteral("C"), -3.0, -3.0, -3.0}, {QStringLiteral("B"), -2.0, -2.0, -4.0}}));
    EXPECT_EQ(stockOf(QStringLiteral("A")), 100);
    EXPECT_EQ(stockOf(QStringLiteral("B")), 48);
    EXPECT_EQ(stockOf(QStringLiteral("C")), 7);
    EXPECT_EQ(lastLog(), QStringLiteral("库存盘点单通过") + r.number + QStringLiteral("审核，共2个商品"));
    expectLedgerConsistent();

    // its cancel takes the one difference back
    gHandOff.unpostResult.clear();
    unpostStocktaking(r.number);
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    EXPECT_EQ(stockOf(QStringLiteral("C")), 10);
    expectLedgerConsistent();
}

TEST_F(StocktakingTest, CancelEveryDocumentAfterTheLastSheet)
{
    const QString older = saved({{QStringLiteral("C"), 9}}, dayText(-5));
    ASSERT_EQ(auditStocktaking(older).result, AuditResult::Posted);
    const QString pd = saved({{QStringLiteral("A"), 90}}, dayText(-3));
    ASSERT_EQ(auditStocktaking(pd).result, AuditResult::Posted);
    EXPECT_EQ(lastAuditedStocktaking().number, pd);
    EXPECT_EQ(cancelDocumentsAfter(dayText(-3)).value,
              QStringLiteral("取消审核完成，共0个单据，\r\n\r\n取消审核 0 个单据。"));

    const QString receipt = newReceipt(dayText(-2), kSupplier, {{QStringLiteral("A"), 10, 4}});
    audit(receipt);
    // a document of the sheet's own day with a time of day counts as later
    const QString sale = newSale(dayText(-3), QStringLiteral("100001"), {{QStringLiteral("B"), 2, 9}});
    audit(sale);
    execSql(QStringLiteral("update jxc_goodslist set gl_kdrq=? where gl_djh=?"), {dayText(-3) + QStringLiteral(" 10:15:00"), sale});
    EXPECT_EQ(documentsAfterStocktaking(dayText(-3)), (QStringList{receipt, sale}));

    // a failure half-way undoes every cancel
    const auto before = snapshot();
    EXPECT_THROW(cancelDocumentsAfter(dayText(-3),
                                      [](int done, int) {
                                          if (done == 2)
                                              throw DbError(QStringLiteral("磁盘已满"));
                                      }),
                 DbError);
    expectSameDatabase(before, snapshot());
    EXPECT_TRUE(gHandOff.context.isEmpty());

    prompt.questions.clear();
    QList<int> seen;
    const TDocOutcome r = cancelDocumentsAfter(dayText(-3), [&seen](int done, int total) { seen << done << total; });
    EXPECT_EQ(r.value, QStringLiteral("取消审核完成，共2个单据，\r\n\r\n取消审核 2 个单据。"));
    EXPECT_EQ(seen, (QList<int>{1, 2, 2, 2}));
    EXPECT_TRUE(prompt.questions.isEmpty()); // no confirmation per document
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), receipt), QStringLiteral("0"));
    EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), sale), QStringLiteral("0"));
    EXPECT_EQ(status(QStringLiteral("jxc_kcpd"), QStringLiteral("pd_status"), pd), QStringLiteral("1"));
    EXPECT_TRUE(gHandOff.context.isEmpty());
    expectLedgerConsistent();

    // now the last sheet can be cancelled and done again
    gHandOff.unpostResult.clear();
    unpostStocktaking(pd);
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
}

// The stock-shortage question of a document the batch cancels is asked before the batch's
// transaction (the suites fail a question asked inside one); No leaves that document audited, and
// with negative stock not allowed the refusal comes with the result instead of a box per document.
TEST_F(StocktakingTest, CancelAfterTheSheetAsksAboutShortagesBeforeItsTransaction)
{
    const QString pd = saved({{QStringLiteral("A"), 100}}, dayText(-3));
    ASSERT_EQ(auditStocktaking(pd).result, AuditResult::Posted);
    const QString receipt = newReceipt(dayText(-2), kSupplier, {{QStringLiteral("A"), 5, 4}});
    audit(receipt);
    const QString sale = newSale(dayText(-1), QStringLiteral("100001"), {{QStringLiteral("A"), 104, 9}});
    audit(sale);
    ASSERT_EQ(stockOf(QStringLiteral("A")), 1); // the receipt's cancel, first by number, would leave -4

    setParam(QStringLiteral("cs_kc"), 1);
    prompt.questions.clear();
    prompt.answers = {false};
    EXPECT_EQ(cancelDocumentsAfter(dayText(-3)).value, QStringLiteral("取消审核完成，共2个单据，\r\n\r\n取消审核 1 个单据。"));
    EXPECT_EQ(prompt.questions,
              QStringList{QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“A”：出库将会出现负库存，是否继续？")});
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), receipt), QStringLiteral("1"));
    EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), sale), QStringLiteral("0"));

    audit(sale);
    prompt.answers = {true};
    EXPECT_EQ(cancelDocumentsAfter(dayText(-3)).value, QStringLiteral("取消审核完成，共2个单据，\r\n\r\n取消审核 2 个单据。"));
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), receipt), QStringLiteral("0"));
    expectLedgerConsistent();

    // negative stock not allowed: nothing is asked, the refusal follows the result
    audit(receipt);
    audit(sale);
    setParam(QStringLiteral("cs_kc"), 0);
    prompt.questions.clear();
    prompt.messages.clear();
    EXPECT_EQ(cancelDocumentsAfter(dayText(-3)).value,
              QStringLiteral("取消审核完成，共2个单据，\r\n\r\n取消审核 1 个单据。\r\n\r\n"
                             "取消审核没有完成，单据和库存均未改动。\r\n\r\n"
                             "该单据中至少一种商品库存不足，\r\n\r\n“A”：不能出库！"));
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), receipt), QStringLiteral("1"));
    expectLedgerConsistent();
}

TEST_F(StocktakingTest, ListsShowDifferenceAndCurrentCostAmount)
{
    const QString pd = saved({{QStringLiteral("A"), 97}}, dayText(-2));
    ASSERT_EQ(auditStocktaking(pd).result, AuditResult::Posted);
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Kcpdcx1"));
    openStocktakingLines(pd, q);
    ASSERT_EQ(q->rowCount(), 1);
    EXPECT_EQ(q->value(0, QStringLiteral("cysl")).toDouble(), -3);
    // the audit's recompute left the goods the ledger's average of 3.33
    EXPECT_DOUBLE_EQ(q->value(0, QStringLiteral("ykje")).toDouble(), -9.99);
    // the amount follows the goods' cost of today, also for an audited sheet
    execSql(QStringLiteral("update jxc_goods set g_pjjj=5 where g_sn='A'"));
    openStocktakingLines(pd, q);
    EXPECT_EQ(q->value(0, QStringLiteral("ykje")).toDouble(), -15);

    openStocktakingDocList(dayText(-2), dayText(-2), pd.right(5));
    EXPECT_EQ(F_DataModule()->query(QStringLiteral("Q_Kcpdcx"))->rowCount(), 1);
    openStocktakingDocList(dayText(-1), dayText(0), QString());
    EXPECT_EQ(F_DataModule()->query(QStringLiteral("Q_Kcpdcx"))->rowCount(), 0);
    openStocktakingDetail(dayText(-30), dayText(0), QStringLiteral("甲"));
    EXPECT_EQ(F_DataModule()->query(QStringLiteral("Q_Kcpdcx2"))->rowCount(), 1);
    openStocktakingDetail(dayText(-30), dayText(0), QStringLiteral("乙"));
    EXPECT_EQ(F_DataModule()->query(QStringLiteral("Q_Kcpdcx2"))->rowCount(), 0);
}

TEST_F(StocktakingTest, SettledPeriodIsClosedToTheAudit)
{
    const QString pd = saved({{QStringLiteral("A"), 90}}, dayText(-7));
    execSql(QStringLiteral("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values (?,?,'库存盘点单',1,0,0)"),
            {dayText(0), dayText(-5)});
    const auto before = snapshot();
    const TAuditOutcome a = auditStocktaking(pd);
    EXPECT_EQ(a.result, AuditResult::Refused);
    EXPECT_TRUE(a.reason.contains(QStringLiteral("数据已结算到"))) << a.reason.toStdString();
    expectSameDatabase(before, snapshot());

    // saving with the audit at once is refused before anything is written
    setParam(QStringLiteral("cs_shdj"), 1);
    TEntryDoc d = entry(dayText(-6));
    addLines(d, {{QStringLiteral("B"), 40}});
    const auto beforeSave = snapshot();
    const TStocktakingSaveResult r = saveStocktaking(d, QString());
    EXPECT_TRUE(r.outcome.message.contains(QStringLiteral("数据已结算到"))) << r.outcome.message.toStdString();
    EXPECT_TRUE(r.number.isEmpty());
    expectSameDatabase(beforeSave, snapshot());
}
