// The import windows of the basic data driven through their pages on small workbooks written in
// the test: the field-mapped wizards of customers, suppliers and goods, and the positional
// importers of auxiliary units, prices, shelves and bills of materials.
#include "partnerfixture.h"

#include "basicdata/importdialogs.h"
#include "basicdata/importwin.h"
#include "core/basicdata/importsheet.h"
#include "forms/formkit.h"
#include "platform/spreadsheet/sheetchild.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "widgets/dbtree.h"
#include "widgets/filedialogs.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTableWidget>

#include <sys/stat.h>

namespace {

// A null QVariant stands for a blank cell in the workbook rows.
const QVariant kEmpty;

// Import tests on a fresh account. The file dialogs are answered from files.answers, and each
// workbook is written to the test folder.
class ImportWinTest : public PartnerWinTest
{
protected:
    // Writes a workbook (.xlsx) with the header and the rows and queues it as the answer of the
    // next file dialog.
    void queueBook(const QStringList& header, const QList<QVariantList>& rows)
    {
        TSheetData d;
        for (const QString& h : header)
            d.columns << TSheetColumn{h, 12, QString(), false};
        d.rows = rows;
        // The counter gives each call its own file, book1.xlsx, book2.xlsx and so on, so two
        // queued books never overwrite each other.
        const QString path = folder->file(QStringLiteral("book%1.xlsx").arg(++m_books));
        QString error;
        // If writing fails, the ASSERT leaves this helper before anything is queued. The dialog
        // that follows then finds no answer.
        ASSERT_TRUE(writeWorkbook(path, TWorkbookKind::Xlsx, d, &error)) << error.toStdString();
        files.answers << TFileChoice{true, path, 1};
    }
    // Inserts goods with sale price 10 and tier prices 1 to 5. jj fills the four cost columns
    // g_jj, g_scjj, g_cbj and g_pjjj, so the default of 4 makes every cost 4.
    void goods(const char* sn, const char* name, const char* unit = "个", double jj = 4)
    {
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_scjj,g_cbj,g_pjjj,g_jy) "
                               "values (?,?,?,?,10,1,2,3,4,5,?,?,?,0)"),
                {QString::fromUtf8(sn), QString::fromUtf8(name), QString::fromUtf8(unit), jj, jj, jj, jj});
    }
    static QString cell(const QWidget* w, const char* grid, int row, int column)
    {
        auto* t = child<QTableWidget>(w, grid);
        return t && t->item(row, column) ? t->item(row, column)->text() : QStringLiteral("<none>");
    }

    FileDialogScope files;

private:
    int m_books = 0;
};

