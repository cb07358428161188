/*
 * Shows a table of rows from an outside item model, most often a shared SQL query or a paged
 * query, through an internal TGridModel that filters, sorts and maps shown rows to source rows.
 * Columns are owned Column records; applyColumns pushes their scaled widths, visibility and band
 * spans into the banded TGridHeader, and stretchColumns fits the widths to the viewport. Sorting
 * reorders rows on the client, hands a field to a paged query, or re-runs a shared query with a
 * rewritten order-by clause. Each filter, client sort or rebuild ends in onModelReset, which drops
 * cached totals, selects the first row and refreshes the footer. Footer sums and counts come from
 * database totals when the rows are not all loaded, and from the loaded rows otherwise.
 */
#include "widgets/grid.h"

#include "core/db/pagedquery.h"
#include "widgets/grid_p.h"
#include "widgets/gridexport.h"
#include "widgets/gridfooter.h"
#include "widgets/gridproxy.h"
#include "widgets/keys.h"

#include "core/common/numfmt.h"
#include "core/common/paths.h"
#include "core/ui/gridlayout.h"
#include "core/common/prompt.h"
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
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// =============================================================================================
// Header with bands

TGridHeader::TGridHeader(TGrid* grid) : QHeaderView(Qt::Horizontal, grid)
{
    // Clickable sections feed headerClicked, which sorts according to the grid's sort mode.
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    // The 16-pixel floor matches the smallest width stretchColumns gives a column when space is
    // short.
    setMinimumSectionSize(16);
}

// With bands, sections cannot be dragged. A band is drawn from the leftmost to the rightmost
// position of its columns, so a moved column could stretch it over columns it does not list.
// updateGeometry is needed because sizeHint adds a band row.
void TGridHeader::setBands(const QList<BandSpan>& bands)
{
    m_bands = bands;
    setSectionsMovable(m_bands.isEmpty());
    updateGeometry();
    viewport()->update();
}

// Returns the first band that lists the logical column, or -1. A column listed in two bands counts
// for the first one only.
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
    // One text line plus 8 pixels of padding: a font 17 pixels high gives a 25-pixel band row.
    return fontMetrics().height() + 8;
}

// The caption row is at least one line plus 8. Any band adds another bandHeight on top, so with a
// 17-pixel font a banded header asks for at least 50 pixels.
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
    // A column under a band draws its caption only in the part below the band row. Columns outside
    // every band keep the full height, so their caption spans both rows.
    if (!m_bands.isEmpty() && bandOf(logicalIndex) >= 0)
        QHeaderView::paintSection(painter, rect.adjusted(0, bandHeight(), 0, 0), logicalIndex);
    else
        QHeaderView::paintSection(painter, rect, logicalIndex);
}

void TGridHeader::paintEvent(QPaintEvent* e)
{
    // Bands are drawn after the sections so that they cover the top strip the banded sections left
    // empty.
    QHeaderView::paintEvent(e);
    if (m_bands.isEmpty())
        return;
    QPainter p(viewport());
    for (const BandSpan& band : m_bands) {
        // Start from the extremes so that a band whose columns are all hidden ends with left >=
        // right and is skipped. Example: visible columns at x=100 (width 80) and x=180 (width 60)
        // give a band from 100 to 240, 140 pixels wide. Unlisted columns lying between them are
        // covered too.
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
        // Section 0 with the Middle position makes the style draw a plain header cell with no sort
        // arrow or end caps.
        opt.section = 0;
        opt.position = QStyleOptionHeader::Middle;
        opt.text = band.caption;
        opt.textAlignment = Qt::AlignCenter;
        opt.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
}

// =============================================================================================
// Editors

TGridDelegate::TGridDelegate(TGrid* grid) : QStyledItemDelegate(grid), m_grid(grid)
{
}

QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Records the editor and its column on the grid. eventFilter checks m_editor to tell the
    // editor's Enter from the grid's own, and the closeEditor handler reads m_editColumn to know
    // which column to move down in.
    QWidget* editor = makeEditor(parent, option, index);
    // the view hears the Enter that commits this editor; it must not pass for the grid's own
    m_grid->m_editor = editor;
    m_grid->m_editColumn = index.column();
    return editor;
}

