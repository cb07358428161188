// Not a test: draws the goods windows into PNG files (a tree of categories, 50 goods, a label
// sheet and a price-tag sheet as PDF pages). Usage: basicdata_screens <output folder>
#include "common/accountdb.h"

#include "basicdata/goodsbatch.h"
#include "basicdata/spxxgl.h"
#include "basicdata/tmdy.h"
#include "core/dbo.h"
#include "core/goodstree.h"
#include "core/labels.h"
#include "core/paths.h"
#include "core/schema.h"
#include "core/session.h"
#include "platform/report/goodsprint.h"
#include "platform/report/report.h"
#include "widgets/dbtree.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {
QString g_out;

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
    const QString base = QStringLiteral("690123%1").arg(n, 6, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += base.at(i).digitValue() * (i % 2 ? 3 : 1);
    return base + QString::number((10 - sum % 10) % 10);
}

int addClass(int parent, const QString& name)
{
    const int key = createGoodsClass(parent).value.toInt();
    (void)renameGoodsClassNode(key, name);
    return key;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_out);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QDir(dir.path()).mkpath(QStringLiteral("report"));
    for (const char* f : {"txm.fr3", "goodsprice.fr3", "spxx.fr3"})
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/report/") + QLatin1String(f),
                    dir.filePath(QStringLiteral("report/") + QLatin1String(f)));
    setProgramFolder(dir.path());
    setProductInfo();
    createDataModule();
    makeAccountDatabase(kAccountDbFile);
    F_DataModule()->connectAccountDb(kAccountDbFile);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    gSession.loggedIn = QStringLiteral("1");
    gSession.canSeeJj = true;
    loadSystemParameters();

    const int drinks = addClass(2, QStringLiteral("饮料"));
    addClass(drinks, QStringLiteral("果汁"));
    addClass(drinks, QStringLiteral("碳酸饮料"));
    const int food = addClass(1, QStringLiteral("食品"));
    addClass(food, QStringLiteral("饼干"));
    addClass(1, QStringLiteral("文具"));
    const QStringList names = {QStringLiteral("可口可乐330ml"), QStringLiteral("鲜橙汁1L"), QStringLiteral("苏打饼干"),
                               QStringLiteral("中性笔0.5mm"), QStringLiteral("矿泉水550ml")};
    const QStringList classes = {goodsClassByKey(drinks).gc_sn, QStringLiteral("1000"), goodsClassByKey(food).gc_sn};
    for (int i = 1; i <= 50; ++i) {
        const QString sn = QStringLiteral("1%1").arg(i, 5, 10, QLatin1Char('0'));
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,gc_cid,g_sptm,g_kc,g_zhxs,dw_name,gg_name,g_jy,g_jj,g_sj) "
                               "values (?,?,?,?,(select gc_cid from jxc_goodsclass where gc_sn=?),?,?,1,'瓶','标准',0,?,?)"),
                {sn, names.at(i % names.size()), QStringLiteral("SP%1").arg(i), classes.at(i % 3), classes.at(i % 3),
                 ean13(i), i * 3, 1.5 + i, 2.5 + i});
    }

    {
        TF_Spxxgl f;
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
    }
    (void)addToLabelList(QStringLiteral("100001"), QStringLiteral("3"));
    (void)addToLabelList(QStringLiteral("100002"), QStringLiteral("2"));
    {
        TF_Tmdy t;
        shot(&t, QStringLiteral("tmdy"));
    }
    TReport labels;
    prepareBarcodeLabels(labels);
    labels.exportPdf(QDir(g_out).filePath(QStringLiteral("labels.pdf")));
    TReport tags;
    preparePriceTags(tags, QString(), QStringLiteral("1000"), false);
    tags.exportPdf(QDir(g_out).filePath(QStringLiteral("tags.pdf")));
    std::printf("pdfs\n");
    return 0;
}
