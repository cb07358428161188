#include "stock/categorypanel.h"

#include "core/dbo.h"
#include "forms/formkit.h"
#include "widgets/dbtree.h"
#include "widgets/smallbutton.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCategoryChooser::TCategoryChooser(QWidget* window, std::function<void()> search)
    : QObject(window), m_window(window), m_search(std::move(search))
{
    m_edit = namedEdit(window, QStringLiteral("tsplb"), 64);
    m_edit->setReadOnly(true);
    m_edit->setMinimumWidth(110);
    m_edit->setPlaceholderText(QStringLiteral("所有类别"));
    m_edit->installEventFilter(this);
    m_edit->setCursor(Qt::PointingHandCursor);
    m_edit->setToolTip(QStringLiteral("点击选择商品类别"));
    m_drop = namedButton(window, QStringLiteral("btnSplb"), QString::fromUtf8(kBrowseSign));
    makeSmallButton(m_drop);
    connect(m_drop, &QPushButton::clicked, this, [this] {
        if (m_panel->isVisible())
            hidePanel();
        else
            showPanel();
    });

    m_panel = new QFrame(window);
    m_panel->setObjectName(QStringLiteral("RzPanel_GClass"));
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setAutoFillBackground(true);
    m_tree = new TDbTree(m_panel);
    m_tree->setObjectName(QStringLiteral("DBTreeView"));
    m_tree->setFields(QStringLiteral("jxc_goodsclass"), QStringLiteral("gc_key"), QStringLiteral("gc_pid"),
                      QStringLiteral("gc_name"));
    m_tree->setWriteThrough(false);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ok = namedButton(m_panel, QStringLiteral("btnGClassOK"), QStringLiteral("确定"));
    m_exit = namedButton(m_panel, QStringLiteral("btnGClassExit"), QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(m_panel);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    m_panel->hide();

    connect(m_ok, &QPushButton::clicked, this, &TCategoryChooser::choose);
    connect(m_exit, &QPushButton::clicked, this, &TCategoryChooser::hidePanel);
    connect(m_tree, &QAbstractItemView::doubleClicked, this, [this] { choose(); });
}

void TCategoryChooser::reset()
{
    m_edit->clear();
    m_panel->hide();
    m_tree->setQuery(F_DataModule()->query(QStringLiteral("Q_GClass5")));
    m_tree->reload();
    if (m_tree->selectFirstLeaf())
        m_tree->expand(m_tree->currentIndex());
    m_tree->selectFirst();
}

QString TCategoryChooser::code() const
{
    return m_tree->currentValue(QStringLiteral("gc_sn")).toString();
}

void TCategoryChooser::place()
{
    const QPoint below = m_edit->mapTo(m_window, QPoint(0, m_edit->height() + 2));
    const int w = qMin(300, m_window->width() - below.x() - 8);
    const int h = qMin(340, m_window->height() - below.y() - 8);
    m_panel->setGeometry(below.x(), below.y(), qMax(w, 200), qMax(h, 160));
}

void TCategoryChooser::showPanel()
{
    place();
    m_panel->show();
    m_panel->raise();
    m_tree->setFocus();
}

void TCategoryChooser::hidePanel()
{
    m_panel->hide();
}

bool TCategoryChooser::panelShown() const
{
    return m_panel->isVisible();
}

void TCategoryChooser::choose()
{
    m_edit->setText(m_tree->currentText());
    m_panel->hide();
    if (m_search)
        m_search();
}

bool TCategoryChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::MouseButtonRelease)
        showPanel();
    return QObject::eventFilter(watched, event);
}
