/*
 * Builds the customer-type picker and the settings list shared by regions and supplier types.
 * TF_Khgl_Type lists customer types and renames one through TF_Khgl_Type_Sele. On 确定 or a
 * double-click it keeps the current row's sn and name, then accepts. TBasicSetForm serves both
 * regions and supplier types from one Kind: the spec picks the columns and query, and a hidden
 * operate panel edits a name and a default flag. Add and modify share that panel, m_editMode tells
 * btnOKClick which core call to make, and setBtnStatus swaps between the list buttons and the
 * panel.
 */
#include "basicdata/partnertypewin.h"

#include "core/basicdata/basiclists.h"
#include "core/basicdata/partnertypes.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// A text column with the record-count footer, used for the sn column of each list.
TListColumn countColumn(const QString& field, const QString& caption, int width)
{
    return {field, caption, width, TGrid::ColumnKind::Text, nullptr, TGrid::FooterKind::Count, QStringLiteral("记录数：")};
}

// id and kt_default are loaded with the trailing flag set. The buttons offer rename, pick and
// exit, with no add or delete.
TListSpec khTypeSpec()
{
    TListSpec s;
    s.objectName = QStringLiteral("F_Khgl_Type");
    s.caption = QStringLiteral("客户类型");
    s.size = {380, 340};
    s.columns = {countColumn(QStringLiteral("kt_sn"), QStringLiteral("类型编号"), 100),
                 {QStringLiteral("kt_name"), QStringLiteral("类型名称"), 200},
                 {QStringLiteral("id"), QStringLiteral("id"), 40, TGrid::ColumnKind::Text, nullptr, TGrid::FooterKind::None, {}, true},
                 {QStringLiteral("kt_default"), QStringLiteral("kt_default"), 40, TGrid::ColumnKind::Text, nullptr,
                  TGrid::FooterKind::None, {}, true}};
    s.query = [] { return customerTypeList(); };
    s.buttons = {{QStringLiteral("btnModi"), QStringLiteral("修改")},
                 {QStringLiteral("btnOK"), QStringLiteral("确定")},
                 {QStringLiteral("btnExit"), QStringLiteral("退出"), TListButton::Role::Exit}};
    return s;
}

// One spec for both kinds. Regions show sn, name, short code and a check column for the default;
// supplier types show sn, name and default.
TListSpec basicSetSpec(TBasicSetForm::Kind kind)
{
    const bool zone = kind == TBasicSetForm::Kind::Regions;
    TListSpec s;
    s.objectName = zone ? QStringLiteral("F_Zone") : QStringLiteral("F_Ghsgl_Type");
    s.caption = QStringLiteral("基本资料设置");
    s.size = {480, 420};
    if (zone) {
        s.columns = {countColumn(QStringLiteral("z_sn"), QStringLiteral("编号"), 90),
                     {QStringLiteral("z_name"), QStringLiteral("所属地区"), 160},
                     {QStringLiteral("z_jm"), QStringLiteral("简码"), 90},
                     {QStringLiteral("z_default"), QStringLiteral("默认选择"), 70, TGrid::ColumnKind::Check}};
        s.query = [] { return regionList(); };
    } else {
        s.columns = {countColumn(QStringLiteral("gt_sn"), QStringLiteral("编号"), 90),
                     {QStringLiteral("gt_name"), QStringLiteral("供货商类型"), 200},
                     {QStringLiteral("gt_default"), QStringLiteral("默认选择"), 70, TGrid::ColumnKind::Check}};
        s.query = [] { return supplierTypeList(); };
    }
    s.buttons = {{QStringLiteral("btnAdd"), QStringLiteral("添加")},
                 {QStringLiteral("btnModi"), QStringLiteral("修改")},
                 {QStringLiteral("btnDele"), QStringLiteral("删除")},
                 {QStringLiteral("btnExit"), QStringLiteral("退出")}};
    s.keepRow = true;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TF_Khgl_Type

TF_Khgl_Type::TF_Khgl_Type(QWidget* parent) : TListWindow(khTypeSpec(), parent)
{
    connect(button(QStringLiteral("btnModi")), &QAbstractButton::clicked, this, &TF_Khgl_Type::btnModiClick);
    connect(button(QStringLiteral("btnOK")), &QAbstractButton::clicked, this, &TF_Khgl_Type::btnOKClick);
    // A double-click on a data row picks it, the same as 确定.
    connect(grid(), &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            btnOKClick();
    });
}

