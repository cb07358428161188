// The windows themselves, driven as a user would: the account-set list and its dialogs, the
// backup window with its settings and restore tab, the reduced backup dialog, the data clearing
// window, the first-run wizard and the settlement window with its export. Questions are answered
// through the prompt hook and dialogs through the dialog runner; pictures of every window are
// written when ORV_SCREENSHOT_DIR is set.
#include "adminb_fixture.h"

#include "core/admin/accountsets.h"
#include "core/admin/backup.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/restore.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "forms/formkit.h"
#include "shell/admin/backup.h"
#include "shell/admin/guide.h"
#include "shell/admin/nzjs.h"
#include "shell/admin/sjql.h"
#include "shell/admin/ztgl.h"
#include "shell/modules.h"
#include "core/ui/columnformat.h"
#include "widgets/dateedit.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"
#include "widgets/keys.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Fixture for driving the windows: looks up child widgets by object name, clicks buttons and
// manages a backups folder under the test folder.
class FormsTest : public AdminBTest
{
protected:
    // Finds a child of type T by object name. A missing child fails the test through EXPECT but
    // still returns nullptr, so callers that go on must check it themselves.
    template <typename T = QPushButton>
    static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << qPrintable(name);
        return c;
    }
    // A disabled button would ignore click() and the test would go on with nothing done, so an
    // enabled button is asserted first. An ASSERT here ends only this helper.
    static void click(QWidget* w, const QString& name)
    {
        QPushButton* b = child(w, name);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << qPrintable(name);
        b->click();
    }
    // mkpath also succeeds when the folder already exists, so this can be called any number of
    // times.
    QString backupsFolder()
    {
        const QString f = folder->file(QStringLiteral("backups"));
        QDir().mkpath(f);
        return f;
    }
    // Returns bare file names without the folder; callers prepend the folder when they need a
    // path.
    QStringList filesIn(const QString& dir, const QString& pattern = QStringLiteral("*.DAT"))
    {
        return QDir(dir).entryList({pattern}, QDir::Files);
    }
};

// ---------------------------------------------------------------------------------------------

TEST_F(FormsTest, TheWindowsAreOpenedFromTheMainWindowWithTheirRights)
{
    // Registers the entries that findModule then looks up by the name of their main-window button.
    registerAdminModulesB();
    struct Case
    {
        const char* button;
        int position;
        bool keep;
    };
    // Each case gives the button, its 1-based position in the 30-character rights string, and the
    // expected keep flag.
    const Case cases[] = {{"btn_Menu6_Btn8", 8, false}, {"btn_Menu6_BtnA", 10, true},
                          {"btn_Menu6_BtnB", 11, true}, {"btn_Menu6_BtnC", 14, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const TModuleEntry* e = findModule(QString::fromLatin1(c.button));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->keep, c.keep);
        ASSERT_TRUE(e->allowed);
        EXPECT_TRUE(e->allowed());
        // All rights granted but one: for position 8 the character at index 7 becomes '0'.
        QString rights(30, QLatin1Char('1'));
        rights[c.position - 1] = QLatin1Char('0');
        // allowed() is called again after this update and now returns false, so it reads the
        // role's rights at the time of the call.
        execSql(QStringLiteral("update jxc_role set qtcz=? where r_sn='100001'"), {rights});
        EXPECT_FALSE(e->allowed());
        // Full rights are restored before the window is created, so the next case starts from a
        // role that has every right.
        execSql(QStringLiteral("update jxc_role set qtcz=? where r_sn='100001'"), {QString(30, QLatin1Char('1'))});
        // The window is made with no owner, so the unique_ptr deletes it at the end of the case.
        std::unique_ptr<QWidget> w(e->create(nullptr));
        ASSERT_NE(w, nullptr);
        EXPECT_NE(qobject_cast<QDialog*>(w.get()), nullptr);
    }
    // The temporary unique_ptr lives until the end of the full expression, so the cast is checked
    // before the window is deleted.
    EXPECT_NE(qobject_cast<TF_Ztgl*>(std::unique_ptr<QWidget>(findModule(QStringLiteral("btn_Menu6_Btn8"))->create(nullptr)).get()), nullptr);
    EXPECT_NE(qobject_cast<TF_Nzjs*>(std::unique_ptr<QWidget>(findModule(QStringLiteral("btn_Menu6_BtnC"))->create(nullptr)).get()), nullptr);
}

// ---------------------------------------------------------------------------------------------

