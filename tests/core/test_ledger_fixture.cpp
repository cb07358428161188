/*
 * LedgerTest helpers build masters, documents and ledger rows by direct SQL, then post them one of
 * two ways. Some go through the posting code (audit, postedProduction). Others copy a window's own
 * audit: a ledger row, a goods update, then a stock recompute from that row. The checkers rebuild
 * the stock ledger and partner balances and compare them with what posting left. The stock rebuild
 * runs in a rolled-back transaction so the books stay unchanged. SetUp installs the test's prompt
 * for the whole test, gSession supplies most authors, and setParam reloads the loaded parameters
 * after every write.
 */
#include "test_ledger_fixture.h"

#include "core/ledger/bookscheck.h"
#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/db/schema.h"
#include "core/ledger/ledger.h"
#include "core/admin/password.h"
#include "core/ledger/posting.h"
#include "core/documents/production.h"
#include "core/admin/session.h"
#include "core/ledger/stockcheck.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

QString dayText(int offset)
{
    // Fixed-width yyyy-MM-dd text, so dates relative to today compare correctly as strings.
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

void LedgerTest::SetUp()
{
    AccountDbTest::SetUp();
    // If the base setup skipped the test, no prompt scope is installed.
    if (IsSkipped())
        return;
    m_scope = std::make_unique<PromptScope>(&prompt);
    // Cleared so nothing handed off by an earlier test is seen by this one.
    gHandOff.clear();
}

void LedgerTest::TearDown()
{
    // The prompt scope is released before the base teardown, the reverse of SetUp's order.
    m_scope.reset();
    AccountDbTest::TearDown();
}

void LedgerTest::setParam(const QString& column, const QVariant& value)
{
    // Updates every row of jxc_xtcs, then reloads the parameters so code reading the loaded copy
    // sees the change. The column name is spliced into the SQL text.
    execSql(QStringLiteral("update jxc_xtcs set %1=?").arg(column), {value});
    loadSystemParameters();
}

void LedgerTest::addGoods(const QString& sn, const QString& name, double average)
{
    // New goods start with stock 0, factor 1, fixed-cost flag g_gdcbj 0, default supplier 100001,
    // and the given average in g_pjjj.
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,"
                           "g_jy,g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_dzll,g_hyj,g_gdcbj,g_sptm) "
                           "values (?,?,'',1,0,0,0,0,0,0,0,0,?,'100001',2,'1000','个','','',1,0,0,'')"),
            {sn, name, average});
}

void LedgerTest::addSupplier(const QString& sn, const QString& name)
{
    // The balance ghs_lwje starts at 0.
    execSql(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_lwje,"
                           "ghs_default,ghs_forbid) values (?,?,'','王经理','0571-1','杭州',0,0,0)"),
            {sn, name});
}

void LedgerTest::addCustomer(const QString& sn, const QString& name, const QString& address)
{
    // The balance kh_lwje starts at 0.
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,"
                           "kh_default,kh_forbid,kt_sn) values (?,?,'','李','0571-2',?,'老客户',0,0,0,'1000')"),
            {sn, name, address});
}

void LedgerTest::addOperator(const QString& name, const QString& role, const QString& cggl, const QString& xsgl,
                             const QString& kcgl)
{
    // The role code doubles as the operator code. Rights columns other than cggl, xsgl and kcgl
    // are 60 '1's, and the password is the hash of an empty string.
    const QString all(60, QLatin1Char('1'));
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) values (?,?,?,?,?,?,?,?,?)"),
            {role, QStringLiteral("角色") + role, cggl, xsgl, kcgl, all, all, all, all});
    execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_jy) values (?,?,?,?,0)"),
            {role, name, role, hashPassword(QString())});
}

void LedgerTest::loginAs(const QString& name)
{
    // Sets the session's operator name and reads its role from jxc_admin by that name.
    gSession.a_name = name;
    gSession.r_sn = getSqlValue(QStringLiteral("select r_sn from jxc_admin where a_name=?"), {name});
}

