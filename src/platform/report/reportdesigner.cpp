#include "platform/report/reportdesigner.h"

#include "core/common/prompt.h"
#include "core/common/prompt.h"
#include "platform/report/report.h"
#include "platform/report/reportcatalog.h"
#include "platform/report/reportengine.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Keeps a scroll area as wide as the widget in it needs (its vertical scroll bar included).
class TPanelWidthKeeper : public QObject
{
public:
    TPanelWidthKeeper(QScrollArea* area, QWidget* panel) : QObject(panel), m_area(area), m_panel(panel) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show || e->type() == QEvent::FontChange) {
            const int need = m_panel->minimumSizeHint().width() + m_area->verticalScrollBar()->sizeHint().width() +
                             2 * m_area->frameWidth() + 2;
            m_area->setMinimumWidth(qMax(270, need));
        }
        return false;
    }

private:
    QScrollArea* m_area;
    QWidget* m_panel;
};

} // namespace

namespace {

constexpr double kScreenDpi = 96;
constexpr int kBandGap = 6;
constexpr int kHandle = 7;
const QColor kStripColor(0xDD, 0xE6, 0xF0);
const QColor kSelectColor(0x1E, 0x6F, 0xD9);

const TRptBandType kAllBands[] = {
    TRptBandType::ReportTitle, TRptBandType::PageHeader, TRptBandType::ColumnHeader, TRptBandType::MasterData,
    TRptBandType::LabelData,   TRptBandType::Summary,    TRptBandType::PageFooter,
};

double bandWidthMm(const TRptTemplate& t, const TRptBand& b)
{
    return b.type == TRptBandType::LabelData ? b.labelWidth : t.page.contentWidth();
}

double bandHeightMm(const TRptBand& b)
{
    return b.type == TRptBandType::LabelData ? b.labelHeight : b.height;
}

// Draws one object as it will print, its tags shown as written.
void paintDesignObject(QPainter& p, const TRptObject& o, const TRptPage& page, const QPointF& bandOrigin, double zoom)
{
    const double dpi = p.device()->logicalDpiX();
    const double unit = dpi / 25.4;
    p.save();
    p.translate(bandOrigin);
    p.scale(kScreenDpi * zoom / dpi, kScreenDpi * zoom / dpi);
    const TRptPaintEnv env{&page, unit};
    const QRectF r(o.x * unit, o.y * unit, o.w * unit, o.h * unit);
    switch (o.type) {
    case TRptObjectType::Text: {
        TRptObject shown = o;
        shown.shrinkToFit = false;  // the design shows the tags at their real size
        paintReportText(p, shown, r, env, o.text);
        break;
    }
    case TRptObjectType::Line: paintReportLine(p, o, QRectF(0, 0, 0, 0), env); break;
    case TRptObjectType::Rect: paintReportRect(p, o, r, env); break;
    case TRptObjectType::Barcode: {
        paintReportBarcode(p, o, r, env, QStringLiteral("6901234567892"));
        QFont f = reportFont(o, page);
        f.setPointSizeF(7);
        p.setFont(f);
        p.setPen(kSelectColor);
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, o.text);
        break;
    }
    case TRptObjectType::Image: {
        QPen pen(Qt::gray);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter | Qt::TextWrapAnywhere, QStringLiteral("图片\n") + o.text);
        break;
    }
    }
    p.restore();
}

} // namespace

// ---------------------------------------------------------------------------- canvas

