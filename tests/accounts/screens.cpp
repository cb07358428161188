// Not a test: draws the receivables and payables windows into PNG files, so that they can be
// looked at. Usage: accounts_screens <output folder> [width height]
// (e.g. QT_QPA_PLATFORM=xcb xvfb-run -s "-screen 0 1366x768x24" accounts_screens shots)
#include "common/accountdb.h"
#include "common/gui/shots.h"

#include "accounts/partnerlookup.h"
#include "accounts/yskdj.h"
#include "accounts/yskgl.h"
#include "accounts/ysksk.h"
#include "core/db/dbo.h"
#include "core/basicdata/partners.h"
#include "core/reports/partnerledger.h"
#include "core/documents/receivables.h"
#include "platform/report/report.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

namespace {
// Output folder of every picture and PDF, set once in main from the command line.
QString g_out;
// Largest size a window is drawn at. It stays invalid, meaning no bound, unless a width and height
// were given.
QSize g_screen;

// boundedTo takes the smaller value in each dimension, so a window is shrunk to fit the screen but
// never enlarged.
void shot(QWidget* w, const QString& name)
{
    if (g_screen.isValid())
        w->resize(w->size().boundedTo(g_screen));
    saveShot(w, g_out, name);
}

// Adds one registration dated day days before today and audits it when audit is set. A failed add
// is ignored so the rest of the sample data still gets built.
void reg(TRegKind kind, const QString& sn, int day, double amount, double rounding, bool audit)
{
    TRegInput in;
    in.partnerSn = sn;
    in.date = QDate::currentDate().addDays(-day).toString(QStringLiteral("yyyy-MM-dd"));
    in.amount = amount;
    in.rounding = rounding;
    in.note = QStringLiteral("月结货款");
    const TResult<QString> r = addRegistration(kind, in);
    if (r && audit)
        (void)auditRegistration(kind, r.value());
}
} // namespace

