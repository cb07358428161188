#include "shell/admin/admin.h"

#include "core/dbo.h"
#include "core/prompt.h"
#include "core/session.h"
#include "core/text.h"
#include "core/ui/keyedcombo.h"
#include "shell/admin/adminui.h"
#include "widgets/grid.h"
#include "widgets/keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kAdminSql = QStringLiteral(
    "select a.*,b.r_name from jxc_admin a,jxc_role b where a.r_sn=b.r_sn order by a.id");
}

// ---------------------------------------------------------------------------------------------
// TF_Admin

TF_Admin::TF_Admin(QWidget* parent) : TAdminListForm(QStringLiteral("Q_Admin"), kAdminSql, parent)
{
    setObjectName(QStringLiteral("F_Admin"));
    setWindowTitle(QStringLiteral("操作员设置"));
    resize(720, 480);

    tkey = namedEdit(this, QStringLiteral("tkey"), 32);
    filterTypedChars(tkey);
    btnSearch2 = namedButton(this, QStringLiteral("btnSearch2"), QStringLiteral("查询(F2)"));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("请输入操作员的相关信息进行查询："), this));
    search->addWidget(tkey, 1);
    search->addWidget(btnSearch2);
    m_root->insertLayout(1, search);
    // the search row comes between the buttons and the list when tabbing
    setTabOrder(btn_Exit, tkey);
    setTabOrder(tkey, btnSearch2);
    setTabOrder(btnSearch2, cxGridView);

    cxGridView->addColumn(QStringLiteral("a_sn"), QStringLiteral("编号"), 100);
    cxGridView->addColumn(QStringLiteral("a_name"), QStringLiteral("用户名称"), 200);
    cxGridView->addColumn(QStringLiteral("r_name"), QStringLiteral("所属角色"), 200);
    cxGridView->addColumn(QStringLiteral("a_jy"), QStringLiteral("停用"), 60, TGrid::ColumnKind::Check);
    cxGridView->setFooter(QStringLiteral("a_sn"), TGrid::FooterKind::Count, kRowCountCaption);
    bindList();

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
    connect(cxGridView, &TGrid::contextMenuRequested, this, [this](const QPoint& globalPos) {
        m_paste->setEnabled(m_copy.held);
        m_menu->popup(globalPos);
    });

    connect(btnSearch2, &QPushButton::clicked, this, &TF_Admin::btnSearch2Click);
    TKeyPreview::of(this)->bind(Qt::Key_F2, btnSearch2);
}

void TF_Admin::formActivate()
{
    TAdminListForm::formActivate();
    m_copy = TOperatorCopy();
    m_paste->setEnabled(false);
}

bool TF_Admin::selectOperator(const QString& sn)
{
    return cxGridView->locate(QStringLiteral("a_sn"), sn);
}

void TF_Admin::btnAddClick()
{
    TF_Admin_Add dlg(this);
    execDialog(&dlg);
    formActivate();
}

void TF_Admin::btnModiClick()
{
    if (cxGridView->currentRow() < 0)
        return;
    const QString sn = currentText(QStringLiteral("a_sn"));
    TF_Admin_Modi dlg(currentText(QStringLiteral("id")).toLongLong(), this);
    execDialog(&dlg);
    formActivate();
    selectOperator(sn);
}

void TF_Admin::btnDeleClick()
{
    if (cxGridView->currentRow() < 0)
        return;
    const QString sn = currentText(QStringLiteral("a_sn"));
    const QString refusal = operatorDeleteRefusal(sn, currentText(QStringLiteral("a_name")));
    if (!refusal.isEmpty()) {
        showMsg(refusal);
        return;
    }
    if (!askYesNoDestructive(QStringLiteral("您确定要删除当前操作员吗！")))
        return;
    deleteOperator(sn);
    reopen();
}

void TF_Admin::btnSearch2Click()
{
    // the grid's own filter: name or code containing the key, in the form names are stored in
    cxGridView->setContainsFilter({QStringLiteral("a_name"), QStringLiteral("a_sn")}, safeTextLite(tkey->text().trimmed()));
    if (cxGridView->rowCount() > 0)
        cxGridView->setCurrentRow(0);
}

void TF_Admin::copyClick()
{
    if (cxGridView->currentRow() < 0)
        return;
    m_copy = copyOperator(currentText(QStringLiteral("id")).toLongLong());
    m_paste->setEnabled(m_copy.held);
}

void TF_Admin::pasteClick()
{
    if (!m_copy.held)
        return;
    const QString sn = pasteOperator(m_copy);
    reopen();
    selectOperator(sn);
}

// ---------------------------------------------------------------------------------------------
// Operator dialogs

