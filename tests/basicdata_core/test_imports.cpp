// The Excel importers of the basic data on small workbooks written in the test, in both formats:
// the field-mapped wizards, the positional goods importers and the bill-of-materials import; one
// transaction per run, cancel and failure.
#include "basicfixture.h"

#include "core/db/dbo.h"
#include "core/basicdata/goodsno.h"
#include "platform/spreadsheet/importbook.h"
#include "core/basicdata/importfields.h"
#include "core/basicdata/importgoods.h"
#include "core/admin/session.h"
#include "platform/spreadsheet/spreadsheet.h"

#include <QDate>
#include <QFile>

namespace {

// Each test runs twice, once per workbook kind given in the instantiation at the end. The fixture
// derives from AccountDbTest directly, so it has no scripted prompt and repeats the v and count
// helpers.
class ImportTest : public AccountDbTest, public ::testing::WithParamInterface<TWorkbookKind>
{
protected:
    static QString v(const QString& sql, const SqlArgs& args = {}) { return getSqlValue(sql, args); }
    static int count(const QString& sql, const SqlArgs& args = {}) { return v(sql, args).toInt(); }

    // Writes a workbook of the test's format with the header row and the rows (QString cells are
    // text, numbers are number cells, null is an empty cell) and reads it back as the importers do.
    TImportSheet book(const QStringList& header, const QList<QVariantList>& rows)
    {
        // Each header becomes a column of width 12. m_books numbers the files book1, book2 and so
        // on, so several workbooks in one test never overwrite each other. A failed write or read
        // is reported with its error text, but the sheet is still returned.
        TSheetData d;
        for (const QString& h : header)
            d.columns << TSheetColumn{h, 12, QString(), false};
        d.rows = rows;
        const QString path = folder->file(QStringLiteral("book%1.%2")
                                              .arg(++m_books)
                                              .arg(GetParam() == TWorkbookKind::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls")));
        QString error;
        EXPECT_TRUE(writeWorkbook(path, GetParam(), d, &error)) << error.toStdString();
        TImportSheet sheet;
        QString message;
        EXPECT_TRUE(readImportSheet(path, &sheet, &message, &error)) << error.toStdString();
        return sheet;
    }

    // Inserts an enabled goods item with spec M6, where g_sj1 to g_sj5 are 1 to 5 and jj is also
    // written to g_scjj, g_cbj and g_pjjj. The auxiliary unit test multiplies these: 4×12 = 48 and
    // 5×12 = 60.
    void goods(const char* sn, const char* name, const char* unit = "个", double jj = 4, double sj = 10)
    {
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,gg_name,g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_scjj,"
                               "g_cbj,g_pjjj,g_jy) values (?,?,?,'M6',?,?,1,2,3,4,5,?,?,?,0)"),
                {QString::fromUtf8(sn), QString::fromUtf8(name), QString::fromUtf8(unit), jj, sj, jj, jj, jj});
    }

private:
    int m_books = 0;
};

// A null QVariant, which book() writes as an empty cell.
const QVariant kEmpty;

// ---- Field-mapped goods wizard -------------------------------------------------------------------

// A goods number names the goods picture file: a number from a workbook that could take that
// file out of the picture folder is refused row by row; other characters are taken.
TEST_P(ImportTest, GoodsWizardRefusesNumbersThatCouldLeaveThePictureFolder)
{
    const QStringList numbers = {QStringLiteral("../UP1"), QStringLiteral("A/B"), QStringLiteral("C\\D"), QStringLiteral(".."),
                                 QStringLiteral("E:F"), QStringLiteral("G..H"), QStringLiteral("OK-1"), QStringLiteral("LSM6*20"),
                                 QStringLiteral(".H")};
    QList<QVariantList> rows;
    for (const QString& n : numbers)
        rows << QVariantList{n, Q("货") + n, Q("个")};
    TFieldImport w(TFieldImportKind::Goods);
    // Automatic numbering is off, so the numbers from the workbook are used. clearMapping runs
    // before addWorkbook so that the mapping is built from the workbook's captions.
    w.setCategory(QStringLiteral("2"), QStringLiteral("1000"));
    w.setAutoNumber(false);
    w.clearMapping();
    w.addWorkbook(book({Q("商品编号"), Q("商品名称"), Q("单位")}, rows));
    w.buildRows(true);
    ASSERT_EQ(w.rows().size(), numbers.size());
    // The run as a whole is done even though rows fail. Failures are reported per row in status,
    // and no goods row exists for a refused number.
    ASSERT_TRUE(w.run().done());
    for (int i = 0; i < numbers.size(); ++i) {
        const bool ok = QStringList{QStringLiteral("OK-1"), QStringLiteral("E:F"), QStringLiteral("LSM6*20")}.contains(numbers.at(i));
        EXPECT_EQ(w.rows().at(i).status, ok ? Q("导入成功") : Q("导入失败,商品编号不能包含“/”、“\\”或“..”,也不能以“.”开头!"))
            << numbers.at(i).toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_sn=?"), {numbers.at(i)}), ok ? 1 : 0);
    }
}

TEST_P(ImportTest, GoodsWizardMapsByCaptionAndSummarisesEveryOutcome)
{
    // EXIST1 is already in the table, so its workbook row fails as a duplicate number.
    goods("EXIST1", "旧货");
    const TImportSheet sheet = book({Q("商品编号"), Q("商品名称"), Q("单位"), Q("期初库存"), Q("成本总额"), Q("预设进价"), Q("颜色"),
                                     Q("规格型号"), Q("不认识的列")},
                                    {
                                        {QStringLiteral("A001"), Q("苹果"), Q("箱"), 10, 25, kEmpty, Q("红"), Q("大"), QStringLiteral("x")},
                                        {QStringLiteral("A002"), Q("香蕉'黄"), Q("个"), kEmpty, kEmpty, 3, kEmpty, kEmpty, kEmpty},
                                        {QStringLiteral("A003"), kEmpty, Q("个"), kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty},
                                        {QStringLiteral("EXIST1"), Q("重号"), Q("个"), kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty},
                                        {QStringLiteral("A005"), Q("不要的"), Q("个"), kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty},
                                        {QStringLiteral("A006"), Q("梨"), Q("斤"), QStringLiteral("0.00"), 5, 2, kEmpty, kEmpty, kEmpty},
                                    });
    TFieldImport w(TFieldImportKind::Goods);
    w.setCategory(QStringLiteral("2"), QStringLiteral("1000"));
    w.setAutoNumber(false);
    w.clearMapping();
    w.addWorkbook(sheet);
    // The unknown ninth caption maps to no field. It is neither selected nor editable, but it
    // still counts among the nine fields in the caption.
    EXPECT_EQ(w.mappingCaption(), Q("请选择要导入的字段（共9个字段）"));
    ASSERT_EQ(w.mapping().size(), 9);
    const QStringList expected = {QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("dw_name"), QStringLiteral("g_kc"),
                                  QStringLiteral("g_hyj"), QStringLiteral("g_jj"), QStringLiteral("color_name"),
                                  QStringLiteral("gg_name"), QString()};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(w.mapping().at(i).fieldId, expected.at(i)) << i;
        EXPECT_EQ(w.mapping().at(i).selected, !expected.at(i).isEmpty()) << i;
    }
    EXPECT_FALSE(w.mappingEditable(8));
    EXPECT_EQ(w.fieldCaption(QStringLiteral("g_hyj")), Q("成本总额"));
    EXPECT_EQ(w.catalogue().size(), 20);

