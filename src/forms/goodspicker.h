#pragma once
// The goods picker of the document windows: the goods list (loaded page by page, sorted and
// counted on the database), a search, the default quantity, and the basket ("所选商品") that
// "确定(F5)" turns into lines of the document. A kind gives the hooks: the goods pages, the
// direct add of several goods, the line dialog for one, the basket's list, edits and commit.
#include "core/documents/docentry.h"
#include "core/basicdata/goodspick.h"
#include "forms/formkit.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabBar;
class QTreeWidget;
class TCurrencyEdit;
class TGrid;

// Rows of a list loaded in pages through a function (offset, limit) -> rows of fields.
class TPagedRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using PageFn = std::function<QList<QVariantList>(int offset, int limit)>;
    TPagedRowsModel(const QStringList& fields, QObject* parent = nullptr);
    void setSource(PageFn page, int total, int pageSize = 400);
    int total() const { return m_total; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    PageFn m_page;
    int m_total = 0;
    int m_pageSize = 400;
};

// What a picker kind has of the frame's extras.
struct TPickerOptions
{
    bool defaultQty = true;    // "默认添加数量：" (without it several rows come with quantity 1)
    bool newGoods = true;      // "添加新商品"
    bool partnerOnly = true;   // the supplier checkbox
    bool batchLimit = true;    // at most 300 rows at once
    bool basketEdit = true;    // price and quantity typed into the basket
    int pageSize = 400;
    // The caption of the goods' price column (the field stays g_jj in the goods rows).
    QString priceCaption = QStringLiteral("参考进价");
    // The sales basket (单价, 打折率, 折后价).
    bool saleBasket = false;
    bool salePrices = false;   // prices shown by the sale-price right (else the purchase-price right)
    bool addKey = true;        // F8 adds the selected goods
    bool basketMenu = true;    // the basket's right-click menu (修改, 删除, 删除全部)
    bool categoryHistory = false; // the category area's second page "操作历史" (the categories as a list)
    // Asked when the picker closes with goods in the basket.
    QString closeQuestion = QStringLiteral("当前单据还未保存，是否保存？");

    // The third step of the steps text ("" = change the basket's price and quantity)
    QString stepThree;
    // The text under the search field (empty: the frame's four steps).
    QString hint;
    // A fixed caption of the search field, which then filters as it is typed whatever cs_hcj
    // says (empty: the caption and the way of searching follow cs_hcj).
    QString searchCaption;

    // The pickers of the returns and the stocktaking, whose rows are taken one by one through the
    // line dialog: no default quantity, new goods, partner filter, batch limit or typing into the
    // basket; 100 goods a page.
    static TPickerOptions oneByOne()
    {
        TPickerOptions o;
        o.defaultQty = false;
        o.newGoods = false;
        o.partnerOnly = false;
        o.batchLimit = false;
        o.basketEdit = false;
        o.pageSize = 100;
        return o;
    }
};

class TGoodsPicker : public QDialog
{
    Q_OBJECT
public:
    ~TGoodsPicker() override;
    void init();
    void reloadGoods();
    void reloadBasket();
    void btnAddSelectedClick();
    void btnCommitClick();
    void btnModifyClick();
    void btnDeleteClick();
    void btnDeleteAllClick();

    TGrid* goodsGrid() const { return m_goods; }
    TGrid* basketGrid() const { return m_basket; }
    QLineEdit* searchEdit() const { return m_search; }
    // The search takes the focus with its text selected: after a line is added the next search
    // typed replaces the last one.
    void readySearch();
    TCurrencyEdit* defaultQtyEdit() const { return m_defaultQty; }
    QCheckBox* partnerOnly() const { return m_partnerOnly; }
    QTabBar* goodsTabs() const { return m_goodsTabs; }
    QTreeWidget* categoryTree() const { return m_tree; }
    TPagedRowsModel* goodsModel() const { return m_goodsModel; }
    // The search typed is not yet in the list (the list follows a pause in typing).
    bool searchPending() const;
    static constexpr int kSearchPauseMs = 250;
    // the goods lists' right-click menu (a kind may re-caption or add to it)
    QMenu* goodsMenu() const { return m_goodsMenu; }

protected:
    TGoodsPicker(const QString& objectName, const QString& caption, const QString& partnerOnlyCaption, QWidget* parent);

    // The goods list for search text, partner-only, category code ("" all goods) and the sort
    // (field "" = the kind's order).
    virtual QList<QVariantList> goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                          const QString& sortField, bool desc, int offset, int limit) = 0;
    virtual int goodsCount(const QString& search, bool partnerOnly, const QString& category) = 0;
    // A page of the shared goods choice (core/basicdata/goodspick.h) in the goods list's columns: f sorted by
    // sortField, the price column as price gives it.
    static QList<QVariantList> goodsPickPage(TGoodsPickFilter f, const QString& sortField, bool desc, int offset, int limit,
                                             QVariant (*price)(const TGoodsPickRow& r));
    virtual TDocOutcome addDirect(const QStringList& goods, double qty) = 0;
    // whether goods already in the basket are added again (by default without a question)
    virtual bool confirmDuplicate(const QString& /*goods*/) { return true; }
    // the line dialog: a new basket row of goods (rowId 0) or the basket row rowId
    virtual void runLineDialog(const QString& goods, qint64 rowId) = 0;
    virtual void runNewGoods() {}
    // The basket: by default the operator's rows of the shared basket table (jxc_tempspxf).
    virtual void openBasket(TSharedQuery* q);
    virtual QString basketQuery() const { return QStringLiteral("Q_Tempspxf"); }
    // price or quantity typed into the basket (nothing where the basket is changed through the line
    // dialog only)
    virtual void setBasketValue(qint64 /*rowId*/, const QString& /*field*/, const QString& /*typed*/) {}
    virtual TDocOutcome deleteBasketRow(qint64 rowId);
    virtual TDocOutcome clearBasket();
    virtual int basketCount();
    virtual TDocOutcome commit() = 0;
    virtual void emptyBasket();

    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;

    static const QStringList kGoodsFields;
    // Called by a kind's constructor.
    void setOptions(const TPickerOptions& o);
    // A list of other rows than goods (document lines): the fields of goodsPage's rows (the kind
    // sets the list's columns on goodsGrid()) and the field whose value the add, duplicate and
    // line-dialog hooks receive in place of the goods number.
    void setListFields(const QStringList& fields, const QString& keyField);

private:
    QLineEdit* m_search = nullptr;
    TCurrencyEdit* m_defaultQty = nullptr;
    QCheckBox* m_partnerOnly = nullptr;
    TGrid* m_goods = nullptr;
    TGrid* m_basket = nullptr;
    TPagedRowsModel* m_goodsModel = nullptr;
    QLabel* m_searchLabel = nullptr;
    QLabel* m_hint = nullptr;
    QTabBar* m_goodsTabs = nullptr;
    QTreeWidget* m_tree = nullptr;
    void loadTree();
    QString currentCategory() const;
    // the list filters on Enter only (cs_hcj), not as the search is typed
    bool searchOnEnter() const;
    class QSplitter* m_split = nullptr;
    QString m_sortField;
    bool m_sortDesc = false;
    bool m_closing = false;
    class QTimer* m_searchPause = nullptr;
    TPickerOptions m_options;
    QString m_keyField = QStringLiteral("g_sn");
    QWidget* m_defaultQtyCaption = nullptr;
    QWidget* m_newGoodsButton = nullptr;
    QMenu* m_goodsMenu = nullptr;
    class QTabWidget* m_classPages = nullptr;
    class QListWidget* m_classList = nullptr;
};
