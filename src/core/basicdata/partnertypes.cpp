/*
 * Reads and edits three dictionaries, the customer types (jxc_khtype), supplier types
 * (jxc_ghstype) and regions (jxc_zone), for their edit panels. The lists load every row in id
 * order into structs whose fields() and values() give column names and values in matching order. A
 * customer-type rename also rewrites the type name that customers keep as their own copy. Supplier
 * types and regions share one save routine, driven by a table descriptor that names the columns.
 * Deletions refuse a name a partner still uses, then ask before deleting, and the region filter
 * works on rows already loaded.
 */
#include "core/basicdata/partnertypes.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/db/rowfields.h"
#include "core/common/prompt.h"
#include "core/common/text.h"

#include <QSqlQuery>

// The names come in the same order as values(), which sends the default flag as the int 0 or 1.
QStringList TCustomerType::fields()
{
    return {QStringLiteral("id"), QStringLiteral("kt_sn"), QStringLiteral("kt_name"), QStringLiteral("kt_default")};
}

QVariantList TCustomerType::values() const
{
    return {id, kt_sn, kt_name, int(kt_default)};
}

QStringList TSupplierType::fields()
{
    return {QStringLiteral("id"), QStringLiteral("gt_sn"), QStringLiteral("gt_name"), QStringLiteral("gt_default")};
}

QVariantList TSupplierType::values() const
{
    return {id, gt_sn, gt_name, int(gt_default)};
}

QStringList TRegion::fields()
{
    return {QStringLiteral("id"), QStringLiteral("z_sn"), QStringLiteral("z_name"), QStringLiteral("z_jm"), QStringLiteral("z_default")};
}

QVariantList TRegion::values() const
{
    return {id, z_sn, z_name, z_jm, int(z_default)};
}

QList<TCustomerType> listCustomerTypes()
{
    QList<TCustomerType> list;
    QSqlQuery q = selectRows(QStringLiteral("select * from jxc_khtype order by id"));
    while (q.next())
        list << TCustomerType{fieldId(q), fieldText(q, "kt_sn"), fieldText(q, "kt_name"), fieldFlag(q, "kt_default")};
    return list;
}

QList<TSupplierType> listSupplierTypes()
{
    QList<TSupplierType> list;
    QSqlQuery q = selectRows(QStringLiteral("select * from jxc_ghstype order by id"));
    while (q.next())
        list << TSupplierType{fieldId(q), fieldText(q, "gt_sn"), fieldText(q, "gt_name"), fieldFlag(q, "gt_default")};
    return list;
}

QList<TRegion> listRegions()
{
    QList<TRegion> list;
    QSqlQuery q = selectRows(QStringLiteral("select * from jxc_zone order by id"));
    while (q.next())
        list << TRegion{fieldId(q), fieldText(q, "z_sn"), fieldText(q, "z_name"), fieldText(q, "z_jm"), fieldFlag(q, "z_default")};
    return list;
}

// The name is trimmed, then cut to kCustomerTypeNameMax, so "  A  " is stored as "A". A text that
// is blank after trimming is refused before any statement runs.
TBasicResult renameCustomerType(const QString& ktSn, const QString& newName)
{
    const QString trimmed = newName.trimmed().left(kCustomerTypeNameMax);
    if (trimmed.isEmpty())
        return TBasicResult::refused(QStringLiteral("级别名称必须填写！"));
    const QString name = safeText(trimmed);
    TransactionGuard tx;
    // The old name is read inside the transaction, before the update, so that customers still
    // holding it in kt_name can be found. The match is by name alone: every customer whose stored
    // copy equals the old text takes the new one. When the name is unchanged, that second update
    // is skipped.
    const QString old = getSqlValue(QStringLiteral("select kt_name from jxc_khtype where kt_sn=? order by id limit 1"), {ktSn});
    execSql(QStringLiteral("update jxc_khtype set kt_name=? where kt_sn=?"), {name, ktSn});
    if (name != old)
        execSql(QStringLiteral("update jxc_khxx set kt_name=? where kt_name=?"), {name, old});
    tx.commit();
    return TBasicResult::done(ktSn);
}

