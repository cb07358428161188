#include "shell/mainform.h"

#include "core/admin/backup.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/reports/stockquery.h"
#include "core/admin/session.h"
#include "core/admin/restore.h"
#include "shell/admin/dailymail.h"
#include "forms/formkit.h"
#include "shell/admin/rjbz.h"
#include "shell/admin/xtsd.h"
#include "shell/artwork.h"
#include "shell/backuptimer.h"
#include "shell/login.h"
#include "shell/mainbuttons.h"
#include "shell/modules.h"
#include "shell/mryt.h"
#include "shell/skin.h"
#include "widgets/appsetup.h"
#include "widgets/desktop.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOption>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

TF_MainForm* g_mainForm = nullptr;

const QString kReminders = QStringLiteral("btn_Menu3_Btn6");

// The work area: the skin's background with the tiled "bg" picture over it.
class TWorkArea : public QWidget
{
public:
    explicit TWorkArea(QWidget* parent) : QWidget(parent), m_tile(backgroundTile())
    {
        setObjectName(QStringLiteral("mainWork"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOption opt;
        opt.initFrom(this);
        QPainter p(this);
        style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
        p.drawTiledPixmap(rect(), m_tile);
    }

private:
    QPixmap m_tile;
};

// Forgets what a layout and the layouts in it have measured.
void invalidateLayouts(QLayout* layout)
{
    if (!layout)
        return;
    for (int i = 0; i < layout->count(); ++i)
        invalidateLayouts(layout->itemAt(i)->layout());
    layout->invalidate();
}

QString panelSubtitle(int panel)
{
    switch (panel) {
    case 1: return QStringLiteral("采购入库、采购退货、生产入库、次品返工与入库统计");
    case 2: return QStringLiteral("商品销售、顾客退货、部门领用与退回及出库统计");
    case 3: return QStringLiteral("库存盘点、库存报警与商品库存查询");
    case 4: return QStringLiteral("进销存明细与汇总、收发货对帐、发货成本与销售毛利");
    case 5: return QStringLiteral("应收应付登记、收款付款登记与往来帐表");
    case 6: return QStringLiteral("商品、供货商、客户、部门等基础资料与系统管理");
    default: return {};
    }
}

// A label of the bars that gives way when a large font leaves no room: it asks for the width of
// its whole text, and when it gets less it shows as much as fits ending in "…" (the whole text in
// its tip), instead of pushing the buttons into cut captions.
class TElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    void setFullText(const QString& text)
    {
        m_full = text;
        setText(text);
        updateGeometry();
        elide();
    }
    QSize sizeHint() const override
    {
        QSize s = QLabel::sizeHint();
        s.rwidth() += fontMetrics().horizontalAdvance(m_full) - fontMetrics().horizontalAdvance(text());
        return s;
    }
    QSize minimumSizeHint() const override { return QSize(80, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        elide();
    }
    void changeEvent(QEvent* e) override
    {
        QLabel::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            elide();
    }

private:
    void elide()
    {
        const int room = contentsRect().width() - 2 * margin();
        const QString shown =
            fontMetrics().horizontalAdvance(m_full) <= room ? m_full : fontMetrics().elidedText(m_full, Qt::ElideRight, room);
        if (text() != shown)
            setText(shown);
        setToolTip(shown == m_full ? QString() : m_full);
    }
    QString m_full;
};

QFrame* separator(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setProperty("separator", true);
    f->setFixedWidth(1);
    f->setFixedHeight(16);
    return f;
}

} // namespace

TF_MainForm* F_MainForm()
{
    return g_mainForm;
}

TF_MainForm::TF_MainForm(QWidget* parent) : QMainWindow(parent)
{
    g_mainForm = this;
    setObjectName(QStringLiteral("F_MainForm"));
    setWindowIcon(programIcon());
    setMinimumSize(1024, 700);

    m_timerBackUp = new TBackupTimer(this);
    m_timer1.setSingleShot(true);
    m_timeremail.setSingleShot(true);
    connect(&m_timer1, &QTimer::timeout, this, &TF_MainForm::timer1Timer);
    connect(m_timerBackUp, &TBackupTimer::fired, this, &TF_MainForm::timerBackUpTimer);
    connect(&m_timeremail, &QTimer::timeout, this, &TF_MainForm::timeremailTimer);
    connect(&m_clock, &QTimer::timeout, this, &TF_MainForm::updateClock);
    m_clock.start(1000);

    // A screen narrower than 1280 dots (1024 x 768) gets smaller tiles, with the stock picture
    // stacked over the shortcuts, so that every button of a panel shows without scrolling.
    int screenWidth = 0;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        screenWidth = s->availableGeometry().width();
        m_compact = screenWidth < 1280;
    }

