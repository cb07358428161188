// Not a test: the windows as the keys leave them, drawn from the whole screen (so that menus,
// calendars and hints show too) into PNG files to look at. Usage, on a 1024x768 screen:
//   xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb keyboard_screens <output folder>
// With ORV_HOLD_MS=<ms> it only shows the purchase window on its pending list (ORV_HOLD_AT=date:
// in its date field) for that long, for keys sent by the window system (xdotool key Menu ...).
#include "common/gui/shots.h"
#include "common/gui/typing.h"
#include "test_ledger_fixture.h"

#include "basicdata/partnerwin.h"
#include "basicdata/spxxgl.h"
#include "core/basicdata/goodsdict.h"
#include "forms/formkit.h"
#include "inbound/cgjh.h"
#include "inbound/statswindow.h"
#include "outbound/bmly.h"
#include "shell/admin/admin.h"
#include "shell/modules.h"
#include "stock/kcbj.h"
#include "widgets/appsetup.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

QString g_out;

// The fixture's ways of making books, used outside a test.
struct Books : LedgerTest
{
    using LedgerTest::addCustomer;
    using LedgerTest::addGoods;
    using LedgerTest::addOpening;
    using LedgerTest::addSupplier;
    using LedgerTest::audit;
    using LedgerTest::newReceipt;
    using LedgerTest::newSale;
    using LedgerTest::setParam;
    void TestBody() override {}
};

void screen(const QString& name)
{
    QApplication::processEvents();
    QTest::qWait(150);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(g_out).filePath(name + QStringLiteral(".png")));
    std::printf("%s\n", qPrintable(name));
}

