// A saved purchase receipt and the purchase window's lists printed to PDF through the shipped
// templates with what the core hands the report, and read back as text.
#include "docprinttest.h"

#include "core/db/dbo.h"
#include "core/documents/docentry.h"
#include "core/common/paths.h"
#include "core/documents/purchase.h"
#include "core/admin/session.h"
#include "platform/report/report.h"
#include "platform/report/reportlayouts.h"
#include "reporttesthelpers.h"

#include <QDir>
#include <QFile>

namespace {

class PurchasePrintTest : public DocPrintTest
{
protected:
    void SetUp() override
    {
        // Runs the base fixture's setup first; when it reports not ready, the method returns
        // before any goods, supplier or receipt is added, so djh stays empty.
        DocPrintTest::SetUp();
        if (!ready())
            return;
        addGoods(QStringLiteral("A001"), QStringLiteral("不锈钢内六角螺丝"));
        addGoods(QStringLiteral("A002"), QStringLiteral("镀锌平垫片M8"));
        addSupplier(QStringLiteral("200001"), QStringLiteral("宁波紧固件制造厂"));
        // The two lines give 3 x 12.5 = 37.50 and 10 x 0.85 = 8.50, so the receipt totals 46.00.
        // The tests look for these amounts on the receipt and in the document list. The receipt is
        // dated two days back, which puts it inside the lists' range of dayText(-30) to
        // dayText(0).
        djh = newReceipt(dayText(-2), QStringLiteral("200001"),
                         {DocLine(QStringLiteral("A001"), 3, 12.5), DocLine(QStringLiteral("A002"), 10, 0.85)}, 1, 40);
        // The note is written straight into the saved header row, so the Note variable the tests
        // expect can only come from what is stored for djh.
        execSql(QStringLiteral("update jxc_jhd set j_note='到货验收' where gl_djh=?"), {djh});
    }

    // Renders a print job through the shipped template that the job names and returns the PDF's
    // text under the given file name. Any report warning, such as an unknown field or variable,
    // fails the calling test.
    QString printJob(const TDocPrintJob& job, const QString& name)
    {
        TReport r;
        loadShipped(r, job.templateFile);
        const QString text = printJobText(r, job, name);
        EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u';').toStdString();
        return text;
    }

    // Number of the purchase receipt saved in SetUp; every test here prints or lists it.
    QString djh;
};

} // namespace

TEST_F(PurchasePrintTest, TheReceiptPrintsWithPricesOnlyForAnOperatorWhoMaySeeThem)
{
    // Both operator rights are tried against the same saved receipt. SCOPED_TRACE names the
    // template each pass expects, so a failure shows which form it came from.
    for (const bool prices : {true, false}) {
        SCOPED_TRACE(prices ? "cgjh.fr3" : "cgjh2.fr3");
        // The right to see purchase prices chooses the template: true gives cgjh.fr3 and false
        // gives cgjh2.fr3.
        gSession.canSeeJj = prices;
        const TDocPrintJob job = purchasePrintJob(djh);
        EXPECT_EQ(job.templateFile, prices ? QStringLiteral("cgjh.fr3") : QStringLiteral("cgjh2.fr3"));
        // The supplier name, the date and the note are read back from the stored receipt, not
        // passed in by the test.
        EXPECT_EQ(job.variables.value(QStringLiteral("ghsName")), QStringLiteral("宁波紧固件制造厂"));
        EXPECT_EQ(job.variables.value(QStringLiteral("jhDate")), dayText(-2));
        EXPECT_EQ(job.variables.value(QStringLiteral("Note")), QStringLiteral("到货验收"));
        const QString text = printJob(job, prices ? QStringLiteral("with") : QStringLiteral("without"));
        // The document number and the date are matched with spaces ignored, while names and the
        // note must appear exactly.
        EXPECT_TRUE(containsIgnoringSpaces(text, djh)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("宁波紧固件制造厂")));
        EXPECT_TRUE(text.contains(QStringLiteral("不锈钢内六角螺丝")));
        EXPECT_TRUE(text.contains(QStringLiteral("镀锌平垫片M8")));
        EXPECT_TRUE(containsIgnoringSpaces(text, dayText(-2)));
        EXPECT_TRUE(text.contains(QStringLiteral("到货验收")));
        // 3 x 12.50 = 37.50 and the total 46.00 only where prices may be seen
        EXPECT_EQ(containsIgnoringSpaces(text, QStringLiteral("37.50")), prices) << text.toStdString();
        // The unit price follows the same rule as the line amount: it is shown only when prices
        // may be seen.
        EXPECT_EQ(containsIgnoringSpaces(text, QStringLiteral("12.50")), prices);
    }
    // After both prints, the newest log row must carry the purchase print note, so printing a
    // receipt leaves a log entry.
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")), QStringLiteral("打印采购进货单"));
}