QWidget* TGridDelegate::makeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Lookup columns get a combo whose items show the shown text and carry the stored value as
    // item data. Numeric columns get a right-aligned line edit that accepts only digits; all other
    // columns get the default editor.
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
        // The fraction part follows decimalPlaces. A negative value allows any number of decimals,
        // 0 allows whole numbers only, and n allows up to n decimals. With 2 the pattern is
        // ^-?\d*(\.\d{0,2})?$, which accepts "-12.5" and refuses "1.234".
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
        // Selects the item whose data equals the value's text. A value missing from the lookup
        // (findData gives -1) falls back to the first item rather than leaving the combo empty.
        combo->setCurrentIndex(std::max(0, combo->findData(variantText(v))));
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // The text is selected so that the first key typed replaces the old value instead of
        // adding to it.
        edit->setText(variantText(v));
        edit->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Writes the stored value, not the shown caption, so the model receives the same key the
        // lookup maps from.
        model->setData(index, combo->currentData(), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // The line edit's text goes to the model as a string; any conversion to a number is left
        // to the model's setData.
        model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// =============================================================================================
// Grid

TGrid::TGrid(QWidget* parent) : QWidget(parent)
{
    // The view, header, model and delegate are created before any signal is connected, because the
    // connections below reach into the view's selection model and delegate.
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("gridView"));
    // The banded header must be in place before setModel so that the view builds its sections on
    // this header.
    m_header = new TGridHeader(this);
    m_view->setHorizontalHeader(m_header);
    m_model = new TGridModel(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new TGridDelegate(this));
    // Whole rows are selected, one at a time, until setMultiSelect switches to extended selection.
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start an edit. Whether a cell can actually be edited is decided by
    // the model's flags.
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    // The row height is one line plus 8, the same as the header's caption row; eventFilter sets it
    // again on every FontChange.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->verticalHeader()->setMinimumSectionSize(m_view->fontMetrics().height() + 2);
    // Without tab navigation, Tab moves focus out of the grid instead of from cell to cell.
    m_view->setTabKeyNavigation(false);
    m_header->setStretchLastSection(false);
    m_header->setSortIndicatorShown(false);
    // Taken after the view exists because fontScale reads the view's font. Every designed width is
    // multiplied by this value.
    m_fontScale = fontScale();

    m_footer = new TGridFooter(this);
    m_footer->hide();

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_view, 1);
    lay->addWidget(m_footer);

    // The view's own events carry keys, font changes and resizes; the viewport's events carry
    // mouse presses and its size.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    // a window that focuses the grid means its rows: keys then reach the list
    setFocusProxy(m_view);
    // Enter that commits a cell goes on to the same column of the next row (the window has
    // usually reloaded the rows by then, which would put the cursor back in the first column),
    // so that a column of quantities can be typed down
    connect(m_view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // The column is taken and cleared at once, so each commit moves the cursor once.
                // Only SubmitModelCache (a commit by Enter) moves down; any other hint leaves the
                // cursor where it is.
                const int col = m_editColumn;
                m_editColumn = -1;
                if (hint != QAbstractItemDelegate::SubmitModelCache || col < 0 || col >= columnCount())
                    return;
                // after cellEdited, which is reported once the editor has gone
                QTimer::singleShot(0, this, [this, col] {
                    const int row = currentRow();
                    if (row < 0 || col >= columnCount())
                        return;
                    // On the last row the cursor stays on that row. For example, with 5 rows,
                    // committing in row 4 keeps row 4, in the edited column.
                    const QModelIndex next = m_model->index(row + 1 < rowCount() ? row + 1 : row, col);
                    m_view->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    m_view->scrollTo(next);
                });
            });

    // Every change of current row goes through onCurrentChanged, which publishes the row on the
    // source and decides whether to emit.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this]() { onCurrentChanged(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TGrid::onSelectionChanged);
    connect(m_header, &QHeaderView::sectionClicked, this, &TGrid::headerClicked);
    // The footer draws one cell under each column, so it repaints whenever columns resize, move or
    // scroll sideways.
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& i) { emit rowClicked(i.row()); });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // A double-click on an editable cell opens its editor (DoubleClicked is an edit trigger).
        // Only non-editable cells report rowDoubleClicked.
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
    // Columns are held by unique_ptr, so a reference returned here stays valid when more columns
    // are added. applyColumns starts at the new column, so earlier columns keep any width the user
    // has given them.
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
    // Bands name columns by field, so they go together with the columns; applyColumns(0) then
    // resets the model and the header.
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
    // Looks the field up case-insensitively and returns null for an unknown field, so callers must
    // check the result.
    return i < 0 ? nullptr : m_columns.at(i).get();
}

TGrid::Column* TGrid::mutableColumn(const QString& field)
{
    const int i = columnIndex(field);
    return i < 0 ? nullptr : m_columns.at(i).get();
}

const TGrid::Column& TGrid::columnAt(int index) const
{
    // The index must be within 0..columnCount()-1; callers such as formatValue and the delegate
    // pass only indexes of existing columns.
    return *m_columns.at(index);
}

int TGrid::columnIndex(const QString& field) const
{
    for (int i = 0; i < columnCount(); ++i) {
        // Case-insensitive: "Qty" and "qty" name the same column. With duplicate fields, the first
        // column wins.
        if (m_columns.at(i)->field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TGrid::columnIndexByCaption(const QString& caption) const
{
    for (int i = 0; i < columnCount(); ++i) {
        // Unlike columnIndex, captions are compared exactly and case-sensitively.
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
    // When from equals columnCount(), as addBand passes, no section is resized and only the bands
    // are rebuilt.
    for (int i = std::max(0, from); i < columnCount(); ++i) {
        const Column& c = *m_columns.at(i);
        m_header->resizeSection(i, scaled(c.width));
        m_header->setSectionHidden(i, !c.visible);
    }
    QList<TGridHeader::BandSpan> spans;
    // Spans are rebuilt from field names on every call. A field with no column is dropped, so a
    // band naming only unknown fields gets an empty span and is not drawn.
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
    // Call after changing Column records through mutableColumn or a reference from addColumn: all
    // widths and visibility go back to the records.
    applyColumns(0);
}

void TGrid::setColumnVisible(const QString& field, bool visible)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    // The record is updated along with the header, so a later applyColumns keeps the column hidden
    // or shown.
    m_columns.at(i)->visible = visible;
    m_header->setSectionHidden(i, !visible);
    stretchColumns();
    m_header->viewport()->update();
    m_footer->update();
}

bool TGrid::isColumnVisible(const QString& field) const
{
    const int i = columnIndex(field);
    // Reads the header, so it reflects what restoreLayout or the user last left, and returns false
    // for an unknown field.
    return i >= 0 && !m_header->isSectionHidden(i);
}

void TGrid::setColumnCaption(const QString& field, const QString& caption)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_columns.at(i)->caption = caption;
    // Asks the view to re-read the caption of that one section only.
    emit m_model->headerDataChanged(Qt::Horizontal, i, i);
}

void TGrid::setColumnWidth(const QString& field, int width)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    // The record keeps the width at the 9-point base; the section gets the scaled width.
    m_columns.at(i)->width = width;
    m_header->resizeSection(i, scaled(width));
    stretchColumns();
}

int TGrid::columnWidth(const QString& field) const
{
    const int i = columnIndex(field);
    // Returns the shown pixel width (scaled and possibly user-resized), or 0 for an unknown field.
    return i < 0 ? 0 : m_header->sectionSize(i);
}

double TGrid::fontScale() const
{
    // Widths are given for the usual 9-point font; a larger form font widens the columns.
    QFont base = m_view->font();
    // Compares line heights, not point sizes. For example, a 9-point height of 15 and a view
    // height of 20 give 1.333. A font no larger than 9 points gives 1.0, so columns never shrink
    // below their design.
    base.setPointSize(9);
    const int baseHeight = QFontMetrics(base).height();
    const int height = m_view->fontMetrics().height();
    return baseHeight > 0 && height > baseHeight ? double(height) / baseHeight : 1.0;
}

int TGrid::scaled(int width) const
{
    // Rounded to the nearest pixel: 80 at scale 1.333 gives 106.7, which becomes 107.
    return static_cast<int>(std::lround(width * m_fontScale));
}

void TGrid::setColumnFormat(const QString& field, const TColumnFormat& format)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_columns.at(i)->format = format;
    // The whole column repaints with the new format; there is nothing to repaint when the grid has
    // no rows.
    if (rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, i), m_model->index(rowCount() - 1, i));
    m_footer->recompute();
}

