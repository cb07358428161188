/*
 * Runs the account-set window and the dialogs it opens. TF_Ztgl is a list window built from
 * accountSetListSpec, and its Backup and Server menu buttons open the other dialogs. Each dialog
 * calls one core function (create, modify, delete, back up, restore, register or move) and gets
 * back a TAccountSetResult or a TOutcome. After a dialog, formActivate reopens the registry
 * connection when it is closed and hands on to TListWindow::formActivate, then selectSet puts the
 * cursor back on the set by its code. formClose runs once, from done or the destructor, guarded by
 * m_closed. Moves share one progress dialog owned by TF_Ztgl, which TF_Ztgl_ToServer finds by its
 * object name pdMove.
 */
#include "shell/admin/ztgl.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/admin/restore.h"
#include "core/admin/session.h"
#include "core/admin/accountsetlist.h"
#include "core/admin/setplace.h"
#include "shell/login.h"
#include "shell/admin/restoreflow.h"
#include "shell/admin/backup.h"
#include "widgets/filedialogs.h"
#include "widgets/keys.h"
#include "widgets/smallbutton.h"
#include "widgets/grid.h"

#include <QShowEvent>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------------

namespace {
TListSpec accountSetListSpec()
{
    // The spec carries the window's and grid's object names, the caption, the columns with their
    // footers, the query and the buttons; TListWindow is built from it before the constructor body
    // runs.
    TListSpec s;
    s.objectName = QStringLiteral("F_Ztgl");
    s.caption = QStringLiteral("帐套管理");
    s.size = {900, 460};
    s.gridName = QStringLiteral("cxGrid_XtztView");
    // "合计:" under the code and the number of sets under the name
    s.columns = {{QStringLiteral("zt_sn"), QStringLiteral("编号"), 90, TGrid::ColumnKind::Text, nullptr, TGrid::FooterKind::Text,
                  QStringLiteral("合计:")},
                 {QStringLiteral("zt_name"), QStringLiteral("帐套名称"), 220, TGrid::ColumnKind::Text, nullptr,
                  TGrid::FooterKind::Count},
                 {QStringLiteral("zt_default"), QStringLiteral("默认帐套"), 80, TGrid::ColumnKind::Check},
                 {QStringLiteral("zt_note"), QStringLiteral("备注"), 200},
                 {QStringLiteral("zt_place"), QStringLiteral("帐套位置"), 260},
                 {QStringLiteral("zt_forbid"), QStringLiteral("是否禁用"), 80, TGrid::ColumnKind::Check, nullptr,
                  TGrid::FooterKind::None, QString(), true}};
    s.query = &accountSetList;
    s.buttons = TListWindow::maintenanceButtons();
    // The two menu buttons are inserted at indexes 2 and 3 of the standard maintenance buttons.
    // The constructor reaches their menus by these object names through buttonMenu, so the names
    // must match there.
    s.buttons.insert(2, {QStringLiteral("btn_Backup"), QStringLiteral("备份恢复"), TListButton::Role::Menu});
    s.buttons.insert(3, {QStringLiteral("btn_Server"), QStringLiteral("服务器帐套"), TListButton::Role::Menu});
    s.deleteQuestion = accountSetDeleteQuestion();
    s.keepRow = true;
    return s;
}
} // namespace

