// Ways round the rights and typed passwords left behind: the wizard's set-up buttons, the kept
// password window and the kept dialog of the change of operator.
#include "common/accountdb.h"
#include "shelltest.h"

#include "core/db/dbo.h"
#include "core/admin/password.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "shell/admin/guide.h"
#include "shell/mainform.h"
#include "shell/modules.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

namespace {

class AccessTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        scope = std::make_unique<PromptScope>(&prompt);
    }
    void TearDown() override
    {
        scope.reset();
        AccountDbTest::TearDown();
    }

    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> scope;
};

// A stand-in window under a main-window button for one test; the entry before comes back after.
class ProbeEntry
{
public:
    explicit ProbeEntry(const QString& button) : m_button(button)
    {
        if (const TModuleEntry* e = findModule(button))
            m_prev = *e;
        registerModule({button, QStringLiteral("测试窗口"), {},
                        [button](QWidget* owner) -> QWidget* {
                            auto* d = new QDialog(owner);
                            d->setObjectName(QStringLiteral("probe_") + button);
                            return d;
                        },
                        false});
    }
    ~ProbeEntry()
    {
        if (m_prev)
            registerModule(*m_prev);
        else
            registerModule({m_button, QString(), {}, {}, false});
    }

private:
    QString m_button;
    std::optional<TModuleEntry> m_prev;
};

QStringList lineTexts(const QWidget* w, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names) {
        auto* e = w->findChild<QLineEdit*>(n);
        out << (e ? e->text() : QStringLiteral("<missing %1>").arg(n));
    }
    return out;
}

} // namespace

// The wizard (reached with the data-clearing right alone) must not open a window whose own right
// the operator lacks: the operator list would let them give themselves any role.
TEST_F(AccessTest, WizardSetUpButtonsAskTheRightOfTheWindowTheyOpen)
{
    registerAllModules();
    struct Case
    {
        const char* setButton;
        const char* module;
        int position; // of qtcz
        const char* refusal;
    };
    const Case cases[] = {
        {"btnSet1", "btn_Menu6_Btn6", 6, "您没有权限进行操作员设置！"},
        {"btnSet2", "btn_Menu6_Btn2", 2, "您没有权限进行供货商管理！"},
        {"btnSet3", "btn_Menu6_Btn3", 3, "您没有权限进行客户管理！"},
        {"btnSet6", "btn_Menu6_Btn1", 1, "您没有权限进行商品信息管理！"},
        {"btnSet7", "btn_Menu6_Btn5", 5, "您没有权限进行系统设置！"},
    };
    const QString clearOnly = addRole(QStringLiteral("只能清理"), {{QStringLiteral("qtcz"), {11}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setButton);
        const QString module = QString::fromLatin1(c.module);
        ProbeEntry probe(module);
        const QString granted = addRole(QStringLiteral("可以") + QString::fromLatin1(c.setButton),
                                        {{QStringLiteral("qtcz"), {11, c.position}}});
        QStringList opened;
        DialogRunnerScope runner([&opened](QDialog* d) {
            opened << d->objectName();
            return int(QDialog::Rejected);
        });
        TF_Guide guide;
        guide.show();
        guide.showPage(4);
        auto* set = guide.findChild<QPushButton*>(QString::fromLatin1(c.setButton));
        ASSERT_NE(set, nullptr);

        gSession.r_sn = clearOnly;
        prompt.messages.clear();
        set->click();
        EXPECT_TRUE(opened.isEmpty()) << "opened without its right: " << opened.join(',').toStdString();
        EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.refusal)});

        gSession.r_sn = granted;
        prompt.messages.clear();
        set->click();
        EXPECT_EQ(opened, QStringList{QStringLiteral("probe_") + module});
        EXPECT_TRUE(prompt.messages.isEmpty());
        guide.reject();
    }
}

// The password window is kept for the session; whichever way it closes, the passwords typed into
// it must be gone, not left in a hidden window for the next operator at this desk.
TEST_F(AccessTest, KeptPasswordWindowHoldsNoTypedPasswordOnceClosed)
{
    makeRegistry();
    TF_MainForm form;
    form.show();
    const QStringList fields{QStringLiteral("tOldPwd"), QStringLiteral("tnewpwd"), QStringLiteral("tnewpwd2")};
    struct Case
    {
        const char* closeWith; // objectName of the button, "" = the window's close
        const char* oldPwd;
        const char* newPwd;
        const char* message;
    };
    const Case cases[] = {
        {"btnOK", "", "neu1", "密码修改成功！"},
        {"btnExit", "neu1", "neu2", nullptr},
        {"", "neu1", "neu3", nullptr},
        {"btnOK", "wrong", "neu4", "当前密码错误，不能修改密码！"}, // refused, then closed by Exit below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeWith);
        prompt.messages.clear();
        onNextModal(
            [&](QWidget* w) {
                w->findChild<QLineEdit*>(fields[0])->setText(QString::fromUtf8(c.oldPwd));
                w->findChild<QLineEdit*>(fields[1])->setText(QString::fromUtf8(c.newPwd));
                w->findChild<QLineEdit*>(fields[2])->setText(QString::fromUtf8(c.newPwd));
                if (*c.closeWith)
                    w->findChild<QPushButton*>(QString::fromLatin1(c.closeWith))->click();
                else
                    w->close();
                if (w->isVisible())
                    w->findChild<QPushButton*>(QStringLiteral("btnExit"))->click();
            },
            QStringLiteral("F_PwdModi"));
        form.buttonClick(QStringLiteral("btn_ModiPwd"));
        QWidget* kept = form.keptWindow(QStringLiteral("btn_ModiPwd"));
        ASSERT_NE(kept, nullptr);
        EXPECT_FALSE(kept->isVisible());
        EXPECT_EQ(lineTexts(kept, fields), (QStringList{QString(), QString(), QString()}));
        if (c.message)
            EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(prompt.messages.isEmpty());
    }
    // the one accepted change took effect
    EXPECT_TRUE(verifyPassword(QStringLiteral("neu1"),
                               getSqlValue(QStringLiteral("select a_pwd from jxc_admin where a_name='admin'"))));
}

// The dialog of the change of operator is kept too: neither a successful change nor a cancelled
// one may leave the typed password in it.
TEST_F(AccessTest, KeptChangeOfOperatorDialogHoldsNoTypedPassword)
{
    makeRegistry();
    addOperator(QStringLiteral("张三"), QStringLiteral("geheim"));
    TF_MainForm form;
    form.show();
    for (const bool logIn : {true, false}) {
        SCOPED_TRACE(logIn ? "logged in" : "cancelled");
        onNextModal([logIn](QWidget* w) {
            auto* combo = w->findChild<QComboBox*>(QStringLiteral("comAdmin"));
            combo->setCurrentIndex(combo->findText(QStringLiteral("张三")));
            w->findChild<QLineEdit*>(QStringLiteral("tpwd"))->setText(QStringLiteral("geheim"));
            w->findChild<QPushButton*>(logIn ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
        }, QStringLiteral("F_Login"));
        form.buttonClick(QStringLiteral("btn_Login"));
        // the tip of the day and the reminders follow a login; on a busy machine they would open
        // over the next change of operator
        form.timer1()->stop();
        EXPECT_EQ(gSession.a_name, QStringLiteral("张三"));
        const QList<QDialog*> logins = form.findChildren<QDialog*>(QStringLiteral("F_Login"));
        ASSERT_EQ(logins.size(), 1);
        EXPECT_FALSE(logins.first()->isVisible());
        EXPECT_EQ(lineTexts(logins.first(), {QStringLiteral("tpwd")}), QStringList{QString()});
    }
}
