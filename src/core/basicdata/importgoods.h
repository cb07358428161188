#pragma once
// The positional importers of existing goods (auxiliary units "商品辅助单位数据导入",
// prices "商品单价信息导入", shelves "商品库位信息导入") and the bill-of-materials import
// ("配料信息导入"). Their workbooks are read by column position (A = 0), the first row being
// the header; every row is checked and gets a status (TImportRowStatus) and a message.
//
// The checked rows are kept in the importer object (the window's page 2 lists them), not in the
// operator's jxc_tempspxf rows. Applying them is one transaction: a failure half-way or a cancel
// through the progress callback leaves the goods as they were.
#include "core/basicdata/importsheet.h"

#include <QList>
#include <QString>
#include <QStringList>

// TImportRowStatus: 0 can be imported ("可顺利导入"), 1 the name differs from the goods number's
// name (not imported, "商品名称和编号不一致"), 2 cannot be imported (the message says why). The
// window's icon column shows them as "表示数据正确", "表示数据存在问题，但可导入", "表示不可导入".
inline constexpr int kImportRowOk = 0;
inline constexpr int kImportRowNameDiffers = 1;
inline constexpr int kImportRowRefused = 2;
inline const QString kImportRowOkText = QStringLiteral("可顺利导入");

// Templates under the program folder (the windows' link "软件提供的Excel模板").
inline const QString kUnitImportTemplate = QStringLiteral("模板文件/商品辅助单位模板.xlsx");
inline const QString kPriceImportTemplate = QStringLiteral("模板文件/商品单价模板.xlsx");
inline const QString kShelfImportTemplate = QStringLiteral("模板文件/商品库位信息模板.xlsx");
inline const QString kBomImportTemplate = QStringLiteral("模板文件/配料模板.xlsx");

// What the importers that read first and apply later share: the checked rows of the last
// workbook read (page 2 lists them) and their counts.
template <typename Row>
class TStagedImport
{
public:
    // 上一步: forgets the rows (下一步 disabled until the next workbook).
    void reset()
    {
        m_rows.clear();
        m_read = false;
    }
    bool hasRead() const { return m_read; }
    const QList<Row>& rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    // Rows with a status other than 0.
    int failedCount() const
    {
        int n = 0;
        for (const Row& r : m_rows)
            if (r.status != kImportRowOk)
                ++n;
        return n;
    }

protected:
    QList<Row> m_rows;
    bool m_read = false;
};

// ---- Auxiliary units (A goods number, B goods name, C unit, D factor, E unit barcode) ----------

struct TStagedUnitRow
{
    QString g_sn;       // A
    QString inputName;  // B
    QString dw_name;    // C
    QString factorText; // D as read
    double ts_sl = 0;   // D as a number (0 when empty or not a number)
    QString g_sptm;     // E
    int status = kImportRowOk;
    QString message;
    // The goods as stored ("" when there is no such goods): the grid's "商品名称".
    QString g_name;
    QString gg_name;
    QString color_name;
};

class TGoodsUnitImport : public TStagedImport<TStagedUnitRow>
{
public:
    // 打开文件 with a sheet already read: checks every row, replacing the rows and counts of a
    // workbook read before. The checks run in this order, each that applies replacing the status
    // and message before it: 0 "可顺利导入"; no such goods: 2 "商品不存在"; stored name differs from
    // B: 1 "商品名称和编号不一致"; factor empty, 0 or 1: 2 "转换系数不能为0或1"; factor not a number:
    // 2 "转换系数必须为数字"; factor below 0: 2 "转换系数不能为零或负数"; barcode used by any goods,
    // auxiliary unit or extra barcode: 2 "商品条码已存在"; unit equal to the goods' base unit:
    // 2 "单位不能重复". Reading writes nothing. (下一步 is enabled afterwards.)
    void read(const TImportSheet& sheet);
    // 导入: NoData ("模板中没有数据，不能进行导入操作！") when no row was read. Otherwise, in one
    // transaction: every unit named by a read row that jxc_dw lacks is added; every status-0 row
    // becomes the auxiliary unit of its goods (an existing unit of that name is replaced), its
    // prices the base unit's times the factor and its retail price g_lsj 0. The summary counts
    // rows, imported = rows - failed and failed. A run that is done forgets the rows (the window
    // closes); one that fails or is cancelled keeps them for another try.
    TImportRun apply(const TImportProgress& progress = {});
};

// ---- Prices (A goods number, B goods name, C price) ----------------------------------------------

// The items of "选择导入的单价：": "预设售价", "预设进价" and, with cs_cs013 on, "一级批发价" ..
// "五级批发价"; the first is selected.
QStringList priceImportChoices();
// The goods column an item writes: g_sj, g_jj, g_sj1 .. g_sj5 ("" for an unknown item).
QString priceImportColumn(const QString& choice);

// One result row of 打开并导入 (page 2: 商品编号, 商品名称 = B, 单价, 提示信息).
struct TImportResultRow
{
    QString g_sn;     // A
    QString name;     // B (prices) or the shelf C (shelves)
    QString value;    // the price cell C (prices); "" for shelves
    int status = kImportRowOk;
    QString message;  // "可顺利导入" or why not
};

struct [[nodiscard]] TImportResultRun
{
    TImportRun run;
    QList<TImportResultRow> rows; // empty unless run.done()
};

// 打开并导入 with a sheet already read: per row "商品不存在", "单价不能为空", "单价必须为数字",
// "单价不能为负数" (0 is accepted), else the price written into the chosen column. One transaction;
// the summary counts rows, imported and failed = rows - imported. The window stays open.
TImportResultRun importGoodsPrices(const TImportSheet& sheet, const QString& choice, const TImportProgress& progress = {});
// The same for shelves (A goods number, C shelf): "商品不存在", "库位不能为空", else hj_name
// written. The shelf is not checked against or added to jxc_hjxx. The window then closes.
TImportResultRun importGoodsShelves(const TImportSheet& sheet, const TImportProgress& progress = {});

// ---- Bill of materials (A component goods number, B quantity) ----------------------------------

struct TStagedBomRow
{
    QString g_sn;     // A, the component
    QString qtyText;  // B as read
    double ts_sl = 0; // B as a number
    int status = kImportRowOk;
    QString message;
    // The component as stored ("" when there is no such goods).
    QString g_name;
    QString dw_name;
    QString gg_name;
};

class TBomImport : public TStagedImport<TStagedBomRow>
{
public:
    // The kit: the goods number the calling dialog edits (gHandOff.context; "-1" for a goods item
    // not yet saved, whose pending lines carry the operator).
    explicit TBomImport(const QString& kitSn);
    QString kit() const { return m_kit; }
    // 打开文件: checks every row, replacing what was read before: 0 "可顺利导入"; the kit already
    // has the component: 2 "该配料已存在"; no such goods: 2 "商品不存在"; quantity empty: 2
    // "数量不能为空"; not a number: 2 "数量必须为数字"; not above 0: 2 "数量不能为零或负数"; the
    // component is the kit itself: 2 "该配料信息不能加入" (as the line dialog refuses it). Reading
    // writes nothing.
    void read(const TImportSheet& sheet);
    // 导入: NoData when no row was read; otherwise every status-0 row becomes a line of the kit
    // (jxc_plxx: kit, component, quantity, operator) in one transaction, and the summary counts
    // rows, rows - failed and failed. A run that is done forgets the rows (the window closes
    // and the calling dialog reloads its lines); one that fails or is cancelled keeps them.
    TImportRun apply(const TImportProgress& progress = {});

private:
    QString m_kit;
};