TF_Ztgl::TF_Ztgl(QWidget* parent) : TListWindow(accountSetListSpec(), parent)
{
    QMenu* menu = buttonMenu(QStringLiteral("btn_Backup"));
    QAction* btnBackUp = menu->addAction(QStringLiteral("备份帐套数据到文件(&Y)"));
    btnBackUp->setObjectName(QStringLiteral("btnBackUp"));
    QAction* btnRestore = menu->addAction(QStringLiteral("从帐套备份文件恢复数据(&Z)"));
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    connect(btnBackUp, &QAction::triggered, this, &TF_Ztgl::backUpClick);
    connect(btnRestore, &QAction::triggered, this, &TF_Ztgl::restoreClick);

    QMenu* server = buttonMenu(QStringLiteral("btn_Server"));
    // A table of object name, menu text and member-function pointer lets one loop add and connect
    // all four server actions. The texts are UTF-8 literals, hence fromUtf8; the names are ASCII,
    // hence fromLatin1.
    const struct
    {
        const char* name;
        const char* text;
        void (TF_Ztgl::*slot)();
    } actions[] = {
        {"btnRegister", "登记服务器上已有的帐套(&R)", &TF_Ztgl::registerClick},
        {"btnServerAdd", "在服务器上建立新帐套(&N)", &TF_Ztgl::serverAddClick},
        {"btnToServer", "把帐套移到服务器(&S)", &TF_Ztgl::toServerClick},
        {"btnToFile", "把帐套移回本机文件(&F)", &TF_Ztgl::toFileClick},
    };
    for (const auto& a : actions) {
        QAction* act = server->addAction(QString::fromUtf8(a.text));
        act->setObjectName(QString::fromLatin1(a.name));
        connect(act, &QAction::triggered, this, a.slot);
    }
}

TF_Ztgl::~TF_Ztgl()
{
    // The destructor closes too, for a window destroyed without done. m_closed turns the second
    // call into a no-op.
    formClose();
}

void TF_Ztgl::formActivate()
{
    // Reset so that, after a close, a window opened again lets the next formClose close the
    // registry and reconnect the session set again.
    m_closed = false;
    // The registry connection is opened only when it is not already open, so the call after each
    // dialog does not reconnect it.
    if (!F_DataModule()->registryConnected())
        F_DataModule()->connectRegistryDb();
    TListWindow::formActivate();
}

std::optional<TAccountSet> TF_Ztgl::currentSet() const
{
    // An empty grid gives no set, and every action that needs one then returns early.
    if (grid()->rowCount() == 0)
        return std::nullopt;
    // currentRow can be -1 when no row is chosen; qMax falls back to row 0. For example, five rows
    // with current -1 give row 0.
    const int row = qMax(0, grid()->currentRow());
    // The set is read again from the registry by its id, so dialogs get current data rather than
    // the grid's copy; the result can still be none.
    return findAccountSet(grid()->value(row, QStringLiteral("id")).toLongLong());
}

bool TF_Ztgl::selectSet(const QString& sn)
{
    return locateKey(sn);
}

QVariant TF_Ztgl::addRow()
{
    TF_Ztgl_Add dlg(this);
    execDialog(&dlg);
    // An empty createdSn means nothing was saved, and a null QVariant is returned; otherwise the
    // new set's code is returned.
    return dlg.createdSn().isEmpty() ? QVariant() : QVariant(dlg.createdSn());
}

void TF_Ztgl::modifyRow()
{
    if (const std::optional<TAccountSet> set = currentSet()) {
        TF_Ztgl_Modi dlg(*set, this);
        // After the dialog the set is read again by id, since it may have been renamed. gSession's
        // name changes only when the set is at the session's place.
        execDialog(&dlg);
        // The set in use keeps its name in the session: the main window shows the new one.
        if (const std::optional<TAccountSet> now = findAccountSet(set->id); now && now->place().sameAs(sessionPlace()))
            gSession.zt_name = now->zt_name;
    }
}

TOutcome TF_Ztgl::deleteRefusal()
{
    const std::optional<TAccountSet> set = currentSet();
    // With no current set nothing is refused. Otherwise accountSetDeleteRefusal, given the
    // session's place, may refuse, and its text becomes the outcome.
    return set ? TOutcome::fromRefusal(accountSetDeleteRefusal(*set, sessionPlace())) : TOutcome::ok();
}

void TF_Ztgl::deleteRow()
{
    const std::optional<TAccountSet> set = currentSet();
    if (!set)
        return;
    // deleteAccountSet gets the session's place as well. Its message is shown whether it reports
    // success or failure, and nothing shows when the message is empty.
    const TAccountSetResult r = deleteAccountSet(*set, sessionPlace());
    if (!r.message.isEmpty())
        showMsg(r.message);
}