int main(int argc, char** argv)
{
    // Without a display the windows are drawn offscreen. A platform the caller set, such as xcb
    // under a virtual X server, is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TShotArgs args = shotArgs(argc, argv);
    g_out = args.out;
    // the screen given, less the title bar
    if (args.sized)
        g_screen = QSize(args.width, args.height - 40);
    // The account database lives in a temporary folder that is removed when main returns, so each
    // run starts from an empty account.
    QTemporaryDir dir;
    openDrawingAccount(dir.path());
    // Each name gives one customer and one supplier (the name plus a suffix), each with an opening
    // amount. Their numbers are read back as the highest sn after each add.
    const char* names[] = {"华联超市", "东方电器商行", "西湖茶庄", "北方五金批发部"};
    QStringList kh, ghs;
    for (const char* n : names) {
        TCustomerInput c;
        c.name = QString::fromUtf8(n);
        c.typeSn = QStringLiteral("1000");
        c.opening = 1200;
        (void)addCustomer(c);
        kh << getSqlValue(QStringLiteral("select max(kh_sn) from jxc_khxx"));
        TSupplierInput s;
        s.name = QString::fromUtf8(n) + QStringLiteral("供应部");
        s.opening = 800;
        (void)addSupplier(s);
        ghs << getSqlValue(QStringLiteral("select max(ghs_sn) from jxc_ghsxx"));
    }
    // Moves every ledger and registration row written so far, including the partners' opening
    // rows, to one fixed day. The ledger window's start dates below are chosen relative to that
    // day.
    execSql(QStringLiteral("update jxc_ysyfk set k_rq='2026-01-05'"));
    execSql(QStringLiteral("update jxc_ysyfk_dj set k_rq='2026-01-05'"));
    // For partner i, a receivable of 350.5*(i+1) is audited for even i, and a receipt of 200
    // (rounding 0.5 for i=1) is audited unless i is 3. A payable of 420*(i+1) is always audited,
    // and a payment of 300 with 0.3 rounding is audited for odd i. The lists therefore mix pending
    // and audited rows.
    for (int i = 0; i < kh.size(); ++i) {
        reg(TRegKind::Receivable, kh[i], i, 350.5 * (i + 1), 0, i % 2 == 0);
        reg(TRegKind::Receipt, kh[i], i, 200, i == 1 ? 0.5 : 0, i != 3);
        reg(TRegKind::Payable, ghs[i], i, 420 * (i + 1), 0, true);
        reg(TRegKind::Payment, ghs[i], i, 300, 0.3, i % 2 == 1);
    }
    { TF_Yskdj w; shot(&w, QStringLiteral("yskdj")); w.lookup()->boxKeyUp(); shot(&w, QStringLiteral("yskdj_panel")); }
    { TF_Yfkdj w; shot(&w, QStringLiteral("yfkdj")); }
    { TF_Ysksk w; shot(&w, QStringLiteral("ysksk")); }
    { TF_Yfkfk w; shot(&w, QStringLiteral("yfkfk")); }
    {
        // The dialog is drawn as prepareAdd leaves it, without being executed, so no button is
        // pressed.
        TRegDialog d(TRegKind::Receivable, nullptr);
        d.prepareAdd(kh[0], QStringLiteral("华联超市"));
        shot(&d, QStringLiteral("yskdj_sele"));
    }
    {
        TRegDialog d(TRegKind::Payment, nullptr);
        d.prepareAdd(ghs[0], QStringLiteral("华联超市供应部"));
        shot(&d, QStringLiteral("yfkfk_sele"));
    }
    {
        // The ledger is drawn from a start before the back-dated rows, then from a start after
        // them with a new search, then as the summary.
        TF_Yskgl w;
        w.dateFrom()->setDate(QDate(2026, 1, 1));
        shot(&w, QStringLiteral("yskgl"));
        w.dateFrom()->setDate(QDate(2026, 1, 6));
        w.btnSearch1Click();
        shot(&w, QStringLiteral("yskgl_detail"));
        w.rHzbClick();
        shot(&w, QStringLiteral("yskgl_summary"));
    }
    { TF_Yfkgl w; shot(&w, QStringLiteral("yfkgl")); }
    // the prints, as PDF files beside the pictures
    {
        // Takes the newest receipt number. The voucher is dereferenced directly, so this step
        // depends on the receipts added above.
        const QString sk = getSqlValue(QStringLiteral("select max(gl_djh) from jxc_ysyfk_dj where k_djlx='SK'"));
        const std::optional<TRegVoucher> v = regVoucher(TRegKind::Receipt, sk);
        TReport r;
        // Templates are read from the source tree rather than the program folder.
        r.load(QStringLiteral(ORV_SOURCE_DIR "/resources/report/") + v->templateFile);
        TSharedQuery q(QStringLiteral("v"));
        openQuery(&q, v->sql, v->args);
        r.setDataSet(v->dataSet, q);
        r.setVariables(v->variables);
        r.exportPdf(QDir(g_out).filePath(QStringLiteral("ysyfskd.pdf")));
    }
    {
        // The detail is printed over the same period as the ledger's second search, up to today.
        TLedgerViewFilter f;
        f.from = QStringLiteral("2026-01-06");
        f.to = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        TSharedQuery q(QStringLiteral("d"));
        openLedgerDetail(TPartnerKind::Customer, f, &q);
        // The print description is built for the customer detail, not the summary, over that
        // period, and is given the query opened above as its data set.
        const TListPrint p = ledgerListPrint(TPartnerKind::Customer, false, f.from, f.to);
        TReport r;
        r.load(QStringLiteral(ORV_SOURCE_DIR "/resources/report/") + p.templateFile);
        r.setDataSet(p.dataSet, q);
        r.setVariables(p.variables);
        r.exportPdf(QDir(g_out).filePath(QStringLiteral("yskmxb.pdf")));
    }
    { TRecalcDialog d(TPartnerKind::Customer, QString(), QString(), QStringLiteral("2026-12-01")); shot(&d, QStringLiteral("yskgl_js")); }
    return 0;
}
