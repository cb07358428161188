#include "core/ledger/audit.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/documents/docentry.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "core/documents/walletpay.h"

#include <QList>
#include <QStringList>
#include <algorithm>

namespace {

// The kinds whose shared numbers are settled here; their tables and columns are the descriptor's.
const TDocKind* numberedKind(const QString& kind)
{
    static const QStringList kinds = {QStringLiteral("CJ"), QStringLiteral("CT"), QStringLiteral("XS"),
                                      QStringLiteral("XT"), QStringLiteral("SC"), QStringLiteral("ST"),
                                      QStringLiteral("LY")};
    return kinds.contains(kind) ? findDocKind(kind) : nullptr;
}

struct PendingGroup
{
    QString operatorName;
    qint64 firstId = 0;
};

// A number of the kind and day that neither the lines nor the headers use yet (a pending header
// without lines must not hand its number out twice).
QString freshNumber(const TDocKind& k, const QString& date)
{
    const QString byLines = getNewDjhByDate(k.lines, QStringLiteral("gl_djh"), k.prefix, date);
    const QString byHeaders = getNewDjhByDate(k.header, QStringLiteral("gl_djh"), k.prefix, date);
    return std::max(byLines, byHeaders);
}

} // namespace

void fixDuplicateDjh(const QString& djh, const QString& kind)
{
    fixDuplicateDjh(djh, kind, gSession.a_name);
}

void fixDuplicateDjh(const QString& djh, const QString& kind, const QString& keeper)
{
    const TDocKind* k = numberedKind(kind);
    if (!k)
        return;
    const QString& H = k->header;
    const QString& status = k->statusColumn;

    TransactionGuard tx;
    if (getSqlValue(QStringLiteral("select count(*) from %1 where gl_djh=?").arg(H), {djh}) == QLatin1String("1")) {
        tx.commit();
        return; // the number is unique
    }

    bool audited = false;
    {
        QSqlQuery q = selectRows(QStringLiteral("select a_name from %1 where %2=1 and gl_djh=? order by id desc limit 1")
                                     .arg(H, status),
                                 {djh});
        if (q.next()) {
            audited = true;
            const QVariant author = q.value(0);
            q.finish();
            // the author's own pending leftovers of the audited document
            execSql(QStringLiteral("delete from %1 where %2=0 and a_name=? and gl_djh=?").arg(H, status), {author, djh});
            if (getSqlValue(QStringLiteral("select count(*) from %1 where %2=0 and gl_djh=?").arg(H, status), {djh})
                == QLatin1String("0")) {
                tx.commit();
                return;
            }
        }
    }

    QList<PendingGroup> groups;
    {
        QSqlQuery q = selectRows(QStringLiteral("select a_name,min(id) as rid from %1 where %2=0 and gl_djh=? "
                                                "group by a_name")
                                     .arg(H, status),
                                 {djh});
        while (q.next())
            groups.append({q.value(0).toString(), q.value(1).toLongLong()});
    }
    // The keeper's document first, then in the order of entry: the result no longer depends on
    // the order in which the database happens to return the groups.
    std::sort(groups.begin(), groups.end(), [&keeper](const PendingGroup& a, const PendingGroup& b) {
        const bool ak = a.operatorName == keeper;
        const bool bk = b.operatorName == keeper;
        if (ak != bk)
            return ak;
        return a.firstId < b.firstId;
    });

    for (int i = 0; i < groups.size(); ++i) {
        if (!audited && i == 0)
            continue; // keeps the number
        const PendingGroup& g = groups.at(i);
        const QString date =
            getSqlValue(QStringLiteral("select %1 from %2 where id=?").arg(k->dateColumn, H), {g.firstId}).left(10);
        const QString fresh = freshNumber(*k, date);
        execSql(QStringLiteral("update %1 set gl_djh=? where id=?").arg(H), {fresh, g.firstId});
        execSql(QStringLiteral("update %1 set gl_djh=? where gl_djh=? and a_name=?").arg(k->lines),
                {fresh, djh, g.operatorName});
        if (kind == QLatin1String("XS"))
            moveWalletRecords(djh, fresh, g.operatorName); // the payment follows its sale
        execSql(QStringLiteral("delete from %1 where %2=0 and gl_djh=? and a_name=? and id<>?").arg(H, status),
                {djh, g.operatorName, g.firstId});
    }
    tx.commit();
}

QString checkBeforeAudit(const QString& djh, const QString& date)
{
    // A settled period is closed to every kind of document.
    const QString closed = closedDateRefusal(djh, date, false);
    return closed.isEmpty() ? QStringLiteral("ok") : closed;
}

QString checkBeforeUnpost(const QString& djh)
{
    Q_UNUSED(djh);
    return QStringLiteral("ok");
}
