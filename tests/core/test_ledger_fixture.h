#pragma once
// Shared fixture of the ledger, posting, cancel and print tests: a new account database with a
// few goods and partners, documents written the way the entry windows write them, the audits of
// the production, department and stocktaking windows, and the checks that every test of the
// books relies on.
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

struct DocLine
{
    DocLine(const QString& g, double q, double p = 0, double f = 1, const QString& giftMark = QString(), double rate = 1)
        : goods(g), qty(q), price(p), factor(f), gift(giftMark), discount(rate)
    {
    }
    QString goods;
    double qty;      // in the line's unit
    double price;    // per line unit
    double factor;   // base units per line unit
    QString gift;    // "(赠品)" on a gift line
    double discount;
    // the line's unit: the goods' own "个", or "箱" for a line in another unit
    QString unit() const { return factor == 1 ? QStringLiteral("个") : QStringLiteral("箱"); }
};

// Rows of one table (or query) as lists of values, in a fixed order.
using TableRows = QList<QVariantList>;

class LedgerTest : public AccountDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedPrompt prompt;

    // Writes one parameter into jxc_xtcs and reloads the parameters.
    static void setParam(const QString& column, const QVariant& value);
    static void addGoods(const QString& sn, const QString& name, double average = 0);
    static void addSupplier(const QString& sn, const QString& name);
    static void addCustomer(const QString& sn, const QString& name, const QString& address = QString());
    // An operator with a role of its own whose module columns are given as they are stored.
    static void addOperator(const QString& name, const QString& role, const QString& cggl, const QString& xsgl,
                            const QString& kcgl = QString(60, QLatin1Char('1')));
    static void loginAs(const QString& name);

    // An opening-stock row as the goods dialog writes it, recomputed.
    static qint64 addOpening(const QString& goods, const QString& date, double qty, double price);

    // Pending documents as the entry windows save them (lines first, header with status 0).
    // mode is the settlement mode; paid < 0 means paid in full.
    static QString newReceipt(const QString& date, const QString& supplier, const QList<DocLine>& lines, int mode = 1,
                              double paid = -1, const QString& author = QStringLiteral("admin"));
    static QString newPurchaseReturn(const QString& date, const QString& supplier, const QList<DocLine>& lines,
                                     double refunded = -1);
    static QString newSale(const QString& date, const QString& customer, const QList<DocLine>& lines, int mode = 1,
                           double received = -1, const QString& author = QStringLiteral("admin"));
    static QString newSalesReturn(const QString& date, const QString& customer, const QList<DocLine>& lines,
                                  double refunded = -1);
    // Audited production receipt ("SC") or return ("ST"), department issue ("LY"), department
    // return ("LT", each line returning the issue line of the same goods of issueDjh) and
    // stocktaking ("PD", DocLine.qty = counted quantity), audited the way their windows do.
    static QString auditedProduction(const QString& kind, const QString& date, const QList<DocLine>& lines);
    static QString auditedDeptIssue(const QString& date, const QList<DocLine>& lines);
    static QString auditedDeptReturn(const QString& date, const QString& issueDjh, const QList<DocLine>& lines);
    static QString auditedStocktaking(const QString& date, const QList<DocLine>& counted);

    // A production receipt or return of one line of 生产部 (100002), through the production core
    // as its window drives it, audited.
    static QString postedProduction(bool isReturn, const QString& date, const QString& goods, double qty, double price);

    // Audits through the core and expects it to post.
    static void audit(const QString& djh);

    // After any change: for every goods item a full recompute from its first row gives exactly
    // the running columns that the incremental recomputes left, and the goods record equals the
    // last ledger row.
    static void expectLedgerConsistent();
    // Every partner's k_ljje is the running sum in (k_rq, id) order and the master holds the last.
    static void expectBalancesConsistent();

    static double stockOf(const QString& goods);
    static double averageOf(const QString& goods);
    static double supplierBalance(const QString& sn);
    static double customerBalance(const QString& sn);
    static QString status(const QString& table, const QString& column, const QString& djh);
    // The header rows and then the lines of a number of a kind's tables, every column as stored.
    static TableRows documentRows(const QString& header, const QString& lines, const QString& number);

    static TableRows rows(const QString& sql, const SqlArgs& args = {});
    // Every table of the database, row for row.
    static QMap<QString, TableRows> snapshot();
    // Every account table of db, each row's values as text, in key order.
    static QMap<QString, QList<QStringList>> accountTablesOf(const QSqlDatabase& db);
    static void expectSameDatabase(const QMap<QString, TableRows>& before, const QMap<QString, TableRows>& after);

    static QString number(const QString& table, const QString& prefix, const QString& date);
    // The settings the department and production tests enter documents under: saved pending
    // (cs_shdj 0), extra units on, a repeated scan raising its line, amounts not rounded to the
    // totals decimals, negative stock refused.
    static void setDocumentEntryParams();
    // The books every kind's writers are tried on: the entry settings with negative stock asked
    // (and allowed), every question answered yes, supplier 200001, customer 300001, goods A (¥4) and
    // B (¥2) with 50 of each in stock since 30 days ago.
    void setUpEveryKindsBooks();
    // Two more operators with every right, 张三 (role 200001) and 李四 (role 200002).
    static void addTwoClerks();
    // The latest entry of the operation log.
    static QString lastLog();
    // The ledger rows of a document (flag, goods, price, quantity, amount, partner and its name,
    // note), by id.
    static TableRows documentLedger(const QString& djh);

private:
    std::unique_ptr<PromptScope> m_scope;
};

// Days before or after today as "yyyy-MM-dd".
QString dayText(int offset);
