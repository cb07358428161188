/*
 * Issues master codes and document numbers by reading the largest value already stored and
 * stepping it by one. Master codes are whole numbers. Document numbers are a prefix, the date as
 * yyMMdd and a five-digit serial. For receivable and payable prefixes the largest stored number is
 * also looked up in jxc_ysyfk_dj, and for sales in the wallet payments. Nothing is reserved
 * between reading and use. The file also tests whether a value belongs to another operator and
 * finds the n-th occurrence of a text.
 */
#include "core/ledger/codes.h"

#include "core/admin/session.h"
#include "core/documents/walletpay.h"

#include <QDate>

namespace {

const QString kFirstSn = QStringLiteral("100001");
constexpr int kFirstSerial = 10001;
constexpr int kLastSerial = 99999;

QString nextSnFrom(const QString& largest)
{
    if (largest.isEmpty())
        return kFirstSn;
    bool ok = false;
    // Trimmed so that padding around a stored code still parses: " 100005 " gives "100006".
    const qlonglong n = largest.trimmed().toLongLong(&ok);
    if (!ok)
        throw DbError(DbFault::General, QStringLiteral("编号“%1”不是整数，无法生成新编号！").arg(largest));
    return QString::number(n + 1);
}

QString maxSql(const QString& table, const QString& column)
{
    return QStringLiteral("select max(%1) as sn from %2").arg(column, table);
}

QDate readDate(const QString& text)
{
    // The first ten characters take the date out of a text such as "2024-05-13 09:30:00"; the
    // whole trimmed text is then tried as ISO.
    QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!d.isValid())
        throw DbError(DbFault::General, QStringLiteral("日期“%1”不是有效的日期，无法生成单据编号！").arg(text));
    return d;
}

bool sharesLedgerNumbers(const QString& prefix)
{
    return prefix == QLatin1String("YF") || prefix == QLatin1String("FK") || prefix == QLatin1String("YS")
        || prefix == QLatin1String("SK");
}

} // namespace

QString getNewSn(const QString& table, const QString& column)
{
    return nextSnFrom(getSqlValue(maxSql(table, column)));
}

QString getNewSnZT(const QString& table, const QString& column)
{
    return nextSnFrom(getSqlValueZT(maxSql(table, column)));
}

QString nextDjh(const QString& base, const QString& largest)
{
    // With a two-letter prefix the base has 8 characters, so a number of 12 or fewer has no full
    // serial. For example "XS24051310023" reads "10023" from mid(8,5) and gives "XS24051310024".
    if (largest.size() <= 12)
        return base + QString::number(kFirstSerial);
    bool ok = false;
    int serial = largest.mid(8, 5).toInt(&ok);
    if (!ok)
        throw DbError(DbFault::General, QStringLiteral("单据编号“%1”的流水号不是数字，无法生成新的单据编号！").arg(largest));
    // An older, lower serial is raised so that the next one is 10001.
    if (serial < kFirstSerial - 1)
        serial = kFirstSerial - 1;
    // 99999 + 1 would give a six-digit serial.
    if (serial >= kLastSerial)
        throw NumberRangeExhausted(
            QStringLiteral("%1 当日的单据编号已用完（流水号已到 %2），无法生成新的单据编号！").arg(base).arg(kLastSerial));
    return base + QString::number(serial + 1);
}

QString getNewDjhByDate(const QString& table, const QString& column, const QString& prefix, const QString& date)
{
    const QString base = prefix + readDate(date).toString(QStringLiteral("yyMMdd"));
    const SqlArgs like{base + QLatin1Char('%')};
    QString m = getSqlValue(maxSql(table, column) + QStringLiteral(" where %1 like ?").arg(column), like);
    if (sharesLedgerNumbers(prefix)) {
        const QString m2 = getSqlValue(QStringLiteral("select max(gl_djh) as sn from jxc_ysyfk_dj where gl_djh like ?"), like);
        // Compared as text, which matches numeric order because both share the base and, once
        // full, the length.
        if (!m2.isEmpty() && m < m2)
            m = m2;
    }
    // A sales number that a wallet payment names stays with that sale, even before the sale's
    // lines are saved under it.
    if (prefix == QLatin1String("XS") && tableExists(QStringLiteral("jxc_wxfk"))) {
        const QString paid = largestWalletNumber(base);
        // A missing or short largest number gives way to any number a wallet payment names.
        if (!paid.isEmpty() && (m.size() <= 12 || m < paid))
            m = paid;
    }
    return nextDjh(base, m);
}

QString getNewDjh(const QString& table, const QString& column, const QString& prefix)
{
    return getNewDjhByDate(table, column, prefix, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

bool isUsedByOtherOperator(const QString& table, const QString& column, const QString& value)
{
    if (value.isEmpty())
        return false;
    const QString count = QStringLiteral("select count(*) from %1 where %2=?").arg(table, column);
    if (getSqlValue(count, {value}) == QLatin1String("0"))
        return false;
    // Rows without an operator are not the current operator's.
    const QString op = gSession.a_name;
    // No row for this operator means every matching row is another's or has no operator, since
    // NULL fails a_name=?.
    if (getSqlValue(count + QStringLiteral(" and a_name=?"), {value, op}) == QLatin1String("0"))
        return true;
    // Rows with a NULL operator match neither test.
    return getSqlValue(count + QStringLiteral(" and a_name<>?"), {value, op}) != QLatin1String("0");
}

int posOfNth(const QString& needle, const QString& text, int n)
{
    if (needle.isEmpty())
        return 0;
    int found = -1;
    int from = 0;
    for (int i = 0; i < n; ++i) {
        const int at = text.indexOf(needle, from);
        if (at < 0)
            break;
        found = at;
        // Stepping one past the match lets occurrences overlap: "aa" in "aaa" with n=2 gives 2.
        from = at + 1;
    }
    return found + 1;
}
