/*
 * Builds the small modal dialogs the goods list uses to change many goods at once, or one field of
 * one item: set a category, batch delete, set a minimum stock, define a wholesale price level,
 * edit a short code and move a category in the tree. Each dialog gathers input, and its button
 * handler calls a goods-core function that returns a result. A refusal that carries a message is
 * shown, and the dialog accepts only on success. The exec* wrappers build the dialog on the stack,
 * run it through execDialog and turn the outcome into Accepted or Rejected, so the goods window
 * reloads only after a change. The category dialog only picks a category; its wrapper applies the
 * choice after the dialog closes.
 */
#include "basicdata/goodsbatch.h"

#include "basicdata/buttonrow.h"

#include "core/db/dbo.h"
#include "core/basicdata/goods.h"
#include "core/basicdata/goodstree.h"
#include "core/common/prompt.h"
#include "forms/formkit.h"
#include "widgets/dbtree.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// 保存/确定 (F5) and 退出(Esc); Enter moves nowhere.
QPushButton* buttonRow(QDialog* d, QVBoxLayout* v, const char* okName, const QString& okCaption)
{
    QPushButton* ok = saveExitRow(d, v, QString::fromLatin1(okName), okCaption);
    // Set after the row exists, so Enter in a field never reaches the confirm button; only F5 or a
    // click confirms.
    setEnterKey(d, TEnterKey::Ignore);
    return ok;
}

// Builds a read-only category tree over a named shared query. Nodes are keyed by gc_key, parented
// by gc_pid and captioned by gc_name.
TDbTree* categoryTree(QWidget* parent, const char* query)
{
    auto* tree = new TDbTree(parent);
    tree->setObjectName(QStringLiteral("DBTreeView"));
    tree->setFields(QStringLiteral("gc_key"), QStringLiteral("gc_pid"),
                    QStringLiteral("gc_name"));
    // Clicks only select here; this tree offers no renaming.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setQuery(F_DataModule()->query(QString::fromLatin1(query)));
    // Selecting the first node gives the tree a valid current index. The expand call below needs
    // it, and so does TF_Spxxgl_Move, which reads the current key straight after construction.
    tree->selectFirst();
    tree->expand(tree->currentIndex());
    return tree;
}

QLabel* countLabel(QWidget* parent, int n)
{
    // The count of selected goods, under the object name lNum.
    return namedLabel(parent, QStringLiteral("lNum"), QString::number(n));
}

// Shows the core's message only for a refusal that carries one. Success and silent refusals show
// nothing here, so callers that report success show their own message.
void showOutcome(const TGoodsResult& r)
{
    if (r.refusedWithMessage())
        showMsg(r.message);
}

} // namespace

// ---- 修改商品类别 ------------------------------------------------------------------------------

TF_Spxxgl_Class::TF_Spxxgl_Class(int selectedCount, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Spxxgl_Class"));
    setWindowTitle(QStringLiteral("修改商品类别"));
    resize(360, 460);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("选择商品个数："), countLabel(this, selectedCount));
    // Starts empty; the tree's click handler fills it.
    m_class = namedLabel(this, QStringLiteral("lClass"), QString());
    form->addRow(QStringLiteral("选择商品类别："), m_class);
    v->addLayout(form);
    m_tree = categoryTree(this, "Q_GClassA");
    v->addWidget(m_tree, 1);
    // A click records both the caption and the category's gc_sn. The code, not the name, is what
    // btnSaveClick checks and what the wrapper applies.
    connect(m_tree, &TDbTree::nodeClicked, this, [this] {
        m_class->setText(m_tree->currentValue(QStringLiteral("gc_name")).toString());
        m_code = m_tree->currentValue(QStringLiteral("gc_sn")).toString();
    });
    connect(buttonRow(this, v, "btnSave", QStringLiteral("确定(F5)")), &QPushButton::clicked, this,
            &TF_Spxxgl_Class::btnSaveClick);
    applyFormFont(this);
}

void TF_Spxxgl_Class::btnSaveClick()
{
    // m_code is filled only by a click, so even the first node, current from the start, must be
    // clicked before this accepts.
    if (m_code.isEmpty()) {
        showMsg(QStringLiteral("请选择商品类别！"));
        return;
    }
    accept();
}

