/*
 * Runs the wallet payment dialog: execWalletPayDialog builds a TF_Wxfk, which makes a
 * TWalletPayService from the session's configuration, possibly changed by a scoped hook, and
 * passes it the typed authorization code, sale number and amount. While an exchange runs, setBusy
 * locks the fields and the pay and query buttons and shows a progress bar. The service's finished
 * signal brings control back to payFinished, which shows the reply and checks the query button's
 * visibility again. The exit button, Esc and the close box each refuse to leave while the service
 * is busy. The amount handed back is read from the service's session once any running exchange has
 * ended.
 */
#include "outbound/walletpaydialog.h"

#include "core/common/prompt.h"
#include "core/ui/columnformat.h"
#include "forms/formkit.h"
#include "platform/net/walletpayservice.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A function-local static gives one hook for the whole process, made on first use;
// WalletConfigHookScope swaps it in and out.
TWalletConfigHook& configHook()
{
    static TWalletConfigHook hook;
    return hook;
}

const QString kBusyExit = QStringLiteral("正在等待支付平台的返回信息，请稍候再退出！");

} // namespace

// The current hook is saved before it is replaced, so nested scopes restore in reverse order: with
// scope A, then B inside it, B's destructor puts A's hook back and A's puts back the empty hook.
WalletConfigHookScope::WalletConfigHookScope(TWalletConfigHook hook) : m_prev(configHook())
{
    configHook() = std::move(hook);
}

WalletConfigHookScope::~WalletConfigHookScope()
{
    configHook() = m_prev;
}

int execWalletPayDialog(QWidget* parent, const QString& payDjh, QString& dialogResult, const QString& dateMode)
{
    // dialogResult goes in as the given amount and is overwritten only after execDialog returns.
    TF_Wxfk dialog(payDjh, dialogResult, dateMode, parent);
    const int result = execDialog(&dialog);
    // A runner that ends the dialog some other way still waits for a running exchange.
    dialogResult = dialog.exitAmount();
    return result;
}

TF_Wxfk::TF_Wxfk(const QString& payDjh, const QString& givenAmount, const QString& dateMode, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Wxfk"));
    setWindowTitle(QStringLiteral("微信支付宝付款"));

    // The hook runs after the session configuration is built, so whatever it sets overrides the
    // session's values.
    TWalletPayConfig config = walletPayConfigFromSession(dateMode);
    if (configHook())
        configHook()(config);
    m_service = new TWalletPayService(config, payDjh, givenAmount, httpsWalletPost, this);
    // The signal is connected before formActivate or any button can start an exchange.
    connect(m_service, &TWalletPayService::finished, this, &TF_Wxfk::payFinished);

    tauthcode = namedEdit(this, QStringLiteral("tauthcode"), 64);
    tauthcode->setMinimumWidth(300);
    tdjh = namedEdit(this, QStringLiteral("tdjh"), 32);
    tje = new TCurrencyEdit(this);
    tje->setObjectName(QStringLiteral("tje"));
    tje->setDecimalPlaces(2);
    tje->setDisplayFormat(QStringLiteral("0.00"));
    tje->setMaxInputLength(16);
    tje->setMaximumWidth(160);
    mreply = new QPlainTextEdit(this);
    mreply->setObjectName(QStringLiteral("mreply"));
    mreply->setReadOnly(true);
    mreply->setMinimumHeight(120);
    auto* hint = new QLabel(QStringLiteral("手机微信钱包或支付宝付款的二维码"), this);
    hint->setStyleSheet(QStringLiteral("color:#808080;"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    grid->addWidget(label(QStringLiteral("授权码：")), 0, 0);
    grid->addWidget(tauthcode, 0, 1, 1, 2);
    grid->addWidget(hint, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("销售单号：")), 2, 0);
    grid->addWidget(tdjh, 2, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("付款金额：")), 3, 0);
    auto* amount = new QHBoxLayout;
    amount->addWidget(tje);
    amount->addWidget(new QLabel(QStringLiteral("元"), this));
    amount->addStretch();
    grid->addLayout(amount, 3, 1, 1, 2);
    QLabel* replyLabel = label(QStringLiteral("返回信息："));
    replyLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(replyLabel, 4, 0);
    grid->addWidget(mreply, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    // Shown while the gateway is being asked.
    lbBusy = namedLabel(this, QStringLiteral("lbBusy"), QStringLiteral("正在与支付平台通讯，请稍候…"));
    pbBusy = new QProgressBar(this);
    pbBusy->setObjectName(QStringLiteral("pbBusy"));
    // A range of 0 to 0 makes the bar an indeterminate busy indicator rather than a percentage.
    pbBusy->setRange(0, 0);
    pbBusy->setTextVisible(false);
    pbBusy->setMaximumHeight(12);
    auto* busy = new QHBoxLayout;
    busy->addWidget(lbBusy);
    busy->addWidget(pbBusy, 1);

    btnPay = namedButton(this, QStringLiteral("btnPay"), QStringLiteral("付款(F5)"));
    btnQuery = namedButton(this, QStringLiteral("btnQuery"), QStringLiteral("付款查询(F6)"));
    btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnPay, btnQuery, btnExit}) {
        b->setMinimumWidth(kButtonMinWidth + 24);
        buttons->addWidget(b);
    }

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 12);
    root->addLayout(grid, 1);
    root->addLayout(busy);
    root->addSpacing(4);
    root->addLayout(buttons);

    setTabOrder(tauthcode, tdjh);
    setTabOrder(tdjh, tje);
    setTabOrder(tje, btnPay);
    setTabOrder(btnPay, btnQuery);
    setTabOrder(btnQuery, btnExit);
    setTabOrder(btnExit, mreply);

    connect(btnPay, &QPushButton::clicked, this, &TF_Wxfk::btnPayClick);
    connect(btnQuery, &QPushButton::clicked, this, &TF_Wxfk::btnQueryClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Wxfk::btnExitClick);
    setEnterKey(this, TEnterKey::NextFieldOnly);
    // The keys click their buttons only while these are shown and enabled: F6 does nothing
    // while the query button is hidden.
    TKeyPreview* keys = TKeyPreview::of(this);
    keys->bind(Qt::Key_F5, btnPay);
    keys->bind(Qt::Key_F6, btnQuery);
    keys->bind(Qt::Key_Escape, btnExit);

    resize(560, 400);
    // The fields are filled from the service's session here in the constructor, so the dialog is
    // ready before execDialog shows it.
    formActivate();
}

