// The sales window's gift line dialog, gift picker and line import, driven through their entry
// points with the hand-off slots set as the sales window sets them.
#include "test_ledger_fixture.h"

#include "core/ledger/codes.h"
#include "core/basicdata/goodstree.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "forms/goodspicker.h"
#include "outbound/salesentry.h"
#include "outbound/salesgift.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "widgets/filedialogs.h"
#include "widgets/dbtree.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

const QString kCustomer = QStringLiteral("300001");

// The fixture creates one customer and three goods, of which G1 and G3 get g_iszp 1. Openings ten
// days back are G1 2 at cost 4, G2 10 at 3 and G3 10 at 1.5; these costs are the ls_cbj values the
// tests expect.
class SalesDialogsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Every question gets yes, so the negative-stock question below lets the gift through.
        prompt.defaultAnswer = true;
        addCustomer(kCustomer, QStringLiteral("杭州文具批发部"));
        setParam(QStringLiteral("cs_kc"), 0);
        setParam(QStringLiteral("cs_zjews"), 0);
        setParam(QStringLiteral("cs_possk"), 1);
        gSession.canSeeSj = true;
        addGoods(QStringLiteral("G1"), QStringLiteral("赠品笔"));
        addGoods(QStringLiteral("G2"), QStringLiteral("普通本"));
        addGoods(QStringLiteral("G3"), QStringLiteral("赠品尺"));
        execSql(QStringLiteral("update jxc_goods set g_iszp=1 where g_sn in ('G1','G3')"));
        addOpening(QStringLiteral("G1"), dayText(-10), 2, 4);
        addOpening(QStringLiteral("G2"), dayText(-10), 10, 3);
        addOpening(QStringLiteral("G3"), dayText(-10), 10, 1.5);
        // The hand-off slots are process-wide. Clearing them here and in TearDown keeps one test's
        // slots out of the next.
        gHandOff.clear();
    }
    void TearDown() override
    {
        gHandOff.clear();
        LedgerTest::TearDown();
    }
    // Records a failure naming the missing child instead of stopping the test, then returns
    // whatever findChild found.
    template <class T> static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Selecting all before typing makes the keys replace the current quantity instead of appending
    // to it.
    static void typeQty(QDialog* d, const QString& text)
    {
        auto* e = child<TCurrencyEdit>(d, QStringLiteral("tsl"));
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // the sales window's entry tab with its provisional number
    static QString enterSale()
    {
        // Sets list mode and customer as the sales window does. It draws a fresh XS number for
        // jxc_lsxsd into payDjh, and the gift and import entry points write their lines under that
        // number.
        gHandOff.listMode = QStringLiteral("xs");
        gHandOff.kh_sn = kCustomer;
        gHandOff.payDjh = getNewDjh(QStringLiteral("jxc_lsxsd"), QStringLiteral("gl_djh"), QStringLiteral("XS"));
        return gHandOff.payDjh;
    }
};

} // namespace

