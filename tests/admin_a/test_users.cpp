// Operators, roles and rights, the log viewer, the password change, the screen lock, the notes pad
// and the help centre, driven through their windows.
#include "adminfixture.h"

#include "core/admin/password.h"
#include "core/common/paths.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "shell/admin/admin.h"
#include "forms/formkit.h"
#include "shell/admin/bqjl.h"
#include "core/admin/ownpassword.h"
#include "shell/admin/pwdmodi.h"
#include "shell/admin/rjbz.h"
#include "shell/admin/role.h"
#include "shell/admin/viewlog.h"
#include "shell/admin/xtsd.h"
#include "shell/modules.h"
#include "widgets/dateedit.h"
#include "widgets/desktop.h"
#include "widgets/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// ---------------------------------------------------------------------------------------------
// Operators

struct OperatorFields
{
    QString name;
    QString pwd;
    QString pwd1;
    int role = 0;          // item of the role list (-1: none chosen)
    double zreoje = 0;
    int disabled = -1;     // -1 leave the box alone
};

void fillOperator(QDialog* d, const OperatorFields& f)
{
    AdminTest::child<QLineEdit>(d, "tname")->setText(f.name);
    AdminTest::child<QLineEdit>(d, "tpwd")->setText(f.pwd);
    AdminTest::child<QLineEdit>(d, "tpwd1")->setText(f.pwd1);
    auto* role = AdminTest::child<QComboBox>(d, "comRole");
    if (role->isEnabled())
        role->setCurrentIndex(f.role);
    AdminTest::child<QDoubleSpinBox>(d, "tzreoje")->setValue(f.zreoje);
    if (f.disabled >= 0) {
        auto* jy = AdminTest::child<QCheckBox>(d, "chkJy");
        if (jy->isEnabled())
            jy->setChecked(f.disabled == 1);
    }
}

class OperatorTest : public AdminTest
{
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,tjgl,rcgl,wlzk,qtcz) "
                               "values ('100002','收银员','1','1','1','1','','1','1')"));
        list = std::make_unique<TF_Admin>();
        list->formActivate();
    }
    void TearDown() override
    {
        list.reset();
        AdminTest::TearDown();
    }

    // Opens the add (or modify) dialog of the list, fills it and clicks OK once; returns whether
    // the dialog closed with the operator saved.
    bool addThroughList(const OperatorFields& f)
    {
        bool accepted = false;
        DialogRunnerScope run([&](QDialog* d) {
            EXPECT_NE(qobject_cast<TF_Admin_Add*>(d), nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("增加操作员"));
            fillOperator(d, f);
            click(d, "btnOK");
            accepted = d->result() == QDialog::Accepted;
            return d->result();
        });
        list->btnAddClick();
        return accepted;
    }
    bool modifyThroughList(const QString& sn, const std::function<void(QDialog*)>& fill)
    {
        EXPECT_TRUE(list->selectOperator(sn));
        bool accepted = false;
        DialogRunnerScope run([&](QDialog* d) {
            EXPECT_NE(qobject_cast<TF_Admin_Modi*>(d), nullptr);
            fill(d);
            click(d, "btnOK");
            accepted = d->result() == QDialog::Accepted;
            return d->result();
        });
        list->btnModiClick();
        return accepted;
    }
    QString pwdOf(const QString& name)
    {
        return value(QStringLiteral("select a_pwd from jxc_admin where a_name=?"), {name});
    }
    int operators() { return value(QStringLiteral("select count(*) from jxc_admin")).toInt(); }

    std::unique_ptr<TF_Admin> list;
};

TEST_F(OperatorTest, AddedOperatorIsStoredWithHashedPasswordAndListed)
{
    ASSERT_TRUE(addThroughList({QStringLiteral("  张三 (A/B) "), QStringLiteral(" p-(1)$ "), QStringLiteral("p-(1)$"), 1, 12.345}));
    QSqlQuery q = selectRows(QStringLiteral("select a_sn,a_name,r_sn,a_zreoje,a_pwd,a_jy,a_jyt from jxc_admin where a_sn='100002'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("张三 (A/B)")); // trimmed, brackets and slash kept
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("100002"));     // the second role of the list
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 12.35);
    const QString stored = q.value(4).toString();
    EXPECT_FALSE(stored.contains(QStringLiteral("p-(1)")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("p-(1)$"), stored));
    EXPECT_TRUE(verifyPassword(QStringLiteral("p-(1)￥"), stored)); // the stored form of $ is ￥
    EXPECT_FALSE(verifyPassword(QStringLiteral("p-(1)"), stored));
    EXPECT_EQ(q.value(5).toInt(), 0);
    EXPECT_EQ(q.value(6).toInt(), 0);

    EXPECT_EQ(list->rowCount(), 2);
    // the operators' own footer wording, not the lists' 记录数：
    EXPECT_EQ(child<TGrid>(list.get(), "cxGridView")->footerText(QStringLiteral("a_sn")), QStringLiteral("数量：2"));
    EXPECT_TRUE(operatorPasswordMatches(QStringLiteral("张三 (A/B)"), QStringLiteral("p-(1)$")));
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(OperatorTest, AddRefusalsLeaveTheDialogOpenAndWriteNothing)
{
    // the dialog opens with no role chosen, so that none is given by default
    DialogRunnerScope peek([](QDialog* d) {
        EXPECT_EQ(AdminTest::child<QComboBox>(d, "comRole")->currentIndex(), -1);
        EXPECT_TRUE(AdminTest::child<QComboBox>(d, "comRole")->currentText().isEmpty());
        return int(QDialog::Rejected);
    });
    list->btnAddClick();
    ASSERT_TRUE(addThroughList({QStringLiteral("a$b"), QString(), QString()}));
    const struct
    {
        OperatorFields f;
        const char* message;
    } cases[] = {
        {{QStringLiteral("   "), QStringLiteral("x"), QStringLiteral("x")}, "用户名称必须填写！"},
        {{QStringLiteral("李四"), QStringLiteral("x"), QStringLiteral("y")}, "两次密码输入不一致！"},
        {{QStringLiteral("李四"), QStringLiteral("x"), QString()}, "两次密码输入不一致！"},
        {{QStringLiteral("admin"), QString(), QString()}, "用户名称不能重复！"},
        {{QStringLiteral(" ADMIN "), QString(), QString()}, "用户名称不能重复！"},
        {{QStringLiteral("a￥b"), QString(), QString()}, "用户名称不能重复！"}, // a$b is stored as a￥b
        {{QStringLiteral("李四"), QStringLiteral("x"), QStringLiteral("x"), -1}, "请选择所属角色！"},
    };
    for (const auto& c : cases) {
        prompt.messages.clear();
        const int before = operators();
        EXPECT_FALSE(addThroughList(c.f)) << c.message;
        ASSERT_EQ(prompt.messages.size(), 1) << c.message;
        EXPECT_EQ(prompt.messages.first(), QString::fromUtf8(c.message));
        EXPECT_EQ(operators(), before);
    }
}

TEST_F(OperatorTest, ModifyKeepsOrReplacesThePassword)
{
    ASSERT_TRUE(addThroughList({QStringLiteral("王五"), QStringLiteral("old"), QStringLiteral("old")}));
    const QString sn = QStringLiteral("100002");
    const QString hash = pwdOf(QStringLiteral("王五"));

    // fields as loaded (the stored password is never shown: they open empty)
    ASSERT_TRUE(modifyThroughList(sn, [](QDialog* d) {
        EXPECT_TRUE(child<QLineEdit>(d, "tpwd")->text().isEmpty());
        EXPECT_EQ(child<QLineEdit>(d, "tpwd")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(child<QLineEdit>(d, "tname")->text(), QStringLiteral("王五"));
        child<QLineEdit>(d, "tname")->setText(QStringLiteral("王五一"));
    }));
    EXPECT_EQ(pwdOf(QStringLiteral("王五一")), hash);

    // one field only is refused
    prompt.messages.clear();
    EXPECT_FALSE(modifyThroughList(sn, [](QDialog* d) { child<QLineEdit>(d, "tpwd")->setText(QStringLiteral("new")); }));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("两次密码输入不一致！")});
    EXPECT_EQ(pwdOf(QStringLiteral("王五一")), hash);

    // both filled: the new password
    ASSERT_TRUE(modifyThroughList(sn, [](QDialog* d) {
        child<QLineEdit>(d, "tpwd")->setText(QStringLiteral("new"));
        child<QLineEdit>(d, "tpwd1")->setText(QStringLiteral("new"));
    }));
    EXPECT_TRUE(operatorPasswordMatches(QStringLiteral("王五一"), QStringLiteral("new")));
    EXPECT_FALSE(operatorPasswordMatches(QStringLiteral("王五一"), QStringLiteral("old")));

    // renaming onto another operator's name is refused, onto its own name accepted
    prompt.messages.clear();
    EXPECT_FALSE(modifyThroughList(sn, [](QDialog* d) { child<QLineEdit>(d, "tname")->setText(QStringLiteral("Admin")); }));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("用户名称不能重复！")});
    EXPECT_TRUE(modifyThroughList(sn, [](QDialog*) {}));
}

