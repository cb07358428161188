/*
 * Looks up sale prices, unit factors and barcodes, and picks the default partners, mostly through
 * single-value queries where an empty result means not set. getSalePrice chains getKhType, the
 * cs_xsdj mode and either levelPrice or the customer's quote, then falls back to the preset price
 * g_sj and finally to "0". The cs_fzdw switch decides whether the extra-unit table jxc_goodsdw is
 * read at all. setGoodsSecondUnit and addZoneIfMissing are the functions here that write.
 */
#include "core/basicdata/prices.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include <QSqlQuery>

namespace {

// The type code that getKhType returns for retail and that getSalePrice compares against.
const QString kRetail = QStringLiteral("1000");

// The level price column of a customer type: the type's fourth character names g_sj1..g_sj5.
// The column name comes from a stored code, so only those five are ever used.
QString levelPrice(const QString& type, const QString& goods)
{
    // A type such as "1003" gives level '3' and reads g_sj3. "1000", or a code shorter than four
    // characters, gives empty, which getSalePrice turns into g_sj.
    if (type.size() < 4)
        return {};
    const QChar level = type.at(3);
    if (level < QLatin1Char('1') || level > QLatin1Char('5'))
        return {};
    return getSqlValue(QStringLiteral("select g_sj%1 from jxc_goods where g_sn=?").arg(level), {goods});
}

QString presetPrice(const QString& goods)
{
    return getSqlValue(QStringLiteral("select g_sj from jxc_goods where g_sn=?"), {goods});
}

// The same two statements serve the code and the name, so both name the same row.
QString defaultPartner(const QString& table, const QString& column, const QString& prefix)
{
    // The prefix spells both flag columns: "ghs" gives ghs_default and ghs_forbid.
    const QString def = getSqlValue(QStringLiteral("select %1 from %2 where %3_default<>0 and %3_forbid=0 order by id limit 1")
                                        .arg(column, table, prefix));
    if (!def.isEmpty())
        return def;
    return getSqlValue(QStringLiteral("select %1 from %2 where %3_forbid=0 order by id limit 1").arg(column, table, prefix));
}

} // namespace

QString getKhType(const QString& customer)
{
    // With customer types off, every customer is priced as retail.
    if (!gParams.on(QStringLiteral("cs_cs013")))
        return kRetail;
    const QString type = getSqlValue(QStringLiteral("select kt_sn from jxc_khxx where kh_sn=? limit 1"), {customer});
    return type.isEmpty() ? kRetail : type;
}

QString getSalePrice(const QString& customer, const QString& goods)
{
    const QString type = getKhType(customer);
    const QString mode = gParams.value(QStringLiteral("cs_xsdj"));
    QString price;
    // In mode "1", typed customers take their level price, and retail customers take their
    // jxc_khbj quote or else g_sj. In mode "0", only typed customers take a level price. Any other
    // mode leaves price empty here, so g_sj is used.
    if (mode == QLatin1String("1")) {
        if (type != kRetail) {
            price = levelPrice(type, goods);
        } else {
            price = getSqlValue(QStringLiteral("select kb_dj from jxc_khbj where kh_sn=? and g_sn=?"), {customer, goods});
            if (price.isEmpty())
                price = presetPrice(goods);
        }
    } else if (mode == QLatin1String("0") && type != kRetail) {
        price = levelPrice(type, goods);
    }
    // For example, type "1002" in mode "0" with an empty g_sj2 takes g_sj; if g_sj is empty too,
    // the text "0" goes through roundMoney.
    if (price.isEmpty())
        price = presetPrice(goods);
    if (price.isEmpty())
        price = QStringLiteral("0");
    return variantText(roundMoney(price.toDouble()));
}

double getUnitFactor(const QString& goods, const QString& unit)
{
    const QString f = getSqlValue(QStringLiteral("select g_zhxs from jxc_goodsdw where g_sn=? and dw_name=?"), {goods, unit});
    // A unit with no row, such as the base unit, gives 1.0.
    return f.isEmpty() ? 1.0 : f.toDouble();
}

