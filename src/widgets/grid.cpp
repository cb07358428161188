#include "widgets/grid.h"
#include "widgets/grid_p.h"

#include "core/numfmt.h"
#include "core/paths.h"
#include "core/ui/gridlayout.h"
#include "core/prompt.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "widgets/filedialogs.h"

#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

bool isChecked(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && d != 0;
}

// "a%b_c" -> a regular expression matching the whole text, case-insensitive.
QRegularExpression likeRegex(const QString& pattern)
{
    QString re;
    for (QChar c : pattern) {
        if (c == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

int compareValues(const QVariant& a, const QVariant& b, bool numeric, const QCollator& collator)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (numeric || (isNumberType(a) && isNumberType(b))) {
        bool oka = false;
        bool okb = false;
        const double x = a.toDouble(&oka);
        const double y = b.toDouble(&okb);
        if (oka && okb)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    return collator.compare(variantText(a), variantText(b));
}

} // namespace

// =============================================================================================
// Model

TGridModel::TGridModel(TGrid* grid) : QAbstractTableModel(grid), m_grid(grid)
{
}

void TGridModel::setSource(QAbstractItemModel* source)
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, [this]() {
            rebuild();
            m_grid->onModelReset();
        });
        m_connections << connect(source, &QAbstractItemModel::layoutChanged, this, [this]() {
            rebuild();
            m_grid->onModelReset();
        });
        m_connections << connect(source, &QAbstractItemModel::rowsInserted, this, &TGridModel::sourceRowsInserted);
        m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this, [this]() {
            rebuild();
            m_grid->onModelReset();
        });
        m_connections << connect(source, &QAbstractItemModel::dataChanged, this, [this]() {
            if (rowCount() > 0 && columnCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        });
        m_connections << connect(source, &QObject::destroyed, this, [this]() {
            m_source = nullptr;
            rebuild();
            m_grid->onModelReset();
        });
    }
    rebuild();
}

void TGridModel::mapColumns()
{
    m_fieldIndex.clear();
    if (m_source) {
        if (auto* sq = qobject_cast<QSqlQueryModel*>(m_source.data())) {
            const QSqlRecord rec = sq->record();
            for (int i = rec.count() - 1; i >= 0; --i) // the first of equal names wins
                m_fieldIndex.insert(rec.fieldName(i).toLower(), i);
        } else {
            for (int i = m_source->columnCount() - 1; i >= 0; --i)
                m_fieldIndex.insert(m_source->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().toLower(), i);
        }
    }
    m_sourceCols.clear();
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_sourceCols << m_fieldIndex.value(m_grid->columnAt(c).field.toLower(), -1);
}

int TGridModel::sourceColumnOf(const QString& field) const
{
    return m_fieldIndex.value(field.toLower(), -1);
}

int TGridModel::sourceColumn(int gridColumn) const
{
    return m_sourceCols.value(gridColumn, -1);
}

QVariant TGridModel::sourceValue(int sourceRow, int sourceColumn) const
{
    if (!m_source || sourceRow < 0 || sourceColumn < 0)
        return {};
    return m_source->data(m_source->index(sourceRow, sourceColumn), Qt::EditRole);
}

bool TGridModel::accepts(int sourceRow) const
{
    if (!containsText.isEmpty() && !containsFields.isEmpty()) {
        bool any = false;
        for (const QString& f : containsFields) {
            if (variantText(sourceValue(sourceRow, sourceColumnOf(f))).contains(containsText, Qt::CaseInsensitive)) {
                any = true;
                break;
            }
        }
        if (!any)
            return false;
    }
    for (const auto& [field, re] : likes) {
        if (!re.match(variantText(sourceValue(sourceRow, sourceColumnOf(field)))).hasMatch())
            return false;
    }
    return true;
}

void TGridModel::fetchAllSource()
{
    if (!m_source)
        return;
    while (m_source->canFetchMore(QModelIndex()))
        m_source->fetchMore(QModelIndex());
}

void TGridModel::rebuild()
{
    beginResetModel();
    mapColumns();
    m_rows.clear();
    if (m_source) {
        const bool needAll = filtered() || clientSortColumn >= 0;
        if (needAll) {
            // the rows this reports inserted are taken in below
            m_rebuilding = true;
            fetchAllSource();
            m_rebuilding = false;
        }
        const int n = m_source->rowCount();
        m_rows.reserve(n);
        for (int r = 0; r < n; ++r) {
            if (accepts(r))
                m_rows << r;
        }
        if (clientSortColumn >= 0 && clientSortColumn < m_grid->columnCount()) {
            const int sc = sourceColumn(clientSortColumn);
            const bool numeric = m_grid->isNumericColumn(clientSortColumn);
            QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
            collator.setNumericMode(true);
            QList<QVariant> keys(n);
            for (int r : std::as_const(m_rows))
                keys[r] = sourceValue(r, sc);
            const bool desc = clientSortOrder == Qt::DescendingOrder;
            std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
                const int c = compareValues(keys.at(a), keys.at(b), numeric, collator);
                return desc ? c > 0 : c < 0;
            });
        }
    }
    endResetModel();
}

int TGridModel::rowOfSource(int sourceRow) const
{
    return static_cast<int>(m_rows.indexOf(sourceRow));
}

void TGridModel::sourceRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || m_rebuilding)
        return;
    if (filtered() || clientSortColumn >= 0) {
        rebuild();
        m_grid->onModelReset();
        return;
    }
    if (m_rows.size() != first) {
        // rows inserted in the middle: start again
        rebuild();
        m_grid->onModelReset();
        return;
    }
    if (m_sourceCols.isEmpty() || std::all_of(m_sourceCols.cbegin(), m_sourceCols.cend(), [](int c) { return c < 0; }))
        mapColumns();
    beginInsertRows(QModelIndex(), static_cast<int>(m_rows.size()), static_cast<int>(m_rows.size()) + last - first);
    for (int r = first; r <= last; ++r)
        m_rows << r;
    endInsertRows();
    m_grid->updateFooter();
    emit m_grid->rowsChanged();
}