TReportDesignCanvas::TReportDesignCanvas(TRptTemplate* tpl, QWidget* parent) : QWidget(parent), m_tpl(tpl)
{
    setObjectName(QStringLiteral("designCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xB8, 0xB8, 0xB8));
    setPalette(pal);
    relayout();
}

void TReportDesignCanvas::setZoom(double z)
{
    m_zoom = std::clamp(z, 0.5, 4.0);
    relayout();
}

double TReportDesignCanvas::pxPerMm() const
{
    return kScreenDpi / 25.4 * m_zoom;
}

void TReportDesignCanvas::select(int band, int object)
{
    if (band < 0 || band >= m_tpl->bands.size()) {
        band = -1;
        object = -1;
    } else if (object >= m_tpl->bands.at(band).objects.size()) {
        object = -1;
    }
    m_band = band;
    m_object = object;
    update();
    emit selectionChanged();
}

int TReportDesignCanvas::bandTop(int band) const
{
    double y = kMarginPx;
    for (int i = 0; i < band; ++i)
        y += kStrip + bandHeightMm(m_tpl->bands.at(i)) * pxPerMm() + kBandGap;
    return int(std::lround(y));
}

QRectF TReportDesignCanvas::contentRect(int band) const
{
    const TRptBand& b = m_tpl->bands.at(band);
    return QRectF(kMarginPx, bandTop(band) + kStrip, bandWidthMm(*m_tpl, b) * pxPerMm(), bandHeightMm(b) * pxPerMm());
}

QRectF TReportDesignCanvas::bandRect(int band) const
{
    if (band < 0 || band >= m_tpl->bands.size())
        return QRectF();
    return contentRect(band);
}

QRectF TReportDesignCanvas::objectRect(int band, int object) const
{
    if (band < 0 || band >= m_tpl->bands.size() || object < 0 || object >= m_tpl->bands.at(band).objects.size())
        return QRectF();
    const TRptObject& o = m_tpl->bands.at(band).objects.at(object);
    const QRectF c = contentRect(band);
    const double k = pxPerMm();
    QRectF r(c.left() + o.x * k, c.top() + o.y * k, o.w * k, o.h * k);
    r = r.normalized();
    if (o.type == TRptObjectType::Line)
        r.adjust(-3, -3, 3, 3);
    return r;
}

double TReportDesignCanvas::snap(double mm) const
{
    return std::round(mm * 2) / 2;
}

void TReportDesignCanvas::relayout()
{
    double w = m_tpl->page.contentWidth();
    for (const TRptBand& b : m_tpl->bands)
        w = std::max(w, bandWidthMm(*m_tpl, b));
    const int h = m_tpl->bands.isEmpty() ? kMarginPx * 2 + 40 : bandTop(int(m_tpl->bands.size())) + kMarginPx;
    setMinimumSize(int(w * pxPerMm()) + 2 * kMarginPx, h);
    resize(minimumSize());
    update();
}

void TReportDesignCanvas::templateChanged()
{
    if (m_band >= m_tpl->bands.size())
        m_band = -1;
    if (m_band < 0 || m_object >= m_tpl->bands.at(m_band).objects.size())
        m_object = -1;
    relayout();
}

void TReportDesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_tpl->bands.isEmpty()) {
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("报表中还没有区域：请用“添加区域”开始设计。"));
        return;
    }
    for (int i = 0; i < m_tpl->bands.size(); ++i) {
        const TRptBand& b = m_tpl->bands.at(i);
        const QRectF c = contentRect(i);
        const QRectF strip(c.left(), c.top() - kStrip, std::max(c.width(), 160.0), kStrip);
        p.fillRect(strip, i == m_band && m_object < 0 ? kSelectColor.lighter(160) : kStripColor);
        p.setPen(QColor(0x33, 0x33, 0x33));
        QString caption = bandTypeCaption(b.type);
        if (b.isData())
            caption += QStringLiteral("：") + (b.dataSet.isEmpty() ? QStringLiteral("（未指定数据集）") : b.dataSet);
        if (b.type == TRptBandType::MasterData && !b.rowsPerPage.isEmpty())
            caption += QStringLiteral("　每页行数：") + b.rowsPerPage;
        if (b.type == TRptBandType::LabelData)
            caption += QStringLiteral("　%1 列 × %2 行").arg(b.columns).arg(b.rows);
        QFont sf = font();
        sf.setPointSizeF(8.5);
        p.setFont(sf);
        p.drawText(strip.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);

        p.fillRect(c, Qt::white);
        // Light millimetre grid every 5 mm.
        p.setPen(QColor(0xEE, 0xEE, 0xEE));
        for (double x = 5; x < bandWidthMm(*m_tpl, b); x += 5)
            p.drawLine(QPointF(c.left() + x * pxPerMm(), c.top()), QPointF(c.left() + x * pxPerMm(), c.bottom()));
        p.save();
        p.setClipRect(c.adjusted(-2, -2, 2, 2));
        for (const TRptObject& o : b.objects)
            paintDesignObject(p, o, m_tpl->page, c.topLeft(), m_zoom);
        p.restore();
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1, Qt::DashLine));
        p.drawRect(c);
    }
    if (m_band >= 0 && m_object >= 0) {
        const QRectF r = objectRect(m_band, m_object);
        p.setPen(QPen(kSelectColor, 1.2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(Qt::NoPen);
        p.setBrush(kSelectColor);
        p.drawRect(QRectF(r.right() - kHandle / 2.0, r.bottom() - kHandle / 2.0, kHandle, kHandle));
    }
}

void TReportDesignCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const QPointF pos = event->position();
    m_drag = Drag::None;
    m_dragged = false;
    m_pressPos = pos;
    if (event->button() != Qt::LeftButton)
        return;
    // The selected object's resize handle comes first, then objects from the top of the pile.
    if (m_band >= 0 && m_object >= 0) {
        const QRectF r = objectRect(m_band, m_object);
        const QRectF handle(r.right() - kHandle, r.bottom() - kHandle, 2 * kHandle, 2 * kHandle);
        if (handle.contains(pos)) {
            m_drag = Drag::Resize;
            m_pressObject = m_tpl->bands.at(m_band).objects.at(m_object);
            return;
        }
    }
    for (int b = int(m_tpl->bands.size()) - 1; b >= 0; --b) {
        const TRptBand& band = m_tpl->bands.at(b);
        for (int o = int(band.objects.size()) - 1; o >= 0; --o) {
            if (objectRect(b, o).contains(pos)) {
                select(b, o);
                m_drag = Drag::Move;
                m_pressObject = band.objects.at(o);
                return;
            }
        }
    }
    for (int b = 0; b < m_tpl->bands.size(); ++b) {
        const QRectF c = contentRect(b);
        if (std::abs(pos.y() - c.bottom()) <= 4 && pos.x() >= c.left() && pos.x() <= c.right()) {
            select(b, -1);
            m_drag = Drag::BandHeight;
            m_pressHeight = bandHeightMm(m_tpl->bands.at(b));
            return;
        }
        if (c.adjusted(0, -kStrip, 0, 0).contains(pos)) {
            select(b, -1);
            return;
        }
    }
    select(-1, -1);
}

void TReportDesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (m_drag == Drag::None) {
        bool edge = false;
        for (int b = 0; b < m_tpl->bands.size() && !edge; ++b) {
            const QRectF c = contentRect(b);
            edge = std::abs(pos.y() - c.bottom()) <= 4 && pos.x() >= c.left() && pos.x() <= c.right();
        }
        setCursor(edge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    const double dx = (pos.x() - m_pressPos.x()) / pxPerMm();
    const double dy = (pos.y() - m_pressPos.y()) / pxPerMm();
    if (std::abs(dx) < 0.25 && std::abs(dy) < 0.25 && !m_dragged)
        return;
    m_dragged = true;
    if (m_drag == Drag::BandHeight) {
        TRptBand& b = m_tpl->bands[m_band];
        const double h = std::max(2.0, snap(m_pressHeight + dy));
        if (b.type == TRptBandType::LabelData)
            b.labelHeight = b.height = h;
        else
            b.height = h;
        relayout();
        return;
    }
    TRptBand& band = m_tpl->bands[m_band];
    TRptObject& o = band.objects[m_object];
    const double bw = bandWidthMm(*m_tpl, band);
    const double bh = bandHeightMm(band);
    if (m_drag == Drag::Move) {
        o.x = std::clamp(snap(m_pressObject.x + dx), 0.0, std::max(0.0, bw - 1));
        o.y = std::clamp(snap(m_pressObject.y + dy), 0.0, std::max(0.0, bh - 0.5));
    } else if (m_drag == Drag::Resize) {
        if (o.type == TRptObjectType::Line) {
            o.w = snap(m_pressObject.w + dx);
            o.h = snap(m_pressObject.h + dy);
        } else {
            o.w = std::max(1.0, snap(m_pressObject.w + dx));
            o.h = std::max(1.0, snap(m_pressObject.h + dy));
        }
    }
    update();
}

void TReportDesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    const bool changed = m_drag != Drag::None && m_dragged;
    m_drag = Drag::None;
    m_dragged = false;
    if (changed)
        emit edited();
}

void TReportDesignCanvas::keyPressEvent(QKeyEvent* event)
{
    if (m_band < 0 || m_object < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -0.5; break;
    case Qt::Key_Right: dx = 0.5; break;
    case Qt::Key_Up: dy = -0.5; break;
    case Qt::Key_Down: dy = 0.5; break;
    default: QWidget::keyPressEvent(event); return;
    }
    TRptObject& o = m_tpl->bands[m_band].objects[m_object];
    if (event->modifiers() & Qt::ShiftModifier) {
        o.w = o.type == TRptObjectType::Line ? o.w + dx : std::max(1.0, o.w + dx);
        o.h = o.type == TRptObjectType::Line ? o.h + dy : std::max(1.0, o.h + dy);
    } else {
        o.x = std::max(0.0, o.x + dx);
        o.y = std::max(0.0, o.y + dy);
    }
    update();
    emit edited();
}

// ---------------------------------------------------------------------------- designer

