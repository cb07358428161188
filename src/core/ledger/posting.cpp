/*
 * Audits and posts the four document kinds that feed both running ledgers: purchase receipts (CJ),
 * purchase returns (CT), sales (XS) and sales returns (XT). auditDocument checks the document,
 * marks its header audited and calls the kind's post routine in the same transaction. Each post
 * routine appends the partner-ledger row, copies the lines into jxc_goodslist, updates each goods
 * record, and recomputes the stock ledger one new row at a time. The paid-difference routines run
 * separately: when paid differs from due, they reshape the line amounts, either onto a pseudo
 * goods line or spread over the lines.
 */
#include "core/ledger/posting.h"

#include "core/ledger/audit.h"
#include "core/db/dbo.h"
#include "core/documents/docentry.h"
#include "core/ledger/ledger.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "core/ledger/stockcheck.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Goods code of the pseudo line that carries a paid difference; newLedgerRows skips it, so it
// never moves stock or triggers a stock recompute.
const QString kPseudoGoods = QStringLiteral("00000000");

// ISO date text, used for the checker date and for the customer price date.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The four document kinds that post into both ledgers (CJ, CT, XS, XT).
const TDocKind& postKind(const char* prefix)
{
    return *findDocKind(QLatin1String(prefix));
}

// due, paid and mode come from the kind's yfje, sfje and jsfs columns; date is the document date
// that both ledgers are dated by.
struct Header
{
    qint64 id = 0;
    double due = 0;
    double paid = 0;
    QString partner;
    QString author;
    QString date;
    QString note;
    QString mode;
};

// The document's header, the audited one first when the number still has several.
Header readHeader(const TDocKind& k, const QString& djh)
{
    // Sorting by the status column descending puts an audited header (status 1) before unaudited
    // copies of the same number; ties go to the smallest id.
    QSqlQuery q = selectRows(QStringLiteral("select id,%1,%2,%3,a_name,%4,%5,%6 from %7 where gl_djh=? "
                                            "order by %8 desc,id limit 1")
                                 .arg(k.column("yfje"), k.column("sfje"), k.partnerColumn, k.dateColumn, k.noteColumn,
                                      k.column("jsfs"), k.header, k.statusColumn),
                             {djh});
    if (!q.next())
        throw LedgerRefusal(QStringLiteral("单据：%1 没有找到单据表头，不能审核！").arg(djh));
    Header h;
    h.id = q.value(0).toLongLong();
    h.due = q.value(1).toDouble();
    h.paid = q.value(2).toDouble();
    h.partner = q.value(3).toString();
    h.author = q.value(4).toString();
    h.date = q.value(5).toString();
    h.note = q.value(6).toString();
    h.mode = variantText(q.value(7));
    return h;
}

// A unit factor of 0 or less would divide the line price by zero and give the ledger row no
// price: such a document is refused as a whole.
void checkUnitFactors(const QString& lines, const QString& djh)
{
    // Only the first offending line by id is reported; a NULL factor is named as empty in the
    // message.
    QSqlQuery q = selectRows(QStringLiteral("select g_sn,g_zhxs from %1 where gl_djh=? and (g_zhxs is null or g_zhxs<=0) "
                                            "order by id limit 1")
                                 .arg(lines),
                             {djh});
    if (q.next()) {
        const QString factor = q.value(1).isNull() ? QStringLiteral("空") : numberText(q.value(1).toDouble());
        throw LedgerRefusal(QStringLiteral("单据：%1 中商品“%2”的单位换算系数为%3，\r\n\r\n换算系数必须大于0，不能审核！")
                                .arg(djh, q.value(0).toString(), factor));
    }
}