TEST_F(FormsTest, AccountSetListAddsModifiesAndDeletes)
{
    F_DataModule()->closeRegistryDb(); // the window connects the registry itself
    TF_Ztgl w;
    w.show();
    auto* grid = child<TGrid>(&w, QStringLiteral("cxGrid_XtztView"));
    ASSERT_EQ(w.rowCount(), 1);
    EXPECT_EQ(grid->text(0, QStringLiteral("zt_sn")), QStringLiteral("100001"));
    // "合计:" under the code, the count under the name
    EXPECT_EQ(grid->footerText(QStringLiteral("zt_sn")), QStringLiteral("合计:"));
    EXPECT_EQ(grid->footerText(QStringLiteral("zt_name")), QStringLiteral("1"));
    EXPECT_EQ(grid->fields(), (QStringList{QStringLiteral("zt_sn"), QStringLiteral("zt_name"), QStringLiteral("zt_default"),
                                           QStringLiteral("zt_note"), QStringLiteral("zt_place"), QStringLiteral("zt_forbid")}));
    // The place of the set is stored relative to the program, as data/jxc.mdb.
    EXPECT_EQ(grid->text(0, QStringLiteral("zt_place")), QStringLiteral("data/jxc.mdb"));
    // zt_forbid is one of the grid's fields but its column is hidden.
    EXPECT_FALSE(grid->isColumnVisible(QStringLiteral("zt_forbid")));

    // opened, addName and tickDefault are captured by reference, so changing them later steers
    // what the runner does with the next dialog.
    QStringList opened;
    QString addName = QStringLiteral("分公司");
    bool tickDefault = false;
    // Stands in for the modal run of each dialog. mid(2) drops the first two characters of the
    // object name, so "F_Ztgl_Add" is saved as "ztgl_add".
    DialogRunnerScope runner([&](QDialog* d) {
        opened << d->objectName();
        saveScreenshot(d, d->objectName().mid(2).toLower());
        if (d->objectName() == QLatin1String("F_Ztgl_Add")) {
            d->findChild<QLineEdit*>(QStringLiteral("tname"))->setText(addName);
            d->findChild<QLineEdit*>(QStringLiteral("tnote"))->setText(QStringLiteral("华东"));
        } else if (d->objectName() == QLatin1String("F_Ztgl_Modi")) {
            d->findChild<QCheckBox*>(QStringLiteral("chkDefault"))->setChecked(tickDefault);
        }
        // When validation fails, OK leaves the dialog open and not accepted, so the returned
        // result then tells the window that nothing was saved.
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return d->result();
    });

    // an empty name keeps the add dialog open with the message
    addName = QStringLiteral("  ");
    // A name of only spaces counts as empty.
    click(&w, QStringLiteral("btn_Add"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("帐套名称必须填写！"));
    EXPECT_EQ(w.rowCount(), 1);

    addName = QStringLiteral("分公司");
    click(&w, QStringLiteral("btn_Add"));
    ASSERT_EQ(w.rowCount(), 2);
    // The new set gets the next code, 100002, and its own database file, jxc_100002.mdb.
    EXPECT_EQ(w.currentSet()->zt_sn, QStringLiteral("100002"));
    EXPECT_EQ(grid->footerText(QStringLiteral("zt_sn")), QStringLiteral("合计:"));
    EXPECT_EQ(grid->footerText(QStringLiteral("zt_name")), QStringLiteral("2"));
    EXPECT_TRUE(QFileInfo::exists(dataPath(QStringLiteral("jxc_100002.mdb"))));

    // double-click = modify: make it the default
    tickDefault = true;
    grid->setCurrentRow(1);
    // The signal is emitted directly, as a real double-click on row 1 would emit it.
    emit grid->rowDoubleClicked(1);
    EXPECT_EQ(opened.last(), QStringLiteral("F_Ztgl_Modi"));
    // The set is selected again by code before its fields are read.
    ASSERT_TRUE(w.selectSet(QStringLiteral("100002")));
    EXPECT_TRUE(w.currentSet()->zt_default);
    EXPECT_EQ(grid->text(1, QStringLiteral("zt_default")), QStringLiteral("1"));
    // Only one set can be the default, so row 0 lost the flag.
    EXPECT_EQ(grid->text(0, QStringLiteral("zt_default")), QStringLiteral("0"));
    saveScreenshot(&w, QStringLiteral("ztgl"));

    // the default set is refused, then (no longer default) deleted after Yes
    click(&w, QStringLiteral("btn_Dele"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("默认帐套不能删除！"));
    tickDefault = false;
    // Opens the modify dialog directly; tickDefault is now false, so the runner unticks the
    // default.
    w.modiClick();
    ASSERT_TRUE(w.selectSet(QStringLiteral("100002")));
    // No keeps the set, so the row count stays at 2.
    prompt.answers = {false};
    click(&w, QStringLiteral("btn_Dele"));
    EXPECT_EQ(w.rowCount(), 2);
    prompt.answers = {true};
    click(&w, QStringLiteral("btn_Dele"));
    EXPECT_EQ(prompt.questions.last(), accountSetDeleteQuestion());
    // Questions that delete data are also recorded as destructive, the kind whose default button
    // is No.
    EXPECT_EQ(prompt.destructive.last(), accountSetDeleteQuestion()) << "No is the default answer";
    // The set's data is backed up before it is deleted, and the message names where.
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("帐套已删除。该帐套的数据已备份到：")));
    EXPECT_EQ(w.rowCount(), 1);

    // the set in use is refused too
    ASSERT_TRUE(w.selectSet(QStringLiteral("100001")));
    // The set in use is refused with the same message as the default set.
    click(&w, QStringLiteral("btn_Dele"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("默认帐套不能删除！"));

    // closing hands the registry back and leaves the main connection on the set in use
    w.reject();
    EXPECT_FALSE(F_DataModule()->registryConnected());
    EXPECT_TRUE(F_DataModule()->accountConnected());
    EXPECT_EQ(F_DataModule()->accountFile(), gSession.zt_dbname);
}

TEST_F(FormsTest, AccountSetBackupAndRestoreDialogs)
{
    // A second set, so that restore can be tried on a set that is not in use.
    addSet(QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb"));
    TF_Ztgl w;
    w.show();
    const QString dir = backupsFolder();

    // restoring the set in use is refused with the way to do it instead
    ASSERT_TRUE(w.selectSet(QStringLiteral("100001")));
    // dialogs counts how many dialogs the runner ran; path is what it types into the read-only
    // field, which setText still changes.
    int dialogs = 0;
    QString path;
    QString answerFile;
    DialogRunnerScope runner([&](QDialog* d) {
        ++dialogs;
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("tPath"));
        EXPECT_TRUE(edit->isReadOnly());
        edit->setText(path);
        saveScreenshot(d, d->objectName().mid(2).toLower());
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return d->result();
    });
    // The toolbar action is triggered rather than a button.
    w.findChild<QAction*>(QStringLiteral("btnRestore"))->trigger();
    // The refusal comes before any dialog opens.
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(prompt.messages.last(),
              QStringLiteral("该帐套为当前正在使用帐套，请在软件“系统维护”窗口，\r\n\r\n打开“备份恢复数据”窗口进行恢复操作！"));

    // backing it up is allowed
    path = dir;
    w.findChild<QAction*>(QStringLiteral("btnBackUp"))->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("备份完成！"));
    ASSERT_EQ(filesIn(dir).size(), 1);
    // A backup file's name starts with the name of the set.
    EXPECT_TRUE(filesIn(dir).first().startsWith(QStringLiteral("总帐套")));

    // the other set: back up, change, restore
    ASSERT_TRUE(w.selectSet(QStringLiteral("100002")));
    // A path of one space counts as empty.
    path = QStringLiteral(" ");
    w.findChild<QAction*>(QStringLiteral("btnBackUp"))->trigger();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("备份路径必须填写！"));
    path = dir;
    w.findChild<QAction*>(QStringLiteral("btnBackUp"))->trigger();
    // The folder already holds the first set's backup, so the pattern picks out only the second
    // set's file.
    const QStringList made = filesIn(dir, QStringLiteral("分店*.DAT"));
    ASSERT_EQ(made.size(), 1);
    const QString backupFile = dir + QLatin1Char('/') + made.first();

    // The main connection moves to the second set only to add goods after its backup, then comes
    // back so that set is not in use during its restore.
    F_DataModule()->connectAccountDb(QStringLiteral("jxc_100002.mdb"));
    addGoods(QStringLiteral("LATE"), QStringLiteral("备份后加的"));
    F_DataModule()->connectAccountDb(kAccountDbFile);

    path = backupFile;
    prompt.answers = {true};
    w.findChild<QAction*>(QStringLiteral("btnRestore"))->trigger();
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("恢复完成！")));
    // Read straight from the file: the goods added after the backup are gone.
    EXPECT_TRUE(rowsIn(dataPath(QStringLiteral("jxc_100002.mdb")), QStringLiteral("select * from jxc_goods where g_sn='LATE'"))
                    .isEmpty());
    // Restoring another set leaves the main connection where it was.
    EXPECT_EQ(F_DataModule()->accountFile(), kAccountDbFile);
}

