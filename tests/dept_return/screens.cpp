// Not a test: draws the department return window, its tabs and dialogs and the two outbound
// statistics windows into PNG files with a few audited issues, so that they can be looked at.
// Usage: deptreturn_screens <output folder> [w h]
#include "common/accountdb.h"
#include "common/gui/shots.h"

#include "core/db/dbo.h"
#include "core/documents/deptreturn.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "outbound/bmth.h"
#include "outbound/cktj.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {
// Output folder from the arguments, used by every saveShot.
QString g_out;
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless a platform is already set, so the shots need no display; it must be set
    // before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TShotArgs args = shotArgs(argc, argv);
    g_out = args.out;
    // The books live in a temporary folder that is removed when dir goes out of scope at the end
    // of main.
    QTemporaryDir dir;
    openShotBooks(dir.path());
    // The first department by id receives every issue; the picker shot opens on it too.
    const QString dept = getSqlValue(QStringLiteral("select de_sn from jxc_dept order by id limit 1"));
    // Twelve goods 200001 to 200012, the cost of goods i being 1.5 × i.
    for (int i = 1; i <= 12; ++i) {
        const QString sn = QStringLiteral("2000%1").arg(i, 2, 10, QLatin1Char('0'));
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,"
                               "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_dzll,g_hyj,g_gdcbj,g_sptm,g_sccs) "
                               "values (?,?,'',1,?,0,100,0,0,0,0,0,?,'',2,'1000','把',?,'',1,0,0,'','')"),
                {sn, QStringLiteral("劳保手套 %1号").arg(i), 1.5 * i, 1.5 * i, QStringLiteral("L%1").arg(i)});
    }
    // three audited issues of the first department, their lines partly returned
    for (int d = 1; d <= 3; ++d) {
        // Numbers are LY, today as yyMMdd, and 10001 to 10003.
        const QString number = QStringLiteral("LY%1%2").arg(QDate::currentDate().toString(QStringLiteral("yyMMdd"))).arg(10000 + d);
        for (int i = 1; i <= 4; ++i) {
            // Issue d takes goods 3d-2 to 3d+1: 1–4, 4–7 and 7–10, so goods 4 and 7 are on two
            // issues.
            const QString sn = QStringLiteral("2000%1").arg(d * 3 + i - 3, 2, 10, QLatin1Char('0'));
            // Each line issues 10 at 3; the first line of each issue has 4 returned.
            execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_hhsl,ly_qxsl,ly_dj,ly_zje,ly_flag,ly_zsl,g_zhxs,"
                                   "a_name,dw_name,g_sptm,t_ph) values (?,?,10,?,0,3,30,1,10,1,'admin','把','','')"),
                    {number, sn, i == 1 ? 4 : 0});
        }
        // id2 equal to id makes each line an issue line of its own.
        execSql(QStringLiteral("update jxc_bmlysp set id2=id where gl_djh=?"), {number});
        // The header total is the four lines' 4 × 30 = 120, audited today by admin.
        execSql(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,ly_rq,ly_zje,ly_checker,ly_chkrq,ly_status,u_sn,"
                               "ly_note,ly_flag,a_name) values (?,'',?,?,120,'admin',?,1,'','车间领用',1,'admin')"),
                {number, dept, today(), today()});
    }
    // Every question in the shots is answered yes while the scope lives.
    ScriptedPrompt yes;
    yes.defaultAnswer = true;
    PromptScope scope(&yes);

    TF_Bmth w;
    w.resize(args.width, args.height);
    w.formActivate();
    // The first issue line is returned into the basket and committed; both results are discarded
    // so a refusal does not stop the shots.
    const qint64 line = getSqlValue(QStringLiteral("select id from jxc_bmlysp order by id limit 1")).toLongLong();
    (void)saveDeptReturnLine(TLineTarget::NewBasketRow, line, 0, 2, 3, QStringLiteral("有破损"));
    (void)commitDeptReturnBasket(&w.entryDoc());
    // The grid and the bottom total are reloaded after the commit so the entry shot shows the new
    // line.
    w.openGridViewData();
    w.updateBottomJe();
    saveShot(&w, g_out, QStringLiteral("bmth_entry"));
    {
        // Each dialog lives only inside its block and is destroyed before the next shot.
        TF_Bmth_Sele d(TLineTarget::EntryLine, line, w.entryGrid()->currentValue(QStringLiteral("id")).toLongLong(), &w);
        d.init();
        saveShot(&d, g_out, QStringLiteral("bmth_line_dialog"));
    }
    {
        TF_Bmth_Add p(&w, dept, QString(), &w);
        p.init();
        saveShot(&p, g_out, QStringLiteral("bmth_picker"));
    }
    {
        w.tabs()->setCurrentIndex(1);
        saveShot(&w, g_out, QStringLiteral("bmth_pending"));
    }
    // The tabs are shot one by one under the names given.
    w.tabs()->setCurrentIndex(3);
    saveShot(&w, g_out, QStringLiteral("bmth_open_issues"));
    w.btnBm4Click();
    saveShot(&w, g_out, QStringLiteral("bmth_open_issues_dept"));
    w.tabs()->setCurrentIndex(2);
    saveShot(&w, g_out, QStringLiteral("bmth_query"));
    // Hidden before the statistics windows are built.
    w.hide();

    TF_Cktj c;
    c.resize(args.width, args.height);
    saveShot(&c, g_out, QStringLiteral("cktj"));
    // The partner picker is opened and shot over the statistics window.
    c.btnGhsSeleClick();
    saveShot(&c, g_out, QStringLiteral("cktj_partners"));
    c.hide();
    TF_Cktktj t;
    t.resize(args.width, args.height);
    saveShot(&t, g_out, QStringLiteral("cktktj"));
    // Always 0, whatever the saves or shots did.
    return 0;
}
