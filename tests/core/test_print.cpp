// What a printed document receives: its lines query (with the empty rows that fill the last page)
// and its header variables.
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/reports/printhelpers.h"
#include "core/ledger/posting.h"
#include "core/admin/session.h"

namespace {

// Shared goods, supplier and customer for every print test. Goods are added as G2, G1, G3, with
// names whose code-point order differs from both insertion order and goods number order, so each
// ordering mode prints a different sequence.
class PrintTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        addGoods(QStringLiteral("G2"), QStringLiteral("丙螺母"));
        addGoods(QStringLiteral("G1"), QStringLiteral("乙螺丝"));
        addGoods(QStringLiteral("G3"), QStringLiteral("甲垫片"));
        addSupplier(QStringLiteral("200001"), QStringLiteral("一号供应商"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("一号客户"), QStringLiteral("杭州"));
    }

    // Cycles through G1, G2, G3 with quantity i + 1, so n = 4 gives G1 1, G2 2, G3 3, G1 4. The
    // quantity checks below rely on row i holding i + 1.
    static QList<DocLine> manyLines(int n)
    {
        QList<DocLine> lines;
        const QStringList goods = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
        for (int i = 0; i < n; ++i)
            lines.append({goods.at(i % 3), double(i + 1), 2});
        return lines;
    }

    // The rows the report would get: the value of one column per row ("" for an empty row).
    static QStringList printed(const PrintLinesQuery& q, const QString& column)
    {
        QStringList out;
        // Runs the returned SQL with its own bound arguments, as a report would, and reads one
        // named column from each row.
        QSqlQuery r = selectRows(q.sql, q.args);
        while (r.next())
            out << variantText(r.value(column));
        return out;
    }

};

// Rows per page come from cs_cs005 for sales and from cs_cs006 for receipts. Lines are padded up
// to the next full page: 23 lines at 10 print 30, 7 at 4 print 8, and 20 at 10 stay 20. No lines
// print no rows, and 0 rows per page turns padding off.
TEST_F(PrintTest, SalesAndReceiptsFillTheLastPage)
{
    struct Case
    {
        const char* kind;
        const char* parameter;
        int lines;
        int rowsPerPage;
        int printedRows;
    };
    const QList<Case> cases = {
        {"XS", "cs_cs005", 23, 10, 30}, {"XS", "cs_cs005", 20, 10, 20}, {"XS", "cs_cs005", 0, 10, 0},
        {"XS", "cs_cs005", 3, 0, 3},    {"CJ", "cs_cs006", 23, 10, 30}, {"CJ", "cs_cs006", 7, 4, 8},
        {"CJ", "cs_cs006", 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.lines) + " lines, " + std::to_string(c.rowsPerPage));
        ScratchTransaction scratch;
        setParam(QString::fromLatin1(c.parameter), c.rowsPerPage);
        // Sales and receipts are built by different helpers and name their quantity columns
        // differently, ls_sl against jh_sl.
        const bool sale = QString::fromLatin1(c.kind) == QLatin1String("XS");
        const QString djh = sale ? newSale(dayText(-1), QStringLiteral("300001"), manyLines(c.lines))
                                 : newReceipt(dayText(-1), QStringLiteral("200001"), manyLines(c.lines));
        const PrintLinesQuery q = getPrintLinesSql(djh, QString::fromLatin1(c.kind));
        const QStringList ids = printed(q, QStringLiteral("id"));
        // An ASSERT here ends the test, so the index loops below never read past the rows
        // returned.
        ASSERT_EQ(ids.size(), c.printedRows);
        // the lines in line order, then the empty rows
        for (int i = 0; i < ids.size(); ++i)
            EXPECT_EQ(ids.at(i).isEmpty(), i >= c.lines) << i;
        // Only the real lines are checked for quantity; the empty rows carry no value to compare.
        const QStringList quantities = printed(q, sale ? QStringLiteral("ls_sl") : QStringLiteral("jh_sl"));
        for (int i = 0; i < c.lines; ++i)
            EXPECT_EQ(quantities.at(i), QString::number(i + 1));
    }
}