    w.buildRows(true);
    // A003 has no name and is not listed, so rows shift by one: index 2 is EXIST1 and index 3 is
    // A005.
    ASSERT_EQ(w.rows().size(), 5); // the record without a name is not listed
    EXPECT_EQ(w.rowsCaption(), Q("选择要导入的 商品资料（共5条记录）"));
    // The ASCII apostrophe becomes the full-width ‘ in the preview and in the stored name.
    EXPECT_EQ(w.rows().at(1).display, Q("[A002]香蕉‘黄"));
    w.setRowSelected(3, false); // 不要的

    const int ledgerBefore = count(QStringLiteral("select count(*) from jxc_goodslist"));
    const TImportRun r = w.run();
    ASSERT_TRUE(r.done()) << r.message.toStdString();
    // A001, A002 and A006 are imported, EXIST1 fails and the unticked A005 is counted as
    // cancelled, which makes 3 + 1 + 1 of 5.
    EXPECT_EQ(r.message, Q("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入3条\r\n\r\n失败1条\r\n\r\n取消导入1条"));
    EXPECT_EQ(w.rows().at(0).status, Q("导入成功"));
    EXPECT_EQ(w.rows().at(0).image, kImportRowImported);
    EXPECT_EQ(w.rows().at(2).status, Q("导入失败,商品编号已经存在!"));
    EXPECT_EQ(w.rows().at(2).image, kImportRowFailed);
    EXPECT_EQ(w.rows().at(3).image, kImportRowListed);

