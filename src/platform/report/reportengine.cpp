#include "platform/report/reportengine.h"

#include "core/common/paths.h"
#include "core/admin/session.h"
#include "platform/barcode/barcode.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPadXmm = 0.7;
constexpr double kPadYmm = 0.3;
constexpr double kMinShrinkPt = 4.5;
constexpr double kEps = 1e-6;

int alignFlags(const TRptObject& o)
{
    int f = 0;
    switch (o.hAlign) {
    case TRptHAlign::Left: f |= Qt::AlignLeft; break;
    case TRptHAlign::Center: f |= Qt::AlignHCenter; break;
    case TRptHAlign::Right: f |= Qt::AlignRight; break;
    }
    switch (o.vAlign) {
    case TRptVAlign::Top: f |= Qt::AlignTop; break;
    case TRptVAlign::Center: f |= Qt::AlignVCenter; break;
    case TRptVAlign::Bottom: f |= Qt::AlignBottom; break;
    }
    return f;
}

QPen mmPen(const QColor& color, double widthMm, double pxPerMm, bool dashed)
{
    QPen pen(color);
    pen.setWidthF(std::max(0.5, widthMm * pxPerMm));
    pen.setCapStyle(Qt::SquareCap);
    if (dashed)
        pen.setStyle(Qt::DashLine);
    return pen;
}

// An image file named by a template: a path under the program folder and nowhere else.
QString resolveImagePath(const QString& file)
{
    const QString name = file.trimmed();
    if (name.isEmpty())
        return QString();
    const QDir base(programFolder());
    const QFileInfo fi(QDir::isAbsolutePath(name) ? name : base.filePath(name));
    const QString canonical = fi.canonicalFilePath();
    const QString root = QFileInfo(programFolder()).canonicalFilePath();
    if (canonical.isEmpty() || root.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')))
        return QString();
    return canonical;
}

} // namespace

// ---------------------------------------------------------------------------- data sets

TReportDataSet::TReportDataSet(const QStringList& fields, const QList<QVariantList>& rows) : m_fields(fields)
{
    for (const QVariantList& r : rows)
        appendRow(r);
}

TReportDataSet TReportDataSet::fromQuery(QSqlQuery& query)
{
    TReportDataSet ds;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        ds.m_fields << rec.fieldName(i);
    const auto take = [&] {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << query.value(i);
        ds.m_rows << row;
    };
    if (!query.isActive() || !query.isSelect())
        return ds;
    if (query.at() == QSql::BeforeFirstRow) {
        while (query.next())
            take();
    } else if (!query.isForwardOnly()) {
        if (query.first()) {
            do
                take();
            while (query.next());
        }
    } else if (query.isValid()) {
        do
            take();
        while (query.next());
    }
    return ds;
}

TReportDataSet TReportDataSet::fromModel(QSqlQueryModel& model)
{
    TReportDataSet ds;
    while (model.canFetchMore())
        model.fetchMore();
    const QSqlRecord rec = model.record();
    for (int i = 0; i < rec.count(); ++i)
        ds.m_fields << rec.fieldName(i);
    for (int r = 0; r < model.rowCount(); ++r) {
        const QSqlRecord row = model.record(r);
        QVariantList values;
        for (int i = 0; i < rec.count(); ++i)
            values << row.value(i);
        ds.m_rows << values;
    }
    return ds;
}

struct TReportDataSet::Spool
{
    QTemporaryFile file;
    QDataStream stream;
    QVector<qint64> offsets; // where each row starts in the file
    bool ok = false;
    // the row read last: a band's objects read the same row one after the other
    int cachedRow = -1;
    QVariantList cached;
};

TReportDataSet TReportDataSet::spooled(const QStringList& fields)
{
    TReportDataSet ds;
    ds.m_fields = fields;
    ds.m_spool = std::make_shared<Spool>();
    Spool& sp = *ds.m_spool;
    sp.file.setFileTemplate(QDir::tempPath() + QStringLiteral("/orv-print-XXXXXX"));
    sp.ok = sp.file.open();
    sp.stream.setDevice(&sp.file);
    return ds;
}