TF_AdminEdit::TF_AdminEdit(bool modify, QWidget* parent) : QDialog(parent), m_modify(modify)
{
    setObjectName(modify ? QStringLiteral("F_Admin_Modi") : QStringLiteral("F_Admin_Add"));
    setWindowTitle(modify ? QStringLiteral("修改操作员") : QStringLiteral("增加操作员"));
    applyFormFont(this);

    auto* group = new QGroupBox(QStringLiteral("操作员信息"), this);
    auto* form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(9);
    tname = namedEdit(group, QStringLiteral("tname"), 16);
    tpwd = namedEdit(group, QStringLiteral("tpwd"), 16, true);
    tpwd1 = namedEdit(group, QStringLiteral("tpwd1"), 16, true);
    comRole = new QComboBox(group);
    comRole->setObjectName(QStringLiteral("comRole"));
    tzreoje = new QDoubleSpinBox(group);
    tzreoje->setObjectName(QStringLiteral("tzreoje"));
    tzreoje->setDecimals(2);
    tzreoje->setRange(0, 999.99);
    tzreoje->setPrefix(QStringLiteral("￥"));
    tzreoje->setGroupSeparatorShown(true);
    tzreoje->setButtonSymbols(QAbstractSpinBox::NoButtons);
    form->addRow(QStringLiteral("用户名称："), tname);
    form->addRow(QStringLiteral("用户密码："), tpwd);
    form->addRow(QStringLiteral("再次输入密码："), tpwd1);
    form->addRow(QStringLiteral("所属角色："), comRole);
    form->addRow(QStringLiteral("抹零金额："), tzreoje);
    if (modify) {
        chkJy = new QCheckBox(QStringLiteral("停用"), group);
        chkJy->setObjectName(QStringLiteral("chkJy"));
        form->addRow(QString(), chkJy);
        // the stored password is a hash and cannot be shown: empty fields keep it
        tpwd->setPlaceholderText(QStringLiteral("不修改密码请留空"));
        tpwd1->setPlaceholderText(QStringLiteral("不修改密码请留空"));
    }
    tname->setMinimumWidth(220);

    const TOkCancelRow buttons = okCancelRow(this);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, [this] { saveValue(); });

    auto* root = new QVBoxLayout(this);
    root->addWidget(group);
    root->addLayout(buttons.row);
}

void TF_AdminEdit::fillRoles(const QString& selectSn)
{
    fillKeyedCombo(comRole, QStringLiteral("jxc_role"), QStringLiteral("r_name"), QString(), QStringLiteral("id"),
                   QStringLiteral("r_sn"));
    int select = comRole->count() > 0 ? 0 : -1;
    for (int i = 0; i < comRole->count(); ++i) {
        if (getComboKey(comRole, i) == selectSn)
            select = i;
    }
    comRole->setCurrentIndex(select);
}

TOperatorInput TF_AdminEdit::input() const
{
    TOperatorInput in;
    in.name = tname->text();
    in.pwd = tpwd->text();
    in.pwd1 = tpwd1->text();
    in.roleSn = getComboKey(comRole, comRole->currentIndex());
    in.zreoje = tzreoje->value();
    in.disabled = chkJy && chkJy->isChecked();
    return in;
}

bool TF_AdminEdit::saveValue()
{
    const QString refusal = m_modify ? modifyOperator(m_id, input()) : addOperator(input());
    if (!refusal.isEmpty()) {
        showMsg(refusal);
        return false;
    }
    accept();
    return true;
}

void TF_AdminEdit::keyPressEvent(QKeyEvent* e)
{
    // Enter moves on to the next field
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

TF_Admin_Add::TF_Admin_Add(QWidget* parent) : TF_AdminEdit(false, parent)
{
    fillRoles(QString());
    tzreoje->setValue(0);
}

TF_Admin_Modi::TF_Admin_Modi(qint64 id, QWidget* parent) : TF_AdminEdit(true, parent)
{
    m_id = id;
    QSqlQuery q = selectRows(QStringLiteral("select a_sn,a_name,r_sn,a_zreoje,a_jy from jxc_admin where id=?"), {id});
    QString sn;
    QString role;
    if (q.next()) {
        sn = variantText(q.value(0));
        tname->setText(variantText(q.value(1)));
        role = variantText(q.value(2));
        tzreoje->setValue(q.value(3).toDouble());
        chkJy->setChecked(isParamOn(variantText(q.value(4))));
    }
    fillRoles(role);
    const bool builtin = sn == kBuiltinAdminSn;
    comRole->setEnabled(!builtin);
    chkJy->setEnabled(!builtin);
}
