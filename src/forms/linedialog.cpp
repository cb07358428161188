/*
 * The line dialog of a document: it shows one goods' details, takes the price, quantity, unit,
 * amount, remark, part number and order number, and lists earlier lines in a history grid. init
 * fills everything from load() and shows or hides fields by the session's parameters and the
 * dialog's flags. Typing a price or quantity recomputes the amount through amountOf, and a typed
 * amount goes back through amountTypedBack. OK gathers the fields into a TLineDialogValues for
 * save(). m_filled stays false while init fills the widgets, so the handlers do nothing until the
 * dialog is complete.
 */
#include "forms/linedialog.h"

#include <cmath>

#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "widgets/grid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// What the field holds as typed: the edit keeps its value only when it loses the focus, but the
// amount follows every key and F5 saves without leaving the field.
double TLineDialog::typedValue(const TCurrencyEdit* e)
{
    // Only digits, dots and minus signs are kept, so separators the edit shows are dropped:
    // "1,234.50" becomes "1234.50", which is 1234.5.
    QString t;
    for (const QChar c : e->text())
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'))
            t += c;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Empty text counts as 0. Text that still does not parse, such as "1.2.3" or a lone "-", falls
    // back to the value the edit last kept.
    return ok ? v : (t.isEmpty() ? 0 : e->value());
}

