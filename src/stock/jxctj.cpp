/*
 * Both dialogs rewrite outbound costs and share the helpers below: the explanation box, the
 * start-date edit, the rewrite check box and the 确定/退出 row. Each btnSaveClick follows the same
 * order: check the right, ask for confirmation (declining rejects the dialog), collect the goods,
 * then runSync from the start date with the rewrite flag. After a failed run the dialog stays
 * open; after a successful run a message is shown and the dialog is accepted. The sync dialog
 * takes its goods from costSyncGoods. The difference check takes the selected goods or all summary
 * rows, passes them through goodsWithDifference, and calls the source's rebuild afterwards.
 */
#include "stock/jxctj.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "forms/formkit.h"
#include "widgets/dateedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The lines become one word-wrapped label, with one line per point.
QGroupBox* explanation(QWidget* parent, const QStringList& lines)
{
    auto* box = new QGroupBox(QStringLiteral("出库成本价同步说明"), parent);
    box->setObjectName(QStringLiteral("gbNote"));
    auto* text = new QLabel(lines.join(u'\n'), box);
    text->setWordWrap(true);
    auto* l = new QVBoxLayout(box);
    l->addWidget(text);
    return box;
}

// The synchronisation rewrites the goods' outbound costs: it takes the right to change average costs.
bool costSyncAllowed()
{
    // Right 9 of tjgl is checked; the refusal message is shown here, so callers just return.
    if (checkRight(QStringLiteral("tjgl"), 9))
        return true;
    showMsg(QStringLiteral("您没有修改商品均价的权限，不能同步出库成本价！"));
    return false;
}

