// 入库统计表 and 退货统计表 driven through their windows: the partner panel (suppliers and
// departments keyed "d" + code), the kind filter, the date menu, the footer, the export read back
// from the workbook and the prints read back from their PDF.
#include "test_ledger_fixture.h"

#include "common/gui/controls.h"
#include "common/gui/previews.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "inbound/statswindow.h"
#include "platform/report/report.h"
#include "platform/report/reportlayouts.h"
#include "platform/report/reportpreview.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "reporttesthelpers.h"
#include "shell/modules.h"
#include "widgets/dateedit.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"
#include "widgets/keys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kSupplierName = QStringLiteral("宁波紧固件制造厂");

class StatsWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Whatever the fixture's prompt asks during setup or a test gets the answer yes.
        prompt.defaultAnswer = true;
        setParam(QStringLiteral("cs_kc"), 1);
        setParam(QStringLiteral("cs_ys"), 1);
        setParam(QStringLiteral("cs_possk"), 1);
        // The price columns start visible; PricesFollowThePurchasePriceRight turns this off itself
        // to check the hidden case.
        gSession.canSeeJj = true;
        addSupplier(kSupplier, kSupplierName);
        addSupplier(QStringLiteral("200002"), QStringLiteral("温州五金批发部"));
        addGoods(QStringLiteral("A"), QStringLiteral("内六角螺丝"), 5);
        addGoods(QStringLiteral("B"), QStringLiteral("平垫片"), 2);
        // B gets the model M8 for two checks: the returns search must not match it while the
        // receipts search does, and the export reads it back under 规格型号.
        execSql(QStringLiteral("update jxc_goods set gg_name='M8' where g_sn='B'"));
        // cj is today's purchase receipt. Its lines are goods, quantity and price: A 10 at 5 and B
        // 4 at 2, so A's amount is 50, as the export test reads back.
        cj = newReceipt(dayText(0), kSupplier, {DocLine(QStringLiteral("A"), 10, 5), DocLine(QStringLiteral("B"), 4, 2)});
        audit(cj);
        // old is dated forty days back, so only the whole period shows it. It brings the purchase
        // quantity to 10 + 4 + 1 = 15, the sum the kind filter and the export expect.
        old = newReceipt(dayText(-40), kSupplier, {DocLine(QStringLiteral("B"), 1, 2)});
        audit(old);
        setParam(QStringLiteral("cs_shdj"), 0);
        // sc is a production receipt eight days back, 3 of A. The partner panel shows its
        // department as 生产部, keyed d100002.
        sc = postedProduction(false, dayText(-8), QStringLiteral("A"), 3, 6);
        // ct is a purchase return of 2 A seven days back, inside the eight calendar days of 最近七天.
        ct = newPurchaseReturn(dayText(-7), kSupplier, {DocLine(QStringLiteral("A"), 2, 5)});
        audit(ct);
        // st is today's 次品返工单 of 1 B; the returns window shows it with the quantity stored as -1.
        st = postedProduction(true, dayText(0), QStringLiteral("B"), 1, 2);
    }
    void TearDown() override
    {
        // Undoes the report hooks, such as the PDF capture set by capturePreviews, so one test's
        // capture does not carry into the next.
        resetReportUiHooks();
        LedgerTest::TearDown();
    }

    // "number/goods" of every row as the grid shows it.
    static QStringList shown(const TStatsWindow& w)
    {
        // Rows are taken in grid order, so comparing lists checks the sort (newest first) as well
        // as the contents.
        QStringList r;
        for (int i = 0; i < w.grid()->rowCount(); ++i)
            r << w.grid()->text(i, QStringLiteral("gl_djh")) + QLatin1Char('/') + w.grid()->text(i, QStringLiteral("g_sn"));
        return r;
    }
    // Sets the range from 2000-01-01 to 9999-12-31, the dates the printed listing shows.
    static void useWholePeriod(TStatsWindow& w) { trigger(w.dateMenu(), QStringLiteral("所有时间(&A)")); }

    void installTemplates() { installShippedTemplates(shippedReportFiles()); }
    // Answers the next previews by saving them as PDF; returns the text of each, in order.
    QStringList* capturePreviews()
    {
        // Each later preview appends its PDF text to m_pdfs. The returned pointer lives as long as
        // the fixture, so a test counts the previews as they accumulate.
        capturePreviewsAsPdf(folder.get(), &m_pdfs);
        return &m_pdfs;
    }

    QString cj, old, sc, ct, st;
    QStringList m_pdfs;
};

} // namespace

