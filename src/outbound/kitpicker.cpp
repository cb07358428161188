/*
 * Lets the operator pick a kit item and a number of kits. The upper grid lists kits matching the
 * search text, and the lower grid lists the components of the highlighted kit. The bottom row
 * shows the chosen kit and the kit count. init() must run before the dialog is shown, because the
 * constructor only builds widgets; every change of the search text runs init() again. Both grids
 * are fed from lists fetched in full and served page by page from memory through TPagedRowsModel
 * sources. 确定 or a double click passes the kit and count to kitPickerAccept, and choice() reports
 * the result after the dialog closes.
 */
#include "outbound/kitpicker.h"

#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "forms/formkit.h"
#include "forms/goodspicker.h"
#include "widgets/grid.h"
#include "widgets/keys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Field names of the kit model, in the same order as the values each row of init()'s source lists;
// a change to one needs the same change to the other.
const QStringList kKitFields = {QStringLiteral("g_sn"),  QStringLiteral("g_name"), QStringLiteral("dw_name"),
                                QStringLiteral("gg_name"), QStringLiteral("color_name"), QStringLiteral("g_jj"),
                                QStringLiteral("g_sj"),  QStringLiteral("g_pjjj"), QStringLiteral("kc_sl")};
// Field names of the component model, matched in order by the values setPlxx() lists for each
// component.
const QStringList kComponentFields = {QStringLiteral("pl_gsn"), QStringLiteral("g_name"), QStringLiteral("dw_name"),
                                      QStringLiteral("gg_name"), QStringLiteral("pl_sl"), QStringLiteral("g_kc")};
} // namespace

// Builds the search row, the two grids, the kit labels with the count edit and the OK/cancel row;
// no data is read until init() runs.
TF_Spxs_Clsele::TF_Spxs_Clsele(const QString& mode, QWidget* parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("F_Spxs_Clsele"));
    setWindowTitle(QStringLiteral("商品套料选择"));
    resize(820, 560);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("输入商品编号或名称查询：")));
    m_key = namedEdit(this, QStringLiteral("tkey"), 32);
    top->addWidget(m_key, 1);
    top->addWidget(new QLabel(QStringLiteral("单击商品即可选中，双击确定选择")));
    root->addLayout(top);

    m_kits = new TGrid(this);
    m_kits->setObjectName(QStringLiteral("cxGridView"));
    m_kits->setReadOnly(true);
    m_kits->setAutoColumnWidths(true);
    m_kits->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    m_kits->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 170);
    m_kits->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    m_kits->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    m_kits->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    m_kits->addColumn(QStringLiteral("g_jj"), QStringLiteral("参考进价"), 80, TGrid::ColumnKind::Number);
    m_kits->addColumn(QStringLiteral("g_sj"), QStringLiteral("预设售价"), 80, TGrid::ColumnKind::Number);
    m_kits->addColumn(QStringLiteral("g_pjjj"), QStringLiteral("成本价"), 80, TGrid::ColumnKind::Number);
    m_kits->addColumn(QStringLiteral("kc_sl"), QStringLiteral("库存数"), 70, TGrid::ColumnKind::Number);
    m_kits->setFooter(QStringLiteral("g_sn"), TGrid::FooterKind::Count, QStringLiteral("记录数："));
    m_kitModel = new TPagedRowsModel(kKitFields, this);
    root->addWidget(m_kits, 3);

    m_components = new TGrid(this);
    m_components->setObjectName(QStringLiteral("cxGrid1View"));
    m_components->setReadOnly(true);
    m_components->setAutoColumnWidths(true);
    m_components->addColumn(QStringLiteral("pl_gsn"), QStringLiteral("配料编号"), 100);
    m_components->addColumn(QStringLiteral("g_name"), QStringLiteral("配料名称"), 170);
    m_components->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    m_components->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    m_components->addColumn(QStringLiteral("pl_sl"), QStringLiteral("数量"), 70, TGrid::ColumnKind::Number);
    m_components->addColumn(QStringLiteral("g_kc"), QStringLiteral("当前库存"), 80, TGrid::ColumnKind::Number);
    m_components->setFooter(QStringLiteral("pl_gsn"), TGrid::FooterKind::Count, QStringLiteral("记录数："));
    m_componentModel = new TPagedRowsModel(kComponentFields, this);
    root->addWidget(m_components, 2);

    auto* bottom = new QGridLayout;
    bottom->addWidget(new QLabel(QStringLiteral("商品编号：")), 0, 0);
    bottom->addWidget(m_gsn = namedLabel(this, QStringLiteral("gsn"), QString()), 0, 1);
    bottom->addWidget(new QLabel(QStringLiteral("商品名称：")), 0, 2);
    bottom->addWidget(m_gname = namedLabel(this, QStringLiteral("gname"), QString()), 0, 3);
    bottom->addWidget(new QLabel(QStringLiteral("出库套数：")), 0, 4);
    m_qty = new TCurrencyEdit(this);
    m_qty->setObjectName(QStringLiteral("tsl"));
    m_qty->setMaxInputLength(9);
    bottom->addWidget(m_qty, 0, 5);
    bottom->setColumnStretch(3, 1);
    root->addLayout(bottom);
    TOkCancelRow row = okCancelRow(this);
    row.ok->setObjectName(QStringLiteral("btnOK"));
    root->addLayout(row.row);

    connect(row.ok, &QPushButton::clicked, this, &TF_Spxs_Clsele::btnOKClick);
    // Every keystroke in the search edit reloads the kit list and clears the labels through
    // init().
    connect(m_key, &QLineEdit::textChanged, this, [this] { init(); });
    connect(m_kits, &TGrid::currentRowChanged, this, &TF_Spxs_Clsele::setPlxx);
    // A double click takes the row at once, the same as 确定.
    connect(m_kits, &TGrid::rowDoubleClicked, this, &TF_Spxs_Clsele::btnOKClick);
}

