#pragma once
// Year-end settlement ("数据结算"): the date to settle up to, the settlement itself and the
// list of summary rows of every settlement made, which can be exported.
#include <QDate>
#include <QDialog>

enum class TSettlementOutcome {
    Cancelled,    // a question was answered No: nothing changed
    BackupFailed, // the backup asked for did not succeed: nothing changed (the reason was shown)
    Failed,       // the settlement failed and was rolled back (the reason was shown)
    Done          // settled; "结算完成！" was shown
};

// The settlement as the window runs it (runSettlement of the core asks and shows nothing): the
// re-settlement question when the date was settled before, the confirmation, the backup into the program folder when asked for (set name +
// "(数据结算)" + stamp + ".DAT", checked; its failure stops everything), then runSettlement.
// backupFile receives the copy's path when one was made.
TSettlementOutcome settleBooks(const QDate& date, bool withBackup, QString* backupFile = nullptr);

class QCheckBox;
class QLabel;
class QPushButton;
class TDateEdit;
class TGrid;
class TPagedQuery;

class TF_Nzjs : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Nzjs(QWidget* parent = nullptr);
    ~TF_Nzjs() override;

    // Proposed date (31 December of last year), its label, the summary list opened.
    void formActivate();
    void btnOKClick();
    void btnExportClick();
    void reloadList();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void applyFormats();
    TDateEdit* dateCg = nullptr;
    QLabel* ldate = nullptr;
    QCheckBox* chkBackup = nullptr;
    QPushButton* btn_OK = nullptr;
    QPushButton* btn_Export = nullptr;
    QPushButton* btn_Exit = nullptr;
    TGrid* cxGrid1View = nullptr;
    TPagedQuery* m_summary = nullptr; // the settlements made
};
