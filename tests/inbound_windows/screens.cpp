// Not a test: draws the purchase receipt window, its tabs and dialogs into PNG files with a
// receipt of 20 lines, so that they can be looked at. Usage: inbound_screens <output folder> [w h]
// (e.g. QT_QPA_PLATFORM=xcb xvfb-run -s "-screen 0 1366x768x24" inbound_screens shots)
#include "common/accountdb.h"
#include "common/gui/shots.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/documents/purchase.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "forms/docprint.h"
#include <QFile>
#include "inbound/cgjh.h"
#include "inbound/cgth.h"
#include "inbound/scrk.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "forms/changedatedialog.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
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
    // Qt picks its platform plugin when QApplication is built, so the variable must be set before
    // that; offscreen is used only when the caller named no platform, which lets the pictures be
    // drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The output folder and the optional width and height come from the command line, parsed by
    // shotArgs.
    const TShotArgs args = shotArgs(argc, argv);
    g_out = args.out;
    const int width = args.width;
    const int height = args.height;
    // The books live in this temporary folder, which is removed when main returns, so each run
    // starts from empty books.
    QTemporaryDir dir;
    openShotBooks(dir.path());
    // Only supplier 200001 is used below: every good names it as its supplier, and every receipt
    // and return is saved against it.
    execSql(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_tele,ghs_address,ghs_forbid) values "
                           "('200001','宁波紧固件制造厂','NBJGJ','0574-88886666','宁波市江北区工业路8号',0),"
                           "('200002','苏州精密五金有限公司','SZJMWJ','0512-66668888','苏州市吴中区',0)"));
    QStringList goods;
    // Forty goods with numbered fields, e.g. i = 7 gives sn "100007", name "六角螺栓 M7×27" (6 + 7 % 6
    // and 20 + 7), price 0.35 × 7 = 2.45 and barcode "690123450007".
    for (int i = 1; i <= 40; ++i) {
        const QString sn = QStringLiteral("1000%1").arg(i, 2, 10, QLatin1Char('0'));
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,"
                               "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_dzll,g_hyj,g_gdcbj,g_sptm,g_sccs) "
                               "values (?,?,'',1,?,0,0,0,0,0,0,0,?,'200001',2,'1000','个',?,'',1,0,0,?,'宁波紧固件')"),
                {sn, QStringLiteral("六角螺栓 M%1×%2").arg(6 + i % 6).arg(20 + i), 0.35 * i, 0.35 * i, QStringLiteral("GB/T 5782"),
                 QStringLiteral("69012345%1").arg(i, 4, 10, QLatin1Char('0'))});
        // Later steps take slices of this list with mid, e.g. mid(10, 20) is goods 10 to 29.
        goods << sn;
    }
    const TDocKind& k = purchaseReceiptKind();
    // a pending receipt of 20 lines and an audited one
    auto receipt = [&](int from, bool audit) {
        // Each receipt puts 20 goods, from index from on, at quantity 12 into the basket, commits
        // the basket into a document numbered for today, saves it and audits it when asked.
        TEntryDoc doc{provisionalNumber(k, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
                      QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))};
        (void)pickerAddDirect(goods.mid(from, 20), 12, doc.number);
        (void)commitBasket(&doc);
        TPurchaseSaveInput in{QStringLiteral("宁波紧固件制造厂"), QStringLiteral("200001"), QStringLiteral("月初补货"), {}, 1, 100};
        const TPurchaseSaveResult r = savePurchaseReceipt(doc, in);
        if (audit)
            (void)auditPurchaseWithSettlement(r.number, 100, 1, QStringLiteral("已核对"));
    };
    // Every question asked through the prompt is answered yes, so the confirmations raised by
    // saving and auditing do not stop the run; PromptScope installs it only for its own block.
    ScriptedPrompt yes;
    yes.defaultAnswer = true;
    {
        PromptScope scope(&yes);
        // Goods 0 to 19 are saved and audited; goods 5 to 24 are saved but left pending, so the
        // pending and query tabs both have rows.
        receipt(0, true);
        receipt(5, false);
    }
    // the entry document: 20 lines under the next number
    TEntryDoc entry{provisionalNumber(k, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
                    QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))};
    (void)pickerAddDirect(goods.mid(10, 20), 5, entry.number);
    (void)commitBasket(&entry);

    // Each window is resized to the requested size before its first picture, so every shot has the
    // same frame.
    TF_Cgjh w;
    w.resize(width, height);
    shot(&w, QStringLiteral("cgjh_entry"));
    // The supplier panel is opened with an empty filter for its picture, then hidden by object
    // name so it does not cover the later shots.
    w.showPartnerPanel(QString());
    shot(&w, QStringLiteral("cgjh_supplier_panel"));
    w.findChild<QWidget*>(QStringLiteral("pnlGhs"))->hide();
    {
        // The line dialog is built on the current row of the entry grid, using that row's g_sn and
        // id.
        TF_Cgjh_Sele d(TPurchaseLineMode::Entry, w.entryGrid()->currentText(QStringLiteral("g_sn")),
                       w.entryGrid()->currentValue(QStringLiteral("id")).toLongLong(), &w.entryDoc(), QStringLiteral("200001"), &w);
        d.init();
        shot(&d, QStringLiteral("cgjh_line_dialog"));
    }
    {
        TF_Cgjh_Add p(&w.entryDoc(), QString(), QStringLiteral("200001"), &w);
        // The four goods are added to the basket after init, so reloadBasket is needed for the
        // picker to show them; clearTempspxf runs after the shot.
        p.init();
        (void)pickerAddDirect(goods.mid(30, 4), 2, w.entryNumber());
        p.reloadBasket();
        p.resize(width, height - 60);
        shot(&p, QStringLiteral("cgjh_picker"));
        clearTempspxf();
    }
    // Tab 1 holds the pending documents and tab 2 the query.
    w.tabs()->setCurrentIndex(1);
    shot(&w, QStringLiteral("cgjh_pending"));
    {
        // The audit dialog opens on the document in the current row of the pending grid.
        TF_Cgjh_Check d(w.pendingGrid()->currentText(QStringLiteral("gl_djh")), &w);
        d.init();
        shot(&d, QStringLiteral("cgjh_audit_dialog"));
    }
    w.tabs()->setCurrentIndex(2);
    shot(&w, QStringLiteral("cgjh_query"));
    w.setQueryView(TDocWindow::QueryView::Summary);
    shot(&w, QStringLiteral("cgjh_summary"));
    w.setQueryView(TDocWindow::QueryView::Detail);
    shot(&w, QStringLiteral("cgjh_detail"));
    // Back on the entry tab before the change-date dialog, which is filled with a fixed number,
    // today's date, the supplier name and a note.
    w.tabs()->setCurrentIndex(0);
    {
        TChangeDateDialog d(k, w.spec().partnerSource, &w);
        d.init(QStringLiteral("CJ26121210002"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
               QStringLiteral("宁波紧固件制造厂"), QStringLiteral("月初补货"));
        shot(&d, QStringLiteral("cgjh_change_date"));
    }
    {
        TF_Cgjh_Import d(&w.entryDoc(), &w);
        d.init();
        shot(&d, QStringLiteral("cgjh_import"));
    }
    // the printed receipt, as a PDF beside the pictures
    QDir(dir.path()).mkpath(QStringLiteral("report"));
    // The print template is copied from the source tree to the path programPath gives for it,
    // inside the report folder made just above.
    QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/resources/report/cgjh.fr3"), programPath(QStringLiteral("report/cgjh.fr3")));
    // The PDF file chooser is replaced so that the printout is written into the output folder
    // without any dialog.
    reportUiHooks().choosePdfFile = [](QWidget*, const QString&) { return QDir(g_out).filePath(QStringLiteral("cgjh_print.pdf")); };
    // Instead of showing a dialog, the hook saves the preview as a PDF when the dialog is a
    // TReportPreview, then reports Rejected.
    reportUiHooks().execDialog = [](QDialog& d) {
        if (auto* p = qobject_cast<TReportPreview*>(&d))
            p->savePdf();
        return int(QDialog::Rejected);
    };
    // The fixed number is passed only when the pending grid has rows; otherwise an empty number is
    // given.
    runDocPrintJob(purchasePrintJob(w.pendingGrid()->rowCount() ? QStringLiteral("CJ26121210002") : QString()), TPrintMode::Preview, &w);

    // The purchase return window: the audited receipt returned whole twice (one return audited,
    // one pending), a third time into the entry tab.
    const QString audited = getSqlValue(QStringLiteral("select gl_djh from jxc_jhd where j_status=1 limit 1"));
    TF_Cgth t;
    t.resize(width, height);
    {
        PromptScope scope(&yes);
        // Handing the audited receipt off before formActivate has the return window take it into
        // its entry document, which is then saved; doing this twice gives two returns.
        for (int i = 0; i < 2; ++i) {
            gHandOff.returnDjh = audited;
            t.formActivate();
            TPurchaseReturnSaveInput in{QStringLiteral("宁波紧固件制造厂"), QStringLiteral("200001"), QStringLiteral("质量问题退回"), 50};
            (void)savePurchaseReturn(t.entryDoc(), in);
        }
        (void)auditPurchaseReturnWithDialog(getSqlValue(QStringLiteral("select min(gl_djh) from jxc_thd")), 50, QStringLiteral("已退"));
    }
    // The third hand-off of the audited receipt, for the entry tab in the pictures that follow.
    gHandOff.returnDjh = audited;
    shot(&t, QStringLiteral("cgth_entry"));
    t.showPartnerPanel(QString());
    shot(&t, QStringLiteral("cgth_supplier_panel"));
    t.findChild<QWidget*>(QStringLiteral("RzPanelGhs"))->hide();
    {
        TF_Cgth_Sele d(TLineTarget::EntryLine, t.entryGrid()->currentText(QStringLiteral("g_sn")),
                       t.entryGrid()->currentValue(QStringLiteral("id")).toLongLong(), QStringLiteral("200001"), &t);
        d.init();
        shot(&d, QStringLiteral("cgth_line_dialog"));
    }
    {
        TF_Cgth_Add p(&t.entryDoc(), QString(), QStringLiteral("200001"), &t);
        p.init();
        (void)purchaseReturnPickerAdd(goods.mid(0, 3));
        p.reloadBasket();
        p.resize(width, height - 60);
        shot(&p, QStringLiteral("cgth_picker"));
        clearTempspxf();
    }
    t.tabs()->setCurrentIndex(1);
    shot(&t, QStringLiteral("cgth_pending"));
    {
        TF_Cgth_Check d(t.pendingGrid()->currentText(QStringLiteral("gl_djh")), &t);
        d.init();
        shot(&d, QStringLiteral("cgth_audit_dialog"));
    }
    t.tabs()->setCurrentIndex(2);
    shot(&t, QStringLiteral("cgth_query"));
    t.setQueryView(TDocWindow::QueryView::Summary);
    shot(&t, QStringLiteral("cgth_summary"));
    t.setQueryView(TDocWindow::QueryView::Detail);
    shot(&t, QStringLiteral("cgth_detail"));
    // The report folder already exists from the receipt's print, so only the template is copied.
    QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/resources/report/cgth.fr3"), programPath(QStringLiteral("report/cgth.fr3")));
    reportUiHooks().choosePdfFile = [](QWidget*, const QString&) { return QDir(g_out).filePath(QStringLiteral("cgth_print.pdf")); };
    // The return with the lowest number is the one audited above.
    runDocPrintJob(purchaseReturnPrintJob(getSqlValue(QStringLiteral("select min(gl_djh) from jxc_thd"))), TPrintMode::Preview, &t);
    // The production windows: an audited receipt and return, a pending receipt, entry lines.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Each production document takes 8 goods from index from on, is saved with the department
    // fields and is audited when asked; the lambda returns its number.
    auto production = [&](bool isReturn, int from, bool audit) {
        TEntryDoc doc{provisionalNumber(productionKind(isReturn), today), today};
        (void)productionPickerAddDirect(goods.mid(from, 8));
        (void)commitProductionBasket(productionKind(isReturn), &doc);
        TProductionSaveResult r = saveProduction(productionKind(isReturn), doc,
                                                 {QStringLiteral("生产部"), QStringLiteral("100002"), QStringLiteral("一车间")});
        if (audit)
            auditProduction(r.number);
        return r.number;
    };
    QString sc, st;
    {
        PromptScope scope(&yes);
        // sc and st keep the audited receipt and return for the printouts at the end of the loop.
        sc = production(false, 0, true);
        production(false, 8, false);
        st = production(true, 0, true);
        production(true, 12, false);
    }
    // One pass for each kind; tag starts every file name of that pass.
    for (bool isReturn : {false, true}) {
        const QString tag = isReturn ? QStringLiteral("sctk") : QStringLiteral("scrk");
        TEntryDoc doc{provisionalNumber(productionKind(isReturn), today), today};
        (void)productionPickerAddDirect(goods.mid(20, 12));
        (void)commitProductionBasket(productionKind(isReturn), &doc);
        // Both windows are held through their common base so one body draws either; the window is
        // destroyed at the end of each pass.
        std::unique_ptr<TProductionWindow> pw;
        if (isReturn)
            pw = std::make_unique<TF_Sctk>();
        else
            pw = std::make_unique<TF_Scrk>();
        pw->resize(width, height);
        shot(pw.get(), tag + QStringLiteral("_entry"));
        // The department panel, the line dialog and the picker are drawn only for the receipt
        // kind.
        if (!isReturn) {
            pw->showPartnerPanel(QString());
            shot(pw.get(), tag + QStringLiteral("_dept_panel"));
            pw->findChild<QWidget*>(QStringLiteral("cxPanelBm"))->hide();
            gHandOff.newGoods = tag;
            TF_Scrk_Sele d(TLineTarget::EntryLine, pw->entryGrid()->currentText(QStringLiteral("g_sn")),
                           pw->entryGrid()->currentValue(QStringLiteral("id")).toLongLong(), pw.get());
            d.init();
            shot(&d, tag + QStringLiteral("_line_dialog"));
            TF_Scrk_Add p(pw->kind(), &pw->entryDoc(), QString(), pw.get());
            p.init();
            (void)productionPickerAddDirect(goods.mid(30, 4));
            p.reloadBasket();
            p.resize(width, height - 60);
            shot(&p, tag + QStringLiteral("_picker"));
            clearTempspxf();
        }
        pw->tabs()->setCurrentIndex(1);
        shot(pw.get(), tag + QStringLiteral("_pending"));
        if (!isReturn) {
            // The change-date dialog is drawn only for the receipt kind, on the pending grid's
            // current document.
            TF_ModiDateLy d(pw->pendingGrid()->currentText(QStringLiteral("gl_djh")), pw.get());
            shot(&d, tag + QStringLiteral("_change_date"));
        }
        pw->tabs()->setCurrentIndex(2);
        shot(pw.get(), tag + QStringLiteral("_query"));
        pw->setQueryView(TDocWindow::QueryView::Summary);
        shot(pw.get(), tag + QStringLiteral("_summary"));
        pw->setQueryView(TDocWindow::QueryView::Detail);
        shot(pw.get(), tag + QStringLiteral("_detail"));
        pw->tabs()->setCurrentIndex(0);
        // The entry lines of this pass are discarded and the grids reloaded before the window
        // closes, so no unsaved lines remain on close.
        discardEntryLines(pw->kind(), pw->entryNumber());
        pw->openGridViewData();
        pw->close();
        // the printed document of the kind
        const QString tpl = isReturn ? QStringLiteral("sctkd.fr3") : QStringLiteral("scrkd.fr3");
        QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/resources/report/") + tpl, programPath(QStringLiteral("report/") + tpl));
        reportUiHooks().choosePdfFile = [tag](QWidget*, const QString&) {
            return QDir(g_out).filePath(tag + QStringLiteral("_print.pdf"));
        };
        // The window is already closed, so the print job gets no parent; it prints the audited
        // document of the kind.
        runDocPrintJob(productionPrintJob(isReturn ? st : sc), TPrintMode::Preview, nullptr);
    }
    // The exit code is 0 whatever the shots and printouts produced.
    return 0;
}
