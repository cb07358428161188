#include "shell/loading.h"

#include "core/admin/session.h"
#include "shell/artwork.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TF_Loading::TF_Loading(QWidget* parent, int stepMs) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Loading"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(600, 360);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(Image1);

    lMsg = new QLabel(this);
    lMsg->setObjectName(QStringLiteral("lMsg"));
    lMsg->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    lMsg->setGeometry(40, height() - 58, width() - 80, 22);

    Timer1.setInterval(stepMs);
    connect(&Timer1, &QTimer::timeout, this, &TF_Loading::timer1Timer);
}

QString TF_Loading::message() const
{
    return lMsg->text();
}

void TF_Loading::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        formActivate();
}

void TF_Loading::keyPressEvent(QKeyEvent* e)
{
    // Nothing closes the splash but its own timer.
    e->accept();
}

void TF_Loading::formActivate()
{
    // Dates and times are formatted by the program itself as yyyy-MM-dd and HH:mm:ss, so the
    // process needs no forced formats here.
    setProductInfo();
    Image1->setPixmap(splashPicture(size()));
    setWindowTitle(gProduct.shortBrand + QStringLiteral("Orvanta管理系统"));
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    Timer1.start();
    lMsg->setText(QStringLiteral("正在装载系统......"));
    m_step = 1;
}

void TF_Loading::timer1Timer()
{
    switch (m_step) {
    case 1:
        lMsg->setText(QStringLiteral("正在设置环境参数......"));
        m_step = 2;
        break;
    case 2:
        lMsg->setText(QStringLiteral("系统即将启动......"));
        m_step = 3;
        break;
    default:
        Timer1.stop();
        accept();
        break;
    }
}