// The workbook has five rows. The row with no customer name is dropped, which leaves four records:
// 华联超市, 普通客户, 小卖部 and 不要的, at grid rows 0 to 3.
TEST_F(ImportWinTest, CustomerWizardMapsImportsAndSummarises)
{
    queueBook({Q("客户名称"), Q("联系人"), Q("期初应收"), Q("所属地区"), Q("其他")},
              {{Q("华联超市"), Q("张三"), 100, Q("滨海新区"), QStringLiteral("x")},
               {Q("普通客户"), kEmpty, kEmpty, kEmpty, kEmpty},
               {kEmpty, Q("无名"), kEmpty, kEmpty, kEmpty},
               {Q("小卖部"), kEmpty, kEmpty, kEmpty, kEmpty},
               {Q("不要的"), kEmpty, kEmpty, kEmpty, kEmpty}});
    TFieldImportWizard w(TFieldImportKind::Customers);
    EXPECT_EQ(w.windowTitle(), Q("导入客户数据"));
    // The customer wizard starts on page 3, the file page, and its next button stays off until a
    // workbook has been read.
    EXPECT_EQ(w.page(), 3);
    EXPECT_FALSE(child<QPushButton>(&w, "btnNext3")->isEnabled());

    click(&w, "btnOpen");
    EXPECT_EQ(child<QGroupBox>(&w, "RzGroupBox3")->title(), Q("请选择要导入的字段（共5个字段）"));
    auto* map = child<QTableWidget>(&w, "cxGridView");
    ASSERT_EQ(map->rowCount(), 5);
    EXPECT_EQ(map->item(0, 0)->checkState(), Qt::Checked);
    // The fifth header, 其他, matches no field and arrives unticked. Its field box is disabled.
    EXPECT_EQ(map->item(4, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(qobject_cast<QComboBox*>(map->cellWidget(2, 3))->currentText(), Q("期初应收"));
    EXPECT_FALSE(map->cellWidget(4, 3)->isEnabled()); // no field for an unticked column
    // untick and tick again: the row changes in place (the view still holds the item it edits)
    QTableWidgetItem* tick = map->item(2, 0);
    tick->setCheckState(Qt::Unchecked);
    ASSERT_EQ(map->item(2, 0), tick);
    EXPECT_FALSE(map->cellWidget(2, 3)->isEnabled());
    EXPECT_EQ(qobject_cast<QComboBox*>(map->cellWidget(2, 3))->currentText(), QString());
    tick->setCheckState(Qt::Checked);
    ASSERT_EQ(map->item(2, 0), tick);
    ASSERT_TRUE(map->cellWidget(2, 3)->isEnabled());
    qobject_cast<QComboBox*>(map->cellWidget(2, 3))->setCurrentIndex(
        qobject_cast<QComboBox*>(map->cellWidget(2, 3))->findText(Q("期初应收")));
    ASSERT_TRUE(child<QPushButton>(&w, "btnNext3")->isEnabled());

    click(&w, "btnNext3");
    EXPECT_EQ(w.page(), 4);
    EXPECT_EQ(child<QGroupBox>(&w, "RzGroupBox4")->title(), Q("选择要导入的 客户资料（共4条记录）"));
    auto* rows = child<QTableWidget>(&w, "cxGrid4View");
    ASSERT_EQ(rows->rowCount(), 4);
    // Row 3 is 不要的. Leaving it unticked counts it as cancelled, not failed.
    rows->item(3, 0)->setCheckState(Qt::Unchecked); // 不要的

    click(&w, "btnImport");
    // 4 records: 华联超市 and 小卖部 import, 普通客户 already exists and fails, and 不要的 is cancelled.
    EXPECT_EQ(prompt.messages.value(0), Q("导入完毕\r\n\r\n共4条记录\r\n\r\n成功导入2条\r\n\r\n失败1条\r\n\r\n取消导入1条"));
    EXPECT_EQ(cell(&w, "cxGrid4View", 0, 3), Q("导入成功"));
    EXPECT_EQ(cell(&w, "cxGrid4View", 1, 3), Q("导入失败,客户已经存在!"));
    EXPECT_TRUE(w.imported());
    EXPECT_EQ(v(QStringLiteral("select kh_lxr from jxc_khxx where kh_name=?"), {Q("华联超市")}), Q("张三"));
    // The 期初应收 of 100 becomes a YS registration of 100 for the new customer.
    EXPECT_EQ(v(QStringLiteral("select k_yfje from jxc_ysyfk where k_type='kh' and k_djlx='YS' and k_ghskh="
                               "(select kh_sn from jxc_khxx where kh_name=?)"),
                {Q("华联超市")})
                  .toDouble(),
              100);
    // The unknown region 滨海新区 is created once, on import.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_zone where z_name=?"), {Q("滨海新区")}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx where kh_name=?"), {Q("不要的")}), 0);

    // a second run refuses what is there now
    prompt.messages.clear();
    // The grid keeps its rows after an import, so a second run tries 华联超市 again and now finds it
    // there.
    click(&w, "btnImport");
    EXPECT_EQ(cell(&w, "cxGrid4View", 0, 3), Q("导入失败,客户已经存在!"));
}

// Without the program's own workbook reader every workbook would fail: the wizard says the reader
// is missing and where it should be, not that Excel is missing or the file is no workbook.
TEST_F(ImportWinTest, AMissingWorkbookReaderIsNamedWithWhereItShouldBe)
{
    // Points the workbook reader to a missing path. The destructor restores the default even when
    // an assertion leaves the test early, so later tests read as usual.
    struct ReaderScope
    {
        ReaderScope() { setSheetReaderProgram(QStringLiteral("/nonexistent/folder/orv_sheetreader")); }
        ~ReaderScope() { setSheetReaderProgram(QString()); }
    };
    // Two books are queued, one for each btnOpen click.
    queueBook({Q("客户名称")}, {{Q("华联超市")}});
    queueBook({Q("客户名称")}, {{Q("华联超市")}});
    TFieldImportWizard w(TFieldImportKind::Customers);
    {
        ReaderScope missing;
        click(&w, "btnOpen");
    }
    // Only the message naming the missing reader and its path is shown, with no second message
    // about the file.
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.value(0), Q("本程序的工作簿读取程序不存在，不能进行导入操作！\r\n它应在：/nonexistent/folder/orv_sheetreader\r\n"
                                          "请重新安装本程序。"));
    EXPECT_FALSE(child<QPushButton>(&w, "btnNext3")->isEnabled());
    // with the reader back the same kind of workbook reads
    click(&w, "btnOpen");
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(child<QPushButton>(&w, "btnNext3")->isEnabled());
}

TEST_F(ImportWinTest, SupplierWizardUntickAllDisablesImportAndAnUnreadableFileIsRefused)
{
    // A plain text file under a workbook name, which the reader cannot read.
    const QString bad = folder->file(QStringLiteral("bad.xlsx"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    // The bad file is queued before the good book, so the first open gets the bad file and the
    // second gets the good one.
    files.answers << TFileChoice{true, bad, 1};
    queueBook({Q("供货商名称"), Q("供货商类型"), Q("期初应付")}, {{Q("远方贸易"), Q("新类型"), 0}, {Q("近邻批发"), kEmpty, 30}});

    TFieldImportWizard w(TFieldImportKind::Suppliers);
    EXPECT_EQ(w.windowTitle(), Q("导入供货商信息"));
    click(&w, "btnOpen");
    EXPECT_TRUE(prompt.messages.value(0).startsWith(kImportUnreadable));
    EXPECT_FALSE(child<QPushButton>(&w, "btnNext3")->isEnabled());

    click(&w, "btnOpen");
    click(&w, "btnNext3");
    auto* all = child<QCheckBox>(&w, "chkAll");
    // chkAll sets every row's tick. With none ticked, 导入 is disabled.
    all->click(); // untick
    EXPECT_FALSE(child<QPushButton>(&w, "btnImport")->isEnabled());
    EXPECT_EQ(child<QTableWidget>(&w, "cxGrid4View")->item(0, 0)->checkState(), Qt::Unchecked);
    all->click();
    ASSERT_TRUE(child<QPushButton>(&w, "btnImport")->isEnabled());
    click(&w, "btnImport");
    EXPECT_EQ(prompt.messages.value(1), Q("导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入2条\r\n\r\n失败0条\r\n\r\n取消导入0条"));
    // The supplier type 新类型, named in the workbook, is created on import.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ghstype where gt_name=?"), {Q("新类型")}), 1);
    // "0" writes no registration, 30 does
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk where k_type='ghs' and k_djlx='YF'")), 1);

    // 上一步 goes back to the mapping with it kept
    click(&w, "btnPrev4");
    EXPECT_EQ(w.page(), 3);
    EXPECT_EQ(child<QTableWidget>(&w, "cxGridView")->rowCount(), 3);
}

TEST_F(ImportWinTest, GoodsWizardGoesThroughItsFourPages)
{
    queueBook({Q("商品编号"), Q("商品名称"), Q("单位"), Q("期初库存"), Q("预设进价")},
              {{QStringLiteral("A1"), Q("苹果"), Q("箱"), 10, 2.5}, {QStringLiteral("A2"), Q("香蕉"), Q("把"), kEmpty, 3}});
    TFieldImportWizard w(TFieldImportKind::Goods);
    EXPECT_EQ(w.windowTitle(), Q("导入商品信息"));
    EXPECT_EQ(w.page(), 1);
    click(&w, "btnStart");
    EXPECT_EQ(w.page(), 2);
    // The category label is filled from the first leaf of the category tree without a click, which
    // enables btnNext2.
    EXPECT_FALSE(child<QLabel>(&w, "leibie")->text().isEmpty()); // the first leaf is taken
    ASSERT_TRUE(child<QPushButton>(&w, "btnNext2")->isEnabled());
    click(&w, "btnNext2");
    EXPECT_EQ(w.page(), 3);
    // With auto-numbering off, the workbook's 商品编号 is kept, so the goods are found as A1 below.
    child<QCheckBox>(&w, "chkAutoBH")->setChecked(false);
    click(&w, "btnOpen");
    click(&w, "btnNext3");
    // The row column shows the code in brackets before the name.
    EXPECT_EQ(cell(&w, "cxGrid4View", 0, 2), Q("[A1]苹果"));
    click(&w, "btnImport");
    EXPECT_EQ(prompt.messages.value(0), Q("导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入2条\r\n\r\n失败0条\r\n\r\n取消导入0条"));
    EXPECT_EQ(v(QStringLiteral("select g_name from jxc_goods where g_sn='A1'")), Q("苹果"));
    // The 期初库存 of 10 writes one opening (qc) stock line for A1.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodslist where g_sn='A1' and gl_flag='qc'")), 1);
    EXPECT_EQ(v(QStringLiteral("select gc_sn from jxc_goods where g_sn='A1'")).isEmpty(), false);
}

// Rows: G1 is valid; G2 carries a different name; G9 does not exist; G2 with 个 repeats its base
// unit; G2 with 包 has factor 1. One row of five imports.
TEST_F(ImportWinTest, UnitImporterReadsChecksListsAndImports)
{
    goods("G1", "扳手", "个", 4);
    goods("G2", "钳子", "个", 6);
    queueBook({Q("编号"), Q("名称"), Q("单位"), Q("系数"), Q("条码")},
              {{QStringLiteral("G1"), Q("扳手"), Q("箱"), 12, QStringLiteral("690001")},
               {QStringLiteral("G2"), Q("别名"), Q("盒"), 10, kEmpty},
               {QStringLiteral("G9"), Q("无"), Q("箱"), 2, kEmpty},
               {QStringLiteral("G2"), Q("钳子"), Q("个"), 5, kEmpty},
               {QStringLiteral("G2"), Q("钳子"), Q("包"), 1, kEmpty}});
    TPositionalImport w(TPositionalImport::Kind::Units);
    EXPECT_EQ(w.windowTitle(), Q("商品辅助单位数据导入"));
    // With no workbook read yet, importing only shows kImportNoData.
    click(&w, "btnImport"); // nothing read yet (page 2 not shown: the key binding would not reach it)
    EXPECT_EQ(prompt.messages.value(0), kImportNoData);
    prompt.messages.clear();
    EXPECT_FALSE(child<QPushButton>(&w, "btnNext3")->isEnabled());
    click(&w, "btnOpen");
    ASSERT_TRUE(child<QPushButton>(&w, "btnNext3")->isEnabled());
    click(&w, "btnNext3");
    EXPECT_EQ(w.page(), 4);
    // Column 5 holds each row's check result, filled on page 4 before anything is written.
    EXPECT_EQ(cell(&w, "cxGridView", 0, 5), Q("可顺利导入"));
    EXPECT_EQ(cell(&w, "cxGridView", 1, 5), Q("商品名称和编号不一致"));
    // the name check runs after the existence check
    EXPECT_EQ(cell(&w, "cxGridView", 2, 5), Q("商品名称和编号不一致"));
    EXPECT_EQ(cell(&w, "cxGridView", 3, 5), Q("单位不能重复"));
    EXPECT_EQ(cell(&w, "cxGridView", 4, 5), Q("转换系数不能为0或1"));
    click(&w, "btnImport");
    EXPECT_EQ(prompt.messages.value(0), importSummaryText(5, 1, 4));
    // After importing, the unit importer closes accepted.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // A 箱 holds 12 of G1 at cost 4, so its unit cost is 12 × 4 = 48.
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select g_jj from jxc_goodsdw where g_sn='G1' and dw_name=?"), {Q("箱")}).toDouble(), 48);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsdw")), 1);
}

