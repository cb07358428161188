#pragma once
// The list grid every window shows its rows in: a table over a query (a shared query of the data
// module, or one of its own) with columns by field, captions, widths, visibility and number
// formats; footer sums and counts; an optional band row above the captions; sorting on the
// client or by re-running the query; a quick "contains" filter over several columns; multi-row
// selection walked in the order the rows were selected; long results fetched as they are
// scrolled to; column layout kept in Layout/<name>.ini; export to .xlsx and .xls.
//
// Rows are addressed by their position in the grid as shown (after filter and sort), fields by
// the query's column names. The grid publishes the focused row of a shared query it shows as the
// query's dynamic property "currentRow" (its row in the query), so a dialog that works on "the
// current record" of that query finds it with sharedCurrentRow().
//
// A window's list, typically:
//   auto* g = new TGrid(this);
//   g->setObjectName("cxGridView");
//   g->addColumn("g_sn", "商品编号", 90);
//   g->addColumn("g_name", "商品名称", 160);
//   g->addColumn("g_kc", "当前库存", 80);
//   g->applyFormat("g_kc", setQtyColumnFormat);      // at activation, from the parameters
//   g->applyFormat("g_kc", setQtyFooterFormat);
//   g->setFooter("g_sn", TGrid::FooterKind::Count, "记录数：");
//   g->setFooter("g_kc", TGrid::FooterKind::Sum);
//   g->setModel(F_DataModule()->query("Q_Goods"));   // or g->openSql(sql, args)
//   connect(g, &TGrid::rowDoubleClicked, this, &TF_Spxxgl::btnModi2Click);
//   connect(g, &TGrid::contextMenuRequested, this, [menu](QPoint p) { menu->exec(p); });
//   ... g->currentText("g_sn"), g->forEachSelected(...), g->exportToExcel()
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/dbo.h"
#include "core/db/pagedquery.h"
#include "core/ui/columnformat.h"

// The caption of a list's row count in its footer, the same in every window ("记录数：12").
inline const QString kRowCountCaption = QStringLiteral("记录数：");
// What a count footer shows instead of a number when the list could not be read.
inline const QString kListNotRead = QStringLiteral("未能读取");

// What the export of an empty grid says.
inline const QString kNothingToExport = QStringLiteral("没有可导出的数据！");
// What the export of a list that could not be read says (no file is written).
inline const QString kNotReadNoExport = QStringLiteral("列表未能读取，不能导出：请在数据库服务器恢复后重新查询。");

class QAbstractItemModel;
class QTableView;
class TGridModel;
class TGridHeader;
class TGridFooter;

class TGrid : public QWidget
{
    Q_OBJECT
public:
    enum class ColumnKind
    {
        Text,   // shown as it stands; numbers in the column still sort as numbers
        Number, // right aligned, shown through the column's pattern
        Date,   // "yyyy-MM-dd" text; exported as a date cell
        Check   // a tick box over a 1/0 (or true/false) field
    };

    enum class FooterKind
    {
        None,
        Sum,    // footerText + the sum of the shown rows, through the column's footer pattern
        Count,  // footerText + the number of rows (of the query for a list still being fetched)
        Text,   // footerText alone
        Custom  // footerText + the value the window sets with setFooterValue
    };

    enum class SortMode
    {
        None,    // the header does not sort
        Client,  // the loaded rows are sorted in the grid
        Requery  // the query is run again ordered by the column (see resortSql)
    };

    struct Column
    {
        QString field;
        QString caption;
        int width = 80;         // pixels at the usual 9-point font; wider with a larger one
        bool visible = true;
        ColumnKind kind = ColumnKind::Text;
        // Number format of the cells and of the footer sum (the setters of
        // core/ui/columnformat.h fill it: applyFormat). An empty pattern shows numbers plainly.
        TColumnFormat format;
        bool editable = false;  // in-place edits are reported by cellEdited
        QString sortExpr;       // what a re-query sort orders by; "" = the field
        FooterKind footerKind = FooterKind::None;
        QString footerText;
        // The field a Sum footer adds ("" = the column's own): a quantity in each line's unit
        // sums its base quantity, since lines of different units do not add up. With
        // footerUnitField (the field naming each row's unit) the column's own field is summed
        // while every row is in the same unit, and the base quantity only when they differ.
        QString footerSumField;
        QString footerUnitField;
        QColor footerColor;     // the footer's text colour; invalid = the palette's
        QList<QPair<QString, QString>> lookup; // stored value -> text shown (a drop-down editor)
        std::function<QString(const QVariant&)> display; // text shown for a value
        std::function<QIcon(const QVariant&)> icon;      // picture shown for a value
    };