void TF_Ztgl::backUpClick()
{
    const std::optional<TAccountSet> set = currentSet();
    if (!set)
        return;
    // pg_dump needs the server's password: asked now when the server wants one
    if (set->onServer()) {
        // An empty password is passed in, so the asker supplies one when the server wants it. A
        // failure with an empty message shows nothing.
        const TServerOpen o = checkServerSet(set->zt_server, QString(), serverPasswordAsker(this));
        if (!o.ok()) {
            if (!o.message.isEmpty())
                showMsg(o.message);
            return;
        }
    }
    TF_Ztgl_BackUp dlg(*set, this);
    execDialog(&dlg);
    // The list is read again and the cursor goes back to the same set by its code, because the
    // reread may move rows.
    formActivate();
    selectSet(set->zt_sn);
}

void TF_Ztgl::restoreClick()
{
    const std::optional<TAccountSet> set = currentSet();
    if (!set)
        return;
    // The set of the running session is refused here; its restore goes through the system
    // maintenance window instead.
    if (set->place().sameAs(sessionPlace())) {
        showMsg(QStringLiteral("该帐套为当前正在使用帐套，请在软件“系统维护”窗口，\r\n\r\n打开“备份恢复数据”窗口进行恢复操作！"));
        return;
    }
    // the restore's pg_restore and the swap need the server's password: asked now when wanted
    // (on the server's maintenance database: the set's own may be the one that is lost)
    if (set->onServer()) {
        TServerSet maintenance = set->zt_server;
        maintenance.database = QStringLiteral("postgres");
        // The probe is a separate named connection, so the main connection is left as it is; the
        // probe lives only to the end of this block.
        ScopedServerConnection probe(QStringLiteral("orv_restore_probe"));
        const TServerOpen o = probe.open(maintenance, QString(), serverPasswordAsker(this));
        if (!o.ok()) {
            if (!o.message.isEmpty())
                showMsg(o.message);
            return;
        }
    }
    TF_Ztgl_Restore dlg(*set, this);
    execDialog(&dlg);
    formActivate();
    selectSet(set->zt_sn);
}

void TF_Ztgl::done(int r)
{
    // formClose runs before QDialog::done, so the registry is closed and the session set
    // reconnected whether the window is accepted or rejected.
    formClose();
    QDialog::done(r);
}

void TF_Ztgl::formClose()
{
    // This guard makes the close steps run once, whether they come from done or from the
    // destructor.
    if (m_closed)
        return;
    m_closed = true;
    list()->close();
    // The null check lets formClose run when there is no data module.
    if (F_DataModule())
        F_DataModule()->closeRegistryDb();
    // The main connection is on the set in use whatever happened meanwhile.
    try {
        reconnectSessionSet();
    } catch (const DbError& e) {
        // A failed reconnect throws DbError. It is handed to handleApplicationException here, so
        // formClose still returns to done or to the destructor.
        handleApplicationException(e);
    }
}