// Rows: P1 is valid at 18.5, P2 has a negative price, and P3 does not exist. The price importer
// needs no workbook read before its next page.
TEST_F(ImportWinTest, PriceImporterOpensAndImportsAndStaysOpen)
{
    goods("P1", "锤子");
    goods("P2", "锯子");
    queueBook({Q("编号"), Q("名称"), Q("单价")},
              {{QStringLiteral("P1"), Q("锤子"), 18.5}, {QStringLiteral("P2"), Q("锯子"), -1}, {QStringLiteral("P3"), Q("无"), 2}});
    TPositionalImport w(TPositionalImport::Kind::Prices);
    EXPECT_EQ(w.windowTitle(), Q("商品单价信息导入"));
    ASSERT_TRUE(child<QPushButton>(&w, "btnNext3")->isEnabled());
    click(&w, "btnNext3");
    auto* dj = child<QComboBox>(&w, "comDj");
    EXPECT_EQ(dj->itemText(0), Q("预设售价"));
    // The price column written follows this box; it starts on 预设售价 and is set to 预设进价 here.
    dj->setCurrentIndex(dj->findText(Q("预设进价")));
    click(&w, "btnImport");
    EXPECT_EQ(prompt.messages.value(0), importSummaryText(3, 1, 2));
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select g_jj from jxc_goods where g_sn='P1'")).toDouble(), 18.5);
    // P2 is refused, so its cost stays at the 4 from goods().
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select g_jj from jxc_goods where g_sn='P2'")).toDouble(), 4);
    EXPECT_EQ(cell(&w, "cxGridView", 1, 4), Q("单价不能为负数"));
    EXPECT_EQ(cell(&w, "cxGridView", 2, 4), Q("商品不存在"));
    EXPECT_NE(w.result(), QDialog::Accepted); // stays open for another column

    // a cancelled file dialog changes nothing and shows no summary
    prompt.messages.clear();
    // This import opens a file dialog with no answer left in the queue. The dialog is cancelled,
    // so nothing changes.
    click(&w, "btnImport");
    EXPECT_TRUE(prompt.messages.isEmpty());
}