void TGrid::applyFormat(const QString& field, void (*setter)(TColumnFormat&))
{
    const int i = columnIndex(field);
    if (i < 0 || !setter)
        return;
    // Copies the current format, lets the setter change it, and stores the result through
    // setColumnFormat so the column repaints. A null setter or unknown field does nothing.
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
    // For an unknown field this builds a default format, but setColumnFormat then returns early,
    // so nothing changes.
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
    // Only the flag is stored; editCell checks it before reporting an edit.
    if (i >= 0)
        m_columns.at(i)->editable = editable;
}

void TGrid::addBand(const QString& caption, const QStringList& bandFields)
{
    m_bands.append({caption, bandFields});
    // Passing columnCount() rebuilds the band spans without resetting any column width.
    applyColumns(columnCount());
}

void TGrid::setBandVisible(const QString& caption, bool visible)
{
    // Every band with that caption is affected. Each of its fields goes through setColumnVisible,
    // so columns are refitted once per field.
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
    // A Number column, or a Text column with a display pattern or the currency editor kind, counts
    // as numeric and gets the digit-only editor. stretchColumns protects only the Number kind.
    return c.kind == ColumnKind::Number
        || (c.kind == ColumnKind::Text && (!c.format.displayFormat.isEmpty() || c.format.editorKind == kCurrencyEditorKind));
}

QString TGrid::formatValue(int col, const QVariant& v) const
{
    const Column& c = *m_columns.at(col);
    // The order matters: a custom display function wins, then the lookup, then Check columns
    // (shown without text), then empty values, then the numeric pattern, then plain text.
    if (c.display)
        return c.display(v);
    if (!c.lookup.isEmpty()) {
        const QString key = variantText(v);
        for (const auto& [stored, shown] : c.lookup) {
            if (stored == key)
                return shown;
        }
        // A stored value missing from the lookup is shown as its own text rather than blank.
        return key;
    }
    if (c.kind == ColumnKind::Check)
        return {};
    if (v.isNull() || !v.isValid())
        return {};
    if (!c.format.displayFormat.isEmpty() && (c.kind == ColumnKind::Number || c.kind == ColumnKind::Text)) {
        bool ok = false;
        // A text value is trimmed before parsing, so " 12.5 " is formatted with the pattern. Text
        // that does not parse, such as "abc", falls through and is shown as it is.
        const double d = isNumberType(v) ? v.toDouble(&ok) : v.toString().trimmed().toDouble(&ok);
        if (ok)
            return formatFloat(c.format.displayFormat, d);
    }
    return variantText(v);
}

// --- data ------------------------------------------------------------------------------------