TLineDialog::TLineDialog(const QString& objectName, const QString& caption, const QString& priceCaption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    auto* goods = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* gl = new QGridLayout(goods);
    // Each value is a named, initially empty label. The minimum width of 150 keeps the grid's
    // columns from collapsing while values are empty.
    auto value = [&](const QString& name) {
        QLabel* l = namedLabel(goods, name, QString());
        l->setMinimumWidth(150);
        return l;
    };
    gl->addWidget(new QLabel(QStringLiteral("商品编号：")), 0, 0);
    gl->addWidget(m_gsn = value(QStringLiteral("lgsn")), 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("商品名称：")), 0, 2);
    gl->addWidget(m_gname = value(QStringLiteral("lgname")), 0, 3);
    gl->addWidget(new QLabel(QStringLiteral("规格型号：")), 1, 0);
    gl->addWidget(m_ggname = value(QStringLiteral("lggname")), 1, 1);
    gl->addWidget(new QLabel(QStringLiteral("单        位：")), 1, 2);
    gl->addWidget(m_dw = value(QStringLiteral("ldw")), 1, 3);
    gl->addWidget(m_colorCaption = new QLabel(QStringLiteral("颜        色：")), 2, 0);
    gl->addWidget(m_color = value(QStringLiteral("lcolor")), 2, 1);
    gl->addWidget(new QLabel(QStringLiteral("备        注：")), 2, 2);
    gl->addWidget(m_bz = value(QStringLiteral("lbz")), 2, 3);
    gl->addWidget(new QLabel(QStringLiteral("生产厂商：")), 3, 0);
    gl->addWidget(m_sccs = value(QStringLiteral("lsccs")), 3, 1);
    gl->addWidget(new QLabel(QStringLiteral("当前库存：")), 3, 2);
    gl->addWidget(m_kc = value(QStringLiteral("lkc")), 3, 3);
    root->addWidget(goods);

    auto* fl = new QGridLayout;
    fl->addWidget(m_priceCaption = new QLabel(priceCaption), 0, 0);
    m_price = new TCurrencyEdit(this);
    m_price->setObjectName(QStringLiteral("tgpjjj"));
    m_price->setMaxInputLength(9);
    fl->addWidget(m_price, 0, 1);
    fl->addWidget(new QLabel(QStringLiteral("数量：")), 0, 2);
    m_qty = new TCurrencyEdit(this);
    m_qty->setObjectName(QStringLiteral("tsl"));
    m_qty->setMaxInputLength(9);
    fl->addWidget(m_qty, 0, 3);
    fl->addWidget(m_unitCaption = new QLabel(QStringLiteral("单位：")), 0, 4);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("comDw"));
    fl->addWidget(m_unit, 0, 5);
    fl->addWidget(m_amountCaption = new QLabel(QStringLiteral("总金额：")), 1, 0);
    m_amount = new TCurrencyEdit(this);
    m_amount->setObjectName(QStringLiteral("tzje"));
    m_amount->setMaxInputLength(14);
    fl->addWidget(m_amount, 1, 1);
    fl->addWidget(m_remarkCaption = new QLabel(QStringLiteral("备注：")), 1, 2);
    m_remark = namedEdit(this, QStringLiteral("tnote"), 64);
    fl->addWidget(m_remark, 1, 3);
    fl->addWidget(m_partCaption = new QLabel(QStringLiteral("产品料号：")), 1, 4);
    m_partNo = namedEdit(this, QStringLiteral("tlh"), 32);
    fl->addWidget(m_partNo, 1, 5);
    fl->addWidget(m_orderCaption = new QLabel(QStringLiteral("客户订单号：")), 2, 4);
    m_orderNo = namedEdit(this, QStringLiteral("tkhdh"), 32);
    fl->addWidget(m_orderNo, 2, 5);
    root->addLayout(fl);
    m_fieldGrid = fl;

    m_history = new TGrid(this);
    m_history->setObjectName(QStringLiteral("cxGridLs"));
    m_history->setReadOnly(true);
    m_history->setAutoColumnWidths(true);
    // The default history columns are those of purchase lines. A kind may call setHistoryColumns
    // again to replace them.
    setHistoryColumns({QStringLiteral("j_jhrq"), QStringLiteral("供货日期"), QStringLiteral("jh_dj"),
                       QStringLiteral("采购单价"), QStringLiteral("jh_sl"), QStringLiteral("jh_zje")});
    m_history->setMinimumHeight(140);
    root->addWidget(m_history, 1);

    TOkCancelRow ok = okCancelRow(this);
    root->addLayout(ok.row);
    m_buttonRow = ok.row;
    connect(ok.ok, &QPushButton::clicked, this, &TLineDialog::btnOKClick);
    // Enter moves on to the next field instead of pressing OK.
    setEnterKey(this, TEnterKey::NextField);

    // textEdited is raised only by the user's typing, not by setValue or setText. So setting the
    // amount from price × quantity never feeds back into amountTyped.
    connect(m_price, &QLineEdit::textEdited, this, &TLineDialog::priceOrQtyChanged);
    connect(m_qty, &QLineEdit::textEdited, this, &TLineDialog::priceOrQtyChanged);
    connect(m_amount, &QLineEdit::textEdited, this, &TLineDialog::amountTyped);
    // Outside plain entry a minus typed into the quantity is removed, so "-5" is left as "5".
    connect(m_qty, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_plain && t.contains(QLatin1Char('-')))
            m_qty->setText(QString(t).remove(QLatin1Char('-')));
    });
    // The 单位 value in the goods box follows whichever unit the combo shows.
    connect(m_unit, &QComboBox::currentTextChanged, m_dw, &QLabel::setText);
    // a unit the clerk chooses (by mouse, arrow keys or typing) takes its own price; one set by
    // the dialog (the line's unit when it opens, the base unit of a history row) keeps the price
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        // The unit's price is ignored until init has finished filling the dialog.
        if (!m_filled)
            return;
        // Index 0 is the base unit and is asked for under an empty name. When priceForUnit gives
        // no value, the typed price stays.
        if (const std::optional<double> p = priceForUnit(index <= 0 ? QString() : m_unit->itemText(index))) {
            m_price->setValue(*p);
            priceOrQtyChanged();
        }
    });
    // Double-clicking a history row takes over its price, and its quantity when takesQty is set.
    // setCurrentIndex does not raise activated, so the base unit chosen here does not overwrite
    // the history price.
    connect(m_history, &TGrid::rowDoubleClicked, this, [this] {
        if (m_plain || m_history->rowCount() == 0)
            return;
        m_unit->setCurrentIndex(0);
        m_price->setValue(m_history->currentValue(m_hist.price).toDouble());
        if (m_hist.takesQty)
            m_qty->setValue(m_history->currentValue(m_hist.qty).toDouble());
        priceOrQtyChanged();
    });
}

TLineDialog::~TLineDialog() = default;

void TLineDialog::setPlainEntry()
{
    // Plain entry drops the amount and the part number. The amount is then never computed, and the
    // quantity may keep a minus sign.
    m_plain = true;
    m_hasPartNo = false;
    m_amount->hide();
    m_amountCaption->hide();
    m_partNo->hide();
    m_partCaption->hide();
}

void TLineDialog::setHistoryColumns(const THistoryColumns& c)
{
    m_hist = c;
    m_history->clearColumns();
    // The document number column gl_djh is always present, and the footer sums the quantity
    // column.
    m_history->addColumn(c.date, c.dateCaption, 90);
    m_history->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130);
    m_history->addColumn(c.price, c.priceCaption, 80, TGrid::ColumnKind::Number);
    m_history->addColumn(c.qty, QStringLiteral("数量"), 70, TGrid::ColumnKind::Number);
    m_history->addColumn(c.amount, QStringLiteral("总金额"), 90, TGrid::ColumnKind::Number);
    m_history->setFooter(c.qty, TGrid::FooterKind::Sum);
}