TF_Wxfk::~TF_Wxfk()
{
    // Its destructor waits for a running exchange and records the reply; it must go while the
    // dialog is still whole.
    delete m_service;
    // Deleting a QObject child removes it from its parent, so QDialog's destructor does not delete
    // it a second time.
    m_service = nullptr;
}

void TF_Wxfk::formActivate()
{
    applyFormFont(this);
    mreply->clear();
    btnQuery->setVisible(m_service->session().queryVisible());
    tauthcode->clear();
    tdjh->setText(m_service->session().initialNumber());
    tje->setValue(m_service->session().initialAmount().trimmed().toDouble());
    setBusy(false);
    tauthcode->setFocus();
}

QString TF_Wxfk::amountText() const
{
    // What the box shows (two decimals), or what is being typed into it.
    return tje->text().trimmed();
}

void TF_Wxfk::btnPayClick()
{
    // The check covers direct calls as well as the F5 key.
    if (m_service->busy())
        return;
    // The fields lock only when the service accepts the start; on a false return they stay
    // editable.
    if (m_service->startPay(tauthcode->text(), tdjh->text(), amountText()))
        setBusy(true);
}

void TF_Wxfk::btnQueryClick()
{
    // Checking visibility also covers a direct call while the query button is hidden, which the F6
    // binding would ignore.
    if (m_service->busy() || !btnQuery->isVisible())
        return;
    if (m_service->startQuery(tdjh->text(), amountText()))
        setBusy(true);
}

void TF_Wxfk::payFinished(const TWalletOutcome& outcome)
{
    setBusy(false);
    // A refusal sent nothing: the last reply stays where it is.
    if (outcome.kind != TWalletOutcome::Refused)
        mreply->setPlainText(outcome.replyText);
    // The session can change whether a query is offered once an exchange has ended, so visibility
    // is read again.
    btnQuery->setVisible(m_service->session().queryVisible());
    if (!outcome.message.isEmpty())
        showMsg(outcome.message);
}

void TF_Wxfk::setBusy(bool busy)
{
    lbBusy->setVisible(busy);
    pbBusy->setVisible(busy);
    btnPay->setEnabled(!busy);
    btnQuery->setEnabled(!busy);
    // The exit button stays enabled so that it can still answer with the busy message.
    tauthcode->setReadOnly(busy);
    tdjh->setReadOnly(busy);
    tje->setReadOnly(busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TF_Wxfk::btnExitClick()
{
    if (m_service->busy()) {
        showMsg(kBusyExit);
        return;
    }
    // Marks the exit as allowed, so a later reject or close goes straight through.
    m_leaving = true;
    accept();
}

QString TF_Wxfk::exitAmount() const
{
    // This blocks until the exchange ends, so the amount returned takes that exchange's result
    // into account.
    if (m_service->busy())
        m_service->waitForFinished();
    return m_service->session().exitAmount();
}

void TF_Wxfk::reject()
{
    // Esc and the window's close button go the way of 退出(Esc).
    if (m_leaving) {
        // Reached only after an allowed exit, so this is not routed through btnExitClick a second
        // time.
        QDialog::reject();
        return;
    }
    btnExitClick();
}

void TF_Wxfk::closeEvent(QCloseEvent* e)
{
    if (m_service->busy()) {
        // Ignoring the event keeps the window open while a reply is still outstanding.
        e->ignore();
        showMsg(kBusyExit);
        return;
    }
    m_leaving = true;
    QDialog::closeEvent(e);
}