void TGridModel::columnsReset()
{
    beginResetModel();
    mapColumns();
    endResetModel();
}

int TGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->columnCount();
}

QVariant TGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_grid->columnCount())
        return {};
    const TGrid::Column& col = m_grid->columnAt(index.column());
    const QVariant v = sourceValue(m_rows.at(index.row()), sourceColumn(index.column()));
    switch (role) {
    case Qt::DisplayRole:
        return m_grid->formatValue(index.column(), v);
    case Qt::EditRole:
        return v;
    case Qt::ToolTipRole: {
        const QString t = m_grid->formatValue(index.column(), v);
        return t.size() > 20 ? t : QVariant();
    }
    case Qt::CheckStateRole:
        if (col.kind == TGrid::ColumnKind::Check)
            return isChecked(v) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (col.icon)
            return col.icon(v);
        return {};
    case Qt::TextAlignmentRole:
        if (col.kind == TGrid::ColumnKind::Check)
            return QVariant::fromValue(Qt::AlignCenter);
        if (m_grid->isNumericColumn(index.column()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (m_grid->m_rowColor) {
            const QColor c = m_grid->m_rowColor(index.row());
            if (c.isValid())
                return c;
        }
        return {};
    default:
        return {};
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid->columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_grid->columnAt(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TGrid::Column& col = m_grid->columnAt(index.column());
    if (col.editable && !m_grid->m_readOnly) {
        if (col.kind == TGrid::ColumnKind::Check)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked ? 1 : 0;
    else if (role != Qt::EditRole)
        return false;
    const int row = index.row();
    const QString field = m_grid->columnAt(index.column()).field;
    // Reported after the editor has closed: the window's handler usually reloads the list.
    QPointer<TGrid> grid(m_grid);
    QTimer::singleShot(0, m_grid, [grid, row, field, v]() {
        if (grid)
            emit grid->cellEdited(row, field, v);
    });
    return true;
}

bool TGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_source && !filtered() && clientSortColumn < 0 && m_source->canFetchMore(QModelIndex());
}

void TGridModel::fetchMore(const QModelIndex& parent)
{
    // one page: the source fetches in its own steps until a page more is loaded
    const int target = m_source ? m_source->rowCount() + m_grid->m_fetchPage : 0;
    while (canFetchMore(parent) && m_source->rowCount() < target)
        m_source->fetchMore(QModelIndex());
}

void TGridModel::sort(int column, Qt::SortOrder order)
{
    if (column >= 0 && column < m_grid->columnCount())
        m_grid->sortBy(m_grid->columnAt(column).field, order);
}

// =============================================================================================
// Header with bands

TGridHeader::TGridHeader(TGrid* grid) : QHeaderView(Qt::Horizontal, grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setMinimumSectionSize(16);
}

void TGridHeader::setBands(const QList<BandSpan>& bands)
{
    m_bands = bands;
    setSectionsMovable(m_bands.isEmpty());
    updateGeometry();
    viewport()->update();
}

int TGridHeader::bandOf(int logical) const
{
    for (int i = 0; i < m_bands.size(); ++i) {
        if (m_bands.at(i).columns.contains(logical))
            return i;
    }
    return -1;
}

int TGridHeader::bandHeight() const
{
    return fontMetrics().height() + 8;
}

QSize TGridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(std::max(s.height(), fontMetrics().height() + 8));
    if (!m_bands.isEmpty())
        s.setHeight(s.height() + bandHeight());
    return s;
}

void TGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!m_bands.isEmpty() && bandOf(logicalIndex) >= 0)
        QHeaderView::paintSection(painter, rect.adjusted(0, bandHeight(), 0, 0), logicalIndex);
    else
        QHeaderView::paintSection(painter, rect, logicalIndex);
}

void TGridHeader::paintEvent(QPaintEvent* e)
{
    QHeaderView::paintEvent(e);
    if (m_bands.isEmpty())
        return;
    QPainter p(viewport());
    for (const BandSpan& band : m_bands) {
        int left = INT_MAX;
        int right = INT_MIN;
        for (int logical : band.columns) {
            if (isSectionHidden(logical))
                continue;
            const int x = sectionViewportPosition(logical);
            left = std::min(left, x);
            right = std::max(right, x + sectionSize(logical));
        }
        if (left >= right)
            continue;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(left, 0, right - left, bandHeight());
        opt.section = 0;
        opt.position = QStyleOptionHeader::Middle;
        opt.text = band.caption;
        opt.textAlignment = Qt::AlignCenter;
        opt.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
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
    return QSize(100, fontMetrics().height() + 10);
}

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

void TGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    QTableView* view = m_grid->view();
    QHeaderView* header = view->horizontalHeader();
    const int origin = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
    const int viewportRight = origin + view->viewport()->width();
    p.setClipRect(QRect(origin, 0, view->viewport()->width(), height()));
    QColor line = pal.color(QPalette::Mid);
    p.setPen(line);
    p.drawLine(0, 0, width(), 0);
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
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
        p.setPen(pal.color(QPalette::WindowText));
        const Qt::Alignment align = m_grid->isNumericColumn(logical) ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
        p.drawText(cell.adjusted(4, 0, -5, 0), static_cast<int>(align),
                   fontMetrics().elidedText(t, Qt::ElideRight, std::max(0, w - 9)));
    }
}

// =============================================================================================
// Editors

