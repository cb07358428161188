/*
 * A print preview dialog over a report's prepared engine. TReportPagesView stacks the pages one
 * under another with a gap between them and sizes itself to the whole stack. It renders each page
 * only when that page is painted, and keeps the image in a per-page cache that is cleared whenever
 * the engine or the zoom changes. TReportPreview holds the toolbar, the scroll area and the page
 * label. Navigation scrolls to a page's top, and user scrolling works out the current page again;
 * m_scrolling stops the two from feeding back into each other. Zoom comes from the combo box text,
 * the fit modes are recomputed on resize, and the first show switches to page width when the page
 * is wider than the room at 100%.
 */
#include "platform/report/reportpreview.h"

#include "core/common/prompt.h"
#include "platform/report/report.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Also the margin above the first page and at the left and right. pageTop, pageAt and the fit
// calculations all depend on this value.
constexpr int kGap = 16;       // desk between pages, pixels
// Zoom 1 maps millimetres to pixels at 96 dpi. A 297 mm side becomes 297 / 25.4 × 96 ≈ 1122.5,
// rounded to 1123 px.
constexpr double kScreenDpi = 96;
// Must stay in ascending order: zoomIn takes the first step above the current zoom and zoomOut the
// last step below it. A step is read by stripping "%" and dividing by 100.
const char* const kZoomSteps[] = {"50%", "75%", "100%", "125%", "150%", "200%"};
const QString kFitWidth = QStringLiteral("页宽");
const QString kFitPage = QStringLiteral("整页");

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------- pages view

TReportPagesView::TReportPagesView(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills its whole event rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TReportPagesView::setEngine(const TReportEngine* engine)
{
    m_engine = engine;
    // Cached images belong to the previous engine or zoom and would show stale or wrongly sized
    // pages.
    m_cache.clear();
    relayout();
}

void TReportPagesView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    m_cache.clear();
    relayout();
}

QSize TReportPagesView::pageSizePx() const
{
    if (!m_engine)
        return QSize();
    const QSizeF mm = m_engine->pageSizeMm();
    return QSize(int(std::lround(mm.width() / 25.4 * kScreenDpi * m_zoom)), int(std::lround(mm.height() / 25.4 * kScreenDpi * m_zoom)));
}

void TReportPagesView::relayout()
{
    const int pages = m_engine ? m_engine->pageCount() : 0;
    const QSize ps = pageSizePx();
    // Width is one page plus a gap on each side. Height is pages × (page height + gap) + one gap;
    // for 3 pages 1123 px high that is 3 × 1139 + 16 = 3433.
    setFixedSize(ps.width() + 2 * kGap, pages * (ps.height() + kGap) + kGap);
    update();
}

int TReportPagesView::pageTop(int page) const
{
    // With 1123 px pages, page 2 starts at 16 + 2 × 1139 = 2294.
    return kGap + page * (pageSizePx().height() + kGap);
}

int TReportPagesView::pageAt(int y) const
{
    const int step = pageSizePx().height() + kGap;
    if (!m_engine || step <= 0)
        return 0;
    // Half a gap is subtracted, so a point in the lower half of a gap counts as the next page. The
    // result is clamped to the last page, and is 0 without an engine or page height.
    return std::clamp((y - kGap / 2) / step, 0, std::max(0, m_engine->pageCount() - 1));
}

