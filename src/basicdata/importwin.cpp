/*
 * Two Excel import windows, each a QStackedWidget of pages. TFieldImportWizard maps workbook
 * columns to database fields. Goods go through instructions, category, mapping and rows; customers
 * and suppliers start on the mapping page. Its tables are views refilled from m_import, and
 * m_filling keeps the change handlers quiet while they are rebuilt. TPositionalImport reads
 * columns by position: units and bills of materials are read with 打开文件, staged, shown and then
 * applied, while prices and shelves are read and imported in one step. Both windows report
 * progress through importProgress and set m_imported once rows went in.
 */
#include "basicdata/importwin.h"

#include "core/basicdata/basiclists.h"
#include "platform/spreadsheet/importbook.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "forms/formkit.h"
#include "forms/sheetprogress.h"
#include "widgets/dbtree.h"
#include "widgets/filedialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The href is not followed itself; each window connects linkActivated to open the template for its
// own kind.
QLabel* templateLink(QWidget* parent)
{
    QLabel* l = namedLabel(parent, QStringLiteral("urlExcel"), QStringLiteral("<a href=\"#\">软件提供的Excel模板</a>"));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

// The colour name is pasted into a style sheet as given; null keeps the default text colour.
QLabel* note(QWidget* parent, const QString& text, const char* colour = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (colour)
        l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    return l;
}

// Only the leading run of empty captions becomes fixed 28-pixel columns, because the loop stops at
// the first non-empty caption. For example, {"", "", "Excel文件的字段", "数据库的字段"} fixes columns 0 and 1
// and stretches the other two.
QTableWidget* table(QWidget* parent, const QString& name, const QStringList& captions)
{
    auto* t = new QTableWidget(0, int(captions.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(captions);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 8);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // the text columns share the width; the tick and icon columns stay narrow
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int c = 0; c < captions.size() && captions.at(c).isEmpty(); ++c) {
        t->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        t->setColumnWidth(c, 28);
    }
    return t;
}

// Leaving out ItemIsEditable keeps text cells read-only, even in a table whose edit triggers are
// on.
QTableWidgetItem* textItem(const QString& text)
{
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return i;
}

// The tick can be toggled but the item cannot be edited; each toggle fires the table's
// itemChanged, which the wizard's handlers pass to m_import.
QTableWidgetItem* tickItem(bool checked)
{
    auto* i = new QTableWidgetItem;
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    i->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return i;
}

// Row status icons: correct, a problem but importable, not importable.
QIcon statusIcon(int status)
{
    QStyle* s = QApplication::style();
    switch (status) {
    case kImportRowOk:
        return s->standardIcon(QStyle::SP_DialogApplyButton);
    case kImportRowNameDiffers:
        return s->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
        return s->standardIcon(QStyle::SP_DialogCancelButton);
    }
}

// Listed, imported, failed (the field-mapped row list).
QIcon outcomeIcon(int image)
{
    QStyle* s = QApplication::style();
    if (image == kImportRowImported)
        return s->standardIcon(QStyle::SP_DialogApplyButton);
    if (image == kImportRowFailed)
        return s->standardIcon(QStyle::SP_DialogCancelButton);
    return s->standardIcon(QStyle::SP_FileIcon);
}

QTableWidgetItem* iconItem(const QIcon& icon)
{
    auto* i = textItem(QString());
    i->setIcon(icon);
    return i;
}

QHBoxLayout* buttonRow(const QList<QPushButton*>& buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// withProblem adds the middle warning entry; only the units and bill-of-materials importers pass
// true.
QWidget* legend(QWidget* parent, bool withProblem)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto add = [&](int status, const QString& text) {
        auto* icon = new QLabel(w);
        icon->setPixmap(statusIcon(status).pixmap(16, 16));
        l->addWidget(icon);
        l->addWidget(new QLabel(text, w));
        l->addSpacing(12);
    };
    add(kImportRowOk, QStringLiteral("表示数据正确"));
    if (withProblem)
        add(kImportRowNameDiffers, QStringLiteral("表示数据存在问题，但可导入"));
    add(kImportRowRefused, QStringLiteral("表示不可导入"));
    l->addWidget(new QLabel(QStringLiteral("“提示信息”列有详细说明"), w));
    l->addStretch();
    return w;
}

// Shows the outcome of a run (summary, no data, cancelled, failed).
void showRun(const TImportRun& run)
{
    if (!run.message.isEmpty())
        showMsg(run.message);
}

// Reads the chosen workbook while a progress dialog keeps the window alive; a refused workbook
// is told, a cancelled reading is not.
bool readChosenSheet(QWidget* window, const QString& path, TImportSheet* sheet)
{
    QString message;
    QString detail;
    const TSheetReadOutcome read = readSheetWithProgress(window, [&](const TSheetReadProgress& progress) {
        return readImportSheet(path, sheet, &message, &detail, progress);
    });
    if (read == TSheetReadOutcome::Read)
        return true;
    *sheet = TImportSheet();
    if (read == TSheetReadOutcome::Refused)
        showMsg(sheetRefusalText(message, detail));
    return false;
}

} // namespace

