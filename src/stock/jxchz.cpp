#include "stock/jxchz.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "stock/categorypanel.h"
#include "stock/jxctj.h"
#include "widgets/dateedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kDifferenceBand = QStringLiteral("差额");

QList<TReportNumber> summaryNumbers()
{
    QList<TReportNumber> n;
    for (const char* f : {"gl_kc", "rksl", "cksl", "glkc", "cesl"})
        n << TReportNumber{QString::fromLatin1(f), false, true};
    for (const char* f : {"gl_kczje", "rkzje", "ckzje", "glkczje", "ceje"})
        n << TReportNumber{QString::fromLatin1(f), true, true};
    return n;
}

TListSpec jxchzSpec()
{
    using K = TGrid::ColumnKind;
    using F = TGrid::FooterKind;
    TListSpec s;
    s.objectName = QStringLiteral("F_Jxchz");
    s.caption = QStringLiteral("进销存汇总表");
    s.size = {1100, 620};
    s.gridName = QStringLiteral("cxGrid1View");
    s.columns = {
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90, K::Text, nullptr, F::Count, kRowCountCaption},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 140},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 45},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 80},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 50},
        {QStringLiteral("gc_name"), QStringLiteral("类别名称"), 80},
        {QStringLiteral("gl_kc"), QStringLiteral("数量"), 65, K::Number},
        {QStringLiteral("gl_kczje"), QStringLiteral("金额"), 80, K::Number},
        {QStringLiteral("rksl"), QStringLiteral("数量"), 65, K::Number},
        {QStringLiteral("rkzje"), QStringLiteral("金额"), 80, K::Number},
        {QStringLiteral("cksl"), QStringLiteral("数量"), 65, K::Number},
        {QStringLiteral("ckzje"), QStringLiteral("金额"), 80, K::Number},
        {QStringLiteral("glkc"), QStringLiteral("数量"), 65, K::Number},
        {QStringLiteral("glkczje"), QStringLiteral("金额"), 80, K::Number},
        {QStringLiteral("cesl"), QStringLiteral("数量"), 65, K::Number},
        {QStringLiteral("ceje"), QStringLiteral("金额"), 80, K::Number},
    };
    s.buttons = {{QStringLiteral("btn_Jgtb"), QStringLiteral("差额核对")},
                 {QStringLiteral("btn_Prin"), QStringLiteral("打印")},
                 {QStringLiteral("btn_Export"), QStringLiteral("导出")},
                 {QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit}};
    return s;
}

} // namespace

TF_Jxchz::TF_Jxchz(QWidget* parent)
    : TStockReportWindow(jxchzSpec(), QStringLiteral("汇总(F2)"), summaryNumbers(), parent)
{
    chkBq = new QCheckBox(QStringLiteral("统计本期"), this);
    chkBq->setObjectName(QStringLiteral("chkBq"));
    chkCbj = new QCheckBox(QStringLiteral("按成本价统计"), this);
    chkCbj->setObjectName(QStringLiteral("chkCbj"));
    checkRow()->addWidget(chkBq);
    checkRow()->addWidget(chkCbj);

    TGrid* g = grid();
    g->addBand(QStringLiteral("商品信息"), {QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("dw_name"),
                                         QStringLiteral("gg_name"), QStringLiteral("color_name"), QStringLiteral("gc_name")});
    g->addBand(QStringLiteral("上期结存"), {QStringLiteral("gl_kc"), QStringLiteral("gl_kczje")});
    g->addBand(QStringLiteral("本期入库"), {QStringLiteral("rksl"), QStringLiteral("rkzje")});
    g->addBand(QStringLiteral("本期出库"), {QStringLiteral("cksl"), QStringLiteral("ckzje")});
    g->addBand(QStringLiteral("期末存量"), {QStringLiteral("glkc"), QStringLiteral("glkczje")});
    g->addBand(kDifferenceBand, {QStringLiteral("cesl"), QStringLiteral("ceje")});
    setQuery([this] { return stockSummarySelect(filter()); });

    connect(chkBq, &QCheckBox::clicked, this, &TF_Jxchz::search);
    connect(chkCbj, &QCheckBox::clicked, this, &TF_Jxchz::search);
    connect(button(QStringLiteral("btn_Jgtb")), &QAbstractButton::clicked, this, &TF_Jxchz::btn_JgtbClick);
    connect(button(QStringLiteral("btn_Prin")), &QAbstractButton::clicked, this, &TF_Jxchz::btn_PrinClick);
    connect(button(QStringLiteral("btn_Export")), &QAbstractButton::clicked, this, &TF_Jxchz::btn_ExportClick);
}

