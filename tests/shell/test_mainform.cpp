// The main window driven through its real buttons: rights, refusals, module windows kept or
// freed, activation, change of operator, the timers and the exit.
#include "common/accountdb.h"
#include "shelltest.h"

#include "core/admin/backup.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/admin/restore.h"
#include "core/admin/session.h"
#include "shell/backuptimer.h"
#include "shell/mainbuttons.h"
#include "shell/mainform.h"
#include "shell/modules.h"
#include "shell/mryt.h"
#include "shell/admin/sjql.h"
#include "shell/admin/xtcs.h"
#include "shell/admin/xtsd.h"
#include "widgets/message.h"
#include "widgets/appsetup.h"
#include "widgets/desktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <optional>

namespace {

// A module window for the tests: a dialog that records what it saw and closes itself.
struct ProbeLog
{
    int created = 0;
    int shown = 0;
    QString menuOpenSeen;
    QString setReturnDjh; // put into the hand-off slot as the window closes
    bool endSession = false; // the window ends the session (as deleting all data does)
};

// A module window that closes itself. It records each show, and what the hand-off slot held at
// that moment, in the ProbeLog it was given. Several probes may share one log, so the counts are
// totals across buttons.
class ProbeDialog : public QDialog
{
public:
    // The object name "probe" lets a test find leftover probe dialogs among the main window's
    // children after a window that is not kept has been freed.
    ProbeDialog(QWidget* owner, ProbeLog* log) : QDialog(owner), m_log(log) { setObjectName(QStringLiteral("probe")); }

protected:
    // The close runs from a zero-delay timer rather than inside this event. That way the show is
    // complete and the modal loop started by the button is running before accept() ends it.
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        ++m_log->shown;
        // The snapshot is taken at show time because the main window clears menuOpen when it is
        // activated again. The value is only observable while the window is up.
        m_log->menuOpenSeen = gHandOff.menuOpen;
        QTimer::singleShot(0, this, [this] {
            // The return number and the end of the session are set just before accept(). This is
            // the order a real window follows when its last action hands over to the main window.
            if (!m_log->setReturnDjh.isEmpty())
                gHandOff.returnDjh = m_log->setReturnDjh;
            if (m_log->endSession)
                endSessionForLogin();
            accept();
        });
    }

private:
    // This log is not owned by the dialog. It belongs to the test's stack frame, which must
    // outlive every window built with it.
    ProbeLog* m_log;
};

// Replaces the registry entry for the button with one whose factory builds a ProbeDialog and bumps
// the created count. With keep true, the main window holds the dialog and reuses it: created stays
// 1 while shown grows. With keep false, a new one is built on every click.
void registerProbe(const QString& button, ProbeLog* log, bool keep)
{
    registerModule({button, QStringLiteral("测试窗口"), {},
                    [log](QWidget* owner) -> QWidget* {
                        ++log->created;
                        return new ProbeDialog(owner, log);
                    },
                    keep});
}

// Receives the pages the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Filled in the order the desktop was asked, so a test can check which page each key or click
    // opened.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by the name passed to setUrlHandler ("open"), so it must stay a
    // public slot under exactly this name.
    void open(const QUrl& url) { urls << url; }
};

