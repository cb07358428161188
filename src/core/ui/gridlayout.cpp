#include "core/ui/gridlayout.h"

#include "core/admin/session.h"

#include "core/common/paths.h"
#include "core/common/prompt.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kHintTitle = QStringLiteral("列表信息界面布局调整操作提示");

QString caption(const QTableView* view, int logical)
{
    return view->model() ? view->model()->headerData(logical, Qt::Horizontal).toString() : QString();
}

struct SavedColumn
{
    QString caption;
    int logical = -1;
    int visual = 0;
    int width = 0;
    bool hidden = false;
};

} // namespace

QString& gridLayoutMode()
{
    return gHandOff.layoutMode;
}

QString gridLayoutPath(const QString& name)
{
    return programPath(QStringLiteral("Layout/") + name + QStringLiteral(".ini"));
}

void setGridAutoWidth(QTableView* view, bool on)
{
    if (!view)
        return;
    view->horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
    view->setProperty("orvAutoWidth", on);
}

bool gridAutoWidth(const QTableView* view)
{
    const QHeaderView* h = view->horizontalHeader();
    if (h->count() == 0)
        return view->property("orvAutoWidth").toBool();
    for (int i = 0; i < h->count(); ++i)
        if (h->sectionResizeMode(i) != QHeaderView::Stretch)
            return false;
    return true;
}

void showGridLayoutHint(QTableView* view)
{
    F_GridMsg()->exec();
    setGridAutoWidth(view, false);
}

void saveGridLayout(const QString& name, QTableView* view)
{
    const QString path = gridLayoutPath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path); // replaces an earlier arrangement
    {
        QSettings ini(path, QSettings::IniFormat);
        const QHeaderView* h = view->horizontalHeader();
        ini.setValue(QStringLiteral("columns/count"), h->count());
        for (int i = 0; i < h->count(); ++i) {
            ini.beginGroup(QStringLiteral("column%1").arg(i));
            ini.setValue(QStringLiteral("caption"), caption(view, i));
            ini.setValue(QStringLiteral("visual"), h->visualIndex(i));
            ini.setValue(QStringLiteral("width"), h->sectionSize(i));
            ini.setValue(QStringLiteral("hidden"), h->isSectionHidden(i));
            ini.endGroup();
        }
        ini.sync();
    }
    showMsg(QStringLiteral("布局调整成功！"));
    gridLayoutMode().clear();
}

void restoreGridLayout(const QString& name, QTableView* view)
{
    gridLayoutMode().clear();
    const QString path = gridLayoutPath(name);
    if (!view || !QFileInfo::exists(path))
        return;
    setGridAutoWidth(view, false);
    QHeaderView* h = view->horizontalHeader();

    QSettings ini(path, QSettings::IniFormat);
    const int count = ini.value(QStringLiteral("columns/count")).toInt();
    QList<SavedColumn> saved;
    QList<bool> taken(h->count(), false);
    for (int i = 0; i < count; ++i) {
        ini.beginGroup(QStringLiteral("column%1").arg(i));
        SavedColumn c;
        c.caption = ini.value(QStringLiteral("caption")).toString();
        c.visual = ini.value(QStringLiteral("visual"), i).toInt();
        c.width = ini.value(QStringLiteral("width")).toInt();
        c.hidden = ini.value(QStringLiteral("hidden")).toBool();
        ini.endGroup();
        // the column of that caption; by position when the caption is not found
        for (int k = 0; k < h->count(); ++k)
            if (!taken[k] && caption(view, k) == c.caption) {
                c.logical = k;
                break;
            }
        if (c.logical < 0 && i < h->count() && !taken[i] && c.caption.isEmpty())
            c.logical = i;
        if (c.logical < 0)
            continue; // a column the list no longer has
        taken[c.logical] = true;
        saved << c;
    }
    std::sort(saved.begin(), saved.end(), [](const SavedColumn& a, const SavedColumn& b) { return a.visual < b.visual; });
    int target = 0;
    for (const SavedColumn& c : saved) {
        h->moveSection(h->visualIndex(c.logical), target++);
        if (c.width > 0)
            h->resizeSection(c.logical, c.width);
        h->setSectionHidden(c.logical, c.hidden);
    }
}

TF_GridMsg::TF_GridMsg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_GridMsg"));
    setWindowTitle(kHintTitle);
    auto* layout = new QVBoxLayout(this);
    const char* const lines[] = {"操作提示：", "您可以用鼠标调整当前列表中的列的宽度，", "可以使用鼠标移动列的位置。",
                                 "调整结束后使用", "鼠标右键", "保存调整的结果。"};
    for (const char* line : lines)
        layout->addWidget(new QLabel(QString::fromUtf8(line), this));
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定(F5)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* quit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    quit->setObjectName(QStringLiteral("btnExit"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TF_GridMsg::confirm);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TF_GridMsg::confirm);
    // Esc closes a QDialog without confirming
}

void TF_GridMsg::showEvent(QShowEvent* e)
{
    gridLayoutMode().clear();
    QDialog::showEvent(e);
}

void TF_GridMsg::confirm()
{
    gridLayoutMode() = QStringLiteral("1");
    accept();
}

TF_GridMsg* F_GridMsg()
{
    static QPointer<TF_GridMsg> form;
    if (!form)
        form = new TF_GridMsg;
    return form;
}