qint64 LedgerTest::addOpening(const QString& goods, const QString& date, double qty, double price)
{
    // Opening row 'qc' with amount qty*price, e.g. 100 at 10 gives 1000. Its running columns start
    // at 0.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_dj,gl_sl,gl_zje,gl_note,"
                           "gl_pjjj,gl_kc,gl_kczje,gl_sqsl,gl_sqje) values ('qc','',?,?,'',?,?,?,'期初数',0,0,0,0,0)"),
            {date, goods, price, qty, qty * price});
    const qint64 id = lastInsertId();
    // Stock is raised first; the recompute then starts at the new row so its running columns get
    // filled.
    execSql(QStringLiteral("update jxc_goods set g_kc=g_kc+? where g_sn=?"), {qty, goods});
    recalcStockLedger(QString::number(id), QStringLiteral("0"));
    return id;
}

QString LedgerTest::number(const QString& table, const QString& prefix, const QString& date)
{
    // Next free document number for the table, prefix and date.
    return getNewDjhByDate(table, QStringLiteral("gl_djh"), prefix, date);
}

// Writes an unaudited purchase receipt (j_status 0). Each line stores amount qty*price and base
// quantity qty*factor. The header owes the line total and records as paid the given amount, or the
// total when paid is negative. E.g. 10 at 10 with paid 40 gives j_yfje 100 and j_sfje 40.
QString LedgerTest::newReceipt(const QString& date, const QString& supplier, const QList<DocLine>& lines, int mode,
                               double paid, const QString& author)
{
    const QString djh = number(QStringLiteral("jxc_jhd"), QStringLiteral("CJ"), date);
    double total = 0;
    for (const DocLine& l : lines) {
        const double amount = l.qty * l.price;
        total += amount;
        execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,jh_zsl,g_zhxs,g_tmbz,dw_name,g_sptm,"
                               "a_name,t_ph,t_lh) values (?,?,?,?,?,?,?,'',?,'',?,'','')"),
                {djh, l.price, l.qty, amount, l.goods, l.qty * l.factor, l.factor, l.unit(), author});
    }
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,"
                           "j_checker,j_chkrq,j_yhje,j_th,gl_djh2,j_jsfs) values (?,?,'',?,?,?,'','进货',?,0,'','',0,0,'',?)"),
            {djh, supplier, date, total, paid < 0 ? total : paid, author, mode});
    return djh;
}

// The header stores both amounts negated. E.g. 1 at 10 refunding 4 gives th_yfje -10 and th_sfje
// -4, and a negative refund means the full -10. The author comes from gSession.
QString LedgerTest::newPurchaseReturn(const QString& date, const QString& supplier, const QList<DocLine>& lines,
                                      double refunded)
{
    const QString djh = number(QStringLiteral("jxc_thd"), QStringLiteral("CT"), date);
    double total = 0;
    for (const DocLine& l : lines) {
        const double amount = l.qty * l.price;
        total += amount;
        execSql(QStringLiteral("insert into jxc_thsp (gl_djh,g_sn,th_dj,th_sl,th_zje,a_name,th_zsl,g_zhxs,g_tmbz,dw_name,"
                               "g_sptm,t_ph) values (?,?,?,?,?,?,?,?,'',?,'','')"),
                {djh, l.goods, l.price, l.qty, amount, gSession.a_name, l.qty * l.factor, l.factor, l.unit()});
    }
    execSql(QStringLiteral("insert into jxc_thd (gl_djh,ghs_sn,ck_sn,th_thrq,th_yfje,th_sfje,u_sn,th_note,th_status,"
                           "th_checker,th_chkrq,th_jsfs,a_name,th_qk) values (?,?,'',?,?,?,'','退货',0,'','',1,?,0)"),
            {djh, supplier, date, 0.0 - total, 0.0 - (refunded < 0 ? total : refunded), gSession.a_name});
    return djh;
}

