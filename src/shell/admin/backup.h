#pragma once
// Backup and restore of the database in use: "备份/恢复数据库" (settings, manual backup,
// restore) and the reduced "备份当前数据库" of the first-run wizard, with the saving of the one
// jxc_backup row they share.
#include "core/admin/backupsettings.h"

#include <QDialog>
#include <QString>
#include <QTimer>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;

// Shows a restore's progress on a bar at once.
void showProgress(QProgressBar* bar, int percent);
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

class TF_Backup : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Backup(QWidget* parent = nullptr);

    // Controls cleared, then filled from jxc_backup; the backup tab shown (every activation).
    void formActivate();
    // OK on the tab shown. True when the backup or restore was made.
    bool okClick();
    void showNotePanel(bool show);
    bool notePanelShown() const;

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    bool backupClick();
    bool restoreClick();
    void startProgress(QProgressBar* bar);
    void stopProgress(QProgressBar* bar, bool done);

    QTabWidget* cxPage = nullptr;
    QLineEdit* tPath = nullptr;
    QCheckBox* chkAuto = nullptr;
    QSpinBox* tsj = nullptr;
    QCheckBox* chkExit = nullptr;
    QComboBox* comDays = nullptr;
    QProgressBar* progressBar = nullptr;
    QLineEdit* tPath1 = nullptr;
    QProgressBar* progressBar1 = nullptr;
    QFrame* RzPanel_Msg = nullptr;
    QLabel* lCopyNote = nullptr;
    QTimer Timer1;
    QProgressBar* m_moving = nullptr;
};

class TF_Backup2 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Backup2(QWidget* parent = nullptr);
    void formActivate();
    bool okClick();
    void showNotePanel(bool show);

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    QLineEdit* tPath = nullptr;
    QCheckBox* chkExit = nullptr;
    QProgressBar* progressBar = nullptr;
    QFrame* RzPanel_Msg = nullptr;
};
