/*
 * Exercises the goods label list, barcode labels, price tags and the goods list report against the
 * fixture database, exporting each report to PDF and reading it back with external tools. SetUp
 * copies the three report templates into the program's report folder and adds five goods. Two of
 * these goods share one barcode and two have none. Tests that need pdftotext, pdftoppm or zbarimg
 * skip themselves when the tool is not installed. Most checks count goods names or the company
 * name in the extracted PDF text.
 */
#include "goodsfixture.h"
#include "reporttesthelpers.h"

#include "core/db/dbo.h"
#include "core/basicdata/labels.h"
#include "core/admin/session.h"
#include "platform/barcode/barcode.h"
#include "core/common/paths.h"
#include "platform/report/goodsprint.h"
#include "platform/report/report.h"

#include <QDir>
#include <QFile>

namespace {

class GoodsLabelsTest : public GoodsTest
{
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        // mkpath also succeeds when the folder exists; the copies below need it because
        // QFile::copy does not create directories.
        QDir().mkpath(programPath(QStringLiteral("report")));
        // QFile::copy refuses to overwrite an existing file, so a template left in place would
        // fail this assertion, and ASSERT in SetUp stops the test before any goods are added.
        for (const char* f : {"txm.fr3", "goodsprice.fr3", "spxx.fr3"})
            ASSERT_TRUE(QFile::copy(QDir(shippedTemplateDir()).filePath(QString::fromLatin1(f)), programPath(QStringLiteral("report/") + f)));
        // The third argument is the category code and the fourth the barcode: L001 carries an
        // EAN-13 number, while L004 and L005 carry the same Code 128 text.
        addGoodsRow(QStringLiteral("L001"), QStringLiteral("不锈钢内六角螺丝"), QStringLiteral("1000"), QStringLiteral("6901234567892"));
        addGoodsRow(QStringLiteral("L002"), QStringLiteral("镀锌平垫片"));          // no barcode
        addGoodsRow(QStringLiteral("L003"), QStringLiteral("尼龙自锁螺母"));        // no barcode either
        addGoodsRow(QStringLiteral("L004"), QStringLiteral("膨胀螺栓"), QStringLiteral("1000"), QStringLiteral("HW-M8-0002"));
        addGoodsRow(QStringLiteral("L005"), QStringLiteral("弹簧垫圈"), QStringLiteral("1000"), QStringLiteral("HW-M8-0002")); // shared
    }
    QString render(TReport& r, const QString& name)
    {
        // EXPECT rather than ASSERT keeps the path returned after a failed export, so the caller's
        // text checks still run and report their own failures.
        const QString pdf = folder->file(name + QStringLiteral(".pdf"));
        EXPECT_TRUE(r.exportPdf(pdf));
        return pdf;
    }
};

