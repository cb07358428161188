#include "shell/admin/ztgl.h"

#include "core/dbo.h"
#include "core/prompt.h"
#include "core/restore.h"
#include "core/session.h"
#include "shell/admin/adminui.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void addShortcut(QWidget* w, int key, const std::function<void()>& action)
{
    TKeyPreview::of(w)->bind(key, action);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TF_Ztgl::TF_Ztgl(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ztgl"));
    setWindowTitle(QStringLiteral("帐套管理"));
    resize(720, 460);

    auto* top = new QHBoxLayout;
    btn_Add = namedButton(this, QStringLiteral("btn_Add"), QStringLiteral("增加"));
    btn_Modi = namedButton(this, QStringLiteral("btn_Modi"), QStringLiteral("修改"));
    btn_Backup = new QToolButton(this);
    btn_Backup->setObjectName(QStringLiteral("btn_Backup"));
    btn_Backup->setText(QStringLiteral("备份恢复"));
    btn_Backup->setPopupMode(QToolButton::InstantPopup);
    btn_Backup->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(btn_Backup);
    QAction* btnBackUp = menu->addAction(QStringLiteral("备份帐套数据到文件(&Y)"));
    btnBackUp->setObjectName(QStringLiteral("btnBackUp"));
    QAction* btnRestore = menu->addAction(QStringLiteral("从帐套备份文件恢复数据(&Z)"));
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btn_Backup->setMenu(menu);
    btn_Dele = namedButton(this, QStringLiteral("btn_Dele"), QStringLiteral("删除"));
    btn_Exit = namedButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    for (QWidget* b : {static_cast<QWidget*>(btn_Add), static_cast<QWidget*>(btn_Modi),
                       static_cast<QWidget*>(btn_Backup), static_cast<QWidget*>(btn_Dele),
                       static_cast<QWidget*>(btn_Exit)}) {
        b->setMinimumSize(84, 30);
        top->addWidget(b);
    }
    top->addStretch();

    cxGrid_XtztView = new TGrid(this);
    cxGrid_XtztView->setObjectName(QStringLiteral("cxGrid_XtztView"));
    cxGrid_XtztView->setReadOnly(true);
    cxGrid_XtztView->addColumn(QStringLiteral("zt_sn"), QStringLiteral("编号"), 90);
    cxGrid_XtztView->addColumn(QStringLiteral("zt_name"), QStringLiteral("帐套名称"), 220);
    cxGrid_XtztView->addColumn(QStringLiteral("zt_default"), QStringLiteral("默认帐套"), 80, TGrid::ColumnKind::Check);
    cxGrid_XtztView->addColumn(QStringLiteral("zt_note"), QStringLiteral("备注"), 240);
    cxGrid_XtztView->addColumn(QStringLiteral("zt_forbid"), QStringLiteral("是否禁用"), 80, TGrid::ColumnKind::Check);
    cxGrid_XtztView->setColumnVisible(QStringLiteral("zt_forbid"), false);
    cxGrid_XtztView->setFooter(QStringLiteral("zt_sn"), TGrid::FooterKind::Count, kRowCountCaption);
    m_model = new QSqlQueryModel(this);
    m_model->setObjectName(QStringLiteral("QueryXtzt"));

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(cxGrid_XtztView, 1);
    lay->setSpacing(4);

    connect(btn_Add, &QPushButton::clicked, this, &TF_Ztgl::addClick);
    connect(btn_Modi, &QPushButton::clicked, this, &TF_Ztgl::modiClick);
    connect(btn_Dele, &QPushButton::clicked, this, &TF_Ztgl::deleClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBackUp, &QAction::triggered, this, &TF_Ztgl::backUpClick);
    connect(btnRestore, &QAction::triggered, this, &TF_Ztgl::restoreClick);
    connect(cxGrid_XtztView, &TGrid::rowDoubleClicked, this, [this](int) { modiClick(); });
}

TF_Ztgl::~TF_Ztgl()
{
    formClose();
}

void TF_Ztgl::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        formActivate();
}

void TF_Ztgl::formActivate()
{
    m_closed = false;
    applyFormFont(this);
    if (!F_DataModule()->registryConnected())
        F_DataModule()->connectRegistryDb();
    reloadList();
}

