/*
 * Builds the list window for one TRegKind and its add and modify dialog. regListSpec turns the
 * kind into the grid's columns and buttons. The constructor adds the date and partner filter row,
 * supplies the query lambda the base list runs on each reread, and wires the buttons and the
 * right-click menu. An add needs a partner taken in the lookup; the dialog is created once and
 * then prepared by prepareAdd or prepareModify before each run. A row's k_check text decides its
 * audit state, and that state gates modify, delete, the menu texts and the audit-all pass.
 */
#include "accounts/regwindow.h"

#include "accounts/partnerlookup.h"
#include "core/reports/inboundstats.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "forms/daterange.h"
#include "forms/docprint.h"
#include "platform/report/report.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The amounts and their footer sums in the money format.
void setMoneyColumnAndFooter(TColumnFormat& c)
{
    // Used as the format hook of every amount column in regListSpec, so each amount and its footer
    // sum share one money format.
    setMoneyColumnFormat(c);
    setMoneyFooterFormat(c);
}

// Builds the whole list description from the kind: the caption and texts come from regTexts, and
// the partner name column is kh_name for customers and ghs_name for suppliers.
TListSpec regListSpec(TRegKind kind, const QString& objectName)
{
    using K = TGrid::ColumnKind;
    using F = TGrid::FooterKind;
    const TRegTexts& t = regTexts(kind);
    const bool customer = regPartnerKind(kind) == TPartnerKind::Customer;
    const bool settlement = regIsSettlement(kind);
    TListSpec s;
    s.objectName = objectName;
    s.caption = t.caption;
    s.size = {960, 560};
    s.gridName = QStringLiteral("cxGrid1");
    // The number column's footer counts rows, while the amount columns added below sum theirs.
    s.columns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据编号"), 130, K::Text, nullptr, F::Count, kRowCountCaption},
        {QStringLiteral("k_rq"), QStringLiteral("开单日期"), 90},
        {customer ? QStringLiteral("kh_name") : QStringLiteral("ghs_name"), t.partnerCaption, 180},
    };
    // Receipts and payments list the settled amount k_sfje and the rounding k_mlje; registrations
    // list only k_yfje. Each of these amount columns carries a summed footer.
    if (settlement) {
        s.columns << TListColumn{QStringLiteral("k_sfje"), t.amountCaption, 90, K::Number, &setMoneyColumnAndFooter, F::Sum};
        s.columns << TListColumn{QStringLiteral("k_mlje"), QStringLiteral("抹零金额"), 80, K::Number, &setMoneyColumnAndFooter, F::Sum};
    } else {
        s.columns << TListColumn{QStringLiteral("k_yfje"), t.amountCaption, 90, K::Number, &setMoneyColumnAndFooter, F::Sum};
    }
    s.columns << TListColumn{QStringLiteral("k_check"), QStringLiteral("审核"), 45, K::Check};
    s.columns << TListColumn{QStringLiteral("a_name"), QStringLiteral("操作员"), 70};
    s.columns << TListColumn{QStringLiteral("k_note"), QStringLiteral("备注"), 200};
    // the rest of the row, read but not shown
    for (const char* f : {"id", "k_ghskh", "k_djtxt", "k_checker", "k_chkrq", "gl_djh2"}) {
        TListColumn c{QString::fromLatin1(f), QString::fromLatin1(f), 60};
        c.hidden = true;
        s.columns << c;
    }
    // Buttons with Role::Other are wired by object name in the constructor, so the names here and
    // there must match. F2 is bound only to btnSearch1.
    s.buttons = {{QStringLiteral("btn_Add"), QStringLiteral("增加"), TListButton::Role::Add},
                 {QStringLiteral("btn_Modi"), QStringLiteral("修改"), TListButton::Role::Modify},
                 {QStringLiteral("btn_Dele"), QStringLiteral("删除"), TListButton::Role::Delete},
                 {QStringLiteral("btn_Check"), QStringLiteral("审核全部"), TListButton::Role::Other},
                 {QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"), TListButton::Role::Other},
                 {QStringLiteral("btn_Prin"), QStringLiteral("打印"), TListButton::Role::Other},
                 {QStringLiteral("btn_Export"), QStringLiteral("导出"), TListButton::Role::Other},
                 {QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit},
                 {QStringLiteral("btnSearch1"), QStringLiteral("查询(F2)"), TListButton::Role::Other, Qt::Key_F2}};
    s.deleteQuestion = t.deleteQuestion;
    return s;
}

} // namespace