// holder owns the dialog so that the caller decides when it closes, and callers reset it right
// after the run. The returned callback keeps a raw pointer, so it must not be called after that.
// The maximum is kept at 1 or more: a total of 0 gives a 0..1 range, and done is clamped to it.
// processEvents keeps the window painting and lets a click on 取消 register; the callback then
// returns false. With autoClose and autoReset off, reaching the maximum neither hides nor resets
// the dialog, and the 400 ms minimum duration keeps short imports from flashing it.
TImportProgress importProgress(QWidget* window, std::unique_ptr<QProgressDialog>& holder)
{
    holder = std::make_unique<QProgressDialog>(QStringLiteral("正在导入数据，请稍候……"), QStringLiteral("取消"), 0, 1, window);
    holder->setObjectName(QStringLiteral("ProgressImport"));
    holder->setWindowTitle(kTitleInfo);
    holder->setWindowModality(Qt::WindowModal);
    holder->setMinimumDuration(400);
    holder->setAutoClose(false);
    holder->setAutoReset(false);
    QProgressDialog* p = holder.get();
    return [p](int done, int total) {
        if (p->maximum() != std::max(1, total))
            p->setMaximum(std::max(1, total));
        p->setValue(std::min(done, p->maximum()));
        QApplication::processEvents();
        return !p->wasCanceled();
    };
}

// ---------------------------------------------------------------------------------------------
// TFieldImportWizard

