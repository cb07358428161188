/*
 * Implements the add, modify and sales-side new-goods dialogs as one TGoodsDialog class whose
 * layout and behaviour branch on TGoodsDialogKind. goodsFields lists the fields, TFieldTable turns
 * them into controls, buildFields places them, and recordFrom and valueOf-style conversion moves
 * their values to and from TGoodsRecord for saveNewGoods or saveModifiedGoods. Overlay panes for
 * choosing a category and choosing goods, a bill-of-materials group and an extra units and
 * barcodes tab sit on shared named queries that reopenLists reopens after each change. Data passes
 * to and from the sub-dialogs through the global gHandOff, so handlers set its fields before
 * opening one and clear them after. formActivate must run before exec; runGoodsDialog does this
 * for all three entry points.
 */
#include "basicdata/goodsdialogs.h"
#include "core/ui/screenfit.h"

#include "basicdata/goodsextradialogs.h"
#include "basicdata/goodspicturedialogs.h"
#include "basicdata/importdialogs.h"
#include "core/basicdata/goods.h"
#include "core/basicdata/goodsdict.h"
#include "core/basicdata/goodspicture.h"
#include "core/basicdata/goodstree.h"
#include "core/basicdata/goodsunits.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "forms/fieldtable.h"
#include "forms/formkit.h"
#include "platform/picture/goodspictureimage.h"
#include "widgets/smallbutton.h"
#include "widgets/dbtree.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sentinel items placed first in a combo; choosing one opens the matching list through dictButton
// instead of selecting a value.
inline const QString kNewUnitItem = QStringLiteral("增加新单位...");
inline const QString kNewColorItem = QStringLiteral("增加新颜色...");
inline const QString kNewShelfItem = QStringLiteral("增加新货架...");

enum class TGoodsDialogKind
{
    Add,    // TF_Spxxgl_Add
    Modify, // TF_Spxxgl_Modi
    Sales,  // TF_Cgjh_Goods_Add
};

// A parameter counts as on unless its value is exactly "0" or "False", so an empty value counts as
// on.
bool paramNotOff(const QString& column)
{
    const QString t = gParams.value(column);
    return t != QStringLiteral("0") && t != QStringLiteral("False");
}

// The fields of the goods record as the three dialogs edit them; a field's column is the
// member of TGoodsRecord it feeds (the combos are read as shown, so they have none).
QList<TField> goodsFields(TGoodsDialogKind kind)
{
    // The sales variant uses shorter lengths and drops the barcode, the five level prices and two
    // of the check boxes.
    const bool sales = kind == TGoodsDialogKind::Sales;
    // Text fields use their name as the column too; only g_name passes filtered = true.
    auto text = [](const char* name, const char* caption, int length, bool filtered = false) {
        return TField{QString::fromLatin1(name), QString::fromLatin1(name), QString::fromUtf8(caption), TFieldKind::Text,
                      length, filtered};
    };
    auto money = [](const char* name, const char* column, const char* caption) {
        return TField{QString::fromLatin1(name), QString::fromLatin1(column), QString::fromUtf8(caption),
                      TFieldKind::Currency, 2};
    };
    // Choice fields have no column, so recordFrom never sees them; saveValue reads the three boxes
    // directly.
    auto combo = [](const char* name, const char* caption) {
        return TField{QString::fromLatin1(name), QString(), QString::fromUtf8(caption), TFieldKind::Choice};
    };
    auto check = [](const char* name, const char* column, const char* caption) {
        return TField{QString::fromLatin1(name), QString::fromLatin1(column), QString::fromUtf8(caption), TFieldKind::Check};
    };
    // In the order a clerk fills them, which is also the order Tab and Enter walk: number, name,
    // 规格型号, unit, barcode, then prices, stock, the other details and the flags.
    QList<TField> f = {
        text("gc_name", "所属类别：", 0),
        text("g_sn", "商品编号：", sales ? 20 : 32),
        text("g_name", "商品名称：", sales ? 32 : 128, true),
        text("gg_name", "规格型号：", sales ? 32 : 64),
        combo("ComDw", "单        位："),
    };
    if (!sales)
        f << text("g_sptm", "商品条码：", 64);
    f << money("g_jj", "g_jj", "预设进价：") << money("g_sj", "g_sj", "预设售价：");
    if (!sales) {
        f << money("g_sj1", "g_sj1", "一级批发价：") << money("g_sj2", "g_sj2", "二级批发价：")
          << money("g_sj3", "g_sj3", "三级批发价：") << money("g_sj4", "g_sj4", "四级批发价：")
          << money("g_sj5", "g_sj5", "五级批发价：");
    }
    // g_zdkc is built by hand with 0 where money fields pass 2, and recordFrom truncates it to an
    // int. The 成本总额 control tcbze feeds the column g_hyj.
    f << TField{QStringLiteral("g_zdkc"), QStringLiteral("g_zdkc"), QStringLiteral("库存下限："), TFieldKind::Currency, 0}
      << money("g_kc", "g_kc", "期初库存：") << money("g_pjjj", "g_pjjj", "商品均价：") << money("tcbze", "g_hyj", "成本总额：")
      << combo("comColor", "商品颜色：") << combo("comHjxx", "所在货架：") << text("g_sccs", "产品产地：", sales ? 32 : 60)
      << text("g_bz", "备        注：", sales ? 32 : 200) << check("chkZp", "g_iszp", "该商品可作为赠品");
    // 重名提醒 has an empty column; saveValue reads it straight from the box into nameAlert.
    if (!sales)
        f << check("chkGdcbj", "g_gdcbj", "预设进价作为销售成本价") << check("chkAlert", "", "重名提醒");
    f << check("chkTssp", "g_tssp", "该商品由其他配料组成");
    return f;
}

// Field values <-> the record the goods core takes.
TGoodsRecord recordFrom(const TRecord& v)
{
    TGoodsRecord r;
    auto t = [&v](const char* c) { return v.text(QString::fromLatin1(c)); };
    auto n = [&v](const char* c) { return v.value(QString::fromLatin1(c)).toDouble(); };
    auto b = [&v](const char* c) { return v.value(QString::fromLatin1(c)).toInt() != 0; };
    r.gc_name = t("gc_name");
    r.g_sn = t("g_sn");
    r.g_name = t("g_name");
    r.gg_name = t("gg_name");
    r.g_sptm = t("g_sptm");
    r.g_sccs = t("g_sccs");
    r.g_bz = t("g_bz");
    r.g_jj = n("g_jj");
    r.g_sj = n("g_sj");
    r.g_sj1 = n("g_sj1");
    r.g_sj2 = n("g_sj2");
    r.g_sj3 = n("g_sj3");
    r.g_sj4 = n("g_sj4");
    r.g_sj5 = n("g_sj5");
    // int() truncates toward zero, so a value of 12.7 becomes 12.
    r.g_zdkc = int(n("g_zdkc"));
    r.g_kc = n("g_kc");
    r.g_pjjj = n("g_pjjj");
    r.g_hyj = n("g_hyj");
    r.g_iszp = b("g_iszp");
    r.g_gdcbj = b("g_gdcbj");
    r.g_tssp = b("g_tssp");
    return r;
}

// The reverse of recordFrom. Flags are written as 1 or 0, which recordFrom reads back through
// toInt.
TRecord valuesOf(const TGoodsRecord& r)
{
    TRecord v;
    v.set(QStringLiteral("gc_name"), r.gc_name);
    v.set(QStringLiteral("g_sn"), r.g_sn);
    v.set(QStringLiteral("g_name"), r.g_name);
    v.set(QStringLiteral("gg_name"), r.gg_name);
    v.set(QStringLiteral("g_sptm"), r.g_sptm);
    v.set(QStringLiteral("g_sccs"), r.g_sccs);
    v.set(QStringLiteral("g_bz"), r.g_bz);
    v.set(QStringLiteral("g_jj"), r.g_jj);
    v.set(QStringLiteral("g_sj"), r.g_sj);
    v.set(QStringLiteral("g_sj1"), r.g_sj1);
    v.set(QStringLiteral("g_sj2"), r.g_sj2);
    v.set(QStringLiteral("g_sj3"), r.g_sj3);
    v.set(QStringLiteral("g_sj4"), r.g_sj4);
    v.set(QStringLiteral("g_sj5"), r.g_sj5);
    v.set(QStringLiteral("g_zdkc"), r.g_zdkc);
    v.set(QStringLiteral("g_kc"), r.g_kc);
    v.set(QStringLiteral("g_pjjj"), r.g_pjjj);
    v.set(QStringLiteral("g_hyj"), r.g_hyj);
    v.set(QStringLiteral("g_iszp"), r.g_iszp ? 1 : 0);
    v.set(QStringLiteral("g_gdcbj"), r.g_gdcbj ? 1 : 0);
    v.set(QStringLiteral("g_tssp"), r.g_tssp ? 1 : 0);
    return v;
}

// Named queries from the data module, shared with the rest of the program; the dialog's destructor
// closes four of them.
TSharedQuery* sharedQuery(const char* name)
{
    return F_DataModule()->query(QString::fromLatin1(name));
}

QLabel* blueNote(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: blue;"));
    l->setWordWrap(true);
    return l;
}

// ---------------------------------------------------------------------------------------------