bool TLineDialog::pricesVisible() const
{
    // Prices are shown only when the session has the canSeeJj right.
    return gSession.canSeeJj;
}

void TLineDialog::amountTypedBack(double amount, double price, double qty)
{
    Q_UNUSED(price);
    // The price is the amount spread over the quantity: an amount of 100 for 8 units gives 12.5.
    // amountTyped calls this only with a non-zero quantity.
    m_price->setValue(amount / qty);
}

void TLineDialog::init()
{
    applyFormFont(this);
    // While m_filled is false, priceOrQtyChanged and unit choices do nothing, so no amount is
    // worked out from half-loaded fields.
    m_filled = false;
    m_amount->setValue(0);
    const TLineDialogValues v = load();
    m_goods = v.g_sn;
    m_baseUnit = v.baseUnit;
    m_gsn->setText(v.g_sn);
    m_gname->setText(v.g_name);
    m_ggname->setText(v.gg_name);
    m_color->setText(v.color_name);
    m_bz->setText(v.g_bz);
    m_sccs->setText(v.g_sccs);
    m_kc->setText(QString::number(v.g_kc));
    const bool colour = gParams.on(QStringLiteral("cs_ys"));
    m_color->setVisible(colour);
    m_colorCaption->setVisible(colour);
    // The unit choice needs both the dialog's own flag and the cs_fzdw parameter.
    const bool units = m_hasUnitChoice && gParams.on(QStringLiteral("cs_fzdw"));
    m_unit->setVisible(units);
    m_unitCaption->setVisible(units);
    const QString possk = gParams.value(QStringLiteral("cs_possk"));
    const bool remark = isParamOn(possk);
    m_remark->setVisible(remark);
    m_remarkCaption->setVisible(remark);
    const bool part = m_hasPartNo && gParams.on(QStringLiteral("cs_cs021"));
    m_partNo->setVisible(part);
    m_partCaption->setVisible(part);
    const bool prices = pricesVisible();
    m_price->setVisible(prices && m_hasPrice);
    m_priceCaption->setVisible(prices && m_hasPrice);
    m_orderNo->setVisible(m_hasOrderNo);
    m_orderCaption->setVisible(m_hasOrderNo);
    m_amount->setVisible(prices && !m_plain);
    m_amountCaption->setVisible(!m_plain);
    m_history->setColumnVisible(m_hist.price, prices);
    m_history->setColumnVisible(m_hist.amount, prices);
    setMoneyEditFormat(m_price);
    setMoneyEditFormat(m_amount);
    setQtyEditFormat(m_qty);
    m_history->applyFormat(QStringList{m_hist.price, m_hist.amount}, setMoneyColumnFormat);
    m_history->applyFormat(m_hist.qty, setQtyColumnFormat);
    m_history->applyFormat(m_hist.qty, setQtyFooterFormat);

    {
        // Signals are blocked so that clearing and refilling the combo does not push passing texts
        // into m_dw. m_dw is set once below. An empty units list offers the base unit alone, and a
        // unit that is not found falls back to index 0 through qMax with -1.
        const QSignalBlocker b(m_unit);
        m_unit->clear();
        m_unit->addItems(v.units.isEmpty() ? QStringList{v.baseUnit} : v.units);
        const int i = m_unit->findText(v.unit.isEmpty() ? v.baseUnit : v.unit);
        m_unit->setCurrentIndex(qMax(0, i));
    }
    m_dw->setText(m_unit->currentText());
    m_price->setValue(v.price);
    // A quantity of 0 leaves the field empty, so the clerk types into it without first deleting a
    // zero.
    if (v.qty == 0)
        m_qty->clear();
    else
        m_qty->setValue(v.qty);
    m_remark->setText(v.remark);
    m_partNo->setText(v.partNo);
    m_orderNo->setText(v.orderNo);
    m_history->setVisible(m_hasHistory);
    if (m_hasHistory) {
        // The history comes from the shared query named by historyQuery, opened for this line by
        // openHistory.
        TSharedQuery* q = F_DataModule()->query(historyQuery());
        openHistory(q);
        m_history->setModel(q);
    }
    shown(v);
    // The amount is computed once from the loaded price and quantity, only after shown(v) has run.
    m_filled = true;
    priceOrQtyChanged();
    orderTabStops();
    m_qty->setFocus();
}

