#pragma once
// The purchase return window "采购退货" and its dialogs: the line dialog "商品信息(采购退货)", the
// goods picker "增加商品(采购退货)" and the audit confirmation "单据审核确认". Each is the document
// window kit's shape configured with the purchase return's calls of core/documents/purchasereturn.h: no
// barcode, import, new goods, external number, settlement choice or in-place edits; the stock
// test in the line dialog, the picker and the audit; the takeover of a whole receipt.
#include "core/documents/purchasereturn.h"
#include "core/db/schema.h"
#include "forms/auditdialog.h"
#include "forms/docwindow.h"
#include "forms/goodspicker.h"
#include "forms/linedialog.h"

class TF_Cgth : public TDocWindow
{
    Q_OBJECT
public:
    explicit TF_Cgth(QWidget* parent = nullptr);
    static TDocWindowSpec makeSpec();

protected:
    void runPicker(const QString& pendingNumber) override;
    void runLineDialog(qint64 lineId, const QString& goods, bool pending) override;
    void saveDocument() override;
    void printEntry(bool preview) override;
    bool takeOver() override;
    void closeEvent(QCloseEvent* e) override;
};

// 商品信息(采购退货): the target as the hand-off slot `mode` names it; rowId the line or basket row.
class TF_Cgth_Sele : public TLineDialog
{
    Q_OBJECT
public:
    TF_Cgth_Sele(TLineTarget target, const QString& goods, qint64 rowId, const QString& supplier, QWidget* parent);

protected:
    TLineDialogValues load() override;
    TDocOutcome save(const TLineDialogValues& v) override;
    void openHistory(TSharedQuery* q) override;
    QString historyQuery() const override { return QStringLiteral("Q_JhLs"); }
    double amountOf(double price, double qty) const override { return price * qty; }
    std::optional<double> priceForUnit(const QString& unit) override;

private:
    TLineTarget m_target;
    QString m_goods;
    qint64 m_rowId;
    QString m_supplier;
};

// 增加商品(采购退货): for the entry document (pendingNumber empty) or a pending return.
class TF_Cgth_Add : public TGoodsPicker
{
    Q_OBJECT
public:
    TF_Cgth_Add(TEntryDoc* entry, const QString& pendingNumber, const QString& supplier, QWidget* parent);

protected:
    QList<QVariantList> goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                  const QString& sortField, bool desc, int offset, int limit) override;
    int goodsCount(const QString& search, bool partnerOnly, const QString& category) override;
    TDocOutcome addDirect(const QStringList& goods, double /*qty*/) override { return purchaseReturnPickerAdd(goods); }
    void runLineDialog(const QString& goods, qint64 rowId) override;
    TDocOutcome commit() override { return commitPurchaseReturnBasket(m_pending.isEmpty() ? m_entry : nullptr, m_pending); }

private:
    TGoodsPickFilter filter(const QString& search, const QString& category) const;
    TEntryDoc* m_entry;
    QString m_pending;
    QString m_supplier;
};

// 单据审核确认 of a pending purchase return: amounts shown positive, no settlement choice.
class TF_Cgth_Check : public TAuditDialog
{
    Q_OBJECT
public:
    TF_Cgth_Check(const QString& number, QWidget* parent);

protected:
    TAuditValues load() override;
    TDocOutcome audit(double paid, int /*settlement*/, const QString& note) override
    {
        return auditPurchaseReturnWithDialog(m_number, paid, note);
    }

private:
    QString m_number;
};
