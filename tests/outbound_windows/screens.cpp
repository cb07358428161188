// Not a test: draws the sales window, its tabs and dialogs into PNG files with a sale of 20
// lines, so that they can be looked at. Usage: outbound_screens <output folder> [w h]
// (e.g. QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" outbound_screens shots)
#include "common/accountdb.h"
#include "common/gui/shots.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/documents/sales.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "forms/docprint.h"
#include "forms/formkit.h"
#include "outbound/kitpicker.h"
#include "outbound/spxs.h"
#include "outbound/walletpaydialog.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Output folder, filled from the arguments before the first shot. It is a namespace-scope variable
// so that the capture-less lambda at the PDF hook can still reach it.
QString g_out;

void shot(QWidget* w, const QString& name)
{
    saveShot(w, g_out, name);
}
} // namespace

int main(int argc, char** argv)
{
    // The platform is read when QApplication is constructed, so it must be set before that. This
    // makes the program run without a display unless the caller has already picked a platform, as
    // in the xvfb example.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TShotArgs args = shotArgs(argc, argv);
    g_out = args.out;
    const int width = args.width;
    const int height = args.height;
    // The books live in this temporary folder. It is removed when main returns, so only what lands
    // in g_out remains.
    QTemporaryDir dir;
    openShotBooks(dir.path());
    // The parameters are written before loadSystemParameters so that the loaded settings include
    // them.
    execSql(QStringLiteral("update jxc_xtcs set cs_wxzf=1,cs_mchid='1000001',cs_key='k',cs_jhzk=1,cs_fzdw=1,cs_xgdj=1"));
    loadSystemParameters();
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,kh_default,"
                           "kh_forbid,kt_sn) values "
                           "('300001','杭州华联超市','HZHL','王经理','0571-88886666','杭州市文三路8号','',0,0,0,'1000'),"
                           "('300002','宁波三江购物','NBSJ','李女士','0574-66668888','宁波市海曙区',  '',0,0,0,'1000')"));
    QStringList goods;
    // Numbers run from "100001" to "100040". Prices scale with i: for i = 4 the purchase price is
    // 3.2 and the sale price is 6.0, with the barcode "690123450004". Every item starts with a
    // stock of 200, and only the first three get g_tssp = 1.
    for (int i = 1; i <= 40; ++i) {
        const QString sn = QStringLiteral("1000%1").arg(i, 2, 10, QLatin1Char('0'));
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_kc,g_scjj,g_cbj,"
                               "g_cgpl,g_xspl,g_jy,g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_dzll,g_hyj,g_gdcbj,"
                               "g_sptm,g_sccs,g_tssp) values (?,?,'',1,?,?,?,?,?,200,0,0,0,0,0,?,'100001',2,'1000','瓶',?,'',1,0,0,?,"
                               "'杭州饮料厂',?)"),
                {sn, QStringLiteral("矿泉水 %1ml").arg(300 + 50 * i), 0.8 * i, 1.5 * i, 1.4 * i, 1.3 * i, 1.2 * i, 0.8 * i,
                 QStringLiteral("%1瓶/箱").arg(12 + i % 12), QStringLiteral("69012345%1").arg(i, 4, 10, QLatin1Char('0')),
                 i <= 3 ? 1 : 0});
        goods << sn;
    }
    // Gives goods 100001 two rows in jxc_plxx, pointing at 100010 (2) and 100011 (1), which the
    // kit picker shot reads.
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('100001','100010',2),('100001','100011',1)"));
    // Answers yes to every question asked while the PromptScope below is alive.
    ScriptedPrompt yes;
    yes.defaultAnswer = true;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Puts 20 goods from position `from` into a new provisional document and commits the basket.
    // It then saves the sale for customer 300001 and audits it only when asked. It returns the
    // saved number.
    auto sale = [&](int from, bool audit) {
        TEntryDoc doc{provisionalNumber(saleKind(), today), today};
        (void)salePickerAddDirect(goods.mid(from, 20), 6, {QStringLiteral("300001"), today}, doc.number);
        (void)commitSaleBasket(&doc);
        TSaleSaveInput in{QStringLiteral("杭州华联超市"), QStringLiteral("300001"), today, QStringLiteral("周末促销"), {}, 1, 100};
        const TSaleSaveResult r = saveSale(doc, in);
        if (audit)
            (void)auditSaleWithSettlement(r.number, 100, 1, QStringLiteral("已核对"));
        return r.number;
    };
    // The first sale (goods 1–20) is audited, while the second (goods 6–25) stays pending. That
    // second one fills the pending tab and is the one printed at the end.
    QString pending;
    {
        // The scope ends at the brace, so only these saves and audits get the scripted yes
        // answers.
        PromptScope scope(&yes);
        sale(0, true);
        pending = sale(5, false);
    }
    // Goods 21–40 are committed into a basket that is never saved, so the entry tab opens with 20
    // lines.
    TEntryDoc entry{provisionalNumber(saleKind(), today), today};
    (void)salePickerAddDirect(goods.mid(20, 20), 3, {QStringLiteral("300001"), today}, entry.number);
    (void)commitSaleBasket(&entry);

    TF_Spxs w;
    w.resize(width, height);
    shot(&w, QStringLiteral("spxs_entry"));
    // An empty filter opens the customer panel unfiltered. It is hidden again below so that later
    // shots do not show it.
    w.showPartnerPanel(QString());
    shot(&w, QStringLiteral("spxs_customer_panel"));
    w.findChild<QWidget*>(QStringLiteral("pnlGhs"))->hide();
    const TSaleTarget target{QStringLiteral("300001"), today};
    {
        // The line dialog is opened on the entry grid's current row, taking that row's goods
        // number and line id.
        TF_Spxs_Sele d(TSaleLineMode::Entry, w.entryGrid()->currentText(QStringLiteral("g_sn")),
                       w.entryGrid()->currentValue(QStringLiteral("id")).toLongLong(), target, &w);
        d.init();
        shot(&d, QStringLiteral("spxs_line_dialog"));
        // p is declared after d, so it is destroyed before its parent d. This avoids its parent
        // deleting a stack object.
        TF_Price p(w.entryGrid()->currentText(QStringLiteral("g_sn")), w.entryGrid()->currentText(QStringLiteral("g_name")), &d);
        shot(&p, QStringLiteral("spxs_price_chooser"));
    }
    {
        // Four more goods (31–34) are added after init, then reloadBasket makes the picker show
        // them before the shot.
        TF_Spxs_Add p(&w.entryDoc(), QString(), target, &w);
        p.init();
        (void)salePickerAddDirect(goods.mid(30, 4), 2, target, w.entryNumber());
        p.reloadBasket();
        p.resize(width, height - 60);
        shot(&p, QStringLiteral("spxs_picker"));
        clearTempspxf();
    }
    {
        TF_Spxs_Clsele k(QStringLiteral("spxs"), &w);
        k.init();
        shot(&k, QStringLiteral("spxs_kit_picker"));
    }
    {
        // The amount is fixed text, not the entry's total.
        TF_Wxfk d(w.entryNumber(), QStringLiteral("120.00"), QStringLiteral("spxs"), &w);
        shot(&d, QStringLiteral("spxs_wallet_pay"));
    }
    // The tab index is 1 for pending and 2 for the query.
    w.tabs()->setCurrentIndex(1);
    shot(&w, QStringLiteral("spxs_pending"));
    {
        TF_Spxs_Check d(w.pendingGrid()->currentText(QStringLiteral("gl_djh")), &w);
        d.init();
        shot(&d, QStringLiteral("spxs_audit_dialog"));
    }
    w.tabs()->setCurrentIndex(2);
    shot(&w, QStringLiteral("spxs_query"));
    w.setQueryView(TDocWindow::QueryView::Summary);
    shot(&w, QStringLiteral("spxs_summary"));
    w.setQueryView(TDocWindow::QueryView::Detail);
    shot(&w, QStringLiteral("spxs_detail"));
    // Switches back to the entry tab so the window is in its first state while printing.
    w.tabs()->setCurrentIndex(0);
    // the printed sale, as a PDF beside the pictures
    QDir(dir.path()).mkpath(QStringLiteral("report"));
    QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/resources/report/spxs.fr3"), programPath(QStringLiteral("report/spxs.fr3")));
    // The file chooser always answers spxs_print.pdf in the output folder. The dialog hook saves
    // the preview's PDF and returns Rejected instead of running a modal loop, so the run never
    // waits on the user.
    reportUiHooks().choosePdfFile = [](QWidget*, const QString&) { return QDir(g_out).filePath(QStringLiteral("spxs_print.pdf")); };
    reportUiHooks().execDialog = [](QDialog& d) {
        if (auto* p = qobject_cast<TReportPreview*>(&d))
            p->savePdf();
        return int(QDialog::Rejected);
    };
    // Previews the pending sale; through the hooks above this only writes the PDF.
    runDocPrintJob(salePrintJob(pending), TPrintMode::Preview, &w);
    // Returns without app.exec(), because every widget has already been drawn.
    return 0;
}
