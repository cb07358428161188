#include "core/admin/tips.h"

#include "core/db/sqlquery.h"

#include <QSqlQuery>

namespace {

qint64 firstId(const QString& sql, const SqlArgs& args = {})
{
    const QString v = getSqlValue(sql, args);
    return v.isEmpty() ? 0 : v.toLongLong();
}

qint64 firstTip()
{
    return firstId(QStringLiteral("select id from jxc_mryt order by id limit 1"));
}

qint64 lastTip()
{
    return firstId(QStringLiteral("select id from jxc_mryt order by id desc limit 1"));
}

} // namespace

bool hasTips()
{
    return firstTip() != 0;
}

void markTipShown(qint64 id, const QString& today)
{
    if (id == 0)
        return;
    TWriteUnit tx({QStringLiteral("jxc_mryt")});
    execSql(QStringLiteral("update jxc_mryt set mr_state='0'"));
    execSql(QStringLiteral("update jxc_mryt set mr_state='1',mr_rq=? where id=?"), {today, id});
    tx.commit();
}

qint64 openingTip(const QString& today)
{
    // Tips not shown last come first, by id.
    QSqlQuery q = selectRows(QStringLiteral("select id,mr_rq from jxc_mryt order by mr_state,id limit 2"));
    QList<QPair<qint64, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), variantText(q.value(1))});
    q.finish();
    if (rows.isEmpty())
        return 0;

    qint64 id = 0;
    if (rows.at(0).second != today)
        id = rows.at(0).first;
    else if (rows.size() > 1)
        id = rows.at(1).first;
    else
        id = firstTip();
    markTipShown(id, today);
    return id;
}

namespace {

// The tip beside current that the statement finds, or past the end the one at the other end;
// marked as shown today.
qint64 stepTip(const QString& besideSql, qint64 (*wrapped)(), qint64 current, const QString& today)
{
    qint64 id = firstId(besideSql, {current});
    if (id == 0)
        id = wrapped();
    markTipShown(id, today);
    return id;
}

} // namespace

qint64 nextTip(qint64 current, const QString& today)
{
    return stepTip(QStringLiteral("select id from jxc_mryt where id>? order by id limit 1"), &firstTip, current, today);
}

qint64 previousTip(qint64 current, const QString& today)
{
    return stepTip(QStringLiteral("select id from jxc_mryt where id<? order by id desc limit 1"), &lastTip, current, today);
}

QString tipText(qint64 id)
{
    if (id == 0)
        return {};
    return getSqlValue(QStringLiteral("select mr_ts from jxc_mryt where id=?"), {id});
}


void setTipsAtStart(bool on)
{
    TWriteUnit w({QStringLiteral("jxc_xtcs")});
    PreparedSql(QStringLiteral("update jxc_xtcs set cs_mryt=?")).exec({on ? 1 : 0});
    w.commit();
}
