// Not a test: draws the payment dialog (idle, and busy while a gateway keeps it waiting) and the
// records window with a few records into PNG files, so that they can be looked at.
// Usage: wallet_windows_screens <output folder>
// (e.g. QT_QPA_PLATFORM=xcb xvfb-run -s "-screen 0 1366x768x24" wallet_windows_screens shots)
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "outbound/walletpaydialog.h"
#include "outbound/wxcx.h"
#include "platform/report/report.h"
#include "widgets/grid.h"
#include "platform/net/walletpayservice.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {
// Output folder for every PNG and the PDF; main sets it before the first shot.
QString g_out;

// Shows the widget, lets events run so it can lay itself out and paint, then saves its grab as
// name.png in g_out and prints the name, so the caller sees each file as it is written.
void shot(QWidget* w, const QString& name)
{
    w->show();
    // 20 rounds of event processing with a 10 ms pause each, about 200 ms in all; a grab taken
    // right after show() can still catch the widget before it has settled.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    w->grab().save(QDir(g_out).filePath(name + QStringLiteral(".png")));
    std::printf("%s\n", qPrintable(name));
}
} // namespace

int main(int argc, char** argv)
{
    // A platform set by the caller, as in the usage line, is kept; otherwise offscreen is used, so
    // no display is needed. This has to happen before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Without an argument the files go to the working folder; mkpath creates the folder if it is
    // missing.
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_out);
    // The account lives in this temporary folder, which is removed when main returns.
    QTemporaryDir dir;
    openDrawingAccount(dir.path());

    // A gateway that takes the connection and never answers: the dialog stays busy.
    QTcpServer silent;
    // The server listens on a free local port but nothing here reads from a connection or answers
    // it, so the payment request waits until readTimeoutMs.
    silent.listen(QHostAddress::LocalHost);
    WalletConfigHookScope hook([&silent](TWalletPayConfig& c) {
        c.gatewayBase = QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort());
        c.mchId = QStringLiteral("102540012345");
        c.key = QStringLiteral("k");
        // 3 s bounds how long waitForFinished below blocks.
        c.readTimeoutMs = 3000;
    });
    {
        // The block destroys the dialog before the records window is built.
        TF_Wxfk d(QStringLiteral("XS26121210001"), QStringLiteral("128.50"), QStringLiteral("spxs"));
        d.findChild<QLineEdit*>(QStringLiteral("tauthcode"))->setText(QStringLiteral("134567890123456789"));
        d.findChild<QPlainTextEdit*>(QStringLiteral("mreply"))
            ->setPlainText(QStringLiteral("<xml><status><![CDATA[0]]></status><result_code><![CDATA[1]]></result_code>"
                                          "<need_query><![CDATA[Y]]></need_query><err_msg><![CDATA[需要用户输入支付密码]]>"
                                          "</err_msg></xml>"));
        shot(&d, QStringLiteral("wxfk"));
        // Starting the payment turns the dialog busy, and the second shot captures that state.
        d.btnPayClick();
        shot(&d, QStringLiteral("wxfk_busy"));
        d.service()->waitForFinished();
    }

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Columns: number, operator, trade type, fee in cents, time of day, message, transaction id.
    // The number is also used as out_trade_no, and wx_time is today's date joined to the time.
    const QList<QStringList> rows = {
        {"XS26121210001", "admin", "pay.weixin.micropay", "12850", "09:12:40", "支付成功", "4200001234202612120001"},
        {"XS26121210002", "张三", "", "1999", "10:03:11", "需要查询", ""},
        {"XS26121210003", "李四", "pay.alipay.micropay", "500", "11:45:02", "", "2026121222001400001"},
        {"XS26121210004", "admin", "pay.weixin.micropay", "36800", "15:20:59", "", "4200001234202612120002"},
    };
    for (const QStringList& r : rows)
        execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,auth_code,out_trade_no,total_fee,refund_fee,trade_type,wx_flag,"
                               "wx_time,a_name,err_msg,transaction_id,mch_create_ip) values (?,?,?,?,0,?,'spxs',?,?,?,?,?)"),
                {r[0], QStringLiteral("134567890123456789"), r[0], r[3].toInt(), r[2], today + QLatin1Char(' ') + r[4],
                 r[1], r[5], r[6], QStringLiteral("192.168.1.20")});
    // Built after the inserts, so it loads these rows.
    TF_Wxcx w;
    shot(&w, QStringLiteral("wxcx"));
    // the built-in report of the same rows, as a PDF
    TReport r;
    r.setTemplate(walletRecordsReport());
    // The data set takes the grid's own fields and shown rows, so the PDF holds the rows the
    // window shows.
    r.setDataSet(QStringLiteral("frxDBDataset1"), TReportDataSet(w.grid()->sourceFields(), w.grid()->shownRows()));
    // The values carry their own single quotes.
    r.setVariable(QStringLiteral("date1"), QStringLiteral("'2026-12-01'"));
    r.setVariable(QStringLiteral("date2"), QStringLiteral("'2026-12-12'"));
    r.exportPdf(QDir(g_out).filePath(QStringLiteral("wxcx.pdf")));
    return 0;
}
