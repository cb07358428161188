#include "stock/categorypanel.h"

#include "core/db/dbo.h"
#include "forms/formkit.h"
#include "widgets/dbtree.h"
#include "widgets/smallbutton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A click in the read-only box opens the panel.
class TClickFilter : public QObject
{
public:
    TClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), m_onClick(std::move(onClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_onClick();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

TCategoryPanel::TCategoryPanel(QWidget* host, const QString& okName, const QString& exitName) : QFrame(host)
{
    setObjectName(QStringLiteral("RzPanel_GClass"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    tsplb = namedEdit(host, QStringLiteral("tsplb"), 64);
    tsplb->setReadOnly(true);
    tsplb->setMinimumWidth(110);
    tsplb->setPlaceholderText(QStringLiteral("所有类别"));
    tsplb->setCursor(Qt::PointingHandCursor);
    tsplb->setToolTip(QStringLiteral("点击选择商品类别"));
    tsplb->installEventFilter(new TClickFilter(tsplb, [this] { popup(); }));
    bindChooserKey(tsplb, [this] { popup(); });

    DBTreeView = new TDbTree(this);
    DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
    DBTreeView->setFields(QStringLiteral("gc_key"), QStringLiteral("gc_pid"),
                          QStringLiteral("gc_name"));
    DBTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ok = namedButton(this, okName, QStringLiteral("确定"));
    m_exit = namedButton(this, exitName, QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBTreeView, 1);
    layout->addLayout(buttons);
    hide();

    connect(m_ok, &QPushButton::clicked, this, &TCategoryPanel::take);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::hide);
    connect(DBTreeView, &QAbstractItemView::doubleClicked, this, [this] { take(); });
    DBTreeView->installEventFilter(this);
    connect(DBTreeView, &TDbTree::nodeClicked, this, [this] {
        if (m_takeOnClick)
            take();
    });
}

QPushButton* TCategoryPanel::addDropButton(const QString& name)
{
    if (m_drop)
        return m_drop;
    m_drop = namedButton(parentWidget(), name, QString::fromUtf8(kBrowseSign));
    makeSmallButton(m_drop);
    // the box opens the tree from the keys
    makeChooserButton(m_drop);
    connect(m_drop, &QPushButton::clicked, this, [this] {
        if (isVisible())
            hide();
        else
            popup();
    });
    return m_drop;
}

void TCategoryPanel::openTree()
{
    // Q_GClass5 holds the whole category table, root included; read it afresh
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_GClass5"));
    q->open(true);
    DBTreeView->setQuery(q);
    if (DBTreeView->selectFirstLeaf())
        DBTreeView->expand(DBTreeView->currentIndex());
    DBTreeView->selectFirst();
}

void TCategoryPanel::reset()
{
    tsplb->clear();
    hide();
    openTree();
}

void TCategoryPanel::reopenIfClosed()
{
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_GClass5"));
    if (q->isActive())
        return;
    q->open(true);
    DBTreeView->reload();
}

QString TCategoryPanel::currentCode() const
{
    return DBTreeView->currentValue(QStringLiteral("gc_sn")).toString().trimmed();
}

QString TCategoryPanel::currentName() const
{
    return DBTreeView->currentText();
}

void TCategoryPanel::popup()
{
    QWidget* host = parentWidget();
    const QPoint below = tsplb->mapTo(host, QPoint(0, tsplb->height() + 2));
    const int w = qMax(220, qMin(300, host->width() - below.x() - 8));
    const int h = qMax(160, qMin(340, host->height() - below.y() - 8));
    setGeometry(below.x(), below.y(), w, h);
    show();
    raise();
    DBTreeView->setFocus();
}

bool TCategoryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBTreeView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            take();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TCategoryPanel::take()
{
    const bool fromTree = DBTreeView->hasFocus();
    tsplb->setText(currentName());
    // the keys come back to the box the panel was opened from
    if (fromTree)
        tsplb->setFocus();
    hide();
    emit chosen();
}