TGridDelegate::TGridDelegate(TGrid* grid) : QStyledItemDelegate(grid), m_grid(grid)
{
}

QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TGrid::Column& col = m_grid->columnAt(index.column());
    if (!col.lookup.isEmpty()) {
        auto* combo = new QComboBox(parent);
        for (const auto& [stored, shown] : col.lookup)
            combo->addItem(shown, stored);
        return combo;
    }
    if (m_grid->isNumericColumn(index.column())) {
        auto* edit = new QLineEdit(parent);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int places = col.format.decimalPlaces;
        const QString fraction = places < 0 ? QStringLiteral("(\\.\\d*)?")
                                            : (places == 0 ? QString() : QStringLiteral("(\\.\\d{0,%1})?").arg(places));
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?\\d*") + fraction + QLatin1Char('$')), edit));
        edit->setMaxLength(24);
        return edit;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void TGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(std::max(0, combo->findData(variantText(v))));
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(variantText(v));
        edit->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentData(), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// =============================================================================================
// Grid

TGrid::TGrid(QWidget* parent) : QWidget(parent)
{
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("gridView"));
    m_header = new TGridHeader(this);
    m_view->setHorizontalHeader(m_header);
    m_model = new TGridModel(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new TGridDelegate(this));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->verticalHeader()->setMinimumSectionSize(m_view->fontMetrics().height() + 2);
    m_view->setTabKeyNavigation(false);
    m_header->setStretchLastSection(false);
    m_header->setSortIndicatorShown(false);
    m_fontScale = fontScale();

    m_footer = new TGridFooter(this);
    m_footer->hide();

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_view, 1);
    lay->addWidget(m_footer);

    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this]() { onCurrentChanged(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TGrid::onSelectionChanged);
    connect(m_header, &QHeaderView::sectionClicked, this, &TGrid::headerClicked);
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& i) { emit rowClicked(i.row()); });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (!(m_model->flags(i) & Qt::ItemIsEditable))
            emit rowDoubleClicked(i.row());
    });
}

TGrid::~TGrid()
{
    // The view and the footer ask for captions and values while they are taken down, so they
    // go while the columns still exist. The own query goes with the grid; a shared one stays
    // with the data module.
    m_model->setSource(nullptr);
    delete m_view;
    delete m_footer;
}

QTableView* TGrid::view() const
{
    return m_view;
}

// --- columns ---------------------------------------------------------------------------------

TGrid::Column& TGrid::addColumn(const Column& column)
{
    m_columns.push_back(std::make_unique<Column>(column));
    applyColumns(columnCount() - 1);
    return *m_columns.back();
}

TGrid::Column& TGrid::addColumn(const QString& field, const QString& caption, int width, ColumnKind kind)
{
    Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    return addColumn(c);
}

void TGrid::clearColumns()
{
    m_columns.clear();
    m_bands.clear();
    applyColumns(0);
}

int TGrid::columnCount() const
{
    return static_cast<int>(m_columns.size());
}

const TGrid::Column* TGrid::column(const QString& field) const
{
    const int i = columnIndex(field);
    return i < 0 ? nullptr : m_columns.at(i).get();
}

TGrid::Column* TGrid::mutableColumn(const QString& field)
{
    const int i = columnIndex(field);
    return i < 0 ? nullptr : m_columns.at(i).get();
}

const TGrid::Column& TGrid::columnAt(int index) const
{
    return *m_columns.at(index);
}

int TGrid::columnIndex(const QString& field) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (m_columns.at(i)->field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TGrid::columnIndexByCaption(const QString& caption) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (m_columns.at(i)->caption == caption)
            return i;
    }
    return -1;
}

QStringList TGrid::fields() const
{
    QStringList out;
    for (const auto& c : m_columns)
        out << c->field;
    return out;
}

void TGrid::applyColumns(int from)
{
    // The header keeps its sections (sizes, order, hidden ones) through a reset; only the
    // columns from `from` on take their designed width and visibility.
    m_model->columnsReset();
    for (int i = std::max(0, from); i < columnCount(); ++i) {
        const Column& c = *m_columns.at(i);
        m_header->resizeSection(i, scaled(c.width));
        m_header->setSectionHidden(i, !c.visible);
    }
    QList<TGridHeader::BandSpan> spans;
    for (const Band& b : std::as_const(m_bands)) {
        TGridHeader::BandSpan s;
        s.caption = b.caption;
        for (const QString& f : b.fields) {
            const int i = columnIndex(f);
            if (i >= 0)
                s.columns << i;
        }
        spans << s;
    }
    m_header->setBands(spans);
    stretchColumns();
    updateFooter();
}

void TGrid::columnsChanged()
{
    applyColumns(0);
}

void TGrid::setColumnVisible(const QString& field, bool visible)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_columns.at(i)->visible = visible;
    m_header->setSectionHidden(i, !visible);
    stretchColumns();
    m_header->viewport()->update();
    m_footer->update();
}

bool TGrid::isColumnVisible(const QString& field) const
{
    const int i = columnIndex(field);
    return i >= 0 && !m_header->isSectionHidden(i);
}

void TGrid::setColumnCaption(const QString& field, const QString& caption)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_columns.at(i)->caption = caption;
    emit m_model->headerDataChanged(Qt::Horizontal, i, i);
}

void TGrid::setColumnWidth(const QString& field, int width)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_columns.at(i)->width = width;
    m_header->resizeSection(i, scaled(width));
    stretchColumns();
}

int TGrid::columnWidth(const QString& field) const
{
    const int i = columnIndex(field);
    return i < 0 ? 0 : m_header->sectionSize(i);
}