class TGoodsDialog : public QDialog
{
public:
    // One dialog for all three kinds. The constructor builds every widget; formActivate then loads
    // data and must succeed before the dialog is shown.
    TGoodsDialog(TGoodsDialogKind kind, QWidget* parent);
    ~TGoodsDialog() override;
    // Runs the opening; false when the dialog cannot be used (no category).
    bool formActivate();
    // Returns false when the core refuses; on success it accepts or clears the dialog for the next
    // item, depending on the kind.
    bool saveValue();
    // Set by saveValue for Add and Sales; runGoodsDialog reads it after exec.
    QString savedNumber() const { return m_savedSn; }
    // The field a clerk fills first: the goods name (the number follows from the category).
    void focusFirstField() { f<QWidget>("g_name")->setFocus(); }

protected:
    // A click into the category name opens the category pane, and so does Down or F4 there;
    // in the pane's tree Enter takes the category as 确认 does.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Watches three objects: the category name box, the scan box tewm and the category tree.
        QWidget* gcName = m_fields.control(QStringLiteral("gc_name"));
        // Not consumed, so the line edit still takes the click as usual.
        if (watched == gcName && e->type() == QEvent::MouseButtonPress)
            showClassPane();
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (watched == tewm && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                scanEntered();
                return true;
            }
            if (watched == gcName && (key == Qt::Key_Down || key == Qt::Key_F4)) {
                showClassPane();
                return true;
            }
            // (a rename in the tree has its own editor, which gets its own Enter: the editor's
            // Enter also reaches the tree, and must not close the pane under the editor)
            QWidget* focused = QApplication::focusWidget();
            // Enter typed into the tree's inline rename editor must not count as taking the
            // category.
            const bool renaming = focused && focused != DBTreeView && DBTreeView->isAncestorOf(focused)
                                  && qobject_cast<QLineEdit*>(focused);
            if (watched == DBTreeView && !renaming && (key == Qt::Key_Return || key == Qt::Key_Enter)
                && RzPanel_Class->isVisible()) {
                setGoodsSN();
                // setGoodsSN leaves the pane open when the current node has parent 0. Focus then
                // stays in the tree; otherwise it moves on from the category box.
                if (!RzPanel_Class->isVisible()) {
                    // on to the field after the category
                    gcName->setFocus();
                    focusNextChild();
                }
                return true;
            }
        }
        return QDialog::eventFilter(watched, e);
    }

private:
    // --- building
    void buildFields(QGridLayout* grid, QWidget* group);
    QWidget* buildBomGroup();
    QWidget* buildUnitsTab();
    void buildClassPane();
    void buildGoodsPane();
    void buildPicture(QGridLayout* grid, QWidget* group, int rows);
    // Returns null for a name with no label. setVisibleRows and formActivate call it only for
    // fields placed through the label helper.
    QWidget* fieldLabel(const QString& name) const { return m_labels.value(name); }
    template <typename W>
    W* f(const char* name) const { return m_fields.control<W>(QString::fromLatin1(name)); }

    // --- opening and clearing
    void fillCombos();
    void selectStartNode();
    void setValue();
    void setVisibleRows();
    void loadForModify();

    // --- handlers
    void showClassPane();
    void setGoodsSN();
    void setTreeButton(const QPoint& at);
    void createClass();
    void deleteClass();
    void classSearch(const QString& typed);
    void comboChosen(QComboBox* combo, TGoodsDict dict, const QString& item);
    void dictButton(QComboBox* combo, TGoodsDict dict);
    void costLink(const QString& changed);
    void scanEntered();
    void uploadClick();
    void cameraClick();
    void browseClick();
    void clearPictureClick();
    void chkTsspClick();
    void openGoodsPane(bool finishedOnly);
    void goodsPaneOK();
    void bomModi();
    void bomDele();
    void bomClear();
    void bomImport();
    void unitButton(bool barcode, bool add);
    void unitDelete(bool barcode);
    void reopenLists();
    // selects unit in the unit box, adding it when the unit list lacks it
    void selectUnit(const QString& unit);
    // Updated only in the Sales kind, where the shelf box carries the sentinel item.
    QString m_shelfChoice; // the shelf shown before "增加新货架..." was chosen

    // The key that pending rows such as BOM lines, extra units and barcodes are filed under.
    // Modify uses the goods' number; new goods use kPendingGoodsSn until saved.
    QString context() const { return m_kind == TGoodsDialogKind::Modify ? m_base.g_sn : kPendingGoodsSn; }
    bool pending() const { return m_kind != TGoodsDialogKind::Modify; }
    TGoodsAddKind addKind() const
    {
        return m_kind == TGoodsDialogKind::Sales ? TGoodsAddKind::SalesDialog : TGoodsAddKind::AddDialog;
    }
    // Written to gHandOff.callerForm so the sub-dialogs can tell which dialog opened them.
    QString ownTag() const
    {
        switch (m_kind) {
        case TGoodsDialogKind::Add: return QStringLiteral("spxxgl_add");
        case TGoodsDialogKind::Modify: return QStringLiteral("spxxgl_modi");
        case TGoodsDialogKind::Sales: break;
        }
        return QStringLiteral("cgjh_goods_add");
    }

    TGoodsDialogKind m_kind;
    // Built from goodsFields in the initializer, before the constructor body places the controls.
    TFieldTable m_fields;
    QHash<QString, QWidget*> m_labels;
    QTabWidget* cxTabs = nullptr;
    QWidget* cxTab2 = nullptr;
    QPushButton* btnClass = nullptr;
    QPushButton* btnColor = nullptr;
    QPushButton* btnGgxh = nullptr;
    QLineEdit* tewm = nullptr;
    QLabel* Image_Pic = nullptr;
    QLineEdit* tpic = nullptr;
    QGroupBox* RzGroupBox_Pl = nullptr;
    QLineEdit* tspbh = nullptr;
    TGrid* cxGrid1 = nullptr;
    QFrame* RzPanel_Class = nullptr;
    TDbTree* DBTreeView = nullptr;
    QMenu* barPopupMenu = nullptr;
    QAction* actCreate = nullptr;
    QAction* actRename = nullptr;
    QAction* actDelete = nullptr;
    QFrame* RzPanel_Goods = nullptr;
    TGrid* cxGridGoods = nullptr;
    TGrid* cxGridDw = nullptr;
    TGrid* cxGridTm = nullptr;
    QPushButton* btnSave = nullptr;

    // gHandOff.context as it stood when formActivate started, before formActivate overwrites it. A
    // numeric value names the goods to copy.
    QString m_copySource;
    // The category's sn and cid, set from the tree or the loaded record and passed to the save.
    QString m_gcSn, m_gcCid;
    // "1" when the goods pane copies a whole BOM from a finished product, "0" when it adds one
    // line.
    QString m_panePurpose = QStringLiteral("0");
    // File name in the picture folder of a camera photo taken before the goods had a number;
    // saveValue files it under the new number.
    QString m_cameraName;
    QString m_savedSn;
    // The modify record's base as loaded; the save compares against it, and stockEditable gates
    // the stock field.
    TGoodsModifyBase m_base;
    // Guards costLink against its own writes.
    bool m_settingCost = false;
};