TReportDesigner::TReportDesigner(const QString& path, QWidget* parent) : QDialog(parent), m_path(path)
{
    ensureReportFonts();
    setObjectName(QStringLiteral("TReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    fitWindowToScreen(*this, 1280, 860);

    TRptTemplate loaded;
    m_status = loadTemplateFile(path, &loaded, &m_loadError);
    if (m_status == TRptLoadStatus::Loaded)
        m_tpl = loaded;
    else if (m_status == TRptLoadStatus::Missing)
        m_tpl = newReportTemplate(QFileInfo(path).fileName());
    buildUi();
    updateTitle();
}

void TReportDesigner::buildUi()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("designerToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [&](const QString& name, const QString& text, const QKeySequence& key = QKeySequence()) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QStringLiteral(")"));
        }
        bar->addAction(a);
        return a;
    };
    m_save = action(QStringLiteral("actSave"), QStringLiteral("保存"), QKeySequence::Save);
    QAction* preview = action(QStringLiteral("actPreview"), QStringLiteral("预览"), QKeySequence(Qt::Key_F9));
    bar->addSeparator();
    QAction* page = action(QStringLiteral("actPage"), QStringLiteral("页面设置"));
    QAction* vars = action(QStringLiteral("actVariables"), QStringLiteral("变量"));
    QAction* fields = action(QStringLiteral("actDataSets"), QStringLiteral("数据集字段"));
    bar->addSeparator();
    QAction* addText = action(QStringLiteral("actText"), QStringLiteral("文本"));
    QAction* addLine = action(QStringLiteral("actLine"), QStringLiteral("线条"));
    QAction* addRect = action(QStringLiteral("actRect"), QStringLiteral("矩形"));
    QAction* addImage = action(QStringLiteral("actImage"), QStringLiteral("图片"));
    QAction* addBarcode = action(QStringLiteral("actBarcode"), QStringLiteral("条码"));
    auto* bandButton = new QToolButton(bar);
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    bandButton->setText(QStringLiteral("添加区域"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto* bandMenu = new QMenu(bandButton);
    for (TRptBandType t : kAllBands) {
        QAction* a = bandMenu->addAction(bandTypeCaption(t));
        a->setObjectName(QStringLiteral("actBand") + bandTypeTag(t));
        connect(a, &QAction::triggered, this, [this, t] { addBand(t); });
    }
    connect(bandMenu, &QMenu::aboutToShow, this, [this, bandMenu] {
        for (QAction* a : bandMenu->actions()) {
            const QString tag = a->objectName().mid(7);
            bool taken = false;
            for (const TRptBand& b : m_tpl.bands)
                taken = taken || bandTypeTag(b.type) == tag ||
                        (b.isData() && (tag == QLatin1String("MasterData") || tag == QLatin1String("LabelData")));
            a->setEnabled(!taken);
        }
    });
    bandButton->setMenu(bandMenu);
    bar->addWidget(bandButton);
    QAction* del = action(QStringLiteral("actDelete"), QStringLiteral("删除"), QKeySequence::Delete);
    bar->addSeparator();
    auto* zoom = new QComboBox(bar);
    zoom->setObjectName(QStringLiteral("cmbDesignZoom"));
    zoom->addItems({QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    zoom->setCurrentText(QStringLiteral("100%"));
    bar->addWidget(zoom);
    bar->addSeparator();
    QAction* close = action(QStringLiteral("actClose"), QStringLiteral("关闭"));

    m_fields = new QTreeWidget(this);
    m_fields->setObjectName(QStringLiteral("treeFields"));
    m_fields->setHeaderLabel(QStringLiteral("数据字段与变量（双击插入）"));
    m_fields->setMinimumWidth(210);

    m_canvas = new TReportDesignCanvas(&m_tpl);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("designScroll"));
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* propsBox = new QScrollArea(this);
    propsBox->setObjectName(QStringLiteral("propertyScroll"));
    propsBox->setWidgetResizable(true);
    propsBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    propsBox->setMinimumWidth(270);
    m_props = new QWidget;
    m_props->setObjectName(QStringLiteral("propertyPanel"));
    m_form = new QFormLayout(m_props);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    propsBox->setWidget(m_props);
    // The panel takes the width its properties need, whatever they are (nothing is cut at its
    // right edge); the drawing area gives way and scrolls.
    m_props->installEventFilter(new TPanelWidthKeeper(propsBox, m_props));

    m_fields->setMinimumWidth(150);
    auto* split = new QSplitter(this);
    split->setObjectName(QStringLiteral("designSplit"));
    split->addWidget(m_fields);
    split->addWidget(m_scroll);
    split->addWidget(propsBox);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setCollapsible(1, false);
    split->setCollapsible(2, false);
    // the field list starts narrow on a small screen: the drawing area gets the room
    split->setSizes({180, 600, 300});

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("lblDesignStatus"));
    m_statusLabel->setContentsMargins(6, 2, 6, 2);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(bar);
    v->addWidget(split, 1);
    v->addWidget(m_statusLabel);

    if (m_status == TRptLoadStatus::Invalid) {
        m_statusLabel->setText(m_loadError);
        m_save->setEnabled(false);
    } else if (m_status == TRptLoadStatus::Missing) {
        m_statusLabel->setText(QStringLiteral("模板文件不存在，已新建报表；保存后写入 %1").arg(QFileInfo(m_path).fileName()));
    } else {
        m_statusLabel->setText(QStringLiteral("拖动对象可移动，拖动右下角可改变大小，拖动区域下边线可改变区域高度。"));
    }

    connect(m_save, &QAction::triggered, this, [this] { save(); });
    connect(preview, &QAction::triggered, this, &TReportDesigner::previewSample);
    connect(page, &QAction::triggered, this, &TReportDesigner::editPage);
    connect(vars, &QAction::triggered, this, &TReportDesigner::editVariables);
    connect(fields, &QAction::triggered, this, &TReportDesigner::editDataSetFields);
    connect(addText, &QAction::triggered, this, [this] { addObject(TRptObjectType::Text, QStringLiteral("文本")); });
    connect(addLine, &QAction::triggered, this, [this] { addObject(TRptObjectType::Line); });
    connect(addRect, &QAction::triggered, this, [this] { addObject(TRptObjectType::Rect); });
    connect(addImage, &QAction::triggered, this, [this] { addObject(TRptObjectType::Image); });
    connect(addBarcode, &QAction::triggered, this, [this] { addObject(TRptObjectType::Barcode); });
    connect(del, &QAction::triggered, this, &TReportDesigner::deleteSelection);
    connect(close, &QAction::triggered, this, &TReportDesigner::reject);
    connect(zoom, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { m_canvas->setZoom(QString(t).remove(u'%').toDouble() / 100.0); });
    connect(m_canvas, &TReportDesignCanvas::selectionChanged, this, &TReportDesigner::rebuildProperties);
    connect(m_canvas, &TReportDesignCanvas::edited, this, [this] {
        markModified();
        rebuildProperties();
    });
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString tag = item->data(0, Qt::UserRole).toString();
        if (!tag.isEmpty())
            insertTag(tag);
    });

    fillFieldTree();
    rebuildProperties();
}

