/*
 * Builds the colour, unit and shelf lists and their add dialog from one per-dictionary table of
 * object names, captions and name length. The list reads its rows through goodsDictSelect. 确定, a
 * double click or Enter refill the opener's combo box through setComValue and close the list.
 * Adding runs TF_GoodsDict_Add, which stores the trimmed name and hands back its new code; the
 * list then rereads, locates that code and remembers the stored name. goodsDictCallerBox picks,
 * from gHandOff.callerForm, which box of the parent is filled and with what extra first item.
 */
#include "basicdata/goodsdictwin.h"

#include "basicdata/buttonrow.h"

#include "core/common/prompt.h"
#include "core/admin/session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Per-dictionary texts: list object name and captions, the add dialog's object name, title and
// label, and length, the limit given to the name edit.
struct Member
{
    const char* listName;
    QString listCaption;
    QString codeCaption;
    QString nameCaption;
    const char* addName;
    QString addCaption;
    QString addLabel;
    int length;
};

const Member& member(TGoodsDict d)
{
    static const Member color{"F_Color", QStringLiteral("颜色管理"), QStringLiteral("编号"), QStringLiteral("颜色名称"),
                              "F_Color_Add", QStringLiteral("颜色"), QStringLiteral("颜色名称："), 16};
    static const Member unit{"F_Dwgl", QStringLiteral("单位管理"), QStringLiteral("编号"), QStringLiteral("单位名称"),
                             "F_Dwgl_Add", QStringLiteral("增加单位"), QStringLiteral("单位名称："), 32};
    static const Member shelf{"F_HJxx", QStringLiteral("货架信息"), QStringLiteral("货架编号"), QStringLiteral("货架名称"),
                              "F_Hjxx_Add", QStringLiteral("增加货架信息"), QStringLiteral("货架名称："), 16};
    return d == TGoodsDict::Color ? color : d == TGoodsDict::Unit ? unit : shelf;
}

TListSpec dictSpec(TGoodsDict dict)
{
    using R = TListButton::Role;
    const Member& m = member(dict);
    TListSpec s;
    s.objectName = QString::fromLatin1(m.listName);
    s.caption = m.listCaption;
    s.size = {420, 420};
    s.buttons = {{QStringLiteral("btnAdd"), QStringLiteral("增加"), R::Add},
                 {QStringLiteral("btnDele"), QStringLiteral("删除"), R::Delete},
                 {QStringLiteral("btnOK"), QStringLiteral("确定"), R::Other},
                 {QStringLiteral("btnExit"), QStringLiteral("退出"), R::Exit}};
    s.columns = {{QStringLiteral("sn"), m.codeCaption, 100}, {QStringLiteral("name"), m.nameCaption, 240}};
    // The query captures the dictionary by value, so each reread runs the select for the same
    // dictionary.
    s.query = [dict] { return goodsDictSelect(dict); };
    return s;
}

} // namespace

bool goodsDictCallerBox(TGoodsDict dict, const QString& callerForm, QString* boxName, QString* extraItem)
{
    // Both goods dialogs take all three dictionaries back. For example, callerForm
    // "cgjh_goods_add" with Shelf gives comHjxx with the extra item "增加新货架...", while "spxxgl_add"
    // gives comHjxx with none.
    const bool goodsDialog = callerForm == QLatin1String("spxxgl_add") || callerForm == QLatin1String("spxxgl_modi");
    const bool newGoods = callerForm == QLatin1String("cgjh_goods_add");
    switch (dict) {
    case TGoodsDict::Color:
        *boxName = QStringLiteral("comColor");
        *extraItem = newGoods ? QStringLiteral("增加新颜色...") : QString();
        return goodsDialog || newGoods;
    case TGoodsDict::Unit:
        *boxName = QStringLiteral("ComDw");
        *extraItem = QStringLiteral("增加新单位...");
        // The unit list also serves the extra-unit dialog, which names itself spxxgl_dw, and the
        // unit box always gets its extra first item.
        return goodsDialog || newGoods || callerForm == QLatin1String("spxxgl_dw");
    case TGoodsDict::Shelf:
        break;
    }
    *boxName = QStringLiteral("comHjxx");
    *extraItem = newGoods ? QStringLiteral("增加新货架...") : QString();
    return goodsDialog || newGoods;
}

