/*
 * Provides the dialogs for one extra unit with its prices, one extra barcode, and one
 * bill-of-materials line. Each is a TEditDialog whose save turns the edited record into a call to
 * the goods data layer and maps the result to an outcome. For the unit and barcode dialogs, the
 * context's mode decides whether the row starts empty or is loaded from pending or saved rows. The
 * unit box is refilled from the unit dictionary, and its extra first item opens the unit list
 * through a replaceable opener. While an added row is still pending, editing the conversion factor
 * rescales its prices.
 */
#include "basicdata/goodsextradialogs.h"

#include "core/common/numfmt.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "core/ui/keyedcombo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The unit list puts the same text first when it refills ComDw for spxxgl_dw, so comDwChange
// recognises the item either way.
inline const QString kNewUnitItem = QStringLiteral("增加新单位...");

TOutcome outcomeOf(const TGoodsResult& r)
{
    if (r.ok)
        return TOutcome::ok();
    // A question answered No keeps the dialog open without a message of its own.
    return TOutcome::refused(r.message);
}

// The dialogs of these lists name their buttons 保存(F5) / 退出(Esc).
// 保存(F5) and 退出(Esc); Enter only moves on to the next field (a scanned barcode ends with
// Enter), so that nothing is saved but by F5 or 保存.
void nameSaveExit(QDialog* dialog, QPushButton* ok, QPushButton* cancel)
{
    ok->setObjectName(QStringLiteral("btnSave"));
    ok->setText(QStringLiteral("保存(F5)"));
    cancel->setObjectName(QStringLiteral("btnExit"));
    cancel->setText(QStringLiteral("退出(Esc)"));
    setEnterKey(dialog, TEnterKey::NextFieldOnly);
}

// Parallel to kLevelCaptions; the five level prices are always walked by index 0 to 4 over these
// names.
const char* const kLevelNames[] = {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"};
const char* const kLevelCaptions[] = {"一级批发价：", "二级批发价：", "三级批发价：", "四级批发价：", "五级批发价："};

QList<TField> unitFields()
{
    auto money = [](const QString& name, const QString& caption) {
        return TField{name, name, caption, TFieldKind::Currency, 2};
    };
    // ComDw has an empty second name, so the edited record carries no unit, just as tsl below is
    // read back under pl_sl; save takes the unit from the box instead.
    QList<TField> f = {
        {QStringLiteral("ComDw"), QString(), QStringLiteral("单        位："), TFieldKind::Choice},
        {QStringLiteral("g_zhxs"), QStringLiteral("g_zhxs"), QStringLiteral("转换系数："), TFieldKind::Currency, 4},
        {QStringLiteral("g_sptm"), QStringLiteral("g_sptm"), QStringLiteral("商品条码："), TFieldKind::Text, 64},
        money(QStringLiteral("g_jj"), QStringLiteral("预设进价：")),
        money(QStringLiteral("g_sj"), QStringLiteral("预设售价：")),
    };
    for (int i = 0; i < 5; ++i)
        f << money(QString::fromLatin1(kLevelNames[i]), QString::fromUtf8(kLevelCaptions[i]));
    f << money(QStringLiteral("g_lsj"), QStringLiteral("零  售  价："));
    return f;
}

// Fills the barcode and every price field; dw_name and id are not part of the record.
TRecord unitRecord(const TExtraUnit& u)
{
    TRecord r;
    r.set(QStringLiteral("g_zhxs"), u.g_zhxs);
    r.set(QStringLiteral("g_sptm"), u.g_sptm);
    r.set(QStringLiteral("g_jj"), u.g_jj);
    r.set(QStringLiteral("g_sj"), u.g_sj);
    const double levels[] = {u.g_sj1, u.g_sj2, u.g_sj3, u.g_sj4, u.g_sj5};
    for (int i = 0; i < 5; ++i)
        r.set(QString::fromLatin1(kLevelNames[i]), levels[i]);
    r.set(QStringLiteral("g_lsj"), u.g_lsj);
    return r;
}

// The reverse of unitRecord, with the barcode trimmed; id and dw_name keep their defaults for save
// to set.
TExtraUnit unitFrom(const TRecord& r)
{
    TExtraUnit u;
    u.g_zhxs = r.value(QStringLiteral("g_zhxs")).toDouble();
    u.g_sptm = r.text(QStringLiteral("g_sptm")).trimmed();
    u.g_jj = r.value(QStringLiteral("g_jj")).toDouble();
    u.g_sj = r.value(QStringLiteral("g_sj")).toDouble();
    double* levels[] = {&u.g_sj1, &u.g_sj2, &u.g_sj3, &u.g_sj4, &u.g_sj5};
    for (int i = 0; i < 5; ++i)
        *levels[i] = r.value(QString::fromLatin1(kLevelNames[i])).toDouble();
    u.g_lsj = r.value(QStringLiteral("g_lsj")).toDouble();
    return u;
}

// Pending modes make the loads read pending rows; add modes skip loading altogether.
bool pendingMode(TExtraRowMode m)
{
    return m == TExtraRowMode::AddPending || m == TExtraRowMode::ModifyPending;
}

bool addMode(TExtraRowMode m)
{
    return m == TExtraRowMode::AddPending || m == TExtraRowMode::AddSaved;
}

TGoodsDictListOpener& dictOpener()
{
    static TGoodsDictListOpener opener;
    return opener;
}

} // namespace