// Each test gets a fresh account database from AccountDbTest and a new, not yet logged-in main
// window. It also gets a scripted prompt that records every message and question instead of
// showing a box.
class MainFormTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        // The skin files and the account registry are written before the window is built, because
        // the constructor and the login read them.
        copySkinFiles();
        makeRegistry();
        // The hand-off slots are global, so values left by the previous test are cleared before
        // the new window can see them.
        gHandOff.clear();
        // The scope is installed before the window exists, so every message and question of the
        // test lands in prompt.messages and prompt.questions.
        scope = std::make_unique<PromptScope>(&prompt);
        form = std::make_unique<TF_MainForm>();
        // Each emission of programEnding is counted. Tests compare endings with 0 or 1 to tell a
        // refusal or error from the end of the program.
        QObject::connect(form.get(), &TF_MainForm::programEnding, [this] { ++endings; });
    }
    void TearDown() override
    {
        // The window is destroyed while the scripted prompt is still installed. The scope then
        // goes, and only after that the database.
        form.reset();
        scope.reset();
        AccountDbTest::TearDown();
    }

    // Keys reach the window's shortcuts only while it is the active window.
    void showActive()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // A missing button is reported with its name, but the test carries on. This is why loops over
    // all buttons list every absent one rather than stopping at the first.
    QToolButton* button(const QString& name)
    {
        auto* b = form->findChild<QToolButton*>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    // Returns "<missing>" for an absent label, so a comparison fails with a readable value instead
    // of dereferencing null.
    QString pane(const char* name)
    {
        auto* l = form->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<missing>");
    }
    // Only the role number in the session is changed, with no login dialog. Each right check
    // afterwards reads gSession.r_sn at the moment of the click.
    void loginAs(const QString& roleSn)
    {
        gSession.r_sn = roleSn;
    }
    // The tip of the day and the reminders open 200 ms after a login, inside whatever window is
    // open then: a test that opens windows of its own stops them first, so that none comes in
    // between on a slow machine.
    void stopStartupTimers()
    {
        // Both the tip timer and the reminder mail timer are stopped. Without this, either one
        // could open a window inside the module window the test is about to open.
        form->timer1()->stop();
        form->timeremail()->stop();
        ASSERT_FALSE(form->timer1()->isActive());
    }
    // Logs in through the real dialog shown by formShow.
    bool firstShow(const QString& op = QStringLiteral("admin"), const QString& pwd = {})
    {
        // A fresh session makes formShow treat the window as not yet logged in, so it runs the
        // login dialog.
        gSession = TSessionInfo();
        form->show();
        // The handler is armed before formShow because the login is modal, and formShow does not
        // return until it closes. The handler picks the operator by its shown text and types the
        // password.
        onNextModal([op, pwd](QWidget* w) {
            auto* combo = w->findChild<QComboBox*>(QStringLiteral("comAdmin"));
            combo->setCurrentIndex(combo->findText(op));
            w->findChild<QLineEdit*>(QStringLiteral("tpwd"))->setText(pwd);
            w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        // True when the login was accepted. False when it was cancelled, in which case the program
        // has already been told to end.
        return form->formShow();
    }

    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> scope;
    std::unique_ptr<TF_MainForm> form;
    int endings = 0;
};

} // namespace

// Every entry of mainButtons() must exist as a QToolButton under its objectName, and so must each
// of the six panel frames with its panel button.
TEST_F(MainFormTest, EveryButtonPanelAndPaneIsThereByName)
{
    for (const TMainButton& b : mainButtons())
        button(b.objectName);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NE(form->findChild<QFrame*>(QStringLiteral("RzPanel_Menu%1").arg(i)), nullptr) << i;
        button(QStringLiteral("menu%1_btn").arg(i));
    }
    for (const char* name : {"RzPanel_Top", "RzPanel_Left", "RzPanel_Foot"})
        EXPECT_NE(form->findChild<QFrame*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(pane("RzStatusPane_Btns"), QStringLiteral("按F2键锁定屏幕"));
    // The time pane starts with today's date in yyyy-MM-dd form. Only the start is compared, so
    // the clock part cannot make the test flaky.
    EXPECT_TRUE(pane("RzStatusPane_Time").startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    // The centre buttons of the six panels, the stock icons among them.
    int modules = 0;
    // A module button here is one that sits on a panel (panel > 0) and has a right group. The six
    // panels carry 45 of them, the stock icons included.
    for (const TMainButton& b : mainButtons())
        modules += (b.panel > 0 && !b.group.isEmpty()) ? 1 : 0;
    EXPECT_EQ(modules, 45);
}

TEST_F(MainFormTest, PanelButtonsShowExactlyOnePanel)
{
    form->show();
    // After each click, exactly one of the six frames is visible: the one whose number matches the
    // button just clicked.
    for (int i = 1; i <= 6; ++i) {
        button(QStringLiteral("menu%1_btn").arg(i))->click();
        EXPECT_EQ(form->currentPanel(), i);
        for (int j = 1; j <= 6; ++j)
            EXPECT_EQ(form->findChild<QFrame*>(QStringLiteral("RzPanel_Menu%1").arg(j))->isVisible(), i == j) << i << j;
    }
}

TEST_F(MainFormTest, WalletQueryButtonFollowsItsParameterWheneverPanelTwoIsShown)
{
    form->show();
    // The parameter is changed directly in gParams. The button must follow whatever value is there
    // when panel 2 is shown.
    gParams.values[QStringLiteral("cs_wxzf")] = QStringLiteral("0");
    button(QStringLiteral("menu2_btn"))->click();
    EXPECT_FALSE(button(QStringLiteral("btn_Menu2_BtnC"))->isVisible());
    gParams.values[QStringLiteral("cs_wxzf")] = QStringLiteral("1");
    // Panel 1 is shown first so that the second click on menu2_btn really shows panel 2 again,
    // which is what rereads cs_wxzf.
    button(QStringLiteral("menu1_btn"))->click();
    button(QStringLiteral("menu2_btn"))->click();
    EXPECT_TRUE(button(QStringLiteral("btn_Menu2_BtnC"))->isVisible());
}

TEST_F(MainFormTest, FirstShowLogsInThenActivates)
{
    // A successful first login arms the tip timer (single-shot, 200 ms) and shows panel 1. It also
    // counts exactly one activation and fills the status panes and title from the session and
    // company.
    ASSERT_TRUE(firstShow());
    EXPECT_EQ(endings, 0);
    EXPECT_EQ(pane("RzStatusPane_Admin"), QStringLiteral("操作员：admin"));
    EXPECT_EQ(pane("RzStatusPane_Rj"), QStringLiteral("当前帐套:总帐套"));
    EXPECT_EQ(form->windowTitle(), gProduct.shortBrand + QStringLiteral("Orvanta管理系统 [") + gCompany.c_jc +
                                       QStringLiteral("] ") + gProduct.version);
    EXPECT_TRUE(form->timer1()->isActive());
    EXPECT_EQ(form->timer1()->interval(), 200);
    EXPECT_TRUE(form->timer1()->isSingleShot());
    EXPECT_EQ(form->currentPanel(), 1);
    EXPECT_EQ(form->activationCount(), 1);
    EXPECT_TRUE(pane("RzStatusPane_Help").contains(gProduct.webSite));
}

TEST_F(MainFormTest, TheMainWindowShowsOnlyAfterTheFirstLogin)
{
    // as the program starts it: the window not shown, the login first
    gSession = TSessionInfo();
    // It starts as true so that a handler that never ran cannot pass the check by accident.
    bool visibleDuringLogin = true;
    onNextModal([&visibleDuringLogin, this](QWidget* w) {
        visibleDuringLogin = form->isVisible();
        w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    ASSERT_TRUE(form->formShow());
    // The tip timer armed by the login is stopped, so no tip window opens after the test has
    // finished with the form.
    form->timer1()->stop();
    EXPECT_FALSE(visibleDuringLogin) << "no empty 当前帐套 and 操作员 behind the login";
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(pane("RzStatusPane_Rj"), QStringLiteral("当前帐套:总帐套"));
}

TEST_F(MainFormTest, CancellingTheFirstLoginEndsTheProgram)
{
    form->show();
    // Cancel makes formShow return false and emit programEnding once. The exit question is skipped
    // entirely.
    onNextModal([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
    EXPECT_FALSE(form->formShow());
    EXPECT_EQ(endings, 1);
    EXPECT_TRUE(prompt.questions.isEmpty()) << "no exit question when the login is cancelled";
}

TEST_F(MainFormTest, AllowedModuleOpensModallyAndAKeptWindowIsReused)
{
    ProbeLog log;
    registerProbe(QStringLiteral("btn_Menu1_Btn1"), &log, true);
    form->show();
    button(QStringLiteral("btn_Menu1_Btn1"))->click();
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.shown, 1);
    // menuOpen is "0" at show time when the window was opened from a panel button.
    EXPECT_EQ(log.menuOpenSeen, QStringLiteral("0")) << "the purchase window is told it was opened from the menu";
    // A QPointer turns null if the kept window is deleted. Comparing it after the second click
    // proves the same object was shown again rather than rebuilt.
    QPointer<QWidget> kept = form->keptWindow(QStringLiteral("btn_Menu1_Btn1"));
    ASSERT_FALSE(kept.isNull());
    button(QStringLiteral("btn_Menu1_Btn1"))->click();
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.shown, 2);
    EXPECT_EQ(form->keptWindow(QStringLiteral("btn_Menu1_Btn1")), kept.data());
    EXPECT_TRUE(prompt.messages.isEmpty());
}

// A module whose factory returns a plain QWidget, not a QDialog, is still shown modally. The click
// does not return until the widget closes.
TEST_F(MainFormTest, ModuleThatIsAPlainWindowIsShownModallyUntilItCloses)
{
    int shown = 0;
    bool modalWhileShown = false;
    registerModule({QStringLiteral("btn_Menu4_Btn2"), QStringLiteral("测试"), {},
                    [&](QWidget*) -> QWidget* {
                        auto* w = new QWidget;
                        w->setObjectName(QStringLiteral("plainProbe"));
                        // The 20 ms timer is parented to the widget, so it dies with it. When it
                        // fires, it checks that the widget is both visible and the active modal
                        // widget before closing it.
                        QTimer::singleShot(20, w, [&, w] {
                            ++shown;
                            modalWhileShown = w->isVisible() && QApplication::activeModalWidget() == w;
                            w->close();
                        });
                        return w;
                    },
                    false});
    form->show();
    button(QStringLiteral("btn_Menu4_Btn2"))->click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(modalWhileShown);
    // Once the widget has closed, the main window must no longer be in its modal state.
    EXPECT_FALSE(form->inModal());
    // The registry is global. An entry with this caption and no factory is put back so that later
    // tests do not meet the test window under this button.
    registerModule({QStringLiteral("btn_Menu4_Btn2"), QStringLiteral("进销存汇总表"), {}, {}, true});
}

TEST_F(MainFormTest, ModuleNotKeptIsFreedAfterItCloses)
{
    ProbeLog log;
    registerProbe(QStringLiteral("btn_Menu6_Btn4"), &log, false);
    form->show();
    // Clicking twice builds two windows (created 2). None stays kept, and no probe dialog remains
    // among the form's children, so each was freed after it closed.
    button(QStringLiteral("btn_Menu6_Btn4"))->click();
    button(QStringLiteral("btn_Menu6_Btn4"))->click();
    EXPECT_EQ(log.created, 2);
    EXPECT_EQ(log.shown, 2);
    EXPECT_EQ(form->keptWindow(QStringLiteral("btn_Menu6_Btn4")), nullptr);
    EXPECT_TRUE(form->findChildren<QDialog*>(QStringLiteral("probe")).isEmpty());
}

// A module window opens where and as large as its operator left it; another operator keeps a
// place of their own.
TEST_F(MainFormTest, ModuleWindowsKeepTheirPlaceAndSizePerOperator)
{
    // The real entry, if any, is saved here and put back at the end, because the registry outlives
    // this test.
    const QString name = QStringLiteral("btn_Menu6_Btn4");
    const std::optional<TModuleEntry> before = findModule(name) ? std::optional<TModuleEntry>(*findModule(name)) : std::nullopt;
    QList<QRect> seen;
    QRect leaveAt;
    registerModule({name, QStringLiteral("测试窗口"), {},
                    [&](QWidget* owner) -> QWidget* {
                        auto* d = new QDialog(owner);
                        d->resize(300, 200);
                        // When the dialog shows, it records its geometry and, if the step asks,
                        // moves to leaveAt before closing. The main window then stores that place
                        // for the current operator.
                        QTimer::singleShot(0, d, [&, d] {
                            seen << d->geometry();
                            if (leaveAt.isValid())
                                d->setGeometry(leaveAt);
                            d->accept();
                        });
                        return d;
                    },
                    false});
    form->show();
    const QRect adminPlace(40, 50, 520, 380);
    const QRect clerkPlace(90, 20, 610, 330);
    struct Step
    {
        const char* op;
        QRect leave;
        QRect expected; // null: the window's own size
    };
    // Traced steps. admin's first visit finds nothing stored and opens at the window's own
    // 300x200. Its second visit opens at adminPlace. The clerk's first visit ignores admin's place
    // and gets 300x200 again. After that, each operator gets back the place they left.
    const QList<Step> steps = {
        {"admin", adminPlace, {}},
        {"admin", {}, adminPlace},
        {"张三", clerkPlace, {}},
        {"admin", {}, adminPlace},
        {"张三", {}, clerkPlace},
    };
    for (const Step& s : steps) {
        // The operator whose place is stored and looked up is the one in gSession.a_name.
        gSession.a_name = QString::fromUtf8(s.op);
        leaveAt = s.leave;
        const qsizetype n = seen.size();
        button(name)->click();
        // Exactly one new geometry per click, so each step ran its own window once.
        ASSERT_EQ(seen.size(), n + 1) << s.op;
        if (s.expected.isNull())
            EXPECT_EQ(seen.last().size(), QSize(300, 200)) << s.op;
        else
            EXPECT_EQ(seen.last(), s.expected) << s.op;
    }
    if (before)
        registerModule(*before);
}

TEST_F(MainFormTest, OperatorWithoutTheRightIsRefusedWithTheModulesText)
{
    ProbeLog log;
    registerProbe(QStringLiteral("btn_Menu1_Btn1"), &log, true);
    registerProbe(QStringLiteral("btn_Menu8_Btn3"), &log, true);
    // A role with no rights at all is refused on all three buttons. Each refusal names the
    // module's caption, and no window is built.
    loginAs(addRole(QStringLiteral("无权限"), {}));
    form->show();
    button(QStringLiteral("btn_Menu1_Btn1"))->click();
    button(QStringLiteral("btn_Menu8_Btn3"))->click();
    button(QStringLiteral("btn_Djcx"))->click();
    // The refusals arrive in click order, one message per button, and nothing else is shown.
    EXPECT_EQ(prompt.messages, (QStringList{QStringLiteral("您没有权限进行采购入库！"),
                                            QStringLiteral("您没有权限进行应收帐表！"),
                                            QStringLiteral("您没有权限进行单据查询！")}));
    EXPECT_EQ(log.created, 0);

    // Any one of the listed positions suffices.
    prompt.messages.clear();
    loginAs(addRole(QStringLiteral("采购主管"), {{QStringLiteral("cggl"), {12}}, {QStringLiteral("wlzk"), {3}}}));
    button(QStringLiteral("btn_Menu1_Btn1"))->click();
    button(QStringLiteral("btn_Menu8_Btn3"))->click();
    EXPECT_TRUE(prompt.messages.isEmpty());
    // Both buttons share the log, so shown 2 means each opened once for this role.
    EXPECT_EQ(log.shown, 2);
}

// A stock icon opens only when the role holds the right of the icon's own panel and also a
// stock-query position in kcgl. Each case of the table tests one combination.
TEST_F(MainFormTest, StockIconTestsThePanelsRightAndThenTheStockQuerysOwn)
{
    ProbeLog log;
    registerProbe(QStringLiteral("img_Menu3_Cangku"), &log, true);
    form->show();
    const QString refusal = QStringLiteral("您没有权限进行商品库存查询！");
    const struct
    {
        const char* button;
        QList<QPair<QString, QList<int>>> rights;
        bool opens;
    } cases[] = {
        {"img_Menu1_Cangku", {{QStringLiteral("cggl"), {11}}}, false},
        {"img_Menu1_Cangku", {{QStringLiteral("kcgl"), {3, 10, 14}}}, false},
        {"img_Menu1_Cangku", {{QStringLiteral("cggl"), {11}}, {QStringLiteral("kcgl"), {14}}}, true},
        {"img_Menu2_Cangku", {{QStringLiteral("xsgl"), {11}}, {QStringLiteral("kcgl"), {10}}}, true},
        {"img_Menu2_Cangku", {{QStringLiteral("cggl"), {11}}, {QStringLiteral("kcgl"), {10}}}, false},
        {"img_Menu4_Cangku", {{QStringLiteral("tjgl"), {7}}, {QStringLiteral("kcgl"), {3}}}, true},
        {"img_Menu8_Cangku", {{QStringLiteral("wlzk"), {11}}}, false},
        {"img_Menu8_Cangku", {{QStringLiteral("wlzk"), {11}}, {QStringLiteral("kcgl"), {3}}}, true},
        {"img_Menu3_Cangku", {{QStringLiteral("kcgl"), {10}}}, true},
        {"img_Menu3_Cangku", {{QStringLiteral("kcgl"), {1, 2, 4, 5}}}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Every case logs in as a new role, numbered from 1, so that no right is carried over from
        // the case before.
        loginAs(addRole(QStringLiteral("角色%1").arg(++n), c.rights));
        prompt.messages.clear();
        const int shownBefore = log.shown;
        button(QString::fromLatin1(c.button))->click();
        // Only the difference in shown is checked, because the one kept stock window is reused
        // from case to case.
        EXPECT_EQ(log.shown - shownBefore, c.opens ? 1 : 0) << c.button << " case " << n;
        EXPECT_EQ(prompt.messages, c.opens ? QStringList() : QStringList{refusal}) << c.button << " case " << n;
    }
    // Only img_Menu3_Cangku was registered, yet icons on four panels opened it. All of them lead
    // to the same module key.
    EXPECT_EQ(log.created, 1) << "every stock icon opens the one stock-query window";
}

TEST_F(MainFormTest, ShortcutsActAsTheButtonTheyRepeat)
{
    ProbeLog goods;
    registerProbe(QStringLiteral("btn_Menu6_Btn1"), &goods, true);
    form->show();
    loginAs(addRole(QStringLiteral("只管采购"), {{QStringLiteral("cggl"), {1}}}));
    // The shortcut is refused with the goods module's text, so it is checked against the same
    // right as the module it repeats. cggl 1 is not enough.
    button(QStringLiteral("btn_Menu1_Right1"))->click();
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("您没有权限进行商品信息管理！")});
    loginAs(addRole(QStringLiteral("管商品"), {{QStringLiteral("qtcz"), {1}}}));
    // With qtcz 1, the Right1 shortcut of each of panels 1 to 4 opens the goods window. It is
    // kept, so it is built once and shown four times.
    for (const char* name : {"btn_Menu1_Right1", "btn_Menu2_Right1", "btn_Menu3_Right1", "btn_Menu4_Right1"})
        button(QString::fromLatin1(name))->click();
    EXPECT_EQ(goods.shown, 4);
    EXPECT_EQ(goods.created, 1);
}

TEST_F(MainFormTest, SkinDialogAndReportDesignerOpenFromTheirButtons)
{
    form->show();
    QStringList titles;
    auto closeIt = [&titles](QWidget* w) {
        titles << w->windowTitle();
        w->close();
    };
    onNextModal(closeIt);
    // Two modal windows in a row, each closed by its own one-shot handler. The titles prove which
    // window each button opened.
    button(QStringLiteral("btn_Menu2_Right5"))->click();
    onNextModal(closeIt);
    button(QStringLiteral("btn_Menu6_Btn9"))->click();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("更换皮肤"), QStringLiteral("报表设计")}));
    // The skin dialog from panel 2's shortcut is kept under the key btn_Menu6_Right5. Both buttons
    // therefore share one kept window.
    EXPECT_NE(form->keptWindow(QStringLiteral("btn_Menu6_Right5")), nullptr) << "the skin dialog is kept";

    // qtcz 1 to 3 does not include the position the report designer needs, so it is refused.
    loginAs(addRole(QStringLiteral("不能设计报表"), {{QStringLiteral("qtcz"), {1, 2, 3}}}));
    button(QStringLiteral("btn_Menu6_Btn9"))->click();
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("您没有权限进行报表设计！")});
}

