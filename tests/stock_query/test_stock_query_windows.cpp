// 库存查询, 今日事件提醒, 单据查询 and the statements driven through their windows on the books of
// stockfixture.h: filters, panels, red rows, layouts, the movement-detail seam, exports read back
// from the workbook and prints read back from their PDF.
#include "stockfixture.h"

#include "common/gui/controls.h"
#include "common/pgserver.h"
#include "common/gui/previews.h"
#include "common/gui/shots.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/db/sqlquery.h"
#include "core/ui/gridlayout.h"
#include "platform/report/report.h"
#include "platform/report/reportlayouts.h"
#include "platform/report/reportpreview.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "reporttesthelpers.h"
#include "shell/modules.h"
#include "stock/categorypanel.h"
#include "stock/djcx.h"
#include "stock/fhcb.h"
#include "stock/fhdzd.h"
#include "stock/kcbj.h"
#include "stock/kccx.h"
#include "stock/shdzd.h"
#include "stock/xsmltj.h"
#include "widgets/dateedit.h"
#include "widgets/dbtree.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"
#include "widgets/keys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTableView>

namespace {

// Fixture over the books of StockBooksTest. Its helpers read grid columns, pick a category in a
// panel, install the report templates and capture previews. TearDown undoes the report-UI hooks
// and the movement-detail opener a test may have set, so neither carries into the next test.
class StockWindowsTest : public StockBooksTest
{
protected:
    void TearDown() override
    {
        // Clears the capture installed by capturePreviews before the base fixture tears down the
        // books.
        resetReportUiHooks();
        // An empty function puts the seam back to having no provider.
        // MovementDetailOpensThroughItsSeam relies on this state when it starts.
        setMovementDetailOpener({});
        StockBooksTest::TearDown();
    }

    // Gives one field's text for every row, in the grid's current order. An empty grid gives an
    // empty list, which equals QStringList{} in the assertions.
    static QStringList column(const TGrid* g, const QString& field)
    {
        QStringList r;
        for (int i = 0; i < g->rowCount(); ++i)
            r << g->text(i, field);
        return r;
    }
    // Gives each row as document number and goods number joined by a slash; a row of document X
    // for goods C reads "X/C". Statements compare both order and content through this one list.
    static QStringList rowsOf(const TGrid* g)
    {
        QStringList r;
        for (int i = 0; i < g->rowCount(); ++i)
            r << g->text(i, QStringLiteral("gl_djh")) + QLatin1Char('/') + g->text(i, QStringLiteral("g_sn"));
        return r;
    }
    // Opens the panel, selects the node by its text and confirms with btnOk2. A failed ASSERT here
    // returns only from this helper, so the calling test goes on and its later expectations fail
    // on their own.
    static void chooseCategory(TCategoryPanel* p, const QString& name)
    {
        p->popup();
        ASSERT_TRUE(p->tree()->selectText(name));
        click(p, "btnOk2");
    }

    // Prints need the shipped templates. Tests call this only after the pdftotext check, so a
    // skipped test never installs them.
    void installTemplates() { installShippedTemplates(shippedReportFiles()); }
    // Answers the next previews by saving them as PDF; returns the text of each, in order.
    QStringList* capturePreviews()
    {
        // m_pdfs is a member, so the returned pointer stays valid for the whole test. Tests read
        // it after the clicks that print and check its size with ASSERT_EQ before indexing it.
        capturePreviewsAsPdf(folder.get(), &m_pdfs);
        return &m_pdfs;
    }

    // With ORV_SCREENSHOT_DIR set, a picture of the window as the test leaves it, to look at.
    static void picture(QWidget* w, const QString& name)
    {
        // With the variable unset or empty nothing is written. mkpath creates any missing levels
        // of the folder before saveShot writes into it.
        const QString out = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
        if (!out.isEmpty()) {
            QDir().mkpath(out);
            saveShot(w, out, name);
        }
    }

    // Filled in preview order, so index 0 is the first print of the test.
    QStringList m_pdfs;
};

} // namespace

