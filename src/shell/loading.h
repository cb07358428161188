#pragma once
// The splash window: borderless, on top, centred; three one-second steps with their status
// texts, then it closes itself.
#include <QDialog>
#include <QTimer>

class QLabel;

class TF_Loading : public QDialog
{
    Q_OBJECT
public:
    // stepMs: the length of one step (tests shorten it).
    explicit TF_Loading(QWidget* parent = nullptr, int stepMs = 1000);
    int step() const { return m_step; }
    QString message() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void formActivate();
    void timer1Timer();

    QLabel* Image1 = nullptr;
    QLabel* lMsg = nullptr;
    QTimer Timer1;
    int m_step = 0;
};
