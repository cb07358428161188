#pragma once
// Data clearing ("软件数据清理(系统初始化)"): hand the user to the first-run wizard, or clear
// the database in use keeping the basic information, or delete everything.
#include <QDialog>

class QFrame;
class QRadioButton;

class TF_Sjql : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Sjql(QWidget* parent = nullptr);

    // Page 1 shown, page 2 hidden, the default choices ticked (every activation).
    void formActivate();
    bool page2Shown() const;

    void btnOkClick();
    void btnOK2Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QFrame* RzPanel1 = nullptr;
    QFrame* RzPanel2 = nullptr;
    QRadioButton* rSele11 = nullptr;
    QRadioButton* rSele12 = nullptr;
    QRadioButton* rSele21 = nullptr;
    QRadioButton* rSele23 = nullptr;
};