// The key is taken before the dialog opens so the same row can be found after the reread. The
// dialog's block ends before the reread, and locateKey runs even after a cancel.
void TF_Khgl_Type::btnModiClick()
{
    if (grid()->currentRow() < 0)
        return;
    const QVariant key = currentKey();
    {
        TF_Khgl_Type_Sele dlg(currentText(QStringLiteral("kt_sn")), currentText(QStringLiteral("kt_name")), this);
        execDialog(&dlg);
    }
    reread();
    locateKey(key);
}

// With no current row, the picked sn and name keep their earlier values, yet the window still
// accepts.
void TF_Khgl_Type::btnOKClick()
{
    if (grid()->currentRow() >= 0) {
        m_pickedSn = currentText(QStringLiteral("kt_sn"));
        m_pickedName = currentText(QStringLiteral("kt_name"));
    }
    accept();
}

// The spec names the edit tname, caps it at kCustomerTypeNameMax and turns on the typed-character
// filter. The width stays at the Spec default of 320.
TF_Khgl_Type_Sele::TF_Khgl_Type_Sele(const QString& ktSn, const QString& name, QWidget* parent)
    : TNameDialog({QStringLiteral("F_Khgl_Type_Sele"), QStringLiteral("客户类型修改"), QStringLiteral("类型名称："), QStringLiteral("tname"),
                   kCustomerTypeNameMax, true},
                  name, parent),
      m_sn(ktSn)
{
}

// Renames by the type sn given at construction, using the current edit text. Through btnSaveClick,
// a refusal keeps the dialog open.
TBasicResult TF_Khgl_Type_Sele::save()
{
    return renameCustomerType(m_sn, text());
}

// ---------------------------------------------------------------------------------------------
// TBasicSetForm

TBasicSetForm::TBasicSetForm(Kind kind, QWidget* parent) : TListWindow(basicSetSpec(kind), parent), m_kind(kind)
{
    // A tab bar with a single tab, at index 1, labels which set is shown. Only regions get the
    // search row at index 2, so tKey stays null for supplier types.
    const bool zone = kind == Kind::Regions;
    auto* tabs = new QTabBar(this);
    tabs->setObjectName(QStringLiteral("tabSet"));
    tabs->addTab(zone ? QStringLiteral("所属地区设置") : QStringLiteral("供货商类型设置"));
    m_root->insertWidget(1, tabs);
    if (zone) {
        tKey = namedEdit(this, QStringLiteral("tKey"), kRegionNameMax);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("输入地区信息查询："), this));
        row->addWidget(tKey, 1);
        m_root->insertLayout(2, row);
        // Each edit filters sn, name and short code by regionFilterKey of the typed text.
        connect(tKey, &QLineEdit::textChanged, this,
                [this](const QString& t) { list()->setSearch({QStringLiteral("z_sn"), QStringLiteral("z_name"), QStringLiteral("z_jm")}, regionFilterKey(t)); });
    }

    // The operate panel starts hidden. The name length limit follows the kind, and only supplier
    // type names get the typed-character filter.
    RzPanel_Operate = new QFrame(this);
    RzPanel_Operate->setObjectName(QStringLiteral("RzPanel_Operate"));
    RzPanel_Operate->setFrameShape(QFrame::StyledPanel);
    tname = namedEdit(RzPanel_Operate, QStringLiteral("tname"), zone ? kRegionNameMax : kSupplierTypeNameMax);
    if (!zone)
        filterTypedChars(tname);
    chkDefault = new QCheckBox(QStringLiteral("默认选择"), RzPanel_Operate);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    QPushButton* btnOK = namedButton(RzPanel_Operate, QStringLiteral("btnOK"), QStringLiteral("确定"));
    QPushButton* btnExit2 = namedButton(RzPanel_Operate, QStringLiteral("btnExit2"), QStringLiteral("退出"));
    auto* pl = new QHBoxLayout(RzPanel_Operate);
    pl->addWidget(new QLabel(zone ? QStringLiteral("所属地区：") : QStringLiteral("供货商类型："), RzPanel_Operate));
    pl->addWidget(tname, 1);
    pl->addWidget(chkDefault);
    pl->addWidget(btnOK);
    pl->addWidget(btnExit2);
    m_root->addWidget(RzPanel_Operate);
    RzPanel_Operate->hide();

    connect(button(QStringLiteral("btnAdd")), &QAbstractButton::clicked, this, &TBasicSetForm::btnAddClick2);
    connect(button(QStringLiteral("btnModi")), &QAbstractButton::clicked, this, &TBasicSetForm::setModiValue);
    connect(button(QStringLiteral("btnDele")), &QAbstractButton::clicked, this, &TBasicSetForm::btnDeleClick2);
    // 退出 goes through the virtual btnExitClick, so each subclass decides what leaving hands back.
    connect(button(QStringLiteral("btnExit")), &QAbstractButton::clicked, this, [this] { btnExitClick(); });
    connect(grid(), &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            setModiValue();
    });
    connect(btnOK, &QPushButton::clicked, this, &TBasicSetForm::btnOKClick);
    // The panel's 退出 only swaps back to the list buttons; nothing is saved.
    connect(btnExit2, &QPushButton::clicked, this, [this] { setBtnStatus(true); });
}

