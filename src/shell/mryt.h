#pragma once
// Tip of the day: the short texts of jxc_mryt, one shown after login, paged with 上一贴/下一贴.
// The tip shown last carries mr_state "1" and the date it was shown; the others "0".
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// Tip logic on the account database; ids are jxc_mryt ids, 0 = no tip (empty table).
bool hasTips();
// The tip to show when the dialog opens on the given day ("yyyy-MM-dd"), marked shown.
qint64 openingTip(const QString& today);
// The tip after / before current, wrapping round, marked shown.
qint64 nextTip(qint64 current, const QString& today);
qint64 previousTip(qint64 current, const QString& today);
QString tipText(qint64 id);
// Marks id as the tip shown last on today.
void markTipShown(qint64 id, const QString& today);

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
