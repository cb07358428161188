/*
 * Finds the goods items of a document that their current stock does not cover, turns the first
 * into a question or a refusal, and works out a goods item's cost price on a date. shortGoodsList
 * is the one query behind every shortage routine. Before a transaction, askStockShortageBefore
 * asks and records the goods short at that moment as consent. Inside it, stockShortageRefusal
 * checks again against that consent and throws TNewShortage for a goods item newly short. The cost
 * routines try the fixed cost, then the stock ledger's running average, then the goods' own
 * average.
 */
#include "core/ledger/stockcheck.h"

#include "core/db/dbo.h"
#include "core/documents/docentry.h"
#include "core/common/prompt.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"

#include <QStringList>

namespace {

// The texts of a kind's shortage; the lines and their base quantities are the descriptor's.
struct ShortageTexts
{
    // The document prefix, compared with the kind argument exactly as given.
    const char* kind;
    const char* question;
    const char* refusal;
};

// Only these kinds are checked: for any other kind shortageTextsOf gives nullptr, and every
// shortage routine below then passes.
const ShortageTexts kShortageTexts[] = {
    {"CJ", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
    {"CT", "”：退货将会出现负库存，是否继续？", "”：不能退货！"},
    {"XS", "”：销售将会出现负库存，是否继续？", "”：不能销售！"},
    {"XT", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
    {"LY", "”：领用将会出现负库存，是否继续？", "”：不能领用！"},
    {"LT", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
    {"SC", "”：出库将会出现负库存，是否继续？", "”：不能出库！"},
    {"ST", "”：退货将会出现负库存，是否继续？", "”：不能退货！"},
};

const ShortageTexts* shortageTextsOf(const QString& kind)
{
    for (const ShortageTexts& t : kShortageTexts)
        if (kind == QLatin1String(t.kind))
            return &t;
    return nullptr;
}

// The goods items of the document its stock does not cover, in goods-number order (none for a kind
// without a shortage check).
QStringList shortGoodsList(const QString& djh, const QString& kind)
{
    if (!shortageTextsOf(kind))
        return {};
    // Reached only for a kind in the table. The descriptor supplies the lines table (%1) and the
    // base-quantity column (%2), summed per goods item and compared with g_kc.
    const TDocKind& k = *findDocKind(kind);
    // Quantities are REAL here, where the books were exact decimals of 8 places: a sum that
    // exceeds the stock by less than half of the last place is equal, not short.
    const QString sql = QStringLiteral("select a.g_sn from (select g_sn,sum(%2) as sl from %1 where gl_djh=? "
                                       "group by g_sn) a,jxc_goods b where a.g_sn=b.g_sn "
                                       "and a.sl-b.g_kc>0.000000005 order by a.g_sn")
                            .arg(k.lines, k.lineBaseQty);
    QStringList goods;
    // The join drops goods without a jxc_goods row, so such goods are never short.
    QSqlQuery q = selectRows(sql, {djh});
    while (q.next())
        goods << q.value(0).toString();
    return goods;
}

// The first of the short goods that the operator has not accepted ("" when none).
QString newlyShort(const QStringList& shortNow, const TShortageConsent& consent)
{
    // Walks shortNow in its own order, so the result is the lowest goods number not yet accepted.
    for (const QString& g : shortNow)
        if (!consent.goods.contains(g))
            return g;
    return {};
}

QString shortageText(const QString& goods, const char* tail)
{
    // The tail closes the quotation mark opened before the goods number.
    return QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“") + goods + QString::fromUtf8(tail);
}

// The question (cs_kc on) or the refusal about a short goods item.
QString shortageMessage(const ShortageTexts& k, const QString& goods)
{
    // Reads the same cs_kc flag as confirmStockShortage, so the text always matches how it will be
    // answered.
    return shortageText(goods, gParams.on(QStringLiteral("cs_kc")) ? k.question : k.refusal);
}

} // namespace

QString checkStockShortage(const QString& djh, const QString& kind)
{
    const ShortageTexts* k = shortageTextsOf(kind);
    const QStringList shortNow = shortGoodsList(djh, kind);
    if (!k || shortNow.isEmpty())
        return {};
    return shortageMessage(*k, shortNow.first());
}

bool confirmStockShortage(const QString& shortageText)
{
    if (shortageText.isEmpty())
        return true;
    if (gParams.on(QStringLiteral("cs_kc")))
        return askYesNoDestructive(shortageText, kTitleAsk);
    showMsg(shortageText, kTitleInfo);
    return false;
}

bool askStockShortageBefore(const QString& djh, const QString& kind, TShortageConsent* consent)
{
    const ShortageTexts* k = shortageTextsOf(kind);
    const QStringList shortNow = shortGoodsList(djh, kind);
    if (!k || shortNow.isEmpty())
        return true;
    const bool go = confirmStockShortage(shortageMessage(*k, shortNow.first()));
    // The consent takes every goods item short at this moment, not only the one named in the
    // question; a null consent just returns the answer.
    if (go && consent)
        consent->goods = shortNow;
    return go;
}

namespace {

QString shortageRefusal(const QString& kind, const QStringList& shortNow, const TShortageConsent& consent, bool askAgain)
{
    const ShortageTexts* k = shortageTextsOf(kind);
    if (!k || shortNow.isEmpty())
        return {};
    // With negative stock forbidden the consent is ignored: even accepted goods refuse.
    if (!gParams.on(QStringLiteral("cs_kc")))
        return shortageText(shortNow.first(), k->refusal);
    const QString added = newlyShort(shortNow, consent);
    if (added.isEmpty())
        return {};
    // Example: consent {A}, short now {A, B} gives added B. With askAgain the throw rolls the
    // transaction back so the question can be asked outside it; without it B is named in the
    // refusal.
    if (askAgain)
        throw TNewShortage();
    // the stock fell short after the question was answered (or asked nothing)
    return QStringLiteral("库存在确认之后发生了变化，") + shortageText(added, k->refusal);
}

} // namespace

QString stockShortageRefusal(const QString& djh, const QString& kind, const TShortageConsent& consent, bool askAgain)
{
    return shortageRefusal(kind, shortGoodsList(djh, kind), consent, askAgain);
}

// A caller with its own shortNow cannot ask, so askAgain is fixed at false.
QString stockShortageRefusalFor(const QString& kind, const QStringList& shortNow, const TShortageConsent& consent)
{
    return shortageRefusal(kind, shortNow, consent, false);
}

TShortageConsent shortageConsentNow(const QString& djh, const QString& kind)
{
    // Empty for a kind without a check or when nothing is short.
    return {shortGoodsList(djh, kind)};
}

bool askAboutNewShortage(const QString& djh, const QString& kind, TShortageConsent* consent)
{
    const ShortageTexts* k = shortageTextsOf(kind);
    const QStringList shortNow = shortGoodsList(djh, kind);
    // Dereferences consent, so unlike askStockShortageBefore it needs a non-null pointer.
    const QString added = newlyShort(shortNow, *consent);
    if (!k || added.isEmpty())
        return true;
    if (!confirmStockShortage(shortageMessage(*k, added)))
        return false;
    // Replaces the consent with the present list, so goods no longer short drop out of it.
    consent->goods = shortNow;
    return true;
}

namespace {

bool fixedCost(const QString& goodsSn)
{
    // The g_gdcbj text is read as an on/off parameter.
    return isParamOn(getSqlValue(QStringLiteral("select g_gdcbj from jxc_goods where g_sn=?"), {goodsSn}));
}

double presetCost(const QString& goodsSn)
{
    return roundMoney(getSqlDouble(QStringLiteral("select g_jj from jxc_goods where g_sn=?"), {goodsSn}));
}

} // namespace

QString goodsAverageText(const QString& goodsSn)
{
    return getSqlValue(QStringLiteral("select g_pjjj from jxc_goods where g_sn=?"), {goodsSn});
}

std::optional<double> fixedCostPrice(const QString& goodsSn)
{
    if (!fixedCost(goodsSn))
        return std::nullopt;
    return presetCost(goodsSn);
}

double getCostPrice(const QString& goodsSn, const QString& date)
{
    // Fixed-cost goods ignore both the ledger and the date.
    if (fixedCost(goodsSn))
        return presetCost(goodsSn);
    const SqlArgs args{goodsSn, date};
    QString v = getSqlValue(QStringLiteral("select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq<=? "
                                           "order by gl_kdrq desc,id desc limit 1"),
                            args);
    // Used only when no row falls on or before the date: the average of the first later row.
    if (v.isEmpty())
        v = getSqlValue(QStringLiteral("select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq>? "
                                       "order by gl_kdrq,id limit 1"),
                        args);
    // A literal "0" text counts the same as no average.
    if (v.isEmpty() || v == QLatin1String("0"))
        v = goodsAverageText(goodsSn);
    return roundMoney(v.toDouble());
}

double getCostPriceExcluding(const QString& goodsSn, const QString& date, const QString& entryId)
{
    if (fixedCost(goodsSn))
        return presetCost(goodsSn);
    // Parsed after trimming; text that is not a number gives 0.
    const qint64 id = entryId.trimmed().toLongLong();
    QString v;
    // The latest day, on or before the date, that has a row other than the entry itself.
    const QVariant day = getSqlVariant(QStringLiteral("select gl_kdrq from jxc_goodslist where g_sn=? and gl_kdrq<=? "
                                                      "and id<>? order by gl_kdrq desc,id desc limit 1"),
                                       {goodsSn, date, id});
    // the last row of that day entered before the entry
    if (day.isValid() && !day.isNull())
        v = getSqlValue(QStringLiteral("select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq=? and id<? "
                                       "order by id desc limit 1"),
                        {goodsSn, day, id});
    // then, in this order: the last earlier row that is not an opening row, the last earlier row,
    // the last row up to the date, the first later row
    const QStringList fallbacks = {
        QStringLiteral("select gl_pjjj from jxc_goodslist where gl_flag<>'qc' and g_sn=? and gl_kdrq<? "
                       "order by gl_kdrq desc,id desc limit 1"),
        QStringLiteral("select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq<? order by gl_kdrq desc,id desc limit 1"),
        QStringLiteral("select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq<=? order by gl_kdrq desc,id desc limit 1"),
        QStringLiteral("select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq>? order by gl_kdrq,id limit 1"),
    };
    // Each fallback runs only while no value has been found, bound to the goods and the date.
    for (const QString& sql : fallbacks) {
        if (!v.isEmpty())
            break;
        v = getSqlValue(sql, {goodsSn, date});
    }
    // The last resort when the ledger has no usable row.
    if (v.isEmpty())
        v = goodsAverageText(goodsSn);
    return roundMoney(v.toDouble());
}
