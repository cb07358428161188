// Not a test: draws the partner, department, price-list and import windows into PNG files, so
// that they can be looked at. Usage: partners_screens <output folder> [width height]
// (e.g. QT_QPA_PLATFORM=xcb xvfb-run -s "-screen 0 1366x768x24" partners_screens shots)
#include "common/accountdb.h"

#include "basicdata/dept.h"
#include "basicdata/importwin.h"
#include "basicdata/khbj.h"
#include "basicdata/partnertypewin.h"
#include "basicdata/partnerwin.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "widgets/filedialogs.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

namespace {
QString g_out;
QSize g_screen;

// Shows the window, lets queued events run so its layout and painting are done, grabs it into
// name.png in the output folder and prints the name, so the run lists each picture it drew. With a
// bound set, boundedTo keeps the smaller of each side: a 1500×900 window under a 1366×728 bound
// becomes 1366×728, and an 800×600 one stays as it is.
void shot(QWidget* w, const QString& name)
{
    if (g_screen.isValid())
        w->resize(w->size().boundedTo(g_screen));
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(g_out).filePath(name + QStringLiteral(".png")));
    std::printf("%s\n", qPrintable(name));
}

// Finds the push button by object name and clicks it. A name that matches no button does nothing,
// so the next shot shows the page unchanged.
void clickIn(QWidget* w, const char* name)
{
    if (auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name)))
        b->click();
}

// Writes an .xlsx workbook under dir and returns its path. Each header text becomes a column of
// width 12 with no format, and each QVariantList is one row in header order.
QString book(const QString& dir, const QString& name, const QStringList& header, const QList<QVariantList>& rows)
{
    TSheetData d;
    for (const QString& h : header)
        d.columns << TSheetColumn{h, 12, QString(), false};
    d.rows = rows;
    const QString path = QDir(dir).filePath(name);
    QString error;
    writeWorkbook(path, TWorkbookKind::Xlsx, d, &error);
    return path;
}
} // namespace