TCopyProgress TF_Ztgl::moveProgressHandler(const QString& label)
{
    if (!m_progress) {
        // The dialog is made on the first move and kept for later ones. As a child of this window
        // it is deleted with the window.
        m_progress = new QProgressDialog(this);
        m_progress->setObjectName(QStringLiteral("pdMove"));
        m_progress->setWindowTitle(QStringLiteral("移动帐套"));
        m_progress->setCancelButton(nullptr); // one run: the copy is one transaction, never half done
        // With auto reset and auto close off, the dialog keeps its figures when done reaches
        // total; afterMove hides it.
        m_progress->setAutoReset(false);
        m_progress->setAutoClose(false);
        // A minimum duration of 0 shows the dialog at once instead of after a delay.
        m_progress->setMinimumDuration(0);
        m_progress->setWindowModality(Qt::ApplicationModal);
        m_progress->setMinimumWidth(420);
    }
    m_progress->setLabelText(label);
    // The range stays 0..1 at 0 until the copy reports its table count.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->show();
    // Events are processed once so the dialog paints before the caller starts work that blocks the
    // event loop.
    QCoreApplication::processEvents();
    // The lambda captures the dialog's pointer, not this; the window owns the dialog for as long
    // as the window lives.
    QProgressDialog* bar = m_progress;
    return [bar](int done, int total) {
        if (!bar->isVisible())
            bar->show();
        // qMax keeps the maximum at least 1, so a total of 0 gives the range 0..1. For example,
        // done 3 of total 12 shows "3 / 12" with the bar a quarter full.
        bar->setMaximum(qMax(1, total));
        bar->setValue(done);
        bar->setLabelText(QStringLiteral("正在复制数据表：%1 / %2").arg(done).arg(total));
        // User input is left out of the processed events, so clicks cannot start another action
        // during the copy; painting and timers still run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void TF_Ztgl::afterMove(const TAccountSetResult& r, const QString& sn)
{
    // The dialog is hidden, not deleted, so moveProgress still gives the figures it reached.
    if (m_progress)
        m_progress->hide();
    // An empty message, as in a default TAccountSetResult, shows nothing.
    if (!r.message.isEmpty())
        showMsg(r.message);
    formActivate();
    selectSet(sn);
}

void TF_Ztgl::registerClick()
{
    TF_Ztgl_Register dlg(this);
    execDialog(&dlg);
    formActivate();
    // Only a saved registration gives a code to select; the list is read again either way.
    if (!dlg.createdSn().isEmpty())
        selectSet(dlg.createdSn());
}

void TF_Ztgl::serverAddClick()
{
    TF_Ztgl_ServerAdd dlg(this);
    execDialog(&dlg);
    formActivate();
    if (!dlg.createdSn().isEmpty())
        selectSet(dlg.createdSn());
}

void TF_Ztgl::toServerClick()
{
    const std::optional<TAccountSet> set = currentSet();
    if (!set)
        return;
    // moveSetRefusal checks a move to the server when given true and a move back to a file when
    // given false. Any text it returns stops the move.
    if (const QString refusal = moveSetRefusal(*set, sessionPlace(), true); !refusal.isEmpty()) {
        showMsg(refusal);
        return;
    }
    // The handler is made first, so the progress dialog exists and has been shown. It is hidden at
    // once, and the handler shows it again at the first table.
    TF_Ztgl_ToServer dlg(*set, moveProgressHandler(QStringLiteral("正在把帐套“%1”复制到数据库服务器……").arg(set->zt_name)), this);
    if (m_progress)
        m_progress->hide(); // shown again when the copy starts
    execDialog(&dlg);
    // A failed move's message has already gone back through save as a refusal, so afterMove gets
    // an empty result and shows nothing for it. On success the move's own message is shown.
    afterMove(dlg.moveResult().ok ? dlg.moveResult() : TAccountSetResult(), set->zt_sn);
}

void TF_Ztgl::toFileClick()
{
    const std::optional<TAccountSet> set = currentSet();
    if (!set)
        return;
    if (const QString refusal = moveSetRefusal(*set, sessionPlace(), false); !refusal.isEmpty()) {
        showMsg(refusal);
        return;
    }
    // Only a yes carries on. The question names the server and the local file data/ followed by
    // the name accountSetFileName makes from the set's code.
    if (!askYesNo(QStringLiteral("把帐套“%1”从数据库服务器 %2 移回本机的数据库文件 data/%3 吗？\r\n\r\n"
                                 "服务器上的数据库保留原样；本机今后使用移回的文件。")
                      .arg(set->zt_name, set->zt_server.display(), accountSetFileName(set->zt_sn))))
        return;
    const TCopyProgress progress = moveProgressHandler(QStringLiteral("正在把帐套“%1”复制到本机的数据库文件……").arg(set->zt_name));
    // This move runs directly, with the progress handler and a password asker for when the server
    // wants a password.
    afterMove(moveSetToFile(*set, sessionPlace(), progress, serverPasswordAsker(this)), set->zt_sn);
}

// ---------------------------------------------------------------------------------------------

namespace {

void addShortcut(QWidget* w, int key, const std::function<void()>& action)
{
    TKeyPreview::of(w)->bind(key, action);
}

QWidget* buttonRow(QDialog* d, const QString& okName, const QString& okText, const QString& cancelName,
                     const QString& cancelText, QPushButton** ok)
{
    auto* row = new QWidget(d);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch();
    *ok = namedButton(row, okName, okText);
    QPushButton* cancel = namedButton(row, cancelName, cancelText);
    (*ok)->setMinimumSize(96, 30);
    cancel->setMinimumSize(96, 30);
    h->addWidget(*ok);
    h->addWidget(cancel);
    // Only Cancel is connected here, to reject. The OK button is handed back through ok for the
    // caller to connect.
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return row;
}

} // namespace

// withDefault adds the default-set check box. Both field lists share the name and note fields,
// capped at kSetTextMax.
TZtglSetDialog::TZtglSetDialog(const QString& objectName, const QString& caption, bool withDefault, QWidget* parent)
    : TEditDialog({objectName, caption, QString(),
                   withDefault ? QList<TField>{{QStringLiteral("tname"), QStringLiteral("zt_name"), QStringLiteral("帐套名称："),
                                                TFieldKind::Text, kSetTextMax},
                                               {QStringLiteral("tnote"), QStringLiteral("zt_note"), QStringLiteral("帐套备注："),
                                                TFieldKind::Text, kSetTextMax},
                                               {QStringLiteral("chkDefault"), QStringLiteral("zt_default"),
                                                QStringLiteral("默认帐套"), TFieldKind::Check}}
                               : QList<TField>{{QStringLiteral("tname"), QStringLiteral("zt_name"), QStringLiteral("帐套名称："),
                                                TFieldKind::Text, kSetTextMax},
                                               {QStringLiteral("tnote"), QStringLiteral("zt_note"), QStringLiteral("帐套备注："),
                                                TFieldKind::Text, kSetTextMax}}},
                  parent)
{
    setMinimumWidth(380);
}

TF_Ztgl_Add::TF_Ztgl_Add(QWidget* parent)
    : TZtglSetDialog(QStringLiteral("F_Ztgl_Add"), QStringLiteral("建立新帐套"), false, parent)
{
}

TOutcome TF_Ztgl_Add::save(const TRecord& values)
{
    // On success the new code is kept for createdSn. A refusal leaves m_sn empty, which
    // TF_Ztgl::addRow reads as nothing added.
    const TAccountSetResult r = createAccountSet(values.text(QStringLiteral("zt_name")), values.text(QStringLiteral("zt_note")));
    if (!r.ok)
        return TOutcome::refused(r.message);
    m_sn = r.sn;
    return TOutcome::ok();
}

TF_Ztgl_Modi::TF_Ztgl_Modi(const TAccountSet& set, QWidget* parent)
    : TZtglSetDialog(QStringLiteral("F_Ztgl_Modi"), QStringLiteral("修改帐套"), true, parent), m_set(set)
{
    TRecord r;
    r.set(QStringLiteral("zt_name"), set.zt_name);
    r.set(QStringLiteral("zt_note"), set.zt_note);
    // The default flag goes in as 1 or 0 for the check box.
    r.set(QStringLiteral("zt_default"), set.zt_default ? 1 : 0);
    m_fields.load(r);
}

TOutcome TF_Ztgl_Modi::save(const TRecord& values)
{
    // The check box value is read back as a bool through fromSql. The set is changed by its id, so
    // a renamed set stays the same registry row.
    const TAccountSetResult r = modifyAccountSet(m_set.id, values.text(QStringLiteral("zt_name")), values.text(QStringLiteral("zt_note")),
                                                 fromSql<bool>(values.value(QStringLiteral("zt_default"))));
    return r.ok ? TOutcome::ok() : TOutcome::refused(r.message);
}

// ---------------------------------------------------------------------------------------------

TZtglFileDialog::TZtglFileDialog(const TAccountSet& set, bool restore, QWidget* parent)
    : QDialog(parent), m_set(set), m_restore(restore)
{
    applyFormFont(this);
    auto* info = new QGroupBox(QStringLiteral("帐套信息"), this);
    auto* ig = new QGridLayout(info);
    ig->addWidget(new QLabel(QStringLiteral("帐套名称："), info), 0, 0);
    ig->addWidget(namedLabel(info, QStringLiteral("lname"), set.zt_name), 0, 1);
    ig->addWidget(new QLabel(QStringLiteral("备        注："), info), 1, 0);
    ig->addWidget(namedLabel(info, QStringLiteral("lnote"), set.zt_note), 1, 1);
    ig->setColumnStretch(1, 1);

    tPath = namedEdit(this, QStringLiteral("tPath"), 0);
    // The path box is read-only, so a location comes only from chooseLocation.
    tPath->setReadOnly(true);
    QPushButton* btnBack = namedButton(this, QStringLiteral("btnBack"), QString::fromUtf8(kBrowseSign));
    makeSmallButton(btnBack);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("备份位置："), this), 0, 0);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(tPath, 1);
    pathRow->addWidget(btnBack);
    g->addLayout(pathRow, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("备份进度："), this), 1, 0);
    g->addWidget(m_progress, 1, 1);

    QPushButton* ok = nullptr;
    QWidget* buttons = buttonRow(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"), QStringLiteral("btnExit"),
                                 QStringLiteral("退出(Esc)"), &ok);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(info);
    lay->addLayout(g);
    lay->addSpacing(8);
    lay->addWidget(buttons);
    setMinimumWidth(480);

    // For a backup, each 100 ms tick adds 20 to the bar, so it reaches 100 after five ticks (0.5
    // s) and the timer stops. This tracks time, not the backup's actual progress.
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        m_progress->setValue(qMin(100, m_progress->value() + 20));
        if (m_progress->value() >= 100)
            Timer1.stop();
    });
    // chooseLocation is called through a lambda when the button is clicked, so the subclass's
    // override is the one that runs.
    connect(btnBack, &QPushButton::clicked, this, [this] { chooseLocation(); });
    bindChooserKey(tPath, btnBack);
    connect(ok, &QPushButton::clicked, this, [this] { okClick(); });
    // F5 runs the same okClick as the OK button.
    addShortcut(this, Qt::Key_F5, [this] { okClick(); });
}