// A line with a gift mark has price and amount 0 but keeps the list price in ls_zhje. Each line
// records the cost as getCostPrice on the document date times the factor, and total cost as that
// times qty. A negative received means fully received.
QString LedgerTest::newSale(const QString& date, const QString& customer, const QList<DocLine>& lines, int mode,
                            double received, const QString& author)
{
    const QString djh = number(QStringLiteral("jxc_lsxsd"), QStringLiteral("XS"), date);
    double total = 0;
    for (const DocLine& l : lines) {
        const double amount = l.gift.isEmpty() ? l.qty * l.price : 0.0;
        total += amount;
        const double cost = getCostPrice(l.goods, date) * l.factor;
        execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,a_name,ls_dzl,ls_zhje,ls_cbj,ls_zcb,"
                               "ls_zsl,g_zhxs,g_tmbz,dw_name,g_sptm,t_ph,t_zp,t_lh,t_khdh) "
                               "values (?,?,?,?,?,?,?,?,?,?,?,?,'',?,'','',?,'','')"),
                {djh, l.goods, l.gift.isEmpty() ? l.price : 0.0, l.qty, amount, author, l.discount, l.price, cost,
                 cost * l.qty, l.qty * l.factor, l.factor, l.unit(), l.gift.isEmpty() ? QStringLiteral("") : l.gift});
    }
    execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,ls_status,"
                           "ls_checker,ls_chkrq,ls_jsfs,a_name,gl_djh2,ls_yhje,ls_th) "
                           "values (?,?,'',?,?,?,'','销售',0,'','',?,?,'',0,0)"),
            {djh, customer, date, total, received < 0 ? total : received, mode, author});
    return djh;
}

// Negated header amounts like newPurchaseReturn, with line costs as in newSale.
QString LedgerTest::newSalesReturn(const QString& date, const QString& customer, const QList<DocLine>& lines,
                                   double refunded)
{
    const QString djh = number(QStringLiteral("jxc_xsthd"), QStringLiteral("XT"), date);
    double total = 0;
    for (const DocLine& l : lines) {
        const double amount = l.qty * l.price;
        total += amount;
        const double cost = getCostPrice(l.goods, date) * l.factor;
        execSql(QStringLiteral("insert into jxc_xsthsp (gl_djh,g_sn,th_dj,th_sl,th_zje,a_name,th_dzl,th_zhje,th_cbj,th_zcb,"
                               "th_zsl,g_zhxs,g_tmbz,dw_name,g_sptm,t_ph) values (?,?,?,?,?,?,1,?,?,?,?,?,'',?,'','')"),
                {djh, l.goods, l.price, l.qty, amount, gSession.a_name, l.price, cost, cost * l.qty, l.qty * l.factor,
                 l.factor, l.unit()});
    }
    execSql(QStringLiteral("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,th_xsrq,th_yfje,th_sfje,u_sn,th_note,th_status,"
                           "th_checker,th_chkrq,th_jsfs,a_name,th_qk) values (?,?,'',?,?,?,'','退货',0,'','',1,?,0)"),
            {djh, customer, date, 0.0 - total, 0.0 - (refunded < 0 ? total : refunded), gSession.a_name});
    return djh;
}

namespace {

// The date stamped as the audit day on window-style postings.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// One ledger row written by a window's own audit, followed by the goods update and recompute.
void windowLedgerRow(const QString& flag, const QString& djh, const QString& date, const QString& goods, double price,
                     double qty, double amount, qint64 id2, const QString& goodsUpdate, const SqlArgs& updateArgs)
{
    // The supplier is fixed at 100001 and running columns start at 0. The checker is the session
    // operator, and id2 ties the row to its document line.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_dj,gl_sl,gl_zje,ghs_sn,"
                           "gl_pjjj,gl_kc,gl_kczje,gl_sqsl,gl_sqje,gl_checker,gl_chkrq,id2) "
                           "values (?,?,?,?,'',?,?,?,'100001',0,0,0,0,0,?,?,?)"),
            {flag, djh, date, goods, price, qty, amount, gSession.a_name, today(), id2});
    const qint64 id = lastInsertId();
    // The goods update runs before the recompute, which starts at the new row.
    execSql(goodsUpdate, updateArgs);
    recalcStockLedger(QString::number(id), QStringLiteral("0"));
}

} // namespace

