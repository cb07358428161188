/*
 * Department list built from a list spec that supplies the columns, query and buttons; the window
 * itself adds a filter box and wires 修改 and 确定. Adding and renaming go through TF_Dept_Sele, which
 * chooses between them by id. After an add, the list is re-read and the new row is located by the
 * number that the save stored.
 */
#include "basicdata/dept.h"

#include "core/basicdata/basiclists.h"
#include "core/basicdata/departments.h"
#include "core/common/prompt.h"
#include "widgets/grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The number column's footer shows the record count. The id column carries the key that modify and
// delete read from the current row.
TListSpec deptSpec()
{
    TListSpec s;
    s.objectName = QStringLiteral("F_Dept");
    s.caption = QStringLiteral("部门管理");
    s.size = {460, 420};
    s.columns = {{QStringLiteral("de_sn"), QStringLiteral("部门编号"), 120, TGrid::ColumnKind::Text, nullptr, TGrid::FooterKind::Count,
                  QStringLiteral("记录数：")},
                 {QStringLiteral("de_name"), QStringLiteral("部门名称"), 240},
                 {QStringLiteral("id"), QStringLiteral("id"), 40, TGrid::ColumnKind::Text, nullptr, TGrid::FooterKind::None, {}, true}};
    s.query = [] { return departmentList(); };
    // a double click confirms here, so 修改 is wired by the window
    s.buttons = {{QStringLiteral("btnAdd"), QStringLiteral("增加"), TListButton::Role::Add},
                 {QStringLiteral("btn_Modi"), QStringLiteral("修改")},
                 {QStringLiteral("btnDele"), QStringLiteral("删除"), TListButton::Role::Delete},
                 {QStringLiteral("btnOK"), QStringLiteral("确定")},
                 {QStringLiteral("btnExit"), QStringLiteral("退出"), TListButton::Role::Exit}};
    s.keepRow = true;
    return s;
}
} // namespace

TF_Dept::TF_Dept(QWidget* parent) : TListWindow(deptSpec(), parent)
{
    tbmkey = namedEdit(this, QStringLiteral("tbmkey"), kDepartmentFilterMax);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("部门信息："), this));
    row->addWidget(tbmkey, 1);
    m_root->insertLayout(1, row);
    // Each keystroke filters on both name and number, using the trimmed text.
    connect(tbmkey, &QLineEdit::textChanged, this,
            [this](const QString& t) { list()->setSearch({QStringLiteral("de_name"), QStringLiteral("de_sn")}, t.trimmed()); });
    connect(button(QStringLiteral("btn_Modi")), &QAbstractButton::clicked, this, &TListWindow::btnModiClick);
    connect(button(QStringLiteral("btnOK")), &QAbstractButton::clicked, this, &TF_Dept::btnOKClick);
    // A negative row means a double click outside any record, so it is ignored.
    connect(grid(), &TGrid::rowDoubleClicked, this, [this](int r) {
        if (r >= 0)
            btnOKClick();
    });
}

void TF_Dept::formActivate()
{
    // The blocker stops clear() from firing textChanged, so the search is reset once, explicitly,
    // before the base activation runs.
    const QSignalBlocker quiet(tbmkey);
    tbmkey->clear();
    list()->setSearch({}, QString());
    TListWindow::formActivate();
}

void TF_Dept::btnOKClick()
{
    // the document windows' department lists re-read on the change notice of jxc_dept
    accept();
}

QVariant TF_Dept::addRow()
{
    TF_Dept_Sele dlg(0, QString(), this);
    execDialog(&dlg);
    // An empty number means the dialog closed without a successful add, so the list is left as it
    // was.
    if (dlg.savedSn().isEmpty())
        return {};
    reread();
    // The list is re-read first so the new department can be found; if it cannot be located, no
    // key is returned.
    if (locate(QStringLiteral("de_sn"), dlg.savedSn()))
        return currentKey();
    return {};
}

void TF_Dept::modifyRow()
{
    TF_Dept_Sele dlg(currentText(QStringLiteral("id")).toLongLong(), currentText(QStringLiteral("de_name")), this);
    execDialog(&dlg);
}

void TF_Dept::deleteRow()
{
    showBasicResult(deleteDepartment(currentText(QStringLiteral("id")).toLongLong()));
}

TF_Dept_Sele::TF_Dept_Sele(qint64 id, const QString& name, QWidget* parent)
    : TNameDialog({QStringLiteral("F_Dept_Sele"), QStringLiteral("部门信息"), QStringLiteral("部门名称："), QStringLiteral("tname"),
                   kDepartmentNameMax, false, 340},
                  name, parent),
      m_id(id)
{
}

TBasicResult TF_Dept_Sele::save()
{
    const TBasicResult r = m_id == 0 ? addDepartment(text()) : renameDepartment(m_id, text());
    // Only a successful add records its number from the result's value; a rename leaves m_savedSn
    // empty.
    if (r && m_id == 0)
        m_savedSn = r.value;
    return r;
}
