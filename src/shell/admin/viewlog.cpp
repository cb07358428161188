#include "shell/admin/viewlog.h"

#include "core/prompt.h"
#include "core/rights.h"
#include "core/text.h"
#include "shell/admin/adminui.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/keys.h"
#include "widgets/smallbutton.h"

#include <QShowEvent>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TLogPeriod logMenuPeriod(int item, const QDate& today)
{
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate prevMonthStart = monthStart.addMonths(-1);
    switch (item) {
    case 0:
        return {today, today};
    case 1:
        return {today.addDays(-1), today.addDays(-1)};
    case 2:
        return {today.addDays(-2), today.addDays(-2)};
    case 3:
        return {today.addDays(-7), today};
    case 4:
        return {prevMonthStart, today};
    case 5:
        return {monthStart, today};
    case 6:
        return {prevMonthStart, monthStart.addDays(-1)};
    default:
        return {QDate(2010, 1, 1), today};
    }
}

void openLogQuery(TSharedQuery* q, const QString& from, const QString& to, const QString& typedKey)
{
    const QString pattern = QStringLiteral("%") + safeText(typedKey.trimmed()) + QStringLiteral("%");
    openQuery(q,
              QStringLiteral("select * from jxc_log where log_time>=? and log_time<=? and (log_note like ? or a_name like ?) "
                             "order by id desc"),
              {from, to + QStringLiteral(" 23:59:59"), pattern, pattern});
}

TF_ViewLog::TF_ViewLog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ViewLog"));
    setWindowTitle(QStringLiteral("查看日志"));
    resize(980, 600);

    btn_Dele = namedButton(this, QStringLiteral("btn_Dele"), QStringLiteral("清空"));
    btn_Exit = namedButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    auto* top = new QHBoxLayout;
    top->addWidget(btn_Dele);
    top->addWidget(btn_Exit);
    top->addStretch();

    auto makeDate = [this](const QString& name) {
        auto* d = new TDateEdit(this);
        d->setObjectName(name);
        return d;
    };
    tdate11 = makeDate(QStringLiteral("tdate11"));
    tdate12 = makeDate(QStringLiteral("tdate12"));
    btnMenu1 = namedButton(this, QStringLiteral("btnMenu1"), QString::fromUtf8(kMenuSign));
    makeSmallButton(btnMenu1);
    btnSearch1 = namedButton(this, QStringLiteral("btnSearch1"), QStringLiteral("查询"));
    tname = namedEdit(this, QStringLiteral("tname"), 64);
    tname->setToolTip(QStringLiteral("回车键开始查询"));
    tname->setMinimumWidth(220);
    filterTypedChars(tname);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("日志记录的时间段："), this));
    filter->addWidget(tdate11);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(tdate12);
    filter->addWidget(btnMenu1);
    filter->addWidget(btnSearch1);
    filter->addSpacing(16);
    filter->addWidget(new QLabel(QStringLiteral("输入日志记录的相关内容进行查询："), this));
    filter->addWidget(tname, 1);

    Q_Log = F_DataModule()->query(QStringLiteral("Q_Log"));
    cxGrid1View = new TGrid(this);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    cxGrid1View->setReadOnly(true);
    cxGrid1View->setAutoColumnWidths(true);
    cxGrid1View->addColumn(QStringLiteral("log_time"), QStringLiteral("日志日期"), 160);
    cxGrid1View->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 110);
    cxGrid1View->addColumn(QStringLiteral("log_note"), QStringLiteral("日志内容"), 500);
    cxGrid1View->setFooter(QStringLiteral("log_time"), TGrid::FooterKind::Count, kRowCountCaption);
    cxGrid1View->setModel(Q_Log);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(filter);
    root->addWidget(cxGrid1View, 1);

    PopupMenu_Date = new QMenu(this);
    PopupMenu_Date->setObjectName(QStringLiteral("PopupMenu_Date"));
    const QStringList items{QStringLiteral("今天(&T)"),   QStringLiteral("昨天(&U)"), QStringLiteral("前天(&V)"),
                            QStringLiteral("最近七天(&W)"), QStringLiteral("最近一月(&X)"), QStringLiteral("本月(&Y)"),
                            QStringLiteral("上月(&Z)"),   QStringLiteral("所有时间(&A)")};
    for (int i = 0; i < items.size(); ++i) {
        PopupMenu_Date->addAction(items[i], this, [this, i] { menuDate(i); });
        if (i == 2 || i == 4)
            PopupMenu_Date->addSeparator();
    }

    connect(btn_Dele, &QPushButton::clicked, this, &TF_ViewLog::btnDeleClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSearch1, &QPushButton::clicked, this, &TF_ViewLog::btnSearch1Click);
    connect(btnMenu1, &QPushButton::clicked, this,
            [this] { PopupMenu_Date->popup(btnMenu1->mapToGlobal(QPoint(0, btnMenu1->height()))); });
    TKeyPreview::of(this)->bind(Qt::Key_F2, btnSearch1);
    bindEscClose(this);
}

TF_ViewLog::~TF_ViewLog()
{
    cxGrid1View->setModel(nullptr);
    if (Q_Log)
        Q_Log->close();
}

void TF_ViewLog::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        formActivate();
    QDialog::showEvent(e);
}

void TF_ViewLog::closeEvent(QCloseEvent* e)
{
    if (Q_Log)
        Q_Log->close();
    QDialog::closeEvent(e);
}

void TF_ViewLog::formActivate()
{
    applyFormFont(this);
    btn_Dele->setVisible(checkRight(QStringLiteral("qtcz"), 16));
    const QDate today = QDate::currentDate();
    tdate11->setDate(QDate(today.year(), today.month(), 1));
    tdate12->setDate(today);
    tname->clear();
    btnSearch1Click();
}

void TF_ViewLog::btnSearch1Click()
{
    openLogQuery(Q_Log, tdate11->date().toString(QStringLiteral("yyyy-MM-dd")),
                 tdate12->date().toString(QStringLiteral("yyyy-MM-dd")), tname->text());
}

void TF_ViewLog::menuDate(int item)
{
    const TLogPeriod p = logMenuPeriod(item, QDate::currentDate());
    tdate11->setDate(p.from);
    tdate12->setDate(p.to);
    btnSearch1Click();
}

void TF_ViewLog::btnDeleClick()
{
    // the button is hidden without the right; the test stands here too for any other way in
    if (!checkRight(QStringLiteral("qtcz"), 16))
        return;
    if (cxGrid1View->totalRowCount() == 0)
        return;
    if (!askYesNoDestructive(QStringLiteral("将清除所有日志，并不能恢复，确认清除吗？")))
        return;
    execSql(QStringLiteral("delete from jxc_log"));
    Q_Log->refresh();
}

int TF_ViewLog::rowCount() const
{
    return cxGrid1View->totalRowCount();
}

QString TF_ViewLog::rowText(int row, const QString& field) const
{
    return cxGrid1View->text(row, field);
}

void TF_ViewLog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // Enter in the search text does nothing
    QDialog::keyPressEvent(e);
}
