/*
 * Generates automatic goods numbers and category codes from what jxc_goods and jxc_goodsclass
 * already hold. getNewGoodsSn turns the category id into a prefix with goodsSnPrefix and finds the
 * most recently created numeric number under it. It then hands nextGoodsSnAfter a lambda over
 * largestOfLength, so the same rule can also run on numbers a caller supplies. getNewGoodsClassSn
 * derives a category's code from its parent's code and the largest sibling code, and
 * setGoodsClassCodes writes that code into the row together with the pinyin short code. Nothing is
 * cached, and each call reads the tables afresh.
 */
#include "core/basicdata/goodsno.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/common/text.h"

#include <QSqlQuery>

namespace {

// Automatic numbers have this length; a shorter series under a prefix is continued only while it
// still begins with the prefix.
constexpr int kGoodsSnLength = 8;

// Numeric goods numbers under the prefix, most recently created first.
QSqlQuery numbersUnder(const QString& prefix)
{
    // The pattern prefix% also matches non-numeric numbers, so callers filter the rows with
    // isNumericGoodsSn.
    return selectRows(QStringLiteral("select g_sn from jxc_goods where g_sn like ? order by id desc"), {prefix + QLatin1Char('%')});
}

// The largest numeric number of the given length under the prefix ("" when none). Numbers of
// one length order as text the way they order as numbers.
QString largestOfLength(const QString& prefix, int length)
{
    QString best;
    QSqlQuery q = numbersUnder(prefix);
    while (q.next()) {
        // Only numeric numbers of exactly this length compete, so text comparison picks the
        // largest: "20000012" > "20000009".
        const QString sn = variantText(q.value(0));
        if (sn.size() == length && isNumericGoodsSn(sn) && sn > best)
            best = sn;
    }
    return best;
}

// ok is false when the text is not a qlonglong, and the result is then empty.
QString plusOne(const QString& number, bool* ok)
{
    const qlonglong n = number.toLongLong(ok);
    return *ok ? QString::number(n + 1) : QString();
}

NumberRangeExhausted goodsRangeUsedUp(const QString& prefix)
{
    return NumberRangeExhausted(QStringLiteral("类别 %1 下的自动商品编号已用完，无法生成新的商品编号！").arg(prefix));
}

// The largest eight-digit number under the prefix + 1, or the first number when there is none.
QString nextEightDigit(const QString& prefix, const QString& fallback, const std::function<QString(int)>& largest)
{
    const QString m = largest(kGoodsSnLength);
    if (m.isEmpty())
        return fallback;
    bool ok = false;
    const QString r = plusOne(m, &ok);
    // A largest number that does not parse restarts the series at the first number.
    if (!ok)
        return fallback;
    // Example: prefix "200" with largest "20000005" gives "20000006"; largest "20099999" gives
    // "20100000", which leaves the prefix, so it throws rather than issue a number that belongs to
    // category 201.
    if (!r.startsWith(prefix) || r.size() != kGoodsSnLength)
        throw goodsRangeUsedUp(prefix);
    return r;
}

} // namespace

// Example: "2" gives "200" and "12" gives "120"; ids of three or more characters stay as they are.
QString goodsSnPrefix(const QString& categoryId)
{
    QString p = categoryId.trimmed();
    if (p.size() == 1)
        p += QStringLiteral("00");
    else if (p.size() == 2)
        p += QStringLiteral("0");
    return p;
}