    setBackupTimerArmer([this](int hours) { m_timerBackUp->arm(hours); });
    // A session ended by a window (all data deleted, data restored without the operator): the
    // login comes again as soon as no window of the main window is open any more.
    setSessionEndHandler([this] { QTimer::singleShot(0, this, &TF_MainForm::loginAgain); });
    // The operator taken by another machine while this one's connection was away: told once, then
    // the session ends (writes are refused meanwhile) and the login comes again.
    setOperatorHoldLostHandler([this](const QString& text) {
        QTimer::singleShot(0, this, [text] {
            if (sessionEnded())
                return;
            showMsg(text);
            endSessionForLogin();
        });
    });
    registerAllModules();
    buildUi();
    if (screenWidth > 0)
        fitPanelsToScreen(screenWidth);
    updateClock();

    auto key = [this](Qt::Key k, auto fn) {
        auto* s = new QShortcut(QKeySequence(k), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, fn);
    };
    key(Qt::Key_F1, [this] { openHelpPage(QStringLiteral("readme.htm")); });
    key(Qt::Key_F2, [this] { lockScreen(); });
    key(Qt::Key_Escape, [this] { close(); });
    // the Esc still held when a pop-up closed repeats into this window: it asks nothing
    for (QShortcut* s : findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
        s->setAutoRepeat(false);

    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TF_MainForm::focusWindowChanged);
}

TF_MainForm::~TF_MainForm()
{
    setBackupTimerArmer({});
    setSessionEndHandler({});
    setOperatorHoldLostHandler({});
    for (const QPointer<QWidget>& w : std::as_const(m_kept)) {
        if (w && w->parent() != this)
            delete w.data();
    }
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Building

void TF_MainForm::buildUi()
{
    auto* root = new QWidget(this);
    root->setObjectName(QStringLiteral("mainRoot"));
    auto* v = new QVBoxLayout(root);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(buildTopBar());

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildLeftBar());

    auto* work = new TWorkArea(root);
    auto* workLayout = new QVBoxLayout(work);
    if (m_compact)
        workLayout->setContentsMargins(16, 14, 16, 14);
    else
        workLayout->setContentsMargins(26, 18, 22, 18);
    // The panel keeps its own width in the middle of the work area, however wide the screen.
    // All six share one place as wide as the widest, so the title stays put between panels.
    m_stack = new QStackedWidget(work);
    m_stack->setObjectName(QStringLiteral("mainPanels"));
    m_stack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    for (int i = 1; i <= 6; ++i)
        m_stack->addWidget(buildPanel(i));
    // On a small screen the panels scroll rather than squeeze their buttons.
    auto* scroll = new QScrollArea(work);
    scroll->setObjectName(QStringLiteral("mainScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#mainScroll, QWidget#mainScrollBody { background: transparent; }"));
    auto* scrollBody = new QWidget;
    scrollBody->setObjectName(QStringLiteral("mainScrollBody"));
    auto* row = new QHBoxLayout(scrollBody);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(m_stack);
    row->addStretch(1);
    scroll->setWidget(scrollBody);
    workLayout->addWidget(scroll, 1);
    m_scroll = scroll;
    body->addWidget(work, 1);
    v->addLayout(body, 1);
    v->addWidget(buildFoot());
    setCentralWidget(root);
    showPanel(1);
}

QWidget* TF_MainForm::buildTopBar()
{
    RzPanel_Top = new QFrame(this);
    RzPanel_Top->setObjectName(QStringLiteral("RzPanel_Top"));
    RzPanel_Top->setFixedHeight(78);
    auto* h = new QHBoxLayout(RzPanel_Top);
    h->setContentsMargins(18, 6, 14, 6);
    h->setSpacing(4);

    auto* logo = new QLabel(RzPanel_Top);
    logo->setPixmap(brandLogo(52));
    h->addWidget(logo);
    h->addSpacing(8);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    appTitle = new TElidedLabel(RzPanel_Top);
    appTitle->setObjectName(QStringLiteral("appTitle"));
    homeUrl_Left = new QLabel(RzPanel_Top);
    homeUrl_Left->setObjectName(QStringLiteral("homeUrl_Left"));
    homeUrl_Left->setCursor(Qt::PointingHandCursor);
    titles->addStretch();
    titles->addWidget(appTitle);
    titles->addWidget(homeUrl_Left);
    titles->addStretch();
    h->addLayout(titles);
    h->addStretch(1);

    for (const TMainButton& b : mainButtons()) {
        if (b.panel == 0)
            h->addWidget(makeTopButton(b));
    }
    return RzPanel_Top;
}