TEST_F(MainFormTest, DatabaseErrorsOfAModuleReachTheApplicationsHandler)
{
    form->show();
    // A DbError thrown by the factory is caught on the way back to the button. Its text is shown
    // in lower case and the program goes on (endings stays 0).
    registerModule({QStringLiteral("btn_Menu4_Btn1"), QStringLiteral("测试"), {},
                    [](QWidget*) -> QWidget* { throw DbError(QStringLiteral("No Such Table: jxc_goodslist")); }, true});
    button(QStringLiteral("btn_Menu4_Btn1"))->click();
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("no such table: jxc_goodslist")});
    EXPECT_EQ(endings, 0) << "an ordinary error lets the work go on";

    prompt.messages.clear();
    // A "file is not a database" text is classed as DbFault::NotADatabase. The message leads with
    // that fault's own text, keeps the original detail, ends by saying the system will exit, and
    // emits programEnding.
    registerModule({QStringLiteral("btn_Menu4_Btn1"), QStringLiteral("测试"), {},
                    [](QWidget*) -> QWidget* { throw DbError(QStringLiteral("无法打开数据库文件 data/jxc.mdb：file is not a database")); },
                    true});
    button(QStringLiteral("btn_Menu4_Btn1"))->click();
    // what is wrong, in Chinese, with SQLite's words as the detail; and the program ends
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].startsWith(dbFaultText(DbFault::NotADatabase))) << qPrintable(prompt.messages[0]);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("data/jxc.mdb：file is not a database")));
    EXPECT_TRUE(prompt.messages[0].endsWith(QStringLiteral("系统将退出！")));
    EXPECT_EQ(endings, 1);

    // a busy account database is not a reason to end the program, nor a format error
    prompt.messages.clear();
    // A locked database is classed as DbFault::Busy. Its message is shown but endings stays at the
    // 1 left by the case before.
    registerModule({QStringLiteral("btn_Menu4_Btn1"), QStringLiteral("测试"), {},
                    [](QWidget*) -> QWidget* { throw DbError(QStringLiteral("无法打开数据库文件 data/jxc.mdb：database is locked")); },
                    true});
    button(QStringLiteral("btn_Menu4_Btn1"))->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].startsWith(dbFaultText(DbFault::Busy))) << qPrintable(prompt.messages[0]);
    EXPECT_EQ(endings, 1);
    // The entry is put back with its caption and no factory, so the test window is not left under
    // this button.
    registerModule({QStringLiteral("btn_Menu4_Btn1"), QStringLiteral("进销存明细表"), {}, {}, true});
}