double TGrid::fontScale() const
{
    // Widths are given for the usual 9-point font; a larger form font widens the columns.
    QFont base = m_view->font();
    base.setPointSize(9);
    const int baseHeight = QFontMetrics(base).height();
    const int height = m_view->fontMetrics().height();
    return baseHeight > 0 && height > baseHeight ? double(height) / baseHeight : 1.0;
}

int TGrid::scaled(int width) const
{
    return static_cast<int>(std::lround(width * m_fontScale));
}

void TGrid::setColumnFormat(const QString& field, const TColumnFormat& format)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_columns.at(i)->format = format;
    if (rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, i), m_model->index(rowCount() - 1, i));
    m_footer->recompute();
}

void TGrid::applyFormat(const QString& field, void (*setter)(TColumnFormat&))
{
    const int i = columnIndex(field);
    if (i < 0 || !setter)
        return;
    TColumnFormat f = m_columns.at(i)->format;
    setter(f);
    setColumnFormat(field, f);
}

void TGrid::applyFormat(const QStringList& fieldList, void (*setter)(TColumnFormat&))
{
    for (const QString& f : fieldList)
        applyFormat(f, setter);
}

void TGrid::setColumnPattern(const QString& field, const QString& pattern)
{
    TColumnFormat f = columnFormat(field);
    f.displayFormat = pattern;
    setColumnFormat(field, f);
}

TColumnFormat TGrid::columnFormat(const QString& field) const
{
    const Column* c = column(field);
    return c ? c->format : TColumnFormat();
}

void TGrid::setColumnEditable(const QString& field, bool editable)
{
    const int i = columnIndex(field);
    if (i >= 0)
        m_columns.at(i)->editable = editable;
}

void TGrid::addBand(const QString& caption, const QStringList& bandFields)
{
    m_bands.append({caption, bandFields});
    applyColumns(columnCount());
}

void TGrid::setBandVisible(const QString& caption, bool visible)
{
    for (const Band& b : std::as_const(m_bands)) {
        if (b.caption != caption)
            continue;
        for (const QString& f : b.fields)
            setColumnVisible(f, visible);
    }
}

QStringList TGrid::bandCaptions() const
{
    QStringList out;
    for (const Band& b : m_bands)
        out << b.caption;
    return out;
}

bool TGrid::isNumericColumn(int col) const
{
    if (col < 0 || col >= columnCount())
        return false;
    const Column& c = *m_columns.at(col);
    return c.kind == ColumnKind::Number
        || (c.kind == ColumnKind::Text && (!c.format.displayFormat.isEmpty() || c.format.editorKind == kCurrencyEditorKind));
}

QString TGrid::formatValue(int col, const QVariant& v) const
{
    const Column& c = *m_columns.at(col);
    if (c.display)
        return c.display(v);
    if (!c.lookup.isEmpty()) {
        const QString key = variantText(v);
        for (const auto& [stored, shown] : c.lookup) {
            if (stored == key)
                return shown;
        }
        return key;
    }
    if (c.kind == ColumnKind::Check)
        return {};
    if (v.isNull() || !v.isValid())
        return {};
    if (!c.format.displayFormat.isEmpty() && (c.kind == ColumnKind::Number || c.kind == ColumnKind::Text)) {
        bool ok = false;
        const double d = isNumberType(v) ? v.toDouble(&ok) : v.toString().trimmed().toDouble(&ok);
        if (ok)
            return formatFloat(c.format.displayFormat, d);
    }
    return variantText(v);
}

// --- data ------------------------------------------------------------------------------------

void TGrid::setModel(QAbstractItemModel* model)
{
    if (m_ownQuery && model != m_ownQuery) {
        m_ownQuery->deleteLater();
        m_ownQuery = nullptr;
    }
    m_source = model;
    m_sortField.clear();
    m_requeryBaseSql.clear();
    m_lastResortedSql.clear();
    m_model->clientSortColumn = -1;
    m_header->setSortIndicatorShown(false);
    if (auto* q = qobject_cast<TSharedQuery*>(model))
        m_requeryBaseSql = q->sql();
    m_model->setSource(model);
    onModelReset();
}

QAbstractItemModel* TGrid::model() const
{
    return m_source;
}

TSharedQuery* TGrid::query() const
{
    return qobject_cast<TSharedQuery*>(m_source.data());
}

void TGrid::openSql(const QString& sql, const SqlArgs& args)
{
    if (!m_ownQuery) {
        m_ownQuery = new TSharedQuery(objectName(), this);
        setModel(m_ownQuery);
    } else if (m_source != m_ownQuery) {
        setModel(m_ownQuery);
    }
    m_ownQuery->setSql(sql, args);
    m_ownQuery->open();
}

void TGrid::refresh()
{
    if (auto* q = query()) {
        q->refresh();
    } else {
        m_model->rebuild();
        onModelReset();
    }
}

void TGrid::close()
{
    if (auto* q = query())
        q->close();
    m_model->rebuild();
    onModelReset();
}

int TGrid::rowCount() const
{
    return m_model->rowCount();
}

int TGrid::totalRowCount() const
{
    const TSharedQuery* q = query();
    if (q && q->isActive() && m_model->canFetchMore(QModelIndex()) && !q->sql().isEmpty()) {
        const QString n = getSqlValue(QStringLiteral("select count(*) from (") + q->sql() + QStringLiteral(")"), q->args());
        return n.toInt();
    }
    return rowCount();
}

QVariant TGrid::value(int row, const QString& field) const
{
    return m_model->sourceValue(m_model->sourceRow(row), m_model->sourceColumnOf(field));
}

QString TGrid::text(int row, const QString& field) const
{
    return variantText(value(row, field));
}

QString TGrid::displayText(int row, const QString& field) const
{
    const int col = columnIndex(field);
    if (col < 0)
        return text(row, field);
    return formatValue(col, value(row, field));
}

