#pragma once
// The production windows: receipts "生产入库" (TF_Scrk) and returns "次品返工" (TF_Sctk), one window
// of the document frame configured for either kind, with the department in the partner's place
// and one total instead of payment; their line dialog, goods picker and the change of date,
// department and note of a pending document. The rules are those of core/documents/production.h.
#include "core/documents/production.h"
#include "core/db/schema.h"
#include "forms/changedatedialog.h"
#include "inbound/deptwindow.h"
#include "forms/goodspicker.h"
#include "forms/linedialog.h"

class TProductionWindow : public TDeptDocWindow
{
    Q_OBJECT
public:
    bool isReturn() const { return m_return; }
    static TDocWindowSpec makeSpec(bool isReturn);
    void formActivate() override;
    // Audits one pending document of the window's kind (the hook's refusal and a return's
    // shortage are shown or asked by the core).
    void checkDj(const QString& number);

protected:
    TProductionWindow(bool isReturn, QWidget* parent);

    TDocOutcome scanBarcode(const QString& code) override;
    void runPicker(const QString& pendingNumber) override;
    void runLineDialog(qint64 lineId, const QString& goods, bool pending) override;
    void saveDocument() override;
    // the department a production window hands on goes to the frame's slot (gHandOff.ghs_sn), not
    // to the department slot of the issue and return windows
    void setPartnerSlot(const QString& code) override { TDocWindow::setPartnerSlot(code); }
    void openPending(const QString& partner, const QString& key, TSharedQuery* q) override;
    void openQueryView(QueryView v, const QString& from, const QString& to, const QString& partner,
                       TSharedQuery* q) override;
    // the lower list's columns of a view (the document's lines or the goods' rows)
    void showLowerColumns(QueryView v);
    void openLowerRows(QueryView v, const QString& key, const QString& from, const QString& to,
                       const QString& partner, TSharedQuery* q) override;
    void printEntry(bool preview) override;
    double entryTotalOf(const QString& number) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_return;
};

class TF_Scrk : public TProductionWindow
{
    Q_OBJECT
public:
    explicit TF_Scrk(QWidget* parent = nullptr) : TProductionWindow(false, parent) {}
};

class TF_Sctk : public TProductionWindow
{
    Q_OBJECT
public:
    explicit TF_Sctk(QWidget* parent = nullptr) : TProductionWindow(true, parent) {}
};

// 生产入库商品设置 / 生产退库商品设置: one entry or pending line, or a basket row of the picker.
class TF_Scrk_Sele : public TLineDialog
{
    Q_OBJECT
public:
    TF_Scrk_Sele(TLineTarget target, const QString& goods, qint64 rowId, QWidget* parent);

protected:
    TLineDialogValues load() override;
    TDocOutcome save(const TLineDialogValues& v) override;
    void openHistory(TSharedQuery*) override {}
    QString historyQuery() const override { return QString(); }
    double amountOf(double price, double qty) const override { return productionLineAmount(price, qty); }
    std::optional<double> priceForUnit(const QString& unit) override { return productionUnitPrice(m_goods, unit); }

private:
    TLineTarget m_target;
    QString m_goods;
    qint64 m_rowId;
};

// 添加商品: goods at their average cost into the entry document (pendingNumber empty) or a pending
// document of the kind.
class TF_Scrk_Add : public TDeptGoodsPicker
{
    Q_OBJECT
public:
    TF_Scrk_Add(const TDocKind& kind, TEntryDoc* entry, const QString& pendingNumber, QWidget* parent);

protected:
    QList<QVariantList> goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                  const QString& sortField, bool desc, int offset, int limit) override;
    int goodsCount(const QString& search, bool partnerOnly, const QString& category) override;
    TDocOutcome addDirect(const QStringList& goods, double /*qty*/) override { return productionPickerAddDirect(goods); }
    void runLineDialog(const QString& goods, qint64 rowId) override;
    TDocOutcome commit() override { return commitProductionBasket(m_kind, m_entry, m_pending); }

private:
    TDocKind m_kind;
    TEntryDoc* m_entry;
    QString m_pending;
};

// 修改开单日期 of a pending production or department document: date, department and note.
class TF_ModiDateLy : public TChangeDateDialog
{
    Q_OBJECT
public:
    TF_ModiDateLy(const QString& number, QWidget* parent);

protected:
    QString numberForDate(const QString& date) override;
    TDocOutcome saveChange(const QString& number, const QString& date, const QString& dept,
                           const QString& note) override;
};