bool TReportDataSet::isComplete() const
{
    return !m_spool || m_spool->ok;
}

int TReportDataSet::rowCount() const
{
    return int(m_spool ? m_spool->offsets.size() : m_rows.size());
}

const QVariantList* TReportDataSet::row(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    if (!m_spool)
        return &m_rows.at(row);
    Spool& sp = *m_spool;
    if (sp.cachedRow != row) {
        sp.cached.clear();
        sp.cachedRow = row;
        if (sp.ok && sp.file.seek(sp.offsets.at(row))) {
            sp.stream.resetStatus();
            sp.stream >> sp.cached;
        }
    }
    return &sp.cached;
}

int TReportDataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TReportDataSet::value(int row, int field) const
{
    const QVariantList* r = this->row(row);
    if (!r || field < 0)
        return QVariant();
    return field < r->size() ? r->at(field) : QVariant();
}

bool TReportDataSet::isBlankRow(int row) const
{
    const QVariantList* r = this->row(row);
    if (!r)
        return true;
    return std::all_of(r->begin(), r->end(), [](const QVariant& v) { return v.isNull(); });
}

void TReportDataSet::setSumField(const QString& field, const QString& sumField, const QString& unitField)
{
    m_sumFields.insert(field.toLower(), {sumField, unitField});
}

int TReportDataSet::sumFieldIndex(const QString& name) const
{
    const auto [instead, unitField] = m_sumFields.value(name.toLower());
    if (instead.isEmpty())
        return fieldIndex(name);
    // lines all in one unit add up as printed (the padding rows of a page have no unit)
    const int unit = unitField.isEmpty() ? -1 : fieldIndex(unitField);
    if (unit >= 0) {
        QString first;
        bool seen = false;
        bool same = true;
        for (int r = 0; r < rowCount() && same; ++r) {
            if (isBlankRow(r))
                continue;
            const QString u = value(r, unit).toString();
            same = !seen || u == first;
            first = u;
            seen = true;
        }
        if (same)
            return fieldIndex(name);
    }
    return fieldIndex(instead);
}

void TReportDataSet::appendRow(const QVariantList& row)
{
    QVariantList r = row;
    while (r.size() < m_fields.size())
        r << QVariant();
    if (!m_spool) {
        m_rows << r;
        return;
    }
    Spool& sp = *m_spool;
    if (!sp.ok)
        return;
    const qint64 at = sp.file.size();
    sp.ok = sp.file.seek(at);
    sp.stream.resetStatus();
    sp.stream << r;
    sp.ok = sp.ok && sp.stream.status() == QDataStream::Ok;
    if (sp.ok)
        sp.offsets << at;
}

// ---------------------------------------------------------------------------- painting

QFont reportFont(const TRptObject& o, const TRptPage& page)
{
    QFont f(o.fontFamily.isEmpty() ? page.fontFamily : o.fontFamily);
    f.setPointSizeF(o.fontSize > 0 ? o.fontSize : page.fontSize);
    f.setBold(o.bold);
    f.setItalic(o.italic);
    f.setUnderline(o.underline);
    // Chinese glyphs missing from a Latin face come from the bundled font.
    f.setFamilies({f.family(), kReportDefaultFont});
    return f;
}