    // Costs: 25 / 10 = 2.5, which also becomes the preset purchase price.
    QSqlQuery a = selectRows(QStringLiteral("select * from jxc_goods where g_sn='A001'"));
    ASSERT_TRUE(a.next());
    EXPECT_DOUBLE_EQ(a.value("g_pjjj").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(a.value("g_jj").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(a.value("g_cbj").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(a.value("g_kc").toDouble(), 10);
    // gc_sn comes from the second setCategory argument. ghs_sn and ghs_name come from the default
    // supplier, and g_jm is the short code of 苹果.
    EXPECT_EQ(variantText(a.value("gc_sn")), QStringLiteral("1000"));
    EXPECT_EQ(variantText(a.value("ghs_sn")), QStringLiteral("100001"));
    EXPECT_EQ(variantText(a.value("g_jm")), QStringLiteral("PG"));
    EXPECT_EQ(variantText(a.value("color_name")), Q("红"));
    EXPECT_TRUE(a.value("g_sccs").isNull()); // not mapped: no value
    EXPECT_EQ(v(QStringLiteral("select g_name from jxc_goods where g_sn='A002'")), Q("香蕉‘黄"));
    // "0.00" is zero: no division; the cost falls back on the preset purchase price.
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select g_pjjj from jxc_goods where g_sn='A006'")).toDouble(), 2);
    // For A006 the stock is "0.00" and the cost total is 5, so the total is stored as given while
    // g_pjjj takes the preset price of 2.
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select g_hyj from jxc_goods where g_sn='A006'")).toDouble(), 5);

    // One opening-stock row per imported goods item, also with quantity 0.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodslist")), ledgerBefore + 3);
    QSqlQuery qc = selectRows(QStringLiteral("select * from jxc_goodslist where g_sn='A001'"));
    ASSERT_TRUE(qc.next());
    EXPECT_EQ(variantText(qc.value("gl_flag")), QStringLiteral("qc"));
    EXPECT_EQ(variantText(qc.value("gl_djh")), QString());
    // The opening entry is dated the first of January five years before the current year; a run in
    // year Y expects (Y−5)-01-01.
    EXPECT_EQ(variantText(qc.value("gl_kdrq")), QStringLiteral("%1-01-01").arg(QDate::currentDate().year() - 5));
    EXPECT_EQ(variantText(qc.value("gl_note")), Q("期初数"));
    EXPECT_DOUBLE_EQ(qc.value("gl_sl").toDouble(), 10);
    EXPECT_DOUBLE_EQ(qc.value("gl_kc").toDouble(), 10);
    EXPECT_DOUBLE_EQ(qc.value("gl_zje").toDouble(), 25);
    EXPECT_DOUBLE_EQ(qc.value("gl_kczje").toDouble(), 25);
    EXPECT_EQ(variantText(qc.value("ghs_name")), Q("普通供货商"));
    EXPECT_EQ(variantText(qc.value("a_name")), gSession.a_name);

    // Dictionaries.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_dw where dw_name=?"), {Q("箱")}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_dw where dw_name=?"), {Q("斤")}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_color where color_name=?"), {Q("红")}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ggxh where gg_name=?"), {Q("大")}), 1);

    // A second run refuses the rows just imported by their numbers.
    const TImportRun again = w.run();
    // On the second run the four ticked rows now fail as existing numbers, and the unticked row is
    // still counted as cancelled.
    EXPECT_EQ(again.message, Q("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入0条\r\n\r\n失败4条\r\n\r\n取消导入1条"));
}

TEST_P(ImportTest, GoodsWizardAutoNumbersEmptyNamesAndUniqueNames)
{
    // With unique names on, the existing 旧货 makes that row fail on its name rather than its
    // number.
    goods("G9", "旧货");
    // There is no number column and automatic numbering stays on, so each row is given a number.
    const TImportSheet sheet = book({Q("商品名称"), Q("期初库存")}, {
                                                                     {Q("甲"), 1},
                                                                     {QStringLiteral("   "), 1},
                                                                     {Q("旧货"), 1},
                                                                     {Q("乙"), QStringLiteral("abc")},
                                                                     {Q("丙"), 2},
                                                                 });
    TFieldImport w(TFieldImportKind::Goods);
    w.setCategory(QStringLiteral("2"), QStringLiteral("1000"));
    w.setUniqueNames(true);
    w.addWorkbook(sheet);
    w.buildRows(true);
    ASSERT_EQ(w.rows().size(), 5); // blanks are a name cell that is not empty
    // The preview numbers every listed row, 20000001 to 20000005. The stored numbers skip the
    // failed rows, so 丙 gets 20000002 and getNewGoodsSn with the same category argument "2" then
    // yields 20000003.
    EXPECT_EQ(w.rows().at(0).display, Q("[20000001]甲"));
    EXPECT_EQ(w.rows().at(4).display, Q("[20000005]丙")); // the preview grows on every record
    const TImportRun r = w.run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.message, Q("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入2条\r\n\r\n失败3条\r\n\r\n取消导入0条"));
    EXPECT_EQ(w.rows().at(1).status, Q("导入失败,商品名称不能为空!"));
    EXPECT_EQ(w.rows().at(2).status, Q("导入失败,商品名称已经存在!"));
    EXPECT_EQ(w.rows().at(3).status, Q("导入失败,期初库存必须为数字!"));
    // The numbers given are the next ones, one after the other.
    EXPECT_EQ(v(QStringLiteral("select g_sn from jxc_goods where g_name=?"), {Q("甲")}), QStringLiteral("20000001"));
    EXPECT_EQ(v(QStringLiteral("select g_sn from jxc_goods where g_name=?"), {Q("丙")}), QStringLiteral("20000002"));
    EXPECT_EQ(getNewGoodsSn(QStringLiteral("2")), QStringLiteral("20000003"));

    // Unticking 全选 unticks every row: all cancelled.
    w.setAllSelected(false);
    EXPECT_EQ(w.run().message, Q("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入0条\r\n\r\n失败0条\r\n\r\n取消导入5条"));
}

TEST_P(ImportTest, GoodsWizardWithoutTheNameColumnHasNoData)
{
    TFieldImport w(TFieldImportKind::Goods);
    w.setCategory(QStringLiteral("2"), QStringLiteral("1000"));
    // The caption 名字 is not recognised, so no column holds the name. No row is listed and run
    // reports NoData.
    w.addWorkbook(book({Q("名字")}, {{Q("甲")}}));
    w.buildRows(true);
    EXPECT_TRUE(w.rows().isEmpty());
    const TImportRun r = w.run();
    EXPECT_EQ(r.status, TImportRun::Status::NoData);
    EXPECT_EQ(r.message, Q("模板中没有数据，不能进行导入操作！"));

    // Chosen by hand (only on a ticked row), the column is used; unticking clears the field.
    w.setMappingField(0, QStringLiteral("g_name"));
    EXPECT_EQ(w.columnOf(QStringLiteral("g_name")), QString());
    w.setMappingSelected(0, true);
    w.setMappingField(0, QStringLiteral("g_name"));
    EXPECT_EQ(w.columnOf(QStringLiteral("g_name")), Q("名字"));
    w.buildRows(true);
    EXPECT_EQ(w.rows().size(), 1);
    w.setMappingSelected(0, false);
    EXPECT_EQ(w.mapping().at(0).fieldId, QString());
}

TEST_P(ImportTest, AFailureHalfWayImportsNothing)
{
    const TImportSheet sheet = book({Q("商品编号"), Q("商品名称")}, {{QStringLiteral("B1"), Q("好")},
                                                                    {QStringLiteral("B2"), Q("坏")},
                                                                    {QStringLiteral("B3"), Q("好二")}});
    TFieldImport w(TFieldImportKind::Goods);
    w.setCategory(QStringLiteral("2"), QStringLiteral("1000"));
    w.setAutoNumber(false);
    w.addWorkbook(sheet);
    w.buildRows(true);
    // The injected fault makes inserting the goods named 坏 fail with "boom". That is the second of
    // three rows, after B1 has already been written inside the same run.
    injectFault(QStringLiteral("boom"), QStringLiteral("before insert"), QStringLiteral("jxc_goods"),
                QStringLiteral("new.g_name='") + Q("坏") + QStringLiteral("'"), QStringLiteral("boom"));
    const int goodsBefore = count(QStringLiteral("select count(*) from jxc_goods"));
    const int ledgerBefore = count(QStringLiteral("select count(*) from jxc_goodslist"));
    const TImportRun r = w.run();
    EXPECT_EQ(r.status, TImportRun::Status::Failed);
    EXPECT_TRUE(r.message.startsWith(Q("导入失败，没有导入任何数据！"))) << r.message.toStdString();
    // Both the goods table and the ledger are back to their counts before the run, so B1's insert
    // was undone too. Its row is again shown as only listed, with no status.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods")), goodsBefore);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodslist")), ledgerBefore);
    EXPECT_EQ(w.rows().at(0).image, kImportRowListed);
    EXPECT_EQ(w.rows().at(0).status, QString());
}

TEST_P(ImportTest, ACancelImportsNothing)
{
    QList<QVariantList> rows;
    for (int i = 0; i < 450; ++i)
        rows << QVariantList{QStringLiteral("C%1").arg(i), QStringLiteral("名%1").arg(i)};
    TFieldImport w(TFieldImportKind::Goods);
    w.setCategory(QStringLiteral("2"), QStringLiteral("1000"));
    w.setAutoNumber(false);
    w.addWorkbook(book({Q("商品编号"), Q("商品名称")}, rows));
    w.buildRows(true);
    const int before = count(QStringLiteral("select count(*) from jxc_goods"));
    QList<int> seen;
    // With 450 rows, progress is reported at 0, 200 and 400. Returning false at 400 cancels, and
    // none of the rows written so far remain.
    TImportRun r = w.run([&](int done, int total) {
        EXPECT_EQ(total, 450);
        seen << done;
        return done < 400;
    });
    EXPECT_EQ(r.status, TImportRun::Status::Cancelled);
    EXPECT_EQ(r.message, kImportCancelled);
    EXPECT_EQ(seen, (QList<int>{0, 200, 400}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods")), before);
    // Cancelled at the very end: still nothing.
    r = w.run([](int done, int total) { return done < total; });
    EXPECT_EQ(r.status, TImportRun::Status::Cancelled);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods")), before);
    // Not cancelled: all of them.
    r = w.run([](int, int) { return true; });
    ASSERT_TRUE(r.done());
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods")), before + 450);
}

TEST_P(ImportTest, ABrokenWorkbookIsRefusedWithItsMessage)
{
    // The file is given an xlsx name but holds plain text. The reader fails with the Excel message
    // plus a non-empty detail and leaves no rows. A missing file gives kImportUnreadable, and the
    // detail pointer may be left out.
    const QString path = folder->file(QStringLiteral("broken.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a workbook");
    f.close();
    TImportSheet sheet;
    QString message;
    QString detail;
    EXPECT_FALSE(readImportSheet(path, &sheet, &message, &detail));
    EXPECT_EQ(message, Q("您没有安装Excel或导入文件不是Excel，不能进行导入操作！"));
    EXPECT_FALSE(detail.isEmpty());
    EXPECT_TRUE(sheet.rows.isEmpty());
    EXPECT_FALSE(readImportSheet(folder->file(QStringLiteral("missing.xls")), &sheet, &message));
    EXPECT_EQ(message, kImportUnreadable);
}

// ---- Supplier and customer wizards -------------------------------------------------------------

TEST_P(ImportTest, CustomerWizardWritesOpeningReceivables)
{
    const TImportSheet sheet = book({Q("客户名称"), Q("联系人"), Q("期初应收"), Q("客户类型"), Q("所属地区"), Q("备注")},
                                    {
                                        {Q("甲公司"), Q("张三"), 100.5, Q("二级"), Q("华北"), kEmpty},
                                        {Q("乙公司"), kEmpty, 0, Q("不存在的类型"), kEmpty, kEmpty},
                                        {Q("普通客户"), kEmpty, 5, kEmpty, kEmpty, kEmpty},
                                        {Q("丙公司"), kEmpty, QStringLiteral("x"), kEmpty, kEmpty, kEmpty},
                                        {Q("丁公司"), kEmpty, kEmpty, kEmpty, Q("华北"), QStringLiteral("n")},
                                    });
    TFieldImport w(TFieldImportKind::Customers);
    w.clearMapping();
    w.addWorkbook(sheet);
    // Every caption of this workbook is a customer field, so every mapping row is selected.
    for (const TImportMapping& m : w.mapping())
        EXPECT_TRUE(m.selected) << m.excelField.toStdString();
    w.buildRows(true);
    EXPECT_EQ(w.rowsCaption(), Q("选择要导入的 客户资料（共5条记录）"));
    EXPECT_EQ(w.rows().at(0).display, Q("甲公司"));
    const TImportRun r = w.run();
    ASSERT_TRUE(r.done()) << r.message.toStdString();
    // 普通客户 already exists and the text "x" is not a number. The three other rows are imported.
    EXPECT_EQ(r.message, Q("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入3条\r\n\r\n失败2条\r\n\r\n取消导入0条"));
    EXPECT_EQ(w.rows().at(2).status, Q("导入失败,客户已经存在!"));
    EXPECT_EQ(w.rows().at(3).status, Q("导入失败,期初应收必须为数字!"));

    // The seeded customer holds 100001, so the customers get 100002 and 100003 in workbook order.
    // 二级 maps to type 1002, and 甲公司 gives the short code JGS.
    EXPECT_EQ(v(QStringLiteral("select kh_sn from jxc_khxx where kh_name=?"), {Q("甲公司")}), QStringLiteral("100002"));
    EXPECT_EQ(v(QStringLiteral("select kt_sn from jxc_khxx where kh_sn='100002'")), QStringLiteral("1002"));
    EXPECT_EQ(v(QStringLiteral("select kh_jm from jxc_khxx where kh_sn='100002'")), QStringLiteral("JGS"));
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100002'")).toDouble(), 100.5);
    // An unknown type is the retail type with its name; types are never created.
    EXPECT_EQ(v(QStringLiteral("select kt_sn from jxc_khxx where kh_sn='100003'")), QStringLiteral("1000"));
    EXPECT_EQ(v(QStringLiteral("select kt_name from jxc_khxx where kh_sn='100003'")), Q("零售客户"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx")), 4);

    const QString number = v(QStringLiteral("select gl_djh from jxc_ysyfk_dj where k_ghskh='100002'"));
    // The receivable document number is YS, then today as yyMMdd, then a serial that starts at
    // 10001 in a new account. The supplier test gets 10002 for its second payable.
    EXPECT_EQ(number, QStringLiteral("YS") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("10001"));
    EXPECT_EQ(v(QStringLiteral("select k_note from jxc_ysyfk_dj where gl_djh=?"), {number}), Q("导入时应收款"));
    EXPECT_EQ(v(QStringLiteral("select k_djtxt from jxc_ysyfk where gl_djh=?"), {number}), Q("期初应收款"));
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_ljje from jxc_ysyfk where gl_djh=?"), {number}).toDouble(), 100.5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk")), 1); // a balance of 0 writes none
    // The region, added once with its short code.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_zone where z_name=?"), {Q("华北")}), 1);
    EXPECT_EQ(v(QStringLiteral("select z_jm from jxc_zone where z_name=?"), {Q("华北")}), QStringLiteral("HB"));
}

TEST_P(ImportTest, SupplierWizardAddsTypesAndPayables)
{
    // 铁厂 has a negative opening payable, which is accepted as −20. The blank name fails, and the
    // 300-character note is stored as 200 characters.
    const TImportSheet sheet = book({Q("供货商名称"), Q("期初应付"), Q("供货商类型"), Q("备注")},
                                    {
                                        {Q("钢厂"), 200, Q("战略供货商"), QString(300, QLatin1Char('n'))},
                                        {Q("铁厂"), -20, Q("战略供货商"), kEmpty},
                                        {QStringLiteral("  "), 1, kEmpty, kEmpty},
                                    });
    TFieldImport w(TFieldImportKind::Suppliers);
    w.addWorkbook(sheet);
    w.buildRows(true);
    EXPECT_EQ(w.rowsCaption(), Q("选择要导入的 供货商资料（共3条记录）"));
    const TImportRun r = w.run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(w.rows().at(2).status, Q("导入失败,供货商名称不能为空!"));
    // The unknown type 战略供货商 is created once, as 100004 after the three seeded types, and both
    // suppliers use it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ghstype where gt_name=?"), {Q("战略供货商")}), 1);
    EXPECT_EQ(v(QStringLiteral("select gt_sn from jxc_ghstype where gt_name=?"), {Q("战略供货商")}), QStringLiteral("100004"));
    EXPECT_EQ(v(QStringLiteral("select ghs_note from jxc_ghsxx where ghs_name=?"), {Q("钢厂")}).size(), 200);
    const QString day = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    // 100003 is 铁厂, the second imported supplier, so its payable document takes the second serial,
    // 10002.
    EXPECT_EQ(v(QStringLiteral("select gl_djh from jxc_ysyfk where k_ghskh='100003'")), QStringLiteral("YF") + day + QStringLiteral("10002"));
    EXPECT_EQ(v(QStringLiteral("select k_note from jxc_ysyfk where k_ghskh='100003'")), Q("导入时应付款"));
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_yfje from jxc_ysyfk_dj where k_ghskh='100003'")).toDouble(), -20);
    EXPECT_EQ(v(QStringLiteral("select k_type from jxc_ysyfk_dj where k_ghskh='100003'")), QStringLiteral("ghs"));
    // A second run refuses them as existing.
    const TImportRun again = w.run();
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(w.rows().at(0).status, Q("导入失败,供货商已经存在!"));
}

// ---- Positional importers ----------------------------------------------------------------------

TEST_P(ImportTest, AuxiliaryUnitsStagingCodesAndApply)
{
    goods("G1", "螺丝");
    goods("G2", "螺母");
    // G2 owns barcode 690001, and G1 already has the auxiliary unit 盒 with factor 6. These two
    // facts drive the barcode-used row and the replacement of 盒.
    execSql(QStringLiteral("insert into jxc_goodstm (g_sn,g_sptm) values ('G2','690001')"));
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_zhxs) values ('G1',?,6)"), {Q("盒")});
    const TImportSheet sheet = book({Q("商品编号"), Q("商品名称"), Q("单位"), Q("转换系数"), Q("单位条码")},
                                    {
                                        {QStringLiteral("G1"), Q("螺丝"), Q("箱"), 12, QStringLiteral("690099")}, // 0
                                        {QStringLiteral("G1"), Q("错名"), Q("包"), 12, kEmpty},                  // 1
                                        {QStringLiteral("NOPE"), kEmpty, Q("箱"), 12, kEmpty},                   // 2 商品不存在
                                        {QStringLiteral("NOPE"), Q("某名"), Q("箱"), 12, kEmpty},                // 1 (name after existence)
                                        {QStringLiteral("G1"), Q("螺丝"), Q("盒"), 1, kEmpty},                   // 0 or 1
                                        {QStringLiteral("G1"), Q("螺丝"), Q("盒"), QStringLiteral("0.0"), kEmpty},
                                        {QStringLiteral("G1"), Q("螺丝"), Q("盒"), kEmpty, kEmpty},
                                        {QStringLiteral("G1"), Q("螺丝"), Q("盒"), -2, kEmpty},                  // 零或负数
                                        {QStringLiteral("G1"), Q("螺丝"), Q("盒"), 3, QStringLiteral("690001")}, // barcode used
                                        {QStringLiteral("G1"), Q("螺丝"), Q("个"), 3, kEmpty},                   // base unit
                                        {QStringLiteral("G1"), Q("螺丝"), Q("盒"), 10, kEmpty},                  // replaces 盒
                                        {QStringLiteral("G1"), Q("螺丝"), Q("桶"), QStringLiteral("abc"), kEmpty},
                                    });
    TGoodsUnitImport imp;
    // Applying before any read returns the no-data message and writes nothing.
    EXPECT_EQ(imp.apply().message, Q("模板中没有数据，不能进行导入操作！"));
    imp.read(sheet);
    ASSERT_EQ(imp.rowCount(), 12);
    // Status 0 can be imported, 1 means a name that differs from the number's goods, and 2 is
    // refused. The existence check comes before the name check. Factors of 1, "0.0" and empty get
    // the 0-or-1 message, and the base unit 个 counts as a repeated unit.
    const struct
    {
        int status;
        const char* message;
    } expected[] = {{0, "可顺利导入"},           {1, "商品名称和编号不一致"}, {2, "商品不存在"},
                    {1, "商品名称和编号不一致"}, {2, "转换系数不能为0或1"},   {2, "转换系数不能为0或1"},
                    {2, "转换系数不能为0或1"},   {2, "转换系数不能为零或负数"}, {2, "商品条码已存在"},
                    {2, "单位不能重复"},         {0, "可顺利导入"},           {2, "转换系数必须为数字"}};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(imp.rows().at(i).status, expected[i].status) << i;
        EXPECT_EQ(imp.rows().at(i).message, Q(expected[i].message)) << i;
    }
    EXPECT_EQ(imp.rows().at(0).g_name, Q("螺丝"));
    // Failed rows count both status 1 and status 2, which is 10 of 12 here.
    EXPECT_EQ(imp.failedCount(), 10);
    // Reading wrote nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_dw where dw_name=?"), {Q("箱")}), 0);

    // Only the two status-0 rows are written: 箱 with factor 12, and 盒, whose factor 6 is replaced
    // by 10 with one row left.
    const TImportRun r = imp.apply();
    ASSERT_TRUE(r.done()) << r.message.toStdString();
    EXPECT_EQ(r.message, Q("导入完毕\r\n\r\n共12条记录\r\n\r\n成功导入2条\r\n\r\n失败10条"));
    // Applying clears what was read, so the same rows cannot be applied twice.
    EXPECT_FALSE(imp.hasRead());
    QSqlQuery box = selectRows(QStringLiteral("select * from jxc_goodsdw where g_sn='G1' and dw_name=?"), {Q("箱")});
    ASSERT_TRUE(box.next());
    EXPECT_DOUBLE_EQ(box.value("g_zhxs").toDouble(), 12);
    // Prices are the goods prices times the factor: 4×12 = 48, 10×12 = 120, 5×12 = 60. g_lsj was
    // never set by goods(), so it stays 0.
    EXPECT_DOUBLE_EQ(box.value("g_jj").toDouble(), 48);
    EXPECT_DOUBLE_EQ(box.value("g_sj").toDouble(), 120);
    EXPECT_DOUBLE_EQ(box.value("g_sj5").toDouble(), 60);
    EXPECT_DOUBLE_EQ(box.value("g_lsj").toDouble(), 0);
    EXPECT_EQ(variantText(box.value("g_sptm")), QStringLiteral("690099"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsdw where g_sn='G1' and dw_name=?"), {Q("盒")}), 1);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select g_zhxs from jxc_goodsdw where g_sn='G1' and dw_name=?"), {Q("盒")}).toDouble(), 10);
    // The 包 row had status 1 and is not written as an auxiliary unit.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsdw where dw_name=?"), {Q("包")}), 0);
    // The units the workbook names are in the unit list, whatever their rows' status.
    for (const char* u : {"箱", "包", "桶"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_dw where dw_name=?"), {Q(u)}), 1) << u;
}

TEST_P(ImportTest, PricesAreCheckedAndWrittenAtOnce)
{
    goods("G1", "螺丝");
    goods("G2", "螺母");
    goods("G3", "垫片");
    const TImportSheet sheet = book({Q("商品编号"), Q("商品名称"), Q("单价")}, {
                                                                                {QStringLiteral("G1"), Q("螺丝"), 12.5},
                                                                                {QStringLiteral("G2"), Q("螺母"), 0},
                                                                                {QStringLiteral("G3"), Q("垫片"), -1},
                                                                                {QStringLiteral("G3"), Q("垫片"), QStringLiteral("abc")},
                                                                                {QStringLiteral("G3"), Q("垫片"), kEmpty},
                                                                                {QStringLiteral("NO"), Q("无"), 3},
                                                                            });
    gParams.values[QStringLiteral("cs_cs013")] = QStringLiteral("0");
    // With cs_cs013 "0" only two price columns can be chosen; with "1" there are seven. 三级批发价
    // writes g_sj3.
    EXPECT_EQ(priceImportChoices(), (QStringList{Q("预设售价"), Q("预设进价")}));
    gParams.values[QStringLiteral("cs_cs013")] = QStringLiteral("1");
    EXPECT_EQ(priceImportChoices().size(), 7);
    EXPECT_EQ(priceImportColumn(Q("三级批发价")), QStringLiteral("g_sj3"));

    const TImportResultRun r = importGoodsPrices(sheet, Q("三级批发价"));
    ASSERT_TRUE(r.run.done());
    // G1 and G2 are imported: 0 is allowed, unlike a negative price. Every G3 row fails, so its
    // g_sj3 keeps the 3 set by goods(), and G1's g_sj stays at 10 because only the chosen column
    // is written.
    EXPECT_EQ(r.run.message, Q("导入完毕\r\n\r\n共6条记录\r\n\r\n成功导入2条\r\n\r\n失败4条"));
    ASSERT_EQ(r.rows.size(), 6);
    const char* messages[] = {"可顺利导入", "可顺利导入", "单价不能为负数", "单价必须为数字", "单价不能为空", "商品不存在"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r.rows.at(i).message, Q(messages[i])) << i;
    EXPECT_EQ(r.rows.at(0).name, Q("螺丝"));
    EXPECT_EQ(r.rows.at(2).status, kImportRowRefused);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select g_sj3 from jxc_goods where g_sn='G1'")).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select g_sj3 from jxc_goods where g_sn='G2'")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select g_sj3 from jxc_goods where g_sn='G3'")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select g_sj from jxc_goods where g_sn='G1'")).toDouble(), 10);
}

