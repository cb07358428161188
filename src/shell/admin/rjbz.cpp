#include "shell/admin/rjbz.h"

#include "core/common/paths.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "widgets/keys.h"
#include "shell/mryt.h"

#include <QShowEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The about picture, drawn here so that it stays sharp: brand, product name and version.
QPixmap aboutPicture(const QSize& size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, size.width(), size.height());
    bg.setColorAt(0, QColor(0xf4, 0xf8, 0xfd));
    bg.setColorAt(1, QColor(0xc9, 0xdc, 0xf2));
    p.fillRect(pm.rect(), bg);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1d, 0x4f, 0x91));
    p.drawRect(0, 0, size.width(), 8);
    p.setBrush(QColor(0x1d, 0x4f, 0x91, 40));
    p.drawEllipse(QPointF(size.width() - 60, 40), 120, 120);
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x1d, 0x4f, 0x91));
    p.drawText(QRect(32, 40, size.width() - 64, 44), Qt::AlignLeft | Qt::AlignVCenter,
               gProduct.shortBrand + QStringLiteral("Orvanta管理系统"));
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0x33, 0x44, 0x55));
    p.drawText(QRect(34, 92, size.width() - 68, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("版本 ") + gProduct.version);
    p.drawText(QRect(34, 120, size.width() - 68, 24), Qt::AlignLeft | Qt::AlignVCenter, gProduct.companyName);
    p.drawText(QRect(34, 148, size.width() - 68, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("电话：") + gProduct.telephone);
    return pm;
}

} // namespace

TF_Rjbz::TF_Rjbz(QWidget* parent, const QString& page) : QDialog(parent), m_page(page)
{
    setObjectName(QStringLiteral("F_Rjbz"));
    setWindowTitle(QStringLiteral("软件帮助"));
    resize(900, 640);

    auto* btns = new QWidget(this);
    btns->setObjectName(QStringLiteral("RzPanel_Btns"));
    btn_Jszc = namedButton(btns, QStringLiteral("btn_Jszc"), QStringLiteral("技术支持"));
    btn_Mryt = namedButton(btns, QStringLiteral("btn_Mryt"), QStringLiteral("每日一贴"));
    btn_About = namedButton(btns, QStringLiteral("btn_About"), QStringLiteral("关于软件"));
    btn_Exit1 = namedButton(btns, QStringLiteral("btn_Exit1"), QStringLiteral("退出"));
    auto* bl = new QHBoxLayout(btns);
    bl->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {btn_Jszc, btn_Mryt, btn_About, btn_Exit1}) {
        b->setMinimumWidth(84);
        bl->addWidget(b);
    }
    bl->addStretch();

    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    Web1 = new QTextBrowser;
    Web1->setObjectName(QStringLiteral("Web1"));
    Web1->setOpenLinks(false);
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("cxTab1"));
    auto* tl = new QVBoxLayout(tab);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(Web1);
    cxPage->addTab(tab, QStringLiteral("在线帮助"));

    auto* root = new QVBoxLayout(this);
    root->addWidget(btns);
    root->addWidget(cxPage, 1);

    // pages on the web go to the system's browser; local pages stay in the pane
    connect(Web1, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QUrl target = Web1->source().resolved(url);
        if (target.isLocalFile())
            Web1->setSource(target);
        else
            openExternal(target.toString());
    });
    connect(btn_Jszc, &QPushButton::clicked, this, &TF_Rjbz::btnJszcClick);
    connect(btn_Mryt, &QPushButton::clicked, this, &TF_Rjbz::btnMrytClick);
    connect(btn_About, &QPushButton::clicked, this, &TF_Rjbz::btnAboutClick);
    connect(btn_Exit1, &QPushButton::clicked, this, &QDialog::reject);
    TKeyPreview::of(this)->bind(Qt::Key_Escape, btn_Exit1);
}

void TF_Rjbz::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        formShow();
    QDialog::showEvent(e);
}

void TF_Rjbz::formShow()
{
    applyFormFont(this);
    cxPage->setCurrentIndex(0);
    const QString page = programPath(m_page);
    if (QFileInfo::exists(page))
        Web1->setSource(QUrl::fromLocalFile(page));
    else
        Web1->setHtml(QStringLiteral("<p>帮助文件 %1 不存在。</p>").arg(m_page.toHtmlEscaped()));
}

void TF_Rjbz::btnJszcClick()
{
    openExternal(gProduct.webSite);
}

void TF_Rjbz::btnMrytClick()
{
    TF_Mryt dlg(this);
    execDialog(&dlg);
}

void TF_Rjbz::btnAboutClick()
{
    TF_About dlg(this);
    execDialog(&dlg);
}

// ---------------------------------------------------------------------------------------------

TF_About::TF_About(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_About"));
    setWindowTitle(QStringLiteral("关于软件"));
    setFixedSize(480, 260);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setGeometry(rect());
    homeUrl = new QLabel(this);
    homeUrl->setObjectName(QStringLiteral("homeUrl"));
    homeUrl->setGeometry(34, 200, 412, 28);
    homeUrl->setCursor(Qt::PointingHandCursor);
    homeUrl->setTextFormat(Qt::RichText);
    homeUrl->setAttribute(Qt::WA_Hover);
    homeUrl->installEventFilter(this);
    connect(homeUrl, &QLabel::linkActivated, this, [](const QString& link) { openExternal(link); });
}

void TF_About::showEvent(QShowEvent* e)
{
    Image1->setPixmap(aboutPicture(size()));
    showLink(QStringLiteral("black"));
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(e);
}

void TF_About::showLink(const QString& color)
{
    const QString link = QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%1</a>");
    homeUrl->setText(link.arg(gProduct.webSite.toHtmlEscaped(), color));
}

bool TF_About::eventFilter(QObject* watched, QEvent* e)
{
    // black text, red while the pointer is over it
    if (watched == homeUrl && e->type() == QEvent::Enter)
        showLink(QStringLiteral("red"));
    else if (watched == homeUrl && e->type() == QEvent::Leave)
        showLink(QStringLiteral("black"));
    return QDialog::eventFilter(watched, e);
}

void TF_About::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_About::mousePressEvent(QMouseEvent* e)
{
    // a click on the picture closes the box (the link takes its own clicks)
    QDialog::mousePressEvent(e);
    reject();
}
