// The list grid on a real account database: formats, footers, filters, sorting (client and by
// re-query), fetching long results, selection order, editing, mouse and keys, layouts.
#include "widgets/grid.h"
#include "qtprint.h"

#include "common/accountdb.h"
#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "core/ui/gridlayout.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QFileInfo>

namespace {

// One row for kGoods, in insertGoods' order: g_sn, g_name, g_jm, g_kc, g_jj, gc_sn, color_name,
// g_jy.
struct Goods
{
    const char* sn;
    const char* name;
    const char* jm;
    double kc;
    double jj;
    const char* gcSn;
    const char* color;
    int jy;
};

// Four rows have g_jy 0; 0005 has 1, and the g_jy=0 queries leave it out. The values cover edge
// cases: 0004's g_kc of -0.5 for negatives, 0003's g_jj of 0 for zero, 0002's 1234.5 for grouping
// and rounding, and gc_sn 1000, 1001 and 1001100 for like patterns. Over the four rows g_kc sums
// to 118.5 and g_jj to 1255.
const QList<Goods> kGoods = {
    {"0001", "苹果", "PG", 10, 2.5, "1000", "红", 0},
    {"0002", "香蕉", "XJ", 9, 1234.5, "1000", "黄", 0},
    {"0003", "菠萝", "BL", 100, 0, "1001", "黄", 0},
    {"0004", "葡萄干", "PTG", -0.5, 18, "1001100", "紫", 0},
    {"0005", "停用品", "TYP", 3, 1, "1000", "", 1},
};

class GridTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        // The formats read decimals and the currency sign from gParams when they are applied, so
        // these values are set before any grid is built: 2 decimals for money (cs_xsws), 2 for
        // quantities (cs_cbjs), and sign ￥.
        gParams.cs_xsws = 2;
        gParams.cs_cbjs = 2;
        gParams.cs_jews = QStringLiteral("2");
        gParams.values[QStringLiteral("cs_hbfh")] = QStringLiteral("￥");
        execSql(QStringLiteral("delete from jxc_goods")); // the pseudo goods of a new database too
        for (const Goods& g : kGoods)
            insertGoods(QString::fromUtf8(g.sn), QString::fromUtf8(g.name), QString::fromUtf8(g.jm), g.kc, g.jj,
                        QString::fromUtf8(g.gcSn), QString::fromUtf8(g.color), g.jy);
    }

    static void insertGoods(const QString& sn, const QString& name, const QString& jm, double kc, double jj,
                            const QString& gcSn = QStringLiteral("1000"), const QString& color = QString(), int jy = 0)
    {
        // g_sptm is "69" followed by the number, so 0001 gives 690001, a field none of the grids
        // has a column for. dw_name is 个 and g_cgpl is 0.
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_kc,g_jj,gc_sn,color_name,g_jy,g_sptm,gg_name,dw_name,g_cgpl) "
                               "values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                {sn, name, jm, kc, jj, gcSn, color, jy, QStringLiteral("69") + sn, QString(), QStringLiteral("个"), 0});
    }

    // A goods list as the windows build it.
    std::unique_ptr<TGrid> goodsGrid()
    {
        auto g = std::make_unique<TGrid>();
        g->setObjectName(QStringLiteral("cxGridView"));
        g->resize(700, 300);
        // Designed widths of 80 for the number and 160 for the name: later tests check that the
        // 2:1 ratio survives font scaling.
        g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 80);
        g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
        g->addColumn(QStringLiteral("g_jm"), QStringLiteral("名称简码"), 70);
        g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
        g->addColumn(QStringLiteral("g_kc"), QStringLiteral("当前库存"), 80);
        g->addColumn(QStringLiteral("g_jj"), QStringLiteral("预设进价"), 90);
        // g_kc gets both a cell format and a footer format, g_jj only a cell format. That is why
        // g_jj's footer sum shows without any pattern in FooterCountsAndSumsTheRowsShown.
        g->applyFormat(QStringLiteral("g_kc"), setQtyColumnFormat);
        g->applyFormat(QStringLiteral("g_kc"), setQtyFooterFormat);
        g->applyFormat(QStringLiteral("g_jj"), setMoneyColumnFormat);
        return g;
    }

    static QStringList column(const TGrid& g, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r)
            out << g.text(r, field);
        return out;
    }

    // What the table view itself shows in a cell.
    static QString shown(const TGrid& g, int row, const QString& field)
    {
        // Reads the view's model at DisplayRole, so the result is the formatted text; text() gives
        // the raw value.
        const QAbstractItemModel* m = g.view()->model();
        return m->data(m->index(row, g.columnIndex(field)), Qt::DisplayRole).toString();
    }

    ScriptedPrompt prompt;
    // The scripted prompt records messages such as the one saveLayout shows after saving.
    PromptScope promptScope{&prompt};
};

