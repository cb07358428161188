// Not a test: draws the sales return window, its tabs and dialogs, and the gift dialog into PNG
// files, and the printed return into a PDF, so that they can be looked at.
// Usage: outbound_returns_screens <output folder> [w h]
#include "common/accountdb.h"
#include "common/gui/shots.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/ledger/posting.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "forms/docprint.h"
#include "forms/formkit.h"
#include "outbound/salesgift.h"
#include "outbound/xsth.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {
QString g_out;

void shot(QWidget* w, const QString& name)
{
    saveShot(w, g_out, name);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TShotArgs args = shotArgs(argc, argv);
    g_out = args.out;
    const int width = args.width;
    const int height = args.height;
    // The books live in this temporary folder, which is removed when dir is destroyed at the end
    // of main. openShotBooks must run before the first execSql.
    QTemporaryDir dir;
    openShotBooks(dir.path());
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_forbid,kt_sn,kh_lwje) values "
                           "('300001','杭州文具批发部','HZWJ','李明','0571-88886666','杭州市西湖区文三路8号',0,'1000',0)"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Twelve goods, 100001 to 100012. Each has buying price 0.8×i and sale price 1.5×i, and every
    // third one (100003, 100006, 100009, 100012) gets g_iszp 1. For example, i=7 gives code
    // 100007, sale price 10.5 and barcode 690123450007.
    for (int i = 1; i <= 12; ++i) {
        const QString sn = QStringLiteral("1000%1").arg(i, 2, 10, QLatin1Char('0'));
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,"
                               "g_pjjj,gc_cid,gc_sn,dw_name,gg_name,color_name,g_dzll,g_hyj,g_gdcbj,g_sptm,g_sccs,g_iszp) "
                               "values (?,?,'',1,?,?,0,0,0,0,0,0,?,2,'1000','支',?,'',1,0,0,?,'宁波文具',?)"),
                {sn, QStringLiteral("中性笔 %1色").arg(i), 0.8 * i, 1.5 * i, 0.8 * i, QStringLiteral("0.5mm"),
                 QStringLiteral("69012345%1").arg(i, 4, 10, QLatin1Char('0')), i % 3 == 0 ? 1 : 0});
    }
    // an audited sale of eight lines, a pending return and an audited one
    auto sale = [&](const QString& number, int from, int count) {
        // Each line sells 3 of goods i at 1.5×i, so it is worth 4.5×i. Sale 0001 (goods 1–8)
        // totals 4.5×36 = 162, sale 0002 (goods 3–7) 112.5 and sale 0003 (goods 5–8) 117, each
        // stored as both payable and paid.
        double total = 0;
        for (int i = from; i < from + count; ++i) {
            const QString sn = QStringLiteral("1000%1").arg(i, 2, 10, QLatin1Char('0'));
            execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,a_name,ls_dzl,ls_zhje,ls_cbj,ls_zcb,ls_zsl,"
                                   "g_zhxs,dw_name,t_zp,t_ph) values (?,?,?,3,?,'admin',1,?,?,?,3,1,'支','','')"),
                    {number, sn, 1.5 * i, 4.5 * i, 4.5 * i, 0.8 * i, 2.4 * i});
            total += 4.5 * i;
        }
        execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,ls_status,ls_checker,"
                               "ls_chkrq,ls_jsfs,a_name,gl_djh2,ls_yhje,ls_th) values (?,'300001','',?,?,?,'','门市',0,'','',1,'admin','',0,0)"),
                {number, today, total, total});
        (void)auditSale(number);
    };
    // Every question asked during setup, saves, audits and shots is answered yes while scope
    // lives.
    ScriptedPrompt yes;
    yes.defaultAnswer = true;
    PromptScope scope(&yes);
    const QString d = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    sale(QStringLiteral("XS") + d + QStringLiteral("0001"), 1, 8);
    sale(QStringLiteral("XS") + d + QStringLiteral("0002"), 3, 5);
    sale(QStringLiteral("XS") + d + QStringLiteral("0003"), 5, 4);
    // The return window reads gHandOff.returnDjh when it is shown or activated and takes that sale
    // over. Sale 0002 becomes the pending return, sale 0003 the audited return printed at the end,
    // and sale 0001 stays in the entry tab for the pictures.
    gHandOff.returnDjh = QStringLiteral("XS") + d + QStringLiteral("0002");
    TF_Xsth w;
    w.resize(width, height);
    w.show();
    (void)saveSalesReturn(w.entryDoc(), {QStringLiteral("杭州文具批发部"), QStringLiteral("300001"), QStringLiteral("包装破损"), 60});
    gHandOff.returnDjh = QStringLiteral("XS") + d + QStringLiteral("0003");
    // formActivate loads the entry from the slot just set, as reopening the window would.
    w.formActivate();
    // r keeps the audited return's number for the print job at the end.
    const TReturnSaveResult r = saveSalesReturn(w.entryDoc(), {QStringLiteral("杭州文具批发部"), QStringLiteral("300001"), QString(), 30});
    (void)auditSalesReturnWithPaid(r.number, 30, QStringLiteral("已退款"));
    gHandOff.returnDjh = QStringLiteral("XS") + d + QStringLiteral("0001");
    w.formActivate();
    shot(&w, QStringLiteral("xsth_entry"));
    {
        // The line dialog opens on the entry grid's current line, found by its goods code and row
        // id.
        TF_Xsth_Sele s(TReturnLineMode::Entry, w.entryGrid()->currentText(QStringLiteral("g_sn")),
                       w.entryGrid()->currentValue(QStringLiteral("id")).toLongLong(), QStringLiteral("300001"), today, &w);
        s.init();
        shot(&s, QStringLiteral("xsth_line_dialog"));
    }
    {
        TF_Xsth_Add p(&w.entryDoc(), QString(), QStringLiteral("300001"), today, &w);
        // Two goods go straight into the picker's basket and reloadBasket shows them.
        // clearTempspxf empties that basket table once the pictures are taken, so the later
        // dialogs start without them.
        p.init();
        (void)returnPickerAddDirect({QStringLiteral("100001"), QStringLiteral("100002")}, QStringLiteral("300001"), today);
        p.reloadBasket();
        p.resize(width, height - 60);
        shot(&p, QStringLiteral("xsth_picker"));
        // Switches to the goods area's second tab, then to the second category page when that page
        // exists.
        p.goodsTabs()->setCurrentIndex(1);
        if (auto* pages = p.findChild<QTabWidget*>(QStringLiteral("cxPageClass")))
            pages->setCurrentIndex(1);
        shot(&p, QStringLiteral("xsth_picker_categories"));
        clearTempspxf();
    }
    // Tab 1 is the pending list, holding the return saved from sale 0002. Tab 2 is the query tab,
    // drawn as document list, summary and detail.
    w.tabs()->setCurrentIndex(1);
    shot(&w, QStringLiteral("xsth_pending"));
    {
        // The audit dialog opens on whichever pending document is current.
        TF_Xsth_Check c(w.pendingGrid()->currentText(QStringLiteral("gl_djh")), &w);
        c.init();
        shot(&c, QStringLiteral("xsth_audit_dialog"));
    }
    w.tabs()->setCurrentIndex(2);
    shot(&w, QStringLiteral("xsth_query"));
    w.setQueryView(TDocWindow::QueryView::Summary);
    shot(&w, QStringLiteral("xsth_summary"));
    w.setQueryView(TDocWindow::QueryView::Detail);
    shot(&w, QStringLiteral("xsth_detail"));
    {
        // The gift dialogs read the hand-off slots, set here the way the sales window sets them.
        // 100003 is one of the goods with g_iszp 1.
        gHandOff.listMode = QStringLiteral("xs");
        gHandOff.kh_sn = QStringLiteral("300001");
        TSaleTarget t{QStringLiteral("300001"), today};
        TF_Spxs_Sele2 g(TSaleLineMode::BasketAdd, QStringLiteral("100003"), 0, t, &w);
        g.init();
        shot(&g, QStringLiteral("gift_dialog"));
        // The gift picker works on document number 0009, which none of the sales above uses.
        TEntryDoc doc{QStringLiteral("XS") + d + QStringLiteral("0009"), today};
        TF_Spxs_Add2 p(&doc, {false, doc.number, t}, &w);
        p.init();
        p.resize(width, height - 60);
        shot(&p, QStringLiteral("gift_picker"));
    }
    // the printed return, as a PDF beside the pictures
    QDir(dir.path()).mkpath(QStringLiteral("report"));
    // The report template is copied to the place programPath names for it.
    QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/resources/report/xsth.fr3"), programPath(QStringLiteral("report/xsth.fr3")));
    // Both hooks keep printing free of user input: the file chooser always answers xsth_print.pdf
    // in the output folder. The dialog hook writes the preview to that PDF and closes it as
    // rejected instead of waiting.
    reportUiHooks().choosePdfFile = [](QWidget*, const QString&) { return QDir(g_out).filePath(QStringLiteral("xsth_print.pdf")); };
    reportUiHooks().execDialog = [](QDialog& dlg) {
        if (auto* p = qobject_cast<TReportPreview*>(&dlg))
            p->savePdf();
        return int(QDialog::Rejected);
    };
    runDocPrintJob(salesReturnPrintJob(r.number), TPrintMode::Preview, &w);
    return 0;
}