void TReportDesigner::fillFieldTree()
{
    m_fields->clear();
    for (const TRptDataSetDecl& ds : m_tpl.dataSets) {
        auto* top = new QTreeWidgetItem(m_fields, {QStringLiteral("数据集 ") + ds.name});
        for (const TRptField& f : ds.fields) {
            auto* it = new QTreeWidgetItem(top, {f.caption.isEmpty() ? f.name : QStringLiteral("%1（%2）").arg(f.caption, f.name)});
            it->setData(0, Qt::UserRole, QStringLiteral("[%1.\"%2\"]").arg(ds.name, f.name));
            it->setToolTip(0, it->data(0, Qt::UserRole).toString());
        }
        top->setExpanded(true);
    }
    auto* vars = new QTreeWidgetItem(m_fields, {QStringLiteral("变量")});
    for (const TRptVariable& v : m_tpl.variables) {
        const QString cap = reportVariableCaption(v.name);
        auto* it = new QTreeWidgetItem(vars, {cap.isEmpty() ? v.name : QStringLiteral("%1（%2）").arg(cap, v.name)});
        it->setData(0, Qt::UserRole, QStringLiteral("[%1]").arg(v.name));
    }
    vars->setExpanded(true);
    auto* sys = new QTreeWidgetItem(m_fields, {QStringLiteral("系统变量")});
    const QList<QPair<QString, QString>> builtins = {
        {QStringLiteral("页码"), QStringLiteral("[Page#]")},         {QStringLiteral("总页数"), QStringLiteral("[TotalPages#]")},
        {QStringLiteral("行号"), QStringLiteral("[Line#]")},         {QStringLiteral("打印日期"), QStringLiteral("[Date]")},
        {QStringLiteral("打印时间"), QStringLiteral("[Time]")},
    };
    for (const auto& b : builtins) {
        auto* it = new QTreeWidgetItem(sys, {QStringLiteral("%1 %2").arg(b.first, b.second)});
        it->setData(0, Qt::UserRole, b.second);
    }
    sys->setExpanded(true);
}

void TReportDesigner::updateTitle()
{
    setWindowTitle(QStringLiteral("报表设计 - %1%2").arg(QFileInfo(m_path).fileName(), m_modified ? QStringLiteral(" *") : QString()));
}

void TReportDesigner::markModified()
{
    m_modified = true;
    updateTitle();
    m_canvas->update();
}

void TReportDesigner::addObject(TRptObjectType type, const QString& text)
{
    if (m_tpl.bands.isEmpty())
        addBand(TRptBandType::PageHeader);
    int b = m_canvas->selectedBand();
    if (b < 0)
        b = 0;
    TRptBand& band = m_tpl.bands[b];
    TRptObject o;
    o.type = type;
    o.text = text;
    const int n = int(band.objects.size());
    o.x = std::fmod(2.0 + 4.0 * n, std::max(10.0, bandWidthMm(m_tpl, band) - 30));
    o.y = 0.5;
    switch (type) {
    case TRptObjectType::Text:
        o.w = 40;
        o.h = std::min(6.0, std::max(2.0, bandHeightMm(band) - 1));
        break;
    case TRptObjectType::Line:
        o.w = 40;
        o.h = 0;
        o.y = std::min(1.0, bandHeightMm(band) / 2);
        break;
    case TRptObjectType::Rect:
    case TRptObjectType::Image:
        o.w = 30;
        o.h = std::max(2.0, std::min(20.0, bandHeightMm(band) - 1));
        break;
    case TRptObjectType::Barcode:
        o.w = 40;
        o.h = std::max(2.0, std::min(15.0, bandHeightMm(band) - 1));
        o.text = text.isEmpty() ? QStringLiteral("6901234567892") : text;
        break;
    }
    band.objects << o;
    m_canvas->templateChanged();
    m_canvas->select(b, int(band.objects.size()) - 1);
    markModified();
}

void TReportDesigner::addBand(TRptBandType type)
{
    for (const TRptBand& b : m_tpl.bands) {
        if (b.type == type || (b.isData() && (type == TRptBandType::MasterData || type == TRptBandType::LabelData))) {
            showMsg(QStringLiteral("报表中已经有“%1”，不能再添加。").arg(b.isData() ? QStringLiteral("数据区") : bandTypeCaption(type)));
            return;
        }
    }
    TRptBand b;
    b.type = type;
    b.height = type == TRptBandType::MasterData ? 7 : 12;
    if (type == TRptBandType::MasterData || type == TRptBandType::LabelData)
        b.dataSet = m_tpl.dataSets.isEmpty() ? QString() : m_tpl.dataSets.first().name;
    if (type == TRptBandType::LabelData) {
        b.columns = 3;
        b.rows = 8;
        b.labelWidth = 63.5;
        b.labelHeight = b.height = 33.9;
    }
    m_tpl.bands << b;
    m_tpl.sortBands();
    int index = 0;
    for (int i = 0; i < m_tpl.bands.size(); ++i)
        if (m_tpl.bands.at(i).type == type)
            index = i;
    m_canvas->templateChanged();
    m_canvas->select(index, -1);
    markModified();
}

void TReportDesigner::deleteSelection()
{
    const int b = m_canvas->selectedBand();
    const int o = m_canvas->selectedObject();
    if (b < 0)
        return;
    if (o >= 0) {
        m_tpl.bands[b].objects.removeAt(o);
        m_canvas->templateChanged();
        m_canvas->select(b, -1);
    } else {
        const TRptBand& band = m_tpl.bands.at(b);
        if (!band.objects.isEmpty() &&
            !askYesNo(QStringLiteral("“%1”中还有 %2 个对象，确定要删除这个区域吗？").arg(bandTypeCaption(band.type)).arg(band.objects.size())))
            return;
        m_tpl.bands.removeAt(b);
        m_canvas->templateChanged();
        m_canvas->select(-1, -1);
    }
    markModified();
}

void TReportDesigner::insertTag(const QString& tag)
{
    int b = m_canvas->selectedBand();
    if (b < 0) {
        // Fields belong in the data band, everything else at the top of the page.
        const bool isField = tag.contains(QLatin1String(".\""));
        for (int i = 0; i < m_tpl.bands.size() && b < 0; ++i)
            if (isField ? m_tpl.bands.at(i).isData() : m_tpl.bands.at(i).type == TRptBandType::PageHeader)
                b = i;
        if (b >= 0)
            m_canvas->select(b, -1);
    }
    addObject(TRptObjectType::Text, tag);
}