void showAt(QWidget* w, QSize size)
{
    w->resize(size);
    w->move(8, 8);
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setupApplication();
    const TShotArgs args = shotArgs(argc, argv);
    g_out = args.out;
    QTemporaryDir dir;
    openShotBooks(dir.path());
    registerGoodsModules();
    for (const char* p : {"cs_cs013", "cs_ys", "cs_huojia", "cs_chandi", "cs_fzdw"})
        Books::setParam(QString::fromLatin1(p), 1);
    Books::addSupplier(QStringLiteral("200001"), QStringLiteral("宁波紧固件制造厂"));
    Books::addCustomer(QStringLiteral("300001"), QStringLiteral("华联超市"));
    Books::addGoods(QStringLiteral("A"), QStringLiteral("内六角螺丝 M6×20"));
    Books::addOpening(QStringLiteral("A"), QStringLiteral("2020-01-01"), 50, 4);
    Books::audit(Books::newSale(QStringLiteral("2026-01-05"), QStringLiteral("300001"), {{QStringLiteral("A"), 2, 9}}, 1, 0));
    for (int i = 0; i < 3; ++i)
        (void)Books::newReceipt(QStringLiteral("2026-01-0%1").arg(i + 6), QStringLiteral("200001"), {{QStringLiteral("A"), 5, 4}});
    for (const char* c : {"红", "蓝"})
        (void)addGoodsDictEntry(TGoodsDict::Color, QString::fromUtf8(c));
    (void)addGoodsDictEntry(TGoodsDict::Unit, QStringLiteral("个"));

    if (const int hold = qEnvironmentVariableIntValue("ORV_HOLD_MS"); hold > 0) {
        TF_Cgjh w;
        showAt(&w, {1000, 700});
        if (qEnvironmentVariable("ORV_HOLD_AT") == QLatin1String("date")) {
            w.findChild<QWidget*>(QStringLiteral("dateCg"))->setFocus();
        } else {
            w.tabs()->setCurrentIndex(1);
            QApplication::processEvents();
            w.pendingGrid()->view()->setFocus();
        }
        QTest::qWait(hold);
        return 0;
    }

    // dialogs are drawn where they open, then left
    DialogRunnerScope scope([](QDialog* d) {
        d->show();
        QApplication::setActiveWindow(d);
        QApplication::processEvents();
        const QString name = d->objectName();
        if (name == QLatin1String("F_Spxxgl_Add")) {
            screen(QStringLiteral("goods_add"));
            // the minimum stock takes six figures: the seventh says why it is refused
            if (auto* minStock = d->findChild<QLineEdit*>(QStringLiteral("g_zdkc"))) {
                minStock->setFocus();
                minStock->selectAll();
                QTest::keyClicks(minStock, QStringLiteral("1234567"));
                screen(QStringLiteral("goods_add_refused"));
            }
            // the colour box's own list (Alt+Down), then the colour list from the box (F4)
            if (QWidget* color = d->findChild<QWidget*>(QStringLiteral("comColor"))) {
                color->setFocus();
                QTest::keyClick(color, Qt::Key_Down, Qt::AltModifier);
                screen(QStringLiteral("goods_add_colour_dropped"));
                if (QWidget* popup = QApplication::activePopupWidget())
                    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
                QTest::keyClick(color, Qt::Key_F4);
            }
        } else if (name == QLatin1String("F_Color")) {
            screen(QStringLiteral("colour_list"));
        } else {
            screen(name);
        }
        d->reject();
        return int(QDialog::Rejected);
    });

    {
        TF_Cgjh w;
        showAt(&w, {1000, 700});
        auto* date = w.findChild<QWidget*>(QStringLiteral("dateCg"));
        date->setFocus();
        QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
        screen(QStringLiteral("cgjh_calendar"));
        QTest::keyClick(QApplication::activePopupWidget()->focusWidget(), Qt::Key_Escape);
        w.tabs()->setCurrentIndex(1);
        QApplication::processEvents();
        w.pendingGrid()->setCurrentRow(1);
        w.pendingGrid()->view()->setFocus();
        QTest::keyClick(w.pendingGrid()->view(), Qt::Key_Menu);
        screen(QStringLiteral("cgjh_pending_menu"));
        // 单据审核(&W): the audit dialog, open on the amount paid
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_W);
    }
    {
        // the supplier chooser from Alt+Down: its search focused, Down marks the second row
        TF_Cgjh w;
        showAt(&w, {1000, 700});
        auto* box = w.findChild<QWidget*>(QStringLiteral("tghs"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(focused(), Qt::Key_Down);
        screen(QStringLiteral("cgjh_supplier_chooser"));
    }
    {
        // the department chooser from F4: the whole list, then narrowed by what is typed
        TF_Bmly w;
        showAt(&w, {1000, 700});
        auto* box = w.findChild<QWidget*>(QStringLiteral("tBmmc"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
        QTest::keyClick(focused(), Qt::Key_Down);
        screen(QStringLiteral("bmly_department_chooser"));
        QTest::keyClick(focused(), Qt::Key_Up);
        typeText(focused(), QStringLiteral("设备"));
        screen(QStringLiteral("bmly_department_typed"));
    }
    {
        // the department choosers of the query tabs, from F4: inside the window, below the box
        TF_Bmly w;
        showAt(&w, {1000, 700});
        w.tabs()->setCurrentIndex(2);
        QApplication::processEvents();
        auto* box = w.findChild<QWidget*>(QStringLiteral("tBmmc3"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
        QTest::keyClick(focused(), Qt::Key_Down);
        screen(QStringLiteral("bmly_query_department_chooser"));
        QTest::keyClick(focused(), Qt::Key_Escape);
        w.tabs()->setCurrentIndex(3);
        QApplication::processEvents();
        box = w.findChild<QWidget*>(QStringLiteral("tBmmc4"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
        screen(QStringLiteral("bmly_combined_department_chooser"));
        QTest::keyClick(focused(), Qt::Key_Escape);
    }
    {
        // the statistics' partner chooser: the keys stay in the box, Down marks the second row
        TF_Rktj w;
        showAt(&w, {1000, 700});
        auto* box = w.findChild<QWidget*>(QStringLiteral("tGhsName"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
        QTest::keyClick(focused(), Qt::Key_Down);
        screen(QStringLiteral("rktj_partner_chooser"));
    }
    {
        TF_Admin w;
        showAt(&w, w.size());
        screen(QStringLiteral("admin_list"));
    }
    {
        TF_Ghsgl w;
        showAt(&w, {1000, 600});
        screen(QStringLiteral("supplier_list"));
    }
    {
        TF_Spxxgl w;
        showAt(&w, {1008, 740});
        screen(QStringLiteral("goods_list"));
        QTest::keyClick(focused(), Qt::Key_F8);
    }
    {
        TF_Kcbj w;
        showAt(&w, w.size());
        screen(QStringLiteral("reminders"));
    }
    return 0;
}
