// A sale printed to PDF with what the sales core hands the report: the stored and the entry sale
// for operators with and without the sale-price right, the built-in layout when the template is
// missing, and the sales and sales-return lists through their shipped templates.
#include "docprinttest.h"

#include "core/common/capital.h"
#include "core/db/dbo.h"
#include "core/documents/docentry.h"
#include "core/common/paths.h"
#include "core/documents/sales.h"
#include "core/documents/salesreturn.h"
#include "core/admin/session.h"
#include "platform/report/report.h"
#include "platform/report/reportlayouts.h"
#include "reporttesthelpers.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

// Customer code and name shared by the seeding and the assertions, so the printed name can be
// checked exactly.
const QString kCustomer = QStringLiteral("300001");
const QString kCustomerName = QStringLiteral("余杭建材市场王记");

class SalesPrintTest : public DocPrintTest
{
protected:
    // When the base fixture reports it is not ready, seeding is skipped. The seeded sale's lines
    // total 3 × 12.5 + 10 × 0.85 = 37.5 + 8.5 = 46, the amount the later tests rely on.
    void SetUp() override
    {
        DocPrintTest::SetUp();
        if (!ready())
            return;
        addGoods(QStringLiteral("A001"), QStringLiteral("不锈钢内六角螺丝"));
        addGoods(QStringLiteral("A002"), QStringLiteral("镀锌平垫片M8"));
        addOpening(QStringLiteral("A001"), dayText(-30), 100, 6);
        addOpening(QStringLiteral("A002"), dayText(-30), 100, 0.4);
        addCustomer(kCustomer, kCustomerName, QStringLiteral("余杭区良渚"));
        djh = newSale(dayText(-2), kCustomer, {DocLine(QStringLiteral("A001"), 3, 12.5), DocLine(QStringLiteral("A002"), 10, 0.85)},
                      1, 40);
        // The note is written directly to the stored sale so that the printout can be checked for
        // it.
        execSql(QStringLiteral("update jxc_lsxsd set ls_note='送货上门' where gl_djh=?"), {djh});
    }

    // Prints with the built-in sales layout when builtin is set, built for the current sale-price
    // right. Otherwise it uses the shipped template named by the job. Returns the text taken from
    // the output.
    QString print(const TDocPrintJob& job, const QString& name, bool builtin = false)
    {
        TReport r;
        if (builtin)
            r.setTemplate(builtinSalesTemplate(gSession.canSeeSj));
        else
            loadShipped(r, job.templateFile);
        return printJobText(r, job, name);
    }

    // Number of the sale stored in SetUp.
    QString djh;
};

} // namespace

TEST_F(SalesPrintTest, TheSalePrintsWithPricesOnlyForAnOperatorWhoMaySeeThem)
{
    // Runs the same sale twice, switching only the sale-price right. The job must switch template
    // file and hide or show the unit price and line amount.
    for (const bool prices : {true, false}) {
        SCOPED_TRACE(prices ? "spxs.fr3" : "spxs4.fr3");
        gSession.canSeeSj = prices;
        const TDocPrintJob job = salePrintJob(djh);
        EXPECT_EQ(job.templateFile, prices ? QStringLiteral("spxs.fr3") : QStringLiteral("spxs4.fr3"));
        const QString text = print(job, prices ? QStringLiteral("with") : QStringLiteral("without"));
        EXPECT_TRUE(containsIgnoringSpaces(text, djh)) << text.toStdString();
        EXPECT_TRUE(text.contains(kCustomerName));
        EXPECT_TRUE(text.contains(QStringLiteral("不锈钢内六角螺丝")));
        EXPECT_TRUE(text.contains(QStringLiteral("镀锌平垫片M8")));
        EXPECT_TRUE(text.contains(QStringLiteral("送货上门")));
        // 3 x 12.50 = 37.50 only where sale prices may be seen
        EXPECT_EQ(containsIgnoringSpaces(text, QStringLiteral("37.50")), prices) << text.toStdString();
        EXPECT_EQ(containsIgnoringSpaces(text, QStringLiteral("12.50")), prices);
    }
}

TEST_F(SalesPrintTest, TheEntrySaleMovesTheBalanceOnlyWhenTheRestGoesToIt)
{
    gSession.canSeeSj = true;
    // Auditing posts the sale, so the customer's earlier balance is 6.
    audit(djh); // the customer owes 46 − 40 = 6
    TEntryDoc doc{provisionalNumber(saleKind(), dayText(0)), dayText(0)};
    ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral("A001")).ok);
    TSaleWindowPrint w;
    // The leading space is there to show that the khName variable comes back without it.
    w.customerName = QStringLiteral(" ") + kCustomerName;
    w.customer = kCustomer;
    w.dateText = dayText(0);
    w.note = QStringLiteral("先打印后保存");
    w.externalNumber = QStringLiteral("WX-778");
    w.owed = 150;
    w.paid = 100;
    // With settlement 1 the unpaid rest, 150 − 100 = 50, is added to the earlier 6, giving 56.
    // With settlement 0 the balance stays 6. The yf variable always holds the capital form of the
    // amount owed.
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        w.settlement = mode;
        const TDocPrintJob job = salePrintJob(doc.number, &w);
        EXPECT_EQ(job.variables.value(QStringLiteral("ljqkje")), mode == 1 ? QStringLiteral("56") : QStringLiteral("6"));
        EXPECT_EQ(job.variables.value(QStringLiteral("yf")), getCapitalAmount(QStringLiteral("150.00")));
        EXPECT_EQ(job.variables.value(QStringLiteral("khName")), kCustomerName);
        const QString text = print(job, QStringLiteral("entry%1").arg(mode));
        EXPECT_TRUE(text.contains(QStringLiteral("先打印后保存")));
        EXPECT_TRUE(containsIgnoringSpaces(text, QStringLiteral("WX-778")));
        EXPECT_TRUE(containsIgnoringSpaces(text, doc.number));
    }
}

