/*
 * The operator list window and its add and modify dialogs. TF_Admin is a TListWindow built from
 * operatorListSpec, and its context menu adds, modifies and deletes an operator, or copies one
 * into m_copy and pastes it back as a new operator. The held copy is dropped on each activation
 * and after each add or modify dialog. TF_AdminEdit builds one form from operatorFields for both
 * dialogs. TF_Admin_Add and TF_Admin_Modi fill the role combo and then the values, and save hands
 * the form to addOperator or modifyOperator according to m_modify.
 */
#include "shell/admin/admin.h"

#include "core/common/text.h"
#include "core/ui/keyedcombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

// ---------------------------------------------------------------------------------------------
// TF_Admin

namespace {
TListSpec operatorListSpec()
{
    TListSpec s;
    s.objectName = QStringLiteral("F_Admin");
    s.caption = QStringLiteral("操作员设置");
    s.size = {720, 480};
    // this list counts its operators as "数量：" (not the lists' 记录数：)
    s.columns = {{QStringLiteral("a_sn"), QStringLiteral("编号"), 100, TGrid::ColumnKind::Text, nullptr,
                  TGrid::FooterKind::Count, QStringLiteral("数量：")},
                 {QStringLiteral("a_name"), QStringLiteral("用户名称"), 200},
                 {QStringLiteral("r_name"), QStringLiteral("所属角色"), 200},
                 {QStringLiteral("a_jy"), QStringLiteral("停用"), 60, TGrid::ColumnKind::Check}};
    s.query = &operatorList;
    s.buttons = TListWindow::maintenanceButtons();
    // Searching matches on either the operator's name or its number.
    s.search.fields = {QStringLiteral("a_name"), QStringLiteral("a_sn")};
    s.search.label = QStringLiteral("请输入操作员的相关信息进行查询：");
    // operator names are stored through safeTextLite: O'Brien as O‘Brien, (1) as typed
    s.search.storedForm = &safeTextLite;
    s.deleteQuestion = QStringLiteral("您确定要删除当前操作员吗！");
    return s;
}
} // namespace

// The menu keeps the object names PopupMenu1 and N1 to N5. Paste starts disabled, and each context
// menu request refreshes it from m_copy.held before the menu is shown.
TF_Admin::TF_Admin(QWidget* parent) : TListWindow(operatorListSpec(), parent)
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* add = m_menu->addAction(QStringLiteral("增加(&V)"), this, &TF_Admin::btnAddClick);
    QAction* modi = m_menu->addAction(QStringLiteral("修改(&W)"), this, &TF_Admin::btnModiClick);
    QAction* dele = m_menu->addAction(QStringLiteral("删除(&X)"), this, &TF_Admin::btnDeleClick);
    m_menu->addSeparator();
    QAction* copy = m_menu->addAction(QStringLiteral("复制操作员(&Y)"), this, &TF_Admin::copyClick);
    m_paste = m_menu->addAction(QStringLiteral("粘贴操作员(&Z)"), this, &TF_Admin::pasteClick);
    add->setObjectName(QStringLiteral("N1"));
    modi->setObjectName(QStringLiteral("N2"));
    dele->setObjectName(QStringLiteral("N3"));
    copy->setObjectName(QStringLiteral("N4"));
    m_paste->setObjectName(QStringLiteral("N5"));
    m_paste->setEnabled(false);
    connect(grid(), &TGrid::contextMenuRequested, this, [this](const QPoint& globalPos) {
        m_paste->setEnabled(m_copy.held);
        m_menu->popup(globalPos);
    });
}

// This clears the held copy and disables paste together, so the menu never offers a paste with
// nothing held.
void TF_Admin::forgetCopy()
{
    m_copy = TOperatorCopy();
    m_paste->setEnabled(false);
}

void TF_Admin::formActivate()
{
    TListWindow::formActivate();
    forgetCopy();
}

// Returns locateKey's result, which is false when no row carries that number.
bool TF_Admin::selectOperator(const QString& sn)
{
    return locateKey(sn);
}

QVariant TF_Admin::addRow()
{
    TF_Admin_Add dlg(this);
    execDialog(&dlg);
    // the list is read again as at an activation: on its first row, nothing held
    forgetCopy();
    return {};
}

void TF_Admin::modifyRow()
{
    // The row's id selects the record the dialog loads and saves.
    TF_Admin_Modi dlg(currentText(QStringLiteral("id")).toLongLong(), this);
    execDialog(&dlg);
    forgetCopy();
}

TOutcome TF_Admin::deleteRefusal()
{
    // Both the number and the name of the current row are passed, so the refusal can name the
    // operator.
    return operatorDeleteRefusal(currentText(QStringLiteral("a_sn")), currentText(QStringLiteral("a_name")));
}

void TF_Admin::deleteRow()
{
    deleteOperator(currentText(QStringLiteral("a_sn")));
}

void TF_Admin::copyClick()
{
    // With no current row nothing is copied, and any copy already held stays.
    if (grid()->currentRow() < 0)
        return;
    m_copy = copyOperator(currentText(QStringLiteral("id")).toLongLong());
    // Paste is enabled only when copyOperator actually returned a held copy.
    m_paste->setEnabled(m_copy.held);
}

