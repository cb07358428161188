#include "core/ledger/unpost.h"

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

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <optional>
#include <vector>

namespace {

const QString kAdminRole = QStringLiteral("100001");
const QString kPseudoGoods = QStringLiteral("00000000");

// Which ledger rows of the document the cancel walks.
enum class Walk {
    Every,      // every row, the pseudo goods included
    Goods,      // rows of real goods
    DeptReturn, // rows of real goods joined with their return line (unit factor and issue line)
};

// How a walked row is taken back out of the goods record before the ledger is recomputed.
enum class Reverse { PurchaseReceipt, PurchaseReturn, ProductionReceipt, Sale, SalesReturn, DeptIssue, DeptReturn };

// What the cancel of a kind needs beyond the kind's description (header, status, checker, date,
// partner and its ledger, rights column and name).
struct UnpostKind
{
    QString prefix;
    int position;        // of the cancel right in the rights column
    bool shortage;
    Walk walk;
    Reverse reverse;
    QString logText;
};

const QList<UnpostKind>& unpostKinds()
{
    static const QList<UnpostKind> kinds = {
        {QStringLiteral("CJ"), 12, true, Walk::Every, Reverse::PurchaseReceipt,
         QStringLiteral("取消审核采购入库单：")},
        {QStringLiteral("CT"), 13, false, Walk::Every, Reverse::PurchaseReturn,
         QStringLiteral("取消审核采购退货单：")},
        {QStringLiteral("SC"), 14, true, Walk::Goods, Reverse::ProductionReceipt,
         QStringLiteral("取消审核生产入库单：")},
        {QStringLiteral("ST"), 15, false, Walk::Goods, Reverse::PurchaseReturn,
         QStringLiteral("取消审核次品返工单：")},
        {QStringLiteral("XS"), 12, false, Walk::Goods, Reverse::Sale,
         QStringLiteral("取消审核商品销售单：")},
        {QStringLiteral("XT"), 13, true, Walk::Goods, Reverse::SalesReturn,
         QStringLiteral("取消审核顾客退货单：")},
        {QStringLiteral("LY"), 14, false, Walk::Every, Reverse::DeptIssue, QStringLiteral("取消审核部门领用单：")},
        {QStringLiteral("LT"), 15, true, Walk::DeptReturn, Reverse::DeptReturn,
         QStringLiteral("取消审核部门退回单：")},
    };
    return kinds;
}

// The cancel of a prefix's kind; nullptr for stocktaking and any other prefix.
const UnpostKind* unpostKindOf(const QString& djhOrPrefix)
{
    const QString prefix = djhOrPrefix.left(2).toUpper();
    for (const UnpostKind& k : unpostKinds()) {
        if (k.prefix == prefix)
            return &k;
    }
    return nullptr;
}

QString rightRefusal(const TDocKind& d)
{
    return QStringLiteral("您没有取消审核") + d.kindName + QStringLiteral("的权限！");
}

QString notAuditedText(const QString& djh)
{
    return QStringLiteral("单据：%1，不是已审核的单据，不能取消审核！").arg(djh);
}

QString failedText(const QString& reason)
{
    return QStringLiteral("取消审核没有完成，单据和库存均未改动。\r\n\r\n") + reason;
}

struct LedgerRow
{
    qint64 id = 0;
    QString goods;
    double qty = 0;
    double amount = 0;
    double price = 0;
    qint64 lineId = 0;  // department returns: the issue line
    QVariant factor;    // department returns: the return line's unit factor
};

std::vector<LedgerRow> documentRows(Walk walk, const QString& djh)
{
    std::vector<LedgerRow> rows;
    QSqlQuery q;
    switch (walk) {
    case Walk::Every:
        q = selectRows(QStringLiteral("select id,g_sn,gl_sl,gl_zje,gl_dj from jxc_goodslist where gl_djh=? order by id"),
                       {djh});
        break;
    case Walk::Goods:
        q = selectRows(QStringLiteral("select id,g_sn,gl_sl,gl_zje,gl_dj from jxc_goodslist where g_sn<>? and gl_djh=? "
                                      "order by id"),
                       {kPseudoGoods, djh});
        break;
    case Walk::DeptReturn:
        q = selectRows(QStringLiteral("select a.id,a.g_sn,a.gl_sl,a.gl_zje,a.gl_dj,a.id2,b.g_zhxs from jxc_goodslist a,"
                                      "jxc_bmlysp b where a.gl_djh=b.gl_djh and a.id2=b.id2 and a.g_sn<>? and a.gl_djh=? "
                                      "order by a.id,b.id"),
                       {kPseudoGoods, djh});
        break;
    }
    QSet<qint64> seen;
    while (q.next()) {
        LedgerRow r;
        r.id = q.value(0).toLongLong();
        if (seen.contains(r.id))
            continue; // two lines naming the same issue line: the row is taken back once
        seen.insert(r.id);
        r.goods = q.value(1).toString();
        r.qty = q.value(2).toDouble();
        r.amount = q.value(3).toDouble();
        r.price = q.value(4).toDouble();
        if (walk == Walk::DeptReturn) {
            r.lineId = q.value(5).toLongLong();
            r.factor = q.value(6);
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// A return line whose unit factor is not above 0 cannot give back the issue's quantity: the
// refusal, "" when the factor will do.
QString factorRefusal(const QString& djh, const LedgerRow& r)
{
    const double factor = r.factor.toDouble();
    if (!(r.factor.isNull() || factor <= 0))
        return {};
    return QStringLiteral("单据：%1 中商品“%2”的单位换算系数为%3，\r\n\r\n换算系数必须大于0，不能取消审核！")
        .arg(djh, r.goods, r.factor.isNull() ? QStringLiteral("空") : numberText(factor));
}

// Takes one ledger row back out of the goods record. The stock and average written here are
// provisional (the recompute that follows sets both from the ledger); the counters keep the change.
void reverseRow(Reverse reverse, const LedgerRow& r, const QString& djh)
{
    const int md = gParams.cs_xsws;
    switch (reverse) {
    case Reverse::PurchaseReceipt:
    case Reverse::PurchaseReturn:
    case Reverse::ProductionReceipt: {
        QSqlQuery g = selectRows(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn=?"), {r.goods});
        if (!g.next())
            return; // no goods record: nothing to update
        const double kc = g.value(0).toDouble();
        const double pjjj = g.value(1).toDouble();
        g.finish();
        const double stock = kc - r.qty;
        const QString counter = reverse == Reverse::PurchaseReturn ? QStringLiteral("coalesce(g_cgpl,0)+1")
                                                                   : QStringLiteral("coalesce(g_cgpl,0)-1");
        if (stock > 0) {
            const double average = roundTo((kc * pjjj - r.amount) / (kc - r.qty), md);
            execSql(QStringLiteral("update jxc_goods set g_kc=?,g_cgpl=%1,g_pjjj=? where g_sn=?").arg(counter),
                    {stock, average, r.goods});
        } else if (reverse == Reverse::ProductionReceipt) {
            execSql(QStringLiteral("update jxc_goods set g_pjjj=?,g_kc=?,g_cgpl=%1 where g_sn=?").arg(counter),
                    {r.price, stock, r.goods});
        } else {
            execSql(QStringLiteral("update jxc_goods set g_kc=?,g_cgpl=%1 where g_sn=?").arg(counter), {stock, r.goods});
        }
        return;
    }
    case Reverse::Sale:
        execSql(QStringLiteral("update jxc_goods set g_kc=g_kc+(?),g_xspl=coalesce(g_xspl,0)-1 where g_sn=?"),
                {r.qty, r.goods});
        return;
    case Reverse::SalesReturn:
        execSql(QStringLiteral("update jxc_goods set g_kc=g_kc+(?),g_xspl=coalesce(g_xspl,0)+1 where g_sn=?"),
                {r.qty, r.goods});
        return;
    case Reverse::DeptIssue:
        execSql(QStringLiteral("update jxc_goods set g_kc=g_kc+(?) where g_sn=?"), {r.qty, r.goods});
        return;
    case Reverse::DeptReturn: {
        if (const QString refusal = factorRefusal(djh, r); !refusal.isEmpty())
            throw LedgerRefusal(refusal);
        const double factor = r.factor.toDouble();
        execSql(QStringLiteral("update jxc_goods set g_kc=g_kc+(?) where g_sn=?"), {r.qty, r.goods});
        // the source issue line's returned quantity falls back
        execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=ly_hhsl+(?) where id=?"), {r.qty / factor, r.lineId});
        return;
    }
    }
}

// The checker rule: "" when the current operator may cancel an audit made by checker, else the
// refusal to show.
QString checkerRefusal(const TDocKind& d, const QString& djh, const QString& checker)
{
    if (gSession.r_sn == kAdminRole || checker == gSession.a_name || checkOperatorRight(d.rightsColumn, 12, checker))
        return {};
    return QStringLiteral("单据：") + djh + QStringLiteral("，的审核人：") + checker + QStringLiteral("\r\n\r\n")
           + QStringLiteral("不允许其他人取消审核！");
}

QString returnedIssueText(const QString& issue, const QString& returnNumber)
{
    return QStringLiteral("部门领用单：") + issue + QStringLiteral(" 已有商品退回（部门退回单：") + returnNumber
           + QStringLiteral("），请先取消该退回单的审核！");
}

// An issue whose goods have partly come back through an audited department return cannot lose
// its audit: its ledger rows would go while the return's stayed, and the returned goods would be
// counted into stock twice. "" when nothing stands in the way.
QString returnedIssueRefusal(const UnpostKind& k, const QString& djh)
{
    if (k.prefix != QLatin1String("LY"))
        return {};
    QSqlQuery q = selectRows(QStringLiteral("select a.gl_djh from jxc_bmlysp a,jxc_bmlyd b where a.gl_djh=b.gl_djh "
                                            "and b.ly_status=1 and a.gl_djh2=? and a.gl_djh<>? order by a.id limit 1"),
                             {djh, djh});
    if (!q.next())
        return {};
    return returnedIssueText(djh, q.value(0).toString());
}

// batch: the cancel runs inside the stocktaking batch's transaction; it asks nothing and shows
// nothing (its refusal goes to batch->refusal), and a stock shortage passes only for the goods the
// batch's question before the transaction accepted (batch->shortage).
struct UnpostBatch
{
    TShortageConsent shortage;
    QString refusal;
};

void unpostDocument(const UnpostKind& k, const QString& djh, UnpostBatch* batch = nullptr)
{
    const auto refuse = [batch](const QString& text) {
        if (batch)
            batch->refusal = text;
        else
            showMsg(text, kTitleInfo);
    };
    const TDocKind& d = docKindOf(k.prefix);
    if (!checkRight(d.rightsColumn, k.position)) {
        refuse(rightRefusal(d));
        return;
    }

    const bool hasPartner = !d.partnerLedgerKind().isEmpty();
    const QString headerSql = hasPartner ? QStringLiteral("select %1,%2,%3 from %4 where %5=1 and gl_djh=? order by id limit 1")
                                               .arg(d.column("checker"), d.dateColumn, d.partnerColumn, d.header,
                                                    d.statusColumn)
                                         : QStringLiteral("select %1 from %2 where %3=1 and gl_djh=? order by id limit 1")
                                               .arg(d.column("checker"), d.header, d.statusColumn);
    QString checker;
    QString date;
    QString partner;
    // The audited header as it stands: false when the document is not audited (any more).
    const auto readHeader = [&] {
        QSqlQuery q = selectRows(headerSql, {djh});
        if (!q.next())
            return false;
        checker = q.value(0).toString();
        if (hasPartner) {
            date = q.value(1).toString();
            partner = q.value(2).toString();
        }
        return true;
    };
    if (!readHeader()) {
        refuse(notAuditedText(djh));
        return;
    }

    if (const QString refusal = checkerRefusal(d, djh, checker); !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }

    const QString hook = checkBeforeUnpost(djh);
    if (hook != QLatin1String("ok")) {
        refuse(hook);
        return;
    }

    if (const QString closed = closedPeriodRefusal(d.header, djh, true); !closed.isEmpty()) {
        refuse(closed);
        return;
    }

    if (const QString returned = returnedIssueRefusal(k, djh); !returned.isEmpty()) {
        refuse(returned);
        return;
    }

    // the shortage is asked before the transaction and checked again inside it
    TShortageConsent shortage = batch ? batch->shortage : TShortageConsent();
    if (k.shortage && !batch && !askStockShortageBefore(djh, k.prefix, &shortage))
        return;

    if (!batch && gHandOff.context != QLatin1String("kcpd")
        && !askYesNo(QStringLiteral("您的操作将取消当前选中的已审核单据：") + djh + QStringLiteral("，确认吗？"), kTitleAsk))
        return;

    // a goods item that falls short after the question is asked about, and the cancel runs again
    const bool done = askAgainOnNewShortage(djh, k.prefix, shortage, false, [&] {
        try {
            TransactionGuard tx;
            // Another operator may have cancelled it, or cancelled, changed and audited it again,
            // while the question was open: the document is taken back as it stands now, and the
            // checks that depend on the books are made again.
            if (!readHeader())
                throw LedgerRefusal(notAuditedText(djh));
            if (const QString refusal = checkerRefusal(d, djh, checker); !refusal.isEmpty())
                throw LedgerRefusal(refusal);
            if (const QString returned = returnedIssueRefusal(k, djh); !returned.isEmpty())
                throw LedgerRefusal(returned);
            if (k.shortage) {
                if (const QString refusal = stockShortageRefusal(djh, k.prefix, shortage, !batch); !refusal.isEmpty())
                    throw LedgerRefusal(refusal);
            }
            execSql(QStringLiteral("delete from %1 where %2=0 and gl_djh=?").arg(d.header, d.statusColumn), {djh});

            StockLedgerRecalc recalc;
            for (const LedgerRow& r : documentRows(k.walk, djh)) {
                reverseRow(k.reverse, r, djh);
                recalc.run(r.id, true);
            }
            execSql(QStringLiteral("update %1 set %2=0,%3='',%4='' where gl_djh=?")
                        .arg(d.header, d.statusColumn, d.column("chkrq"), d.column("checker")),
                    {djh});
            execSql(QStringLiteral("delete from jxc_goodslist where gl_djh=?"), {djh});
            if (hasPartner) {
                execSql(QStringLiteral("delete from jxc_ysyfk where gl_djh=?"), {djh});
                PartnerBalanceRecalc balances;
                balances.run(partner, d.partnerLedgerKind(), date);
            }
            writeLog(k.logText + djh);
            tx.commit();
            return true;
        } catch (const DbError& e) {
            refuse(failedText(e.message()));
            return false;
        }
    });
    if (!done)
        return;
    gHandOff.unpostResult = QStringLiteral("ok");
}

} // namespace

void unpostPurchaseReceipt(const QString& djh)
{
    unpostDocument(*unpostKindOf(QStringLiteral("CJ")), djh);
}

void unpostPurchaseReturn(const QString& djh)
{
    unpostDocument(*unpostKindOf(QStringLiteral("CT")), djh);
}

void unpostProductionReceipt(const QString& djh)
{
    unpostDocument(*unpostKindOf(QStringLiteral("SC")), djh);
}

void unpostProductionReturn(const QString& djh)
{
    unpostDocument(*unpostKindOf(QStringLiteral("ST")), djh);
}

void unpostSale(const QString& djh)
{
    unpostDocument(*unpostKindOf(QStringLiteral("XS")), djh);
}

void unpostSalesReturn(const QString& djh)
{
    unpostDocument(*unpostKindOf(QStringLiteral("XT")), djh);
}

void unpostDeptIssue(const QString& djh)
{
    unpostDocument(*unpostKindOf(QStringLiteral("LY")), djh);
}

void unpostDeptReturn(const QString& djh)
{
    unpostDocument(*unpostKindOf(QStringLiteral("LT")), djh);
}

namespace {

// "" while nothing is booked after the stocktaking's date, else the refusal to show.
QString laterBusinessRefusal(const QString& djh, const QString& date)
{
    // Dates compare as text: a row of the same day that carries a time of day counts as later.
    QSqlQuery q = selectRows(QStringLiteral("select gl_djh from jxc_goodslist where gl_kdrq>? order by id limit 1"), {date});
    if (!q.next())
        return {};
    return QStringLiteral("在【") + date + QStringLiteral("】日期之后盘点商品已发生业务，") + QStringLiteral("\r\n\r\n")
           + QStringLiteral("单号为：【") + q.value(0).toString() + QStringLiteral("】，") + QStringLiteral("\r\n\r\n")
           + QStringLiteral("该盘点单 ") + djh + QStringLiteral(" 不能撤销！");
}

} // namespace

void unpostStocktaking(const QString& djh)
{
    if (!checkRight(QStringLiteral("kcgl"), 5)) {
        showMsg(QStringLiteral("您没有取消审核库存盘点单的权限！"), kTitleInfo);
        return;
    }
    const QString headerSql = QStringLiteral("select pd_rq from jxc_kcpd where pd_status=1 and gl_djh=? order by id limit 1");
    QString date;
    // The audited sheet's date as it stands: false when it is not audited (any more).
    const auto readHeader = [&] {
        QSqlQuery q = selectRows(headerSql, {djh});
        if (!q.next())
            return false;
        date = q.value(0).toString();
        return true;
    };
    if (!readHeader()) {
        showMsg(notAuditedText(djh), kTitleInfo);
        return;
    }
    if (const QString closed = closedPeriodRefusal(QStringLiteral("jxc_kcpd"), djh, true); !closed.isEmpty()) {
        showMsg(closed, kTitleInfo);
        return;
    }
    if (const QString refusal = laterBusinessRefusal(djh, date); !refusal.isEmpty()) {
        showMsg(refusal, kTitleInfo);
        return;
    }
    if (gHandOff.context != QLatin1String("kcpd")
        && !askYesNo(QStringLiteral("您的操作将取消当前的单据，确认吗？"), kTitleAsk))
        return;

    try {
        TransactionGuard tx;
        if (!readHeader())
            throw LedgerRefusal(notAuditedText(djh));
        // business dated after the stocktaking may have been audited while the question was open
        if (const QString refusal = laterBusinessRefusal(djh, date); !refusal.isEmpty())
            throw LedgerRefusal(refusal);
        execSql(QStringLiteral("delete from jxc_kcpd where pd_status=0 and gl_djh=?"), {djh});
        StockLedgerRecalc recalc;
        for (const LedgerRow& r : documentRows(Walk::Goods, djh)) {
            execSql(QStringLiteral("update jxc_goods set g_kc=g_kc-(?) where g_sn=?"), {r.qty, r.goods});
            recalc.run(r.id, true);
        }
        execSql(QStringLiteral("update jxc_kcpd set pd_status=0,pd_chkrq='',pd_checker='' where gl_djh=?"), {djh});
        execSql(QStringLiteral("delete from jxc_goodslist where gl_djh=?"), {djh});
        writeLog(QStringLiteral("取消审核库存盘点单：") + djh);
        tx.commit();
    } catch (const DbError& e) {
        showMsg(failedText(e.message()), kTitleInfo);
        return;
    }
    gHandOff.unpostResult = QStringLiteral("ok");
}

bool unpostByNumber(const QString& djh)
{
    if (djh.left(2).toUpper() == QLatin1String("PD"))
        unpostStocktaking(djh);
    else if (const UnpostKind* k = unpostKindOf(djh))
        unpostDocument(*k, djh);
    else
        return false;
    return true;
}

QString unpostInBatch(const QString& djh, const TShortageConsent& shortage)
{
    const UnpostKind* k = unpostKindOf(djh);
    if (!k)
        return QStringLiteral("单据：%1，不能在这里取消审核！").arg(djh);
    UnpostBatch batch;
    batch.shortage = shortage;
    gHandOff.unpostResult.clear();
    unpostDocument(*k, djh, &batch);
    const bool ok = gHandOff.unpostResult == QLatin1String("ok");
    gHandOff.unpostResult.clear();
    if (ok)
        return {};
    return batch.refusal.isEmpty() ? failedText(QString()) : batch.refusal;
}

QString unpostShortageText(const QString& djh, TShortageConsent* shortage)
{
    const UnpostKind* k = unpostKindOf(djh);
    if (!k || !k->shortage)
        return {};
    const QString text = checkStockShortage(djh, k->prefix);
    if (shortage && !text.isEmpty())
        *shortage = shortageConsentNow(djh, k->prefix);
    return text;
}

// ---------------------------------------------------------------------------------------------
// The batch

namespace {

struct BatchDoc
{
    QString djh;
    const UnpostKind* k = nullptr;
    const TDocKind* d = nullptr;
    bool audited = false;   // an audited header: its checker, date and partner
    QString checker, date, partner;
    bool headerRead = false;
    QString firstDate;      // the date of the number's first header, audited or not
    std::vector<LedgerRow> walk;
    QList<qint64> rows;     // every ledger row of the number, by id
    // the lines' base quantities per goods item (a goods item with only NULLs has none)
    QMap<QString, std::optional<double>> lineQty;
    QStringList returnedBy; // audited returns that name an issue, by line
};

// The goods items of the document its stock does not cover, as shortGoodsList finds them in the
// books: a goods item without a record or a stock is never short.
QStringList batchShortGoods(const BatchDoc& doc, TStockLedgerHeld& held)
{
    QStringList out;
    for (auto it = doc.lineQty.cbegin(); it != doc.lineQty.cend(); ++it) {
        if (!it.value())
            continue;
        const TStockLedgerHeld::Goods& g = held.goods(it.key());
        if (!g.exists || g.stock.isNull())
            continue;
        if (*it.value() - g.stock.toDouble() > 0.000000005)
            out << it.key();
    }
    return out;
}

// reverseRow on the held goods record.
void reverseHeld(Reverse reverse, const LedgerRow& r, TStockLedgerHeld& held, QHash<qint64, QVariant>& returned)
{
    TStockLedgerHeld::Goods& g = held.goods(r.goods);
    const auto add = [](QVariant& v, double x) {
        if (!v.isNull())
            v = v.toDouble() + x;
    };
    switch (reverse) {
    case Reverse::PurchaseReceipt:
    case Reverse::PurchaseReturn:
    case Reverse::ProductionReceipt: {
        if (!g.exists)
            return;
        const double kc = g.stock.toDouble();
        const double pjjj = g.average.toDouble();
        const double stock = kc - r.qty;
        g.purchaseCount += reverse == Reverse::PurchaseReturn ? 1 : -1;
        g.purchaseCounted = true;
        if (stock > 0) {
            g.stock = stock;
            g.average = roundTo((kc * pjjj - r.amount) / (kc - r.qty), gParams.cs_xsws);
        } else if (reverse == Reverse::ProductionReceipt) {
            g.average = r.price;
            g.stock = stock;
        } else {
            g.stock = stock;
        }
        return;
    }
    case Reverse::Sale:
    case Reverse::SalesReturn:
        if (!g.exists)
            return;
        add(g.stock, r.qty);
        g.saleCount += reverse == Reverse::Sale ? -1 : 1;
        g.saleCounted = true;
        return;
    case Reverse::DeptIssue:
        if (g.exists)
            add(g.stock, r.qty);
        return;
    case Reverse::DeptReturn:
        if (g.exists)
            add(g.stock, r.qty);
        if (const auto it = returned.find(r.lineId); it != returned.end())
            add(*it, r.qty / r.factor.toDouble());
        return;
    }
}

// The first of the document's walked rows whose line refuses (a return's unit factor).
QString factorRefusal(const BatchDoc& doc)
{
    if (doc.k->walk != Walk::DeptReturn)
        return {};
    for (const LedgerRow& r : doc.walk) {
        if (const QString refusal = factorRefusal(doc.djh, r); !refusal.isEmpty())
            return refusal;
    }
    return {};
}

SqlArgs numbersOf(const QList<BatchDoc*>& docs)
{
    SqlArgs out;
    for (const BatchDoc* d : docs)
        out << d->djh;
    return out;
}

} // namespace

TBatchUnpostResult unpostBatch(const QStringList& numbers, const QHash<QString, TShortageConsent>& accepted,
                               const QSet<QString>& passedOver, const std::function<void(int, int)>& progress)
{
    TBatchUnpostResult result;
    TransactionGuard tx;
    std::vector<BatchDoc> docs;
    docs.reserve(numbers.size());
    for (const QString& n : numbers) {
        const UnpostKind* k = unpostKindOf(n);
        if (!k || passedOver.contains(n))
            continue;
        BatchDoc doc;
        doc.djh = n;
        doc.k = k;
        doc.d = &docKindOf(k->prefix);
        docs.push_back(std::move(doc));
    }
    QHash<QString, BatchDoc*> byNumber;
    QMap<QString, QList<BatchDoc*>> byKind;
    for (BatchDoc& doc : docs) {
        byNumber.insert(doc.djh, &doc);
        byKind[doc.k->prefix] << &doc;
    }

    // ---- everything the cancels read, a few hundred numbers to a statement
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) {
        const TDocKind& d = *it.value().first()->d;
        const bool hasPartner = !d.partnerLedgerKind().isEmpty();
        readForSets(QStringLiteral("select gl_djh,case when %1=1 then 1 else 0 end,%2,%3,%4 from %5 where gl_djh in (%6) "
                                   "order by id")
                        .arg(d.statusColumn, d.column("checker"), d.dateColumn,
                             hasPartner ? d.partnerColumn : QStringLiteral("''"), d.header, QStringLiteral("%1")),
                    numbersOf(it.value()), [&](const TSqlRow& r) {
                        BatchDoc* doc = byNumber.value(r.get<QString>(0));
                        if (!doc)
                            return;
                        if (!doc->headerRead)
                            doc->firstDate = r.get<QString>(3);
                        doc->headerRead = true;
                        if (doc->audited || r.get<int>(1) != 1)
                            return;
                        doc->audited = true;
                        doc->checker = r.get<QString>(2);
                        doc->date = r.raw(3).toString();
                        doc->partner = r.raw(4).toString();
                    });
    }
    SqlArgs all;
    for (const BatchDoc& doc : docs)
        all << doc.djh;
    QSet<QString> goods;
    QString from;
    readForSets(QStringLiteral("select id,g_sn,gl_sl,gl_zje,gl_dj,gl_djh,gl_kdrq from jxc_goodslist where gl_djh in (%1) "
                               "order by id"),
                all, [&](const TSqlRow& r) {
                    BatchDoc* doc = byNumber.value(r.get<QString>(5));
                    if (!doc)
                        return;
                    LedgerRow row;
                    row.id = r.get<qint64>(0);
                    row.goods = r.raw(1).toString();
                    row.qty = r.raw(2).toDouble();
                    row.amount = r.raw(3).toDouble();
                    row.price = r.raw(4).toDouble();
                    doc->rows << row.id;
                    goods.insert(row.goods);
                    const QString date = r.raw(6).toString();
                    if (!r.raw(6).isNull() && (from.isNull() || date < from))
                        from = date;
                    const bool walked = doc->k->walk == Walk::Every
                                        || (doc->k->walk == Walk::Goods && !r.raw(1).isNull() && row.goods != kPseudoGoods);
                    if (walked)
                        doc->walk.push_back(std::move(row));
                });
    // department returns walk their rows with the return line that names the issue line
    if (byKind.contains(QStringLiteral("LT"))) {
        QSet<qint64> seen;
        readForSets(QStringLiteral("select a.id,a.g_sn,a.gl_sl,a.gl_zje,a.gl_dj,a.id2,b.g_zhxs,a.gl_djh from jxc_goodslist a,"
                                   "jxc_bmlysp b where a.gl_djh=b.gl_djh and a.id2=b.id2 and a.g_sn<>? and a.gl_djh in (%1) "
                                   "order by a.id,b.id"),
                    numbersOf(byKind.value(QStringLiteral("LT"))),
                    [&](const TSqlRow& r) {
                        BatchDoc* doc = byNumber.value(r.get<QString>(7));
                        const qint64 id = r.get<qint64>(0);
                        if (!doc || seen.contains(id))
                            return;
                        seen.insert(id);
                        LedgerRow row;
                        row.id = id;
                        row.goods = r.raw(1).toString();
                        row.qty = r.raw(2).toDouble();
                        row.amount = r.raw(3).toDouble();
                        row.price = r.raw(4).toDouble();
                        row.lineId = r.raw(5).toLongLong();
                        row.factor = r.raw(6);
                        doc->walk.push_back(std::move(row));
                    },
                    {kPseudoGoods});
    }
    // the lines' base quantities of the kinds that check the stock, summed in the order of the lines
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) {
        const BatchDoc* first = it.value().first();
        if (!first->k->shortage || first->d->lineBaseQty.isEmpty())
            continue;
        readForSets(QStringLiteral("select gl_djh,g_sn,%1 from %2 where gl_djh in (%3) order by id")
                        .arg(first->d->lineBaseQty, first->d->lines, QStringLiteral("%1")),
                    numbersOf(it.value()), [&](const TSqlRow& r) {
                        BatchDoc* doc = byNumber.value(r.get<QString>(0));
                        if (!doc || r.raw(1).isNull())
                            return;
                        const QString g = r.raw(1).toString();
                        goods.insert(g);
                        std::optional<double>& sum = doc->lineQty[g];
                        if (!r.raw(2).isNull())
                            sum = sum.value_or(0) + r.raw(2).toDouble();
                    });
    }
    // issues that an audited return names (the returns' lines found by the issue they take back)
    if (byKind.contains(QStringLiteral("LY"))) {
        // by the index of the issues returned; the status an expression, so that no engine walks
        // every audited header by it instead
        readForSets(QStringLiteral("select a.gl_djh2,a.gl_djh from jxc_bmlysp a,jxc_bmlyd b where a.gl_djh=b.gl_djh "
                                   "and b.ly_status+0=1 and a.gl_djh<>a.gl_djh2 and a.gl_djh2 in (%1) order by a.id"),
                    numbersOf(byKind.value(QStringLiteral("LY"))), [&](const TSqlRow& r) {
                        if (BatchDoc* doc = byNumber.value(r.get<QString>(0)))
                            doc->returnedBy << r.get<QString>(1);
                    });
    }

    TStockLedgerHeld stock;
    stock.load(QStringList(goods.begin(), goods.end()), from.isNull() ? QString() : from);
    // each partner's ledger from the earliest of its documents' dates and of the rows they take away
    QMap<QPair<QString, QString>, QString> partnerFrom;
    for (const BatchDoc& doc : docs) {
        const QString kind = doc.d->partnerLedgerKind();
        if (!doc.audited || kind.isEmpty())
            continue;
        QString& f = partnerFrom[qMakePair(kind, doc.partner)];
        if (f.isNull() || doc.date < f)
            f = doc.date;
    }
    SqlArgs withPartner;
    for (const BatchDoc& doc : docs) {
        if (!doc.d->partnerLedgerKind().isEmpty())
            withPartner << doc.djh;
    }
    readForSets(QStringLiteral("select k_type,k_ghskh,k_rq from jxc_ysyfk where gl_djh in (%1)"), withPartner,
                [&](const TSqlRow& r) {
                    const auto it = partnerFrom.find(qMakePair(r.raw(0).toString(), r.raw(1).toString()));
                    const QString date = r.raw(2).toString();
                    if (it != partnerFrom.end() && !r.raw(2).isNull() && date < *it)
                        *it = date;
                });
    TPartnerLedgerHeld partners;
    {
        QList<TPartnerLedgerHeld::Start> starts;
        for (auto it = partnerFrom.cbegin(); it != partnerFrom.cend(); ++it)
            starts << TPartnerLedgerHeld::Start{it.key().first, it.key().second, it.value()};
        partners.load(starts);
    }
    // the issue lines' returned quantities
    QHash<qint64, QVariant> returnedQty;
    QHash<qint64, QVariant> returnedRead;
    {
        SqlArgs lines;
        for (const BatchDoc& doc : docs)
            for (const LedgerRow& r : doc.walk)
                if (doc.k->walk == Walk::DeptReturn)
                    lines << r.lineId;
        readForSets(QStringLiteral("select id,ly_hhsl from jxc_bmlysp where id in (%1)"), lines, [&](const TSqlRow& r) {
            returnedQty.insert(r.get<qint64>(0), r.raw(1));
        });
        returnedRead = returnedQty;
    }

    // ---- the cancels, one after the other, on the held books
    const QString settled = lastSettlementDate();
    QHash<QString, bool> rightOf;     // per kind
    QHash<QString, bool> checkerMay;  // per rights column and checker
    QSet<QString> cancelled;
    TSetInsert log(QStringLiteral("jxc_log"), {QStringLiteral("log_time"), QStringLiteral("a_name"), QStringLiteral("log_note")});
    const auto refusalOf = [&](BatchDoc& doc) -> QString {
        const UnpostKind& k = *doc.k;
        const TDocKind& d = *doc.d;
        if (!rightOf.contains(k.prefix))
            rightOf.insert(k.prefix, checkRight(d.rightsColumn, k.position));
        if (!rightOf.value(k.prefix))
            return rightRefusal(d);
        if (!doc.audited)
            return notAuditedText(doc.djh);
        {
            // the same for every document of the kind and checker
            const QString key = d.rightsColumn + QLatin1Char('\x1f') + doc.checker;
            auto may = checkerMay.find(key);
            if (may == checkerMay.end())
                may = checkerMay.insert(key, checkerRefusal(d, doc.djh, doc.checker).isEmpty());
            if (!*may)
                return checkerRefusal(d, doc.djh, doc.checker);
        }
        if (const QString hook = checkBeforeUnpost(doc.djh); hook != QLatin1String("ok"))
            return hook;
        const QString day = doc.firstDate.left(10);
        if (!day.isEmpty() && !settled.isEmpty() && day <= settled)
            return closedDateRefusal(doc.djh, doc.firstDate, true);
        for (const QString& r : doc.returnedBy) {
            if (!cancelled.contains(r)) // a return cancelled before it no longer counts
                return returnedIssueText(doc.djh, r);
        }
        if (k.shortage) {
            const QString refusal = stockShortageRefusalFor(k.prefix, batchShortGoods(doc, stock), accepted.value(doc.djh));
            if (!refusal.isEmpty())
                return failedText(refusal);
        }
        if (const QString refusal = factorRefusal(doc); !refusal.isEmpty())
            return failedText(refusal);
        return {};
    };
    int done = 0;
    const int total = int(numbers.size());
    for (const QString& n : numbers) {
        if (BatchDoc* doc = byNumber.value(n)) {
            const QString refusal = refusalOf(*doc);
            if (!refusal.isEmpty()) {
                result.refusals << refusal;
            } else {
                for (const LedgerRow& r : doc->walk) {
                    reverseHeld(doc->k->reverse, r, stock, returnedQty);
                    stock.removeAndRecompute(r.id);
                }
                for (const qint64 id : doc->rows)
                    stock.remove(id);
                if (!doc->d->partnerLedgerKind().isEmpty()) {
                    partners.removeDocument(doc->djh);
                    partners.recompute(doc->partner, doc->d->partnerLedgerKind(), doc->date);
                }
                log.add({QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), gSession.a_name,
                         (doc->k->logText + doc->djh).left(200)});
                cancelled.insert(doc->djh);
                ++result.cancelled;
            }
        }
        if (progress)
            progress(++done, total);
    }

    // ---- the books written: each changed row once
    QMap<QString, SqlArgs> cancelledByKind;
    SqlArgs cancelledAll;
    SqlArgs cancelledWithPartner;
    for (const BatchDoc& doc : docs) {
        if (!cancelled.contains(doc.djh))
            continue;
        cancelledByKind[doc.k->prefix] << doc.djh;
        cancelledAll << doc.djh;
        if (!doc.d->partnerLedgerKind().isEmpty())
            cancelledWithPartner << doc.djh;
    }
    for (auto it = cancelledByKind.cbegin(); it != cancelledByKind.cend(); ++it) {
        const TDocKind& d = docKindOf(it.key());
        // pending headers found by their number (the status an expression: not by the index of
        // status and date, which walks every pending header)
        execForSets(QStringLiteral("delete from %1 where gl_djh in (%2) and %3+0=0").arg(d.header, QStringLiteral("%1"), d.statusColumn),
                    it.value());
        execForSets(QStringLiteral("update %1 set %2=0,%3='',%4='' where gl_djh in (%5)")
                        .arg(d.header, d.statusColumn, d.column("chkrq"), d.column("checker"), QStringLiteral("%1")),
                    it.value());
    }
    execForSets(QStringLiteral("delete from jxc_goodslist where gl_djh in (%1)"), cancelledAll);
    stock.write();
    {
        TSetUpdate lines(QStringLiteral("jxc_bmlysp"), QStringLiteral("id"), {QMetaType::LongLong, QMetaType::Double},
                         QStringLiteral("ly_hhsl=v.column2"));
        for (auto it = returnedQty.cbegin(); it != returnedQty.cend(); ++it) {
            // NULL plus a quantity stays NULL: only a number can have changed
            if (!it.value().isNull() && it.value().toDouble() != returnedRead.value(it.key()).toDouble())
                lines.add({it.key(), it.value()});
        }
        lines.write();
    }
    execForSets(QStringLiteral("delete from jxc_ysyfk where gl_djh in (%1)"), cancelledWithPartner);
    partners.write();
    log.write();
    tx.commit();
    return result;
}