TEST_F(StockWindowsTest, StockQueryFiltersAndDrawsLowStockRed)
{
    // 库存查询 opens listing all three goods, A, B and C, with a footer count of 3.
    TF_Kccx w;
    w.show();
    TGrid* g = w.grid();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("库存查询"));
    EXPECT_EQ(column(g, QStringLiteral("g_sn")), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(g->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：3"));
    // below the minimum is red, at it is not
    const QColor red(Qt::red);
    // Reads the foreground colour that the view's model gives the g_name cell, which is the colour
    // the grid paints. Rows 0 and 1 (A and B) are below their minimum stock; row 2 (C) is at it.
    const auto colourOf = [g](int row) {
        return g->view()->model()->index(row, g->columnIndex(QStringLiteral("g_name"))).data(Qt::ForegroundRole).value<QColor>();
    };
    EXPECT_EQ(colourOf(0), red);
    EXPECT_EQ(colourOf(1), red);
    EXPECT_NE(colourOf(2), red);

    picture(&w, QStringLiteral("kccx"));
    // The popup is opened here only for the picture; chooseCategory below opens it again.
    w.categoryPanel()->popup();
    picture(&w, QStringLiteral("kccx_category"));
    // a category with the ones below it; the box shows its name
    chooseCategory(w.categoryPanel(), QStringLiteral("五金"));
    EXPECT_EQ(w.categoryPanel()->box()->text(), QStringLiteral("五金"));
    EXPECT_EQ(column(g, QStringLiteral("g_sn")), (QStringList{"A", "B"}));
    // Enter in the keyword searches
    auto* key = child<QLineEdit>(&w, "tkey");
    // Only B, 平垫片, matches 垫. The window stays visible, so Return in the keyword box searches
    // rather than closing it.
    key->setText(QStringLiteral("垫"));
    QTest::keyClick(key, Qt::Key_Return);
    EXPECT_EQ(column(g, QStringLiteral("g_sn")), QStringList{"B"});
    EXPECT_TRUE(w.isVisible());
    // the stock range, its bounds enabled only while the box is set
    key->clear();
    chooseCategory(w.categoryPanel(), QStringLiteral("所有类别"));
    auto* box = child<QCheckBox>(&w, "chkKc");
    auto* low = child<QDoubleSpinBox>(&w, "tkc1");
    auto* high = child<QDoubleSpinBox>(&w, "tkc2");
    // Both bounds follow the check box: disabled while it is clear and enabled once it is ticked.
    EXPECT_FALSE(low->isEnabled());
    box->setChecked(true);
    EXPECT_TRUE(high->isEnabled());
    low->setValue(6);
    high->setValue(9);
    // F2 goes through the window's key preview and runs the search; press returns true when the
    // key was handled.
    EXPECT_TRUE(TKeyPreview::of(&w)->press(Qt::Key_F2));
    EXPECT_EQ(column(g, QStringLiteral("g_sn")), (QStringList{"A", "C"}));
    // a new showing starts over
    w.hide();
    w.show();
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(w.categoryPanel()->box()->text().isEmpty());
    EXPECT_EQ(g->rowCount(), 3);
}

TEST_F(StockWindowsTest, StockQueryColumnsFollowRightsAndParameters)
{
    // Rights and parameters are set before the window is first shown. With these values the
    // amount, auxiliary-stock, shelf and selling-price columns are hidden and printing is off.
    setParam(QStringLiteral("cs_cs003"), 0);
    setParam(QStringLiteral("cs_huojia"), 0);
    gSession.canSeeSj = false;
    TF_Kccx w;
    w.show();
    TGrid* g = w.grid();
    EXPECT_TRUE(g->isColumnVisible(QStringLiteral("g_pjjj")));
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("kcpjje")));
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("fzkc")));
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("hj_name")));
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("g_sj")));
    EXPECT_FALSE(child<QPushButton>(&w, "btn_Prin")->isEnabled());
    // The changes take effect only at the next showing, hence the hide and show. cs_huojia stays
    // 0, so hj_name is not checked again.
    gSession.canSeeSj = true;
    setParam(QStringLiteral("cs_cs003"), 1);
    w.hide();
    w.show();
    EXPECT_TRUE(g->isColumnVisible(QStringLiteral("kcpjje")));
    EXPECT_TRUE(g->isColumnVisible(QStringLiteral("fzkc")));
    EXPECT_EQ(g->text(0, QStringLiteral("fzkc")), QStringLiteral("4"));
    EXPECT_TRUE(child<QPushButton>(&w, "btn_Prin")->isEnabled());
    // The amounts add up to 70. A's 54 is the same 库存金额 the export test reads back.
    EXPECT_DOUBLE_EQ(g->sum(QStringLiteral("kcpjje")), 54 - 2 + 18);
}

TEST_F(StockWindowsTest, StockQueryLayoutIsKeptUntilItsFileGoes)
{
    TF_Kccx w;
    w.show();
    QTableView* v = w.grid()->view();
    const int name = w.grid()->columnIndex(QStringLiteral("g_name"));
    // The grid's context menu starts with the layout action that layoutItemClick runs.
    EXPECT_EQ(w.gridMenu()->actions().first()->text(), QStringLiteral("定义列表布局(&B)"));
    // layoutItemClick acts only with the mode set. It saves Layout/kccx.ini, reports success and
    // then empties the mode again, as the last expectation checks.
    gridLayoutMode() = QStringLiteral("1"); // the hint confirmed
    // g_name is moved to the first visual position so the saved layout differs from the designed
    // one.
    v->horizontalHeader()->moveSection(v->horizontalHeader()->visualIndex(name), 0);
    w.layoutItemClick();
    EXPECT_TRUE(QFile::exists(programPath(QStringLiteral("Layout/kccx.ini"))));
    EXPECT_TRUE(prompt.messages.contains(QStringLiteral("布局调整成功！")));
    EXPECT_TRUE(gridLayoutMode().isEmpty());

    // A new window reads the saved file and shows g_name first.
    TF_Kccx again;
    again.show();
    EXPECT_EQ(again.grid()->view()->horizontalHeader()->visualIndex(name), 0);
    again.hide();
    // Once the file is removed, the next window falls back to the designed order, where g_name's
    // visual index equals its logical index.
    QFile::remove(programPath(QStringLiteral("Layout/kccx.ini")));
    TF_Kccx designed;
    designed.show();
    EXPECT_EQ(designed.grid()->view()->horizontalHeader()->visualIndex(name), name);
}

