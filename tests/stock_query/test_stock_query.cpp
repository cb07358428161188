// The stock query, the reminders, the document query and the four statements read from the books
// of stockfixture.h, whose figures are worked by hand there.
#include "stockfixture.h"

#include "core/admin/dailymail.h"
#include "core/reports/statements.h"
#include "core/reports/stockquery.h"

#include <QDate>
#include <ostream>

// Gives googletest a way to print a QString in failure messages by writing its text through
// toStdString, so mismatched rows show readable values.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

// Runs a select and returns the named fields of each row as text, ordered by the select's own sort
// keys and then its key; for example, sort keys {g_kc desc} and key g_sn give the order "g_kc
// desc,g_sn".
QList<QStringList> read(const TSelect& s, const QStringList& fields)
{
    QString order;
    for (const TSortKey& k : s.order)
        order += (order.isEmpty() ? QString() : QStringLiteral(",")) + k.field + (k.desc ? QStringLiteral(" desc") : QString());
    // The key always comes last, so rows with equal sort values still come in a fixed order and
    // the expected lists can be compared exactly; with no sort keys the key alone orders the rows.
    order += (order.isEmpty() ? QString() : QStringLiteral(",")) + s.key;
    QList<QStringList> out;
    // The select's SQL is wrapped as the derived table q so the outer ORDER BY can name its result
    // columns; the select's arguments are bound unchanged.
    for (const TRecord& r : readRecords(QStringLiteral("select * from (") + s.sql + QStringLiteral(") q order by ") + order, s.args)) {
        QStringList row;
        for (const QString& f : fields) {
            const QVariant v = r.value(f);
            // NULL becomes the word "null" so a missing value can be told apart from an empty
            // text, as the zero-factor check on fzkc needs.
            row << (v.isNull() ? QStringLiteral("null") : variantText(v));
        }
        out << row;
    }
    return out;
}

// Picks field i of each row; value(i) yields an empty string for a row shorter than i+1.
QStringList column(const QList<QStringList>& rows, int i = 0)
{
    QStringList c;
    for (const QStringList& r : rows)
        c << r.value(i);
    return c;
}

using StockQueryTest = StockBooksTest;

} // namespace

// The fixture's stock of A, B and C is checked first so the figures below rest on known
// quantities.
TEST_F(StockQueryTest, StockListFiguresAndFilters)
{
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 9);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), -1);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("C")), 6);
    // B's figures follow the same rule as A's: -1 at 2 gives -2. C's follow it too: 6 at 3 gives
    // 18.
    const QStringList f{"g_sn", "gc_name", "g_kc", "kcpjje", "hsje", "fzkc"};
    // disabled goods and the pseudo goods never show; A: 9 at 6 and at 4, 9/2 cut to 4
    EXPECT_EQ(read(stockQueryList(), f), (QList<QStringList>{{"A", "螺丝", "9", "54", "36", "4"},
                                                             {"B", "五金", "-1", "-2", "0", "-1"},
                                                             {"C", "默认类别", "6", "18", "0", "6"}}));
    // Each case pairs a trace label with a filter and the goods numbers it must return in g_sn
    // order; the filter holds a category, a key, a range switch and the low and high bounds.
    struct Case
    {
        const char* name;
        TStockQueryFilter filter;
        QStringList expect;
    };
    // The quote and percent keys are matched as plain text, so they find nothing rather than every
    // row. The range bounds are inclusive, which is why B at -1 and C at 6 both show for -1 to 6.
    const QList<Case> cases = {
        {"a category takes the ones below it", {"1001", {}, false, 0, 0}, {"A", "B"}},
        {"a leaf category", {"10010001", {}, false, 0, 0}, {"A"}},
        {"default category", {"1000", {}, false, 0, 0}, {"C"}},
        {"barcode", {{}, "01234", false, 0, 0}, {"A"}},
        {"short code any case", {{}, "nlj", false, 0, 0}, {"A"}},
        {"model", {{}, "m8", false, 0, 0}, {"A"}},
        {"unit", {{}, QStringLiteral("个"), false, 0, 0}, {"A", "B", "C"}},
        {"a quote is a value", {{}, "' or ''='", false, 0, 0}, {}},
        {"percent is no wildcard", {{}, "%", false, 0, 0}, {}},
        {"range 0 to 0 with no goods at 0", {{}, {}, true, 0, 0}, {}},
        {"range -1 to 6 inclusive", {{}, {}, true, -1, 6}, {"B", "C"}},
        {"range ignored when off", {{}, {}, false, 100, 200}, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts the case label on any failure inside this iteration.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(column(read(stockQueryList(c.filter), {"g_sn"})), c.expect);
    }
    // Putting C at 0 makes the 0-to-0 range return it, so the earlier empty result comes from the
    // data and not from a zero range being ignored.
    execSql(QStringLiteral("update jxc_goods set g_kc=0 where g_sn='C'"));
    EXPECT_EQ(column(read(stockQueryList({{}, {}, true, 0, 0}), {"g_sn"})), QStringList{"C"});
}