QWidget* TF_MainForm::buildLeftBar()
{
    RzPanel_Left = new QFrame(this);
    RzPanel_Left->setObjectName(QStringLiteral("RzPanel_Left"));
    RzPanel_Left->setFixedWidth(176);
    auto* v = new QVBoxLayout(RzPanel_Left);
    v->setContentsMargins(10, 16, 10, 12);
    v->setSpacing(6);

    auto* caption = new QLabel(QStringLiteral("功能导航"), RzPanel_Left);
    caption->setContentsMargins(8, 0, 0, 4);
    v->addWidget(caption);

    m_menuButtons = new QButtonGroup(this);
    m_menuButtons->setExclusive(true);
    for (int i = 1; i <= 6; ++i) {
        auto* b = new QToolButton(RzPanel_Left);
        b->setObjectName(QStringLiteral("menu%1_btn").arg(i));
        b->setText(QStringLiteral("  ") + panelCaption(i));
        b->setIcon(shellIcon(panelIcon(i)));
        b->setIconSize(QSize(30, 30));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(50);
        QFont f = b->font();
        f.setPointSizeF(f.pointSizeF() + 1.5);
        b->setFont(f);
        m_menuButtons->addButton(b, i);
        connect(b, &QToolButton::clicked, this, [this, i] { showPanel(i); });
        // Alt and the first letter of the panel's pinyin opens it with the focus on its first
        // button, from where Tab walks the panel's buttons and Space or Enter opens one
        static const char kLetters[] = "CXKTWJ";
        const QKeySequence alt(Qt::ALT | Qt::Key(kLetters[i - 1]));
        b->setToolTip(panelCaption(i) + QStringLiteral("（") + alt.toString(QKeySequence::NativeText) + QStringLiteral("）"));
        auto* shortcut = new QShortcut(alt, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, i] {
            showPanel(i);
            focusPanel(i);
        });
        v->addWidget(b);
    }
    v->addStretch(1);

    homeUrl = new QLabel(RzPanel_Left);
    homeUrl->setObjectName(QStringLiteral("homeUrl"));
    homeUrl->setAlignment(Qt::AlignCenter);
    homeUrl->setWordWrap(true);
    homeUrl->setCursor(Qt::PointingHandCursor);
    v->addWidget(homeUrl);
    return RzPanel_Left;
}

// A button that opens b: caption, tip, picture and cursor shared by the top bar, the tiles and
// the shortcut strip.
QToolButton* TF_MainForm::makeButton(const TMainButton& b, QWidget* parent, const QSize& iconSize,
                                     Qt::ToolButtonStyle style)
{
    auto* t = new QToolButton(parent);
    t->setObjectName(b.objectName);
    t->setText(b.caption);
    t->setToolTip(b.caption);
    t->setIcon(shellIcon(b.icon));
    t->setIconSize(iconSize);
    t->setToolButtonStyle(style);
    t->setCursor(Qt::PointingHandCursor);
    const QString name = b.objectName;
    connect(t, &QToolButton::clicked, this, [this, name] { buttonClick(name); });
    clickOnEnter(t);
    return t;
}

QToolButton* TF_MainForm::makeTopButton(const TMainButton& b)
{
    QToolButton* t = makeButton(b, RzPanel_Top, QSize(32, 32), Qt::ToolButtonTextUnderIcon);
    t->setMinimumWidth(70);
    // the caption under the picture never shrinks to "便…录": the title beside gives way instead
    t->setSizePolicy(QSizePolicy::Minimum, t->sizePolicy().verticalPolicy());
    t->setAutoRaise(true);
    return t;
}

QToolButton* TF_MainForm::makeTile(const TMainButton& b)
{
    const QSize icon = b.large ? (m_compact ? QSize(80, 80) : QSize(96, 96)) : (m_compact ? QSize(44, 44) : QSize(48, 48));
    QToolButton* t = makeButton(b, nullptr, icon, Qt::ToolButtonTextUnderIcon);
    t->setProperty("tile", true);
    // A button shown by a parameter keeps its place, so the panels do not change width with it.
    QSizePolicy policy = t->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    t->setSizePolicy(policy);
    if (b.large) {
        t->setFixedSize(m_compact ? QSize(140, 150) : QSize(168, 176));
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
    } else {
        t->setFixedSize(tileSize());
    }
    return t;
}

QSize TF_MainForm::tileSize() const
{
    return m_compact ? QSize(108, 96) : QSize(116, 102);
}