TFieldImportWizard::TFieldImportWizard(TFieldImportKind kind, QWidget* parent) : QDialog(parent), m_import(kind)
{
    // Any kind that is neither goods nor customers gets the supplier names and title.
    const bool goods = kind == TFieldImportKind::Goods;
    const bool kh = kind == TFieldImportKind::Customers;
    setObjectName(goods ? QStringLiteral("F_Spxxgl_Import") : kh ? QStringLiteral("F_Khgl_Import") : QStringLiteral("F_Ghsgl_Import"));
    setWindowTitle(goods ? QStringLiteral("导入商品信息") : kh ? QStringLiteral("导入客户数据") : QStringLiteral("导入供货商信息"));
    m_pages = new QStackedWidget(this);

    const QString costHint = QStringLiteral("预设进价 是该商品的成本价");
    // The cost-price hint is added to each page only for goods.
    auto addHint = [&](QVBoxLayout* l, QWidget* page) {
        if (goods)
            l->addWidget(note(page, costHint, "blue"));
    };

    // Only goods build the instruction and category pages; showPage skips a page whose panel is
    // null.
    if (goods) {
        // page 1: instructions
        RzPanel1 = makePage(QStringLiteral("RzPanel1"));
        auto* g1 = new QGroupBox(QStringLiteral("商品信息导入功能使用说明"), RzPanel1);
        auto* gl1 = new QVBoxLayout(g1);
        gl1->addWidget(note(g1, QStringLiteral("1、先选择要导入的商品类别，每次只能导入一个类别的商品；\n"
                                               "2、打开Excel文件，Excel表格的第一行为标题信息，即导入数据的项目名称；\n"
                                               "3、为Excel文件的每个字段选择对应的数据库字段；\n"
                                               "4、勾选要导入的商品，点击“导入”。")));
        gl1->addWidget(templateLink(g1));
        gl1->addStretch();
        // makePage gave each page a QVBoxLayout, and the cast recovers it so that widgets can be
        // appended.
        auto* l1 = qobject_cast<QVBoxLayout*>(RzPanel1->layout());
        l1->addWidget(g1, 1);
        addHint(l1, RzPanel1);
        l1->addLayout(buttonRow({namedButton(RzPanel1, QStringLiteral("btnStart"), QStringLiteral("准备开始")),
                                 namedButton(RzPanel1, QStringLiteral("btnExit"), QStringLiteral("取消"))}));

        // page 2: the category
        RzPanel2 = makePage(QStringLiteral("RzPanel2"));
        auto* g2 = new QGroupBox(QStringLiteral("第一步：选择导入类别"), RzPanel2);
        auto* gl2 = new QVBoxLayout(g2);
        DBTreeView = new TDbTree(g2);
        DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
        DBTreeView->setFields(QStringLiteral("gc_key"), QStringLiteral("gc_pid"), QStringLiteral("gc_name"));
        DBTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        leibie = namedLabel(g2, QStringLiteral("leibie"), QString());
        leibie->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
        gl2->addWidget(DBTreeView, 1);
        auto* chosen = new QHBoxLayout;
        chosen->addWidget(new QLabel(QStringLiteral("导入类别："), g2));
        chosen->addWidget(leibie, 1);
        gl2->addLayout(chosen);
        gl2->addWidget(note(g2, QStringLiteral("说明：每次只能导入一个类别的商品。"), "red"));
        auto* l2 = qobject_cast<QVBoxLayout*>(RzPanel2->layout());
        l2->addWidget(g2, 1);
        addHint(l2, RzPanel2);
        btnNext2 = namedButton(RzPanel2, QStringLiteral("btnNext2"), QStringLiteral("下一步"));
        l2->addLayout(buttonRow({namedButton(RzPanel2, QStringLiteral("btnPriv2"), QStringLiteral("上一步")), btnNext2,
                                 namedButton(RzPanel2, QStringLiteral("btnExit2"), QStringLiteral("取消"))}));
    }

    // the mapping
    RzPanel3 = makePage(QStringLiteral("RzPanel3"));
    group3 = new QGroupBox(goods ? QStringLiteral("第二步：请选择要导入的字段") : QStringLiteral("请选择要导入的字段"), RzPanel3);
    group3->setObjectName(QStringLiteral("RzGroupBox3"));
    auto* gl3 = new QVBoxLayout(group3);
    if (!goods) {
        gl3->addWidget(note(group3, QStringLiteral("Excel表格的第一行为标题信息,即导入数据的项目名称"), "blue"));
        gl3->addWidget(templateLink(group3));
    }
    // The two empty captions make the tick and icon columns narrow; column 3 gets a combo box per
    // row in fillMapping.
    cxGridView = table(group3, QStringLiteral("cxGridView"),
                       {QString(), QString(), QStringLiteral("Excel文件的字段"), QStringLiteral("数据库的字段")});
    gl3->addWidget(cxGridView, 1);
    auto* l3 = qobject_cast<QVBoxLayout*>(RzPanel3->layout());
    l3->addWidget(group3, 1);
    addHint(l3, RzPanel3);
    btnNext3 = namedButton(RzPanel3, QStringLiteral("btnNext3"), QStringLiteral("下一步"));
    auto* row3 = buttonRow({namedButton(RzPanel3, QStringLiteral("btnOpen"), QStringLiteral("打开文件"))});
    // 自动编号 and 上一步 exist only for goods; btnNext3Click reads chkAutoBH only when it exists.
    if (goods) {
        chkAutoBH = new QCheckBox(QStringLiteral("自动编号"), RzPanel3);
        chkAutoBH->setObjectName(QStringLiteral("chkAutoBH"));
        chkAutoBH->setChecked(true);
        row3->insertWidget(0, chkAutoBH);
        row3->addWidget(namedButton(RzPanel3, QStringLiteral("btnPrev3"), QStringLiteral("上一步")));
    }
    row3->addWidget(btnNext3);
    row3->addWidget(namedButton(RzPanel3, QStringLiteral("btnExit3"), QStringLiteral("取消")));
    l3->addLayout(row3);

    // the rows
    RzPanel4 = makePage(QStringLiteral("RzPanel4"));
    group4 = new QGroupBox(goods ? QStringLiteral("选择要导入的 商品资料") : kh ? QStringLiteral("选择要导入的客户") : QStringLiteral("选择要导入的 供货商"),
                           RzPanel4);
    group4->setObjectName(QStringLiteral("RzGroupBox4"));
    auto* gl4 = new QVBoxLayout(group4);
    if (!goods)
        gl4->addWidget(note(group4, kh ? QStringLiteral("说明：不能导入重复的客户名称") : QStringLiteral("说明：不能导入重复的供货商名称"), "red"));
    cxGrid4View = table(group4, QStringLiteral("cxGrid4View"),
                        {QString(), QString(), goods ? QStringLiteral("商品编号") : kh ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"),
                         QStringLiteral("导入状态")});
    gl4->addWidget(cxGrid4View, 1);
    auto* l4 = qobject_cast<QVBoxLayout*>(RzPanel4->layout());
    l4->addWidget(group4, 1);
    addHint(l4, RzPanel4);
    chkAll = new QCheckBox(QStringLiteral("全选"), RzPanel4);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkAll->setChecked(true);
    btnImport = namedButton(RzPanel4, QStringLiteral("btnImport"), QStringLiteral("导入"));
    auto* row4 = buttonRow({namedButton(RzPanel4, QStringLiteral("btnPrev4"), QStringLiteral("上一步")), btnImport,
                            namedButton(RzPanel4, QStringLiteral("btnExit4"), QStringLiteral("取消"))});
    row4->insertWidget(0, chkAll);
    // 商品名称不允许重复 exists only for goods, and btnImportClick passes it on only when present.
    if (goods) {
        chkRepeat = new QCheckBox(QStringLiteral("商品名称不允许重复"), RzPanel4);
        chkRepeat->setObjectName(QStringLiteral("chkRepeat"));
        row4->insertWidget(1, chkRepeat);
    }
    l4->addLayout(row4);

    auto* root = new QVBoxLayout(this);
    root->addWidget(m_pages);

    // wiring
    for (QPushButton* b : findChildren<QPushButton*>()) {
        const QString n = b->objectName();
        if (n.startsWith(QLatin1String("btnExit")))
            connect(b, &QPushButton::clicked, this, &QDialog::reject);
    }
    // Goods have the template link on page 1 and partners on the mapping page; looking it up by
    // name connects either one.
    for (QLabel* link : findChildren<QLabel*>(QStringLiteral("urlExcel")))
        connect(link, &QLabel::linkActivated, this, &TFieldImportWizard::urlExcelClick);
    if (goods) {
        connect(findChild<QPushButton*>(QStringLiteral("btnStart")), &QPushButton::clicked, this, &TFieldImportWizard::btnStartClick);
        // A node with children only disables 下一步; the stored category and the leibie label keep
        // the last leaf taken.
        connect(DBTreeView, &TDbTree::nodeClicked, this, [this](const QVariant& key) {
            if (DBTreeView->hasChildren(key))
                btnNext2->setEnabled(false);
            else
                takeNode(key);
        });
        connect(btnNext2, &QPushButton::clicked, this, &TFieldImportWizard::btnNext2Click);
        connect(findChild<QPushButton*>(QStringLiteral("btnPriv2")), &QPushButton::clicked, this, [this] { showPage(1); });
        connect(findChild<QPushButton*>(QStringLiteral("btnPrev3")), &QPushButton::clicked, this, [this] { showPage(2); });
    }
    connect(findChild<QPushButton*>(QStringLiteral("btnOpen")), &QPushButton::clicked, this, &TFieldImportWizard::btnOpenClick);
    connect(btnNext3, &QPushButton::clicked, this, &TFieldImportWizard::btnNext3Click);
    connect(findChild<QPushButton*>(QStringLiteral("btnPrev4")), &QPushButton::clicked, this, [this] { showPage(3); });
    connect(chkAll, &QCheckBox::clicked, this, &TFieldImportWizard::chkAllClick);
    connect(btnImport, &QPushButton::clicked, this, &TFieldImportWizard::btnImportClick);
    // The guard skips changes made while fillMapping rebuilds the table, and the handler sets
    // m_filling itself so that the combo's index change is not written back through
    // setMappingField. A field id that findData cannot find gives -1, which max turns into the
    // blank entry 0.
    connect(cxGridView, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != 0)
            return;
        // The tick changes inside the view's own edit of this item: the row is brought up to
        // date in place, since refilling the table would delete the item under the view.
        const int r = item->row();
        m_import.setMappingSelected(r, item->checkState() == Qt::Checked);
        if (auto* combo = qobject_cast<QComboBox*>(cxGridView->cellWidget(r, 3))) {
            m_filling = true;
            combo->setCurrentIndex(std::max(0, combo->findData(m_import.mapping().at(r).fieldId)));
            combo->setEnabled(m_import.mappingEditable(r));
            m_filling = false;
        }
    });
    // A row tick goes straight to m_import; the table is not refilled here.
    connect(cxGrid4View, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != 0)
            return;
        m_import.setRowSelected(item->row(), item->checkState() == Qt::Checked);
    });

    bindEscClose(this);
    applyFormFont(this);
    resize(640, 500);
    // Goods open on the instructions. Partners clear the mapping and open on the mapping page,
    // where 下一步 waits until hasWorkbook reports a workbook.
    if (goods) {
        showPage(1);
    } else {
        // the partner wizards start on the mapping, empty
        m_import.clearMapping();
        showPage(3);
    }
}