TEST_F(StockWindowsTest, MovementDetailOpensThroughItsSeam)
{
    TF_Kccx w;
    w.show();
    // B is made current so the detail names B; its goods name 平垫片 appears in the caption.
    ASSERT_TRUE(w.grid()->locate(QStringLiteral("g_sn"), QStringLiteral("B")));
    // nobody provides it yet
    click(&w, "btn_Ckmx");
    EXPECT_EQ(prompt.messages.value(0), QStringLiteral("“进销存明细表”功能尚未提供。"));
    QString goods, caption;
    // The opener copies gHandOff.mxGoods while it is being called. After it returns, the window
    // empties mxGoods again, as the later check shows.
    setMovementDetailOpener([&](QWidget*, const QString& c) {
        goods = gHandOff.mxGoods;
        caption = c;
        // the detail window reads the categories too
        F_DataModule()->query(QStringLiteral("Q_GClass5"))->close();
    });
    // A double-click on the row is a second route to the same seam as btn_Ckmx.
    emit w.grid()->rowDoubleClicked(w.grid()->currentRow());
    EXPECT_EQ(goods, QStringLiteral("B"));
    EXPECT_EQ(caption, QStringLiteral("商品库存明细表(平垫片)"));
    EXPECT_TRUE(gHandOff.mxGoods.isEmpty());
    EXPECT_TRUE(F_DataModule()->query(QStringLiteral("Q_GClass5"))->isActive());
}

TEST_F(StockWindowsTest, StockQueryExportAndPrint)
{
    TF_Kccx w;
    w.show();
    FileDialogScope files;
    // The dialog scope answers the save dialog with this choice, so no dialog is shown.
    files.answers << TFileChoice{true, folder->file(QStringLiteral("kc.xlsx")), 1};
    click(&w, "btn_Export");
    TSheetTable t;
    QString err;
    // readFirstSheet reads cells by header name. Row 0 is A, whose 库存金额 of 54 matches the sum in
    // the rights test.
    ASSERT_TRUE(readFirstSheet(folder->file(QStringLiteral("kc.xlsx")), t, &err)) << err.toStdString();
    EXPECT_EQ(t.value(0, QStringLiteral("商品编号")), QStringLiteral("A"));
    EXPECT_EQ(t.value(0, QStringLiteral("库存金额")).toDouble(), 54);

    // GTEST_SKIP returns from the test body, but the export checks above have already run and
    // still count.
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    installTemplates();
    QStringList* pdfs = capturePreviews();
    chooseCategory(w.categoryPanel(), QStringLiteral("五金"));
    // the grid's own filter narrows the print too
    w.grid()->setContainsFilter({QStringLiteral("g_name")}, QStringLiteral("螺丝"));
    click(&w, "btn_Prin");
    ASSERT_EQ(pdfs->size(), 1);
    for (const QString& v : {QStringLiteral("商品库存查询表"), QStringLiteral("五金"), QStringLiteral("内六角螺丝"),
                             QStringLiteral("54.00")})
        EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(0), v)) << v.toStdString() << "\n" << pdfs->at(0).toStdString();
    EXPECT_FALSE(containsIgnoringSpaces(pdfs->at(0), QStringLiteral("平垫片")));
}