TEST_F(MainFormTest, ButtonWithoutAWindowSaysSoAndNothingElse)
{
    // Looks for a panel button that has rights to test but no module registered under its key.
    const TMainButton* missing = nullptr;
    for (const TMainButton& b : mainButtons()) {
        if (b.panel > 0 && !b.tests.isEmpty() && !findModule(b.moduleKey())) {
            missing = &b;
            break;
        }
    }
    // The test is skipped when every such button has a module, since there is then nothing to
    // click.
    if (!missing)
        GTEST_SKIP() << "every module window is registered";
    form->show();
    button(missing->objectName)->click();
    // Exactly one message, built from the button's caption, and no window or refusal besides it.
    EXPECT_EQ(prompt.messages, QStringList{notAvailableText(missing->caption)});
}

// Closing a module shows panel 1 and reloads the parameters, but its hand-off slots stay: the sales
// window's 整单退货 hands its number to the sales return window opened next.
TEST_F(MainFormTest, ClosingAModalModuleRunsNoActivationSoItsHandOffSurvives)
{
    ASSERT_TRUE(firstShow());
    stopStartupTimers();
    const int activations = form->activationCount();
    ProbeLog log;
    // The probe writes this number into gHandOff.returnDjh as it closes. That is the slot an
    // activation would empty.
    log.setReturnDjh = QStringLiteral("CJ24030110001");
    registerProbe(QStringLiteral("btn_Menu1_Btn1"), &log, true);
    // Panel 3 is shown first, so the return to panel 1 after the module closes can be seen.
    button(QStringLiteral("menu3_btn"))->click();
    button(QStringLiteral("btn_Menu1_Btn1"))->click();
    // Events queued by the close get time to run. Any activation they caused would have happened
    // by now and cleared the slot.
    QTest::qWait(50);
    EXPECT_EQ(gHandOff.returnDjh, QStringLiteral("CJ24030110001"));
    // The activation count is unchanged, so coming back from a modal module is not treated as an
    // activation.
    EXPECT_EQ(form->activationCount(), activations);
    EXPECT_EQ(form->currentPanel(), 1);
}

TEST_F(MainFormTest, WindowThatEndsTheSessionIsFollowedByTheLogin)
{
    ASSERT_TRUE(firstShow());
    stopStartupTimers();
    const int activations = form->activationCount();
    ProbeLog log;
    log.endSession = true;
    // The probe ends the session as it closes. The main window must then run the login again, and
    // the handler waits for the window named F_Login.
    registerProbe(QStringLiteral("btn_Menu6_BtnB"), &log, true);
    onNextModal(
        [](QWidget* w) {
            w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click(); // admin, empty password
        },
        QStringLiteral("F_Login"));
    button(QStringLiteral("btn_Menu6_BtnB"))->click();
    EXPECT_EQ(gSession.loggedIn, QStringLiteral("1"));
    // Two log entries: the first login, and the one that followed the end of the session.
    EXPECT_EQ(logCount(QStringLiteral("admin"), QStringLiteral("登录系统")), 2);
    EXPECT_EQ(form->activationCount(), activations + 1);
    EXPECT_EQ(endings, 0);
    EXPECT_TRUE(form->timer1()->isActive()) << "the tip and reminders follow the new login";
    stopStartupTimers();

    // Esc in that login: the exit question; No shows the login again, Yes leaves the program
    // as the exit does (log entry, backup at exit)
    const QString dir = folder->file(QStringLiteral("bak"));
    QDir().mkpath(dir);
    // back_exit 1 with this folder asks for a backup when the program is left.
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (0,0,0,?,1)"), {dir});
    // The row is only seen after the system parameters are reloaded.
    loadSystemParameters();
    int logins = 0;
    // The first login's handler arms the handler for the second before pressing Esc, because the
    // second login opens while the first handler is still on the stack. The second does not arm a
    // third.
    std::function<void()> cancelNext = [&] {
        onNextModal(
            [&](QWidget* w) {
                if (++logins == 1)
                    cancelNext();
                QTest::keyClick(w, Qt::Key_Escape);
            },
            QStringLiteral("F_Login"));
    };
    cancelNext();
    // Answers in order: No to the first exit question brings the login back, and Yes to the second
    // leaves the program.
    prompt.answers = {false, true};
    button(QStringLiteral("btn_Menu6_BtnB"))->click();
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(prompt.questions, (QStringList{QStringLiteral("是否要退出系统？"), QStringLiteral("是否要退出系统？")}));
    EXPECT_EQ(endings, 1) << "Yes ends the program";
    EXPECT_EQ(logCount(QStringLiteral("admin"), QStringLiteral("退出系统")), 1);
    // Leaving from the login takes the same path as the exit button: one log entry and one backup
    // file in the folder.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*.DAT")}, QDir::Files).size(), 1) << "the backup at exit";
}