TFieldImportWizard::~TFieldImportWizard() = default;

// The empty QVBoxLayout set here is what the constructor later fetches by cast to fill the page.
QWidget* TFieldImportWizard::makePage(const QString& name)
{
    auto* w = new QWidget(m_pages);
    w->setObjectName(name);
    new QVBoxLayout(w);
    m_pages->addWidget(w);
    return w;
}

// Pages are numbered 1 to 4, and any other number shows page 4. Each arrival on page 3 sets 下一步
// from hasWorkbook, so coming back from the rows keeps it enabled once a workbook has been read.
void TFieldImportWizard::showPage(int page)
{
    QWidget* w = page == 1 ? RzPanel1 : page == 2 ? RzPanel2 : page == 3 ? RzPanel3 : RzPanel4;
    if (!w)
        return;
    m_pages->setCurrentWidget(w);
    if (page == 3)
        btnNext3->setEnabled(m_import.hasWorkbook());
}

// The inverse of showPage; a widget it does not recognise reports page 4.
int TFieldImportWizard::page() const
{
    QWidget* w = m_pages->currentWidget();
    return w == RzPanel1 ? 1 : w == RzPanel2 ? 2 : w == RzPanel3 ? 3 : 4;
}

void TFieldImportWizard::urlExcelClick()
{
    openExternal(programPath(fieldImportTemplate(m_import.kind())));
}