QToolButton* TF_MainForm::makeShortcut(const TMainButton& b)
{
    QToolButton* t = makeButton(b, nullptr, QSize(28, 28), Qt::ToolButtonTextBesideIcon);
    t->setProperty("stripButton", true);
    t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return t;
}

QWidget* TF_MainForm::buildPanel(int panel)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("RzPanel_Menu%1").arg(panel));
    frame->setProperty("modulePanel", true);
    m_panels.append(frame);

    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);

    auto* title = new QLabel(panelCaption(panel), frame);
    title->setProperty("panelTitle", true);
    auto* subtitle = new QLabel(panelSubtitle(panel), frame);
    subtitle->setProperty("panelSubtitle", true);
    auto* head = new QVBoxLayout;
    head->setSpacing(2);
    head->addWidget(title);
    head->addWidget(subtitle);
    v->addLayout(head);

    auto* body = new QHBoxLayout;
    body->setSpacing(18);

    // Centre: one card per group, packed into rows as far as the width of the screen allows;
    // the stock-query picture in a card of its own beside them.
    const int rowLimit = m_compact ? 608 : 720;
    const int tileWidth = tileSize().width();
    const int tileSpacing = m_compact ? 8 : 12;
    auto* cards = new QVBoxLayout;
    cards->setSpacing(14);
    QHBoxLayout* cardRow = nullptr;
    int rowWidth = 0;
    auto addCard = [&](QFrame* card, int tiles) {
        const int w = tiles * tileWidth + (tiles - 1) * tileSpacing + 32;
        if (!cardRow || rowWidth + 14 + w > rowLimit) {
            if (cardRow)
                cardRow->addStretch(1);
            cardRow = new QHBoxLayout;
            cardRow->setSpacing(14);
            cards->addLayout(cardRow);
            rowWidth = 0;
        }
        card->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        cardRow->addWidget(card);
        rowWidth += (rowWidth ? 14 : 0) + w;
    };
    QWidget* stockCard = nullptr;
    QStringList groups;
    for (const TMainButton& b : mainButtons()) {
        if (b.panel == panel && !b.group.isEmpty() && !groups.contains(b.group))
            groups << b.group;
    }
    for (const QString& g : groups) {
        auto* card = new QFrame(frame);
        card->setProperty("tileGroup", true);
        auto* cv = new QVBoxLayout(card);
        cv->setContentsMargins(16, 10, 16, 14);
        cv->setSpacing(8);
        auto* gt = new QLabel(g, card);
        gt->setProperty("groupTitle", true);
        cv->addWidget(gt);
        auto* row = new QHBoxLayout;
        row->setSpacing(tileSpacing);
        bool large = false;
        int tiles = 0;
        for (const TMainButton& b : mainButtons()) {
            if (b.panel == panel && b.group == g) {
                row->addWidget(makeTile(b));
                large = large || b.large;
                ++tiles;
            }
        }
        row->addStretch(1);
        cv->addLayout(row);
        if (large) {
            cv->addStretch(1);
            stockCard = card;
        } else {
            addCard(card, tiles);
        }
    }
    if (cardRow)
        cardRow->addStretch(1);
    cards->addStretch(1);
    body->addLayout(cards);
    QVBoxLayout* beside = nullptr;
    if (stockCard) {
        stockCard->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        if (!m_compact) {
            beside = new QVBoxLayout;
            beside->addWidget(stockCard);
            beside->addStretch(1);
            body->addLayout(beside);
        }
    }
    body->addStretch(1);

    // Right strip of shortcuts.
    auto* strip = new QFrame(frame);
    strip->setObjectName(QStringLiteral("RzPanel_Menu%1_Right").arg(panel));
    strip->setProperty("rightStrip", true);
    strip->setFixedWidth(m_compact ? 172 : 164);
    auto* sv = new QVBoxLayout(strip);
    sv->setContentsMargins(10, 12, 10, 12);
    sv->setSpacing(4);
    auto* st = new QLabel(QStringLiteral("快捷方式"), strip);
    st->setProperty("groupTitle", true);
    st->setContentsMargins(6, 0, 0, 4);
    sv->addWidget(st);
    for (const TMainButton& b : mainButtons()) {
        if (b.panel == panel && b.group.isEmpty())
            sv->addWidget(makeShortcut(b));
    }
    sv->addStretch(1);
    auto* stripBox = new QVBoxLayout;
    stripBox->setSpacing(14);
    if (stockCard && m_compact)
        stripBox->addWidget(stockCard);
    stripBox->addWidget(strip);
    stripBox->addStretch(1);
    body->addLayout(stripBox);
    if (beside)
        m_stockPlaces.append({stockCard, beside, stripBox, strip});

    v->addLayout(body, 1);
    return frame;
}