    explicit TGrid(QWidget* parent = nullptr);
    ~TGrid() override;

    QTableView* view() const;

    // --- columns -----------------------------------------------------------------------------
    Column& addColumn(const Column& column);
    Column& addColumn(const QString& field, const QString& caption, int width = 80,
                      ColumnKind kind = ColumnKind::Text);
    void clearColumns();
    int columnCount() const;
    // nullptr when the grid has no column for the field
    const Column* column(const QString& field) const;
    const Column& columnAt(int index) const;
    int columnIndex(const QString& field) const;
    // Index of the column shown with this caption (-1 when none).
    int columnIndexByCaption(const QString& caption) const;
    QStringList fields() const;

    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    void setColumnCaption(const QString& field, const QString& caption);
    void setColumnWidth(const QString& field, int width);
    int columnWidth(const QString& field) const;
    // Number formats: grid->applyFormat("jh_dj", setMoneyColumnFormat) with the setters of
    // core/ui/columnformat.h, or a format of one's own.
    void applyFormat(const QString& field, void (*setter)(TColumnFormat&));
    void applyFormat(const QStringList& fields, void (*setter)(TColumnFormat&));
    void setColumnFormat(const QString& field, const TColumnFormat& format);
    // A display pattern alone ("#0.00;-#.00") for the cells.
    void setColumnPattern(const QString& field, const QString& pattern);
    TColumnFormat columnFormat(const QString& field) const;
    void setColumnEditable(const QString& field, bool editable);
    // Changes made to a Column through mutableColumn (or the reference addColumn returns) take
    // effect with columnsChanged(), which also puts every width and visibility back as designed.
    Column* mutableColumn(const QString& field);
    void columnsChanged();

    // A band over adjacent columns; its caption stands above theirs.
    void addBand(const QString& caption, const QStringList& fields);
    void setBandVisible(const QString& caption, bool visible);
    QStringList bandCaptions() const;

    // --- data --------------------------------------------------------------------------------
    // Shows the rows of any model whose columns are named by the query's field names (a
    // QSqlQueryModel such as a shared query of the data module). The grid does not own it.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    // The shared query shown (the one set, or the grid's own after openSql); nullptr otherwise.
    TSharedQuery* query() const;
    // Runs sql on the grid's own query and shows it. Throws DbError.
    void openSql(const QString& sql, const SqlArgs& args = {});
    // Runs the query shown again (a shared query re-runs the text it was last given).
    void refresh();
    // Empties the grid (the query shown is closed).
    void close();

    // Rows as shown.
    int rowCount() const;
    // Rows of the result (the query's count while a long result is still being fetched).
    int totalRowCount() const;
    QVariant value(int row, const QString& field) const;
    // Value as text ("" for NULL, numbers in their shortest form).
    QString text(int row, const QString& field) const;
    // Text as the grid shows it (pattern, lookup, display function).
    QString displayText(int row, const QString& field) const;
    // Row of the model behind a shown row (-1 for none).
    int sourceRow(int row) const;
    bool canFetchMore() const;
    void fetchAll();
    // Rows fetched at a time while the list is scrolled (unless set: a page of a paged list, else
    // 400).
    void setFetchPageSize(int rows);
    // Every field of the query, and every shown row with all those fields (fetched whole):
    // what a report prints of the list as it is filtered and sorted.
    QStringList sourceFields() const;
    QList<QVariantList> shownRows() const;

    // --- focus and selection -----------------------------------------------------------------
    int currentRow() const;
    void setCurrentRow(int row);
    QVariant currentValue(const QString& field) const;
    QString currentText(const QString& field) const;
    // Focuses the first row whose field has this text (fetching more rows as needed).
    bool locate(const QString& field, const QString& text);

    // Ctrl and Shift select several rows (goods pickers, batch operations).
    void setMultiSelect(bool on);
    bool isMultiSelect() const;
    // Selected rows in the order they were selected (the focused row when nothing is selected).
    QList<int> selectedRows() const;
    void selectRow(int row, bool keepOthers = true);
    void selectAllRows();
    void clearSelection();
    // Batch operations: each selected row, in selection order, becomes the focused row and fn
    // runs for it. The rows are taken before the walk; fn must not reload the grid.
    void forEachSelected(const std::function<void(int row)>& fn);

