/*
 * Implements the department issue's dialogs and the helpers that the issue and return windows
 * share. deptIssueTablesSpec builds the frame settings from departmentDocSpec, pointing them at
 * the issue's queries and control names. beginDeptLineHandOff and endDeptLineHandOff set and clear
 * the gHandOff mode and g_sn that a line dialog reads, and execDeptLineDialog wraps each run
 * between them. TF_Bmly_Sele loads and saves one line through deptIssueLineInit and
 * saveDeptIssueLine at the cost of its costDate. TF_Bmly_Add pages goods at cost and opens
 * TF_Bmly_Sele for basket rows, while TF_Bmly_Import only renames and labels the kit's import
 * dialog.
 */
#include "outbound/bmlydialogs.h"

#include "basicdata/goodspicturedialogs.h"
#include "core/documents/production.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "forms/formkit.h"
#include "widgets/grid.h"
#include "widgets/keys.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// Applies the pairs in list order: each findChild searches the whole subtree and renames only the
// first object it finds with that name. An absent name is skipped. A later pair can rename what an
// earlier one produced: {"a","b"},{"b","c"} leaves the object named "c".
void renameChildren(QObject* root, const QList<std::pair<const char*, const char*>>& names)
{
    for (const auto& [from, to] : names)
        if (QObject* o = root->findChild<QObject*>(QLatin1String(from)))
            o->setObjectName(QLatin1String(to));
}

TDocWindowSpec deptIssueTablesSpec()
{
    // Starts from the generic department frame and overrides only the fields that bind it to the
    // issue tables.
    TDocWindowSpec s = departmentDocSpec();
    // The "bmly" argument opens the maintenance as the issue window's, even when the return window
    // builds on this spec.
    s.addPartner = [](QWidget* parent) { return execDepartmentMaintenance(parent, QStringLiteral("bmly")); };
    // These six query names are shared by the issue window and the return window.
    s.qEntry = QStringLiteral("Q_Bmlysp");
    s.qDocList = QStringLiteral("Q_BmlyDjb");
    s.qSummary = QStringLiteral("Q_BmlyHzb");
    s.qDetail = QStringLiteral("Q_BmlyMxb");
    s.qLower = QStringLiteral("Q_BmlyDjb2");
    s.qLowerSummary = QStringLiteral("Q_BmlyHzb2");
    // QHash::insert with a whole hash merges it, so any key already in objectNames gets the value
    // given here.
    s.objectNames.insert(QHash<QString, QString>{{QStringLiteral("tGhsKey"), QStringLiteral("tbmkey")},
                                                 {QStringLiteral("btnAudit"), QStringLiteral("btn_Check")},
                                                 {QStringLiteral("btnUnpost"), QStringLiteral("btn_UnChk")}});
    s.captions.insert(QStringLiteral("miAuditOne"), QStringLiteral("单据审核(&Z)"));
    return s;
}

void beginDeptLineHandOff(TLineTarget target, const QString& key)
{
    // Each of the four targets writes its own mode string, and g_sn below is set for every target.
    switch (target) {
    case TLineTarget::EntryLine:
        gHandOff.mode = QStringLiteral("bmly");
        break;
    case TLineTarget::PendingLine:
        gHandOff.mode = QStringLiteral("bmly_modi2");
        break;
    case TLineTarget::NewBasketRow:
        gHandOff.mode = QStringLiteral("bmly_add");
        break;
    case TLineTarget::BasketRow:
        gHandOff.mode = QStringLiteral("bmly_modi");
        break;
    }
    // The key is a goods code for the issue's dialogs, or an issue line id as text for the
    // return's dialogs.
    gHandOff.g_sn = key;
}

void endDeptLineHandOff()
{
    // Clearing both means that code reading the hand-off after the dialog closes sees no mode or
    // key left over from the last run.
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
}

// ---- line dialog ----------------------------------------------------------------------------------

TF_Bmly_Sele::TF_Bmly_Sele(TLineTarget target, const QString& goods, qint64 rowId, const QString& costDate, QWidget* parent)
    : TLineDialog(QStringLiteral("F_Bmly_Sele"), QStringLiteral("领用商品设置"), QStringLiteral("成本价："), parent),
      m_target(target), m_goods(goods), m_rowId(rowId), m_costDate(costDate)
{
    // Neither the part-number field nor the history panel is shown in this dialog.
    m_hasPartNo = false;
    m_hasHistory = false;
    // quantity, cost, unit and remark: the amount follows at save
    setPlainEntry();
    // Gives the kit's labels the names that the issue's forms look them up by.
    renameChildren(this, {{"lgsn", "gsn"}, {"lgname", "gname"}, {"lggname", "ggname"}, {"ldw", "dwname"},
                          {"lcolor", "colorname"}, {"lbz", "gbz"}, {"lsccs", "gsccs"}, {"lkc", "gkc"}});
    // The picture button goes into row 1, column 5 of the field grid, and F4 triggers the same
    // button through the key preview.
    QPushButton* picture = namedButton(this, QStringLiteral("btnPic"), QStringLiteral("查看图片(F4)"));
    fieldGrid()->addWidget(picture, 1, 5);
    connect(picture, &QPushButton::clicked, this, &TF_Bmly_Sele::btnPicClick);
    TKeyPreview::of(this)->bind(Qt::Key_F4, picture);
    if (auto* cancel = findChild<QPushButton*>(QStringLiteral("btnCancel")))
        cancel->setText(QStringLiteral("退出(Esc)"));
}

