#pragma once
// Goods records: the add dialog, the new-goods dialog of the sales windows, the modify dialog
// (with the renaming of a goods number), single and batch deletion and the other batch
// operations of the goods window, and the goods list with its search.
//
// The windows hold no SQL: each button calls one function here. Questions that come in the
// middle of an operation ("商品条码已经存在，确认输入吗？" ...) are asked through the prompt seam
// (askYesNo, core/common/prompt.h), so a No stops the operation and returns TGoodsResult::stopped();
// refusals come back as TGoodsResult::refused with the text to show. Every operation that
// writes more than one statement runs in one transaction.
//
// Pending rows of a goods item being added (bill-of-materials lines, extra units, extra
// barcodes) carry g_sn "-1" and the operator (gSession.a_name); only the operator's own pending
// rows are ever touched.
#include "core/db/dbo.h"
#include "core/basicdata/goodsresult.h"
#include "core/db/pagedquery.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

class TSharedQuery;

inline const QString kPendingGoodsSn = QStringLiteral("-1");
inline const QString kPseudoGoodsSn = QStringLiteral("00000000");
// The supplier every account database is made with; goods fall back on it when no supplier
// is enabled, so that their opening-stock row is always written.
inline const QString kBuiltinSupplier = QStringLiteral("100001");

// One goods item as the goods dialogs edit it.
struct TGoodsRecord
{
    qint64 id = 0;        // 0 for a goods item not yet saved
    QString gc_sn;        // the chosen category's code and stable id
    QString gc_cid;
    QString gc_name;      // the category's name as the dialog shows it
    QString g_sn;
    QString g_name;
    QString gg_name;
    QString dw_name;      // the unit as shown ("增加新单位..." is refused)
    QString g_sptm;
    QString color_name;   // as shown ("增加新颜色..." is refused)
    QString hj_name;
    QString g_sccs;
    QString g_bz;
    QString g_jm;         // read by loadGoods; the save makes it from the name
    double g_jj = 0;      // preset purchase price
    double g_sj = 0;      // preset sale price
    double g_sj1 = 0, g_sj2 = 0, g_sj3 = 0, g_sj4 = 0, g_sj5 = 0;
    int g_zdkc = 0;       // minimum stock
    double g_kc = 0;      // opening stock
    double g_pjjj = 0;    // average price
    double g_hyj = 0;     // cost total ("成本总额")
    bool g_iszp = false;  // "该商品可作为赠品"
    bool g_gdcbj = false; // "预设进价作为销售成本价"
    bool g_tssp = false;  // "该商品由其他配料组成"
    bool g_jy = false;    // disabled (read only)
    bool nameAlert = false; // "重名提醒": ask before saving a name that exists
};

// Which dialog saves a new goods item; they differ in their checks, rounding and opening date.
enum class TGoodsAddKind
{
    AddDialog,   // the goods add dialog of the goods window and the purchase windows
    SalesDialog, // the new-goods dialog of the sales entry windows
};