QString LedgerTest::postedProduction(bool isReturn, const QString& date, const QString& goods, double qty, double price)
{
    // Goes through the production entry path, each step checked with EXPECT so a failure is
    // reported without stopping. A provisional number comes first, then the picker adds the goods
    // to the basket.
    TEntryDoc d{provisionalNumber(productionKind(isReturn), date), date};
    EXPECT_TRUE(productionPickerAddDirect({goods}).ok);
    // The newest basket row is taken as the one the picker just added.
    const qint64 row = getSqlValue(QStringLiteral("select max(id) from jxc_tempspxf")).toLongLong();
    EXPECT_TRUE(saveProductionLine(TLineTarget::BasketRow, row, {goods, price, qty, price * qty, QString(), QString()}).ok);
    EXPECT_TRUE(commitProductionBasket(productionKind(isReturn), &d).ok);
    const TProductionSaveResult r =
        saveProduction(productionKind(isReturn), d, {QStringLiteral("生产部"), QStringLiteral("100002"), QString()});
    // The saved number is returned even if the audit did not post.
    EXPECT_EQ(auditProduction(r.number), AuditResult::Posted);
    return r.number;
}

QString LedgerTest::auditedProduction(const QString& kind, const QString& date, const QList<DocLine>& lines)
{
    // ST is the return kind: sign -1 turns quantities and amounts negative, in the lines' and
    // header's sc_flag and in the ledger.
    const bool isReturn = kind == QLatin1String("ST");
    const int sign = isReturn ? -1 : 1;
    const QString djh = number(QStringLiteral("jxc_scrkd"), kind, date);
    double total = 0;
    for (const DocLine& l : lines) {
        total += l.qty * l.price;
        execSql(QStringLiteral("insert into jxc_scrksp (gl_djh,sc_dj,sc_sl,sc_zje,sc_flag,g_sn,sc_zsl,g_zhxs,a_name,dw_name) "
                               "values (?,?,?,?,?,?,?,?,?,?)"),
                {djh, l.price, l.qty, l.qty * l.price, sign, l.goods, l.qty * l.factor, l.factor, gSession.a_name, l.unit()});
    }
    execSql(QStringLiteral("insert into jxc_scrkd (gl_djh,de_sn,ck_sn,sc_rq,sc_yfje,sc_sfje,sc_status,sc_checker,sc_chkrq,"
                           "sc_flag,u_sn,sc_note,a_name) values (?,'100002','',?,?,?,1,?,?,?,'','生产',?)"),
            {djh, date, sign * total, sign * total, gSession.a_name, today(), sign, gSession.a_name});
    // Each line's id2 is its own id, which becomes the ledger row's id2.
    execSql(QStringLiteral("update jxc_scrksp set id2=id where gl_djh=?"), {djh});
    const TableRows ls = rows(QStringLiteral("select id,g_sn,sc_dj,sc_zsl,sc_zje,g_zhxs from jxc_scrksp where gl_djh=? order by id"),
                              {djh});
    for (const QVariantList& l : ls) {
        // Price per base unit is sc_dj/g_zhxs. E.g. a return of 3 at 10 with factor 1 writes qty
        // -3 and amount -30, lowers stock by 3 and takes 1 off g_cgpl.
        const double qty = sign * l[3].toDouble();
        windowLedgerRow(isReturn ? QStringLiteral("st") : QStringLiteral("sc"), djh, date, l[1].toString(),
                        l[2].toDouble() / l[5].toDouble(), qty, sign * l[4].toDouble(), l[0].toLongLong(),
                        isReturn ? QStringLiteral("update jxc_goods set g_kc=g_kc+(?),g_cgpl=g_cgpl-1 where g_sn=?")
                                 : QStringLiteral("update jxc_goods set g_kc=g_kc+(?),g_cgpl=g_cgpl+1 where g_sn=?"),
                        {qty, l[1]});
    }
    return djh;
}