int TGrid::sourceRow(int row) const
{
    return m_model->sourceRow(row);
}

void TGrid::setFetchPageSize(int rows)
{
    m_fetchPage = std::max(1, rows);
}

QStringList TGrid::sourceFields() const
{
    QStringList out;
    const QAbstractItemModel* m = m_source;
    if (auto* sq = qobject_cast<const QSqlQueryModel*>(m)) {
        const QSqlRecord rec = sq->record();
        for (int i = 0; i < rec.count(); ++i)
            out << rec.fieldName(i);
    } else if (m) {
        for (int i = 0; i < m->columnCount(); ++i)
            out << m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return out;
}

QList<QVariantList> TGrid::shownRows() const
{
    const_cast<TGrid*>(this)->fetchAll();
    QList<QVariantList> out;
    const int cols = static_cast<int>(sourceFields().size());
    out.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << m_model->sourceValue(m_model->sourceRow(r), c);
        out << row;
    }
    return out;
}

bool TGrid::canFetchMore() const
{
    return m_model->canFetchMore(QModelIndex());
}

void TGrid::fetchAll()
{
    while (m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
}

void TGrid::onModelReset()
{
    if (auto* q = query()) {
        // A statement the window gave (not one of our re-query sorts) ends the sort shown.
        if (!m_requerying && q->sql() != m_lastResortedSql) {
            m_requeryBaseSql = q->sql();
            if (m_sortMode == SortMode::Requery) {
                m_sortField.clear();
                m_header->setSortIndicatorShown(false);
            }
        }
    }
    m_selectionOrder.clear();
    if (rowCount() > 0) {
        int col = 0;
        while (col < columnCount() && m_header->isSectionHidden(col))
            ++col;
        const QModelIndex first = m_model->index(0, std::min(col, std::max(0, columnCount() - 1)));
        m_view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    publishCurrentRow();
    updateFooter();
    emit rowsChanged();
    emit currentRowChanged(currentRow());
}

// --- focus and selection ---------------------------------------------------------------------

int TGrid::currentRow() const
{
    const QModelIndex i = m_view->selectionModel()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    int col = m_view->selectionModel()->currentIndex().column();
    if (col < 0 || m_header->isSectionHidden(col)) {
        col = 0;
        while (col < columnCount() - 1 && m_header->isSectionHidden(col))
            ++col;
    }
    const QModelIndex idx = m_model->index(row, col);
    m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(idx);
}

QVariant TGrid::currentValue(const QString& field) const
{
    return value(currentRow(), field);
}

QString TGrid::currentText(const QString& field) const
{
    return text(currentRow(), field);
}

bool TGrid::locate(const QString& field, const QString& wanted)
{
    const int sc = m_model->sourceColumnOf(field);
    if (sc < 0)
        return false;
    for (;;) {
        for (int r = 0; r < rowCount(); ++r) {
            if (variantText(m_model->sourceValue(m_model->sourceRow(r), sc)) == wanted) {
                setCurrentRow(r);
                return true;
            }
        }
        if (!m_model->canFetchMore(QModelIndex()))
            return false;
        m_model->fetchMore(QModelIndex());
    }
}

void TGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TGrid::isMultiSelect() const
{
    return m_multiSelect;
}

void TGrid::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    for (const QItemSelectionRange& range : deselected) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            const int src = m_model->sourceRow(r);
            if (!m_view->selectionModel()->isRowSelected(r, QModelIndex()))
                m_selectionOrder.removeAll(src);
        }
    }
    for (const QItemSelectionRange& range : selected) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            const int src = m_model->sourceRow(r);
            if (src >= 0 && !m_selectionOrder.contains(src))
                m_selectionOrder << src;
        }
    }
    emit selectionChanged();
}

QList<int> TGrid::selectedRows() const
{
    QList<int> out;
    for (int src : m_selectionOrder) {
        const int r = m_model->rowOfSource(src);
        if (r >= 0 && m_view->selectionModel()->isRowSelected(r, QModelIndex()))
            out << r;
    }
    if (out.isEmpty() && currentRow() >= 0)
        out << currentRow();
    return out;
}

