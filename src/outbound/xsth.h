#pragma once
// The sales return window "顾客退货" and its dialogs: the line dialog "商品信息(销售退货)", the goods
// picker "增加商品(销售退货)" and the audit confirmation "单据审核确认". Each is the document window
// kit's shape configured with the sales return's calls of core/documents/salesreturn.h. A return has no
// barcode entry, new goods, import, external number or settlement choice.
#include "core/documents/salesreturn.h"
#include "core/admin/session.h"
#include "forms/auditdialog.h"
#include "forms/docwindow.h"
#include "forms/goodspicker.h"
#include "forms/linedialog.h"

class TF_Xsth : public TDocWindow
{
    Q_OBJECT
public:
    explicit TF_Xsth(QWidget* parent = nullptr);
    static TDocWindowSpec makeSpec();

protected:
    void resetEntryFields() override;
    void setPartnerSlot(const QString& code) override { gHandOff.kh_sn = code; }
    bool paidFollowsOwed() override;
    bool takeOver() override;
    void runPicker(const QString& pendingNumber) override;
    void runLineDialog(qint64 lineId, const QString& goods, bool pending) override;
    void saveDocument() override;
    void printEntry(bool preview) override;
};

// 商品信息(销售退货): mode as the hand-off slot `mode` names it; rowId the line or basket row.
class TF_Xsth_Sele : public TLineDialog
{
    Q_OBJECT
public:
    TF_Xsth_Sele(TReturnLineMode mode, const QString& goods, qint64 rowId, const QString& customer,
                 const QString& date, QWidget* parent);
    QPushButton* priceChooserButton() const { return m_chooser; }
    // the price-level chooser beside the return price
    void btnPriceClick();

protected:
    TLineDialogValues load() override;
    TDocOutcome save(const TLineDialogValues& v) override;
    void openHistory(TSharedQuery* q) override;
    QString historyQuery() const override { return QStringLiteral("Q_XsLs"); }
    double amountOf(double price, double qty) const override;
    std::optional<double> priceForUnit(const QString& unit) override;
    bool pricesVisible() const override;
    void shown(const TLineDialogValues& v) override;

private:
    TReturnLineMode m_mode;
    QString m_goods;
    QString m_goodsName;
    QPushButton* m_chooser = nullptr;
    qint64 m_rowId;
    QString m_customer;
    QString m_date;
};

// 增加商品(销售退货): for the entry return (pendingNumber empty) or a pending return.
class TF_Xsth_Add : public TGoodsPicker
{
    Q_OBJECT
public:
    TF_Xsth_Add(TEntryDoc* entry, const QString& pendingNumber, const QString& customer, const QString& date,
                QWidget* parent);

protected:
    QList<QVariantList> goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                  const QString& sortField, bool desc, int offset, int limit) override;
    int goodsCount(const QString& search, bool partnerOnly, const QString& category) override;
    TDocOutcome addDirect(const QStringList& goods, double qty) override;
    void runLineDialog(const QString& goods, qint64 rowId) override;
    TDocOutcome commit() override;

private:
    TEntryDoc* m_entry;
    QString m_pending;
    QString m_customer;
    QString m_date;
};

// 单据审核确认 of a pending sales return.
class TF_Xsth_Check : public TAuditDialog
{
    Q_OBJECT
public:
    TF_Xsth_Check(const QString& number, QWidget* parent);

protected:
    TAuditValues load() override;
    TDocOutcome audit(double paid, int settlement, const QString& note) override;

private:
    QString m_number;
};
