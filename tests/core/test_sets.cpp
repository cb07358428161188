// Statements over sets of values: the batch writers send rows a few hundred to a statement
// (update .. from (values ..), inserts of many rows, reads and deletes of many keys). On either
// engine every held row lands on its key with its own values, in the order the keys go, and a
// value list's values reach the engine with their types.
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/db/sqlquery.h"

#include <QSet>
#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

namespace {

class SetStatementsTest : public AccountDbTest
{
protected:
    // n ledger rows of goods S<i%7>, quantity i, inserted in sets; their ids in order.
    static QList<qint64> addRows(int n)
    {
        TSetInsert rows(QStringLiteral("jxc_goodslist"),
                        {QStringLiteral("gl_flag"), QStringLiteral("gl_djh"), QStringLiteral("g_sn"), QStringLiteral("gl_sl"),
                         QStringLiteral("gl_zje")});
        for (int i = 0; i < n; ++i)
            rows.add({QStringLiteral("xs"), QStringLiteral("XS%1").arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("S%1").arg(i % 7), double(i), i * 1.25});
        EXPECT_EQ(rows.size(), n);
        rows.write();
        EXPECT_EQ(rows.size(), 0);
        return PreparedSql(QStringLiteral("select id from jxc_goodslist order by id")).column<qint64>();
    }
};

TEST_F(SetStatementsTest, ValuesAreCutIntoAFewSizes)
{
    const struct
    {
        int count, largest;
        QList<int> sizes;
    } cases[] = {
        {0, 256, {}},
        {1, 256, {1}},
        {256, 256, {256}},
        {300, 256, {256, 32, 8, 4}},
        {513, 256, {256, 256, 1}},
        {170, 170, {170}},
        {171, 170, {170, 1}},
        {100, 1, QList<int>(100, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setSizes(c.count, c.largest), c.sizes) << c.count << " by " << c.largest;
    EXPECT_EQ(sqlMarks(3), QStringLiteral("?,?,?"));
    EXPECT_EQ(sqlMarks(0), QString());
}

TEST_F(SetStatementsTest, InsertedRowsKeepTheirOrderAndValues)
{
    const QList<qint64> ids = addRows(700);
    ASSERT_EQ(ids.size(), 700);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // the rows in id order are the rows in the order added
    EXPECT_EQ(rowsText(QStringLiteral("select gl_djh,g_sn,gl_sl,gl_zje from jxc_goodslist where id=?"), {ids.at(0)}),
              QStringLiteral("XS00000|S0|0.0|0.0"));
    EXPECT_EQ(rowsText(QStringLiteral("select gl_djh,g_sn,gl_sl,gl_zje from jxc_goodslist where id=?"), {ids.at(699)}),
              QStringLiteral("XS00699|S6|699.0|873.75"));
    const QStringList numbers = PreparedSql(QStringLiteral("select gl_djh from jxc_goodslist order by id")).column<QString>();
    for (int i = 0; i < int(numbers.size()); ++i)
        ASSERT_EQ(numbers.at(i), QStringLiteral("XS%1").arg(i, 5, 10, QLatin1Char('0')));
}

TEST_F(SetStatementsTest, HeldUpdatesLandOnTheirKeysWithTheirOwnValues)
{
    const QList<qint64> ids = addRows(600);
    // keys added out of order, a NULL among the values, one key no row has, expressions over the
    // row's own columns
    QList<qint64> shuffled = ids;
    std::mt19937 rnd(7);
    std::shuffle(shuffled.begin(), shuffled.end(), rnd);
    TSetUpdate update(QStringLiteral("jxc_goodslist"), QStringLiteral("id"),
                      {QMetaType::LongLong, QMetaType::Double, QMetaType::QString},
                      QStringLiteral("gl_cbj=v.column2,gl_zcb=gl_sl*v.column2,gl_note=v.column3"));
    for (const qint64 id : shuffled) {
        const int i = int(ids.indexOf(id));
        if (i % 10 == 3)
            continue; // left alone
        update.add(id, i == 5 ? QVariant() : QVariant(i / 8.0), QStringLiteral("行%1").arg(i));
    }
    update.add(ids.last() + 1000, 1.0, QStringLiteral("无此行"));
    EXPECT_EQ(update.size(), 541);
    EXPECT_EQ(update.write(), 540);
    EXPECT_EQ(update.size(), 0);
    EXPECT_EQ(update.write(), 0);

    int checked = 0;
    QSqlQuery q = selectRows(QStringLiteral("select id,gl_sl,gl_cbj,gl_zcb,gl_note from jxc_goodslist order by id"));
    while (q.next()) {
        const int i = int(ids.indexOf(q.value(0).toLongLong()));
        SCOPED_TRACE(i);
        if (i % 10 == 3) {
            EXPECT_TRUE(q.value(2).isNull());
            EXPECT_TRUE(q.value(4).isNull());
        } else if (i == 5) {
            EXPECT_TRUE(q.value(2).isNull());
            EXPECT_TRUE(q.value(3).isNull());
            EXPECT_EQ(q.value(4).toString(), QStringLiteral("行5"));
        } else {
            EXPECT_EQ(q.value(2).toDouble(), i / 8.0);
            EXPECT_EQ(q.value(3).toDouble(), q.value(1).toDouble() * (i / 8.0));
            EXPECT_EQ(q.value(4).toString(), QStringLiteral("行%1").arg(i));
        }
        ++checked;
    }
    EXPECT_EQ(checked, 600);
}

// A server is sent the held rows a column at a time as arrays, a few thousand rows a statement;
// SQLite as lists of rows. Either way each value lands as it was held, to the last bit of a double
// and the last character of a text, however many statements it takes.
TEST_F(SetStatementsTest, EveryHeldValueLandsExactly)
{
    const QList<qint64> ids = addRows(4500);
    const double tiny = std::numeric_limits<double>::denorm_min();
    const QList<QVariant> numbers = {0.1 + 0.2, -7.0, 1e-300, tiny, std::numeric_limits<double>::max(), -123456789.123456789,
                                     1.0 / 3.0, 2.5e15 + 0.5, QVariant(), 9007199254740993.0, 100.0};
    const QList<QVariant> texts = {QStringLiteral("{a,b}"), QStringLiteral("\"a\" \\ b"), QStringLiteral("NULL"), QString(""),
                                   QStringLiteral("  两头有空格  "), QStringLiteral("a\tb\nc"), QStringLiteral("'单引号'"),
                                   QVariant(), QStringLiteral("逗号,和}括号"), QString(),
                                   QString(QChar(0xFEFF)) + QStringLiteral("头")};
    // every row of the 4,500, in an order the keys do not have
    TSetUpdate update(QStringLiteral("jxc_goodslist"), QStringLiteral("id"),
                      {QMetaType::LongLong, QMetaType::Double, QMetaType::QString, QMetaType::Int},
                      QStringLiteral("gl_cbj=v.column2,gl_note=v.column3,id2=v.column4"));
    for (int i = int(ids.size()) - 1; i >= 0; --i)
        update.add(ids.at(i), numbers.at(i % numbers.size()), texts.at(i % texts.size()), i % 5 == 0 ? QVariant() : QVariant(-i));
    EXPECT_EQ(update.write(), 4500);

    // as stored: a server's driver reads a leading U+FEFF away
    const QList<qint64> lengths =
        PreparedSql(QStringLiteral("select coalesce(length(gl_note),-1) from jxc_goodslist order by id")).column<qint64>();
    QSqlQuery q = selectRows(QStringLiteral("select id,gl_cbj,gl_note,id2 from jxc_goodslist order by id"));
    int i = 0;
    while (q.next()) {
        SCOPED_TRACE(i);
        ASSERT_EQ(q.value(0).toLongLong(), ids.at(i));
        const QVariant n = numbers.at(i % numbers.size());
        if (n.isNull()) {
            EXPECT_TRUE(q.value(1).isNull());
        } else {
            const double got = q.value(1).toDouble();
            const double held = n.toDouble();
            EXPECT_EQ(std::memcmp(&got, &held, sizeof got), 0) << got << " for " << held;
        }
        const QVariant t = texts.at(i % texts.size());
        EXPECT_EQ(q.value(2).isNull(), t.isNull() || t.toString().isNull());
        EXPECT_EQ(lengths.at(i), t.toString().isNull() ? -1 : t.toString().size());
        if (!t.toString().startsWith(QChar(0xFEFF))) {
            EXPECT_EQ(q.value(2).toString(), t.toString());
        }
        if (i % 5 == 0)
            EXPECT_TRUE(q.value(3).isNull());
        else
            EXPECT_EQ(q.value(3).toLongLong(), -i);
        ++i;
    }
    EXPECT_EQ(i, 4500);
}

// A long read walks SQLite's rows itself, without a QVariant for every value; whatever the engine
// stores (numbers, whole numbers, texts in a number's column, texts that are not proper UTF-8, a
// leading U+FEFF, nulls), it hands out what QSqlQuery would, and its text numbers follow the texts
// QSqlQuery would give: the same text, the same number.
TEST_F(SetStatementsTest, ALongWalkReadsWhatAQueryReads)
{
    const QList<qint64> ids = addRows(300);
    const bool server = isPostgres(accountDb());
    execSql(QStringLiteral("update jxc_goodslist set gl_cbj=gl_sl/4, gl_pjjj=case when gl_sl<100 then gl_sl end, "
                           "gl_note=case when id%3=0 then g_sn when id%3=1 then gl_djh end"));
    if (!server) {
        // what only a file holds: texts in a number's column, bytes that are not UTF-8 (two
        // different ones that both read as U+FFFD), a text that starts with U+FEFF
        execSql(QStringLiteral("update jxc_goodslist set gl_pjjj='七' where id%17=0"));
        execSql(QStringLiteral("update jxc_goodslist set gl_note=cast(x'ff41' as text) where id%11=0"));
        execSql(QStringLiteral("update jxc_goodslist set gl_note=cast(x'fe41' as text) where id%13=0"));
    }
    execSql(QStringLiteral("update jxc_goodslist set gl_note=? where id%19=0"), {QString(QChar(0xFEFF)) + QStringLiteral("头")});
    const QString sql = QStringLiteral("select id,gl_cbj,gl_pjjj,gl_note,g_sn,gl_sl*2,?,?,?,? from jxc_goodslist "
                                       "where gl_sl>=? order by id");
    const SqlArgs args{QStringLiteral("带参数"), QString(), 2.5, qint64(1) << 40, 3.0};

    // the rows as QSqlQuery gives them (a server's connection reads one statement at a time)
    QList<QVariantList> expected;
    {
        PreparedSql prepared(sql);
        QSqlQuery& q = prepared.exec(args);
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < 10; ++c)
                row << q.value(c);
            expected << row;
        }
    }
    TRowWalk walk(sql, args);
    TTextNumbers notes, codes;
    QHash<QString, int> noteOf;
    int rows = 0;
    for (const QVariantList& row : std::as_const(expected)) {
        ASSERT_TRUE(walk.next());
        SCOPED_TRACE(rows);
        for (int c = 0; c < 10; ++c) {
            SCOPED_TRACE(c);
            const QVariant v = row.at(c);
            EXPECT_EQ(walk.isNull(c), v.isNull());
            EXPECT_EQ(walk.isReal(c), !v.isNull() && v.typeId() == QMetaType::Double);
            if (walk.isReal(c)) {
                const double x = walk.real(c);
                const double y = v.toDouble();
                EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0);
            }
            EXPECT_EQ(walk.integer(c), v.toLongLong());
            const QVariant w = walk.value(c);
            EXPECT_EQ(w.isNull(), v.isNull());
            if (!v.isNull()) {
                EXPECT_EQ(w.typeId(), v.typeId());
                EXPECT_EQ(w.toString(), v.toString());
            }
        }
        const QString text = row.at(3).toString();
        const int note = notes.numberOf(walk, 3);
        EXPECT_EQ(notes.text(note), text);
        EXPECT_EQ(noteOf.value(text, note), note); // the same text, the same number
        noteOf.insert(text, note);
        EXPECT_EQ(codes.text(codes.numberOf(walk, 4)), row.at(4).toString());
        ++rows;
    }
    EXPECT_FALSE(walk.next());
    EXPECT_EQ(rows, 297);
    EXPECT_EQ(codes.size(), 7);
    EXPECT_EQ(notes.size(), noteOf.size());
    EXPECT_EQ(notes.find(QStringLiteral("S3")), noteOf.value(QStringLiteral("S3")));
    EXPECT_EQ(notes.find(QStringLiteral("无")), -1);
}