TEST_F(StatsWindowTest, ActivationShowsThisMonthWithAllPartners)
{
    // A stale partner choice must be cleared when the window shows.
    gHandOff.ghs_sn = QStringLiteral("stale");
    TF_Rktj w;
    w.show();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(child<TDateEdit>(&w, "tdate1")->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(child<TDateEdit>(&w, "tdate2")->date(), today);
    EXPECT_TRUE(gHandOff.ghs_sn.isEmpty());
    EXPECT_FALSE(w.partnerPanelShown());
    // newest ledger row first: the production receipt was posted last
    QStringList expect{cj + "/B", cj + "/A"};
    // sc is in the month-to-date range only when eight days ago falls in this month. Being the
    // last posted, it is then the first row.
    if (QDate::fromString(dayText(-8), kDateFormat).month() == today.month())
        expect.prepend(sc + "/A");
    EXPECT_EQ(shown(w), expect);
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("gl_djh")), QStringLiteral("记录数："));
    // The footer puts its label under gl_djh and the row count under gl_kdrq.
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("gl_kdrq")).toInt(), expect.size());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("入库统计表"));
}

TEST_F(StatsWindowTest, PartnerPanelNarrowsToASupplierOrADepartment)
{
    TF_Rktj w;
    w.show();
    useWholePeriod(w);
    // Four rows: cj's two lines, old and sc. The returns ct and st belong to 退货统计表.
    ASSERT_EQ(w.grid()->rowCount(), 4);

    // typing in the partner box opens the panel narrowed to the text
    auto* box = child<QLineEdit>(&w, "tGhsName");
    box->setFocus();
    // After the backspace the box holds 生产, which matches only the department 生产部.
    box->setText(QStringLiteral("生产x"));
    QTest::keyClick(box, Qt::Key_Backspace); // as typed: the key's release opens the panel
    ASSERT_TRUE(w.partnerPanelShown());
    ASSERT_EQ(w.partnerGrid()->rowCount(), 1);
    EXPECT_EQ(w.partnerGrid()->text(0, QStringLiteral("ghs_sn")), QStringLiteral("d100002"));
    EXPECT_TRUE(TKeyPreview::of(&w)->press(Qt::Key_F5)); // 确定(F5)
    EXPECT_FALSE(w.partnerPanelShown());
    EXPECT_EQ(gHandOff.ghs_sn, QStringLiteral("d100002"));
    EXPECT_EQ(box->text(), QStringLiteral("生产部"));
    EXPECT_EQ(shown(w), QStringList{sc + "/A"}); // a department: its production receipts only

    // the button shows every partner; a double click takes the supplier: its purchases only
    box->clear();
    click(&w, "btnGhsSele");
    ASSERT_TRUE(w.partnerPanelShown());
    // The filter is cleared so that locate can reach the supplier's row.
    w.partnerGrid()->setContainsFilter({}, QString());
    ASSERT_TRUE(w.partnerGrid()->locate(QStringLiteral("ghs_sn"), kSupplier));
    emit w.partnerGrid()->rowDoubleClicked(w.partnerGrid()->currentRow());
    EXPECT_EQ(gHandOff.ghs_sn, kSupplier);
    EXPECT_EQ(box->text(), kSupplierName);
    // A supplier narrows the grid to its purchases, so sc drops out.
    EXPECT_EQ(shown(w), (QStringList{old + "/B", cj + "/B", cj + "/A"}));

    // Esc hides the panel before it closes the window
    click(&w, "btnGhsSele");
    // The panel was opened by btnGhsSele just above; this Esc only hides it.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(w.partnerPanelShown());
    EXPECT_TRUE(w.isVisible());

    // an emptied box lists all partners again
    box->clear();
    click(&w, "btnSearch2");
    EXPECT_TRUE(gHandOff.ghs_sn.isEmpty());
    EXPECT_EQ(w.grid()->rowCount(), 4);

    // a new showing starts with every partner, whatever was chosen before
    box->setText(QStringLiteral("宁波x"));
    QTest::keyClick(box, Qt::Key_Backspace);
    ASSERT_EQ(w.partnerGrid()->rowCount(), 1);
    // 确定 takes the single row the narrowed panel shows.
    click(&w, "btnGhs2OK");
    ASSERT_EQ(gHandOff.ghs_sn, kSupplier);
    w.hide();
    // Hiding and showing again resets both the hand-off and the box.
    w.show();
    EXPECT_TRUE(gHandOff.ghs_sn.isEmpty());
    EXPECT_TRUE(box->text().isEmpty());
    click(&w, "btnGhsSele");
    EXPECT_GE(w.partnerGrid()->rowCount(), 8); // suppliers and departments, unfiltered

    // with the panel hidden Esc closes the window
    QTest::keyClick(box, Qt::Key_Escape);
    // The first Esc hides the panel opened at btnGhsSele; only the second reaches the window.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(StatsWindowTest, KindFilterKeepsOneKindUntilTheNextSearch)
{
    TF_Rktj w;
    w.show();
    useWholePeriod(w);
    auto* menu = w.filterMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    struct Case
    {
        QString item;
        QStringList expect;
        double qty;
    };
    // Quantity sums: production 3, purchases 10 + 4 + 1 = 15, all four rows 18.
    const QList<Case> cases = {
        {QStringLiteral("生产入库单(&Z)"), {sc + "/A"}, 3},
        {QStringLiteral("采购入库单(&Y)"), {old + "/B", cj + "/B", cj + "/A"}, 15},
        {QStringLiteral("所有单据(&X)"), {sc + "/A", old + "/B", cj + "/B", cj + "/A"}, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        trigger(menu, c.item);
        EXPECT_EQ(shown(w), c.expect);
        EXPECT_EQ(w.grid()->footerText(QStringLiteral("gl_kdrq")).toInt(), c.expect.size());
        EXPECT_DOUBLE_EQ(w.grid()->footerText(QStringLiteral("gl_sl")).toDouble(), c.qty);
    }
    // The kind filter holds only until the next search: 查询 brings all four rows back.
    trigger(menu, QStringLiteral("生产入库单(&Z)"));
    click(&w, "btnSearch2");
    EXPECT_EQ(w.grid()->rowCount(), 4);

    TF_Rkthtj r;
    r.show();
    useWholePeriod(r);
    // The returns window has its own kinds: purchase returns under Y, 次品返工单 under Z.
    trigger(r.filterMenu(), QStringLiteral("采购退单(&Y)"));
    EXPECT_EQ(shown(r), QStringList{ct + "/A"});
    trigger(r.filterMenu(), QStringLiteral("次品返工单(&Z)"));
    EXPECT_EQ(shown(r), QStringList{st + "/B"});
}

TEST_F(StatsWindowTest, DateMenuSetsBothDatesAndSearches)
{
    TF_Rkthtj w;
    w.show();
    auto* d1 = child<TDateEdit>(&w, "tdate1");
    auto* d2 = child<TDateEdit>(&w, "tdate2");
    // For each caption, both date edits must match dateMenuRange for its index. The grid must then
    // hold exactly the returns whose dayText falls inside that range, compared as text.
    const QStringList captions = dateMenuCaptions();
    for (int item = 0; item < captions.size(); ++item) {
        SCOPED_TRACE(captions[item].toStdString());
        trigger(w.dateMenu(), captions[item]);
        const TDateRange r = dateMenuRange(item);
        EXPECT_EQ(d1->dateText(), r.from);
        EXPECT_EQ(d2->dateText(), r.to);
        // the grid holds exactly the returns dated inside the range
        QStringList expect;
        if (dayText(0) >= r.from && dayText(0) <= r.to)
            expect << st + "/B";
        if (dayText(-7) >= r.from && dayText(-7) <= r.to)
            expect << ct + "/A";
        EXPECT_EQ(shown(w), expect);
    }
    // 最近七天: eight calendar days, the return of seven days ago included
    trigger(w.dateMenu(), QStringLiteral("最近七天(&W)"));
    // From seven days ago through today is 8 days counted inclusively, so ct, dated seven days
    // back, stays in.
    EXPECT_EQ(d1->date().daysTo(d2->date()) + 1, 8);
    EXPECT_EQ(shown(w), (QStringList{st + "/B", ct + "/A"}));
}

TEST_F(StatsWindowTest, ReturnsSearchOnlyCodeNameAndShortCode)
{
    TF_Rkthtj w;
    w.show();
    useWholePeriod(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("退货统计表"));
    EXPECT_EQ(w.grid()->column(QStringLiteral("gl_kdrq"))->caption, QStringLiteral("退货日期"));
    // The returns grid has no note column.
    EXPECT_EQ(w.grid()->column(QStringLiteral("gl_note")), nullptr);
    auto* key = child<QLineEdit>(&w, "tKey");
    key->setText(QStringLiteral("M8")); // the model of B: not searched here
    click(&w, "btnSearch2");
    EXPECT_EQ(w.grid()->rowCount(), 0);
    key->setText(QStringLiteral("平垫"));
    click(&w, "btnSearch2");
    EXPECT_EQ(shown(w), QStringList{st + "/B"});
    // the quantities as the posting stored them
    EXPECT_DOUBLE_EQ(w.grid()->value(0, QStringLiteral("gl_sl")).toDouble(), -1);

    TF_Rktj rk;
    rk.show();
    useWholePeriod(rk);
    auto* rkKey = child<QLineEdit>(&rk, "tKey");
    QTest::keyClicks(rkKey, QStringLiteral("m'8%"));
    // The ASCII quote and percent sign are typed in and turn into their full-width forms.
    EXPECT_EQ(rkKey->text(), QStringLiteral("m‘8％")); // quote and percent go in as names are stored
    rkKey->clear();
    QTest::keyClicks(rkKey, QStringLiteral("m8"));
    click(&rk, "btnSearch2");
    // m8 matches B's model M8 whatever the case, so both receipts holding B appear. The production
    // of A does not.
    EXPECT_EQ(shown(rk), (QStringList{old + "/B", cj + "/B"}));
}

TEST_F(StatsWindowTest, PricesFollowThePurchasePriceRight)
{
    // With both the setting and the session right off, the price columns are hidden and printing
    // is disabled.
    setParam(QStringLiteral("cs_ys"), 0);
    gSession.canSeeJj = false;
    TF_Rktj w;
    w.show();
    for (const char* f : {"gl_dj", "gl_zje", "color_name"})
        EXPECT_FALSE(w.grid()->isColumnVisible(QString::fromLatin1(f))) << f;
    EXPECT_TRUE(w.grid()->isColumnVisible(QStringLiteral("t_ph")));
    EXPECT_FALSE(child<QPushButton>(&w, "btn_Prin")->isEnabled());
    // the next showing follows the right again
    w.hide();
    gSession.canSeeJj = true;
    w.show();
    EXPECT_TRUE(w.grid()->isColumnVisible(QStringLiteral("gl_zje")));
    EXPECT_TRUE(child<QPushButton>(&w, "btn_Prin")->isEnabled());
}

TEST_F(StatsWindowTest, ExportWritesTheShownColumnsAndRows)
{
    TF_Rktj w;
    w.show();
    useWholePeriod(w);
    trigger(w.filterMenu(), QStringLiteral("采购入库单(&Y)"));
    struct Case
    {
        const char* file;
        int filter;
    };
    for (const Case& c : {Case{"rktj.xlsx", 1}, Case{"rktj.xls", 2}}) {
        SCOPED_TRACE(c.file);
        FileDialogScope files;
        // The filter index sent with each file goes with its extension: 1 for .xlsx, 2 for .xls.
        files.answers << TFileChoice{true, folder->file(QString::fromLatin1(c.file)), c.filter};
        click(&w, "btn_Export");
        EXPECT_EQ(files.askedFilters, QStringList{kExcelFilter});
        TSheetTable t;
        QString err;
        ASSERT_TRUE(readFirstSheet(folder->file(QString::fromLatin1(c.file)), t, &err)) << err.toStdString();
        EXPECT_EQ(t.fields, (QStringList{QStringLiteral("单据号"), QStringLiteral("入库日期"), QStringLiteral("相关单位"),
                                         QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"),
                                         QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("单位"),
                                         QStringLiteral("规格型号"), QStringLiteral("颜色"), QStringLiteral("备注"),
                                         QStringLiteral("单据备注")}));
        EXPECT_EQ(t.value(0, QStringLiteral("单据号")), old);
        EXPECT_EQ(t.value(0, QStringLiteral("相关单位")), kSupplierName);
        EXPECT_EQ(t.value(1, QStringLiteral("单据号")), cj);
        EXPECT_EQ(t.value(1, QStringLiteral("规格型号")), QStringLiteral("M8"));
        EXPECT_EQ(t.value(2, QStringLiteral("商品名称")), QStringLiteral("内六角螺丝"));
        EXPECT_EQ(t.value(2, QStringLiteral("总金额")).toDouble(), 50);
        // the footer below the rows: the count and the sums of the filtered rows
        ASSERT_EQ(t.rowCount(), 4);
        EXPECT_EQ(t.value(3, QStringLiteral("单据号")), QStringLiteral("记录数："));
        // The footer carries the row count under 入库日期 and the quantity sum under 数量.
        EXPECT_EQ(t.value(3, QStringLiteral("入库日期")).toInt(), 3);
        EXPECT_EQ(t.value(3, QStringLiteral("数量")).toDouble(), 15);
    }
    // nothing to export: no dialog
    child<QLineEdit>(&w, "tKey")->setText(QStringLiteral("不存在的商品"));
    // The key matches nothing, so the grid is empty and export must not ask for a file.
    click(&w, "btnSearch2");
    FileDialogScope files;
    click(&w, "btn_Export");
    EXPECT_EQ(files.asked, 0);
}

TEST_F(StatsWindowTest, PrintsTheListingAndTheSourceDocuments)
{
    // The captured previews are read as text through pdftotext.
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    installTemplates();
    QStringList* pdfs = capturePreviews();

    TF_Rktj w;
    w.show();
    useWholePeriod(w);
    click(&w, "btn_Prin");
    // One print of the listing gives one preview.
    ASSERT_EQ(pdfs->size(), 1);
    for (const QString& v : {QStringLiteral("入库统计表"), cj, sc, old, QStringLiteral("2000-01-01"), QStringLiteral("9999-12-31"),
                             QStringLiteral("生产部")})
        EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(0), v)) << v.toStdString() << "\n" << pdfs->at(0).toStdString();

    // 查看单据 on a purchase receipt (double click) and on a production receipt
    ASSERT_TRUE(w.grid()->locate(QStringLiteral("gl_djh"), cj));
    // A double click opens the document preview just as 查看单据 does. The two previews bring the
    // count to 3.
    emit w.grid()->rowDoubleClicked(w.grid()->currentRow());
    ASSERT_TRUE(w.grid()->locate(QStringLiteral("gl_djh"), sc));
    click(&w, "btn_ChaKan");
    ASSERT_EQ(pdfs->size(), 3);
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(1), cj)) << pdfs->at(1).toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(1), kSupplierName));
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(2), sc)) << pdfs->at(2).toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(2), QStringLiteral("生产部")));
    // The goods query behind the document print must be closed once the preview ends.
    EXPECT_FALSE(F_DataModule()->query(QStringLiteral("Q_GoodsPrin"))->isActive()) << "closed after the preview";

    TF_Rkthtj r;
    r.show();
    useWholePeriod(r);
    click(&r, "btn_Prin");
    ASSERT_TRUE(r.grid()->locate(QStringLiteral("gl_djh"), ct));
    click(&r, "btn_ChaKan");
    ASSERT_TRUE(r.grid()->locate(QStringLiteral("gl_djh"), st));
    click(&r, "btn_ChaKan");
    // The listing and two documents add three previews to the three before.
    ASSERT_EQ(pdfs->size(), 6);
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(3), QStringLiteral("退货统计表")));
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(3), ct) && containsIgnoringSpaces(pdfs->at(3), st)) << pdfs->at(3).toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(4), ct)) << pdfs->at(4).toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(5), st)) << pdfs->at(5).toStdString();
}