TEST_P(ImportTest, ShelvesAreCheckedAndWritten)
{
    goods("G1", "螺丝");
    goods("G2", "螺母");
    const TImportSheet sheet = book({Q("商品编号"), Q("商品名称"), Q("库位")}, {{QStringLiteral("G1"), kEmpty, Q("A-01")},
                                                                                {QStringLiteral("G2"), kEmpty, kEmpty},
                                                                                {QStringLiteral("X"), kEmpty, Q("B")}});
    // An empty name cell is accepted; the goods are looked up by number only.
    const TImportResultRun r = importGoodsShelves(sheet);
    ASSERT_TRUE(r.run.done());
    EXPECT_EQ(r.run.message, Q("导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入1条\r\n\r\n失败2条"));
    EXPECT_EQ(r.rows.at(1).message, Q("库位不能为空"));
    EXPECT_EQ(r.rows.at(2).message, Q("商品不存在"));
    EXPECT_EQ(v(QStringLiteral("select hj_name from jxc_goods where g_sn='G1'")), Q("A-01"));
    // The shelf is written to the goods row, but no entry is added to the shelf list.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_hjxx where hj_name=?"), {Q("A-01")}), 0);
}

TEST_P(ImportTest, BillOfMaterialsImport)
{
    goods("KIT", "套件");
    goods("C1", "零件一");
    goods("C2", "零件二");
    goods("C3", "零件三");
    // KIT already has C3 as a line, so the workbook's C3 row is refused.
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('KIT','C3',1)"));
    const TImportSheet sheet = book({Q("配料编号"), Q("数量")}, {
                                                                   {QStringLiteral("C1"), 2},
                                                                   {QStringLiteral("C1"), 3},                   // listed twice: twice
                                                                   {QStringLiteral("C3"), 1},                   // already a line
                                                                   {QStringLiteral("NO"), 1},                   // no goods
                                                                   {QStringLiteral("C2"), kEmpty},              // empty
                                                                   {QStringLiteral("C2"), 0},                   // zero
                                                                   {QStringLiteral("C2"), -2},
                                                                   {QStringLiteral("C2"), QStringLiteral("x")},
                                                                   {QStringLiteral("KIT"), 1},                  // itself
                                                                   {QStringLiteral("C2"), 0.5},
                                                               });
    TBomImport imp(QStringLiteral("KIT"));
    // Applying with nothing read returns NoData.
    EXPECT_EQ(imp.apply().status, TImportRun::Status::NoData);
    imp.read(sheet);
    const char* messages[] = {"可顺利导入", "可顺利导入", "该配料已存在",   "商品不存在",       "数量不能为空",
                              "数量不能为零或负数", "数量不能为零或负数", "数量必须为数字", "该配料信息不能加入", "可顺利导入"};
    ASSERT_EQ(imp.rowCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(imp.rows().at(i).message, Q(messages[i])) << i;
        // This importer uses only 0 and 2, with no warning status.
        EXPECT_EQ(imp.rows().at(i).status, QString::fromUtf8(messages[i]) == Q("可顺利导入") ? 0 : 2) << i;
    }
    EXPECT_EQ(imp.rows().at(0).g_name, Q("零件一"));
    EXPECT_EQ(imp.rows().at(0).dw_name, Q("个"));
    const TImportRun r = imp.apply();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.message, Q("导入完毕\r\n\r\n共10条记录\r\n\r\n成功导入3条\r\n\r\n失败7条"));
    // The two C1 rows are not checked against each other, so both become lines. KIT cannot be its
    // own part, and 0.5 is a valid quantity.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx where g_sn='KIT' and pl_gsn='C1'")), 2);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select pl_sl from jxc_plxx where g_sn='KIT' and pl_gsn='C2'")).toDouble(), 0.5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx where g_sn='KIT' and pl_gsn='KIT'")), 0);
    EXPECT_EQ(v(QStringLiteral("select a_name from jxc_plxx where g_sn='KIT' and pl_gsn='C2'")), gSession.a_name);

    // All rows failing: no line, all reported failed.
    TBomImport none(QStringLiteral("KIT"));
    none.read(book({Q("配料编号"), Q("数量")}, {{QStringLiteral("NO"), 1}, {QStringLiteral("C1"), 0}}));
    EXPECT_EQ(none.apply().message, Q("导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入0条\r\n\r\n失败2条"));
}