QString LedgerTest::auditedDeptIssue(const QString& date, const QList<DocLine>& lines)
{
    const QString djh = number(QStringLiteral("jxc_bmlyd"), QStringLiteral("LY"), date);
    double total = 0;
    for (const DocLine& l : lines) {
        // Lines are priced at the cost on the issue date times the factor, and the header total is
        // the sum of cost*qty.
        const double cost = getCostPrice(l.goods, date) * l.factor;
        total += cost * l.qty;
        execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_hhsl,ly_qxsl,ly_dj,ly_zje,ly_flag,ly_zsl,"
                               "g_zhxs,a_name,dw_name) values (?,?,?,0,0,?,?,1,?,?,?,?)"),
                {djh, l.goods, l.qty, cost, cost * l.qty, l.qty * l.factor, l.factor, gSession.a_name, l.unit()});
    }
    execSql(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,ly_rq,ly_zje,ly_checker,ly_chkrq,ly_status,u_sn,"
                           "ly_note,ly_flag,a_name) values (?,'','100003',?,?,?,?,1,'','领用',1,?)"),
            {djh, date, total, gSession.a_name, today(), gSession.a_name});
    execSql(QStringLiteral("update jxc_bmlysp set id2=id where gl_djh=?"), {djh});
    const TableRows ls = rows(QStringLiteral("select id,g_sn,ly_dj,ly_zsl,ly_zje,g_zhxs from jxc_bmlysp where gl_djh=? "
                                             "order by id"),
                              {djh});
    // The ledger row keeps a positive quantity while stock falls by it. E.g. 4 issued lowers g_kc
    // by 4.
    for (const QVariantList& l : ls)
        windowLedgerRow(QStringLiteral("ly"), djh, date, l[1].toString(), l[2].toDouble() / l[5].toDouble(),
                        l[3].toDouble(), l[4].toDouble(), l[0].toLongLong(),
                        QStringLiteral("update jxc_goods set g_kc=g_kc-(?) where g_sn=?"), {l[3], l[1]});
    return djh;
}

QString LedgerTest::auditedDeptReturn(const QString& date, const QString& issueDjh, const QList<DocLine>& lines)
{
    const QString djh = number(QStringLiteral("jxc_bmlyd"), QStringLiteral("LT"), date);
    double total = 0;
    for (const DocLine& l : lines) {
        // Cost and id2 come from the first issue line of the goods (lowest id). With none,
        // value(0) yields an empty list, so cost reads as 0.
        const QVariantList issue = rows(QStringLiteral("select id,ly_dj from jxc_bmlysp where gl_djh=? and g_sn=? order by id"),
                                        {issueDjh, l.goods})
                                       .value(0);
        const double cost = issue.value(1).toDouble();
        total += cost * l.qty;
        execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_hhsl,ly_qxsl,ly_dj,ly_zje,ly_flag,id2,gl_djh2,"
                               "ly_zsl,g_zhxs,a_name,dw_name) values (?,?,?,0,0,?,?,-1,?,?,?,?,?,?)"),
                {djh, l.goods, l.qty, cost, cost * l.qty, issue.value(0), issueDjh, l.qty * l.factor, l.factor,
                 gSession.a_name, l.unit()});
    }
    execSql(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,ly_rq,ly_zje,ly_checker,ly_chkrq,ly_status,u_sn,"
                           "ly_note,ly_flag,a_name) values (?,'','100003',?,?,?,?,1,'','退回',-1,?)"),
            {djh, date, -total, gSession.a_name, today(), gSession.a_name});
    // id2 here holds the issue line id, which becomes the ledger row's id2.
    const TableRows ls = rows(QStringLiteral("select id2,g_sn,ly_dj,ly_zsl,ly_zje,g_zhxs from jxc_bmlysp where gl_djh=? "
                                             "order by id"),
                              {djh});
    for (const QVariantList& l : ls) {
        // A return of 2 gives qty -2: stock g_kc-(-2) rises by 2, and the amount is negated too.
        const double qty = -l[3].toDouble();
        windowLedgerRow(QStringLiteral("lt"), djh, date, l[1].toString(), l[2].toDouble() / l[5].toDouble(), qty,
                        -l[4].toDouble(), l[0].toLongLong(), QStringLiteral("update jxc_goods set g_kc=g_kc-(?) where g_sn=?"),
                        {qty, l[1]});
        // The issue line's ly_hhsl grows by the returned quantity in document units, qty/factor
        // negated.
        execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=ly_hhsl-(?) where id=?"), {qty / l[5].toDouble(), l[0]});
    }
    return djh;
}

