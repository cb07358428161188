/*
 * Shows the stock-ledger movement list. jxcmxSpec and movementNumbers describe the columns,
 * buttons and summed fields, and the constructor passes them to TStockReportWindow along with a
 * query lambda. That lambda rebuilds a TStockMovementFilter from the dates, keyword, category and
 * check boxes at every read. formActivate resets the controls at each showing and takes in two
 * one-shot inputs: a goods number left in gHandOff.mxGoods and a range stored by openRange. It
 * then sets column visibility from the session's rights before the base activation reads the list.
 * Cancelling an audit and the price check re-read the list only when they report success.
 */
#include "stock/jxcmx.h"

#include "core/db/dbo.h"
#include "core/documents/inboundrules.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"
#include "stock/categorypanel.h"
#include "stock/jxctj.h"
#include "widgets/dateedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// Field names of the 入库 and 出库 bands, kept here so the band setup and the column list use the same
// names.
const QStringList kInFields = {QStringLiteral("rkdj"), QStringLiteral("rksl"), QStringLiteral("rkje")};
const QStringList kOutFields = {QStringLiteral("ckdj"), QStringLiteral("cksl"), QStringLiteral("ckje")};

// Each entry is a field followed by two flags. The second flag is set on the price and amount
// fields. The third is set only on the four in/out quantity and amount fields.
QList<TReportNumber> movementNumbers()
{
    // the balances before and after a row do not add up: only the movements are summed
    return {{QStringLiteral("gl_sqsl"), false, false}, {QStringLiteral("gl_sqje"), true, false},
            {QStringLiteral("rkdj"), true, false},     {QStringLiteral("rksl"), false, true},
            {QStringLiteral("rkje"), true, true},      {QStringLiteral("ckdj"), true, false},
            {QStringLiteral("cksl"), false, true},     {QStringLiteral("ckje"), true, true},
            {QStringLiteral("gl_kc"), false, false},   {QStringLiteral("gl_pjjj"), true, false},
            {QStringLiteral("gl_kczje"), true, false}};
}

// The list's description: columns in display order, the captions of its buttons, and the gl_djh
// column's row-count footer. Several captions repeat (数量, 单价, 金额), and only the bands added in the
// constructor tell them apart on screen.
TListSpec jxcmxSpec()
{
    using K = TGrid::ColumnKind;
    using F = TGrid::FooterKind;
    TListSpec s;
    s.objectName = QStringLiteral("F_Jxcmx");
    s.caption = QStringLiteral("进销存明细表");
    s.size = {1200, 640};
    s.gridName = QStringLiteral("cxGrid1View");
    s.columns = {
        {QStringLiteral("gc_name"), QStringLiteral("商品类别"), 70},
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 125, K::Text, nullptr, F::Count, kRowCountCaption},
        {QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 80},
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 80},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 120},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 40},
        {QStringLiteral("ghs_name"), QStringLiteral("相关单位"), 100},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 70},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 45},
        {QStringLiteral("dnote"), QStringLiteral("单据类型"), 80},
        {QStringLiteral("gl_sqsl"), QStringLiteral("数量"), 60, K::Number},
        {QStringLiteral("gl_sqje"), QStringLiteral("金额"), 75, K::Number},
        {QStringLiteral("rkdj"), QStringLiteral("单价"), 65, K::Number},
        {QStringLiteral("rksl"), QStringLiteral("数量"), 60, K::Number},
        {QStringLiteral("rkje"), QStringLiteral("金额"), 75, K::Number},
        {QStringLiteral("ckdj"), QStringLiteral("单价"), 65, K::Number},
        {QStringLiteral("cksl"), QStringLiteral("数量"), 60, K::Number},
        {QStringLiteral("ckje"), QStringLiteral("金额"), 75, K::Number},
        {QStringLiteral("gl_kc"), QStringLiteral("数量"), 60, K::Number},
        {QStringLiteral("gl_pjjj"), QStringLiteral("单价"), 65, K::Number},
        {QStringLiteral("gl_kczje"), QStringLiteral("金额"), 75, K::Number},
        {QStringLiteral("gl_checker"), QStringLiteral("审核人"), 60},
        {QStringLiteral("gl_chkrq"), QStringLiteral("审核日期"), 80},
        {QStringLiteral("a_name"), QStringLiteral("操作员"), 60},
        {QStringLiteral("t_ph"), QStringLiteral("备注"), 80},
    };
    // These fields travel with each row but are never shown; their caption is simply the field
    // name.
    for (const char* f : {"id", "gl_flag", "gl_note"}) {
        TListColumn c{QString::fromLatin1(f), QString::fromLatin1(f)};
        c.hidden = true;
        s.columns << c;
    }
    // The constructor and applyColumns look these buttons up by object name, so each name here
    // must match those lookups.
    s.buttons = {{QStringLiteral("btn_UnChk"), QStringLiteral("取消审核")},
                 {QStringLiteral("btn_Jgtb"), QStringLiteral("价格核对")},
                 {QStringLiteral("btn_Prin"), QStringLiteral("打印")},
                 {QStringLiteral("btn_Export"), QStringLiteral("导出")},
                 {QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit}};
    return s;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

} // namespace