TEST_F(MainFormTest, RegainingTheFocusFromANonModalWindowActivatesAgain)
{
    ASSERT_TRUE(firstShow());
    // The tip timer is stopped so no tip window takes the focus during the checks.
    form->timer1()->stop();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const int activations = form->activationCount();

    // A modal dialog coming and going is no activation.
    QDialog modal(form.get());
    // The accept is scheduled before exec() because exec() blocks until the dialog closes.
    QTimer::singleShot(50, &modal, &QDialog::accept);
    modal.exec();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The main window became active again after the modal dialog, yet no activation was counted.
    EXPECT_EQ(form->activationCount(), activations);

    // A non-modal window of the program is.
    gHandOff.returnDjh = QStringLiteral("XS24030110001");
    QWidget other;
    other.setWindowTitle(QStringLiteral("预览"));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Focus coming back from a non-modal top-level window of the program counts as one activation,
    // and it clears the return slot.
    EXPECT_EQ(form->activationCount(), activations + 1);
    EXPECT_TRUE(gHandOff.returnDjh.isEmpty());
}

TEST_F(MainFormTest, ActivationReloadsCompanyAndParametersAndClearsTheSlots)
{
    form->show();
    // The company and parameter rows are changed behind the window's back. Only a reload can bring
    // them into the title and gParams.
    execSql(QStringLiteral("update jxc_company set c_jc=?"), {QStringLiteral("新简称")});
    execSql(QStringLiteral("update jxc_xtcs set cs_xsws=4"));
    gHandOff.menuOpen = QStringLiteral("0");
    gHandOff.returnDjh = QStringLiteral("XS24030110001");
    gHandOff.g_sn = QStringLiteral("kept");
    // Panel 5 is shown so the activation's switch back to panel 1 is visible.
    form->showPanel(5);
    form->formActivate();
    EXPECT_EQ(form->currentPanel(), 1);
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("[新简称]")));
    EXPECT_EQ(gParams.cs_xsws, 4);
    EXPECT_TRUE(gHandOff.menuOpen.isEmpty());
    EXPECT_TRUE(gHandOff.returnDjh.isEmpty());
    // g_sn survives activation: only menuOpen and returnDjh are emptied.
    EXPECT_EQ(gHandOff.g_sn, QStringLiteral("kept")) << "only the two slots are cleared";
}

// A module window that does its work as it is shown and closes.
void registerWorker(const QString& button, std::function<void(QDialog*)> work)
{
    registerModule({button, QStringLiteral("测试窗口"), {},
                    [work](QWidget* owner) -> QWidget* {
                        auto* d = new QDialog(owner);
                        d->setObjectName(QStringLiteral("worker"));
                        new QLabel(QStringLiteral("公司简名："), d);
                        QTimer::singleShot(0, d, [d, work] {
                            work(d);
                            d->accept();
                        });
                        return d;
                    },
                    false});
}

TEST_F(MainFormTest, CaptionsFollowTheCompanyTheSetAndTheOperatorAtOnce)
{
    ASSERT_TRUE(firstShow());
    // The tip timer is stopped first, so no tip of the day can open in the middle of the test.
    form->timer1()->stop(); // no tip of the day in between
    auto* header = form->findChild<QLabel*>(QStringLiteral("appTitle"));
    // a window saves a new short name (the parameters form's F5 does not reload the parameters)
    registerWorker(QStringLiteral("btn_Menu6_Btn5"),
                   [](QDialog*) { execSql(QStringLiteral("update jxc_company set c_jc=?"), {QStringLiteral("新简称")}); });
    button(QStringLiteral("btn_Menu6_Btn5"))->click();
    // The window's title already carries the new short name when the click returns, with no
    // separate activation in between.
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("[新简称]"))) << form->windowTitle().toStdString();
    // (a header too narrow for the whole of it ends in "…" and holds it in its tip)
    auto headerShows = [header](const QString& t) { return header->text().contains(t) || header->toolTip().contains(t); };
    EXPECT_TRUE(headerShows(QStringLiteral("新简称"))) << header->text().toStdString();

    // a window renames the operator and the set in use
    registerWorker(QStringLiteral("btn_Menu6_Btn6"), [](QDialog*) {
        gSession.a_name = QStringLiteral("老板");
        gSession.zt_name = QStringLiteral("总店");
    });
    button(QStringLiteral("btn_Menu6_Btn6"))->click();
    // Both status panes are rewritten from the session as soon as the window closes.
    EXPECT_EQ(pane("RzStatusPane_Admin"), QStringLiteral("操作员：老板"));
    EXPECT_EQ(pane("RzStatusPane_Rj"), QStringLiteral("当前帐套:总店"));
    // The operator name is set back so later steps and logs see admin.
    gSession.a_name = QStringLiteral("admin");

    // a change of operator to another set shows that set's company
    makeAccountDatabase(QStringLiteral("jxc_100002.mdb"));
    {
        // The scoped connection is closed at the end of the block, before the main window switches
        // to this file.
        ScopedSqliteConnection other(programPath(QStringLiteral("data/jxc_100002.mdb")));
        ASSERT_TRUE(other.isOpen());
        QSqlQuery q(other.db());
        ASSERT_TRUE(q.exec(QStringLiteral("update jxc_company set c_jc='二号店公司'")));
    }
    // Registers the second set so the login dialog offers it in comAdmin's companion combo comZt.
    makeRegistry({{QStringLiteral("100002"), QStringLiteral("二号店"), QStringLiteral("jxc_100002.mdb"), false, false}});
    onNextModal([](QWidget* w) {
        auto* zt = w->findChild<QComboBox*>(QStringLiteral("comZt"));
        zt->setCurrentIndex(zt->findText(QStringLiteral("二号店")));
        w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    // Changing operator through the real login switches the set. The pane, the title and the
    // header must all follow the new set's company at once.
    button(QStringLiteral("btn_Login"))->click();
    EXPECT_EQ(pane("RzStatusPane_Rj"), QStringLiteral("当前帐套:二号店"));
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("[二号店公司]"))) << form->windowTitle().toStdString();
    EXPECT_TRUE(headerShows(QStringLiteral("二号店公司"))) << header->text().toStdString();
}

TEST_F(MainFormTest, TheFontSizeParameterAppliesToEveryWindow)
{
    // The parameter-to-size pairs checked below are 2 for 10 points, 4 for 12, and 0 for 8.
    execSql(QStringLiteral("update jxc_xtcs set cs_cs031=2")); // 10号
    ASSERT_TRUE(firstShow());
    form->timer1()->stop(); // no tip of the day in between
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("RzStatusPane_Admin"))->font().pointSize(), 10);
    int seen = 0;
    registerWorker(QStringLiteral("btn_Menu6_Btn5"), [&seen](QDialog* d) {
        // Reads the size the new window was built with, then saves the next size while this window
        // is still open.
        seen = d->findChild<QLabel*>()->font().pointSize();
        execSql(QStringLiteral("update jxc_xtcs set cs_cs031=4")); // saved as 12号
    });
    button(QStringLiteral("btn_Menu6_Btn5"))->click();
    EXPECT_EQ(seen, 10) << "a window opened shows the size of the parameter";
    // the windows already open follow at once: the main window and a kept module window
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("RzStatusPane_Admin"))->font().pointSize(), 12);
    button(QStringLiteral("btn_Menu6_Btn5"))->click();
    EXPECT_EQ(seen, 12);
    {
        // A real admin window built after the change must also start at 12 points. It is destroyed
        // at the end of the block.
        TF_Sjql clearing(form.get()); // a real window
        clearing.show();
        EXPECT_EQ(clearing.findChild<QLabel*>()->font().pointSize(), 12);
    }
    registerWorker(QStringLiteral("btn_Menu6_Btn5"), [](QDialog*) { execSql(QStringLiteral("update jxc_xtcs set cs_cs031=0")); });
    button(QStringLiteral("btn_Menu6_Btn5"))->click();
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("RzStatusPane_Admin"))->font().pointSize(), 8);
    // The program-wide font is global, so it is put back to the default size for the tests that
    // follow.
    applyProgramFontSize(kDefaultFontSize);
}