namespace {

// The widgets of a layout in the order they stand in it (a box's nested rows included).
void collectWidgets(QLayout* layout, QList<QWidget*>& into)
{
    // Items that are neither a widget nor a layout, such as spacers, add nothing.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            into << w;
        else if (QLayout* inner = item->layout())
            collectWidgets(inner, into);
    }
}

} // namespace

void TLineDialog::orderTabStops()
{
    // The kinds add their own fields (打折率, 成本价, 查看图片 ...) after the frame's buttons were
    // made; Tab goes through the fields as they stand, row by row, then the history and the
    // buttons, not in the order they were made.
    QList<QWidget*> order;
    // The cells are walked row by row, then column by column, which gives the visual reading
    // order.
    for (int row = 0; row < m_fieldGrid->rowCount(); ++row) {
        for (int column = 0; column < m_fieldGrid->columnCount(); ++column) {
            QLayoutItem* item = m_fieldGrid->itemAtPosition(row, column);
            if (!item)
                continue;
            int r = 0, c = 0, rows = 1, columns = 1;
            m_fieldGrid->getItemPosition(m_fieldGrid->indexOf(item), &r, &c, &rows, &columns);
            // itemAtPosition returns a spanning item for every cell it covers. Only its own
            // top-left cell adds it, so it is listed once.
            if (r != row || c != column)
                continue; // a cell an item spans into from another
            if (QWidget* w = item->widget())
                order << w;
            else if (QLayout* inner = item->layout())
                collectWidgets(inner, order);
        }
    }
    order << m_history;
    collectWidgets(m_buttonRow, order);
    QWidget* before = nullptr;
    for (QWidget* w : std::as_const(order)) {
        // A widget that passes its focus to a proxy is judged by the proxy's policy. Labels and
        // other widgets without Tab focus are skipped.
        const QWidget* takes = w->focusProxy() ? w->focusProxy() : w;
        if (!(takes->focusPolicy() & Qt::TabFocus))
            continue;
        // Each kept widget is chained after the previous kept one, so the order runs as a single
        // sequence.
        if (before)
            setTabOrder(before, w);
        before = w;
    }
}

void TLineDialog::priceOrQtyChanged()
{
    if (!m_filled || m_plain)
        return;
    // Reading the typed text rather than the stored values lets the amount follow every keystroke.
    m_amount->setValue(amountOf(typedValue(m_price), typedValue(m_qty)));
}

void TLineDialog::amountTyped()
{
    const double qty = typedValue(m_qty);
    // A zero quantity would make the back-calculated price a division by zero, so a typed amount
    // is ignored until a quantity is entered.
    if (!m_filled || m_plain || qty == 0)
        return;
    amountTypedBack(typedValue(m_amount), typedValue(m_price), qty);
}

void TLineDialog::btnOKClick()
{
    TLineDialogValues v;
    v.g_sn = m_goods;
    v.price = typedValue(m_price);
    v.qty = typedValue(m_qty);
    v.amount = typedValue(m_amount);
    // The base unit at index 0 is saved as an empty unit.
    v.unit = m_unit->currentIndex() <= 0 ? QString() : m_unit->currentText();
    v.remark = m_remark->text().trimmed();
    v.partNo = m_partNo->text().trimmed();
    v.orderNo = m_orderNo->text().trimmed();
    // This records the questions answered 否 while save runs. They are read below.
    DeclinedQuestionWatch questions;
    const TDocOutcome r = save(v);
    if (r.refusedWithMessage()) {
        showMsg(r.message);
        // a line whose document was audited or deleted meanwhile has nothing left to mend
        if (r.stale) {
            reject();
            return;
        }
        // on to the field the message names (else the quantity): the refused figure is typed
        // again, not added to
        focusFieldNamedIn(this, r.message, m_qty);
        return;
    }
    // If save neither succeeds nor refuses with a message, the dialog stays open.
    if (r.ok) {
        accept();
        return;
    }
    // a question answered 否 (the stock goes negative, the price is below the cost ...) is a
    // figure to mend, as after a refusal: the field the question names (the quantity of a
    // question about the stock, the price of one about the price), else the quantity
    if (!questions.declined().isEmpty())
        focusFieldNamedIn(this, questions.declined(), m_qty);
}

TReturnLineInput returnLineInputOf(const QString& goods, const TLineDialogValues& v)
{
    // Only the goods, price, quantity, unit and remark are carried over. The amount, part number
    // and order number stay behind.
    TReturnLineInput in;
    in.goods = goods;
    in.price = v.price;
    in.qty = v.qty;
    in.unit = v.unit;
    in.remark = v.remark;
    return in;
}