// Appends the partner-ledger row of the document and recomputes the partner from its date.
void appendPartnerRow(const TDocKind& k, const Header& h, const QString& djh)
{
    // With mode "0" the new row records the paid amount and leaves the balance unchanged.
    // Otherwise it records the due amount and the balance grows by due minus paid: a previous
    // balance of 100 with due 80 and paid 30 gives 150.
    const bool settledByPaid = h.mode == QLatin1String("0");
    // entryId "0" counts every row dated on or before the document date, including other rows of
    // that same day.
    double balance = getBalanceAt(h.partner, k.partnerLedgerKind(), QStringLiteral("0"), h.date).toDouble();
    if (!settledByPaid)
        balance = balance + h.due - h.paid;
    const double owed = settledByPaid ? h.paid : h.due;
    execSql(QStringLiteral("insert into jxc_ysyfk (k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,k_yfje,"
                           "k_type,k_djlx,k_djtxt,k_note,k_flag,k_rq,gl_djh) values (?,?,'','',?,0,0,?,?,?,?,?,?,1,?,?)"),
            {h.partner, h.author, h.paid, balance, owed, k.partnerLedgerKind(), k.prefix, k.kindName, h.note, h.date,
             djh});
    // The recompute from h.date rewrites k_ljje of this partner's rows from that date on, the new
    // row included. Later-dated rows then carry the new amount, and the closing balance lands in
    // the partner record.
    PartnerBalanceRecalc balances;
    balances.run(h.partner, k.partnerLedgerKind(), h.date);
}

// What every posting does first, inside the caller's transaction: the header read, the unit
// factors checked, the partner-ledger row appended, and each line numbered for its ledger row.
Header beginPosting(const TDocKind& k, const QString& djh)
{
    // The header is read before any write, so an unsaved document is refused before anything
    // changes.
    const Header h = readHeader(k, djh);
    checkUnitFactors(k.lines, djh);
    appendPartnerRow(k, h, djh);
    // id2 gives each line a number that the ledger insert copies from b.id2, tying each ledger row
    // to its line.
    execSql(QStringLiteral("update %1 set id2=id where gl_djh=?").arg(k.lines), {djh});
    return h;
}

// Each select appended to this list must supply its values in exactly this column order.
const QString kLedgerColumns = QStringLiteral(
    "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,a_name,"
    "ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,"
    "gl_sqsl,gl_sqje,t_ph,id2,gl_cbj,gl_zcb,u_name,ck_sn,ck_name,gl_djh2,t_lh,t_khdh,g_xlh) ");

