// The lists of the purchase return and production windows and the receipt and return statistics,
// and the entry prints of both, printed to PDF through the shipped templates with what the core
// hands the report, and read back as text.
#include "docprinttest.h"

#include "core/db/dbo.h"
#include "core/reports/inboundstats.h"
#include "core/db/pagedquery.h"
#include "core/common/paths.h"
#include "core/documents/production.h"
#include "core/documents/purchasereturn.h"
#include "core/admin/session.h"
#include "platform/report/report.h"
#include "platform/report/reportlayouts.h"
#include "reporttesthelpers.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

class InboundPrintTest : public DocPrintTest
{
protected:
    void SetUp() override
    {
        DocPrintTest::SetUp();
        if (!ready())
            return;
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_kc"), 1);
        gSession.canSeeJj = true;
        addGoods(QStringLiteral("A001"), QStringLiteral("不锈钢内六角螺丝"), 12.5);
        addGoods(QStringLiteral("A002"), QStringLiteral("镀锌平垫片M8"), 0.85);
        addSupplier(QStringLiteral("200001"), QStringLiteral("宁波紧固件制造厂"));
    }

    // A production document of 生产部 through the core; audited unless pending.
    static QString production(bool isReturn, const QString& goods, double qty, double price, bool pending = false)
    {
        TEntryDoc d{provisionalNumber(productionKind(isReturn), dayText(-1)), dayText(-1)};
        EXPECT_TRUE(productionPickerAddDirect({goods}).ok);
        const qint64 row = getSqlValue(QStringLiteral("select max(id) from jxc_tempspxf")).toLongLong();
        EXPECT_TRUE(saveProductionLine(TLineTarget::BasketRow, row, {goods, price, qty, price * qty, QString(), QString()}).ok);
        EXPECT_TRUE(commitProductionBasket(productionKind(isReturn), &d).ok);
        const TProductionSaveResult r =
            saveProduction(productionKind(isReturn), d, {QStringLiteral("生产部"), QStringLiteral("100002"), QStringLiteral("首件")});
        if (!pending) {
            EXPECT_EQ(auditProduction(r.number), AuditResult::Posted);
        }
        return r.number;
    }

    // The statistics' rows as the window prints them, newest first.
    static void openListing(TSharedQuery* q, const TSelect& s)
    {
        openQuery(q, QStringLiteral("select * from (") + s.sql + QStringLiteral(") q order by id desc"), s.args);
    }

    QString print(const QString& templateFile, const QString& dataSet, TSharedQuery* q, const QMap<QString, QString>& vars,
                  bool clearFirst = false)
    {
        TReport r;
        QString err;
        EXPECT_TRUE(r.load(programPath(QStringLiteral("report/") + templateFile), &err)) << err.toStdString();
        r.setDataSet(dataSet, *q);
        if (clearFirst)
            r.clearVariables();
        r.setVariables(vars);
        const QString pdf = folder->file(QString(templateFile).replace(QStringLiteral(".fr3"), QStringLiteral(".pdf")));
        EXPECT_TRUE(r.exportPdf(pdf, &err)) << err.toStdString();
        EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u';').toStdString();
        keepSample(pdf);
        return pdfPagesText(pdf).join(u'\n');
    }
};

} // namespace

