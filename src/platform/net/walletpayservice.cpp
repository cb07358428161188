#include "platform/net/walletpayservice.h"

#include "platform/net/https.h"

#include <QtConcurrent/QtConcurrentRun>

TWalletPostResult httpsWalletPost(const TWalletPostRequest& request)
{
    THttpsRequest r;
    r.url = request.url;
    r.body = request.body;
    r.contentType = "text/xml; charset=UTF-8";
    r.caFile = request.caFile;
    r.connectTimeoutMs = request.connectTimeoutMs;
    r.readTimeoutMs = request.readTimeoutMs;
    const THttpsReply reply = httpsPost(r);
    TWalletPostResult out;
    out.ok = reply.ok();
    out.body = reply.body;
    out.error = reply.error;
    return out;
}

TWalletPayService::TWalletPayService(const QString& payDjh, const QString& givenAmount, const QString& callerTag,
                                     QObject* parent)
    : TWalletPayService(walletPayConfigFromSession(callerTag), payDjh, givenAmount, httpsWalletPost, parent)
{
}

TWalletPayService::TWalletPayService(const TWalletPayConfig& config, const QString& payDjh,
                                     const QString& givenAmount, TWalletPost post, QObject* parent)
    : QObject(parent), m_session(config, payDjh, givenAmount), m_post(std::move(post)),
      m_watcher(std::make_unique<QFutureWatcher<TWalletPostResult>>())
{
    qRegisterMetaType<TWalletOutcome>();
    connect(m_watcher.get(), &QFutureWatcher<TWalletPostResult>::finished, this, &TWalletPayService::onPosted);
}

TWalletPayService::~TWalletPayService()
{
    // The reply is still read and recorded, but reported to no one: the window that would hear
    // it may be half destroyed already.
    blockSignals(true);
    waitForFinished();
}

void TWalletPayService::waitForFinished()
{
    if (!m_busy)
        return;
    m_watcher->waitForFinished();
    onPosted();
}

bool TWalletPayService::startPay(const QString& authCode, const QString& number, const QString& amountText)
{
    if (m_busy)
        return false;
    return start(m_session.preparePay(authCode, number, amountText));
}

bool TWalletPayService::startQuery(const QString& number, const QString& amountText)
{
    if (m_busy)
        return false;
    return start(m_session.prepareQuery(number, amountText));
}

bool TWalletPayService::start(const TWalletPrepared& prepared)
{
    if (!prepared.ready) {
        emit finished(prepared.refusal);
        return false;
    }
    m_running = prepared;
    m_busy = true;
    const TWalletPost post = m_post;
    m_watcher->setFuture(QtConcurrent::run([prepared, post] { return postWalletRequest(prepared, post); }));
    return true;
}

void TWalletPayService::onPosted()
{
    // Reached once per exchange: from the watcher's signal, or from waitForFinished first.
    if (!m_busy)
        return;
    m_busy = false;
    const TWalletOutcome outcome = m_session.finish(m_running, m_watcher->future().result());
    m_running = TWalletPrepared();
    emit finished(outcome);
}
