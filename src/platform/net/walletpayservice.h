#pragma once
// The wallet-code payment for the payment dialog: TWalletPaySession (core/documents/walletpay.h) with the
// real HTTPS client, the exchange run on a worker thread so that the dialog stays responsive.
//
// Wiring of the dialog (one call per control):
//   opening       TWalletPayService svc(gHandOff.payDjh, gHandOff.dialogResult, gHandOff.dateMode);
//                 number box = svc.session().initialNumber(), amount box = initialAmount(),
//                 query button hidden (svc.session().queryVisible() is false)
//   "付款(F5)"     svc.startPay(authCode, number, amount)
//   "付款查询(F6)"  svc.startQuery(number, amount)   (F6 only while the query button is visible)
//   finished(o)   (do not delete the service in this slot; deleteLater() is fine)
//                 reply box = o.replyText; show o.message ("系统提示", information icon) when not
//                 empty; query button visible = svc.session().queryVisible(); buttons enabled again
//   "退出(Esc)"    refused while svc.busy() (the reply of a payment must not be lost);
//                 gHandOff.dialogResult = svc.session().exitAmount()
// The database is touched only on the thread that made the service (the window's).
#include "core/documents/walletpay.h"

#include <QFutureWatcher>
#include <QObject>
#include <memory>

Q_DECLARE_METATYPE(TWalletOutcome)

// The real exchange: HTTPS POST with content type "text/xml; charset=UTF-8" and certificate
// checks on.
TWalletPostResult httpsWalletPost(const TWalletPostRequest& request);

class TWalletPayService : public QObject
{
    Q_OBJECT
public:
    // From the loaded parameters, company and session, with the real HTTPS client.
    TWalletPayService(const QString& payDjh, const QString& givenAmount, const QString& callerTag,
                      QObject* parent = nullptr);
    // With a configuration and an exchange of the caller's (tests).
    TWalletPayService(const TWalletPayConfig& config, const QString& payDjh, const QString& givenAmount,
                      TWalletPost post, QObject* parent = nullptr);
    // Waits for an exchange still running, so that its reply is still read and recorded (without
    // emitting finished()).
    ~TWalletPayService() override;

    // Starts the pay request. true: it runs and finished() follows; false: either it was refused
    // at once and finished() has already been emitted with the refusal, or another exchange still
    // runs (busy(); nothing is emitted).
    bool startPay(const QString& authCode, const QString& number, const QString& amountText);
    // Starts the status query; the same contract.
    bool startQuery(const QString& number, const QString& amountText);
    // An exchange is running.
    bool busy() const { return m_busy; }
    // Blocks until the running exchange (if any) has finished and been reported (tests, exit).
    void waitForFinished();

    TWalletPaySession& session() { return m_session; }
    const TWalletPaySession& session() const { return m_session; }

signals:
    void finished(const TWalletOutcome& outcome);

private:
    bool start(const TWalletPrepared& prepared);
    void onPosted();

    TWalletPaySession m_session;
    TWalletPost m_post;
    TWalletPrepared m_running;
    bool m_busy = false;
    std::unique_ptr<QFutureWatcher<TWalletPostResult>> m_watcher;
};