// Purchase receipts and returns: the average moves with the purchase, the purchase counter by
// one, the supplier becomes the goods' last supplier.
void postPurchase(const TDocKind& k, const QString& djh, bool isReturn)
{
    // Nested under auditDocument's transaction; leaving without commit undoes the header, partner
    // row and ledger rows together.
    TransactionGuard tx;
    const Header h = beginPosting(k, djh);

    // Rows inserted below get ids above this mark, which is how newLedgerRows finds exactly this
    // posting's rows.
    const qint64 before = lastLedgerId();
    const QString checker = gSession.a_name;
    if (!isReturn) {
        // The ledger price is per base unit (line price divided by g_zhxs; checkUnitFactors
        // guarantees a positive divisor). gl_pjjj starts as the goods' current average, and the
        // running columns start at 0 until the recompute fills them.
        execSql(kLedgerColumns
                    + QStringLiteral("select 'cj',b.gl_djh,c.j_jhrq,b.g_sn,d.g_name,d.g_jm,d.dw_name,b.jh_dj/b.g_zhxs,"
                                     "b.jh_zsl,b.jh_zje,0,b.a_name,c.ghs_sn,g.ghs_name,d.gg_name,d.color_name,b.jh_zsl,'',0,"
                                     "c.j_note,0,d.g_pjjj,0,?,?,0,0,b.t_ph,b.id2,0,0,'','','',c.gl_djh2,b.t_lh,'','' "
                                     "from jxc_jhsp b,jxc_jhd c,jxc_goods d,jxc_ghsxx g where c.id=? and b.gl_djh=? "
                                     "and b.gl_djh=c.gl_djh and b.g_sn=d.g_sn and c.ghs_sn=g.ghs_sn order by b.id"),
                {checker, today(), h.id, djh});
    } else {
        // A return is written with negated quantity and amount, so the ledger walk and the average
        // formula subtract it.
        execSql(kLedgerColumns
                    + QStringLiteral("select 'ct',b.gl_djh,c.th_thrq,b.g_sn,d.g_name,d.g_jm,d.dw_name,b.th_dj/b.g_zhxs,"
                                     "-1*b.th_zsl,-1*b.th_zje,0,b.a_name,c.ghs_sn,g.ghs_name,d.gg_name,d.color_name,b.th_sl,"
                                     "'',0,c.th_note,0,d.g_pjjj,0,?,?,0,0,b.t_ph,b.id2,0,0,'','','','','','','' "
                                     "from jxc_thsp b,jxc_thd c,jxc_goods d,jxc_ghsxx g where c.id=? and b.gl_djh=? "
                                     "and b.gl_djh=c.gl_djh and b.g_sn=d.g_sn and c.ghs_sn=g.ghs_sn order by b.id"),
                {checker, today(), h.id, djh});
    }

    // Decimals used to round the average.
    const int md = gParams.cs_xsws;
    PreparedSql goodsRead(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn=?"));
    PreparedSql goodsUpdate(
        isReturn ? QStringLiteral("update jxc_goods set g_pjjj=?,g_kc=?,g_cgpl=coalesce(g_cgpl,0)-1,ghs_sn=?,g_hyj=? "
                                  "where g_sn=?")
                 : QStringLiteral("update jxc_goods set g_pjjj=?,g_kc=?,g_cgpl=coalesce(g_cgpl,0)+1,g_scjj=?,ghs_sn=?,"
                                  "g_hyj=? where g_sn=?"));
    StockLedgerRecalc recalc;
    const std::vector<TNewLedgerRow> rows = newLedgerRows(djh, before);
    for (const TNewLedgerRow& r : rows) {
        QSqlQuery& g = goodsRead.exec({r.goods});
        if (g.next()) {
            const double kc = g.value(0).toDouble();
            const double pjjj = g.value(1).toDouble();
            // The read must be finished before the update runs on the same connection.
            g.finish();
            const double stock = kc + r.qty;
            // Moving average over the stock after the row. Stock 10 at 5 plus a receipt of 10 for
            // 70 gives (50+70)/20 = 6. When the resulting stock is 0 or less, the row's own price
            // is taken instead.
            const double average = stock > 0 ? roundTo((kc * pjjj + r.amount) / (kc + r.qty), md) : r.price;
            // A return lowers g_cgpl and leaves g_scjj alone. A receipt raises g_cgpl and makes
            // this row's price the last purchase price. Both set the supplier and g_hyj = stock ×
            // average.
            if (isReturn)
                goodsUpdate.exec({average, stock, h.partner, stock * average, r.goods});
            else
                goodsUpdate.exec({average, stock, r.price, h.partner, stock * average, r.goods});
        } else {
            // A line whose goods record is missing updates no record but is still walked by the
            // recompute.
            g.finish();
        }
        // Walks this goods item's rows from the new row's date on. It then copies the last row's
        // stock and average into the goods record, overriding the values just written when
        // later-dated rows exist.
        recalc.run(r.id, false);
    }
    writeLog((isReturn ? QStringLiteral("采购退货单") : QStringLiteral("进货单")) + djh + QStringLiteral("通过审核，共")
             + QString::number(rows.size()) + QStringLiteral("种商品"));
    tx.commit();
}

// Sales and sales returns: stock moves, the sales counter by one; a sale records the price as the
// customer's latest price of the goods.
void postSaleKind(const TDocKind& k, const QString& djh, bool isReturn)
{
    TransactionGuard tx;
    const Header h = beginPosting(k, djh);

    const qint64 before = lastLedgerId();
    const QString checker = gSession.a_name;
    if (!isReturn) {
        // The name is glued from three parts with coalesce, so a NULL part does not blank the
        // whole name. Profit is amount minus total cost, and the cost price is per base unit like
        // the price.
        execSql(kLedgerColumns
                    + QStringLiteral(
                        "select 'xs',b.gl_djh,c.ls_xsrq,b.g_sn,coalesce(d.g_name,'')||coalesce(b.g_tmbz,'')||coalesce(b.t_zp,''),"
                        "d.g_jm,d.dw_name,b.ls_dj/b.g_zhxs,b.ls_zsl,b.ls_zje,b.ls_zje-b.ls_zcb,b.a_name,c.kh_sn,g.kh_name,"
                        "d.gg_name,d.color_name,b.ls_zsl,'',0,c.ls_note,0,d.g_pjjj,0,?,?,0,0,b.t_ph,b.id2,b.ls_cbj/b.g_zhxs,"
                        "b.ls_zcb,'','',g.kh_address,c.gl_djh2,b.t_lh,b.t_khdh,b.g_xlh "
                        "from jxc_lsxssp b,jxc_lsxsd c,jxc_goods d,jxc_khxx g where c.id=? and b.gl_djh=? "
                        "and b.gl_djh=c.gl_djh and b.g_sn=d.g_sn and c.kh_sn=g.kh_sn order by b.id"),
                {checker, today(), h.id, djh});
        // the pseudo line's whole amount is profit
        execSql(QStringLiteral("update jxc_goodslist set gl_lr=gl_zje where g_sn=? and gl_djh=? and id>?"),
                {kPseudoGoods, djh, before});
    } else {
        // Profit of a return is cost minus amount, the negative of what the sale booked; total
        // cost is negated with quantity and amount.
        execSql(kLedgerColumns
                    + QStringLiteral(
                        "select 'xt',b.gl_djh,c.th_xsrq,b.g_sn,d.g_name,d.g_jm,d.dw_name,b.th_dj/b.g_zhxs,-1*b.th_zsl,"
                        "-1*b.th_zje,b.th_zcb-b.th_zje,b.a_name,c.kh_sn,g.kh_name,d.gg_name,d.color_name,b.th_zsl,'',0,"
                        "c.th_note,0,d.g_pjjj,0,?,?,0,0,b.t_ph,b.id2,b.th_cbj/b.g_zhxs,-1*b.th_zcb,'','',g.kh_address,"
                        "'','','',b.g_xlh "
                        "from jxc_xsthsp b,jxc_xsthd c,jxc_goods d,jxc_khxx g where c.id=? and b.gl_djh=? "
                        "and b.gl_djh=c.gl_djh and b.g_sn=d.g_sn and c.kh_sn=g.kh_sn order by b.id"),
                {checker, today(), h.id, djh});
    }

    // g_kc minus the row quantity: a return's negative quantity of -3 adds 3. The parentheses keep
    // a negative bound value from merging with the minus sign.
    PreparedSql goodsUpdate(
        isReturn ? QStringLiteral("update jxc_goods set g_kc=g_kc-(?),g_xspl=coalesce(g_xspl,0)-1 where g_sn=?")
                 : QStringLiteral("update jxc_goods set g_kc=g_kc-(?),g_xspl=coalesce(g_xspl,0)+1 where g_sn=?"));
    PreparedSql priceProbe(QStringLiteral("select id from jxc_khbj where kh_sn=? and g_sn=? limit 1"));
    PreparedSql priceUpdate(QStringLiteral("update jxc_khbj set kb_dj=?,kb_date=?,kb_note='最近交易价' "
                                           "where kh_sn=? and g_sn=?"));
    PreparedSql priceInsert(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) "
                                           "values (?,?,?,'最近交易价',?,?)"));
    StockLedgerRecalc recalc;
    const QString day = today();
    const std::vector<TNewLedgerRow> rows = newLedgerRows(djh, before);
    // The stock is decremented before the recompute, which then overwrites g_kc from the ledger's
    // last row.
    for (const TNewLedgerRow& r : rows) {
        goodsUpdate.exec({r.qty, r.goods});
        recalc.run(r.id, false);
        if (isReturn)
            continue;
        // Upsert of the customer's latest price for the goods, dated today; returns do not touch
        // it.
        if (priceProbe.value({h.partner, r.goods}).isValid())
            priceUpdate.exec({r.price, day, h.partner, r.goods});
        else
            priceInsert.exec({r.goods, h.partner, r.price, day, gSession.a_name});
    }
    if (isReturn)
        writeLog(QStringLiteral("顾客退货单") + djh + QStringLiteral("通过审核，共") + QString::number(rows.size())
                 + QStringLiteral("种商品"));
    else
        writeLog(QStringLiteral("审核销售单") + djh + QStringLiteral("，共") + QString::number(rows.size())
                 + QStringLiteral("种商品"));
    tx.commit();
}

