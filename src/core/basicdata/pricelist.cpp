/*
 * Reads and writes the customer price list in jxc_khbj for the price-list windows. The list
 * functions turn query rows into plain structs, and quotableGoodsMatches filters the goods panel
 * in memory without another query. openQuoteEdit fills the edit dialog from the goods row and, for
 * a modify, lays the stored price and remark over it. The dialog's values then go to
 * addCustomerQuote or modifyCustomerQuote, which both stamp the quote with today's date and a
 * trimmed, shortened remark.
 */
#include "core/basicdata/pricelist.h"

#include "core/db/dbo.h"
#include "core/db/rowfields.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include <QDate>
#include <QSqlQuery>

namespace {

// Gives the date as "yyyy-MM-dd", the form in which kb_date is stored and shown.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Trims before cutting to kQuoteNoteMax so leading blanks use no room: "  abc" keeps "abc", and a
// 40-character remark keeps its first 32 characters before safeText.
QString noteOf(const QString& typed)
{
    return safeText(typed.trimmed().left(kQuoteNoteMax));
}

const QString kPriceRefusal = QStringLiteral("商品价格必须大于0，重新输入！");

} // namespace

// The names follow the order of values(), so name i labels value i of each row.
QStringList TCustomerQuote::fields()
{
    return {QStringLiteral("id"),     QStringLiteral("g_sn"),   QStringLiteral("kh_sn"),   QStringLiteral("kb_dj"),
            QStringLiteral("kb_note"), QStringLiteral("kb_date"), QStringLiteral("a_name"), QStringLiteral("g_name"),
            QStringLiteral("dw_name"), QStringLiteral("gg_name")};
}

QVariantList TCustomerQuote::values() const
{
    return {id, g_sn, kh_sn, kb_dj, kb_note, kb_date, a_name, g_name, dw_name, gg_name};
}

QStringList TQuotableGoods::fields()
{
    return {QStringLiteral("id"),      QStringLiteral("g_sn"),       QStringLiteral("g_name"), QStringLiteral("g_jm"),
            QStringLiteral("dw_name"), QStringLiteral("gg_name"),    QStringLiteral("color_name"),
            QStringLiteral("g_jj"),    QStringLiteral("g_pjjj"),     QStringLiteral("g_sj")};
}

QVariantList TQuotableGoods::values() const
{
    return {id, g_sn, g_name, g_jm, dw_name, gg_name, color_name, g_jj, g_pjjj, g_sj};
}

QString customerQuoteCaption(const QString& customerName)
{
    return QStringLiteral("客户报价--") + customerName;
}

QList<TCustomerQuote> listCustomerQuotes(const QString& khSn)
{
    QList<TCustomerQuote> list;
    // The inner join drops quotes whose goods row no longer exists, and ordering by a.id keeps the
    // quotes in the order they were added.
    QSqlQuery q = selectRows(QStringLiteral("select a.id,a.g_sn,a.kh_sn,a.kb_dj,a.kb_note,a.kb_date,a.a_name,b.g_name,b.dw_name,"
                                            "b.gg_name from jxc_khbj a,jxc_goods b where a.g_sn=b.g_sn and a.kh_sn=? order by a.id"),
                             {khSn});
    while (q.next()) {
        TCustomerQuote r;
        r.id = fieldId(q);
        r.g_sn = fieldText(q, "g_sn");
        r.kh_sn = fieldText(q, "kh_sn");
        r.kb_dj = fieldNumber(q, "kb_dj");
        r.kb_note = fieldText(q, "kb_note");
        r.kb_date = fieldText(q, "kb_date");
        r.a_name = fieldText(q, "a_name");
        r.g_name = fieldText(q, "g_name");
        r.dw_name = fieldText(q, "dw_name");
        r.gg_name = fieldText(q, "gg_name");
        list << r;
    }
    return list;
}