QString LedgerTest::auditedStocktaking(const QString& date, const QList<DocLine>& counted)
{
    const QString djh = number(QStringLiteral("jxc_kcpd"), QStringLiteral("PD"), date);
    for (const DocLine& l : counted)
        execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) values (?,?,?,?,?)"),
                {djh, l.goods, l.qty, stockOf(l.goods), gSession.a_name});
    execSql(QStringLiteral("insert into jxc_kcpd (gl_djh,pd_rq,pd_status,pd_note,pd_checker,pd_chkrq,a_name) "
                           "values (?,?,1,'盘点',?,?,?)"),
            {djh, date, gSession.a_name, today(), gSession.a_name});
    const TableRows ls = rows(QStringLiteral("select id,g_sn,pd_sl-kc_sl from jxc_kcpdsp where gl_djh=? order by id"), {djh});
    for (const QVariantList& l : ls) {
        // E.g. counting 48 against 50 gives -2, priced at the goods' current average, and stock
        // drops by 2.
        const double diff = l[2].toDouble();
        const double cost = averageOf(l[1].toString());
        windowLedgerRow(QStringLiteral("pd"), djh, date, l[1].toString(), cost, diff, diff * cost, l[0].toLongLong(),
                        QStringLiteral("update jxc_goods set g_kc=g_kc+(?) where g_sn=?"), {diff, l[1]});
    }
    return djh;
}

void LedgerTest::audit(const QString& djh)
{
    // Only CJ, CT, XS and XT numbers dispatch to a posting call. A failed ASSERT returns from this
    // helper only.
    const QString prefix = djh.left(2);
    TAuditOutcome r;
    if (prefix == QLatin1String("CJ"))
        r = auditPurchaseReceipt(djh);
    else if (prefix == QLatin1String("CT"))
        r = auditPurchaseReturn(djh);
    else if (prefix == QLatin1String("XS"))
        r = auditSale(djh);
    else if (prefix == QLatin1String("XT"))
        r = auditSalesReturn(djh);
    ASSERT_EQ(r.result, AuditResult::Posted) << qPrintable(djh) << " " << qPrintable(r.reason);
}

void LedgerTest::expectLedgerConsistent()
{
    // Every goods number in the ledger except 00000000, once each.
    const QStringList goods = [] {
        QStringList g;
        for (const QVariantList& r : rows(QStringLiteral("select distinct g_sn from jxc_goodslist where g_sn<>'00000000' "
                                                         "order by g_sn")))
            g << r[0].toString();
        return g;
    }();
    const QString running = QStringLiteral("select id,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist "
                                           "where g_sn=? order by gl_kdrq,id");
    for (const QString& g : goods) {
        SCOPED_TRACE(qPrintable(QStringLiteral("goods ") + g));
        const TableRows incremental = rows(running, {g});
        // Goods stock, average and g_hyj as posting left them.
        const QVariantList goodsBefore = rows(QStringLiteral("select g_kc,g_pjjj,g_hyj from jxc_goods where g_sn=?"), {g}).value(0);
        TableRows full;
        QVariantList goodsAfter;
        {
            ScratchTransaction scratch; // rolled back: the check leaves the books as they are
            // Recomputes the whole ledger of the goods from its earliest row by date then id.
            recalcStockLedger(incremental.first().first().toString(), QStringLiteral("0"));
            full = rows(running, {g});
            goodsAfter = rows(QStringLiteral("select g_kc,g_pjjj,g_hyj from jxc_goods where g_sn=?"), {g}).value(0);
        }
        ASSERT_EQ(incremental.size(), full.size());
        for (int i = 0; i < incremental.size(); ++i) {
            // Column 0 is the id, which only labels failures; every running column must match
            // exactly.
            for (int c = 1; c < incremental[i].size(); ++c)
                EXPECT_EQ(incremental[i][c].toDouble(), full[i][c].toDouble())
                    << "row id " << incremental[i][0].toLongLong() << " column " << c;
        }
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(goodsBefore.value(c).toDouble(), goodsAfter.value(c).toDouble()) << "goods column " << c;
        const QVariantList last = full.last();
        // The goods stock and average must equal the running stock and average of the ledger's
        // last row, and g_hyj must equal stock times average exactly.
        EXPECT_EQ(goodsBefore.value(0).toDouble(), last[3].toDouble()) << "g_kc against the last row";
        EXPECT_EQ(goodsBefore.value(1).toDouble(), last[4].toDouble()) << "g_pjjj against the last row";
        EXPECT_EQ(goodsBefore.value(2).toDouble(), goodsBefore.value(0).toDouble() * goodsBefore.value(1).toDouble());
    }
    // and the check a file taken from outside passes finds nothing to refuse
    const TBooksCheck books = checkLedgers(accountDb());
    // The ledger check must also pass for the account database.
    EXPECT_TRUE(books.ok()) << qPrintable(books.problem);
}