int TZtglFileDialog::progress() const
{
    return m_progress->value();
}

bool TZtglFileDialog::okClick()
{
    const QString path = tPath->text().trimmed();
    // With an empty path the message names restore or backup according to m_restore, and nothing
    // runs.
    if (path.isEmpty()) {
        showMsg(m_restore ? QStringLiteral("恢复路径必须填写！") : QStringLiteral("备份路径必须填写！"));
        return false;
    }
    m_progress->setValue(0);
    // A restore moves the bar only as it goes (after the question); a backup asks nothing.
    const RestoreProgressScope shown([this](int percent) { showProgress(m_progress, percent); });
    if (!m_restore)
        Timer1.start();
    // run is the subclass's copy step. false leaves the dialog open so the operator can try again.
    if (!run(path)) {
        // The bar tells what happened: nothing was copied.
        Timer1.stop();
        m_progress->setValue(0);
        return false;
    }
    // The dialog is accepted only after a successful run.
    accept();
    return true;
}

TF_Ztgl_BackUp::TF_Ztgl_BackUp(const TAccountSet& set, QWidget* parent) : TZtglFileDialog(set, false, parent)
{
    setObjectName(QStringLiteral("F_Ztgl_BackUp"));
    setWindowTitle(QStringLiteral("帐套数据备份到文件"));
}