TEST_P(ImportTest, StagedImportsApplyAllOrNothing)
{
    goods("KIT", "套件");
    goods("C1", "零件一");
    goods("C2", "零件二");
    const TImportSheet sheet = book({Q("配料编号"), Q("数量")}, {{QStringLiteral("C1"), 1}, {QStringLiteral("C2"), 2}});
    TBomImport bom(QStringLiteral("KIT"));
    bom.read(sheet);
    // Refusing the final progress call cancels the run. No line is written and the read rows stay
    // for another try.
    TImportRun r = bom.apply([](int done, int total) { return done < total; });
    EXPECT_EQ(r.status, TImportRun::Status::Cancelled);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx")), 0);
    EXPECT_EQ(bom.rowCount(), 2); // still there for another try

    // The fault hits the second part, C2, so the run fails with the trigger's text and C1's line
    // is undone as well.
    injectFault(QStringLiteral("boom"), QStringLiteral("before insert"), QStringLiteral("jxc_plxx"), QStringLiteral("new.pl_gsn='C2'"),
                QStringLiteral("boom"));
    r = bom.apply();
    EXPECT_EQ(r.status, TImportRun::Status::Failed);
    EXPECT_TRUE(r.message.contains(QStringLiteral("boom"))) << r.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx")), 0);

    // The unit importer: the unit list and the units go back together.
    injectFault(QStringLiteral("boom2"), QStringLiteral("before insert"), QStringLiteral("jxc_goodsdw"), QStringLiteral("new.g_sn='C2'"),
                QStringLiteral("boom"));
    TGoodsUnitImport units;
    units.read(book({Q("商品编号"), Q("商品名称"), Q("单位"), Q("转换系数")},
                    {{QStringLiteral("C1"), Q("零件一"), Q("新单位甲"), 10}, {QStringLiteral("C2"), Q("零件二"), Q("新单位乙"), 10}}));
    EXPECT_EQ(units.apply().status, TImportRun::Status::Failed);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsdw")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_dw where dw_name like ?"), {Q("新单位%")}), 0);

    // Prices: a cancel writes no price and lists no result.
    const TImportResultRun p = importGoodsPrices(book({Q("商品编号"), Q("商品名称"), Q("单价")}, {{QStringLiteral("C1"), kEmpty, 99}}),
                                                 Q("预设售价"), [](int done, int total) { return done < total; });
    EXPECT_EQ(p.run.status, TImportRun::Status::Cancelled);
    EXPECT_TRUE(p.rows.isEmpty());
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select g_sj from jxc_goods where g_sn='C1'")).toDouble(), 10);
}