TEST_F(GridTest, ShowsTheQueryThroughTheColumnsAndTheirFormats)
{
    auto g = goodsGrid();
    // The bound argument 0 limits the list to the four rows with g_jy 0.
    g->openSql(QStringLiteral("select * from jxc_goods where g_jy=? order by g_sn"), {0});
    ASSERT_EQ(g->rowCount(), 4);
    // The view has exactly the six added columns, not every field of select *.
    EXPECT_EQ(g->view()->model()->columnCount(), 6);
    EXPECT_EQ(g->view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("商品名称"));
    // quantities "#0.00;-#.00", money "￥,0.00;-￥,0.00" (decimals 2, sign ￥)
    struct Case
    {
        int row;
        const char* field;
        const char* text;
    };
    // -0.5 shows as -.50 because the pattern has # before the point. 1234.5 gets a group separator
    // and the sign.
    const QList<Case> cases = {
        {0, "g_kc", "10.00"},   {3, "g_kc", "-.50"},       {1, "g_jj", "￥1,234.50"},
        {2, "g_jj", "￥0.00"},  {0, "g_name", "苹果"},     {3, "color_name", "紫"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(*g, c.row, QString::fromUtf8(c.field)), QString::fromUtf8(c.text)) << c.field << c.row;
        // displayText gives the same formatted text the view shows.
        EXPECT_EQ(g->displayText(c.row, QString::fromUtf8(c.field)), QString::fromUtf8(c.text));
    }
    // raw values stay raw; a field without a column is still readable
    EXPECT_EQ(g->text(3, QStringLiteral("g_kc")), QStringLiteral("-0.5"));
    EXPECT_EQ(g->text(0, QStringLiteral("g_sptm")), QStringLiteral("690001"));
    // Field names match regardless of case.
    EXPECT_EQ(g->value(1, QStringLiteral("G_JJ")).toDouble(), 1234.5);
    // numbers are right aligned, text left
    const QAbstractItemModel* m = g->view()->model();
    EXPECT_TRUE(m->data(m->index(0, g->columnIndex(QStringLiteral("g_kc"))), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_TRUE(m->data(m->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
}

TEST_F(GridTest, FormatsFollowTheDecimalsWhenAppliedAgain)
{
    auto g = goodsGrid();
    g->openSql(QStringLiteral("select * from jxc_goods where g_jy=0 order by g_sn"));
    struct Case
    {
        int money;
        int qty;
        const char* sign;
        int row;
        const char* field;
        const char* text;
    };
    // 1234.5 with 0 money decimals rounds up to ￥1,235. -0.5 with 0 quantity decimals rounds to
    // -1. With 4 money decimals and sign $, 2.5 shows as $2.5000.
    const QList<Case> cases = {
        {0, 0, "￥", 1, "g_jj", "￥1,235"}, // money decimals 0
        {0, 0, "￥", 3, "g_kc", "-1"},      // "#0;-#0"
        {0, 0, "￥", 2, "g_jj", "￥0"},
        {2, 3, "", 3, "g_kc", "-.500"},     // quantity decimals 3
        {2, 3, "", 1, "g_jj", "1,234.50"},  // no currency sign
        {4, 1, "$", 0, "g_jj", "$2.5000"},
    };
    // The formats are applied again after each change to gParams; that is how new decimals and a
    // new sign reach the columns.
    for (const Case& c : cases) {
        gParams.cs_xsws = c.money;
        gParams.cs_cbjs = c.qty;
        gParams.values[QStringLiteral("cs_hbfh")] = QString::fromUtf8(c.sign);
        g->applyFormat(QStringLiteral("g_kc"), setQtyColumnFormat);
        g->applyFormat(QStringLiteral("g_jj"), setMoneyColumnFormat);
        EXPECT_EQ(shown(*g, c.row, QString::fromUtf8(c.field)), QString::fromUtf8(c.text)) << c.money << " " << c.qty << " " << c.field;
    }
}

TEST_F(GridTest, ZeroAndNegativeValuesInPlainAndBandedColumns)
{
    // A plain quantity column shows zero as "0" ("#0;-#0"), a banded one as empty ("#;-#").
    auto g = goodsGrid();
    g->openSql(QStringLiteral("select * from jxc_goods where g_jy=0 order by g_sn"));
    struct Case
    {
        int money;
        int qty;
        void (*setter)(TColumnFormat&);
        int row;
        const char* field;
        const char* text;
    };
    // Quantity setters are applied here to the g_jj money field: the text depends on the setter
    // and its decimals, not on the field. The banded format shows zero as empty and has no group
    // separator, so 1234.5 shows as 1235.
    const QList<Case> cases = {
        {2, 0, setQtyColumnFormat, 2, "g_jj", "0"},
        {2, 0, setQtyBandedColumnFormat, 2, "g_jj", ""},
        {2, 0, setQtyBandedColumnFormat, 1, "g_jj", "1235"},
        {2, 2, setQtyBandedColumnFormat, 3, "g_kc", "-.50"},
        {2, 3, setQtyColumnFormat, 3, "g_kc", "-.500"},
        {0, 2, setMoneyBandedColumnFormat, 1, "g_jj", "￥1,235"},
        {0, 2, setMoneyColumnFormat, 0, "g_kc", "￥10"},
    };
    gParams.values[QStringLiteral("cs_hbfh")] = QStringLiteral("￥");
    for (const Case& c : cases) {
        gParams.cs_xsws = c.money;
        gParams.cs_cbjs = c.qty;
        // Each case applies its format to its own field only, so a field keeps the last format any
        // earlier case gave it.
        g->applyFormat(QString::fromUtf8(c.field), c.setter);
        EXPECT_EQ(shown(*g, c.row, QString::fromUtf8(c.field)), QString::fromUtf8(c.text)) << c.money << " " << c.qty << " " << c.field << " " << c.row;
    }
}

TEST_F(GridTest, FooterCountsAndSumsTheRowsShown)
{
    auto g = goodsGrid();
    // Footers are declared before openSql. Count and Sum take an optional prefix; Custom shows
    // whatever setFooterValue gave it.
    g->setFooter(QStringLiteral("g_sn"), TGrid::FooterKind::Count, QStringLiteral("记录数："));
    g->setFooter(QStringLiteral("g_kc"), TGrid::FooterKind::Sum);
    g->setFooter(QStringLiteral("g_jj"), TGrid::FooterKind::Sum, QStringLiteral("合计："));
    g->setFooter(QStringLiteral("g_name"), TGrid::FooterKind::Custom, QStringLiteral("库存总数："));
    // A custom value is shown as given, with no pattern: 118.5, not 118.50.
    g->setFooterValue(QStringLiteral("g_name"), QStringLiteral("118.5"));
    g->openSql(QStringLiteral("select * from jxc_goods where g_jy=0 order by g_sn"));
    EXPECT_EQ(g->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：4"));
    EXPECT_EQ(g->footerText(QStringLiteral("g_kc")), QStringLiteral("118.50"));     // 10+9+100-0.5, footer pattern
    // the cells' pattern is not the footer's: without a footer pattern the sum shows plainly
    EXPECT_EQ(g->footerText(QStringLiteral("g_jj")), QStringLiteral("合计：1255"));
    EXPECT_EQ(g->footerText(QStringLiteral("g_name")), QStringLiteral("库存总数：118.5"));
    // A column without a footer item shows an empty footer.
    EXPECT_EQ(g->footerText(QStringLiteral("color_name")), QString());
    // isVisibleTo is used because the grid itself is never shown in this test.
    EXPECT_TRUE(g->findChild<QWidget*>(QStringLiteral("gridFooter"))->isVisibleTo(g.get()));

    g->applyFormat(QStringLiteral("g_jj"), setMoneyFooterFormat);
    // The money footer pattern groups and shows two decimals but carries no ￥, unlike the cells.
    EXPECT_EQ(g->footerText(QStringLiteral("g_jj")), QStringLiteral("合计：1,255.00"));

    // the footer follows the filter and a reload
    g->setContainsFilter({QStringLiteral("color_name")}, QStringLiteral("黄"));
    // 黄 leaves 0002 and 0003, so the count is 2 and g_kc sums to 9 + 100 = 109.00.
    EXPECT_EQ(g->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：2"));
    EXPECT_EQ(g->footerText(QStringLiteral("g_kc")), QStringLiteral("109.00"));
    g->clearFilter();
    // The new row is inserted behind the grid; refresh reads it: 118.5 + 1.25 = 119.75.
    insertGoods(QStringLiteral("0006"), QStringLiteral("新货"), QStringLiteral("XH"), 1.25, 0);
    g->refresh();
    EXPECT_EQ(g->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：5"));
    EXPECT_EQ(g->footerText(QStringLiteral("g_kc")), QStringLiteral("119.75"));
    g->close();
    // Once the grid is closed there are no rows, and the count reads 0.
    EXPECT_EQ(g->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：0"));
}

TEST_F(GridTest, NoFooterBarWithoutFooterItems)
{
    auto g = goodsGrid();
    g->openSql(QStringLiteral("select * from jxc_goods"));
    // With no footer items the bar stays hidden.
    EXPECT_FALSE(g->findChild<QWidget*>(QStringLiteral("gridFooter"))->isVisibleTo(g.get()));
}

TEST_F(GridTest, QuickFilterIsAnOrOfContainsOverSeveralColumns)
{
    auto g = goodsGrid();
    g->openSql(QStringLiteral("select * from jxc_goods where g_jy=0 order by g_sn"));
    const QStringList searchFields = {QStringLiteral("g_jm"), QStringLiteral("g_name"), QStringLiteral("g_sn"),
                                      QStringLiteral("g_sptm"), QStringLiteral("color_name")};
    struct Case
    {
        const char* text;
        QStringList sns;
    };
    const QList<Case> cases = {
        {"", {"0001", "0002", "0003", "0004"}},
        {"PG", {"0001"}},          // short code
        {"pt", {"0004"}},          // case-insensitive
        {"葡萄", {"0004"}},        // part of the name
        {"黄", {"0002", "0003"}},  // colour
        {"00", {"0001", "0002", "0003", "0004"}},
        {"6900", {"0001", "0002", "0003", "0004"}}, // barcode
        {"0003", {"0003"}},
        {"不存在", {}},
    };
    for (const Case& c : cases) {
        // Each call replaces the previous contains text rather than narrowing it. An empty text
        // means no filter at all, as the isFiltered check shows.
        g->setContainsFilter(searchFields, QString::fromUtf8(c.text));
        EXPECT_EQ(column(*g, QStringLiteral("g_sn")), c.sns) << c.text;
        EXPECT_EQ(g->isFiltered(), QString::fromUtf8(c.text) != QString());
    }
    // a "like" condition on a column is ANDed with it
    g->setContainsFilter(searchFields, QStringLiteral("黄"));
    // The like condition is kept apart from the contains text and ANDed with it. 黄 gives 0002 and
    // 0003, gc_sn like 1001% gives 0003 and 0004, and only 0003 is in both.
    g->setLikeFilter(QStringLiteral("gc_sn"), QStringLiteral("1001%"));
    EXPECT_EQ(column(*g, QStringLiteral("g_sn")), QStringList{QStringLiteral("0003")});
    // Clearing the contains text keeps the like condition.
    g->setContainsFilter(searchFields, QString());
    EXPECT_EQ(column(*g, QStringLiteral("g_sn")), (QStringList{QStringLiteral("0003"), QStringLiteral("0004")}));
    // % is a wildcard here: '%0%1' needs a 0 somewhere and a final 1. Only 1001 (0003) fits; 1000
    // and 1001100 do not.
    g->setLikeFilter(QStringLiteral("gc_sn"), QStringLiteral("%0%1"));
    EXPECT_EQ(column(*g, QStringLiteral("g_sn")), (QStringList{QStringLiteral("0003")}));
    // clearFilter drops both the contains and the like filters.
    g->clearFilter();
    EXPECT_EQ(g->rowCount(), 4);
    EXPECT_FALSE(g->isFiltered());
}

TEST_F(GridTest, ClientSortOrdersNumbersAsNumbers)
{
    auto g = goodsGrid();
    // Client mode sorts inside the grid; the last check shows the query's statement is left as it
    // was.
    g->setSortMode(TGrid::SortMode::Client);
    g->openSql(QStringLiteral("select * from jxc_goods where g_jy=0 order by g_sn"));
    g->show();
    // a click on the header sorts ascending, a second descending
    const int kc = g->columnIndex(QStringLiteral("g_kc"));
    // Clicks 10 pixels into the g_kc header section.
    QTest::mouseClick(g->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(g->view()->horizontalHeader()->sectionViewportPosition(kc) + 10, 5));
    EXPECT_EQ(g->sortField(), QStringLiteral("g_kc"));
    // Ascending by value: -0.5, 9, 10, 100. Compared as text, 10 and 100 would come before 9.
    EXPECT_EQ(column(*g, QStringLiteral("g_sn")), (QStringList{"0004", "0002", "0001", "0003"}));
    QTest::mouseClick(g->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(g->view()->horizontalHeader()->sectionViewportPosition(kc) + 10, 5));
    EXPECT_EQ(g->sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(column(*g, QStringLiteral("g_sn")), (QStringList{"0003", "0001", "0002", "0004"}));
    // sorting keeps the filter
    g->setContainsFilter({QStringLiteral("color_name")}, QStringLiteral("黄"));
    EXPECT_EQ(column(*g, QStringLiteral("g_sn")), (QStringList{"0003", "0002"}));
    // An empty field returns to the query's own g_sn order, with the filter still applied.
    g->sortBy(QString());
    EXPECT_EQ(column(*g, QStringLiteral("g_sn")), (QStringList{"0002", "0003"}));
    // the query was never touched
    EXPECT_EQ(g->query()->sql(), QStringLiteral("select * from jxc_goods where g_jy=0 order by g_sn"));
}

TEST_F(GridTest, AQueryNeverOpenedOrClosedHasNothingToFetch)
{
    auto g = goodsGrid();
    // A query that is named here but has never been opened.
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_NeverOpened"));
    g->setModel(q);
    EXPECT_FALSE(g->canFetchMore());
    g->fetchAll(); // returns
    EXPECT_EQ(g->rowCount(), 0);
    // Opening the query after it was handed to the grid fills the grid without another setModel:
    // the grid follows the query.
    openQuery(q, QStringLiteral("select * from jxc_goods order by g_sn"));
    EXPECT_GT(g->rowCount(), 0);
    q->close();
    EXPECT_FALSE(g->canFetchMore());
    // After close, fetchAll returns with no rows.
    g->fetchAll();
    EXPECT_EQ(g->rowCount(), 0);
}

TEST_F(GridTest, RequerySortReplacesTheOrderClauseAndKeepsTheArguments)
{
    auto g = goodsGrid();
    // addColumn returns the new column; its sortExpr is used in the order clause in place of the
    // alias kc_sl.
    g->addColumn(QStringLiteral("kc_sl"), QStringLiteral("库存数"), 60).sortExpr = QStringLiteral("g_kc");
    // Requery mode rewrites the query's statement and runs it again instead of sorting rows in the
    // grid.
    g->setSortMode(TGrid::SortMode::Requery);
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_GoodsJh"));
    const QString base = QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=? and g_sn<>'00000000' order by g_cgpl desc");
    openQuery(q, base, {0});
    g->setModel(q);
    g->sortBy(QStringLiteral("kc_sl"), Qt::DescendingOrder);
    EXPECT_EQ(q->sql(), QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=? and g_sn<>'00000000' order by g_kc desc"));
    // The bound arguments are kept, so g_jy=? still receives 0.
    EXPECT_EQ(q->args(), SqlArgs{0});
    // Descending by g_kc: 100, 10, 9, -0.5.
    EXPECT_EQ(column(*g, QStringLiteral("g_sn")), (QStringList{"0003", "0001", "0002", "0004"}));
    g->sortBy(QStringLiteral("g_name"), Qt::AscendingOrder);
    // Ascending adds no keyword after the field.
    EXPECT_EQ(q->sql(), QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=? and g_sn<>'00000000' order by g_name"));
    // no sorted column: the statement as the window gave it
    g->sortBy(QString());
    EXPECT_EQ(q->sql(), base);
    // a new statement from the window ends the sort shown
    g->sortBy(QStringLiteral("g_sn"), Qt::DescendingOrder);
    EXPECT_EQ(g->sortField(), QStringLiteral("g_sn"));
    // A new statement from the window clears sortField. A later sortBy builds on the new
    // statement, not on base.
    openQuery(q, QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=1 order by g_sn"));
    EXPECT_EQ(g->sortField(), QString());
    EXPECT_EQ(column(*g, QStringLiteral("g_sn")), QStringList{QStringLiteral("0005")});
    g->sortBy(QStringLiteral("g_jm"), Qt::AscendingOrder);
    EXPECT_EQ(q->sql(), QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=1 order by g_jm"));
}

TEST(GridSql, ResortSqlCutsAtTheRightOrder)
{
    struct Case
    {
        const char* sql;
        const char* expr;
        Qt::SortOrder order;
        int nth;
        const char* result;
    };
    // resortSql takes the statement, the sort expression, the order and nth. nth 0 picks the last
    // "order", matched regardless of case, so the outer ORDER BY after a subquery is the one cut.
    // A larger nth picks that occurrence, or the last when there are fewer. Everything from the
    // chosen "order" on becomes "order by expr", with " desc" for descending. A statement without
    // an order clause gets one appended, and an empty expr leaves the statement unchanged.
    const QList<Case> cases = {
        {"select * from t order by a", "b", Qt::AscendingOrder, 0, "select * from t order by b"},
        {"select * from t order by a", "b", Qt::DescendingOrder, 0, "select * from t order by b desc"},
        {"select * from t", "b", Qt::AscendingOrder, 0, "select * from t order by b"},
        {"select * from (select x from u order by x) d ORDER BY y", "g_kc/g_zhxs", Qt::AscendingOrder, 0,
         "select * from (select x from u order by x) d order by g_kc/g_zhxs"},
        // the fourth "order", or the last when there are fewer
        {"select a from t1 order by 1 union select b from t2 order by 2 union select c order by 3 union x order by 4 order by 5", "z",
         Qt::AscendingOrder, 4, "select a from t1 order by 1 union select b from t2 order by 2 union select c order by 3 union x order by z"},
        {"select a from t order by a", "z", Qt::AscendingOrder, 4, "select a from t order by z"},
        {"select a from t order by a", "", Qt::DescendingOrder, 0, "select a from t order by a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGrid::resortSql(QString::fromUtf8(c.sql), QString::fromUtf8(c.expr), c.order, c.nth), QString::fromUtf8(c.result)) << c.sql;
}

TEST_F(GridTest, LongResultsAreFetchedAsNeededAndCountedOnTheDatabase)
{
    {
        // The 1200 inserts run in one transaction that is committed before any grid reads them.
        TransactionGuard tx;
        for (int i = 0; i < 1200; ++i)
            insertGoods(QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("批量%1").arg(i),
                        QStringLiteral("PL%1").arg(i), 1, 0);
        tx.commit();
    }
    auto g = goodsGrid();
    g->setFooter(QStringLiteral("g_sn"), TGrid::FooterKind::Count, QStringLiteral("记录数："));
    g->setFooter(QStringLiteral("g_kc"), TGrid::FooterKind::Sum);
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Goods2"));
    openQuery(q, QStringLiteral("select * from jxc_goods where g_jy=? order by g_sn"), {0});
    g->setModel(q);
    // 4 + 1200 = 1204 rows in the result.
    EXPECT_LT(g->rowCount(), 1204);          // only the first part is loaded
    EXPECT_TRUE(g->canFetchMore());
    // totalRowCount counts on the database while rowCount counts only the loaded rows.
    EXPECT_EQ(g->totalRowCount(), 1204);     // counted on the database
    EXPECT_EQ(g->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：1204"));
    // The footers also cover all rows: 4 rows summing to 118.5, plus 1200 × 1, gives 1318.50.
    EXPECT_EQ(g->footerText(QStringLiteral("g_kc")), QStringLiteral("1318.50"));
    // the view asks for more at the end of the list: a page of 400 rows at a time
    const int before = g->rowCount();
    // fetchMore is what the view calls at the end of the list. One call adds at least 400 rows and
    // still stops short of all 1204.
    g->view()->model()->fetchMore(QModelIndex());
    EXPECT_GE(g->rowCount(), before + 400);
    EXPECT_LT(g->rowCount(), 1204);
    // The new page size applies from the next fetch on.
    g->setFetchPageSize(50);
    const int again = g->rowCount();
    g->view()->model()->fetchMore(QModelIndex());
    EXPECT_GE(g->rowCount(), again + 50);
    // locating a row far down fetches up to it
    ASSERT_TRUE(g->locate(QStringLiteral("g_sn"), QStringLiteral("L1150")));
    EXPECT_EQ(g->currentText(QStringLiteral("g_name")), QStringLiteral("批量1150"));
    // a filter looks at every row, not only the loaded ones
    g->setContainsFilter({QStringLiteral("g_name")}, QStringLiteral("批量119"));
    EXPECT_EQ(g->rowCount(), 11); // 119, 1190..1199
    // The filter loaded every row, so nothing is left to fetch.
    EXPECT_FALSE(g->canFetchMore());
    EXPECT_EQ(g->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：11"));
    // what a report of the list gets: the rows shown with every field of the query
    const QStringList fields = g->sourceFields();
    EXPECT_TRUE(fields.contains(QStringLiteral("g_sptm")));
    const QList<QVariantList> rows = g->shownRows();
    ASSERT_EQ(rows.size(), 11);
    // The rows come in shown order: 批量119 (L0119) first and L1199 last.
    EXPECT_EQ(rows.at(0).value(fields.indexOf(QStringLiteral("g_name"))).toString(), QStringLiteral("批量119"));
    EXPECT_EQ(rows.at(10).value(fields.indexOf(QStringLiteral("g_sn"))).toString(), QStringLiteral("L1199"));
}

TEST_F(GridTest, BatchOperationsWalkTheSelectionInTheOrderItWasMade)
{
    auto g = goodsGrid();
    g->setMultiSelect(true);
    g->openSql(QStringLiteral("select * from jxc_goods order by g_sn"));
    g->show();
    QTableView* v = g->view();
    // Clicks the center of the cell in column 1 of the given row.
    auto clickRow = [&](int row, Qt::KeyboardModifiers mods) {
        const QRect r = v->visualRect(v->model()->index(row, 1));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, r.center());
    };
    clickRow(3, {});
    clickRow(1, Qt::ControlModifier);
    clickRow(4, Qt::ControlModifier);
    clickRow(0, Qt::ControlModifier);
    // Rows come in the order they were clicked, not in row order. Row 4 is 0005, whose g_jy 1 is
    // kept because this query has no g_jy filter.
    EXPECT_EQ(g->selectedRows(), (QList<int>{3, 1, 4, 0}));
    // Ctrl-clicking a selected row removes it and keeps the order of the rest.
    clickRow(1, Qt::ControlModifier); // deselects
    EXPECT_EQ(g->selectedRows(), (QList<int>{3, 4, 0}));

    QStringList walked;
    QList<int> focused;
    // Each selected row is made current before the callback runs with that row: 3, 4 and 0 give
    // 0004, 0005 and 0001.
    g->forEachSelected([&](int row) {
        walked << g->currentText(QStringLiteral("g_sn"));
        focused << g->currentRow();
        EXPECT_EQ(row, g->currentRow());
    });
    EXPECT_EQ(walked, (QStringList{"0004", "0005", "0001"}));
    EXPECT_EQ(focused, (QList<int>{3, 4, 0}));
    EXPECT_EQ(g->selectedRows(), (QList<int>{3, 4, 0})); // the walk leaves the selection alone

    // a plain click starts a new selection
    clickRow(2, {});
    EXPECT_EQ(g->selectedRows(), QList<int>{2});
    // the selection order follows the rows through a client sort
    clickRow(0, Qt::ControlModifier);
    g->sortBy(QStringLiteral("g_sn"), Qt::DescendingOrder);
    EXPECT_EQ(g->selectedRows(), QList<int>{0}); // a re-sort starts over on the first row
}

TEST_F(GridTest, TheFocusedRowIsPublishedOnTheSharedQuery)
{
    auto g = goodsGrid();
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Goods"));
    openQuery(q, QStringLiteral("select * from jxc_goods order by g_sn"));
    g->setModel(q);
    // Handing the query to the grid publishes row 0 as the query's current row.
    EXPECT_EQ(sharedCurrentRow(q), 0);
    g->setSortMode(TGrid::SortMode::Client);
    g->sortBy(QStringLiteral("g_sn"), Qt::DescendingOrder);
    g->setCurrentRow(1); // "0004", the query's row 3
    // The published number is the query's row, not the view's. In descending order view row 1 is
    // 0004, which is row 3 of the query.
    EXPECT_EQ(sharedCurrentRow(q), 3);
    EXPECT_EQ(q->text(sharedCurrentRow(q), QStringLiteral("g_sn")), QStringLiteral("0004"));
    // locate publishes the row as well. A failed locate returns false.
    EXPECT_TRUE(g->locate(QStringLiteral("g_name"), QStringLiteral("苹果")));
    EXPECT_EQ(q->text(sharedCurrentRow(q), QStringLiteral("g_sn")), QStringLiteral("0001"));
    EXPECT_FALSE(g->locate(QStringLiteral("g_name"), QStringLiteral("没有")));
}

// A window that reads what belongs to the current row (a lines panel under a list) hears of it
// once for every new set of rows, when the rows and the footer are in place, and once for a move.
TEST_F(GridTest, TheCurrentRowIsToldOnceForEveryNewSetOfRows)
{
    auto g = goodsGrid();
    g->setFooter(QStringLiteral("g_kc"), TGrid::FooterKind::Sum);
    QStringList heard; // the current row's number and the footer, as the handler sees them
    // The handler records both the row's number and the footer to show that both are in place when
    // the signal arrives. Row -1 gives an empty number.
    QObject::connect(g.get(), &TGrid::currentRowChanged, g.get(), [&heard, &g](int row) {
        heard << (row < 0 ? QString() : g->text(row, QStringLiteral("g_sn"))) + QLatin1Char('/')
                     + g->footerText(QStringLiteral("g_kc"));
    });
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Goods"));
    openQuery(q, QStringLiteral("select * from jxc_goods where g_jy=0 order by g_sn"));
    // each step takes the rows anew once (or moves once)
    const struct
    {
        const char* step;
        std::function<void()> run;
        QString told;
    } steps[] = {
        {"shown", [&g, q] { g->setModel(q); }, QStringLiteral("0001/118.50")},
        {"filtered", [&g] { g->setContainsFilter({QStringLiteral("g_name")}, QStringLiteral("萝")); },
         QStringLiteral("0003/100.00")},
        {"filter removed", [&g] { g->clearFilter(); }, QStringLiteral("0001/118.50")},
        {"read again", [q] { q->refresh(); }, QStringLiteral("0001/118.50")},
        {"moved", [&g] { g->setCurrentRow(2); }, QStringLiteral("0003/118.50")},
        {"sorted", [&g] { g->sortBy(QStringLiteral("g_kc"), Qt::DescendingOrder); }, QStringLiteral("0003/118.50")},
        {"closed", [q] { q->close(); }, QStringLiteral("/0.00")},
    };
    for (const auto& s : steps) {
        // heard is cleared before each step so it holds only that step's signals.
        heard.clear();
        s.run();
        EXPECT_EQ(heard, QStringList{s.told}) << s.step;
    }
}

TEST_F(GridTest, InPlaceEditsAreReportedAfterTheEditorCloses)
{
    auto g = goodsGrid();
    // Only g_kc accepts in-place edits.
    g->setColumnEditable(QStringLiteral("g_kc"), true);
    g->openSql(QStringLiteral("select * from jxc_goods order by g_sn"));
    g->show();
    QSignalSpy edits(g.get(), &TGrid::cellEdited);
    QSignalSpy enter(g.get(), &TGrid::enterPressed);
    // the window writes the edit and reloads, as the document windows do
    QObject::connect(g.get(), &TGrid::cellEdited, g.get(), [&](int row, const QString& field, const QVariant& value) {
        ASSERT_EQ(field, QStringLiteral("g_kc"));
        execSql(QStringLiteral("update jxc_goods set g_kc=? where g_sn=?"), {value.toString().toDouble(), g->text(row, QStringLiteral("g_sn"))});
        g->refresh();
        g->locate(QStringLiteral("g_sn"), QStringLiteral("0002"));
    });
    QTableView* v = g->view();
    const QModelIndex idx = v->model()->index(1, g->columnIndex(QStringLiteral("g_kc")));
    v->setCurrentIndex(idx);
    v->edit(idx);
    auto* editor = v->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The editor opens with the raw value 9.
    EXPECT_EQ(editor->text(), QStringLiteral("9"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("7x.25")); // the editor takes only a number
    EXPECT_EQ(editor->text(), QStringLiteral("7.25"));
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY_COMPARE runs the event loop until the count is reached, because cellEdited comes only
    // after the editor has closed.
    QTRY_COMPARE(edits.count(), 1);
    EXPECT_EQ(enter.count(), 0); // the Enter that commits is the edit's alone
    EXPECT_EQ(edits.at(0).at(0).toInt(), 1);
    EXPECT_EQ(edits.at(0).at(2).toString(), QStringLiteral("7.25"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_kc from jxc_goods where g_sn='0002'")), QStringLiteral("7.25"));
    // Enter goes on to the same column of the next row, so that a column can be typed down
    QTRY_COMPARE(g->currentText(QStringLiteral("g_sn")), QStringLiteral("0003"));
    EXPECT_EQ(v->currentIndex().column(), g->columnIndex(QStringLiteral("g_kc")));
    // The refreshed row shows the written value in the column's format.
    EXPECT_EQ(shown(*g, 1, QStringLiteral("g_kc")), QStringLiteral("7.25"));
    // the next Enter, on the list itself, is the grid's
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(edits.count(), 1);

    // columns that are not editable, and a read-only grid, report nothing
    g->editCell(1, QStringLiteral("g_name"), QStringLiteral("x"));
    g->setReadOnly(true);
    g->editCell(1, QStringLiteral("g_kc"), 3);
    // A read-only grid also clears the model's editable flag.
    EXPECT_FALSE(v->model()->flags(idx) & Qt::ItemIsEditable);
    // Events are processed so that any queued report would arrive before the count is taken.
    QApplication::processEvents();
    EXPECT_EQ(edits.count(), 1);
    g->setReadOnly(false);
    // An editable column of a writable grid reports once more.
    g->editCell(0, QStringLiteral("g_kc"), 4);
    EXPECT_EQ(edits.count(), 2);
}

TEST_F(GridTest, TickColumnsReportOneOrZero)
{
    auto g = std::make_unique<TGrid>();
    // addColumn returns a reference, through which the tick column is made editable.
    auto& tick = g->addColumn(QStringLiteral("g_jy"), QStringLiteral("禁用"), 40, TGrid::ColumnKind::Check);
    tick.editable = true;
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"));
    // columnsChanged is called after the column's fields were changed in place.
    g->columnsChanged();
    g->openSql(QStringLiteral("select g_jy,g_sn from jxc_goods order by g_sn"));
    const QAbstractItemModel* m = g->view()->model();
    EXPECT_EQ(m->data(m->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Row 4 is 0005, whose g_jy is 1, so its box is checked.
    EXPECT_EQ(m->data(m->index(4, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // A tick column shows a box and no text.
    EXPECT_EQ(m->data(m->index(4, 0), Qt::DisplayRole).toString(), QString());
    QSignalSpy edits(g.get(), &TGrid::cellEdited);
    // Checking the box reports the field value 1 rather than Qt::Checked.
    g->view()->model()->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QTRY_COMPARE(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(2).toInt(), 1);
}

TEST_F(GridTest, MouseAndKeysOfTheList)
{
    auto g = goodsGrid();
    g->openSql(QStringLiteral("select * from jxc_goods order by g_sn"));
    g->show();
    QTableView* v = g->view();
    QSignalSpy menu(g.get(), &TGrid::contextMenuRequested);
    QSignalSpy dbl(g.get(), &TGrid::rowDoubleClicked);
    QSignalSpy enter(g.get(), &TGrid::enterPressed);
    // Center of row 2 in column 1.
    const QPoint p = v->visualRect(v->model()->index(2, 1)).center();
    // the menu opens when the right button is released; the row under it is focused first
    QTest::mousePress(v->viewport(), Qt::RightButton, {}, p);
    EXPECT_EQ(g->currentRow(), 2);
    EXPECT_EQ(menu.count(), 0);
    QTest::mouseRelease(v->viewport(), Qt::RightButton, {}, p);
    EXPECT_EQ(menu.count(), 1);
    // a real double click: press and release, then the double click
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, p);
    ASSERT_EQ(dbl.count(), 1);
    EXPECT_EQ(dbl.at(0).at(0).toInt(), 2);
    v->setFocus();
    // Down moves from row 2 to row 3, and Enter reports row 3.
    QTest::keyClick(v, Qt::Key_Down);
    QTest::keyClick(v, Qt::Key_Return);
    ASSERT_EQ(enter.count(), 1);
    EXPECT_EQ(enter.at(0).at(0).toInt(), 3);
}

TEST_F(GridTest, ColumnsShownHiddenAndFoundByCaption)
{
    auto g = goodsGrid();
    g->openSql(QStringLiteral("select * from jxc_goods"));
    // 颜色 is the fourth column added, so its index is 3.
    EXPECT_EQ(g->columnIndexByCaption(QStringLiteral("颜色")), 3);
    g->setColumnVisible(QStringLiteral("color_name"), false);
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("color_name")));
    // Hiding a column through the grid hides its header section.
    EXPECT_TRUE(g->view()->horizontalHeader()->isSectionHidden(3));
    g->setColumnVisible(QStringLiteral("color_name"), true);
    EXPECT_TRUE(g->isColumnVisible(QStringLiteral("color_name")));
    g->setColumnCaption(QStringLiteral("g_kc"), QStringLiteral("库存数"));
    EXPECT_EQ(g->view()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("库存数"));
    // a field the query does not have shows empty cells, no failure
    g->addColumn(QStringLiteral("no_such_field"), QStringLiteral("无"));
    // A column for a field the query lacks shows empty cells.
    EXPECT_EQ(shown(*g, 0, QStringLiteral("no_such_field")), QString());
}

TEST_F(GridTest, TheUsersArrangementSurvivesReloadsFiltersAndNewColumns)
{
    auto g = goodsGrid();
    g->openSql(QStringLiteral("select * from jxc_goods order by g_sn"));
    QHeaderView* h = g->view()->horizontalHeader();
    h->resizeSection(1, 250);
    // Moves g_jj, logical column 5, to the first visual place.
    h->moveSection(h->visualIndex(5), 0);
    h->hideSection(3);
    g->setContainsFilter({QStringLiteral("g_name")}, QStringLiteral("果"));
    g->refresh();
    g->sortBy(QStringLiteral("g_sn"), Qt::DescendingOrder);
    g->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 120);
    g->openSql(QStringLiteral("select * from jxc_goods"));
    // After a filter, a refresh, a sort, a new column and a new statement, the user's width, order
    // and hidden column are all still there. The added column 6 is shown.
    EXPECT_EQ(h->sectionSize(1), 250);
    EXPECT_EQ(h->logicalIndex(0), 5);
    EXPECT_TRUE(h->isSectionHidden(3));
    EXPECT_FALSE(h->isSectionHidden(6));
    // columnsChanged puts the design back
    g->columnsChanged();
    EXPECT_NEAR(h->sectionSize(1), 2 * h->sectionSize(0), 2); // designed 160 and 80, scaled to the font
    EXPECT_FALSE(h->isSectionHidden(3));
}

// What a column needs to show its caption and its cells whole.
static int neededWidth(const TGrid& g, int column)
{
    const QHeaderView* h = g.view()->horizontalHeader();
    int need = h->fontMetrics().horizontalAdvance(g.columnAt(column).caption)
               + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 2;
    for (int r = 0; r < g.rowCount(); ++r)
        need = std::max(need, g.view()->fontMetrics().horizontalAdvance(g.displayText(r, g.columnAt(column).field)) + 8);
    return need;
}

// With room for every column whole, each gets what its caption and cells need and the rest is
// shared out in proportion to the design.
TEST_F(GridTest, AutomaticWidthsFillTheViewAndShowEveryColumnWhole)
{
    auto g = goodsGrid();
    g->openSql(QStringLiteral("select * from jxc_goods"));
    g->resize(1080, 300);
    g->show();
    g->setAutoColumnWidths(true);
    // Events are processed so the automatic widths are laid out before they are measured.
    QApplication::processEvents();
    const QHeaderView* h = g->view()->horizontalHeader();
    int total = 0;
    for (int i = 0; i < h->count(); ++i) {
        total += h->sectionSize(i);
        if (!h->isSectionHidden(i)) {
            // Every visible column gets at least what its caption and cells need.
            EXPECT_GE(h->sectionSize(i), neededWidth(*g, i)) << i;
        }
    }
    // The sections fill the viewport exactly: no gap and no overflow.
    EXPECT_EQ(total, g->view()->viewport()->width());
    // name was designed twice as wide as the number: twice its share of the room left
    const double extraName = h->sectionSize(1) - neededWidth(*g, 1);
    const double extraNumber = h->sectionSize(0) - neededWidth(*g, 0);
    EXPECT_NEAR(extraName / extraNumber, 2.0, 0.1);
    g->setAutoColumnWidths(false);
    EXPECT_NEAR(h->sectionSize(1), 2 * h->sectionSize(0), 2); // back to the designed widths (scaled to the font)
}

// Squeezed below what the columns need, the number columns keep their designed width and the
// text columns give up the room; squeezed so far that the texts would keep less than a third,
// all shrink alike. With room for every column whole, none is cut.
TEST_F(GridTest, SqueezedAutomaticWidthsKeepTheNumberColumns)
{
    // Designed widths of 200 + 100 + 80 + 70 = 450. The last two columns are Number columns.
    TGrid g;
    g.addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 200);
    g.addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    g.addColumn(QStringLiteral("g_jj"), QStringLiteral("预设售价"), 80, TGrid::ColumnKind::Number);
    g.addColumn(QStringLiteral("g_kc"), QStringLiteral("库存数"), 70, TGrid::ColumnKind::Number);
    // a name too long for the squeezed cases
    execSql(QStringLiteral("update jxc_goods set g_name=? where id=(select min(id) from jxc_goods)"),
            {QStringLiteral("康师傅红烧牛肉面经典五连包家庭装特惠")});
    g.openSql(QStringLiteral("select * from jxc_goods"));
    g.show();
    g.setAutoColumnWidths(true);
    const QHeaderView* h = g.view()->horizontalHeader();
    // frame is the width the grid adds around its viewport. The grid is resized by it so the
    // viewport lands exactly on each target width.
    const int frame = g.width() - g.view()->viewport()->width();
    int needed = 0;
    for (int i = 0; i < 4; ++i)
        needed += neededWidth(g, i);
    ASSERT_GT(needed, 300);
    struct Case
    {
        int viewport;
        bool numbersKept;
    };
    // wide enough for every column whole, squeezed with the numbers kept, squeezed to a third
    for (const Case c : {Case{needed + 40, false}, Case{300, true}, Case{180, false}}) {
        SCOPED_TRACE(c.viewport);
        g.resize(c.viewport + frame, 300);
        QApplication::processEvents();
        const int avail = g.view()->viewport()->width();
        ASSERT_EQ(avail, c.viewport);
        if (avail >= needed) {
            for (int i = 0; i < 4; ++i)
                EXPECT_GE(h->sectionSize(i), neededWidth(g, i)) << i;
        } else if (c.numbersKept) {
            // At 300 the number columns keep 80 and 70. The text columns share 300 - 150 = 150 in
            // their designed 200:100 ratio, which is half their design and so more than a third.
            EXPECT_EQ(h->sectionSize(2), 80);
            EXPECT_NEAR(h->sectionSize(3), 70, 2); // the last column takes what rounding left
            EXPECT_NEAR(double(h->sectionSize(0)) / h->sectionSize(1), 2.0, 0.05);
        } else {
            // At 180 the texts would keep only 30 of their designed 300, less than a third. So all
            // four columns shrink alike, and g_jj gets 80 × 180 / 450 = 32.
            EXPECT_NEAR(h->sectionSize(2), 80.0 * avail / 450, 1);
        }
        // In every case the four sections add up to exactly the viewport width.
        EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2) + h->sectionSize(3), avail);
    }
}

TEST_F(GridTest, ALargerFontWidensTheColumnsAndRows)
{
    auto g = goodsGrid();
    g->openSql(QStringLiteral("select * from jxc_goods"));
    QFont small = g->font();
    small.setPointSize(9);
    // A 9 point font gives the baseline widths.
    g->setFont(small);
    const QHeaderView* h = g->view()->horizontalHeader();
    const int nameWidth = h->sectionSize(1);
    const int rowHeight = g->view()->verticalHeader()->defaultSectionSize();
    // columnWidth reports the section's actual width.
    EXPECT_EQ(g->columnWidth(QStringLiteral("g_name")), nameWidth);
    QFont big = small;
    big.setPointSize(18);
    g->setFont(big);
    // Doubling the point size widens the name column and heightens the rows by more than half. The
    // name still keeps twice the number's width.
    EXPECT_GT(h->sectionSize(1), nameWidth * 3 / 2);
    EXPECT_GT(g->view()->verticalHeader()->defaultSectionSize(), rowHeight * 3 / 2);
    EXPECT_NEAR(double(h->sectionSize(1)) / h->sectionSize(0), 2.0, 0.05);
    g->setFont(small);
    // Going back to 9 points returns to within a pixel of the first width.
    EXPECT_NEAR(h->sectionSize(1), nameWidth, 1);
}

TEST_F(GridTest, LayoutIsSavedAndRestoredByName)
{
    auto g = goodsGrid();
    g->openSql(QStringLiteral("select * from jxc_goods"));
    QHeaderView* h = g->view()->horizontalHeader();
    h->resizeSection(1, 222);
    h->moveSection(h->visualIndex(4), 0); // 当前库存 first
    g->setColumnVisible(QStringLiteral("g_jm"), false);
    // gridLayoutPath gives the file for a layout name. The file must not exist before saving.
    const QString file = gridLayoutPath(QStringLiteral("spxxgl"));
    EXPECT_FALSE(QFileInfo::exists(file));
    g->saveLayout(QStringLiteral("spxxgl")); // the Layout folder does not exist yet
    EXPECT_TRUE(QFileInfo::exists(file));
    // Saving reports success through the prompt.
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("布局调整成功！")});

    auto fresh = goodsGrid();
    // The fresh grid starts with automatic widths on. Restoring a layout turns them off so the
    // saved 222 holds.
    fresh->setAutoColumnWidths(true);
    fresh->openSql(QStringLiteral("select * from jxc_goods"));
    ASSERT_TRUE(fresh->restoreLayout(QStringLiteral("spxxgl")));
    const QHeaderView* fh = fresh->view()->horizontalHeader();
    EXPECT_EQ(fh->sectionSize(1), 222);
    // Logical column 4 comes first, as it was saved.
    EXPECT_EQ(fh->logicalIndex(0), 4);
    EXPECT_FALSE(fresh->isColumnVisible(QStringLiteral("g_jm")));
    EXPECT_FALSE(fresh->autoColumnWidths());
    EXPECT_EQ(fresh->columnWidth(QStringLiteral("g_name")), 222);

    // no layout file: the grid stays as designed
    auto other = goodsGrid();
    other->setAutoColumnWidths(true);
    // With no file, restoreLayout returns false and changes nothing, not even the automatic
    // widths.
    EXPECT_FALSE(other->restoreLayout(QStringLiteral("kccx")));
    EXPECT_TRUE(other->autoColumnWidths());
    EXPECT_TRUE(other->isColumnVisible(QStringLiteral("g_jm")));
    EXPECT_EQ(other->view()->horizontalHeader()->logicalIndex(0), 0);
}

TEST_F(GridTest, BandsStandAboveTheirColumns)
{
    auto g = goodsGrid();
    // Two bands over the six columns.
    g->addBand(QStringLiteral("商品信息"), {QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("color_name")});
    g->addBand(QStringLiteral("本期入库"), {QStringLiteral("g_kc"), QStringLiteral("g_jj")});
    g->openSql(QStringLiteral("select * from jxc_goods"));
    EXPECT_EQ(g->bandCaptions(), (QStringList{QStringLiteral("商品信息"), QStringLiteral("本期入库")}));
    auto plain = goodsGrid();
    // The band row makes the header taller than that of a grid without bands.
    EXPECT_GT(g->view()->horizontalHeader()->sizeHint().height(), plain->view()->horizontalHeader()->sizeHint().height());
    // Hiding a band hides its columns and leaves the others shown.
    g->setBandVisible(QStringLiteral("本期入库"), false);
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("g_kc")));
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("g_jj")));
    EXPECT_TRUE(g->isColumnVisible(QStringLiteral("g_sn")));
    // banded columns keep their places
    EXPECT_FALSE(g->view()->horizontalHeader()->sectionsMovable());
}

} // namespace