TGoodsDialog::TGoodsDialog(TGoodsDialogKind kind, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_fields(goodsFields(kind))
{
    const bool sales = kind == TGoodsDialogKind::Sales;
    switch (kind) {
    case TGoodsDialogKind::Add:
        setObjectName(QStringLiteral("F_Spxxgl_Add"));
        setWindowTitle(QStringLiteral("增加商品"));
        break;
    case TGoodsDialogKind::Modify:
        setObjectName(QStringLiteral("F_Spxxgl_Modi"));
        setWindowTitle(QStringLiteral("修改商品"));
        break;
    case TGoodsDialogKind::Sales:
        setObjectName(QStringLiteral("F_Cgjh_Goods_Add"));
        setWindowTitle(QStringLiteral("增加商品"));
        break;
    }
    // Applied before the widgets are built.
    applyFormFont(this);

    auto* group = new QGroupBox(QStringLiteral("商品信息"));
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Creates the controls as children of the group; buildFields then places them and wires their
    // signals.
    m_fields.build(group);
    buildFields(grid, group);

    QWidget* basics = group;
    // Outside Sales the fields sit on the first tab, and the extra units and barcodes get a
    // second.
    if (!sales) {
        cxTabs = new QTabWidget(this);
        cxTabs->setObjectName(QStringLiteral("cxTabs"));
        auto* cxTab1 = new QWidget;
        cxTab1->setObjectName(QStringLiteral("cxTab1"));
        auto* tab1 = new QVBoxLayout(cxTab1);
        tab1->addWidget(group);
        cxTabs->addTab(cxTab1, QStringLiteral("商品基本信息"));
        cxTab2 = buildUnitsTab();
        cxTabs->addTab(cxTab2, QStringLiteral("辅助单位/一品多码"));
        basics = cxTabs;
    }

    btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存(F5)"));
    QPushButton* btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    // Through a lambda so the bool result of saveValue is dropped.
    connect(btnSave, &QPushButton::clicked, this, [this] { saveValue(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

    auto* lower = new QHBoxLayout;
    lower->addWidget(f<QCheckBox>("chkTssp"));
    // The scan box exists only in the Add kind, so tewm stays null elsewhere; scanEntered and
    // setValue check or rely on that.
    if (kind == TGoodsDialogKind::Add) {
        tewm = namedEdit(this, QStringLiteral("tewm"), 0);
        tewm->setPlaceholderText(QStringLiteral("仅识别:商品名称，规格，生产厂商，电话"));
        lower->addSpacing(16);
        lower->addWidget(new QLabel(QStringLiteral("商品二维码：\n(在此扫码)："), this));
        lower->addWidget(tewm, 1);
        // a scanner ends every code with Enter: it reads the code and stays for the next one
        tewm->installEventFilter(this);
        // Tab reaches it before the name, model and maker it fills (Shift+Tab from the
        // name, where the dialog opens), not after the buttons below it
        setTabOrder(f<QWidget>("g_sn"), tewm);
        setTabOrder(tewm, f<QWidget>("g_name"));
    } else {
        lower->addStretch(1);
    }
    lower->addWidget(btnSave);
    lower->addWidget(btnExit);

    auto* root = new QVBoxLayout(this);
    root->addWidget(basics, 0);
    root->addLayout(lower);
    // The BOM group takes any extra height; it starts hidden.
    root->addWidget(buildBomGroup(), 1);

    // Built after the layout as direct children of the dialog, outside any layout. They are
    // positioned and raised over the fields when shown.
    buildClassPane();
    buildGoodsPane();

    bindSaveKey(this, btnSave);
    // Esc rejects from anywhere in the dialog, even inside the overlay panes.
    TKeyPreview::of(this)->bind(Qt::Key_Escape, [this] { reject(); });
    // Enter moves on and never saves: only F5 and 保存 do (a scanned code ends with Enter)
    setEnterKey(this, sales ? TEnterKey::Ignore : TEnterKey::NextFieldOnly);
}

// Closes the BOM, goods-pane, extra-unit and extra-barcode queries; the category tree's query is
// left open.
TGoodsDialog::~TGoodsDialog()
{
    // FormClose: the dialog's lists are closed and the slots it used emptied.
    for (const char* q : {"Q_Plxx", "Q_Goods1", "Q_GoodsDw", "Q_GoodsTmp"})
        sharedQuery(q)->close();
}

void TGoodsDialog::buildFields(QGridLayout* grid, QWidget* group)
{
    const bool sales = m_kind == TGoodsDialogKind::Sales;
    // Each label is kept in m_labels under its field name, so visibility switches can hide a label
    // with its control.
    auto label = [this, group](const QString& name, const char* objectName = nullptr) {
        auto* l = new QLabel(m_fields.field(name)->caption, group);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (objectName)
            l->setObjectName(QString::fromLatin1(objectName));
        m_labels.insert(name, l);
        return l;
    };
    // Each field takes two grid columns, col * 2 for the label and col * 2 + 1 for the control.
    // Two fields fit per row across columns 0 to 3, with column 4 left for the picture.
    auto place = [&](int row, int col, const char* name, const char* labelName = nullptr) {
        const QString n = QString::fromLatin1(name);
        grid->addWidget(label(n, labelName), row, col * 2);
        grid->addWidget(m_fields.control(n), row, col * 2 + 1);
    };
    auto withButton = [&](int row, int col, const char* name, QPushButton* b, const char* labelName = nullptr) {
        const QString n = QString::fromLatin1(name);
        grid->addWidget(label(n, labelName), row, col * 2);
        auto* box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(m_fields.control(n), 1);
        if (b)
            box->addWidget(b);
        grid->addLayout(box, row, col * 2 + 1);
    };

    auto* gcName = f<QLineEdit>("gc_name");
    // the keys that open the pane too (Down as well)
    gcName->setPlaceholderText(QStringLiteral("请点击红色按钮,选择商品分类!") + QStringLiteral("（也可按")
                               + chooserKeyText() + QStringLiteral("）"));
    gcName->setToolTip(gcName->placeholderText());
    keepPlaceholderWhole(gcName);
    // In Sales the category can only be picked in the pane. Elsewhere typing searches the tree
    // through classSearch.
    if (sales)
        gcName->setReadOnly(true);
    btnClass = namedButton(group, QStringLiteral("btnClass"), QString::fromUtf8(kBrowseSign));
    makeSmallButton(btnClass);
    btnClass->setStyleSheet(QStringLiteral("color: white; background-color: #d03030;"));
    connect(btnClass, &QPushButton::clicked, this, [this] { showClassPane(); });
    gcName->installEventFilter(this);
    if (!sales)
        connect(gcName, &QLineEdit::textEdited, this, [this](const QString& t) { classSearch(t); });

    // Editable, so a value missing from the list can still be shown and typed; saveValue reads the
    // current text.
    for (const char* c : {"comColor", "comHjxx"})
        f<QComboBox>(c)->setEditable(true);
    // The browse buttons exist only outside Sales, where the sentinel items do their job instead.
    // btnGgxh opens the shelf list.
    if (!sales) {
        btnColor = namedButton(group, QStringLiteral("btnColor"), QString::fromUtf8(kBrowseSign));
        btnGgxh = namedButton(group, QStringLiteral("btnGgxh"), QString::fromUtf8(kBrowseSign));
        for (QPushButton* b : {btnColor, btnGgxh})
            makeSmallButton(b);
        connect(btnColor, &QPushButton::clicked, this, [this] { dictButton(f<QComboBox>("comColor"), TGoodsDict::Color); });
        connect(btnGgxh, &QPushButton::clicked, this, [this] { dictButton(f<QComboBox>("comHjxx"), TGoodsDict::Shelf); });
        bindChooserKey(f<QComboBox>("comColor"), btnColor);
        bindChooserKey(f<QComboBox>("comHjxx"), btnGgxh);
    }
    // (the category box has keys of its own, Down too)
    makeChooserButton(btnClass);
    btnClass->setToolTip(QStringLiteral("选择商品分类（") + chooserKeyText() + QStringLiteral("）"));

    // rows read left to right in the order Tab walks (see goodsFields)
    int row = 0;
    // Non-sales rows: 0 category | number, 1 name | model, 2 unit | barcode, 3 buying | selling
    // price, 4 to 6 level prices, 7 minimum | opening stock, 8 average | cost total, 9 colour |
    // shelf, 10 origin, 11 remark, 12 checks.
    withButton(row, 0, "gc_name", btnClass);
    place(row++, 1, "g_sn");
    place(row, 0, "g_name");
    place(row++, 1, "gg_name");
    place(row, 0, "ComDw");
    if (sales) {
        place(row++, 1, "g_jj");
        place(row, 0, "g_sj");
        place(row++, 1, "g_zdkc");
        place(row, 0, "g_kc");
        place(row++, 1, "g_pjjj");
        place(row++, 0, "tcbze");
    } else {
        place(row++, 1, "g_sptm");
        place(row, 0, "g_jj");
        place(row++, 1, "g_sj");
        place(row, 0, "g_sj1", "lgsj1");
        place(row++, 1, "g_sj2", "lgsj2");
        place(row, 0, "g_sj3", "lgsj3");
        place(row++, 1, "g_sj4", "lgsj4");
        place(row++, 0, "g_sj5", "lgsj5");
        place(row, 0, "g_zdkc");
        place(row++, 1, "g_kc");
        place(row, 0, "g_pjjj");
        place(row++, 1, "tcbze");
    }
    withButton(row, 0, "comColor", btnColor, "lColor");
    withButton(row++, 1, "comHjxx", btnGgxh, "lHuojia");
    place(row++, 0, "g_sccs", "lChandi");
    grid->addWidget(label(QStringLiteral("g_bz")), row, 0);
    // The remark spans the control columns 1 to 3.
    grid->addWidget(m_fields.control(QStringLiteral("g_bz")), row++, 1, 1, 3);
    auto* checks = new QHBoxLayout;
    checks->addWidget(f<QCheckBox>("chkZp"));
    if (!sales) {
        checks->addWidget(f<QCheckBox>("chkGdcbj"));
        checks->addWidget(f<QCheckBox>("chkAlert"));
    }
    checks->addStretch();
    grid->addLayout(checks, row++, 1, 1, 3);
    grid->setRowStretch(row, 1); // extra height goes below the fields, not between them
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Only the control columns get a minimum width.
    for (int c = 1; c <= 3; c += 2)
        grid->setColumnMinimumWidth(c, 170);
    // row is one past the check-box row, so the picture can span every field row.
    buildPicture(grid, group, row);

    for (const char* name : {"g_jj", "g_sj", "g_pjjj", "tcbze", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"})
        setMoneyEditFormat(f<TCurrencyEdit>(name));
    setQtyEditFormat(f<TCurrencyEdit>("g_kc"));
    // The minimum stock accepts at most six characters.
    f<TCurrencyEdit>("g_zdkc")->setMaxInputLength(6);

    // Stock, average price and cost total are linked; an edit to any of them recalculates another
    // through costLink.
    for (const char* name : {"g_kc", "g_pjjj", "tcbze"}) {
        auto* e = f<TCurrencyEdit>(name);
        const QString n = QString::fromLatin1(name);
        connect(e, &QLineEdit::textEdited, this, [this, n] { costLink(n); });
        connect(e, &TCurrencyEdit::valueEdited, this, [this, n] { costLink(n); });
    }
    // While cs_pyjm is on, every change of the name proposes a number from it and overwrites g_sn.
    // Modify never renumbers.
    if (m_kind != TGoodsDialogKind::Modify) {
        connect(f<QLineEdit>("g_name"), &QLineEdit::textChanged, this, [this](const QString& name) {
            if (paramNotOff(QStringLiteral("cs_pyjm")))
                f<QLineEdit>("g_sn")->setText(proposeGoodsNumberFromName(name));
        });
    }
    // activated fires only on a user choice, so filling the box in code does not open the list.
    connect(f<QComboBox>("ComDw"), &QComboBox::activated, this,
            [this] { comboChosen(f<QComboBox>("ComDw"), TGoodsDict::Unit, kNewUnitItem); });
    if (sales) {
        connect(f<QComboBox>("comColor"), &QComboBox::activated, this,
                [this] { comboChosen(f<QComboBox>("comColor"), TGoodsDict::Color, kNewColorItem); });
        connect(f<QComboBox>("comHjxx"), &QComboBox::activated, this,
                [this] { comboChosen(f<QComboBox>("comHjxx"), TGoodsDict::Shelf, kNewShelfItem); });
        // Remembers the last real shelf, so dictButton can restore it after the sentinel was
        // chosen and the list left without a pick.
        connect(f<QComboBox>("comHjxx"), &QComboBox::currentTextChanged, this, [this](const QString& t) {
            if (t != kNewShelfItem)
                m_shelfChoice = t;
        });
    }
    connect(f<QCheckBox>("chkTssp"), &QCheckBox::clicked, this, [this] { chkTsspClick(); });
}

void TGoodsDialog::buildPicture(QGridLayout* grid, QWidget* group, int rows)
{
    // Sales has no picture frame, only a button in column 3 at rows - 3. With its ten rows that is
    // row 7, to the right of the origin field.
    if (m_kind == TGoodsDialogKind::Sales) {
        auto* b = namedButton(group, QStringLiteral("btnUpload"), QStringLiteral("点击查看或上传照片"));
        connect(b, &QPushButton::clicked, this, [this] { uploadClick(); });
        grid->addWidget(b, rows - 3, 3);
        return;
    }
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(QStringLiteral("商品图片："), group));
    Image_Pic = new QLabel(group);
    Image_Pic->setObjectName(QStringLiteral("Image_Pic"));
    Image_Pic->setFrameShape(QFrame::StyledPanel);
    Image_Pic->setAlignment(Qt::AlignCenter);
    Image_Pic->setFixedSize(180, 180);
    box->addWidget(Image_Pic);
    tpic = namedEdit(group, QStringLiteral("tpic"), 0);
    tpic->setReadOnly(true);
    box->addWidget(tpic);
    auto* btnUpload = new QToolButton(group);
    btnUpload->setObjectName(QStringLiteral("btnUpload"));
    btnUpload->setText(QStringLiteral("操作"));
    // A click on the main part uploads; the arrow opens the camera, browse and clear actions.
    btnUpload->setPopupMode(QToolButton::MenuButtonPopup);
    btnUpload->setMinimumWidth(kButtonMinWidth);
    auto* PopUpPic = new QMenu(btnUpload);
    PopUpPic->setObjectName(QStringLiteral("PopUpPic"));
    QAction* btnRPz = PopUpPic->addAction(QStringLiteral("拍照(&X)"));
    btnRPz->setObjectName(QStringLiteral("btnRPz"));
    QAction* btnRLl = PopUpPic->addAction(QStringLiteral("浏览(&Y)"));
    btnRLl->setObjectName(QStringLiteral("btnRLl"));
    QAction* btnRQc = PopUpPic->addAction(QStringLiteral("清除(&Z)"));
    btnRQc->setObjectName(QStringLiteral("btnRQc"));
    btnUpload->setMenu(PopUpPic);
    connect(btnUpload, &QToolButton::clicked, this, [this] { uploadClick(); });
    connect(btnRPz, &QAction::triggered, this, [this] { cameraClick(); });
    connect(btnRLl, &QAction::triggered, this, [this] { browseClick(); });
    connect(btnRQc, &QAction::triggered, this, [this] { clearPictureClick(); });
    box->addWidget(btnUpload, 0, Qt::AlignLeft);
    box->addStretch();
    // Column 4, from row 0 down through every field row.
    grid->addLayout(box, 0, 4, rows, 1);
}

QWidget* TGoodsDialog::buildBomGroup()
{
    // Sales leaves out 导出 and 全清.
    const bool full = m_kind != TGoodsDialogKind::Sales;
    RzGroupBox_Pl = new QGroupBox(QStringLiteral("配料信息"), this);
    RzGroupBox_Pl->setObjectName(QStringLiteral("RzGroupBox_Pl"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("商品编号："), RzGroupBox_Pl));
    tspbh = namedEdit(RzGroupBox_Pl, QStringLiteral("tspbh"), 32);
    tspbh->setMinimumWidth(120);
    bar->addWidget(tspbh);
    auto* btnGoodsSele = namedButton(RzGroupBox_Pl, QStringLiteral("btnGoodsSele"), QString::fromUtf8(kBrowseSign));
    makeSmallButton(btnGoodsSele);
    bar->addWidget(btnGoodsSele);
    auto* btnInOut = namedButton(RzGroupBox_Pl, QStringLiteral("btnInOut"), QStringLiteral("从现有成品复制"));
    btnInOut->setToolTip(QStringLiteral("模板中标题为红色的列,要求必须输入！"));
    bar->addWidget(btnInOut);
    auto* btnImport = namedButton(RzGroupBox_Pl, QStringLiteral("btnImport"), QStringLiteral("导入"));
    bar->addWidget(btnImport);
    QPushButton* btn_Export = nullptr;
    if (full) {
        btn_Export = namedButton(RzGroupBox_Pl, QStringLiteral("btn_Export"), QStringLiteral("导出"));
        bar->addWidget(btn_Export);
    }
    bar->addStretch();
    auto* btnAddOld = namedButton(RzGroupBox_Pl, QStringLiteral("btnAddOld"), QStringLiteral("添加"));
    auto* btnModi = namedButton(RzGroupBox_Pl, QStringLiteral("btnModi"), QStringLiteral("修改"));
    auto* btnDele = namedButton(RzGroupBox_Pl, QStringLiteral("btnDele"), QStringLiteral("删除"));
    bar->addWidget(btnAddOld);
    bar->addWidget(btnModi);
    bar->addWidget(btnDele);
    if (full) {
        auto* btnDeleAll = namedButton(RzGroupBox_Pl, QStringLiteral("btnDeleAll"), QStringLiteral("全清"));
        bar->addWidget(btnDeleAll);
        connect(btnDeleAll, &QPushButton::clicked, this, [this] { bomClear(); });
        // btn_Export is non-null here because it was created under the same full condition.
        connect(btn_Export, &QPushButton::clicked, this, [this] { cxGrid1->exportToExcel(); });
    }

    cxGrid1 = new TGrid(RzGroupBox_Pl);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->addColumn(QStringLiteral("pl_gsn"), QStringLiteral("配料编号"), 100);
    cxGrid1->addColumn(QStringLiteral("g_name"), QStringLiteral("配料名称"), 180);
    cxGrid1->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 60);
    cxGrid1->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    cxGrid1->addColumn(QStringLiteral("pl_sl"), QStringLiteral("数量"), 80, TGrid::ColumnKind::Number);
    for (const char* hidden : {"id", "g_sn", "pl_note", "a_name"}) {
        cxGrid1->addColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden)).visible = false;
    }
    cxGrid1->columnsChanged();
    cxGrid1->applyFormat(QStringLiteral("pl_sl"), setQtyColumnFormat);
    cxGrid1->applyFormat(QStringLiteral("pl_sl"), setQtyFooterFormat);
    cxGrid1->setFooter(QStringLiteral("pl_gsn"), TGrid::FooterKind::Text, kRowCountCaption);
    cxGrid1->setFooter(QStringLiteral("g_name"), TGrid::FooterKind::Count);
    cxGrid1->setFooter(QStringLiteral("pl_sl"), TGrid::FooterKind::Sum);
    cxGrid1->setReadOnly(true);
    cxGrid1->setAutoColumnWidths(true);
    cxGrid1->setMinimumHeight(110);
    // Ignored vertically, so the grid does not push the dialog's height and fills only what is
    // left above its 110 minimum.
    cxGrid1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    cxGrid1->setModel(sharedQuery("Q_Plxx"));

    auto* box = new QVBoxLayout(RzGroupBox_Pl);
    box->addLayout(bar);
    box->addWidget(cxGrid1, 1);

    connect(btnGoodsSele, &QPushButton::clicked, this, [this] { openGoodsPane(false); });
    bindChooserKey(tspbh, btnGoodsSele);
    connect(btnAddOld, &QPushButton::clicked, this, [this] { openGoodsPane(false); });
    connect(btnInOut, &QPushButton::clicked, this, [this] { openGoodsPane(true); });
    connect(btnImport, &QPushButton::clicked, this, [this] { bomImport(); });
    connect(btnModi, &QPushButton::clicked, this, [this] { bomModi(); });
    connect(cxGrid1, &TGrid::rowDoubleClicked, this, [this] { bomModi(); });
    connect(btnDele, &QPushButton::clicked, this, [this] { bomDele(); });
    // Typing a goods number opens the goods pane if needed and filters it by name, short code or
    // number as a contains match.
    connect(tspbh, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!cxGridGoods->model()) {
            openGoodsPane(false); // the list the search filters, opened once
        } else {
            RzPanel_Goods->show();
            RzPanel_Goods->raise();
        }
        cxGridGoods->setContainsFilter({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn")},
                                       t.trimmed());
    });
    // Starts hidden; chkTsspClick shows it, and loadForModify shows it when the goods is made of
    // parts.
    RzGroupBox_Pl->hide();
    return RzGroupBox_Pl;
}

QWidget* TGoodsDialog::buildUnitsTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("cxTab2"));
    // Builds one group box with 增加, 修改 and 删除 named by prefix, a note and a grid. The barcode flag
    // routes the buttons to the barcode or the unit handlers.
    auto makeGroup = [this, tab](const char* caption, const char* prefix, const char* note, bool barcode) {
        auto* g = new QGroupBox(QString::fromUtf8(caption), tab);
        auto* bar = new QHBoxLayout;
        const QString p = QString::fromLatin1(prefix);
        auto* add = namedButton(g, QStringLiteral("btn_Add") + p, QStringLiteral("增加"));
        auto* modi = namedButton(g, QStringLiteral("btn_Modi") + p, QStringLiteral("修改"));
        auto* dele = namedButton(g, QStringLiteral("btn_Dele") + p, QStringLiteral("删除"));
        bar->addWidget(add);
        bar->addWidget(modi);
        bar->addWidget(dele);
        bar->addWidget(blueNote(g, QString::fromUtf8(note)), 1);
        auto* grid = new TGrid(g);
        grid->setReadOnly(true);
        // The tab takes the height of the first tab; these lists fill what it leaves.
        grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        grid->setMinimumHeight(90);
        auto* box = new QVBoxLayout(g);
        box->addLayout(bar);
        box->addWidget(grid, 1);
        connect(add, &QPushButton::clicked, this, [this, barcode] { unitButton(barcode, true); });
        connect(modi, &QPushButton::clicked, this, [this, barcode] { unitButton(barcode, false); });
        connect(grid, &TGrid::rowDoubleClicked, this, [this, barcode] { unitButton(barcode, false); });
        connect(dele, &QPushButton::clicked, this, [this, barcode] { unitDelete(barcode); });
        return std::make_pair(g, grid);
    };
    auto [dwGroup, dwGrid] = makeGroup("辅助单位设置", "dw", "单位和条码不能重复，否则保存时将自动删除。", false);
    auto [tmGroup, tmGrid] = makeGroup("一品多码设置", "tm", "条码不能重复，否则保存时将自动删除。", true);
    cxGridDw = dwGrid;
    cxGridDw->setObjectName(QStringLiteral("cxGridDw"));
    cxGridDw->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位名称"), 80);
    cxGridDw->addColumn(QStringLiteral("g_zhxs"), QStringLiteral("转换系数"), 70, TGrid::ColumnKind::Number);
    cxGridDw->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 120);
    cxGridDw->addColumn(QStringLiteral("g_jj"), QStringLiteral("预设进价"), 70, TGrid::ColumnKind::Number);
    cxGridDw->addColumn(QStringLiteral("g_sj"), QStringLiteral("预设售价"), 70, TGrid::ColumnKind::Number);
    // The level price columns g_sj1 to g_sj5 are shown or hidden with the cs_cs013 switch in
    // formActivate.
    const char* levels[] = {"一级价格", "二级价格", "三级价格", "四级价格", "五级价格"};
    for (int i = 0; i < 5; ++i)
        cxGridDw->addColumn(QStringLiteral("g_sj%1").arg(i + 1), QString::fromUtf8(levels[i]), 70, TGrid::ColumnKind::Number);
    // The retail price column is kept but never shown.
    cxGridDw->addColumn(QStringLiteral("g_lsj"), QStringLiteral("零售价"), 70, TGrid::ColumnKind::Number).visible = false;
    for (const char* hidden : {"g_scjj", "g_cbj", "g_pjjj", "g_sn", "a_name", "id"})
        cxGridDw->addColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden)).visible = false;
    cxGridDw->columnsChanged();
    // Money format for the price columns only; the conversion factor keeps the grid's number
    // format.
    cxGridDw->applyFormat({QStringLiteral("g_jj"), QStringLiteral("g_sj"), QStringLiteral("g_sj1"), QStringLiteral("g_sj2"),
                           QStringLiteral("g_sj3"), QStringLiteral("g_sj4"), QStringLiteral("g_sj5")},
                          setMoneyColumnFormat);
    cxGridDw->setModel(sharedQuery("Q_GoodsDw"));

    cxGridTm = tmGrid;
    cxGridTm->setObjectName(QStringLiteral("cxGridTm"));
    cxGridTm->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 160);
    cxGridTm->addColumn(QStringLiteral("g_tmbz"), QStringLiteral("条码备注"), 160);
    for (const char* hidden : {"g_sn", "id"})
        cxGridTm->addColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden)).visible = false;
    cxGridTm->columnsChanged();
    cxGridTm->setFooter(QStringLiteral("g_sptm"), TGrid::FooterKind::Count);
    cxGridTm->setModel(sharedQuery("Q_GoodsTmp"));

    auto* box = new QVBoxLayout(tab);
    box->addWidget(dwGroup, 1);
    box->addWidget(tmGroup, 1);
    return tab;
}