TEST_F(StockQueryTest, SecondUnitStockIsCutTowardZero)
{
    // With factor 2, 3.5 gives 1.75 and shows 1, and -3.5 gives -1.75 and shows -1, not -2.
    // Likewise -4 gives -2 and 0.5 gives 0.25, which shows 0.
    const QList<std::pair<double, QString>> cases = {{3.5, "1"}, {-3.5, "-1"}, {-4, "-2"}, {0.5, "0"}};
    // The factor on C is set to 2 so each stock below is divided by 2.
    execSql(QStringLiteral("update jxc_goods set g_zhxs=2 where g_sn='C'"));
    for (const auto& [stock, expect] : cases) {
        execSql(QStringLiteral("update jxc_goods set g_kc=? where g_sn='C'"), {stock});
        // The default category 1000 holds only C, so row 0 is C's; the stock is streamed into the
        // failure message.
        EXPECT_EQ(read(stockQueryList({"1000", {}, false, 0, 0}), {"fzkc"}).value(0).value(0), expect) << stock;
    }
    // a factor of 0 leaves it empty instead of failing the list
    execSql(QStringLiteral("update jxc_goods set g_zhxs=0 where g_sn='C'"));
    EXPECT_EQ(read(stockQueryList({"1000", {}, false, 0, 0}), {"fzkc"}).value(0).value(0), QStringLiteral("null"));
}

TEST_F(StockQueryTest, RedRowsAndTheMailWorkbookServeTheSameList)
{
    // The check is strict: 9 against 10 and -1 against 0 count as below, while 6 against 6 does
    // not.
    EXPECT_TRUE(isBelowMinimumStock(9, 10));
    EXPECT_FALSE(isBelowMinimumStock(6, 6));
    EXPECT_TRUE(isBelowMinimumStock(-1, 0));
    QStringList mail;
    // The mail sheet must list the same goods in the same order with the same stock value as the
    // stock list, A=54, B=-2, C=18.
    for (const TRecord& r : dailyMailSheetRows(3, QDate::currentDate()))
        mail << r.text(QStringLiteral("g_sn")) + QLatin1Char('=') + r.text(QStringLiteral("kcpjje"));
    EXPECT_EQ(mail, (QStringList{"A=54", "B=-2", "C=18"}));
}

TEST_F(StockQueryTest, LowStockReminder)
{
    // lowest stock first; C sits exactly at its minimum
    EXPECT_EQ(read(lowStockList(QString()), {"g_sn", "kc", "g_zdkc"}),
              (QList<QStringList>{{"B", "-1", "0"}, {"A", "9", "10"}}));
    // The key narrows the reminder by the goods' own text: this key leaves only B, and the model
    // m8 leaves only A.
    EXPECT_EQ(column(read(lowStockList(QStringLiteral("垫")), {"g_sn"})), QStringList{"B"});
    EXPECT_EQ(column(read(lowStockList(QStringLiteral("m8")), {"g_sn"})), QStringList{"A"});
    // Setting g_jy to 1 on B removes it from the reminder, leaving A alone.
    execSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='B'"));
    EXPECT_EQ(column(read(lowStockList(QString()), {"g_sn"})), QStringList{"A"});
}