void setGoodsDictListOpener(TGoodsDictListOpener opener)
{
    dictOpener() = std::move(opener);
}

// Without an opener the user gets a message and an empty string comes back, which leaves the unit
// box with no selection.
QString openGoodsDictList(QWidget* parent, TGoodsDict dict)
{
    if (dictOpener())
        return dictOpener()(parent, dict);
    static const char* const names[] = {"颜色信息", "单位信息", "货架信息"};
    showMsg(QStringLiteral("“%1”功能尚未提供。").arg(QString::fromUtf8(names[int(dict)])));
    return QString();
}

// ---------------------------------------------------------------------------------------------

TF_Spxxgl_Dw::TF_Spxxgl_Dw(const TExtraRowContext& context, QWidget* parent)
    : TEditDialog({QStringLiteral("F_Spxxgl_Dw"), QStringLiteral("辅助单位设置"), QString(), unitFields()}, parent), m_ctx(context)
{
    nameSaveExit(this, btnOK, btnCancel);
    auto* note1 = new QLabel(QStringLiteral("不同级别的客户对应不同的批发价格。\n零级别的客户使用预设售价。"), this);
    auto* note2 = new QLabel(QStringLiteral("零售价不参与任何业务，可以打印。"), this);
    for (QLabel* l : {note1, note2})
        l->setStyleSheet(QStringLiteral("color: blue;"));
    m_form->addRow(QString(), note1);
    m_form->addRow(QString(), note2);

    // The unit list opened from here finds this name and refills ComDw in this dialog.
    gHandOff.callerForm = QStringLiteral("spxxgl_dw");
    for (const char* name : {"g_jj", "g_sj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5", "g_lsj"})
        setMoneyEditFormat(m_fields.control<TCurrencyEdit>(QString::fromLatin1(name)));
    // The five level prices and the first note show only when parameter cs_cs013 is on; hidden
    // values are still loaded and saved.
    const bool levels = isParamOn(gParams.value(QStringLiteral("cs_cs013")));
    for (const char* name : kLevelNames)
        m_form->setRowVisible(m_fields.control(QString::fromLatin1(name)), levels);
    m_form->setRowVisible(note1, levels);

    TExtraUnit start;
    QString unit;
    // Add modes start from a default TExtraUnit with no unit; otherwise the row is read by rowId.
    if (!addMode(m_ctx.mode)) {
        start = loadExtraUnit(m_ctx.rowId, pendingMode(m_ctx.mode));
        unit = start.dw_name;
    }
    fillUnits(unit);
    m_fields.load(unitRecord(start));

    auto* dw = m_fields.control<QComboBox>(QStringLiteral("ComDw"));
    // activated fires only on a user's choice, so the clearing and refilling done in comDwChange
    // does not trigger it again.
    connect(dw, &QComboBox::activated, this, [this] { comDwChange(); });
    auto* factor = m_fields.control<TCurrencyEdit>(QStringLiteral("g_zhxs"));
    connect(factor, &QLineEdit::textEdited, this, [this] { factorEdited(); });
    connect(factor, &TCurrencyEdit::valueEdited, this, [this] { factorEdited(); });
}

