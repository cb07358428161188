#pragma once
// 修改密码: the logged-in operator changes their own password after typing the current one.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_PwdModi : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PwdModi(QWidget* parent = nullptr);
    void formActivate();
    void btnOKClick();

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLabel* aname = nullptr;
    QLineEdit* tOldPwd = nullptr;
    QLineEdit* tnewpwd = nullptr;
    QLineEdit* tnewpwd2 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnExit = nullptr;
};
