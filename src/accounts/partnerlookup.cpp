#include "accounts/partnerlookup.h"

#include "core/receivables.h"
#include "core/session.h"
#include "forms/formkit.h"
#include "widgets/grid.h"
#include "widgets/keys.h"
#include "widgets/smallbutton.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPartnerLookup::TPartnerLookup(QWidget* window, TPartnerKind kind, std::function<void()> search)
    : QObject(window), m_window(window), m_kind(kind), m_search(std::move(search))
{
    const bool customer = kind == TPartnerKind::Customer;
    m_box = namedEdit(window, customer ? QStringLiteral("tKhName1") : QStringLiteral("tkey"), 64);
    m_box->setToolTip(QStringLiteral("回车键开始查询"));
    m_box->setMinimumWidth(150);
    filterTypedChars(m_box);
    m_box->installEventFilter(this);
    m_browse = namedButton(window, QStringLiteral("btnGhsSele"), QString::fromUtf8(kBrowseSign));
    makeSmallButton(m_browse);

    m_panel = new QFrame(window);
    m_panel->setObjectName(customer ? QStringLiteral("RzPanel_Kh") : QStringLiteral("RzPanel_Ghs1"));
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setAutoFillBackground(true);
    m_grid = new TGrid(m_panel);
    m_grid->setObjectName(customer ? QStringLiteral("cxGridKh") : QStringLiteral("cxGridGhs1"));
    m_grid->setReadOnly(true);
    m_grid->setAutoColumnWidths(true);
    const QString p = customer ? QStringLiteral("kh_") : QStringLiteral("ghs_");
    m_grid->addColumn(p + QStringLiteral("sn"), QStringLiteral("编号"), 70);
    m_grid->addColumn(p + QStringLiteral("name"), customer ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"), 180);
    m_grid->addColumn(p + QStringLiteral("lxr"), QStringLiteral("联系人"), 70);
    m_grid->addColumn(p + QStringLiteral("tele"), QStringLiteral("联系电话"), 100);
    m_grid->addColumn(p + QStringLiteral("address"), QStringLiteral("联系地址"), 160);
    m_grid->setModel(F_DataModule()->query(customer ? QStringLiteral("Q_Khxx") : QStringLiteral("Q_Ghsxx")));
    QPushButton* ok = namedButton(m_panel, customer ? QStringLiteral("btnKhOK") : QStringLiteral("btnGhs1OK"),
                                  QStringLiteral("确定(F5)"));
    QPushButton* exit = namedButton(m_panel, customer ? QStringLiteral("btnKhExit") : QStringLiteral("btnGhs1Exit"),
                                    QStringLiteral("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(m_panel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    m_panel->hide();

    connect(m_browse, &QPushButton::clicked, this, &TPartnerLookup::showPanel);
    connect(ok, &QPushButton::clicked, this, &TPartnerLookup::takePartner);
    connect(exit, &QPushButton::clicked, this, &TPartnerLookup::hidePanel);
    connect(m_grid, &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            takePartner();
    });
    TKeyPreview* keys = TKeyPreview::of(window);
    keys->bind(Qt::Key_F5, ok); // only while the panel shows
    keys->bind(Qt::Key_Escape, [this] {
        if (panelShown())
            hidePanel();
        else
            m_window->close();
    });
}

QString& TPartnerLookup::slot() const
{
    return m_kind == TPartnerKind::Customer ? gHandOff.kh_sn : gHandOff.ghs_sn;
}

void TPartnerLookup::reset()
{
    slot().clear();
    m_name.clear();
    m_box->clear();
    m_panel->hide();
    m_grid->clearFilter();
    openRegPartners(m_kind);
}

bool TPartnerLookup::narrowed() const
{
    return !m_box->text().trimmed().isEmpty();
}

QString TPartnerLookup::partnerSn() const
{
    return slot();
}

QString TPartnerLookup::boxText() const
{
    return m_box->text().trimmed();
}

void TPartnerLookup::place()
{
    const QPoint below = m_box->mapTo(m_window, QPoint(0, m_box->height() + 2));
    const int w = qMin(620, m_window->width() - below.x() - 8);
    const int h = qMin(300, m_window->height() - below.y() - 8);
    m_panel->setGeometry(below.x(), below.y(), qMax(w, 240), qMax(h, 140));
}

void TPartnerLookup::showPanel()
{
    m_grid->clearFilter();
    place();
    m_panel->show();
    m_panel->raise();
    m_grid->setFocus();
}

void TPartnerLookup::boxKeyUp()
{
    QStringList fields;
    if (m_kind == TPartnerKind::Customer)
        fields = {QStringLiteral("kh_name"), QStringLiteral("kh_jm")};
    else
        fields = {QStringLiteral("ghs_name"), QStringLiteral("ghs_jm"), QStringLiteral("ghs_sn")};
    m_grid->setContainsFilter(fields, boxText());
    place();
    m_panel->show();
    m_panel->raise();
}

void TPartnerLookup::takePartner()
{
    if (m_grid->currentRow() < 0)
        return;
    const QString p = m_kind == TPartnerKind::Customer ? QStringLiteral("kh_") : QStringLiteral("ghs_");
    slot() = m_grid->currentText(p + QStringLiteral("sn"));
    m_name = m_grid->currentText(p + QStringLiteral("name"));
    m_box->setText(m_name);
    m_panel->hide();
    if (m_search)
        m_search();
}

void TPartnerLookup::hidePanel()
{
    m_panel->hide();
}

bool TPartnerLookup::panelShown() const
{
    return m_panel->isVisible();
}

bool TPartnerLookup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::KeyRelease) {
        // the window's own keys (Esc hides the panel, F2 searches) do not open it again
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool own = key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F12) || key == Qt::Key_Tab
                         || key == Qt::Key_Backtab || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
                         || key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!own)
            boxKeyUp();
    }
    return QObject::eventFilter(watched, event);
}