TEST_F(OperatorTest, DisablingTakesTheOperatorOffTheLoginList)
{
    ASSERT_TRUE(addThroughList({QStringLiteral("赵六"), QString(), QString()}));
    const auto loginList = [] {
        QStringList names;
        QSqlQuery q = selectRows(QStringLiteral("select a_name from jxc_admin where a_jyt=0 order by id"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    ASSERT_TRUE(modifyThroughList(QStringLiteral("100002"), [](QDialog* d) { child<QCheckBox>(d, "chkJy")->setChecked(true); }));
    EXPECT_EQ(value(QStringLiteral("select a_jy||'/'||a_jyt from jxc_admin where a_sn='100002'")), QStringLiteral("1/1"));
    EXPECT_EQ(loginList(), QStringList{QStringLiteral("admin")});
    ASSERT_TRUE(modifyThroughList(QStringLiteral("100002"), [](QDialog* d) {
        EXPECT_TRUE(child<QCheckBox>(d, "chkJy")->isChecked());
        child<QCheckBox>(d, "chkJy")->setChecked(false);
    }));
    EXPECT_EQ(loginList(), (QStringList{QStringLiteral("admin"), QStringLiteral("赵六")}));
}

TEST_F(OperatorTest, BuiltinAdministratorKeepsRoleAndStaysEnabled)
{
    ASSERT_TRUE(modifyThroughList(QStringLiteral("100001"), [](QDialog* d) {
        EXPECT_FALSE(child<QComboBox>(d, "comRole")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(d, "chkJy")->isEnabled());
        child<QLineEdit>(d, "tname")->setText(QStringLiteral("boss"));
        child<QLineEdit>(d, "tpwd")->setText(QStringLiteral("secret"));
        child<QLineEdit>(d, "tpwd1")->setText(QStringLiteral("secret"));
    }));
    EXPECT_EQ(value(QStringLiteral("select a_name||'/'||r_sn||'/'||a_jyt from jxc_admin where a_sn='100001'")),
              QStringLiteral("boss/100001/0"));
    EXPECT_TRUE(operatorPasswordMatches(QStringLiteral("boss"), QStringLiteral("secret")));

    // the rule holds below the dialog too
    TOperatorInput in{QStringLiteral("boss"), QString(), QString(), QStringLiteral("100002"), 0, true};
    EXPECT_TRUE(modifyOperator(value(QStringLiteral("select id from jxc_admin where a_sn='100001'")).toLongLong(), in).isOk());
    EXPECT_EQ(value(QStringLiteral("select r_sn||'/'||a_jy from jxc_admin where a_sn='100001'")), QStringLiteral("100001/0"));
}

TEST_F(OperatorTest, DeleteRefusesOperatorsWithPurchasesOrSalesAndTheAdministrator)
{
    for (const char* name : {"采购员", "销售员", "盘点员"})
        ASSERT_TRUE(addThroughList({QString::fromUtf8(name), QString(), QString()}));
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,a_name) values ('CJ24010110001','采购员')"));
    execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,a_name) values ('XS24010110001','销售员')"));
    execSql(QStringLiteral("insert into jxc_thd (gl_djh,a_name) values ('CT24010110001','盘点员')"));
    list->formActivate();

    const struct
    {
        const char* sn;
        const char* message; // "" = asked and deleted
    } cases[] = {{"100002", "该操作员已发生过业务，不能删除！"},
                 {"100003", "该操作员已发生过业务，不能删除！"},
                 {"100001", "内置系统管理员不能删除！"},
                 {"100004", ""}};
    for (const auto& c : cases) {
        prompt.messages.clear();
        prompt.questions.clear();
        prompt.answers = {true};
        ASSERT_TRUE(list->selectOperator(QString::fromLatin1(c.sn)));
        list->btnDeleClick();
        const bool gone = value(QStringLiteral("select count(*) from jxc_admin where a_sn=?"), {QString::fromLatin1(c.sn)}) == "0";
        if (*c.message) {
            EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.message)}) << c.sn;
            EXPECT_TRUE(prompt.questions.isEmpty());
            EXPECT_FALSE(gone) << c.sn;
        } else {
            EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("您确定要删除当前操作员吗！")});
            EXPECT_TRUE(gone) << c.sn;
        }
    }
}

