#pragma once
// 系统设置: company information, system parameters and the daily-mail settings of the open
// account database (rules in core/admin/xtcsdata.h). A field table ties each control to its column.
#include "core/admin/xtcsdata.h"
#include "forms/fieldtable.h"

#include <QDialog>
#include <memory>
#include <QHash>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;

class TF_Xtcs : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Xtcs(QWidget* parent = nullptr);

    // Loads the three rows into the controls (every activation and after restoring defaults).
    void formActivate();
    // Validates and writes; false (with the message shown) when something is refused.
    bool saveValue();
    void btnOKClick();
    void btnDefaultClick();
    // Sends the test mail without blocking the window: the button shows that it is sending, the
    // answer comes as a message when the server has answered.
    void btnEmailClick();
    bool testMailBusy() const { return m_mailJob != nullptr; }
    void btnDbSizeClick();
    void comLxChange();

    // What the controls hold now, by column.
    TRecord values() const { return m_fields.store(); }
    QMenu* mailMenu() const { return PopupMenu_EMail; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct TMailJob;
    void testMailPoll();
    std::shared_ptr<TMailJob> m_mailJob;
    QTimer* m_mailPoll = nullptr;
    QString m_emailCaption;

    QWidget* buildCompanyTab();
    QWidget* buildParameterTab();
    QWidget* buildOtherTab();
    void setValues(const TRecord& v);

    QTabWidget* cxPage = nullptr;
    QLineEdit* tname = nullptr;
    QLineEdit* tjc = nullptr;
    QLineEdit* ttele = nullptr;
    QLineEdit* tlxr = nullptr;
    QLineEdit* taddress = nullptr;
    QPushButton* btnDbSize = nullptr;
    QLabel* lDbSize = nullptr;

    QHash<QString, QAbstractButton*> m_flags; // by column (check boxes, two radio buttons)
    QHash<QString, QComboBox*> m_choices; // by column
    QButtonGroup* m_numbering = nullptr;
    QLineEdit* tzdzk = nullptr;
    QLineEdit* txsdhs = nullptr;
    QLineEdit* tcgdhs = nullptr;
    QLineEdit* tXsws = nullptr;
    QLineEdit* tCbjs = nullptr;
    QLineEdit* tzjews = nullptr;
    QLineEdit* tXshbfh = nullptr;

    QGroupBox* RzGroupBox_Wx = nullptr;
    QCheckBox* chkWxzf = nullptr;
    QLineEdit* tmchid = nullptr;
    QLineEdit* tkey = nullptr;
    QLineEdit* tgateway = nullptr;

    QGroupBox* RzGroupBox_EMail = nullptr;
    QComboBox* comLx = nullptr;
    QLabel* lsmtp = nullptr;
    QLineEdit* tsmtp = nullptr;
    QPushButton* btnMenu = nullptr;
    QLabel* lsqpwd = nullptr;
    QLineEdit* tsqpwd = nullptr;
    QLineEdit* temail = nullptr;
    QCheckBox* chkFj[4] = {nullptr, nullptr, nullptr, nullptr};
    QLabel* lyxsqmm = nullptr;
    QPushButton* btnEmail = nullptr;
    QMenu* PopupMenu_EMail = nullptr;

    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDefault = nullptr;

    TFieldTable m_fields;
};
