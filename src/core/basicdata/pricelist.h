#pragma once
// The customer price list (jxc_khbj): one quoted price per customer and goods item.
// TF_Khbj lists a customer's quotes and the goods that can be quoted; TF_Khbj_Sele adds and
// changes one. The sale price lookup (getSalePrice, core/basicdata/prices.h) reads the quotes
// of retail-type customers when cs_xsdj is "1"; the sale posting writes the traded price back
// with the remark "最近交易价". See basicresult.h for results and questions.
#include "core/basicdata/basicresult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// Input limits: the price box 9 characters, the remark 32.
inline constexpr int kQuotePriceChars = 9;
inline constexpr int kQuoteNoteMax = 32;

// One row of the price grid: the quote joined with its goods.
struct TCustomerQuote
{
    qint64 id = 0;
    QString g_sn;
    QString kh_sn;
    double kb_dj = 0;   // "报价"
    QString kb_note;
    QString kb_date;    // "yyyy-MM-dd"
    QString a_name;
    QString g_name;
    QString dw_name;
    QString gg_name;
    // id, g_sn, kh_sn, kb_dj, kb_note, kb_date, a_name, g_name, dw_name, gg_name
    static QStringList fields();
    QVariantList values() const;
};

// One row of the goods panel: goods that are not disabled, without the pseudo goods.
struct TQuotableGoods
{
    qint64 id = 0;
    QString g_sn;
    QString g_name;
    QString g_jm;
    QString dw_name;
    QString gg_name;
    QString color_name;
    double g_jj = 0;   // "商品进价" (shown to every operator)
    double g_pjjj = 0; // "平均进价"
    double g_sj = 0;   // "商品售价"
    // id, g_sn, g_name, g_jm, dw_name, gg_name, color_name, g_jj, g_pjjj, g_sj
    static QStringList fields();
    QVariantList values() const;
};

// The caption of TF_Khbj for a customer: "客户报价--" + name.
QString customerQuoteCaption(const QString& customerName);
// The customer's quotes (activation and every reload), in the order of id; quotes whose goods no
// longer exist are not listed.
QList<TCustomerQuote> listCustomerQuotes(const QString& khSn);
// The goods panel ("order by g_sn").
QList<TQuotableGoods> listQuotableGoods();
// The goods filter of tname1: key = upper case of the trimmed text; true when it is empty or
// name, short code, number, model or colour contains it (any letter case).
bool quotableGoodsMatches(const TQuotableGoods& g, const QString& typed);

// What TF_Khbj_Sele shows when it opens.
struct TQuoteEdit
{
    QString caption;   // "添加报价" (add) or "修改报价" (modify)
    QString g_sn;
    QString g_name;
    QString gg_name;
    QString dw_name;
    QString g_sccs;
    QString color_name;
    double g_kc = 0;   // "当前库存"
    QString g_bz;
    double price = 0;  // add: the goods' preset purchase price g_jj; modify: the quote's kb_dj
    QString note;      // add: ""; modify: the quote's kb_note
};
// quoteId 0: adding a quote for the goods item; otherwise modifying that quote. nullopt when the
// goods item (or the quote) does not exist.
std::optional<TQuoteEdit> openQuoteEdit(const QString& gSn, qint64 quoteId = 0);

// OK in mode "add": refuses a price not above 0 ("商品价格必须大于0，重新输入！") and a goods item the
// customer already has a quote for ("商品报价信息已存在，不能加入！"); appends the quote with the
// operator, safeText of the trimmed remark and today's date. value = the new row's id.
TBasicResult addCustomerQuote(const QString& khSn, const QString& gSn, double price, const QString& note);
// OK in mode "modi": the same price test; the quote takes price, remark and today's date.
TBasicResult modifyCustomerQuote(qint64 quoteId, double price, const QString& note);
// 删除: asks "您确定要删除当前客户报价吗！" (No: stopped), deletes the quote.
TBasicResult deleteCustomerQuote(qint64 quoteId);
