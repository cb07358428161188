#include "forms/partnerpanel.h"

#include "forms/formkit.h"
#include "widgets/grid.h"
#include "widgets/keys.h"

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
    // the arrows move the panel's row from the box, where the typing stays
    bindChooserListKeys(box, m_grid->view(), [this] { return isVisible(); });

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
    // the row that Enter or 确定 takes shows from the start
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentRow(0);
    popup();
}

void TPartnerPanel::choose()
{
    popup();
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentRow(0);
    m_box->setFocus();
    m_box->selectAll();
}

bool TPartnerPanel::eventFilter(QObject* watched, QEvent* event)
{
    const bool enter = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
                           ? static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                                 || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter
                           : false;
    // Enter in the box takes the panel's row, unless the window gives Enter its search
    if (watched == m_box && event->type() == QEvent::KeyPress && enter && !m_enterSearches && isVisible()) {
        m_tookWithEnter = true;
        m_ok->click();
        return true;
    }
    if (watched == m_box && event->type() == QEvent::KeyRelease) {
        // the window's own keys (Esc hides the panel, F2 searches) and the panel's arrows do not
        // narrow it (and open it) again, nor does the Enter that took a row
        const auto* ke = static_cast<QKeyEvent*>(event);
        const int key = ke->key();
        const bool own = key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F12) || key == Qt::Key_Tab ||
                         key == Qt::Key_Backtab || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                         (enter && (m_enterSearches || m_tookWithEnter)) || (isChooserListKey(ke) && isVisible());
        if (enter)
            m_tookWithEnter = false;
        if (!own)
            narrow();
    }
    return QFrame::eventFilter(watched, event);
}