TEST_F(StockQueryTest, ReceivableReminderListsLatestOpenBalances)
{
    // K1's latest row is the paid sale of B with its balance of 10; K2 is back to 0; K3 is disabled
    const QStringList f{"k_ghskh", "kh_name", "gl_djh", "k_ljje"};
    // With no customer given, every enabled customer whose latest balance is open is listed; here
    // that is K1 alone, with xs4 as its document.
    EXPECT_EQ(read(receivableReminderList(std::nullopt), f), (QList<QStringList>{{kK1, "东方五金店", xs4, "10"}}));
    // Naming K1 keeps its single row; naming K2, whose balance is back to 0, gives none.
    EXPECT_EQ(read(receivableReminderList(kK1), f).size(), 1);
    EXPECT_TRUE(read(receivableReminderList(kK2), f).isEmpty());
    // a name typed but never chosen stands for no customer code
    EXPECT_TRUE(read(receivableReminderList(QString()), f).isEmpty());
    // the customer panel: enabled customers only
    const QStringList panel = column(read(reminderCustomerList(), {"kh_sn"}));
    EXPECT_TRUE(panel.contains(kK1));
    EXPECT_FALSE(panel.contains(kK3));
}

TEST_F(StockQueryTest, DocumentQueryListsAuditedDocumentsOfEveryKind)
{
    const QStringList f{"djh", "zflx", "ghskh", "yfje", "dsort"};
    // The window runs from 30 days ago to today with no key, which takes in every audited document
    // of the fixture.
    const QList<QStringList> all = read(documentQueryList(dayText(-30), dayText(0), QString()), f);
    // pending sales never show; by kind, then number
    EXPECT_EQ(column(all), (QStringList{cj, xs1, xs2, xs3, xs4, xt, xt2, sc, ly}));
    // The row shows the kind as text, the partner's name, the amount due and dsort 1; dsort sorts
    // the kinds ahead of the number.
    EXPECT_EQ(all.value(0), (QStringList{cj, "采购进货单", "宁波紧固件制造厂", "83", "1"}));
    EXPECT_EQ(all.value(1).mid(1, 3), (QStringList{"商品销售单", "东方五金店", "20"}));
    EXPECT_EQ(all.value(5).value(1), QStringLiteral("顾客退货单"));
    // production and department documents carry no amounts
    EXPECT_EQ(all.value(7).mid(1, 3), (QStringList{"生产入库单", "生产部", "0"}));
    EXPECT_EQ(all.value(8).value(1), QStringLiteral("部门领用单"));
    EXPECT_EQ(all.value(8).value(3), QStringLiteral("0"));

    // A key matches text on the document as well as its number; this key finds cj alone.
    EXPECT_EQ(column(read(documentQueryList(dayText(-30), dayText(0), QStringLiteral("月初")), f)), QStringList{cj});
    // The number less its first two characters still finds xt, so part of a number is enough.
    EXPECT_EQ(column(read(documentQueryList(dayText(-30), dayText(0), xt.mid(2)), f)), QStringList{xt});
    // The window from three to two days ago holds only the five sales and returns.
    EXPECT_EQ(column(read(documentQueryList(dayText(-3), dayText(-2), QString()), f)), (QStringList{xs1, xs2, xs3, xt, xt2}));
    // Quote-laden text is taken as a literal key and finds nothing.
    EXPECT_TRUE(read(documentQueryList(dayText(-30), dayText(0), QStringLiteral("' or 1=1 or ''='")), f).isEmpty());
    // Bounds far outside the data still return all 9 documents.
    EXPECT_EQ(read(documentQueryList(QStringLiteral("2000-01-01"), QStringLiteral("9999-12-31"), QString()), f).size(), 9);

    // Lines come in g_sn order; the unknown number below yields no lines rather than an error.
    EXPECT_EQ(read(documentQueryLines(cj), {"g_sn", "dw_name", "sl"}),
              (QList<QStringList>{{"A", "个", "10"}, {"B", "个", "4"}, {"C", "个", "5"}}));
    EXPECT_EQ(read(documentQueryLines(ly), {"g_sn", "sl"}), (QList<QStringList>{{"C", "1"}}));
    EXPECT_TRUE(read(documentQueryLines(QStringLiteral("QQ26010110001")), {"g_sn"}).isEmpty());
}