// The dialog only picks a category. setGoodsCategory applies it to every id after acceptance.
// Cancelling writes nothing and returns Rejected, and a refused change also returns Rejected, so
// the goods window reloads only after a real change.
int execGoodsClassDialog(QWidget* parent, const QList<qint64>& ids)
{
    TF_Spxxgl_Class dlg(ids.size(), parent);
    if (execDialog(&dlg) != QDialog::Accepted)
        return QDialog::Rejected;
    const TGoodsResult r = setGoodsCategory(ids, dlg.chosenCode());
    showOutcome(r);
    return r.ok ? QDialog::Accepted : QDialog::Rejected;
}

// ---- 批量删除商品 ------------------------------------------------------------------------------

TF_Spxxgl_Dele::TF_Spxxgl_Dele(const QStringList& sns, QWidget* parent) : QDialog(parent), m_sns(sns)
{
    setObjectName(QStringLiteral("F_Spxxgl_Dele"));
    setWindowTitle(QStringLiteral("批量删除商品"));
    resize(520, 400);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("选择商品个数："), countLabel(this, sns.size()));
    v->addLayout(form);
    for (const QString& t : {QStringLiteral("已经发生业务的商品不会删除，"), QStringLiteral("商品删除之后无法恢复，"),
                             QStringLiteral("请确认无误后点击“确认删除”按钮。")}) {
        auto* l = new QLabel(t, this);
        l->setStyleSheet(QStringLiteral("color:red;"));
        v->addWidget(l);
    }
    v->addWidget(new QLabel(QStringLiteral("删除结果提示"), this));
    m_note = new QTextEdit(this);
    m_note->setObjectName(QStringLiteral("tnote"));
    m_note->setReadOnly(true);
    v->addWidget(m_note, 1);
    connect(buttonRow(this, v, "btnDele", QStringLiteral("确认删除(F5)")), &QPushButton::clicked, this,
            &TF_Spxxgl_Dele::btnDeleClick);
    applyFormFont(this);
}

void TF_Spxxgl_Dele::btnDeleClick()
{
    // When the result reports nothing was asked, the handler returns and leaves the note and the
    // button as they were, so the user can try again.
    const TGoodsBatchDeleteResult r = deleteGoodsBatch(m_sns);
    if (!r.asked)
        return;
    // The core's per-goods report lines go into the read-only note, one per line.
    m_note->setPlainText(r.lines.join(QLatin1Char('\n')));
    // Added up across runs; in practice the button is disabled after the first, so this holds one
    // run's count.
    m_deleted += r.deleted;
    // one run per opening: the goods that went are not offered again
    findChild<QPushButton*>(QStringLiteral("btnDele"))->setEnabled(false);
    showMsg(r.summary);
}

// The dialog's own exit code is ignored. The goods window is told to reload whenever at least one
// item was deleted, however the dialog was closed.
int execGoodsBatchDeleteDialog(QWidget* parent, const QStringList& snsInSelectionOrder)
{
    TF_Spxxgl_Dele dlg(snsInSelectionOrder, parent);
    execDialog(&dlg);
    return dlg.deletedCount() > 0 ? QDialog::Accepted : QDialog::Rejected;
}

// ---- 批量设置库存下限 --------------------------------------------------------------------------

TF_Spxxgl_Zdkc::TF_Spxxgl_Zdkc(const QList<qint64>& ids, QWidget* parent) : QDialog(parent), m_ids(ids)
{
    setObjectName(QStringLiteral("F_Spxxgl_Zdkc"));
    setWindowTitle(QStringLiteral("批量设置库存下限"));
    resize(320, 150);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("选择商品个数："), countLabel(this, ids.size()));
    m_value = new QDoubleSpinBox(this);
    m_value->setObjectName(QStringLiteral("tsl"));
    m_value->setDecimals(2);
    // Two decimals from 0 to 999999.99; the core receives the value as a double.
    m_value->setRange(0, 999999.99);
    m_value->setValue(0);
    form->addRow(QStringLiteral("库存下限："), m_value);
    v->addLayout(form);
    connect(buttonRow(this, v, "btnDele", QStringLiteral("确认(F5)")), &QPushButton::clicked, this,
            &TF_Spxxgl_Zdkc::btnDeleClick);
    applyFormFont(this);
}

