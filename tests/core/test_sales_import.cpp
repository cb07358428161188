// Sale lines imported from a workbook written the way a user fills the shipped template: text in a
// number cell is a check text of its row, not a stop of the import.
#include "test_ledger_fixture.h"

#include "core/documents/docentry.h"
#include "core/documents/sales.h"
#include "core/admin/session.h"
#include "platform/spreadsheet/spreadsheet.h"

TEST(SalesImportTemplate, TheShippedTemplateHasTheSixTitlesAndReadsBackAsImportRows)
{
    QList<QStringList> rows;
    QString sheet, error;
    ASSERT_TRUE(readFirstSheetRows(QStringLiteral(ORV_SOURCE_DIR "/resources/模板文件/商品销售单模板.xlsx"), rows, &sheet, &error))
        << error.toStdString();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), (QStringList{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"),
                                         QStringLiteral("打折率"), QStringLiteral("数量"), QStringLiteral("备注")}));
}

class SalesImportTest : public LedgerTest
{
};

// A workbook is written with the six template titles, read back as the user's file would be, and
// staged; then only the rows staged without a failure are committed.
TEST_F(SalesImportTest, AFilledWorkbookIsStagedRowByRow)
{
    prompt.defaultAnswer = true;
    // The 2.0 expected in ls_cbj after the commit matches this third argument.
    addGoods(QStringLiteral("A001"), QStringLiteral("不锈钢螺丝"), 2);
    TSheetData data;
    for (const char16_t* t : {u"商品编号", u"商品名称", u"单价", u"打折率", u"数量", u"备注"}) {
        TSheetColumn c;
        c.caption = QString::fromUtf16(t);
        data.columns << c;
    }
    // The first row is valid, the second has text in its price cell, and the third has a goods
    // number holding a quote and SQL text, which must be staged as a goods number that does not
    // exist.
    data.rows = {
        {QStringLiteral("A001"), QStringLiteral("不锈钢螺丝"), 12.5, 0.9, 4, QStringLiteral("第一批")},
        {QStringLiteral("A001"), QStringLiteral("不锈钢螺丝"), QStringLiteral("十二元"), QVariant(), 1, QVariant()},
        {QStringLiteral("A001'); delete from jxc_goods; --"), QStringLiteral("x"), 1, QVariant(), 1, QVariant()},
    };
    const QString path = folder->file(QStringLiteral("销售.xlsx"));
    QString error;
    ASSERT_TRUE(writeXlsx(path, data, &error)) << error.toStdString();
    QList<QStringList> read;
    QString sheet;
    ASSERT_TRUE(readFirstSheetRows(path, read, &sheet, &error)) << error.toStdString();
    // The header row is dropped so that only the three data rows are staged.
    read.removeFirst();
    TLineImportRun run;
    ASSERT_TRUE(stageSaleImport(read, &run).ok);
    EXPECT_EQ(run.read, 3);
    // The two failures are rows two and three; each staged row keeps its own status in ghs_sn (0
    // passed, 2 failed) and its check text in ts_note, in row order.
    EXPECT_EQ(run.failed, 2);
    EXPECT_EQ(rows(QStringLiteral("select ghs_sn,ts_note from jxc_tempspxf where a_name='admin' order by id")),
              (TableRows{{QStringLiteral("0"), QStringLiteral("可顺利导入")},
                         {QStringLiteral("2"), QStringLiteral("单价不是有效的数字")},
                         {QStringLiteral("2"), QStringLiteral("商品不存在")}}));
    TEntryDoc doc{provisionalNumber(saleKind(), dayText(0)), dayText(0)};
    ASSERT_TRUE(commitSaleImport(doc, run).ok);
    // The total ls_zje is derived from price, rate and quantity: 12.5 × 0.9 × 4 = 45.0.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_dj,ls_dzl,ls_sl,ls_zje,ls_cbj from jxc_lsxssp where gl_djh=?"), {doc.number}),
              (TableRows{{QStringLiteral("A001"), 12.5, 0.9, 4.0, 45.0, 2.0}}));
    // One A001 row left in jxc_goods shows the third row's text was read as a value, not run as a
    // statement.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn='A001'")), QStringLiteral("1"));
}