// The base window receives the spec, the caption of its search button and the summing rules. The
// four check boxes are then added to its check row.
TF_Jxcmx::TF_Jxcmx(QWidget* parent)
    : TStockReportWindow(jxcmxSpec(), QStringLiteral("查询(F2)"), movementNumbers(), parent)
{
    chkJq = checkBox(this, QStringLiteral("chkJq"), QStringLiteral("精确查询"));
    chkCbj = checkBox(this, QStringLiteral("chkCbj"), QStringLiteral("按成本价统计"));
    chkQcjz = checkBox(this, QStringLiteral("chkQcjz"), QStringLiteral("查看期初建账信息"));
    chkZero = checkBox(this, QStringLiteral("chkZero"), QStringLiteral("数量为0不显示"));
    for (QCheckBox* c : {chkJq, chkCbj, chkQcjz, chkZero})
        checkRow()->addWidget(c);

    TGrid* g = grid();
    g->addBand(QStringLiteral("商品信息"),
               {QStringLiteral("gc_name"), QStringLiteral("gl_djh"), QStringLiteral("gl_kdrq"), QStringLiteral("g_sn"),
                QStringLiteral("g_name"), QStringLiteral("dw_name"), QStringLiteral("ghs_name"), QStringLiteral("gg_name"),
                QStringLiteral("color_name"), QStringLiteral("dnote")});
    g->addBand(QStringLiteral("上期"), {QStringLiteral("gl_sqsl"), QStringLiteral("gl_sqje")});
    g->addBand(QStringLiteral("入库"), kInFields);
    g->addBand(QStringLiteral("出库"), kOutFields);
    g->addBand(QStringLiteral("结存"), {QStringLiteral("gl_kc"), QStringLiteral("gl_pjjj"), QStringLiteral("gl_kczje")});
    g->addBand(QStringLiteral("其他信息"), {QStringLiteral("gl_checker"), QStringLiteral("gl_chkrq"), QStringLiteral("a_name"),
                                         QStringLiteral("t_ph")});
    // The lambda calls filter() on each read, so a reread always reflects the current state of the
    // check boxes and fields.
    setQuery([this] { return stockMovementSelect(filter()); });
    // numbers, dates and document numbers are read whole: the columns keep their widths and the
    // list scrolls sideways
    g->setAutoColumnWidths(false);

    // The menu opens only when the list has rows; on an empty list, right-clicking does nothing.
    PopupMenu_Grid = new QMenu(this);
    PopupMenu_Grid->setObjectName(QStringLiteral("PopupMenu_Grid"));
    PopupMenu_Grid->addAction(QStringLiteral("复制单据号(&Z)"), this, &TF_Jxcmx::btnCopyClick);
    connect(g, &TGrid::contextMenuRequested, this, [this](const QPoint& p) {
        if (totalRowCount() > 0)
            PopupMenu_Grid->popup(p);
    });
    connect(chkCbj, &QCheckBox::clicked, this, &TF_Jxcmx::search);
    connect(chkZero, &QCheckBox::clicked, this, &TF_Jxcmx::search);
    // 数量为0不显示 feeds hideZeroOpenings, so it is offered only while the opening-stock entries are
    // listed. Toggling either box reruns the search.
    connect(chkQcjz, &QCheckBox::clicked, this, [this] {
        chkZero->setVisible(chkQcjz->isChecked());
        search();
    });
    connect(button(QStringLiteral("btn_UnChk")), &QAbstractButton::clicked, this, &TF_Jxcmx::btn_UnChkClick);
    connect(button(QStringLiteral("btn_Jgtb")), &QAbstractButton::clicked, this, &TF_Jxcmx::btn_JgtbClick);
    connect(button(QStringLiteral("btn_Prin")), &QAbstractButton::clicked, this, &TF_Jxcmx::btn_PrinClick);
    connect(button(QStringLiteral("btn_Export")), &QAbstractButton::clicked, this, &TF_Jxcmx::btn_ExportClick);
}

// Dates are passed as their text. The category is the panel's current code, and each check box
// maps to one flag.
TStockMovementFilter TF_Jxcmx::filter() const
{
    TStockMovementFilter f;
    f.from = fromText();
    f.to = toText();
    f.key = tkey->text();
    f.exact = chkJq->isChecked();
    f.category = m_category->currentCode();
    f.costMode = chkCbj->isChecked();
    f.openingEntries = chkQcjz->isChecked();
    f.hideZeroOpenings = chkZero->isChecked();
    return f;
}

