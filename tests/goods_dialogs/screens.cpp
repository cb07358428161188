// Not a test: shows each goods dialog and saves a picture of the screen of each state, so that
// they can be looked at. Usage (under xvfb-run): goods_dialogs_screens <output folder>
#include "common/accountdb.h"

#include "basicdata/goodsdialogs.h"
#include "basicdata/goodspicturedialogs.h"
#include "core/db/dbo.h"
#include "core/basicdata/goodsdict.h"
#include "core/common/paths.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "widgets/appsetup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {
// Output folder for the pictures; main sets it from the first argument and shot reads it.
QString g_out;

void shot(QWidget* w, const QString& name)
{
    // Pending events are handled first, so the grabbed picture shows the layout and state just
    // set.
    QApplication::processEvents();
    w->grab().save(QDir(g_out).filePath(name + QStringLiteral(".png")));
    // Prints each picture's name and size, one line per picture.
    std::printf("%s %dx%d\n", qPrintable(name), w->width(), w->height());
}

void press(QWidget* d, const char* name)
{
    // A button missing from a dialog is simply skipped, so one walk serves dialogs with different
    // controls.
    if (auto* b = d->findChild<QAbstractButton*>(QString::fromLatin1(name)))
        b->click();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setupApplication(); // the pictures show the program's texts, locale and font
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_out);
    // Everything runs in a temporary program folder, which QTemporaryDir removes at exit, together
    // with the account database and pictures.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    setProgramFolder(dir.path());
    setProductInfo();
    createDataModule();
    makeAccountDatabase(kAccountDbFile);
    F_DataModule()->connectAccountDb(kAccountDbFile);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    gSession.loggedIn = QStringLiteral("1");
    // These switches are set before loadSystemParameters reads them, so the pictures show the
    // dialogs with the switches on.
    execSql(QStringLiteral("update jxc_xtcs set cs_fzdw=1,cs_ys=1,cs_huojia=1,cs_chandi=1"));
    // C001 has g_tssp 1 and is the goods item the modify dialog opens below.
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn,gc_cid,dw_name,g_jy,g_tssp) values ('C001','钢板','1000',2,'台',0,1)"));
    loadSystemParameters();
    QDir().mkpath(dir.filePath(QStringLiteral("picture")));
    // A plain 400 × 300 JPEG stored as C001's picture gives the viewer and the modify dialog
    // something to show.
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(90, 140, 200));
    photo.save(dir.filePath(QStringLiteral("picture/C001.jpg")), "JPG");

    // Each dialog run through the dialog runner is handled here: it is shown, shot under its
    // object name, walked through its other states, then hidden and rejected.
    DialogRunnerScope scope([](QDialog* d) {
        d->show();
        QApplication::processEvents();
        const QString name = d->objectName();
        shot(d, name);
        // The add and modify dialogs are walked through the bill of materials, the goods pane, the
        // category pane and the second tab, with a picture after each step.
        if (name == QLatin1String("F_Spxxgl_Add") || name == QLatin1String("F_Spxxgl_Modi")) {
            press(d, "chkTssp");
            shot(d, name + QStringLiteral("_bom"));
            press(d, "btnAddOld");
            shot(d, name + QStringLiteral("_goodspane"));
            press(d, "btnOK2"); // the line dialog of the goods picked
            press(d, "btnGExit");
            press(d, "btnClass");
            shot(d, name + QStringLiteral("_class"));
            press(d, "btnQuit");
            // The second tab is shot only when the tab widget is found.
            if (auto* tabs = d->findChild<QTabWidget*>(QStringLiteral("cxTabs"))) {
                tabs->setCurrentIndex(1);
                shot(d, name + QStringLiteral("_tab2"));
                press(d, "btn_Adddw");
                press(d, "btn_Addtm");
            }
            if (name == QLatin1String("F_Spxxgl_Modi"))
                press(d, "btnUpload");
        } else if (name == QLatin1String("F_Cgjh_Goods_Add")) {
            press(d, "chkTssp");
            shot(d, name + QStringLiteral("_bom"));
        }
        d->hide();
        // Returning Rejected means no dialog saves anything.
        return int(QDialog::Rejected);
    });
    gHandOff.listMode = QStringLiteral("spxxgl");
    execGoodsAddDialog(nullptr);
    // mode names the goods item the modify dialog opens.
    gHandOff.mode = QStringLiteral("C001");
    execGoodsModifyDialog(nullptr);
    execSalesNewGoodsDialog(nullptr);
    // The viewer opens C001's picture, stored above.
    gHandOff.picFile = QStringLiteral("C001.jpg");
    execGoodsPictureViewer(nullptr);
    return 0;
}
