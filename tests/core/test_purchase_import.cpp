// Purchase lines imported from a workbook written the way a user fills the shipped template.
#include "test_ledger_fixture.h"

#include "core/documents/docentry.h"
#include "core/documents/purchase.h"
#include "core/admin/session.h"
#include "platform/spreadsheet/spreadsheet.h"

#include <QDir>

namespace {

// Two known goods; only A001 has a barcode, so staged rows for A002 carry no barcode.
class PurchaseImportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Confirmations during staging and commit are answered Yes.
        prompt.defaultAnswer = true;
        addGoods(QStringLiteral("A001"), QStringLiteral("不锈钢螺丝"));
        addGoods(QStringLiteral("A002"), QStringLiteral("平垫片"));
        execSql(QStringLiteral("update jxc_goods set g_sptm='6901' where g_sn='A001'"));
    }

    // Writes the rows under the template's titles and reads the sheet back as the import dialog does.
    QList<QStringList> workbookRows(const QList<QVariantList>& rows)
    {
        TSheetData data;
        // The five titles, in the order the shipped template uses, as the last test checks.
        for (const char16_t* t : {u"商品编号", u"商品名称", u"单价", u"数量", u"备注"})
        {
            TSheetColumn c;
            c.caption = QString::fromUtf16(t);
            data.columns << c;
        }
        data.rows = rows;
        const QString path = folder->file(QStringLiteral("进货.xlsx"));
        QString error;
        // These use EXPECT rather than ASSERT because the helper must return a value; a failed
        // write shows up as an empty result below.
        EXPECT_TRUE(writeXlsx(path, data, &error)) << error.toStdString();
        QList<QStringList> read;
        QString sheet;
        EXPECT_TRUE(readFirstSheetRows(path, read, &sheet, &error)) << error.toStdString();
        EXPECT_FALSE(read.isEmpty());
        if (!read.isEmpty())
            read.removeFirst(); // the titles
        return read;
    }
};

} // namespace

TEST_F(PurchaseImportTest, RowsAreStagedWithTheirStatusAndTheImportableOnesBecomeLines)
{
    // The rows cover an importable row, a name that does not match its code, unknown goods, a
    // missing quantity, a negative quantity and an empty price.
    const QList<QStringList> rows = workbookRows({
        {QStringLiteral("A001"), QStringLiteral("不锈钢螺丝"), 12.5, 4, QStringLiteral("第一批")},
        {QStringLiteral("A002"), QStringLiteral("垫片"), 0.8, 100, QVariant()},           // name differs
        {QStringLiteral("X999"), QStringLiteral("没有的商品"), 1, 1, QVariant()},           // no such goods
        {QStringLiteral("X998"), QStringLiteral("没有的商品"), 1, QVariant(), QVariant()},  // no quantity: the later rule wins
        {QStringLiteral("A001"), QStringLiteral("不锈钢螺丝"), QVariant(), -2, QVariant()}, // quantity below 0
        {QStringLiteral("A001"), QStringLiteral("不锈钢螺丝"), QVariant(), 3, QVariant()},  // empty price counts as 0
    });
    ASSERT_EQ(rows.size(), 6);
    TLineImportRun run;
    const TDocOutcome staged = stagePurchaseImport(rows, &run);
    ASSERT_TRUE(staged.ok) << staged.message.toStdString();
    // Six rows read; three fail: the unknown goods, the missing quantity and the negative
    // quantity.
    EXPECT_EQ(run.read, 6);
    EXPECT_EQ(run.failed, 3);
    // ts_dzl holds the status: 0 imports, 1 imports despite the name mismatch, 2 is refused.
    // Amount is price × quantity (12.5 × 4 = 50) and an empty price stays 0. The note column lands
    // in t_ph.
    EXPECT_EQ(this->rows(QStringLiteral("select g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,dw_name,g_sptm,t_ph from jxc_tempspxf "
                                        "where a_name='admin' order by id")),
              (TableRows{
                  {QStringLiteral("A001"), 12.5, 4.0, 50.0, 0.0, QStringLiteral("可顺利导入"), QStringLiteral("个"), QStringLiteral("6901"), QStringLiteral("第一批")},
                  {QStringLiteral("A002"), 0.8, 100.0, 80.0, 1.0, QStringLiteral("商品名称和编号不一致"), QStringLiteral("个"), QString(), QString()},
                  {QStringLiteral("X999"), 1.0, 1.0, 1.0, 2.0, QStringLiteral("商品不存在"), QString(), QString(), QString()},
                  {QStringLiteral("X998"), 1.0, 0.0, 0.0, 2.0, QStringLiteral("数量不能为空"), QString(), QString(), QString()},
                  {QStringLiteral("A001"), 0.0, -2.0, 0.0, 2.0, QStringLiteral("数量不能为零或负数"), QStringLiteral("个"), QStringLiteral("6901"), QString()},
                  {QStringLiteral("A001"), 0.0, 3.0, 0.0, 0.0, QStringLiteral("可顺利导入"), QStringLiteral("个"), QStringLiteral("6901"), QString()},
              }));

    // Another operator's staging is not touched by this operator's import.
    execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name) values ('A002',1,1,1,0,'李四')"));
    TEntryDoc doc{provisionalNumber(purchaseReceiptKind(), dayText(0)), dayText(0)};
    const TDocOutcome done = commitPurchaseImport(doc, run);
    ASSERT_TRUE(done.ok);
    // Rows with status 0 and 1 become lines, three in all. Admin's staging is emptied and 李四's row
    // remains.
    EXPECT_EQ(done.value, QStringLiteral("导入完毕\r\n\r\n共6条记录\r\n\r\n成功导入3条\r\n\r\n失败3条\r\n\r\n重复的商品不能导入！"));
    EXPECT_EQ(this->rows(QStringLiteral("select g_sn,jh_dj,jh_sl,jh_zsl,jh_zje,t_ph from jxc_jhsp where gl_djh=? order by id"), {doc.number}),
              (TableRows{{QStringLiteral("A001"), 12.5, 4.0, 4.0, 50.0, QStringLiteral("第一批")},
                         {QStringLiteral("A002"), 0.8, 100.0, 100.0, 80.0, QString()},
                         {QStringLiteral("A001"), 0.0, 3.0, 3.0, 0.0, QString()}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name='admin'")), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name='李四'")), QStringLiteral("1"));
}