// The run under a progress dialog (shown once it lasts); the books change all at once or not at
// all. False, after saying why, when it failed.
bool runSync(QWidget* window, const QStringList& goods, const QDate& from, bool rewrite)
{
    // The maximum is kept at 1 or more, because a 0-to-0 range turns QProgressDialog into a busy
    // indicator. With no cancel button the run cannot be interrupted, and the dialog appears only
    // after 400 ms.
    QProgressDialog progress(QStringLiteral("正在同步出库成本价，请稍候……"), QString(), 0, std::max(1, int(goods.size())),
                             window);
    progress.setObjectName(QStringLiteral("ProgressSync"));
    progress.setWindowTitle(kTitleInfo);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setCancelButton(nullptr);
    // the goods go by in well under a millisecond each: the dialog is drawn again a few times a
    // second, not once per goods item
    QElapsedTimer shown;
    try {
        // The first callback always draws, since the timer is not yet started. Later callbacks are
        // skipped until 100 ms have passed, except the last one (done equal to total), which
        // always draws. For example, 3000 goods over two seconds give about 20 redraws. User input
        // is excluded so clicks cannot reach the windows while the run is in progress.
        syncOutboundCosts(goods, from.toString(kDateFormat), rewrite, [&progress, &shown](int done, int total) {
            if (shown.isValid() && shown.elapsed() < 100 && done < total)
                return;
            shown.start();
            progress.setMaximum(std::max(1, total));
            progress.setValue(std::min(done, progress.maximum()));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const DbError& e) {
        progress.close();
        showMsg(QStringLiteral("单价同步失败，数据没有改动！\r\n\r\n") + e.message());
        return false;
    }
    return true;
}

TDateEdit* dateEdit(QWidget* parent)
{
    auto* d = new TDateEdit(parent);
    d->setObjectName(QStringLiteral("tdate1"));
    return d;
}

QCheckBox* rewriteBox(QWidget* parent)
{
    auto* c = new QCheckBox(QStringLiteral("修改原始单据的价格（销售单修改成本价）"), parent);
    c->setObjectName(QStringLiteral("chkJg"));
    return c;
}

// 确定(F5) and 退出(Esc) at the right of the last row.
QHBoxLayout* buttonRow(QDialog* d, QPushButton*& save, QPushButton*& exit)
{
    save = namedButton(d, QStringLiteral("btnSave"), QStringLiteral("确定(F5)"));
    exit = namedButton(d, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    save->setMinimumWidth(kButtonMinWidth);
    exit->setMinimumWidth(kButtonMinWidth);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(exit);
    bindSaveKey(d, save);
    bindEscClose(d);
    QObject::connect(exit, &QPushButton::clicked, d, &QDialog::reject);
    setEnterKey(d, TEnterKey::Ignore);
    return row;
}

} // namespace

TF_Jxctj_Tb::TF_Jxctj_Tb(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Jxctj_Tb"));
    setWindowTitle(QStringLiteral("出库成本价同步"));
    applyFormFont(this);
    tdate1 = dateEdit(this);
    chkJg = rewriteBox(this);
    auto* root = new QVBoxLayout(this);
    root->addWidget(explanation(
        this, {QStringLiteral("1、一般情况下不需要进行出库成本价同步。"),
               QStringLiteral("2、如果先录入了销售（出库）单据，后录入了日期更早的采购入库单，出库成本价就会与实际成本不一致，"
                              "这时可以用本功能按现在的库存帐重新计算出库成本价。"),
               QStringLiteral("3、正常的业务顺序是先入库，后出库。"),
               QStringLiteral("4、同步会修改数据，并且不可恢复，请在同步之前做好数据备份。")}));
    auto* date = new QHBoxLayout;
    date->addWidget(new QLabel(QStringLiteral("开始同步日期："), this));
    date->addWidget(tdate1);
    date->addStretch();
    root->addLayout(date);
    root->addWidget(chkJg);
    root->addLayout(buttonRow(this, btnSave, btnExit));
    connect(btnSave, &QPushButton::clicked, this, &TF_Jxctj_Tb::btnSaveClick);

    // from the first day of last month, the documents untouched
    const QDate today = QDate::currentDate();
    // The first day of the current month is moved back one month. Any day in March gives the first
    // of February, and a day in January gives the first of December of the previous year, because
    // addMonths carries the year.
    tdate1->setDate(QDate(today.year(), today.month(), 1).addMonths(-1));
    chkJg->setChecked(false);
    resize(460, sizeHint().height());
}

// A missing right leaves the dialog open, while declining the question closes it as rejected. The
// goods list is built from the same start date the run uses.
void TF_Jxctj_Tb::btnSaveClick()
{
    if (!costSyncAllowed())
        return;
    if (!askYesNoDestructive(QStringLiteral("价格同步会修改数据，\r\n\r\n并且不可恢复。现在是否同步？"))) {
        reject();
        return;
    }
    const QStringList goods = costSyncGoods(tdate1->date().toString(kDateFormat));
    if (!runSync(this, goods, tdate1->date(), chkJg->isChecked()))
        return;
    showMsg(QStringLiteral("单价同步完成！"));
    accept();
}

// The label shows the goods number and name from the source, and the start date comes from the
// source. Combo index 0 means the selected goods and index 1 means all goods.
TF_Jxctj_Cehd::TF_Jxctj_Cehd(const TDifferenceSource& source, QWidget* parent) : QDialog(parent), m_source(source)
{
    setObjectName(QStringLiteral("F_Jxctj_Cehd"));
    setWindowTitle(QStringLiteral("进销存差额核对"));
    applyFormFont(this);
    lMsg = namedLabel(this, QStringLiteral("lMsg"),
                      QStringLiteral("当前商品：") + source.goodsSn + QStringLiteral("  ") + source.goodsName);
    tdate1 = dateEdit(this);
    tdate1->setDate(source.startDate);
    comFw = new QComboBox(this);
    comFw->setObjectName(QStringLiteral("comFw"));
    comFw->addItems({QStringLiteral("当前选中的商品"), QStringLiteral("所有商品")});
    chkJg = rewriteBox(this);
    chkJg->setChecked(false);

    auto* root = new QVBoxLayout(this);
    root->addWidget(explanation(
        this, {QStringLiteral("1、只核对差额金额大于 1 或者小于 -1 的商品。"),
               QStringLiteral("2、如果核对之后仍然出现差额金额大于 1 或者小于 -1 的商品，请检查 系统参数中"
                              "金额小数位数。增加金额小数位数，可以减少差额金额。"),
               QStringLiteral("3、修改金额小数位数后新的入库单据会按照新的小数位数计算，历史信息不会改变。"),
               QStringLiteral("4、差额核对会改变进销存的数据，请在核对之前做好数据备份。")}));
    root->addWidget(lMsg);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("开始核对日期："), this), 0, 0);
    fields->addWidget(tdate1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("核对范围："), this), 1, 0);
    fields->addWidget(comFw, 1, 1);
    fields->setColumnStretch(2, 1);
    root->addLayout(fields);
    root->addWidget(chkJg);
    root->addLayout(buttonRow(this, btnSave, btnExit));
    connect(btnSave, &QPushButton::clicked, this, &TF_Jxctj_Cehd::btnSaveClick);
    resize(480, sizeHint().height());
}

void TF_Jxctj_Cehd::btnSaveClick()
{
    if (!costSyncAllowed())
        return;
    if (!askYesNoDestructive(QStringLiteral("金额核对会修改数据，\r\n\r\n并且不可恢复。现在是否核对？"))) {
        reject();
        return;
    }
    // Index 0 builds a single row from the selected goods and its difference. Otherwise allRows
    // supplies every listed row, or an empty list when no function was given.
    const QList<TSummaryDifference> rows = comFw->currentIndex() == 0
                                               ? QList<TSummaryDifference>{{m_source.goodsSn, m_source.difference}}
                                               : (m_source.allRows ? m_source.allRows() : QList<TSummaryDifference>{});
    if (!runSync(this, goodsWithDifference(rows), tdate1->date(), chkJg->isChecked()))
        return;
    // The summary is rebuilt only after a successful run, and before the completion message.
    if (m_source.rebuild)
        m_source.rebuild();
    showMsg(QStringLiteral("单价同步完成！"));
    accept();
}