TEST_F(StockWindowsTest, RemindersListLowStockAndOpenBalances)
{
    TF_Kcbj w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("今日事件提醒"));
    // Only A and B are below their minimum, so C is absent. They are listed B first, unlike the
    // order in 库存查询.
    EXPECT_EQ(column(w.goodsGrid(), QStringLiteral("g_sn")), (QStringList{"B", "A"}));
    EXPECT_EQ(w.goodsGrid()->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：2"));
    ASSERT_EQ(w.tabs()->count(), 2);
    EXPECT_EQ(w.tabs()->currentIndex(), 0);
    auto* key = child<QLineEdit>(&w, "tkey");
    key->setText(QStringLiteral("螺丝"));
    // 螺丝 plus F2 leaves only A.
    EXPECT_TRUE(TKeyPreview::of(&w)->press(Qt::Key_F2));
    EXPECT_EQ(column(w.goodsGrid(), QStringLiteral("g_sn")), QStringList{"A"});

    picture(&w, QStringLiteral("kcbj_goods"));
    w.tabs()->setCurrentIndex(1);
    picture(&w, QStringLiteral("kcbj_receivables"));
    // One customer with an open balance, 10.00 in all.
    EXPECT_EQ(column(w.receivablesGrid(), QStringLiteral("kh_name")), QStringList{"东方五金店"});
    EXPECT_EQ(w.receivablesGrid()->footerText(QStringLiteral("k_ljje")), QStringLiteral("10.00"));
    // a name typed but not chosen: nobody
    auto* kh = child<QLineEdit>(&w, "tKhName");
    // Space opens the customer panel on the typed text. Only K2 matches, because the disabled K3
    // is left out.
    kh->setText(QStringLiteral("西湖"));
    QTest::keyClick(kh, Qt::Key_Space);
    ASSERT_TRUE(w.customerPanelShown());
    picture(&w, QStringLiteral("kcbj_panel"));
    EXPECT_EQ(column(w.customerGrid(), QStringLiteral("kh_sn")), QStringList{kK2}); // disabled K3 never offered
    click(&w, "btnKhExit");
    // A name typed but not chosen from the panel matches no customer, so the search returns no
    // rows.
    click(&w, "btnSearch2");
    EXPECT_EQ(w.receivablesGrid()->rowCount(), 0);
    // chosen from the panel: that customer
    kh->setText(QStringLiteral("东方x"));
    // Backspace opens the panel on 东方, and F5 takes its current row. That row is K1, handed over
    // through gHandOff, and it has one balance row.
    QTest::keyClick(kh, Qt::Key_Backspace);
    EXPECT_TRUE(TKeyPreview::of(&w)->press(Qt::Key_F5));
    EXPECT_EQ(gHandOff.kh_sn, kK1);
    EXPECT_EQ(w.receivablesGrid()->rowCount(), 1);
    click(&w, "btnKhSele");
    // 全部 clears the name. The count stays 1 because only one customer has a balance.
    click(&w, "btnAllKh");
    EXPECT_TRUE(kh->text().isEmpty());
    EXPECT_EQ(w.receivablesGrid()->rowCount(), 1);

    // without right 3 of wlzk only the goods tab
    addOperator(QStringLiteral("小王"), QStringLiteral("200009"), QString(20, u'1'), QString(20, u'1'));
    // The third character of wlzk is 0 here, and the receivables tab is then not created.
    execSql(QStringLiteral("update jxc_role set wlzk='11011' where r_sn='200009'"));
    loginAs(QStringLiteral("小王"));
    TF_Kcbj other;
    other.show();
    EXPECT_EQ(other.tabs()->count(), 1);
}

TEST_F(StockWindowsTest, RemindersExportAndPrint)
{
    TF_Kcbj w;
    w.show();
    FileDialogScope files;
    // The scope records the filter each dialog was asked with. The single empty entry means one
    // dialog was opened with no filter.
    files.answers << TFileChoice{true, folder->file(QStringLiteral("bj.xls")), 1};
    click(&w, "btn_Export1");
    EXPECT_EQ(files.askedFilters, QStringList{QString()});
    TSheetTable t;
    QString err;
    ASSERT_TRUE(readFirstSheet(folder->file(QStringLiteral("bj.xls")), t, &err)) << err.toStdString();
    EXPECT_EQ(t.value(0, QStringLiteral("商品编号")), QStringLiteral("B"));
    // Row 1 is A, whose minimum stock is 10.
    EXPECT_EQ(t.value(1, QStringLiteral("最低库存")).toDouble(), 10);

    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    installTemplates();
    QStringList* pdfs = capturePreviews();
    click(&w, "btn_Prin");
    ASSERT_EQ(pdfs->size(), 1);
    // The alarm print lists both low-stock goods by name.
    for (const QString& v : {QStringLiteral("库存报警表"), QStringLiteral("平垫片"), QStringLiteral("内六角螺丝")})
        EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(0), v)) << v.toStdString() << "\n" << pdfs->at(0).toStdString();
}

