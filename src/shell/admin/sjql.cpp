#include "shell/admin/sjql.h"

#include "core/dbo.h"
#include "core/prompt.h"
#include "core/restore.h"
#include "forms/formkit.h"
#include "shell/admin/guide.h"
#include "widgets/keys.h"

#include <QShowEvent>
#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QRadioButton* radio(QWidget* parent, const QString& name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

QPushButton* bigButton(QWidget* parent, const QString& name, const QString& text)
{
    QPushButton* b = namedButton(parent, name, text);
    b->setMinimumSize(96, 30);
    return b;
}

QLabel* noteLabel(QWidget* parent, const QString& text, const QString& color)
{
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    if (color.isEmpty())
        l->setProperty("warning", true); // the skin's red
    else
        l->setStyleSheet(QStringLiteral("color:%1;").arg(color));
    return l;
}

} // namespace

TF_Sjql::TF_Sjql(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Sjql"));
    setWindowTitle(QStringLiteral("软件数据清理(系统初始化)"));
    resize(540, 300);

    // Page 1
    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    {
        auto* group = new QGroupBox(QStringLiteral("操作方式选择"), RzPanel1);
        auto* gv = new QVBoxLayout(group);
        rSele11 = radio(group, QStringLiteral("rSele11"), QStringLiteral("我对软件很熟悉，直接进入数据清理界面，手动处理。"));
        rSele12 = radio(group, QStringLiteral("rSele12"), QStringLiteral("我对软件不是特别了解，打开使用向导按步骤进行。"));
        auto* bg = new QButtonGroup(group);
        bg->addButton(rSele11);
        bg->addButton(rSele12);
        gv->addWidget(rSele11);
        gv->addWidget(rSele12);
        auto* v = new QVBoxLayout(RzPanel1);
        v->addWidget(group);
        v->addWidget(noteLabel(RzPanel1, QStringLiteral("说明："), QStringLiteral("#1d4e89")));
        v->addWidget(noteLabel(RzPanel1, QStringLiteral("该功能用于对软件现有数据库进行清理维护。用户可以\r根据自己的实际情况，选择上面不同的操作方式。"),
                               QStringLiteral("#333333")));
        v->addStretch();
        QPushButton* btnOk = bigButton(RzPanel1, QStringLiteral("btnOk"), QStringLiteral("确定(F5)"));
        QPushButton* btnExit = bigButton(RzPanel1, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(btnOk);
        row->addWidget(btnExit);
        v->addLayout(row);
        connect(btnOk, &QPushButton::clicked, this, &TF_Sjql::btnOkClick);
        connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    }

    // Page 2
    RzPanel2 = new QFrame(this);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    {
        auto* group = new QGroupBox(QStringLiteral("操作方式选择"), RzPanel2);
        auto* gv = new QVBoxLayout(group);
        rSele21 = radio(group, QStringLiteral("rSele21"), QStringLiteral("保留基本信息"));
        rSele23 = radio(group, QStringLiteral("rSele23"), QStringLiteral("删除所有数据(admin密码为空)"));
        auto* bg = new QButtonGroup(group);
        bg->addButton(rSele21);
        bg->addButton(rSele23);
        gv->addWidget(rSele21);
        gv->addWidget(rSele23);
        auto* v = new QVBoxLayout(RzPanel2);
        v->addWidget(group);
        v->addWidget(noteLabel(RzPanel2, QStringLiteral("提示："), QString()));
        v->addWidget(noteLabel(RzPanel2, QStringLiteral("1：系统初始化将删除所有营业数据；"), QString()));
        v->addWidget(noteLabel(RzPanel2, QStringLiteral("2：数据删除后将不可恢复；"), QString()));
        v->addStretch();
        QPushButton* btnOK2 = bigButton(RzPanel2, QStringLiteral("btnOK2"), QStringLiteral("确定(F6)"));
        QPushButton* btnExit2 = bigButton(RzPanel2, QStringLiteral("btnExit2"), QStringLiteral("退出(Esc)"));
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(btnOK2);
        row->addWidget(btnExit2);
        v->addLayout(row);
        connect(btnOK2, &QPushButton::clicked, this, &TF_Sjql::btnOK2Click);
        connect(btnExit2, &QPushButton::clicked, this, &QDialog::reject);
    }

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(RzPanel1);
    lay->addWidget(RzPanel2);

    // The keys act whichever page is shown.
    TKeyPreview::of(this)->bind(Qt::Key_F5, [this] { btnOkClick(); });
    TKeyPreview::of(this)->bind(Qt::Key_F6, [this] { btnOK2Click(); });
}

void TF_Sjql::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        formActivate();
}

void TF_Sjql::formActivate()
{
    applyFormFont(this);
    RzPanel1->show();
    RzPanel2->hide();
    rSele12->setChecked(true);
    rSele21->setChecked(true);
}

bool TF_Sjql::page2Shown() const
{
    return !RzPanel2->isHidden();
}

void TF_Sjql::btnOkClick()
{
    if (rSele11->isChecked()) {
        RzPanel1->hide();
        RzPanel2->show();
        return;
    }
    hide();
    {
        TF_Guide guide(parentWidget());
        execDialog(&guide);
    }
    done(QDialog::Accepted);
}

void TF_Sjql::btnOK2Click()
{
    if (askYesNo(QStringLiteral("系统初始化之前建议先备份数据库，现在是否备份数据库？"))) {
        const TBackupResult b = backupIntoProgramFolder();
        showMsg(backupReport(b, QStringLiteral("备份成功！备份文件保存在")));
        // A backup that was asked for and failed stops the clearing: nothing is deleted.
        if (!b.ok())
            return;
    }
    if (!askYesNoDestructive(QStringLiteral("是否要删除所有营业数据？"))) {
        reject();
        return;
    }
    const bool all = rSele23->isChecked();
    try {
        clearAccountData(all ? TClearMode::DeleteAll : TClearMode::KeepBasicData);
    } catch (const DbError& e) {
        showMsg(QStringLiteral("数据清理失败，数据没有改动！\r\n\r\n") + e.message());
        return;
    }
    if (all)
        showMsg(QStringLiteral("删除完成！\r\n\r\n操作员已全部删除，请用admin（密码为空）重新登录！"));
    else
        showMsg(QStringLiteral("删除完成！"));
    accept();
}
