// Several processes auditing on one set of books at once (operators at several counters): each
// audit waits for the set's one writer lock, so afterwards every running balance is exact, every
// document is posted once, and the stock is the sum of what was received and sold. Runs on a
// file set and on a server set; the writers are this program started again as workers.
#include "test_ledger_fixture.h"

#include "common/pgserver.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/ledger/posting.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

namespace {

constexpr int kWriters = 8;
constexpr int kDocsPerWriter = 6;

// A worker: opens the set named by its environment and audits the documents listed there.
int runWorker()
{
    ensureCoreApplication();
    setProductInfo();
    createDataModule();
    setProgramFolder(qEnvironmentVariable("ORV_WORKER_FOLDER"));
    ScriptedPrompt prompt;
    prompt.defaultAnswer = true;
    PromptScope scope(&prompt);
    int failures = 0;
    try {
        if (testOnPostgres()) {
            TServerSet set;
            set.host = qEnvironmentVariable("ORV_WORKER_HOST");
            set.database = qEnvironmentVariable("ORV_WORKER_DB");
            set.user = qEnvironmentVariable("ORV_WORKER_USER");
            F_DataModule()->connectAccountServer(set);
        } else {
            F_DataModule()->connectAccountDb(kAccountDbFile);
        }
        gSession.a_name = QStringLiteral("admin");
        gSession.r_sn = QStringLiteral("100001");
        gSession.loggedIn = QStringLiteral("1");
        loadSystemParameters();
        for (const QString& djh : qEnvironmentVariable("ORV_WORKER_DOCS").split(QLatin1Char(','))) {
            const TAuditOutcome r = djh.startsWith(QLatin1String("CJ")) ? auditPurchaseReceipt(djh) : auditSale(djh);
            if (r.result != AuditResult::Posted) {
                std::fprintf(stderr, "%s not posted: %s\n", qPrintable(djh), qPrintable(r.reason));
                ++failures;
            }
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        ++failures;
    }
    destroyDataModule();
    return failures == 0 ? 0 : 1;
}

class WritersTest : public LedgerTest
{
};

TEST_F(WritersTest, EightProcessesAuditingAtOnceLeaveExactBooks)
{
    const QStringList goods = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (const QString& g : goods)
        addGoods(g, QStringLiteral("商品") + g);
    addSupplier(QStringLiteral("200001"), QStringLiteral("供应商"));
    addCustomer(QStringLiteral("300001"), QStringLiteral("客户"));
    // enough stock on the first day that no sale runs short in any order
    audit(newReceipt(dayText(-40), QStringLiteral("200001"),
                     {{QStringLiteral("A"), 1000, 10}, {QStringLiteral("B"), 1000, 20}, {QStringLiteral("C"), 1000, 30}}));

    QMap<QString, double> expected = {{QStringLiteral("A"), 1000}, {QStringLiteral("B"), 1000}, {QStringLiteral("C"), 1000}};
    QList<QStringList> docs(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kDocsPerWriter; ++i) {
            const QString g = goods[(w + i) % goods.size()];
            const double qty = 1 + (w * 7 + i * 3) % 11;
            // back-dated in a mixed order, so each audit recomputes rows others wrote
            const QString date = dayText(-30 + (w * 5 + i * 7) % 29);
            if ((w + i) % 2 == 0) {
                docs[w] << newReceipt(date, QStringLiteral("200001"), {{g, qty, double(10 + w)}}, 1, 0);
                expected[g] += qty;
            } else {
                docs[w] << newSale(date, QStringLiteral("300001"), {{g, qty, double(40 + i)}}, 1, 0);
                expected[g] -= qty;
            }
        }
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORV_WORKER_FOLDER"), folder->path());
    if (testOnPostgres()) {
        const TServerSet set = TestPgServer::instance().set(m_serverDatabase);
        env.insert(QStringLiteral("ORV_WORKER_HOST"), set.host);
        env.insert(QStringLiteral("ORV_WORKER_DB"), set.database);
        env.insert(QStringLiteral("ORV_WORKER_USER"), set.user);
    }
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < kWriters; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("ORV_WORKER_DOCS"), docs[w].join(QLatin1Char(',')));
        p->setProcessEnvironment(e);
        p->start(QCoreApplication::applicationFilePath(), {});
        workers.push_back(std::move(p));
    }
    for (auto& p : workers) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    const int audited = getSqlValue(QStringLiteral("select count(distinct gl_djh) from jxc_goodslist where gl_djh<>''")).toInt();
    EXPECT_EQ(audited, kWriters * kDocsPerWriter + 1);
    for (const QString& g : goods)
        EXPECT_DOUBLE_EQ(stockOf(g), expected[g]) << qPrintable(g);
    expectLedgerConsistent();
    expectBalancesConsistent();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("ORV_WORKER_DOCS"))
        return runWorker();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
