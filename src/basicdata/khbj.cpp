/*
 * Builds the customer quote list and the dialog that sets one quote. TF_Khbj lists the quotes of
 * one customer sn, and both 增加 and 选择商品 open a hidden goods panel instead of adding directly. That
 * panel's paged query is rebuilt and reopened on each activation and filtered as the user types.
 * Picking a goods row hides the panel, runs TF_Khbj_Sele with quote id 0, then rereads the list
 * and moves to that goods sn. Modify passes the row's id to the same dialog, which adds or changes
 * the quote through the core and stays open on a refusal.
 */
#include "basicdata/khbj.h"

#include "basicdata/namedialog.h"
#include "core/basicdata/basiclists.h"
#include "core/common/numfmt.h"
#include "core/basicdata/pricelist.h"
#include "core/admin/session.h"
#include "core/common/prompt.h"
#include "core/ui/columnformat.h"
#include "widgets/grid.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Spec of the quote list. The goods sn column carries the record-count footer and the price column
// uses the money format. id, kh_sn and a_name are loaded with the trailing flag set; modifyRow and
// deleteRow read id from the current row.
TListSpec khbjSpec()
{
    TListSpec s;
    s.objectName = QStringLiteral("F_Khbj");
    s.caption = QStringLiteral("客户报价");
    s.size = {860, 560};
    s.gridName = QStringLiteral("cxGrid1View");
    // A 40-wide text column captioned by its own field name, with no footer and the trailing true
    // flag, which is the only difference from a visible column.
    auto hidden = [](const QString& f) {
        return TListColumn{f, f, 40, TGrid::ColumnKind::Text, nullptr, TGrid::FooterKind::None, {}, true};
    };
    s.columns = {{QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100, TGrid::ColumnKind::Text, nullptr, TGrid::FooterKind::Count,
                  QStringLiteral("记录数：")},
                 {QStringLiteral("g_name"), QStringLiteral("商品名称"), 180},
                 {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
                 {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100},
                 {QStringLiteral("kb_dj"), QStringLiteral("报价"), 80, TGrid::ColumnKind::Number, &setMoneyColumnFormat},
                 {QStringLiteral("kb_note"), QStringLiteral("备注"), 120},
                 {QStringLiteral("kb_date"), QStringLiteral("报价日期"), 90},
                 hidden(QStringLiteral("id")),
                 hidden(QStringLiteral("kh_sn")),
                 hidden(QStringLiteral("a_name"))};
    s.buttons = {{QStringLiteral("btn_Add"), QStringLiteral("增加")},
                 {QStringLiteral("btn_Modi"), QStringLiteral("修改"), TListButton::Role::Modify},
                 {QStringLiteral("btn_Dele"), QStringLiteral("删除"), TListButton::Role::Delete},
                 {QStringLiteral("btn_Export"), QStringLiteral("导出")},
                 {QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit}};
    s.keepRow = true;
    return s;
}

// The framed, read-only value boxes of the quote dialog, at least 120 wide and given an object
// name so each fact can be found by name.
QLabel* valueLabel(QWidget* parent, const QString& name, const QString& text)
{
    QLabel* l = namedLabel(parent, name, text);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(120);
    return l;
}

} // namespace

