#pragma once
// The login dialog: choose the account set (its database is connected at once), the operator
// and type the password. Shown for the first login (cancel ends the program) and for a change
// of operator (hand-off mode "hb"; cancel keeps the current operator and reconnects the
// session's own account set).
#include "core/admin/login.h"
#include "core/admin/setplace.h"
#include "forms/fieldtable.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_Login : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Login(QWidget* parent = nullptr);

    // After the dialog has closed: true when it was closed in a way that ends the program
    // (cancel of the first login, or the close box).
    bool endsProgram() const { return m_endsProgram; }
    // True when the last showing ended with a successful login.
    bool loggedIn() const { return m_loggedIn; }

    // The operator list of the chosen set (also run when another set is chosen).
    void setAdminValue();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

public slots:
    void done(int r) override;

private:
    void formActivate();
    void setPwd();
    void comZtChange(int index);
    void btnOKClick();
    void btnCancelClick();
    bool isChangeOfOperator() const;

    QComboBox* comZt = nullptr;
    QComboBox* comAdmin = nullptr;
    QLineEdit* tpwd = nullptr;
    QLabel* lMsg = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;

    // The sets of comZt, in its order; the operators listed are those of operatorsOf.
    QList<TLoginSet> m_sets;
    TSetPlace m_operatorsOf;
    QString loginCloseOk;
    QString loginFilling;
    bool m_endsProgram = false;
    bool m_loggedIn = false;
    bool m_changeMode = false;
    // the operators were read for a change of set in the event being handled
    bool m_justListed = false;
};

// The machine's first non-loopback IPv4 address ("127.0.0.1" when there is none).
QString localIpAddress();

// "数据库服务器密码": the password of a server set, asked when the server wants one that libpq's
// password file did not give. The password is handed back and never written anywhere.
class TF_ServerPassword : public TEditDialog
{
    Q_OBJECT
public:
    TF_ServerPassword(const TServerSet& set, const QString& why, QWidget* parent = nullptr);
    QString password() const { return m_password; }

protected:
    TOutcome save(const TRecord& values) override;

private:
    QString m_password;
};

// Asks through TF_ServerPassword (nullopt when cancelled).
TPasswordAsk serverPasswordAsker(QWidget* parent);