// The second row has no shelf, so it fails: 2 records, 1 imported. The shelf importer closes
// accepted.
TEST_F(ImportWinTest, ShelfImporterWritesShelvesAndCloses)
{
    goods("S1", "螺母");
    queueBook({Q("编号"), Q("名称"), Q("库位")}, {{QStringLiteral("S1"), Q("螺母"), Q("A-01")}, {QStringLiteral("S1"), Q("螺母"), kEmpty}});
    TPositionalImport w(TPositionalImport::Kind::Shelves);
    click(&w, "btnNext3");
    click(&w, "btnImport");
    EXPECT_EQ(prompt.messages.value(0), importSummaryText(2, 1, 1));
    EXPECT_EQ(v(QStringLiteral("select hj_name from jxc_goods where g_sn='S1'")), QStringLiteral("A-01"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// K1 already has C2. Rows: C1×2 is valid, C2 already exists, C9 does not exist, and C1×0 has
// quantity 0. After import K1 has C2 and C1, which makes 2 lines.
TEST_F(ImportWinTest, BomImportStagesAndWritesTheKitLines)
{
    goods("K1", "套装");
    goods("C1", "零件一");
    goods("C2", "零件二");
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values ('K1','C2',1,'admin')"));
    queueBook({Q("编号"), Q("数量")},
              {{QStringLiteral("C1"), 2}, {QStringLiteral("C2"), 1}, {QStringLiteral("C9"), 1}, {QStringLiteral("C1"), 0}});
    TPositionalImport w(TPositionalImport::Kind::Bom, QStringLiteral("K1"));
    EXPECT_EQ(w.windowTitle(), Q("配料信息导入"));
    click(&w, "btnOpen");
    click(&w, "btnNext3");
    EXPECT_EQ(cell(&w, "cxGridView", 0, 6), Q("可顺利导入"));
    EXPECT_EQ(cell(&w, "cxGridView", 1, 6), Q("该配料已存在"));
    EXPECT_EQ(cell(&w, "cxGridView", 2, 6), Q("商品不存在"));
    EXPECT_EQ(cell(&w, "cxGridView", 3, 6), Q("数量不能为零或负数"));
    click(&w, "btnImport");
    EXPECT_EQ(prompt.messages.value(0), importSummaryText(4, 1, 3));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx where g_sn='K1'")), 2);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select pl_sl from jxc_plxx where g_sn='K1' and pl_gsn='C1'")).toDouble(), 2);
}