// The region search is cleared without firing textChanged, so the filter is reset directly on the
// next line; the blocker ends with the block. The edit mode is cleared and the panel closed before
// the list window's own activation.
void TBasicSetForm::formActivate()
{
    if (tKey) {
        const QSignalBlocker quiet(tKey);
        tKey->clear();
        list()->setSearch({}, QString());
    }
    m_editMode.clear();
    setBtnStatus(true);
    TListWindow::formActivate();
}

// A true flag enables add and modify and hides the panel. A false flag disables both, shows the
// panel and focuses the name. Delete is not touched by either.
void TBasicSetForm::setBtnStatus(bool flag)
{
    button(QStringLiteral("btnAdd"))->setEnabled(flag);
    button(QStringLiteral("btnModi"))->setEnabled(flag);
    RzPanel_Operate->setVisible(!flag);
    if (!flag)
        tname->setFocus();
}

// isVisibleTo(this) tells whether the panel is shown within the window, so the answer does not
// depend on whether the window itself is visible.
bool TBasicSetForm::editing() const
{
    return RzPanel_Operate->isVisibleTo(const_cast<TBasicSetForm*>(this));
}

void TBasicSetForm::btnAddClick2()
{
    m_editMode = QStringLiteral("Add");
    tname->clear();
    chkDefault->setChecked(false);
    setBtnStatus(false);
}

// The default column counts as set only when its text is "1" or "true". Any other text, such as
// "0" or an empty one, leaves the box unchecked.
void TBasicSetForm::setModiValue()
{
    if (grid()->currentRow() < 0)
        return;
    const bool zone = m_kind == Kind::Regions;
    m_editMode = QStringLiteral("Modi");
    tname->setText(currentText(zone ? QStringLiteral("z_name") : QStringLiteral("gt_name")));
    const QString flag = currentText(zone ? QStringLiteral("z_default") : QStringLiteral("gt_default"));
    chkDefault->setChecked(flag == QLatin1String("1") || flag == QLatin1String("true"));
    setBtnStatus(false);
}

// Any mode other than "Modi", empty included, adds. A modify locates the row by its id, and an add
// locates it by the sn the core returns in r.value. On a refusal the panel stays open with its
// text.
void TBasicSetForm::btnOKClick()
{
    const bool zone = m_kind == Kind::Regions;
    const bool def = chkDefault->isChecked();
    TBasicResult r;
    QVariant key;
    if (m_editMode == QLatin1String("Modi")) {
        // The id comes from the row that is current when 确定 is pressed, not from the row that was
        // current when 修改 was pressed.
        const qint64 id = currentText(QStringLiteral("id")).toLongLong();
        r = zone ? modifyRegion(id, tname->text(), def) : modifySupplierType(id, tname->text(), def);
        key = id;
    } else {
        r = zone ? addRegion(tname->text(), def) : addSupplierType(tname->text(), def);
    }
    if (!showBasicResult(r))
        return;
    reread();
    if (key.isValid())
        locateKey(key);
    else
        locate(zone ? QStringLiteral("z_sn") : QStringLiteral("gt_sn"), r.value);
    setBtnStatus(true);
}

// Deletes by the current row's id. Only an ok result rereads the list.
void TBasicSetForm::btnDeleClick2()
{
    if (grid()->currentRow() < 0)
        return;
    const qint64 id = currentText(QStringLiteral("id")).toLongLong();
    if (showBasicResult(m_kind == Kind::Regions ? deleteRegion(id) : deleteSupplierType(id)))
        reread();
}

TF_Ghsgl_Type::TF_Ghsgl_Type(QWidget* parent) : TBasicSetForm(Kind::SupplierTypes, parent)
{
}

// Stores the current row's supplier type name in m_handedBack and accepts, so leaving this window
// also picks a type.
void TF_Ghsgl_Type::btnExitClick()
{
    m_handedBack = currentText(QStringLiteral("gt_name"));
    accept();
}

// Only fixes the kind to regions; exit behaves as TBasicSetForm's own btnExitClick.
TF_Zone::TF_Zone(QWidget* parent) : TBasicSetForm(Kind::Regions, parent)
{
}