    // --- filter ------------------------------------------------------------------------------
    // Quick search: rows where any of the fields contains text (case-insensitive). An empty
    // text removes it. Works on the rows already loaded (all of them are fetched first).
    void setContainsFilter(const QStringList& fields, const QString& text);
    // A "like" condition on one field ("%" any run, "_" one character, case-insensitive),
    // ANDed with the rest; an empty pattern removes the field's condition.
    void setLikeFilter(const QString& field, const QString& pattern);
    void clearFilter();
    bool isFiltered() const;

    // --- sorting -----------------------------------------------------------------------------
    void setSortMode(SortMode mode);
    SortMode sortMode() const;
    // Which "order" of the statement a re-query sort replaces: the nth (1-based), or the last
    // when there are fewer; 0 = always the last.
    void setRequeryOrderIndex(int nth);
    // Sorts by a column as a header click does; an empty field removes the sort.
    void sortBy(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);
    QString sortField() const;
    Qt::SortOrder sortOrder() const;
    // The statement with its order clause replaced: cut before the nth "order" (or the last
    // when there are fewer, or when nth is 0) and "order by " + expr (+ " desc") appended.
    // An empty expr gives the statement unchanged.
    static QString resortSql(const QString& sql, const QString& expr, Qt::SortOrder order, int nth = 0);

    // --- footer ------------------------------------------------------------------------------
    void setFooter(const QString& field, FooterKind kind, const QString& text = QString());
    // The Sum footer under field adds sumField instead (a field of the rows, shown or not); with
    // unitField, only while the rows are not all in the same unit (see Column).
    void setFooterSumField(const QString& field, const QString& sumField, const QString& unitField = QString());
    // Why a footer shows another figure than the column's own sum ("" when it does not): the
    // base quantities of rows in different units.
    QString footerToolTip(const QString& field) const;
    // The value of a Custom footer item.
    void setFooterValue(const QString& field, const QString& value);
    // The footer text of the column in its own colour (the red totals of some lists).
    void setFooterColor(const QString& field, const QColor& color);
    // What the footer shows under a column ("" when nothing).
    QString footerText(const QString& field) const;
    // The sum of a field over the shown rows (of the whole query while it is still being
    // fetched and no filter is set).
    double sum(const QString& field) const;

    // --- look --------------------------------------------------------------------------------
    void setReadOnly(bool readOnly);
    // Columns stretched to fill the width in proportion to their widths. Restoring a saved
    // layout switches this off (see restoreGridLayout of core/ui/gridlayout.h).
    void setAutoColumnWidths(bool on);
    bool autoColumnWidths() const;
    // Colour of a row's text (an invalid colour keeps the default).
    void setRowColor(std::function<QColor(int row)> colorOf);

    // --- layout ------------------------------------------------------------------------------
    // Column order, widths and hidden columns in programFolder()/Layout/<name>.ini, through
    // saveGridLayout/restoreGridLayout of core/ui/gridlayout.h (the save shows "布局调整成功！").
    void saveLayout(const QString& name);
    // false (and the grid as designed) when there is no layout file.
    bool restoreLayout(const QString& name);

    // --- export ------------------------------------------------------------------------------
    // "导出": a list that could not be read (kNotReadNoExport) and an empty grid (kNothingToExport)
    // say so and ask nothing; asks for a file with the filter
    // "(*.xlsx)|*.xlsx|(*.xls)|*.xls"; the first filter writes .xlsx, the second .xls. All rows
    // shown, the columns shown in their order, captions (and bands) above and the footer
    // below. A failure is shown. True when a file was written.
    bool exportToExcel();
    // Writes the grid to a file without asking; a list that could not be read writes none
    // (*error is kNotReadNoExport). A paged list is read afresh page by page and
    // each page written before the next is read; progress (rows written, rows of the list) is
    // told after each page, and returning false cancels: *error is then kSheetWriteCancelled
    // and no file is written.
    using TExportProgress = std::function<bool(qint64 done, qint64 total)>;
    bool exportTo(const QString& path, bool xlsx, QString* error, const TExportProgress& progress = {}) const;
    // The list under the grid could not be read (its count footer says kListNotRead).
    bool listNotRead() const { return sourceReadFailed(); }
    // Every shown row, in the order shown, as a function from a source column (an index into
    // sourceFields()) to the row's value: what export and print walk. A paged list is read afresh
    // from the database a page at a time (the loaded rows stay as they are), and progress is
    // told after each page. fn returns false to stop; false when it or progress stopped.
    using TSourceValue = std::function<QVariant(int sourceColumn)>;
    bool forEachShownRow(const std::function<bool(const TSourceValue& valueAt)>& fn,
                         const TExportProgress& progress = {}) const;