// The class tree is reloaded on each start, and 下一步 stays off until takeNode finds a class with a
// gc_sn; selectFirstLeaf gives an initial choice when the tree has a leaf.
void TFieldImportWizard::btnStartClick()
{
    showPage(2);
    DBTreeView->load(goodsClassTreeStatement());
    btnNext2->setEnabled(false);
    if (DBTreeView->selectFirstLeaf())
        takeNode(DBTreeView->currentKey());
}

// A leaf without gc_sn is still stored and labelled, but 下一步 stays disabled.
void TFieldImportWizard::takeNode(const QVariant& key)
{
    const QString cid = DBTreeView->value(key, QStringLiteral("gc_cid")).toString();
    const QString sn = DBTreeView->value(key, QStringLiteral("gc_sn")).toString();
    m_import.setCategory(cid, sn);
    leibie->setText(DBTreeView->textOf(key));
    btnNext2->setEnabled(!sn.isEmpty());
}

// The mapping is cleared and rebuilt each time a category is confirmed. The explicit disable after
// showPage(3) keeps 下一步 off until 打开文件 succeeds, whatever hasWorkbook reported.
void TFieldImportWizard::btnNext2Click()
{
    group3->setTitle(QStringLiteral("第二步：请选择要导入的字段"));
    m_import.clearMapping();
    fillMapping();
    showPage(3);
    btnNext3->setEnabled(false);
}

// A cancelled file choice or a failed read returns before m_import is touched, so the mapping on
// screen stays as it was.
void TFieldImportWizard::btnOpenClick()
{
    const TFileChoice file = chooseOpenFile(this, kExcelFilter);
    if (!file.accepted)
        return;
    TImportSheet sheet;
    if (!readChosenSheet(this, file.path, &sheet))
        return;
    m_import.addWorkbook(sheet);
    group3->setTitle(m_import.mappingCaption());
    fillMapping();
    btnNext3->setEnabled(true);
}

// Each combo's lambda captures its row index r, so the table must be rebuilt whenever the mapping
// list changes size or order. m_filling stays set through the loop because setCurrentIndex fires
// currentIndexChanged. The blank first entry carries an empty field id, and a field id missing
// from the catalogue shows as that blank.
void TFieldImportWizard::fillMapping()
{
    m_filling = true;
    const QList<TImportMapping>& map = m_import.mapping();
    const QList<TImportField>& fields = m_import.catalogue();
    cxGridView->setRowCount(int(map.size()));
    for (int r = 0; r < map.size(); ++r) {
        const TImportMapping& m = map.at(r);
        cxGridView->setItem(r, 0, tickItem(m.selected));
        cxGridView->setItem(r, 1, iconItem(QApplication::style()->standardIcon(QStyle::SP_FileIcon)));
        cxGridView->setItem(r, 2, textItem(m.excelField));
        auto* combo = new QComboBox(cxGridView);
        combo->setObjectName(QStringLiteral("comField%1").arg(r));
        combo->addItem(QString(), QString());
        for (const TImportField& f : fields)
            combo->addItem(f.caption, f.fieldId);
        combo->setCurrentIndex(std::max(0, combo->findData(m.fieldId)));
        // a field is chosen only for a ticked column
        combo->setEnabled(m_import.mappingEditable(r));
        connect(combo, &QComboBox::currentIndexChanged, this, [this, r, combo](int) {
            if (!m_filling)
                m_import.setMappingField(r, combo->currentData().toString());
        });
        cxGridView->setCellWidget(r, 3, combo);
    }
    m_filling = false;
}

// Rows are built with the 全选 state as their initial tick, and 导入 follows that same state.
void TFieldImportWizard::btnNext3Click()
{
    if (chkAutoBH)
        m_import.setAutoNumber(chkAutoBH->isChecked());
    m_import.buildRows(chkAll->isChecked());
    group4->setTitle(m_import.rowsCaption());
    btnImport->setEnabled(chkAll->isChecked());
    fillRows();
    showPage(4);
}