void TF_Spxxgl_Dw::fillUnits(const QString& select)
{
    auto* dw = m_fields.control<QComboBox>(QStringLiteral("ComDw"));
    dw->clear();
    dw->addItem(kNewUnitItem);
    dw->addItems(goodsDictNames(TGoodsDict::Unit));
    // Item 0 is always the new-unit item; an empty or unknown name leaves no unit selected, since
    // findText returns -1.
    dw->setCurrentIndex(select.isEmpty() ? -1 : dw->findText(select));
}

void TF_Spxxgl_Dw::comDwChange()
{
    auto* dw = m_fields.control<QComboBox>(QStringLiteral("ComDw"));
    if (dw->count() == 0) {
        showMsg(QStringLiteral("请添加商品单位！"));
        return;
    }
    if (dw->currentText() != kNewUnitItem)
        return;
    // The new-unit item is deselected first, so it cannot end up saved as the unit when the list
    // returns nothing.
    dw->setCurrentIndex(-1);
    const QString chosen = openGoodsDictList(this, TGoodsDict::Unit);
    // Set again after the list returns, so that a later list opened from here still writes back
    // into this dialog.
    gHandOff.callerForm = QStringLiteral("spxxgl_dw");
    fillUnits(chosen);
}

void TF_Spxxgl_Dw::factorEdited()
{
    // Only a row being added and not yet saved is rescaled; other modes keep the prices as typed.
    if (m_ctx.mode != TExtraRowMode::AddPending)
        return;
    const TRecord now = m_fields.store();
    // The rescale takes the current prices, the factor just typed and the goods item's own prices
    // from the context.
    const TExtraUnit scaled = scaleExtraUnitPrices(unitFrom(now), now.value(QStringLiteral("g_zhxs")).toDouble(), m_ctx.goodsPrices);
    TRecord prices = unitRecord(scaled);
    prices.remove(QStringLiteral("g_zhxs")); // the edit being typed in keeps its text
    // The barcode is left out too, so a barcode already typed is not overwritten.
    prices.remove(QStringLiteral("g_sptm"));
    m_fields.load(prices);
}

TOutcome TF_Spxxgl_Dw::save(const TRecord& values)
{
    TExtraUnit u = unitFrom(values);
    u.id = m_ctx.rowId;
    // The unit is the box's text, which is empty when nothing is selected.
    u.dw_name = m_fields.control<QComboBox>(QStringLiteral("ComDw"))->currentText();
    return outcomeOf(saveExtraUnit(m_ctx.mode, u, m_ctx.owner));
}

// ---------------------------------------------------------------------------------------------

TF_Spxxgl_Tm::TF_Spxxgl_Tm(const TExtraRowContext& context, QWidget* parent)
    : TEditDialog({QStringLiteral("F_Spxxgl_Tm"), QStringLiteral("一品多码设置"), QString(),
                   {{QStringLiteral("g_sptm"), QStringLiteral("g_sptm"), QStringLiteral("商品条码："), TFieldKind::Text, 60},
                    {QStringLiteral("g_tmbz"), QStringLiteral("g_tmbz"), QStringLiteral("条码备注："), TFieldKind::Text, 16}}},
                  parent),
      m_ctx(context)
{
    nameSaveExit(this, btnOK, btnCancel);
    auto* note = new QLabel(QStringLiteral("条码备注在商品销售或POS销售时会出现在商品名称后面"), this);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    m_form->addRow(QString(), note);
    // In the other modes both fields are loaded from the row with rowId; add modes start empty.
    if (!addMode(m_ctx.mode)) {
        const TExtraBarcode b = loadExtraBarcode(m_ctx.rowId, pendingMode(m_ctx.mode));
        m_fields.setValue(QStringLiteral("g_sptm"), b.g_sptm);
        m_fields.setValue(QStringLiteral("g_tmbz"), b.g_tmbz);
    }
    m_fields.control(QStringLiteral("g_sptm"))->setFocus();
}