TEST_F(GoodsLabelsTest, CopiesMustBeAWholeNumberOfAtLeastOne)
{
    const QString refusal = QStringLiteral("打印数量必须是大于0的整数！");
    // Zero, negatives, fractions, empty and non-numeric text all get the same refusal; the input
    // is streamed so a failure names it.
    for (const char* copies : {"0", "-1", "2.5", "", "abc"})
        EXPECT_EQ(addToLabelList(QStringLiteral("L001"), QString::fromLatin1(copies)).message, refusal) << copies;
    // A goods number of only spaces counts as empty, while an unknown number gets its own message.
    EXPECT_EQ(addToLabelList(QStringLiteral(" "), QStringLiteral("1")).message, QStringLiteral("请输入商品编号！"));
    EXPECT_EQ(addToLabelList(QStringLiteral("NONE"), QStringLiteral("1")).message, QStringLiteral("系统中没有所查询的商品，请核对后输入！"));
    // None of the refused calls may leave a row in jxc_tm.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_tm")), 0);

    // Surrounding spaces are trimmed, so this adds L001 with 2 copies.
    ASSERT_TRUE(addToLabelList(QStringLiteral(" L001 "), QStringLiteral("2")).ok);
    // Adding a number already in the list asks whether to accumulate; the queued false answer
    // declines, the call fails and the count stays 2.
    prompt.answers = {false};
    EXPECT_FALSE(addToLabelList(QStringLiteral("L001"), QStringLiteral("3")).ok);
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("商品编号已经存在，是否累加条码数量？"));
    EXPECT_EQ(labelCopies(QStringLiteral("L001")), 2);
    // The repeated add succeeds and accumulates 2 + 3 = 5 copies.
    ASSERT_TRUE(addToLabelList(QStringLiteral("L001"), QStringLiteral("3")).ok);
    EXPECT_EQ(labelCopies(QStringLiteral("L001")), 5);

    EXPECT_EQ(setLabelCopies(QStringLiteral("L001"), -1).message, QStringLiteral("数量不能小于0！"));
    // Zero copies is accepted and the row is kept, but fillLabelRows then yields no label rows.
    ASSERT_TRUE(setLabelCopies(QStringLiteral("L001"), 0).ok);
    EXPECT_EQ(fillLabelRows(), 0) << "0 copies print nothing";
    ASSERT_TRUE(removeFromLabelList(QStringLiteral("L001")).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_tm")), 0);
}

TEST_F(GoodsLabelsTest, LabelsPrintTheirOwnGoodsAndScanBackToTheirCodes)
{
    if (!haveTool(QStringLiteral("zbarimg")) || !haveTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm is not installed";
    // Copies 2 + 1 + 1 give the four label rows prepareBarcodeLabels reports; L003 and L005 are
    // never added, so their names must not appear even though L005 shares L004's barcode.
    ASSERT_TRUE(addToLabelList(QStringLiteral("L001"), QStringLiteral("2")).ok);
    ASSERT_TRUE(addToLabelList(QStringLiteral("L002"), QStringLiteral("1")).ok);
    ASSERT_TRUE(addToLabelList(QStringLiteral("L004"), QStringLiteral("1")).ok);
    TReport r;
    EXPECT_EQ(prepareBarcodeLabels(r), 4);
    const QString pdf = render(r, QStringLiteral("labels"));
    const QString text = pdfPagesText(pdf).join(QString());
    EXPECT_EQ(text.count(QStringLiteral("不锈钢内六角螺丝")), 2) << "one label per copy";
    EXPECT_EQ(text.count(QStringLiteral("镀锌平垫片")), 1) << "a goods item without barcode prints its own label";
    EXPECT_EQ(text.count(QStringLiteral("尼龙自锁螺母")), 0) << "another goods without barcode is not printed";
    EXPECT_EQ(text.count(QStringLiteral("膨胀螺栓")), 1);
    EXPECT_EQ(text.count(QStringLiteral("弹簧垫圈")), 0) << "a shared barcode does not print the other goods";

    // Renders at 300 dpi into one PNG; -singlefile drops the page suffix, which is why the image
    // is read back as labels.png.
    const ToolRun png = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                                              QStringLiteral("-singlefile"), QStringLiteral("-H"), QStringLiteral("1400"), pdf,
                                                              folder->file(QStringLiteral("labels"))});
    ASSERT_EQ(png.exitCode, 0);
    // L001's two copies scan as two identical symbols, hence removeDuplicates, and sorting puts
    // the CODE-128 entry first; L002 has no barcode and adds no symbol.
    QStringList scanned = decodeBarcodes(folder->file(QStringLiteral("labels.png")));
    scanned.removeDuplicates();
    scanned.sort();
    EXPECT_EQ(scanned, (QStringList{QStringLiteral("CODE-128:HW-M8-0002"), QStringLiteral("EAN-13:6901234567892")}));
}