TEST_F(OperatorTest, DeleteAnsweredNoKeepsTheOperator)
{
    ASSERT_TRUE(addThroughList({QStringLiteral("钱七"), QString(), QString()}));
    ASSERT_TRUE(list->selectOperator(QStringLiteral("100002")));
    prompt.answers = {false};
    list->btnDeleClick();
    EXPECT_EQ(operators(), 2);
    EXPECT_EQ(prompt.destructive, QStringList{QStringLiteral("您确定要删除当前操作员吗！")}) << "No is the default answer";
}

TEST_F(OperatorTest, CopyAndPasteMakesOperatorsWithTheSameRoleAndPassword)
{
    ASSERT_TRUE(addThroughList({QStringLiteral("孙八"), QStringLiteral("pw"), QStringLiteral("pw"), 1, 5}));
    QAction* paste = list->popupMenu()->findChild<QAction*>(QStringLiteral("N5"));
    ASSERT_NE(paste, nullptr);
    EXPECT_FALSE(paste->isEnabled());
    list->pasteClick(); // nothing held: nothing happens
    EXPECT_EQ(operators(), 2);

    ASSERT_TRUE(list->selectOperator(QStringLiteral("100002")));
    list->copyClick();
    EXPECT_TRUE(paste->isEnabled());
    list->pasteClick();
    list->pasteClick(); // the copy stays held
    EXPECT_EQ(operators(), 4);
    for (const char* sn : {"100003", "100004"}) {
        QSqlQuery q = selectRows(QStringLiteral("select a_name,r_sn,a_pwd,a_zreoje,a_jyt from jxc_admin where a_sn=?"),
                                 {QString::fromLatin1(sn)});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("复制 孙八") + QString::fromLatin1(sn));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("100002"));
        EXPECT_TRUE(verifyPassword(QStringLiteral("pw"), q.value(2).toString()));
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 5);
        EXPECT_EQ(q.value(4).toInt(), 0);
    }
    // activating the list forgets the copy
    list->formActivate();
    EXPECT_FALSE(list->heldCopy().held);
    EXPECT_FALSE(paste->isEnabled());
}

TEST_F(OperatorTest, AnOperatorWhoRenamesThemselvesKeepsTheirSessionUnderTheNewName)
{
    execSql(QStringLiteral("delete from jxc_skin"));
    execSql(QStringLiteral("insert into jxc_skin (skin_name,a_name) values ('Pumpkin','admin')"));
    ASSERT_TRUE(modifyThroughList(QStringLiteral("100001"), [](QDialog* d) {
        AdminTest::child<QLineEdit>(d, "tname")->setText(QStringLiteral("老板"));
    }));
    EXPECT_EQ(gSession.a_name, QStringLiteral("老板"));
    EXPECT_EQ(value(QStringLiteral("select skin_name from jxc_skin where a_name=?"), {QStringLiteral("老板")}),
              QStringLiteral("Pumpkin"));

    // the screen lock opens with their password, and the password change knows them
    {
        TF_Xtsd lock;
        lock.show();
        EXPECT_EQ(child<QLabel>(&lock, "lAdmin")->text(), QStringLiteral("老板"));
        QTest::keyClick(child<QLineEdit>(&lock, "tpwd"), Qt::Key_F5);
        EXPECT_TRUE(lock.unlocked());
    }
    TF_PwdModi f;
    f.formActivate();
    child<QLineEdit>(&f, "tnewpwd")->setText(QStringLiteral("n1"));
    child<QLineEdit>(&f, "tnewpwd2")->setText(QStringLiteral("n1"));
    click(&f, "btnOK");
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("密码修改成功！")});
    EXPECT_TRUE(operatorPasswordMatches(QStringLiteral("老板"), QStringLiteral("n1")));

    // renaming someone else leaves the session as it is
    ASSERT_TRUE(addThroughList({QStringLiteral("张三"), QString(), QString()}));
    const QString sn = value(QStringLiteral("select a_sn from jxc_admin where a_name=?"), {QStringLiteral("张三")});
    ASSERT_TRUE(modifyThroughList(sn, [](QDialog* d) { AdminTest::child<QLineEdit>(d, "tname")->setText(QStringLiteral("张四")); }));
    EXPECT_EQ(gSession.a_name, QStringLiteral("老板"));
}

TEST_F(OperatorTest, SearchFiltersOnNameOrCode)
{
    for (const char* name : {"Alice", "Bob", "alina"})
        ASSERT_TRUE(addThroughList({QString::fromUtf8(name), QString(), QString()}));
    auto* key = child<QLineEdit>(list.get(), "tkey");
    const struct
    {
        const char* key;
        int rows;
    } cases[] = {{"ali", 2}, {"100003", 1}, {"  ", 4}, {"10000", 4}, {"zzz", 0}, {"a%", 0}};
    for (const auto& c : cases) {
        key->setText(QString::fromUtf8(c.key));
        list->btnSearch2Click();
        EXPECT_EQ(list->rowCount(), c.rows) << c.key;
        EXPECT_EQ(child<TGrid>(list.get(), "cxGridView")->footerText(QStringLiteral("a_sn")), QStringLiteral("数量：%1").arg(c.rows));
    }
    // the filter's characters go into the box as names are stored
    key->clear();
    key->setFocus();
    QTest::keyClicks(key, QStringLiteral("a'l\"i"));
    EXPECT_EQ(key->text(), QStringLiteral("a‘l“i"));
}

TEST_F(OperatorTest, SearchTextIsConvertedAsStoredNamesAre)
{
    for (const char* name : {"O'Brien", "A-1(B)", "Bob"})
        ASSERT_TRUE(addThroughList({QString::fromUtf8(name), QString(), QString()}));
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_admin where a_name=?"), {QStringLiteral("O‘Brien")}),
              QStringLiteral("1"));
    auto* key = child<QLineEdit>(list.get(), "tkey");
    const struct
    {
        const char* typed;
        int rows;
    } cases[] = {{"O'B", 1}, {"o'brien", 1}, {"A-1(", 1}, {"-", 1}, {"'", 1}};
    for (const auto& c : cases) {
        key->clear();
        key->setFocus();
        QTest::keyClicks(key, QString::fromUtf8(c.typed));
        list->btnSearch2Click();
        EXPECT_EQ(list->rowCount(), c.rows) << c.typed;
    }
}

// ---------------------------------------------------------------------------------------------
// Roles

const QList<QPair<QString, int>> kTreeLengths = {{QStringLiteral("cggl"), 19}, {QStringLiteral("xsgl"), 18},
                                                 {QStringLiteral("kcgl"), 5},  {QStringLiteral("tjgl"), 10},
                                                 {QStringLiteral("wlzk"), 11}, {QStringLiteral("qtcz"), 16}};