void paintReportText(QPainter& p, const TRptObject& o, const QRectF& r, const TRptPaintEnv& env, const QString& text)
{
    if (o.fill.isValid())
        p.fillRect(r, o.fill);
    if (!text.isEmpty()) {
        const QRectF inner = r.adjusted(kPadXmm * env.pxPerMm, kPadYmm * env.pxPerMm, -kPadXmm * env.pxPerMm,
                                        -kPadYmm * env.pxPerMm);
        QFont font = reportFont(o, *env.page);
        int flags = alignFlags(o);
        if (o.wordWrap)
            flags |= Qt::TextWordWrap;
        if (o.shrinkToFit) {
            // Smaller type rather than a cut-off name: a cell keeps its place in the table.
            double size = font.pointSizeF();
            for (;;) {
                const QFontMetricsF fm(font, p.device());
                const QRectF need = fm.boundingRect(QRectF(0, 0, inner.width(), 1e6), flags & ~Qt::AlignVertical_Mask, text);
                if ((need.width() <= inner.width() + 0.5 && need.height() <= inner.height() + 0.5) || size <= kMinShrinkPt)
                    break;
                size = std::max(kMinShrinkPt, size - 0.5);
                font.setPointSizeF(size);
            }
        }
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        p.setFont(font);
        p.setPen(o.color);
        p.drawText(inner, flags, text);
        p.restore();
    }
    paintReportFrame(p, o, r, env);
}