void LedgerTest::expectBalancesConsistent()
{
    // One pass per kind and partner code found in the balance rows.
    const TableRows partners = rows(QStringLiteral("select distinct k_type,k_ghskh from jxc_ysyfk order by 1,2"));
    for (const QVariantList& p : partners) {
        const QString kind = p[0].toString();
        const QString code = p[1].toString();
        SCOPED_TRACE(qPrintable(kind + QLatin1Char(' ') + code));
        double b = 0;
        for (const QVariantList& r : rows(QStringLiteral("select id,k_qcje,k_yfje,k_sfje,k_ljje from jxc_ysyfk "
                                                         "where k_type=? and k_ghskh=? order by k_rq,id"),
                                          {kind, code})) {
            // Running balance from zero: opening + previous + owed - paid. E.g. r1 gives
            // 0+0+100-40=60.
            b = r[1].toDouble() + b + r[2].toDouble() - r[3].toDouble();
            EXPECT_EQ(r[4].toDouble(), b) << "row id " << r[0].toLongLong();
        }
        // Kind kh is compared with the customer master; any other kind with the supplier master.
        const double master = kind == QLatin1String("kh") ? customerBalance(code) : supplierBalance(code);
        EXPECT_EQ(master, b);
    }
    const TBooksCheck books = checkLedgers(accountDb());
    EXPECT_TRUE(books.ok()) << qPrintable(books.problem);
}

double LedgerTest::stockOf(const QString& goods)
{
    return getSqlDouble(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {goods});
}

double LedgerTest::averageOf(const QString& goods)
{
    return getSqlDouble(QStringLiteral("select g_pjjj from jxc_goods where g_sn=?"), {goods});
}