TEST_F(InboundPrintTest, TheListsPrintTheirRows)
{
    const QString cj = newReceipt(dayText(-3), QStringLiteral("200001"),
                                  {DocLine(QStringLiteral("A001"), 10, 12.5), DocLine(QStringLiteral("A002"), 100, 0.85)});
    audit(cj);
    const QString ct = newPurchaseReturn(dayText(-2), QStringLiteral("200001"), {DocLine(QStringLiteral("A001"), 3, 12.5)}, 30);
    audit(ct);
    const QString ctPending = newPurchaseReturn(dayText(-1), QStringLiteral("200001"), {DocLine(QStringLiteral("A002"), 7, 0.85)}, 5);
    const QString sc = production(false, QStringLiteral("A001"), 4, 11.25);
    const QString scPending = production(false, QStringLiteral("A002"), 9, 0.5, true);
    const QString st = production(true, QStringLiteral("A001"), 2, 11.25);
    const QString stPending = production(true, QStringLiteral("A002"), 6, 0.5, true);
    const TDocKind& SC = productionKind(false);
    const TDocKind& ST = productionKind(true);
    const QString from = dayText(-30), to = dayText(0);

    struct Case
    {
        const char* file;
        std::function<void(TSharedQuery*)> open;
        QStringList expect; // values of the rows
        const char16_t* title;
    };
    const QList<Case> cases = {
        {"cgthdsh", [](TSharedQuery* q) { openPurchaseReturnPending(QString(), QString(), q); }, {ctPending, "-5.95"}, u"待审核采购退货单"},
        {"cgthdjb", [&](TSharedQuery* q) { openPurchaseReturnDocList(from, to, QString(), q); }, {ct, "-37.50", "-30.00"}, u"采购退货单据表"},
        {"cgthhzb", [&](TSharedQuery* q) { openPurchaseReturnSummary(from, to, QString(), q); }, {"不锈钢内六角螺丝", "37.50"}, u"采购退货汇总表"},
        {"cgthmxb", [&](TSharedQuery* q) { openPurchaseReturnDetail(from, to, QString(), q); }, {ct, "37.50"}, u"采购退货明细表"},
        {"scrkdsh", [&](TSharedQuery* q) { openProductionPending(SC, QString(), q); }, {scPending, "4.50", "生产部"}, u"待审核生产入库单"},
        {"scrkdjb", [&](TSharedQuery* q) { openProductionDocList(SC, from, to, QString(), QString(), q); }, {sc, "45.00"}, u"生产入库单据表"},
        {"scrkhzb", [&](TSharedQuery* q) { openProductionSummary(SC, from, to, QString(), QString(), q); }, {"不锈钢内六角螺丝", "45.00"}, u"生产入库汇总表"},
        {"scrkmxb", [&](TSharedQuery* q) { openProductionDetail(SC, from, to, QString(), QString(), q); }, {sc, "11.25"}, u"生产入库明细表"},
        {"sctkdsh", [&](TSharedQuery* q) { openProductionPending(ST, QString(), q); }, {stPending, "-3.00"}, u"待审核次品返工单"},
        {"sctkdjb", [&](TSharedQuery* q) { openProductionDocList(ST, from, to, QString(), QString(), q); }, {st, "-22.50"}, u"次品返工单据表"},
        {"sctkhzb", [&](TSharedQuery* q) { openProductionSummary(ST, from, to, QString(), QString(), q); }, {"不锈钢内六角螺丝", "-22.50"}, u"次品返工汇总表"},
        {"sctkmxb", [&](TSharedQuery* q) { openProductionDetail(ST, from, to, QString(), QString(), q); }, {st, "-22.50"}, u"次品返工明细表"},
        {"rktjb", [&](TSharedQuery* q) { openListing(q, statsListing(TStatsKind::Receipts, from, to, QString(), QString())); }, {cj, sc, "85.00", "生产部"}, u"入库统计表"},
        {"thtjb", [&](TSharedQuery* q) { openListing(q, statsListing(TStatsKind::Returns, from, to, QString(), QString())); }, {ct, st, "-37.50", "宁波紧固件制造厂"}, u"退货统计表"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.file);
        SCOPED_TRACE(c.file);
        TSharedQuery q(name);
        c.open(&q);
        ASSERT_GT(q.rowCount(), 0);
        const QString text = print(name + QStringLiteral(".fr3"), name, &q, inboundListPrintVariables(name, from, to));
        for (const QString& v : c.expect)
            EXPECT_TRUE(containsIgnoringSpaces(text, v)) << v.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(containsIgnoringSpaces(text, QString::fromUtf16(c.title))) << text.toStdString();
        EXPECT_EQ(containsIgnoringSpaces(text, from), !name.endsWith(QStringLiteral("dsh"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("杭州华联五金商贸有限公司")));
    }
    // the statistics print goes through its own call
    const TListPrint p = statsListPrint(TStatsKind::Receipts, from, to);
    TSharedQuery q(p.dataSet);
    openListing(&q, statsListing(TStatsKind::Receipts, from, to, QString(), QStringLiteral("d100002")));
    const QString text = print(p.templateFile, p.dataSet, &q, p.variables);
    EXPECT_TRUE(containsIgnoringSpaces(text, sc));
    EXPECT_FALSE(containsIgnoringSpaces(text, cj));
}

TEST_F(InboundPrintTest, EntryPrintsOfBothWindows)
{
    // production return from the entry tab: the window's date, department and note
    TEntryDoc d{provisionalNumber(productionKind(true), dayText(0)), dayText(0)};
    ASSERT_TRUE(productionPickerAddDirect({QStringLiteral("A001")}).ok);
    ASSERT_TRUE(commitProductionBasket(productionKind(true), &d).ok);
    const TDocPrintJob job = productionEntryPrintJob(productionKind(true), d.number, dayText(0), QStringLiteral("生产部"),
                                                     QStringLiteral("返工处理"));
    EXPECT_EQ(job.templateFile, QStringLiteral("sctkd.fr3"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")), QStringLiteral("打印生产退回单"));
    TSharedQuery lines(QStringLiteral("Q_GoodsPrin"));
    openQuery(&lines, job.lines.sql, job.lines.args);
    QString text = print(job.templateFile, QStringLiteral("frxDBDataset1"), &lines, job.variables, job.clearVariablesFirst);
    EXPECT_TRUE(text.contains(QStringLiteral("返工处理"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("生产部")));
    EXPECT_TRUE(text.contains(QStringLiteral("不锈钢内六角螺丝")));

    // purchase return from the entry tab: amounts in capitals
    TEntryDoc r{provisionalNumber(purchaseReturnKind(), dayText(0)), dayText(0)};
    ASSERT_TRUE(purchaseReturnPickerAdd({QStringLiteral("A002")}).ok);
    ASSERT_TRUE(commitPurchaseReturnBasket(&r).ok);
    TReturnWindowPrint w{QStringLiteral("宁波紧固件制造厂"), QStringLiteral("200001"), dayText(0), QStringLiteral("破损退回"), 20, 20};
    const TDocPrintJob rj = purchaseReturnPrintJob(r.number, &w);
    EXPECT_EQ(rj.variables.value(QStringLiteral("yf")), QStringLiteral("贰拾元整"));
    EXPECT_EQ(rj.variables.value(QStringLiteral("ghsLxr")), QStringLiteral("王经理"));
    TSharedQuery rl(QStringLiteral("Q_GoodsPrin"));
    openQuery(&rl, rj.lines.sql, rj.lines.args);
    text = print(rj.templateFile, QStringLiteral("frxDBDataset1"), &rl, rj.variables, rj.clearVariablesFirst);
    EXPECT_TRUE(text.contains(QStringLiteral("破损退回"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("镀锌平垫片M8")));
}