// Shared by the two paid-difference routines: what is the kind's own is which lines the spread
// leaves out (extraFilter, sales: the gift lines) and the statement that adds the pseudo goods line.
void applyPaidDifference(const TDocKind& k, const QString& extraFilter, const QString& pseudoInsert, const QString& djh,
                         double due, double paid)
{
    // Equal amounts, within a millionth, need no change and open no transaction.
    if (std::fabs(paid - due) < 0.000001)
        return;
    const QString mode = gParams.value(QStringLiteral("cs_xsjgts"));
    TransactionGuard tx;
    // Mode "1" puts the whole difference, paid minus due and so negative when underpaid, on the
    // pseudo line: the existing one is overwritten, otherwise one is inserted. The header amounts
    // stay as they are.
    if (mode == QLatin1String("1")) {
        const double diff = paid - due;
        if (!getSqlValue(QStringLiteral("select g_sn from %1 where g_sn=? and gl_djh=?").arg(k.lines),
                         {kPseudoGoods, djh})
                 .isEmpty())
            execSql(QStringLiteral("update %1 set %2=? where g_sn=? and gl_djh=?").arg(k.lines, k.lineAmount),
                    {diff, kPseudoGoods, djh});
        else
            execSql(pseudoInsert, {djh, diff, kPseudoGoods, gSession.a_name});
    } else if (mode == QLatin1String("0")) {
        // Only lines with a positive quantity take a share; the sales filter also drops gift
        // lines. Every statement below binds the number last, for the gl_djh=? in this filter.
        const QString where = QStringLiteral("%1%2>0 and gl_djh=?").arg(extraFilter, k.lineQty);
        const int n =
            getSqlValue(QStringLiteral("select count(*) from %1 where %2").arg(k.lines, where), {djh}).toInt();
        if (n > 0) {
            // Even share of the shortfall. Due 100, paid 90 over 3 lines gives 3.33 each at two
            // decimals. Lines smaller than the share are skipped, so a share may go unused.
            const double share = roundMoney((due - paid) / n);
            execSql(QStringLiteral("update %1 set %2=%2-(?) where %2>=? and %3").arg(k.lines, k.lineAmount, where),
                    {share, share, djh});
            // The lines must add up to what was paid: the rounding remainder of the share and the
            // shares of lines too small to carry one go onto the largest line.
            const double after =
                getSqlDouble(QStringLiteral("select sum(%1) from %2 where gl_djh=?").arg(k.lineAmount, k.lines), {djh});
            // In the example the lines then sum to 90.01, and 0.01 is taken off the largest line.
            // Unused shares of skipped lines end up there too.
            const double remainder = after - paid;
            if (std::fabs(remainder) >= 0.000000001) {
                QSqlQuery big = selectRows(QStringLiteral("select id,%1 from %2 where %3 order by %1 desc,id limit 1")
                                               .arg(k.lineAmount, k.lines, where),
                                           {djh});
                if (big.next()) {
                    const qint64 id = big.value(0).toLongLong();
                    const double amount = big.value(1).toDouble();
                    big.finish();
                    // Rounding uses the finer of the money and total decimals, so the correction
                    // is not rounded away.
                    const int decimals = std::max(gParams.moneyDecimals(), gParams.totalDecimals());
                    execSql(QStringLiteral("update %1 set %2=? where id=?").arg(k.lines, k.lineAmount),
                            {roundTo(amount - remainder, decimals), id});
                }
            }
            // prices follow the new amounts, by the one rounding rule
            QSqlQuery q = selectRows(
                QStringLiteral("select id,%1,%2 from %3 where %4").arg(k.lineAmount, k.lineQty, k.lines, where), {djh});
            // Prices are collected first and written after the read is finished. Quantity is
            // positive by the filter, so the division is defined.
            std::vector<std::pair<qint64, double>> prices;
            while (q.next())
                prices.emplace_back(q.value(0).toLongLong(), roundMoney(q.value(1).toDouble() / q.value(2).toDouble()));
            q.finish();
            for (const auto& p : prices)
                execSql(QStringLiteral("update %1 set %2=? where id=?").arg(k.lines, k.linePrice), {p.second, p.first});
            const double total = getSqlDouble(
                QStringLiteral("select sum(%1) as zje from %2 where gl_djh=?").arg(k.lineAmount, k.lines), {djh});
            // Both header amounts become the new line total, so due equals paid after the spread.
            execSql(QStringLiteral("update %1 set %2=?,%3=? where gl_djh=?")
                        .arg(k.header, k.column("yfje"), k.column("sfje")),
                    {total, total, djh});
        }
    } else {
        // Returning before commit leaves the guard to end the transaction, which has written
        // nothing.
        return; // other values change nothing
    }
    tx.commit();
}

