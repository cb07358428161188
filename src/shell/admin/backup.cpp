/*
 * Two database-copy dialogs. TF_Backup has a backup tab and a restore tab; TF_Backup2 only backs
 * up the current set. Each program show resets the controls and reloads the stored backup
 * settings. On OK the settings are saved first, and a refusal stops the copy before it starts.
 * During a backup, Timer1 animates the bar in 20-point steps. A restore moves its bar only by the
 * percentages the restore reports. An information button opens a note panel over the dialog, and
 * Esc closes that panel before it closes the dialog.
 */
#include "shell/admin/backup.h"

#include "core/admin/backup.h"
#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/admin/restore.h"
#include "shell/admin/restoreflow.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "widgets/filedialogs.h"
#include "widgets/keys.h"
#include "widgets/smallbutton.h"

#include <QShowEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The '\r' breaks are turned into '\n' by buildNotePanel before the text is shown.
const QString kNoteText =
    QStringLiteral("          自动进行备份的“时间间隔”是指软件持续运行的时间(即，每次打开\r到第一次关闭)。比如设置为“每隔1小时备份一次”，那么软件打开后开始\r"
                   "计时，计够一个小时，就会自动备份一次数据。如果中间重新打开软件，\r将会重新从零开始计时。");

// Shown when the set is a local file; formActivate swaps in the server text when the session's set
// is on a server.
const QString kCopyNoteText = QStringLiteral(
    "手工复制帐套数据：请先退出本系统，再复制 data 文件夹中的帐套数据库文件（如 jxc.mdb）。"
    "系统异常退出（断电、死机）后，请先重新打开一次本系统，退出后再复制；或把同名的 -wal 文件一起复制。"
    "系统运行时请用本窗口备份，不要直接复制数据库文件。");

// A set on a server has no file on this machine to copy.
const QString kServerCopyNoteText = QStringLiteral(
    "本帐套保存在数据库服务器上，本机没有可以复制的帐套文件：请用本窗口备份，它会生成整个帐套的备份文件；"
    "此外请使用数据库服务器自身的备份。");

// Binds the key through the widget's key preview rather than through a QShortcut.
void addShortcut(QWidget* w, int key, const std::function<void()>& action)
{
    TKeyPreview::of(w)->bind(key, action);
}