void TF_Admin::pasteClick()
{
    if (!m_copy.held)
        return;
    const QString sn = pasteOperator(m_copy);
    // The list is read again before the selection is made, so the pasted operator is in the grid
    // when selectOperator looks for its number.
    reread();
    selectOperator(sn);
}

// ---------------------------------------------------------------------------------------------
// Operator dialogs

namespace {
QList<TField> operatorFields(bool modify)
{
    // The two password fields have no column, so they are never loaded from a record, and save
    // reads them straight from their controls.
    QList<TField> f = {
        {QStringLiteral("tname"), QStringLiteral("a_name"), QStringLiteral("用户名称："), TFieldKind::Text, 16, false, true},
        {QStringLiteral("tpwd"), QString(), QStringLiteral("用户密码："), TFieldKind::Password, 16},
        {QStringLiteral("tpwd1"), QString(), QStringLiteral("再次输入密码："), TFieldKind::Password, 16},
        {QStringLiteral("comRole"), QStringLiteral("r_sn"), QStringLiteral("所属角色："), TFieldKind::Keyed},
        {QStringLiteral("tzreoje"), QStringLiteral("a_zreoje"), QStringLiteral("抹零金额："), TFieldKind::Number, 2, false,
         false, QString(), {}, 0, 999.99, QStringLiteral("￥")},
    };
    // Only the modify form has the 停用 check.
    if (modify)
        f << TField{QStringLiteral("chkJy"), QStringLiteral("a_jy"), QStringLiteral("停用"), TFieldKind::Check};
    return f;
}
} // namespace

TF_AdminEdit::TF_AdminEdit(bool modify, QWidget* parent)
    : TEditDialog({modify ? QStringLiteral("F_Admin_Modi") : QStringLiteral("F_Admin_Add"),
                   modify ? QStringLiteral("修改操作员") : QStringLiteral("增加操作员"), QStringLiteral("操作员信息"),
                   operatorFields(modify)},
                  parent),
      m_modify(modify)
{
    m_fields.control(QStringLiteral("tname"))->setMinimumWidth(220);
    if (modify) {
        // the stored password is a hash and cannot be shown: empty fields keep it
        for (const QString& name : {QStringLiteral("tpwd"), QStringLiteral("tpwd1")})
            m_fields.control<QLineEdit>(name)->setPlaceholderText(QStringLiteral("不修改密码请留空"));
    }
}

void TF_AdminEdit::fillRoles(const QString& selectSn)
{
    // Roles are listed by r_name and keyed by r_sn, so setting "comRole" to a number selects that
    // role.
    fillKeyedCombo(m_fields.control<QComboBox>(QStringLiteral("comRole")), QStringLiteral("jxc_role"), QStringLiteral("r_name"),
                   QString(), QStringLiteral("id"), QStringLiteral("r_sn"));
    // a new operator starts without a role: the first of the list is the administrator's
    if (selectSn.isEmpty())
        m_fields.control<QComboBox>(QStringLiteral("comRole"))->setCurrentIndex(-1);
    else
        m_fields.setValue(QStringLiteral("comRole"), selectSn);
}

TOutcome TF_AdminEdit::save(const TRecord& values)
{
    TOperatorInput in;
    in.name = values.text(QStringLiteral("a_name"));
    // An empty password on modify keeps the stored one, as the placeholder text says.
    in.pwd = m_fields.value(QStringLiteral("tpwd")).toString();
    in.pwd1 = m_fields.value(QStringLiteral("tpwd1")).toString();
    in.roleSn = values.text(QStringLiteral("r_sn"));
    in.zreoje = values.value(QStringLiteral("a_zreoje")).toDouble();
    // The add form has no a_jy field, so a new operator is never disabled.
    in.disabled = m_modify && fromSql<bool>(values.value(QStringLiteral("a_jy")));
    return m_modify ? modifyOperator(m_id, in) : addOperator(in);
}

TF_Admin_Add::TF_Admin_Add(QWidget* parent) : TF_AdminEdit(false, parent)
{
    fillRoles(QString());
    // A new operator starts with a zero 抹零金额.
    m_fields.setValue(QStringLiteral("tzreoje"), 0);
}

TF_Admin_Modi::TF_Admin_Modi(qint64 id, QWidget* parent) : TF_AdminEdit(true, parent)
{
    m_id = id;
    // An id with no stored record gives an empty record, which leaves the form blank.
    const TRecord stored = operatorRecord(id).value_or(TRecord());
    // Roles are filled before load, so the combo already has its items when the stored r_sn is
    // set.
    fillRoles(stored.text(QStringLiteral("r_sn")));
    m_fields.load(stored);
    // For the built-in administrator the role and the 停用 check are locked, so neither can be
    // changed here.
    const bool builtin = stored.text(QStringLiteral("a_sn")) == kBuiltinAdminSn;
    m_fields.control(QStringLiteral("comRole"))->setEnabled(!builtin);
    m_fields.control(QStringLiteral("chkJy"))->setEnabled(!builtin);
}