// consent: what the operator accepted of the shortage asked before (nullptr: the caller checked the
// stock in its own transaction, and only a shortage where negative stock is not allowed refuses).
TAuditOutcome auditDocument(const TDocKind& k, const QString& djh, void (*post)(const QString&),
                            const TShortageConsent* consent = nullptr)
{
    try {
        TransactionGuard tx;
        // A document without lines is reported, not refused, and nothing is written.
        if (getFirstId(k.lines, QStringLiteral("gl_djh"), djh).isEmpty())
            return {AuditResult::NoLines, {}};
        fixDuplicateDjh(djh, k.prefix);
        QSqlQuery q = selectRows(QStringLiteral("select id,%1,%2,%3,%4 from %5 where gl_djh=? order by id limit 1")
                                     .arg(k.statusColumn, k.column("jsfs"), k.column("yfje"), k.column("sfje"),
                                          k.header),
                                 {djh});
        // The first header by id decides whether the number counts as already audited.
        if (!q.next())
            throw LedgerRefusal(QStringLiteral("单据：%1 尚未保存，不能审核！").arg(djh));
        const qint64 id = q.value(0).toLongLong();
        const bool audited = variantText(q.value(1)) == QLatin1String("1");
        const QString mode = variantText(q.value(2));
        const double due = q.value(3).toDouble();
        const double paid = q.value(4).toDouble();
        q.finish();
        // An already audited number only has its unaudited copies removed, then is reported as
        // such.
        if (audited) {
            execSql(QStringLiteral("delete from %1 where %2=0 and gl_djh=?").arg(k.header, k.statusColumn), {djh});
            tx.commit();
            return {AuditResult::AlreadyAudited, {}};
        }
        if (const QString closed = closedPeriodRefusal(k.header, djh, false); !closed.isEmpty())
            throw LedgerRefusal(closed);
        // The window's stock check came before its questions; another operator may have taken the
        // stock since. Where negative stock is not allowed the rule holds at the moment of posting;
        // where it is, a goods item short that the operator did not accept is asked about again.
        if ((k.prefix == QLatin1String("XS") || k.prefix == QLatin1String("CT"))
            && (consent || !gParams.on(QStringLiteral("cs_kc")))) {
            const QString shortage = stockShortageRefusal(djh, k.prefix, consent ? *consent : TShortageConsent());
            if (!shortage.isEmpty())
                throw LedgerRefusal(shortage);
        }
        // With mode "0", the kind's discount column records the unpaid part of the due amount.
        if (!k.discountColumn.isEmpty() && mode == QLatin1String("0"))
            execSql(QStringLiteral("update %1 set %2=? where id=?").arg(k.header, k.discountColumn), {due - paid, id});
        execSql(QStringLiteral("update %1 set %2=1,%3=?,%4=? where id=?")
                    .arg(k.header, k.statusColumn, k.column("checker"), k.column("chkrq")),
                {gSession.a_name, today(), id});
        // Unaudited copies of the number are dropped before posting, so the ledgers see one
        // header.
        execSql(QStringLiteral("delete from %1 where %2=0 and gl_djh=?").arg(k.header, k.statusColumn), {djh});
        // The post routine runs inside this transaction, and its refusal unwinds the audit mark
        // too.
        post(djh);
        tx.commit();
        return {AuditResult::Posted, {}};
    } catch (const DbError& e) {
        // Any database error, a LedgerRefusal included, ends the transaction uncommitted; the
        // caller gets Busy or Refused with the message.
        return {e.isBusy() ? AuditResult::Busy : AuditResult::Refused, e.message()};
    }
}

} // namespace