TF_GoodsDict::TF_GoodsDict(TGoodsDict dict, QWidget* parent) : TListWindow(dictSpec(dict), parent), m_dict(dict)
{
    connect(button(QStringLiteral("btnOK")), &QAbstractButton::clicked, this, &TF_GoodsDict::btnOKClick);
    // a double click and Enter on a row pick, as 确定 does
    auto pick = [this](int row) {
        if (row >= 0)
            btnOKClick();
    };
    connect(grid(), &TGrid::rowDoubleClicked, this, pick);
    connect(grid(), &TGrid::enterPressed, this, pick);
}

void TF_GoodsDict::setComValue()
{
    QString boxName, extra;
    // Nothing is touched when the caller takes nothing back from this dictionary or the list has
    // no parent to search.
    if (!goodsDictCallerBox(m_dict, gHandOff.callerForm, &boxName, &extra) || !parentWidget())
        return;
    auto* box = parentWidget()->findChild<QComboBox*>(boxName);
    if (!box)
        return;
    box->clear();
    if (!extra.isEmpty())
        box->addItem(extra);
    box->addItems(goodsDictNames(m_dict));
    // With rows, the current row's name is selected in the rebuilt box. A name findText cannot
    // find, or an empty list, leaves the box at -1.
    box->setCurrentIndex(rowCount() > 0 ? box->findText(currentText(QStringLiteral("name"))) : -1);
}

void TF_GoodsDict::btnOKClick()
{
    setComValue();
    accept();
}

QVariant TF_GoodsDict::addRow()
{
    TF_GoodsDict_Add dlg(m_dict, this);
    if (execDialog(&dlg) != QDialog::Accepted)
        return {};
    // The list is reread first, so that the row just added can be located by its code.
    reread();
    // the name as stored (quotes made safe), read back by its new code
    if (locate(QStringLiteral("sn"), dlg.newCode()))
        m_added = currentText(QStringLiteral("name"));
    if (m_dict == TGoodsDict::Color) {
        // the new colour goes straight into the caller's box
        setComValue();
    }
    return {};
}

void TF_GoodsDict::deleteRow()
{
    const QString name = currentText(QStringLiteral("name"));
    // A message is shown only when the result carries one; any failure then returns before the
    // list is reread.
    const TGoodsResult r = deleteGoodsDictEntry(m_dict, currentText(QStringLiteral("sn")));
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (!r.ok)
        return;
    // m_added is forgotten only when no entry of that name remains under another code.
    if (name == m_added && !goodsDictNames(m_dict).contains(name))
        m_added.clear();
    reread();
    setComValue();
}

TF_GoodsDict_Add::TF_GoodsDict_Add(TGoodsDict dict, QWidget* parent) : QDialog(parent), m_dict(dict)
{
    const Member& m = member(dict);
    setObjectName(QString::fromLatin1(m.addName));
    setWindowTitle(m.addCaption);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = namedEdit(this, QStringLiteral("tname"), m.length);
    m_name->setMinimumWidth(200);
    form->addRow(m.addLabel, m_name);
    v->addLayout(form);
    connect(saveExitRow(this, v, QStringLiteral("btnSave"), QStringLiteral("保存(F5)")), &QPushButton::clicked, this,
            &TF_GoodsDict_Add::saveValue);
    setEnterKey(this, TEnterKey::NextField);
    applyFormFont(this);
}

void TF_GoodsDict_Add::saveValue()
{
    // On a refusal the dialog stays open, so the name can be corrected and saved again.
    const TGoodsResult r = addGoodsDictEntry(m_dict, m_name->text().trimmed());
    if (!r.ok) {
        if (r.refusedWithMessage())
            showMsg(r.message);
        return;
    }
    // The new code is kept for newCode, by which the list finds the row it has just added.
    m_code = r.value;
    accept();
}

int execGoodsDictWindow(QWidget* parent, TGoodsDict dict)
{
    TF_GoodsDict w(dict, parent);
    return execDialog(&w);
}