void TF_Bmly_Sele::btnPicClick()
{
    // The viewer reads the file name from the hand-off, so goods "A01" is looked up as "A01.jpg".
    // The name is cleared after the viewer returns so that no later viewer picks it up.
    gHandOff.picFile = m_goods + QStringLiteral(".jpg");
    execGoodsPictureViewer(this);
    gHandOff.picFile.clear();
}

TLineDialogValues TF_Bmly_Sele::load()
{
    // deptIssueLineInit reads the line for this target and row at the cost on m_costDate, and
    // lineValuesOf turns that into the kit's field values.
    return lineValuesOf(deptIssueLineInit(m_target, m_goods, m_rowId, m_costDate), m_goods);
}

TDocOutcome TF_Bmly_Sele::save(const TLineDialogValues& v)
{
    // Passes no amount: only price, quantity, unit and remark go to the store, with the goods
    // code.
    return saveDeptIssueLine(m_target, m_rowId, {m_goods, v.price, v.qty, v.unit, v.remark});
}

std::optional<double> TF_Bmly_Sele::priceForUnit(const QString& unit)
{
    // the stored average cost of the unit chosen, not the cost on the document's date
    return productionUnitPrice(m_goods, unit);
}

// ---- goods picker -----------------------------------------------------------------------------------

TF_Bmly_Add::TF_Bmly_Add(TEntryDoc* entry, const QString& pendingNumber, QWidget* parent)
    : TDeptGoodsPicker(QStringLiteral("F_Bmly_Add"), QStringLiteral("领用商品添加"), QString(), parent), m_entry(entry),
      m_pending(pendingNumber)
{
    // goods at their cost: no default quantity, supplier filter, duplicate test or new goods here
    TPickerOptions o = deptPickerOptions();
    o.priceCaption = QStringLiteral("单价");
    // the cost is the goods' own: the operator sets the quantity only
    o.stepThree = QStringLiteral("修改领用数量");
    setOptions(o);
    renameChildren(this, {{"btnAdd", "btnSele"}, {"btnDele", "btnDel"}, {"cxTreeClass", "DBTreeView"},
                          {"cxGridGoods", "cxGridView"}, {"cxGridBasket", "cxGrid1"}});
    basketGrid()->setColumnCaption(QStringLiteral("ts_dj"), QStringLiteral("单价"));
    // costs carry more digits than a preset price: the list gives the cost column more room
    goodsGrid()->setColumnWidth(QStringLiteral("g_name"), 125);
    goodsGrid()->setColumnWidth(QStringLiteral("gg_name"), 70);
    goodsGrid()->setColumnWidth(QStringLiteral("g_jj"), 85);
}

QString TF_Bmly_Add::costDate() const
{
    // With no pending number the cost date is the entry document's date; otherwise it is the date
    // read for that pending issue.
    return m_pending.isEmpty() ? m_entry->date : deptIssuePendingDate(m_pending);
}

QList<QVariantList> TF_Bmly_Add::goodsPage(const QString& search, bool, const QString& category, const QString& sortField,
                                           bool desc, int offset, int limit)
{
    // The partner-only flag is ignored, and the category and search text become one filter for the
    // cost-priced page.
    return costGoodsPage(deptIssuePickFilter(category, search), sortField, desc, offset, limit);
}

int TF_Bmly_Add::goodsCount(const QString& search, bool, const QString& category)
{
    // The count uses the same filter as goodsPage, so the pager's total matches the pages it
    // fetches.
    return inboundGoodsCount(deptIssuePickFilter(category, search));
}

TDocOutcome TF_Bmly_Add::addDirect(const QStringList& goods, double)
{
    // The quantity argument is ignored, and the goods are added at their cost on costDate().
    return deptIssuePickerAdd(goods, costDate());
}

void TF_Bmly_Add::runLineDialog(const QString& goods, qint64 rowId)
{
    // A zero rowId means a goods row not yet in the basket (NewBasketRow); any other rowId edits
    // that basket row. The goods code is passed twice: once as the hand-off key and once as the
    // dialog's goods.
    execDeptLineDialog<TF_Bmly_Sele>(rowId ? TLineTarget::BasketRow : TLineTarget::NewBasketRow, goods, goods, rowId,
                                     costDate(), this);
}

// ---- Excel import -----------------------------------------------------------------------------------

TF_Bmly_Import::TF_Bmly_Import(TEntryDoc* doc, QWidget* parent)
    : TLineImportDialog(QStringLiteral("F_Bmly_Import"), QStringLiteral("部门领用单数据导入"), QStringLiteral("部门领用单模板.xlsx"),
                        QStringLiteral("ghs_sn"), QStringLiteral("Q_JhImport"), parent),
      m_doc(doc)
{
    // Renames the import steps' controls to the names the import form knows them by.
    renameChildren(this, {{"lblTemplate", "urlExcel"}, {"btnNext", "btnNext3"}, {"btnCancel1", "btnExit3"},
                          {"btnPrev", "btnPrev4"}, {"btnCancel2", "btnExit4"}, {"cxGridImport", "cxGrid4View"}});
    setInstructions(QStringLiteral("1、编辑处理您要导入的Excel文件。格式必须和“软件提供的Excel模板”中的数据格式一致。"
                                   "否则，会导致导入操作失败。\n"
                                   "2、点击“打开文件”按钮，选择要导入的Excel文件。\n"
                                   "3、点击“下一步”按钮，检查要导入的数据，确认无误后点击“导入”按钮。\n"
                                   "4、导入操作完成。点击“完成”按钮，结束当前导入操作。"));
    // Sets the captions of the second step, where the rows to import are chosen.
    setStepTwoTexts(QStringLiteral("选择要导入的商品"), QStringLiteral("符号："));
    // Binds the step keys only after all the renames and texts above are in place.
    bindStepKeys();
}