// The base window is built from the spec first, so button() and grid() already find the spec's
// widgets in the body.
TRegWindow::TRegWindow(TRegKind kind, const QString& objectName, QWidget* parent)
    : TListWindow(regListSpec(kind, objectName), parent), m_kind(kind)
{
    const TDateRangeBar dates = makeDateRangeBar(this, &menuDates, [this] { btnSearch1Click(); }, 26);
    tdate11 = dates.from;
    tdate12 = dates.to;
    // The lookup's search callback is btnSearch1Click, so taking a partner rereads the list at
    // once.
    m_lookup = new TPartnerLookup(this, regPartnerKind(kind), [this] { btnSearch1Click(); });

    // the filter row: period, partner, 查询(F2)
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    filter->addWidget(tdate11);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(tdate12);
    filter->addWidget(dates.menuButton);
    filter->addSpacing(16);
    filter->addWidget(new QLabel(regTexts(kind).partnerCaption + QStringLiteral("："), this));
    filter->addWidget(m_lookup->box(), 1);
    filter->addWidget(m_lookup->browseButton());
    filter->addWidget(button(QStringLiteral("btnSearch1")));
    filter->addStretch();
    // Index 1 places the filter row right after the first item of the base window's root layout.
    m_root->insertLayout(1, filter);
    // When the panel shows, Enter takes its current partner, and takePartner then runs the search
    // itself. Otherwise Enter searches directly.
    connect(m_lookup->box(), &QLineEdit::returnPressed, this, [this] {
        if (m_lookup->panelShown())
            m_lookup->takePartner();
        else
            btnSearch1Click();
    });

    // The lambda reads the widgets each time it runs, so every reread uses the dates and partner
    // shown at that moment. byPartner follows the box text, while partnerSn is whatever was last
    // taken, possibly "".
    setQuery([this] {
        TRegListFilter f;
        f.from = tdate11->dateText();
        f.to = tdate12->dateText();
        f.byPartner = m_lookup->narrowed();
        f.partnerSn = m_lookup->partnerSn();
        return registrationList(m_kind, f);
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The add item is not kept in a member because prepareRowMenu never changes it; it stays
    // enabled for every row.
    QAction* add = PopupMenu1->addAction(QStringLiteral("增加(&W)"), this, &TListWindow::btnAddClick);
    add->setObjectName(QStringLiteral("btnRAdd"));
    btnRModi = PopupMenu1->addAction(QStringLiteral("修改(&X)"), this, &TListWindow::btnModiClick);
    btnRModi->setObjectName(QStringLiteral("btnRModi"));
    btnRDele = PopupMenu1->addAction(QStringLiteral("删除(&Y)"), this, &TListWindow::btnDeleClick);
    btnRDele->setObjectName(QStringLiteral("btnRDele"));
    PopupMenu1->addSeparator();
    btnRCheck = PopupMenu1->addAction(QStringLiteral("审核(&Z)"), this, &TRegWindow::btnRCheckClick);
    btnRCheck->setObjectName(QStringLiteral("btnRCheck"));
    // An empty list shows no menu. Otherwise the item states are refreshed for the current row
    // just before the menu pops up.
    connect(grid(), &TGrid::contextMenuRequested, this, [this](const QPoint& p) {
        if (rowCount() == 0)
            return;
        prepareRowMenu();
        PopupMenu1->popup(p);
    });

    connect(button(QStringLiteral("btnSearch1")), &QAbstractButton::clicked, this, &TRegWindow::btnSearch1Click);
    connect(button(QStringLiteral("btn_Check")), &QAbstractButton::clicked, this, &TRegWindow::btn_CheckClick);
    // Does nothing without a current row; otherwise it previews the voucher of that row's number.
    connect(button(QStringLiteral("btn_ChaKan")), &QAbstractButton::clicked, this, [this] {
        if (grid()->currentRow() >= 0)
            prinDj(currentText(QStringLiteral("gl_djh")));
    });
    connect(button(QStringLiteral("btn_Prin")), &QAbstractButton::clicked, this, &TRegWindow::btn_PrinClick);
    connect(button(QStringLiteral("btn_Export")), &QAbstractButton::clicked, this, &TRegWindow::btn_ExportClick);
}

// Clears the partner and sets the period from the first day of the current month to today before
// the base activation runs. Whatever the base reads therefore uses these filters. Last, 审核全部 is
// enabled only with the kind's audit right.
void TRegWindow::formActivate()
{
    m_lookup->reset();
    const QDate today = QDate::currentDate();
    tdate11->setDate(QDate(today.year(), today.month(), 1));
    tdate12->setDate(today);
    TListWindow::formActivate();
    button(QStringLiteral("btn_Check"))->setEnabled(checkRight(QStringLiteral("wlzk"), regTexts(m_kind).auditRight));
}

void TRegWindow::btnSearch1Click()
{
    // The panel is hidden first, so a search started from a key or the date menu also closes it.
    m_lookup->hidePanel();
    reread();
}

bool TRegWindow::currentAudited() const
{
    // Only the exact text "1" counts as audited; an empty or any other value counts as pending.
    return currentText(QStringLiteral("k_check")) == QLatin1String("1");
}

// Modify and delete are offered only for pending rows. The audit item follows 审核全部's enabled
// state, which is the audit right. Its text becomes 取消审核 on an audited row.
void TRegWindow::prepareRowMenu()
{
    const bool pending = !currentAudited();
    btnRModi->setEnabled(pending);
    btnRDele->setEnabled(pending);
    btnRCheck->setEnabled(button(QStringLiteral("btn_Check"))->isEnabled());
    btnRCheck->setText(pending ? QStringLiteral("审核(&Z)") : QStringLiteral("取消审核(&Z)"));
}

TRegDialog* TRegWindow::dialog()
{
    // Created on first use with this window as parent, then reused. Each prepare method resets its
    // state.
    if (!m_dialog)
        m_dialog = new TRegDialog(m_kind, this);
    return m_dialog;
}

// Returns an invalid QVariant when no partner was taken, when the dialog is cancelled or when
// nothing was saved. Otherwise it returns the saved row's id, looked up by its number.
QVariant TRegWindow::addRow()
{
    const QString sn = m_lookup->partnerSn();
    if (sn.isEmpty()) {
        showMsg(regTexts(m_kind).noPartner);
        return {};
    }
    TRegDialog* d = dialog();
    d->prepareAdd(sn, m_lookup->partnerName());
    if (execDialog(d) != QDialog::Accepted || d->savedNumber().isEmpty())
        return {};
    const QString number = d->savedNumber();
    // The reread must come before checkDJ, because checkDJ audits only a number that locate finds
    // in the list. A saved row dated outside the period is not found and stays pending.
    reread();
    // saved and audited at once only for an operator who may audit; for anyone else it waits pending
    if (gParams.on(QStringLiteral("cs_shdj")) && checkRight(QStringLiteral("wlzk"), regTexts(m_kind).auditRight))
        checkDJ(number);
    // If the new number cannot be found, the result is again an invalid QVariant.
    const std::optional<TRegRow> row = findRegistrationByNumber(m_kind, number);
    return row ? QVariant(row->id) : QVariant();
}

TOutcome TRegWindow::modifyRefusal()
{
    // An audited row cannot be modified; the refusal carries kRegAuditedRefusal.
    return currentAudited() ? TOutcome::refused(kRegAuditedRefusal) : TOutcome::ok();
}

void TRegWindow::modifyRow()
{
    // The row is read again by the current id. A row that no longer exists is skipped silently.
    const std::optional<TRegRow> row = findRegistration(m_kind, currentKey().toLongLong());
    if (!row)
        return;
    TRegDialog* d = dialog();
    d->prepareModify(*row);
    execDialog(d);
}

TOutcome TRegWindow::deleteRefusal()
{
    // An audited row cannot be deleted; the refusal carries kRegAuditedDeleteRefusal.
    return currentAudited() ? TOutcome::refused(kRegAuditedDeleteRefusal) : TOutcome::ok();
}

void TRegWindow::deleteRow()
{
    // A refused delete only shows its reason here.
    const TOutcome r = deleteRegistration(m_kind, currentKey().toLongLong());
    if (!r)
        showMsg(r.reason());
}

void TRegWindow::checkDJ(const QString& number)
{
    // only a registration the list shows is audited
    if (number.isEmpty() || !locate(QStringLiteral("gl_djh"), number))
        return;
    // Whether the audit succeeds or is refused, the list is reread and the cursor returns to that
    // number.
    const TOutcome r = auditRegistration(m_kind, number);
    if (!r)
        showMsg(r.reason());
    reread();
    locate(QStringLiteral("gl_djh"), number);
}

// Cancels the audit of the current row after the question.
void TRegWindow::unCheck()
{
    if (grid()->currentRow() < 0)
        return;
    const QString number = currentText(QStringLiteral("gl_djh"));
    const TRegTexts& t = regTexts(m_kind);
    // receipts and payments ask before they look; registrations look first
    if (regIsSettlement(m_kind) && !askYesNo(t.cancelQuestion))
        return;
    // A row that is already pending is not cancelled; the list is only reread to show its current
    // state.
    if (!currentAudited()) {
        reread();
        return;
    }
    if (!regIsSettlement(m_kind) && !askYesNo(t.cancelQuestion))
        return;
    // Success or not, the list is reread and the cursor returns to the same number.
    const TOutcome r = cancelRegistrationAudit(m_kind, number);
    if (!r)
        showMsg(r.reason());
    reread();
    locate(QStringLiteral("gl_djh"), number);
}

// Audits the current row after the question, or cancels its audit.
void TRegWindow::btnRCheckClick()
{
    // 审核全部's enabled state stands for the audit right here, so the menu item does nothing for an
    // operator without it.
    if (grid()->currentRow() < 0 || !button(QStringLiteral("btn_Check"))->isEnabled())
        return;
    if (currentAudited()) {
        unCheck();
        return;
    }
    if (askYesNo(regTexts(m_kind).auditQuestion))
        checkDJ(currentText(QStringLiteral("gl_djh")));
}

// Audits every pending row of the list after one question. Only the first refusal is shown,
// followed by the totals. For example, 10 listed rows with 3 already audited leave 7 pending; if 6
// of them succeed, regAuditAllResult gets 10 and 6.
void TRegWindow::btn_CheckClick()
{
    if (rowCount() == 0)
        return;
    if (!askYesNo(kRegAuditAllQuestion))
        return;
    // Fetching every row first makes the pass cover the rows not yet read from the database too.
    grid()->fetchAll();
    const int listed = grid()->rowCount();
    // The numbers are collected before any audit, so the audits never depend on grid row
    // positions.
    QStringList pending;
    for (int i = 0; i < listed; ++i)
        if (grid()->text(i, QStringLiteral("k_check")) != QLatin1String("1"))
            pending << grid()->text(i, QStringLiteral("gl_djh"));
    int audited = 0;
    QString firstRefusal;
    for (const QString& number : pending) {
        const TOutcome r = auditRegistration(m_kind, number);
        if (r)
            ++audited;
        else if (firstRefusal.isEmpty())
            firstRefusal = r.reason();
    }
    reread();
    if (!firstRefusal.isEmpty())
        showMsg(firstRefusal);
    showMsg(regAuditAllResult(listed, audited));
}

// Previews the voucher that regVoucher describes for the number; an unknown number shows nothing.
// The shared Q_GoodsPrin query is opened with the voucher's SQL and closed once the preview call
// returns.
void TRegWindow::prinDj(const QString& number)
{
    const std::optional<TRegVoucher> v = regVoucher(m_kind, number);
    if (!v)
        return;
    TReport r;
    r.load(programPath(QStringLiteral("report/") + v->templateFile));
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_GoodsPrin"));
    openQuery(q, v->sql, v->args);
    r.setDataSet(v->dataSet, *q);
    r.setVariables(v->variables);
    r.preview(this);
    q->close();
}

// Prints every row of the list with the kind's list template and the current period as variables.
// Nothing is printed when gridReportRows fails.
void TRegWindow::btn_PrinClick()
{
    TReport r;
    r.load(programPath(QStringLiteral("report/") + regTexts(m_kind).listTemplate));
    TReportDataSet rows;
    if (!gridReportRows(grid(), this, &rows))
        return;
    r.setDataSet(QStringLiteral("frxDBDataset1"), rows);
    r.setVariables(regListPrintVariables(tdate11->dateText(), tdate12->dateText()));
    r.preview(this);
}

void TRegWindow::btn_ExportClick()
{
    // Fetching every row first makes the export hold the whole list, not only the rows read so
    // far.
    grid()->fetchAll();
    grid()->exportToExcel();
}

// ---- The dialog ------------------------------------------------------------------------------

namespace {

// The fields in dialog order: date, amount, then the rounding for receipts and payments only, then
// the note of at most kRegNoteMax characters.
QList<TField> regFields(TRegKind kind)
{
    const TRegTexts& t = regTexts(kind);
    QList<TField> f = {{QStringLiteral("dateCg"), QString(), QStringLiteral("开单日期："), TFieldKind::Date},
                       {QStringLiteral("tgsj"), QString(), t.amountCaption + QStringLiteral("："), TFieldKind::Currency, 2}};
    if (regIsSettlement(kind))
        f << TField{QStringLiteral("tmlje"), QString(), QStringLiteral("抹零金额："), TFieldKind::Currency, 2};
    f << TField{QStringLiteral("tnote"), QString(), QStringLiteral("备注："), TFieldKind::Text, kRegNoteMax, true};
    return f;
}

// Payment leaves the switch and takes the final return, so every kind gets a name.
QString dialogName(TRegKind kind)
{
    switch (kind) {
    case TRegKind::Receivable:
        return QStringLiteral("F_Yskdj_Sele");
    case TRegKind::Payable:
        return QStringLiteral("F_Yfkdj_Sele");
    case TRegKind::Receipt:
        return QStringLiteral("F_Ysksk_Sele");
    case TRegKind::Payment:
        break;
    }
    return QStringLiteral("F_Yfkfk_Sele");
}

} // namespace

// Only receipts and payments get a group title, 客户信息 or 供货商信息; registrations pass an empty one.
TRegDialog::TRegDialog(TRegKind kind, QWidget* parent)
    : TEditDialog({dialogName(kind), regTexts(kind).addCaption,
                   regIsSettlement(kind) ? (regPartnerKind(kind) == TPartnerKind::Customer ? QStringLiteral("客户信息")
                                                                                           : QStringLiteral("供货商信息"))
                                         : QString(),
                   regFields(kind)},
                  parent),
      m_kind(kind)
{
    const bool customer = regPartnerKind(kind) == TPartnerKind::Customer;
    btnCancel->setText(QStringLiteral("退出(Esc)"));
    // The labels go into the base dialog's group when it made one; otherwise they go into the
    // dialog itself.
    QWidget* frame = m_group ? static_cast<QWidget*>(m_group) : this;
    gldjh = namedLabel(frame, QStringLiteral("gldjh"), QString());
    partnerName = namedLabel(frame, customer ? QStringLiteral("kh_name") : QStringLiteral("ghs_name"), QString());
    balance = namedLabel(frame, customer ? QStringLiteral("kh_ye") : QStringLiteral("yfye"), QString());
    // The inserts run in order, so the rows become: number, date, partner, balance, then amount,
    // the optional rounding and the note.
    m_form->insertRow(0, QStringLiteral("单据编号："), gldjh);
    m_form->insertRow(2, regTexts(kind).partnerCaption + QStringLiteral("："), partnerName);
    m_form->insertRow(3, customer ? QStringLiteral("应收金额：") : QStringLiteral("应付金额："), balance);
    setMinimumWidth(380);
    // Changing the date shows the number that date would draw.
    connect(m_fields.control<TDateEdit>(QStringLiteral("dateCg")), &QDateEdit::dateChanged, this, &TRegDialog::dateCgChange);
}

// Resets every piece of state on each call, because the one dialog serves both adds and modifies.
void TRegDialog::prepareAdd(const QString& partnerSn, const QString& name)
{
    applyFormFont(this);
    m_adding = true;
    m_id = 0;
    m_saved.clear();
    m_partnerSn = partnerSn;
    setWindowTitle(regTexts(m_kind).addCaption);
    balance->setText(regBalanceLabel(regPartnerKind(m_kind), partnerSn));
    partnerName->setText(name);
    m_fields.setValue(QStringLiteral("tnote"), QString());
    m_fields.setValue(QStringLiteral("tgsj"), 0.0);
    if (regIsSettlement(m_kind))
        m_fields.setValue(QStringLiteral("tmlje"), 0.0);
    m_fields.setValue(QStringLiteral("dateCg"), QDate::currentDate().toString(kDateFormat));
    // Called directly so the proposed number is shown even when setting the date emits no change,
    // such as two adds on the same day.
    dateCgChange();
    // The if skips a field the kind does not have, such as tmlje on registrations.
    for (const char* name : {"tgsj", "tmlje"})
        if (auto* e = m_fields.control<TCurrencyEdit>(QString::fromLatin1(name)))
            setMoneyEditFormat(e);
    m_fields.control(QStringLiteral("tgsj"))->setFocus();
    adjustSize();
}

void TRegDialog::prepareModify(const TRegRow& row)
{
    applyFormFont(this);
    m_adding = false;
    m_id = row.id;
    m_saved.clear();
    m_partnerSn = row.partnerSn;
    setWindowTitle(regTexts(m_kind).modiCaption);
    balance->setText(regBalanceLabel(regPartnerKind(m_kind), row.partnerSn));
    partnerName->setText(row.partnerName);
    {
        // the row's own number, not the one its date would draw now
        const QSignalBlocker block(m_fields.control(QStringLiteral("dateCg")));
        // Takes only the first ten characters, the date part of a stored date-time text.
        m_fields.setValue(QStringLiteral("dateCg"), row.date.left(10));
    }
    // Set after the date, so the row's stored number is what stays shown.
    gldjh->setText(row.number);
    m_fields.setValue(QStringLiteral("tnote"), row.note);
    m_fields.setValue(QStringLiteral("tgsj"), row.amount);
    if (regIsSettlement(m_kind))
        m_fields.setValue(QStringLiteral("tmlje"), row.rounding);
    for (const char* name : {"tgsj", "tmlje"})
        if (auto* e = m_fields.control<TCurrencyEdit>(QString::fromLatin1(name)))
            setMoneyEditFormat(e);
    m_fields.control(QStringLiteral("tgsj"))->setFocus();
    adjustSize();
}

void TRegDialog::dateCgChange()
{
    // a new date shows the number it would draw; a modified row keeps its stored number
    gldjh->setText(proposedRegNumber(m_kind, m_fields.value(QStringLiteral("dateCg")).toString()));
}

// Ignores the record it is given and reads every value from the controls. An add keeps the new
// number in m_saved only on success; a modify writes the row of m_id.
TOutcome TRegDialog::save(const TRecord&)
{
    TRegInput in;
    in.partnerSn = m_partnerSn;
    in.partnerName = partnerName->text();
    in.date = m_fields.value(QStringLiteral("dateCg")).toString();
    in.amount = m_fields.value(QStringLiteral("tgsj")).toDouble();
    if (regIsSettlement(m_kind))
        in.rounding = m_fields.value(QStringLiteral("tmlje")).toDouble();
    in.note = m_fields.value(QStringLiteral("tnote")).toString();
    if (m_adding) {
        const TResult<QString> r = addRegistration(m_kind, in);
        if (r)
            m_saved = r.value();
        return r.outcome();
    }
    return modifyRegistration(m_kind, m_id, in);
}
