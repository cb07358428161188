#pragma once
// The small dialogs of the basic data that edit one name (a department, a customer type, a
// partner's short code): a labelled box, 保存(F5) and 退出(Esc). A window gives the texts and
// what saving does.
#include "core/basicdata/basicresult.h"

#include <QDialog>

class QLineEdit;
class QVBoxLayout;

// Shows a refusal of the core (a stop after a No shows nothing); true when the result is done.
bool showBasicResult(const TBasicResult& r);

class TNameDialog : public QDialog
{
    Q_OBJECT
public:
    // 保存: true when saved and closed.
    bool btnSaveClick();
    QString text() const;

protected:
    struct Spec
    {
        QString objectName;
        QString caption;
        QString label;
        QString editName = QStringLiteral("tname");
        int maxLength = 32;
        bool filtered = false; // the typed-character filter
        int width = 320;
    };
    TNameDialog(const Spec& spec, const QString& text, QWidget* parent);
    // Writes the name; a refusal keeps the dialog open. The default only closes it.
    virtual TBasicResult save() { return TBasicResult::done(); }

    QLineEdit* m_edit = nullptr;
    QVBoxLayout* m_root = nullptr;
};
