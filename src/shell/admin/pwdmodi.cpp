#include "shell/admin/pwdmodi.h"

#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "core/admin/ownpassword.h"
#include "widgets/keys.h"

#include <QShowEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_PwdModi::TF_PwdModi(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PwdModi"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    aname = namedLabel(this, QStringLiteral("aname"), QString());
    tOldPwd = namedEdit(this, QStringLiteral("tOldPwd"), 16, true);
    tnewpwd = namedEdit(this, QStringLiteral("tnewpwd"), 16, true);
    tnewpwd2 = namedEdit(this, QStringLiteral("tnewpwd2"), 16, true);
    filterTypedChars(tnewpwd);
    filterTypedChars(tnewpwd2);
    form->addRow(QStringLiteral("操  作  员："), aname);
    form->addRow(QStringLiteral("当前密码："), tOldPwd);
    form->addRow(QStringLiteral("新 密  码："), tnewpwd);
    form->addRow(QStringLiteral("再次输入新密码："), tnewpwd2);

    btnOK = namedButton(this, QStringLiteral("btnOK"), QStringLiteral("修改(F5)"));
    btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    connect(btnOK, &QPushButton::clicked, this, &TF_PwdModi::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 20, 24, 16);
    root->addLayout(form);
    root->addSpacing(8);
    root->addLayout(buttons);
    tOldPwd->setMinimumWidth(200);
    bindSaveKey(this, btnOK);
    bindEscClose(this);
}

void TF_PwdModi::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        formActivate();
    QDialog::showEvent(e);
}

void TF_PwdModi::formActivate()
{
    applyFormFont(this);
    aname->setText(gSession.a_name);
    tOldPwd->clear();
    tnewpwd->clear();
    tnewpwd2->clear();
    tOldPwd->setFocus();
}

void TF_PwdModi::btnOKClick()
{
    const QString refusal = changeOwnPassword(gSession.a_name, tOldPwd->text(), tnewpwd->text(), tnewpwd2->text());
    if (!refusal.isEmpty()) {
        showMsg(refusal);
        focusFieldNamedIn(this, refusal);
        return;
    }
    showMsg(QStringLiteral("密码修改成功！"));
    accept();
}

void TF_PwdModi::done(int r)
{
    // The window is kept for the session: no typed password stays behind in it.
    tOldPwd->clear();
    tnewpwd->clear();
    tnewpwd2->clear();
    QDialog::done(r);
}

void TF_PwdModi::keyPressEvent(QKeyEvent* e)
{
    // Enter moves on to the next field
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
