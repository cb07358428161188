// Not a test: draws the stocktaking window, its tabs and dialogs into PNG files with sheets of
// 20 lines, so that they can be looked at. Usage: stocktaking_screens <output folder> [w h]
#include "common/accountdb.h"
#include "common/gui/shots.h"

#include "core/db/dbo.h"
#include "core/ledger/ledger.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/documents/stocktaking.h"
#include "stock/kcpd.h"
#include "stock/kcpddialogs.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Folder every shot is written into; main sets it from the parsed arguments before the first shot
// is taken.
QString g_out;

// Writes w's drawing under name into g_out, so it may only be called once main has filled g_out.
void shot(QWidget* w, const QString& name)
{
    saveShot(w, g_out, name);
}

// Date offset days from today as yyyy-MM-dd; for example, day(-3) is three days before the current
// date. Every date in the drawing is relative to today, so each run gets sheets near the day it
// runs.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is chosen only when QT_QPA_PLATFORM is unset, so a platform given in
    // the environment still wins; it has to be set before the QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TShotArgs args = shotArgs(argc, argv);
    g_out = args.out;
    // The account is opened on this folder's path; QTemporaryDir deletes the folder when main
    // returns.
    QTemporaryDir dir;
    openDrawingAccount(dir.path());
    gSession.canSeeJj = true;
    // The parameter row is changed before loadSystemParameters runs, so the loaded parameters
    // already carry cs_shdj '0'.
    execSql(QStringLiteral("update jxc_xtcs set cs_shdj='0'"));
    loadSystemParameters();
    QStringList goods;
    // Forty goods, numbered 100001 to 100040, with an opening stock of 100 + i and a price of 0.35
    // * i. The arg call pads i to two digits, so i = 7 gives "100007" and the name 六角螺栓 M7×27.
    for (int i = 1; i <= 40; ++i) {
        const QString sn = QStringLiteral("1000%1").arg(i, 2, 10, QLatin1Char('0'));
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,"
                               "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_dzll,g_hyj,g_gdcbj,g_sptm,g_sccs) "
                               "values (?,?,'',1,0,0,?,0,0,0,?,0,?,'100001',2,'1000','个',?,'',1,0,0,'','宁波紧固件')"),
                {sn, QStringLiteral("六角螺栓 M%1×%2").arg(6 + i % 6).arg(20 + i), 100 + i, 40 - i, 0.35 * i,
                 QStringLiteral("GB/T 5782")});
        // The goods list keeps insertion order, so goods.mid(from, 20) later takes a run of
        // consecutive goods.
        goods << sn;
        // the stock comes from an opening row, as the goods dialog writes it
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_dj,gl_sl,gl_zje,gl_note,gl_pjjj,"
                               "gl_kc,gl_kczje,gl_sqsl,gl_sqje) values ('qc','',?,?,'',?,?,?,'期初数',0,0,0,0,0)"),
                {day(-20), sn, 0.35 * i, 100 + i, 0.35 * i * (100 + i)});
        // lastInsertId is the id of the opening row just inserted, so this call has to follow that
        // insert directly.
        recalcStockLedger(QString::number(lastInsertId()), QStringLiteral("0"));
    }
    // The yes prompt answers every question with true. It is put in front only around the two
    // sheets below, while quiet stays installed for the rest of main.
    ScriptedPrompt yes;
    yes.defaultAnswer = true;
    ScriptedPrompt quiet; // no box may open while drawing
    PromptScope quietScope(&quiet);
    // Builds a sheet of 20 goods starting at from and saves it. Each line's count is set to its
    // book less id % 3, so lines come out 0, 1 or 2 short; a line with id 7 is counted one short.
    // The sheet is audited only when audit is true.
    auto sheet = [&](int from, const QString& date, bool audit) {
        TEntryDoc doc{provisionalNumber(stocktakingKind(), date), date};
        (void)stocktakingPickerAddDirect(goods.mid(from, 20), doc.number);
        (void)commitStocktakingBasket(&doc, QString());
        execSql(QStringLiteral("update jxc_kcpdsp set pd_sl=kc_sl-(id % 3) where gl_djh=?"), {doc.number});
        const TStocktakingSaveResult r = saveStocktaking(doc, QStringLiteral("月末盘点"));
        if (audit)
            (void)auditStocktaking(r.number);
    };
    {
        PromptScope scope(&yes);
        // The audited sheet three days back holds goods 1 to 20. The sheet from the day before
        // holds goods 6 to 25 and is left pending.
        sheet(0, day(-3), true);
        sheet(5, day(-1), false);
    }
    // Today's sheet holds goods 11 to 30 and is only committed to its basket, never saved, so it
    // stays on the entry tab.
    TEntryDoc entry{provisionalNumber(stocktakingKind(), day(0)), day(0)};
    (void)stocktakingPickerAddDirect(goods.mid(10, 20), entry.number);
    (void)commitStocktakingBasket(&entry, QString());
    // a goods item counted on a second shelf: its book shows on its last line only
    execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) select gl_djh,g_sn,5,kc_sl,a_name "
                           "from jxc_kcpdsp where gl_djh=? order by id limit 1"),
            {entry.number});

    TF_Kcpd w;
    w.resize(args.width, args.height);
    shot(&w, QStringLiteral("kcpd_entry"));
    {
        gHandOff.mode = QStringLiteral("kcpd");
        // The quantity dialog is opened on the entry grid's current line, taken by its g_sn and
        // id.
        TF_Kcpd_Sele d(TStocktakingTarget::EntryLine, w.entryGrid()->currentText(QStringLiteral("g_sn")),
                       w.entryGrid()->currentValue(QStringLiteral("id")).toLongLong(), &w);
        d.init();
        shot(&d, QStringLiteral("kcpd_qty_dialog"));
    }
    {
        TF_Kcpd_Add p(&w.entryDoc(), QString(), &w);
        // After prepare, goods 31 to 34 go straight into the basket and reloadBasket shows them,
        // so the picker is drawn with a basket that is not empty.
        p.prepare();
        (void)stocktakingPickerAddDirect(goods.mid(30, 4), w.entryNumber());
        p.reloadBasket();
        p.resize(args.width, args.height - 60);
        shot(&p, QStringLiteral("kcpd_picker"));
        // clearTempspxf runs only after the shot, so the drawn basket still has its rows.
        clearTempspxf();
    }
    {
        TF_Kcpd_Import d(&w.entryDoc(), &w);
        d.init();
        shot(&d, QStringLiteral("kcpd_import"));
    }
    // Index 1 is the pending tab and index 2 is the query tab.
    w.tabs()->setCurrentIndex(1);
    shot(&w, QStringLiteral("kcpd_pending"));
    {
        TF_ModiDate d(&w);
        // The date dialog is opened for the current pending sheet's number, with the day before
        // today.
        d.init(w.pendingGrid()->currentText(QStringLiteral("gl_djh")), day(-1), QString(), QString());
        shot(&d, QStringLiteral("kcpd_change_date"));
    }
    w.tabs()->setCurrentIndex(2);
    // The range covers the last 30 days, which takes in the sheets dated three days and one day
    // back.
    w.setQueryRange(day(-30), day(0));
    w.runQuery();
    shot(&w, QStringLiteral("kcpd_query"));
    w.setQueryView(TDocWindow::QueryView::Detail);
    shot(&w, QStringLiteral("kcpd_detail"));
    // Lists each message, then each question, that reached quiet. Any printed line is a box that
    // would have opened during the drawing.
    for (const QString& m : quiet.messages + quiet.questions)
        std::printf("shown: %s\n", qPrintable(m));
    return 0;
}