// The account starts with one customer, so nothing imported leaves 1 row, and a full run leaves 1
// + 3 = 4.
TEST_F(ImportWinTest, CancellingTheProgressBarImportsNothing)
{
    queueBook({Q("客户名称"), Q("期初应收")}, {{Q("甲"), 5}, {Q("乙"), 6}, {Q("丙"), 7}});
    TFieldImportWizard w(TFieldImportKind::Customers);
    click(&w, "btnOpen");
    click(&w, "btnNext3");
    // 取消 of the progress bar, pressed while the run goes on
    bool pressed = false;
    // The zero-delay timer fires only when the import run processes events with its progress
    // dialog up, so pressed shows that the dialog existed and was cancelled mid-run.
    QTimer::singleShot(0, &w, [&] {
        if (auto* p = w.findChild<QProgressDialog*>(QStringLiteral("ProgressImport"))) {
            p->cancel();
            pressed = true;
        }
    });
    click(&w, "btnImport");
    ASSERT_TRUE(pressed);
    EXPECT_EQ(prompt.messages.value(0), kImportCancelled);
    EXPECT_FALSE(w.imported());
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk")), 0);
    // Cancelling leaves the status column empty, as before the run.
    EXPECT_EQ(cell(&w, "cxGrid4View", 0, 3), QString()); // the rows as they were
    // the next run goes through
    prompt.messages.clear();
    click(&w, "btnImport");
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx")), 4);
}