TEST_F(SetStatementsTest, ATextKeyUpdatesEveryRowOfIt)
{
    for (const char* sn : {"A1", "A2", "A2", "A3"})
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_cgpl) values (?,'x',1,NULL)"), {QString::fromLatin1(sn)});
    TSetUpdate goods(QStringLiteral("jxc_goods"), QStringLiteral("g_sn"), {QMetaType::QString, QMetaType::Double, QMetaType::LongLong},
                     QStringLiteral("g_kc=v.column2,g_cgpl=coalesce(g_cgpl,0)+v.column3"));
    goods.add(QStringLiteral("A3"), 7.5, qint64(-2));
    goods.add(QStringLiteral("A2"), 0.25, qint64(3));
    EXPECT_EQ(goods.write(), 3);
    EXPECT_EQ(rowsText(QStringLiteral("select g_sn,g_kc,g_cgpl from jxc_goods where g_sn like 'A%' order by id")),
              QStringLiteral("A1|1.0|,A2|0.25|3,A2|0.25|3,A3|7.5|-2"));
}

TEST_F(SetStatementsTest, KeysReadAndDeletedASetAtATime)
{
    const QList<qint64> ids = addRows(600);
    for (const int n : {0, 1, 255, 257, 600}) {
        SCOPED_TRACE(n);
        SqlArgs keys;
        for (int i = 0; i < n; ++i)
            keys << ids.at(i);
        QSet<qint64> seen;
        double sum = 0;
        readForSets(QStringLiteral("select id,gl_sl from jxc_goodslist where g_sn<>? and id in (%1)"), keys,
                    [&](const TSqlRow& r) {
                        seen.insert(r.get<qint64>(0));
                        sum += r.get<double>(1);
                    },
                    {QStringLiteral("S3")});
        int expected = 0;
        double expectedSum = 0;
        for (int i = 0; i < n; ++i) {
            if (i % 7 != 3) {
                ++expected;
                expectedSum += i;
            }
        }
        EXPECT_EQ(seen.size(), expected);
        EXPECT_EQ(sum, expectedSum);
    }
    SqlArgs gone;
    for (int i = 0; i < 600; i += 2)
        gone << QStringLiteral("XS%1").arg(i, 5, 10, QLatin1Char('0'));
    EXPECT_EQ(execForSets(QStringLiteral("delete from jxc_goodslist where gl_djh in (%1)"), gone), 300);
    EXPECT_EQ(rowsText(QStringLiteral("select count(*),min(gl_sl) from jxc_goodslist")), QStringLiteral("300|1.0"));
    EXPECT_EQ(execForSets(QStringLiteral("delete from jxc_goodslist where gl_djh in (%1)"), {}), 0);
}