qint64 lastLedgerId()
{
    // An empty ledger gives NULL, which converts to 0, so every id counts as new.
    return getSqlVariant(QStringLiteral("select max(id) from jxc_goodslist")).toLongLong();
}

std::vector<TNewLedgerRow> newLedgerRows(const QString& djh, qint64 afterId)
{
    std::vector<TNewLedgerRow> rows;
    // This document's rows above the mark, in insertion order, pseudo line excluded.
    QSqlQuery q = selectRows(QStringLiteral("select id,g_sn,gl_sl,gl_zje,gl_dj from jxc_goodslist "
                                            "where gl_djh=? and id>? and g_sn<>? order by id"),
                             {djh, afterId, kPseudoGoods});
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble(),
                        q.value(4).toDouble()});
    return rows;
}

void postPurchaseReceipt(const QString& djh)
{
    postPurchase(postKind("CJ"), djh, false);
}

void postPurchaseReturn(const QString& djh)
{
    postPurchase(postKind("CT"), djh, true);
}

void postSale(const QString& djh)
{
    postSaleKind(postKind("XS"), djh, false);
}

void postSalesReturn(const QString& djh)
{
    postSaleKind(postKind("XT"), djh, true);
}

void applyPurchasePaidDifference(const QString& djh, const PurchaseAmounts& amounts)
{
    const QString pseudoInsert =
        QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph,g_zhxs,jh_zsl,dw_name,g_sptm,"
                       "g_tmbz) values (?,0,0,?,?,?,'',1,0,'','','')");
    applyPaidDifference(postKind("CJ"), QString(), pseudoInsert, djh, amounts.payable, amounts.paid);
}

