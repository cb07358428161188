#pragma once
// The screen lock: a borderless window in front of the program until the logged-in operator
// types their password again. No key but F5 (unlock) and no window button closes it.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_Xtsd : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Xtsd(QWidget* parent = nullptr);
    void formActivate();
    void btnOKClick();
    bool unlocked() const { return m_unlocked; }

public slots:
    void reject() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* lAdmin = nullptr;
    QLineEdit* tpwd = nullptr;
    QPushButton* btnOK = nullptr;
    bool m_unlocked = false;
};