TEST_F(StockQueryTest, DocumentQueryPrintsByKindAndRight)
{
    struct Case
    {
        QString number;
        bool jj;
        QString templateFile;
    };
    // Each kind has its own template, and those ending in 2 are chosen when canSeeJj is off; an
    // unknown number gets an empty template.
    const QList<Case> cases = {{cj, true, "cgjh.fr3"},   {cj, false, "cgjh2.fr3"}, {sc, true, "scrkd.fr3"},
                               {sc, false, "scrkd2.fr3"}, {ly, false, "bmlyd2.fr3"}, {xs1, false, "spxs.fr3"},
                               {xt, true, "xsth.fr3"},    {QStringLiteral("ZZ1"), true, QString()}};
    for (const Case& c : cases) {
        // gSession is shared state, so the right is set per case and put back to true afterwards,
        // before the job for ly is built.
        gSession.canSeeJj = c.jj;
        EXPECT_EQ(documentQueryPrintJob(c.number).templateFile, c.templateFile) << c.number.toStdString();
    }
    gSession.canSeeJj = true;
    const TDocPrintJob ly1 = documentQueryPrintJob(ly);
    // The lines query is bound to the document number as its first argument.
    EXPECT_EQ(ly1.lines.args.value(0).toString(), ly);
}

TEST_F(StockQueryTest, ReceivingAndDeliveryStatements)
{
    // Lists the statement's document view over the last 30 days and joins each row as
    // number/goods; the filter holds from, to, key, category and partner.
    const auto rowsOf = [&](TStatementKind kind, const QString& partner, const QString& category, const QString& key) {
        QStringList r;
        for (const QStringList& row :
             read(statementListing(kind, TStatementView::Documents, {dayText(-30), dayText(0), key, category, partner}),
                  {"gl_djh", "g_sn"}))
            r << row.join(u'/');
        return r;
    };
    const auto R = TStatementKind::Receiving;
    const auto D = TStatementKind::Delivery;
    // newest row first: suppliers and departments, receipts and returns mixed
    EXPECT_EQ(rowsOf(R, {}, {}, {}), (QStringList{sc + "/C", cj + "/C", cj + "/B", cj + "/A"}));
    EXPECT_EQ(rowsOf(R, kSupplier, {}, {}), (QStringList{cj + "/C", cj + "/B", cj + "/A"}));
    // A department code picks out its production receipt only, just as the supplier code picks out
    // the purchase.
    EXPECT_EQ(rowsOf(R, QStringLiteral("d100002"), {}, {}), QStringList{sc + "/C"});
    // a parent category lists only goods filed directly under it
    EXPECT_EQ(rowsOf(R, {}, QStringLiteral("1001"), {}), QStringList{cj + "/B"});
    EXPECT_EQ(rowsOf(R, {}, {}, QStringLiteral("nlj")), QStringList{cj + "/A"});
    // Delivery mixes sales, customer returns and department issues, newest first.
    EXPECT_EQ(rowsOf(D, {}, {}, {}),
              (QStringList{ly + "/C", xs4 + "/B", xt2 + "/B", xt + "/A", xs3 + "/C", xs2 + "/B", xs1 + "/A"}));
    EXPECT_EQ(rowsOf(D, kK1, {}, {}), (QStringList{xs4 + "/B", xt + "/A", xs1 + "/A"}));
    EXPECT_EQ(rowsOf(D, QStringLiteral("d100003"), {}, {}), QStringList{ly + "/C"});
    // The filter choice index maps to a document flag; index 0 maps to no flag and so applies no
    // kind filter.
    EXPECT_EQ(statementFilterFlag(D, 2), QStringLiteral("xt"));
    EXPECT_EQ(statementFilterFlag(R, 4), QStringLiteral("st"));
    EXPECT_TRUE(statementFilterFlag(R, 0).isEmpty());

    // the source documents
    EXPECT_EQ(statementSourcePrintJob(R, cj).templateFile, QStringLiteral("cgjh.fr3"));
    EXPECT_EQ(statementSourcePrintJob(R, sc).templateFile, QStringLiteral("scrkd.fr3"));
    EXPECT_EQ(statementSourcePrintJob(D, ly).templateFile, QStringLiteral("bmlyd.fr3"));
    // An LT number gets the bmthd.fr3 template, with the number bound as the lines query's first
    // argument.
    EXPECT_EQ(statementSourcePrintJob(D, QStringLiteral("LT2601010001")).templateFile, QStringLiteral("bmthd.fr3"));
    EXPECT_EQ(statementSourcePrintJob(D, QStringLiteral("LT2601010001")).lines.args.value(0).toString(),
              QStringLiteral("LT2601010001"));
    // The gross-profit statement has no source document to print, so its template stays empty.
    EXPECT_TRUE(statementSourcePrintJob(TStatementKind::GrossProfit, ly).templateFile.isEmpty());
}