void TReportPagesView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
    if (!m_engine)
        return;
    const QSize ps = pageSizePx();
    const qreal dpr = devicePixelRatioF();
    for (int i = 0; i < m_engine->pageCount(); ++i) {
        const QRect r(kGap, pageTop(i), ps.width(), ps.height());
        // The rectangle is widened by 4 px so the 3 px drop shadow is repainted when only it is
        // exposed.
        if (!r.adjusted(0, 0, 4, 4).intersects(event->rect()))
            continue;
        auto it = m_cache.find(i);
        if (it == m_cache.end()) {
            // Rendered at the device pixel ratio so high-dpi screens get a sharp image. Setting
            // the ratio makes drawImage fit it back into r in logical pixels.
            QImage img = m_engine->renderPage(i, kScreenDpi * m_zoom * dpr);
            img.setDevicePixelRatio(dpr);
            it = m_cache.insert(i, img);
        }
        p.fillRect(r.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.drawImage(r, it.value());
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// ---------------------------------------------------------------------------- preview dialog

TReportPreview::TReportPreview(TReport* report, QWidget* parent)
    : QDialog(parent), m_report(report), m_engine(&report->prepare())
{
    setObjectName(QStringLiteral("TReportPreview"));
    const QString title = report->templ().title;
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : title + QStringLiteral(" - 打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // the whole screen for the page: a smaller window cut the page's right edge
    fitWindowToScreen(*this, 1000, 820);
    setWindowState(windowState() | Qt::WindowMaximized);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    auto* hb = new QHBoxLayout(bar);
    hb->setContentsMargins(6, 4, 6, 4);
    hb->setSpacing(4);

    QToolButton* print = toolButton(bar, QStringLiteral("btnPrint"), QStringLiteral("打印(&P)"), QStringLiteral("打印 (Ctrl+P)"));
    QToolButton* pdf = toolButton(bar, QStringLiteral("btnPdf"), QStringLiteral("导出PDF(&E)"), QStringLiteral("保存为 PDF 文件"));
    m_first = toolButton(bar, QStringLiteral("btnFirst"), QStringLiteral("首页"), QStringLiteral("第一页 (Home)"));
    m_prev = toolButton(bar, QStringLiteral("btnPrev"), QStringLiteral("上一页"), QStringLiteral("上一页 (PgUp)"));
    m_next = toolButton(bar, QStringLiteral("btnNext"), QStringLiteral("下一页"), QStringLiteral("下一页 (PgDn)"));
    m_last = toolButton(bar, QStringLiteral("btnLast"), QStringLiteral("末页"), QStringLiteral("最后一页 (End)"));
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setMinimumWidth(120);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    QToolButton* zoomOut = toolButton(bar, QStringLiteral("btnZoomOut"), QStringLiteral("缩小"), QStringLiteral("缩小 (Ctrl+-)"));
    QToolButton* zoomIn = toolButton(bar, QStringLiteral("btnZoomIn"), QStringLiteral("放大"), QStringLiteral("放大 (Ctrl++)"));
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("cmbZoom"));
    for (const char* z : kZoomSteps)
        m_zoom->addItem(QString::fromLatin1(z));
    m_zoom->addItem(kFitWidth);
    m_zoom->addItem(kFitPage);
    // Set before currentTextChanged is connected, so no zoom is applied before the scroll area and
    // view exist. The constructor calls applyZoom explicitly at its end.
    m_zoom->setCurrentText(QStringLiteral("100%"));
    QToolButton* close = toolButton(bar, QStringLiteral("btnClose"), QStringLiteral("关闭(Esc)"), QStringLiteral("关闭预览"));

    hb->addWidget(print);
    hb->addWidget(pdf);
    hb->addSpacing(12);
    hb->addWidget(m_first);
    hb->addWidget(m_prev);
    hb->addWidget(m_pageLabel);
    hb->addWidget(m_next);
    hb->addWidget(m_last);
    hb->addSpacing(12);
    hb->addWidget(zoomOut);
    hb->addWidget(m_zoom);
    hb->addWidget(zoomIn);
    hb->addStretch(1);
    hb->addWidget(close);

    m_view = new TReportPagesView;
    m_view->setObjectName(QStringLiteral("pagesView"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pagesScroll"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::StrongFocus);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(bar);
    v->addWidget(m_scroll, 1);

    // The engine must be set before applyZoom, which reads page sizes through the view.
    m_view->setEngine(m_engine);

    connect(print, &QToolButton::clicked, this, &TReportPreview::printReport);
    connect(pdf, &QToolButton::clicked, this, &TReportPreview::savePdf);
    connect(m_first, &QToolButton::clicked, this, &TReportPreview::firstPage);
    connect(m_prev, &QToolButton::clicked, this, &TReportPreview::previousPage);
    connect(m_next, &QToolButton::clicked, this, &TReportPreview::nextPage);
    connect(m_last, &QToolButton::clicked, this, &TReportPreview::lastPage);
    connect(zoomIn, &QToolButton::clicked, this, &TReportPreview::zoomIn);
    connect(zoomOut, &QToolButton::clicked, this, &TReportPreview::zoomOut);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_zoom, &QComboBox::currentTextChanged, this, [this] { applyZoom(); });
    // Only changes the user makes count; changes made by goToPage are ignored through m_scrolling.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncCurrentFromScroll(); });

    applyZoom();
}

int TReportPreview::pageCount() const
{
    return m_engine->pageCount();
}

double TReportPreview::zoom() const
{
    return m_view->zoom();
}

void TReportPreview::setZoomText(const QString& text)
{
    m_zoom->setCurrentText(text);
    applyZoom();
}

void TReportPreview::applyZoom()
{
    const QString t = m_zoom->currentText();
    const QSizeF mm = m_engine->pageSizeMm();
    const double wAt1 = mm.width() / 25.4 * kScreenDpi;
    const double hAt1 = mm.height() / 25.4 * kScreenDpi;
    const QSize avail = m_scroll->viewport()->size();
    double z = 1.0;
    if (t == kFitWidth)
        z = (avail.width() - 2 * kGap - 4) / wAt1;
    else if (t == kFitPage)
        z = std::min((avail.width() - 2 * kGap - 4) / wAt1, (avail.height() - 2 * kGap) / hAt1);
    else
        z = QString(t).remove(u'%').toDouble() / 100.0;
    if (!(z > 0))
        z = 1.0;
    // The current page is saved first because setZoom resizes the view. That can move the scroll
    // bar and let syncCurrentFromScroll overwrite m_current before goToPage scrolls back to it.
    const int keep = m_current;
    m_view->setZoom(z);
    goToPage(keep);
}

void TReportPreview::zoomIn()
{
    const double z = zoom();
    for (const char* s : kZoomSteps) {
        const double v = QString::fromLatin1(s).remove(u'%').toDouble() / 100.0;
        // The 0.01 tolerance skips the step equal to the current zoom. At page width 1.04, zoomIn
        // goes to 125%; at 200% or above nothing happens.
        if (v > z + 0.01) {
            setZoomText(QString::fromLatin1(s));
            return;
        }
    }
}

void TReportPreview::zoomOut()
{
    const double z = zoom();
    for (int i = int(std::size(kZoomSteps)) - 1; i >= 0; --i) {
        const double v = QString::fromLatin1(kZoomSteps[i]).remove(u'%').toDouble() / 100.0;
        if (v < z - 0.01) {
            setZoomText(QString::fromLatin1(kZoomSteps[i]));
            return;
        }
    }
}

void TReportPreview::goToPage(int page)
{
    m_current = std::clamp(page, 0, std::max(0, pageCount() - 1));
    // Without the flag, the scroll signal would replace the page just chosen with pageAt's result.
    // Near the end that could be an earlier page, because the last page's top cannot always reach
    // the viewport's top. The minus 8 leaves a strip of desk above the page.
    m_scrolling = true;
    m_scroll->verticalScrollBar()->setValue(m_view->pageTop(m_current) - 8);
    m_scrolling = false;
    updateState();
}

void TReportPreview::syncCurrentFromScroll()
{
    if (m_scrolling)
        return;
    // The page one third of the way down the viewport counts as current.
    const int y = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3;
    m_current = m_view->pageAt(y);
    updateState();
}

void TReportPreview::updateState()
{
    const int n = pageCount();
    // With no pages the label shows 0 of 0, and all four navigation buttons are disabled.
    m_pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(n ? m_current + 1 : 0).arg(n));
    m_first->setEnabled(m_current > 0);
    m_prev->setEnabled(m_current > 0);
    m_next->setEnabled(m_current < n - 1);
    m_last->setEnabled(m_current < n - 1);
}

void TReportPreview::printReport()
{
    m_report->print(true, this);
}

void TReportPreview::savePdf()
{
    // The suggested name is the template title, then the report file's base name, then a fixed
    // name, placed under the Documents folder. An empty path returned by choosePdfFile ends the
    // save with no message.
    QString base = m_report->templ().title;
    if (base.isEmpty())
        base = QFileInfo(m_report->fileName()).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("报表");
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = reportUiHooks().choosePdfFile(this, QDir(dir).filePath(base + QStringLiteral(".pdf")));
    if (path.isEmpty())
        return;
    QString err;
    if (!m_report->exportPdf(path, &err))
        showMsg(err);
    else
        showMsg(QStringLiteral("PDF 文件已保存：\n%1").arg(QDir::toNativeSeparators(path)));
}

void TReportPreview::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown: nextPage(); return;
    case Qt::Key_PageUp: previousPage(); return;
    case Qt::Key_Home: firstPage(); return;
    case Qt::Key_End: lastPage(); return;
    case Qt::Key_P:
        if (ctrl) {
            printReport();
            return;
        }
        break;
    case Qt::Key_Plus:
    // Ctrl with "=" also zooms in, so Ctrl and the plus key work without Shift. Keys not handled
    // here go to QDialog, which closes the preview on Esc.
    case Qt::Key_Equal:
        if (ctrl) {
            zoomIn();
            return;
        }
        break;
    case Qt::Key_Minus:
        if (ctrl) {
            zoomOut();
            return;
        }
        break;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

void TReportPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The check runs only at the first show, because the viewport's real width is known only once
    // the dialog is shown.
    if (m_fitChecked)
        return;
    m_fitChecked = true;
    // a page wider than the room at 100% (a landscape page, a small screen) opens at its width
    const double wide = m_engine->pageSizeMm().width() / 25.4 * kScreenDpi * m_view->zoom() + 2 * kGap + 4;
    if (wide > m_scroll->viewport()->width())
        setZoomText(kFitWidth);
}

void TReportPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QString t = m_zoom->currentText();
    // Only the fit modes depend on the window size; a fixed percentage stays as it is.
    if (t == kFitWidth || t == kFitPage)
        applyZoom();
}
