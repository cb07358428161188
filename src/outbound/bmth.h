#pragma once
// 部门退回 (TF_Bmth): goods a department brings back from its audited issues, entered, saved,
// audited and queried in the document window with the department in the partner's place, plus a
// fourth tab of the issues that still have open lines ("整单退回", "取消退回"). Its return quantity
// dialog (TF_Bmth_Sele) and open-issue-lines picker (TF_Bmth_Add). The rules are those of
// core/documents/deptreturn.h.
#include "core/documents/deptreturn.h"
#include "inbound/deptwindow.h"
#include "forms/goodspicker.h"
#include "forms/linedialog.h"

class QFrame;
class QToolButton;
class TDateEdit;

class TF_Bmth : public TDeptDocWindow
{
    Q_OBJECT
public:
    explicit TF_Bmth(QWidget* parent = nullptr);
    static TDocWindowSpec makeSpec();

    void formActivate() override;
    // Audits one pending return (the hook's refusal is shown by the core).
    void checkDj(const QString& number);
    void setButtons() { updateBottomJe(); }

    // Tab 4: audited issues with open lines.
    void btnSearch4Click();
    void setDjcx();
    void btn_Zdrk4Click();
    void btn_QxckClick();
    void btn_Export4Click();
    void btnMenu4Click();
    // SpeedButton1: the department panel of the tab; its 确定 fills 领用部门 and searches.
    void btnBm4Click();
    void btnBmOK4Click();
    TGrid* issuesGrid() const { return cxGrid41; }
    TGrid* issueLinesGrid() const { return cxGrid42; }
    // The entry document's department (code, name): the whole-issue return takes the issue's.
    void setEntryDepartment(const QString& code, const QString& name);
    QString entryDepartmentCode() const { return m_partnerCode; }

protected:
    void runPicker(const QString& pendingNumber) override;
    void runLineDialog(qint64 lineId, const QString& goods, bool pending) override;
    void saveDocument() override;
    void printEntry(bool preview) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* buildOpenIssuesTab();

    TDateEdit* tdate41 = nullptr;
    TDateEdit* tdate42 = nullptr;
    QToolButton* btnMenu4 = nullptr;
    QLineEdit* tBmmc4 = nullptr;
    QLineEdit* tKey4 = nullptr;
    TGrid* cxGrid41 = nullptr;
    TGrid* cxGrid42 = nullptr;
    QMenu* m_dateMenu4 = nullptr;
    QFrame* m_deptPanel4 = nullptr;
    TGrid* m_deptGrid4 = nullptr;
};

// 退回商品设置: the quantity, cost and remark of one return line against its issue line.
class TF_Bmth_Sele : public TLineDialog
{
    Q_OBJECT
public:
    TF_Bmth_Sele(TLineTarget target, qint64 issueLineId, qint64 rowId, QWidget* parent);

protected:
    TLineDialogValues load() override;
    TDocOutcome save(const TLineDialogValues& v) override;
    void openHistory(TSharedQuery*) override {}
    QString historyQuery() const override { return QString(); }
    double amountOf(double price, double qty) const override { return amountByTotals(price * qty); }
    void shown(const TLineDialogValues& v) override;

private:
    TLineTarget m_target;
    qint64 m_issueLine;
    qint64 m_rowId;
    TDeptReturnLineInit m_init;
    QLineEdit* m_issued = nullptr;   // tlysl
    QLineEdit* m_returned = nullptr; // thhsl
    QLabel* m_issueNumber = nullptr; // tgldjh
    QLabel* m_unit2 = nullptr;       // lDw2
    QLabel* m_unit2Caption = nullptr;
};

// 退回商品添加: open lines of the department's audited issues into the basket, then into the return
// being entered (pendingNumber empty) or a pending return.
class TF_Bmth_Add : public TDeptGoodsPicker
{
    Q_OBJECT
public:
    TF_Bmth_Add(TF_Bmth* window, const QString& dept, const QString& pendingNumber, QWidget* parent);
    void btnZdrkClick();

protected:
    QList<QVariantList> goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                  const QString& sortField, bool desc, int offset, int limit) override;
    int goodsCount(const QString& search, bool partnerOnly, const QString& category) override;
    TDocOutcome addDirect(const QStringList& lines, double qty) override;
    void runLineDialog(const QString& issueLine, qint64 rowId) override;
    TDocOutcome commit() override;

private:
    TF_Bmth* m_window;
    QString m_dept;
    QString m_pending;
};