// The query lambda captures this, so each reread asks for the quotes of m_khSn. The title is built
// once from the customer name.
TF_Khbj::TF_Khbj(const QString& khSn, const QString& khName, QWidget* parent) : TListWindow(khbjSpec(), parent), m_khSn(khSn)
{
    setWindowTitle(customerQuoteCaption(khName));
    setQuery([this] { return customerQuoteList(m_khSn); });

    // The search row is inserted at index 1 of m_root, after its first item, so it sits above the
    // quote grid.
    tname1 = namedEdit(this, QStringLiteral("tname1"), 32);
    QPushButton* btnSele1 = namedButton(this, QStringLiteral("btnSele1"), QStringLiteral("选择商品"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("报价商品："), this));
    row->addWidget(tname1, 1);
    row->addWidget(btnSele1);
    m_root->insertLayout(1, row);

    // The goods panel goes at the bottom with stretch 1 and starts hidden. It shares the window
    // with the quote grid and is shown only by btnSele1Click.
    RzPanel_Goods = new QFrame(this);
    RzPanel_Goods->setObjectName(QStringLiteral("RzPanel_Goods"));
    RzPanel_Goods->setFrameShape(QFrame::StyledPanel);
    // The goods query is not opened here; formActivate sets its select and opens it, so the goods
    // list is fetched again on each activation.
    m_goods = new TPagedQuery(this);
    cxGridGoodsView = new TGrid(RzPanel_Goods);
    cxGridGoodsView->setObjectName(QStringLiteral("cxGridGoodsView"));
    cxGridGoodsView->setReadOnly(true);
    cxGridGoodsView->setAutoColumnWidths(true);
    cxGridGoodsView->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    cxGridGoodsView->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    cxGridGoodsView->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    cxGridGoodsView->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    cxGridGoodsView->addColumn(QStringLiteral("g_jj"), QStringLiteral("商品进价"), 80, TGrid::ColumnKind::Number);
    cxGridGoodsView->addColumn(QStringLiteral("g_pjjj"), QStringLiteral("平均进价"), 80, TGrid::ColumnKind::Number);
    cxGridGoodsView->addColumn(QStringLiteral("g_sj"), QStringLiteral("商品售价"), 80, TGrid::ColumnKind::Number);
    cxGridGoodsView->setModel(m_goods);
    QPushButton* btnOK2 = namedButton(RzPanel_Goods, QStringLiteral("btnOK2"), QStringLiteral("确定(F5)"));
    QPushButton* btnGExit = namedButton(RzPanel_Goods, QStringLiteral("btnGExit"), QStringLiteral("退出(Esc)"));
    auto* pl = new QVBoxLayout(RzPanel_Goods);
    pl->addWidget(cxGridGoodsView, 1);
    auto* pb = new QHBoxLayout;
    pb->addStretch();
    pb->addWidget(btnOK2);
    pb->addWidget(btnGExit);
    pl->addLayout(pb);
    m_root->addWidget(RzPanel_Goods, 1);
    RzPanel_Goods->hide();

    // 增加 opens the goods panel, so a new quote always starts from a chosen goods item.
    connect(button(QStringLiteral("btn_Add")), &QAbstractButton::clicked, this, &TF_Khbj::btnSele1Click);
    connect(button(QStringLiteral("btn_Export")), &QAbstractButton::clicked, this, [this] { grid()->exportToExcel(); });
    connect(btnSele1, &QPushButton::clicked, this, &TF_Khbj::btnSele1Click);
    connect(btnOK2, &QPushButton::clicked, this, &TF_Khbj::btnOK2Click);
    connect(btnGExit, &QPushButton::clicked, this, &TF_Khbj::btnGExitClick);
    // A double-click on a data row acts as 确定. A negative row is ignored.
    connect(cxGridGoodsView, &TGrid::rowDoubleClicked, this, [this](int r) {
        if (r >= 0)
            btnOK2Click();
    });
    // Each edit filters the goods over name, g_jm, sn, spec and colour by the trimmed, upper-cased
    // text. For example, " ab " searches for "AB".
    connect(tname1, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_goods->setSearch({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("gg_name"),
                            QStringLiteral("color_name")},
                           t.trimmed().toUpper());
    });
}

// On every activation the goods panel is closed and the money format is applied again to the three
// price columns. The goods query is then rebuilt and reopened before the list window's own
// activation runs.
void TF_Khbj::formActivate()
{
    RzPanel_Goods->hide();
    cxGridGoodsView->applyFormat(QStringList{QStringLiteral("g_jj"), QStringLiteral("g_pjjj"), QStringLiteral("g_sj")},
                                 setMoneyColumnFormat);
    m_goods->setSelect(quotableGoodsList());
    m_goods->open();
    TListWindow::formActivate();
}

void TF_Khbj::btnSele1Click()
{
    RzPanel_Goods->show();
    cxGridGoodsView->setFocus();
}

void TF_Khbj::btnGExitClick()
{
    RzPanel_Goods->hide();
}

// Quotes the current goods row and does nothing without one. The sn is read before the panel
// hides. The dialog lives in its own block, so it is destroyed before the reread. The locate runs
// even when the dialog was cancelled, moving to that goods sn if it is listed.
void TF_Khbj::btnOK2Click()
{
    if (cxGridGoodsView->currentRow() < 0)
        return;
    const QString gSn = cxGridGoodsView->currentText(QStringLiteral("g_sn"));
    RzPanel_Goods->hide();
    {
        // Quote id 0 makes the dialog add a new quote for this customer and goods item.
        TF_Khbj_Sele dlg(m_khSn, gSn, 0, this);
        execDialog(&dlg);
    }
    reread();
    locate(QStringLiteral("g_sn"), gSn);
}

// Opens the dialog on the current quote's goods sn and id. No reread or locate is done in this
// method.
void TF_Khbj::modifyRow()
{
    RzPanel_Goods->hide();
    TF_Khbj_Sele dlg(m_khSn, currentText(QStringLiteral("g_sn")), currentText(QStringLiteral("id")).toLongLong(), this);
    execDialog(&dlg);
}

