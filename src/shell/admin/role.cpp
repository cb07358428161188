#include "shell/admin/role.h"

#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "widgets/grid.h"
#include "widgets/keys.h"

#include <QShowEvent>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------------
// TF_Role

namespace {
TListSpec roleListSpec()
{
    TListSpec s;
    s.objectName = QStringLiteral("F_Role");
    s.caption = QStringLiteral("角色管理");
    s.size = {560, 420};
    s.columns = {{QStringLiteral("r_sn"), QStringLiteral("角色编号"), 120, TGrid::ColumnKind::Text, nullptr,
                  TGrid::FooterKind::Count, kRowCountCaption},
                 {QStringLiteral("r_name"), QStringLiteral("角色名称"), 300}};
    s.query = &roleList;
    s.buttons = TListWindow::maintenanceButtons();
    s.deleteQuestion = QStringLiteral("您确定要删除选中的角色吗？");
    return s;
}
} // namespace

TF_Role::TF_Role(QWidget* parent) : TListWindow(roleListSpec(), parent)
{
}

bool TF_Role::selectRole(const QString& sn)
{
    return locateKey(sn);
}

QVariant TF_Role::addRow()
{
    gHandOff.mode = QStringLiteral("add");
    TF_Role_Add dlg(-1, this);
    execDialog(&dlg);
    gHandOff.mode.clear();
    return dlg.savedSn().isEmpty() ? QVariant() : QVariant(dlg.savedSn());
}

TOutcome TF_Role::modifyRefusal()
{
    return roleModifyRefusal(currentText(QStringLiteral("r_sn")));
}

void TF_Role::modifyRow()
{
    gHandOff.mode = QStringLiteral("modi");
    {
        TF_Role_Add dlg(currentText(QStringLiteral("id")).toLongLong(), this);
        execDialog(&dlg);
    }
    gHandOff.mode.clear();
}

TOutcome TF_Role::deleteRefusal()
{
    return roleDeleteRefusal(currentText(QStringLiteral("r_sn")));
}

void TF_Role::deleteRow()
{
    deleteRole(currentText(QStringLiteral("id")).toLongLong());
}

// ---------------------------------------------------------------------------------------------
// TF_Role_Add

TF_Role_Add::TF_Role_Add(qint64 roleId, QWidget* parent) : QDialog(parent), m_roleId(roleId)
{
    setObjectName(QStringLiteral("F_Role_Add"));
    setWindowTitle(QStringLiteral("增加角色"));
    resize(420, 560);

    tname = namedEdit(this, QStringLiteral("tname"), 16);
    filterTypedChars(tname);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("角色名称："), this));
    nameRow->addWidget(tname, 1);

    auto* group = new QGroupBox(QStringLiteral("操作权限"), this);
    chkTree = new QTreeWidget(group);
    chkTree->setObjectName(QStringLiteral("chkTree"));
    chkTree->setHeaderHidden(true);
    chkTree->setColumnCount(1);
    chkSele = new QCheckBox(QStringLiteral("全选"), group);
    chkSele->setObjectName(QStringLiteral("chkSele"));
    auto* gl = new QVBoxLayout(group);
    gl->addWidget(chkTree, 1);
    gl->addWidget(chkSele);
    connect(chkSele, &QCheckBox::toggled, this, &TF_Role_Add::setAllChecked);

    const TOkCancelRow buttons = okCancelRow(this);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });

    auto* root = new QVBoxLayout(this);
    root->addLayout(nameRow);
    root->addWidget(group, 1);
    root->addLayout(buttons.row);

    setEnterKey(this, TEnterKey::Ignore);
    formActivate();
}

void TF_Role_Add::showEvent(QShowEvent* e)
{
    tname->setFocus();
    QDialog::showEvent(e);
}

void TF_Role_Add::setChkTree()
{
    chkTree->clear();
    for (const TRightGroup& g : rightsTree()) {
        auto* node = new QTreeWidgetItem(chkTree, {g.caption});
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        node->setData(0, Qt::UserRole, g.column);
        for (const QString& right : g.rights) {
            auto* child = new QTreeWidgetItem(node, {right});
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            child->setCheckState(0, Qt::Unchecked);
        }
        node->setCheckState(0, Qt::Unchecked);
    }
    chkTree->expandAll();
}

void TF_Role_Add::formActivate()
{
    applyFormFont(this);
    tname->clear();
    setChkTree();
    if (gHandOff.mode == QLatin1String("modi") && m_roleId >= 0) {
        tname->setText(roleName(m_roleId));
        const TRoleRightStrings stored = loadRoleRights(m_roleId);
        for (int gi = 0; gi < chkTree->topLevelItemCount(); ++gi) {
            QTreeWidgetItem* node = chkTree->topLevelItem(gi);
            const QString s = stored.value(node->data(0, Qt::UserRole).toString());
            for (int ci = 0; ci < node->childCount(); ++ci) {
                const bool on = ci < s.size() && s.at(ci) == QLatin1Char('1');
                node->child(ci)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
            }
        }
        chkSele->blockSignals(true);
        chkSele->setChecked(false);
        chkSele->blockSignals(false);
    } else {
        // a new role starts with every right granted
        chkSele->blockSignals(true);
        chkSele->setChecked(true);
        chkSele->blockSignals(false);
        setAllChecked(true);
    }
}

void TF_Role_Add::setAllChecked(bool on)
{
    for (int gi = 0; gi < chkTree->topLevelItemCount(); ++gi) {
        QTreeWidgetItem* node = chkTree->topLevelItem(gi);
        for (int ci = 0; ci < node->childCount(); ++ci)
            node->child(ci)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
}

TRoleRightStrings TF_Role_Add::treeRights() const
{
    TRoleRightStrings r;
    for (int gi = 0; gi < chkTree->topLevelItemCount(); ++gi) {
        const QTreeWidgetItem* node = chkTree->topLevelItem(gi);
        QString s;
        for (int ci = 0; ci < node->childCount(); ++ci)
            s += node->child(ci)->checkState(0) == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
        r.insert(node->data(0, Qt::UserRole).toString(), s);
    }
    return r;
}

bool TF_Role_Add::btnOKClick()
{
    const bool modi = gHandOff.mode == QLatin1String("modi");
    const TOutcome result = modi ? modifyRole(m_roleId, tname->text(), treeRights())
                                 : addRole(tname->text(), treeRights(), &m_savedSn);
    if (!result) {
        showMsg(result.reason());
        focusFieldNamedIn(this, result.reason());
        return false;
    }
    accept();
    return true;
}
