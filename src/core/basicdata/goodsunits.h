#pragma once
// Extra units, extra barcodes and the bill of materials of a goods item, as the goods dialogs,
// the extra-unit dialog, the extra-barcode dialog and the bill-of-materials line dialog edit
// them. A goods item being added keeps these as pending rows (g_sn "-1", the operator in
// a_name: jxc_goodsdwtmp, jxc_goodstmp, jxc_plxx) until the add dialog saves it; a saved goods
// item's rows (jxc_goodsdw, jxc_goodstm, jxc_plxx) change at once.
//
// A barcode is unique across the main barcodes of the goods, the unit barcodes and the extra
// barcodes. Questions are asked through the prompt seam (askYesNo); refusals come back with
// the text to show.
#include "core/basicdata/goodsresult.h"

#include <QList>
#include <QString>

class TSharedQuery;

// How the extra-unit and extra-barcode dialogs were opened.
enum class TExtraRowMode
{
    AddPending,    // "spxxgl_add": goods add dialog, "增加"
    ModifyPending, // "spxxgl_modi": goods add dialog, "修改"
    AddSaved,      // "spxxgl_add2": goods modify dialog, "增加"
    ModifySaved,   // "spxxgl_modi2": goods modify dialog, "修改"
};
// The mode named by the hand-off slot `mode` ("spxxgl_add" ...); false for another text.
bool extraRowModeFromText(const QString& text, TExtraRowMode* mode);

// What the opening goods dialog shows: its unit box and barcode field, and for the modify
// dialog the goods' number.
struct TExtraRowOwner
{
    QString mainUnit;
    QString mainBarcode;
    QString goodsSn; // the goods being modified ("" in the add dialog)
};

struct TExtraUnit
{
    qint64 id = 0;
    QString g_sn;
    QString dw_name;
    QString g_sptm;
    double g_zhxs = 1;
    double g_jj = 0; // preset purchase price; also stored as g_cbj, g_scjj and g_pjjj
    double g_sj = 0;
    double g_sj1 = 0, g_sj2 = 0, g_sj3 = 0, g_sj4 = 0, g_sj5 = 0;
    double g_lsj = 0;
};

struct TExtraBarcode
{
    qint64 id = 0;
    QString g_sn;
    QString g_sptm;
    QString g_tmbz;
};

// ---- Extra units ------------------------------------------------------------------------------

// Opens the data module's Q_GoodsDw on the operator's pending units (goodsSn empty) or on the
// saved units of goodsSn.
void openExtraUnitList(const QString& goodsSn, TSharedQuery* q = nullptr);
// One unit row (pending or saved) by id; id 0 when missing.
TExtraUnit loadExtraUnit(qint64 id, bool pending);
// "转换系数" changed in the add dialog's unit dialog: the preset purchase and sale prices and
// the five levels become factor times the add dialog's prices (the retail price is kept).
TExtraUnit scaleExtraUnitPrices(const TExtraUnit& unit, double factor, const TExtraUnit& goodsPrices);
// "保存(F5)" of the extra-unit dialog; value = the row's id. Refusals "商品单位必须填写！",
// "转换系数必须大于0！", "辅助单位不能与主单位重复！", "您添加的商品条码已经存在，不能重复添加！",
// "您添加的单位已经存在，不能重复添加！". Saved goods get their second unit set again.
TGoodsResult saveExtraUnit(TExtraRowMode mode, const TExtraUnit& unit, const TExtraRowOwner& owner);
// "删除" of the unit list: asks "您确定要删除该辅助单位吗！", deletes the row and, for a saved
// goods item, sets its second unit again.
TGoodsResult deleteExtraUnit(qint64 id, bool pending);

// ---- Extra barcodes ---------------------------------------------------------------------------

void openExtraBarcodeList(const QString& goodsSn, TSharedQuery* q = nullptr);
TExtraBarcode loadExtraBarcode(qint64 id, bool pending);
// "保存(F5)" of the extra-barcode dialog; refusals "商品条码不能为空！" and
// "您添加的商品条码已经存在，不能重复添加！".
TGoodsResult saveExtraBarcode(TExtraRowMode mode, const TExtraBarcode& code, const TExtraRowOwner& owner);
// Asks "您确定要删除该条码吗！" and deletes the row.
TGoodsResult deleteExtraBarcode(qint64 id, bool pending);
// True when the barcode is the main, a unit or an extra barcode of any saved goods item.
bool barcodeInUse(const QString& barcode);

// ---- Bill of materials ------------------------------------------------------------------------

// What the line dialog shows of a component (found false when there is no such goods item).
struct TBomComponentInfo
{
    bool found = false;
    QString g_sn, g_name, gg_name, dw_name, g_sccs, color_name, g_bz;
    double g_kc = 0;
};
TBomComponentInfo bomComponentInfo(const QString& sn);
// Opens the data module's Q_Plxx on the lines of goods `context` ("-1": the operator's pending
// lines), each with its component's name, unit and model, in entry order.
void openBomLines(const QString& context, TSharedQuery* q = nullptr);
// Opens the data module's Q_Goods1 on the goods offered in the goods pane: enabled goods
// (finishedOnly: only goods made of other goods, for "从现有成品复制").
void openBomGoodsPane(bool finishedOnly, TSharedQuery* q = nullptr);
// The line dialog, mode "add": refusals "配料数量必须大于0，重新输入！", "该配料信息不能加入！",
// "配料信息已存在，不能加入！"; value = the new line's id.
TGoodsResult addBomLine(const QString& context, const QString& component, double quantity);
// The line dialog, mode "modi".
TGoodsResult modifyBomLine(qint64 lineId, double quantity);
double bomLineQuantity(qint64 lineId);
// "删除": asks "您确定要删除当前选中的配料吗！".
TGoodsResult deleteBomLine(qint64 lineId);
// "全清": asks "您的操作将删除当前产品的全部配料，确认吗？"; a pending list clears only the
// operator's own lines.
TGoodsResult clearBomLines(const QString& context);
// "从现有成品复制": the product's components not yet in the list, with quantities and notes;
// value = the number of lines copied.
TGoodsResult copyBomFrom(const QString& context, const QString& product);