QList<QVariantList> TReportDesigner::sampleRows(const TRptDataSetDecl& ds)
{
    QList<QVariantList> rows;
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 3; ++i) {
        QVariantList row;
        for (const TRptField& f : ds.fields) {
            if (f.type == QLatin1String("number"))
                row << QVariant(12.5 * (i + 1));
            else if (f.type == QLatin1String("date"))
                row << QVariant(today.addDays(-i).toString(QStringLiteral("yyyy-MM-dd")));
            else
                row << QVariant(QStringLiteral("%1%2").arg(f.caption.isEmpty() ? f.name : f.caption).arg(i + 1));
        }
        rows << row;
    }
    return rows;
}

void TReportDesigner::previewSample()
{
    TReport r;
    r.setTemplate(m_tpl);
    for (const TRptDataSetDecl& ds : m_tpl.dataSets) {
        QStringList names;
        for (const TRptField& f : ds.fields)
            names << f.name;
        r.setDataSet(ds.name, TReportDataSet(names, sampleRows(ds)));
    }
    for (const TRptVariable& v : m_tpl.variables) {
        if (!v.value.isEmpty())
            continue;
        const QString cap = reportVariableCaption(v.name);
        r.setVariable(v.name, QStringLiteral("〈%1〉").arg(cap.isEmpty() ? v.name : cap));
    }
    r.preview(this, QStringLiteral("报表预览（示例数据）- %1").arg(QFileInfo(m_path).fileName()));
}

bool TReportDesigner::save()
{
    if (m_status == TRptLoadStatus::Invalid) {
        showMsg(QStringLiteral("模板文件有错误，没有打开，不能保存：\n%1").arg(m_loadError));
        return false;
    }
    // What is written must read back: a template the printers cannot load is never saved.
    TRptTemplate check;
    QString err;
    if (!parseTemplate(serializeTemplate(m_tpl), &check, &err)) {
        showMsg(QStringLiteral("报表模板没有保存：\n%1").arg(err));
        return false;
    }
    if (!saveTemplateFile(m_path, m_tpl, &err)) {
        showMsg(err);
        return false;
    }
    m_status = TRptLoadStatus::Loaded;
    m_modified = false;
    updateTitle();
    m_statusLabel->setText(QStringLiteral("已保存：%1").arg(QFileInfo(m_path).fileName()));
    return true;
}

bool TReportDesigner::confirmClose()
{
    if (!m_modified || m_status == TRptLoadStatus::Invalid)
        return true;
    // 是 saves and closes, 否 closes without saving, 取消 goes back to editing.
    switch (askYesNoCancel(QStringLiteral("报表模板“%1”已修改，是否保存？").arg(QFileInfo(m_path).fileName()))) {
    case TAnswer::Yes:
        return save();
    case TAnswer::No:
        return true;
    case TAnswer::Cancel:
        return false;
    }
    return false;
}

void TReportDesigner::reject()
{
    if (m_closing || confirmClose()) {
        m_closing = true;
        QDialog::reject();
    }
}