TEST_F(GoodsLabelsTest, PriceTagsShowTheCompanyShortName)
{
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The short name is changed and the system parameters reloaded before any report is prepared,
    // so the tag shows the new value exactly once.
    execSql(QStringLiteral("update jxc_company set c_jc=?"), {QStringLiteral("华联五金")});
    loadSystemParameters();
    // Price 18.8 must print with two decimals; containsIgnoringSpaces tolerates spaces in the
    // extracted text.
    execSql(QStringLiteral("update jxc_goods set g_sj=18.8,g_sccs='浙江宁波' where g_sn='L001'"));
    const qint64 id = value(QStringLiteral("select id from jxc_goods where g_sn='L001'")).toLongLong();

    TReport r;
    preparePriceTag(r, id);
    QString text = pdfPagesText(render(r, QStringLiteral("tag"))).join(QString());
    EXPECT_EQ(text.count(QStringLiteral("华联五金")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("不锈钢内六角螺丝")));
    EXPECT_TRUE(text.contains(QStringLiteral("浙江宁波")));
    EXPECT_TRUE(containsIgnoringSpaces(text, QStringLiteral("18.80")));

    // all listed goods: a search text ignores the category, a category is matched exactly
    execSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='L005'"));
    // Collects g_sn of every returned row in query order. L005 was just given g_jy=1, which keeps
    // it out of the lists unless the third argument is true.
    auto names = [](QSqlQuery q) {
        QStringList out;
        while (q.next())
            out << variantText(q.value(QStringLiteral("g_sn")));
        return out;
    };
    // 螺 matches L001, L003 and L004 although category 9999 holds none of them, so a search text
    // replaces the category filter.
    EXPECT_EQ(names(priceTagRowsForList(QStringLiteral("螺"), QStringLiteral("9999"), false)),
              (QStringList{QStringLiteral("L001"), QStringLiteral("L003"), QStringLiteral("L004")}));
    // All five goods are in category 1000; dropping L005 gives 4, including it gives 5, and 10 is
    // not taken as a prefix of 1000.
    EXPECT_EQ(names(priceTagRowsForList(QString(), QStringLiteral("1000"), false)).size(), 4);
    EXPECT_EQ(names(priceTagRowsForList(QString(), QStringLiteral("1000"), true)).size(), 5);
    EXPECT_TRUE(names(priceTagRowsForList(QString(), QStringLiteral("10"), false)).isEmpty());

    TReport tags;
    preparePriceTags(tags, QString(), QStringLiteral("1000"), false);
    text = pdfPagesText(render(tags, QStringLiteral("tags"))).join(QString());
    EXPECT_EQ(text.count(QStringLiteral("华联五金")), 4) << "one tag per listed goods";
}

TEST_F(GoodsLabelsTest, GoodsListPrintsTheListedGoodsWithTheirCategory)
{
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Only the category code is set; openGoodsList fills the shared Q_Goods query, which
    // prepareGoodsList then reads.
    TGoodsListFilter f;
    f.categoryCode = QStringLiteral("1000");
    TSharedQuery* list = F_DataModule()->query(QStringLiteral("Q_Goods"));
    openGoodsList(f, list);
    TReport r;
    // The third argument is the category name printed in the header, checked below.
    prepareGoodsList(r, *list, QStringLiteral("默认类别"));
    EXPECT_EQ(r.loadStatus(), TRptLoadStatus::Loaded);
    const QString text = pdfPagesText(render(r, QStringLiteral("goods"))).join(QString());
    EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u';').toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(text, QStringLiteral("商品信息表")));
    EXPECT_TRUE(text.contains(QStringLiteral("商品类别：默认类别")));
    for (const char* name : {"不锈钢内六角螺丝", "镀锌平垫片", "尼龙自锁螺母", "膨胀螺栓", "弹簧垫圈"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
    // The footer counts all five goods of category 1000.
    EXPECT_TRUE(containsIgnoringSpaces(text, QStringLiteral("商品合计：5种")));
}

} // namespace