void paintReportFrame(QPainter& p, const TRptObject& o, const QRectF& r, const TRptPaintEnv& env)
{
    if (!o.frame.any())
        return;
    p.save();
    p.setPen(mmPen(o.color, o.frame.width, env.pxPerMm, false));
    if (o.frame.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (o.frame.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (o.frame.right)
        p.drawLine(r.topRight(), r.bottomRight());
    if (o.frame.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    p.restore();
}

void paintReportLine(QPainter& p, const TRptObject& o, const QRectF& bandRect, const TRptPaintEnv& env)
{
    p.save();
    p.setPen(mmPen(o.color, o.lineWidth, env.pxPerMm, o.dashed));
    const QPointF a(bandRect.left() + o.x * env.pxPerMm, bandRect.top() + o.y * env.pxPerMm);
    const QPointF b(bandRect.left() + (o.x + o.w) * env.pxPerMm, bandRect.top() + (o.y + o.h) * env.pxPerMm);
    p.drawLine(a, b);
    p.restore();
}

void paintReportRect(QPainter& p, const TRptObject& o, const QRectF& r, const TRptPaintEnv& env)
{
    p.save();
    if (o.fill.isValid())
        p.fillRect(r, o.fill);
    if (o.lineWidth > 0) {
        p.setPen(mmPen(o.color, o.lineWidth, env.pxPerMm, o.dashed));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    p.restore();
}

void paintReportBarcode(QPainter& p, const TRptObject& o, const QRectF& r, const TRptPaintEnv& env, const QString& code)
{
    TBarcodeType type = TBarcodeType::Auto;
    barcodeTypeFromName(o.barcodeType, &type);
    const TBarcode b = TBarcode::encode(code, type);
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    b.paint(p, r, o.showText, reportFont(o, *env.page));
    p.restore();
}

void paintReportImage(QPainter& p, const TRptObject& o, const QRectF& r, const QImage& image)
{
    if (image.isNull() || r.isEmpty())
        return;
    QRectF target = r;
    if (o.keepAspect) {
        const QSizeF s = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height());
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
    p.restore();
}

// ---------------------------------------------------------------------------- engine

TReportEngine::TReportEngine(const TRptTemplate& tpl, const QHash<QString, TReportDataSet>& dataSets,
                             const QMap<QString, QString>& variables, const QDateTime& printTime)
    : m_tpl(tpl), m_printTime(printTime)
{
    m_tpl.sortBands();
    for (auto it = dataSets.begin(); it != dataSets.end(); ++it)
        m_dataSets.insert(it.key().toLower(), it.value());
    for (const TRptVariable& v : m_tpl.variables)
        m_variables.insert(v.name.toLower(), v.value);
    for (auto it = variables.begin(); it != variables.end(); ++it)
        m_variables.insert(it.key().toLower(), it.value());
    layout();
}

bool TReportEngine::variable(const QString& name, QString* value) const
{
    const auto it = m_variables.constFind(name.toLower());
    if (it == m_variables.constEnd())
        return false;
    *value = it.value();
    return true;
}

const TReportDataSet* TReportEngine::dataSet(const QString& name) const
{
    const auto it = m_dataSets.constFind(name.toLower());
    return it == m_dataSets.constEnd() ? nullptr : &it.value();
}

void TReportEngine::warn(const QString& text) const
{
    if (!m_warnings.contains(text))
        m_warnings << text;
}

QSizeF TReportEngine::pageSizeMm() const
{
    return QSizeF(m_tpl.page.pageWidth(), m_tpl.page.pageHeight());
}

QList<TPlacedBand> TReportEngine::placedBands(int page) const
{
    QList<TPlacedBand> out;
    if (page < 0 || page >= m_pages.size())
        return out;
    const TRptPage& pg = m_tpl.page;
    for (const Placed& p : m_pages.at(page).bands) {
        const double w = p.band->type == TRptBandType::LabelData ? p.band->labelWidth : pg.contentWidth();
        out << TPlacedBand{p.band->type, QRectF(pg.left + p.x, pg.top + p.y, w, p.h), p.row};
    }
    return out;
}

int TReportEngine::resolveRowsPerPage(const TRptBand& band) const
{
    QString t = band.rowsPerPage.trimmed();
    if (t.startsWith(QLatin1String("param:")))
        t = gParams.value(t.mid(6).trimmed()).trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n > 0 ? n : 0;
}

void TReportEngine::layout()
{
    m_pages.clear();
    const TRptPage& pg = m_tpl.page;
    const double H = pg.contentHeight();
    const TRptBand* title = m_tpl.band(TRptBandType::ReportTitle);
    const TRptBand* header = m_tpl.band(TRptBandType::PageHeader);
    const TRptBand* colHeader = m_tpl.band(TRptBandType::ColumnHeader);
    const TRptBand* data = m_tpl.dataBand();
    const TRptBand* summary = m_tpl.band(TRptBandType::Summary);
    const TRptBand* footer = m_tpl.band(TRptBandType::PageFooter);
    const double footerTop = H - (footer ? footer->height : 0);

    const TReportDataSet* ds = nullptr;
    if (data) {
        m_dataSetName = data->dataSet;
        ds = dataSet(data->dataSet);
        if (!ds && !data->dataSet.isEmpty())
            warn(QStringLiteral("没有提供数据集“%1”").arg(data->dataSet));
    }
    const int rowCount = ds ? ds->rowCount() : 0;
    m_lineNumbers.clear();
    int n = 0;
    for (int r = 0; r < rowCount; ++r)
        m_lineNumbers << (ds->isBlankRow(r) ? 0 : ++n);

    double y = 0;
    Page page;
    bool pageHasBody = false;  // anything beyond the repeated headers
    const auto place = [&](const TRptBand* b, double x, double atY, int row) {
        // A band taller than the room left on an empty page is cut at the footer, never laid
        // over it.
        double h = b->type == TRptBandType::LabelData ? b->labelHeight : b->height;
        if (b->type != TRptBandType::PageFooter)
            h = std::max(0.0, std::min(h, footerTop - atY));
        page.bands << Placed{b, x, atY, row, h};
    };
    const auto startPage = [&](bool first) {
        page = Page();
        y = 0;
        pageHasBody = false;
        if (first && title) {
            place(title, 0, y, -1);
            y += title->height;
            pageHasBody = true;
        }
        if (header) {
            place(header, 0, y, -1);
            y += header->height;
        }
    };
    const auto finishPage = [&] {
        if (footer)
            place(footer, 0, footerTop, -1);
        m_pages << page;
    };
    const auto fits = [&](double h) { return y + h <= footerTop + kEps; };

    startPage(true);
    if (data && data->type == TRptBandType::MasterData) {
        const int perPage = resolveRowsPerPage(*data);
        if (colHeader) {
            place(colHeader, 0, y, -1);
            y += colHeader->height;
        }
        int onPage = 0;
        for (int r = 0; r < rowCount; ++r) {
            const bool full = (perPage > 0 && onPage == perPage) || !fits(data->height);
            if (full && onPage > 0) {
                finishPage();
                startPage(false);
                if (colHeader) {
                    place(colHeader, 0, y, -1);
                    y += colHeader->height;
                }
                onPage = 0;
            }
            place(data, 0, y, r);
            y += data->height;
            ++onPage;
            pageHasBody = true;
        }
    } else if (data && data->type == TRptBandType::LabelData) {
        if (colHeader) {
            place(colHeader, 0, y, -1);
            y += colHeader->height;
        }
        const double cellH = data->labelHeight + data->gapY;
        const auto rowsThatFit = [&] {
            const int fit = int(std::floor((footerTop - y + data->gapY + kEps) / cellH));
            return std::clamp(fit, 1, data->rows);
        };
        int gridRows = rowsThatFit();
        double gridTop = y;
        int idx = 0;
        for (int r = 0; r < rowCount; ++r) {
            if (idx == gridRows * data->columns) {
                finishPage();
                startPage(false);
                if (colHeader) {
                    place(colHeader, 0, y, -1);
                    y += colHeader->height;
                }
                gridRows = rowsThatFit();
                gridTop = y;
                idx = 0;
            }
            const int gr = idx / data->columns;
            const int gc = idx % data->columns;
            place(data, gc * (data->labelWidth + data->gapX), gridTop + gr * cellH, r);
            ++idx;
            pageHasBody = true;
            y = gridTop + (gr + 1) * cellH - data->gapY;
        }
    }
    if (summary) {
        if (!fits(summary->height) && pageHasBody) {
            finishPage();
            startPage(false);
        }
        place(summary, 0, y, -1);
        y += summary->height;
    }
    finishPage();
}

QVariant TReportEngine::fieldValue(const QString& dsName, const QString& field, int row) const
{
    const TReportDataSet* ds = dataSet(dsName);
    if (!ds) {
        warn(QStringLiteral("没有提供数据集“%1”").arg(dsName));
        return QVariant();
    }
    const int f = ds->fieldIndex(field);
    if (f < 0) {
        warn(QStringLiteral("数据集“%1”中没有字段“%2”").arg(dsName, field));
        return QVariant();
    }
    // Inside the data band a field is that row's; elsewhere (headers, summary) it is the first
    // row that has a value, so a padded page of empty rows still shows the document number.
    const bool ownRow = row >= 0 && dsName.compare(m_dataSetName, Qt::CaseInsensitive) == 0;
    if (ownRow)
        return ds->value(row, f);
    for (int r = 0; r < ds->rowCount(); ++r) {
        const QVariant v = ds->value(r, f);
        if (!v.isNull())
            return v;
    }
    return QVariant();
}

QString TReportEngine::evaluate(const QString& text, const QString& format, int row, int page) const
{
    QString out;
    for (const TRptSegment& s : parseReportText(text)) {
        switch (s.kind) {
        case TRptSegmentKind::Literal: out += s.text; break;
        case TRptSegmentKind::Variable: {
            QString v;
            if (variable(s.text, &v))
                out += formatReportValue(v, format);
            else
                out += s.source;  // not a name of this report: literal text such as "[注]"
            break;
        }
        case TRptSegmentKind::Field: out += formatReportValue(fieldValue(s.text, s.field, row), format); break;
        case TRptSegmentKind::Sum: {
            const TReportDataSet* ds = dataSet(s.text);
            const int f = ds ? ds->sumFieldIndex(s.field) : -1;
            if (!ds || f < 0) {
                warn(ds ? QStringLiteral("数据集“%1”中没有字段“%2”").arg(s.text, s.field)
                        : QStringLiteral("没有提供数据集“%1”").arg(s.text));
                out += formatReportValue(0.0, format);
                break;
            }
            double sum = 0;
            for (int r = 0; r < ds->rowCount(); ++r) {
                const QVariant v = ds->value(r, f);
                if (!v.isNull())
                    sum += v.toDouble();
            }
            out += formatReportValue(sum, format);
            break;
        }
        case TRptSegmentKind::Count: {
            const TReportDataSet* ds = dataSet(s.text);
            int c = 0;
            if (ds) {
                for (int r = 0; r < ds->rowCount(); ++r)
                    if (!ds->isBlankRow(r))
                        ++c;
            } else {
                warn(QStringLiteral("没有提供数据集“%1”").arg(s.text));
            }
            out += QString::number(c);
            break;
        }
        case TRptSegmentKind::Page: out += QString::number(page + 1); break;
        case TRptSegmentKind::TotalPages: out += QString::number(pageCount()); break;
        case TRptSegmentKind::LineNo:
            if (row >= 0 && row < m_lineNumbers.size() && m_lineNumbers.at(row) > 0)
                out += QString::number(m_lineNumbers.at(row));
            break;
        case TRptSegmentKind::Date: out += m_printTime.toString(QStringLiteral("yyyy-MM-dd")); break;
        case TRptSegmentKind::Time: out += m_printTime.toString(QStringLiteral("HH:mm:ss")); break;
        }
    }
    return out;
}

void TReportEngine::paintBand(QPainter& p, const Placed& placed, int page, double pxPerMm) const
{
    const TRptPage& pg = m_tpl.page;
    const TRptBand& band = *placed.band;
    const bool label = band.type == TRptBandType::LabelData;
    const double w = label ? band.labelWidth : pg.contentWidth();
    const double h = label ? band.labelHeight : band.height;
    const QRectF visible((pg.left + placed.x) * pxPerMm, (pg.top + placed.y) * pxPerMm, w * pxPerMm, placed.h * pxPerMm);
    const QRectF bandRect((pg.left + placed.x) * pxPerMm, (pg.top + placed.y) * pxPerMm, w * pxPerMm, h * pxPerMm);
    const TRptPaintEnv env{&pg, pxPerMm};

    p.save();
    // Nothing a band holds may stray onto its neighbours (the page header or footer above all).
    // (Half a frame line may stand outside the band, so the rightmost border still prints.)
    const double m = 0.3 * pxPerMm;
    p.setClipRect(visible.adjusted(-m, -m, m, placed.h < h ? 0 : m));
    for (const TRptObject& o : band.objects) {
        const QRectF r(bandRect.left() + o.x * pxPerMm, bandRect.top() + o.y * pxPerMm, o.w * pxPerMm, o.h * pxPerMm);
        switch (o.type) {
        case TRptObjectType::Text: paintReportText(p, o, r, env, evaluate(o.text, o.format, placed.row, page)); break;
        case TRptObjectType::Line: paintReportLine(p, o, bandRect, env); break;
        case TRptObjectType::Rect: paintReportRect(p, o, r, env); break;
        case TRptObjectType::Barcode: paintReportBarcode(p, o, r, env, evaluate(o.text, QString(), placed.row, page)); break;
        case TRptObjectType::Image: {
            const QString path = resolveImagePath(evaluate(o.text, QString(), placed.row, page));
            if (path.isEmpty())
                break;
            auto it = m_images.find(path);
            if (it == m_images.end())
                it = m_images.insert(path, QImage(path));
            paintReportImage(p, o, r, it.value());
            break;
        }
        }
    }
    p.restore();
}

void TReportEngine::paintPage(QPainter& painter, int page) const
{
    if (page < 0 || page >= m_pages.size())
        return;
    const double pxPerMm = painter.device()->logicalDpiX() / 25.4;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Placed& placed : m_pages.at(page).bands)
        paintBand(painter, placed, page, pxPerMm);
    painter.restore();
}

QImage TReportEngine::renderPage(int page, double dpi) const
{
    const QSizeF mm = pageSizeMm();
    QImage img(int(std::lround(mm.width() / 25.4 * dpi)), int(std::lround(mm.height() / 25.4 * dpi)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page);
    p.end();
    return img;
}