void TGrid::selectRow(int row, bool keepOthers)
{
    if (row < 0 || row >= rowCount())
        return;
    if (!keepOthers || !m_multiSelect) {
        setCurrentRow(row);
        return;
    }
    const QModelIndex idx = m_model->index(row, std::max(0, m_view->selectionModel()->currentIndex().column()));
    m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TGrid::selectAllRows()
{
    if (!m_multiSelect) {
        if (rowCount() > 0 && currentRow() < 0)
            setCurrentRow(0);
        return;
    }
    fetchAll();
    for (int r = 0; r < rowCount(); ++r)
        selectRow(r, true);
}

void TGrid::clearSelection()
{
    m_view->selectionModel()->clearSelection();
    m_selectionOrder.clear();
}

void TGrid::forEachSelected(const std::function<void(int row)>& fn)
{
    const QList<int> rows = selectedRows();
    const QList<int> sources = [&]() {
        QList<int> s;
        for (int r : rows)
            s << m_model->sourceRow(r);
        return s;
    }();
    for (int i = 0; i < rows.size(); ++i) {
        // the walk stops when the list under it was reloaded
        if (m_model->sourceRow(rows.at(i)) != sources.at(i))
            break;
        m_view->selectionModel()->setCurrentIndex(m_model->index(rows.at(i), std::max(0, m_view->selectionModel()->currentIndex().column())),
                                                  QItemSelectionModel::NoUpdate);
        fn(rows.at(i));
    }
}

void TGrid::onCurrentChanged()
{
    publishCurrentRow();
    emit currentRowChanged(currentRow());
}

void TGrid::publishCurrentRow()
{
    if (m_source)
        m_source->setProperty("currentRow", m_model->sourceRow(currentRow()));
}

int sharedCurrentRow(const QAbstractItemModel* query)
{
    if (!query)
        return -1;
    const QVariant v = query->property("currentRow");
    return v.isValid() ? v.toInt() : -1;
}

// --- filter ----------------------------------------------------------------------------------

void TGrid::setContainsFilter(const QStringList& filterFields, const QString& filterText)
{
    m_model->containsFields = filterFields;
    m_model->containsText = filterText;
    m_model->rebuild();
    onModelReset();
}

void TGrid::setLikeFilter(const QString& field, const QString& pattern)
{
    auto& likes = m_model->likes;
    likes.erase(std::remove_if(likes.begin(), likes.end(), [&](const auto& l) { return l.first.compare(field, Qt::CaseInsensitive) == 0; }),
                likes.end());
    if (!pattern.isEmpty())
        likes.append({field, likeRegex(pattern)});
    m_model->rebuild();
    onModelReset();
}

void TGrid::clearFilter()
{
    m_model->containsFields.clear();
    m_model->containsText.clear();
    m_model->likes.clear();
    m_model->rebuild();
    onModelReset();
}

bool TGrid::isFiltered() const
{
    return m_model->filtered();
}

// --- sorting ---------------------------------------------------------------------------------

void TGrid::setSortMode(SortMode mode)
{
    m_sortMode = mode;
    m_header->setSectionsClickable(true);
}

TGrid::SortMode TGrid::sortMode() const
{
    return m_sortMode;
}

void TGrid::setRequeryOrderIndex(int nth)
{
    m_requeryNth = nth;
}

QString TGrid::resortSql(const QString& sql, const QString& expr, Qt::SortOrder order, int nth)
{
    if (expr.isEmpty())
        return sql;
    QList<int> positions;
    static const QRegularExpression word(QStringLiteral("order"), QRegularExpression::CaseInsensitiveOption);
    auto it = word.globalMatch(sql);
    while (it.hasNext())
        positions << static_cast<int>(it.next().capturedStart());
    QString head = sql;
    if (!positions.isEmpty()) {
        const int cut = (nth > 0 && nth <= positions.size()) ? positions.at(nth - 1) : positions.last();
        head = sql.left(cut);
    } else if (!head.endsWith(QLatin1Char(' '))) {
        head += QLatin1Char(' ');
    }
    return head + QStringLiteral("order by ") + expr + (order == Qt::DescendingOrder ? QStringLiteral(" desc") : QString());
}

void TGrid::headerClicked(int section)
{
    if (m_sortMode == SortMode::None || section < 0 || section >= columnCount())
        return;
    const QString field = m_columns.at(section)->field;
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        sortBy(QString());
        return;
    }
    Qt::SortOrder order = Qt::AscendingOrder;
    if (m_sortField.compare(field, Qt::CaseInsensitive) == 0 && m_sortOrder == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    sortBy(field, order);
}

void TGrid::sortBy(const QString& field, Qt::SortOrder order)
{
    const int col = field.isEmpty() ? -1 : columnIndex(field);
    m_sortField = col < 0 ? QString() : m_columns.at(col)->field;
    m_sortOrder = order;
    m_header->setSortIndicatorShown(col >= 0);
    if (col >= 0)
        m_header->setSortIndicator(col, order);
    applySort();
    emit sortChanged(m_sortField, m_sortOrder);
}

void TGrid::applySort()
{
    const int col = m_sortField.isEmpty() ? -1 : columnIndex(m_sortField);
    if (m_sortMode == SortMode::Requery) {
        m_model->clientSortColumn = -1;
        const QString expr = col < 0 ? QString() : (m_columns.at(col)->sortExpr.isEmpty() ? m_columns.at(col)->field : m_columns.at(col)->sortExpr);
        TSharedQuery* q = query();
        if (!q) {
            emit requerySortRequested(m_sortField, expr, m_sortOrder);
            return;
        }
        if (!q->isActive() && q->sql().isEmpty())
            return;
        if (m_requeryBaseSql.isEmpty())
            m_requeryBaseSql = q->sql();
        const QString sql = resortSql(m_requeryBaseSql, expr, m_sortOrder, m_requeryNth);
        m_lastResortedSql = sql;
        m_requerying = true;
        try {
            q->setSql(sql, q->args());
            q->open();
        } catch (...) {
            m_requerying = false;
            throw;
        }
        m_requerying = false;
        return;
    }
    m_model->clientSortColumn = col;
    m_model->clientSortOrder = m_sortOrder;
    m_model->rebuild();
    onModelReset();
}

QString TGrid::sortField() const
{
    return m_sortField;
}

Qt::SortOrder TGrid::sortOrder() const
{
    return m_sortOrder;
}

// --- footer ----------------------------------------------------------------------------------

void TGrid::setFooter(const QString& field, FooterKind kind, const QString& footerTextValue)
{
    Column* c = mutableColumn(field);
    if (!c)
        return;
    c->footerKind = kind;
    c->footerText = footerTextValue;
    updateFooter();
}

void TGrid::setFooterValue(const QString& field, const QString& v)
{
    m_footerValues.insert(field.toLower(), v);
    m_footer->recompute();
}

QString TGrid::footerText(const QString& field) const
{
    const int col = columnIndex(field);
    if (col < 0 || m_columns.at(col)->footerKind == FooterKind::None)
        return {};
    return footerValueText(col);
}

double TGrid::sum(const QString& field) const
{
    const TSharedQuery* q = query();
    if (q && q->isActive() && m_model->canFetchMore(QModelIndex()) && !q->sql().isEmpty() && m_model->sourceColumnOf(field) >= 0) {
        return getSqlDouble(QStringLiteral("select sum(") + field + QStringLiteral(") from (") + q->sql() + QStringLiteral(")"), q->args());
    }
    const int sc = m_model->sourceColumnOf(field);
    double total = 0;
    for (int r = 0; r < rowCount(); ++r)
        total += m_model->sourceValue(m_model->sourceRow(r), sc).toDouble();
    return total;
}

void TGrid::computeFooterNumbers()
{
    m_footerSums.clear();
    m_footerCount = 0;
    bool needCount = false;
    for (int c = 0; c < columnCount(); ++c) {
        const Column& col = *m_columns.at(c);
        if (col.footerKind == FooterKind::Sum)
            m_footerSums.insert(c, sum(col.field));
        else if (col.footerKind == FooterKind::Count)
            needCount = true;
    }
    if (needCount)
        m_footerCount = totalRowCount();
}

QString TGrid::footerValueText(int col) const
{
    const Column& c = *m_columns.at(col);
    switch (c.footerKind) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return c.footerText;
    case FooterKind::Custom:
        return c.footerText + m_footerValues.value(c.field.toLower());
    case FooterKind::Count:
        return c.footerText + QString::number(m_footerCount);
    case FooterKind::Sum: {
        const double s = m_footerSums.value(col);
        const QString& pattern = c.format.footerFormat;
        return c.footerText + (pattern.isEmpty() ? variantText(s) : formatFloat(pattern, s));
    }
    }
    return {};
}

