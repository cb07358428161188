// Not a test: draws the goods windows into PNG files (a tree of categories, 50 goods, a label
// sheet and a price-tag sheet as PDF pages). Usage: basicdata_screens <output folder>
#include "common/accountdb.h"

#include "basicdata/goodsbatch.h"
#include "basicdata/goodsdictwin.h"
#include "basicdata/spxxgl.h"
#include "basicdata/tmdy.h"
#include "core/db/dbo.h"
#include "core/db/sqlquery.h"
#include "core/basicdata/goodstree.h"
#include "core/basicdata/labels.h"
#include "core/common/paths.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "platform/report/goodsprint.h"
#include "platform/report/report.h"
#include "widgets/dbtree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {
QString g_out;

// Shows the widget and lets pending events run so it is laid out and painted before the grab, then
// saves <name>.png in the output folder and prints the name.
void shot(QWidget* w, const QString& name)
{
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(g_out).filePath(name + QStringLiteral(".png")));
    std::printf("%s\n", qPrintable(name));
}

// A 13-digit EAN barcode with its check digit, as real goods carry.
QString ean13(int n)
{
    // A fixed prefix and n padded to six digits give twelve digits, weighted 1 at even and 3 at
    // odd positions; the check digit brings the sum to a multiple of ten. For n = 1 the base is
    // 690123000001, the sum is 50 and (10 - 0) % 10 gives 0, the outer % 10 keeping it a single
    // digit.
    const QString base = QStringLiteral("690123%1").arg(n, 6, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += base.at(i).digitValue() * (i % 2 ? 3 : 1);
    return base + QString::number((10 - sum % 10) % 10);
}

// Unlike the test fixture, neither call's result is checked; the new key is read from the creation
// result's value.
int addClass(int parent, const QString& name)
{
    const int key = createGoodsClass(parent).value.toInt();
    (void)renameGoodsClassNode(key, name);
    return key;
}
} // namespace