bool isNumericGoodsSn(const QString& sn)
{
    if (sn.isEmpty())
        return false;
    // Only ASCII 0–9 count; any other character, other Unicode digits included, makes the number
    // non-numeric.
    for (const QChar c : sn)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

QString nextGoodsSnAfter(const QString& prefix, const QString& last, const std::function<QString(int length)>& largest)
{
    // Example: prefix "200" is padded to "2000000", and adding "1" gives "20000001".
    const QString fallback = prefix.leftJustified(7, QLatin1Char('0')) + QLatin1Char('1');
    if (last.isEmpty())
        return nextEightDigit(prefix, fallback, largest);

    // The series of the last number is continued, capped at eight digits. After "2001", the
    // largest four-digit number "2009" gives "2010", which no longer begins with "200", so the
    // eight-digit series takes over.
    const int length = qMin(int(last.size()), kGoodsSnLength);
    const QString m = largest(length);
    bool ok = false;
    const qlonglong mValue = m.toLongLong(&ok);
    // A largest value that is missing, non-numeric or zero restarts the series at the first
    // number.
    if (m.isEmpty() || !ok || mValue == 0)
        return fallback;
    const QString r = QString::number(mValue + 1);
    if (r.startsWith(prefix))
        return r;
    // The series of that length is used up under the prefix: continue the eight-digit one.
    return nextEightDigit(prefix, fallback, largest);
}

QString getNewGoodsSn(const QString& categoryId)
{
    const QString p = goodsSnPrefix(categoryId);
    QString last;
    {
        QSqlQuery q = numbersUnder(p);
        while (q.next()) {
            const QString sn = variantText(q.value(0));
            if (isNumericGoodsSn(sn)) {
                last = sn;
                break;
            }
        }
    }
    return nextGoodsSnAfter(p, last, [&p](int length) { return largestOfLength(p, length); });
}

QString getNewGoodsClassSn(const QString& gcKey)
{
    const QString parent = getSqlValue(QStringLiteral("select gc_pid from jxc_goodsclass where gc_key=?"), {gcKey});
    // A category whose parent key is 1 gets a four-digit code: the largest four-digit code + 1,
    // e.g. "1005" gives "1006"; 9999 is the last one issued.
    if (parent == QLatin1String("1")) {
        const QString m = getSqlValue(QStringLiteral("select max(gc_sn) as gcsn from jxc_goodsclass where length(gc_sn)=4"));
        if (m.isEmpty())
            return QStringLiteral("1000");
        bool ok = false;
        const int n = m.toInt(&ok);
        if (!ok)
            throw DbError(DbFault::General, QStringLiteral("类别编号“%1”不是数字，无法生成新的类别编号！").arg(m));
        if (n >= 9999)
            throw NumberRangeExhausted(QStringLiteral("一级类别已满（最多 9000 个），无法再增加类别！"));
        return QString::number(n + 1);
    }
    // A child takes its parent's code plus three digits. With parent "1003" and largest child
    // "1003102" the next is "1003103"; a first child gets "1003100".
    const QString pc = getSqlValue(QStringLiteral("select gc_sn from jxc_goodsclass where gc_key=?"), {parent});
    const QString m = getSqlValue(
        QStringLiteral("select max(gc_sn) as gcsn from jxc_goodsclass where gc_sn like ? and length(gc_sn)=?"),
        {pc + QLatin1Char('%'), int(pc.size()) + 3});
    if (m.isEmpty())
        return pc + QStringLiteral("100");
    bool ok = false;
    const int last = m.right(3).toInt(&ok);
    if (!ok)
        throw DbError(DbFault::General, QStringLiteral("类别编号“%1”不是数字，无法生成新的类别编号！").arg(m));
    if (last >= 999)
        throw NumberRangeExhausted(QStringLiteral("类别 %1 下的子类别已满（最多 900 个），无法再增加类别！").arg(pc));
    return m.left(m.size() - 3) + QString::number(last + 1);
}

void setGoodsClassCodes(const QString& gcKey)
{
    const QString name = getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where gc_key=?"), {gcKey});
    // The code is worked out from the row as stored, so the row must already hold its gc_pid;
    // gc_cid is given the key's value here.
    const QString sn = getNewGoodsClassSn(gcKey);
    execSql(QStringLiteral("update jxc_goodsclass set gc_sn=?,gc_jm=?,gc_cid=? where gc_key=?"),
            {sn, getPyCodeAnsi(name), gcKey.toInt(), gcKey});
}

void renameGoodsClass(const QString& gcKey, const QString& newName)
{
    execSql(QStringLiteral("update jxc_goodsclass set gc_name=?,gc_jm=? where gc_key=?"), {newName, getPyCodeAnsi(newName), gcKey});
}

QString getImportFieldId(const QString& caption, const QString& table)
{
    return getSqlValue(QStringLiteral("select i_fieldid from jxc_import where i_tablename=? and i_fieldname=?"), {table, caption});
}