// ---------------------------------------------------------------------------------------------

TEST_F(FormsTest, BackupWindowShowsSavesAndBacksUp)
{
    const QString dir = backupsFolder();
    // The stored row keeps 0 days and automatic backup every 3 hours.
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (1,3,0,?,1)"),
            {QStringLiteral("/old/place")});
    QList<int> armed;
    // Records the hours each time the automatic backup timer is armed. It is reset at the end
    // because the lambda refers to a local list.
    setBackupTimerArmer([&armed](int hours) { armed << hours; });

    TF_Backup w;
    w.resize(600, 360);
    w.show();
    auto* tPath = child<QLineEdit>(&w, QStringLiteral("tPath"));
    auto* comDays = child<QComboBox>(&w, QStringLiteral("comDays"));
    auto* tsj = child<QSpinBox>(&w, QStringLiteral("tsj"));
    EXPECT_EQ(tPath->text(), QStringLiteral("/old/place"));
    EXPECT_EQ(comDays->currentText(), QStringLiteral("7")); // a stored 0 is no item of the list
    EXPECT_TRUE(child<QCheckBox>(&w, QStringLiteral("chkAuto"))->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&w, QStringLiteral("chkExit"))->isChecked());
    EXPECT_EQ(tsj->value(), 3);
    // The hours spin box follows the automatic backup check box.
    EXPECT_TRUE(tsj->isEnabled());
    child<QCheckBox>(&w, QStringLiteral("chkAuto"))->setChecked(false);
    EXPECT_FALSE(tsj->isEnabled());
    child<QCheckBox>(&w, QStringLiteral("chkAuto"))->setChecked(true);
    // how to copy a set by hand safely, on the tab itself
    auto* copyNote = child<QLabel>(&w, QStringLiteral("lCopyNote"));
    EXPECT_TRUE(copyNote->isVisible());
    for (const QString& says : {QStringLiteral("请先退出本系统，再复制"), QStringLiteral("异常退出"), QStringLiteral("先重新打开一次本系统"),
                                QStringLiteral("-wal"), QStringLiteral("用本窗口备份")})
        EXPECT_TRUE(copyNote->text().contains(says)) << qPrintable(says);
    saveScreenshot(&w, QStringLiteral("backup_tab1"));

    // the note panel opens from the picture; Esc closes the panel first, not the window
    child<QToolButton>(&w, QStringLiteral("Image1"))->click();
    EXPECT_TRUE(w.notePanelShown());
    saveScreenshot(&w, QStringLiteral("backup_note"));
    // The first Esc only closes the note panel; the window stays open.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.notePanelShown());
    EXPECT_TRUE(w.isVisible());

    // a folder that does not exist: settings saved, nothing copied, said so
    tPath->setText(folder->file(QStringLiteral("nowhere")));
    comDays->setCurrentIndex(comDays->findText(QStringLiteral("5")));
    EXPECT_FALSE(w.okClick());
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("备份失败，文件夹不存在！"));
    EXPECT_EQ(rows(QStringLiteral("select back_auto,back_sj,back_days,back_path,back_exit from jxc_backup")),
              (TableRows{{1, 3, 5, folder->file(QStringLiteral("nowhere")), 1}}));
    EXPECT_EQ(gBackup.back_auto, QStringLiteral("1"));
    EXPECT_EQ(armed, QList<int>{3});

    // a path the column cannot hold is refused, nothing stored
    const QString longPath = QStringLiteral("/") + QString(kBackupPathMax + 1, QLatin1Char('d'));
    tPath->setText(longPath);
    EXPECT_FALSE(w.okClick());
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("备份路径太长")));
    EXPECT_EQ(getSqlValue(QStringLiteral("select back_path from jxc_backup")), folder->file(QStringLiteral("nowhere")));
    // while a path longer than the old 128 characters is stored as it is
    const QString deep = dir + QStringLiteral("/") + QString(140, QLatin1Char('x'));
    ASSERT_TRUE(QDir().mkpath(deep));
    tPath->setText(deep);
    EXPECT_TRUE(w.okClick());
    EXPECT_EQ(getSqlValue(QStringLiteral("select back_path from jxc_backup")), deep);
    // The copy is made inside the deep folder as well.
    EXPECT_EQ(filesIn(deep).size(), 1);

    // a good folder: the copy is made and old copies there are pruned by the days kept
    const QString stale = dir + QStringLiteral("/总帐套20_01_01_08_00_00.DAT");
    ASSERT_TRUE(QFile::copy(accountDbPath(), stale));
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-10), QFileDevice::FileModificationTime));
    }
    tPath->setText(dir);
    EXPECT_TRUE(w.okClick());
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("备份完成！"));
    EXPECT_FALSE(QFileInfo::exists(stale));
    ASSERT_EQ(filesIn(dir).size(), 1);
    // An empty answer means the new copy is accepted as an account database.
    EXPECT_EQ(accountDatabaseProblem(dir + QLatin1Char('/') + filesIn(dir).first()), QString());
    // Saving again and again updates the single settings row and never adds a second one.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from jxc_backup")), (TableRows{{1}}));

    // the restore tab: switching empties the file; an empty file is refused; a backup restores
    auto* page = child<QTabWidget>(&w, QStringLiteral("cxPage"));
    auto* tPath1 = child<QLineEdit>(&w, QStringLiteral("tPath1"));
    tPath1->setText(QStringLiteral("left over"));
    // Changing to the restore tab empties its path field.
    page->setCurrentIndex(1);
    EXPECT_EQ(tPath1->text(), QString());
    saveScreenshot(&w, QStringLiteral("backup_tab2"));
    EXPECT_FALSE(w.okClick());
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("恢复路径必须填写！"));

    // Goods added after the backup, which the restore below must remove.
    addGoods(QStringLiteral("AFTER"), QStringLiteral("备份后加的"));
    tPath1->setText(dir + QLatin1Char('/') + filesIn(dir).first());
    prompt.answers = {true};
    // F5 through the window's key preview starts the restore just as OK does; press() returns true
    // when the key was handled.
    EXPECT_TRUE(TKeyPreview::of(&w)->press(Qt::Key_F5));
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("恢复完成！")));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn='AFTER'")), QStringLiteral("0"));

    // every activation starts again on the backup tab
    w.hide();
    w.show();
    EXPECT_EQ(page->currentIndex(), 0);
    // Drops the armer, whose lambda still refers to armed.
    setBackupTimerArmer({});
}

