#include "forms/partnerpanel.h"

#include "forms/formkit.h"
#include "widgets/grid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPartnerPanel::TPartnerPanel(QWidget* host, QLineEdit* box, const TPartnerPanelNames& names, QSize minimum)
    : QFrame(host), m_box(box), m_minimum(minimum)
{
    setObjectName(names.panel);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    m_grid = new TGrid(this);
    m_grid->setObjectName(names.grid);
    m_grid->setReadOnly(true);
    m_grid->setAutoColumnWidths(true);
    m_ok = namedButton(this, names.ok, QStringLiteral("确定(F5)"));
    QPushButton* exit = namedButton(this, names.exit, QStringLiteral("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    hide();
    box->installEventFilter(this);

    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_grid->currentRow() >= 0)
            emit chosen();
    });
    connect(exit, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_grid, &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            emit chosen();
    });
}

void TPartnerPanel::popup()
{
    QWidget* host = parentWidget();
    const QPoint below = m_box->mapTo(host, QPoint(0, m_box->height() + 2));
    const int w = qMin(620, host->width() - below.x() - 8);
    const int h = qMin(300, host->height() - below.y() - 8);
    setGeometry(below.x(), below.y(), qMax(w, m_minimum.width()), qMax(h, m_minimum.height()));
    show();
    raise();
}

void TPartnerPanel::narrow()
{
    m_grid->setContainsFilter(m_fields, m_box->text().trimmed());
    popup();
}

bool TPartnerPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::KeyRelease) {
        // the window's own keys (Esc hides the panel, F2 searches) do not open it again
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool own = key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F12) || key == Qt::Key_Tab ||
                         key == Qt::Key_Backtab || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                         (m_enterSearches && (key == Qt::Key_Return || key == Qt::Key_Enter));
        if (!own)
            narrow();
    }
    return QFrame::eventFilter(watched, event);
}