// Prints an entry that exists only in the purchase window. It has a provisional number, one line
// saved through savePurchaseLine, and header fields taken from TPurchaseWindowPrint.
TEST_F(PurchasePrintTest, TheEntryDocumentPrintsFromTheWindowsFields)
{
    gSession.canSeeJj = true;
    // The provisional number is derived from the purchase receipt kind and today's date.
    TEntryDoc doc{provisionalNumber(purchaseReceiptKind(), dayText(0)), dayText(0)};
    ASSERT_TRUE(savePurchaseLine(TPurchaseLineMode::New, &doc, 0,
                                 {QStringLiteral("A001"), 4, 5, 20, QString(), QString(), QString()})
                    .ok);
    // The header values the window would hold; the supplier name is passed with its surrounding
    // spaces.
    TPurchaseWindowPrint w;
    w.supplierName = QStringLiteral(" 宁波紧固件制造厂 ");
    w.supplier = QStringLiteral("200001");
    w.date = dayText(0);
    w.note = QStringLiteral("先打印后保存");
    w.externalNumber = QStringLiteral("WX-778");
    w.payable = 20;
    w.paid = 20;
    // Passing &w makes purchasePrintJob take the header from the window struct.
    const TDocPrintJob job = purchasePrintJob(doc.number, &w);
    // The payable of 20 comes back in yf as capitals; checker stays empty for this entry.
    EXPECT_EQ(job.variables.value(QStringLiteral("yf")), QStringLiteral("贰拾元整"));
    EXPECT_EQ(job.variables.value(QStringLiteral("ghsLxr")), QStringLiteral("王经理"));
    EXPECT_EQ(job.variables.value(QStringLiteral("checker")), QString());
    const QString text = printJob(job, QStringLiteral("entry"));
    EXPECT_TRUE(text.contains(QStringLiteral("先打印后保存")));
    EXPECT_TRUE(containsIgnoringSpaces(text, QStringLiteral("WX-778")));
    EXPECT_TRUE(containsIgnoringSpaces(text, doc.number));
}

TEST_F(PurchasePrintTest, TheListsPrintTheirRows)
{
    // Posting djh moves it out of the pending list. The receipt made next (5 x 1 = 5.00) is left
    // unaudited, so it is the row that cgjhdsh must show.
    ASSERT_EQ(auditPendingPurchase(djh), AuditResult::Posted);
    const QString pending = newReceipt(dayText(-1), QStringLiteral("200001"), {DocLine(QStringLiteral("A002"), 5, 1)}, 1, 0);
    // Each case ties a template base name to the routine that fills its query, a value expected in
    // a row and the list's title.
    struct Case
    {
        const char* file;
        std::function<void(TSharedQuery*)> open;
        const char16_t* expect; // a value of a row
        const char16_t* title;
    };
    const QString from = dayText(-30), to = dayText(0);
    // 46.00 is the total of djh and 37.50 is its first line; the summary is checked by a goods
    // name instead. The document list filters on a part of the supplier's name.
    const QList<Case> cases = {
        {"cgjhdsh", [](TSharedQuery* q) { openPurchasePending(QString(), QString(), q); }, u"5.00", u"待审核采购单"},
        {"cgjhdjb", [&](TSharedQuery* q) { openPurchaseDocList(from, to, QStringLiteral("宁波"), q); }, u"46.00", u"供货商采购业务单据表"},
        {"cgjhhzb", [&](TSharedQuery* q) { openPurchaseSummary(from, to, QString(), q); }, u"不锈钢内六角螺丝", u"采购入库汇总表"},
        {"cgjhmxb", [&](TSharedQuery* q) { openPurchaseDetail(from, to, QString(), q); }, u"37.50", u"采购入库明细表"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.file);
        SCOPED_TRACE(c.file);
        // The query is named after the template, and setDataSet binds it under that same name.
        TSharedQuery q(name);
        c.open(&q);
        ASSERT_GT(q.rowCount(), 0);
        TReport r;
        QString err;
        ASSERT_TRUE(r.load(programPath(QStringLiteral("report/") + name + QStringLiteral(".fr3")), &err)) << err.toStdString();
        r.setDataSet(name, q);
        // from and to become the list's date variables. Every list except cgjhdsh must then print
        // from; cgjhdsh is opened with no dates.
        r.setVariables(purchaseListPrintVariables(name, from, to));
        const QString pdf = folder->file(name + QStringLiteral(".pdf"));
        ASSERT_TRUE(r.exportPdf(pdf, &err)) << err.toStdString();
        keepSample(pdf);
        const QString text = pdfPagesText(pdf).join(u'\n');
        EXPECT_TRUE(containsIgnoringSpaces(text, QString::fromUtf16(c.expect))) << text.toStdString();
        EXPECT_TRUE(containsIgnoringSpaces(text, QString::fromUtf16(c.title))) << text.toStdString();
        if (name != QLatin1String("cgjhdsh")) {
            EXPECT_TRUE(containsIgnoringSpaces(text, from)) << text.toStdString();
        }
        // The company name the base fixture stores must appear on every list.
        EXPECT_TRUE(text.contains(QStringLiteral("杭州华联五金商贸有限公司")));
    }
    // pending is only checked to have been created.
    EXPECT_FALSE(pending.isEmpty());
}