bool scannedExtraUnit(const QString& goods, const QString& code, QString* unit, double* factor)
{
    // The pointers are dereferenced only when a matching unit is found; on false they are left as
    // they were.
    if (!gParams.on(QStringLiteral("cs_fzdw")))
        return false;
    QSqlQuery u = selectRows(QStringLiteral("select dw_name,g_zhxs from jxc_goodsdw where g_sn=? and g_sptm=? "
                                            "order by id limit 1"),
                             {goods, code});
    if (!u.next())
        return false;
    *unit = u.value(0).toString();
    *factor = u.value(1).toDouble();
    return true;
}

QString getUnitBarcode(const QString& goods, const QString& unit)
{
    const QString main = QStringLiteral("select g_sptm from jxc_goods where g_sn=?");
    if (!gParams.on(QStringLiteral("cs_fzdw")))
        return getSqlValue(main, {goods});
    QString code = getSqlValue(QStringLiteral("select g_sptm from jxc_goodsdw where g_sn=? and dw_name=?"), {goods, unit});
    if (code.isEmpty())
        code = getSqlValue(main, {goods});
    // The last fallback is a barcode from jxc_goodstm, with that query ordered by id.
    if (code.isEmpty())
        code = getSqlValue(QStringLiteral("select g_sptm from jxc_goodstm where g_sn=? order by id"), {goods});
    return code;
}

void setGoodsSecondUnit(const QString& goods)
{
    bool found = false;
    try {
        // Only a unit with a positive factor counts, and the first one by id is taken.
        QSqlQuery q = selectRows(QStringLiteral("select g_zhxs,dw_name from jxc_goodsdw where g_zhxs>0 and g_sn=? order by id limit 1"), {goods});
        if (q.next()) {
            found = true;
            const QString factor = variantText(q.value(0));
            const QString unit = variantText(q.value(1));
            // Releases the select's result before the update runs.
            q.finish();
            // A NULL factor reads as empty text and is stored as 1.0.
            execSql(QStringLiteral("update jxc_goods set g_zhxs=?,dw_name2=? where g_sn=?"),
                    {factor.isEmpty() ? 1.0 : factor.toDouble(), unit, goods});
        }
    } catch (const DbError&) {
        // a goods item whose extra units cannot be read keeps the base unit as second unit
    }
    // Runs when no unit with a positive factor exists or when the select threw; this update is
    // outside the try, so its DbError reaches the caller.
    if (!found)
        execSql(QStringLiteral("update jxc_goods set dw_name2=dw_name,g_zhxs=1 where g_sn=?"), {goods});
}

QString getDefaultGhsSn()
{
    return defaultPartner(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"), QStringLiteral("ghs"));
}

QString getDefaultGhsName()
{
    return defaultPartner(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("ghs"));
}

QString getDefaultKhSn()
{
    return defaultPartner(QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"), QStringLiteral("kh"));
}

QString getDefaultKhName()
{
    return defaultPartner(QStringLiteral("jxc_khxx"), QStringLiteral("kh_name"), QStringLiteral("kh"));
}

void addZoneIfMissing(const QString& name)
{
    if (name.isEmpty())
        return;
    // Check, number and insert together, so two operators cannot take the same code.
    TransactionGuard tx;
    // When the name already exists, returns without commit and writes nothing.
    if (existsValue(QStringLiteral("jxc_zone"), QStringLiteral("z_name"), name))
        return;
    // A new region is never the default, and its z_jm is the pinyin short code of the name.
    execSql(QStringLiteral("insert into jxc_zone (z_sn,z_name,z_jm,z_default) values (?,?,?,0)"),
            {getNewSn(QStringLiteral("jxc_zone"), QStringLiteral("z_sn")), name, getPyCode(name)});
    tx.commit();
}