void TF_Ztgl_BackUp::chooseLocation()
{
    const QString dir = chooseFolder(this, QStringLiteral("选择备份目录"), tPath->text());
    // An empty choice leaves the typed path as it was.
    if (!dir.isEmpty())
        tPath->setText(QDir::toNativeSeparators(dir));
}

bool TF_Ztgl_BackUp::run(const QString& path)
{
    const TBackupResult r = backupAccountSet(m_set, path);
    if (!r.ok()) {
        showMsg(QStringLiteral("备份失败！\r\n\r\n") + r.error);
        return false;
    }
    // The backup's file name is kept for lastFile. A message is shown on both success and failure.
    m_file = r.file;
    showMsg(QStringLiteral("备份完成！"));
    return true;
}

TF_Ztgl_Restore::TF_Ztgl_Restore(const TAccountSet& set, QWidget* parent) : TZtglFileDialog(set, true, parent)
{
    setObjectName(QStringLiteral("F_Ztgl_Restore"));
    setWindowTitle(QStringLiteral("从备份文件恢复帐套数据"));
}

void TF_Ztgl_Restore::chooseLocation()
{
    const QString file = chooseOpenFile(this, QString(), QString(), tPath->text()).path;
    // An empty path means nothing was chosen, and the box is left as it was.
    if (!file.isEmpty())
        tPath->setText(QDir::toNativeSeparators(file));
}