// The information picture and the note panel it opens (closed by its own button).
QFrame* buildNotePanel(QWidget* owner, QToolButton** picture)
{
    // The panel is parented to the owner dialog, not to a tab, so it can float over the tab
    // widget; showEvent gives it its geometry.
    auto* img = new QToolButton(owner);
    img->setObjectName(QStringLiteral("Image1"));
    img->setIcon(owner->style()->standardIcon(QStyle::SP_MessageBoxInformation));
    img->setIconSize(QSize(24, 24));
    img->setAutoRaise(true);
    img->setToolTip(QStringLiteral("说明"));
    *picture = img;

    auto* panel = new QFrame(owner);
    panel->setObjectName(QStringLiteral("RzPanel_Msg"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("#RzPanel_Msg{background:#fffbe6;border:1px solid #d9b44a;}"));
    auto* v = new QVBoxLayout(panel);
    v->addWidget(new QLabel(QStringLiteral("说明："), panel));
    QString text = kNoteText;
    // The label breaks lines on '\n', not '\r'.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto* note = new QLabel(text, panel);
    note->setWordWrap(true);
    v->addWidget(note);
    auto* close = namedButton(panel, QStringLiteral("btnMsgClose"), QStringLiteral("关闭(Esc)"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    v->addLayout(row);
    // Closing only hides the panel, which is kept for the next click on the picture.
    QObject::connect(close, &QPushButton::clicked, panel, &QWidget::hide);
    QObject::connect(img, &QToolButton::clicked, panel, [panel] {
        panel->show();
        panel->raise();
    });
    // The panel starts hidden and appears only when the picture is clicked.
    panel->hide();
    return panel;
}

QPushButton* bigButton(QWidget* parent, const QString& name, const QString& text)
{
    QPushButton* b = namedButton(parent, name, text);
    b->setMinimumSize(96, 30);
    return b;
}

// A read-only path edit with its "..." button after it, in one row.
QHBoxLayout* pathRow(QWidget* tab, const QString& editName, const QString& buttonName, QLineEdit** edit,
                     QPushButton** button)
{
    *edit = namedEdit(tab, editName, 0);
    (*edit)->setReadOnly(true);
    *button = namedButton(tab, buttonName, QString::fromUtf8(kBrowseSign));
    // The edit is read-only, so its path changes only through the "..." button; the chooser key
    // bound on the edit reaches that button.
    makeSmallButton(*button);
    bindChooserKey(*edit, *button);
    auto* row = new QHBoxLayout;
    row->addWidget(*edit, 1);
    row->addWidget(*button);
    return row;
}

QProgressBar* namedProgress(QWidget* tab, const QString& name)
{
    auto* bar = new QProgressBar(tab);
    bar->setObjectName(name);
    // The bar reads in percent, from 0 to 100.
    bar->setRange(0, 100);
    return bar;
}

// 确定(F5) and 退出(Esc) at the right: 确定 and F5 run ok, 退出 closes the dialog.
QHBoxLayout* okExitRow(QDialog* dialog, const std::function<void()>& ok)
{
    QPushButton* btnOK = bigButton(dialog, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    QPushButton* btnExit = bigButton(dialog, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    // ok is connected with the dialog as context, so the connection goes when the dialog does.
    QObject::connect(btnOK, &QPushButton::clicked, dialog, ok);
    QObject::connect(btnExit, &QPushButton::clicked, dialog, &QDialog::close);
    addShortcut(dialog, Qt::Key_F5, ok);
    return buttons;
}

void setNoteShown(QFrame* panel, bool show)
{
    panel->setVisible(show);
    if (show)
        panel->raise();
}

// Esc closes the note panel before the dialog: true when it did.
bool closeNote(QFrame* panel)
{
    // When the panel is already hidden, the caller goes on to close the dialog.
    if (!panel->isVisible())
        return false;
    panel->hide();
    return true;
}

void pickFolderInto(QWidget* owner, QLineEdit* edit)
{
    // A cancelled chooser returns an empty string, and the current path is kept.
    const QString dir = ::chooseFolder(owner, QStringLiteral("选择备份目录"), edit->text());
    if (!dir.isEmpty())
        edit->setText(QDir::toNativeSeparators(dir));
}

// "备份完成！" or why the copy failed.
bool reportBackup(const TBackupResult& r)
{
    // The reason follows "备份失败！" after a blank line.
    if (!r.ok()) {
        showMsg(QStringLiteral("备份失败！\r\n\r\n") + r.error);
        return false;
    }
    showMsg(QStringLiteral("备份完成！"));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TF_Backup::TF_Backup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Backup"));
    setWindowTitle(QStringLiteral("备份/恢复数据库"));
    resize(560, 330);

    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));

    // Backup tab
    auto* tab1 = new QWidget(cxPage);
    tab1->setObjectName(QStringLiteral("cxTab1"));
    QPushButton* btnBack = nullptr;
    QHBoxLayout* backRow = pathRow(tab1, QStringLiteral("tPath"), QStringLiteral("btnBack"), &tPath, &btnBack);
    chkAuto = new QCheckBox(QStringLiteral("自动备份"), tab1);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    tsj = new QSpinBox(tab1);
    tsj->setObjectName(QStringLiteral("tsj"));
    // The automatic backup interval is 1 to 24 hours.
    tsj->setRange(1, 24);
    chkExit = new QCheckBox(QStringLiteral("系统退出时自动备份"), tab1);
    chkExit->setObjectName(QStringLiteral("chkExit"));
    comDays = new QComboBox(tab1);
    comDays->setObjectName(QStringLiteral("comDays"));
    // Retention choices in days; formActivate selects 7 by default.
    comDays->addItems({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("15")});
    progressBar = namedProgress(tab1, QStringLiteral("progressBar"));
    QToolButton* image = nullptr;
    RzPanel_Msg = buildNotePanel(this, &image);

    auto* g1 = new QGridLayout(tab1);
    g1->addWidget(new QLabel(QStringLiteral("备份路径："), tab1), 0, 0);
    g1->addLayout(backRow, 0, 1);
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(chkAuto);
    autoRow->addSpacing(12);
    autoRow->addWidget(new QLabel(QStringLiteral("每隔"), tab1));
    autoRow->addWidget(tsj);
    autoRow->addWidget(new QLabel(QStringLiteral("小时备份一次"), tab1));
    autoRow->addStretch();
    autoRow->addWidget(image);
    g1->addLayout(autoRow, 1, 1);
    g1->addWidget(chkExit, 2, 1);
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(new QLabel(QStringLiteral("保留最近："), tab1));
    daysRow->addWidget(comDays);
    daysRow->addWidget(new QLabel(QStringLiteral("天的备份"), tab1));
    daysRow->addStretch();
    g1->addLayout(daysRow, 3, 1);
    g1->addWidget(new QLabel(QStringLiteral("备份进度："), tab1), 4, 0);
    g1->addWidget(progressBar, 4, 1);
    // While the program runs the latest work is in the journal beside the file: a copy of the
    // file alone is safe only as said here.
    lCopyNote = new QLabel(kCopyNoteText, tab1);
    lCopyNote->setObjectName(QStringLiteral("lCopyNote"));
    lCopyNote->setWordWrap(true);
    g1->addWidget(lCopyNote, 5, 0, 1, 2);
    // The empty stretch row keeps the controls at the top of the tab.
    g1->setRowStretch(6, 1);
    cxPage->addTab(tab1, QStringLiteral("备份数据"));

    // Restore tab
    auto* tab2 = new QWidget(cxPage);
    tab2->setObjectName(QStringLiteral("cxTab2"));
    QPushButton* btnRestore = nullptr;
    QHBoxLayout* fileRow = pathRow(tab2, QStringLiteral("tPath1"), QStringLiteral("btnRestore"), &tPath1, &btnRestore);
    progressBar1 = namedProgress(tab2, QStringLiteral("progressBar1"));
    auto* g2 = new QGridLayout(tab2);
    g2->addWidget(new QLabel(QStringLiteral("恢复文件："), tab2), 0, 0);
    g2->addLayout(fileRow, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("恢复进度："), tab2), 1, 0);
    g2->addWidget(progressBar1, 1, 1);
    g2->setRowStretch(2, 1);
    cxPage->addTab(tab2, QStringLiteral("恢复数据"));

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(cxPage, 1);
    lay->addLayout(okExitRow(this, [this] { okClick(); }));

    // Every 100 ms the moving bar gains 20 points, so it is full after five ticks (about half a
    // second), and then the timer stops. With no bar set, the timer stops at once.
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        if (!m_moving) {
            Timer1.stop();
            return;
        }
        m_moving->setValue(qMin(100, m_moving->value() + 20));
        if (m_moving->value() >= 100)
            Timer1.stop();
    });
    // The interval can be edited only while 自动备份 is checked.
    connect(chkAuto, &QCheckBox::toggled, tsj, &QWidget::setEnabled);
    connect(btnBack, &QPushButton::clicked, this, [this] { pickFolderInto(this, tPath); });
    connect(btnRestore, &QPushButton::clicked, this, [this] {
        // An empty path means the chooser was cancelled, and the current file is kept.
        const QString file = chooseOpenFile(this, QString(), QString(), tPath1->text()).path;
        if (!file.isEmpty())
            tPath1->setText(QDir::toNativeSeparators(file));
    });
    // Each switch to the restore tab clears the chosen file and the bar, so an earlier choice is
    // not restored by mistake.
    connect(cxPage, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) {
            tPath1->clear();
            progressBar1->setValue(0);
        }
    });
}