void TF_Spxxgl_Zdkc::btnDeleClick()
{
    // The handler keeps the name btnDeleClick but sets the minimum stock of every selected id to
    // the spin box value.
    const TGoodsResult r = setGoodsMinimumStock(m_ids, m_value->value());
    showOutcome(r);
    if (!r.ok)
        return;
    // The count shown is the number of ids passed in, not a count reported by the core.
    showMsg(QStringLiteral("成功修改：") + QString::number(m_ids.size()) + QStringLiteral("  个商品信息。"));
    accept();
}

int execGoodsMinStockDialog(QWidget* parent, const QList<qint64>& ids)
{
    TF_Spxxgl_Zdkc dlg(ids, parent);
    // Accepted only when btnDeleClick accepted after the core reported success.
    return execDialog(&dlg);
}

// ---- 批量定义批发价 ----------------------------------------------------------------------------

TF_Spxxgl_Pfj::TF_Spxxgl_Pfj(const QString& gcSn, const QString& gcName, QWidget* parent) : QDialog(parent), m_gcSn(gcSn)
{
    setObjectName(QStringLiteral("F_Spxxgl_Pfj"));
    setWindowTitle(QStringLiteral("批量定义批发价"));
    resize(360, 240);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("当前类别："), namedLabel(this, QStringLiteral("lbName"), gcName));
    auto combo = [this](const char* name, const QStringList& items) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        return c;
    };
    // The level list is shared. The target combo offers the five levels plus 预设售价. The base combo
    // offers 预设售价, the five levels and three cost bases. Their texts go to setGoodsLevelPrice as
    // shown, so these strings are what the core matches on.
    const QStringList levels = {QStringLiteral("一级批发价"), QStringLiteral("二级批发价"), QStringLiteral("三级批发价"),
                                QStringLiteral("四级批发价"), QStringLiteral("五级批发价")};
    m_range = combo("comFw", {QStringLiteral("当前类别"), QStringLiteral("全部商品")});
    m_level = combo("comJb", levels + QStringList{QStringLiteral("预设售价")});
    m_base = combo("comJs", QStringList{QStringLiteral("预设售价")} + levels
                                + QStringList{QStringLiteral("预设进价"), QStringLiteral("上次进价"), QStringLiteral("成本均价")});
    // Four decimals from 0 to 9999, starting at 1 so the level equals the base. Following the
    // form's hint, a factor of 0.8500 on a base of 100 gives a level price of 85.
    m_factor = new QDoubleSpinBox(this);
    m_factor->setObjectName(QStringLiteral("tjgbl"));
    m_factor->setDecimals(4);
    m_factor->setRange(0, 9999);
    m_factor->setValue(1);
    form->addRow(QStringLiteral("批发价定义范围："), m_range);
    form->addRow(QStringLiteral("批发价级别："), m_level);
    form->addRow(QStringLiteral("计算基数："), m_base);
    form->addRow(QStringLiteral("比例："), m_factor);
    v->addLayout(form);
    v->addWidget(new QLabel(QStringLiteral("批发价=预设售价 X 0.xxxx 的格式"), this));
    connect(buttonRow(this, v, "btnSave", QStringLiteral("保存(F5)")), &QPushButton::clicked, this,
            &TF_Spxxgl_Pfj::btnSaveClick);
    applyFormFont(this);
}

void TF_Spxxgl_Pfj::btnSaveClick()
{
    // Index 0 (当前类别) passes the category's sn. Index 1 (全部商品) passes an empty string for the
    // category.
    const QString category = m_range->currentIndex() == 0 ? m_gcSn : QString();
    const TGoodsResult r = setGoodsLevelPrice(m_level->currentText(), m_base->currentText(), m_factor->value(), category);
    showOutcome(r);
    if (r.ok)
        accept();
}

int execGoodsLevelPriceDialog(QWidget* parent, const QString& gcSn, const QString& gcName)
{
    TF_Spxxgl_Pfj dlg(gcSn, gcName, parent);
    return execDialog(&dlg);
}

// ---- 简码修改 ----------------------------------------------------------------------------------