// A workbook that takes long to read (here a FIFO that no one writes: the reader waits on it
// for ever) keeps the window alive behind a progress dialog; 取消 ends the reader at once and
// nothing of it is kept. The line importers of the documents read through the same dialog.
TEST_F(ImportWinTest, CancellingALongReadingEndsTheReaderAndKeepsNothing)
{
    // mkfifo makes a POSIX named pipe. Opening it for reading blocks until a writer appears, and
    // none ever does.
    const QString fifo = folder->file(QStringLiteral("never.xlsx"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    files.answers << TFileChoice{true, fifo, 1};
    TFieldImportWizard w(TFieldImportKind::Customers);
    QString label;
    qint64 pressedAt = -1;
    QElapsedTimer clock;
    clock.start();
    // the window's event loop runs while the reader works: this timer fires and finds the dialog
    QTimer poll;
    // Polls every 50 ms. It acts only once the read dialog is visible and 800 ms have passed,
    // clicks the button whose text is 取消, notes when, and stops after that one press.
    QObject::connect(&poll, &QTimer::timeout, &w, [&] {
        auto* p = w.findChild<QProgressDialog*>(QStringLiteral("ProgressReadSheet"));
        if (!p || !p->isVisible() || clock.elapsed() < 800)
            return;
        label = p->labelText();
        for (QPushButton* b : p->findChildren<QPushButton*>()) {
            if (b->text() == Q("取消")) {
                pressedAt = clock.elapsed();
                b->click();
            }
        }
        poll.stop();
    });
    poll.start(50);
    click(&w, "btnOpen");
    poll.stop();
    ASSERT_GE(pressedAt, 0) << "no progress dialog";
    EXPECT_EQ(label, Q("正在读取Excel文件，已读取 0 行……"));
    // The time from the press to btnOpen's return stays under 2000 ms, so the reader is ended
    // rather than waited for.
    EXPECT_LT(clock.elapsed() - pressedAt, 2000); // ended, not waited for
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).toStdString();
    EXPECT_FALSE(child<QPushButton>(&w, "btnNext3")->isEnabled());
    EXPECT_EQ(child<QTableWidget>(&w, "cxGridView")->rowCount(), 0);
    // The one customer the account starts with; nothing was imported.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx")), 1);

    // the next workbook reads as usual, without a dialog left behind
    queueBook({Q("客户名称")}, {{Q("甲")}});
    click(&w, "btnOpen");
    EXPECT_TRUE(child<QPushButton>(&w, "btnNext3")->isEnabled());
    EXPECT_EQ(child<QTableWidget>(&w, "cxGridView")->rowCount(), 1);
}

TEST_F(ImportWinTest, TemplateLinksOpenTheShippedWorkbooks)
{
    QStringList opened;
    // The scope records each path handed to the external opener instead of opening it.
    ExternalOpenerScope rec([&](const QString& p) { opened << p; });
    TFieldImportWizard kh(TFieldImportKind::Customers);
    kh.urlExcelClick();
    TPositionalImport bom(TPositionalImport::Kind::Bom, QStringLiteral("K1"));
    bom.urlExcelClick();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.at(0).endsWith(Q("模板文件/客户模板.xlsx")));
    EXPECT_TRUE(opened.at(1).endsWith(Q("模板文件/配料模板.xlsx")));
}

} // namespace
