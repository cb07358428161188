#include "shell/admin/sjql.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/admin/restore.h"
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

// One of the two exclusive choices of a page: where it goes, its name and its text.
struct TChoice
{
    QRadioButton** radio;
    const char* name;
    const char* text;
};

// A page's group "操作方式选择" of its two choices, on top of the page's column; gives the column.
QVBoxLayout* choicePage(QFrame* page, const TChoice& first, const TChoice& second)
{
    auto* group = new QGroupBox(QStringLiteral("操作方式选择"), page);
    auto* gv = new QVBoxLayout(group);
    for (const TChoice* c : {&first, &second})
        *c->radio = radio(group, QLatin1String(c->name), QString::fromUtf8(c->text));
    auto* bg = new QButtonGroup(group);
    for (const TChoice* c : {&first, &second}) {
        bg->addButton(*c->radio);
        gv->addWidget(*c->radio);
    }
    auto* v = new QVBoxLayout(page);
    v->addWidget(group);
    return v;
}

struct TPageButton
{
    const char* name;
    const char* text;
};

// Below a page's notes, at the right: its OK button, which runs ok, and its exit button, which
// closes the dialog.
void addPageButtons(TF_Sjql* dialog, QFrame* page, QVBoxLayout* v, const TPageButton& okButton,
                    const TPageButton& exitButton, void (TF_Sjql::*ok)())
{
    v->addStretch();
    QPushButton* b = bigButton(page, QLatin1String(okButton.name), QString::fromUtf8(okButton.text));
    QPushButton* exit = bigButton(page, QLatin1String(exitButton.name), QString::fromUtf8(exitButton.text));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(b);
    row->addWidget(exit);
    v->addLayout(row);
    QObject::connect(b, &QPushButton::clicked, dialog, ok);
    QObject::connect(exit, &QPushButton::clicked, dialog, &QDialog::reject);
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
        QVBoxLayout* v = choicePage(RzPanel1, {&rSele11, "rSele11", "我对软件很熟悉，直接进入数据清理界面，手动处理。"},
                                    {&rSele12, "rSele12", "我对软件不是特别了解，打开使用向导按步骤进行。"});
        v->addWidget(noteLabel(RzPanel1, QStringLiteral("说明："), QStringLiteral("#1d4e89")));
        v->addWidget(noteLabel(RzPanel1, QStringLiteral("该功能用于对软件现有数据库进行清理维护。用户可以\r根据自己的实际情况，选择上面不同的操作方式。"),
                               QStringLiteral("#333333")));
        addPageButtons(this, RzPanel1, v, {"btnOk", "确定(F5)"}, {"btnExit", "退出(Esc)"}, &TF_Sjql::btnOkClick);
    }

    // Page 2
    RzPanel2 = new QFrame(this);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    {
        QVBoxLayout* v = choicePage(RzPanel2, {&rSele21, "rSele21", "保留基本信息"},
                                    {&rSele23, "rSele23", "删除所有数据(admin密码为空)"});
        v->addWidget(noteLabel(RzPanel2, QStringLiteral("提示："), QString()));
        v->addWidget(noteLabel(RzPanel2, QStringLiteral("1：系统初始化将删除所有营业数据；"), QString()));
        v->addWidget(noteLabel(RzPanel2, QStringLiteral("2：数据删除后将不可恢复；"), QString()));
        addPageButtons(this, RzPanel2, v, {"btnOK2", "确定(F6)"}, {"btnExit2", "退出(Esc)"}, &TF_Sjql::btnOK2Click);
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
        showMsg(failedWorkText(QStringLiteral("数据清理失败，数据没有改动！\r\n\r\n"), e));
        return;
    }
    if (all)
        showMsg(QStringLiteral("删除完成！\r\n\r\n操作员已全部删除，请用admin（密码为空）重新登录！"));
    else
        showMsg(QStringLiteral("删除完成！"));
    accept();
}