void TF_Ztgl::reloadList()
{
    const std::optional<TAccountSet> keep = currentSet();
    QSqlQuery q(registryDb());
    q.setForwardOnly(false);
    runQuery(q, QStringLiteral("select * from jxc_xtzt order by id"));
    m_model->setQuery(std::move(q));
    cxGrid_XtztView->setModel(m_model);
    cxGrid_XtztView->fetchAll();
    if (keep)
        selectSet(keep->zt_sn);
    else if (cxGrid_XtztView->rowCount() > 0)
        cxGrid_XtztView->setCurrentRow(0);
}

int TF_Ztgl::rowCount() const
{
    return cxGrid_XtztView->rowCount();
}

std::optional<TAccountSet> TF_Ztgl::currentSet() const
{
    if (!cxGrid_XtztView || cxGrid_XtztView->rowCount() == 0)
        return std::nullopt;
    const int row = qMax(0, cxGrid_XtztView->currentRow());
    TAccountSet s;
    s.id = cxGrid_XtztView->value(row, QStringLiteral("id")).toLongLong();
    s.zt_sn = cxGrid_XtztView->text(row, QStringLiteral("zt_sn"));
    s.zt_name = cxGrid_XtztView->text(row, QStringLiteral("zt_name"));
    s.zt_default = isParamOn(cxGrid_XtztView->text(row, QStringLiteral("zt_default")));
    s.zt_forbid = isParamOn(cxGrid_XtztView->text(row, QStringLiteral("zt_forbid")));
    s.zt_note = cxGrid_XtztView->text(row, QStringLiteral("zt_note"));
    s.zt_dbname = cxGrid_XtztView->text(row, QStringLiteral("zt_dbname"));
    return s;
}

bool TF_Ztgl::selectSet(const QString& sn)
{
    return cxGrid_XtztView->locate(QStringLiteral("zt_sn"), sn);
}

void TF_Ztgl::addClick()
{
    TF_Ztgl_Add dlg(this);
    execDialog(&dlg);
    formActivate();
    if (!dlg.createdSn().isEmpty())
        selectSet(dlg.createdSn());
}

void TF_Ztgl::modiClick()
{
    const std::optional<TAccountSet> set = currentSet();
    if (!set)
        return;
    TF_Ztgl_Modi dlg(*set, this);
    execDialog(&dlg);
    formActivate();
    selectSet(set->zt_sn);
    // The set in use keeps its name in the session: the main window shows the new one.
    if (const std::optional<TAccountSet> now = currentSet(); now && now->zt_dbname == gSession.zt_dbname)
        gSession.zt_name = now->zt_name;
}

void TF_Ztgl::deleClick()
{
    const std::optional<TAccountSet> set = currentSet();
    if (!set)
        return;
    const QString refusal = accountSetDeleteRefusal(*set, gSession.zt_dbname);
    if (!refusal.isEmpty()) {
        showMsg(refusal);
        return;
    }
    if (!askYesNoDestructive(accountSetDeleteQuestion()))
        return;
    const TAccountSetResult r = deleteAccountSet(*set, gSession.zt_dbname);
    if (!r.message.isEmpty())
        showMsg(r.message);
    reloadList();
}

void TF_Ztgl::backUpClick()
{
    const std::optional<TAccountSet> set = currentSet();
    if (!set)
        return;
    TF_Ztgl_BackUp dlg(*set, this);
    execDialog(&dlg);
    formActivate();
}

void TF_Ztgl::restoreClick()
{
    const std::optional<TAccountSet> set = currentSet();
    if (!set)
        return;
    if (set->zt_dbname == gSession.zt_dbname) {
        showMsg(QStringLiteral("该帐套为当前正在使用帐套，请在软件“系统维护”窗口，\r\n\r\n打开“备份恢复数据”窗口进行恢复操作！"));
        return;
    }
    TF_Ztgl_Restore dlg(*set, this);
    execDialog(&dlg);
    formActivate();
}

void TF_Ztgl::done(int r)
{
    formClose();
    QDialog::done(r);
}

void TF_Ztgl::formClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (cxGrid_XtztView)
        cxGrid_XtztView->setModel(nullptr);
    if (m_model)
        m_model->clear();
    if (F_DataModule())
        F_DataModule()->closeRegistryDb();
    // The main connection is on the set in use whatever happened meanwhile.
    try {
        if (F_DataModule() && !gSession.zt_dbname.isEmpty() &&
            (!F_DataModule()->accountConnected() || F_DataModule()->accountFile() != gSession.zt_dbname))
            F_DataModule()->connectAccountDb(gSession.zt_dbname);
    } catch (const DbError& e) {
        handleApplicationException(e.message());
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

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
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return row;
}