void TF_MainForm::fitPanelsToScreen(int screenWidth)
{
    // The tiles at full size, the stock picture beside them and the shortcuts need some 1,350
    // dots: on a narrower screen (1280 x 1024) the picture goes over the shortcuts, as on the
    // small screens, rather than the panels scrolling sideways with the shortcuts cut off. The
    // room left for a panel is what the left bar, the work area's margins and a scroll bar for
    // a panel taller than the screen leave.
    if (m_stockPlaces.isEmpty())
        return;
    const QMargins margins = m_scroll->parentWidget()->layout()->contentsMargins();
    const int room = screenWidth - RzPanel_Left->width() - margins.left() - margins.right()
                     - m_scroll->verticalScrollBar()->sizeHint().width();
    if (m_stack->minimumSizeHint().width() <= room)
        return;
    for (const TStockPlace& place : std::as_const(m_stockPlaces)) {
        place.beside->removeWidget(place.card);
        place.over->insertWidget(0, place.card);
        // the shortcuts as wide as the picture above them
        place.strip->setMaximumWidth(QWIDGETSIZE_MAX);
        // A hidden panel lays itself out again only when it is shown: until then its layouts
        // would still tell the size of the picture beside the tiles, and the stack of panels
        // takes the widest one's.
        invalidateLayouts(place.strip->parentWidget()->layout());
    }
}