// Reloads the kit list for the trimmed search text and sets column visibility and formats from the
// mode, the session and the parameters. It ends by refreshing the components for whichever row is
// current.
void TF_Spxs_Clsele::init()
{
    applyFormFont(this);
    // A reload drops an earlier choice, and the labels stay empty until setPlxx() finds a current
    // row.
    m_chosen = false;
    m_gsn->clear();
    m_gname->clear();
    // The count goes back to 1 when it is empty or when the reload did not come from typing in the
    // search edit, so a count entered while the operator types a search is kept.
    if (m_qty->text().isEmpty() || !m_key->hasFocus())
        m_qty->setValue(1);
    setQtyEditFormat(m_qty);
    // Mode "bmly" shows the cost price and hides the preset sale price; any other mode, such as
    // "spxs", does the reverse.
    const bool issue = m_mode == QLatin1String("bmly");
    m_kits->setColumnVisible(QStringLiteral("g_sj"), !issue);
    m_kits->setColumnVisible(QStringLiteral("g_pjjj"), issue);
    m_kits->setColumnVisible(QStringLiteral("g_jj"), gSession.canSeeJj);
    m_kits->setColumnVisible(QStringLiteral("color_name"), gParams.on(QStringLiteral("cs_ys")));
    m_kits->applyFormat(QStringList{QStringLiteral("g_jj"), QStringLiteral("g_sj"), QStringLiteral("g_pjjj")},
                        setMoneyColumnFormat);
    m_kits->applyFormat(QStringLiteral("kc_sl"), setQtyColumnFormat);
    m_components->applyFormat(QStringList{QStringLiteral("pl_sl"), QStringLiteral("g_kc")}, setQtyColumnFormat);
    m_rows = kitPickerList(m_key->text().trimmed());
    // The source lambda holds its own copy of the rows, so it does not reach back into the dialog.
    const QList<TKitRow> rows = m_rows;
    m_kitModel->setSource(
        [rows](int offset, int limit) {
            QList<QVariantList> out;
            // Serves one page from the in-memory list. With 45 rows, offset 40 and limit 20 give
            // rows 40 to 44, and an offset past the end gives an empty page.
            for (int i = offset; i < rows.size() && i < offset + limit; ++i) {
                const TKitRow& r = rows.at(i);
                out << QVariantList{r.g_sn, r.g_name, r.dw_name, r.gg_name, r.color_name, r.g_jj, r.g_sj, r.g_pjjj, r.kc_sl};
            }
            return out;
        },
        int(rows.size()));
    m_kits->setModel(m_kitModel);
    setPlxx();
}

// Shows the current kit's number and name in the labels and loads its components. The number label
// is what 确定 and choice() read.
void TF_Spxs_Clsele::setPlxx()
{
    // With no kits, the component grid gets an empty source of count 0 and the labels stay as
    // init() cleared them, so 确定 does nothing.
    if (m_kits->rowCount() == 0) {
        m_componentModel->setSource([](int, int) { return QList<QVariantList>(); }, 0);
        m_components->setModel(m_componentModel);
        return;
    }
    const QString kit = m_kits->currentText(QStringLiteral("g_sn"));
    m_gsn->setText(kit);
    m_gname->setText(m_kits->currentText(QStringLiteral("g_name")));
    const QList<TKitComponent> parts = kitComponents(kit);
    m_componentModel->setSource(
        [parts](int offset, int limit) {
            QList<QVariantList> out;
            for (int i = offset; i < parts.size() && i < offset + limit; ++i) {
                const TKitComponent& c = parts.at(i);
                out << QVariantList{c.pl_gsn, c.g_name, c.dw_name, c.gg_name, c.pl_sl, c.g_kc};
            }
            return out;
        },
        int(parts.size()));
    m_components->setModel(m_componentModel);
}

// Accepts only when a kit is shown and kitPickerAccept agrees to the kit and count. Any refusal
// leaves the dialog open, and a refusal that has a message shows it first.
void TF_Spxs_Clsele::btnOKClick()
{
    if (m_gsn->text().isEmpty())
        return;
    const TDocOutcome r = kitPickerAccept(m_gsn->text(), m_qty->value());
    if (r.refusedWithMessage()) {
        showMsg(r.message);
        return;
    }
    if (!r.ok)
        return;
    m_chosen = true;
    gHandOff.context = QStringLiteral("ok");
    accept();
}

// Reads the labels and count as they are when called. Kit, name and count are filled even when
// nothing was accepted, so callers must check chosen first.
TKitChoice TF_Spxs_Clsele::choice() const
{
    TKitChoice c;
    c.chosen = m_chosen;
    c.kit = m_gsn->text();
    c.kitName = m_gname->text();
    c.qty = m_qty->value();
    return c;
}

// The dialog lives on the stack until the function returns, so choice() can still read its widgets
// after the modal run ends.
TKitChoice execKitPicker(QWidget* parent, const QString& mode)
{
    TF_Spxs_Clsele dlg(mode, parent);
    dlg.init();
    execDialog(&dlg);
    return dlg.choice();
}