QList<TQuotableGoods> listQuotableGoods()
{
    QList<TQuotableGoods> list;
    // Leaves disabled goods (g_jy not 0) and the pseudo goods item out of the panel.
    QSqlQuery q = selectRows(QStringLiteral("select id,g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_jj,g_pjjj,g_sj from jxc_goods "
                                            "where g_sn<>'00000000' and g_jy=0 order by g_sn"));
    while (q.next()) {
        TQuotableGoods g;
        g.id = fieldId(q);
        g.g_sn = fieldText(q, "g_sn");
        g.g_name = fieldText(q, "g_name");
        g.g_jm = fieldText(q, "g_jm");
        g.dw_name = fieldText(q, "dw_name");
        g.gg_name = fieldText(q, "gg_name");
        g.color_name = fieldText(q, "color_name");
        g.g_jj = fieldNumber(q, "g_jj");
        g.g_pjjj = fieldNumber(q, "g_pjjj");
        g.g_sj = fieldNumber(q, "g_sj");
        list << g;
    }
    return list;
}

bool quotableGoodsMatches(const TQuotableGoods& g, const QString& typed)
{
    // The key is only trimmed and upper-cased here, with no safeText as in the region key; " ab "
    // gives "AB", which matches the short code "abc" because contains ignores case.
    const QString key = typed.trimmed().toUpper();
    if (key.isEmpty())
        return true;
    for (const QString* s : {&g.g_name, &g.g_jm, &g.g_sn, &g.gg_name, &g.color_name})
        if (s->contains(key, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<TQuoteEdit> openQuoteEdit(const QString& gSn, qint64 quoteId)
{
    // Reads the goods row first in both modes, so a missing goods item gives nullopt even when the
    // quote exists.
    QSqlQuery q = selectRows(QStringLiteral("select * from jxc_goods where g_sn=? order by id limit 1"), {gSn});
    if (!q.next())
        return std::nullopt;
    TQuoteEdit e;
    e.g_sn = fieldText(q, "g_sn");
    e.g_name = fieldText(q, "g_name");
    e.gg_name = fieldText(q, "gg_name");
    e.dw_name = fieldText(q, "dw_name");
    e.g_sccs = fieldText(q, "g_sccs");
    e.color_name = fieldText(q, "color_name");
    e.g_kc = fieldNumber(q, "g_kc");
    e.g_bz = fieldText(q, "g_bz");
    // The preset purchase price is the default for an add; a modify overwrites it below with the
    // quote's kb_dj.
    e.price = fieldNumber(q, "g_jj");
    if (quoteId == 0) {
        e.caption = QStringLiteral("添加报价");
        return e;
    }
    QSqlQuery k = selectRows(QStringLiteral("select kb_dj,kb_note from jxc_khbj where id=?"), {quoteId});
    if (!k.next())
        return std::nullopt;
    e.caption = QStringLiteral("修改报价");
    e.price = fieldNumber(k, "kb_dj");
    e.note = fieldText(k, "kb_note");
    return e;
}

TBasicResult addCustomerQuote(const QString& khSn, const QString& gSn, double price, const QString& note)
{
    // The negated test refuses NaN as well as 0 or -2.5.
    if (!(price > 0))
        return TBasicResult::refused(kPriceRefusal);
    // Runs the duplicate test and the insert in one transaction; returning early leaves the guard
    // uncommitted.
    TransactionGuard tx;
    if (!getSqlValue(QStringLiteral("select g_sn from jxc_khbj where g_sn=? and kh_sn=? limit 1"), {gSn, khSn}).isEmpty())
        return TBasicResult::refused(QStringLiteral("商品报价信息已存在，不能加入！"));
    execSql(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,a_name,kb_note,kb_date) values (?,?,?,?,?,?)"),
            {gSn, khSn, price, gSession.a_name, noteOf(note), today()});
    // value carries the new row's id as text, for example "57".
    const QString id = QString::number(lastInsertId());
    tx.commit();
    return TBasicResult::done(id);
}

TBasicResult modifyCustomerQuote(qint64 quoteId, double price, const QString& note)
{
    if (!(price > 0))
        return TBasicResult::refused(kPriceRefusal);
    // Has no duplicate test because only price, remark and date change, so the quote keeps its
    // goods and its customer.
    execSql(QStringLiteral("update jxc_khbj set kb_dj=?,kb_note=?,kb_date=? where id=?"), {price, noteOf(note), today(), quoteId});
    return TBasicResult::done(QString::number(quoteId));
}

TBasicResult deleteCustomerQuote(qint64 quoteId)
{
    // Answering No returns stopped with no message and deletes nothing.
    if (!askYesNo(QStringLiteral("您确定要删除当前客户报价吗！")))
        return TBasicResult::stopped();
    execSql(QStringLiteral("delete from jxc_khbj where id=?"), {quoteId});
    return TBasicResult::done();
}