// A parameter saved in 系统设置 (F5 saves without reloading them) applies when the next module
// opens: coming back from any module the main window shows panel 1 and reloads the parameters.
TEST_F(MainFormTest, ParametersSavedInTheSettingsApplyWhenTheNextModuleOpens)
{
    // Both parameters start off in the database, and the login loads them that way.
    execSql(QStringLiteral("update jxc_xtcs set cs_fzdw=0,cs_ys=0"));
    ASSERT_TRUE(firstShow());
    form->timer1()->stop(); // no tip of the day in between
    // The real settings form replaces this button's module, so its own F5 does the saving.
    registerModule({QStringLiteral("btn_Menu6_Btn5"), QStringLiteral("系统设置"), {},
                    [](QWidget* owner) -> QWidget* { return new TF_Xtcs(owner); }, false});
    // the next module: what it sees of the parameters as it opens
    bool unitsOn = false, coloursOn = false;
    registerWorker(QStringLiteral("btn_Menu6_Btn1"), [&](QDialog*) {
        unitsOn = gParams.on(QStringLiteral("cs_fzdw"));
        coloursOn = gParams.on(QStringLiteral("cs_ys"));
    });
    form->showPanel(6);
    // The handler checks that both boxes start unchecked, ticks them, and presses F5. The form is
    // then left open to be closed by the module machinery.
    onNextModal(
        [](QWidget* w) {
            for (const char* name : {"chkFzdw", "chkYs"}) {
                auto* box = w->findChild<QCheckBox*>(QString::fromLatin1(name));
                ASSERT_NE(box, nullptr) << name;
                ASSERT_FALSE(box->isChecked()) << name;
                box->click();
            }
            QTest::keyClick(w, Qt::Key_F5);
        },
        QStringLiteral("F_Xtcs"));
    button(QStringLiteral("btn_Menu6_Btn5"))->click();
    // The database holds the new value, so F5 saved it even though gParams was not reloaded by the
    // form.
    EXPECT_TRUE(isParamOn(getSqlValue(QStringLiteral("select cs_fzdw from jxc_xtcs")))) << "F5 saved";
    EXPECT_EQ(form->currentPanel(), 1) << "back on panel 1";
    // The main window reloaded the parameters when the settings form closed. The worker therefore
    // sees both switched on as it opens.
    button(QStringLiteral("btn_Menu6_Btn1"))->click();
    EXPECT_TRUE(unitsOn) << "辅助单位 applies to the next module";
    EXPECT_TRUE(coloursOn) << "颜色 applies to the next module";
}

TEST_F(MainFormTest, ActivationArmsTheTimersFromTheSettings)
{
    form->show();
    // The backup settings and the mail flag are reset so only the rows inserted here decide the
    // timers.
    gBackup = TBackupSettings();
    gParams.mailDue = QStringLiteral("0");
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (1,0,7,'',0)"));
    form->formActivate();
    // back_sj 0 leaves the backup timer stopped even with back_auto 1.
    EXPECT_FALSE(form->timerBackUp()->isActive()) << "back_sj 0 never fires";
    EXPECT_FALSE(form->timeremail()->isActive());

    execSql(QStringLiteral("update jxc_backup set back_sj=2"));
    form->formActivate();
    EXPECT_TRUE(form->timerBackUp()->isActive());
    // back_sj 2 arms the timer with 2 hours.
    EXPECT_EQ(form->timerBackUp()->hours(), 2);

    execSql(QStringLiteral("update jxc_backup set back_auto=0"));
    form->formActivate();
    EXPECT_TRUE(form->timerBackUp()->isActive()) << "switching the setting off does not stop a running timer";

    // A settings form re-arms the main window's timer through the hook.
    armBackupTimer(5);
    EXPECT_EQ(form->timerBackUp()->hours(), 5);

    // Sending on, and a date long past, make the mail due.
    execSql(QStringLiteral("update jxc_email set e_send=1,e_date='2000-01-01'"));
    form->formActivate();
    EXPECT_EQ(gParams.mailDue, QStringLiteral("1"));
    EXPECT_TRUE(form->timeremail()->isActive());
    // The mail is tried once, 120000 ms after activation, as a single shot.
    EXPECT_EQ(form->timeremail()->interval(), 120000);
    EXPECT_TRUE(form->timeremail()->isSingleShot());

    // No mailbox is configured, so the send fails and the mail stays due; the next activations
    // do not try again at once (each try blocks the window).
    form->timeremailTimer();
    EXPECT_EQ(getSqlValue(QStringLiteral("select e_date from jxc_email")), QStringLiteral("2000-01-01"));
    form->formActivate();
    EXPECT_EQ(gParams.mailDue, QStringLiteral("1")) << "still due";
    // Within the hour after a failed try, activation leaves the mail timer stopped even though
    // mailDue is still "1".
    EXPECT_FALSE(form->timeremail()->isActive()) << "not re-armed within the hour after a failed try";
}

