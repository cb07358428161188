/*
 * Builds the customer and supplier list windows together with the dialogs they open: add/modify,
 * advanced search and short-code editing. TPartnerList is one TListWindow set up by partnerSpec
 * for either kind, and its query lambda passes m_search to customerList or supplierList only while
 * m_searchActive is set. TPartnerSearchDialog writes straight into the list's search and calls
 * filterData; the quick search, 全部 and an empty advanced search clear that flag again.
 * TPartnerDialog adds when given an empty sn and modifies otherwise; addRow reads its savedSn back
 * to find the new row's id. gHandOff.callerForm is set to callerTag while the type or region form
 * is open and cleared afterwards.
 */
#include "basicdata/partnerwin.h"

#include "basicdata/importdialogs.h"
#include "basicdata/khbj.h"
#include "basicdata/partnertypewin.h"
#include "core/basicdata/basiclists.h"
#include "core/basicdata/partnertypes.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/ui/keyedcombo.h"
#include "forms/docprint.h"
#include "platform/report/report.h"
#include "platform/report/reportengine.h"
#include "widgets/grid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Any kind other than Customer is handled as a supplier throughout this file.
bool isCustomer(TPartnerKind k)
{
    return k == TPartnerKind::Customer;
}

// "kh_" or "ghs_" + name
QString col(TPartnerKind k, const char* name)
{
    // Example: col(Customer, "sn") gives "kh_sn" and col(Supplier, "sn") gives "ghs_sn", so one
    // column list serves both tables.
    return (isCustomer(k) ? QStringLiteral("kh_") : QStringLiteral("ghs_")) + QLatin1String(name);
}

bool truthy(const QString& v)
{
    // Reads a check column's text: "1", "-1" and "true" in any case count as set; anything else,
    // including an empty string, counts as not set.
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("-1");
}

void setMoneyPattern(TColumnFormat& f)
{
    // The footer takes the same pattern, so the column's footer value is shown in the same money
    // form as its cells.
    f.displayFormat = QStringLiteral("￥,0.00;-￥,0.00");
    f.footerFormat = f.displayFormat;
}

// The field names come from col, so both kinds share one layout and differ only in captions, the
// type column's field and the customer-only extras.
TListSpec partnerSpec(TPartnerKind k)
{
    const bool kh = isCustomer(k);
    TListSpec s;
    s.objectName = kh ? QStringLiteral("F_Khgl") : QStringLiteral("F_Ghsgl");
    s.caption = kh ? QStringLiteral("客户信息") : QStringLiteral("供货商信息");
    s.size = {1000, 600};
    // Columns made here use the field name as their caption, a width of 40 and the final flag set
    // to true; the grid still carries their values, which is how btnRForbidClick and btnRJmClick
    // read "id" from the current row.
    auto hidden = [](const QString& f) {
        return TListColumn{f, f, 40, TGrid::ColumnKind::Text, nullptr, TGrid::FooterKind::None, {}, true};
    };
    // The sn column's footer shows the text 记录数, and the name column's footer counts the rows.
    s.columns = {
        {col(k, "sn"), QStringLiteral("编号"), 70, TGrid::ColumnKind::Text, nullptr, TGrid::FooterKind::Text, QStringLiteral("记录数")},
        {col(k, "name"), kh ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"), 170, TGrid::ColumnKind::Text, nullptr,
         TGrid::FooterKind::Count},
        {col(k, "lxr"), QStringLiteral("联系人"), 70},
        {col(k, "tele"), QStringLiteral("联系电话"), 100},
        {kh ? QStringLiteral("ktname") : QStringLiteral("gt_name"), kh ? QStringLiteral("客户类型") : QStringLiteral("供货商类型"), 95},
        {QStringLiteral("z_name"), QStringLiteral("所属地区"), 80},
        {col(k, "lwje"), kh ? QStringLiteral("我方应收金额") : QStringLiteral("我方应付金额"), 115, TGrid::ColumnKind::Number,
         &setMoneyPattern},
        {col(k, "address"), QStringLiteral("联系地址"), 140},
        {col(k, "default"), kh ? QStringLiteral("默认客户") : QStringLiteral("默认供货商"), 95, TGrid::ColumnKind::Check},
        {col(k, "forbid"), QStringLiteral("禁用"), 45, TGrid::ColumnKind::Check},
        {col(k, "jm"), kh ? QStringLiteral("简码 ") : QStringLiteral("简码"), 70},
        {col(k, "note"), QStringLiteral("备注"), 100},
        hidden(QStringLiteral("id")),
        hidden(col(k, "pl")),
    };
    // Only the customer list also carries the type's sn and name as extra columns made by hidden.
    if (kh) {
        s.columns << hidden(QStringLiteral("kt_sn")) << hidden(QStringLiteral("kt_name"));
    }
    s.buttons = {{QStringLiteral("btn_Add"), QStringLiteral("增加"), TListButton::Role::Add, Qt::Key_F8},
                 {QStringLiteral("btn_Modi"), QStringLiteral("修改"), TListButton::Role::Modify, Qt::Key_F9},
                 {QStringLiteral("btn_Dele"), QStringLiteral("删除"), TListButton::Role::Delete}};
    // Only the customer list gets 报价; TF_Khgl connects it, so TF_Ghsgl never looks this button up.
    if (kh)
        s.buttons << TListButton{QStringLiteral("btnBj"), QStringLiteral("报价")};
    s.buttons << TListButton{QStringLiteral("btn_Search"), QStringLiteral("查找")}
              << TListButton{QStringLiteral("btn_Import"), QStringLiteral("导入")}
              << TListButton{QStringLiteral("btn_Prin"), QStringLiteral("打印")}
              << TListButton{QStringLiteral("btn_Export"), QStringLiteral("导出")}
              << TListButton{QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit};
    // The quick search matches against these six fields of the kind's table.
    s.search.fields = {col(k, "sn"), col(k, "name"), col(k, "jm"), col(k, "lxr"), col(k, "tele"), col(k, "address")};
    s.search.label = kh ? QStringLiteral("请输入客户的相关信息进行查询：") : QStringLiteral("请输入供货商的相关信息进行查询：");
    s.search.editLength = 64;
    s.keepRow = true;
    return s;
}