TEST_F(SalesPrintTest, TheBuiltInLayoutPrintsWhenTheTemplateIsMissing)
{
    gSession.canSeeSj = false;
    const TDocPrintJob job = salePrintJob(djh);
    // Deletes the shipped template, and the probe confirms it can no longer load, before printing
    // through the built-in layout.
    ASSERT_TRUE(QFile::remove(programPath(QStringLiteral("report/") + job.templateFile)));
    TReport probe;
    EXPECT_FALSE(probe.load(programPath(QStringLiteral("report/") + job.templateFile)));
    const QString text = print(job, QStringLiteral("builtin"), true);
    EXPECT_TRUE(text.contains(QStringLiteral("商品销售单")));
    EXPECT_TRUE(text.contains(kCustomerName));
    EXPECT_TRUE(containsIgnoringSpaces(text, djh));
    // The sale-price right is off, so the 37.50 line amount must not appear in the built-in layout
    // either.
    EXPECT_FALSE(containsIgnoringSpaces(text, QStringLiteral("37.50")));
}

TEST_F(SalesPrintTest, TheSalesAndReturnListsPrintTheirRows)
{
    gSession.canSeeSj = true;
    audit(djh);
    // Builds list data. An unaudited sale of 5 × 1 = 5.00 shows in the pending sales list. An
    // audited return of 12.50 shows in the return lists as -12.50 or 12.50. An unaudited return of
    // 2 × 0.85 = 1.70 shows in the pending returns list as -1.70.
    newSale(dayText(-1), kCustomer, {DocLine(QStringLiteral("A002"), 5, 1)}, 1, 0);
    audit(newSalesReturn(dayText(-1), kCustomer, {DocLine(QStringLiteral("A001"), 1, 12.5)}, 0));
    newSalesReturn(dayText(0), kCustomer, {DocLine(QStringLiteral("A002"), 2, 0.85)}, 0);
    const QString from = dayText(-30), to = dayText(0);
    struct Case
    {
        const char* file;
        std::function<void(TSharedQuery*)> open;
        const char16_t* expect;
        const char16_t* title;
    };
    const QList<Case> cases = {
        {"spxsdsh", [](TSharedQuery* q) { openSalePending(QString(), QString(), q); }, u"5.00", u"销售审核单据清单"},
        {"spxsdjb", [&](TSharedQuery* q) { openSaleDocList(from, to, QString(), q); }, u"46.00", u"所有客户销售单据"},
        {"spxshzb", [&](TSharedQuery* q) { openSaleSummary(from, to, QString(), q); }, u"不锈钢内六角螺丝", u"商品销售汇总表"},
        {"spxsmxb", [&](TSharedQuery* q) { openSaleDetail(from, to, QString(), q); }, u"37.50", u"商品销售明细表"},
        {"xsthdsh", [](TSharedQuery* q) { openReturnPending(QString(), QString(), q); }, u"-1.70", u"待审核退货单"},
        {"xsthdjb", [&](TSharedQuery* q) { openReturnDocList(from, to, QString(), q); }, u"-12.50", u"顾客退货单据表"},
        {"xsthhzb", [&](TSharedQuery* q) { openReturnSummary(from, to, QString(), q); }, u"12.50", u"顾客退货汇总表"},
        {"xsthmxb", [&](TSharedQuery* q) { openReturnDetail(from, to, QString(), q); }, u"12.50", u"顾客退货明细表"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.file);
        SCOPED_TRACE(c.file);
        // The query has the same name as the template file and its data set, so setDataSet binds
        // it under the name the template expects.
        TSharedQuery q(name);
        c.open(&q);
        ASSERT_GT(q.rowCount(), 0);
        TReport r;
        QString err;
        ASSERT_TRUE(r.load(programPath(QStringLiteral("report/") + name + QStringLiteral(".fr3")), &err)) << err.toStdString();
        r.setDataSet(name, q);
        // Names starting with "xsth" are return lists and get the return variables; all others get
        // the sales list variables.
        r.setVariables(name.startsWith(QStringLiteral("xsth")) ? returnListPrintVariables(name, from, to)
                                                               : saleListPrintVariables(name, from, to));
        const QString pdf = folder->file(name + QStringLiteral(".pdf"));
        ASSERT_TRUE(r.exportPdf(pdf, &err)) << err.toStdString();
        keepSample(pdf);
        const QString text = pdfPagesText(pdf).join(u'\n');
        EXPECT_TRUE(containsIgnoringSpaces(text, QString::fromUtf16(c.expect))) << text.toStdString();
        EXPECT_TRUE(containsIgnoringSpaces(text, QString::fromUtf16(c.title))) << text.toStdString();
        // The pending lists ("dsh") are opened without the date range, so the start date is not
        // required in their printout.
        if (!name.endsWith(QLatin1String("dsh"))) {
            EXPECT_TRUE(containsIgnoringSpaces(text, from)) << text.toStdString();
        }
        EXPECT_TRUE(text.contains(QStringLiteral("杭州华联五金商贸有限公司")));
    }
}