// Texts are stored as empty text, never as NULL (lists test them with <>'').
inline QString storedText(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// ---- Numbers --------------------------------------------------------------------------------

// A goods number is also the file name of its picture (picture/<number>.jpg): "" when it can be
// one, else the refusal. Refuses only what could take that path out of the picture folder: a
// path separator, ".." and a leading "." (pictureFolderFile builds the path from a plain name
// only, so nothing else can).
QString goodsNumberFileNameError(const QString& sn);
inline const QString kGoodsNumberPathRefusal =
    QStringLiteral("商品编号将作为商品图片的文件名，不能包含“/”、“\\”或“..”，也不能以“.”开头！");
// The number proposed for a new goods item of the category id (getNewGoodsSn).
QString proposeGoodsNumber(const QString& gcCid);
// The number proposed from the name when cs_pyjm is on: the pinyin short code of the trimmed name.
QString proposeGoodsNumberFromName(const QString& name);
// Splits a scanned text (five blank-separated parts: anything, name, model, and the
// maker in two parts) into r; false (r unchanged) for any other number of parts.
bool applyScannedGoodsText(const QString& scanned, TGoodsRecord* r);
// Average price from the cost total (0 when the stock is 0) and the cost total from the price.
double averageFromCostTotal(double costTotal, double stock);

// ---- The add dialogs --------------------------------------------------------------------------

// Opening or clearing an add dialog: deletes the operator's pending bill-of-materials lines and,
// for the goods add dialog, the operator's pending extra units and barcodes.
void clearPendingGoodsRows(TGoodsAddKind kind);
// The goods item that "粘贴" copies (by id): category, name, model, unit, colour,
// shelf, minimum stock, preset prices, origin and remark, with a new number proposed from the
// category; an empty record (id 0) when there is no such goods item.
TGoodsRecord goodsCopySource(qint64 id);
// The checks of the add dialogs' save, in their order, without writing: refusals, then (add
// dialog) the questions on an existing barcode and, with nameAlert, an existing name.
TGoodsResult checkNewGoods(const TGoodsRecord& r, TGoodsAddKind kind);
// Saves a new goods item with its pending rows: the goods row, the bill of materials (attached
// when g_tssp, else dropped), the opening-stock row "期初数" and, for the add dialog, the
// extra barcodes and units that do not clash (then the second unit). Refusals in the order of
// the dialog's checks; the add dialog asks about an existing barcode and (nameAlert) name.
// On success value holds the new number. The picture is stored by the window afterwards
// (saveGoodsPicture, platform/picture).
TGoodsResult saveNewGoods(const TGoodsRecord& r, TGoodsAddKind kind);
// The stored average price of each dialog: rounded to the money decimals (the add dialog adds
// 1e-9 first, the sales windows' dialog does not); 0 gives the preset purchase price.
double storedAveragePrice(double average, double presetPrice, TGoodsAddKind kind);

// ---- The modify dialog ------------------------------------------------------------------------

// The goods item as the modify dialog opens it (id 0 when missing), with the category name.
TGoodsRecord loadGoods(const QString& sn);
TGoodsRecord loadGoodsById(qint64 id);
// The opening stock may be changed only while no ledger row of the goods carries a document number.
bool goodsStockEditable(const QString& sn);

// What the modify dialog remembers when it opens.
struct TGoodsModifyBase
{
    qint64 id = 0;
    QString g_sn;      // the number at opening
    double g_pjjj = 0; // the average price at opening
    bool stockEditable = false;
};
TGoodsModifyBase goodsModifyBase(const TGoodsRecord& opened);

// Saves the modify dialog: checks, goods row (g_kc only while the stock is editable), log,
// bill of materials dropped when g_tssp is off, opening-stock row, renaming of the number in
// every table that refers to it (renameGoodsNumber) and its picture, second unit, and the new
// name, unit, average price, model and colour carried into the stock ledger. An empty unit keeps
// the goods' unit.
TGoodsResult saveModifiedGoods(const TGoodsRecord& r, const TGoodsModifyBase& base);
// The table columns that hold a goods number, in the order a rename changes them.
QList<QPair<QString, QString>> goodsNumberColumns();
// Changes the number from o to n in those columns (inside the caller's transaction).
void renameGoodsNumber(const QString& o, const QString& n);

// ---- Deleting ---------------------------------------------------------------------------------

// The document number of the first line of any document kind (or of a ledger row) that names
// the goods; "" when none. The opening-stock row does not count.
QString goodsDocumentNumber(const QString& sn);
// "删除": refuses the pseudo goods and goods with documents, asks "您确定要删除该商品信息吗！",
// then deletes the goods with its ledger rows, bill-of-materials lines (as product and as
// component), extra units and barcodes, price-list and label rows, and its picture.
TGoodsResult deleteGoods(const QString& sn);

struct TGoodsBatchDeleteResult
{
    bool asked = false;   // false when the question was answered No
    int deleted = 0;
    QStringList lines;    // one line per goods item that was kept, in selection order
    QString summary;      // "成功删除：" + n + "  个商品信息。"
};
// "确认删除" of the batch delete dialog over the selected numbers in selection order.
TGoodsBatchDeleteResult deleteGoodsBatch(const QStringList& snsInSelectionOrder);

// ---- Batch operations of the goods window --------------------------------------------------

// "修改类别": gives the selected goods the category with code gcSn (numbers unchanged).
// Refuses an empty code or the root with "请选择商品类别！". value = number of goods changed.
TGoodsResult setGoodsCategory(const QList<qint64>& ids, const QString& gcSn);
// "修改最低库存": asks, then sets g_zdkc (a whole number) of the selected goods.
TGoodsResult setGoodsMinimumStock(const QList<qint64>& ids, double value);
// "批量定义批发价": target and base are the captions of the dialog's lists ("一级批发价" ...,
// "预设售价", "预设进价", "上次进价", "成本均价"); gcSn empty for "全部商品", else the focused
// goods' own category (exact code). value = rows changed.
TGoodsResult setGoodsLevelPrice(const QString& target, const QString& base, double factor, const QString& gcSn);
// "修改简码": the text trimmed, upper-cased and passed through safeTextLite.
TGoodsResult setGoodsShortCode(qint64 id, const QString& code);
// "禁用" (check item): disabled true disables; enabling never applies to the pseudo goods.
void setGoodsDisabled(qint64 id, bool disabled);
// "批量禁用": asks, then toggles each selected goods (disabled ones enabled, others disabled).
TGoodsResult toggleGoodsDisabled(const QList<qint64>& ids);
// "预设进价作为销售成本价" / "取消...": asks, sets or clears g_gdcbj; message holds the
// success text ("成功设置：" ...) and value the count.
TGoodsResult setGoodsFixedCost(const QList<qint64>& ids, bool on);

// ---- The goods list ---------------------------------------------------------------------------

struct TGoodsListFilter
{
    QString searchText;    // number, name, short code, barcode, model or colour (contains)
    QString categoryCode;  // the category and everything below it ("" for all)
    bool showDisabled = false;
    QString sortField;     // a column of the list ("fzkc" sorts by g_kc/g_zhxs); "" for g_sn
    bool sortDescending = false;
};
// The goods list query: the columns the goods window shows (number, name, shelf, category
// name gc_name, unit, model, minimum and current stock, second unit with its stock fzkc
// and factor, gift and disabled flags, prices and levels, barcode, fixed-cost flag, colour,
// origin, remark) with id, g_jm and gc_sn; disabled goods and the pseudo goods left out unless
// showDisabled.
QSqlQuery selectGoodsList(const TGoodsListFilter& f);
// The same list for a paged grid (core/db/pagedquery.h): ordered by g_sn, key id, re-read on
// changes of the goods and the categories.
TSelect goodsListSelect(const TGoodsListFilter& f);
// Opens the data module's Q_Goods on the list.
void openGoodsList(const TGoodsListFilter& f, TSharedQuery* q = nullptr);
// The footer's stock total of the enabled goods that match the search text and category.
double goodsStockTotal(const QString& searchText, const QString& categoryCode);
// Whether the statement returns a row (the existence tests of the goods checks).
bool sqlFindsRow(const QString& sql, const SqlArgs& args);
// LIKE patterns (with escape '\\') that take the user's %, _ and \\ literally.
QString sqlLikeContains(const QString& text);
QString sqlLikePrefix(const QString& text);