void TReportDesigner::closeEvent(QCloseEvent* event)
{
    if (m_closing || confirmClose()) {
        m_closing = true;
        event->accept();
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------------------- properties

void TReportDesigner::rebuildProperties()
{
    m_rebuilding = true;
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);

    const int bi = m_canvas->selectedBand();
    const int oi = m_canvas->selectedObject();
    const auto changed = [this] {
        markModified();
    };
    const auto dbl = [&](const QString& name, const QString& label, double value, double min, double max,
                         std::function<void(double)> set) {
        auto* s = new QDoubleSpinBox;
        s->setObjectName(name);
        s->setDecimals(1);
        s->setSingleStep(0.5);
        s->setRange(min, max);
        s->setValue(value);
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, set, changed](double v) {
            if (m_rebuilding)
                return;
            set(v);
            m_canvas->templateChanged();
            changed();
        });
        m_form->addRow(label, s);
        return s;
    };
    const auto chk = [&](const QString& name, const QString& label, bool value, std::function<void(bool)> set) {
        auto* c = new QCheckBox(label);
        c->setObjectName(name);
        c->setChecked(value);
        connect(c, &QCheckBox::toggled, this, [this, set, changed](bool v) {
            if (m_rebuilding)
                return;
            set(v);
            changed();
        });
        m_form->addRow(QString(), c);
        return c;
    };
    const auto line = [&](const QString& name, const QString& label, const QString& value,
                          std::function<bool(const QString&)> set) {
        auto* e = new QLineEdit(value);
        e->setObjectName(name);
        connect(e, &QLineEdit::textChanged, this, [this, e, set, changed](const QString& v) {
            if (m_rebuilding)
                return;
            const bool ok = set(v);
            e->setStyleSheet(ok ? QString() : QStringLiteral("background:#ffe0e0"));
            if (ok) {
                m_canvas->templateChanged();
                changed();
            }
        });
        m_form->addRow(label, e);
        return e;
    };
    const auto combo = [&](const QString& name, const QString& label, const QStringList& items, int index,
                           std::function<void(int)> set) {
        auto* c = new QComboBox;
        c->setObjectName(name);
        c->addItems(items);
        c->setCurrentIndex(index);
        connect(c, &QComboBox::currentIndexChanged, this, [this, set, changed](int i) {
            if (m_rebuilding)
                return;
            set(i);
            changed();
        });
        m_form->addRow(label, c);
        return c;
    };

    if (bi < 0) {
        auto* title = new QLabel(QStringLiteral("<b>报表</b>"));
        m_form->addRow(title);
        line(QStringLiteral("edtReportTitle"), QStringLiteral("报表名称"), m_tpl.title, [this](const QString& v) {
            m_tpl.title = v;
            return true;
        });
        const TRptPage& pg = m_tpl.page;
        m_form->addRow(QStringLiteral("纸张"), new QLabel(QStringLiteral("%1 %2×%3 毫米，%4").arg(pg.paper).arg(pg.width).arg(pg.height)
                                                               .arg(pg.landscape ? QStringLiteral("横向") : QStringLiteral("纵向"))));
        m_form->addRow(QStringLiteral("页边距"), new QLabel(QStringLiteral("左 %1  上 %2  右 %3  下 %4 毫米").arg(pg.left).arg(pg.top).arg(pg.right).arg(pg.bottom)));
        m_form->addRow(QStringLiteral("字体"), new QLabel(QStringLiteral("%1 %2 磅").arg(pg.fontFamily).arg(pg.fontSize)));
        auto* pageButton = new QPushButton(QStringLiteral("页面设置..."));
        pageButton->setObjectName(QStringLiteral("btnPageSetup"));
        connect(pageButton, &QPushButton::clicked, this, &TReportDesigner::editPage);
        m_form->addRow(QString(), pageButton);
        m_rebuilding = false;
        return;
    }

    if (oi < 0) {
        TRptBand& band = m_tpl.bands[bi];
        m_form->addRow(new QLabel(QStringLiteral("<b>区域：%1</b>").arg(bandTypeCaption(band.type))));
        if (band.type != TRptBandType::LabelData)
            dbl(QStringLiteral("spnBandHeight"), QStringLiteral("高度(毫米)"), band.height, 1, 500,
                [this, bi](double v) { m_tpl.bands[bi].height = v; });
        if (band.isData()) {
            QStringList names;
            for (const TRptDataSetDecl& d : m_tpl.dataSets)
                names << d.name;
            auto* c = new QComboBox;
            c->setObjectName(QStringLiteral("cmbDataSet"));
            c->setEditable(true);
            c->addItems(names);
            c->setCurrentText(band.dataSet);
            connect(c, &QComboBox::currentTextChanged, this, [this, bi](const QString& v) {
                if (m_rebuilding)
                    return;
                m_tpl.bands[bi].dataSet = v.trimmed();
                if (!v.trimmed().isEmpty() && !m_tpl.dataSet(v.trimmed())) {
                    m_tpl.dataSets << TRptDataSetDecl{v.trimmed(), {}};
                    fillFieldTree();
                }
                m_canvas->update();
                markModified();
            });
            m_form->addRow(QStringLiteral("数据集"), c);
        }
        if (band.type == TRptBandType::MasterData)
            line(QStringLiteral("edtRowsPerPage"), QStringLiteral("每页行数"), band.rowsPerPage, [this, bi](const QString& v) {
                const QString t = v.trimmed();
                bool ok = t.isEmpty() || t.startsWith(QLatin1String("param:"));
                if (!ok) {
                    const int n = t.toInt(&ok);
                    ok = ok && n >= 0;
                }
                if (ok)
                    m_tpl.bands[bi].rowsPerPage = t;
                return ok;
            });
        if (band.type == TRptBandType::LabelData) {
            auto* cols = new QSpinBox;
            cols->setObjectName(QStringLiteral("spnColumns"));
            cols->setRange(1, 50);
            cols->setValue(band.columns);
            connect(cols, &QSpinBox::valueChanged, this, [this, bi](int v) {
                if (m_rebuilding)
                    return;
                m_tpl.bands[bi].columns = v;
                m_canvas->update();
                markModified();
            });
            m_form->addRow(QStringLiteral("每页列数"), cols);
            auto* rows = new QSpinBox;
            rows->setObjectName(QStringLiteral("spnRows"));
            rows->setRange(1, 100);
            rows->setValue(band.rows);
            connect(rows, &QSpinBox::valueChanged, this, [this, bi](int v) {
                if (m_rebuilding)
                    return;
                m_tpl.bands[bi].rows = v;
                m_canvas->update();
                markModified();
            });
            m_form->addRow(QStringLiteral("每页行数"), rows);
            dbl(QStringLiteral("spnLabelWidth"), QStringLiteral("标签宽(毫米)"), band.labelWidth, 5, 500,
                [this, bi](double v) { m_tpl.bands[bi].labelWidth = v; });
            dbl(QStringLiteral("spnLabelHeight"), QStringLiteral("标签高(毫米)"), band.labelHeight, 5, 500,
                [this, bi](double v) { m_tpl.bands[bi].labelHeight = m_tpl.bands[bi].height = v; });
            dbl(QStringLiteral("spnGapX"), QStringLiteral("列间距(毫米)"), band.gapX, 0, 100, [this, bi](double v) { m_tpl.bands[bi].gapX = v; });
            dbl(QStringLiteral("spnGapY"), QStringLiteral("行间距(毫米)"), band.gapY, 0, 100, [this, bi](double v) { m_tpl.bands[bi].gapY = v; });
        }
        m_rebuilding = false;
        return;
    }

    const TRptObject& o = m_tpl.bands.at(bi).objects.at(oi);
    const auto obj = [this, bi, oi]() -> TRptObject& { return m_tpl.bands[bi].objects[oi]; };
    m_form->addRow(new QLabel(QStringLiteral("<b>%1</b>　（%2）").arg(objectTypeCaption(o.type), bandTypeCaption(m_tpl.bands.at(bi).type))));
    line(QStringLiteral("edtName"), QStringLiteral("名称"), o.name, [obj](const QString& v) {
        obj().name = v.trimmed();
        return true;
    });
    dbl(QStringLiteral("spnX"), QStringLiteral("左(毫米)"), o.x, -500, 1000, [obj](double v) { obj().x = v; });
    dbl(QStringLiteral("spnY"), QStringLiteral("上(毫米)"), o.y, -500, 1000, [obj](double v) { obj().y = v; });
    dbl(QStringLiteral("spnW"), QStringLiteral("宽(毫米)"), o.w, o.type == TRptObjectType::Line ? -1000 : 0, 1000, [obj](double v) { obj().w = v; });
    dbl(QStringLiteral("spnH"), QStringLiteral("高(毫米)"), o.h, o.type == TRptObjectType::Line ? -1000 : 0, 1000, [obj](double v) { obj().h = v; });

    if (o.type == TRptObjectType::Text || o.type == TRptObjectType::Barcode) {
        auto* e = new QPlainTextEdit(o.text);
        e->setObjectName(QStringLiteral("edtText"));
        e->setMaximumHeight(90);
        connect(e, &QPlainTextEdit::textChanged, this, [this, e, obj] {
            if (m_rebuilding)
                return;
            obj().text = e->toPlainText();
            markModified();
        });
        m_form->addRow(o.type == TRptObjectType::Text ? QStringLiteral("文本") : QStringLiteral("条码内容"), e);
        auto* fontEdit = line(QStringLiteral("edtFont"), QStringLiteral("字体"), o.fontFamily, [obj](const QString& v) {
            obj().fontFamily = v.trimmed();
            return true;
        });
        fontEdit->setPlaceholderText(QStringLiteral("（页面字体）"));
        fontEdit->setCompleter(new QCompleter(QFontDatabase::families(), fontEdit));
    }
    if (o.type == TRptObjectType::Text) {
        dbl(QStringLiteral("spnFontSize"), QStringLiteral("字号(磅，0=页面字号)"), o.fontSize, 0, 200, [obj](double v) { obj().fontSize = v; });
        chk(QStringLiteral("chkBold"), QStringLiteral("粗体"), o.bold, [obj](bool v) { obj().bold = v; });
        chk(QStringLiteral("chkItalic"), QStringLiteral("斜体"), o.italic, [obj](bool v) { obj().italic = v; });
        chk(QStringLiteral("chkUnderline"), QStringLiteral("下划线"), o.underline, [obj](bool v) { obj().underline = v; });
        combo(QStringLiteral("cmbAlign"), QStringLiteral("水平对齐"), {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")},
              int(o.hAlign), [obj](int i) { obj().hAlign = TRptHAlign(i); });
        combo(QStringLiteral("cmbVAlign"), QStringLiteral("垂直对齐"), {QStringLiteral("靠上"), QStringLiteral("居中"), QStringLiteral("靠下")},
              int(o.vAlign), [obj](int i) { obj().vAlign = TRptVAlign(i); });
        chk(QStringLiteral("chkWrap"), QStringLiteral("自动换行"), o.wordWrap, [obj](bool v) { obj().wordWrap = v; });
        chk(QStringLiteral("chkShrink"), QStringLiteral("放不下时缩小字号"), o.shrinkToFit, [obj](bool v) { obj().shrinkToFit = v; });
        auto* fmt = new QComboBox;
        fmt->setObjectName(QStringLiteral("cmbFormat"));
        fmt->setEditable(true);
        fmt->addItems({QString(), QStringLiteral("money"), QStringLiteral("money:sep"), QStringLiteral("qty"), QStringLiteral("total"),
                       QStringLiteral("num:2"), QStringLiteral("num:2:sep"), QStringLiteral("capital"),
                       QStringLiteral("date:yyyy-MM-dd"), QStringLiteral("date:yyyy年MM月dd日")});
        fmt->setCurrentText(o.format);
        fmt->setToolTip(QStringLiteral("money/qty/total：按系统参数的小数位；num:N：N 位小数；:sep 加千分位；capital：金额大写；date:格式"));
        connect(fmt, &QComboBox::currentTextChanged, this, [this, fmt, obj](const QString& v) {
            if (m_rebuilding)
                return;
            const bool ok = isValidReportFormat(v.trimmed());
            fmt->setStyleSheet(ok ? QString() : QStringLiteral("background:#ffe0e0"));
            if (ok) {
                obj().format = v.trimmed();
                markModified();
            }
        });
        m_form->addRow(QStringLiteral("显示格式"), fmt);
        chk(QStringLiteral("chkFrameL"), QStringLiteral("左边框"), o.frame.left, [obj](bool v) { obj().frame.left = v; });
        chk(QStringLiteral("chkFrameT"), QStringLiteral("上边框"), o.frame.top, [obj](bool v) { obj().frame.top = v; });
        chk(QStringLiteral("chkFrameR"), QStringLiteral("右边框"), o.frame.right, [obj](bool v) { obj().frame.right = v; });
        chk(QStringLiteral("chkFrameB"), QStringLiteral("下边框"), o.frame.bottom, [obj](bool v) { obj().frame.bottom = v; });
        dbl(QStringLiteral("spnFrameWidth"), QStringLiteral("边框线宽(毫米)"), o.frame.width, 0, 5, [obj](double v) { obj().frame.width = v; })
            ->setDecimals(2);
    }
    if (o.type == TRptObjectType::Text || o.type == TRptObjectType::Line || o.type == TRptObjectType::Rect)
        line(QStringLiteral("edtColor"), QStringLiteral("颜色"), o.color.name(), [obj](const QString& v) {
            const QColor c = QColor::fromString(v.trimmed());
            if (c.isValid())
                obj().color = c;
            return c.isValid();
        });
    if (o.type == TRptObjectType::Text || o.type == TRptObjectType::Rect)
        line(QStringLiteral("edtFill"), QStringLiteral("底色(空=透明)"), o.fill.isValid() ? o.fill.name() : QString(), [obj](const QString& v) {
            if (v.trimmed().isEmpty()) {
                obj().fill = QColor();
                return true;
            }
            const QColor c = QColor::fromString(v.trimmed());
            if (c.isValid())
                obj().fill = c;
            return c.isValid();
        });
    if (o.type == TRptObjectType::Line || o.type == TRptObjectType::Rect) {
        dbl(QStringLiteral("spnLineWidth"), QStringLiteral("线宽(毫米)"), o.lineWidth, 0, 5, [obj](double v) { obj().lineWidth = v; })->setDecimals(2);
        chk(QStringLiteral("chkDashed"), QStringLiteral("虚线"), o.dashed, [obj](bool v) { obj().dashed = v; });
    }
    if (o.type == TRptObjectType::Barcode) {
        const QStringList types = {QStringLiteral("auto"), QStringLiteral("code128"), QStringLiteral("ean13")};
        combo(QStringLiteral("cmbBarcodeType"), QStringLiteral("条码类型"),
              {QStringLiteral("自动(EAN-13/Code 128)"), QStringLiteral("Code 128"), QStringLiteral("EAN-13")},
              std::max(0, int(types.indexOf(o.barcodeType.toLower()))), [obj, types](int i) { obj().barcodeType = types.value(i); });
        chk(QStringLiteral("chkShowText"), QStringLiteral("显示条码数字"), o.showText, [obj](bool v) { obj().showText = v; });
    }
    if (o.type == TRptObjectType::Image) {
        line(QStringLiteral("edtFile"), QStringLiteral("图片文件"), o.text, [obj](const QString& v) {
            obj().text = v.trimmed();
            return true;
        })->setToolTip(QStringLiteral("程序目录下的文件，如 picture/logo.png；可含 [数据集.\"字段\"]"));
        chk(QStringLiteral("chkKeepAspect"), QStringLiteral("保持比例"), o.keepAspect, [obj](bool v) { obj().keepAspect = v; });
    }
    m_rebuilding = false;
}