// Ticks and outcome icons come from m_import's rows, and the status text of a failed row is drawn
// in red.
void TFieldImportWizard::fillRows()
{
    m_filling = true;
    const QList<TImportListedRow>& rows = m_import.rows();
    cxGrid4View->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TImportListedRow& row = rows.at(r);
        cxGrid4View->setItem(r, 0, tickItem(row.selected));
        cxGrid4View->setItem(r, 1, iconItem(outcomeIcon(row.image)));
        cxGrid4View->setItem(r, 2, textItem(row.display));
        cxGrid4View->setItem(r, 3, textItem(row.status));
        if (row.image == kImportRowFailed)
            cxGrid4View->item(r, 3)->setForeground(Qt::red);
    }
    m_filling = false;
}

// The tick is applied to every row in m_import, then the table is rebuilt to show it.
void TFieldImportWizard::chkAllClick(bool checked)
{
    m_import.setAllSelected(checked);
    fillRows();
    btnImport->setEnabled(checked);
}

// The progress dialog is destroyed right after the run, so it is gone before the summary box
// appears. m_imported is set only for a completed run with at least one imported row and is never
// cleared here. fillRows then shows each row's outcome.
void TFieldImportWizard::btnImportClick()
{
    if (chkRepeat)
        m_import.setUniqueNames(chkRepeat->isChecked());
    std::unique_ptr<QProgressDialog> progress;
    const TImportRun run = m_import.run(importProgress(this, progress));
    progress.reset();
    if (run.done() && run.imported > 0)
        m_imported = true;
    fillRows();
    showRun(run);
}

// ---------------------------------------------------------------------------------------------
// TPositionalImport

