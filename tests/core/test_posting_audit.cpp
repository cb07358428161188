// Numbers that several documents share are settled before an audit: an audited document keeps
// its number, otherwise the auditing operator's own document does, and every other operator's
// document moves, header and lines, to a fresh number of the same kind and day.
#include "test_ledger_fixture.h"

#include "core/ledger/audit.h"
#include "core/db/dbo.h"
#include "core/ledger/posting.h"
#include "core/admin/session.h"

namespace {

// One document kind as the tests need it: the number prefix, the header table with its status and
// date columns, and the lines table. header() and line() build their SQL from these names, so each
// test body runs unchanged over every kind.
struct Kind
{
    const char* kind;
    const char* header;
    const char* status;
    const char* date;
    const char* lines;
};

// Built once, on the first call. Only these four kinds are looped over; PD is left out and is
// checked separately as a kind the settling must leave alone.
const QList<Kind>& kinds()
{
    static const QList<Kind> k = {
        {"CJ", "jxc_jhd", "j_status", "j_jhrq", "jxc_jhsp"},
        {"CT", "jxc_thd", "th_status", "th_thrq", "jxc_thsp"},
        {"XS", "jxc_lsxsd", "ls_status", "ls_xsrq", "jxc_lsxssp"},
        {"XT", "jxc_xsthd", "th_status", "th_xsrq", "jxc_xsthsp"},
    };
    return k;
}

class DuplicateNumberTest : public LedgerTest
{
protected:
    // Must agree with the 240618 that number() writes, since the tests compare renumbered results
    // against numbers of the same day.
    const QString day = QStringLiteral("2024-06-18");

    // Returns the row id rather than the number because fixDuplicateDjh may change the number; the
    // id is how a test finds the same header afterwards. Insert order also decides which duplicate
    // has the lower id.
    static qint64 header(const Kind& k, const QString& djh, const QString& op, int status, const QString& date)
    {
        execSql(QStringLiteral("insert into %1 (gl_djh,a_name,%2,%3) values (?,?,?,?)")
                    .arg(QString::fromLatin1(k.header), QString::fromLatin1(k.status), QString::fromLatin1(k.date)),
                {djh, op, status, date});
        return lastInsertId();
    }
    // A line carries the number and the operator but no header id, so whether lines follow their
    // header is checked per operator in lineNumbers.
    static void line(const Kind& k, const QString& djh, const QString& op, const QString& goods)
    {
        execSql(QStringLiteral("insert into %1 (gl_djh,a_name,g_sn) values (?,?,?)").arg(QString::fromLatin1(k.lines)),
                {djh, op, goods});
    }
    // Reads the current number of one header by id; exists() treats an empty result as a deleted
    // header.
    static QString numberOf(const Kind& k, qint64 id)
    {
        return getSqlValue(QStringLiteral("select gl_djh from %1 where id=?").arg(QString::fromLatin1(k.header)), {id});
    }
    static bool exists(const Kind& k, qint64 id)
    {
        return !numberOf(k, id).isEmpty();
    }
    // One entry per line row of the operator, ordered by id, so a lost or duplicated line shows as
    // a wrong count as well as a wrong number.
    static QStringList lineNumbers(const Kind& k, const QString& op)
    {
        QStringList out;
        for (const QVariantList& r : rows(QStringLiteral("select gl_djh from %1 where a_name=? order by id")
                                              .arg(QString::fromLatin1(k.lines)),
                                          {op}))
            out << r[0].toString();
        return out;
    }
    // Builds a number on the test day: kind CJ with serial 10001 gives CJ24061810001. Serial 10002
    // is the fresh number the tests expect the first moved document to get.
    QString number(const Kind& k, int serial) const
    {
        return QString::fromLatin1(k.kind) + QStringLiteral("240618") + QString::number(serial);
    }
};

// Runs every kind with status 0 and with status 1. The whole-database snapshot proves that a
// number held by a single header changes nothing, even when another operator has a line under it.
TEST_F(DuplicateNumberTest, AUniqueNumberIsLeftAlone)
{
    for (const Kind& k : kinds()) {
        for (const int st : {0, 1}) {
            SCOPED_TRACE(std::string(k.kind) + " status " + std::to_string(st));
            ScratchTransaction scratch;
            const QString n = number(k, 10001);
            header(k, n, QStringLiteral("张三"), st, day);
            line(k, n, QStringLiteral("李四"), QStringLiteral("A")); // lines of others do not count
            const auto before = snapshot();
            fixDuplicateDjh(n, QString::fromLatin1(k.kind), QStringLiteral("admin"));
            expectSameDatabase(before, snapshot());
        }
    }
}

// The other operator's header is older, yet the auditing operator's document keeps the number: age
// decides only when the auditing operator has no document under it.
TEST_F(DuplicateNumberTest, TheAuditingOperatorKeepsTheNumber)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.kind);
        ScratchTransaction scratch;
        const QString n = number(k, 10001);
        // the other operator saved first: his header has the lower id
        const qint64 other = header(k, n, QStringLiteral("张三"), 0, day);
        line(k, n, QStringLiteral("张三"), QStringLiteral("A"));
        line(k, n, QStringLiteral("张三"), QStringLiteral("B"));
        const qint64 mine = header(k, n, QStringLiteral("admin"), 0, day);
        line(k, n, QStringLiteral("admin"), QStringLiteral("C"));
        // No operator is passed here; the expectations treat admin, the author of mine, as the
        // auditing operator.
        fixDuplicateDjh(n, QString::fromLatin1(k.kind));
        EXPECT_EQ(numberOf(k, mine), n);
        EXPECT_EQ(lineNumbers(k, QStringLiteral("admin")), QStringList{n});
        // The moved header and both of its lines must share one new number, 10002, the next free
        // serial of the same day.
        const QString moved = numberOf(k, other);
        EXPECT_EQ(moved, number(k, 10002));
        EXPECT_EQ(lineNumbers(k, QStringLiteral("张三")), (QStringList{moved, moved}));
    }
}