void TF_Backup::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        formActivate();
    // The panel is placed after the base show, on every show, so it follows the dialog's current
    // width. Example: a width of 560 gives a panel 480 wide at x 40, 150 high.
    RzPanel_Msg->setGeometry(40, 60, width() - 80, 150);
}

// Defaults are set first: when the settings cannot be loaded, the dialog shows an empty path, both
// boxes unchecked and 7 days.
void TF_Backup::formActivate()
{
    applyFormFont(this);
    cxPage->setCurrentIndex(0);
    tPath->clear();
    chkAuto->setChecked(false);
    chkExit->setChecked(false);
    tsj->setEnabled(false);
    Timer1.stop();
    progressBar->setValue(0);
    comDays->setCurrentIndex(comDays->findText(QStringLiteral("7")));
    RzPanel_Msg->hide();
    // the window stays between uses, and the set in use may have changed meanwhile
    lCopyNote->setText(sessionPlace().onServer() ? kServerCopyNoteText : kCopyNoteText);

    TBackupSettingsRow row;
    if (!loadBackupSettings(&row))
        return;
    tPath->setText(row.back_path);
    chkAuto->setChecked(row.back_auto);
    chkExit->setChecked(row.back_exit);
    // A null interval keeps the spin box's current value.
    if (!row.back_sj.isNull())
        tsj->setValue(row.back_sj.toInt());
    const int days = comDays->findText(QString::number(row.back_days));
    // A stored count that is not a choice falls back to 7; for example, 30 days finds no item and
    // 7 is selected.
    comDays->setCurrentIndex(days >= 0 ? days : comDays->findText(QStringLiteral("7")));
    // The spin box is enabled again from the loaded checkbox, because setChecked does not emit
    // toggled when the state is unchanged.
    tsj->setEnabled(chkAuto->isChecked());
}