TEST_F(StockQueryTest, GrossProfitNetOfReturns)
{
    const auto G = TStatementKind::GrossProfit;
    // The summary view covers the last 30 days with no key, category or partner.
    const TSelect all = statementListing(G, TStatementView::Summary, {dayText(-30), dayText(0), {}, {}, {}});
    // 2 sold at 10 with a cost of 6, one returned: 1, 10, 6, 4, 40 %; K2's sale and whole return: rate 0
    EXPECT_EQ(read(all, {"kh_name", "g_sn", "zsl", "zje", "glzcb", "zlr"}),
              (QList<QStringList>{{"停用客户", "C", "1", "5", "3", "2"},
                                  {"东方五金店", "B", "5", "15", "10", "5"},
                                  {"西湖建材", "B", "0", "0", "0", "0"},
                                  {"东方五金店", "A", "1", "10", "6", "4"}}));
    // Each rate is printed with two decimals. For B at 东方五金店, 5 profit on 15 gives 33.33, and the
    // zero-revenue row shows 0.00 without failing.
    QStringList rates;
    for (const QStringList& r : read(all, {"lrl"}))
        rates << QString::number(r.value(0).toDouble(), 'f', 2);
    EXPECT_EQ(rates, (QStringList{"40.00", "33.33", "0.00", "40.00"}));
    // the key finds the customer's stored address; the root category applies no condition
    EXPECT_EQ(read(statementListing(G, TStatementView::Summary, {dayText(-30), dayText(0), QStringLiteral("中山"), {}, {}}),
                   {"g_sn"}).size(),
              2);
    // With K1 and category 1001, both A and B come back, because A's leaf category lies below
    // 1001.
    EXPECT_EQ(read(statementListing(G, TStatementView::Summary, {dayText(-30), dayText(0), {}, QStringLiteral("1001"), kK1}),
                   {"g_sn"}).size(),
              2); // a category and the ones below it
    // A return counts negative: -1 at -10 with a cost of -6 leaves -4, so its rate is 40 like the
    // sale's 8 on 20.
    EXPECT_EQ(read(statementListing(G, TStatementView::Documents, {dayText(-30), dayText(0), {}, QStringLiteral("10010001"), {}}),
                   {"gl_djh", "gl_sl", "gl_zje", "gl_zcb", "gl_lr", "lrl"}),
              (QList<QStringList>{{xt, "-1", "-10", "-6", "-4", "40"}, {xs1, "2", "20", "12", "8", "40"}}));
}

