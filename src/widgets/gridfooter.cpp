// The footer bar of a grid: one cell under each column with its count, sum or text.
#include "widgets/gridfooter.h"

#include "core/common/numfmt.h"
#include "widgets/grid_p.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

// Builds the footer text according to the footer kind. For example, a Count footer with text
// "Rows: " and 12 rows gives "Rows: 12". A Sum footer uses the column's footer pattern when it has
// one, and variantText otherwise. A negative count marks a list that was not read.
QString footerCellText(const TGrid::Column& c, int count, double sum, const QString& custom)
{
    switch (c.footerKind) {
    case TGrid::FooterKind::None:
        return {};
    case TGrid::FooterKind::Text:
        return c.footerText;
    case TGrid::FooterKind::Custom:
        return c.footerText + custom;
    case TGrid::FooterKind::Count:
        // A list that could not be read does not say it has no rows; a count shown without a
        // caption gets one then, so that the words are not taken for the next column's.
        if (count < 0)
            return (c.footerText.isEmpty() ? kRowCountCaption : c.footerText) + kListNotRead;
        return c.footerText + QString::number(count);
    case TGrid::FooterKind::Sum:
        return c.footerText + (c.format.footerFormat.isEmpty() ? variantText(sum) : formatFloat(c.format.footerFormat, sum));
    }
    return {};
}

// =============================================================================================
// Footer

TGridFooter::TGridFooter(TGrid* grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("gridFooter"));
    setAutoFillBackground(true);
}

QSize TGridFooter::sizeHint() const
{
    // The height is one text line plus 10 px of padding. The width is nominal, since the grid's
    // layout sets the real one.
    return QSize(100, fontMetrics().height() + 10);
}

// Keeps the texts only for columns with a footer, keyed by grid column. The whole bar is hidden
// when no column has a footer.
void TGridFooter::recompute()
{
    m_texts.clear();
    bool any = false;
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        if (m_grid->columnAt(c).footerKind == TGrid::FooterKind::None)
            continue;
        any = true;
        m_texts.insert(c, m_grid->footerValueText(c));
    }
    setVisible(any);
    update();
}

int TGridFooter::columnAt(int x) const
{
    QTableView* view = m_grid->view();
    // origin is the x of the view's viewport in footer coordinates. Both widgets are mapped
    // through the grid, so header positions, which are relative to the viewport, line up with
    // footer x.
    const int origin = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
    // logicalIndexAt gives -1 beyond the last section, and columnAt passes that through as the
    // result for no column.
    return view->horizontalHeader()->logicalIndexAt(x - origin);
}

bool TGridFooter::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int c = columnAt(help->pos().x());
        // A position with no column, or a column with no tip, hides any tooltip that is showing.
        // The event is consumed either way.
        const QString tip = c < 0 || c >= m_grid->columnCount() ? QString() : m_grid->footerToolTip(m_grid->columnAt(c).field);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(e);
}

void TGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    QTableView* view = m_grid->view();
    QHeaderView* header = view->horizontalHeader();
    const int origin = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
    const int viewportRight = origin + view->viewport()->width();
    // The clip keeps cells scrolled out of the viewport from drawing over the strip beside it.
    p.setClipRect(QRect(origin, 0, view->viewport()->width(), height()));
    QColor line = pal.color(QPalette::Mid);
    p.setPen(line);
    p.drawLine(0, 0, width(), 0);
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        // sectionViewportPosition already includes the horizontal scroll, so the footer cells move
        // with the columns.
        const int x = origin + header->sectionViewportPosition(logical);
        const int w = header->sectionSize(logical);
        if (x > viewportRight || x + w < origin)
            continue;
        const QRect cell(x, 1, w, height() - 2);
        p.setPen(line);
        p.drawLine(cell.right(), cell.top() + 2, cell.right(), cell.bottom() - 2);
        const QString t = m_texts.value(logical);
        if (t.isEmpty())
            continue;
        const QColor own = logical < m_grid->columnCount() ? m_grid->columnAt(logical).footerColor : QColor();
        p.setPen(own.isValid() ? own : pal.color(QPalette::WindowText));
        const Qt::Alignment align = m_grid->isNumericColumn(logical) ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
        // The 4 px left and 5 px right insets are why 9 is taken from the width before eliding.
        p.drawText(cell.adjusted(4, 0, -5, 0), static_cast<int>(align),
                   fontMetrics().elidedText(t, Qt::ElideRight, std::max(0, w - 9)));
    }
}