// ---------------------------------------------------------------------------- dialogs

void TReportDesigner::editPage()
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgPageSetup"));
    dlg.setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout(&dlg);
    TRptPage pg = m_tpl.page;
    auto* paper = new QComboBox;
    paper->setObjectName(QStringLiteral("cmbPaper"));
    paper->addItems(paperNames());
    paper->setCurrentText(pg.paper);
    const auto spin = [&](const QString& name, double v, double min, double max) {
        auto* s = new QDoubleSpinBox;
        s->setObjectName(name);
        s->setDecimals(1);
        s->setRange(min, max);
        s->setValue(v);
        return s;
    };
    auto* w = spin(QStringLiteral("spnPaperWidth"), pg.width, 10, 2000);
    auto* h = spin(QStringLiteral("spnPaperHeight"), pg.height, 10, 2000);
    auto* orient = new QComboBox;
    orient->setObjectName(QStringLiteral("cmbOrientation"));
    orient->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    orient->setCurrentIndex(pg.landscape ? 1 : 0);
    auto* ml = spin(QStringLiteral("spnMarginLeft"), pg.left, 0, 200);
    auto* mt = spin(QStringLiteral("spnMarginTop"), pg.top, 0, 200);
    auto* mr = spin(QStringLiteral("spnMarginRight"), pg.right, 0, 200);
    auto* mb = spin(QStringLiteral("spnMarginBottom"), pg.bottom, 0, 200);
    auto* font = new QLineEdit(pg.fontFamily);
    font->setObjectName(QStringLiteral("edtPageFont"));
    font->setCompleter(new QCompleter(QFontDatabase::families(), font));
    auto* size = spin(QStringLiteral("spnPageFontSize"), pg.fontSize, 4, 72);
    const auto syncPaper = [=] {
        double pw = 0, ph = 0;
        const bool named = paperSize(paper->currentText(), &pw, &ph);
        if (named) {
            w->setValue(pw);
            h->setValue(ph);
        }
        w->setEnabled(!named);
        h->setEnabled(!named);
    };
    connect(paper, &QComboBox::currentTextChanged, &dlg, syncPaper);
    syncPaper();
    form->addRow(QStringLiteral("纸张"), paper);
    form->addRow(QStringLiteral("宽(毫米)"), w);
    form->addRow(QStringLiteral("高(毫米)"), h);
    form->addRow(QStringLiteral("方向"), orient);
    form->addRow(QStringLiteral("左边距"), ml);
    form->addRow(QStringLiteral("上边距"), mt);
    form->addRow(QStringLiteral("右边距"), mr);
    form->addRow(QStringLiteral("下边距"), mb);
    form->addRow(QStringLiteral("字体"), font);
    form->addRow(QStringLiteral("字号(磅)"), size);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(box);
    if (reportUiHooks().execDialog(dlg) != QDialog::Accepted)
        return;
    pg.paper = paper->currentText();
    pg.width = w->value();
    pg.height = h->value();
    pg.landscape = orient->currentIndex() == 1;
    pg.left = ml->value();
    pg.top = mt->value();
    pg.right = mr->value();
    pg.bottom = mb->value();
    pg.fontFamily = font->text().trimmed().isEmpty() ? kReportDefaultFont : font->text().trimmed();
    pg.fontSize = size->value();
    if (pg.contentWidth() < 5 || pg.contentHeight() < 5) {
        showMsg(QStringLiteral("页边距太大，纸张上没有可打印的地方。"));
        return;
    }
    m_tpl.page = pg;
    m_canvas->templateChanged();
    markModified();
    rebuildProperties();
}