TOutcome TF_Spxxgl_Tm::save(const TRecord& values)
{
    TExtraBarcode b;
    b.id = m_ctx.rowId;
    b.g_sptm = values.text(QStringLiteral("g_sptm")).trimmed();
    b.g_tmbz = values.text(QStringLiteral("g_tmbz")).trimmed();
    return outcomeOf(saveExtraBarcode(m_ctx.mode, b, m_ctx.owner));
}

// ---------------------------------------------------------------------------------------------

TF_Spxxgl_Sele::TF_Spxxgl_Sele(const QString& mode, const QString& component, const QString& context, qint64 lineId,
                               QWidget* parent)
    : TEditDialog({QStringLiteral("F_Spxxgl_Sele"), QStringLiteral("修改配料"), QStringLiteral("商品信息"),
                   {{QStringLiteral("tsl"), QStringLiteral("pl_sl"), QStringLiteral("配料数量："), TFieldKind::Currency, 2}}},
                  parent),
      m_mode(mode), m_component(component), m_context(context), m_lineId(lineId)
{
    btnOK->setText(QStringLiteral("确定(F5)"));
    btnCancel->setText(QStringLiteral("退出(Esc)"));
    // The component's details are shown as labels, with the stock formatted by the quantity column
    // pattern.
    const TBomComponentInfo info = bomComponentInfo(component);
    const struct
    {
        const char* name;
        const char* caption;
        QString text;
    } labels[] = {
        {"gsn", "商品编号：", info.g_sn},        {"gname", "商品名称：", info.g_name},
        {"ggname", "规格型号：", info.gg_name},  {"dwname", "单        位：", info.dw_name},
        {"gsccs", "生产厂商：", info.g_sccs},    {"colorname", "颜        色：", info.color_name},
        {"gkc", "当前库存：", formatFloat(qtyColumnPattern(), info.g_kc)}, {"gbz", "备        注：", info.g_bz},
    };
    // insertRow with a growing index puts the labels in table order above the quantity field the
    // form already holds.
    int row = 0;
    for (const auto& l : labels)
        m_form->insertRow(row++, QString::fromUtf8(l.caption), namedLabel(m_group, QString::fromLatin1(l.name), l.text));
    auto* note = new QLabel(QStringLiteral("注：配料选择后，生产或销售产品时配料数量将从库存中减去"), this);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    m_form->addRow(QString(), note);

    auto* tsl = m_fields.control<TCurrencyEdit>(QStringLiteral("tsl"));
    setQtyEditFormat(tsl);
    tsl->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Only mode "add" adds, starting at quantity 1 under the title 添加配料. Any other mode edits the
    // line with m_lineId, starting from its stored quantity.
    if (m_mode == QStringLiteral("add")) {
        setWindowTitle(QStringLiteral("添加配料"));
        tsl->setValue(1);
    } else {
        tsl->setValue(bomLineQuantity(m_lineId));
    }
    tsl->setFocus();
}

TOutcome TF_Spxxgl_Sele::save(const TRecord& values)
{
    // The field tsl is read back under its record name pl_sl.
    const double qty = values.value(QStringLiteral("pl_sl")).toDouble();
    if (m_mode == QStringLiteral("add"))
        return outcomeOf(addBomLine(m_context, m_component, qty));
    return outcomeOf(modifyBomLine(m_lineId, qty));
}
