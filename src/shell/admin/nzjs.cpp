#include "shell/admin/nzjs.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/admin/restore.h"
#include "core/admin/session.h"
#include "core/db/pagedquery.h"
#include "core/admin/settlement.h"
#include "forms/formkit.h"
#include "core/ui/columnformat.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/keys.h"

#include <QShowEvent>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSettlementOutcome settleBooks(const QDate& date, bool withBackup, QString* backupFile)
{
    const QString d = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (isAlreadySettled(d) && !askYesNoDestructive(d + QStringLiteral("日期已经结算过了，还要重新结算吗？")))
        return TSettlementOutcome::Cancelled;
    if (!askYesNoDestructive(QStringLiteral("数据结算前将备份数据库。\r\n\r\n结算日期【") + d + QStringLiteral("】及之前的所有数据将被删除。") +
                  QStringLiteral("\r\n\r\n") + QStringLiteral("您确定要进行数据结算吗！")))
        return TSettlementOutcome::Cancelled;

    if (withBackup) {
        // Nothing is deleted unless the copy taken just before checks out.
        const TBackupResult b = backupIntoProgramFolder(QStringLiteral("(数据结算)"));
        showMsg(backupReport(b, QStringLiteral("备份成功！备份文件保存在：")));
        if (!b.ok())
            return TSettlementOutcome::BackupFailed;
        if (backupFile)
            *backupFile = b.file;
    }

    try {
        runSettlement(d);
    } catch (const DbError& e) {
        showMsg(failedWorkText(QStringLiteral("数据结算失败，数据没有改动！\r\n\r\n"), e));
        return TSettlementOutcome::Failed;
    }
    showMsg(QStringLiteral("结算完成！"));
    return TSettlementOutcome::Done;
}

namespace {

struct TNjColumn
{
    const char* field;
    const char* caption;
    int width;
    bool number;
};

const TNjColumn kNjColumns[] = {
    {"nj_jsrq", "结算日期", 110, false}, {"nj_year", "年份", 110, false}, {"nj_xm", "结算项目", 150, false},
    {"nj_ds", "单据数", 90, true},       {"nj_sl", "数量", 120, true},     {"nj_je", "金额", 130, true},
};

} // namespace

TF_Nzjs::TF_Nzjs(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Nzjs"));
    setWindowTitle(QStringLiteral("数据结算"));
    resize(820, 520);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("RzPanel_Top"));
    top->setFrameShape(QFrame::StyledPanel);
    dateCg = new TDateEdit(top);
    dateCg->setObjectName(QStringLiteral("dateCg"));
    ldate = namedLabel(top, QStringLiteral("ldate"), QString());
    ldate->setProperty("warning", true); // the skin's red
    ldate->setStyleSheet(QStringLiteral("font-weight:bold;"));
    chkBackup = new QCheckBox(QStringLiteral("结算时备份数据库"), top);
    chkBackup->setObjectName(QStringLiteral("chkBackup"));
    chkBackup->setChecked(true);
    btn_OK = namedButton(top, QStringLiteral("btn_OK"), QStringLiteral("确定结算"));
    btn_Export = namedButton(top, QStringLiteral("btn_Export"), QStringLiteral("导出"));
    btn_Exit = namedButton(top, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    for (QPushButton* b : {btn_OK, btn_Export, btn_Exit})
        b->setMinimumSize(90, 30);

    auto* g = new QGridLayout(top);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("结算日期："), top));
    dateRow->addWidget(dateCg);
    dateRow->addSpacing(12);
    dateRow->addWidget(ldate);
    dateRow->addStretch();
    dateRow->addWidget(chkBackup);
    g->addLayout(dateRow, 0, 0);
    auto* n1 = new QLabel(QStringLiteral("数据结算前一定要备份数据库。结算日期(含)及之前的数据将被删除。"), top);
    n1->setProperty("warning", true);
    g->addWidget(n1, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("提示：结算时需要较长时间，请耐心等待。"), top), 2, 0);
    g->addWidget(new QLabel(QStringLiteral("注：库存盘点项的数量为盘点数量，金额为库存数量。"), top), 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_OK);
    buttons->addWidget(btn_Export);
    buttons->addWidget(btn_Exit);
    buttons->addStretch();
    g->addLayout(buttons, 4, 0);

    cxGrid1View = new TGrid(this);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    cxGrid1View->setReadOnly(true);
    for (const TNjColumn& c : kNjColumns)
        cxGrid1View->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption), c.width,
                               c.number ? TGrid::ColumnKind::Number : TGrid::ColumnKind::Text);
    cxGrid1View->setFooter(QStringLiteral("nj_jsrq"), TGrid::FooterKind::Count, kRowCountCaption);
    cxGrid1View->setFooter(QStringLiteral("nj_ds"), TGrid::FooterKind::Sum);
    cxGrid1View->setFooter(QStringLiteral("nj_sl"), TGrid::FooterKind::Sum);
    cxGrid1View->setFooter(QStringLiteral("nj_je"), TGrid::FooterKind::Sum);
    m_summary = new TPagedQuery(this);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(top);
    lay->addWidget(cxGrid1View, 1);
    lay->setSpacing(4);

    connect(btn_OK, &QPushButton::clicked, this, &TF_Nzjs::btnOKClick);
    connect(btn_Export, &QPushButton::clicked, this, &TF_Nzjs::btnExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Nzjs::~TF_Nzjs()
{
    cxGrid1View->setModel(nullptr);
}

void TF_Nzjs::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        formActivate();
}

void TF_Nzjs::formActivate()
{
    applyFormFont(this);
    btn_OK->setEnabled(true);
    const QDate d = defaultSettlementDate();
    dateCg->setDate(d);
    ldate->setText(QStringLiteral("将删除： ") + d.toString(QStringLiteral("yyyy-MM-dd")) +
                   QStringLiteral(" 及该日期之前的全部数据！"));
    reloadList();
}

void TF_Nzjs::reloadList()
{
    m_summary->setSelect(settlementSummaryList());
    m_summary->open();
    cxGrid1View->setModel(m_summary);
    cxGrid1View->fetchAll();
    applyFormats();
}

void TF_Nzjs::applyFormats()
{
    cxGrid1View->applyFormat(QStringLiteral("nj_je"), setMoneyColumnFormat);
    cxGrid1View->applyFormat(QStringLiteral("nj_je"), setMoneyFooterFormat);
    cxGrid1View->applyFormat(QStringLiteral("nj_sl"), setQtyColumnFormat);
    cxGrid1View->applyFormat(QStringLiteral("nj_sl"), setQtyFooterFormat);
    cxGrid1View->columnsChanged();
}

void TF_Nzjs::btnOKClick()
{
    btn_OK->setEnabled(false);
    try {
        settleBooks(dateCg->date(), chkBackup->isChecked());
    } catch (const DbError& e) {
        // a question's own reading failed before anything was changed
        handleApplicationException(e);
    }
    reloadList();
    // Nothing is left half-done, so the button comes back whatever the outcome.
    btn_OK->setEnabled(true);
}

void TF_Nzjs::btnExportClick()
{
    cxGrid1View->exportToExcel();
}

void TF_Nzjs::done(int r)
{
    cxGrid1View->close();
    QDialog::done(r);
}
