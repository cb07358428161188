// Not a test: draws the department issue window, its tabs and dialogs into PNG files so that they
// can be looked at. Usage: bmly_screens <output folder> [w h]
// (e.g. QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" bmly_screens shots 1024 700)
#include "common/accountdb.h"
#include "common/gui/shots.h"

#include "core/db/dbo.h"
#include "core/documents/deptissue.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "outbound/bmly.h"
#include "outbound/bmlydialogs.h"
#include "outbound/kitpicker.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {
// The output folder taken from the command line; shot() reads it, so each capture below needs only
// the widget and a file name.
QString g_out;

void shot(QWidget* w, const QString& name)
{
    saveShot(w, g_out, name);
}
} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used only when the caller has chosen none, so the xcb run under a
    // virtual display in the usage line still works; it has to be set before QApplication is
    // built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TShotArgs args = shotArgs(argc, argv);
    g_out = args.out;
    const int width = args.width;
    const int height = args.height;
    QTemporaryDir dir;
    openShotBooks(dir.path());
    // The parameter row is changed before loadSystemParameters() reads it, so the window and the
    // dialogs below start from these values.
    execSql(QStringLiteral("update jxc_xtcs set cs_fzdw=1,cs_shdj=0,cs_kc=1"));
    loadSystemParameters();
    // Thirty goods numbered 200001 to 200030: the zero padding makes i = 7 give "200007" and the
    // barcode "690888000007". Only the first goods gets 1 in the last column, the flag the window
    // test sets on its kit goods, and the next insert lists 200002 and 200003 under it.
    for (int i = 1; i <= 30; ++i) {
        const QString sn = QStringLiteral("2000%1").arg(i, 2, 10, QLatin1Char('0'));
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,"
                               "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_dzll,g_hyj,g_gdcbj,g_sptm,g_sccs,g_tssp) "
                               "values (?,?,'',1,?,?,500,0,0,0,0,0,?,'100001',2,'1000','件',?,'',1,0,0,?,'宁波五金厂',?)"),
                {sn, QStringLiteral("不锈钢螺栓 M%1").arg(4 + i), 0.5 * i, 0.9 * i, 0.55 * i, QStringLiteral("M%1x40").arg(4 + i),
                 QStringLiteral("69088800%1").arg(i, 4, 10, QLatin1Char('0')), i == 1 ? 1 : 0});
    }
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('200001','200002',4),('200001','200003',2)"));
    // Every question the save and the audit ask is answered yes with no dialog shown; the scope
    // lasts until main returns.
    ScriptedPrompt prompt;
    prompt.defaultAnswer = true;
    PromptScope scope(&prompt);

    // an audited issue, a pending one and the entry document with a dozen lines
    for (int round = 0; round < 3; ++round) {
        TEntryDoc d{provisionalNumber(deptIssueKind(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
                    QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))};
        // The scans shift by the round: round 0 takes barcodes ending 0002 to 0006, round 1 takes
        // 0003 to 0007, and round 2 takes 0004 to 0015, which gives twelve lines.
        for (int i = 2; i <= (round == 2 ? 13 : 6); ++i)
            (void)scanDeptIssueBarcode(d, QStringLiteral("69088800%1").arg(i + round, 4, 10, QLatin1Char('0')));
        // The third document is never saved.
        if (round == 2)
            break;
        const TDeptIssueSaveResult r = saveDeptIssue(d, {QStringLiteral("生产部"), QStringLiteral("100002"), QStringLiteral("一车间领料")});
        // Only the first saved document is audited, so one issue is audited and one is pending.
        if (round == 0)
            auditDeptIssue(r.number);
    }

    TF_Bmly w;
    w.resize(width, height);
    shot(&w, QStringLiteral("bmly_entry"));
    // Prints the minimum width each tab asks for, which helps pick the width argument that shows a
    // tab without clipping it.
    for (int i = 0; i < w.tabs()->count(); ++i)
        std::printf("tab %d needs %d px\n", i, w.tabs()->widget(i)->minimumSizeHint().width());
    w.tabs()->setCurrentIndex(1);
    shot(&w, QStringLiteral("bmly_pending"));
    w.tabs()->setCurrentIndex(2);
    shot(&w, QStringLiteral("bmly_query"));
    w.tabs()->setCurrentIndex(3);
    shot(&w, QStringLiteral("bmly_combined"));
    w.tabs()->setCurrentIndex(0);

    // The document carries the window's own entry number, so the picker and the import dialog work
    // on the lines the window holds.
    TEntryDoc doc{w.entryNumber(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))};
    {
        // Each dialog lives in its own block, so it is destroyed before the next one is built.
        TF_Bmly_Sele dlg(TLineTarget::NewBasketRow, QStringLiteral("200004"), 0, doc.date, &w);
        dlg.init();
        shot(&dlg, QStringLiteral("bmly_line"));
    }
    {
        TF_Bmly_Add picker(&doc, QString(), &w);
        picker.resize(width, height);
        picker.init();
        shot(&picker, QStringLiteral("bmly_picker"));
    }
    {
        TF_Spxs_Clsele kit(QStringLiteral("bmly"), &w);
        kit.init();
        shot(&kit, QStringLiteral("bmly_kit"));
    }
    {
        TF_Bmly_Import imp(&doc, &w);
        imp.init();
        shot(&imp, QStringLiteral("bmly_import"));
    }
    clearTempspxf();
    return 0;
}
