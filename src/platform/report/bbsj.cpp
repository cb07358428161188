#include "platform/report/bbsj.h"

#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "platform/report/report.h"
#include "platform/report/reportcatalog.h"
#include "platform/report/reportdesigner.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Handler = void (TF_Bbsj::*)();

const QHash<QString, Handler>& handlers()
{
    static const QHash<QString, Handler> table = {
#define ORV_BBSJ_ENTRY(name) {QStringLiteral(#name), &TF_Bbsj::name##Click},
        ORV_BBSJ_BUTTONS(ORV_BBSJ_ENTRY)
#undef ORV_BBSJ_ENTRY
    };
    return table;
}

constexpr int kColumns = 6;

} // namespace

void designReportTemplate(const QString& file, QWidget* parent)
{
    const QString path = programPath(QStringLiteral("report/") + file);
    TReportDesigner designer(path, parent);
    if (designer.loadStatus() == TRptLoadStatus::Invalid) {
        showMsg(QStringLiteral("报表模板文件有错误，没有打开（文件未作改动）：\n%1").arg(designer.loadError()));
        return;
    }
    reportUiHooks().execDialog(designer);
}

TF_Bbsj::TF_Bbsj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Bbsj"));
    setWindowTitle(QStringLiteral("报表设计"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* inner = new QWidget;
    auto* v = new QVBoxLayout(inner);
    v->setSpacing(8);
    for (const QString& group : reportTemplateGroups()) {
        auto* box = new QGroupBox(group, inner);
        box->setObjectName(QStringLiteral("grp") + QString::number(v->count() + 1));
        auto* grid = new QGridLayout(box);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(6);
        int n = 0;
        for (const TReportTemplateInfo& info : reportTemplateCatalog()) {
            if (info.group != group || info.button.isEmpty())
                continue;
            auto* b = new QPushButton(info.caption, box);
            b->setObjectName(info.button);
            b->setMinimumWidth(130);
            b->setToolTip(QStringLiteral("report/") + info.file);
            const Handler h = handlers().value(info.button);
            if (h)
                connect(b, &QPushButton::clicked, this, h);
            grid->addWidget(b, n / kColumns, n % kColumns);
            ++n;
        }
        v->addWidget(box);
    }
    v->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(scroll);
    // Stay within the screen on a 1366x768 display; the groups scroll.
    fitWindowToScreen(*this, 960, 760);
}

void TF_Bbsj::openTemplate(const QString& file)
{
    designReportTemplate(file, this);
}

void TF_Bbsj::openButton(const QString& button)
{
    for (const TReportTemplateInfo& info : reportTemplateCatalog()) {
        if (info.button == button) {
            openTemplate(info.file);
            return;
        }
    }
}

#define ORV_BBSJ_DEFINE(name) \
    void TF_Bbsj::name##Click() { openButton(QStringLiteral(#name)); }
ORV_BBSJ_BUTTONS(ORV_BBSJ_DEFINE)
#undef ORV_BBSJ_DEFINE