TEST_F(MainFormTest, TimerAfterLoginShowsTheTipThenTheReminders)
{
    ProbeLog reminders;
    // Reminders are a module window under btn_Menu3_Btn6, built only when something needs
    // reminding.
    registerProbe(QStringLiteral("btn_Menu3_Btn6"), &reminders, false);
    form->show();
    QStringList seen;
    // An empty cs_mryt value counts as on, and cs_tx "1" turns reminders on.
    gParams.values[QStringLiteral("cs_mryt")] = QString(); // empty counts as on
    gParams.values[QStringLiteral("cs_tx")] = QStringLiteral("1");
    onNextModal([&seen](QWidget* w) {
        seen << w->objectName();
        w->findChild<QPushButton*>(QStringLiteral("btnExit"))->click();
    });
    // nothing to remind of: the reminders stay shut
    form->timer1Timer();
    EXPECT_EQ(seen, QStringList{QStringLiteral("F_Mryt")});
    EXPECT_EQ(reminders.shown, 0);
    // a goods item below its minimum stock
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn,dw_name,g_kc,g_zdkc,g_jy) "
                           "values ('LOW','低库存','','个',1,5,0)"));
    seen.clear();
    onNextModal([&seen](QWidget* w) {
        seen << w->objectName();
        w->findChild<QPushButton*>(QStringLiteral("btnExit"))->click();
    });
    form->timer1Timer();
    EXPECT_EQ(seen, QStringList{QStringLiteral("F_Mryt")});
    EXPECT_EQ(reminders.shown, 1);
    EXPECT_EQ(reminders.created, 1);

    // "0" and "False" switch them off; an empty tip table shows no tip either.
    gParams.values[QStringLiteral("cs_mryt")] = QStringLiteral("False");
    gParams.values[QStringLiteral("cs_tx")] = QStringLiteral("0");
    // "False" and "0" switch both off, so this call opens neither.
    form->timer1Timer();
    gParams.values[QStringLiteral("cs_mryt")] = QStringLiteral("1");
    execSql(QStringLiteral("delete from jxc_mryt"));
    // The tip is back on, but with an empty tip table no tip opens.
    form->timer1Timer();
    EXPECT_EQ(reminders.shown, 1);
    // seen still holds only the F_Mryt of the second round, so neither call after it opened a tip.
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(MainFormTest, ChangeOfOperatorCancelledKeepsTheOperatorAndReconnectsTheOwnSet)
{
    makeAccountDatabase(QStringLiteral("jxc_100002.mdb"));
    // The new set is flagged in the registry. While the login of a change of operator is open, the
    // data module is on that set's file.
    makeRegistry({{QStringLiteral("100002"), QStringLiteral("分公司"), QStringLiteral("jxc_100002.mdb"), true, false}});
    form->show();
    form->updateStatusPanes();
    QString fileWhileOpen;
    onNextModal([&fileWhileOpen](QWidget* w) {
        fileWhileOpen = F_DataModule()->accountFile();
        w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    button(QStringLiteral("btn_Login"))->click();
    // While the login was open, the data module was on jxc_100002.mdb. After Cancel it is back on
    // the operator's own jxc.mdb.
    EXPECT_EQ(fileWhileOpen, QStringLiteral("jxc_100002.mdb"));
    EXPECT_EQ(F_DataModule()->accountFile(), QStringLiteral("jxc.mdb"));
    EXPECT_EQ(gSession.a_name, QStringLiteral("admin"));
    EXPECT_EQ(pane("RzStatusPane_Admin"), QStringLiteral("操作员：admin"));
    // Cancel leaves the mode slot empty and does not arm the tip timer, as no one new logged in.
    EXPECT_TRUE(gHandOff.mode.isEmpty());
    EXPECT_FALSE(form->timer1()->isActive());
    EXPECT_EQ(endings, 0);
}

TEST_F(MainFormTest, ChangeOfOperatorLogsTheOtherOperatorIn)
{
    addOperator(QStringLiteral("张三"), QStringLiteral("pw"));
    form->show();
    QString modeSeen;
    onNextModal([&modeSeen](QWidget* w) {
        // During a change of operator, the login window sees gHandOff.mode set to "hb".
        modeSeen = gHandOff.mode;
        auto* combo = w->findChild<QComboBox*>(QStringLiteral("comAdmin"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("张三")));
        w->findChild<QLineEdit*>(QStringLiteral("tpwd"))->setText(QStringLiteral("pw"));
        w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    button(QStringLiteral("btn_Login"))->click();
    EXPECT_EQ(modeSeen, QStringLiteral("hb"));
    EXPECT_EQ(gSession.a_name, QStringLiteral("张三"));
    EXPECT_EQ(pane("RzStatusPane_Admin"), QStringLiteral("操作员：张三"));
    EXPECT_TRUE(form->timer1()->isActive()) << "the tip and reminders follow every login";
    // The new operator's login is logged once under their own name.
    EXPECT_EQ(logCount(QStringLiteral("张三"), QStringLiteral("登录系统")), 1);
}

TEST_F(MainFormTest, ExitQuestionAnsweredNoKeepsTheProgramRunning)
{
    showActive();
    prompt.answers = {false};
    // Esc reaches the window's shortcut only because showActive made it active. A No answer keeps
    // it shown, with no exit logged.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("是否要退出系统？")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(endings, 0);
    EXPECT_EQ(logCount(QStringLiteral("admin"), QStringLiteral("退出系统")), 0);
}

TEST_F(MainFormTest, ThePanelsAndTheirButtonsAreReachedFromTheKeyboard)
{
    showActive();
    // Alt+X, Alt+K and Alt+C show panels 2, 3 and 1. Keys go to the focused widget when there is
    // one, as they would when typed.
    for (const auto& [letter, panel] : {std::pair{Qt::Key_X, 2}, std::pair{Qt::Key_K, 3}, std::pair{Qt::Key_C, 1}}) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), letter, Qt::AltModifier);
        EXPECT_EQ(form->currentPanel(), panel);
        auto* first = qobject_cast<QToolButton*>(QApplication::focusWidget());
        ASSERT_NE(first, nullptr) << "Alt+letter leaves the focus on the panel's first button";
        EXPECT_TRUE(first->isVisible());
        // Tab walks on to the panel's next button
        QTest::keyClick(first, Qt::Key_Tab);
        auto* next = qobject_cast<QToolButton*>(QApplication::focusWidget());
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, first);
    }
    // Space opens what the focused button opens
    auto* focusedButton = qobject_cast<QToolButton*>(QApplication::focusWidget());
    ASSERT_NE(focusedButton, nullptr);
    ProbeLog log;
    // The probe is registered under whatever button holds the focus, so Space is checked against
    // exactly that button's module.
    registerProbe(focusedButton->objectName(), &log, false);
    onNextModal([](QWidget* w) { w->close(); });
    QTest::keyClick(focusedButton, Qt::Key_Space);
    EXPECT_EQ(log.created, 1) << focusedButton->objectName().toStdString();
}

// Enter (the main keys' and the keypad's) opens what the focused panel button opens, as Space
// does; a held Enter opens it once.
TEST_F(MainFormTest, EnterOnAFocusedPanelButtonOpensIt)
{
    showActive();
    struct Case
    {
        Qt::Key letter;
        Qt::Key enter;
        Qt::KeyboardModifiers mods;
    };
    // The Return key without modifiers, and the keypad's Enter with KeypadModifier, are each tried
    // on a different panel.
    for (const Case& c : {Case{Qt::Key_X, Qt::Key_Return, Qt::NoModifier}, Case{Qt::Key_K, Qt::Key_Enter, Qt::KeypadModifier}}) {
        SCOPED_TRACE(int(c.enter));
        // The window is made active again because the previous round's module window took the
        // focus away.
        showActive(); // (again after the module window of the round before)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), c.letter, Qt::AltModifier);
        auto* first = qobject_cast<QToolButton*>(QApplication::focusWidget());
        ASSERT_NE(first, nullptr);
        QTest::keyClick(first, Qt::Key_Tab);
        auto* focusedButton = qobject_cast<QToolButton*>(QApplication::focusWidget());
        ASSERT_NE(focusedButton, nullptr);
        ProbeLog log;
        registerProbe(focusedButton->objectName(), &log, false);
        onNextModal([](QWidget* w) { w->close(); });
        QTest::keyClick(focusedButton, c.enter, c.mods);
        EXPECT_EQ(log.created, 1) << focusedButton->objectName().toStdString();
        // a repeat of the held key opens nothing more
        QKeyEvent repeat(QEvent::KeyPress, c.enter, c.mods, QString(), true);
        QApplication::sendEvent(focusedButton, &repeat);
        EXPECT_EQ(log.created, 1);
    }
}

TEST_F(MainFormTest, AnEscStillHeldFromAClosedPopUpAsksNothing)
{
    showActive();
    // the repeats of an Esc that closed a pop-up reach the main window after it
    prompt.questions.clear();
    // Sends Esc as an auto-repeated shortcut override, as the repeats of a key still held after a
    // pop-up closed would arrive. No exit question is asked.
    qt_sendShortcutOverrideEvent(form.get(), 0, Qt::Key_Escape, Qt::NoModifier, QString(), true, 1);
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_TRUE(form->isVisible());
    // a fresh press still asks
    prompt.answers = {false};
    // A fresh press of Esc, not a repeat, still asks the exit question.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("是否要退出系统？")});
}

TEST_F(MainFormTest, ExitAnsweredYesLogsAndBacksUpWhenAsked)
{
    const QString dir = folder->file(QStringLiteral("bak"));
    QDir().mkpath(dir);
    // back_exit 1 asks for a backup at exit into the given folder.
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (0,0,0,?,1)"), {dir});
    loadSystemParameters();
    form->show();
    prompt.answers = {true};
    button(QStringLiteral("btn_Tcxt"))->click();
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("是否要退出系统？")});
    // A Yes answer hides the window, ends the program, logs the exit, and writes one backup file.
    // Its name must pass isBackupFileName.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(logCount(QStringLiteral("admin"), QStringLiteral("退出系统")), 1);
    const QStringList copies = QDir(dir).entryList({QStringLiteral("*.DAT")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(isBackupFileName(copies.first()));
    EXPECT_TRUE(prompt.messages.isEmpty());
}

// The desktop's log-out (SIGTERM) while a window and a question in it are open: both close as
// if cancelled, nothing more is asked, no backup is made, and the program ends.
TEST_F(MainFormTest, EndOfTheSessionClosesOpenWindowsWithoutAQuestion)
{
    const QString dir = folder->file(QStringLiteral("bak"));
    QDir().mkpath(dir);
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (0,0,0,?,1)"), {dir});
    loadSystemParameters();

    // Real message boxes replace the scripted prompt, so askYesNo opens a modal box that the end
    // of the session must close.
    TMessageBoxPrompt boxes;
    PromptScope realBoxes(&boxes);
    bool answer = true;
    bool askedAfter = true;
    QPointer<QDialog> window;
    registerModule({QStringLiteral("btn_Menu4_Btn2"), QStringLiteral("测试"), {},
                    [&](QWidget* owner) -> QWidget* {
                        window = new QDialog(owner);
                        // Inside the window, a 50 ms timer ends the session while the first real
                        // question is waiting. The second question comes after that end.
                        QTimer::singleShot(0, window, [&] {
                            // endBySignal is what the program runs on SIGTERM.
                            QTimer::singleShot(50, form.get(), [&] { form->endBySignal(); });
                            answer = askYesNo(QStringLiteral("单据尚未保存，要保存吗？")); // a real, modal box
                            askedAfter = askYesNo(QStringLiteral("还要继续吗？"));
                        });
                        return window;
                    },
                    false});
    form->show();
    button(QStringLiteral("btn_Menu4_Btn2"))->click(); // returns once the window has closed
    EXPECT_FALSE(answer) << "the open question counts as No";
    EXPECT_FALSE(askedAfter) << "a later question does not wait for anyone";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(endings, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(logCount(QStringLiteral("admin"), QStringLiteral("退出系统")), 1);
    // The exit backup is skipped when the session ends, even though back_exit asks for one.
    EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("*.DAT")}, QDir::Files).isEmpty());
    // After the end of the session, closing asks nothing and does not emit programEnding again.
    form->close(); // no exit question any more
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_EQ(endings, 1);
    // The entry is put back with its caption and no factory for the tests that follow.
    registerModule({QStringLiteral("btn_Menu4_Btn2"), QStringLiteral("进销存汇总表"), {}, {}, true});
}

