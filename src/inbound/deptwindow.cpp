/*
 * Holds the parts shared by the windows that put a department where a supplier would go.
 * departmentDocSpec fills a fresh spec with the department's control names, captions, pending
 * queries and columns, and each window then adds its own settings. TDeptDocWindow passes the
 * department and note to saving, printing, resetting and date changes through the hand-off slots.
 * Its query views go through a table of core calls when a window sets one, and through the base
 * window otherwise. Several hand-off slots are set just before a dialog runs and cleared right
 * after: callerForm for the department maintenance and dateMode for the date change. The
 * department code slot de_sn is rewritten on every choice and reset.
 */
#include "inbound/deptwindow.h"

#include "basicdata/dept.h"
#include "core/basicdata/goodspick.h"
#include "core/documents/production.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "forms/docprint.h"
#include "widgets/dateedit.h"
#include "inbound/scrk.h"
#include "widgets/grid.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

TDocWindowSpec departmentDocSpec()
{
    // This starts from a default spec rather than supplierDocSpec, so every field the department
    // windows need is set here or by each window.
    TDocWindowSpec s;
    s.numberLabel = QStringLiteral("gldjh");
    s.partnerOrderChoice = false;
    s.totalCaption = QStringLiteral("总金额：");
    s.newGoodsButton = false;
    s.keepsLastDate = false;
    s.pendingPartnerFilter = false;
    s.queryKey = true;
    s.queryPartnerOnTyping = false;
    s.queryPartnerButton = true;
    // objectNames is assigned whole, which drops any names the default spec held.
    // setEntryButtonNames is called only afterwards, so this assignment cannot overwrite what it
    // sets.
    s.objectNames = {{QStringLiteral("tghs"), QStringLiteral("tBmmc")},
                     {QStringLiteral("btnGhs"), QStringLiteral("btnBm")},
                     {QStringLiteral("pnlGhs"), QStringLiteral("cxPanelBm")},
                     {QStringLiteral("tkey"), QStringLiteral("tchkKey")},
                     {QStringLiteral("tghs3"), QStringLiteral("tBmmc3")}};
    setEntryButtonNames(s);
    s.captions = {{QStringLiteral("dateCg"), QStringLiteral("开单日期：")},
                  {QStringLiteral("tGhsKey"), QStringLiteral("查找部门F2)：")},
                  {QStringLiteral("tkey"), QStringLiteral("请输入单据相关信息进行查询：")},
                  {QStringLiteral("btnChange"), QStringLiteral("更改")},
                  {QStringLiteral("tnote"), QStringLiteral("备         注：")}};
    s.docListNumberField = QStringLiteral("gl_djh");
    s.docListPartnerField = QStringLiteral("de_name");
    // the pending documents' menu
    s.pendingMenu = {QStringLiteral("miView"), QStringLiteral("miAuditOne")};
    s.pendingPartnerField = QStringLiteral("de_name");
    // deleting and changing pending documents need no right
    s.rightDeleteDoc = 0;
    s.rightPendingAdd = 0;
    s.rightQueryTab = 0;
    s.qPending = QStringLiteral("Q_Scrkdwsh");
    s.qPendingLines = QStringLiteral("Q_Scrkspwsh");
    s.qPartners = QStringLiteral("Q_Dept2");
    s.partnerColumns = {{QStringLiteral("de_sn"), QStringLiteral("编号"), 80},
                        {QStringLiteral("de_name"), QStringLiteral("部门名称"), 220}};
    return s;
}

// TF_Dept can read the calling form from gHandOff.callerForm while it runs. The slot is cleared
// whatever the result, and only an accepted dialog returns true.
bool execDepartmentMaintenance(QWidget* parent, const QString& callerForm)
{
    gHandOff.callerForm = callerForm;
    TF_Dept dlg(parent);
    const int r = execDialog(&dlg);
    gHandOff.callerForm.clear();
    return r == QDialog::Accepted;
}

TDeptDocWindow::TDeptDocWindow(const TDocKind& kind, const TDocWindowSpec& spec, const QString& dateMode, QWidget* parent)
    : TDocWindow(kind, spec, parent), m_dateMode(dateMode)
{
}

// Call this after build(). It assumes at least three tabs, because widget(i) returns null past the
// last one. Example: i = 0 names the first tab cxTab1.
void TDeptDocWindow::nameIssueTabs()
{
    tabs()->setObjectName(QStringLiteral("cxPage"));
    for (int i = 0; i < 3; ++i)
        tabs()->widget(i)->setObjectName(QStringLiteral("cxTab%1").arg(i + 1));
}

void TDeptDocWindow::setUpDepartmentEntry()
{
    // Making the department field read-only leaves its panel as the only way to choose a
    // department. Hiding miModi, miDele and miAdd takes those items out of the grid menu.
    m_partner->setReadOnly(true);
    for (const QString& a : {QStringLiteral("miModi"), QStringLiteral("miDele"), QStringLiteral("miAdd")})
        action(a)->setVisible(false);
}

void TDeptDocWindow::setPartnerSlot(const QString& code)
{
    gHandOff.de_sn = code;
}