int main(int argc, char** argv)
{
    // Draws without a display unless the caller chose a platform, so the pictures can be made on a
    // headless machine.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_out);
    // Runs in a temporary program folder; the three report templates are copied from the report
    // folder beside the executable so the printouts below can find them.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QDir(dir.path()).mkpath(QStringLiteral("report"));
    for (const char* f : {"txm.fr3", "goodsprice.fr3", "spxx.fr3"})
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/report/") + QLatin1String(f),
                    dir.filePath(QStringLiteral("report/") + QLatin1String(f)));
    setProgramFolder(dir.path());
    setProductInfo();
    createDataModule();
    // A fresh account database is built and connected and the session filled in as admin, with
    // canSeeJj set, before the system parameters load.
    makeAccountDatabase(kAccountDbFile);
    F_DataModule()->connectAccountDb(kAccountDbFile);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    gSession.loggedIn = QStringLiteral("1");
    gSession.canSeeJj = true;
    loadSystemParameters();

    // With a second argument speed, builds 50,000 goods in 200 categories and prints timings
    // instead of pictures.
    if (argc > 2 && QByteArray(argv[2]) == "speed") {
        // 50,000 goods in 200 categories: the window's own answers, timed
        QList<QString> codes;
        // Categories 0 to 19 go under key 1, the rest under 2 + c % 19, e.g. category 25 under key
        // 8; only their codes are kept.
        for (int c = 0; c < 200; ++c)
            codes << goodsClassByKey(addClass(c < 20 ? 1 : 2 + (c % 19), QStringLiteral("类别%1").arg(c))).gc_sn;
        {
        // All inserts share one transaction, committed once at the end of the block.
        TransactionGuard tx;
        for (int i = 1; i <= 50000; ++i) {
            // Numbers are eight zero-padded digits (i = 12345 gives 00012345, searched below);
            // goods i lies in category i % 200 with stock i % 7.
            const QString sn = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
            const QString code = codes.at(i % codes.size());
            execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,gc_cid,g_sptm,g_kc,g_zhxs,dw_name,g_jy) values "
                                   "(?,?,?,?,(select gc_cid from jxc_goodsclass where gc_sn=?),?,?,1,'个',0)"),
                    {sn, QStringLiteral("商品%1号").arg(i), QStringLiteral("SP%1").arg(i), code, code, ean13(i), i % 7});
        }
        tx.commit();
        }
        QElapsedTimer t;
        t.start();
        TF_Spxxgl f;
        f.show();
        QApplication::processEvents();
        std::printf("open: %lld ms, %d rows\n", t.elapsed(), f.totalRowCount());
        const int key = goodsClassBySn(codes.at(25)).gc_key;
        t.restart();
        f.tree()->selectKey(key);
        emit f.tree()->nodeClicked(key);
        QApplication::processEvents();
        std::printf("category click: %lld ms, %d rows\n", t.elapsed(), f.totalRowCount());
        // Times the stock total and the list query separately: first for category 25 with no text,
        // then a name search over all categories.
        for (const QString& text : {QString(), QStringLiteral("商品4711")}) {
            TGoodsListFilter flt;
            flt.searchText = text;
            flt.categoryCode = text.isEmpty() ? codes.at(25) : QString();
            t.restart();
            const double total = goodsStockTotal(flt.searchText, flt.categoryCode);
            const qint64 a = t.elapsed();
            TPagedQuery pq;
            pq.setSelect(goodsListSelect(flt));
            t.restart();
            pq.open();
            std::printf("parts %s: total %lld ms (%g), list %lld ms\n", qPrintable(text), a, total, t.elapsed());
        }
        auto* edit = f.findChild<QLineEdit*>(QStringLiteral("tkey"));
        // Searches by name, number, short code and barcode; the time before processEvents covers
        // the rows, the time after it adds the footer.
        for (const QString& text : {QStringLiteral("商品4711"), QStringLiteral("00012345"), QStringLiteral("SP999"), ean13(31337)}) {
            t.restart();
            edit->setText(text);
            const qint64 rows = t.elapsed();
            QApplication::processEvents();
            std::printf("search %s: rows in %lld ms, with the footer %lld ms, %d rows\n", qPrintable(text), rows, t.elapsed(),
                        f.totalRowCount());
        }
        return 0;
    }

    const int drinks = addClass(2, QStringLiteral("饮料"));
    addClass(drinks, QStringLiteral("果汁"));
    addClass(drinks, QStringLiteral("碳酸饮料"));
    const int food = addClass(1, QStringLiteral("食品"));
    addClass(food, QStringLiteral("饼干"));
    addClass(1, QStringLiteral("文具"));
    const QStringList names = {QStringLiteral("可口可乐330ml"), QStringLiteral("鲜橙汁1L"), QStringLiteral("苏打饼干"),
                               QStringLiteral("中性笔0.5mm"), QStringLiteral("矿泉水550ml")};
    const QStringList classes = {goodsClassByKey(drinks).gc_sn, QStringLiteral("1000"), goodsClassByKey(food).gc_sn};
    // Goods i is numbered 100001 to 100050, with names cycling by i % 5 and category by i % 3 (i =
    // 1: 鲜橙汁1L in 1000), stock 3i, g_jj 1.5 + i and g_sj 2.5 + i.
    for (int i = 1; i <= 50; ++i) {
        const QString sn = QStringLiteral("1%1").arg(i, 5, 10, QLatin1Char('0'));
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,gc_cid,g_sptm,g_kc,g_zhxs,dw_name,gg_name,g_jy,g_jj,g_sj) "
                               "values (?,?,?,?,(select gc_cid from jxc_goodsclass where gc_sn=?),?,?,1,'瓶','标准',0,?,?)"),
                {sn, names.at(i % names.size()), QStringLiteral("SP%1").arg(i), classes.at(i % 3), classes.at(i % 3),
                 ean13(i), i * 3, 1.5 + i, 2.5 + i});
    }

    {
        TF_Spxxgl f;
        // The main window at 1366 and at 1010 pixels wide.
        f.resize(1366, 700);
        shot(&f, QStringLiteral("spxxgl"));
        f.resize(1010, 700);
        shot(&f, QStringLiteral("spxxgl_1024"));
        TF_Spxxgl_Move m(drinks);
        shot(&m, QStringLiteral("move"));
        TF_Spxxgl_Pfj p(QStringLiteral("1000"), QStringLiteral("默认类别"));
        shot(&p, QStringLiteral("pfj"));
        TF_Spxxgl_Dele d({QStringLiteral("100001")});
        shot(&d, QStringLiteral("dele"));
        TF_Spxxgl_Zdkc z({1, 2});
        shot(&z, QStringLiteral("zdkc"));
        TF_Spxxgl_JmModi j(1, QStringLiteral("可口可乐330ml"), QStringLiteral("KKKL"));
        shot(&j, QStringLiteral("jmmodi"));
        TF_Spxxgl_Class c(3);
        shot(&c, QStringLiteral("class"));
    }
    (void)addToLabelList(QStringLiteral("100001"), QStringLiteral("3"));
    (void)addToLabelList(QStringLiteral("100002"), QStringLiteral("2"));
    {
        // Two goods were put on the label list first, so the label window, its edit dialog for
        // 100001 and the label PDF have rows.
        TF_Tmdy t;
        shot(&t, QStringLiteral("tmdy"));
        TF_Tmdy_Modi tm(QStringLiteral("100001"));
        shot(&tm, QStringLiteral("tmdy_modi"));
        TF_GoodsDict color(TGoodsDict::Color);
        shot(&color, QStringLiteral("color"));
        TF_GoodsDict_Add unit(TGoodsDict::Unit);
        shot(&unit, QStringLiteral("unit_add"));
    }
    // Both sheets are exported as PDF pages rather than pictures; the price tags take the default
    // category 1000.
    TReport labels;
    prepareBarcodeLabels(labels);
    labels.exportPdf(QDir(g_out).filePath(QStringLiteral("labels.pdf")));
    TReport tags;
    preparePriceTags(tags, QString(), QStringLiteral("1000"), false);
    tags.exportPdf(QDir(g_out).filePath(QStringLiteral("tags.pdf")));
    std::printf("pdfs\n");
    return 0;
}