void TGrid::updateFooter()
{
    computeFooterNumbers();
    m_footer->recompute();
}

// --- look ------------------------------------------------------------------------------------

void TGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(rowCount() - 1, columnCount() - 1));
}

void TGrid::setAutoColumnWidths(bool on)
{
    setGridAutoWidth(m_view, false); // interactive sections; the fitting is done here
    m_view->setProperty("orvAutoWidth", on);
    if (on) {
        stretchColumns();
    } else {
        for (int i = 0; i < columnCount(); ++i)
            m_header->resizeSection(i, scaled(m_columns.at(i)->width));
    }
}

bool TGrid::autoColumnWidths() const
{
    return m_view->property("orvAutoWidth").toBool();
}

void TGrid::stretchColumns()
{
    // off, or fitted by the header itself (setGridAutoWidth(view, true))
    if (!autoColumnWidths() || (columnCount() > 0 && m_header->sectionResizeMode(0) == QHeaderView::Stretch))
        return;
    const int avail = m_view->viewport()->width();
    int total = 0;
    QList<int> shown;
    for (int i = 0; i < columnCount(); ++i) {
        if (!m_header->isSectionHidden(i)) {
            total += std::max(1, m_columns.at(i)->width);
            shown << i;
        }
    }
    if (total <= 0 || avail <= 0)
        return;
    int used = 0;
    for (int k = 0; k < shown.size(); ++k) {
        const int i = shown.at(k);
        const int w = k + 1 == shown.size() ? std::max(16, avail - used)
                                             : std::max(16, static_cast<int>(std::floor(double(m_columns.at(i)->width) * avail / total)));
        m_header->resizeSection(i, w);
        used += w;
    }
}

void TGrid::setRowColor(std::function<QColor(int row)> colorOf)
{
    m_rowColor = std::move(colorOf);
    m_view->viewport()->update();
}

// --- layout ----------------------------------------------------------------------------------

void TGrid::saveLayout(const QString& name)
{
    saveGridLayout(name, m_view);
}

bool TGrid::restoreLayout(const QString& name)
{
    const bool exists = QFileInfo::exists(gridLayoutPath(name));
    restoreGridLayout(name, m_view);
    if (exists) {
        // the saved widths and hidden columns are the grid's from now on
        for (int i = 0; i < columnCount(); ++i) {
            m_columns.at(i)->width = static_cast<int>(std::lround(m_header->sectionSize(i) / m_fontScale));
            m_columns.at(i)->visible = !m_header->isSectionHidden(i);
        }
    }
    m_footer->update();
    return exists;
}

// --- export ----------------------------------------------------------------------------------

QString excelNumberFormat(const QString& pattern)
{
    if (pattern.isEmpty())
        return {};
    // the first section, outside quotes
    QString section;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            section += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            section += c;
            continue;
        }
        if (c == QLatin1Char(';'))
            break;
        section += c;
    }
    QString prefix;
    QString suffix;
    bool seenDigit = false;
    bool afterPoint = false;
    bool thousands = false;
    bool forcedInt = false;
    int decimals = 0;
    int forcedDecimals = 0;
    for (QChar c : section) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            continue;
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (placeholder || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            seenDigit = seenDigit || placeholder || c == QLatin1Char('.');
            if (c == QLatin1Char('.'))
                afterPoint = true;
            else if (c == QLatin1Char(',') && !afterPoint)
                thousands = true;
            else if (placeholder && afterPoint) {
                ++decimals;
                if (c == QLatin1Char('0'))
                    forcedDecimals = decimals;
            } else if (c == QLatin1Char('0'))
                forcedInt = true;
            suffix.clear();
            continue;
        }
        if (!seenDigit)
            prefix += c;
        else
            suffix += c;
    }
    QString out;
    auto quoted = [](const QString& s) {
        QString q = s;
        q.replace(QLatin1Char('"'), QString());
        return QLatin1Char('"') + q + QLatin1Char('"');
    };
    if (!prefix.isEmpty())
        out += quoted(prefix);
    out += thousands ? (forcedInt ? QStringLiteral("#,##0") : QStringLiteral("#,###")) : (forcedInt ? QStringLiteral("0") : QStringLiteral("#"));
    if (decimals > 0)
        out += QLatin1Char('.') + QString(forcedDecimals, QLatin1Char('0')) + QString(decimals - forcedDecimals, QLatin1Char('#'));
    if (!suffix.isEmpty())
        out += quoted(suffix);
    return out;
}