void TReportDesigner::editVariables()
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgVariables"));
    dlg.setWindowTitle(QStringLiteral("报表变量"));
    dlg.resize(460, 420);
    auto* v = new QVBoxLayout(&dlg);
    auto* table = new QTableWidget(int(m_tpl.variables.size()), 2);
    table->setObjectName(QStringLiteral("tblVariables"));
    table->setHorizontalHeaderLabels({QStringLiteral("变量名"), QStringLiteral("默认值")});
    table->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < m_tpl.variables.size(); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(m_tpl.variables.at(i).name));
        table->setItem(i, 1, new QTableWidgetItem(m_tpl.variables.at(i).value));
    }
    v->addWidget(new QLabel(QStringLiteral("变量的值是打印时由程序填入的文字，默认值在没有填入时打印。")));
    v->addWidget(table, 1);
    auto* hb = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("增加"));
    add->setObjectName(QStringLiteral("btnAddVariable"));
    auto* remove = new QPushButton(QStringLiteral("删除"));
    remove->setObjectName(QStringLiteral("btnRemoveVariable"));
    hb->addWidget(add);
    hb->addWidget(remove);
    hb->addStretch(1);
    v->addLayout(hb);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    v->addWidget(box);
    connect(add, &QPushButton::clicked, &dlg, [table] {
        table->insertRow(table->rowCount());
        table->setItem(table->rowCount() - 1, 0, new QTableWidgetItem);
        table->setItem(table->rowCount() - 1, 1, new QTableWidgetItem);
        table->editItem(table->item(table->rowCount() - 1, 0));
    });
    connect(remove, &QPushButton::clicked, &dlg, [table] {
        if (table->currentRow() >= 0)
            table->removeRow(table->currentRow());
    });
    connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (reportUiHooks().execDialog(dlg) != QDialog::Accepted)
        return;
    QList<TRptVariable> vars;
    QStringList seen;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString name = table->item(r, 0) ? table->item(r, 0)->text().trimmed() : QString();
        if (name.isEmpty())
            continue;
        if (seen.contains(name, Qt::CaseInsensitive) || name.contains(u'[') || name.contains(u']') || name.contains(u'"')) {
            showMsg(QStringLiteral("变量名“%1”重复或含有 [ ] \" 字符，变量没有修改。").arg(name));
            return;
        }
        seen << name;
        vars << TRptVariable{name, table->item(r, 1) ? table->item(r, 1)->text() : QString()};
    }
    m_tpl.variables = vars;
    fillFieldTree();
    markModified();
}

void TReportDesigner::editDataSetFields()
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgDataSets"));
    dlg.setWindowTitle(QStringLiteral("数据集字段"));
    dlg.resize(420, 460);
    auto* v = new QVBoxLayout(&dlg);
    auto* sets = new QComboBox;
    sets->setObjectName(QStringLiteral("cmbDataSets"));
    sets->setEditable(true);
    for (const TRptDataSetDecl& d : m_tpl.dataSets)
        sets->addItem(d.name);
    auto* text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("edtFields"));
    v->addWidget(new QLabel(QStringLiteral("数据集名称：")));
    v->addWidget(sets);
    v->addWidget(new QLabel(QStringLiteral("字段（每行一个：字段名 中文名 [number|date]）：")));
    v->addWidget(text, 1);
    QList<TRptDataSetDecl> edited = m_tpl.dataSets;
    QString current;
    const auto show = [&](const QString& name) {
        QStringList lines;
        for (const TRptDataSetDecl& d : edited)
            if (d.name == name)
                for (const TRptField& f : d.fields)
                    lines << (f.name + (f.caption.isEmpty() ? QString() : u' ' + f.caption) +
                              (f.type == QLatin1String("text") ? QString() : u' ' + f.type));
        text->setPlainText(lines.join(u'\n'));
        current = name;
    };
    const auto keep = [&] {
        if (current.trimmed().isEmpty())
            return;
        TRptDataSetDecl decl{current.trimmed(), {}};
        for (const QString& l : text->toPlainText().split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList parts = l.simplified().split(u' ');
            if (parts.isEmpty() || parts.first().isEmpty())
                continue;
            TRptField f;
            f.name = parts.value(0);
            f.caption = parts.value(1);
            const QString type = parts.value(2);
            f.type = (type == QLatin1String("number") || type == QLatin1String("date")) ? type : QStringLiteral("text");
            decl.fields << f;
        }
        bool found = false;
        for (TRptDataSetDecl& d : edited)
            if (d.name == decl.name) {
                d = decl;
                found = true;
            }
        if (!found)
            edited << decl;
    };
    show(sets->currentText());
    connect(sets, &QComboBox::currentTextChanged, &dlg, [&](const QString& name) {
        keep();
        show(name);
    });
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    v->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (reportUiHooks().execDialog(dlg) != QDialog::Accepted)
        return;
    keep();
    m_tpl.dataSets = edited;
    fillFieldTree();
    markModified();
}
