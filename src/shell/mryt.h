#pragma once
// Tip of the day: the short texts of jxc_mryt, one shown after login, paged with 上一贴/下一贴.
// The tips' own rules are core/admin/tips.h.
#include "core/admin/tips.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TF_Mryt : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Mryt(QWidget* parent = nullptr);
    qint64 current() const { return mrytCurrent; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void formActivate();
    void btnPrevClick();
    void btnNextClick();
    void btnExitClick();
    void showTip(qint64 id);

    QLabel* lMsg = nullptr;
    QCheckBox* chkDisp = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnExit = nullptr;
    qint64 mrytCurrent = 0;
};