void TF_Backup::showNotePanel(bool show)
{
    setNoteShown(RzPanel_Msg, show);
}

bool TF_Backup::notePanelShown() const
{
    return RzPanel_Msg->isVisible();
}

void TF_Backup::reject()
{
    // Esc or 退出 first hides an open note panel; only a second one closes the dialog.
    if (!closeNote(RzPanel_Msg))
        QDialog::reject();
}

// Starts the timed fill of the given bar from zero.
void TF_Backup::startProgress(QProgressBar* bar)
{
    m_moving = bar;
    bar->setValue(0);
    Timer1.start();
}

void showProgress(QProgressBar* bar, int percent)
{
    bar->setValue(percent);
    // repaint paints at once, so each percentage shows while the restore is still running inside
    // this call.
    bar->repaint();
}

void TF_Backup::stopProgress(QProgressBar* bar, bool done)
{
    // On success the timer is left running so the bar finishes filling; otherwise the animation
    // stops and the bar reads zero.
    if (!done) {
        Timer1.stop();
        bar->setValue(0);
    }
}

bool TF_Backup::okClick()
{
    // Tab index 1 is the restore tab; any other tab backs up.
    return cxPage->currentIndex() == 1 ? restoreClick() : backupClick();
}

bool TF_Backup::backupClick()
{
    const QString path = tPath->text().trimmed();
    if (path.isEmpty()) {
        showMsg(QStringLiteral("备份路径必须填写！"));
        return false;
    }
    // A bar left full by the backup before would claim this one done while it fails.
    stopProgress(progressBar, false);
    TBackupSettingsRow row;
    row.back_auto = chkAuto->isChecked();
    row.back_exit = chkExit->isChecked();
    row.back_sj = tsj->value();
    // The retention count is the combo's text as a number, for example "10" gives 10.
    row.back_days = comDays->currentText().toInt();
    row.back_path = path;
    // The settings are saved before anything is copied; a non-empty refusal stops here with the
    // bar idle.
    const QString refusal = saveBackupSettings(row);
    if (!refusal.isEmpty()) {
        showMsg(refusal);
        return false;
    }
    startProgress(progressBar);

    // The running program's backup settings are updated in memory as "1"/"0". The automatic timer
    // is re-armed with the new interval only when automatic backup is on.
    gBackup.back_auto = row.back_auto ? QStringLiteral("1") : QStringLiteral("0");
    gBackup.back_exit = row.back_exit ? QStringLiteral("1") : QStringLiteral("0");
    if (row.back_auto) {
        gBackup.back_sj = tsj->value();
        armBackupTimer(tsj->value());
    }

    const QString folder = normalizeBackupFolder(path);
    // The settings are already saved at this point; a missing folder only stops the copy.
    if (!QFileInfo(folder).isDir()) {
        stopProgress(progressBar, false);
        showMsg(QStringLiteral("备份失败，文件夹不存在！"));
        return false;
    }
    const TBackupResult r = backupSessionSet(folder);
    // The bar is left to finish only when the copy succeeded.
    stopProgress(progressBar, r.ok());
    if (!reportBackup(r))
        return false;
    // Runs only after a successful backup into the same folder.
    deleteBackupFiles(folder);
    return true;
}