TEST_F(StockWindowsTest, DocumentQueryListsLinesAndPreviews)
{
    TF_Djcx w;
    w.show();
    // All time gives nine documents. The rq footer shows their count, 9, while the djh footer
    // shows the caption.
    trigger(w.dateMenu(), QStringLiteral("所有时间(&A)"));
    TGrid* g = w.grid();
    EXPECT_EQ(column(g, QStringLiteral("djh")), (QStringList{cj, xs1, xs2, xs3, xs4, xt, xt2, sc, ly}));
    EXPECT_EQ(g->footerText(QStringLiteral("djh")), QStringLiteral("单据合计："));
    EXPECT_EQ(g->footerText(QStringLiteral("rq")), QStringLiteral("9"));
    // the first document's lines, and the lines of the one moved to
    auto* label = child<QLabel>(&w, "lblDetail");
    // Without a row being chosen, the first document, cj, is current. Its lines are A, B and C,
    // with 19.00 pieces in all.
    EXPECT_EQ(label->text(), QStringLiteral("单据") + cj + QStringLiteral("的详细内容："));
    EXPECT_EQ(column(w.linesGrid(), QStringLiteral("g_sn")), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(w.linesGrid()->footerText(QStringLiteral("sl")), QStringLiteral("19.00"));
    picture(&w, QStringLiteral("djcx"));
    // Rows count from 0, so row 7 is sc, whose only line is C; moving the current row reloads the
    // lines.
    g->setCurrentRow(7);
    EXPECT_EQ(column(w.linesGrid(), QStringLiteral("g_sn")), QStringList{"C"});
    // a text in the note; then nothing: no lines and an empty label
    auto* text = child<QLineEdit>(&w, "tname");
    // Only cj has 月初 in its note.
    text->setText(QStringLiteral("月初"));
    click(&w, "btnSearch3");
    EXPECT_EQ(column(g, QStringLiteral("djh")), QStringList{cj});
    text->setText(QStringLiteral("没有这张单"));
    EXPECT_TRUE(TKeyPreview::of(&w)->press(Qt::Key_F2));
    // An empty result also empties the lines grid and the label, instead of leaving cj's lines
    // shown.
    EXPECT_EQ(g->rowCount(), 0);
    EXPECT_EQ(w.linesGrid()->rowCount(), 0);
    EXPECT_TRUE(label->text().isEmpty());

    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    installTemplates();
    QStringList* pdfs = capturePreviews();
    // The text is cleared so the search brings back all nine documents for the previews.
    text->clear();
    click(&w, "btnSearch3");
    ASSERT_TRUE(g->locate(QStringLiteral("djh"), xs1));
    // A double-click previews xs1, whose print carries the customer 东方五金店. btnChakan2 then
    // previews cj, giving two PDFs in that order.
    emit g->rowDoubleClicked(g->currentRow());
    ASSERT_TRUE(g->locate(QStringLiteral("djh"), cj));
    click(&w, "btnChakan2");
    ASSERT_EQ(pdfs->size(), 2);
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(0), xs1)) << pdfs->at(0).toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(0), QStringLiteral("东方五金店")));
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(1), cj)) << pdfs->at(1).toStdString();
}

// The list shows the documents its search gathered; on a change notice of the headers (a document
// audited meanwhile) it gathers the same search again (not with a text typed since and not searched
// for), on the row the user was on.
TEST_F(StockWindowsTest, DocumentQueryGathersItsSearchAgainOnAChange)
{
    TF_Djcx w;
    w.show();
    trigger(w.dateMenu(), QStringLiteral("所有时间(&A)"));
    TGrid* g = w.grid();
    // xt is made current, and 月初 is typed but not searched for.
    ASSERT_TRUE(g->locate(QStringLiteral("djh"), xt));
    child<QLineEdit>(&w, "tname")->setText(QStringLiteral("月初"));
    audit(pending);
    // The notice names the header table. The list gathers its last search again, all time with no
    // text, so the audited document appears between xs4 and xt, the count rises to 10, and xt
    // stays current.
    TChangeNotices::post({QStringLiteral("jxc_lsxsd")});
    EXPECT_EQ(column(g, QStringLiteral("djh")), (QStringList{cj, xs1, xs2, xs3, xs4, pending, xt, xt2, sc, ly}));
    EXPECT_EQ(g->footerText(QStringLiteral("rq")), QStringLiteral("10"));
    EXPECT_EQ(w.currentText(QStringLiteral("djh")), xt);
    // the typed text takes effect at the search
    click(&w, "btnSearch3");
    EXPECT_EQ(column(g, QStringLiteral("djh")), QStringList{cj});
}