void TGoodsDialog::buildClassPane()
{
    RzPanel_Class = new QFrame(this);
    RzPanel_Class->setObjectName(QStringLiteral("RzPanel_Class"));
    RzPanel_Class->setFrameShape(QFrame::Box);
    RzPanel_Class->setAutoFillBackground(true);
    DBTreeView = new TDbTree(RzPanel_Class);
    DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
    // Same key, parent and caption columns as the batch dialogs' trees; formActivate sets the
    // query to Q_GClass5.
    DBTreeView->setFields(QStringLiteral("gc_key"), QStringLiteral("gc_pid"),
                          QStringLiteral("gc_name"));
    auto* btnOperate = namedButton(RzPanel_Class, QStringLiteral("btnOperate"), QStringLiteral("操作"));
    auto* btnOK = namedButton(RzPanel_Class, QStringLiteral("btnOK"), QStringLiteral("确认"));
    auto* btnQuit = namedButton(RzPanel_Class, QStringLiteral("btnQuit"), QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOperate);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnQuit);
    auto* box = new QVBoxLayout(RzPanel_Class);
    box->addWidget(DBTreeView, 1);
    box->addLayout(buttons);

    barPopupMenu = new QMenu(this);
    barPopupMenu->setObjectName(QStringLiteral("barPopupMenu"));
    actCreate = barPopupMenu->addAction(QStringLiteral("创建类别(&X)"));
    actRename = barPopupMenu->addAction(QStringLiteral("重命名(&Y)"));
    actDelete = barPopupMenu->addAction(QStringLiteral("删除类别(&Z)"));
    connect(actCreate, &QAction::triggered, this, [this] { createClass(); });
    // startRename opens the inline editor; its result arrives through nodeTextEdited.
    connect(actRename, &QAction::triggered, this, [this] { DBTreeView->startRename(); });
    connect(actDelete, &QAction::triggered, this, [this] { deleteClass(); });

    connect(btnOK, &QPushButton::clicked, this, [this] { setGoodsSN(); });
    DBTreeView->installEventFilter(this);
    connect(DBTreeView, &QTreeView::doubleClicked, this, [this] { setGoodsSN(); });
    connect(btnQuit, &QPushButton::clicked, RzPanel_Class, &QWidget::hide);
    connect(btnOperate, &QPushButton::clicked, this,
            [this, btnOperate] { setTreeButton(btnOperate->mapToGlobal(QPoint(0, btnOperate->height()))); });
    connect(DBTreeView, &TDbTree::contextMenuRequested, this, [this](const QPoint& p) { setTreeButton(p); });
    // The rename result is discarded and the tree reloaded either way, so a refused rename shows
    // the stored name again.
    connect(DBTreeView, &TDbTree::nodeTextEdited, this, [this](const QVariant& key, const QString& text) {
        (void)renameGoodsClassNode(key.toInt(), text);
        DBTreeView->reload();
    });
    // For new goods a click on an empty tree closes the whole dialog with a message.
    connect(DBTreeView, &TDbTree::nodeClicked, this, [this] {
        if (m_kind != TGoodsDialogKind::Modify && DBTreeView->isEmpty()) {
            showMsg(QStringLiteral("请添加商品类别！"));
            reject();
        }
    });
    RzPanel_Class->hide();
}