bool TF_Backup::restoreClick()
{
    const QString path = tPath1->text().trimmed();
    if (path.isEmpty()) {
        showMsg(QStringLiteral("恢复路径必须填写！"));
        return false;
    }
    // The bar tells what happened, step by step: nothing moves before the user has agreed.
    Timer1.stop();
    showProgress(progressBar1, 0);
    // The scope routes the restore's percentages to this tab's bar only while the restore runs.
    const RestoreProgressScope shown([this](int percent) { showProgress(progressBar1, percent); });
    const TRestoreResult r = restoreCurrentAsked(path);
    // When the restore has ended the session, the dialog closes through the base reject, which
    // skips the note-panel check.
    if (r.ok() && sessionEnded())
        QDialog::reject();
    return r.ok();
}

// ---------------------------------------------------------------------------------------------

TF_Backup2::TF_Backup2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Backup2"));
    setWindowTitle(QStringLiteral("备份当前数据库"));
    resize(540, 280);

    auto* page = new QTabWidget(this);
    page->setObjectName(QStringLiteral("cxPage"));
    auto* tab = new QWidget(page);
    tab->setObjectName(QStringLiteral("cxTab1"));
    QPushButton* btnBack = nullptr;
    QHBoxLayout* backRow = pathRow(tab, QStringLiteral("tPath"), QStringLiteral("btnBack"), &tPath, &btnBack);
    chkExit = new QCheckBox(QStringLiteral("系统退出时自动备份"), tab);
    chkExit->setObjectName(QStringLiteral("chkExit"));
    progressBar = namedProgress(tab, QStringLiteral("progressBar"));
    progressBar->setValue(0);
    QToolButton* image = nullptr;
    RzPanel_Msg = buildNotePanel(this, &image);

    auto* g = new QGridLayout(tab);
    g->addWidget(new QLabel(QStringLiteral("备份路径："), tab), 0, 0);
    g->addLayout(backRow, 0, 1);
    auto* exitRow = new QHBoxLayout;
    exitRow->addWidget(chkExit);
    exitRow->addStretch();
    exitRow->addWidget(image);
    g->addLayout(exitRow, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("备份进度："), tab), 2, 0);
    g->addWidget(progressBar, 2, 1);
    g->setRowStretch(3, 1);
    page->addTab(tab, QStringLiteral("备份数据"));

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(page, 1);
    lay->addLayout(okExitRow(this, [this] { okClick(); }));

    connect(btnBack, &QPushButton::clicked, this, [this] { pickFolderInto(this, tPath); });
}

void TF_Backup2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        formActivate();
    // Same placement as TF_Backup with 30-pixel margins: a width of 540 gives a panel 480 wide.
    RzPanel_Msg->setGeometry(30, 50, width() - 60, 150);
}

// When the settings cannot be loaded, the path stays empty and 系统退出时自动备份 stays unchecked.
void TF_Backup2::formActivate()
{
    applyFormFont(this);
    tPath->clear();
    chkExit->setChecked(false);
    progressBar->setValue(0);
    RzPanel_Msg->hide();
    TBackupSettingsRow row;
    if (!loadBackupSettings(&row))
        return;
    tPath->setText(row.back_path);
    chkExit->setChecked(row.back_exit);
}

void TF_Backup2::showNotePanel(bool show)
{
    setNoteShown(RzPanel_Msg, show);
}

void TF_Backup2::reject()
{
    if (!closeNote(RzPanel_Msg))
        QDialog::reject();
}

bool TF_Backup2::okClick()
{
    const QString path = tPath->text().trimmed();
    if (path.isEmpty()) {
        showMsg(QStringLiteral("备份路径必须填写！"));
        return false;
    }
    // This dialog keeps only the folder and the backup at exit: the timed backup is switched
    // off and every copy is kept.
    TBackupSettingsRow row;
    row.back_auto = false;
    row.back_days = 0;
    // The interval is not set; back_auto false turns the timed backup off.
    row.back_exit = chkExit->isChecked();
    row.back_path = path;
    const QString refusal = saveBackupSettings(row);
    if (!refusal.isEmpty()) {
        showMsg(refusal);
        return false;
    }
    // The path is backed up as typed, with no folder check and no bar animation, and older backup
    // files are not removed.
    return reportBackup(backupSessionSet(path));
}