class RoleTest : public AdminTest
{
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        list = std::make_unique<TF_Role>();
        list->formActivate();
    }
    void TearDown() override
    {
        list.reset();
        AdminTest::TearDown();
    }
    // Runs the role dialog the list opens; fill may change the name and the tree before OK.
    bool runDialog(const std::function<void()>& open, const std::function<void(TF_Role_Add*)>& fill)
    {
        bool accepted = false;
        DialogRunnerScope run([&](QDialog* d) {
            auto* dlg = qobject_cast<TF_Role_Add*>(d);
            EXPECT_NE(dlg, nullptr);
            fill(dlg);
            click(d, "btnOK");
            accepted = d->result() == QDialog::Accepted;
            return d->result();
        });
        open();
        return accepted;
    }
    bool addRoleNamed(const QString& name, const std::function<void(TF_Role_Add*)>& tree = {})
    {
        return runDialog([this] { list->btnAddClick(); }, [&](TF_Role_Add* d) {
            child<QLineEdit>(d, "tname")->setText(name);
            if (tree)
                tree(d);
        });
    }
    QString rights(const QString& name, const QString& column)
    {
        return value(QStringLiteral("select %1 from jxc_role where r_name=?").arg(column), {name});
    }
    static QTreeWidgetItem* node(TF_Role_Add* d, const QString& group, const QString& right)
    {
        auto* tree = child<QTreeWidget>(d, "chkTree");
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* n = tree->topLevelItem(g);
            if (n->text(0) != group)
                continue;
            if (right.isEmpty())
                return n;
            for (int c = 0; c < n->childCount(); ++c) {
                if (n->child(c)->text(0) == right)
                    return n->child(c);
            }
        }
        ADD_FAILURE() << "no tree node " << group.toStdString() << "/" << right.toStdString();
        return nullptr;
    }

    std::unique_ptr<TF_Role> list;
};

TEST_F(RoleTest, NewRoleStartsWithEveryRightAtTheTreeLengths)
{
    ASSERT_TRUE(addRoleNamed(QStringLiteral("店长")));
    for (const auto& [column, length] : kTreeLengths)
        EXPECT_EQ(rights(QStringLiteral("店长"), column), QString(length, QLatin1Char('1'))) << column.toStdString();
    EXPECT_EQ(rights(QStringLiteral("店长"), QStringLiteral("rcgl")), QString());
    EXPECT_EQ(value(QStringLiteral("select r_sn from jxc_role where r_name='店长'")), QStringLiteral("100002"));
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(child<TGrid>(list.get(), "cxGridView")->footerText(QStringLiteral("r_sn")), QStringLiteral("记录数：2"));
}

TEST_F(RoleTest, RoleWithNothingCheckedGrantsNothing)
{
    ASSERT_TRUE(addRoleNamed(QStringLiteral("访客"), [](TF_Role_Add* d) { child<QCheckBox>(d, "chkSele")->setChecked(false); }));
    for (const auto& [column, length] : kTreeLengths)
        EXPECT_EQ(rights(QStringLiteral("访客"), column), QString(length, QLatin1Char('0'))) << column.toStdString();
    gSession.r_sn = value(QStringLiteral("select r_sn from jxc_role where r_name='访客'"));
    for (const auto& [column, length] : kTreeLengths) {
        for (int pos = 1; pos <= length; ++pos)
            EXPECT_FALSE(checkRight(column, pos)) << column.toStdString() << pos;
    }
}

// Each right of the tree writes the position the rights tests read: unticking that one right
// leaves exactly its character "0".
TEST_F(RoleTest, EachTreeNodeWritesItsOwnPosition)
{
    const struct
    {
        const char* group;
        const char* right;
        const char* column;
        int position;
    } cases[] = {
        {"入库管理", "采购入库录入", "cggl", 1},       {"入库管理", "采购进货取消审核", "cggl", 12},
        {"入库管理", "允许使用采购入库查询功能", "cggl", 19}, {"出库管理", "商品销售审核", "xsgl", 2},
        {"出库管理", "允许使用商品销售查询功能", "xsgl", 18}, {"库存管理", "库存报警", "kcgl", 4},
        {"库存管理", "库存盘点取消审核", "kcgl", 5},   {"统计报表", "单据查询", "tjgl", 10},
        {"往来帐款", "应收帐表", "wlzk", 3},           {"往来帐款", "付款登记审核", "wlzk", 10},
        {"其它操作", "系统设置", "qtcz", 5},           {"其它操作", "显示商品成本价", "qtcz", 12},
        {"其它操作", "清除日志", "qtcz", 16},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("角色%1").arg(++n);
        ASSERT_TRUE(addRoleNamed(name, [&](TF_Role_Add* d) {
            QTreeWidgetItem* item = node(d, QString::fromUtf8(c.group), QString::fromUtf8(c.right));
            ASSERT_NE(item, nullptr);
            item->setCheckState(0, Qt::Unchecked);
            EXPECT_EQ(item->parent()->checkState(0), Qt::PartiallyChecked);
        }));
        const QString column = QString::fromLatin1(c.column);
        const QString s = rights(name, column);
        QString expected = s;
        expected.fill(QLatin1Char('1'));
        expected[c.position - 1] = QLatin1Char('0');
        EXPECT_EQ(s, expected) << c.right;
        gSession.r_sn = value(QStringLiteral("select r_sn from jxc_role where r_name=?"), {name});
        EXPECT_FALSE(checkRight(column, c.position)) << c.right;
        EXPECT_TRUE(checkRight(column, c.position == 1 ? 2 : 1)) << c.right;
    }
}

TEST_F(RoleTest, GroupNodeChecksAndClearsItsChildren)
{
    ASSERT_TRUE(addRoleNamed(QStringLiteral("仓管"), [](TF_Role_Add* d) {
        child<QCheckBox>(d, "chkSele")->setChecked(false);
        QTreeWidgetItem* stock = node(d, QStringLiteral("库存管理"), QString());
        stock->setCheckState(0, Qt::Checked);
        for (int i = 0; i < stock->childCount(); ++i)
            EXPECT_EQ(stock->child(i)->checkState(0), Qt::Checked);
    }));
    EXPECT_EQ(rights(QStringLiteral("仓管"), QStringLiteral("kcgl")), QStringLiteral("11111"));
    EXPECT_EQ(rights(QStringLiteral("仓管"), QStringLiteral("cggl")), QString(19, QLatin1Char('0')));
}

