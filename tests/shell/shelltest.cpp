#include "shelltest.h"

#include "core/db/dbo.h"
#include "core/admin/password.h"
#include "core/common/paths.h"
#include "core/db/schema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

void onNextModal(std::function<void(QWidget*)> fn, const QString& objectName)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, tries, objectName] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && (objectName.isEmpty() || modal->objectName() == objectName)) {
            timer->stop();
            timer->deleteLater();
            fn(modal);
            return;
        }
        if (++*tries > 200) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window opened";
        }
    });
    timer->start();
}

QString addRole(const QString& name, const QList<QPair<QString, QList<int>>>& granted)
{
    const QString sn = QString::number(getSqlValue(QStringLiteral("select max(cast(r_sn as integer)) from jxc_role")).toLongLong() + 1);
    QMap<QString, QString> rights;
    for (const char* col : {"cggl", "xsgl", "kcgl", "wlzk", "tjgl", "rcgl", "qtcz"})
        rights[QString::fromLatin1(col)] = QString(60, QLatin1Char('0'));
    for (const auto& g : granted) {
        for (int pos : g.second)
            rights[g.first][pos - 1] = QLatin1Char('1');
    }
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) values (?,?,?,?,?,?,?,?,?)"),
            {sn, name, rights[QStringLiteral("cggl")], rights[QStringLiteral("xsgl")], rights[QStringLiteral("kcgl")],
             rights[QStringLiteral("wlzk")], rights[QStringLiteral("tjgl")], rights[QStringLiteral("rcgl")],
             rights[QStringLiteral("qtcz")]});
    return sn;
}

QString addOperator(const QString& name, const QString& password, const QString& roleSn, bool disabled)
{
    const QString sn = QString::number(getSqlValue(QStringLiteral("select max(cast(a_sn as integer)) from jxc_admin")).toLongLong() + 1);
    execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt) values (?,?,?,?,0,0,?,?)"),
            {sn, name, roleSn, hashPassword(password), disabled ? 1 : 0, disabled ? 1 : 0});
    return sn;
}

void makeRegistry(const QList<TTestSet>& extra)
{
    F_DataModule()->connectRegistryDb();
    createRegistryTables();
    for (const TTestSet& s : extra) {
        if (s.isDefault)
            execSqlZT(QStringLiteral("update jxc_xtzt set zt_default=0"));
        execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname,zt_dbpwd,zt_note) "
                                 "values (?,?,?,?,?,'','')"),
                  {s.code, s.name, s.isDefault ? 1 : 0, s.disabled ? 1 : 0, s.file});
    }
    F_DataModule()->closeRegistryDb();
}

void copySkinFiles()
{
    const QString from = QStringLiteral(ORV_SOURCE_DIR) + QStringLiteral("/resources/skinfiles");
    const QString to = programPath(QStringLiteral("skinfiles"));
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList({QStringLiteral("*.qss")}, QDir::Files))
        QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
}

int logCount(const QString& operatorName, const QString& note)
{
    return getSqlValue(QStringLiteral("select count(*) from jxc_log where a_name=? and log_note=?"), {operatorName, note}).toInt();
}