bool TF_Ztgl_Restore::run(const QString& path)
{
    // Only the ok of the result reaches okClick; this method shows no message of its own.
    return restoreSetAsked(m_set, path).ok();
}

// ---------------------------------------------------------------------------------------------

namespace {

// withName puts name and note first, and the server fields follow. The password field has no
// column name, so it is read through typedPassword rather than from the record.
QList<TField> serverFields(bool withName)
{
    QList<TField> f;
    if (withName)
        f << TField{QStringLiteral("tname"), QStringLiteral("zt_name"), QStringLiteral("帐套名称："), TFieldKind::Text, kSetTextMax}
          << TField{QStringLiteral("tnote"), QStringLiteral("zt_note"), QStringLiteral("帐套备注："), TFieldKind::Text, kSetTextMax};
    TField port{QStringLiteral("tport"), QStringLiteral("zt_port"), QStringLiteral("端口："), TFieldKind::Number, 0};
    port.minimum = 1;
    // The port is kept to 1..65535.
    port.maximum = 65535;
    f << TField{QStringLiteral("thost"), QStringLiteral("zt_host"), QStringLiteral("服务器地址："), TFieldKind::Text, 255}
      << port
      << TField{QStringLiteral("tdatabase"), QStringLiteral("zt_database"), QStringLiteral("数据库名："), TFieldKind::Text, 63}
      << TField{QStringLiteral("tuser"), QStringLiteral("zt_user"), QStringLiteral("用户名："), TFieldKind::Text, 63}
      << TField{QStringLiteral("tpwd"), QString(), QStringLiteral("密码："), TFieldKind::Password, 128};
    return f;
}

} // namespace

TZtglServerDialog::TZtglServerDialog(const QString& objectName, const QString& caption, bool withName, QWidget* parent)
    : TEditDialog({objectName, caption, QStringLiteral("数据库服务器"), serverFields(withName)}, parent)
{
    TRecord r;
    r.set(QStringLiteral("zt_host"), QStringLiteral("localhost"));
    // The defaults are host localhost and port 5432.
    r.set(QStringLiteral("zt_port"), 5432);
    m_fields.load(r);
    // The port control is a QDoubleSpinBox; with no group separator, 5432 shows as 5432 rather
    // than 5,432.
    if (auto* port = m_fields.control<QDoubleSpinBox>(QStringLiteral("tport")))
        port->setGroupSeparatorShown(false);
    auto* note = new QLabel(QStringLiteral("密码只用于本次运行，不会保存；不填时使用密码文件 ~/.pgpass（或 PGPASSFILE 指定的文件）。"), this);
    note->setObjectName(QStringLiteral("lPwdNote"));
    note->setWordWrap(true);
    m_form->addRow(note);
    setMinimumWidth(460);
}