TEST_F(FormsTest, EitherRestoreKeepsThePermissionsOfTheFilesItReplaces)
{
    // Keeps only the nine owner, group and other bits, so that Qt's extra bits for the current
    // user do not enter the comparison.
    const QFileDevice::Permissions mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions rw_r_r = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther;
    auto permissions = [mask](const QString& path) { return QFile::permissions(path) & mask; };
    const QString dir = backupsFolder();
    addSet(QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb"));
    // Both database files are set to rw-r--r-- before their backups are made.
    for (const QString& f : {accountDbPath(), dataPath(QStringLiteral("jxc_100002.mdb"))})
        ASSERT_TRUE(QFile::setPermissions(f, rw_r_r));

    // the set in use, through the backup window
    const TBackupResult own = copyAccountDatabase(gSession.zt_dbname, dir, gSession.zt_name);
    ASSERT_TRUE(own.ok()) << qPrintable(own.error);
    TF_Backup w;
    w.show();
    child<QTabWidget>(&w, QStringLiteral("cxPage"))->setCurrentIndex(1);
    child<QLineEdit>(&w, QStringLiteral("tPath1"))->setText(own.file);
    prompt.answers = {true};
    // value() of the last index gives an empty string when no message was shown, where last()
    // would fail on an empty list.
    ASSERT_TRUE(w.okClick()) << qPrintable(prompt.messages.value(prompt.messages.size() - 1));
    // A write brings back the -wal and -shm files; those that exist must carry the same
    // permissions.
    execSql(QStringLiteral("update jxc_company set c_tele='1'")); // the journal files come back
    for (const QString& f : {accountDbPath(), accountDbPath() + QStringLiteral("-wal"), accountDbPath() + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(f)) {
            EXPECT_EQ(permissions(f), rw_r_r) << qPrintable(f);
        }
    }

    // another set, through the account sets' restore dialog
    const TAccountSet set = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    const TBackupResult other = backupAccountSet(set, dir);
    ASSERT_TRUE(other.ok()) << qPrintable(other.error);
    TF_Ztgl_Restore d(set);
    d.show();
    child<QLineEdit>(&d, QStringLiteral("tPath"))->setText(other.file);
    prompt.answers = {true};
    click(&d, QStringLiteral("btnOK"));
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("恢复完成！")));
    EXPECT_EQ(permissions(dataPath(QStringLiteral("jxc_100002.mdb"))), rw_r_r);
}

// Answers like the scripted prompt and notes the restore bar's value at each question and message.
class BarWatchingPrompt : public ScriptedPrompt
{
public:
    // Must be set before any prompt comes while this object is in scope, since every answer reads
    // its value.
    QProgressBar* bar = nullptr;
    QList<int> atQuestions;
    QList<int> atMessages;
    // the user reads each box a while: whatever animates meanwhile shows
    void showMessage(const QString& text, const QString& title) override
    {
        // Waiting runs the event loop, so an animated bar reaches the value it is heading for
        // before it is read.
        QTest::qWait(600);
        atMessages << bar->value();
        ScriptedPrompt::showMessage(text, title);
    }
    bool askYesNoDestructive(const QString& text, const QString& title) override
    {
        QTest::qWait(600);
        atQuestions << bar->value();
        return ScriptedPrompt::askYesNoDestructive(text, title);
    }
};

