// Year-end settlement on books with audited documents of every kind: the summary rows, the
// carried-forward stock and balances, what is deleted and what is kept, the questions, the
// backup taken first, and the rollback of a settlement that fails half-way.
#include "adminb_fixture.h"

#include "core/admin/backup.h"
#include "core/db/dbo.h"
#include "core/ledger/ledger.h"
#include "core/admin/restore.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "shell/admin/nzjs.h"

#include <QFileInfo>

namespace {

// Fixture whose two helpers read the ledgers before a settlement, so the test can compare the
// carried-forward rows with them; both compare their limit as text against the date columns, so a
// limit such as "2023-12-31 23:59:59" takes in every time on the last day.
class SettlementTest : public AdminBTest
{
protected:
    // Stock, average and value after the last row of each goods item on or before the limit.
    QMap<QString, QVariantList> lastRowsUpTo(const QString& limit)
    {
        QMap<QString, QVariantList> out;
        // Each list holds {gl_kc, gl_pjjj, gl_kczje}, so later checks read index 0 as stock, 1 as
        // average and 2 as value.
        for (const QVariantList& r : rows(QStringLiteral("select g_sn,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist "
                                                         "where gl_kdrq<=? order by gl_kdrq,id"),
                                          {limit}))
            out.insert(r[0].toString(), {r[1], r[2], r[3]}); // the later row of ledger order wins
        return out;
    }
    // Every partner's balance at the limit, by walking its rows in ledger order.
    QMap<QString, double> balancesAt(const QString& limit)
    {
        QMap<QString, double> out;
        // Rows are read in the same date-then-id order the ledger uses, so the sum ends at the
        // balance the ledger held at the limit.
        for (const QVariantList& r : rows(QStringLiteral("select k_type,k_ghskh,k_qcje,k_yfje,k_sfje from jxc_ysyfk "
                                                         "where k_rq<=? order by k_rq,id"),
                                          {limit})) {
            const QString key = r[0].toString() + QLatin1Char('/') + r[1].toString();
            // value() gives 0 for a key not yet seen, so the first row starts from nothing; for
            // example qcje 100, yfje 50 and sfje 30 add up to 120.
            out[key] = out.value(key) + r[2].toDouble() + r[3].toDouble() - r[4].toDouble();
        }
        return out;
    }
};

// Each entry gives a document header table, its date column and its line table; lines belong to a
// header through gl_djh, as the subquery in the test shows.
const char* const kFamilies[][3] = {
    {"jxc_jhd", "j_jhrq", "jxc_jhsp"},     {"jxc_thd", "th_thrq", "jxc_thsp"},   {"jxc_lsxsd", "ls_xsrq", "jxc_lsxssp"},
    {"jxc_xsthd", "th_xsrq", "jxc_xsthsp"}, {"jxc_kcpd", "pd_rq", "jxc_kcpdsp"}, {"jxc_bmlyd", "ly_rq", "jxc_bmlysp"},
    {"jxc_scrkd", "sc_rq", "jxc_scrksp"},
};

TEST_F(SettlementTest, CarriesForwardWhatTheLedgersSaidAndDeletesTheSettledYear)
{
    // The fixture reports what it posted per kind (name, count, quantity, amount), and these
    // become the expected summary rows.
    const QList<TBookKind> kinds = postBooks();
    const QString limit = settleLimit();

    const QMap<QString, QVariantList> stockBefore = lastRowsUpTo(limit);
    const QMap<QString, double> balanceBefore = balancesAt(limit);
    // The later checks count on the fixture having rows for exactly the goods A, B and C and for
    // exactly four partner keys.
    ASSERT_EQ(stockBefore.keys(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    ASSERT_EQ(balanceBefore.size(), 4);
    // Everything dated after the limit, the goods records and the partner masters are captured
    // here, so the test can later demand they are unchanged.
    const TableRows stockAfterDate = rows(QStringLiteral("select * from jxc_goodslist where gl_kdrq>? order by id"), {limit});
    const TableRows partnerAfterDate = rows(QStringLiteral("select * from jxc_ysyfk where k_rq>? order by id"), {limit});
    const TableRows goods = rows(QStringLiteral("select * from jxc_goods order by id"));
    const TableRows masters = rows(QStringLiteral("select kh_sn,kh_lwje from jxc_khxx union all "
                                                  "select ghs_sn,ghs_lwje from jxc_ghsxx order by 1"));
    QMap<QString, TableRows> laterDocs;
    for (const auto& f : kFamilies) {
        // Headers are kept by date; their lines are kept by the document numbers of headers dated
        // after the limit.
        laterDocs.insert(QString::fromLatin1(f[0]),
                         rows(QStringLiteral("select * from %1 where %2>? order by id").arg(QString::fromLatin1(f[0]), QString::fromLatin1(f[1])), {limit}));
        laterDocs.insert(QString::fromLatin1(f[2]),
                         rows(QStringLiteral("select * from %1 where gl_djh in (select gl_djh from %2 where %3>?) order by id")
                                  .arg(QString::fromLatin1(f[2]), QString::fromLatin1(f[0]), QString::fromLatin1(f[1])),
                              {limit}));
    }
    // Without later purchase documents, the equality checks on the document tables would pass
    // trivially on empty tables.
    ASSERT_FALSE(laterDocs.value(QStringLiteral("jxc_jhd")).isEmpty());

    // The second date is the one written as nj_jsrq, as the summary check below expects
    // "2024-03-01".
    runSettlement(settleDate(), QDate(2024, 3, 1));

    // One summary row per kind, in the order of the kinds, counting only audited documents.
    const TableRows nj = rows(QStringLiteral("select nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je from jxc_nj order by id"));
    ASSERT_EQ(nj.size(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(qPrintable(kinds[i].name));
        // The columns are, in order: the run date, the settled date, the kind name, the document
        // count, the quantity and the amount. Amounts get a looser tolerance than quantities.
        EXPECT_EQ(nj[i][0].toString(), QStringLiteral("2024-03-01"));
        EXPECT_EQ(nj[i][1].toString(), settleDate());
        EXPECT_EQ(nj[i][2].toString(), kinds[i].name);
        EXPECT_EQ(nj[i][3].toInt(), kinds[i].count);
        EXPECT_NEAR(nj[i][4].toDouble(), kinds[i].qty, 1e-9);
        EXPECT_NEAR(nj[i][5].toDouble(), kinds[i].amount, 1e-6);
    }

    // One carried-forward opening row per goods item, holding the stock, average and value the
    // ledger had at the end of the day.
    const TableRows qc = rows(QStringLiteral("select g_sn,gl_flag,gl_djh,gl_kdrq,gl_sl,gl_dj,gl_zje,gl_kc,gl_pjjj,gl_kczje,"
                                             "ghs_name,gl_note from jxc_goodslist where gl_kdrq<=? order by g_sn"),
                              {limit});
    ASSERT_EQ(qc.size(), stockBefore.size());
    for (const QVariantList& r : qc) {
        const QVariantList was = stockBefore.value(r[0].toString());
        SCOPED_TRACE(qPrintable(r[0].toString()));
        // The opening row has no document number and is dated at the limit. Its movement columns
        // (quantity, price, amount) repeat the stock, average and value, so the row reads as a
        // receipt of the whole stock.
        EXPECT_EQ(r[1].toString(), QStringLiteral("qc"));
        EXPECT_EQ(r[2].toString(), QString());
        EXPECT_EQ(r[3].toString(), limit);
        EXPECT_EQ(r[4].toDouble(), was[0].toDouble());
        EXPECT_EQ(r[5].toDouble(), was[1].toDouble());
        EXPECT_EQ(r[6].toDouble(), was[2].toDouble());
        EXPECT_EQ(r[7].toDouble(), was[0].toDouble());
        EXPECT_EQ(r[8].toDouble(), was[1].toDouble());
        EXPECT_EQ(r[9].toDouble(), was[2].toDouble());
        EXPECT_EQ(r[10].toString(), QStringLiteral("数据结算结转"));
        EXPECT_EQ(r[11].toString(), QStringLiteral("数据结算结转"));
    }
    // Rows after the limit and the goods records must be byte-for-byte the same; only the rows on
    // or before the date were condensed.
    EXPECT_EQ(rows(QStringLiteral("select * from jxc_goodslist where gl_kdrq>? order by id"), {limit}), stockAfterDate);
    EXPECT_EQ(rows(QStringLiteral("select * from jxc_goods order by id")), goods);

    // A full recompute from each opening row gives the running values already stored.
    for (const QString& g : stockBefore.keys()) {
        SCOPED_TRACE(qPrintable(g));
        const QString running = QStringLiteral("select id,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=? "
                                               "order by gl_kdrq,id");
        const TableRows stored = rows(running, {g});
        TableRows full;
        TableRows record;
        {
            ScratchTransaction scratch; // rolled back
            // The first row in ledger order is the opening row, because every other remaining row
            // lies after the limit. Recomputing from its id reruns the whole ledger of that goods
            // item.
            recalcStockLedger(stored.first().first().toString(), QStringLiteral("0"));
            full = rows(running, {g});
            record = rows(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn=?"), {g});
        }
        // The recompute ran inside a transaction that was rolled back, so the stored rows are
        // compared with the recomputed ones without keeping any change.
        EXPECT_EQ(full, stored);
        EXPECT_EQ(record, rows(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn=?"), {g}));
    }

    // One row per partner with a balance, carrying it as an amount owed; none for a zero balance.
    const TableRows kept = rows(QStringLiteral("select k_type,k_ghskh,k_rq,gl_djh,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_djtxt,"
                                               "k_note from jxc_ysyfk where k_rq<=? order by k_type,k_ghskh"),
                                {limit});
    int withBalance = 0;
    for (auto it = balanceBefore.cbegin(); it != balanceBefore.cend(); ++it)
        withBalance += it.value() != 0 ? 1 : 0;
    // Of the fixture's four partners exactly two have a non-zero balance. The exact != 0 test
    // means a balance that sums to precisely 0 carries no row.
    EXPECT_EQ(withBalance, 2);
    ASSERT_EQ(kept.size(), withBalance);
    for (const QVariantList& r : kept) {
        const QString key = r[0].toString() + QLatin1Char('/') + r[1].toString();
        SCOPED_TRACE(qPrintable(key));
        EXPECT_NE(balanceBefore.value(key), 0.0);
        EXPECT_EQ(r[2].toString(), limit);
        EXPECT_EQ(r[3].toString(), QString());
        // The balance is carried as the amount owed (k_yfje) and again as the running total
        // (k_ljje); the paid, opening and discount columns are zero.
        EXPECT_NEAR(r[4].toDouble(), balanceBefore.value(key), 1e-9);
        EXPECT_EQ(r[5].toDouble(), 0.0);
        EXPECT_EQ(r[6].toDouble(), 0.0);
        EXPECT_EQ(r[7].toDouble(), 0.0);
        EXPECT_NEAR(r[8].toDouble(), balanceBefore.value(key), 1e-9);
        EXPECT_EQ(r[9].toString(), QStringLiteral("数据结算结转"));
        EXPECT_EQ(r[10].toString(), QStringLiteral("数据结算结转"));
    }
    EXPECT_EQ(rows(QStringLiteral("select * from jxc_ysyfk where k_rq>? order by id"), {limit}), partnerAfterDate);
    EXPECT_EQ(rows(QStringLiteral("select kh_sn,kh_lwje from jxc_khxx union all select ghs_sn,ghs_lwje from jxc_ghsxx "
                                  "order by 1")),
              masters);
    // The fixture's own check that the partner masters agree with their ledgers must still hold on
    // the condensed books.
    expectBalancesConsistent();

    // Documents of the settled year are gone, pending ones too; later ones are untouched.
    for (const auto& f : kFamilies) {
        const QString header = QString::fromLatin1(f[0]);
        const QString lines = QString::fromLatin1(f[2]);
        SCOPED_TRACE(qPrintable(header));
        // No header dated on or before the limit survives, audited or not. The whole table, lines
        // included, must equal the later snapshot.
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from %1 where %2<=?").arg(header, QString::fromLatin1(f[1])), {limit}),
                  QStringLiteral("0"));
        EXPECT_EQ(rows(QStringLiteral("select * from %1 order by id").arg(header)), laterDocs.value(header));
        EXPECT_EQ(rows(QStringLiteral("select * from %1 order by id").arg(lines)), laterDocs.value(lines));
    }
    // log_time is compared as text: every 2023 stamp is less than "2024", while "2024-01-01
    // 00:00:00" is not, so exactly that boundary entry stays.
    EXPECT_EQ(rows(QStringLiteral("select log_time from jxc_log where log_time<?"), {QStringLiteral("2024")}), TableRows{});
    EXPECT_EQ(rows(QStringLiteral("select log_time from jxc_log where log_time=?"), {QStringLiteral("2024-01-01 00:00:00")}).size(), 1);
    EXPECT_EQ(rows(QStringLiteral("select k_rq from jxc_ysyfk_dj order by id")), (TableRows{{QStringLiteral("2024-02-02")}}));
    // jxc_tempspxf is used during the run to note the partner rows that remain, and it must be
    // empty again afterwards.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("0"));
}

// A goods item sold out before the date keeps one opening row of quantity 0 (its average cost
// stays with it); a customer who paid in full keeps no row at all.
TEST_F(SettlementTest, SoldOutGoodsKeepAZeroOpeningRowAndSettledPartnersNone)
{
    postBooks();
    addGoods(QStringLiteral("D"), QStringLiteral("丁商品"));
    addCustomer(QStringLiteral("300003"), QStringLiteral("三号客户"));
    // Item D gets an opening stock of 5 at 8; the sale of all 5 at 11 below brings its stock to 0
    // before the date.
    addOpening(QStringLiteral("D"), QStringLiteral("2023-02-01"), 5, 8);
    audit(newSale(QStringLiteral("2023-11-11"), QStringLiteral("300003"), {{QStringLiteral("D"), 5, 11}}));
    ASSERT_EQ(stockOf(QStringLiteral("D")), 0.0);
    ASSERT_GE(getSqlVariant(QStringLiteral("select count(*) from jxc_goodslist where g_sn='D'")).toInt(), 2);
    // The customer must have had ledger rows, so a count of 0 after the settlement proves they
    // were removed and not simply never written.
    ASSERT_GE(getSqlVariant(QStringLiteral("select count(*) from jxc_ysyfk where k_ghskh='300003'")).toInt(), 1);
    const QVariant average =
        getSqlVariant(QStringLiteral("select gl_pjjj from jxc_goodslist where g_sn='D' order by gl_kdrq desc,id desc limit 1"));

    runSettlement(settleDate());

    EXPECT_EQ(rows(QStringLiteral("select gl_flag,gl_kdrq,gl_sl,gl_kc,gl_zje,gl_kczje,gl_dj from jxc_goodslist where g_sn='D'")),
              (TableRows{{QStringLiteral("qc"), settleLimit(), 0.0, 0.0, 0.0, 0.0, average}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_ysyfk where k_ghskh='300003'")), QStringLiteral("0"));
}

TEST_F(SettlementTest, DateWithoutDocumentsLeavesNoSummaryRowsAndChangesNothing)
{
    postBooks();
    QMap<QString, TableRows> before = snapshot();
    // A date with no documents on or before it: the settlement runs but must leave the books as
    // they were.
    runSettlement(QStringLiteral("2022-12-31"));
    QMap<QString, TableRows> after = snapshot();
    // nine zero rows were written and deleted again: only the counter of jxc_nj moved on
    before.remove(QStringLiteral("sqlite_sequence"));
    after.remove(QStringLiteral("sqlite_sequence"));
    expectSameDatabase(before, after);
}

TEST_F(SettlementTest, AsksAgainOnlyForADateOnOrBeforeAnEarlierSettlement)
{
    postBooks();
    // The prompt hands out the answers in turn; here the single true accepts the confirmation.
    prompt.answers = {true};
    ASSERT_EQ(settleBooks(QDate(2023, 6, 30), false), TSettlementOutcome::Done);
    EXPECT_EQ(prompt.questions.size(), 1); // the confirmation only
    EXPECT_TRUE(prompt.questions.first().startsWith(QStringLiteral("数据结算前将备份数据库。\r\n\r\n结算日期【2023-06-30】")));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("结算完成！"));

    struct Case
    {
        QDate date;
        QList<bool> answers;
        bool asksAgain;
        TSettlementOutcome outcome;
    };
    // Repeating 2023-06-30 asks again and a no cancels. For the earlier 2023-01-31, the repeat
    // question is accepted and the confirmation that follows is refused. The later 2023-07-31 is
    // not asked again, and its only question is refused.
    const Case cases[] = {
        {QDate(2023, 6, 30), {false}, true, TSettlementOutcome::Cancelled},
        {QDate(2023, 1, 31), {true, false}, true, TSettlementOutcome::Cancelled},
        {QDate(2023, 7, 31), {false}, false, TSettlementOutcome::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.date.toString(Qt::ISODate)));
        const QMap<QString, TableRows> before = snapshot();
        prompt.questions.clear();
        prompt.answers = c.answers;
        EXPECT_EQ(settleBooks(c.date, false), c.outcome);
        const QString d = c.date.toString(QStringLiteral("yyyy-MM-dd"));
        // The first question is the repeat question only for dates on or before the earlier
        // settlement; otherwise it is the confirmation.
        EXPECT_EQ(!prompt.questions.isEmpty() && prompt.questions.first() == d + QStringLiteral("日期已经结算过了，还要重新结算吗？"),
                  c.asksAgain);
        // Every cancelled case must leave the database exactly as the snapshot taken before it.
        expectSameDatabase(before, snapshot());
    }
}

// A failure at any point of the settlement leaves the books exactly as they were.
TEST_F(SettlementTest, FailureAtAnyStepChangesNothing)
{
    postBooks();
    const char* const triggers[] = {
        "before insert on jxc_nj",        // the first summary row
        "before delete on jxc_scrksp",    // deleting the documents
        "before update on jxc_goodslist", // collapsing the stock ledger
        "before insert on jxc_tempspxf",  // noting the partner rows that remain
        "before delete on jxc_ysyfk",     // collapsing the partner ledger
        "before update on jxc_ysyfk",     // carrying the balances forward
        "before delete on jxc_ysyfk_dj",  // the registrations, last but one statement
    };
    for (const char* when : triggers) {
        SCOPED_TRACE(when);
        // For example, "before delete on jxc_scrksp" splits into four words: "before delete"
        // becomes the trigger timing and event, and "jxc_scrksp" the table.
        const QStringList words = QString::fromLatin1(when).split(QLatin1Char(' '));
        const QString table = words.last();
        injectFault(QStringLiteral("injected_fault"), words.mid(0, 2).join(QLatin1Char(' ')), table, QString(),
                    QStringLiteral("injected fault"));
        // The snapshot is taken after the trigger is installed, so only the settlement's effect
        // lies between the two snapshots.
        const QMap<QString, TableRows> before = snapshot();
        prompt.messages.clear();
        prompt.answers = {true};
        EXPECT_EQ(settleBooks(QDate(2023, 12, 31), false), TSettlementOutcome::Failed);
        ASSERT_FALSE(prompt.messages.isEmpty());
        EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("数据结算失败，数据没有改动！")));
        EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("injected fault")));
        expectSameDatabase(before, snapshot());
        // The trigger must go before the next round; otherwise an earlier fault would stop the
        // later steps and the final settlement.
        removeFault(QStringLiteral("injected_fault"), table);
    }
    // and with the cause gone the same settlement goes through
    prompt.answers = {true};
    EXPECT_EQ(settleBooks(QDate(2023, 12, 31), false), TSettlementOutcome::Done);
}

TEST_F(SettlementTest, BacksUpFirstAndStopsWhenTheBackupFails)
{
    postBooks();
    const qint64 ledgerRows = getSqlVariant(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong();

    // A backup that cannot be written stops everything.
    gSession.zt_name = QString(100, QChar(0x957F)); // a file name of 300 bytes cannot be made
    const QMap<QString, TableRows> before = snapshot();
    prompt.answers = {true};
    // The third argument asks for a backup first; when the backup cannot be written, the
    // settlement does not start and nothing changes.
    EXPECT_EQ(settleBooks(QDate(2023, 12, 31), true), TSettlementOutcome::BackupFailed);
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("备份失败！")));
    expectSameDatabase(before, snapshot());

    gSession.zt_name = QStringLiteral("总帐套");
    prompt.answers = {true};
    QString file;
    // The path of the backup file is handed back through the pointer.
    ASSERT_EQ(settleBooks(QDate(2023, 12, 31), true, &file), TSettlementOutcome::Done);
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("总帐套(数据结算)")));
    // The copy is written to the fixture's folder and named after the account-set name.
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder->path()).absoluteFilePath());
    EXPECT_TRUE(prompt.messages.contains(QStringLiteral("备份成功！备份文件保存在：") + file));
    // An empty answer from accountDatabaseProblem means the backup opens as a usable account
    // database.
    EXPECT_EQ(accountDatabaseProblem(file), QString());
    // the copy holds the books as they were before the settlement
    EXPECT_EQ(rowsIn(file, QStringLiteral("select count(*) from jxc_goodslist")).value(0).value(0).toLongLong(), ledgerRows);
    // The live ledger has fewer rows after the condensing, while the copy still has them all.
    EXPECT_LT(getSqlVariant(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong(), ledgerRows);
}

