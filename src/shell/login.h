#pragma once
// The login dialog: choose the account set (its database is connected at once), the operator
// and type the password. Shown for the first login (cancel ends the program) and for a change
// of operator (hand-off mode "hb"; cancel keeps the current operator and reconnects the
// session's own account set).
#include <QDialog>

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

    QString loginCloseOk;
    QString loginFilling;
    bool m_endsProgram = false;
    bool m_loggedIn = false;
    bool m_changeMode = false;
};

// The machine's first non-loopback IPv4 address ("127.0.0.1" when there is none).
QString localIpAddress();