void applySalePaidDifference(const QString& djh, const SaleAmounts& amounts)
{
    const QString pseudoInsert =
        QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp,g_zhxs,"
                       "ls_zsl,dw_name,g_sptm,ls_cbj,ls_zcb,g_tmbz) values (?,0,0,?,?,?,1,0,'','',1,0,'','',0,0,'')");
    // Gift lines carry no price: the difference is not spread over them.
    applyPaidDifference(postKind("XS"), QStringLiteral("t_zp='' and "), pseudoInsert, djh, amounts.receivable,
                        amounts.received);
}

// No consent overload: a receipt adds stock, so auditDocument never checks it for shortage.
TAuditOutcome auditPurchaseReceipt(const QString& djh)
{
    return auditDocument(postKind("CJ"), djh, &postPurchaseReceipt);
}

TAuditOutcome auditPurchaseReturn(const QString& djh)
{
    return auditDocument(postKind("CT"), djh, &postPurchaseReturn);
}

TAuditOutcome auditPurchaseReturn(const QString& djh, const TShortageConsent& consent)
{
    return auditDocument(postKind("CT"), djh, &postPurchaseReturn, &consent);
}

TAuditOutcome auditSale(const QString& djh)
{
    return auditDocument(postKind("XS"), djh, &postSale);
}

TAuditOutcome auditSale(const QString& djh, const TShortageConsent& consent)
{
    return auditDocument(postKind("XS"), djh, &postSale, &consent);
}

// Like receipts, sales returns add stock and are never checked for shortage.
TAuditOutcome auditSalesReturn(const QString& djh)
{
    return auditDocument(postKind("XT"), djh, &postSalesReturn);
}