TEST_F(SettlementTest, WithoutTheBackupBoxNoCopyIsMade)
{
    postBooks();
    prompt.answers = {true};
    ASSERT_EQ(settleBooks(QDate(2023, 12, 31), false), TSettlementOutcome::Done);
    // With the backup box off, no .DAT file appears among the program files.
    EXPECT_TRUE(programFiles(QStringLiteral(".DAT")).isEmpty());
}

TEST(SettlementDates, ProposedDateIsTheLastDayOfLastYear)
{
    const QPair<QDate, QDate> cases[] = {
        {QDate(2024, 3, 15), QDate(2023, 12, 31)},
        {QDate(2024, 1, 1), QDate(2023, 12, 31)},
        {QDate(2023, 12, 31), QDate(2022, 12, 31)},
        {QDate(2024, 2, 29), QDate(2023, 12, 31)},
    };
    // The proposal is always 31 December of the year before the given day, even when the given day
    // is itself 31 December or a leap day.
    for (const auto& c : cases)
        EXPECT_EQ(defaultSettlementDate(c.first), c.second) << qPrintable(c.first.toString(Qt::ISODate));
    // The limit is the date extended to its last second, so rows stamped with a time on that day
    // count as on or before it.
    EXPECT_EQ(settlementLimit(QStringLiteral("2023-12-31")), QStringLiteral("2023-12-31 23:59:59"));
}

} // namespace
