/*
 * The barcode-label print window is a list window over labelListSelect with an input row for
 * finding goods, a hidden goods pane and a dialog for one row's copies. Typing or pressing Enter
 * in the goods box shows the pane and narrows it. Double-clicking a pane row copies its code back
 * into the box and moves focus to the copies box. The add button then calls addToLabelList and
 * rereads the list. eventFilter hides the pane when focus enters the copies box or the list grid.
 * The pane has no rows until formActivate sets and opens its query.
 */
#include "basicdata/tmdy.h"

#include "basicdata/buttonrow.h"

#include "core/basicdata/labels.h"
#include "core/common/prompt.h"
#include "core/ui/columnformat.h"
#include "platform/report/bbsj.h"
#include "platform/report/goodsprint.h"
#include "platform/report/report.h"
#include "widgets/grid.h"
#include "widgets/keys.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

TListSpec labelListSpec()
{
    using K = TGrid::ColumnKind;
    using F = TGrid::FooterKind;
    using R = TListButton::Role;
    TListSpec s;
    s.objectName = QStringLiteral("F_Tmdy");
    s.caption = QStringLiteral("条码打印");
    s.size = {760, 520};
    s.gridName = QStringLiteral("cxGrid1View");
    // Only btn_Modi carries a role that the list window acts on. Delete, print and settings have
    // the Other role, and the constructor connects each of them itself.
    s.buttons = {
        {QStringLiteral("btn_Modi"), QStringLiteral("修改"), R::Modify},
        {QStringLiteral("btn_Dele"), QStringLiteral("删除"), R::Other},
        {QStringLiteral("btn_Prin"), QStringLiteral("打印"), R::Other},
        {QStringLiteral("btn_Set"), QStringLiteral("条码设置"), R::Other},
        {QStringLiteral("btn_Exit"), QStringLiteral("退出"), R::Exit},
    };
    s.columns = {
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 110, K::Text, nullptr, F::Count, QStringLiteral("商品合计：")},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 200},
        {QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 130},
        {QStringLiteral("g_sj"), QStringLiteral("零售价"), 80, K::Number, &setMoneyColumnFormat},
        {QStringLiteral("tm_sl"), QStringLiteral("数量"), 60, K::Number, nullptr, F::Sum},
    };
    s.query = &labelListSelect;
    s.keepRow = true;
    return s;
}

} // namespace

TF_Tmdy::TF_Tmdy(QWidget* parent) : TListWindow(labelListSpec(), parent)
{
    // Input row under the buttons.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("输入要添加商品的相关信息进行查找(F2)："), this));
    m_sn = namedEdit(this, QStringLiteral("tgsn"), 40);
    m_sn->setToolTip(QStringLiteral("回车键开始查询"));
    filterTypedChars(m_sn);
    row->addWidget(m_sn, 1);
    QPushButton* sele = namedButton(this, QStringLiteral("btnSele"), QStringLiteral("..."));
    sele->setMinimumWidth(28);
    sele->setMaximumWidth(32);
    // Enter in the empty box shows the goods pane as the button does
    makeChooserButton(sele);
    row->addWidget(sele);
    row->addWidget(new QLabel(QStringLiteral("打印数量(F3)："), this));
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("tsl"));
    // New rows take 0 to 999 copies and start at 1. The modify dialog below allows a wider range,
    // including negative values.
    m_copies->setRange(0, 999);
    m_copies->setValue(1);
    row->addWidget(m_copies);
    QPushButton* add = namedButton(this, QStringLiteral("btnAdd"), QStringLiteral("增加(F4)"));
    row->addWidget(add);
    // Index 1 of m_root puts the input row directly after the first item. The pane goes in at
    // index 2 right after it.
    m_root->insertLayout(1, row);
    grid()->setFooterColor(QStringLiteral("tm_sl"), Qt::red);

    // The goods pane: shown while a goods item is being looked for.
    m_pane = new QWidget(this);
    m_pane->setObjectName(QStringLiteral("RzPanel_Goods"));
    auto* pv = new QVBoxLayout(m_pane);
    pv->setContentsMargins(0, 0, 0, 0);
    m_paneGrid = new TGrid(m_pane);
    m_paneGrid->setObjectName(QStringLiteral("cxGridGoodsView"));
    m_paneGrid->setReadOnly(true);
    m_paneGrid->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 110);
    m_paneGrid->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 200);
    m_paneGrid->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 130);
    m_paneGrid->addColumn(QStringLiteral("g_sj"), QStringLiteral("零售价"), 80, TGrid::ColumnKind::Number);
    m_paneGrid->setFooter(QStringLiteral("g_sn"), TGrid::FooterKind::Text, QStringLiteral("商品合计:"));
    m_paneGrid->setFooter(QStringLiteral("g_name"), TGrid::FooterKind::Count);
    m_paneList = new TPagedQuery(this);
    m_paneGrid->setModel(m_paneList);
    pv->addWidget(m_paneGrid);
    // Stretch 1 lets the pane take the spare height while it is shown.
    m_root->insertWidget(2, m_pane, 1);
    m_pane->hide();

    // textEdited fires only for user edits, not for setText. So copying a code back from the pane
    // does not reopen it, while each keystroke and each Enter refilters.
    connect(m_sn, &QLineEdit::textEdited, this, &TF_Tmdy::paneFilter);
    connect(m_sn, &QLineEdit::returnPressed, this, &TF_Tmdy::paneFilter);
    // When the box already has text, the button does nothing here.
    connect(sele, &QPushButton::clicked, this, [this] {
        if (m_sn->text().isEmpty())
            showPane();
    });
    // The row index is checked to be non-negative before any cell is read.
    connect(m_paneGrid, &TGrid::rowDoubleClicked, this, [this](int r) {
        if (r < 0)
            return;
        m_sn->setText(m_paneGrid->text(r, QStringLiteral("g_sn")));
        m_pane->hide();
        // Focus moves to the copies box with its text selected, so a typed number replaces the old
        // one.
        m_copies->setFocus();
        m_copies->selectAll();
    });
    connect(add, &QPushButton::clicked, this, &TF_Tmdy::btnAddClick4);
    connect(button(QStringLiteral("btn_Dele")), &QAbstractButton::clicked, this, [this] {
        if (rowCount() == 0)
            return;
        // The current row's g_sn is removed. A refusal's message is shown, and the list is reread
        // only on success.
        const TGoodsResult r = removeFromLabelList(currentText(QStringLiteral("g_sn")));
        if (r.refusedWithMessage())
            showMsg(r.message);
        if (!r.ok)
            return;
        reread();
        m_sn->clear();
        m_sn->setFocus();
    });
    connect(button(QStringLiteral("btn_Prin")), &QAbstractButton::clicked, this, &TF_Tmdy::btnPrinClick);
    connect(button(QStringLiteral("btn_Set")), &QAbstractButton::clicked, this,
            [this] { designReportTemplate(QStringLiteral("txm.fr3"), this); });
    TKeyPreview* keys = TKeyPreview::of(this);
    // F2 empties the goods box and focuses it to start a new search.
    keys->bind(Qt::Key_F2, [this] {
        m_sn->clear();
        m_sn->setFocus();
    });
    // F3 puts the copies back to 1 before focusing them.
    keys->bind(Qt::Key_F3, [this] {
        m_copies->setValue(1);
        m_copies->setFocus();
        m_copies->selectAll();
    });
    keys->bind(Qt::Key_F4, add);
    // entering the copies or the list puts the pane away
    m_copies->installEventFilter(this);
    // The filter is installed on the grid's inner view, because that widget is the one receiving
    // focus.
    grid()->view()->installEventFilter(this);
}

