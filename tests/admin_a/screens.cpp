// Not a test: draws each administration window of this folder into PNG files (offscreen), so
// that they can be looked at. Usage: admin_a_screens <output folder>
// (e.g. QT_QPA_PLATFORM=xcb xvfb-run -s "-screen 0 1366x768x24" admin_a_screens shots)
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/rights.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "shell/admin/admin.h"
#include "shell/admin/bqjl.h"
#include "shell/admin/pwdmodi.h"
#include "shell/admin/rjbz.h"
#include "shell/admin/role.h"
#include "shell/admin/viewlog.h"
#include "shell/admin/xtcs.h"
#include "shell/admin/xtsd.h"
#include "widgets/appsetup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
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
} // namespace

int main(int argc, char** argv)
{
    // offscreen unless a platform is chosen (xvfb-run with QT_QPA_PLATFORM=xcb shows a real screen size)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication(); // the pictures show the program's texts, locale and font
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_out);
    QTemporaryDir dir;
    openDrawingAccount(dir.path());
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl) values ('100002','收银员','1')"));
    execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_jy,a_jyt) values "
                           "('100002','张三','100002','',0,0),('100003','李四','100002','',1,1)"));
    for (int i = 0; i < 12; ++i)
        writeLog(QStringLiteral("审核单据 CJ2405%1").arg(10001 + i));
    {
        QFile f(programPath(QStringLiteral("readme.htm")));
        f.open(QIODevice::WriteOnly);
        f.write("<html><body><h2>Orvanta 使用帮助</h2><p>欢迎使用。按F1随时打开本页。</p></body></html>");
    }

    {
        TF_Xtcs w;
        auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("cxPage"));
        shot(&w, QStringLiteral("xtcs_1"));
        tabs->setCurrentIndex(1);
        shot(&w, QStringLiteral("xtcs_2"));
        tabs->setCurrentIndex(2);
        shot(&w, QStringLiteral("xtcs_3"));
    }
    {
        TF_Admin w;
        shot(&w, QStringLiteral("admin_list"));
        TF_Admin_Add a;
        shot(&a, QStringLiteral("admin_add"));
        TF_Admin_Modi m(getSqlValue(QStringLiteral("select id from jxc_admin where a_sn='100003'")).toLongLong());
        shot(&m, QStringLiteral("admin_modi"));
    }
    {
        TF_Role w;
        shot(&w, QStringLiteral("role_list"));
        gHandOff.mode = QStringLiteral("add");
        TF_Role_Add a;
        shot(&a, QStringLiteral("role_add"));
        gHandOff.mode.clear();
    }
    {
        TF_ViewLog w;
        shot(&w, QStringLiteral("viewlog"));
    }
    {
        TF_PwdModi w;
        shot(&w, QStringLiteral("pwdmodi"));
        TF_Xtsd l;
        shot(&l, QStringLiteral("xtsd"));
    }
    {
        execSql(QStringLiteral("insert into jxc_bqjl (bq_txt) values (?)"),
                {QStringLiteral("<p><b>明天</b>盘点一号仓库。</p><p style=\"color:red\">记得通知供货商。</p>")});
        TF_Bqjl w;
        shot(&w, QStringLiteral("bqjl"));
        w.findChild<QTextEdit*>(QStringLiteral("bqNote"))->document()->setModified(false);
    }
    {
        TF_Rjbz w;
        shot(&w, QStringLiteral("rjbz"));
        TF_About a;
        shot(&a, QStringLiteral("about"));
    }
    destroyDataModule();
    return 0;
}