// The small button beside a box that opens a list: a tool button, whose padding leaves room for
// its one character in every skin.
QToolButton* pickButton(QWidget* parent, const QString& name, const QString& text)
{
    // A tool button that shows text only, with a minimum width of 28.
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(28);
    return b;
}

QAction* menuAction(QMenu* menu, const QString& name, const QString& text)
{
    // The object name is set so the action can be found by name; the action is returned so the
    // caller can connect it.
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TPartnerList

TPartnerList::TPartnerList(TPartnerKind kind, QWidget* parent) : TListWindow(partnerSpec(kind), parent), m_kind(kind)
{
    const bool kh = isCustomer(kind);
    // The lambda runs on every reread and checks m_searchActive each time. After searchData it
    // queries with m_search; after searchKeys it queries with an empty TPartnerSearch, that is,
    // with no advanced filter.
    setQuery([this] {
        const TPartnerSearch s = m_searchActive ? m_search : TPartnerSearch{};
        return isCustomer(m_kind) ? customerList(s) : supplierList(s);
    });

    auto* note = new QLabel(kh ? QStringLiteral("(被“禁用”的客户，做销售操作时将不再显示)")
                               : QStringLiteral("(被“禁用”的供货商，做采购操作时将不再显示)"),
                            this);
    note->setObjectName(QStringLiteral("lblForbidNote"));
    note->setStyleSheet(QStringLiteral("color: blue;"));
    // The note goes in at index 2 of the window's root layout.
    m_root->insertWidget(2, note);

    // the quick search clears the advanced search's filter first
    QAbstractButton* search2 = button(QStringLiteral("btnSearch2"));
    // Drops every connection from the quick-search button to this window before adding searchKeys,
    // so the inherited handler does not also run.
    disconnect(search2, nullptr, this, nullptr);
    connect(search2, &QAbstractButton::clicked, this, &TPartnerList::searchKeys);

    connect(button(QStringLiteral("btn_Search")), &QAbstractButton::clicked, this, &TPartnerList::btnSearchClick2);
    connect(button(QStringLiteral("btn_Import")), &QAbstractButton::clicked, this, &TPartnerList::btnImportClick);
    connect(button(QStringLiteral("btn_Prin")), &QAbstractButton::clicked, this, &TPartnerList::btnPrinClick);
    connect(button(QStringLiteral("btn_Export")), &QAbstractButton::clicked, this, &TPartnerList::btnExportClick);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    connect(menuAction(m_popup, QStringLiteral("btnRAdd"), QStringLiteral("增加(&S)")), &QAction::triggered, this,
            &TListWindow::btnAddClick);
    connect(menuAction(m_popup, QStringLiteral("btnRModi"), QStringLiteral("修改(&T)")), &QAction::triggered, this,
            &TListWindow::btnModiClick);
    connect(menuAction(m_popup, QStringLiteral("btnRDel"), QStringLiteral("删除(&U)")), &QAction::triggered, this,
            &TListWindow::btnDeleClick);
    connect(menuAction(m_popup, QStringLiteral("btnRSearch"), QStringLiteral("查找(&X)")), &QAction::triggered, this,
            &TPartnerList::btnSearchClick2);
    connect(menuAction(m_popup, QStringLiteral("btnRPrin"), QStringLiteral("打印(&Z)")), &QAction::triggered, this,
            &TPartnerList::btnPrinClick);
    m_popup->addSeparator();
    // Kept as a member so the context-menu handler can set its check mark from the row under the
    // menu.
    btnRForbid = menuAction(m_popup, QStringLiteral("btnRForbid"), QStringLiteral("禁用(&V)"));
    btnRForbid->setCheckable(true);
    connect(btnRForbid, &QAction::triggered, this, &TPartnerList::btnRForbidClick);
    connect(menuAction(m_popup, QStringLiteral("btnRJm"), QStringLiteral("修改简码(&W)")), &QAction::triggered, this,
            &TPartnerList::btnRJmClick);
    connect(menuAction(m_popup, QStringLiteral("btnRAll"), QStringLiteral("全部(&Y)")), &QAction::triggered, this, [this] {
        // The quick-search text is cleared first, so searchKeys then lifts both the advanced
        // filter and the quick filter.
        searchEdit()->clear();
        searchKeys();
    });
    connect(grid(), &TGrid::contextMenuRequested, this, [this](const QPoint& p) {
        // With no current row, the check mark keeps whatever state it had the last time.
        if (grid()->currentRow() >= 0)
            btnRForbid->setChecked(truthy(currentText(col(m_kind, "forbid"))));
        m_popup->popup(p);
    });
}

QString TPartnerList::snField() const
{
    return col(m_kind, "sn");
}

bool TPartnerList::selectPartner(const QString& sn)
{
    // Returns locate's result for the sn column of this kind.
    return locate(snField(), sn);
}

void TPartnerList::searchKeys()
{
    // The flag is cleared and the data reread before the base quick search runs, so the quick
    // filter applies to the unfiltered query.
    if (m_searchActive) {
        m_searchActive = false;
        reread();
    }
    btnSearchClick();
}

void TPartnerList::filterData()
{
    // When every field of the advanced search is empty, this falls back to showing all rows, the
    // same as 全部.
    if (m_search.isEmpty()) {
        searchEdit()->clear();
        searchKeys();
        return;
    }
    m_searchActive = true;
    // Clears the list's own quick-search filter, so only m_search narrows the rows once the query
    // is reread.
    list()->setSearch({}, QString());
    reread();
}

void TPartnerList::btnSearchClick2()
{
    TPartnerSearchDialog dlg(this, this);
    execDialog(&dlg);
}

QVariant TPartnerList::addRow()
{
    // Nothing is passed on to the add form through callerForm.
    gHandOff.callerForm.clear();
    TPartnerDialog dlg(m_kind, QString(), this);
    dlg.setObjectName(isCustomer(m_kind) ? QStringLiteral("F_Khgl_Add") : QStringLiteral("F_Ghsgl_Add"));
    execDialog(&dlg);
    // A cancelled dialog leaves savedSn empty, so no row id is returned.
    if (dlg.savedSn().isEmpty())
        return {};
    if (isCustomer(m_kind)) {
        const auto row = findCustomer(dlg.savedSn());
        // Returns the id of the row just added, looked up by its sn; the result is an empty
        // QVariant when the lookup finds no row.
        return row ? QVariant(row->id) : QVariant();
    }
    const auto row = findSupplier(dlg.savedSn());
    return row ? QVariant(row->id) : QVariant();
}

void TPartnerList::modifyRow()
{
    // A non-empty sn puts the dialog in modify mode, and it loads that partner itself.
    TPartnerDialog dlg(m_kind, currentText(snField()), this);
    dlg.setObjectName(isCustomer(m_kind) ? QStringLiteral("F_Khgl_Modi") : QStringLiteral("F_Ghsgl_Modi"));
    execDialog(&dlg);
}

void TPartnerList::deleteRow()
{
    const QString sn = currentText(snField());
    // The delete function decides whether the row may go; showBasicResult shows its result.
    showBasicResult(isCustomer(m_kind) ? deleteCustomer(sn) : deleteSupplier(sn));
}

// checked is the menu action's new state. The flag is written by id, then the list is reread and
// moved back to the same row.
void TPartnerList::btnRForbidClick(bool checked)
{
    if (grid()->currentRow() < 0)
        return;
    // The id comes from the hidden "id" column; toLongLong gives 0 when that text is not a number.
    const qint64 id = currentText(QStringLiteral("id")).toLongLong();
    if (isCustomer(m_kind))
        setCustomerForbidden(id, checked);
    else
        setSupplierForbidden(id, checked);
    // The key is taken before the reread so the same row can be found again once the data is
    // reloaded.
    const QVariant key = currentKey();
    reread();
    locateKey(key);
}

// TF_Ghsgl_Jm only edits the text; the code is written here, by id, and only when the dialog is
// accepted.
void TPartnerList::btnRJmClick()
{
    if (grid()->currentRow() < 0)
        return;
    const qint64 id = currentText(QStringLiteral("id")).toLongLong();
    const QVariant key = currentKey();
    TF_Ghsgl_Jm dlg(currentText(col(m_kind, "name")), currentText(col(m_kind, "jm")), this);
    if (execDialog(&dlg) != QDialog::Accepted)
        return;
    if (isCustomer(m_kind))
        setCustomerShortCode(id, dlg.code());
    else
        setSupplierShortCode(id, dlg.code());
    reread();
    locateKey(key);
}

void TPartnerList::btnPrinClick()
{
    // An empty grid opens no report.
    if (grid()->rowCount() == 0)
        return;
    TReport report;
    // Loads the kind's list template from the report folder under the program path.
    report.load(programPath(QStringLiteral("report/") +
                            (isCustomer(m_kind) ? kCustomerListTemplate : kSupplierListTemplate)));
    // what the grid shows, as filtered
    TReportDataSet rows;
    // The report uses the rows the grid shows, so any filter in force carries over to the
    // printout; if the rows cannot be gathered, no preview opens.
    if (!gridReportRows(grid(), this, &rows))
        return;
    report.setDataSet(kPartnerListDataSet, rows);
    report.preview(this);
}

void TPartnerList::btnExportClick()
{
    grid()->exportToExcel();
}

void TPartnerList::btnImportClick()
{
    // The list is reread after the wizard whatever it did, so any imported rows appear.
    if (isCustomer(m_kind))
        execCustomerImportWizard(this);
    else
        execSupplierImportWizard(this);
    reread();
}

TF_Khgl::TF_Khgl(QWidget* parent) : TPartnerList(TPartnerKind::Customer, parent)
{
    connect(button(QStringLiteral("btnBj")), &QAbstractButton::clicked, this, &TF_Khgl::btnBjClick);
}

void TF_Khgl::btnBjClick()
{
    if (grid()->currentRow() < 0)
        return;
    // The customer's sn is left in gHandOff.kh_sn only while the quote dialog is open.
    gHandOff.kh_sn = currentText(QStringLiteral("kh_sn"));
    {
        // The inner block destroys the dialog before kh_sn is cleared.
        TF_Khbj dlg(gHandOff.kh_sn, currentText(QStringLiteral("kh_name")), this);
        execDialog(&dlg);
    }
    gHandOff.kh_sn.clear();
}

TF_Ghsgl::TF_Ghsgl(QWidget* parent) : TPartnerList(TPartnerKind::Supplier, parent)
{
}

// ---------------------------------------------------------------------------------------------
// TPartnerDialog

TPartnerDialog::TPartnerDialog(TPartnerKind kind, const QString& sn, QWidget* parent) : QDialog(parent), m_kind(kind), m_sn(sn)
{
    const bool kh = isCustomer(kind);
    // An empty sn means add mode; it also picks the object name and the title below.
    const bool add = sn.isEmpty();
    setObjectName(kh ? (add ? QStringLiteral("F_Khgl_Add") : QStringLiteral("F_Khgl_Modi"))
                     : (add ? QStringLiteral("F_Ghsgl_Add") : QStringLiteral("F_Ghsgl_Modi")));
    setWindowTitle(kh ? (add ? QStringLiteral("增加客户") : QStringLiteral("修改客户"))
                      : (add ? QStringLiteral("添加供货商") : QStringLiteral("修改供货商")));

    tName = namedEdit(this, col(kind, "name"), kPartnerNameMax);
    filterTypedChars(tName);
    comType = new QComboBox(this);
    comType->setObjectName(QStringLiteral("comType"));
    QToolButton* btnType = pickButton(this, QStringLiteral("btnType"), QStringLiteral("…"));
    tZone = namedEdit(this, QStringLiteral("tZone"), kh ? kCustomerRegionMax : kSupplierRegionMax);
    tZone->setToolTip(QStringLiteral("不存在的地区保存后会自动加入"));
    QToolButton* btnZone = pickButton(this, QStringLiteral("btnZone"), QStringLiteral("▼"));
    tLxr = namedEdit(this, col(kind, "lxr"), kh ? kCustomerContactMax : kSupplierContactMax);
    tTele = namedEdit(this, col(kind, "tele"), kPartnerTeleMax);
    tLwje = new QDoubleSpinBox(this);
    tLwje->setObjectName(col(kind, "lwje"));
    tLwje->setButtonSymbols(QAbstractSpinBox::NoButtons);
    tLwje->setDecimals(2);
    // The range allows up to two decimals, from -9999999.99 to 99999999.99, and starts at 0 (set
    // further down) for a new partner.
    tLwje->setRange(-9999999.99, 99999999.99);
    chkDefault = new QCheckBox(kh ? QStringLiteral("默认客户") : QStringLiteral("默认供货商"), this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    chkForbid = new QCheckBox(QStringLiteral("禁用"), this);
    chkForbid->setObjectName(QStringLiteral("chkForbid"));
    tAddress = namedEdit(this, col(kind, "address"), kPartnerAddressMax);
    tNote = namedEdit(this, col(kind, "note"), kh ? kCustomerNoteMax : kSupplierNoteBoxMax);

    auto* g = new QGridLayout;
    auto label = [this](const QString& t) { return new QLabel(t, this); };
    g->addWidget(label(kh ? QStringLiteral("客户名称：") : QStringLiteral("供货商名称：")), 0, 0);
    g->addWidget(tName, 0, 1, 1, 4);
    g->addWidget(label(kh ? QStringLiteral("客户类型：") : QStringLiteral("供货商类型：")), 1, 0);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(comType, 1);
    typeRow->addWidget(btnType);
    g->addLayout(typeRow, 1, 1);
    g->addWidget(label(QStringLiteral("所属地区：")), 1, 3);
    auto* zoneRow = new QHBoxLayout;
    zoneRow->addWidget(tZone, 1);
    zoneRow->addWidget(btnZone);
    g->addLayout(zoneRow, 1, 4);
    g->addWidget(label(QStringLiteral("联系人：")), 2, 0);
    g->addWidget(tLxr, 2, 1);
    g->addWidget(label(QStringLiteral("联系电话：")), 2, 3);
    g->addWidget(tTele, 2, 4);
    g->addWidget(label(kh ? QStringLiteral("期初应收：") : QStringLiteral("期初应付：")), 3, 0);
    g->addWidget(tLwje, 3, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(chkDefault);
    boxes->addWidget(chkForbid);
    boxes->addStretch();
    g->addLayout(boxes, 3, 3, 1, 2);
    g->addWidget(label(QStringLiteral("联系地址：")), 4, 0);
    g->addWidget(tAddress, 4, 1, 1, 4);
    g->addWidget(label(QStringLiteral("备        注：")), 5, 0);
    g->addWidget(tNote, 5, 1, 1, 4);
    g->setColumnMinimumWidth(2, 12);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);

    // the region drop-down
    cxPanelZone = new QFrame(this);
    cxPanelZone->setObjectName(QStringLiteral("cxPanelZone"));
    cxPanelZone->setFrameShape(QFrame::StyledPanel);
    // The paged query behind the region drop-down; its filter follows what is typed in tZone.
    zoneList = new TPagedQuery(this);
    zoneGrid = new TGrid(cxPanelZone);
    zoneGrid->setObjectName(QStringLiteral("cxGridZone"));
    zoneGrid->setReadOnly(true);
    zoneGrid->setAutoColumnWidths(true);
    zoneGrid->addColumn(QStringLiteral("z_sn"), QStringLiteral("编号"), 80);
    zoneGrid->addColumn(QStringLiteral("z_name"), QStringLiteral("所属地区"), 160);
    zoneGrid->addColumn(QStringLiteral("z_jm"), QStringLiteral("简码"), 80);
    zoneGrid->setModel(zoneList);
    zoneGrid->setMinimumHeight(140);
    QPushButton* btnZAdd = namedButton(cxPanelZone, QStringLiteral("btnZAdd"), QStringLiteral("添加(F8)"));
    QPushButton* btnZOK = namedButton(cxPanelZone, QStringLiteral("btnZOK"), QStringLiteral("确定(F5)"));
    QPushButton* btnZExit = namedButton(cxPanelZone, QStringLiteral("btnZExit"), QStringLiteral("退出(Esc)"));
    auto* zl = new QVBoxLayout(cxPanelZone);
    zl->addWidget(zoneGrid, 1);
    auto* zb = new QHBoxLayout;
    zb->addStretch();
    zb->addWidget(btnZAdd);
    zb->addWidget(btnZOK);
    zb->addWidget(btnZExit);
    zl->addLayout(zb);
    // Hidden until btnZone toggles it.
    cxPanelZone->hide();

    auto* red = new QLabel(kh ? QStringLiteral("(期初应收:新增此客户时,此客户目前欠我方的货款金额,可以在往来帐款\n中的应收款功能输入期初金额.)")
                              : QStringLiteral("(期初应付:新增此供应商时,我方目前欠此供应商的货款金额.\n可以在往来帐款的应付款功能中输入期初金额.)"),
                           this);
    red->setObjectName(QStringLiteral("lblOpeningNote"));
    red->setStyleSheet(QStringLiteral("color: red;"));
    red->setWordWrap(true);

    const TOkCancelRow ok = okCancelRow(this);
    ok.ok->setObjectName(QStringLiteral("btnOK"));
    ok.ok->setText(QStringLiteral("确定(F5)"));
    ok.cancel->setObjectName(QStringLiteral("btnCancel"));
    ok.cancel->setText(QStringLiteral("取消(Esc)"));
    // saveValue closes the dialog only on success; on an error the dialog stays open with the
    // faulty field focused.
    connect(ok.ok, &QPushButton::clicked, this, [this] { saveValue(); });

    auto* root = new QVBoxLayout(this);
    root->addLayout(g);
    root->addWidget(cxPanelZone);
    root->addWidget(red);
    root->addLayout(ok.row);

    connect(btnType, &QToolButton::clicked, this, &TPartnerDialog::btnTypeClick);
    connect(btnZone, &QToolButton::clicked, this, &TPartnerDialog::btnZoneClick);
    bindChooserKey(comType, btnType);
    bindChooserKey(tZone, btnZone);
    connect(btnZOK, &QPushButton::clicked, this, &TPartnerDialog::btnZOKClick);
    connect(btnZExit, &QPushButton::clicked, cxPanelZone, &QWidget::hide);
    connect(btnZAdd, &QPushButton::clicked, this, &TPartnerDialog::btnZAddClick);
    connect(zoneGrid, &TGrid::rowDoubleClicked, this, [this](int row) {
        // A double click takes the clicked region, the same as 确定.
        if (row >= 0)
            btnZOKClick();
    });
    // textEdited fires only on user typing and not on setText, so filling tZone from the drop-down
    // or from loadRow does not refilter the list.
    connect(tZone, &QLineEdit::textEdited, this, [this](const QString& t) {
        zoneList->setSearch({QStringLiteral("z_sn"), QStringLiteral("z_name"), QStringLiteral("z_jm")}, regionFilterKey(t));
    });
    setEnterKey(this, TEnterKey::NextField);
    // F5 saves also while the region drop-down is open; F8 adds a region there, Esc leaves it
    TKeyPreview::of(this)->bind(Qt::Key_F5, [this] { saveValue(); });
    // F8 clicks btnZAdd, which opens the region form even while the drop-down is closed.
    TKeyPreview::of(this)->bind(Qt::Key_F8, btnZAdd);
    bindEscClose(this);

    // set up once per opening: what a type list or the region form hands back stays
    applyFormFont(this);
    // The types must be filled before loadRow, since showPartner looks the partner's type up by
    // its text.
    fillTypes();
    zoneList->setSelect(regionList());
    zoneList->open();
    tLwje->setValue(0);
    if (!add)
        loadRow();
    tName->setFocus();
    resize(620, sizeHint().height());
}

QString TPartnerDialog::callerTag() const
{
    // Example: a customer being modified gives "khgl_modi"; a supplier being added gives
    // "ghsgl_add".
    return (isCustomer(m_kind) ? QStringLiteral("khgl_") : QStringLiteral("ghsgl_")) +
           (m_sn.isEmpty() ? QStringLiteral("add") : QStringLiteral("modi"));
}

void TPartnerDialog::fillTypes()
{
    // Customer entries are keyed by kt_sn so saveValue can read the sn with getComboKey. Supplier
    // entries are plain names after a blank first entry, so a supplier can have no type; index 0
    // selects that blank entry for suppliers.
    comType->clear();
    if (isCustomer(m_kind)) {
        for (const TCustomerType& t : listCustomerTypes())
            addKeyedItem(comType, t.kt_name, t.kt_sn);
    } else {
        comType->addItem(QString());
        for (const TSupplierType& t : listSupplierTypes())
            comType->addItem(t.gt_name);
    }
    comType->setCurrentIndex(comType->count() > 0 ? 0 : -1);
}

// What the dialog shows of a partner, whichever kind it is.
struct TPartnerDialog::Shown
{
    QString name, contact, tele, address, note, type, region;
    double opening = 0;
    bool isDefault = false;
    bool forbidden = false;
};

void TPartnerDialog::showPartner(const Shown& p)
{
    tName->setText(p.name);
    tLxr->setText(p.contact);
    tTele->setText(p.tele);
    tLwje->setValue(p.opening);
    tAddress->setText(p.address);
    tNote->setText(p.note);
    // findText gives -1 for a type not in the list, which leaves the box with no selection.
    comType->setCurrentIndex(comType->findText(p.type));
    tZone->setText(p.region);
    chkDefault->setChecked(p.isDefault);
    chkForbid->setChecked(p.forbidden);
}

TPartnerDialog::Shown TPartnerDialog::shownPartner() const
{
    return {tName->text(), tLxr->text(), tTele->text(), tAddress->text(), tNote->text(), comType->currentText(), tZone->text(),
            tLwje->value(), chkDefault->isChecked(), chkForbid->isChecked()};
}

void TPartnerDialog::loadRow()
{
    if (isCustomer(m_kind)) {
        const auto edit = openCustomerEdit(m_sn);
        // When the partner cannot be opened, the fields keep their empty add-mode values.
        if (!edit)
            return;
        const TCustomerRow& r = edit->row;
        showPartner({r.kh_name, r.kh_lxr, r.kh_tele, r.kh_address, r.kh_note, r.ktname, r.z_name, r.kh_lwje, r.kh_default, r.kh_forbid});
        // The edit data decides whether the customer's type and opening amount may still be
        // changed.
        comType->setEnabled(edit->typeEditable);
        tLwje->setEnabled(edit->openingEditable);
    } else {
        const auto edit = openSupplierEdit(m_sn);
        if (!edit)
            return;
        const TSupplierRow& r = edit->row;
        showPartner({r.ghs_name, r.ghs_lxr, r.ghs_tele, r.ghs_address, r.ghs_note, r.gt_name, r.z_name, r.ghs_lwje, r.ghs_default,
              r.ghs_forbid});
        // For suppliers only the opening amount can be locked here; the type box stays enabled.
        tLwje->setEnabled(edit->openingEditable);
    }
}

bool TPartnerDialog::saveValue()
{
    const Shown p = shownPartner();
    TBasicResult r;
    if (isCustomer(m_kind)) {
        // Customers are saved with the selected type's kt_sn key and suppliers with the type's
        // name; the region goes in as the typed text.
        const TCustomerInput in{p.name, getComboKey(comType, comType->currentIndex()), p.region, p.contact, p.tele, p.address, p.note,
                                p.opening, p.isDefault, p.forbidden};
        r = m_sn.isEmpty() ? addCustomer(in) : modifyCustomer(m_sn, in);
    } else {
        const TSupplierInput in{p.name, p.type, p.region, p.contact, p.tele, p.address, p.note, p.opening, p.isDefault, p.forbidden};
        r = m_sn.isEmpty() ? addSupplier(in) : modifySupplier(m_sn, in);
    }
    // On failure, focusFieldNamedIn uses the error message to pick the field to focus, and the
    // dialog stays open.
    if (!showBasicResult(r)) {
        // on to the field the message names, to mend it
        focusFieldNamedIn(this, r.message);
        return false;
    }
    if (m_sn.isEmpty())
        m_savedSn = r.value;
    accept();
    return true;
}

void TPartnerDialog::btnTypeClick()
{
    gHandOff.callerForm = callerTag();
    if (isCustomer(m_kind)) {
        TF_Khgl_Type dlg(this);
        execDialog(&dlg);
        // the built-in customer keeps its type
        if (!dlg.pickedSn().isEmpty() && comType->isEnabled()) {
            fillTypes();
            comType->setCurrentIndex(comType->findText(dlg.pickedName()));
        }
    } else {
        const QString before = comType->currentText();
        TF_Ghsgl_Type dlg(this);
        execDialog(&dlg);
        fillTypes();
        // The supplier list is always refilled, since the form may have added, renamed or deleted
        // types. If it was accepted the handed-back type is selected, otherwise the earlier text;
        // a name that is no longer present leaves no selection.
        comType->setCurrentIndex(comType->findText(dlg.result() == QDialog::Accepted ? dlg.handedBack() : before));
    }
    gHandOff.callerForm.clear();
}

void TPartnerDialog::btnZoneClick()
{
    // The same button opens and closes the drop-down; the grid takes the focus only when it opens.
    cxPanelZone->setVisible(!cxPanelZone->isVisible());
    if (cxPanelZone->isVisible())
        zoneGrid->setFocus();
}

void TPartnerDialog::btnZOKClick()
{
    // With no current row, the region text stays as it was, but the panel still closes.
    if (zoneGrid->currentRow() >= 0)
        tZone->setText(zoneGrid->currentText(QStringLiteral("z_name")));
    cxPanelZone->hide();
}

void TPartnerDialog::btnZAddClick()
{
    gHandOff.callerForm = callerTag();
    {
        // The inner block destroys the region form before the drop-down's query is reloaded, so
        // regions added there show up in the list.
        TF_Zone dlg(this);
        execDialog(&dlg);
    }
    zoneList->reload();
    gHandOff.callerForm.clear();
}

// ---------------------------------------------------------------------------------------------
// TPartnerSearchDialog

TPartnerSearchDialog::TPartnerSearchDialog(TPartnerList* list, QWidget* parent) : QDialog(parent), m_list(list)
{
    const bool kh = isCustomer(list->kind());
    setObjectName(kh ? QStringLiteral("F_Khgl_Search") : QStringLiteral("F_Ghsgl_Search"));
    setWindowTitle(kh ? QStringLiteral("客户查找") : QStringLiteral("供货商查找"));
    tName = namedEdit(this, kh ? QStringLiteral("tname") : QStringLiteral("ghs_name"), kPartnerSearchNameMax);
    tLxr = namedEdit(this, kh ? QStringLiteral("tlxr") : QStringLiteral("ghs_lxr"), 16);
    tTele = namedEdit(this, kh ? QStringLiteral("ttele") : QStringLiteral("ghs_tele"), 32);
    tAddress = namedEdit(this, kh ? QStringLiteral("taddress") : QStringLiteral("ghs_address"), kPartnerSearchAddressMax);
    comType = new QComboBox(this);
    comType->setObjectName(QStringLiteral("comType"));
    comZone = new QComboBox(this);
    comZone->setObjectName(QStringLiteral("comZone"));
    // The blank first entry stands for no filter, since searchData trims it to an empty string.
    comType->addItem(QString());
    if (kh) {
        for (const TCustomerType& t : listCustomerTypes())
            comType->addItem(t.kt_name);
    } else {
        for (const TSupplierType& t : listSupplierTypes())
            comType->addItem(t.gt_name);
    }
    comZone->addItem(QString());
    for (const TRegion& z : listRegions())
        comZone->addItem(z.z_name);

    auto* g = new QGridLayout;
    // Each pair becomes one grid row, with the label in column 0 and the field in column 1.
    const QList<QPair<QString, QWidget*>> rows = {{kh ? QStringLiteral("客户名称：") : QStringLiteral("供货商名称："), tName},
                                                  {QStringLiteral("联系人："), tLxr},
                                                  {QStringLiteral("联系电话："), tTele},
                                                  {QStringLiteral("联系地址："), tAddress},
                                                  {kh ? QStringLiteral("客户类型：") : QStringLiteral("供货商类型："), comType},
                                                  {QStringLiteral("所属地区："), comZone}};
    for (int i = 0; i < rows.size(); ++i) {
        g->addWidget(new QLabel(rows.at(i).first, this), i, 0);
        g->addWidget(rows.at(i).second, i, 1);
    }
    const TOkCancelRow ok = okCancelRow(this);
    ok.ok->setObjectName(QStringLiteral("btnOK"));
    ok.ok->setText(QStringLiteral("确定(F5)"));
    ok.cancel->setObjectName(QStringLiteral("btnCancel"));
    ok.cancel->setText(QStringLiteral("取消(Esc)"));
    connect(ok.ok, &QPushButton::clicked, this, &TPartnerSearchDialog::searchData);
    auto* root = new QVBoxLayout(this);
    root->addLayout(g);
    root->addLayout(ok.row);
    setEnterKey(this, TEnterKey::NextField);
    applyFormFont(this);
    tName->setFocus();
    resize(400, sizeHint().height());
}

void TPartnerSearchDialog::searchData()
{
    // Writes into the list's own TPartnerSearch by reference, so the filter stays in force for
    // later rereads until it is cleared.
    TPartnerSearch& s = m_list->search();
    // Every value is trimmed, so a field holding only spaces counts as empty; when all of them are
    // empty, filterData shows every row.
    s.name = tName->text().trimmed();
    s.contact = tLxr->text().trimmed();
    s.tele = tTele->text().trimmed();
    s.address = tAddress->text().trimmed();
    s.type = comType->currentText().trimmed();
    s.region = comZone->currentText().trimmed();
    m_list->filterData();
    accept();
}

// ---------------------------------------------------------------------------------------------
// TF_Ghsgl_Jm

TF_Ghsgl_Jm::TF_Ghsgl_Jm(const QString& name, const QString& shortCode, QWidget* parent)
    : TNameDialog({QStringLiteral("F_Ghsgl_Jm"), QStringLiteral("修改简码"), QStringLiteral("简        码："), QStringLiteral("tjm"),
                   kPartnerShortCodeMax, true},
                  shortCode, parent)
{
    // the list writes the code after 保存
    m_root->insertWidget(0, namedLabel(this, QStringLiteral("lName"), name));
}

bool execSupplierAddDialog(QWidget* parent)
{
    TF_Ghsgl_Add dlg(parent);
    // These wrappers return true only when the dialog was accepted.
    return execDialog(&dlg) == QDialog::Accepted;
}

bool execSupplierModifyDialog(const QString& sn, QWidget* parent)
{
    TF_Ghsgl_Modi dlg(sn, parent);
    return execDialog(&dlg) == QDialog::Accepted;
}

bool execCustomerModifyDialog(const QString& sn, QWidget* parent)
{
    TF_Khgl_Modi dlg(sn, parent);
    return execDialog(&dlg) == QDialog::Accepted;
}