void TF_Tmdy::formActivate()
{
    // Each activation resets the input row and reloads the pane's query, so the pane reflects the
    // current goods.
    m_sn->clear();
    m_copies->setValue(1);
    m_paneList->setSelect(labelGoodsPaneSelect());
    m_paneList->open();
    TListWindow::formActivate();
}

bool TF_Tmdy::eventFilter(QObject* o, QEvent* e)
{
    // Any focus arrival on the watched widgets hides the pane. The event still goes on to the base
    // class and is not consumed.
    if (e->type() == QEvent::FocusIn)
        m_pane->hide();
    return TListWindow::eventFilter(o, e);
}

void TF_Tmdy::showPane()
{
    m_pane->show();
}

void TF_Tmdy::paneFilter()
{
    showPane();
    // The trimmed box text is matched against name, g_jm, code and barcode. For example, typing "
    // 6901 " searches for "6901" in all four columns.
    m_paneList->setSearch({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("g_sptm")},
                          m_sn->text().trimmed());
}

void TF_Tmdy::btnAddClick4()
{
    // The pane is hidden first, so it does not stay open over the list after an add, even a
    // refused one.
    m_pane->hide();
    const TGoodsResult r = addToLabelList(m_sn->text(), QString::number(m_copies->value()));
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (!r.ok)
        return;
    // The trimmed code is kept before the reread and the clear, so locate can put the cursor on
    // the row just added.
    const QString sn = m_sn->text().trimmed();
    reread();
    locate(QStringLiteral("g_sn"), sn);
    m_sn->clear();
    m_sn->setFocus();
}

void TF_Tmdy::btnPrinClick()
{
    // An empty list is not printed. prepareBarcodeLabels fills the report, which is then only
    // previewed.
    if (rowCount() == 0)
        return;
    TReport report;
    prepareBarcodeLabels(report);
    report.preview(this);
}

void TF_Tmdy::modifyRow()
{
    // The dialog edits the copies of the current row's goods code.
    TF_Tmdy_Modi dlg(currentText(QStringLiteral("g_sn")), this);
    execDialog(&dlg);
}

TF_Tmdy_Modi::TF_Tmdy_Modi(const QString& sn, QWidget* parent) : QDialog(parent), m_sn(sn)
{
    setObjectName(QStringLiteral("F_Tmdy_Modi"));
    setWindowTitle(QStringLiteral("条码数量"));
    resize(320, 160);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("请输入所选商品要打印条码的数量"), this));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品编号："), namedLabel(this, QStringLiteral("gsn"), sn));
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("tsl"));
    // The dialog's range is wider than the add row's, and it starts from the copies already stored
    // for this code.
    m_copies->setRange(-9999, 9999);
    m_copies->setValue(labelCopies(sn));
    form->addRow(QStringLiteral("条码数量："), m_copies);
    v->addLayout(form);
    connect(saveExitRow(this, v, QStringLiteral("btnSave"), QStringLiteral("保存(F5)")), &QPushButton::clicked, this,
            &TF_Tmdy_Modi::btnSaveClick);
    setEnterKey(this, TEnterKey::Ignore);
    applyFormFont(this);
}

void TF_Tmdy_Modi::btnSaveClick()
{
    // A refusal shows its message and keeps the dialog open. Only success closes it with accept.
    const TGoodsResult r = setLabelCopies(m_sn, m_copies->value());
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (r.ok)
        accept();
}

// The window runs modally, and the caller gets back whatever execDialog returns.
int execBarcodeLabelWindow(QWidget* parent)
{
    TF_Tmdy w(parent);
    return execDialog(&w);
}