TEST_F(MainFormTest, ExitBackupThatFailsIsReported)
{
    // The backup folder does not exist, so the backup at exit fails.
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (0,0,0,?,1)"),
            {folder->file(QStringLiteral("不存在的文件夹"))});
    loadSystemParameters();
    form->show();
    prompt.answers = {true};
    // Closing the window takes the exit path. After Yes, the failure is shown once and the program
    // still ends.
    form->close();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.first().startsWith(QStringLiteral("数据库备份失败！")));
    EXPECT_EQ(endings, 1);
}

TEST_F(MainFormTest, HelpKeysOpenTheHelpPages)
{
    UrlCatcher catcher;
    // Every file: URL given to QDesktopServices is passed to catcher.open instead of a real
    // browser.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    for (const char* page : {"readme.htm", "readme2.htm"}) {
        QFile f(programPath(QString::fromLatin1(page)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    showActive();
    // F1 opens readme.htm and the Help button opens readme2.htm, in that order.
    QTest::keyClick(form.get(), Qt::Key_F1);
    button(QStringLiteral("btn_Help"))->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls.at(0).toLocalFile(), programPath(QStringLiteral("readme.htm")));
    EXPECT_EQ(catcher.urls.at(1).toLocalFile(), programPath(QStringLiteral("readme2.htm")));

    // The help pane of the status bar opens the product's web page.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QTest::mouseClick(form->findChild<QLabel*>(QStringLiteral("RzStatusPane_Help")), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls.at(2), QUrl(gProduct.webSite));

    QFile::remove(programPath(QStringLiteral("readme.htm")));
    // Once the page file is gone, F1 opens nothing and shows one message naming the file.
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("找不到帮助文档：readme.htm")});
}

TEST_F(MainFormTest, TheScreenLockHidesTheBooksAndItsMessageShowsOverTheLockBox)
{
    showActive();
    TMessageBoxPrompt boxes;
    PromptScope real(&boxes);
    QRect lockRect;
    // The main window's frame is read before the lock, so the check below compares against where
    // the window stood.
    QRect formRect = form->frameGeometry();
    QPoint boxCentre;
    QPoint messageCentre;
    bool messageSeen = false;
    onNextModal(
        [&](QWidget* w) {
            auto* lock = static_cast<TF_Xtsd*>(w);
            lockRect = lock->geometry();
            boxCentre = lock->lockBox()->mapToGlobal(lock->lockBox()->rect().center());
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("btnOK"));
            w->findChild<QLineEdit*>(QStringLiteral("tpwd"))->setText(QStringLiteral("wrong"));
            // the refusal, a real message box
            auto* poll = new QTimer(w);
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                // Waits so the box has been placed at its final size before its centre is read.
                QTest::qWait(50); // placed once it knows its size
                messageCentre = box->geometry().center();
                messageSeen = true;
                poll->stop();
                box->accept();
            });
            poll->start(10);
            ok->click();
            // The password field is cleared and OK clicked again: admin's empty password unlocks.
            w->findChild<QLineEdit*>(QStringLiteral("tpwd"))->clear();
            ok->click();
        },
        QStringLiteral("F_Xtsd"));
    QTest::keyClick(form.get(), Qt::Key_F2);
    // The lock's geometry must cover the whole frame of the main window.
    EXPECT_TRUE(lockRect.contains(formRect)) << "nothing of the main window shows beside the lock: lock " << lockRect.x() << "," << lockRect.y() << " " << lockRect.width() << "x" << lockRect.height() << " form " << formRect.x() << "," << formRect.y() << " " << formRect.width() << "x" << formRect.height();
    ASSERT_TRUE(messageSeen);
    // The centres may differ by at most 4 pixels (Manhattan distance), so the refusal sits over
    // the lock box and not over the hidden main window.
    EXPECT_LE((messageCentre - boxCentre).manhattanLength(), 4) << "the refusal shows over the lock box";
}

TEST_F(MainFormTest, WithoutABrowserHelpPagesShowInTheHelpCentreAndAddressesAreTold)
{
    QList<QUrl> tried;
    // Every desktop open is recorded and refused, as happens when no browser is available.
    DesktopOpenerScope noBrowser([&tried](const QUrl& url) {
        tried << url;
        return false;
    });
    for (const char* page : {"readme.htm", "readme2.htm"}) {
        QFile f(programPath(QString::fromLatin1(page)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>help</body></html>");
    }
    showActive();
    QStringList shown;
    auto showHelp = [&shown](QWidget* w) {
        // The help centre F_Rjbz shows the page in its Web1 text browser. The page shown is read
        // from its source.
        shown << w->findChild<QTextBrowser*>(QStringLiteral("Web1"))->source().toLocalFile();
        w->close();
    };
    onNextModal(showHelp, QStringLiteral("F_Rjbz"));
    QTest::keyClick(form.get(), Qt::Key_F1);
    onNextModal(showHelp, QStringLiteral("F_Rjbz"));
    button(QStringLiteral("btn_Help"))->click();
    EXPECT_EQ(shown, (QStringList{programPath(QStringLiteral("readme.htm")), programPath(QStringLiteral("readme2.htm"))}));

    // the web address of the status bar is told, to be typed into a browser by hand
    QTest::mouseClick(form->findChild<QLabel*>(QStringLiteral("RzStatusPane_Help")), Qt::LeftButton);
    // Instead of opening the web page, the address is given in a message so it can be typed by
    // hand.
    EXPECT_EQ(prompt.messages, QStringList{noBrowserText(gProduct.webSite)});
    // Three tries: both help pages and the web page each asked the desktop before falling back.
    EXPECT_EQ(tried.size(), 3) << "the desktop was asked first each time";
}

TEST_F(MainFormTest, F2LocksTheScreenUntilThePasswordIsTyped)
{
    showActive();
    QStringList seen;
    onNextModal([&seen](QWidget* w) {
        seen << w->objectName();
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("btnOK"));
        w->findChild<QLineEdit*>(QStringLiteral("tpwd"))->setText(QStringLiteral("wrong"));
        // A wrong password is refused with a message, and the lock window stays visible.
        ok->click(); // refused: the lock stays
        seen << (w->isVisible() ? QStringLiteral("still locked") : QStringLiteral("open"));
        w->findChild<QLineEdit*>(QStringLiteral("tpwd"))->clear();
        ok->click(); // admin's empty password unlocks
    });
    QTest::keyClick(form.get(), Qt::Key_F2);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("F_Xtsd"), QStringLiteral("still locked")}));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("用户密码错误，请重新输入！")});
    // Once unlocked, no F_Xtsd dialog is left among the window's children.
    EXPECT_TRUE(form->findChildren<QDialog*>(QStringLiteral("F_Xtsd")).isEmpty()) << "the lock is freed after use";
}

#include "test_mainform.moc"
