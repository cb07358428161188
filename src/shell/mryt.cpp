/*
 * The tip-of-the-day dialog. Each showing that the program starts goes back to the opening tip for
 * today's date and sets the check box from the parameter cs_mryt. 上一贴 and 下一贴 step from the
 * current tip id, also by today's date. Leaving by the button or by Escape stores the check box
 * through setTipsAtStart and accepts the dialog.
 */
#include "shell/mryt.h"

#include "core/db/dbo.h"
#include "core/admin/session.h"
#include "shell/artwork.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QString todayText()
{
    // The date is passed to the tip functions as four-digit year, two-digit month and two-digit
    // day.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// ---------------------------------------------------------------------------------------------

TF_Mryt::TF_Mryt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Mryt"));
    setWindowTitle(QStringLiteral("每日一贴"));
    setWindowIcon(shellIcon(QStringLiteral("tip")));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(shellIcon(QStringLiteral("tip")).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // A fixed-width picture column keeps the text group at the same place whatever the text.
    picture->setFixedWidth(60);

    auto* group = new QGroupBox(QStringLiteral("操作提示"), this);
    lMsg = new QLabel(group);
    lMsg->setObjectName(QStringLiteral("lMsg"));
    lMsg->setWordWrap(true);
    // With a fixed width the tip text wraps the same way for every tip, so the fixed dialog size
    // below still fits.
    lMsg->setFixedWidth(290);
    lMsg->setMinimumHeight(96);
    lMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The tip text can be selected and copied, but not edited.
    lMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(12, 14, 12, 12);
    groupLayout->addWidget(lMsg);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(picture);
    top->addWidget(group, 1);

    chkDisp = new QCheckBox(QStringLiteral("启动时显示"), this);
    chkDisp->setObjectName(QStringLiteral("chkDisp"));
    btnPrev = new QPushButton(QStringLiteral("上一贴"), this);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnNext = new QPushButton(QStringLiteral("下一贴"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    for (QPushButton* b : {btnPrev, btnNext, btnExit}) {
        // With auto-default off, Enter does not press paging or exit by accident.
        b->setAutoDefault(false);
        b->setMinimumWidth(72);
    }

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkDisp);
    bottom->addStretch();
    bottom->addWidget(btnPrev);
    bottom->addWidget(btnNext);
    bottom->addWidget(btnExit);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 12);
    root->setSpacing(12);
    root->addLayout(top);
    root->addLayout(bottom);
    // The dialog size is fixed to the layout's preferred size, taken after all widgets are in
    // place.
    setFixedSize(sizeHint());

    connect(btnPrev, &QPushButton::clicked, this, &TF_Mryt::btnPrevClick);
    connect(btnNext, &QPushButton::clicked, this, &TF_Mryt::btnNextClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Mryt::btnExitClick);
}

void TF_Mryt::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window restored from the task bar is shown again by the window system: no new start.
    if (!e->spontaneous())
        formActivate();
}

void TF_Mryt::keyPressEvent(QKeyEvent* e)
{
    // Escape goes through the exit button's path instead of QDialog's reject, so the check box is
    // stored and the result is Accepted.
    if (e->key() == Qt::Key_Escape) {
        btnExitClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_Mryt::formActivate()
{
    // The current id is reset before a tip is chosen again.
    mrytCurrent = 0;
    // Only "0" and "False" switch the tip off; an empty value shows it.
    const QString flag = gParams.value(QStringLiteral("cs_mryt"));
    chkDisp->setChecked(flag != QLatin1String("0") && flag != QLatin1String("False"));
    showTip(openingTip(todayText()));
}

void TF_Mryt::showTip(qint64 id)
{
    mrytCurrent = id;
    lMsg->setText(tipText(id));
    // Id 0 disables both paging buttons, so stepping never starts from 0.
    btnPrev->setEnabled(id != 0);
    btnNext->setEnabled(id != 0);
}

void TF_Mryt::btnPrevClick()
{
    showTip(previousTip(mrytCurrent, todayText()));
}

void TF_Mryt::btnNextClick()
{
    showTip(nextTip(mrytCurrent, todayText()));
}

void TF_Mryt::btnExitClick()
{
    // The choice is stored before the dialog closes, whichever way the user left.
    setTipsAtStart(chkDisp->isChecked());
    accept();
}
