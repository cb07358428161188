/*
 * A frameless modal lock screen. Its paintEvent darkens the whole dialog, and showEvent stretches
 * the dialog over the parent window's frame and its screen. A fixed painted box in the middle
 * shows the operator and a password edit. btnOKClick asks unlockScreen, and only a result other
 * than a wrong password sets m_unlocked and closes the dialog. Until then reject does nothing,
 * done and closeEvent are blocked, and Esc and Enter are swallowed by keyPressEvent. Enter in the
 * password edit reaches btnOKClick through returnPressed instead.
 */
#include "shell/admin/xtsd.h"

#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "core/admin/ownpassword.h"
#include "core/admin/login.h"
#include "core/admin/restore.h"
#include "core/db/dbo.h"
#include "widgets/keys.h"

#include <QShowEvent>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace {

// The lock picture: a deep blue panel with a padlock on the left.
class TLockBox : public QWidget
{
public:
    // A fixed size so that the hard-coded coordinates in paintEvent and the layout margins stay in
    // place.
    explicit TLockBox(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("lockBox"));
        setFixedSize(460, 280);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient bg(0, 0, width(), height());
        bg.setColorAt(0, QColor(0x1d, 0x3f, 0x72));
        bg.setColorAt(1, QColor(0x0e, 0x22, 0x44));
        p.fillRect(rect(), bg);
        p.setPen(QPen(QColor(255, 255, 255, 60), 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));

        // In box coordinates the body spans x 38..114 and y 110..172. The shackle rises from x 54
        // to y 88, arcs through the rect (54, 66, 44, 44) to x 98 with its top at y 66, and comes
        // back down to the body.
        const QRectF body(38, 110, 76, 62);
        p.setPen(QPen(QColor(0xe8, 0xc5, 0x4a), 9, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath shackle;
        shackle.moveTo(body.left() + 16, body.top());
        shackle.lineTo(body.left() + 16, body.top() - 22);
        shackle.arcTo(QRectF(body.left() + 16, body.top() - 44, body.width() - 32, 44), 180, -180);
        shackle.lineTo(body.right() - 16, body.top());
        p.drawPath(shackle);
        p.setPen(Qt::NoPen);
        QLinearGradient gold(body.topLeft(), body.bottomLeft());
        gold.setColorAt(0, QColor(0xf6, 0xd3, 0x65));
        gold.setColorAt(1, QColor(0xc9, 0x93, 0x1e));
        p.setBrush(gold);
        p.drawRoundedRect(body, 8, 8);
        p.setBrush(QColor(0x5a, 0x3d, 0x06));
        // The keyhole is a radius-7 circle at (76, 135), six above the body centre (76, 141), with
        // a 6×16 slot starting at y 139.
        p.drawEllipse(QPointF(body.center().x(), body.center().y() - 6), 7, 7);
        p.drawRect(QRectF(body.center().x() - 3, body.center().y() - 2, 6, 16));
    }
};

} // namespace

TF_Xtsd::TF_Xtsd(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("F_Xtsd"));
    setWindowTitle(QStringLiteral("系统锁定"));
    setModal(true);
    m_box = new TLockBox(this);
    auto* centre = new QGridLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(m_box, 0, 0, Qt::AlignCenter);

    // Labels are children of m_box with transparent backgrounds, so the painted gradient shows
    // behind them.
    auto* title = new QLabel(QStringLiteral("系统已锁定"), m_box);
    QFont tf = title->font();
    tf.setPointSize(16);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    auto* opLabel = new QLabel(QStringLiteral("操作员："), m_box);
    lAdmin = namedLabel(m_box, QStringLiteral("lAdmin"), QString());
    auto* pwdLabel = new QLabel(QStringLiteral("密  码："), m_box);
    for (QLabel* l : {opLabel, lAdmin, pwdLabel})
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    QFont bf = lAdmin->font();
    bf.setBold(true);
    lAdmin->setFont(bf);
    tpwd = namedEdit(m_box, QStringLiteral("tpwd"), 16, true);
    btnOK = namedButton(m_box, QStringLiteral("btnOK"), QStringLiteral("解    锁(F5)"));
    connect(btnOK, &QPushButton::clicked, this, &TF_Xtsd::btnOKClick);

    auto* g = new QGridLayout(m_box);
    // The 150 left margin keeps the text clear of the padlock, whose body ends at x 114.
    g->setContentsMargins(150, 40, 40, 36);
    g->setVerticalSpacing(14);
    g->addWidget(title, 0, 0, 1, 2);
    g->addWidget(opLabel, 1, 0);
    g->addWidget(lAdmin, 1, 1);
    g->addWidget(pwdLabel, 2, 0);
    g->addWidget(tpwd, 2, 1);
    g->addWidget(btnOK, 3, 1, Qt::AlignLeft);
    g->setRowStretch(4, 1);
    bindSaveKey(this, btnOK);
    // Enter after the password tries it as F5 does (a wrong one keeps the lock)
    connect(tpwd, &QLineEdit::returnPressed, this, &TF_Xtsd::btnOKClick);
}

void TF_Xtsd::paintEvent(QPaintEvent*)
{
    // the books behind are covered: a plain dark screen around the box
    QPainter p(this);
    p.fillRect(rect(), QColor(0x0b, 0x16, 0x2a));
}

void TF_Xtsd::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        formActivate();
    // The whole screen, the program's windows included.
    QRect cover = parentWidget() ? parentWidget()->window()->frameGeometry() : QRect();
    if (QScreen* s = parentWidget() && parentWidget()->screen() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        cover = cover.united(s->geometry());
    setGeometry(cover);
    QDialog::showEvent(e);
}

void TF_Xtsd::formActivate()
{
    lAdmin->setText(gSession.a_name);
    tpwd->clear();
    tpwd->setFocus();
}

void TF_Xtsd::btnOKClick()
{
    TUnlock unlock = TUnlock::WrongPassword;
    try {
        unlock = unlockScreen(gSession.a_name, tpwd->text());
    } catch (const DbError& e) {
        // the server cannot be asked: the lock stays
        tpwd->clear();
        handleApplicationException(e);
        return;
    }
    if (unlock == TUnlock::HeldElsewhere) {
        // another machine has the operator now: this one logs in again (another operator, or
        // this one once that machine has logged out); the main window shows the login
        showMsg(loginElsewhereText(gSession.a_name));
        // This case then falls through to the branch below, so the lock also closes after the
        // session ends.
        endSessionForLogin();
    }
    if (unlock != TUnlock::WrongPassword) {
        // Set before done so that the done override lets the close through.
        m_unlocked = true;
        QDialog::done(Accepted);
        return;
    }
    showMsg(QStringLiteral("用户密码错误，请重新输入！"));
    tpwd->clear();
    tpwd->setFocus();
}

// Left empty so that nothing that calls reject can close the lock.
void TF_Xtsd::reject()
{
    // Esc and the like never open the lock
}

void TF_Xtsd::done(int r)
{
    // Every close path waits for m_unlocked, set only in btnOKClick.
    if (m_unlocked)
        QDialog::done(r);
}

void TF_Xtsd::closeEvent(QCloseEvent* e)
{
    if (!m_unlocked)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void TF_Xtsd::keyPressEvent(QKeyEvent* e)
{
    // QDialog would reject on Esc and press a default button on Enter; both keys are dropped here.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}