// While the server is away neither list keeps the rows of the search before as if they were this
// one's: whatever read them again (F2, 查询, a change notice, the window shown again), the
// documents and their lines both say that they could not be read. Once the server is back, F2
// lists them again.
TEST_F(StockWindowsTest, DocumentQueryWhileTheServerIsAwaySaysNeitherListWasRead)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgServer& server = TestPgServer::instance();
    TF_Djcx w;
    w.show();
    trigger(w.dateMenu(), QStringLiteral("所有时间(&A)"));
    TGrid* g = w.grid();
    // Caption both footers show when a read fails, in place of a count.
    const QString notRead = kRowCountCaption + kListNotRead;
    // The state with the server up: nine documents, and cj's three lines current.
    const auto expectListed = [&] {
        EXPECT_EQ(g->rowCount(), 9);
        EXPECT_EQ(g->footerText(QStringLiteral("rq")), QStringLiteral("9"));
        EXPECT_EQ(column(w.linesGrid(), QStringLiteral("g_sn")), (QStringList{"A", "B", "C"}));
        EXPECT_EQ(w.linesGrid()->footerText(QStringLiteral("g_sn")), kRowCountCaption + QStringLiteral("3"));
    };
    const struct
    {
        const char* how;
        std::function<void()> again;
    } ways[] = {
        {"F2", [&] { TKeyPreview::of(&w)->press(Qt::Key_F2); }},
        {"查询", [&] { click(&w, "btnSearch3"); }},
        {"a change notice", [&] { TChangeNotices::post({QStringLiteral("jxc_lsxsd")}); }},
        {"shown again", [&] {
             w.hide();
             w.show();
         }},
    };
    // Each way starts from a fresh F2 listing. This also proves that the previous restart left the
    // window able to read again.
    for (const auto& way : ways) {
        // Labels any failure in the loop with the way being tried.
        SCOPED_TRACE(way.how);
        TKeyPreview::of(&w)->press(Qt::Key_F2);
        expectListed();
        server.adminSql(QStringLiteral("checkpoint")); // the test cluster commits without waiting for its disk
        // Stops the server after the checkpoint, so the listing made above has been written to the
        // test cluster's disk first.
        server.stopServer();
        try {
            // Each way must throw. Returning normally means rows were read or kept from the search
            // before.
            way.again();
            ADD_FAILURE() << "read with the server away";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), DbFault::Unreachable) << qPrintable(e.message());
        }
        // Both grids are empty and both footers show the not-read caption, so no earlier rows pass
        // for this search's.
        EXPECT_EQ(g->rowCount(), 0);
        EXPECT_EQ(g->footerText(QStringLiteral("rq")), notRead);
        EXPECT_EQ(w.linesGrid()->rowCount(), 0);
        EXPECT_EQ(w.linesGrid()->footerText(QStringLiteral("g_sn")), notRead);
        // Restarted before the next way, and before the final F2 after the loop.
        server.restartServer();
    }
    TKeyPreview::of(&w)->press(Qt::Key_F2);
    expectListed();
}

TEST_F(StockWindowsTest, ReceivingStatementUsesTheTreeNodeWhateverTheBoxShows)
{
    TF_Shdzd w;
    w.show();
    trigger(w.dateMenu(), QStringLiteral("所有时间(&A)"));
    // Four receiving rows, newest document first: sc's line, then cj's lines in the order C, B, A.
    EXPECT_EQ(rowsOf(w.grid()), (QStringList{sc + "/C", cj + "/C", cj + "/B", cj + "/A"}));
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("gl_kdrq")), QStringLiteral("4"));
    picture(&w, QStringLiteral("shdzd"));
    // a parent category: its own goods only
    chooseCategory(w.categoryPanel(), QStringLiteral("五金"));
    // Unlike 库存查询, a parent category here gives only its own goods, so 五金 keeps B and leaves out A
    // under 螺丝.
    EXPECT_EQ(rowsOf(w.grid()), QStringList{cj + "/B"});
    // another node left with 退出: the box keeps the old name, the search takes the node
    w.categoryPanel()->popup();
    ASSERT_TRUE(w.categoryPanel()->tree()->selectText(QStringLiteral("螺丝")));
    // Leaving with 退出 keeps the node 螺丝 selected in the tree. The search uses that node, giving A,
    // while the box still shows 五金.
    click(w.categoryPanel(), "btnExit2");
    click(&w, "btnSearch2");
    EXPECT_EQ(w.categoryPanel()->box()->text(), QStringLiteral("五金"));
    EXPECT_EQ(rowsOf(w.grid()), QStringList{cj + "/A"});
    // a department: its production rows
    chooseCategory(w.categoryPanel(), QStringLiteral("所有类别"));
    auto* box = child<QLineEdit>(&w, "tGhsName");
    // Backspace opens the partner panel on 生产. OK takes department d100002, whose production row
    // is sc's C.
    box->setText(QStringLiteral("生产x"));
    QTest::keyClick(box, Qt::Key_Backspace);
    ASSERT_TRUE(w.partnerPanelShown());
    click(&w, "btnGhs2OK");
    EXPECT_EQ(gHandOff.ghs_sn, QStringLiteral("d100002"));
    EXPECT_EQ(rowsOf(w.grid()), QStringList{sc + "/C"});
}