TEST_F(StatsWindowTest, CopyAndTheModuleTable)
{
    TF_Rktj w;
    w.show();
    useWholePeriod(w);
    ASSERT_TRUE(w.grid()->locate(QStringLiteral("gl_djh"), sc));
    trigger(w.gridMenu(), QStringLiteral("复制单据号(&Z)"));
    EXPECT_EQ(QApplication::clipboard()->text(), sc);

    // The inbound modules must be registered before findModule can see their buttons.
    registerInboundModules();
    struct Case
    {
        const char* button;
        const char* objectName;
    };
    for (const Case& c : {Case{"btn_Menu1_Btn3", "F_Rktj"}, Case{"btn_Menu1_Btn6", "F_Rkthtj"}}) {
        const TModuleEntry* m = findModule(QString::fromLatin1(c.button));
        ASSERT_NE(m, nullptr) << c.button;
        EXPECT_TRUE(m->keep);
        EXPECT_TRUE(m->allowed()); // the administrator
        // The module is created with no parent; unique_ptr deletes it at the end of each pass.
        std::unique_ptr<QWidget> made(m->create(nullptr));
        EXPECT_EQ(made->objectName(), QString::fromLatin1(c.objectName));
        // the grid and its columns exist before the first showing
        EXPECT_NE(made->findChild<TGrid*>(QStringLiteral("cxGrid1"))->column(QStringLiteral("gl_djh")), nullptr);
    }
}