void TGoodsDialog::buildGoodsPane()
{
    RzPanel_Goods = new QFrame(this);
    RzPanel_Goods->setObjectName(QStringLiteral("RzPanel_Goods"));
    RzPanel_Goods->setFrameShape(QFrame::Box);
    RzPanel_Goods->setAutoFillBackground(true);
    // Gets its model only when first opened (see openGoodsPane).
    cxGridGoods = new TGrid(RzPanel_Goods);
    cxGridGoods->setObjectName(QStringLiteral("cxGridGoods"));
    cxGridGoods->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    cxGridGoods->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    cxGridGoods->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 60);
    cxGridGoods->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    cxGridGoods->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 70).visible = m_kind == TGoodsDialogKind::Sales;
    for (const char* hidden : {"g_jm", "g_bz"})
        cxGridGoods->addColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden)).visible = false;
    cxGridGoods->columnsChanged();
    cxGridGoods->setReadOnly(true);
    cxGridGoods->setAutoColumnWidths(true);
    auto* btnOK2 = namedButton(RzPanel_Goods, QStringLiteral("btnOK2"), QStringLiteral("确定(F5)"));
    auto* btnGExit = namedButton(RzPanel_Goods, QStringLiteral("btnGExit"), QStringLiteral("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK2);
    buttons->addWidget(btnGExit);
    auto* box = new QVBoxLayout(RzPanel_Goods);
    box->addWidget(cxGridGoods, 1);
    box->addLayout(buttons);
    connect(btnOK2, &QPushButton::clicked, this, [this] { goodsPaneOK(); });
    connect(cxGridGoods, &TGrid::rowDoubleClicked, this, [this] { goodsPaneOK(); });
    // Leaving the pane resets the purpose to adding a single line.
    connect(btnGExit, &QPushButton::clicked, this, [this] {
        m_panePurpose = QStringLiteral("0");
        RzPanel_Goods->hide();
    });
    RzPanel_Goods->hide();
}

// ---- opening --------------------------------------------------------------------------------

void TGoodsDialog::fillCombos()
{
    const bool sales = m_kind == TGoodsDialogKind::Sales;
    auto fill = [](QComboBox* c, const QString& extra, const QStringList& names) {
        c->clear();
        if (!extra.isEmpty())
            c->addItem(extra);
        c->addItems(names);
        c->setCurrentIndex(-1);
    };
    fill(f<QComboBox>("comHjxx"), sales ? kNewShelfItem : QString(), goodsDictNames(TGoodsDict::Shelf));
    fill(f<QComboBox>("comColor"), sales ? kNewColorItem : QString(), goodsDictNames(TGoodsDict::Color));
    fill(f<QComboBox>("ComDw"), kNewUnitItem, goodsDictNames(TGoodsDict::Unit));
    // In Sales index 0 is the sentinel, so index 1 is the first real shelf, chosen when one
    // exists.
    if (sales && f<QComboBox>("comHjxx")->count() > 1)
        f<QComboBox>("comHjxx")->setCurrentIndex(1);
}

// Selects the second key in tree order when there are two or more, else the only one. An empty
// tree selects nothing.
void TGoodsDialog::selectStartNode()
{
    const QList<QVariant> keys = DBTreeView->keysInTreeOrder();
    if (keys.isEmpty())
        return;
    DBTreeView->selectKey(keys.size() < 2 ? keys.first() : keys.at(1));
}

void TGoodsDialog::setVisibleRows()
{
    // Each dictionary switch shows or hides its control and label together.
    const struct
    {
        const char* column;
        QStringList controls;
    } rows[] = {
        {"cs_ys", {QStringLiteral("comColor")}},
        {"cs_huojia", {QStringLiteral("comHjxx")}},
        {"cs_chandi", {QStringLiteral("g_sccs")}},
    };
    for (const auto& r : rows) {
        const bool on = paramNotOff(QString::fromLatin1(r.column));
        for (const QString& c : r.controls) {
            m_fields.control(c)->setVisible(on);
            fieldLabel(c)->setVisible(on);
        }
    }
    // The browse buttons exist only outside Sales, hence the null checks.
    if (btnColor)
        btnColor->setVisible(paramNotOff(QStringLiteral("cs_ys")));
    if (btnGgxh)
        btnGgxh->setVisible(paramNotOff(QStringLiteral("cs_huojia")));
}

// The order matters: gHandOff.context is read into m_copySource before it is overwritten, and the
// tree must load before the empty check and the start node. Returns false only for new goods with
// no category.
bool TGoodsDialog::formActivate()
{
    const bool add = m_kind == TGoodsDialogKind::Add;
    m_copySource = gHandOff.context;
    // New goods start with no chosen goods number in the hand-off.
    if (m_kind != TGoodsDialogKind::Modify)
        gHandOff.g_sn.clear();
    if (cxTabs)
        cxTabs->setCurrentIndex(0);
    gHandOff.context = m_kind == TGoodsDialogKind::Modify ? QString() : kPendingGoodsSn;
    tspbh->clear();
    RzPanel_Class->hide();
    gHandOff.callerForm = ownTag();
    f<QCheckBox>("chkZp")->setChecked(false);
    if (add) {
        // When opened from the "cgjh" list, the Add dialog hides its opening stock.
        const bool stockShown = gHandOff.listMode != QStringLiteral("cgjh");
        f<QWidget>("g_kc")->setVisible(stockShown);
        fieldLabel(QStringLiteral("g_kc"))->setVisible(stockShown);
    }

    DBTreeView->setQuery(sharedQuery("Q_GClass5"));
    DBTreeView->reload();
    if (m_kind != TGoodsDialogKind::Modify && DBTreeView->isEmpty()) {
        showMsg(QStringLiteral("请添加商品类别！"));
        return false;
    }
    fillCombos();
    selectStartNode();
    if (m_kind != TGoodsDialogKind::Sales) {
        // The five level prices follow cs_cs013 through isParamOn, both on the form and in the
        // unit grid.
        const bool levels = isParamOn(gParams.value(QStringLiteral("cs_cs013")));
        for (int i = 1; i <= 5; ++i) {
            m_fields.control(QStringLiteral("g_sj%1").arg(i))->setVisible(levels);
            fieldLabel(QStringLiteral("g_sj%1").arg(i))->setVisible(levels);
            cxGridDw->setColumnVisible(QStringLiteral("g_sj%1").arg(i), levels);
        }
        // The units tab shows only when cs_fzdw is on.
        cxTabs->setTabVisible(1, isParamOn(gParams.value(QStringLiteral("cs_fzdw"))));
    }
    if (m_kind == TGoodsDialogKind::Modify) {
        loadForModify();
        return true;
    }
    setValue();

    // "粘贴" of the goods window: start as a copy of that goods item.
    bool isId = false;
    // A non-numeric context such as kPendingGoodsSn or an empty one leaves isId false, so nothing
    // is copied.
    const qint64 source = m_copySource.trimmed().toLongLong(&isId);
    if (add && isId && gHandOff.listMode == QStringLiteral("spxxgl")) {
        const TGoodsRecord copy = goodsCopySource(source);
        // A source with neither an id nor a number was not found and loads nothing.
        if (copy.id != 0 || !copy.g_sn.isEmpty()) {
            m_gcSn = copy.gc_sn;
            m_gcCid = copy.gc_cid;
            TRecord v = valuesOf(copy);
            // The dropped fields keep setValue's cleared values: barcode, stock, averages, cost
            // total, flags and level prices. g_iszp is dropped as well, which is why chkZp was
            // unchecked by hand above.
            for (const char* notCopied : {"g_sptm", "g_kc", "g_pjjj", "g_hyj", "g_iszp", "g_gdcbj", "g_tssp", "g_sj1",
                                          "g_sj2", "g_sj3", "g_sj4", "g_sj5"})
                v.remove(QString::fromLatin1(notCopied));
            m_fields.load(v);
            // Loading the name proposes a number through the name handler, so the copy's number is
            // set after it.
            f<QLineEdit>("g_sn")->setText(copy.g_sn); // after the name, whose change proposes its own
            selectUnit(copy.dw_name);
            f<QComboBox>("comColor")->setCurrentText(copy.color_name);
            f<QComboBox>("comHjxx")->setCurrentText(copy.hj_name);
            // Moves the tree to the copy's category, so a later setGoodsSN proposes numbers from
            // it; the category name was already loaded with the fields.
            if (const TGoodsClassRow c = goodsClassBySn(copy.gc_sn); c.gc_key != 0)
                DBTreeView->selectKey(c.gc_key);
        }
    }
    return true;
}

// Empties the form for a new item. gc_name and g_iszp are removed from the empty record, so the
// category name and the gift check survive. The unit box is not touched, so the unit carries over
// to the next item.
void TGoodsDialog::setValue()
{
    m_panePurpose = QStringLiteral("0");
    TGoodsRecord empty;
    TRecord v = valuesOf(empty);
    v.remove(QStringLiteral("gc_name"));
    v.remove(QStringLiteral("g_iszp"));
    m_fields.load(v);
    if (tewm)
        tewm->clear();
    tspbh->clear();
    if (m_kind != TGoodsDialogKind::Sales) {
        f<QComboBox>("comColor")->setCurrentText(QString());
        f<QComboBox>("comHjxx")->setCurrentText(QString());
        tpic->clear();
        Image_Pic->clear();
        m_cameraName.clear();
    }
    // Loading the empty name can run the name-based proposal, so the number is cleared after the
    // load.
    f<QLineEdit>("g_sn")->clear();
    RzGroupBox_Pl->hide();
    setVisibleRows();
    // Drops any pending BOM, unit or barcode rows left under the pending key for this kind, then
    // reopens the lists.
    clearPendingGoodsRows(addKind());
    reopenLists();
}

void TGoodsDialog::loadForModify()
{
    // gHandOff.mode names the goods to load for modification.
    const TGoodsRecord r = loadGoods(gHandOff.mode);
    m_base = goodsModifyBase(r);
    m_gcSn = r.gc_sn;
    m_gcCid = r.gc_cid;
    m_fields.load(valuesOf(r));
    selectUnit(r.dw_name);
    f<QComboBox>("comColor")->setCurrentText(r.color_name);
    f<QComboBox>("comHjxx")->setCurrentText(r.hj_name);
    tpic->clear();
    showPictureFile(Image_Pic, goodsPicturePath(r.g_sn));
    // Sub-dialogs read the goods' number from the hand-off while this dialog is open.
    gHandOff.context = r.g_sn;
    // Stock can be edited only when the base says so.
    f<QWidget>("g_kc")->setEnabled(m_base.stockEditable);
    RzGroupBox_Pl->setVisible(r.g_tssp);
    setVisibleRows();
    reopenLists();
}

void TGoodsDialog::selectUnit(const QString& unit)
{
    // A unit no longer (or never) in the unit list stays the goods' unit: the box takes it, so
    // that saving keeps it instead of writing an empty unit over it (and over its ledger rows).
    auto* dw = f<QComboBox>("ComDw");
    if (!unit.isEmpty() && dw->findText(unit) < 0)
        dw->addItem(unit);
    // An empty unit adds nothing and leaves the box with whatever findText returns for it.
    dw->setCurrentIndex(dw->findText(unit));
}

void TGoodsDialog::reopenLists()
{
    // BOM lines are always reopened. Extra units and barcodes exist only outside Sales, listed
    // under the saved number in Modify and under an empty owner for new goods.
    openBomLines(context());
    if (m_kind == TGoodsDialogKind::Sales)
        return;
    const QString owner = m_kind == TGoodsDialogKind::Modify ? m_base.g_sn : QString();
    openExtraUnitList(owner);
    openExtraBarcodeList(owner);
    cxGridDw->refresh();
    cxGridTm->refresh();
}

// ---- category pane --------------------------------------------------------------------------

void TGoodsDialog::showClassPane()
{
    // Only Add checks here; formActivate already refused an empty tree for Sales.
    if (m_kind == TGoodsDialogKind::Add && DBTreeView->isEmpty()) {
        showMsg(QStringLiteral("请添加商品类别！"));
        return;
    }
    QWidget* anchor = f<QWidget>("gc_name");
    const QPoint at = anchor->mapTo(this, QPoint(0, anchor->height()));
    // Drops the pane below the category box, at least 300 wide and at most 380 high, stopping 8
    // short of the dialog's bottom. Example: an anchor bottom at y = 40 in a 600-high dialog gives
    // min(380, 552) = 380.
    RzPanel_Class->setGeometry(at.x(), at.y(), qMax(anchor->width() + btnClass->width(), 300),
                               qMin(380, height() - at.y() - 8));
    RzPanel_Class->show();
    RzPanel_Class->raise();
    DBTreeView->setFocus();
}

void TGoodsDialog::setGoodsSN()
{
    // A node whose parent is 0 is refused and the pane stays open; eventFilter relies on this to
    // keep focus in the tree.
    if (DBTreeView->currentValue(QStringLiteral("gc_pid")).toInt() == 0)
        return; // the root is no category of goods
    f<QLineEdit>("gc_name")->setText(DBTreeView->currentValue(QStringLiteral("gc_name")).toString());
    m_gcSn = DBTreeView->currentValue(QStringLiteral("gc_sn")).toString();
    m_gcCid = DBTreeView->currentValue(QStringLiteral("gc_cid")).toString();
    // A category pick proposes a new number from the category's cid while cs_spbh is on, except in
    // Modify, which keeps the number.
    if (m_kind != TGoodsDialogKind::Modify && paramNotOff(QStringLiteral("cs_spbh")))
        f<QLineEdit>("g_sn")->setText(proposeGoodsNumber(m_gcCid));
    RzPanel_Class->hide();
}

void TGoodsDialog::setTreeButton(const QPoint& at)
{
    for (QAction* a : barPopupMenu->actions())
        a->setEnabled(true);
    // Nodes with parent 0 cannot be renamed or deleted, and nodes whose cid is 2 cannot be
    // deleted.
    if (DBTreeView->currentValue(QStringLiteral("gc_pid")).toInt() == 0) {
        actRename->setEnabled(false);
        actDelete->setEnabled(false);
    }
    if (DBTreeView->currentValue(QStringLiteral("gc_cid")).toInt() == 2)
        actDelete->setEnabled(false);
    barPopupMenu->popup(at);
}

void TGoodsDialog::createClass()
{
    const QVariant parent = DBTreeView->currentKey();
    if (!parent.isValid())
        return;
    // The new category goes under the current node. The core returns its key in value, which is
    // selected after the reload.
    const TGoodsResult r = createGoodsClass(parent.toInt(), m_kind != TGoodsDialogKind::Sales);
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (!r.ok)
        return;
    DBTreeView->reload();
    DBTreeView->selectKey(r.value.toInt());
}

void TGoodsDialog::deleteClass()
{
    const QVariant key = DBTreeView->currentKey();
    if (!key.isValid())
        return;
    const TGoodsResult r = deleteGoodsClass(key.toInt());
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (r.ok)
        DBTreeView->reload();
}

void TGoodsDialog::classSearch(const QString& typed)
{
    // A key of 0 means no category matched the typed text, and the tree stays where it was.
    const int key = findGoodsClassKey(typed.trimmed(), TClassSearch::Typed);
    if (key == 0)
        return;
    DBTreeView->selectKey(key);
    DBTreeView->expand(DBTreeView->currentIndex());
}

// ---- combos ---------------------------------------------------------------------------------

void TGoodsDialog::comboChosen(QComboBox* combo, TGoodsDict dict, const QString& item)
{
    if (dict == TGoodsDict::Unit && combo->count() == 0 && m_kind == TGoodsDialogKind::Add) {
        showMsg(QStringLiteral("请添加商品单位！"));
        return;
    }
    // Only the sentinel item opens the list; any other choice simply stays selected.
    if (combo->currentText() != item)
        return;
    dictButton(combo, dict);
}

void TGoodsDialog::dictButton(QComboBox* combo, TGoodsDict dict)
{
    // The sentinel is put back on the same terms fillCombos uses: always for units, and for colour
    // and shelf only in Sales.
    const int extra = (dict == TGoodsDict::Unit || m_kind == TGoodsDialogKind::Sales) ? 1 : 0;
    const QString extraText = dict == TGoodsDict::Unit ? kNewUnitItem : dict == TGoodsDict::Color ? kNewColorItem : kNewShelfItem;
    // The value shown before the list opened, unless that was the sentinel itself.
    QString before = combo->currentText() == extraText ? QString() : combo->currentText();
    // "增加新货架..." took the place of the shelf chosen before: that one comes back unless a
    // shelf is picked
    if (dict == TGoodsDict::Shelf && combo->currentText() == extraText)
        before = m_shelfChoice;
    // Blanked while the list is open; the box is rebuilt afterwards because the list may have
    // added or removed entries.
    combo->setCurrentIndex(-1);
    combo->setCurrentText(QString());
    // Set again after the list closes too, because the list window can overwrite it.
    gHandOff.callerForm = ownTag();
    const QString chosen = openGoodsDictList(this, dict);
    gHandOff.callerForm = ownTag();
    // nothing picked or added: the box keeps what it showed
    const QString keep = chosen.isEmpty() ? before : chosen;
    combo->clear();
    if (extra)
        combo->addItem(extraText);
    combo->addItems(goodsDictNames(dict));
    // The pick, or else the previous value, is selected again. Example: in Sales with shelf A1
    // showing, choosing 增加新货架... and leaving with 退出 restores A1. A value missing from the
    // refreshed list leaves the box empty.
    combo->setCurrentIndex(keep.isEmpty() ? -1 : combo->findText(keep));
}

// ---- cost links and scan --------------------------------------------------------------------

void TGoodsDialog::costLink(const QString& changed)
{
    // Set below while this method writes a linked field, so any signal from that write returns
    // here at once.
    if (m_settingCost)
        return;
    m_settingCost = true;
    const double kc = m_fields.value(QStringLiteral("g_kc")).toDouble();
    const double pjjj = m_fields.value(QStringLiteral("g_pjjj")).toDouble();
    const double total = m_fields.value(QStringLiteral("tcbze")).toDouble();
    // Editing the total gives average = averageFromCostTotal(total, stock), but only when both are
    // nonzero; with zero stock the average stays. Editing stock or average gives total = average ×
    // stock, for example 2.5 × 10 = 25.
    if (changed == QStringLiteral("tcbze")) {
        if (total != 0 && kc != 0)
            m_fields.setValue(QStringLiteral("g_pjjj"), averageFromCostTotal(total, kc));
    } else {
        m_fields.setValue(QStringLiteral("tcbze"), pjjj * kc);
    }
    m_settingCost = false;
}

void TGoodsDialog::scanEntered()
{
    TGoodsRecord r = recordFrom(m_fields.store());
    // On failure the scanned text stays in the box and the form is untouched.
    if (!applyScannedGoodsText(tewm->text(), &r))
        return;
    // Only name, model and maker are taken from the parsed record, even though it started as a
    // copy of the whole form.
    m_fields.setValue(QStringLiteral("g_name"), r.g_name);
    m_fields.setValue(QStringLiteral("gg_name"), r.gg_name);
    m_fields.setValue(QStringLiteral("g_sccs"), r.g_sccs);
    tewm->clear();
}

// ---- picture --------------------------------------------------------------------------------

void TGoodsDialog::uploadClick()
{
    // A picture is filed under the goods number, so one is needed first. Sales asks for a number;
    // the others ask for a category, because choosing one proposes the number.
    const QString sn = f<QLineEdit>("g_sn")->text().trimmed();
    if (sn.isEmpty()) {
        showMsg(m_kind == TGoodsDialogKind::Sales ? QStringLiteral("请输入商品编号！") : QStringLiteral("请选择商品类别！"));
        return;
    }
    // The number must be usable as a file name.
    if (!goodsNumberFileNameError(sn).isEmpty()) {
        showMsg(goodsNumberFileNameError(sn));
        return;
    }
    gHandOff.dialogResult.clear();
    // The picture dialog reads the number from picFile and leaves a picture path in dialogResult.
    // The scoped block destroys that dialog before the hand-off is cleared.
    gHandOff.picFile = sn;
    {
        TF_Spxxgl_Pic pic(this);
        execDialog(&pic);
    }
    gHandOff.picFile.clear();
    // Image_Pic is null in Sales; elsewhere a result that cannot be shown, an empty one included,
    // clears the frame.
    if (Image_Pic && !showPictureFile(Image_Pic, gHandOff.dialogResult))
        Image_Pic->clear();
    gHandOff.dialogResult.clear();
}

void TGoodsDialog::cameraClick()
{
    if (!goodsCameraAvailable()) {
        showMsg(QStringLiteral("不能拍照，请检查摄像头！"));
        return;
    }
    // Modify files the photo under the goods' own number. New goods use the name jxc and record
    // jxc.jpg in m_cameraName, so saveValue can file it under the new number and clearPictureClick
    // can remove it.
    const bool modify = m_kind == TGoodsDialogKind::Modify;
    const QString sn = f<QLineEdit>("g_sn")->text().trimmed();
    if (modify && !goodsNumberFileNameError(sn).isEmpty()) {
        showMsg(goodsNumberFileNameError(sn));
        return;
    }
    gHandOff.dialogResult.clear();
    gHandOff.picFile = modify ? sn : QStringLiteral("jxc");
    {
        TF_Spxxgl_Pic pic(this);
        execDialog(&pic);
    }
    gHandOff.picFile.clear();
    if (!gHandOff.dialogResult.isEmpty()) {
        showPictureFile(Image_Pic, gHandOff.dialogResult);
        if (!modify)
            m_cameraName = QStringLiteral("jxc.jpg");
    } else if (!modify) {
        Image_Pic->clear();
    }
    gHandOff.dialogResult.clear();
}

void TGoodsDialog::browseClick()
{
    const TFileChoice c = chooseOpenFile(this, QStringLiteral("(*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png"));
    if (!c.accepted)
        return;
    // The chosen file is copied under the goods number only at save time. Browsing drops any
    // pending camera photo name, so the browsed file wins.
    tpic->setText(c.path);
    showPictureFile(Image_Pic, c.path);
    m_cameraName.clear();
}

void TGoodsDialog::clearPictureClick()
{
    const QString question = QStringLiteral("您确定要删除该商品的图片吗？");
    // Modify asks, then deletes the stored picture at once, and only if one exists.
    if (m_kind == TGoodsDialogKind::Modify) {
        const QString sn = f<QLineEdit>("g_sn")->text().trimmed();
        if (!goodsPictureExists(sn) || !askYesNo(question))
            return;
        Image_Pic->clear();
        tpic->clear();
        removeGoodsPicture(sn);
        return;
    }
    // A camera photo not yet filed is deleted from the picture folder after confirmation.
    if (!m_cameraName.isEmpty()) {
        const QString file = pictureFolderFile(m_cameraName);
        if (QFile::exists(file) && askYesNo(question)) {
            Image_Pic->clear();
            tpic->clear();
            QFile::remove(file);
            m_cameraName.clear();
        }
        return;
    }
    // A browsed file is only a path in tpic, so forgetting it needs no question.
    Image_Pic->clear();
    tpic->clear();
}

// ---- bill of materials ----------------------------------------------------------------------

void TGoodsDialog::chkTsspClick()
{
    RzGroupBox_Pl->setVisible(f<QCheckBox>("chkTssp")->isChecked());
    // Growing to the size hint keeps the BOM grid from being squeezed to nothing when it appears.
    if (!RzGroupBox_Pl->isHidden())
        fitWindowToScreen(*this, width(), qMax(height(), sizeHint().height()));
}

void TGoodsDialog::openGoodsPane(bool finishedOnly)
{
    m_panePurpose = finishedOnly ? QStringLiteral("1") : QStringLiteral("0");
    // Fills Q_Goods1 with finished products only when copying a BOM, otherwise with goods to add
    // as lines.
    openBomGoodsPane(finishedOnly);
    // Shown only once opened: a grid over a list never opened keeps asking it for rows.
    if (!cxGridGoods->model())
        cxGridGoods->setModel(sharedQuery("Q_Goods1"));
    cxGridGoods->clearFilter();
    cxGridGoods->refresh();
    const QPoint at = RzGroupBox_Pl->mapTo(this, QPoint(8, 0));
    // Placed 160 above the BOM group, clamped at the dialog's top, up to 620 wide within 8 of each
    // side, 300 high.
    RzPanel_Goods->setGeometry(at.x(), qMax(0, at.y() - 160), qMin(width() - 16, 620), 300);
    RzPanel_Goods->show();
    RzPanel_Goods->raise();
}

void TGoodsDialog::goodsPaneOK()
{
    // Needs a current row; an empty or unselected list does nothing.
    if (cxGridGoods->rowCount() == 0 || cxGridGoods->currentRow() < 0)
        return;
    const QString chosen = cxGridGoods->currentText(QStringLiteral("g_sn"));
    // The chosen number is handed to the line dialog through the hand-off as well as through its
    // arguments.
    gHandOff.g_sn = chosen;
    RzPanel_Goods->hide();
    if (m_panePurpose == QStringLiteral("1")) {
        // Copy mode replaces nothing here; copyBomFrom adds the chosen product's lines under this
        // dialog's context, and the purpose drops back to single lines.
        const TGoodsResult r = copyBomFrom(context(), chosen);
        if (r.refusedWithMessage())
            showMsg(r.message);
        m_panePurpose = QStringLiteral("0");
        reopenLists();
        return;
    }
    // The line dialog is opened in add mode for the chosen goods under this dialog's context; the
    // mode and number are cleared when it closes.
    gHandOff.mode = QStringLiteral("add");
    {
        TF_Spxxgl_Sele line(gHandOff.mode, chosen, context(), 0, this);
        execDialog(&line);
    }
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
    reopenLists();
}

void TGoodsDialog::bomModi()
{
    if (cxGrid1->rowCount() == 0 || cxGrid1->currentRow() < 0)
        return;
    gHandOff.mode = QStringLiteral("modi");
    gHandOff.g_sn = cxGrid1->currentText(QStringLiteral("pl_gsn"));
    {
        // Modify mode passes the line's id, so the line dialog edits that row.
        TF_Spxxgl_Sele line(gHandOff.mode, gHandOff.g_sn, context(), cxGrid1->currentValue(QStringLiteral("id")).toLongLong(),
                            this);
        execDialog(&line);
    }
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
    reopenLists();
}

void TGoodsDialog::bomDele()
{
    if (cxGrid1->rowCount() == 0 || cxGrid1->currentRow() < 0)
        return;
    // Deletes the current line without asking; the lists reopen only when the core reports
    // success.
    if (deleteBomLine(cxGrid1->currentValue(QStringLiteral("id")).toLongLong()).ok)
        reopenLists();
}

void TGoodsDialog::bomClear()
{
    if (cxGrid1->rowCount() == 0)
        return;
    // Clears every line under the current context when the grid is not empty.
    if (clearBomLines(context()).ok)
        reopenLists();
}

void TGoodsDialog::bomImport()
{
    // The import runs under this dialog's context; the lists are reopened whatever it reports.
    execBomImport(this, context());
    reopenLists();
}

// ---- extra units and barcodes ---------------------------------------------------------------

void TGoodsDialog::unitButton(bool barcode, bool add)
{
    TGrid* grid = barcode ? cxGridTm : cxGridDw;
    if (!add && (grid->rowCount() == 0 || grid->currentRow() < 0))
        return;
    const bool modify = m_kind == TGoodsDialogKind::Modify;
    TExtraRowContext c;
    // Saved rows belong to goods being modified, pending rows to goods not yet saved. Modify with
    // no current row still allows adding.
    c.mode = modify ? (add ? TExtraRowMode::AddSaved : TExtraRowMode::ModifySaved)
                    : (add ? TExtraRowMode::AddPending : TExtraRowMode::ModifyPending);
    c.rowId = add ? 0 : grid->currentValue(QStringLiteral("id")).toLongLong();
    c.owner.mainUnit = f<QComboBox>("ComDw")->currentText();
    // The main unit, barcode and current prices go along, so the row dialog can check for clashes
    // and start from the goods' prices.
    c.owner.mainBarcode = f<QLineEdit>("g_sptm")->text().trimmed();
    c.owner.goodsSn = modify ? m_base.g_sn : QString();
    const TGoodsRecord now = recordFrom(m_fields.store());
    c.goodsPrices.g_jj = now.g_jj;
    c.goodsPrices.g_sj = now.g_sj;
    c.goodsPrices.g_sj1 = now.g_sj1;
    c.goodsPrices.g_sj2 = now.g_sj2;
    c.goodsPrices.g_sj3 = now.g_sj3;
    c.goodsPrices.g_sj4 = now.g_sj4;
    c.goodsPrices.g_sj5 = now.g_sj5;
    // Indexed by the enum's integer value, so the array must follow TExtraRowMode's declaration
    // order.
    static const char* const modes[] = {"spxxgl_add", "spxxgl_modi", "spxxgl_add2", "spxxgl_modi2"};
    gHandOff.mode = QString::fromLatin1(modes[int(c.mode)]);
    if (barcode) {
        TF_Spxxgl_Tm d(c, this);
        execDialog(&d);
    } else {
        TF_Spxxgl_Dw d(c, this);
        execDialog(&d);
    }
    gHandOff.mode.clear();
    // Reset because the row dialog may change it.
    gHandOff.callerForm = ownTag();
    reopenLists();
}

void TGoodsDialog::unitDelete(bool barcode)
{
    TGrid* grid = barcode ? cxGridTm : cxGridDw;
    if (grid->rowCount() == 0 || grid->currentRow() < 0)
        return;
    const qint64 id = grid->currentValue(QStringLiteral("id")).toLongLong();
    // pending() tells the core whether the row belongs to a saved goods item or to a pending one.
    const TGoodsResult r = barcode ? deleteExtraBarcode(id, pending()) : deleteExtraUnit(id, pending());
    if (r.ok)
        reopenLists();
}

// ---- save -----------------------------------------------------------------------------------

bool TGoodsDialog::saveValue()
{
    // Fields come through the record; category, unit, colour and shelf are added from dialog
    // state, since they have no column.
    TGoodsRecord r = recordFrom(m_fields.store());
    r.gc_sn = m_gcSn;
    r.gc_cid = m_gcCid;
    r.dw_name = f<QComboBox>("ComDw")->currentText();
    r.color_name = f<QComboBox>("comColor")->currentText();
    r.hj_name = f<QComboBox>("comHjxx")->currentText();
    if (m_kind != TGoodsDialogKind::Sales)
        r.nameAlert = f<QCheckBox>("chkAlert")->isChecked();

    TGoodsResult res;
    if (m_kind == TGoodsDialogKind::Modify) {
        r.id = m_base.id;
        res = saveModifiedGoods(r, m_base);
    } else {
        res = saveNewGoods(r, addKind());
    }
    if (!res.ok) {
        if (res.refusedWithMessage()) {
            showMsg(res.message);
            // on to the field the message names, to mend it
            if (QWidget* named = fieldNamedIn(this, res.message)) {
                if (cxTabs)
                    cxTabs->setCurrentIndex(0);
                named->setFocus(Qt::OtherFocusReason);
            }
        }
        return false;
    }
    // The number the core returns, when it assigns one, otherwise the trimmed typed number.
    const QString n = res.value.isEmpty() ? r.g_sn.trimmed() : res.value;

    // The picture chosen by "浏览" (or taken for the goods not yet numbered) under the number.
    if (tpic) {
        QString error;
        // A browse failure shows an error only when saveGoodsPicture gave one; the goods record is
        // already saved either way.
        if (!tpic->text().isEmpty() && !saveGoodsPicture(tpic->text(), n, &error) && !error.isEmpty())
            showMsg(error);
        if (!m_cameraName.isEmpty()) {
            const QString photo = pictureFolderFile(m_cameraName);
            // The temporary photo is deleted only after it has been saved under the number;
            // m_cameraName is cleared either way.
            if (QFile::exists(photo) && saveGoodsPicture(photo, n, &error))
                QFile::remove(photo);
            m_cameraName.clear();
        }
    }

    switch (m_kind) {
    case TGoodsDialogKind::Modify:
        // Modify hands the saved number back through gHandOff.mode.
        gHandOff.mode = n;
        accept();
        return true;
    case TGoodsDialogKind::Sales:
        m_savedSn = n;
        accept();
        return true;
    case TGoodsDialogKind::Add:
        break;
    }
    m_savedSn = n;
    // A caller that set newGoods to "cgjh" gets the new number back in the same field, and the
    // dialog closes.
    if (gHandOff.newGoods == QStringLiteral("cgjh")) {
        gHandOff.newGoods = n;
        accept();
        return true;
    }
    // From the goods window: cleared for the next goods item of the same category and unit.
    setValue();
    setGoodsSN();
    focusFirstField();
    return true;
}

int runGoodsDialog(TGoodsDialogKind kind, QWidget* parent)
{
    int result = QDialog::Rejected;
    QString saved;
    {
        // Scoped so the destructor closes the shared queries before the hand-off fields are
        // cleared below.
        TGoodsDialog d(kind, parent);
        // Without a category to pick, the dialog is never shown.
        if (!d.formActivate()) {
            gHandOff.context.clear();
            return QDialog::Rejected;
        }
        d.focusFirstField();
        result = execDialog(&d);
        saved = d.savedNumber();
    }
    gHandOff.context.clear();
    gHandOff.callerForm.clear();
    // The add dialog stays open after a save from the goods window: it saved when it made a number.
    if (!saved.isEmpty())
        result = QDialog::Accepted;
    // Only Sales hands its saved number back through g_sn; the others clear it.
    gHandOff.g_sn = kind == TGoodsDialogKind::Sales ? saved : QString();
    return result;
}

} // namespace

// Each entry builds, activates and runs a fresh dialog of its kind; Accepted means at least one
// goods item was saved.
int execGoodsAddDialog(QWidget* parent)
{
    return runGoodsDialog(TGoodsDialogKind::Add, parent);
}

int execGoodsModifyDialog(QWidget* parent)
{
    return runGoodsDialog(TGoodsDialogKind::Modify, parent);
}

int execSalesNewGoodsDialog(QWidget* parent)
{
    return runGoodsDialog(TGoodsDialogKind::Sales, parent);
}