INSTANTIATE_TEST_SUITE_P(Formats, ImportTest, ::testing::Values(TWorkbookKind::Xlsx, TWorkbookKind::Xls),
                         [](const ::testing::TestParamInfo<TWorkbookKind>& i) {
                             // The suffix names the test cases by format, so a failure shows
                             // whether xlsx or xls was used.
                             return i.param == TWorkbookKind::Xlsx ? std::string("xlsx") : std::string("xls");
                         });

// ---- The shipped templates -----------------------------------------------------------------------

class TemplatesTest : public AccountDbTest
{
};

// Reads a template shipped in the source tree's resources folder. A failed read is reported with
// the file and its detail, and the sheet is still returned.
TImportSheet templateSheet(const QString& relative)
{
    TImportSheet sheet;
    QString message;
    QString detail;
    EXPECT_TRUE(readImportSheet(QStringLiteral(ORV_SOURCE_DIR "/resources/") + relative, &sheet, &message, &detail))
        << relative.toStdString() << " " << detail.toStdString();
    return sheet;
}

TEST_F(TemplatesTest, FieldMappedTemplatesMatchEveryColumn)
{
    // Each template has one column per catalogue field and no data rows. Every column maps, and is
    // selected, in catalogue order.
    for (TFieldImportKind kind : {TFieldImportKind::Goods, TFieldImportKind::Suppliers, TFieldImportKind::Customers}) {
        const TImportSheet sheet = templateSheet(fieldImportTemplate(kind));
        TFieldImport w(kind);
        EXPECT_EQ(sheet.columnCount(), w.catalogue().size());
        EXPECT_EQ(sheet.rowCount(), 0);
        w.addWorkbook(sheet);
        for (int i = 0; i < w.mapping().size(); ++i) {
            EXPECT_TRUE(w.mapping().at(i).selected) << w.mapping().at(i).excelField.toStdString();
            EXPECT_EQ(w.mapping().at(i).fieldId, w.catalogue().at(i).fieldId);
        }
    }
}

TEST_F(TemplatesTest, PositionalTemplatesHaveTheirColumnsInOrder)
{
    // The positional importers read by column position, so each template must keep exactly these
    // captions in this order.
    EXPECT_EQ(templateSheet(kUnitImportTemplate).fields, (QStringList{Q("商品编号"), Q("商品名称"), Q("单位"), Q("转换系数"), Q("单位条码")}));
    EXPECT_EQ(templateSheet(kPriceImportTemplate).fields, (QStringList{Q("商品编号"), Q("商品名称"), Q("单价")}));
    EXPECT_EQ(templateSheet(kShelfImportTemplate).fields, (QStringList{Q("商品编号"), Q("商品名称"), Q("库位")}));
    EXPECT_EQ(templateSheet(kBomImportTemplate).fields, (QStringList{Q("配料商品编号"), Q("数量")}));
}

} // namespace