TEST_F(FormsTest, RestoreProgressShowsWhatHappened)
{
    const QString dir = backupsFolder();
    const TBackupResult own = copyAccountDatabase(gSession.zt_dbname, dir, gSession.zt_name);
    ASSERT_TRUE(own.ok());
    // A file with a backup's extension whose content is plain text.
    const QString notADatabase = dir + QStringLiteral("/notes.DAT");
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    TF_Backup w;
    w.show();
    child<QTabWidget>(&w, QStringLiteral("cxPage"))->setCurrentIndex(1);
    BarWatchingPrompt watch;
    watch.bar = child<QProgressBar>(&w, QStringLiteral("progressBar1"));
    PromptScope scope(&watch);
    auto* file = child<QLineEdit>(&w, QStringLiteral("tPath1"));

    // a refused file: the bar stays empty, while the refusal is shown too
    file->setText(notADatabase);
    EXPECT_FALSE(w.okClick());
    // The refusal message came while the bar was still at 0.
    EXPECT_EQ(watch.atMessages, QList<int>{0});
    EXPECT_EQ(watch.bar->value(), 0);

    // answered No: nothing moved before the answer, nothing after it
    file->setText(own.file);
    watch.answers = {false};
    EXPECT_FALSE(w.okClick());
    // The only question came with the bar at 0, and answering No left it there.
    EXPECT_EQ(watch.atQuestions, QList<int>{0});
    EXPECT_EQ(watch.bar->value(), 0);

    // answered Yes: full once done, before "恢复完成！" is shown
    watch.answers = {true};
    EXPECT_TRUE(w.okClick());
    // Questions accumulate over both runs: one from the No, one from the Yes.
    EXPECT_EQ(watch.atQuestions, (QList<int>{0, 0}));
    EXPECT_EQ(watch.atMessages.last(), 100);
    EXPECT_TRUE(watch.messages.last().startsWith(QStringLiteral("恢复完成！")));

    // the account sets' restore dialog alike
    addSet(QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb"));
    const TAccountSet set = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    TF_Ztgl_Restore d(set);
    d.show();
    // The watcher now reads the dialog's own bar; only the messages are compared from here on.
    watch.bar = child<QProgressBar>(&d, QStringLiteral("progressBar"));
    watch.atMessages.clear();
    child<QLineEdit>(&d, QStringLiteral("tPath"))->setText(notADatabase);
    click(&d, QStringLiteral("btnOK"));
    EXPECT_EQ(watch.atMessages, QList<int>{0});
    EXPECT_EQ(d.progress(), 0);
}

TEST_F(FormsTest, ReducedBackupDialogKeepsOnlyFolderAndExitChoice)
{
    const QString dir = backupsFolder();
    // back_exit is stored as 0 here, so the check box must start unticked.
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (1,3,7,?,0)"), {dir});
    TF_Backup2 w;
    w.show();
    EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("tPath"))->text(), dir);
    EXPECT_FALSE(child<QCheckBox>(&w, QStringLiteral("chkExit"))->isChecked());
    saveScreenshot(&w, QStringLiteral("backup2"));

    child<QLineEdit>(&w, QStringLiteral("tPath"))->clear();
    click(&w, QStringLiteral("btnOK"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("备份路径必须填写！"));

    child<QLineEdit>(&w, QStringLiteral("tPath"))->setText(dir);
    child<QCheckBox>(&w, QStringLiteral("chkExit"))->setChecked(true);
    click(&w, QStringLiteral("btnOK"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("备份完成！"));
    EXPECT_EQ(filesIn(dir).size(), 1);
    // Saving from this dialog stores automatic backup off and 0 days, whatever was stored before.
    EXPECT_EQ(rows(QStringLiteral("select back_auto,back_days,back_path,back_exit from jxc_backup")),
              (TableRows{{0, 0, dir, 1}}));
    // The hours are stored as null too.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_backup where back_sj is null")), QStringLiteral("1"));
    EXPECT_TRUE(w.isVisible()); // the dialog stays open

    // a folder that is not there is reported as a failure
    child<QLineEdit>(&w, QStringLiteral("tPath"))->setText(folder->file(QStringLiteral("nowhere")));
    click(&w, QStringLiteral("btnOK"));
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("备份失败！")));
}

// ---------------------------------------------------------------------------------------------

TEST_F(FormsTest, ClearingWindowF6ClearsBehindBothQuestions)
{
    postBooks();
    TF_Sjql w;
    w.show();
    // F6 is pressed while the first page is still shown, so it clears without going to the second
    // page.
    EXPECT_FALSE(w.page2Shown());
    // The options ticked when the window opens are the ones F6 uses.
    EXPECT_TRUE(child<QRadioButton>(&w, QStringLiteral("rSele12"))->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&w, QStringLiteral("rSele21"))->isChecked());
    saveScreenshot(&w, QStringLiteral("sjql_page1"));

    prompt.questions.clear();
    prompt.messages.clear();
    prompt.answers = {false, true}; // no backup, yes delete
    ASSERT_TRUE(TKeyPreview::of(&w)->press(Qt::Key_F6));
    EXPECT_EQ(prompt.questions, (QStringList{QStringLiteral("系统初始化之前建议先备份数据库，现在是否备份数据库？"),
                                             QStringLiteral("是否要删除所有营业数据？")}));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("删除完成！")});
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn='A'")), QStringLiteral("1"));
    EXPECT_FALSE(w.isVisible());
    // Backup was declined, so no .DAT copy exists in the program's folder.
    EXPECT_TRUE(programFiles(QStringLiteral(".DAT")).isEmpty());
    // This clearing keeps the session.
    EXPECT_EQ(sessionEnds, 0);
}