bool TGrid::exportTo(const QString& path, bool xlsx, QString* error) const
{
    auto* self = const_cast<TGrid*>(this);
    self->fetchAll();
    TSheetData data;
    data.sheetName = QStringLiteral("Sheet1");
    QList<int> cols; // grid columns in the order shown
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical))
            cols << logical;
    }
    const int charWidth = std::max(1, m_view->fontMetrics().averageCharWidth());
    for (int c : cols) {
        const Column& col = *m_columns.at(c);
        TSheetColumn sc;
        sc.caption = col.caption;
        sc.width = std::clamp(double(m_header->sectionSize(c)) / charWidth * (col.kind == ColumnKind::Text ? 0.9 : 1.0), 4.0, 80.0);
        sc.numberFormat = isNumericColumn(c) ? excelNumberFormat(col.format.displayFormat) : QString();
        sc.isDate = col.kind == ColumnKind::Date;
        data.columns << sc;
    }
    for (const Band& b : m_bands) {
        int first = INT_MAX;
        int last = -1;
        for (const QString& f : b.fields) {
            const int pos = static_cast<int>(cols.indexOf(columnIndex(f)));
            if (pos >= 0) {
                first = std::min(first, pos);
                last = std::max(last, pos);
            }
        }
        if (last >= 0)
            data.bands.append({b.caption, first, last - first + 1});
    }
    data.rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QVariantList row;
        row.reserve(cols.size());
        for (int c : cols) {
            const Column& col = *m_columns.at(c);
            const QVariant v = m_model->sourceValue(m_model->sourceRow(r), m_model->sourceColumn(c));
            if (col.kind == ColumnKind::Check) {
                row << (isChecked(v) ? 1 : 0);
            } else if (col.display || !col.lookup.isEmpty()) {
                row << formatValue(c, v);
            } else if (isNumericColumn(c) && !(v.isNull() || !v.isValid())) {
                bool ok = false;
                const double d = isNumberType(v) ? v.toDouble(&ok) : v.toString().trimmed().toDouble(&ok);
                row << (ok ? QVariant(d) : QVariant(variantText(v)));
            } else if (v.isNull() || !v.isValid()) {
                row << QVariant();
            } else {
                row << (isNumberType(v) ? v : QVariant(variantText(v)));
            }
        }
        data.rows << row;
    }
    bool anyFooter = false;
    QVariantList footer;
    for (int c : cols) {
        const Column& col = *m_columns.at(c);
        if (col.footerKind == FooterKind::None) {
            footer << QVariant();
            continue;
        }
        anyFooter = true;
        if (col.footerKind == FooterKind::Sum && col.footerText.isEmpty())
            footer << sum(col.field);
        else if (col.footerKind == FooterKind::Count && col.footerText.isEmpty())
            footer << totalRowCount();
        else
            footer << footerValueText(c);
    }
    if (anyFooter)
        data.footer = footer;
    return writeWorkbook(path, xlsx ? TWorkbookKind::Xlsx : TWorkbookKind::Xls, data, error);
}

bool TGrid::exportToExcel()
{
    if (rowCount() == 0) {
        showMsg(kNothingToExport);
        return false;
    }
    const TFileChoice choice = chooseSaveFile(window(), kExcelFilter, QString(), QStringLiteral("导出"));
    if (!choice.accepted)
        return false;
    const bool xlsx = choice.filterIndex == 1;
    QString path = choice.path;
    // The kind follows the chosen filter; a name typed with the other workbook ending gets
    // this one instead, any other name gets it added.
    const QString ext = xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls");
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != ext) {
        if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx"))
            path.chop(suffix.size() + 1);
        path += QLatin1Char('.') + ext;
    }
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = exportTo(path, xlsx, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        showMsg(error);
    return ok;
}

// --- in-place editing ------------------------------------------------------------------------

void TGrid::editCell(int row, const QString& field, const QVariant& v)
{
    const int col = columnIndex(field);
    if (row < 0 || row >= rowCount() || col < 0 || m_readOnly || !m_columns.at(col)->editable)
        return;
    emit cellEdited(row, m_columns.at(col)->field, v);
}

// --- events ----------------------------------------------------------------------------------

bool TGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // (while a cell is being edited the editor has the key, not the view)
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
                emit enterPressed(currentRow());
                return true;
            }
        } else if (event->type() == QEvent::FontChange) {
            m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
            // widths grow with the font, the user's own widths in proportion
            const double old = m_fontScale;
            m_fontScale = fontScale();
            if (old != m_fontScale) {
                for (int i = 0; i < columnCount(); ++i)
                    m_header->resizeSection(i, static_cast<int>(std::lround(m_header->sectionSize(i) * m_fontScale / old)));
                stretchColumns();
            }
            m_header->updateGeometry();
            m_footer->updateGeometry();
        } else if (event->type() == QEvent::Resize) {
            QTimer::singleShot(0, this, [this]() { stretchColumns(); });
        }
    } else if (watched == m_view->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::RightButton) {
                const QModelIndex idx = m_view->indexAt(me->position().toPoint());
                if (idx.isValid() && !m_view->selectionModel()->isRowSelected(idx.row(), QModelIndex()))
                    setCurrentRow(idx.row());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::RightButton) {
                emit contextMenuRequested(me->globalPosition().toPoint());
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            QTimer::singleShot(0, this, [this]() {
                stretchColumns();
                m_footer->update();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}