// The core's refusal is shown as a message. The ok flag returned by showBasicResult is not used
// here.
void TF_Khbj::deleteRow()
{
    showBasicResult(deleteCustomerQuote(currentText(QStringLiteral("id")).toLongLong()));
}

TF_Khbj_Sele::TF_Khbj_Sele(const QString& khSn, const QString& gSn, qint64 quoteId, QWidget* parent)
    : QDialog(parent), m_khSn(khSn), m_gSn(gSn), m_quoteId(quoteId)
{
    setObjectName(QStringLiteral("F_Khbj_Sele"));
    setWindowTitle(QStringLiteral("客户报价设置"));
    // When openQuoteEdit returns nothing, a default TQuoteEdit fills the labels and the price, and
    // the fixed caption stays. Otherwise the caption comes from the edit.
    const auto edit = openQuoteEdit(gSn, quoteId);
    const TQuoteEdit e = edit.value_or(TQuoteEdit{});
    if (edit)
        setWindowTitle(e.caption);

    auto* group = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* g = new QGridLayout(group);
    // Eight facts, laid out two per grid row. Item i goes to row i/2, with its label in column
    // (i%2)*2 and its value one column to the right. For example, item 5 (颜色) lands in row 2,
    // columns 2 and 3.
    const QList<std::tuple<QString, QString, QString>> items = {
        {QStringLiteral("商品编号："), QStringLiteral("gsn"), e.g_sn},
        {QStringLiteral("商品名称："), QStringLiteral("gname"), e.g_name},
        {QStringLiteral("规格型号："), QStringLiteral("ggname"), e.gg_name},
        {QStringLiteral("单        位："), QStringLiteral("dwname"), e.dw_name},
        {QStringLiteral("生产厂商："), QStringLiteral("gsccs"), e.g_sccs},
        {QStringLiteral("颜        色："), QStringLiteral("colorname"), e.color_name},
        {QStringLiteral("当前库存："), QStringLiteral("gkc"), formatFloat(qtyColumnPattern(), e.g_kc)},
        {QStringLiteral("备        注："), QStringLiteral("gbz"), e.g_bz}};
    for (int i = 0; i < items.size(); ++i) {
        g->addWidget(new QLabel(std::get<0>(items.at(i)), group), i / 2, (i % 2) * 2);
        g->addWidget(valueLabel(group, std::get<1>(items.at(i)), std::get<2>(items.at(i))), i / 2, (i % 2) * 2 + 1);
    }

    // The price box has no spin buttons and accepts negatives down to -999999.99. Its decimals
    // follow the session money setting, and QDoubleSpinBox rounds the value to that many places.
    tbj = new QDoubleSpinBox(this);
    tbj->setObjectName(QStringLiteral("tbj"));
    tbj->setButtonSymbols(QAbstractSpinBox::NoButtons);
    tbj->setRange(-999999.99, 9999999.99);
    tbj->setDecimals(gParams.moneyDecimals());
    tbj->setValue(e.price);
    tbj->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    tnote = namedEdit(this, QStringLiteral("tnote"), kQuoteNoteMax);
    tnote->setText(e.note);
    auto* input = new QGridLayout;
    input->addWidget(new QLabel(QStringLiteral("商品价格："), this), 0, 0);
    input->addWidget(tbj, 0, 1);
    input->addWidget(new QLabel(QStringLiteral("备        注："), this), 1, 0);
    input->addWidget(tnote, 1, 1);

    // Only 确定 is connected here; the cancel button works as okCancelRow sets it up.
    const TOkCancelRow ok = okCancelRow(this);
    ok.ok->setObjectName(QStringLiteral("btnOK"));
    ok.ok->setText(QStringLiteral("确定(F5)"));
    ok.cancel->setObjectName(QStringLiteral("btnCancel"));
    ok.cancel->setText(QStringLiteral("退出(Esc)"));
    connect(ok.ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
    auto* root = new QVBoxLayout(this);
    root->addWidget(group);
    root->addLayout(input);
    root->addLayout(ok.row);
    setEnterKey(this, TEnterKey::NextField);
    applyFormFont(this);
    // Focus and select the price so that typing replaces it at once.
    tbj->setFocus();
    tbj->selectAll();
}

// Quote id 0 adds a quote for the customer and goods sn; any other id changes only that quote's
// price and note. On a refusal the message shows, the dialog stays open and false is returned. It
// returns true only after accept.
bool TF_Khbj_Sele::btnOKClick()
{
    const TBasicResult r = m_quoteId == 0 ? addCustomerQuote(m_khSn, m_gSn, tbj->value(), tnote->text())
                                          : modifyCustomerQuote(m_quoteId, tbj->value(), tnote->text());
    if (!showBasicResult(r))
        return false;
    accept();
    return true;
}