double LedgerTest::supplierBalance(const QString& sn)
{
    return getSqlDouble(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"), {sn});
}

double LedgerTest::customerBalance(const QString& sn)
{
    return getSqlDouble(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn=?"), {sn});
}

TableRows LedgerTest::documentRows(const QString& header, const QString& lines, const QString& number)
{
    // Header rows first, then line rows, each in id order.
    return rows(QStringLiteral("select * from %1 where gl_djh=? order by id").arg(header), {number})
           + rows(QStringLiteral("select * from %1 where gl_djh=? order by id").arg(lines), {number});
}

QString LedgerTest::status(const QString& table, const QString& column, const QString& djh)
{
    // The column of the document's lowest-id row; the column and table are spliced into the SQL.
    return getSqlValue(QStringLiteral("select %1 from %2 where gl_djh=? order by id limit 1").arg(column, table), {djh});
}

TableRows LedgerTest::rows(const QString& sql, const SqlArgs& args)
{
    // Reads every column of every result row, in query order.
    TableRows out;
    QSqlQuery q = selectRows(sql, args);
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        out << r;
    }
    return out;
}

QMap<QString, TableRows> LedgerTest::snapshot()
{
    QMap<QString, TableRows> all;
    // A server's key sequences are not part of a transaction (a rolled-back insert uses a number
    // up), so there the rows are compared in key order and the counters not at all.
    const SqlEngine engine = sqlEngine(accountDb());
    // Reads every table listed by tableNamesSql in full.
    for (const QVariantList& t : rows(tableNamesSql(engine))) {
        const QString name = t[0].toString();
        const QString order = engine == SqlEngine::Postgres ? QStringLiteral("id") : QStringLiteral("rowid");
        all.insert(name, rows(QStringLiteral("select * from \"%1\" order by %2").arg(name, order)));
    }
    return all;
}

QMap<QString, QList<QStringList>> LedgerTest::accountTablesOf(const QSqlDatabase& db)
{
    QMap<QString, QList<QStringList>> out;
    for (const TTableDef& def : accountTables()) {
        // Only the declared columns are read, in declared order and as text via variantText, so
        // tables from two databases compare by text.
        QSqlQuery q = selectRows(QStringLiteral("select %1 from %2 order by id").arg(def.columnNames().join(QLatin1Char(',')), def.name),
                                 {}, db);
        QList<QStringList>& rowsOut = out[def.name];
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < def.columns.size(); ++i)
                r << variantText(q.value(i));
            rowsOut << r;
        }
    }
    return out;
}

void LedgerTest::expectSameDatabase(const QMap<QString, TableRows>& before, const QMap<QString, TableRows>& after)
{
    // The table names must match. Rows are then compared pairwise up to the shorter table, after
    // the counts are checked.
    ASSERT_EQ(before.keys(), after.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const TableRows& a = it.value();
        const TableRows& b = after.value(it.key());
        EXPECT_EQ(a.size(), b.size()) << "table " << qPrintable(it.key());
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            EXPECT_EQ(a[i], b[i]) << "table " << qPrintable(it.key()) << " row " << i;
    }
}

QString LedgerTest::lastLog()
{
    // Note of the newest log row by id.
    return getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1"));
}

TableRows LedgerTest::documentLedger(const QString& djh)
{
    // Ledger rows of one document in entry order, limited to the columns tests compare.
    return rows(QStringLiteral("select gl_flag,g_sn,gl_dj,gl_sl,gl_zje,ghs_sn,ghs_name,gl_note from jxc_goodslist "
                               "where gl_djh=? order by id"),
                {djh});
}

void LedgerTest::setDocumentEntryParams()
{
    setParam(QStringLiteral("cs_shdj"), 0);
    setParam(QStringLiteral("cs_fzdw"), 1);
    setParam(QStringLiteral("cs_barcode"), 1);
    setParam(QStringLiteral("cs_zjews"), 0);
    setParam(QStringLiteral("cs_kc"), 0);
}

void LedgerTest::setUpEveryKindsBooks()
{
    prompt.defaultAnswer = true;
    setDocumentEntryParams();
    // Overrides the cs_kc 0 that setDocumentEntryParams just wrote, so the order of these calls
    // matters.
    setParam(QStringLiteral("cs_kc"), 1);
    addSupplier(QStringLiteral("200001"), QStringLiteral("宁波紧固件制造厂"));
    addCustomer(QStringLiteral("300001"), QStringLiteral("华东五金店"));
    addGoods(QStringLiteral("A"), QStringLiteral("螺丝A"), 4);
    addGoods(QStringLiteral("B"), QStringLiteral("螺母B"), 2);
    // Each goods opens 30 days back with 50 in stock at its own average.
    addOpening(QStringLiteral("A"), dayText(-30), 50, 4);
    addOpening(QStringLiteral("B"), dayText(-30), 50, 2);
}

void LedgerTest::addTwoClerks()
{
    // Both clerks get all '1's for cggl and xsgl and leave kcgl to its default. Each one's role
    // code equals the given code.
    addOperator(QStringLiteral("张三"), QStringLiteral("200001"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
    addOperator(QStringLiteral("李四"), QStringLiteral("200002"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
}