// The name and note edits of a set in a grid (a caller may add rows under them).
QGridLayout* nameNoteForm(QDialog* d, QLineEdit** name, QLineEdit** note)
{
    *name = namedEdit(d, QStringLiteral("tname"), kSetTextMax);
    *note = namedEdit(d, QStringLiteral("tnote"), kSetTextMax);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("帐套名称："), d), 0, 0);
    form->addWidget(*name, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("帐套备注："), d), 1, 0);
    form->addWidget(*note, 1, 1);
    return form;
}

// Lays the form out over 确定 / 取消; 确定 and F5 accept once save() succeeds.
void finishSetDialog(QDialog* d, QGridLayout* form, const std::function<bool()>& save)
{
    QPushButton* ok = nullptr;
    QWidget* buttons = buttonRow(d, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"), QStringLiteral("btnCancel"),
                                 QStringLiteral("取消(Esc)"), &ok);
    auto* lay = new QVBoxLayout(d);
    lay->addLayout(form);
    lay->addSpacing(8);
    lay->addWidget(buttons);
    d->setMinimumWidth(380);
    const auto saveAndAccept = [d, save] {
        if (save())
            d->accept();
    };
    QObject::connect(ok, &QPushButton::clicked, d, saveAndAccept);
    addShortcut(d, Qt::Key_F5, saveAndAccept);
}

} // namespace

TF_Ztgl_Add::TF_Ztgl_Add(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ztgl_Add"));
    setWindowTitle(QStringLiteral("建立新帐套"));
    applyFormFont(this);
    finishSetDialog(this, nameNoteForm(this, &tname, &tnote), [this] { return saveValue(); });
}

bool TF_Ztgl_Add::saveValue()
{
    const TAccountSetResult r = createAccountSet(tname->text(), tnote->text());
    if (!r.ok) {
        showMsg(r.message);
        return false;
    }
    m_sn = r.sn;
    return true;
}

TF_Ztgl_Modi::TF_Ztgl_Modi(const TAccountSet& set, QWidget* parent) : QDialog(parent), m_set(set)
{
    setObjectName(QStringLiteral("F_Ztgl_Modi"));
    setWindowTitle(QStringLiteral("修改帐套"));
    applyFormFont(this);
    QGridLayout* form = nameNoteForm(this, &tname, &tnote);
    chkDefault = new QCheckBox(QStringLiteral("默认帐套"), this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    tname->setText(set.zt_name);
    tnote->setText(set.zt_note);
    chkDefault->setChecked(set.zt_default);
    form->addWidget(chkDefault, 2, 1);
    finishSetDialog(this, form, [this] { return saveValue(); });
}

bool TF_Ztgl_Modi::saveValue()
{
    const TAccountSetResult r = modifyAccountSet(m_set.id, tname->text(), tnote->text(), chkDefault->isChecked());
    if (!r.ok) {
        showMsg(r.message);
        return false;
    }
    return true;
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

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        m_progress->setValue(qMin(100, m_progress->value() + 20));
        if (m_progress->value() >= 100)
            Timer1.stop();
    });
    connect(btnBack, &QPushButton::clicked, this, [this] { chooseLocation(); });
    connect(ok, &QPushButton::clicked, this, [this] { okClick(); });
    addShortcut(this, Qt::Key_F5, [this] { okClick(); });
}

int TZtglFileDialog::progress() const
{
    return m_progress->value();
}

bool TZtglFileDialog::okClick()
{
    const QString path = tPath->text().trimmed();
    if (path.isEmpty()) {
        showMsg(m_restore ? QStringLiteral("恢复路径必须填写！") : QStringLiteral("备份路径必须填写！"));
        return false;
    }
    m_progress->setValue(0);
    // A restore moves the bar only as it goes (after the question); a backup asks nothing.
    const RestoreProgressScope shown([this](int percent) { showProgress(m_progress, percent); });
    if (!m_restore)
        Timer1.start();
    if (!run(path)) {
        // The bar tells what happened: nothing was copied.
        Timer1.stop();
        m_progress->setValue(0);
        return false;
    }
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
    if (!file.isEmpty())
        tPath->setText(QDir::toNativeSeparators(file));
}

bool TF_Ztgl_Restore::run(const QString& path)
{
    return restoreAccountDatabase(m_set.zt_dbname, m_set.zt_name, path).ok();
}