namespace {

// The shared save of the supplier-type and region edit panels.
struct TDictTable
{
    const char* table;
    const char* sn;
    const char* name;
    const char* dflt;
    const char* jm; // nullptr: no short code
    int max;
    const char16_t* emptyName;
};

const TDictTable kSupplierTypes{"jxc_ghstype", "gt_sn", "gt_name", "gt_default", nullptr, kSupplierTypeNameMax,
                                u"供货商类型名称必须填写！"};
const TDictTable kRegions{"jxc_zone", "z_sn", "z_name", "z_default", "z_jm", kRegionNameMax, u"地区名称必须填写！"};

// An id of 0 appends a row with the next code from getNewSn. Any other id updates that row and
// reads its code back, so both paths return the row's code. The table and column names come from
// the fixed descriptors, while every value is bound.
TBasicResult saveDict(const TDictTable& t, qint64 id, const QString& typed, bool isDefault)
{
    const QString trimmed = typed.trimmed().left(t.max);
    if (trimmed.isEmpty())
        return TBasicResult::refused(QString::fromUtf16(t.emptyName));
    const QString name = safeTextLite(trimmed);
    const QString table = QLatin1String(t.table);
    TransactionGuard tx;
    // Every row's flag is cleared before the row is written with its own flag, so after a default
    // save that row is the only default.
    if (isDefault)
        execSql(QStringLiteral("update %1 set %2=0").arg(table, QLatin1String(t.dflt)));
    QString sn;
    if (id == 0) {
        sn = getNewSn(table, QLatin1String(t.sn));
        // The short code is the pinyin of the sanitised name, not of the text as typed.
        if (t.jm)
            execSql(QStringLiteral("insert into %1 (%2,%3,%4,%5) values (?,?,?,?)")
                        .arg(table, QLatin1String(t.sn), QLatin1String(t.name), QLatin1String(t.jm), QLatin1String(t.dflt)),
                    {sn, name, getPyCodeAnsi(name), int(isDefault)});
        else
            execSql(QStringLiteral("insert into %1 (%2,%3,%4) values (?,?,?)")
                        .arg(table, QLatin1String(t.sn), QLatin1String(t.name), QLatin1String(t.dflt)),
                    {sn, name, int(isDefault)});
    } else {
        sn = getSqlValue(QStringLiteral("select %1 from %2 where id=?").arg(QLatin1String(t.sn), table), {id});
        if (t.jm)
            execSql(QStringLiteral("update %1 set %2=?,%3=?,%4=? where id=?")
                        .arg(table, QLatin1String(t.name), QLatin1String(t.jm), QLatin1String(t.dflt)),
                    {name, getPyCodeAnsi(name), int(isDefault), id});
        else
            execSql(QStringLiteral("update %1 set %2=?,%3=? where id=?").arg(table, QLatin1String(t.name), QLatin1String(t.dflt)),
                    {name, int(isDefault), id});
    }
    tx.commit();
    return TBasicResult::done(sn);
}

} // namespace

TBasicResult addSupplierType(const QString& name, bool isDefault)
{
    return saveDict(kSupplierTypes, 0, name, isDefault);
}

TBasicResult modifySupplierType(qint64 id, const QString& name, bool isDefault)
{
    return saveDict(kSupplierTypes, id, name, isDefault);
}

TBasicResult addRegion(const QString& name, bool isDefault)
{
    return saveDict(kRegions, 0, name, isDefault);
}

TBasicResult modifyRegion(qint64 id, const QString& name, bool isDefault)
{
    return saveDict(kRegions, id, name, isDefault);
}

// Use is checked by name, because suppliers store gt_name and not the type's code. The single
// delete runs without a transaction.
TBasicResult deleteSupplierType(qint64 id)
{
    const QString name = getSqlValue(QStringLiteral("select gt_name from jxc_ghstype where id=?"), {id});
    if (!getSqlValue(QStringLiteral("select gt_name from jxc_ghsxx where gt_name=? limit 1"), {name}).isEmpty())
        return TBasicResult::refused(QStringLiteral("该类型供货商在使用，不能删除！"));
    if (!askYesNo(QStringLiteral("您确定要删除当前类型吗！"), kTitleInfo))
        return TBasicResult::stopped();
    execSql(QStringLiteral("delete from jxc_ghstype where id=?"), {id});
    return TBasicResult::done();
}

TBasicResult deleteRegion(qint64 id)
{
    const QString name = getSqlValue(QStringLiteral("select z_name from jxc_zone where id=?"), {id});
    // The union looks in both suppliers and customers, so a region used by either is refused.
    if (!getSqlValue(QStringLiteral("select z_name from jxc_ghsxx where z_name=? union select z_name from jxc_khxx where z_name=? "
                                    "limit 1"),
                     {name, name})
             .isEmpty())
        return TBasicResult::refused(QStringLiteral("该地区供货商在使用，不能删除！"));
    if (!askYesNo(QStringLiteral("您确定要删除当前地区吗！"), kTitleInfo))
        return TBasicResult::stopped();
    execSql(QStringLiteral("delete from jxc_zone where id=?"), {id});
    return TBasicResult::done();
}

// The key is upper-cased, but regionMatchesKey compares without case anyway, so " bj " becomes
// "BJ" and still matches a z_jm of "bj".
QString regionFilterKey(const QString& typed)
{
    return safeText(typed.trimmed()).toUpper();
}

// An empty key matches every region, so clearing the filter box shows the whole list.
bool regionMatchesKey(const TRegion& r, const QString& key)
{
    return key.isEmpty() || r.z_sn.contains(key, Qt::CaseInsensitive) || r.z_name.contains(key, Qt::CaseInsensitive)
        || r.z_jm.contains(key, Qt::CaseInsensitive);
}