// The range is only stored here; formActivate applies it at the next showing and then forgets it.
void TF_Jxcmx::openRange(const QDate& from, const QDate& to)
{
    m_openFrom = from;
    m_openTo = to;
}

void TF_Jxcmx::formActivate()
{
    resetFilters();
    chkZero->setVisible(false);
    chkZero->setChecked(false);
    chkQcjz->setChecked(false);
    chkJq->setChecked(false);
    chkCbj->setChecked(false);
    // A handed-over goods number becomes an exact keyword and the slot is cleared, so a later
    // plain opening does not reuse it. The title is reset only when nothing was handed over, which
    // lets a caption set by showGoodsMovementDetail stay.
    if (!gHandOff.mxGoods.isEmpty()) {
        tkey->setText(gHandOff.mxGoods);
        chkJq->setChecked(true);
        gHandOff.mxGoods.clear();
    } else {
        setWindowTitle(QStringLiteral("进销存明细表"));
    }
    // Both dates must be valid. If either is invalid, the dates keep the values resetFilters gave
    // them.
    if (m_openFrom.isValid() && m_openTo.isValid()) {
        tdate1->setDate(m_openFrom);
        tdate2->setDate(m_openTo);
    }
    // Clearing the range makes it apply to one showing only.
    m_openFrom = m_openTo = QDate();
    // Column visibility is settled before the base activation; number formats are applied after
    // it.
    applyColumns();
    TListWindow::formActivate();
    applyNumberFormats();
}

// Cost figures (上期金额, inbound price and amount, balance price and amount) follow canSeeJj, and
// outbound price and amount follow canSeeSj. The cost-mode box needs canSeeJj, and printing needs
// both rights. The remark column hides when text parameter cs_possk is off, and the colour column
// shows when cs_ys is on.
void TF_Jxcmx::applyColumns()
{
    TGrid* g = grid();
    const bool jj = gSession.canSeeJj;
    const bool sj = gSession.canSeeSj;
    for (const char* f : {"gl_sqje", "rkdj", "rkje", "gl_pjjj", "gl_kczje"})
        g->setColumnVisible(QString::fromLatin1(f), jj);
    g->setColumnVisible(QStringLiteral("ckdj"), sj);
    g->setColumnVisible(QStringLiteral("ckje"), sj);
    chkCbj->setVisible(jj);
    button(QStringLiteral("btn_Prin"))->setVisible(jj && sj);
    g->setColumnVisible(QStringLiteral("t_ph"), !textParamOff(QStringLiteral("cs_possk")));
    g->setColumnVisible(QStringLiteral("color_name"), gParams.on(QStringLiteral("cs_ys")));
}

// The category panel is hidden before the list is read again.
void TF_Jxcmx::search()
{
    m_category->hide();
    reread();
}

void TF_Jxcmx::btn_UnChkClick()
{
    // There must be rows and a current row. Otherwise there is no document number to work with.
    if (totalRowCount() == 0 || grid()->currentRow() < 0)
        return;
    // The result slot is shared state. It is cleared before the call so a leftover "ok" cannot
    // trigger a reread, and cleared after so this result does not reach the next caller.
    gHandOff.unpostResult.clear();
    // opening entries have no document: their prefix names no routine
    unpostByNumber(currentText(QStringLiteral("gl_djh")));
    if (gHandOff.unpostResult == QLatin1String("ok"))
        reread();
    gHandOff.unpostResult.clear();
}

// The list is re-read only when the dialog is accepted. The dialog accepts only after a sync that
// succeeded.
void TF_Jxcmx::btn_JgtbClick()
{
    if (totalRowCount() == 0)
        return;
    TF_Jxctj_Tb dialog(this);
    if (execDialog(&dialog) == QDialog::Accepted)
        reread();
}

void TF_Jxcmx::btn_PrinClick()
{
    printList(QStringLiteral("jxcmxb"));
}

void TF_Jxcmx::btn_ExportClick()
{
    grid()->exportToExcel();
}

// Copies the current row's document number, and does nothing when no row is current.
void TF_Jxcmx::btnCopyClick()
{
    if (totalRowCount() == 0 || grid()->currentRow() < 0)
        return;
    QApplication::clipboard()->setText(currentText(QStringLiteral("gl_djh")));
}

// The window lives on the stack for the modal run only. The range and the hand-off slot must be
// set before runModalWindow, because formActivate consumes both. The final clear leaves the slot
// empty however the run ended.
void showGoodsMovementDetail(const QString& goodsSn, const QDate& from, const QDate& to, QWidget* parent,
                             const QString& caption)
{
    TF_Jxcmx w(parent);
    w.openRange(from, to);
    if (!caption.isEmpty())
        w.setWindowTitle(caption);
    gHandOff.mxGoods = goodsSn;
    runModalWindow(&w);
    gHandOff.mxGoods.clear();
}