void TGrid::setModel(QAbstractItemModel* model)
{
    // The grid's own query is deleted (later) once another model replaces it.
    if (m_ownQuery && model != m_ownQuery) {
        m_ownQuery->deleteLater();
        m_ownQuery = nullptr;
    }
    m_source = model;
    // A new source ends any sort shown. A shared query's current SQL becomes the base that requery
    // sorts rewrite.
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
    // The own query is created once, named after the grid and owned by it. If the grid shows
    // another model at that point, the own query is attached again first.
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
    // Paged and shared queries reload themselves. Only for any other model does the grid rebuild
    // its rows and call onModelReset here.
    if (auto* paged = qobject_cast<TPagedQuery*>(m_source.data())) {
        paged->reload();
    } else if (auto* q = query()) {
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
    else if (auto* paged = qobject_cast<TPagedQuery*>(m_source.data()))
        paged->close();
    // Unlike refresh, the rows are rebuilt and the reset is run here in every case, so the view
    // and footer follow the closed source at once.
    m_model->rebuild();
    onModelReset();
}

int TGrid::rowCount() const
{
    return m_model->rowCount();
}

int TGrid::totalRowCount() const
{
    // An unfiltered paged list reports the database's total. A shared query not yet fetched to the
    // end reports the count read with its totals. Otherwise the count is the loaded rows: a
    // 10,000-row query with 256 rows fetched reports 10,000 in the first two cases.
    if (const auto* paged = qobject_cast<const TPagedQuery*>(m_source.data()); paged && !m_model->filtered())
        return paged->totalCount();
    if (const TResultTotals* totals = sharedTotals())
        return totals->count;
    return rowCount();
}

QVariant TGrid::value(int row, const QString& field) const
{
    // Maps the shown row to its source row, and the field to its source column, so filtering and
    // client sorting do not change which value is read.
    return m_model->sourceValue(m_model->sourceRow(row), m_model->sourceColumnOf(field));
}

QString TGrid::text(int row, const QString& field) const
{
    return variantText(value(row, field));
}

QString TGrid::displayText(int row, const QString& field) const
{
    const int col = columnIndex(field);
    // A field that has no grid column falls back to its raw text.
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
    // Clamped to at least one row.
    m_fetchPage = std::max(1, rows);
}

QStringList TGrid::sourceFields() const
{
    QStringList out;
    const QAbstractItemModel* m = m_source;
    // A QSqlQueryModel names its fields from its record; any other model uses its horizontal
    // header captions.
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
    // Fetches every row first; fetching changes the model, hence the const_cast.
    const_cast<TGrid*>(this)->fetchAll();
    QList<QVariantList> out;
    const int cols = static_cast<int>(sourceFields().size());
    out.reserve(rowCount());
    // Rows come in shown order (filtered and sorted), and each row holds every source column in
    // source order, not just the grid's columns.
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
    // Loops until the model has nothing left to fetch, so a large query is loaded in full.
    while (m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
}

void TGrid::onModelReset()
{
    // Cached totals belong to the previous rows and are read again on the next request.
    m_sharedTotals.reset();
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
    // The remembered click order refers to rows that have just been replaced.
    m_selectionOrder.clear();
    if (rowCount() > 0) {
        int col = 0;
        // The cursor starts in the first visible column. If all columns are hidden, col reaches
        // columnCount() and is clamped to the last column.
        while (col < columnCount() && m_header->isSectionHidden(col))
            ++col;
        const QModelIndex first = m_model->index(0, std::min(col, std::max(0, columnCount() - 1)));
        // told once below, when the rows and footers are in place: a window that reads what
        // belongs to the current row (a lines panel) reads it once per reset
        m_resetting = true;
        m_view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_resetting = false;
    }
    // The footer and widths are refreshed before the signals, so a handler sees the footer figures
    // and totals of the new rows. With no rows, currentRowChanged reports -1.
    publishCurrentRow();
    updateFooter();
    stretchColumns();
    emit rowsChanged();
    emit currentRowChanged(currentRow());
}

// --- focus and selection ---------------------------------------------------------------------

int TGrid::currentRow() const
{
    const QModelIndex i = m_view->selectionModel()->currentIndex();
    // -1 when there is no current index, such as on an empty grid.
    return i.isValid() ? i.row() : -1;
}

void TGrid::setCurrentRow(int row)
{
    // Rows out of range are ignored.
    if (row < 0 || row >= rowCount())
        return;
    int col = m_view->selectionModel()->currentIndex().column();
    // The current column is kept if it is visible; otherwise the first visible column is used, or
    // the last one when all are hidden.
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
    // Returns false when the field is not in the source.
    const int sc = m_model->sourceColumnOf(field);
    if (sc < 0)
        return false;
    for (;;) {
        // Compares the text form of each value and stops at the first match in shown order. When
        // nothing matches, one more batch is fetched and the loaded rows are scanned again from
        // the top, until a match or the end of the data.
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
    // Extended selection allows Ctrl and Shift clicks; switching off returns to a single row.
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TGrid::isMultiSelect() const
{
    return m_multiSelect;
}

void TGrid::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // m_selectionOrder holds source rows in the order they were picked, so selectedRows reports
    // click order even after a client sort. A deselected range removes only rows that no longer
    // have any selected cell.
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
            // Rows without a source row (src < 0) and rows already listed are not added again.
            if (src >= 0 && !m_selectionOrder.contains(src))
                m_selectionOrder << src;
        }
    }
    emit selectionChanged();
}

QList<int> TGrid::selectedRows() const
{
    QList<int> out;
    // Converts back to shown rows and drops rows that are hidden by a filter or no longer
    // selected. Picking shown rows 5 and then 2 gives [5, 2]; with nothing selected, the current
    // row alone is returned.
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
    // Without keepOthers, or in single selection, this is the same as setCurrentRow.
    if (!keepOthers || !m_multiSelect) {
        setCurrentRow(row);
        return;
    }
    const QModelIndex idx = m_model->index(row, std::max(0, m_view->selectionModel()->currentIndex().column()));
    // The Select flag adds the row to the selection and also makes it current, so the last row
    // added becomes current.
    m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TGrid::selectAllRows()
{
    // In single selection, this only makes sure some row is current.
    if (!m_multiSelect) {
        if (rowCount() > 0 && currentRow() < 0)
            setCurrentRow(0);
        return;
    }
    // Every row is fetched first, so that rows not yet loaded are selected too.
    fetchAll();
    for (int r = 0; r < rowCount(); ++r)
        selectRow(r, true);
}

void TGrid::clearSelection()
{
    m_view->selectionModel()->clearSelection();
    // The click order is cleared along with the selection so old rows are not reported again.
    m_selectionOrder.clear();
}

void TGrid::forEachSelected(const std::function<void(int row)>& fn)
{
    const QList<int> rows = selectedRows();
    // The source row of each selected row is captured before any callback runs, so a reload made
    // by a callback can be detected.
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
        // Each row is made current without changing the selection (NoUpdate), so fn can read it
        // through currentValue and currentText.
        m_view->selectionModel()->setCurrentIndex(m_model->index(rows.at(i), std::max(0, m_view->selectionModel()->currentIndex().column())),
                                                  QItemSelectionModel::NoUpdate);
        fn(rows.at(i));
    }
}

void TGrid::onCurrentChanged()
{
    // The row is published on the source even during a reset; only the signal waits for the single
    // emit in onModelReset.
    publishCurrentRow();
    if (!m_resetting)
        emit currentRowChanged(currentRow());
}

void TGrid::publishCurrentRow()
{
    // The current source row is stored as the dynamic property "currentRow" on the source model,
    // where sharedCurrentRow reads it for any code holding the same query.
    if (m_source)
        m_source->setProperty("currentRow", m_model->sourceRow(currentRow()));
}

int sharedCurrentRow(const QAbstractItemModel* query)
{
    // Returns -1 for a null model or one on which no grid has published a row.
    if (!query)
        return -1;
    const QVariant v = query->property("currentRow");
    return v.isValid() ? v.toInt() : -1;
}

// --- filter ----------------------------------------------------------------------------------

void TGrid::setContainsFilter(const QStringList& filterFields, const QString& filterText)
{
    m_model->filter.containsFields = filterFields;
    m_model->filter.containsText = filterText;
    // Every filter change rebuilds the rows and runs onModelReset, so the cursor returns to the
    // first row.
    m_model->rebuild();
    onModelReset();
}

void TGrid::setLikeFilter(const QString& field, const QString& pattern)
{
    m_model->filter.setLike(field, pattern);
    m_model->rebuild();
    onModelReset();
}

void TGrid::clearFilter()
{
    m_model->filter.clear();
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
    // Sections stay clickable in every mode; headerClicked ignores the clicks when the mode is
    // None.
    m_header->setSectionsClickable(true);
}

TGrid::SortMode TGrid::sortMode() const
{
    return m_sortMode;
}

void TGrid::setRequeryOrderIndex(int nth)
{
    // 1-based index of the "order" occurrence at which resortSql cuts the statement; 0 or an index
    // out of range cuts at the last one.
    m_requeryNth = nth;
}

QString TGrid::resortSql(const QString& sql, const QString& expr, Qt::SortOrder order, int nth)
{
    // An empty sort expression returns the statement unchanged, which restores the base order.
    if (expr.isEmpty())
        return sql;
    QList<int> positions;
    // Each case-insensitive occurrence of the letters counts, including one inside a longer word.
    static const QRegularExpression word(QStringLiteral("order"), QRegularExpression::CaseInsensitiveOption);
    auto it = word.globalMatch(sql);
    while (it.hasNext())
        positions << static_cast<int>(it.next().capturedStart());
    QString head = sql;
    if (!positions.isEmpty()) {
        // Example: for "select * from t order by name", "order" starts at 16, so head is "select *
        // from t " and the result with expression qty, descending, is "select * from t order by
        // qty desc".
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
    // Ctrl-click clears the sort in either mode.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        sortBy(QString());
        return;
    }
    Qt::SortOrder order = Qt::AscendingOrder;
    // Clicking the column already sorted ascending turns it to descending; any other click,
    // including one on a column sorted descending, sorts ascending.
    if (m_sortField.compare(field, Qt::CaseInsensitive) == 0 && m_sortOrder == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    sortBy(field, order);
}

void TGrid::sortBy(const QString& field, Qt::SortOrder order)
{
    // An empty or unknown field clears the sort. A known one is stored in the column's own
    // spelling, so m_sortField matches case-insensitive lookups later.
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
        // A column's sortExpr, when set, replaces its field name in the order-by clause.
        const QString expr = col < 0 ? QString() : (m_columns.at(col)->sortExpr.isEmpty() ? m_columns.at(col)->field : m_columns.at(col)->sortExpr);
        if (auto* paged = qobject_cast<TPagedQuery*>(m_source.data())) {
            // a paged list orders by its parts: the column's field, then the list's key
            paged->sortByField(col < 0 ? QString() : m_columns.at(col)->field, m_sortOrder);
            return;
        }
        // With no shared query, the window is asked to re-query through requerySortRequested.
        TSharedQuery* q = query();
        if (!q) {
            emit requerySortRequested(m_sortField, expr, m_sortOrder);
            return;
        }
        // Nothing is done for a query that is neither open nor given any SQL.
        if (!q->isActive() && q->sql().isEmpty())
            return;
        if (m_requeryBaseSql.isEmpty())
            m_requeryBaseSql = q->sql();
        const QString sql = resortSql(m_requeryBaseSql, expr, m_sortOrder, m_requeryNth);
        // m_lastResortedSql lets onModelReset recognise this statement as the grid's own sort, and
        // m_requerying covers the reset raised while it opens. If opening throws, the flag is
        // cleared before the error passes on.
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
    // In client mode the model reorders the loaded rows itself; the rebuild and reset reselect the
    // first row.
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
    // Changing the kind recomputes every footer figure at once.
    c->footerKind = kind;
    c->footerText = footerTextValue;
    updateFooter();
}

void TGrid::setFooterSumField(const QString& field, const QString& sumField, const QString& unitField)
{
    Column* c = mutableColumn(field);
    if (!c)
        return;
    c->footerSumField = sumField;
    // A unit field is kept only together with a base sum field; without one it has no effect.
    c->footerUnitField = sumField.isEmpty() ? QString() : unitField;
    updateFooter();
}

QString TGrid::footerToolTip(const QString& field) const
{
    // Non-empty only for columns whose last computed sum was taken in base units because the rows'
    // units differ. The fixed text says so in the application's language; an unknown field gives
    // index -1, which is never in the set.
    if (!m_footerInBaseUnits.contains(columnIndex(field)))
        return {};
    return QStringLiteral("各行单位不同，合计按基本单位计算");
}

void TGrid::setFooterValue(const QString& field, const QString& v)
{
    // The key is lower-cased to match the lookup in footerValueText. Columns are refitted because
    // contentWidth measures the footer text.
    m_footerValues.insert(field.toLower(), v);
    m_footer->recompute();
    stretchColumns();
}

void TGrid::setFooterColor(const QString& field, const QColor& color)
{
    // Only the color changes, so a repaint is enough and nothing is recomputed.
    if (Column* c = mutableColumn(field)) {
        c->footerColor = color;
        m_footer->update();
    }
}

QString TGrid::footerText(const QString& field) const
{
    const int col = columnIndex(field);
    // Returns the text of the last computed figures; nothing is read from the rows here.
    if (col < 0 || m_columns.at(col)->footerKind == FooterKind::None)
        return {};
    return footerValueText(col);
}

double TGrid::sum(const QString& field) const
{
    // a paged list sums on the database: its rows are not all in memory
    if (const auto* paged = qobject_cast<const TPagedQuery*>(m_source.data()); paged && !m_model->filtered())
        return paged->sum(field);
    // Sums of a partly fetched shared query are cached per lower-cased field. A field that was not
    // in the first read is fetched with one extra statement and stored, so it is read once per
    // reset.
    if (const TResultTotals* totals = sharedTotals(); totals && m_model->sourceColumnOf(field) >= 0) {
        const QString key = field.toLower();
        if (!totals->sums.contains(key))
            m_sharedTotals->sums.insert(key, readResultTotals(query()->sql(), query()->args(), {field}, {}).sums.value(key));
        return totals->sums.value(key);
    }
    // Otherwise only the loaded, shown rows are summed; values that do not convert to numbers
    // count as 0.
    const int sc = m_model->sourceColumnOf(field);
    double total = 0;
    for (int r = 0; r < rowCount(); ++r)
        total += m_model->sourceValue(m_model->sourceRow(r), sc).toDouble();
    return total;
}

double TGrid::footerSum(const Column& column, bool* inBaseUnits) const
{
    // lines all in one unit add up as the clerk reads them; only mixed units need the base
    const bool base = !column.footerSumField.isEmpty()
                      && (column.footerUnitField.isEmpty() || !sameValueInEveryRow(column.footerUnitField));
    if (inBaseUnits)
        *inBaseUnits = base;
    return sum(base ? column.footerSumField : column.field);
}

bool TGrid::sameValueInEveryRow(const QString& field) const
{
    const int sc = m_model->sourceColumnOf(field);
    // An unknown field never counts as uniform.
    if (sc < 0)
        return false;
    if (qobject_cast<const TPagedQuery*>(m_source.data()) && !m_model->filtered())
        return false; // a paged list's rows are not all here
    if (const TResultTotals* totals = sharedTotals()) {
        const QString key = field.toLower();
        if (!totals->distinct.contains(key))
            m_sharedTotals->distinct.insert(key, readResultTotals(query()->sql(), query()->args(), {}, {field}).distinct.value(key));
        // A distinct count of 0 (no rows) or 1 counts as one value.
        return totals->distinct.value(key) <= 1;
    }
    // Compares each row's text with row 0's, so an empty or one-row grid counts as uniform.
    for (int r = 1; r < rowCount(); ++r)
        if (variantText(m_model->sourceValue(m_model->sourceRow(r), sc))
            != variantText(m_model->sourceValue(m_model->sourceRow(0), sc)))
            return false;
    return true;
}

QStringList TGrid::footerSumFields(bool usedOnly) const
{
    QStringList out;
    for (const auto& c : m_columns) {
        if (c->footerKind != FooterKind::Sum)
            continue;
        // a paged list always sums the base quantities of a column that has them (see
        // sameValueInEveryRow); a list read whole may sum either
        const bool base = !c->footerSumField.isEmpty();
        // For a column qty with base field qtyBase, usedOnly gives only qtyBase, which is what a
        // paged list sums; without usedOnly both qty and qtyBase are listed. removeDuplicates
        // drops fields shared by several columns.
        if (!(base && usedOnly))
            out << c->field;
        if (base)
            out << c->footerSumField;
    }
    out.removeDuplicates();
    return out;
}

const TResultTotals* TGrid::sharedTotals() const
{
    // A shared query read whole but shown a part at a time: the count and the footer's figures
    // over every row, in one statement when the rows are opened, not again while they are fetched.
    // (A query still being fetched has the rows of its text; it counts as open only once its
    // views have taken the new rows, so the opening's own footer asks before that.)
    const TSharedQuery* q = query();
    // Null when there is no shared query, it has no SQL, or it is fetched to the end; in that last
    // case the loaded rows give the exact figures.
    if (!q || q->sql().isEmpty() || !m_model->canFetchMore(QModelIndex()))
        return nullptr;
    // Built once per reset, for every sum field and unit field the source actually has. The
    // returned pointer points into this cache, which sum and sameValueInEveryRow add to later.
    if (!m_sharedTotals) {
        QStringList sums;
        for (const QString& f : footerSumFields(false))
            if (m_model->sourceColumnOf(f) >= 0)
                sums << f;
        QStringList units;
        for (const auto& c : m_columns)
            if (c->footerKind == FooterKind::Sum && !c->footerSumField.isEmpty() && !c->footerUnitField.isEmpty()
                && m_model->sourceColumnOf(c->footerUnitField) >= 0 && !units.contains(c->footerUnitField, Qt::CaseInsensitive))
                units << c->footerUnitField;
        m_sharedTotals = readResultTotals(q->sql(), q->args(), sums, units);
    }
    return &*m_sharedTotals;
}

void TGrid::computeFooterNumbers()
{
    m_footerSums.clear();
    m_footerInBaseUnits.clear();
    m_footerCount = 0;
    bool needCount = false;
    for (int c = 0; c < columnCount(); ++c) {
        const Column& col = *m_columns.at(c);
        if (col.footerKind == FooterKind::Sum) {
            bool inBaseUnits = false;
            m_footerSums.insert(c, footerSum(col, &inBaseUnits));
            // The base-unit flag is kept only for columns with a unit field, so footerToolTip
            // shows its note only where units can differ.
            if (inBaseUnits && !col.footerUnitField.isEmpty())
                m_footerInBaseUnits.insert(c);
        } else if (col.footerKind == FooterKind::Count)
            needCount = true;
    }
    // The count is read only when some column shows a count. A failed read stores -1 so
    // footerCellText can tell it from zero rows.
    if (needCount)
        m_footerCount = sourceReadFailed() ? -1 : totalRowCount();
}

bool TGrid::sourceReadFailed() const
{
    if (const auto* paged = qobject_cast<const TPagedQuery*>(m_source.data()))
        return paged->readFailed();
    if (const TSharedQuery* q = query())
        return q->readFailed();
    return false;
}

QString TGrid::footerValueText(int col) const
{
    const Column& c = *m_columns.at(col);
    // A column without a sum gets 0 here, and a field with no value set through setFooterValue
    // gets an empty string.
    return footerCellText(c, m_footerCount, m_footerSums.value(col), m_footerValues.value(c.field.toLower()));
}

void TGrid::updateFooter()
{
    // a paged list reads what its footer shows with its count, at its next reading from the start
    if (auto* paged = qobject_cast<TPagedQuery*>(m_source.data()))
        paged->setShownSums(footerSumFields(true));
    // The numbers are computed before the footer redraws, because the footer's text comes from
    // them.
    computeFooterNumbers();
    m_footer->recompute();
}

// --- look ------------------------------------------------------------------------------------

void TGrid::setReadOnly(bool readOnly)
{
    // Every cell is repainted so that editable cells can change their look; editCell also refuses
    // edits while the flag is set.
    m_readOnly = readOnly;
    if (rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(rowCount() - 1, columnCount() - 1));
}

void TGrid::setAutoColumnWidths(bool on)
{
    setGridAutoWidth(m_view, false); // interactive sections; the fitting is done here
    m_view->setProperty("orvAutoWidth", on);
    // Switching off returns every column to its designed width at the current font scale.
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

namespace {

// What a column needs for its caption, its first rows and its footer.
int contentWidth(const TGrid& g, int column)
{
    // Example: a 40-pixel caption with a 4-pixel margin needs 50; a widest cell of 70 pixels
    // raises that to 78; a footer of 90 pixels raises it to 99.
    const TGrid::Column& c = g.columnAt(column);
    const QHeaderView* header = g.view()->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int need = header->fontMetrics().horizontalAdvance(c.caption) + 2 * margin + 2;
    // A Check column needs at least 24 pixels whatever its caption.
    if (c.kind == TGrid::ColumnKind::Check)
        return std::max(need, 24);
    // the first rows loaded stand for the list: a long list is not measured row by row
    const QFontMetrics cells = g.view()->fontMetrics();
    const int rows = std::min(g.rowCount(), 60);
    for (int r = 0; r < rows; ++r)
        need = std::max(need, cells.horizontalAdvance(g.displayText(r, c.field)) + 8);
    const QString foot = g.footerText(c.field);
    if (!foot.isEmpty())
        need = std::max(need, g.fontMetrics().horizontalAdvance(foot) + 9);
    return need;
}

} // namespace

// Stretches columns to the viewport width. When every visible column's content fits, each gets its
// content width plus a share of the spare room; otherwise the width is divided by designed width,
// protecting number columns where possible.
void TGrid::stretchColumns()
{
    // off, or fitted by the header itself (setGridAutoWidth(view, true))
    if (!autoColumnWidths() || (columnCount() > 0 && m_header->sectionResizeMode(0) == QHeaderView::Stretch))
        return;
    // total is the sum of designed (unscaled) widths of the visible columns, each counted as at
    // least 1. Nothing happens with no visible columns or an empty viewport.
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
    // With room for every column's caption, cells and footer whole, each gets what it needs and
    // the rest is shared out as designed: a code, a number or a date is never cut while the list
    // has the room to show it.
    QList<int> need;
    int needed = 0;
    for (int i : shown) {
        need << contentWidth(*this, i);
        needed += need.last();
    }
    // Spare room is shared in proportion to designed width, and the last column takes whatever is
    // left so the sum is exactly avail. Example: avail 500, widths 100 and 300 (total 400), needs
    // 80 and 120 (needed 200): the first gets 80 + 300×100/400 = 155, the last 500 − 155 = 345.
    if (needed <= avail) {
        int used = 0;
        for (int k = 0; k < shown.size(); ++k) {
            const int declared = std::max(1, m_columns.at(shown.at(k))->width);
            const int w = k + 1 == shown.size() ? avail - used
                                                : need.at(k) + static_cast<int>(std::floor(double(avail - needed) * declared / total));
            m_header->resizeSection(shown.at(k), w);
            used += w;
        }
        return;
    }
    // Squeezed, the number columns keep their width (a cut price reads "¥14....") while the text
    // columns give up the room, as long as those keep at least a third of theirs.
    int numbers = 0;
    for (int i : shown)
        if (m_columns.at(i)->kind == ColumnKind::Number)
            numbers += std::max(1, m_columns.at(i)->width);
    const int texts = total - numbers;
    // Example: price (Number, 80) and name (Text, 200), total 280, avail 200: (200 − 80) × 3 = 360
    // ≥ 200, so price keeps 80 and name gets 200 × 120 / 200 = 120. When avail is at least total
    // but content still does not fit, every column is scaled by the same ratio.
    const bool keepNumbers = avail < total && numbers > 0 && texts > 0 && (avail - numbers) * 3 >= texts;
    int used = 0;
    for (int k = 0; k < shown.size(); ++k) {
        const int i = shown.at(k);
        const int declared = std::max(1, m_columns.at(i)->width);
        double share = double(declared) * avail / total;
        if (keepNumbers)
            share = m_columns.at(i)->kind == ColumnKind::Number ? declared : double(declared) * (avail - numbers) / texts;
        // Each column keeps at least 16 pixels, even if the total then passes avail; the last
        // column takes what is left.
        const int w = k + 1 == shown.size() ? std::max(16, avail - used) : std::max(16, static_cast<int>(std::floor(share)));
        m_header->resizeSection(i, w);
        used += w;
    }
}

void TGrid::setRowColor(std::function<QColor(int row)> colorOf)
{
    // Only the coloring function is stored; the viewport repaints so the new colors show at once.
    m_rowColor = std::move(colorOf);
    m_view->viewport()->update();
}

// --- layout ----------------------------------------------------------------------------------

void TGrid::saveLayout(const QString& name)
{
    // Saves the view's layout (section sizes, order and hidden columns) under the given name.
    saveGridLayout(name, m_view);
}

bool TGrid::restoreLayout(const QString& name)
{
    // Existence is checked before restoring, because only a saved layout should overwrite the
    // column records.
    const bool exists = QFileInfo::exists(gridLayoutPath(name));
    restoreGridLayout(name, m_view);
    if (exists) {
        // the saved widths and hidden columns are the grid's from now on
        for (int i = 0; i < columnCount(); ++i) {
            // Widths are divided back by the font scale, so a 120-pixel section at scale 1.5 is
            // stored as 80 and scales correctly on the next font change.
            m_columns.at(i)->width = static_cast<int>(std::lround(m_header->sectionSize(i) / m_fontScale));
            m_columns.at(i)->visible = !m_header->isSectionHidden(i);
        }
    }
    m_footer->update();
    return exists;
}

// --- in-place editing ------------------------------------------------------------------------

void TGrid::editCell(int row, const QString& field, const QVariant& v)
{
    const int col = columnIndex(field);
    // Rows out of range, unknown fields, a read-only grid and non-editable columns are ignored.
    // The grid writes no value itself: the window handles cellEdited.
    if (row < 0 || row >= rowCount() || col < 0 || m_readOnly || !m_columns.at(col)->editable)
        return;
    // The field is sent in the column's own spelling, whatever case the caller used.
    emit cellEdited(row, m_columns.at(col)->field, v);
}

// --- events ----------------------------------------------------------------------------------

bool TGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Only an unmodified Return or Enter is consumed; Shift+Enter and other combinations
            // reach the view.
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
                // The editor of a cell lets its Enter through to the view once it has queued the
                // commit: that Enter is the edit's (cellEdited follows), not the grid's.
                if (!(m_editor && m_editor->isVisible()))
                    emit enterPressed(currentRow());
                // The key is consumed in both cases, so the view never handles it, whether an
                // editor is open or not.
                return true;
            }
            // the menu key and Shift+F10 open the row's menu as the right button does
            if (isContextMenuKey(ke)) {
                // A menu opened with nothing current applies to the first row.
                if (rowCount() > 0 && !m_view->currentIndex().isValid())
                    setCurrentRow(0);
                emit contextMenuRequested(contextMenuPoint(m_view));
                return true;
            }
        } else if (event->type() == QEvent::FontChange) {
            m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
            // widths grow with the font, the user's own widths in proportion
            const double old = m_fontScale;
            // Existing widths, including ones the user changed, are scaled by new/old: a 100-pixel
            // section at old scale 1.0 and new 1.2 becomes 120.
            m_fontScale = fontScale();
            if (old != m_fontScale) {
                for (int i = 0; i < columnCount(); ++i)
                    m_header->resizeSection(i, static_cast<int>(std::lround(m_header->sectionSize(i) * m_fontScale / old)));
                stretchColumns();
            }
            m_header->updateGeometry();
            m_footer->updateGeometry();
        } else if (event->type() == QEvent::Resize) {
            // Deferred so the viewport has its final width when the columns are fitted.
            QTimer::singleShot(0, this, [this]() { stretchColumns(); });
        }
    } else if (watched == m_view->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::RightButton) {
                const QModelIndex idx = m_view->indexAt(me->position().toPoint());
                // A right press on a row that is already selected keeps a multi-selection; on any
                // other row it selects just that row. The press is consumed so the view does not
                // change the selection itself.
                if (idx.isValid() && !m_view->selectionModel()->isRowSelected(idx.row(), QModelIndex()))
                    setCurrentRow(idx.row());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::RightButton) {
                // The menu opens on release, at the global position of the cursor.
                emit contextMenuRequested(me->globalPosition().toPoint());
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            // A viewport resize also repaints the footer, whose cells follow the fitted columns.
            QTimer::singleShot(0, this, [this]() {
                stretchColumns();
                m_footer->update();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}
