#pragma once
// Fixture of the receivables and payables tests: a new account database with the administrator
// logged in, a prompt that answers Yes unless told otherwise, and a customer and a supplier.
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/basicdata/partners.h"
#include "core/common/prompt.h"
#include "core/documents/receivables.h"

#include <QString>

inline QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The customer "华兴商贸" and the supplier "远东纸业" every test of the accounts starts with.
inline void addSamplePartners(QString* kh, QString* ghs)
{
    TCustomerInput c;
    c.name = Q("华兴商贸");
    c.typeSn = QStringLiteral("1000");
    ASSERT_TRUE(addCustomer(c).ok);
    *kh = getSqlValue(QStringLiteral("select max(kh_sn) from jxc_khxx"));
    TSupplierInput s;
    s.name = Q("远东纸业");
    ASSERT_TRUE(addSupplier(s).ok);
    *ghs = getSqlValue(QStringLiteral("select max(ghs_sn) from jxc_ghsxx"));
}

class AccountsTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        prompt.defaultAnswer = true;
        addSamplePartners(&kh, &ghs);
    }
    ScriptedPrompt prompt;
    PromptScope scope{&prompt};
    QString kh;
    QString ghs;

    static QString v(const QString& sql, const SqlArgs& args = {}) { return getSqlValue(sql, args); }
    static double d(const QString& sql, const SqlArgs& args = {}) { return getSqlValue(sql, args).toDouble(); }
    static int count(const QString& sql, const SqlArgs& args = {}) { return getSqlValue(sql, args).toInt(); }

    // Saves a pending registration and returns its number.
    QString add(TRegKind kind, const QString& date, double amount, double rounding = 0, const QString& note = {})
    {
        TRegInput in;
        in.partnerSn = regPartnerKind(kind) == TPartnerKind::Customer ? kh : ghs;
        in.partnerName = QStringLiteral("x");
        in.date = date;
        in.amount = amount;
        in.rounding = rounding;
        in.note = note;
        const TResult<QString> r = addRegistration(kind, in);
        EXPECT_TRUE(r.isOk()) << r.reason().toStdString();
        return r.isOk() ? r.value() : QString();
    }
    // The running balances of the partner's ledger rows in ledger order.
    QList<double> balances(const QString& type, const QString& sn)
    {
        QSqlQuery q(accountDb());
        q.prepare(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? order by k_rq,id"));
        q.addBindValue(type);
        q.addBindValue(sn);
        q.exec();
        QList<double> out;
        while (q.next())
            out << q.value(0).toDouble();
        return out;
    }
};