TF_Spxxgl_JmModi::TF_Spxxgl_JmModi(qint64 id, const QString& name, const QString& code, QWidget* parent)
    : QDialog(parent), m_id(id)
{
    setObjectName(QStringLiteral("F_Spxxgl_JmModi"));
    setWindowTitle(QStringLiteral("简码修改"));
    resize(340, 140);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品名称："), namedLabel(this, QStringLiteral("lName"), name));
    m_code = namedEdit(this, QStringLiteral("tjm"), 20);
    m_code->setText(code);
    // Limited to 20 characters, with typed characters filtered by the shared form helper.
    filterTypedChars(m_code);
    form->addRow(QStringLiteral("名称简码："), m_code);
    v->addLayout(form);
    connect(buttonRow(this, v, "btnSave", QStringLiteral("保存(F5)")), &QPushButton::clicked, this,
            &TF_Spxxgl_JmModi::btnSaveClick);
    applyFormFont(this);
}

void TF_Spxxgl_JmModi::btnSaveClick()
{
    // The code goes to the core as typed; nothing here trims it.
    const TGoodsResult r = setGoodsShortCode(m_id, m_code->text());
    showOutcome(r);
    if (r.ok)
        accept();
}

int execGoodsShortCodeDialog(QWidget* parent, qint64 id, const QString& name, const QString& code)
{
    TF_Spxxgl_JmModi dlg(id, name, code, parent);
    return execDialog(&dlg);
}

// ---- 商品类别移动 ------------------------------------------------------------------------------

TF_Spxxgl_Move::TF_Spxxgl_Move(int categoryKey, QWidget* parent) : QDialog(parent), m_key(categoryKey)
{
    setObjectName(QStringLiteral("F_Spxxgl_Move"));
    setWindowTitle(QStringLiteral("商品类别移动"));
    resize(380, 480);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("将商品类别："),
                 namedLabel(this, QStringLiteral("lgcname"), goodsClassByKey(categoryKey).gc_name));
    m_targetName = namedLabel(this, QStringLiteral("leibie"), QString());
    form->addRow(QStringLiteral("所选类别："), m_targetName);
    v->addLayout(form);
    v->addWidget(new QLabel(QStringLiteral("移动到下面选中类别的："), this));
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("comLb"));
    m_mode->addItems({QStringLiteral("下级类别"), QStringLiteral("同级下一行"), QStringLiteral("同级上一行")});
    v->addWidget(m_mode);
    m_tree = categoryTree(this, "Q_GClassA");
    v->addWidget(m_tree, 1);
    // Called once before the signal is connected, so m_target and the label reflect the node the
    // tree opened on. Without it, confirming before any click would move relative to key 0.
    selectNode();
    connect(m_tree, &TDbTree::nodeClicked, this, &TF_Spxxgl_Move::selectNode);

    // Custom captions 确定移动 and 取消; Enter is again set to be ignored so only a click confirms.
    QPushButton* ok = saveExitRow(this, v, QStringLiteral("btnOK"), QStringLiteral("确定移动"), QStringLiteral("取消"), false);
    connect(ok, &QPushButton::clicked, this, &TF_Spxxgl_Move::btnOKClick);
    setEnterKey(this, TEnterKey::Ignore);
    applyFormFont(this);
}

void TF_Spxxgl_Move::selectNode()
{
    m_target = m_tree->currentKey().toInt();
    m_targetName->setText(m_tree->currentValue(QStringLiteral("gc_name")).toString());
}

void TF_Spxxgl_Move::btnOKClick()
{
    // The combo index is cast straight to TClassMoveMode. The items 下级类别, 同级下一行 and 同级上一行 must
    // therefore stay in the enum's order 0, 1, 2.
    const TGoodsResult r = moveGoodsClass(m_key, m_target, static_cast<TClassMoveMode>(m_mode->currentIndex()));
    if (!r.ok) {
        showOutcome(r);
        return;
    }
    // Unlike the other dialogs, success also shows the core's message before accepting.
    showMsg(r.message);
    accept();
}

int execGoodsClassMoveDialog(QWidget* parent, int categoryKey)
{
    TF_Spxxgl_Move dlg(categoryKey, parent);
    return execDialog(&dlg);
}