TEST_F(FormsTest, QuestionsThatDestroyDataHaveNoAsTheirDefault)
{
    TF_Sjql w;
    w.show();
    prompt.answers = {false, false};
    QTest::keyClick(&w, Qt::Key_F6);
    EXPECT_EQ(prompt.questions, (QStringList{QStringLiteral("系统初始化之前建议先备份数据库，现在是否备份数据库？"),
                                             QStringLiteral("是否要删除所有营业数据？")}));
    // Of the two questions only the deletion is destructive.
    EXPECT_EQ(prompt.destructive, QStringList{QStringLiteral("是否要删除所有营业数据？")})
        << "the offer of a backup keeps Yes as its default";

    // the settlement and the restore too
    prompt.questions.clear();
    prompt.destructive.clear();
    prompt.answers = {false};
    // The one question the settlement asks must also be destructive.
    settleBooks(QDate(2020, 12, 31), false);
    EXPECT_EQ(prompt.destructive, prompt.questions);
    EXPECT_EQ(prompt.destructive.size(), 1);
}

TEST_F(FormsTest, ClearingWindowBackupFirstThenDeleteEverything)
{
    postBooks();
    TF_Sjql w;
    w.show();
    // With this option, OK leads to the second page.
    child<QRadioButton>(&w, QStringLiteral("rSele11"))->setChecked(true);
    click(&w, QStringLiteral("btnOk"));
    ASSERT_TRUE(w.page2Shown());
    // This option deletes everything; at the end the session ends.
    child<QRadioButton>(&w, QStringLiteral("rSele23"))->setChecked(true);
    saveScreenshot(&w, QStringLiteral("sjql_page2"));

    // a backup that fails stops before anything is deleted
    gSession.zt_name = QString(100, QChar(0x957F)); // a file name of 300 bytes cannot be made
    const QMap<QString, TableRows> before = snapshot();
    // A single answer is enough: the failed backup stops before the deletion question.
    prompt.answers = {true};
    click(&w, QStringLiteral("btnOK2"));
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("备份失败！")));
    expectSameDatabase(before, snapshot());
    EXPECT_TRUE(w.isVisible());

    // A normal name again, so the backup can be made.
    gSession.zt_name = QStringLiteral("总帐套");
    // Yes to the backup, then Yes to deleting.
    prompt.answers = {true, true};
    click(&w, QStringLiteral("btnOK2"));
    const QStringList copies = programFiles(QStringLiteral("总帐套"));
    ASSERT_EQ(copies.size(), 1);
    // The message shows the copy's path with the platform's native separators.
    EXPECT_TRUE(prompt.messages.contains(QStringLiteral("备份成功！备份文件保存在") + QDir::toNativeSeparators(copies.first())));
    // The copy holds every jxc_goodslist row that existed before the deletion.
    EXPECT_EQ(rowsIn(copies.first(), QStringLiteral("select count(*) from jxc_goodslist")).value(0).value(0).toInt(),
              before.value(QStringLiteral("jxc_goodslist")).size());
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("删除完成！")));
    // Only the admin operator is left, and goods are gone as well.
    EXPECT_EQ(rows(QStringLiteral("select a_name from jxc_admin")), (TableRows{{QStringLiteral("admin")}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn='A'")), QStringLiteral("0"));
    EXPECT_EQ(sessionEnds, 1);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(FormsTest, ClearingWindowAnswersNoAndHandsOverToTheWizard)
{
    // This first window is destroyed at the end of the block, before the second one opens.
    postBooks();
    {
        const QMap<QString, TableRows> before = snapshot();
        TF_Sjql w;
        w.show();
        child<QRadioButton>(&w, QStringLiteral("rSele11"))->setChecked(true);
        click(&w, QStringLiteral("btnOk"));
        prompt.messages.clear();
        // No to the backup and No to the deletion: the window closes and the data stays.
        prompt.answers = {false, false};
        click(&w, QStringLiteral("btnOK2"));
        EXPECT_TRUE(prompt.messages.isEmpty()); // closed without "删除完成！"
        EXPECT_FALSE(w.isVisible());
        expectSameDatabase(before, snapshot());
    }
    // the wizard choice hides the window while the wizard is open and closes it afterwards
    TF_Sjql w;
    w.show();
    QStringList ran;
    bool hiddenMeanwhile = false;
    // The wizard is rejected right away, and the runner records whether the clearing window was
    // hidden while it ran.
    DialogRunnerScope runner([&](QDialog* d) {
        ran << d->metaObject()->className();
        hiddenMeanwhile = !w.isVisible();
        return int(QDialog::Rejected);
    });
    click(&w, QStringLiteral("btnOk"));
    EXPECT_EQ(ran, QStringList{QStringLiteral("TF_Guide")});
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_FALSE(w.isVisible());
    // The window reports Accepted though the wizard was rejected.
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
}

// ---------------------------------------------------------------------------------------------

TEST_F(FormsTest, WizardWalksThroughItsPages)
{
    postBooks();
    TF_Guide w;
    w.show();
    // The first page's button reads 确定 until rUse is ticked.
    EXPECT_EQ(w.currentPage(), 1);
    auto* ok1 = child(&w, QStringLiteral("btnOK1"));
    EXPECT_EQ(ok1->text(), QStringLiteral("确定"));
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("ltitle1"))->text(),
              QStringLiteral("欢迎使用") + gProduct.shortBrand + QStringLiteral("进销存管理系统"));
    saveScreenshot(&w, QStringLiteral("guide_page1"));
    child<QRadioButton>(&w, QStringLiteral("rUse"))->setChecked(true);
    EXPECT_EQ(ok1->text(), QStringLiteral("下一步"));
    ok1->click();
    ASSERT_EQ(w.currentPage(), 2);
    // The company name starts filled from gProduct.
    EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("tname"))->text(), gProduct.companyName);
    saveScreenshot(&w, QStringLiteral("guide_page2"));

    // an empty company name blocks the page without a word
    child<QLineEdit>(&w, QStringLiteral("tname"))->setText(QStringLiteral("  "));
    prompt.messages.clear();
    click(&w, QStringLiteral("btnNext2"));
    EXPECT_EQ(w.currentPage(), 2);
    EXPECT_TRUE(prompt.messages.isEmpty());
    // The spaces around the name are trimmed when saving, and the apostrophe in the address is
    // stored as typed.
    child<QLineEdit>(&w, QStringLiteral("tname"))->setText(QStringLiteral(" 杭州某某贸易有限公司 "));
    child<QLineEdit>(&w, QStringLiteral("tjc"))->setText(QStringLiteral("某某贸易"));
    child<QLineEdit>(&w, QStringLiteral("ttele"))->setText(QStringLiteral("0571-88888888"));
    child<QLineEdit>(&w, QStringLiteral("taddress"))->setText(QStringLiteral("杭州市'西湖区"));
    click(&w, QStringLiteral("btnNext2"));
    ASSERT_EQ(w.currentPage(), 3);
    EXPECT_EQ(rows(QStringLiteral("select c_name,c_jc,c_tele,c_address from jxc_company")),
              (TableRows{{QStringLiteral("杭州某某贸易有限公司"), QStringLiteral("某某贸易"), QStringLiteral("0571-88888888"),
                          QStringLiteral("杭州市'西湖区")}}));
    saveScreenshot(&w, QStringLiteral("guide_page3"));

    // skipping the step, answered No, stays; Yes goes on with nothing cleared
    child<QRadioButton>(&w, QStringLiteral("rClear4"))->setChecked(true);
    prompt.answers = {false};
    click(&w, QStringLiteral("btnNext3"));
    // No stays on page 3.
    EXPECT_EQ(w.currentPage(), 3);
    prompt.answers = {true};
    click(&w, QStringLiteral("btnNext3"));
    EXPECT_EQ(w.currentPage(), 4);
    // Going on without clearing leaves the business rows in place.
    EXPECT_NE(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")), QStringLiteral("0"));

    // back and clear, keeping suppliers, customers and operators: a copy is taken first
    click(&w, QStringLiteral("btnPrev4"));
    child<QRadioButton>(&w, QStringLiteral("rClear3"))->setChecked(true);
    prompt.answers = {false};
    click(&w, QStringLiteral("btnNext3"));
    EXPECT_EQ(w.currentPage(), 3);
    EXPECT_NE(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")), QStringLiteral("0"));
    prompt.answers = {true};
    click(&w, QStringLiteral("btnNext3"));
    // The last question is the clearing's own confirmation.
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要进行数据清理操做吗？"));
    EXPECT_EQ(w.currentPage(), 4);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_ghsxx where ghs_sn='200001'")), QStringLiteral("1"));
    // The one .DAT copy was made before the clearing and still holds the business rows.
    const QStringList copies = programFiles(QStringLiteral(".DAT"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_NE(rowsIn(copies.first(), QStringLiteral("select count(*) from jxc_goodslist")).value(0).value(0).toInt(), 0);
    saveScreenshot(&w, QStringLiteral("guide_page4"));

    // set-up buttons open their windows for one use; one not yet built says so
    QStringList ran;
    registerModule({QStringLiteral("btn_Menu6_Btn3"), QStringLiteral("客户管理"), {},
                    [](QWidget* owner) -> QWidget* {
                        auto* d = new QDialog(owner);
                        d->setObjectName(QStringLiteral("F_Khgl_stand_in"));
                        return d;
                    },
                    true});
    // A QPointer becomes null when the dialog is deleted, which shows the dialog was freed after
    // its one run.
    QPointer<QDialog> opened;
    DialogRunnerScope runner([&](QDialog* d) {
        ran << d->objectName();
        opened = d;
        return int(QDialog::Accepted);
    });
    click(&w, QStringLiteral("btnSet3"));
    EXPECT_EQ(ran, QStringList{QStringLiteral("F_Khgl_stand_in")});
    EXPECT_TRUE(opened.isNull()); // freed after its one use
    // An entry with no factory gets the message that the function is not yet provided.
    registerModule({QStringLiteral("btn_Menu6_Btn2"), QStringLiteral("供货商管理"), {}, {}, true});
    click(&w, QStringLiteral("btnSet2"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("“设置供货商信息”功能尚未提供。"));

    click(&w, QStringLiteral("btnNext4"));
    EXPECT_EQ(w.currentPage(), 5);
    saveScreenshot(&w, QStringLiteral("guide_page5"));
    click(&w, QStringLiteral("btnOK5"));
    EXPECT_EQ(w.result(), int(QDialog::Accepted));

    // opened again it starts on page 1; "use the delivered data" closes with nothing changed
    const QMap<QString, TableRows> before = snapshot();
    w.show();
    EXPECT_EQ(w.currentPage(), 1);
    // Opened again, the first page starts with rData ticked, and OK with it closes the wizard.
    EXPECT_TRUE(child<QRadioButton>(&w, QStringLiteral("rData"))->isChecked());
    click(&w, QStringLiteral("btnOK1"));
    EXPECT_FALSE(w.isVisible());
    expectSameDatabase(before, snapshot());
}

TEST_F(FormsTest, WizardDeletingEverythingEndsTheSession)
{
    postBooks();
    TF_Guide w;
    w.show();
    // Jumps straight to the clearing page.
    w.showPage(3);
    // This choice deletes everything; one Yes confirms it.
    child<QRadioButton>(&w, QStringLiteral("rClear1"))->setChecked(true);
    prompt.answers = {true};
    click(&w, QStringLiteral("btnNext3"));
    EXPECT_EQ(w.currentPage(), 4);
    EXPECT_EQ(rows(QStringLiteral("select a_name from jxc_admin")), (TableRows{{QStringLiteral("admin")}}));
    EXPECT_EQ(sessionEnds, 1);
}

// ---------------------------------------------------------------------------------------------

TEST_F(FormsTest, SettlementExportOfAnEmptyListSaysThereIsNothingToExport)
{
    TF_Nzjs w;
    w.show();
    ASSERT_EQ(child<TGrid>(&w, QStringLiteral("cxGrid1View"))->rowCount(), 0);
    FileDialogScope files;
    click(&w, QStringLiteral("btn_Export"));
    // An empty list never opens the save dialog.
    EXPECT_EQ(files.asked, 0);
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("没有可导出的数据！")});
}

TEST_F(FormsTest, SettlementWindowSettlesListsAndExports)
{
    postBooks();
    TF_Nzjs w;
    w.resize(900, 560);
    w.show();
    auto* date = child<TDateEdit>(&w, QStringLiteral("dateCg"));
    // The proposed date fills both the date field and the warning label.
    const QDate proposed = defaultSettlementDate();
    EXPECT_EQ(date->date(), proposed);
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("ldate"))->text(),
              QStringLiteral("将删除： ") + proposed.toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral(" 及该日期之前的全部数据！"));
    EXPECT_TRUE(child<QCheckBox>(&w, QStringLiteral("chkBackup"))->isChecked());
    auto* grid = child<TGrid>(&w, QStringLiteral("cxGrid1View"));
    EXPECT_EQ(grid->rowCount(), 0);

    date->setDate(QDate(2023, 12, 31));
    child<QCheckBox>(&w, QStringLiteral("chkBackup"))->setChecked(false);
    prompt.answers = {true};
    click(&w, QStringLiteral("btn_OK"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("结算完成！"));
    // The button stays enabled after a settlement, so the same date can be settled again.
    EXPECT_TRUE(child(&w, QStringLiteral("btn_OK"))->isEnabled());
    // Nine rows, one for each settled kind; the footer gives the count.
    ASSERT_EQ(grid->rowCount(), 9);
    EXPECT_EQ(grid->footerText(QStringLiteral("nj_jsrq")), QStringLiteral("记录数：9"));
    double sumJe = 0;
    double sumSl = 0;
    int sumDs = 0;
    // Sums of the raw values, for checking the footers.
    for (int r = 0; r < 9; ++r) {
        sumJe += grid->value(r, QStringLiteral("nj_je")).toDouble();
        sumSl += grid->value(r, QStringLiteral("nj_sl")).toDouble();
        sumDs += grid->value(r, QStringLiteral("nj_ds")).toInt();
    }
    // amounts and quantities in the program's money and quantity formats, cells and footer
    TColumnFormat money;
    // The reference formats come from the same setters, so the expected texts follow whatever
    // format those setters define.
    setMoneyColumnFormat(money);
    setMoneyFooterFormat(money);
    TColumnFormat qty;
    setQtyColumnFormat(qty);
    setQtyFooterFormat(qty);
    EXPECT_EQ(grid->footerText(QStringLiteral("nj_je")), money.footerText(sumJe));
    EXPECT_EQ(grid->footerText(QStringLiteral("nj_sl")), qty.footerText(sumSl));
    EXPECT_EQ(grid->footerText(QStringLiteral("nj_ds")), QString::number(sumDs));
    for (int r = 0; r < 9; ++r) {
        EXPECT_EQ(grid->displayText(r, QStringLiteral("nj_je")), money.text(grid->value(r, QStringLiteral("nj_je")).toDouble()));
        EXPECT_EQ(grid->displayText(r, QStringLiteral("nj_sl")), qty.text(grid->value(r, QStringLiteral("nj_sl")).toDouble()));
    }
    saveScreenshot(&w, QStringLiteral("nzjs"));

    // export in both formats through the save dialog, read back
    for (const int filter : {1, 2}) {
        SCOPED_TRACE(filter);
        const QString file = folder->file(filter == 1 ? QStringLiteral("nj.xlsx") : QStringLiteral("nj.xls"));
        FileDialogScope files;
        files.answers << TFileChoice{true, file, filter};
        click(&w, QStringLiteral("btn_Export"));
        // The save dialog is offered a single filter list, kExcelFilter.
        EXPECT_EQ(files.askedFilters, QStringList{kExcelFilter});
        TSheetTable t;
        QString error;
        ASSERT_TRUE(readFirstSheet(file, t, &error)) << qPrintable(error);
        EXPECT_EQ(t.fields, (QStringList{QStringLiteral("结算日期"), QStringLiteral("年份"), QStringLiteral("结算项目"),
                                         QStringLiteral("单据数"), QStringLiteral("数量"), QStringLiteral("金额")}));
        ASSERT_EQ(t.rowCount(), 10); // nine kinds and the footer
        for (int r = 0; r < 9; ++r) {
            EXPECT_EQ(t.value(r, QStringLiteral("结算项目")), grid->text(r, QStringLiteral("nj_xm")));
            // Amounts read back from the sheet may differ slightly as doubles, hence a tolerance;
            // the summed footer gets a wider one.
            EXPECT_NEAR(t.value(r, QStringLiteral("金额")).toDouble(), grid->value(r, QStringLiteral("nj_je")).toDouble(), 1e-9);
        }
        // The footer row's first column carries the record count text.
        EXPECT_EQ(t.value(9, QStringLiteral("结算日期")), QStringLiteral("记录数：9"));
        EXPECT_NEAR(t.value(9, QStringLiteral("金额")).toDouble(), sumJe, 1e-6);
    }

    // a second settlement of the same date asks first; No changes nothing
    prompt.questions.clear();
    prompt.answers = {false};
    click(&w, QStringLiteral("btn_OK"));
    // Settling the same date again asks first; No leaves the nine rows as they are.
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("2023-12-31日期已经结算过了，还要重新结算吗？")});
    EXPECT_EQ(grid->rowCount(), 9);
}

} // namespace