// Neither author is the auditing operator, so the lower id keeps the number. For the other header
// only the prefix and day are checked, not the serial.
TEST_F(DuplicateNumberTest, WithoutTheKeepersDocumentTheFirstEnteredKeepsIt)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.kind);
        ScratchTransaction scratch;
        const QString n = number(k, 10001);
        const qint64 first = header(k, n, QStringLiteral("王五"), 0, day);
        const qint64 second = header(k, n, QStringLiteral("张三"), 0, day);
        fixDuplicateDjh(n, QString::fromLatin1(k.kind), QStringLiteral("admin"));
        EXPECT_EQ(numberOf(k, first), n);
        EXPECT_NE(numberOf(k, second), n);
        EXPECT_TRUE(numberOf(k, second).startsWith(QString::fromLatin1(k.kind) + QStringLiteral("240618")));
    }
}

// Both headers belong to the auditing operator. The pending one is deleted rather than renumbered,
// and the table count of 1 confirms that no moved copy was created.
TEST_F(DuplicateNumberTest, AnAuditedDocumentKeepsItAndItsAuthorsLeftoversGo)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.kind);
        ScratchTransaction scratch;
        const QString n = number(k, 10001);
        const qint64 audited = header(k, n, QStringLiteral("张三"), 1, day);
        const qint64 leftover = header(k, n, QStringLiteral("张三"), 0, day);
        fixDuplicateDjh(n, QString::fromLatin1(k.kind), QStringLiteral("张三"));
        EXPECT_EQ(numberOf(k, audited), n);
        EXPECT_FALSE(exists(k, leftover));
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(k.header))), QStringLiteral("1"));
    }
}

TEST_F(DuplicateNumberTest, AnAuditedDocumentSendsEveryOtherOperatorToANewNumber)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.kind);
        ScratchTransaction scratch;
        const QString n = number(k, 10001);
        header(k, n, QStringLiteral("admin"), 1, day);
        // the auditing operator himself is among the pending ones: the audited number stays taken
        const qint64 a = header(k, n, QStringLiteral("王五"), 0, day);
        // The time part is dropped, and serial 10001 is still free on the following day, so b
        // takes the first serial there.
        const qint64 b = header(k, n, QStringLiteral("张三"), 0, QStringLiteral("2024-06-19 10:11:12"));
        line(k, n, QStringLiteral("王五"), QStringLiteral("A"));
        // a pending document without lines must not hand its new number on a second time
        fixDuplicateDjh(n, QString::fromLatin1(k.kind), QStringLiteral("王五"));
        const QString na = numberOf(k, a);
        const QString nb = numberOf(k, b);
        // a goes first and takes 10002 on the test day; its line under 王五 follows it to that
        // number.
        EXPECT_EQ(na, number(k, 10002));
        EXPECT_EQ(nb, QString::fromLatin1(k.kind) + QStringLiteral("24061910001")); // the day of its own date
        EXPECT_EQ(lineNumbers(k, QStringLiteral("王五")), QStringList{na});
    }
}