TEST_F(StockWindowsTest, DeliveryStatementKeepsItsKindFilterAndSortsByTheDatabase)
{
    TF_Fhdzd w;
    w.show();
    trigger(w.dateMenu(), QStringLiteral("所有时间(&A)"));
    EXPECT_EQ(w.grid()->rowCount(), 7);
    picture(&w, QStringLiteral("fhdzd"));
    // The kind filter keeps the two return documents, xt2 first.
    trigger(w.filterMenu(), QStringLiteral("顾客退货单(&X)"));
    EXPECT_EQ(rowsOf(w.grid()), (QStringList{xt2 + "/B", xt + "/A"}));
    // a new search for one customer still shows only its returns
    auto* box = child<QLineEdit>(&w, "tKhName");
    box->setText(QStringLiteral("东方x"));
    QTest::keyClick(box, Qt::Key_Backspace);
    // The customer search keeps the returns filter, so only xt's row of 东方 remains.
    click(&w, "btnKhOK");
    EXPECT_EQ(rowsOf(w.grid()), QStringList{xt + "/A"});
    // Dropping the filter shows all three of that customer's rows.
    trigger(w.filterMenu(), QStringLiteral("所有单据(&V)"));
    EXPECT_EQ(rowsOf(w.grid()), (QStringList{xs4 + "/B", xt + "/A", xs1 + "/A"}));
    // sorting by name descending reloads in that order; removing it goes back
    w.grid()->sortBy(QStringLiteral("g_name"), Qt::DescendingOrder);
    EXPECT_EQ(column(w.grid(), QStringLiteral("g_name")), (QStringList{"平垫片", "内六角螺丝", "内六角螺丝"}));
    w.grid()->sortBy(QString());
    EXPECT_EQ(rowsOf(w.grid()), (QStringList{xs4 + "/B", xt + "/A", xs1 + "/A"}));
    // prices need both rights
    gSession.canSeeSj = false;
    w.hide();
    w.show();
    EXPECT_FALSE(w.grid()->isColumnVisible(QStringLiteral("gl_zje")));
    EXPECT_FALSE(child<QPushButton>(&w, "btn_Prin")->isEnabled());
}

TEST_F(StockWindowsTest, GrossProfitSummaryAndDeliveryCostByDepartment)
{
    TF_Xsmltj w;
    w.show();
    trigger(w.dateMenu(), QStringLiteral("所有时间(&A)"));
    // The detail view has six rows; the radio button switches to the summary view.
    EXPECT_EQ(w.grid()->rowCount(), 6);
    picture(&w, QStringLiteral("xsmltj"));
    child<QRadioButton>(&w, "rbHzb")->setChecked(true);
    picture(&w, QStringLiteral("xsmltj_summary"));
    ASSERT_EQ(w.view(), TStatementView::Summary);
    TGrid* s = w.summaryGrid();
    ASSERT_TRUE(s->locate(QStringLiteral("g_sn"), QStringLiteral("A")));
    // A sold 1 with a profit of 4 and a rate shown as 40.00. Four customers appear, with profits
    // summing to 11.
    EXPECT_EQ(s->currentText(QStringLiteral("zsl")), QStringLiteral("1"));
    EXPECT_EQ(s->currentText(QStringLiteral("zlr")), QStringLiteral("4"));
    EXPECT_EQ(s->displayText(s->currentRow(), QStringLiteral("lrl")), QStringLiteral("40.00"));
    EXPECT_EQ(s->footerText(QStringLiteral("kh_name")), QStringLiteral("记录数：4"));
    EXPECT_DOUBLE_EQ(s->sum(QStringLiteral("zlr")), 11);
    // the summary as an .xls workbook
    {
        FileDialogScope files;
        files.answers << TFileChoice{true, folder->file(QStringLiteral("ml.xls")), 1};
        click(&w, "btn_Export");
        // This export asks with the .xls filter, unlike the reminders' empty one.
        EXPECT_EQ(files.askedFilters, QStringList{QStringLiteral("(*.xls)|*.xls")});
        TSheetTable t;
        QString err;
        ASSERT_TRUE(readFirstSheet(folder->file(QStringLiteral("ml.xls")), t, &err)) << err.toStdString();
        // Row 3 of the sheet carries A's figures: profit 4 and rate 40.
        EXPECT_EQ(t.value(3, QStringLiteral("毛利")).toDouble(), 4);
        EXPECT_EQ(t.value(3, QStringLiteral("利润率")).toDouble(), 40);
    }
    // the key finds the customer's address
    child<QLineEdit>(&w, "tKey")->setText(QStringLiteral("中山"));
    click(&w, "btnSearch2");
    EXPECT_EQ(s->rowCount(), 2);

    TF_Fhcb c;
    c.show();
    trigger(c.dateMenu(), QStringLiteral("所有时间(&A)"));
    EXPECT_EQ(c.grid()->rowCount(), 7);
    picture(&c, QStringLiteral("fhcb"));
    auto* box = child<QLineEdit>(&c, "tKhName");
    // btnKhSele opens the partner grid. A double-click on d100003 fills the box and leaves only
    // ly's row, for C.
    click(&c, "btnKhSele");
    picture(&c, QStringLiteral("fhcb_partner"));
    ASSERT_TRUE(c.partnerGrid()->locate(QStringLiteral("kh_sn"), QStringLiteral("d100003")));
    emit c.partnerGrid()->rowDoubleClicked(c.partnerGrid()->currentRow());
    EXPECT_FALSE(box->text().isEmpty());
    EXPECT_EQ(rowsOf(c.grid()), QStringList{ly + "/C"});
    // a single click in the tree takes the category; it is matched exactly
    box->clear();
    c.categoryPanel()->popup();
    ASSERT_TRUE(c.categoryPanel()->tree()->selectText(QStringLiteral("五金")));
    // A single click chooses the category and closes the panel. Matching is exact, so 五金 gives its
    // three rows of B and none of A under 螺丝.
    emit c.categoryPanel()->tree()->nodeClicked(c.categoryPanel()->tree()->currentKey());
    EXPECT_FALSE(c.categoryPanel()->isVisible());
    EXPECT_EQ(c.categoryPanel()->box()->text(), QStringLiteral("五金"));
    EXPECT_EQ(rowsOf(c.grid()), (QStringList{xs4 + "/B", xt2 + "/B", xs2 + "/B"}));
}