// A scratch row of another operator is planted first. After two prints of a 3-line sale on a
// 10-row page, admin has 10 rows, not 20, and 张三's single row is still there.
TEST_F(PrintTest, PaddingKeepsOtherOperatorsScratchRows)
{
    execSql(QStringLiteral("insert into jxc_tempspxf (rid,a_name,g_sn) values (0,'张三','G1')"));
    setParam(QStringLiteral("cs_cs005"), 10);
    const QString djh = newSale(dayText(-1), QStringLiteral("300001"), manyLines(3));
    getPrintLinesSql(djh, QStringLiteral("XS"));
    getPrintLinesSql(djh, QStringLiteral("XS")); // again: the operator's rows are replaced, not added
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name='张三'")), QStringLiteral("1"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name='admin'")), QStringLiteral("10"));
}

// With padding off, the G2 line whose ls_dzl is 0 prints normally. With 5 rows per page it keeps
// its place but its g_sn comes back empty, and the total is still 5 rows: G1, empty, G3, then two
// padding rows.
TEST_F(PrintTest, PaddedSaleLeavesLinesWithoutDiscountRateEmpty)
{
    const QString djh = newSale(dayText(-1), QStringLiteral("300001"), manyLines(3));
    execSql(QStringLiteral("update jxc_lsxssp set ls_dzl=0 where gl_djh=? and g_sn='G2'"), {djh});
    setParam(QStringLiteral("cs_cs005"), 0);
    EXPECT_EQ(printed(getPrintLinesSql(djh, QStringLiteral("XS")), QStringLiteral("g_sn")),
              (QStringList{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")}));
    setParam(QStringLiteral("cs_cs005"), 5);
    EXPECT_EQ(printed(getPrintLinesSql(djh, QStringLiteral("XS")), QStringLiteral("g_sn")),
              (QStringList{QStringLiteral("G1"), QString(), QStringLiteral("G3"), QString(), QString()}));
}

// cs_dysx 0 is line order (G3, G1, G2), 1 is goods number order and 2 is goods name order. With 4
// rows per page one empty row is added: last in line order, first under both sorted modes.
TEST_F(PrintTest, PrintOrderFollowsTheParameter)
{
    // line order against goods number order against goods name order (丙 < 乙 < 甲 by code point)
    const QList<DocLine> lines = {{QStringLiteral("G3"), 1, 2}, {QStringLiteral("G1"), 1, 2}, {QStringLiteral("G2"), 1, 2}};
    const QString xs = newSale(dayText(-1), QStringLiteral("300001"), lines);
    // Only the sale's G3 line gets the suffix; the last check shows it appended to the printed
    // goods name.
    execSql(QStringLiteral("update jxc_lsxssp set g_tmbz='[大]' where gl_djh=? and g_sn='G3'"), {xs});
    const QString cj = newReceipt(dayText(-1), QStringLiteral("200001"), lines);
    struct Case
    {
        int dysx;
        int padding;
        QStringList goods;
    };
    const QList<Case> cases = {
        {0, 0, {"G3", "G1", "G2"}},
        {1, 0, {"G1", "G2", "G3"}},
        {2, 0, {"G2", "G1", "G3"}},
        {9, 0, {"G3", "G1", "G2"}}, // no ordering clause: the database's order
        {0, 4, {"G3", "G1", "G2", ""}},
        {1, 4, {"", "G1", "G2", "G3"}}, // the empty row sorts as the database sorts NULL
        {2, 4, {"", "G2", "G1", "G3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dysx) + " / " + std::to_string(c.padding));
        setParam(QStringLiteral("cs_dysx"), c.dysx);
        // Both padding parameters get the same value so that the sale and the receipt share one
        // expected list.
        setParam(QStringLiteral("cs_cs005"), c.padding);
        setParam(QStringLiteral("cs_cs006"), c.padding);
        EXPECT_EQ(printed(getPrintLinesSql(xs, QStringLiteral("XS")), QStringLiteral("g_sn")), c.goods);
        EXPECT_EQ(printed(getPrintLinesSql(cj, QStringLiteral("CJ")), QStringLiteral("g_sn")), c.goods);
    }
    // Back to line order without padding, so g_name comes out as G3, G1, G2, with the suffix on
    // the first row.
    setParam(QStringLiteral("cs_dysx"), 0);
    setParam(QStringLiteral("cs_cs005"), 0);
    EXPECT_EQ(printed(getPrintLinesSql(xs, QStringLiteral("XS")), QStringLiteral("g_name")),
              (QStringList{QStringLiteral("甲垫片[大]"), QStringLiteral("乙螺丝"), QStringLiteral("丙螺母")}));
}

// Each kind must both print its lines and write its own log text; the log is read right after
// getPrintLinesSql.
TEST_F(PrintTest, EveryKindPrintsItsLinesAndLogsIt)
{
    // G1 opens at 100 so that the stocktaking has a book quantity to differ from.
    addOpening(QStringLiteral("G1"), dayText(-30), 100, 3);
    struct Case
    {
        const char* kind;
        std::function<QString()> make;
        const char* log;
        QStringList goods;
    };
    const QList<Case> cases = {
        {"PD", [this] { return auditedStocktaking(dayText(-1), manyLines(2)); }, "打印库存盘点单", {"G2", "G1"}},
        {"CJ", [this] { return newReceipt(dayText(-1), QStringLiteral("200001"), manyLines(2)); }, "打印采购进货单",
         {"G1", "G2"}},
        {"CT", [this] { return newPurchaseReturn(dayText(-1), QStringLiteral("200001"), manyLines(2)); }, "打印采购退货单",
         {"G1", "G2"}},
        {"XS", [this] { return newSale(dayText(-1), QStringLiteral("300001"), manyLines(2)); }, "打印商品销售单", {"G1", "G2"}},
        {"XT", [this] { return newSalesReturn(dayText(-1), QStringLiteral("300001"), manyLines(2)); }, "打印顾客退货单",
         {"G1", "G2"}},
        {"SC", [this] { return auditedProduction(QStringLiteral("SC"), dayText(-1), manyLines(2)); }, "打印生产入库单",
         {"G1", "G2"}},
        {"ST", [this] { return auditedProduction(QStringLiteral("ST"), dayText(-1), manyLines(2)); }, "打印生产退回单",
         {"G1", "G2"}},
        {"LY", [this] { return auditedDeptIssue(dayText(-1), manyLines(2)); }, "打印部门领用单", {"G1", "G2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString djh = c.make();
        const PrintLinesQuery q = getPrintLinesSql(djh, QString::fromLatin1(c.kind));
        EXPECT_EQ(printed(q, QStringLiteral("g_sn")), c.goods);
        EXPECT_EQ(lastLog(), QString::fromUtf8(c.log));
        // G1 is the second printed stocktaking row, hence value(1).
        if (QString::fromLatin1(c.kind) == QLatin1String("PD")) {
            EXPECT_EQ(printed(q, QStringLiteral("cysl")).value(1), QString::number(1 - 100)); // counted 1, book 100
        }
    }
    // LT is printed from the department issue's number; only the log text is checked for it.
    const QString ly = auditedDeptIssue(dayText(-1), manyLines(1));
    getPrintLinesSql(ly, QStringLiteral("LT"));
    EXPECT_EQ(lastLog(), QStringLiteral("打印部门退回单"));

    // An unknown kind gives an empty query and writes no log line.
    const QString before = lastLog();
    EXPECT_TRUE(getPrintLinesSql(ly, QStringLiteral("QQ")).isEmpty());
    EXPECT_EQ(lastLog(), before);
}

// cs_cs005 is set to text. If the database refuses the value, or the reload returns something
// else, the test is skipped. Otherwise the print must throw DbError and leave the database
// unchanged.
TEST_F(PrintTest, RowsPerPageThatIsNotANumberStopsThePrint)
{
    try {
        execSql(QStringLiteral("update jxc_xtcs set cs_cs005='十'"));
    } catch (const DbError&) {
        GTEST_SKIP() << "the parameter column keeps only numbers"; // a server set's typed column
    }
    // Reloads gParams so that the print sees the stored text rather than an earlier value.
    loadSystemParameters();
    if (gParams.value(QStringLiteral("cs_cs005")) != QStringLiteral("十"))
        GTEST_SKIP() << "the parameter column keeps only numbers";
    const QString djh = newSale(dayText(-1), QStringLiteral("300001"), manyLines(2));
    const auto before = snapshot();
    EXPECT_THROW(getPrintLinesSql(djh, QStringLiteral("XS")), DbError);
    expectSameDatabase(before, snapshot());
}

// The customer's balance before and after the document: with 50 owed, a pending sale of 100
// with 30 received in mode 1 prints 50 and 120, and so does the same sale once audited.
TEST_F(PrintTest, BalanceVariablesOfASale)
{
    // An audited sale of 1 × 50 with 0 received in mode 1 puts the customer at 50 owed.
    audit(newSale(dayText(-10), QStringLiteral("300001"), {{QStringLiteral("G1"), 1, 50}}, 1, 0));
    ASSERT_EQ(customerBalance(QStringLiteral("300001")), 50.0);
    const QString djh = newSale(dayText(-5), QStringLiteral("300001"), {{QStringLiteral("G1"), 2, 50}}, 1, 30);
    QMap<QString, QString> v;
    setPrintVariables(v, djh, QStringLiteral("spxs"));
    EXPECT_EQ(v.value(QStringLiteral("khqk")), QStringLiteral("50"));
    EXPECT_EQ(v.value(QStringLiteral("ljqkje")), QStringLiteral("120"));
    // Once the sale is audited, khqk still shows the balance from before this sale, so the sale is
    // not counted a second time.
    audit(djh);
    setPrintVariables(v, djh, QStringLiteral("spxs"));
    EXPECT_EQ(v.value(QStringLiteral("khqk")), QStringLiteral("50"));
    EXPECT_EQ(v.value(QStringLiteral("ljqkje")), QStringLiteral("120"));

    // Mode 0 with 30 received leaves the balance alone: both variables show the current 120.
    const QString settled = newSale(dayText(-1), QStringLiteral("300001"), {{QStringLiteral("G1"), 2, 50}}, 0, 30);
    setPrintVariables(v, settled, QStringLiteral("spxs"));
    EXPECT_EQ(v.value(QStringLiteral("khqk")), QStringLiteral("120"));
    EXPECT_EQ(v.value(QStringLiteral("ljqkje")), QStringLiteral("120"));
}

// One audited sale of 2 × 50 with 30 received, checked against the complete variable map.
TEST_F(PrintTest, SaleVariables)
{
    gCompany.c_name = QStringLiteral("测试公司");
    gCompany.c_tele = QStringLiteral("0571-88");
    gCompany.c_lxr = QStringLiteral("赵");
    gCompany.c_address = QStringLiteral("西湖区");
    const QString djh = newSale(dayText(-5), QStringLiteral("300001"), {{QStringLiteral("G1"), 2, 50}}, 1, 30);
    execSql(QStringLiteral("update jxc_lsxsd set gl_djh2='W-1' where gl_djh=?"), {djh});
    audit(djh);
    // spxs clears the map first, so the leftover key must be gone from the result.
    QMap<QString, QString> v{{QStringLiteral("leftover"), QStringLiteral("x")}};
    setPrintVariables(v, djh, QStringLiteral("spxs"));
    // xxyf 100 and xxsf 30 reappear in capitals as yf and sf. The customer had no balance before,
    // so khqk is 0 and ljqkje is 100 - 30 = 70. checker and chkrq are admin and today because the
    // sale was audited in this test.
    const QMap<QString, QString> expected = {
        {"comName", "测试公司"}, {"comTele", "0571-88"}, {"comLxr", "赵"}, {"comAddress", "西湖区"},
        {"jhDate", dayText(-5)}, {"Note", "销售"}, {"xxyh", "0"}, {"xxyf", "100"}, {"xxsf", "30"}, {"aName", "admin"},
        {"checker", "admin"}, {"chkrq", dayText(0)}, {"gldjh2", "W-1"}, {"yf", "壹佰元整"}, {"sf", "叁拾元整"},
        {"khqk", "0"}, {"ljqkje", "70"}, {"khName", "一号客户"}, {"khLxr", "李"}, {"khTele", "0571-2"}, {"khAddress", "杭州"},
        {"khNote", "老客户"},
    };
    EXPECT_EQ(v, expected);
}

// A purchase return of 4 × 50 with 0 refunded: yf prints the stored -200 with the 负 prefix, and
// cgth sets no xxyf.
TEST_F(PrintTest, ReturnsPrintTheirAmountsInCapitals)
{
    const QString ct = newPurchaseReturn(dayText(-1), QStringLiteral("200001"), {{QStringLiteral("G1"), 4, 50}}, 0);
    QMap<QString, QString> v;
    setPrintVariables(v, ct, QStringLiteral("cgth"));
    EXPECT_EQ(v.value(QStringLiteral("yf")), QStringLiteral("负贰佰元整"));
    EXPECT_EQ(v.value(QStringLiteral("sf")), QStringLiteral("零元整"));
    EXPECT_EQ(v.value(QStringLiteral("ghsName")), QStringLiteral("一号供应商"));
    EXPECT_EQ(v.value(QStringLiteral("jhDate")), dayText(-1));
    EXPECT_FALSE(v.contains(QStringLiteral("xxyf")));

    // The same map is reused. xsth clears it first, so the supplier keys from the purchase return
    // are gone.
    const QString xt = newSalesReturn(dayText(-1), QStringLiteral("300001"), {{QStringLiteral("G1"), 4, 50}});
    setPrintVariables(v, xt, QStringLiteral("xsth"));
    EXPECT_EQ(v.value(QStringLiteral("yf")), QStringLiteral("贰佰元整"));
    EXPECT_EQ(v.value(QStringLiteral("sf")), QStringLiteral("贰佰元整"));
    EXPECT_EQ(v.value(QStringLiteral("khName")), QStringLiteral("一号客户"));
    EXPECT_FALSE(v.contains(QStringLiteral("khNote")));
    EXPECT_FALSE(v.contains(QStringLiteral("ghsName"))); // cleared before

    // 3 × 1234.5 = 3703.5 with 1000 paid: the half unit shows as 伍角 in place of 整.
    const QString cj = newReceipt(dayText(-1), QStringLiteral("200001"), {{QStringLiteral("G1"), 3, 1234.5}}, 1, 1000);
    setPrintVariables(v, cj, QStringLiteral("cgjh"));
    EXPECT_EQ(v.value(QStringLiteral("xxyf")), QStringLiteral("3703.5"));
    EXPECT_EQ(v.value(QStringLiteral("yf")), QStringLiteral("叁仟柒佰零叁元伍角"));
    EXPECT_EQ(v.value(QStringLiteral("sf")), QStringLiteral("壹仟元整"));
    EXPECT_EQ(v.value(QStringLiteral("ghsLxr")), QStringLiteral("王经理"));
}

// The exact variable set of each partner document kind, pending and audited: nothing missing,
// nothing of another kind, every value from its own column.
TEST_F(PrintTest, EachPartnerKindSetsExactlyItsVariables)
{
    gCompany.c_name = QStringLiteral("测试公司");
    gCompany.c_tele = QStringLiteral("0571-88");
    gCompany.c_lxr = QStringLiteral("赵");
    gCompany.c_address = QStringLiteral("西湖区");
    const QMap<QString, QString> company = {{"comName", "测试公司"}, {"comTele", "0571-88"}, {"comLxr", "赵"},
                                            {"comAddress", "西湖区"}};
    const QMap<QString, QString> supplier = {{"ghsName", "一号供应商"}, {"ghsLxr", "王经理"}, {"ghsTele", "0571-1"},
                                             {"ghsAddress", "杭州"}};
    const QMap<QString, QString> customer = {{"khName", "一号客户"}, {"khLxr", "李"}, {"khTele", "0571-2"},
                                             {"khAddress", "杭州"}};
    // Merges the company keys and one partner's keys over a kind's own keys. Later inserts win, so
    // a shared key takes the partner's value.
    auto with = [&company](QMap<QString, QString> v, const QMap<QString, QString>& more) {
        for (auto it = company.cbegin(); it != company.cend(); ++it)
            v.insert(it.key(), it.value());
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            v.insert(it.key(), it.value());
        return v;
    };
    const QString day = dayText(-3);
    const QString today = dayText(0);

    // receipt of 30 paid 20, in mode 1
    const QString cj = newReceipt(day, QStringLiteral("200001"), {{QStringLiteral("G1"), 3, 10}}, 1, 20);
    // The external number and the 1.5 written here must come out as gldjh2 and xxyh.
    execSql(QStringLiteral("update jxc_jhd set gl_djh2='EXT-2',j_yhje=1.5 where gl_djh=?"), {cj});
    // purchase return of 20 refunded 5, sales return of 20 refunded 5 (both stored negative)
    const QString ct = newPurchaseReturn(day, QStringLiteral("200001"), {{QStringLiteral("G1"), 2, 10}}, 5);
    const QString xt = newSalesReturn(day, QStringLiteral("300001"), {{QStringLiteral("G1"), 2, 10}}, 5);

    struct Case
    {
        const char* name;
        QString djh;
        const char* kind;
        QMap<QString, QString> expected;
    };
    // Rebuilt for each pass: checker and chkrq are present but empty while pending, and become
    // admin and today once audited.
    const auto cases = [&](bool audited) {
        const QString checker = audited ? QStringLiteral("admin") : QString();
        const QString chkrq = audited ? today : QString();
        return QList<Case>{
            {"receipt", cj, "cgjh",
             with({{"jhDate", day}, {"Note", "进货"}, {"checker", checker}, {"chkrq", chkrq}, {"xxyh", "1.5"}, {"xxyf", "30"},
                   {"xxsf", "20"}, {"aName", "admin"}, {"gldjh2", "EXT-2"}, {"yf", "叁拾元整"}, {"sf", "贰拾元整"}},
                  supplier)},
            {"purchase return", ct, "cgth",
             with({{"jhDate", day}, {"Note", "退货"}, {"checker", checker}, {"chkrq", chkrq}, {"yf", "负贰拾元整"},
                   {"sf", "负伍元整"}},
                  supplier)},
            // the customer owed nothing; the return in mode 1 lowers the balance by 20 - 5
            {"sales return", xt, "xsth",
             with({{"jhDate", day}, {"Note", "退货"}, {"checker", checker}, {"chkrq", chkrq}, {"yf", "贰拾元整"},
                   {"sf", "伍元整"}, {"khqk", "0"}, {"ljqkje", "-15"}},
                  customer)},
        };
    };
    // The pending pass runs first; then the same three documents are audited and every map is
    // checked again, and the balance figures must not change with the audit.
    for (const bool audited : {false, true}) {
        if (audited) {
            // a sales return of 2 needs no stock; the purchase return takes 2 out of an opening of 10
            addOpening(QStringLiteral("G1"), dayText(-30), 10, 10);
            for (const QString& d : {cj, ct, xt})
                audit(d);
        }
        for (const Case& c : cases(audited)) {
            SCOPED_TRACE(std::string(c.name) + (audited ? " audited" : " pending"));
            // These three kinds clear the map first, so the leftover key must vanish.
            QMap<QString, QString> v{{QStringLiteral("leftover"), QStringLiteral("x")}};
            setPrintVariables(v, c.djh, QString::fromLatin1(c.kind));
            EXPECT_EQ(v, c.expected);
        }
    }
}

// Kinds that keep template defaults: title survives, jhDate is overwritten by the document date,
// and only the listed keys plus the company keys are added.
TEST_F(PrintTest, DepartmentAndStocktakingVariablesAreSetOverTheTemplates)
{
    addOpening(QStringLiteral("G1"), dayText(-30), 100, 3);
    const QMap<QString, QString> defaults = {{QStringLiteral("title"), QStringLiteral("模板标题")},
                                             {QStringLiteral("jhDate"), QStringLiteral("旧")}};
    struct Case
    {
        const char* kind;
        std::function<QString()> make;
        QStringList set;
    };
    const QList<Case> cases = {
        {"scrk", [this] { return auditedProduction(QStringLiteral("SC"), dayText(-2), manyLines(1)); },
         {"jhDate", "deName", "checker", "chkrq", "Note"}},
        {"bmly", [this] { return auditedDeptIssue(dayText(-2), manyLines(1)); }, {"jhDate", "deName", "checker", "chkrq", "Note"}},
        {"kcpd", [this] { return auditedStocktaking(dayText(-2), manyLines(1)); }, {"jhDate", "Note"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QMap<QString, QString> v = defaults;
        setPrintVariables(v, c.make(), QString::fromLatin1(c.kind));
        // v.keys() come sorted from the QMap, so the expected list is sorted before the
        // comparison.
        QStringList expectedKeys = c.set;
        expectedKeys << QStringLiteral("title") << QStringLiteral("comName") << QStringLiteral("comTele")
                     << QStringLiteral("comLxr") << QStringLiteral("comAddress");
        expectedKeys.sort();
        EXPECT_EQ(v.keys(), expectedKeys);
        EXPECT_EQ(v.value(QStringLiteral("title")), QStringLiteral("模板标题"));
        EXPECT_EQ(v.value(QStringLiteral("jhDate")), dayText(-2));
        if (c.set.contains(QStringLiteral("deName"))) {
            EXPECT_EQ(v.value(QStringLiteral("deName")),
                      QString::fromLatin1(c.kind) == QLatin1String("scrk") ? QStringLiteral("生产部") : QStringLiteral("设备部"));
        }
    }
}

// Exactly the four partner kinds clear the map before filling it; the three template kinds do not.
TEST_F(PrintTest, OnlyTheDocumentKindsWithoutTemplateDefaultsAreClearedFirst)
{
    for (const char* k : {"cgjh", "cgth", "spxs", "xsth"})
        EXPECT_TRUE(printVariablesClearFirst(QString::fromLatin1(k))) << k;
    for (const char* k : {"scrk", "bmly", "kcpd"})
        EXPECT_FALSE(printVariablesClearFirst(QString::fromLatin1(k))) << k;
}

// No document has this number, yet the keys are still set, with empty values.
TEST_F(PrintTest, AMissingDocumentPrintsEmptyVariables)
{
    QMap<QString, QString> v;
    setPrintVariables(v, QStringLiteral("XS9901019999"), QStringLiteral("spxs"));
    EXPECT_EQ(v.value(QStringLiteral("jhDate")), QString());
    EXPECT_TRUE(v.contains(QStringLiteral("yf")));
    EXPECT_EQ(v.value(QStringLiteral("yf")), QString());
    EXPECT_EQ(v.value(QStringLiteral("khqk")), QString());
    EXPECT_EQ(v.value(QStringLiteral("khName")), QString());
}

} // namespace