// Neither pending header has lines, so the distinct numbers come from the header renumbering
// alone; which header gets which serial is not checked.
TEST_F(DuplicateNumberTest, RenumberedDocumentsWithoutLinesGetDistinctNumbers)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.kind);
        ScratchTransaction scratch;
        const QString n = number(k, 10001);
        header(k, n, QStringLiteral("admin"), 1, day);
        const qint64 a = header(k, n, QStringLiteral("王五"), 0, day);
        const qint64 b = header(k, n, QStringLiteral("张三"), 0, day);
        fixDuplicateDjh(n, QString::fromLatin1(k.kind), QStringLiteral("admin"));
        EXPECT_NE(numberOf(k, a), numberOf(k, b));
        EXPECT_NE(numberOf(k, a), n);
        EXPECT_NE(numberOf(k, b), n);
    }
}

// admin keeps the number with his pending header. Of 张三's two pending headers, the lower id moves
// to 10002 and the other is deleted.
TEST_F(DuplicateNumberTest, AnOperatorsSecondPendingHeaderIsDropped)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.kind);
        ScratchTransaction scratch;
        const QString n = number(k, 10001);
        header(k, n, QStringLiteral("admin"), 0, day);
        const qint64 first = header(k, n, QStringLiteral("张三"), 0, day);
        const qint64 second = header(k, n, QStringLiteral("张三"), 0, day);
        fixDuplicateDjh(n, QString::fromLatin1(k.kind), QStringLiteral("admin"));
        EXPECT_EQ(numberOf(k, first), number(k, 10002));
        EXPECT_FALSE(exists(k, second));
    }
}

// PD is not one of the settled kinds: two headers sharing a number in jxc_kcpd must be left
// exactly as they were.
TEST_F(DuplicateNumberTest, OtherKindsAreNotTouched)
{
    execSql(QStringLiteral("insert into jxc_kcpd (gl_djh,a_name,pd_status) values ('PD24061810001','a',0)"));
    execSql(QStringLiteral("insert into jxc_kcpd (gl_djh,a_name,pd_status) values ('PD24061810001','b',0)"));
    const auto before = snapshot();
    fixDuplicateDjh(QStringLiteral("PD24061810001"), QStringLiteral("PD"));
    expectSameDatabase(before, snapshot());
}

TEST_F(DuplicateNumberTest, AuditHooksAllowEverything)
{
    EXPECT_EQ(checkBeforeAudit(QStringLiteral("CJ24061810001"), day), QStringLiteral("ok"));
    EXPECT_EQ(checkBeforeUnpost(QStringLiteral("CJ24061810001")), QStringLiteral("ok"));
}

// The audit itself settles the number: the auditing operator's receipt is posted under it, the
// other operator's stays pending under a new one.
TEST_F(DuplicateNumberTest, AuditSettlesTheNumberFirst)
{
    addGoods(QStringLiteral("A"), QStringLiteral("甲商品"));
    addSupplier(QStringLiteral("200001"), QStringLiteral("一号供应商"));
    // 张三's receipt: one line of 9 units of A at 10, entered through newReceipt.
    const QString other = newReceipt(dayText(-1), QStringLiteral("200001"), {{QStringLiteral("A"), 9, 10}}, 1, -1,
                                     QStringLiteral("张三"));
    // the same number for the auditing operator
    const QString mine = other;
    // admin's line and header are written straight into the tables so that they share 张三's number:
    // 2 units at 10, total 20, status 0.
    execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,jh_zsl,g_zhxs,a_name) "
                           "values (?,10,2,20,'A',2,1,'admin')"),
            {mine});
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_yfje,j_sfje,a_name,j_status,j_jsfs) "
                           "values (?,'200001',?,20,20,'admin',0,1)"),
            {mine, dayText(-1)});
    // Stock of 2 shows that only admin's line was posted; 张三's 9 units stay out because his
    // receipt was moved off the number first.
    ASSERT_EQ(auditPurchaseReceipt(mine), AuditResult::Posted);
    EXPECT_EQ(stockOf(QStringLiteral("A")), 2.0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhd where gl_djh=?"), {mine}), QStringLiteral("1"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select a_name from jxc_jhd where gl_djh=?"), {mine}), QStringLiteral("admin"));
    // 张三's receipt keeps status 0 under its new number, and its line total of 9 moved with it.
    const QString moved = getSqlValue(QStringLiteral("select gl_djh from jxc_jhd where a_name='张三'"));
    EXPECT_NE(moved, mine);
    EXPECT_EQ(getSqlValue(QStringLiteral("select j_status from jxc_jhd where a_name='张三'")), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select sum(jh_sl) from jxc_jhsp where gl_djh=?"), {moved}), QStringLiteral("9"));
}

} // namespace