TEST_F(RoleTest, ModifyShowsStoredRightsAndRewritesAtTreeLength)
{
    // shorter than the tree in cggl, longer in kcgl (positions 10 and 14 held)
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,tjgl,rcgl,wlzk,qtcz) values "
                           "('100002','老角色','101','',?,'1111111111','x','0','0000100000000000')"),
            {QString(20, QLatin1Char('1'))});
    list->formActivate();
    ASSERT_TRUE(list->selectRole(QStringLiteral("100002")));
    ASSERT_TRUE(runDialog([this] { list->btnModiClick(); }, [&](TF_Role_Add* d) {
        EXPECT_EQ(child<QLineEdit>(d, "tname")->text(), QStringLiteral("老角色"));
        EXPECT_FALSE(child<QCheckBox>(d, "chkSele")->isChecked());
        EXPECT_EQ(node(d, QStringLiteral("入库管理"), QStringLiteral("采购入库录入"))->checkState(0), Qt::Checked);
        EXPECT_EQ(node(d, QStringLiteral("入库管理"), QStringLiteral("采购入库审核"))->checkState(0), Qt::Unchecked);
        EXPECT_EQ(node(d, QStringLiteral("入库管理"), QStringLiteral("采购退货录入"))->checkState(0), Qt::Checked);
        EXPECT_EQ(node(d, QStringLiteral("入库管理"), QStringLiteral("采购退货审核"))->checkState(0), Qt::Unchecked);
        EXPECT_EQ(node(d, QStringLiteral("其它操作"), QStringLiteral("系统设置"))->checkState(0), Qt::Checked);
        EXPECT_EQ(node(d, QStringLiteral("其它操作"), QStringLiteral("商品管理"))->checkState(0), Qt::Unchecked);
    }));
    EXPECT_EQ(rights(QStringLiteral("老角色"), QStringLiteral("cggl")), QStringLiteral("101") + QString(16, QLatin1Char('0')));
    EXPECT_EQ(rights(QStringLiteral("老角色"), QStringLiteral("kcgl")), QStringLiteral("11111"));
    EXPECT_EQ(rights(QStringLiteral("老角色"), QStringLiteral("xsgl")), QString(18, QLatin1Char('0')));
    EXPECT_EQ(rights(QStringLiteral("老角色"), QStringLiteral("rcgl")), QString());
    EXPECT_EQ(value(QStringLiteral("select r_sn from jxc_role where r_name='老角色'")), QStringLiteral("100002"));
}

TEST_F(RoleTest, NamesAreCheckedForDuplicatesAndKeepPlusAndSlash)
{
    ASSERT_TRUE(addRoleNamed(QStringLiteral("A+B/C")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_role where r_name='A+B/C'")), QStringLiteral("1"));
    ASSERT_TRUE(addRoleNamed(QStringLiteral("会计")));

    prompt.messages.clear();
    EXPECT_FALSE(addRoleNamed(QStringLiteral(" 会计 ")));
    EXPECT_FALSE(addRoleNamed(QStringLiteral("   ")));
    EXPECT_EQ(prompt.messages, (QStringList{QStringLiteral("角色名称已经存在，请重新输入！"), QStringLiteral("角色名称必须填写！")}));

    const QString kjSn = value(QStringLiteral("select r_sn from jxc_role where r_name='会计'"));
    ASSERT_TRUE(list->selectRole(kjSn));
    prompt.messages.clear();
    EXPECT_TRUE(runDialog([this] { list->btnModiClick(); }, [](TF_Role_Add*) {})); // its own name
    EXPECT_FALSE(runDialog([this] { list->btnModiClick(); },
                           [](TF_Role_Add* d) { child<QLineEdit>(d, "tname")->setText(QStringLiteral("a+b/c")); }));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("角色名称已经存在，请重新输入！")});

    // quotes and ampersands go into the name as they are stored
    TF_Role_Add dlg;
    auto* name = child<QLineEdit>(&dlg, "tname");
    QTest::keyClicks(name, QStringLiteral("x\"y&z'"));
    EXPECT_EQ(name->text(), QStringLiteral("x“y＆z‘"));
}

TEST_F(RoleTest, AdministratorRoleAndRolesInUseAreProtected)
{
    ASSERT_TRUE(addRoleNamed(QStringLiteral("在用")));
    ASSERT_TRUE(addRoleNamed(QStringLiteral("空闲")));
    const QString used = value(QStringLiteral("select r_sn from jxc_role where r_name='在用'"));
    const QString idle = value(QStringLiteral("select r_sn from jxc_role where r_name='空闲'"));
    execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_jy,a_jyt) values ('100002','x',?,'',0,0)"), {used});
    list->formActivate();

    const struct
    {
        QString sn;
        bool modify;
        const char* message;
    } cases[] = {
        {QStringLiteral("100001"), true, "系统管理员不能修改！"},
        {QStringLiteral("100001"), false, "该角色已在使用，不能删除！"}, // admin uses it
        {used, false, "该角色已在使用，不能删除！"},
    };
    for (const auto& c : cases) {
        prompt.messages.clear();
        ASSERT_TRUE(list->selectRole(c.sn));
        DialogRunnerScope run([](QDialog*) {
            ADD_FAILURE() << "no dialog expected";
            return 0;
        });
        if (c.modify)
            list->btnModiClick();
        else
            list->btnDeleClick();
        EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.message)});
    }
    // the administrator role unused by anyone is still refused
    execSql(QStringLiteral("update jxc_admin set r_sn=? where a_sn='100001'"), {used});
    prompt.messages.clear();
    ASSERT_TRUE(list->selectRole(QStringLiteral("100001")));
    list->btnDeleClick();
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("系统管理员不能删除！")});

    prompt.answers = {false, true};
    ASSERT_TRUE(list->selectRole(idle));
    list->btnDeleClick();
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除选中的角色吗？"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_role where r_sn=?"), {idle}), QStringLiteral("1"));
    ASSERT_TRUE(list->selectRole(idle));
    list->btnDeleClick();
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_role where r_sn=?"), {idle}), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_role")), QStringLiteral("2"));
}

TEST_F(RoleTest, RoleChangeTakesEffectAtTheNextRightsTest)
{
    ASSERT_TRUE(addRoleNamed(QStringLiteral("出纳"), [](TF_Role_Add* d) {
        node(d, QStringLiteral("其它操作"), QStringLiteral("系统设置"))->setCheckState(0, Qt::Unchecked);
    }));
    const QString sn = value(QStringLiteral("select r_sn from jxc_role where r_name='出纳'"));
    gSession.r_sn = sn; // an operator of that role is logged in
    registerAllModules();
    const TModuleEntry* settings = findModule(QStringLiteral("btn_Menu6_Btn5"));
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->allowed);
    EXPECT_FALSE(settings->allowed());

    ASSERT_TRUE(list->selectRole(sn));
    gHandOff.mode.clear();
    ASSERT_TRUE(runDialog([this] { list->btnModiClick(); }, [](TF_Role_Add* d) {
        EXPECT_EQ(gHandOff.mode, QStringLiteral("modi"));
        node(d, QStringLiteral("其它操作"), QStringLiteral("系统设置"))->setCheckState(0, Qt::Checked);
    }));
    EXPECT_TRUE(gHandOff.mode.isEmpty());
    EXPECT_TRUE(settings->allowed()); // no new login needed
}

