#pragma once
// 微信支付宝付款: collects a sale's amount from the buyer's wallet code. The exchange with the
// payment gateway runs off the window's thread (platform/net/walletpayservice.h); the dialog
// shows it as busy, and cannot be left until the reply is in, so that a payment is never lost.
#include "core/documents/walletpay.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TCurrencyEdit;
class TWalletPayService;

// The sales window's "微信收款(F6)": shows the dialog modally for the sale's number (payDjh), with
// the sale's paid amount in dialogResult and the caller's tag in dateMode ("spxs"; written into
// each record). On return dialogResult holds the amount the sale is to take as paid: the
// confirmed payment's amount, else the amount given. Returns the dialog's result.
int execWalletPayDialog(QWidget* parent, const QString& payDjh, QString& dialogResult, const QString& dateMode);

// Tests point the dialog at a gateway of their own (its address and certificate): the hook may
// change the configuration the dialog takes from the parameters, while the scope lives.
using TWalletConfigHook = std::function<void(TWalletPayConfig&)>;
class WalletConfigHookScope
{
public:
    explicit WalletConfigHookScope(TWalletConfigHook hook);
    ~WalletConfigHookScope();
    WalletConfigHookScope(const WalletConfigHookScope&) = delete;
    WalletConfigHookScope& operator=(const WalletConfigHookScope&) = delete;

private:
    TWalletConfigHook m_prev;
};

class TF_Wxfk : public QDialog
{
    Q_OBJECT
public:
    TF_Wxfk(const QString& payDjh, const QString& givenAmount, const QString& dateMode, QWidget* parent = nullptr);
    ~TF_Wxfk() override;

    void btnPayClick();
    void btnQueryClick();
    // Leaves the dialog unless an exchange is still running.
    void btnExitClick();

    // What goes back into the sale's paid amount when the dialog is left.
    QString exitAmount() const;
    TWalletPayService* service() const { return m_service; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void formActivate();
    void payFinished(const TWalletOutcome& outcome);
    void setBusy(bool busy);
    QString amountText() const;

    TWalletPayService* m_service = nullptr;
    QLineEdit* tauthcode = nullptr;
    QLineEdit* tdjh = nullptr;
    TCurrencyEdit* tje = nullptr;
    QPlainTextEdit* mreply = nullptr;
    QPushButton* btnPay = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnExit = nullptr;
    QLabel* lbBusy = nullptr;
    QProgressBar* pbBusy = nullptr;
    bool m_leaving = false;
};
