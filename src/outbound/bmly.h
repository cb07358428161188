#pragma once
// The department issue window "部门领用" (TF_Bmly): the document frame configured for the issue,
// with the department in the partner's place and one total at cost, the kit issue (材料套料领用),
// and a fourth tab "综合查询" over the lines of audited issues with their returned and written-off
// quantities. The rules are those of core/documents/deptissue.h; the dialogs are in outbound/bmlydialogs.h.
#include "core/documents/deptissue.h"
#include "inbound/deptwindow.h"

class QLineEdit;
class TDateEdit;

class TF_Bmly : public TDeptDocWindow
{
    Q_OBJECT
public:
    explicit TF_Bmly(QWidget* parent = nullptr);
    static TDocWindowSpec makeSpec();

    void formActivate() override;
    // checkDj: audits one pending issue (refusals and questions shown or asked by the core).
    void checkDj(const QString& number);
    // "材料套料领用(F3)"
    void btnAddNewClick();
    // 综合查询: its search, print and document view
    void btnSearch4Click();
    void btnPrin4Click();
    void btnChaKan4Click();
    TGrid* combinedGrid() const { return m_combined; }
    QString department() const { return m_partnerCode; }

protected:
    TDocOutcome scanBarcode(const QString& code) override;
    void runPicker(const QString& pendingNumber) override;
    void runLineDialog(qint64 lineId, const QString& goods, bool pending) override;
    void saveDocument() override;
    void printEntry(bool preview) override;
    void importLines() override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* buildCombinedTab();
    void pressF2();
    TGrid* m_combined = nullptr;
    TDateEdit* m_from4 = nullptr;
    TDateEdit* m_to4 = nullptr;
    QLineEdit* m_key4 = nullptr;
    QLineEdit* m_dept4 = nullptr;
};
