#pragma once
// The purchase receipt window "采购入库" and its dialogs: the line dialog "商品信息(采购进货)", the
// goods picker "增加商品(采购进货)" and the audit confirmation "单据审核确认". Each is the document
// window kit's shape configured with the purchase receipt's calls of core/documents/purchase.h.
#include "core/documents/purchase.h"
#include "forms/auditdialog.h"
#include "forms/docwindow.h"
#include "forms/goodspicker.h"
#include "forms/linedialog.h"
#include "forms/lineimport.h"

class TF_Cgjh : public TDocWindow
{
    Q_OBJECT
public:
    explicit TF_Cgjh(QWidget* parent = nullptr);
    static TDocWindowSpec makeSpec();

protected:
    TDocOutcome scanBarcode(const QString& code) override;
    void runPicker(const QString& pendingNumber) override;
    void runNewGoods() override;
    void runLineDialog(qint64 lineId, const QString& goods, bool pending) override;
    void setLineValue(qint64 lineId, const QString& field, const QString& typed, bool pending) override;
    void saveDocument() override;
    TDocOutcome wholeReturn(const QString& number) override;
    void previewDocument(const QString& number) override;
    void importLines() override;
    void printEntry(bool preview) override;
};

// 商品信息(采购进货): mode as the hand-off slot `mode` names it; rowId the line or basket row.
class TF_Cgjh_Sele : public TLineDialog
{
    Q_OBJECT
public:
    TF_Cgjh_Sele(TPurchaseLineMode mode, const QString& goods, qint64 rowId, TEntryDoc* doc, const QString& supplier,
                 QWidget* parent);

protected:
    TLineDialogValues load() override;
    TDocOutcome save(const TLineDialogValues& v) override;
    void openHistory(TSharedQuery* q) override;
    QString historyQuery() const override { return QStringLiteral("Q_JhLs"); }
    double amountOf(double price, double qty) const override { return purchaseLineAmount(price, qty); }
    std::optional<double> priceForUnit(const QString& unit) override { return purchasePriceOf(m_goods, unit); }

private:
    TPurchaseLineMode m_mode;
    QString m_goods;
    qint64 m_rowId;
    TEntryDoc* m_doc;
    QString m_supplier;
};

// 增加商品(采购进货): for the entry document (pendingNumber empty) or a pending receipt.
class TF_Cgjh_Add : public TGoodsPicker
{
    Q_OBJECT
public:
    TF_Cgjh_Add(TEntryDoc* entry, const QString& pendingNumber, const QString& supplier, QWidget* parent);

protected:
    QList<QVariantList> goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                  const QString& sortField, bool desc, int offset, int limit) override;
    int goodsCount(const QString& search, bool partnerOnly, const QString& category) override;
    TDocOutcome addDirect(const QStringList& goods, double qty) override;
    bool confirmDuplicate(const QString& goods) override;
    void runLineDialog(const QString& goods, qint64 rowId) override;
    void runNewGoods() override;
    void setBasketValue(qint64 rowId, const QString& field, const QString& typed) override;
    TDocOutcome commit() override;

private:
    TPickerFilter filter(const QString& search, bool partnerOnly, const QString& category) const;
    QString target() const;
    TEntryDoc* m_entry;
    QString m_pending;
    QString m_supplier;
};

// 单据审核确认 of a pending purchase receipt.
class TF_Cgjh_Check : public TAuditDialog
{
    Q_OBJECT
public:
    TF_Cgjh_Check(const QString& number, QWidget* parent);

protected:
    TAuditValues load() override;
    TDocOutcome audit(double paid, int settlement, const QString& note) override;

private:
    QString m_number;
};

// 采购单据导入: lines of the entry document from the first sheet of a workbook.
class TF_Cgjh_Import : public TLineImportDialog
{
    Q_OBJECT
public:
    TF_Cgjh_Import(TEntryDoc* doc, QWidget* parent);

protected:
    TDocOutcome stage(const QList<QStringList>& dataRows, TLineImportRun* run) override { return stagePurchaseImport(dataRows, run); }
    void openStaging(TSharedQuery* q) override { openImportStaging(q); }
    TDocOutcome commit(const TLineImportRun& run) override { return commitPurchaseImport(*m_doc, run); }

private:
    TEntryDoc* m_doc;
};