TPositionalImport::TPositionalImport(Kind kind, const QString& kitSn, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    // Only the bill-of-materials import has m_bom; each use of m_bom elsewhere is reached only for
    // that kind, while units use m_units.
    if (kind == Kind::Bom)
        m_bom = std::make_unique<TBomImport>(kitSn);
    // Units and bills of materials read the workbook with 打开文件 before 下一步; prices and shelves get
    // no 打开文件 button and read their file on import.
    const bool readFirst = kind == Kind::Units || kind == Kind::Bom;
    struct Texts
    {
        const char* object;
        const char* caption;
        const char* must;
    };
    // The bill of materials has an empty requirement text; *t.must tests its first character, so
    // no red note is added for it.
    const Texts t = kind == Kind::Units    ? Texts{"F_Spxxgl_ImportFzdw", "商品辅助单位数据导入", "必须是已经存在的商品才可以导入辅助单位。"}
                    : kind == Kind::Prices ? Texts{"F_Spxxgl_ImportDj", "商品单价信息导入", "必须是已经存在的商品才可以导入单价信息。"}
                    : kind == Kind::Shelves ? Texts{"F_Spxxgl_ImportKw", "商品库位信息导入", "必须是已经存在的商品才可以导入库位信息。"}
                                            : Texts{"F_Spxxgl_PlImport", "配料信息导入", ""};
    setObjectName(QString::fromLatin1(t.object));
    setWindowTitle(QString::fromUtf8(t.caption));
    m_pages = new QStackedWidget(this);

    // page 1
    RzPanel3 = new QWidget(m_pages);
    RzPanel3->setObjectName(QStringLiteral("RzPanel3"));
    auto* l3 = new QVBoxLayout(RzPanel3);
    auto* g3 = new QGroupBox(QStringLiteral("第一步：准备导入数据"), RzPanel3);
    auto* gl3 = new QVBoxLayout(g3);
    const QString columns = kind == Kind::Units    ? QStringLiteral("A列商品编号、B列商品名称、C列单位、D列转换系数、E列单位条码")
                            : kind == Kind::Prices ? QStringLiteral("A列商品编号、B列商品名称、C列单价")
                            : kind == Kind::Shelves ? QStringLiteral("A列商品编号、C列库位名称")
                                                    : QStringLiteral("A列配料的商品编号、B列数量");
    gl3->addWidget(note(g3, QStringLiteral("1、Excel表格的第一行为标题信息，不导入；\n2、按列的位置读取：") + columns +
                                QStringLiteral("；\n3、请先下载软件提供的Excel模板，按模板填写数据。")));
    if (*t.must)
        gl3->addWidget(note(g3, QString::fromUtf8(t.must), "red"));
    gl3->addWidget(templateLink(g3));
    gl3->addStretch();
    l3->addWidget(g3, 1);
    btnNext3 = namedButton(RzPanel3, QStringLiteral("btnNext3"), QStringLiteral("下一步(&N)"));
    QList<QPushButton*> b3;
    if (readFirst)
        b3 << namedButton(RzPanel3, QStringLiteral("btnOpen"), QStringLiteral("打开文件(F2)"));
    b3 << btnNext3 << namedButton(RzPanel3, QStringLiteral("btnExit3"), QStringLiteral("取消(Esc)"));
    l3->addLayout(buttonRow(b3));
    m_pages->addWidget(RzPanel3);

    // page 2
    RzPanel4 = new QWidget(m_pages);
    RzPanel4->setObjectName(QStringLiteral("RzPanel4"));
    auto* l4 = new QVBoxLayout(RzPanel4);
    auto* g4 = new QGroupBox(kind == Kind::Bom ? QStringLiteral("选择要导入的 商品") : QStringLiteral("导入数据"), RzPanel4);
    auto* gl4 = new QVBoxLayout(g4);
    if (kind == Kind::Prices) {
        comDj = new QComboBox(g4);
        comDj->setObjectName(QStringLiteral("comDj"));
        comDj->addItems(priceImportChoices());
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("选择导入的单价："), g4));
        row->addWidget(comDj);
        row->addStretch();
        gl4->addLayout(row);
    }
    QStringList captions;
    switch (kind) {
    case Kind::Units:
        captions = {QString(), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("转换系数"),
                    QStringLiteral("提示信息")};
        break;
    case Kind::Prices:
        captions = {QString(), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("提示信息")};
        break;
    case Kind::Shelves:
        captions = {QString(), QStringLiteral("商品编号"), QStringLiteral("库位名称"), QStringLiteral("提示信息")};
        break;
    case Kind::Bom:
        captions = {QString(), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("规格型号"),
                    QStringLiteral("数量"), QStringLiteral("提示信息")};
        break;
    }
    cxGridView = table(g4, QStringLiteral("cxGridView"), captions);
    cxGridView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gl4->addWidget(cxGridView, 1);
    gl4->addWidget(legend(g4, kind == Kind::Units || kind == Kind::Bom));
    l4->addWidget(g4, 1);
    // For prices and shelves the import button also chooses and reads the file, which its caption
    // says.
    const bool openAndImport = kind == Kind::Prices || kind == Kind::Shelves;
    btnImport = namedButton(RzPanel4, QStringLiteral("btnImport"), openAndImport ? QStringLiteral("打开并导入(F5)") : QStringLiteral("导入(F5)"));
    l4->addLayout(buttonRow({namedButton(RzPanel4, QStringLiteral("btnPrev4"), QStringLiteral("上一步(&P)")), btnImport,
                             namedButton(RzPanel4, QStringLiteral("btnExit4"), QStringLiteral("取消(Esc)"))}));
    m_pages->addWidget(RzPanel4);

    auto* root = new QVBoxLayout(this);
    root->addWidget(m_pages);

    // Each positional window has exactly one template link, so findChild is enough.
    connect(findChild<QLabel*>(QStringLiteral("urlExcel")), &QLabel::linkActivated, this, &TPositionalImport::urlExcelClick);
    // btnOpen exists only for units and bills of materials, so F2 is bound only for them.
    if (QPushButton* open = findChild<QPushButton*>(QStringLiteral("btnOpen"))) {
        connect(open, &QPushButton::clicked, this, &TPositionalImport::btnOpenClick);
        TKeyPreview::of(this)->bind(Qt::Key_F2, open);
    }
    connect(btnNext3, &QPushButton::clicked, this, &TPositionalImport::btnNext3Click);
    connect(findChild<QPushButton*>(QStringLiteral("btnPrev4")), &QPushButton::clicked, this, &TPositionalImport::btnPrev4Click);
    connect(btnImport, &QPushButton::clicked, this, &TPositionalImport::btnImportClick);
    for (const char* n : {"btnExit3", "btnExit4"})
        connect(findChild<QPushButton*>(QString::fromLatin1(n)), &QPushButton::clicked, this, &QDialog::reject);
    bindSaveKey(this, btnImport);
    TKeyPreview::of(this)->bind(Qt::Key_N, btnNext3);
    TKeyPreview::of(this)->bind(Qt::Key_P, findChild<QPushButton*>(QStringLiteral("btnPrev4")));
    bindEscClose(this);
    applyFormFont(this);
    resize(680, 480);
    showPage(3);
}

TPositionalImport::~TPositionalImport() = default;

// Any page other than 3 shows page 4. Returning to page 3 drops the staged units or bill rows, so
// they must be opened again. Prices and shelves read on import, so their 下一步 is enabled right
// away.
void TPositionalImport::showPage(int page)
{
    m_pages->setCurrentWidget(page == 3 ? RzPanel3 : RzPanel4);
    if (page == 3) {
        // the staged rows are read afresh; prices and shelves read on 打开并导入
        if (m_kind == Kind::Units)
            m_units.reset();
        else if (m_kind == Kind::Bom)
            m_bom->reset();
        btnNext3->setEnabled(m_kind == Kind::Prices || m_kind == Kind::Shelves);
    }
}

int TPositionalImport::page() const
{
    return m_pages->currentWidget() == RzPanel3 ? 3 : 4;
}