void TDeptDocWindow::saveDeptEntry(const TDeptSaveCall& save)
{
    saveEntry([&](TEntryDoc& doc) {
        // The lambda captures by reference, which works because saveEntry runs it during this
        // call. The department name and the note are trimmed, but the code is passed as stored.
        return save(doc, {m_partner->text().trimmed(), m_partnerCode, m_note->text().trimmed()});
    });
}

void TDeptDocWindow::openPartners(bool, const QString& filter, TSharedQuery* q)
{
    // The descending flag is dropped; the department list comes from openProductionDepartments in
    // its own order.
    openProductionDepartments(filter, q);
}

void TDeptDocWindow::resetEntryFields()
{
    // the department stays from one document to the next; the first one when none is chosen yet
    if (m_partnerCode.isEmpty() || m_partner->text().isEmpty()) {
        const TDepartment d = defaultDepartment();
        m_partner->setText(d.de_name);
        m_partnerCode = d.de_sn;
    }
    // The slot is written in every case, so gHandOff.de_sn always matches the department shown
    // after a reset. The amounts are zeroed at the same time.
    gHandOff.de_sn = m_partnerCode;
    m_note->clear();
    m_payable->setValue(0);
    m_paid->setValue(0);
}

TDocOutcome TDeptDocWindow::deleteLine(qint64 lineId)
{
    // The kind is passed along, so this one delete serves every department document kind.
    return deleteProductionEntryLine(kind(), lineId);
}

QString TDeptDocWindow::changeDocument(const QString& number)
{
    // dateMode is set only while TF_ModiDateLy runs. The saved number is returned whatever the
    // dialog's result.
    gHandOff.dateMode = m_dateMode;
    TF_ModiDateLy dlg(number, this);
    execDialog(&dlg);
    gHandOff.dateMode.clear();
    return dlg.savedNumber();
}

QString TDeptDocWindow::queryKeyFor(QueryView v)
{
    // The caption label lDisp is looked for among the key edit's siblings; when there is none,
    // only the typed key is returned. DocList gets "单据编号信息：", while Summary and Detail get
    // "商品名称编号：".
    if (auto* l = queryKeyEdit()->parentWidget()->findChild<QLabel*>(QStringLiteral("lDisp")))
        l->setText(v == QueryView::DocList ? QStringLiteral("单据编号信息：") : QStringLiteral("商品名称编号："));
    return queryKeyEdit()->text().trimmed();
}

QString TDeptDocWindow::captionDeptGoods()
{
    TGrid* g = queryGrid();
    // Example: a row with de_name "A" and g_name "B" captions the lower grid "A--B".
    lowerCaption()->setText(g->currentText(QStringLiteral("de_name")) + QStringLiteral("--")
                            + g->currentText(QStringLiteral("g_name")));
    return g->currentText(QStringLiteral("de_sn"));
}

void TDeptDocWindow::openQueryView(QueryView v, const QString& from, const QString& to, const QString& dept,
                                   TSharedQuery* q)
{
    // A window without a call table falls back to the base window's query views.
    if (!m_queryCalls) {
        TDocWindow::openQueryView(v, from, to, dept, q);
        return;
    }
    const TDeptQueryCalls& c = *m_queryCalls;
    const QString key = queryKeyFor(v);
    switch (v) {
    case QueryView::DocList:
        c.docList(from, to, dept, key, q);
        break;
    case QueryView::Summary:
        c.summary(from, to, dept, key, q);
        break;
    case QueryView::Detail:
        c.detail(from, to, dept, key, q);
        break;
    }
}

void TDeptDocWindow::openLowerRows(QueryView v, const QString& key, const QString& from, const QString& to,
                                   const QString& dept, TSharedQuery* q)
{
    if (!m_queryCalls) {
        TDocWindow::openLowerRows(v, key, from, to, dept, q);
        return;
    }
    // Document list rows are read by the document key. Summary and Detail both go to summaryLines,
    // and captionDeptGoods sets the lower caption as a side effect before supplying the department
    // code.
    if (v == QueryView::DocList) {
        m_queryCalls->docLines(key, q);
        return;
    }
    m_queryCalls->summaryLines(key, captionDeptGoods(), from, to, q);
}

void TDeptDocWindow::printDeptEntry(bool preview, const TEntryPrintJob& job)
{
    // The number, date, department and note are read when the job runs. The department is trimmed,
    // but the note is passed as typed.
    printEntryJob(preview,
                  [&] { return job(entryNumber(), m_date->dateText(), m_partner->text().trimmed(), m_note->text()); });
}

// ---- goods pickers ----------------------------------------------------------------------------------

TPickerOptions TDeptGoodsPicker::deptPickerOptions()
{
    TPickerOptions o;
    o.defaultQty = false;
    o.partnerOnly = false;
    o.newGoods = false;
    o.basketEdit = false;
    return o;
}

QList<QVariantList> TDeptGoodsPicker::costGoodsPage(TGoodsPickFilter f, const QString& sortField, bool desc, int offset,
                                                    int limit)
{
    // A sort on the price column g_jj becomes a sort on the average cost g_pjjj, so the order
    // matches the price shown; any other field is passed through unchanged.
    return goodsPickPage(f, sortField == QLatin1String("g_jj") ? QStringLiteral("g_pjjj") : sortField, desc, offset, limit,
                         [](const TGoodsPickRow& r) -> QVariant { return r.g_pjjj; });
}