TEST_F(StockQueryTest, DeliveryCostByPartner)
{
    const auto rowsOf = [](TStatementView v, const TStatementFilter& f, const QStringList& fields) {
        return read(statementListing(TStatementKind::DeliveryCost, v, f), fields);
    };
    QStringList rows;
    // Each summary row is joined as goods/partner/quantity/amount; the amount is cost, so A's one
    // net unit shows 6 and C's shows 3.
    for (const QStringList& r : rowsOf(TStatementView::Summary, {dayText(-30), dayText(0), {}, {}, {}}, {"g_sn", "ghs_name", "zsl", "zje"}))
        rows << r.join(u'/');
    EXPECT_TRUE(rows.contains(QStringLiteral("A/东方五金店/1/6"))) << rows.join(u' ').toStdString();
    // K2's sale and its whole return net to 0 in quantity and amount.
    EXPECT_TRUE(rows.contains(QStringLiteral("B/西湖建材/0/0")));
    EXPECT_TRUE(rows.contains(QStringLiteral("C/停用客户/1/3")));
    // a department: its issues only; a customer: its sales and returns only
    const auto D = TStatementView::Documents;
    EXPECT_EQ(column(rowsOf(D, {dayText(-30), dayText(0), {}, {}, QStringLiteral("d100003")}, {"gl_flag"})), QStringList{"ly"});
    // For K2 both its return and its sale are listed, the return first in the select's own order.
    EXPECT_EQ(column(rowsOf(D, {dayText(-30), dayText(0), {}, {}, kK2}, {"gl_flag"})), (QStringList{"xt", "xs"}));
    // the kind filter
    EXPECT_EQ(column(rowsOf(D, {dayText(-30), dayText(0), {}, {}, kK2, QStringLiteral("xs")}, {"gl_flag"})), QStringList{"xs"});
    // the category is matched exactly
    EXPECT_EQ(column(rowsOf(D, {dayText(-30), dayText(0), {}, QStringLiteral("1001"), {}}, {"g_sn"})), (QStringList{"B", "B", "B"}));
}

TEST_F(StockQueryTest, StatementColumnsFollowRightsAndPrints)
{
    // Collects the fields a statement view would show under the two rights jj and sj.
    const auto shown = [](TStatementKind k, TStatementView v, bool jj, bool sj) {
        QStringList c;
        for (const TStatementColumn& col : statementColumns(k, v))
            if (statementColumnShown(col, jj, sj))
                c << col.field;
        return c;
    };
    const auto G = TStatementKind::GrossProfit;
    // without the purchase-price right: no cost in the document view, but in the summary
    EXPECT_FALSE(shown(G, TStatementView::Documents, false, true).contains(QStringLiteral("gl_zcb")));
    EXPECT_FALSE(shown(G, TStatementView::Documents, false, true).contains(QStringLiteral("gl_lr")));
    EXPECT_TRUE(shown(G, TStatementView::Documents, false, true).contains(QStringLiteral("gl_zje")));
    // The summary shows cost even with both rights off.
    EXPECT_TRUE(shown(G, TStatementView::Summary, false, false).contains(QStringLiteral("glzcb")));
    // Delivery hides the unit price without sj, while receiving shows it with jj alone.
    EXPECT_FALSE(shown(TStatementKind::Delivery, TStatementView::Documents, true, false).contains(QStringLiteral("gl_dj")));
    EXPECT_TRUE(shown(TStatementKind::Receiving, TStatementView::Documents, true, false).contains(QStringLiteral("gl_dj")));
    // With cs_ys at 0 the colour column stays hidden even when both rights are on.
    setParam(QStringLiteral("cs_ys"), 0);
    EXPECT_FALSE(shown(TStatementKind::Receiving, TStatementView::Documents, true, true).contains(QStringLiteral("color_name")));
    EXPECT_TRUE(statementPrintAllowed(TStatementKind::Receiving, true, false));
    EXPECT_FALSE(statementPrintAllowed(TStatementKind::DeliveryCost, true, false));

    // The list print carries the template, the dataset and the title and dates as variables; the
    // dates pass through as given.
    const TListPrint p = statementListPrint(TStatementKind::Delivery, TStatementView::Documents, "2026-01-01", "2026-01-31",
                                            QStringLiteral("发货对帐单"));
    EXPECT_EQ(p.templateFile, QStringLiteral("fhdzd.fr3"));
    EXPECT_EQ(p.variables.value(QStringLiteral("title")), QStringLiteral("发货对帐单"));
    EXPECT_EQ(p.variables.value(QStringLiteral("date2")), QStringLiteral("2026-01-31"));
    // The view chooses the dataset: the gross-profit summary and the delivery-cost documents each
    // print from their own.
    EXPECT_EQ(statementListPrint(G, TStatementView::Summary, {}, {}, {}).dataSet, QStringLiteral("xsmlhzb"));
    EXPECT_EQ(statementListPrint(TStatementKind::DeliveryCost, TStatementView::Documents, {}, {}, {}).dataSet,
              QStringLiteral("fhcbdjb"));
}