TServerSet TZtglServerDialog::serverOf(const TRecord& values) const
{
    TServerSet s;
    s.host = values.text(QStringLiteral("zt_host")).trimmed();
    // The port comes back as a double from the spin box and is cut to int, for example 5432.0 to
    // 5432.
    s.port = int(values.value(QStringLiteral("zt_port")).toDouble());
    s.database = values.text(QStringLiteral("zt_database")).trimmed();
    s.user = values.text(QStringLiteral("zt_user")).trimmed();
    return s;
}

QString TZtglServerDialog::typedPassword() const
{
    // The password is read from the control, since the record has no column for it.
    return m_fields.value(QStringLiteral("tpwd")).toString();
}

TF_Ztgl_Register::TF_Ztgl_Register(QWidget* parent)
    : TZtglServerDialog(QStringLiteral("F_Ztgl_Register"), QStringLiteral("登记服务器上的帐套"), true, parent)
{
}

TOutcome TF_Ztgl_Register::save(const TRecord& values)
{
    const TAccountSetResult r = registerServerSet(values.text(QStringLiteral("zt_name")), values.text(QStringLiteral("zt_note")),
                                                  serverOf(values), typedPassword());
    if (!r.ok)
        return TOutcome::refused(r.message);
    m_sn = r.sn;
    return TOutcome::ok();
}

TF_Ztgl_ServerAdd::TF_Ztgl_ServerAdd(QWidget* parent)
    : TZtglServerDialog(QStringLiteral("F_Ztgl_ServerAdd"), QStringLiteral("在服务器上建立新帐套"), true, parent)
{
}

TOutcome TF_Ztgl_ServerAdd::save(const TRecord& values)
{
    const TAccountSetResult r = createServerSet(values.text(QStringLiteral("zt_name")), values.text(QStringLiteral("zt_note")),
                                                serverOf(values), typedPassword());
    if (!r.ok)
        return TOutcome::refused(r.message);
    m_sn = r.sn;
    return TOutcome::ok();
}

TF_Ztgl_ToServer::TF_Ztgl_ToServer(const TAccountSet& set, TCopyProgress progress, QWidget* parent)
    : TZtglServerDialog(QStringLiteral("F_Ztgl_ToServer"), QStringLiteral("把帐套移到服务器"), false, parent), m_set(set),
      m_progressHandler(std::move(progress))
{
    auto* what = new QLabel(QStringLiteral("帐套“%1”（data/%2）的全部数据将复制到下面的数据库中。目标数据库必须是空的（不存在时自动建立）。")
                                .arg(set.zt_name, set.zt_dbname),
                            this);
    what->setObjectName(QStringLiteral("lWhat"));
    what->setWordWrap(true);
    // The label is inserted as row 0, above the server fields.
    m_form->insertRow(0, what);
}

TOutcome TF_Ztgl_ToServer::save(const TRecord& values)
{
    // The result is kept whether or not the move worked, so TF_Ztgl::toServerClick can read it
    // through moveResult.
    m_result = moveSetToServer(m_set, serverOf(values), typedPassword(), sessionPlace(), m_progressHandler);
    if (!m_result.ok) {
        // On failure the parent's progress dialog, found by the object name pdMove that
        // moveProgressHandler sets, is hidden, and the refusal goes back through the outcome.
        if (QWidget* bar = parentWidget() ? parentWidget()->findChild<QProgressDialog*>(QStringLiteral("pdMove")) : nullptr)
            bar->hide();
        return TOutcome::refused(m_result.message);
    }
    return TOutcome::ok();
}