TEST(AdminModules, WindowsAreRegisteredUnderTheirButtonsWithTheirRights)
{
    registerAllModules();
    const struct
    {
        const char* button;
        bool tested;
        bool keep;
    } cases[] = {{"btn_Menu6_Btn5", true, false}, {"btn_Menu6_Btn6", true, false}, {"btn_Menu6_Btn7", true, true},
                 {"btn_Menu6_BtnD", true, true},  {"btn_Bqjl", false, true},       {"btn_ModiPwd", false, true},
                 {"btn_Rjbz", false, false}};
    for (const auto& c : cases) {
        const TModuleEntry* e = findModule(QString::fromLatin1(c.button));
        ASSERT_NE(e, nullptr) << c.button;
        EXPECT_EQ(bool(e->allowed), c.tested) << c.button;
        EXPECT_EQ(e->keep, c.keep) << c.button;
        EXPECT_TRUE(bool(e->create)) << c.button;
    }
}

// ---------------------------------------------------------------------------------------------
// Log viewer

TEST(LogPeriods, DateMenuItems)
{
    const QDate today(2024, 3, 15);
    const struct
    {
        int item;
        QDate from;
        QDate to;
    } cases[] = {
        {0, today, today},
        {1, QDate(2024, 3, 14), QDate(2024, 3, 14)},
        {2, QDate(2024, 3, 13), QDate(2024, 3, 13)},
        {3, QDate(2024, 3, 8), today},
        {4, QDate(2024, 2, 1), today},
        {5, QDate(2024, 3, 1), today},
        {6, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {7, QDate(2010, 1, 1), today},
    };
    for (const auto& c : cases) {
        const TLogPeriod p = logMenuPeriod(c.item, today);
        EXPECT_EQ(p.from, c.from) << c.item;
        EXPECT_EQ(p.to, c.to) << c.item;
    }
    EXPECT_EQ(logMenuPeriod(6, QDate(2024, 1, 10)).from, QDate(2023, 12, 1));
    EXPECT_EQ(logMenuPeriod(6, QDate(2024, 1, 10)).to, QDate(2023, 12, 31));
}

class LogTest : public AdminTest
{
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const struct
        {
            QString time;
            const char* name;
            const char* note;
        } rows[] = {
            {QStringLiteral("2009-12-31 10:00:00"), "admin", "很早的记录"},
            {QStringLiteral("2010-01-01 00:00:00"), "admin", "登录系统"},
            {QStringLiteral("2023-05-06 08:00:00"), "张三", "审核单据 CJ2305-06"},
            {today + QStringLiteral(" 09:00:00"), "张三", "登录系统"},
            {today + QStringLiteral(" 23:59:59"), "admin", "退出系统"},
        };
        for (const auto& r : rows)
            execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values (?,?,?)"),
                    {r.time, QString::fromUtf8(r.name), QString::fromUtf8(r.note)});
        form = std::make_unique<TF_ViewLog>();
        form->formActivate();
    }
    void TearDown() override
    {
        form.reset();
        AdminTest::TearDown();
    }
    int search(const QString& from, const QString& to, const QString& key)
    {
        child<TDateEdit>(form.get(), "tdate11")->setDateText(from);
        child<TDateEdit>(form.get(), "tdate12")->setDateText(to);
        child<QLineEdit>(form.get(), "tname")->setText(key);
        form->btnSearch1Click();
        return form->rowCount();
    }
    std::unique_ptr<TF_ViewLog> form;
};

TEST_F(LogTest, SearchByPeriodAndText)
{
    // activation: this month, empty key, newest first
    EXPECT_EQ(form->rowCount(), 2);
    EXPECT_EQ(form->rowText(0, QStringLiteral("log_note")), QStringLiteral("退出系统"));
    EXPECT_EQ(child<TGrid>(form.get(), "cxGrid1View")->footerText(QStringLiteral("log_time")), QStringLiteral("记录数：2"));

    const struct
    {
        const char* from;
        const char* to;
        const char* key;
        int rows;
    } cases[] = {
        {"2000-01-01", "2100-01-01", "", 5},
        {"2000-01-01", "2100-01-01", "登录", 2},
        {"2000-01-01", "2100-01-01", "张三", 2},     // the operator's name is searched too
        {"2023-05-06", "2023-05-06", "", 1},          // the end date takes the whole day
        {"2023-05-07", "2023-05-06", "", 0},          // end before start
        {"2000-01-01", "2100-01-01", "2305-06", 0},   // the minus sign is searched full-width
        {"2000-01-01", "2100-01-01", " 审核 ", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search(QString::fromLatin1(c.from), QString::fromLatin1(c.to), QString::fromUtf8(c.key)), c.rows)
            << c.from << " " << c.to << " " << c.key;

    // 所有时间 starts at 2010-01-01
    child<QLineEdit>(form.get(), "tname")->clear();
    form->menuDate(7);
    EXPECT_EQ(form->rowCount(), 4);
    EXPECT_EQ(child<TDateEdit>(form.get(), "tdate11")->dateText(), QStringLiteral("2010-01-01"));
    EXPECT_EQ(form->dateMenu()->actions().size(), 10); // eight items, two separators
}

TEST_F(LogTest, ClearNeedsTheRightAndEmptiesTheWholeLog)
{
    auto* dele = child<QPushButton>(form.get(), "btn_Dele");
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,qtcz) values ('100002','查看','111111111111111')"));
    gSession.r_sn = QStringLiteral("100002"); // qtcz 15 but not 16
    form->formActivate();
    EXPECT_TRUE(dele->isHidden());
    form->btnDeleClick();
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_log")), QStringLiteral("5"));

    gSession.r_sn = QStringLiteral("100001");
    form->formActivate();
    EXPECT_FALSE(dele->isHidden());
    search(QStringLiteral("2023-05-06"), QStringLiteral("2023-05-06"), QString()); // one row shown
    prompt.answers = {false};
    form->btnDeleClick();
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("将清除所有日志，并不能恢复，确认清除吗？")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_log")), QStringLiteral("5"));
    prompt.answers = {true};
    form->btnDeleClick();
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_log")), QStringLiteral("0"));
    EXPECT_EQ(form->rowCount(), 0);
    EXPECT_EQ(child<TGrid>(form.get(), "cxGrid1View")->footerText(QStringLiteral("log_time")), QStringLiteral("记录数：0"));
}

// ---------------------------------------------------------------------------------------------
// Password change and screen lock

class PasswordTest : public AdminTest
{
protected:
    void setPassword(const QString& typed)
    {
        execSql(QStringLiteral("update jxc_admin set a_pwd=? where a_name='admin'"), {hashPassword(typed)});
    }
    QString change(TF_PwdModi& f, const QString& old, const QString& n1, const QString& n2)
    {
        f.formActivate();
        child<QLineEdit>(&f, "tOldPwd")->setText(old);
        child<QLineEdit>(&f, "tnewpwd")->setText(n1);
        child<QLineEdit>(&f, "tnewpwd2")->setText(n2);
        prompt.messages.clear();
        click(&f, "btnOK");
        return prompt.messages.value(0);
    }
};