namespace {

// The build reads the whole ledger of the period: a busy cursor while it runs. False, after
// saying why, when it failed (the last summary stays).
bool build(const TStockSummaryFilter& f)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        buildStockSummary(f);
    } catch (const DbError& e) {
        QApplication::restoreOverrideCursor();
        showMsg(e.message());
        return false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

} // namespace

TStockSummaryFilter TF_Jxchz::filter() const
{
    TStockSummaryFilter f;
    f.from = fromText();
    f.to = toText();
    f.key = tkey->text();
    f.category = m_category->currentCode();
    f.thisPeriod = chkBq->isChecked();
    f.costMode = chkCbj->isChecked();
    return f;
}

void TF_Jxchz::formActivate()
{
    resetFilters();
    chkBq->setChecked(true);
    chkCbj->setChecked(false);
    applyColumns();
    build(filter());
    TListWindow::formActivate();
    applyNumberFormats();
}

void TF_Jxchz::applyColumns()
{
    TGrid* g = grid();
    const bool jj = gSession.canSeeJj;
    for (const char* f : {"gl_kczje", "rkzje", "glkczje"})
        g->setColumnVisible(QString::fromLatin1(f), jj);
    g->setColumnVisible(QStringLiteral("ckzje"), gSession.canSeeSj);
    g->setColumnVisible(QStringLiteral("color_name"), gParams.on(QStringLiteral("cs_ys")));
    chkCbj->setVisible(jj);
    button(QStringLiteral("btn_Prin"))->setVisible(jj && gSession.canSeeSj);
    // the difference only in cost mode, and only where the parameter offers its check
    const bool difference = chkCbj->isChecked() && gParams.on(QStringLiteral("cs_cs023"));
    g->setBandVisible(kDifferenceBand, difference);
    g->setColumnVisible(QStringLiteral("cesl"), difference);
    g->setColumnVisible(QStringLiteral("ceje"), difference && jj);
    button(QStringLiteral("btn_Jgtb"))->setVisible(difference);
}

void TF_Jxchz::search()
{
    m_category->hide();
    if (!build(filter()))
        return;
    applyColumns();
    reread();
}

void TF_Jxchz::btn_JgtbClick()
{
    if (totalRowCount() == 0 || grid()->currentRow() < 0)
        return;
    TDifferenceSource src;
    src.goodsSn = currentText(QStringLiteral("g_sn"));
    src.goodsName = currentText(QStringLiteral("g_name"));
    src.difference = grid()->currentValue(QStringLiteral("ceje")).toDouble();
    src.startDate = tdate1->date();
    src.allRows = [this] {
        grid()->fetchAll();
        QList<TSummaryDifference> rows;
        for (int i = 0; i < grid()->rowCount(); ++i)
            rows << TSummaryDifference{grid()->text(i, QStringLiteral("g_sn")),
                                       grid()->value(i, QStringLiteral("ceje")).toDouble()};
        return rows;
    };
    src.rebuild = [this] { search(); };
    TF_Jxctj_Cehd dialog(src, this);
    execDialog(&dialog);
}

void TF_Jxchz::btn_PrinClick()
{
    printList(QStringLiteral("jxchzb"));
}

void TF_Jxchz::btn_ExportClick()
{
    grid()->exportToExcel();
}