TEST_F(StockWindowsTest, StatementPrintsAndSourceDocuments)
{
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    installTemplates();
    QStringList* pdfs = capturePreviews();
    TF_Fhdzd d;
    d.show();
    trigger(d.dateMenu(), QStringLiteral("所有时间(&A)"));
    // Three prints in order: the delivery statement, xt's document through btn_ChaKan, and the
    // profit summary. The checks below read them by index.
    click(&d, "btn_Prin");
    ASSERT_TRUE(d.grid()->locate(QStringLiteral("gl_djh"), xt));
    click(&d, "btn_ChaKan");
    TF_Xsmltj m;
    m.show();
    trigger(m.dateMenu(), QStringLiteral("所有时间(&A)"));
    m.setView(TStatementView::Summary);
    click(&m, "btn_Prin");
    ASSERT_EQ(pdfs->size(), 3);
    // The delivery statement shows its title, the all-time start date, documents ly and xs4, and
    // 设备部.
    for (const QString& v : {QStringLiteral("发货对帐单"), QStringLiteral("2000-01-01"), ly, xs4, QStringLiteral("设备部")})
        EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(0), v)) << v.toStdString() << "\n" << pdfs->at(0).toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(1), xt)) << pdfs->at(1).toStdString();
    // The summary shows 40.00, A's rate from the summary test, and 33.33.
    for (const QString& v : {QStringLiteral("销售毛利汇总表"), QStringLiteral("东方五金店"), QStringLiteral("40.00"),
                             QStringLiteral("33.33")})
        EXPECT_TRUE(containsIgnoringSpaces(pdfs->at(2), v)) << v.toStdString() << "\n" << pdfs->at(2).toStdString();
}

TEST_F(StockWindowsTest, ModulesAreRegistered)
{
    // Every case maps a menu button to a module. The module's keep flag must match, and the widget
    // it creates must carry the expected objectName. The unique_ptr deletes each widget.
    registerStockQueryModules();
    struct Case
    {
        const char* button;
        const char* objectName;
        bool keep;
    };
    for (const Case& c : {Case{"img_Menu3_Cangku", "F_Kccx", true}, Case{"btn_Menu3_Btn6", "F_Kcbj", false},
                          Case{"btn_Djcx", "F_Djcx", true}, Case{"btn_Menu4_Btn3", "F_Shdzd", true},
                          Case{"btn_Menu4_Btn4", "F_Fhdzd", true}, Case{"btn_Menu4_Btn5", "F_Fhcb", true},
                          Case{"btn_Menu4_Btn6", "F_Xsmltj", true}}) {
        const TModuleEntry* e = findModule(QString::fromLatin1(c.button));
        ASSERT_NE(e, nullptr) << c.button;
        EXPECT_EQ(e->keep, c.keep) << c.button;
        std::unique_ptr<QWidget> w(e->create(nullptr));
        EXPECT_EQ(w->objectName(), QString::fromLatin1(c.objectName));
    }
    // An operator whose tjgl is all ones. With its other rights as given, only the profit summary
    // is allowed; 今日事件提醒 and 单据查询 are not.
    addOperator(QStringLiteral("小李"), QStringLiteral("200008"), QString(20, u'1'), QString(20, u'1'), QStringLiteral("111"));
    execSql(QStringLiteral("update jxc_role set tjgl='111111111' where r_sn='200008'"));
    loginAs(QStringLiteral("小李"));
    EXPECT_FALSE(findModule(QStringLiteral("btn_Menu3_Btn6"))->allowed());
    EXPECT_FALSE(findModule(QStringLiteral("btn_Djcx"))->allowed());
    EXPECT_TRUE(findModule(QStringLiteral("btn_Menu4_Btn6"))->allowed());
}

