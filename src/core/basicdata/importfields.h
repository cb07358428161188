#pragma once
// The field-mapped import wizards (goods "导入商品信息", suppliers
// "导入供货商信息" and customers "导入客户数据"): a workbook's columns are matched to database
// fields through the catalogue jxc_import (by caption, or by the user), the records with a name
// are listed, the user ticks them, and 导入 inserts each ticked record: a goods item of the chosen
// category with its opening-stock row, or a partner with its audited opening registration.
//
// One TFieldImport object is the state of one wizard window (its mapping grid, its row list, the
// workbook read last); the windows bind their grids to mapping() and rows() and call one member
// per button. The mapping and the row list live in the object, not in the shared work tables
// jxc_importchk and jxc_importdata, so several operators can import at the same time.
//
// 导入 (run) is one transaction with prepared statements: a failure half-way, or a cancel through
// the progress callback, leaves nothing imported and the row list as it was.
#include "core/basicdata/importsheet.h"

#include <QList>
#include <QString>

enum class TFieldImportKind
{
    Goods,     // jxc_goods, template "模板文件/商品信息模板.xlsx"
    Suppliers, // jxc_ghsxx, template "模板文件/供货商模板.xlsx"
    Customers  // jxc_khxx, template "模板文件/客户模板.xlsx"
};

// The template under the program folder that the wizard's link "软件提供的Excel模板" opens.
QString fieldImportTemplate(TFieldImportKind kind);

// One entry of the catalogue (the field column's drop-down): i_fieldid and its caption.
struct TImportField
{
    QString fieldId;
    QString caption;
};

// One row of the mapping grid: a workbook column and the database field chosen for it.
struct TImportMapping
{
    QString excelField;   // "Excel文件的字段"
    QString fieldId;      // "数据库的字段" ("" for none)
    bool selected = false;
};

// Row icons (id_image) and what they mean.
inline constexpr int kImportRowListed = 1;
inline constexpr int kImportRowImported = 2;
inline constexpr int kImportRowFailed = 3;

// One row of the row list: a workbook record with a name.
struct TImportListedRow
{
    int record = -1;       // index of the record in the sheet's rows
    QString display;       // goods: "[" + number + "]" + name; partners: the name cell
    bool selected = true;  // ticked for import
    int image = kImportRowListed;
    QString status;        // "导入成功", "导入失败,…" after a run
};

class TFieldImport
{
public:
    explicit TFieldImport(TFieldImportKind kind);

    TFieldImportKind kind() const { return m_kind; }
    // "jxc_goods", "jxc_ghsxx" or "jxc_khxx".
    QString table() const;
    // The catalogue of this table, in the order of id (read on first use).
    const QList<TImportField>& catalogue();
    // Caption of a field id in the catalogue ("" when none).
    QString fieldCaption(const QString& fieldId);

    // ---- Goods only: the category (page 2) and the options of pages 3 and 4 ------------------
    // The chosen leaf category: its id gc_cid and code gc_sn (下一步 is enabled when gcSn is not "").
    void setCategory(const QString& gcCid, const QString& gcSn);
    QString categoryId() const { return m_gcCid; }
    QString categorySn() const { return m_gcSn; }
    void setAutoNumber(bool on) { m_autoNumber = on; }      // "自动编号", ticked at start
    bool autoNumber() const { return m_autoNumber; }
    void setUniqueNames(bool on) { m_uniqueNames = on; }    // "商品名称不允许重复", not ticked at start
    bool uniqueNames() const { return m_uniqueNames; }

    // ---- The mapping (page 3, or page 1 of the partner wizards) -------------------------------
    // Empties the mapping: the goods wizard when page 3 is entered from page 2, the partner
    // wizards when they are shown.
    void clearMapping();
    // 打开文件 with a sheet already read: its columns are added below those listed (a second
    // workbook keeps the first one's columns), each matched to the catalogue entry whose caption
    // equals its header, ticked when one matched. The sheet becomes the one the row list and the
    // import read. (An unreadable workbook never gets here: readImportSheet gives the message.)
    void addWorkbook(const TImportSheet& sheet);
    bool hasWorkbook() const { return m_hasSheet; }
    const TImportSheet& sheet() const { return m_sheet; }
    // "请选择要导入的字段（共" + columns of the last workbook + "个字段）".
    QString mappingCaption() const;
    const QList<TImportMapping>& mapping() const { return m_mapping; }
    // The field column of a mapping row; only a ticked row may take one (mappingEditable).
    void setMappingField(int row, const QString& fieldId);
    bool mappingEditable(int row) const;
    // The tick of a mapping row. Unticking clears the row's field (in all three wizards; only the
    // field decides what is imported).
    void setMappingSelected(int row, bool selected);
    // The workbook column mapped to the field: the last mapping row that names it ("" when none).
    QString columnOf(const QString& fieldId) const;

    // ---- The row list (page 4, or page 2) -----------------------------------------------------
    // 下一步: lists every record whose name cell is not empty, ticked as selectAll ("全选") says.
    // Goods: "[" + number + "]" + the first 64 characters of the trimmed name, the number being the
    // number cell (or, with 自动编号, a preview starting at getNewGoodsSn of the category that
    // grows by 1 for every record), "------" when empty, ' shown as ‘.
    void buildRows(bool selectAll);
    const QList<TImportListedRow>& rows() const { return m_rows; }
    // Goods: "选择要导入的 商品资料（共N条记录）"; suppliers "选择要导入的 供货商资料（共N条记录）";
    // customers "选择要导入的 客户资料（共N条记录）".
    QString rowsCaption() const;
    void setRowSelected(int row, bool selected);
    // "全选": ticks or unticks every row (导入 is enabled only when ticked).
    void setAllSelected(bool selected);

    // ---- 导入 -----------------------------------------------------------------------------------
    // Imports the ticked rows. NoData ("模板中没有数据，不能进行导入操作！") when the list is empty.
    // Otherwise each row gets its outcome (image 2 "导入成功" or 3 with the reason) and the
    // message is the summary "导入完毕\r\n\r\n共N条记录\r\n\r\n成功导入I条\r\n\r\n失败F条\r\n\r\n取消导入C条".
    // A run that fails or is cancelled writes nothing and leaves the rows as they were. The window
    // then reloads the goods, supplier or customer list.
    TImportRun run(const TImportProgress& progress = {});

private:
    TImportRun runGoods(const TImportProgress& progress);
    TImportRun runPartners(const TImportProgress& progress);
    QString nameField() const;

    TFieldImportKind m_kind;
    bool m_catalogueRead = false;
    QList<TImportField> m_catalogue;
    QString m_gcCid;
    QString m_gcSn;
    bool m_autoNumber = true;
    bool m_uniqueNames = false;
    bool m_hasSheet = false;
    TImportSheet m_sheet;
    QList<TImportMapping> m_mapping;
    QList<TImportListedRow> m_rows;
};