TEST_F(SetStatementsTest, ValueListsReachTheEngineWithTheirTypes)
{
    addRows(20);
    // the engine works with the values: a number is a number, a text a text
    QList<SqlArgs> rows;
    for (int i = 0; i < 300; ++i)
        rows << SqlArgs{qint64(i), i / 4.0, QStringLiteral("XS%1").arg(i, 5, 10, QLatin1Char('0'))};
    double doubled = 0;
    qint64 keys = 0;
    int matched = 0;
    readForValueRows(QStringLiteral("select v.column1+1,v.column2*2,x.gl_sl from (values %1) v left join jxc_goodslist x "
                                    "on x.gl_djh=v.column3"),
                     {QMetaType::LongLong, QMetaType::Double, QMetaType::QString}, rows,
                     [&](const TSqlRow& r) {
                         keys += r.get<qint64>(0);
                         doubled += r.get<double>(1);
                         matched += r.raw(2).isNull() ? 0 : 1;
                     });
    // every row: the keys plus one, the numbers doubled, the 20 numbers that are ledger rows
    EXPECT_EQ(keys, 300 * 299 / 2 + 300);
    EXPECT_EQ(doubled, 2 * (300 * 299 / 2) / 4.0);
    EXPECT_EQ(matched, 20);
}

} // namespace