TEST_F(SalesDialogsTest, GiftPickerWritesGiftLinesOfTheEntrySale)
{
    const QString number = enterSale();
    int lineDialogs = 0;
    // The runner receives every dialog opened. The line dialog counts itself and runs the checks
    // below; anything else is treated as the picker.
    DialogRunnerScope runner([&](QDialog* d) -> int {
        if (d->objectName() == QLatin1String("F_Spxs_Sele2")) {
            ++lineDialogs;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("商品信息(商品赠送)"));
            // In gift mode the price and amount edits are hidden and the customer order field is
            // shown.
            EXPECT_FALSE(child<TCurrencyEdit>(d, QStringLiteral("tgpjjj"))->isVisibleTo(d));
            EXPECT_FALSE(child<TCurrencyEdit>(d, QStringLiteral("tzje"))->isVisibleTo(d));
            EXPECT_TRUE(child<QLineEdit>(d, QStringLiteral("tkhdh"))->isVisibleTo(d));
            // A zero quantity is refused with a message and the dialog stays open for the next
            // try.
            typeQty(d, QStringLiteral("0"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            EXPECT_EQ(prompt.messages.last(), QStringLiteral("数量不能为0或负数，重新输入！"));
            // three of a stock of two: asked whatever cs_kc says
            typeQty(d, QStringLiteral("3"));
            child<QLineEdit>(d, QStringLiteral("tnote"))->setText(QStringLiteral("开业礼"));
            child<QLineEdit>(d, QStringLiteral("tkhdh"))->setText(QStringLiteral("PO7"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            // Only the question's text is checked here; the default yes then lets the line through
            // with stock of 2.
            EXPECT_EQ(prompt.questions.last(), QStringLiteral("库存数量小于赠送数量，赠送后将产生负库存，继续赠送吗?"));
            return d->result();
        }
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Spxs_Add2"));
        auto* picker = static_cast<TGoodsPicker*>(d);
        TGrid* g = picker->goodsGrid();
        // G2 has no g_iszp, so the list holds only G1 and G3 and locating G2 returns false.
        EXPECT_EQ(g->rowCount(), 2); // only the giveaway goods
        EXPECT_EQ(g->locate(QStringLiteral("g_sn"), QStringLiteral("G2")), false);
        g->locate(QStringLiteral("g_sn"), QStringLiteral("G1"));
        // The first add puts G1 into the basket and runs the line dialog. The second add of the
        // same goods is refused with a message.
        child<QPushButton>(d, QStringLiteral("btnSele"))->click();
        EXPECT_EQ(picker->basketGrid()->rowCount(), 1);
        child<QPushButton>(d, QStringLiteral("btnSele"))->click();
        EXPECT_EQ(prompt.messages.last(), QStringLiteral("该商品已加入，不能重复加入！"));
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    EXPECT_EQ(execGiftPicker(nullptr), int(QDialog::Accepted));
    EXPECT_EQ(lineDialogs, 1);
    EXPECT_EQ(gHandOff.payDjh, number);
    // Traced: price and amount are 0 and quantity is 3 (3 base units at factor 1). Cost is 4 from
    // G1's opening, so total cost is 3×4 = 12. Note and customer order come from the dialog.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,t_zp,ls_zsl,g_zhxs,ls_cbj,ls_zcb,t_ph,t_khdh "
                                  "from jxc_lsxssp where gl_djh=?"),
                   {number}),
              (TableRows{{QStringLiteral("G1"), 0.0, 3.0, 0.0, 1.0, QStringLiteral("(赠品)"), 3.0, 1.0, 4.0, 12.0,
                          QStringLiteral("开业礼"), QStringLiteral("PO7")}}));
    // The basket table is emptied once the picker is accepted.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("0"));
}

TEST_F(SalesDialogsTest, GiftPickerMovesOffANumberAnotherOperatorUses)
{
    const QString number = enterSale();
    // A line by another operator under the entry number makes that number already in use.
    execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,a_name,t_zp) values (?,'G2',3,1,3,'小王','')"),
            {number});
    DialogRunnerScope runner([&](QDialog* d) -> int {
        if (d->objectName() == QLatin1String("F_Spxs_Sele2")) {
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        auto* picker = static_cast<TGoodsPicker*>(d);
        picker->goodsGrid()->locate(QStringLiteral("g_sn"), QStringLiteral("G3"));
        child<QPushButton>(d, QStringLiteral("btnSele"))->click();
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    execGiftPicker(nullptr);
    // the sales window reads the number its lines are under now
    EXPECT_NE(gHandOff.payDjh, number);
    // The gift line lands under a newly drawn number with the current operator and G3's opening
    // cost of 1.5. The other operator's line stays under the old number.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_sl,ls_cbj,a_name from jxc_lsxssp where gl_djh=?"), {gHandOff.payDjh}),
              (TableRows{{QStringLiteral("G3"), 1.0, 1.5, QStringLiteral("admin")}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select a_name from jxc_lsxssp where gl_djh=?"), {number}), QStringLiteral("小王"));
}

TEST_F(SalesDialogsTest, GiftLineDialogRewritesEntryAndPendingGiftLines)
{
    // an entry gift line: the dialog keeps its unit and stores the cost on the sale's date
    const QString number = enterSale();
    // An entry gift line for G3: quantity 1 in unit 盒 with factor 1, price 0.
    execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,a_name,t_zp,dw_name,g_zhxs,ls_zsl) "
                           "values (?,'G3',0,1,0,1,'admin','(赠品)','盒',1,1)"),
            {number});
    const QString entryLine = getSqlValue(QStringLiteral("select id from jxc_lsxssp where gl_djh=?"), {number});

    // a pending sale of another operator with a gift line
    const QString pending = newSale(dayText(-1), kCustomer,
                                    {DocLine(QStringLiteral("G2"), 2, 5), DocLine(QStringLiteral("G3"), 1, 0, 1, QStringLiteral("(赠品)"))},
                                    1, -1, QStringLiteral("小王"));
    const QString pendingLine = getSqlValue(QStringLiteral("select id from jxc_lsxssp where gl_djh=? and g_sn='G3'"), {pending});

    // The first dialog opened is for the entry line and gets 4; the second is for the pending line
    // and gets 2.
    int shown = 0;
    DialogRunnerScope runner([&](QDialog* d) -> int {
        ++shown;
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Spxs_Sele2"));
        typeQty(d, shown == 1 ? QStringLiteral("4") : QStringLiteral("2"));
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    // Mode spxs, with the goods code and the line id in dialogResult, is how the entry tab opens a
    // gift line.
    gHandOff.mode = QStringLiteral("spxs");
    gHandOff.g_sn = QStringLiteral("G3");
    gHandOff.dialogResult = entryLine;
    EXPECT_EQ(execGiftLineDialog(nullptr, gHandOff.mode), int(QDialog::Accepted));
    // Typing 4 gives ls_sl and ls_zsl 4 at factor 1, keeps 盒, and stores cost 1.5 with total 4×1.5
    // = 6; price and amount stay 0.
    EXPECT_EQ(rows(QStringLiteral("select ls_dj,ls_sl,ls_zje,ls_dzl,t_zp,dw_name,ls_zsl,ls_cbj,ls_zcb from jxc_lsxssp where id=?"),
                   {entryLine}),
              (TableRows{{0.0, 4.0, 0.0, 1.0, QStringLiteral("(赠品)"), QStringLiteral("盒"), 4.0, 1.5, 6.0}}));

    // Mode spxs_modish with list mode sh targets a line of the pending sale named in payDjh.
    gHandOff.listMode = QStringLiteral("sh");
    gHandOff.payDjh = pending;
    gHandOff.mode = QStringLiteral("spxs_modish");
    gHandOff.dialogResult = pendingLine;
    EXPECT_EQ(execGiftLineDialog(nullptr, gHandOff.mode), int(QDialog::Accepted));
    // Traced: quantity 2, total cost 2×1.5 = 3, and the line is now under the current operator.
    EXPECT_EQ(rows(QStringLiteral("select ls_sl,ls_zcb,a_name from jxc_lsxssp where id=?"), {pendingLine}),
              (TableRows{{2.0, 3.0, QStringLiteral("admin")}}));
    // the gift adds nothing to the payable
    EXPECT_EQ(rows(QStringLiteral("select ls_yfje from jxc_lsxsd where gl_djh=?"), {pending}), (TableRows{{10.0}}));
    EXPECT_EQ(shown, 2);

    // a mode that is no gift line target opens nothing
    EXPECT_EQ(execGiftLineDialog(nullptr, QStringLiteral("spxs_add")), 0);
    EXPECT_EQ(shown, 2);
}

TEST_F(SalesDialogsTest, ImportsSaleLinesFromAWorkbook)
{
    // The workbook is built in memory with the six captions the importer reads, then written into
    // the fixture's folder.
    TSheetData data;
    for (const char16_t* t : {u"商品编号", u"商品名称", u"单价", u"折扣", u"数量", u"备注"}) {
        TSheetColumn c;
        c.caption = QString::fromUtf16(t);
        data.columns << c;
    }
    // One row per outcome: a good row, a name that does not match its code, an unknown code, a
    // negative price, and an empty quantity.
    data.rows = {{QStringLiteral("G2"), QStringLiteral("普通本"), 5, 0.9, 10, QStringLiteral("首批")},
                 {QStringLiteral("G1"), QStringLiteral("别的名字"), 2, 0, 3, QString()},
                 {QStringLiteral("X9"), QStringLiteral("不存在"), 1, 1, 1, QString()},
                 {QStringLiteral("G3"), QStringLiteral("赠品尺"), -1, 1, 2, QString()},
                 {QStringLiteral("G3"), QStringLiteral("赠品尺"), 1, 1, QString(), QString()}};
    const QString book = folder->file(QStringLiteral("销售.xlsx"));
    QString error;
    ASSERT_TRUE(writeXlsx(book, data, &error)) << error.toStdString();

    const QString number = enterSale();
    FileDialogScope files;
    // The scripted file dialog answers the importer's open request with this workbook.
    files.answers = {{true, book, 1}};
    QStringList notes;
    DialogRunnerScope runner([&](QDialog* d) -> int {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Spxs_Import"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("销售单数据导入"));
        // btnOpen loads the file and btnNext checks each row, writing its verdict to ts_note.
        // btnImport then writes the rows that passed.
        child<QPushButton>(d, QStringLiteral("btnOpen"))->click();
        child<QPushButton>(d, QStringLiteral("btnNext"))->click();
        TGrid* g = d->findChild<TGrid*>(QStringLiteral("cxGridImport"));
        for (int r = 0; r < g->rowCount(); ++r)
            notes << g->text(r, QStringLiteral("ts_note"));
        child<QPushButton>(d, QStringLiteral("btnImport"))->click();
        return d->result();
    });
    execSaleImport(nullptr);
    // The G1 row is flagged for its name but still imported. The three other flagged rows are
    // refused, giving 2 imported out of 5.
    EXPECT_EQ(notes, (QStringList{QStringLiteral("可顺利导入"), QStringLiteral("商品名称和编号不一致"), QStringLiteral("商品不存在"),
                                  QStringLiteral("单价不能为负数"), QStringLiteral("数量不能为空")}));
    EXPECT_EQ(prompt.messages.last(),
              QStringLiteral("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入2条\r\n\r\n失败3条\r\n\r\n重复的商品不能导入！"));
    EXPECT_EQ(gHandOff.payDjh, number);
    // G2: 5×10×0.9 = 45, total cost 10×3 = 30, sheet note into t_ph. G1: discount 0 stored as 1,
    // 2×3 = 6, total cost 3×4 = 12. Both sit under enterSale's number in sheet order.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_dj,ls_sl,ls_dzl,ls_zje,ls_cbj,ls_zcb,t_ph from jxc_lsxssp where gl_djh=? order by id"),
                   {number}),
              (TableRows{{QStringLiteral("G2"), 5.0, 10.0, 0.9, 45.0, 3.0, 30.0, QStringLiteral("首批")},
                         {QStringLiteral("G1"), 2.0, 3.0, 1.0, 6.0, 4.0, 12.0, QString()}}));
    // The import leaves the basket table empty.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("0"));
}

// The first step names the columns of the shipped template, in their order, as the importer reads
// them (the discount between the price and the quantity).
TEST_F(SalesDialogsTest, TheImportNamesTheTemplatesColumnsInTheirOrder)
{
    QList<QStringList> sheet;
    QString sheetName, error;
    // The shipped template's first row gives the six column captions to compare against.
    ASSERT_TRUE(readFirstSheetRows(QStringLiteral(ORV_SOURCE_DIR "/resources/模板文件/商品销售单模板.xlsx"), sheet, &sheetName,
                                   &error))
        << error.toStdString();
    ASSERT_FALSE(sheet.isEmpty());
    const QStringList titles = sheet.first();
    ASSERT_EQ(titles.size(), 6);

    enterSale();
    QString notes;
    // The runner only reads the first step's notes and cancels, so nothing is imported.
    DialogRunnerScope runner([&](QDialog* d) -> int {
        notes = child<QLabel>(d, QStringLiteral("lblNotes"))->text();
        return QDialog::Rejected;
    });
    execSaleImport(nullptr);
    const QString lead = QStringLiteral("各列依次为：");
    const qsizetype from = notes.indexOf(lead);
    ASSERT_GE(from, 0) << notes.toStdString();
    // The column list runs from just after the lead to the first full-width comma, with names
    // separated by "、". Comparing the split list with the header row checks both names and order.
    const QString columns = notes.mid(from + lead.size()).section(QStringLiteral("，"), 0, 0);
    EXPECT_EQ(columns.split(QStringLiteral("、")), titles) << notes.toStdString();
}

// New goods come from the goods list's right-click menu and go straight into the gift line
// dialog; the picker has no new-goods button and no menu over the basket.
TEST_F(SalesDialogsTest, GiftPickerAddsNewGoodsFromItsMenu)
{
    const QString number = enterSale();
    QStringList opened;
    // Dialogs open nested: the picker, then from its menu the goods-add dialog, then the gift line
    // dialog for the new goods. opened records that order.
    DialogRunnerScope runner([&](QDialog* d) -> int {
        opened << d->objectName();
        if (d->objectName() == QLatin1String("F_Cgjh_Goods_Add")) {
            // The new goods needs a category, so category 1000 is chosen in the tree before
            // saving.
            const TGoodsClassRow category = goodsClassBySn(QStringLiteral("1000"));
            EXPECT_NE(category.gc_key, 0);
            child<QPushButton>(d, QStringLiteral("btnClass"))->click();
            EXPECT_TRUE(child<TDbTree>(d, QStringLiteral("DBTreeView"))->selectKey(category.gc_key));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            child<QLineEdit>(d, QStringLiteral("g_sn"))->setText(QStringLiteral("N1"));
            child<QLineEdit>(d, QStringLiteral("g_name"))->setText(QStringLiteral("新赠品"));
            child<QPushButton>(d, QStringLiteral("btnSave"))->click();
            return d->result();
        }
        if (d->objectName() == QLatin1String("F_Spxs_Sele2")) {
            // The new goods arrives in spxs_add mode with g_sn N1.
            EXPECT_EQ(gHandOff.mode, QStringLiteral("spxs_add"));
            EXPECT_EQ(gHandOff.g_sn, QStringLiteral("N1"));
            typeQty(d, QStringLiteral("2"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Spxs_Add2"));
        auto* picker = static_cast<TGoodsPicker*>(d);
        EXPECT_FALSE(child<QPushButton>(d, QStringLiteral("btnNewGoods"))->isVisibleTo(d));
        QStringList captions;
        for (QAction* a : picker->goodsMenu()->actions())
            captions << a->text();
        EXPECT_EQ(captions, (QStringList{QStringLiteral("选中此商品(&V)"), QStringLiteral("添加新商品(&W)")}));
        // Triggering the action runs the goods-add dialog and then the line dialog before it
        // returns. Afterwards the basket holds N1 and both slots are cleared again.
        child<QAction>(d, QStringLiteral("miNewGoods"))->trigger();
        EXPECT_EQ(picker->basketGrid()->rowCount(), 1);
        EXPECT_TRUE(gHandOff.g_sn.isEmpty());
        EXPECT_TRUE(gHandOff.mode.isEmpty());
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    EXPECT_EQ(execGiftPicker(nullptr), int(QDialog::Accepted));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("F_Spxs_Add2"), QStringLiteral("F_Cgjh_Goods_Add"),
                                   QStringLiteral("F_Spxs_Sele2")}));
    // N1 is stored as a gift line: price 0, quantity 2, gift mark.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_sl,ls_dj,t_zp from jxc_lsxssp where gl_djh=?"), {number}),
              (TableRows{{QStringLiteral("N1"), 2.0, 0.0, QStringLiteral("(赠品)")}}));
}
// The gift picker's search says "输入商品编号或名称查询：" and filters its list as it is typed,
// whether or not searches elsewhere wait for Enter (cs_hcj).
TEST_F(SalesDialogsTest, GiftPickerSearchesAsTyped)
{
    // Runs once with cs_hcj 0 and once with 1; the outcome must be the same in both.
    for (int enterToSearch : {0, 1}) {
        SCOPED_TRACE(enterToSearch);
        setParam(QStringLiteral("cs_hcj"), enterToSearch);
        const QString number = enterSale();
        TEntryDoc doc{number, dayText(0)};
        // The picker is built directly instead of through execGiftPicker, with its target taken
        // from the slots enterSale just set.
        TF_Spxs_Add2 p(&doc, saleDialogTargetFromHandOff(), nullptr);
        p.init();
        p.show();
        // Making the picker the active window lets the search edit hold focus and receive the
        // typed keys.
        QApplication::setActiveWindow(&p);
        EXPECT_EQ(child<QLabel>(&p, QStringLiteral("lbKey"))->text(), QStringLiteral("输入商品编号或名称查询："));
        EXPECT_EQ(child<QPushButton>(&p, QStringLiteral("btnSele"))->text(), QStringLiteral("加入所选商品"));
        QStringList menu;
        for (const QAction* a : p.goodsMenu()->actions())
            menu << a->text();
        EXPECT_TRUE(menu.contains(QStringLiteral("选中此商品(&V)")) && menu.contains(QStringLiteral("添加新商品(&W)")))
            << menu.join(QLatin1Char(' ')).toStdString();
        // The gift picker lists only G1 and G3.
        ASSERT_EQ(p.goodsGrid()->rowCount(), 2);
        QLineEdit* key = p.searchEdit();
        ASSERT_EQ(QApplication::focusWidget(), key);
        QTest::keyClicks(key, QStringLiteral("G3"));
        // The filter may apply only after events are processed. QTRY polls for up to 2000 ms until
        // the list shows one row.
        QTRY_COMPARE_WITH_TIMEOUT(p.goodsGrid()->rowCount(), 1, 2000);
        EXPECT_EQ(p.goodsGrid()->text(0, QStringLiteral("g_sn")), QStringLiteral("G3"));
        p.close();
    }
}