TEST_F(PasswordTest, ChangeChecksTheCurrentPasswordAfterTheRepeat)
{
    setPassword(QStringLiteral("a$-(1)"));
    TF_PwdModi f;
    f.formActivate();
    EXPECT_EQ(child<QLabel>(&f, "aname")->text(), QStringLiteral("admin"));
    for (const char* name : {"tOldPwd", "tnewpwd", "tnewpwd2"})
        EXPECT_EQ(child<QLineEdit>(&f, name)->echoMode(), QLineEdit::Password) << name;

    EXPECT_EQ(change(f, QStringLiteral("wrong"), QStringLiteral("x"), QStringLiteral("y")),
              QStringLiteral("两次密码输入不一致，不能修改密码！"));
    EXPECT_EQ(change(f, QStringLiteral("wrong"), QStringLiteral("x"), QStringLiteral("x")),
              QStringLiteral("当前密码错误，不能修改密码！"));
    EXPECT_TRUE(operatorPasswordMatches(QStringLiteral("admin"), QStringLiteral("a$-(1)")));
    EXPECT_EQ(change(f, QStringLiteral(" a$-(1) "), QStringLiteral(" new1 "), QStringLiteral("new1")),
              QStringLiteral("密码修改成功！"));
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(operatorPasswordMatches(QStringLiteral("admin"), QStringLiteral("new1")));
    EXPECT_FALSE(operatorPasswordMatches(QStringLiteral("admin"), QStringLiteral("a$-(1)")));
    EXPECT_FALSE(value(QStringLiteral("select a_pwd from jxc_admin where a_name='admin'")).contains(QStringLiteral("new1")));

    // an empty new password is accepted and stored (as a hash of nothing)
    EXPECT_EQ(change(f, QStringLiteral("new1"), QString(), QString()), QStringLiteral("密码修改成功！"));
    EXPECT_TRUE(operatorPasswordMatches(QStringLiteral("admin"), QString()));
}

TEST_F(PasswordTest, NewPasswordFieldsTakeFilteredCharactersInTheirStoredForm)
{
    TF_PwdModi f;
    f.formActivate();
    for (const char* name : {"tnewpwd", "tnewpwd2"}) {
        auto* e = child<QLineEdit>(&f, name);
        QTest::keyClicks(e, QStringLiteral("a'b=c?"));
        EXPECT_EQ(e->text(), QStringLiteral("a‘b=c？")) << name;
    }
    // stored so, the password typed with the plain characters opens the login and the lock
    child<QLineEdit>(&f, "tOldPwd")->clear();
    click(&f, "btnOK");
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("密码修改成功！"));
    EXPECT_TRUE(operatorPasswordMatches(QStringLiteral("admin"), QStringLiteral("a'b=c?")));
    f.formActivate();
    auto* old = child<QLineEdit>(&f, "tOldPwd");
    QTest::keyClicks(old, QStringLiteral("a'b"));
    EXPECT_EQ(old->text(), QStringLiteral("a'b")); // the current password takes every character
}

TEST_F(PasswordTest, ScreenLockOpensOnlyWithThePassword)
{
    {
        // the seeded administrator has an empty password: F5 with an empty field unlocks
        TF_Xtsd lock;
        lock.show();
        EXPECT_EQ(child<QLabel>(&lock, "lAdmin")->text(), QStringLiteral("admin"));
        QTest::keyClick(child<QLineEdit>(&lock, "tpwd"), Qt::Key_F5);
        EXPECT_TRUE(lock.unlocked());
        EXPECT_FALSE(lock.isVisible());
    }
    setPassword(QStringLiteral("k$-(9)"));
    TF_Xtsd lock;
    lock.show();
    auto* pwd = child<QLineEdit>(&lock, "tpwd");
    EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(lock.windowFlags() & Qt::FramelessWindowHint);

    pwd->setText(QStringLiteral("k-(9)"));
    QTest::keyClick(pwd, Qt::Key_F5);
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("用户密码错误，请重新输入！")});
    EXPECT_TRUE(pwd->text().isEmpty());
    EXPECT_TRUE(lock.isVisible());

    // nothing else closes it
    QTest::keyClick(pwd, Qt::Key_Escape);
    lock.reject();
    lock.close();
    QTest::keyClick(pwd, Qt::Key_Return);
    EXPECT_TRUE(lock.isVisible());
    EXPECT_FALSE(lock.unlocked());

    pwd->setText(QStringLiteral(" k$-(9) "));
    click(&lock, "btnOK");
    EXPECT_TRUE(lock.unlocked());
    EXPECT_FALSE(lock.isVisible());
}

TEST_F(PasswordTest, PasswordsOfAnOlderDatabaseStillOpenTheLockAndTheChange)
{
    // an older database keeps the compared form itself, as the login accepts it
    const struct
    {
        const char* stored;
        const char* typed;
        bool opens;
    } cases[] = {
        {"", "", true},        {"", "x", false},         {"k￥-(9)", " k$-(9) ", true},
        {"k￥-(9)", "k-(9)", false}, {"pbkdf2$", "", false}, // a broken hash opens nothing
    };
    for (const auto& c : cases) {
        execSql(QStringLiteral("update jxc_admin set a_pwd=? where a_name='admin'"), {QString::fromUtf8(c.stored)});
        prompt.messages.clear();
        TF_Xtsd lock;
        lock.show();
        child<QLineEdit>(&lock, "tpwd")->setText(QString::fromUtf8(c.typed));
        click(&lock, "btnOK");
        EXPECT_EQ(lock.unlocked(), c.opens) << c.stored << " / " << c.typed;
        EXPECT_EQ(prompt.messages.isEmpty(), c.opens) << c.stored << " / " << c.typed;
    }

    // the change takes the old form as the current password and stores a hash
    execSql(QStringLiteral("update jxc_admin set a_pwd=? where a_name='admin'"), {QStringLiteral("old￥")});
    TF_PwdModi f;
    EXPECT_EQ(change(f, QStringLiteral("old$"), QStringLiteral("n2"), QStringLiteral("n2")), QStringLiteral("密码修改成功！"));
    EXPECT_TRUE(value(QStringLiteral("select a_pwd from jxc_admin where a_name='admin'")).startsWith(QStringLiteral("pbkdf2$")));
    EXPECT_TRUE(operatorPasswordMatches(QStringLiteral("admin"), QStringLiteral("n2")));
}

// ---------------------------------------------------------------------------------------------
// Notes pad

class NotesTest : public AdminTest
{
};

