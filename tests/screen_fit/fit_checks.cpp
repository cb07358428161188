/*
 * Measures how wide buttons and list columns must be to show their text and pictures whole, using
 * font metrics and style pixel metrics, and compares that with the width they actually have. Each
 * shortfall becomes one line of text, "name 「text」 need/width", so a test can print everything cut
 * at once. The column check asks columnNeed for every shown column and looks for the list's footer
 * by its class name. Setting the ORV_FIT_SHOTS variable makes keepShot save a picture of what was
 * measured.
 */
#include "fit_checks.h"

#include "widgets/grid.h"

#include <QAbstractButton>
#include <QDir>
#include <QPixmap>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace {

// Only the first 60 rows are measured, so a long list costs no more than that.
constexpr int kRowsLooked = 60;

// Returns the first direct child whose class is named TGridFooter, or nullptr when the list has no
// footer.
QWidget* footerOf(TGrid* g)
{
    for (QWidget* c : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (QLatin1String(c->metaObject()->className()) == QLatin1String("TGridFooter"))
            return c;
    return nullptr;
}

} // namespace

QStringList cutButtons(QWidget* page)
{
    QStringList cut;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
        // A button is skipped when it or any parent up to page is hidden.
        if (!b->isVisibleTo(page) || !b->isVisible())
            continue;
        // Ampersands are dropped because they mark a shortcut and are not drawn.
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        int room = 0;
        int need = 0;
        if (auto* pb = qobject_cast<QPushButton*>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(pb);
            opt.text = pb->text();
            // The room is the style's contents rectangle, which is the button's width less its
            // frame and padding.
            room = pb->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, pb).width();
            need = text.isEmpty() ? 0 : pb->fontMetrics().horizontalAdvance(text);
            // The icon adds its width plus a 4 px gap when there is a caption; a 60 px caption
            // with a 16 px icon needs 80.
            if (!pb->icon().isNull())
                need += pb->iconSize().width() + (text.isEmpty() ? 0 : 4);
        } else if (auto* tb = qobject_cast<QToolButton*>(b)) {
            // Tool buttons with no parent widget are skipped, as are auto-raised ones on a tab
            // bar.
            if (!qobject_cast<QWidget*>(tb->parent()) || (tb->autoRaise() && tb->parentWidget()->inherits("QTabBar")))
                continue;
            // a tool button's frame takes a few pixels on each side
            room = tb->width() - 6;
            // Text counts unless the button is icon-only and has an icon; the icon counts unless
            // the button is text-only.
            const bool showsText = tb->toolButtonStyle() != Qt::ToolButtonIconOnly || tb->icon().isNull();
            const bool showsIcon = tb->toolButtonStyle() != Qt::ToolButtonTextOnly && !tb->icon().isNull();
            if (showsText && !text.isEmpty())
                need = tb->fontMetrics().horizontalAdvance(text);
            // Beside the text, the icon adds its width plus 4; otherwise the wider of the two is
            // taken.
            if (showsIcon)
                need = tb->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? need + tb->iconSize().width() + 4
                                                                               : std::max(need, tb->iconSize().width());
        } else if (b->inherits("QCheckBox") || b->inherits("QRadioButton")) {
            // the tick or dot, the gap after it and the caption
            const bool check = b->inherits("QCheckBox");
            // Check boxes and radio buttons get the whole widget width, and the need is indicator,
            // spacing and caption.
            room = b->width();
            need = b->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, b)
                   + b->style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, b)
                   + b->fontMetrics().horizontalAdvance(text);
        } else {
            // Any other kind of button is not checked.
            continue;
        }
        // The printed text keeps its ampersands.
        if (need > room)
            cut << QStringLiteral("%1 「%2」 %3/%4").arg(b->objectName(), b->text()).arg(need).arg(room);
    }
    return cut;
}

// The need is the largest of three widths: the header caption plus two header margins plus 2, each
// measured cell plus 8, and the footer text plus 9. A 50 px caption with 4 px margins needs 60.
int columnNeed(TGrid* g, int i)
{
    QTableView* v = g->view();
    QHeaderView* h = v->horizontalHeader();
    const TGrid::Column& c = g->columnAt(i);
    // the header's margins and a sort arrow beside the caption
    int need = h->fontMetrics().horizontalAdvance(c.caption) + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 2;
    const QFontMetrics cells = v->fontMetrics();
    const int rows = std::min(g->rowCount(), kRowsLooked);
    for (int r = 0; r < rows; ++r)
        need = std::max(need, cells.horizontalAdvance(g->displayText(r, c.field)) + 8);
    // With no footer, or an empty footer text, only the caption and the cells count.
    if (QWidget* f = footerOf(g)) {
        const QString t = g->footerText(c.field);
        if (!t.isEmpty())
            need = std::max(need, f->fontMetrics().horizontalAdvance(t) + 9);
    }
    return need;
}

QStringList cutColumns(QWidget* w)
{
    QStringList cut;
    for (TGrid* g : w->findChildren<TGrid*>()) {
        if (!g->isVisible())
            continue;
        QHeaderView* h = g->view()->horizontalHeader();
        QStringList cutHere;
        int all = 0;
        for (int i = 0; i < g->columnCount(); ++i) {
            // Hidden columns neither count toward the total nor get reported.
            if (h->isSectionHidden(i))
                continue;
            const int need = columnNeed(g, i);
            all += need;
            if (h->sectionSize(i) < need)
                cutHere << QStringLiteral("%1.%2 「%3」 %4/%5")
                               .arg(g->objectName(), g->columnAt(i).field, g->columnAt(i).caption)
                               .arg(need)
                               .arg(h->sectionSize(i));
        }
        // Cut columns are reported only when all shown columns could fit the viewport. For
        // example, needs of 300 and 400 in a 650 px viewport report nothing.
        if (all <= g->view()->viewport()->width())
            cut += cutHere;
    }
    return cut;
}

void keepShot(QWidget* w, const QString& name)
{
    // When the variable is unset or empty, no picture is saved; otherwise it is saved as name.png
    // in that folder.
    const QString folder = qEnvironmentVariable("ORV_FIT_SHOTS");
    if (!folder.isEmpty())
        w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