void TPositionalImport::urlExcelClick()
{
    const QString file = m_kind == Kind::Units    ? kUnitImportTemplate
                         : m_kind == Kind::Prices ? kPriceImportTemplate
                         : m_kind == Kind::Shelves ? kShelfImportTemplate
                                                   : kBomImportTemplate;
    openExternal(programPath(file));
}

// Returns false on a cancelled choice or a failed read; readChosenSheet has already told the user
// about a refused workbook.
bool TPositionalImport::readSheet(TImportSheet* sheet)
{
    const TFileChoice file = chooseOpenFile(this, kExcelFilter);
    if (!file.accepted)
        return false;
    return readChosenSheet(this, file.path, sheet);
}

// Only reached through btnOpen, that is, for units and bills of materials; any kind other than
// units goes to m_bom, which exists for the bill of materials.
void TPositionalImport::btnOpenClick()
{
    TImportSheet sheet;
    if (!readSheet(&sheet))
        return;
    if (m_kind == Kind::Units)
        m_units.read(sheet);
    else
        m_bom->read(sheet);
    btnNext3->setEnabled(true);
}

// Units and bills of materials show their staged rows; prices and shelves start with an empty
// table that showResults fills after import.
void TPositionalImport::btnNext3Click()
{
    showPage(4);
    if (m_kind == Kind::Units || m_kind == Kind::Bom)
        fillStaged();
    else
        cxGridView->setRowCount(0);
}

void TPositionalImport::btnPrev4Click()
{
    showPage(3);
}

// Column 0 holds the status icon and the cells fill from column 1, so the cell count matches the
// captions after the icon column: 5 for units and 6 for the bill of materials.
void TPositionalImport::fillStaged()
{
    auto put = [this](int r, int status, const QStringList& cells) {
        cxGridView->setItem(r, 0, iconItem(statusIcon(status)));
        for (int c = 0; c < cells.size(); ++c)
            cxGridView->setItem(r, c + 1, textItem(cells.at(c)));
    };
    if (m_kind == Kind::Units) {
        cxGridView->setRowCount(m_units.rowCount());
        for (int r = 0; r < m_units.rowCount(); ++r) {
            const TStagedUnitRow& row = m_units.rows().at(r);
            put(r, row.status, {row.g_sn, row.g_name, row.dw_name, row.factorText, row.message});
        }
    } else {
        cxGridView->setRowCount(m_bom->rowCount());
        for (int r = 0; r < m_bom->rowCount(); ++r) {
            const TStagedBomRow& row = m_bom->rows().at(r);
            put(r, row.status, {row.g_sn, row.g_name, row.dw_name, row.gg_name, row.qtyText, row.message});
        }
    }
}

// Prices add the imported value as a third cell, giving g_sn, name, value and message; shelves
// show g_sn, name and message, matching their three text captions.
void TPositionalImport::showResults(const QList<TImportResultRow>& rows)
{
    cxGridView->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TImportResultRow& row = rows.at(r);
        cxGridView->setItem(r, 0, iconItem(statusIcon(row.status)));
        QStringList cells = {row.g_sn, row.name};
        if (m_kind == Kind::Prices)
            cells << row.value;
        cells << row.message;
        for (int c = 0; c < cells.size(); ++c)
            cxGridView->setItem(r, c + 1, textItem(cells.at(c)));
    }
}

// Prices and shelves read the file here, and a cancelled choice returns with nothing changed;
// comDj exists only for prices. m_imported is only ever set to true on this path.
void TPositionalImport::btnImportClick()
{
    std::unique_ptr<QProgressDialog> progress;
    if (m_kind == Kind::Prices || m_kind == Kind::Shelves) {
        TImportSheet sheet;
        if (!readSheet(&sheet))
            return;
        const TImportProgress step = importProgress(this, progress);
        const TImportResultRun result = m_kind == Kind::Prices ? importGoodsPrices(sheet, comDj->currentText(), step)
                                                               : importGoodsShelves(sheet, step);
        progress.reset();
        showResults(result.rows);
        if (result.run.done() && result.run.imported > 0)
            m_imported = true;
        showRun(result.run);
        // the price importer stays open for another price column
        if (result.run.done() && m_kind == Kind::Shelves)
            accept();
        return;
    }
    // Units and bills of materials apply their staged rows. A completed run sets m_imported to
    // whether any rows went in and closes the window; a run that does not complete leaves the
    // window open with its rows.
    const TImportProgress step = importProgress(this, progress);
    const TImportRun run = m_kind == Kind::Units ? m_units.apply(step) : m_bom->apply(step);
    progress.reset();
    showRun(run);
    if (run.done()) {
        m_imported = run.imported > 0;
        accept();
    }
}