TEST_F(NotesTest, EmptyNoteIsStoredAsNoContent)
{
    ASSERT_EQ(value(QStringLiteral("select count(*) from jxc_bqjl")), QStringLiteral("0"));
    TF_Bqjl pad;
    pad.show();
    child<QTextEdit>(&pad, "bqNote")->setPlainText(QStringLiteral("   "));
    QTest::keyClick(child<QTextEdit>(&pad, "bqNote"), Qt::Key_Escape);
    EXPECT_FALSE(pad.isVisible());
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_bqjl")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select bq_txt from jxc_bqjl")), QStringLiteral("无内容"));

    // shown again: the note comes back, an unchanged note is not written again
    pad.show();
    EXPECT_EQ(child<QTextEdit>(&pad, "bqNote")->toPlainText(), QStringLiteral("无内容"));
    execSql(QStringLiteral("update jxc_bqjl set bq_txt='无内容'"));
    pad.close();
    EXPECT_EQ(value(QStringLiteral("select bq_txt from jxc_bqjl")), QStringLiteral("无内容"));
}

TEST_F(NotesTest, FormattedNoteSurvivesClosingAndReopening)
{
    {
        TF_Bqjl pad;
        pad.show();
        auto* note = child<QTextEdit>(&pad, "bqNote");
        note->setPlainText(QStringLiteral("明天盘点仓库"));
        note->selectAll();
        pad.toggleBold();
        EXPECT_EQ(note->textCursor().charFormat().fontWeight(), QFont::Bold);
        pad.close();
    }
    const QString stored = value(QStringLiteral("select bq_txt from jxc_bqjl"));
    EXPECT_TRUE(stored.contains(QStringLiteral("明天盘点仓库")));
    TF_Bqjl pad;
    pad.show();
    auto* note = child<QTextEdit>(&pad, "bqNote");
    EXPECT_EQ(note->toPlainText(), QStringLiteral("明天盘点仓库"));
    note->selectAll();
    EXPECT_EQ(note->textCursor().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(child<QSpinBox>(&pad, "fontSize")->value(), 12);
    pad.close();
}

TEST_F(NotesTest, FindBoldAndSizeBox)
{
    TF_Bqjl pad;
    pad.show();
    auto* note = child<QTextEdit>(&pad, "bqNote");
    auto* word = child<QLineEdit>(&pad, "tword");
    note->setPlainText(QStringLiteral("Apple pie and apple juice"));

    word->setText(QStringLiteral("   "));
    note->moveCursor(QTextCursor::End);
    QTest::keyClick(word, Qt::Key_F5);
    EXPECT_FALSE(note->textCursor().hasSelection());
    EXPECT_EQ(note->textCursor().position(), note->toPlainText().size());

    word->setText(QStringLiteral(" apple "));
    pad.btnSearchClick();
    EXPECT_EQ(note->textCursor().selectionStart(), 0); // found at the very start, in any case
    EXPECT_EQ(note->textCursor().selectedText(), QStringLiteral("A"));

    word->setText(QStringLiteral("JUICE"));
    pad.btnSearchClick();
    EXPECT_EQ(note->textCursor().selectionStart(), 20);
    EXPECT_EQ(note->textCursor().selectedText(), QStringLiteral("j"));

    word->setText(QStringLiteral("pear"));
    pad.btnSearchClick();
    EXPECT_FALSE(note->textCursor().hasSelection());

    QTextCursor c(note->document());
    c.setPosition(6);
    c.setPosition(9, QTextCursor::KeepAnchor);
    note->setTextCursor(c);
    pad.toggleBold();
    EXPECT_EQ(note->textCursor().charFormat().fontWeight(), QFont::Bold);
    pad.toggleBold();
    EXPECT_EQ(note->textCursor().charFormat().fontWeight(), QFont::Normal);
    pad.toggleItalic();
    EXPECT_TRUE(note->textCursor().charFormat().fontItalic());

    auto* size = child<QSpinBox>(&pad, "fontSize");
    EXPECT_EQ(size->minimum(), 8);
    EXPECT_EQ(size->maximum(), 36);
    size->setValue(20);
    EXPECT_EQ(note->textCursor().charFormat().fontPointSize(), 20);
    pad.close();
}

// ---------------------------------------------------------------------------------------------
// Help centre and about box

TEST_F(NotesTest, HelpCentreShowsTheLocalPageAndOpensTheOthers)
{
    QFile page(programPath(QStringLiteral("readme.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>使用帮助</h1><p>第一章</p></body></html>");
    page.close();
    QFile page2(programPath(QStringLiteral("page2.htm")));
    ASSERT_TRUE(page2.open(QIODevice::WriteOnly));
    page2.write("<html><body><p>第二章</p></body></html>");
    page2.close();

    QStringList opened;
    ExternalOpenerScope opener([&](const QString& url) { opened << url; });
    QStringList dialogs;
    DialogRunnerScope run([&](QDialog* d) {
        dialogs << d->metaObject()->className();
        if (auto* about = qobject_cast<TF_About*>(d)) {
            about->show();
            EXPECT_TRUE(child<QLabel>(about, "homeUrl")->text().contains(gProduct.webSite));
            EXPECT_TRUE(about->windowFlags() & Qt::FramelessWindowHint);
            QTest::keyClick(about, Qt::Key_Escape);
            EXPECT_FALSE(about->isVisible());
        }
        return 0;
    });

    TF_Rjbz help;
    help.show();
    EXPECT_TRUE(child<QTextBrowser>(&help, "Web1")->toPlainText().contains(QStringLiteral("第一章")));
    click(&help, "btn_Jszc");
    EXPECT_EQ(opened, QStringList{gProduct.webSite});
    // links: local pages stay in the pane, pages on the web go to the browser
    auto* web = child<QTextBrowser>(&help, "Web1");
    emit web->anchorClicked(QUrl(QStringLiteral("page2.htm")));
    EXPECT_TRUE(web->toPlainText().contains(QStringLiteral("第二章")));
    emit web->anchorClicked(QUrl(QStringLiteral("https://example.org/faq")));
    EXPECT_EQ(opened.last(), QStringLiteral("https://example.org/faq"));
    EXPECT_TRUE(web->toPlainText().contains(QStringLiteral("第二章")));
    click(&help, "btn_About");
    click(&help, "btn_Mryt");
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("TF_About"), QStringLiteral("TF_Mryt")}));
    QTest::keyClick(&help, Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());
}

TEST_F(NotesTest, WithoutABrowserTheHelpCentreTellsTheAddress)
{
    DesktopOpenerScope noBrowser([](const QUrl&) { return false; });
    TF_Rjbz help;
    help.show();
    click(&help, "btn_Jszc");
    EXPECT_EQ(prompt.messages, QStringList{noBrowserText(gProduct.webSite)});
}

} // namespace