QWidget* TF_MainForm::buildFoot()
{
    RzPanel_Foot = new QFrame(this);
    RzPanel_Foot->setObjectName(QStringLiteral("RzPanel_Foot"));
    RzPanel_Foot->setFixedHeight(30);
    auto* h = new QHBoxLayout(RzPanel_Foot);
    h->setContentsMargins(8, 0, 8, 0);
    h->setSpacing(0);
    auto pane = [this](const char* name) {
        auto* l = new QLabel(RzPanel_Foot);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    RzStatusPane_Rj = pane("RzStatusPane_Rj");
    RzStatusPane_Admin = pane("RzStatusPane_Admin");
    RzStatusPane_Time = pane("RzStatusPane_Time");
    RzStatusPane_Btns = pane("RzStatusPane_Btns");
    RzStatusPane_Btns->setText(QStringLiteral("按F2键锁定屏幕"));
    RzStatusPane_Help = new TElidedLabel(RzPanel_Foot);
    RzStatusPane_Help->setObjectName(QStringLiteral("RzStatusPane_Help"));
    RzStatusPane_Help->setCursor(Qt::PointingHandCursor);

    h->addWidget(RzStatusPane_Rj);
    h->addWidget(separator(RzPanel_Foot));
    h->addWidget(RzStatusPane_Admin);
    h->addWidget(separator(RzPanel_Foot));
    h->addWidget(RzStatusPane_Time);
    h->addStretch(1);
    h->addWidget(RzStatusPane_Btns);
    h->addWidget(separator(RzPanel_Foot));
    h->addWidget(RzStatusPane_Help);

    // Clicks on the help pane and the two links open the product's web page (plain labels, so
    // that the skin colours them).
    for (QLabel* l : {RzStatusPane_Help, homeUrl, homeUrl_Left}) {
        l->setTextFormat(Qt::PlainText);
        l->installEventFilter(this);
    }
    return RzPanel_Foot;
}

// ---------------------------------------------------------------------------------------------
// Showing, activation, panels

bool TF_MainForm::formShow(const QString& note)
{
    m_shown = true;
    updateCaptions();
    const QString link = QStringLiteral("管理软件  ") + gProduct.shortBrand + QStringLiteral("是专家");
    homeUrl->setText(link);
    homeUrl_Left->setText(link);
    static_cast<TElidedLabel*>(RzStatusPane_Help)->setFullText(QStringLiteral("按F1键查看帮助文档  ") + gProduct.webSite);
    updateStatusPanes();

    try {
        changeSkin(startupSkin());
    } catch (const DbError& e) {
        if (handleError(e))
            return false;
    }

    if (!note.isEmpty())
        showMsg(note);

    TF_Login login(this);
    try {
        runModal(&login);
    } catch (const DbError& e) {
        handleError(e);
        endProgram();
        return false;
    }
    if (!login.loggedIn() || login.endsProgram()) {
        endProgram();
        return false;
    }
    afterLogin();
    formActivate();
    return true;
}

void TF_MainForm::afterLogin()
{
    updateStatusPanes();
    m_timer1.start(200);
}

void TF_MainForm::updateStatusPanes()
{
    RzStatusPane_Admin->setText(QStringLiteral("操作员：") + gSession.a_name);
    RzStatusPane_Rj->setText(QStringLiteral("当前帐套:") + gSession.zt_name);
}

void TF_MainForm::updateCaptions()
{
    const bool in = gSession.loggedIn == QLatin1String("1");
    const QString company = in ? gCompany.c_jc : QString();
    if (in)
        setWindowTitle(gProduct.shortBrand + QStringLiteral("Orvanta管理系统 [") + company + QStringLiteral("] ") +
                       gProduct.version);
    else
        setWindowTitle(gProduct.shortBrand + QStringLiteral("Orvanta管理系统 ") + gProduct.version);
    static_cast<TElidedLabel*>(appTitle)->setFullText(gProduct.shortBrand + QStringLiteral(" Orvanta管理系统") +
                      (company.isEmpty() ? QString() : QStringLiteral("  ·  ") + company));
    updateStatusPanes();
}

void TF_MainForm::applyFontSize()
{
    applyProgramFontSize(gParams.fontSize);
    // The captions of the top bar whole, with the skin's padding around them.
    for (QToolButton* b : RzPanel_Top->findChildren<QToolButton*>())
        b->setMinimumWidth(qMax(70, b->fontMetrics().horizontalAdvance(b->text()) + 24));
    // The panel buttons of the left bar are a little larger than the rest.
    for (QAbstractButton* b : m_menuButtons->buttons()) {
        QFont f = QApplication::font();
        f.setPointSizeF(f.pointSizeF() + 1.5);
        b->setFont(f);
    }
}

void TF_MainForm::refreshAfterModule()
{
    if (m_ending || gSession.loggedIn != QLatin1String("1"))
        return;
    // back on panel 1 whatever the database does; the settings are read when it can be reached
    // (a server set that lost its connection connects again for it)
    showPanel(1);
    if (!F_DataModule() || (!F_DataModule()->accountConnected() && !isConnectionLost(kConnAccount)))
        return;
    // Coming back from a module the window is as on an activation (系统设置 may have changed the
    // parameters), but the hand-off slots stay: a window's 整单退货 hands its number on to the
    // window opened next.
    reloadSettings();
}

bool TF_MainForm::reloadSettings()
{
    showPanel(1);
    try {
        loadSystemParameters();
    } catch (const DbError& e) {
        if (handleError(e))
            return false;
    }
    for (QLabel* l : {homeUrl, homeUrl_Left})
        l->setToolTip(gProduct.webSite);
    applyFontSize();
    updateCaptions();

    if (gBackup.back_auto == QLatin1String("1"))
        m_timerBackUp->arm(gBackup.back_sj);
    const bool mailRested = !m_mailTriedAt.isValid() || m_mailTriedAt.secsTo(QDateTime::currentDateTime()) >= 3600;
    if (gParams.mailDue == QLatin1String("1") && mailRested)
        m_timeremail.start(120000);
    return true;
}

void TF_MainForm::formActivate()
{
    ++m_activations;
    static_cast<TElidedLabel*>(RzStatusPane_Help)->setFullText(QStringLiteral("按F1键查看帮助文档  ") + gProduct.webSite);
    if (!reloadSettings())
        return;
    gHandOff.menuOpen.clear();
    gHandOff.returnDjh.clear();
    setVisible(true);
}

void TF_MainForm::showPanel(int panel)
{
    if (panel < 1 || panel > m_panels.size())
        return;
    if (panel == 2) {
        if (auto* c = findChild<QToolButton*>(QStringLiteral("btn_Menu2_BtnC")))
            c->setVisible(isParamOn(gParams.value(QStringLiteral("cs_wxzf"))));
    }
    m_stack->setCurrentWidget(m_panels[panel - 1]);
    if (QAbstractButton* b = m_menuButtons->button(panel))
        b->setChecked(true);
    m_panel = panel;
}

void TF_MainForm::focusPanel(int panel)
{
    if (panel < 1 || panel > m_panels.size())
        return;
    for (QToolButton* t : m_panels[panel - 1]->findChildren<QToolButton*>()) {
        if (t->isVisibleTo(m_panels[panel - 1]) && t->isEnabled() && (t->focusPolicy() & Qt::TabFocus)) {
            t->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void TF_MainForm::focusWindowChanged(QWindow* w)
{
    if (!m_shown || m_ending)
        return;
    if (!w) {
        // Another program took the focus: coming back from it is no activation.
        m_focusFromNonModal = false;
        return;
    }
    if (w == windowHandle()) {
        const bool run = m_focusFromNonModal && m_modalDepth == 0 && gSession.loggedIn == QLatin1String("1");
        m_focusFromNonModal = false;
        if (run)
            formActivate();
        return;
    }
    // A window of ours took the focus; remember whether it is a non-modal one (a modal window's
    // return is no activation).
    m_focusFromNonModal = w->modality() == Qt::NonModal && m_modalDepth == 0;
}

bool TF_MainForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease &&
        (watched == RzStatusPane_Help || watched == homeUrl || watched == homeUrl_Left)) {
        openWebPage(gProduct.webSite);
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TF_MainForm::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    RzStatusPane_Time->setText(now.toString(QStringLiteral("yyyy-MM-dd ")) +
                               QLocale(QLocale::Chinese, QLocale::China).dayName(now.date().dayOfWeek()) +
                               now.toString(QStringLiteral(" HH:mm:ss")));
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void TF_MainForm::buttonClick(const QString& objectName)
{
    const TMainButton* b = findMainButton(objectName);
    if (!b)
        return;
    try {
        if (objectName == QLatin1String("btn_Login"))
            changeOperator();
        else if (objectName == QLatin1String("btn_Help"))
            openHelpPage(QStringLiteral("readme2.htm"));
        else if (objectName == QLatin1String("btn_Tcxt"))
            close();
        else
            openModule(*b);
    } catch (const DbError& e) {
        handleError(e);
    }
}

namespace {

QString windowPlaceFile()
{
    return programPath(QStringLiteral("Layout/windows.ini"));
}

} // namespace

void restoreWindowPlace(QWidget* w, const QString& key)
{
    const QSettings places(windowPlaceFile(), QSettings::IniFormat);
    const QByteArray saved = places.value(key).toByteArray();
    if (!saved.isEmpty())
        w->restoreGeometry(saved);
}

void saveWindowPlace(const QWidget* w, const QString& key)
{
    QSettings places(windowPlaceFile(), QSettings::IniFormat);
    places.setValue(key, w->saveGeometry());
}

void TF_MainForm::openModule(const TMainButton& b)
{
    if (!buttonAllowed(b)) {
        showMsg(refusalText(b.refusal));
        return;
    }
    const QString key = b.moduleKey();
    const TModuleEntry* entry = findModule(key);
    if (!entry || !entry->create) {
        const TMainButton* target = findMainButton(key);
        showMsg(notAvailableText(target ? target->caption : b.caption));
        return;
    }
    if (entry->allowed && !entry->allowed()) {
        showMsg(refusalText(b.refusal.isEmpty() ? entry->name + QStringLiteral("！") : b.refusal));
        return;
    }
    if (b.setsMenuOpen)
        gHandOff.menuOpen = QStringLiteral("0");

    QPointer<QWidget> w = entry->keep ? m_kept.value(key) : QPointer<QWidget>();
    if (!w) {
        w = entry->create(this);
        if (!w)
            return;
        if (entry->keep)
            m_kept.insert(key, w);
    }
    const bool keep = entry->keep;
    // each operator finds the window where and as large as they left it
    const QString placeKey = gSession.a_name + QLatin1Char('/') + key;
    restoreWindowPlace(w, placeKey);
    runModal(w);
    if (w)
        saveWindowPlace(w, placeKey);
    if (!keep && w)
        delete w.data();
    if (sessionEnded())
        loginAgain();
    else
        refreshAfterModule();
}

bool TF_MainForm::loginAgain()
{
    if (!m_shown || m_ending || m_modalDepth > 0 || !sessionEnded() || m_relogging)
        return false;
    m_relogging = true;
    m_timer1.stop();
    gHandOff.mode.clear();
    for (;;) {
        TF_Login login(this);
        try {
            runModal(&login);
        } catch (...) {
            m_relogging = false;
            throw;
        }
        if (login.loggedIn() && !login.endsProgram())
            break;
        // Cancelling this login leaves the program as its exit does: the question, the log
        // entry and the backup at exit; No shows the login again.
        if (askYesNo(QStringLiteral("是否要退出系统？"))) {
            m_relogging = false;
            leaveProgram();
            endProgram();
            return false;
        }
    }
    m_relogging = false;
    afterLogin();
    formActivate();
    return true;
}

void TF_MainForm::runModal(QWidget* w)
{
    struct Depth
    {
        int& d;
        explicit Depth(int& x) : d(x) { ++d; }
        ~Depth() { --d; }
    } depth(m_modalDepth);

    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
        return;
    }
    runModalLoop(w);
}

QWidget* TF_MainForm::keptWindow(const QString& moduleKey) const
{
    return m_kept.value(moduleKey);
}

void TF_MainForm::changeOperator()
{
    gHandOff.mode = QStringLiteral("hb");
    if (!m_login)
        m_login = new TF_Login(this);
    try {
        runModal(m_login);
    } catch (...) {
        gHandOff.mode.clear();
        throw;
    }
    gHandOff.mode.clear();
    if (m_login->endsProgram()) {
        endProgram();
        return;
    }
    if (m_login->loggedIn())
        m_timer1.start(200);
    loadSystemParameters();
    applyFontSize();
    updateCaptions();
}

void TF_MainForm::openHelpPage(const QString& file)
{
    const QString path = programPath(file);
    if (!QFileInfo::exists(path)) {
        showMsg(QStringLiteral("找不到帮助文档：") + file);
        return;
    }
    // Without a browser the page shows in the program's own help centre.
    openOnDesktop(path, [this, file] {
        TF_Rjbz help(this, file);
        runModal(&help);
    });
}

void TF_MainForm::lockScreen()
{
    // Nobody to unlock it before the first login.
    if (gSession.loggedIn != QLatin1String("1"))
        return;
    TF_Xtsd lock(this);
    runModal(&lock);
    // the operator was found on another machine at the unlock
    if (sessionEnded())
        loginAgain();
}

// ---------------------------------------------------------------------------------------------
// Timers and backups

void TF_MainForm::timer1Timer()
{
    m_timer1.stop();
    try {
        const QString mryt = gParams.value(QStringLiteral("cs_mryt"));
        if (mryt != QLatin1String("0") && mryt != QLatin1String("False") && hasTips()) {
            TF_Mryt dialog(this);
            runModal(&dialog);
        }
        const QString tx = gParams.value(QStringLiteral("cs_tx"));
        // an empty reminder is one more window to close before work starts
        if (tx != QLatin1String("0") && tx != QLatin1String("False") && hasReminders(checkRight(QStringLiteral("wlzk"), 3))) {
            const TModuleEntry* entry = findModule(kReminders);
            if (entry && entry->create) {
                QPointer<QWidget> w = entry->create(this);
                if (w) {
                    runModal(w);
                    delete w.data();
                }
            }
        }
    } catch (const DbError& e) {
        handleError(e);
    }
}

void TF_MainForm::timerBackUpTimer()
{
    backupDatabase();
}

void TF_MainForm::timeremailTimer()
{
    m_timeremail.stop();
    m_mailTriedAt = QDateTime::currentDateTime();
    try {
        sendDailyMail();
    } catch (const DbError& e) {
        handleError(e);
    }
}

bool TF_MainForm::backupDatabase()
{
    TBackupResult r;
    try {
        r = ::backupDatabase();
    } catch (const DbError& e) {
        r.status = TBackupResult::Status::Failed;
        r.error = e.message();
    }
    if (r.failed())
        showMsg(QStringLiteral("数据库备份失败！\r\n\r\n") + r.error);
    return r.ok();
}

void TF_MainForm::deleteBackupFiles(const QString& folder)
{
    ::deleteBackupFiles(folder);
}

// ---------------------------------------------------------------------------------------------
// Closing

void TF_MainForm::closeEvent(QCloseEvent* e)
{
    if (m_ending) {
        e->accept();
        return;
    }
    if (m_modalDepth > 0 || !askYesNo(QStringLiteral("是否要退出系统？"))) {
        e->ignore();
        return;
    }
    leaveProgram();
    m_ending = true;
    e->accept();
    emit programEnding();
}

void TF_MainForm::leaveProgram()
{
    try {
        writeLog(QStringLiteral("退出系统"));
    } catch (const DbError&) {
        // the exit goes on
    }
    if (gBackup.back_exit == QLatin1String("1"))
        backupDatabase();
}

void TF_MainForm::endBySignal()
{
    if (m_ending)
        return;
    m_ending = true;
    // The default prompt answers No and blocks nobody.
    setPrompt(nullptr);
    // Each modal window (innermost first) is cancelled; its event loop returns, and the code
    // that opened it finishes or rolls back its work as after a cancel.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->hide();
    }
    try {
        writeLog(QStringLiteral("退出系统"));
    } catch (const DbError&) {
        // the exit goes on
    }
    endProgram();
}

void TF_MainForm::endProgram()
{
    m_ending = true;
    // the operator may log in on another machine at once
    releaseOperatorHold();
    m_timer1.stop();
    m_timeremail.stop();
    m_timerBackUp->stop();
    hide();
    emit programEnding();
}

bool TF_MainForm::handleError(const DbError& error)
{
    if (handleApplicationException(error)) {
        endProgram();
        return true;
    }
    return false;
}