TEST_F(PurchaseImportTest, AnEmptySheetAndATextQuantity)
{
    const QString goodsBefore = getSqlValue(QStringLiteral("select count(*) from jxc_goods"));
    TLineImportRun run;
    // An empty sheet stages without error, and the commit is what refuses it.
    ASSERT_TRUE(stagePurchaseImport(workbookRows({}), &run).ok);
    TEntryDoc doc{provisionalNumber(purchaseReceiptKind(), dayText(0)), dayText(0)};
    EXPECT_EQ(commitPurchaseImport(doc, run).message, QStringLiteral("模板中没有数据，不能进行导入操作！"));

    // A quantity that is no number stops the reading; the rows before it stay staged, the text
    // never reaches a statement.
    const TDocOutcome stopped = stagePurchaseImport(
        workbookRows({{QStringLiteral("A001"), QStringLiteral("不锈钢螺丝"), 1, 2, QVariant()},
                      {QStringLiteral("A002"), QStringLiteral("平垫片"), 1, QStringLiteral("1);delete from jxc_goods;--"), QVariant()}}),
        &run);
    EXPECT_FALSE(stopped.ok);
    // The row number counts the title row, so the second data row is reported as row 3. The first
    // row stays staged and the goods table is unchanged.
    EXPECT_EQ(stopped.message, QStringLiteral("第3行的数量“1);delete from jxc_goods;--”不是有效的数字，导入已停止！"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name='admin'")), QStringLiteral("1"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods")), goodsBefore);
}

TEST(PurchaseImportTemplate, TheShippedTemplateHasTheFiveTitles)
{
    QList<QStringList> rows;
    QString sheet, error;
    // ORV_SOURCE_DIR must be defined by the build to point at the source tree holding the
    // resources folder.
    ASSERT_TRUE(readFirstSheetRows(QStringLiteral(ORV_SOURCE_DIR "/resources/模板文件/采购进货单模板.xlsx"), rows, &sheet, &error))
        << error.toStdString();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), (QStringList{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"),
                                         QStringLiteral("数量"), QStringLiteral("备注")}));
}