int main(int argc, char** argv)
{
    // Drawing defaults to the offscreen platform, so no display is needed; a platform set by the
    // caller, as in the xvfb example, is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The output folder is argv[1], or the current folder when none is given.
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // The bound is set only when both width and height are given, and 40 pixels come off the
    // height: "1366 768" gives 1366×728. Otherwise g_screen stays an invalid QSize and shot leaves
    // sizes alone.
    if (argc > 3)
        g_screen = QSize(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt() - 40);
    // mkpath also creates missing parent folders of the output folder.
    QDir().mkpath(g_out);
    // The temporary folder holds the drawing account and the workbooks, and is removed when main
    // returns.
    QTemporaryDir dir;
    openDrawingAccount(dir.path());
    const char* names[] = {"华联超市", "东方电器商行", "西湖茶庄", "北方五金批发部", "滨海便利店", "金源副食品有限公司"};
    // i is 1 for the first name, so the codes run from 100002 to 100007.
    int i = 0;
    for (const char* n : names) {
        ++i;
        // For i = 1 the customer gets phone 0571-88881, address 人民路17号 and balance 1234.5. Only
        // the third customer (i == 3) is marked forbidden.
        execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_lwje,kt_sn,kt_name,z_name,kh_default,kh_forbid,kh_pl) "
                               "values (?,?,'HL',?,?,?,?,'1001','一级','省会地区',0,?,0)"),
                {QString::number(100001 + i), QString::fromUtf8(n), QStringLiteral("张经理"), QStringLiteral("0571-8888%1").arg(i),
                 QStringLiteral("人民路%1号").arg(i * 17), i * 1234.5, i == 3 ? 1 : 0});
        // The supplier has the same code, the name with 供应部 added, a phone of 139001 followed by
        // i×11111 (13900111111 for i = 1), and a balance of i×800.
        execSql(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_lwje,gt_name,z_name,ghs_default,ghs_forbid,ghs_pl) "
                               "values (?,?,'GY',?,?,?,?,'A级供货商','地市区域',0,0,0)"),
                {QString::number(100001 + i), QString::fromUtf8(n) + QStringLiteral("供应部"), QStringLiteral("李四"),
                 QStringLiteral("139001%1").arg(i * 11111), QStringLiteral("工业园区%1栋").arg(i), i * 800.0});
    }
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,gg_name,g_jj,g_sj,g_jy) values ('0101','螺丝刀','把','十字6mm',12.5,20,0),"
                           "('0102','活动扳手','把','10寸',25,38,0)"));
    // Customer 100002, the first name above, gets a price of 18 for goods 0101. The price-list
    // windows below open on that customer.
    execSql(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) values ('0101','100002',18,'最近交易价','2026-12-01','admin')"));

    { TF_Khgl w; shot(&w, QStringLiteral("khgl")); }
    { TF_Ghsgl w; shot(&w, QStringLiteral("ghsgl")); }
    { TF_Khgl_Add w; shot(&w, QStringLiteral("khgl_add")); clickIn(&w, "btnZone"); w.adjustSize(); shot(&w, QStringLiteral("khgl_add_zone")); }
    { TF_Ghsgl_Modi w(QStringLiteral("100002")); shot(&w, QStringLiteral("ghsgl_modi")); }
    { TF_Khgl list; list.formActivate(); TPartnerSearchDialog w(&list); shot(&w, QStringLiteral("khgl_search")); }
    { TF_Ghsgl_Jm w(QStringLiteral("华联超市"), QStringLiteral("HLCS")); shot(&w, QStringLiteral("jm")); }
    { TF_Khgl_Type w; shot(&w, QStringLiteral("khgl_type")); }
    { TF_Khgl_Type_Sele w(QStringLiteral("1001"), QStringLiteral("一级")); shot(&w, QStringLiteral("khgl_type_sele")); }
    { TF_Ghsgl_Type w; shot(&w, QStringLiteral("ghsgl_type")); clickIn(&w, "btnAdd"); shot(&w, QStringLiteral("ghsgl_type_add")); }
    { TF_Zone w; shot(&w, QStringLiteral("zone")); }
    { TF_Dept w; shot(&w, QStringLiteral("dept")); }
    { TF_Dept_Sele w(0, QString()); shot(&w, QStringLiteral("dept_sele")); }
    { TF_Khbj w(QStringLiteral("100002"), QStringLiteral("华联超市")); shot(&w, QStringLiteral("khbj")); clickIn(&w, "btn_Add"); shot(&w, QStringLiteral("khbj_goods")); }
    { TF_Khbj_Sele w(QStringLiteral("100002"), QStringLiteral("0102"), 0); shot(&w, QStringLiteral("khbj_sele")); }

    // Each queued TFileChoice answers one file dialog, in the order they were queued.
    FileDialogScope files;
    // The second row repeats a customer inserted above, so the third page shows a new customer
    // next to an existing one.
    const QString kh = book(dir.path(), QStringLiteral("kh.xlsx"), {QStringLiteral("客户名称"), QStringLiteral("联系人"), QStringLiteral("期初应收"), QStringLiteral("备用")},
                            {{QStringLiteral("新客户甲"), QStringLiteral("王"), 10, QVariant()}, {QStringLiteral("华联超市"), QVariant(), QVariant(), QVariant()}});
    {
        // The answer is queued before the wizard opens; the btnOpen click below takes it.
        files.answers << TFileChoice{true, kh, 1};
        TFieldImportWizard w(TFieldImportKind::Customers);
        shot(&w, QStringLiteral("imp_kh_1"));
        clickIn(&w, "btnOpen");
        shot(&w, QStringLiteral("imp_kh_2"));
        // With the workbook read, btnNext3 moves the customer wizard to its row page.
        clickIn(&w, "btnNext3");
        shot(&w, QStringLiteral("imp_kh_3"));
    }
    const QString gd = book(dir.path(), QStringLiteral("gd.xlsx"), {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位")},
                            {{QStringLiteral("A1"), QStringLiteral("苹果"), QStringLiteral("箱")}});
    {
        // The goods wizard starts on page 1. btnStart and btnNext2 move it to the file page, where
        // btnOpen takes this answer.
        files.answers << TFileChoice{true, gd, 1};
        TFieldImportWizard w(TFieldImportKind::Goods);
        shot(&w, QStringLiteral("imp_goods_1"));
        clickIn(&w, "btnStart");
        shot(&w, QStringLiteral("imp_goods_2"));
        clickIn(&w, "btnNext2");
        clickIn(&w, "btnOpen");
        shot(&w, QStringLiteral("imp_goods_3"));
        clickIn(&w, "btnNext3");
        shot(&w, QStringLiteral("imp_goods_4"));
    }
    // The first code, 0101, is one of the two goods inserted above. The second, 0109, does not
    // exist. The same workbook serves the unit and the bill-of-materials importers.
    const QString un = book(dir.path(), QStringLiteral("un.xlsx"), {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("系数"), QStringLiteral("条码")},
                            {{QStringLiteral("0101"), QStringLiteral("螺丝刀"), QStringLiteral("盒"), 10, QVariant()},
                             {QStringLiteral("0109"), QStringLiteral("无"), QStringLiteral("盒"), 1, QVariant()}});
    {
        files.answers << TFileChoice{true, un, 1};
        TPositionalImport w(TPositionalImport::Kind::Units);
        shot(&w, QStringLiteral("imp_units_1"));
        clickIn(&w, "btnOpen");
        clickIn(&w, "btnNext3");
        shot(&w, QStringLiteral("imp_units_2"));
    }
    {
        // No answer is queued for the price and shelf importers, because they go to their next
        // page without reading a workbook first.
        TPositionalImport w(TPositionalImport::Kind::Prices);
        shot(&w, QStringLiteral("imp_prices_1"));
        clickIn(&w, "btnNext3");
        shot(&w, QStringLiteral("imp_prices_2"));
    }
    {
        TPositionalImport w(TPositionalImport::Kind::Shelves);
        clickIn(&w, "btnNext3");
        shot(&w, QStringLiteral("imp_shelves_2"));
    }
    {
        // A second answer is needed because the unit importer's open took the first. The kit is
        // goods 0102.
        files.answers << TFileChoice{true, un, 1};
        TPositionalImport w(TPositionalImport::Kind::Bom, QStringLiteral("0102"));
        shot(&w, QStringLiteral("imp_bom_1"));
        clickIn(&w, "btnOpen");
        clickIn(&w, "btnNext3");
        shot(&w, QStringLiteral("imp_bom_2"));
    }
    return 0;
}
