#include "shell/admin/viewlog.h"

#include "core/admin/oplog.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "forms/daterange.h"
#include "widgets/dateedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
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

namespace {
TListSpec logListSpec()
{
    TListSpec s;
    s.objectName = QStringLiteral("F_ViewLog");
    s.caption = QStringLiteral("查看日志");
    s.size = {980, 600};
    s.gridName = QStringLiteral("cxGrid1View");
    s.columns = {{QStringLiteral("log_time"), QStringLiteral("日志日期"), 160, TGrid::ColumnKind::Text, nullptr,
                  TGrid::FooterKind::Count, kRowCountCaption},
                 {QStringLiteral("a_name"), QStringLiteral("操作员"), 110},
                 {QStringLiteral("log_note"), QStringLiteral("日志内容"), 500}};
    s.buttons = {{QStringLiteral("btn_Dele"), QStringLiteral("清空"), TListButton::Role::Other, 0, QStringLiteral("qtcz"), 16},
                 {QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit}};
    return s;
}
} // namespace

TF_ViewLog::TF_ViewLog(QWidget* parent) : TListWindow(logListSpec(), parent)
{
    const TDateRangeBar dates = makeDateRangeBar(
        this,
        [](int item) {
            const TLogPeriod p = logMenuPeriod(item, QDate::currentDate());
            return qMakePair(p.from, p.to);
        },
        [this] { btnSearch1Click(); });
    tdate11 = dates.from;
    tdate12 = dates.to;
    btnMenu1 = dates.menuButton;
    PopupMenu_Date = dates.menu;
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
    m_root->insertLayout(1, filter);
    setQuery([this] {
        return logList(tdate11->date().toString(QStringLiteral("yyyy-MM-dd")),
                       tdate12->date().toString(QStringLiteral("yyyy-MM-dd")), tname->text());
    });

    connect(button(QStringLiteral("btn_Dele")), &QPushButton::clicked, this, &TF_ViewLog::btnDeleClick);
    connect(btnSearch1, &QPushButton::clicked, this, &TF_ViewLog::btnSearch1Click);
    TKeyPreview::of(this)->bind(Qt::Key_F2, btnSearch1);
}

void TF_ViewLog::formActivate()
{
    const QDate today = QDate::currentDate();
    tdate11->setDate(QDate(today.year(), today.month(), 1));
    tdate12->setDate(today);
    tname->clear();
    TListWindow::formActivate();
}

void TF_ViewLog::btnSearch1Click()
{
    reread();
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
    if (totalRowCount() == 0)
        return;
    if (!askYesNoDestructive(QStringLiteral("将清除所有日志，并不能恢复，确认清除吗？")))
        return;
    clearLog();
}

QString TF_ViewLog::rowText(int row, const QString& field) const
{
    return grid()->text(row, field);
}