    // Right aligned and shown through its pattern (a Number column, or a Text column with one).
    bool isNumericColumn(int column) const;

    // --- in-place editing --------------------------------------------------------------------
    // Reports an edit as the editor would (the window writes it and reloads).
    void editCell(int row, const QString& field, const QVariant& value);

signals:
    void currentRowChanged(int row);
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    // Enter in the grid; the Enter that commits an in-place edit gives cellEdited instead.
    void enterPressed(int row);
    // The right mouse button was released over the grid, or the menu key or Shift+F10 was
    // pressed in it (below the current row); the popup menus open on this.
    void contextMenuRequested(const QPoint& globalPos);
    void selectionChanged();
    void cellEdited(int row, const QString& field, const QVariant& value);
    void sortChanged(const QString& field, Qt::SortOrder order);
    // Re-query sort of a model that is not a shared query: the window runs it itself.
    void requerySortRequested(const QString& field, const QString& expr, Qt::SortOrder order);
    // Rows shown changed (loaded, filtered, sorted).
    void rowsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TGridModel;
    friend class TGridFooter;
    friend class TGridDelegate;
    void applyColumns(int from);
    void onModelReset();
    void onCurrentChanged();
    void onSelectionChanged(const class QItemSelection& selected, const class QItemSelection& deselected);
    void headerClicked(int section);
    void applySort();
    void updateFooter();
    void stretchColumns();
    double fontScale() const;
    int scaled(int width) const;
    QString footerValueText(int col) const;
    // the list under the grid could not be read (its count footer says so)
    bool sourceReadFailed() const;
    // the Sum footer's figure; *inBaseUnits (when given) tells whether it is of the base quantities
    double footerSum(const Column& column, bool* inBaseUnits = nullptr) const;
    bool sameValueInEveryRow(const QString& field) const;
    // The fields the Sum footers add: each column's own and its base quantity (usedOnly: only the
    // one a paged list sums).
    QStringList footerSumFields(bool usedOnly) const;
    // The count and footer figures of a shared query still being fetched (nullptr otherwise).
    const TResultTotals* sharedTotals() const;
    void computeFooterNumbers();
    QString formatValue(int col, const QVariant& v) const;
    void publishCurrentRow();

    std::vector<std::unique_ptr<Column>> m_columns;
    struct Band
    {
        QString caption;
        QStringList fields;
    };
    QList<Band> m_bands;
    QTableView* m_view;
    TGridModel* m_model;
    TGridHeader* m_header;
    TGridFooter* m_footer;
    QPointer<QAbstractItemModel> m_source;
    TSharedQuery* m_ownQuery = nullptr;
    SortMode m_sortMode = SortMode::Client;
    int m_requeryNth = 0;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_requeryBaseSql;  // the statement as the window gave it, before any re-query sort
    QString m_lastResortedSql; // the statement of the last re-query sort
    bool m_requerying = false;
    bool m_resetting = false; // the rows are being taken anew: the current row is told at the end
    QList<int> m_selectionOrder; // model rows in the order they were selected
    QHash<QString, QString> m_footerValues;
    QHash<int, double> m_footerSums; // grid column -> sum, computed when the rows change
    mutable std::optional<TResultTotals> m_sharedTotals; // read at the opening of a shared query
    QSet<int> m_footerInBaseUnits;   // grid columns whose sum is of the base quantities
    int m_footerCount = 0;
    double m_fontScale = 1.0;
    int m_fetchPage = 0; // 0: a page of a paged list, else 400 rows
    bool m_multiSelect = false;
    bool m_readOnly = false;
    std::function<QColor(int)> m_rowColor;
    QPointer<QWidget> m_editor; // the open in-place editor
    int m_editColumn = -1;      // its column, where Enter continues on the next row
};

// The row a grid last focused in a shared query (-1 when none).
int sharedCurrentRow(const QAbstractItemModel* query);

// An Excel number format for a display pattern: decimals, thousands separators and leading
// text kept ("￥,0.00;-￥,0.00" -> "\"￥\"#,##0.00"); "" for an empty pattern.
QString excelNumberFormat(const QString& pattern);
