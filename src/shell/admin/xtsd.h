#pragma once
// The screen lock: a borderless window over the whole screen, so that nothing of the books shows
// behind it, with the lock box in its middle, until the logged-in operator types their password
// again. No key but F5 (unlock) and no window button closes it.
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
    // The box with the operator, the password and the button (messages show over it).
    QWidget* lockBox() const { return m_box; }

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
    QWidget* m_box = nullptr;
    bool m_unlocked = false;
};
