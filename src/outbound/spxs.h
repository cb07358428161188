#pragma once
// The sales window "商品销售" and its dialogs: the line dialog "商品信息(商品销售)" with the
// price-level chooser "商品售价选择", the goods picker "增加商品(商品销售)", the kit picker
// "材料套料出库" and the audit confirmation "单据审核确认". Each is the document window kit's shape
// configured with the sale's calls of core/documents/sales.h.
#include "core/documents/sales.h"
#include "forms/auditdialog.h"
#include "forms/docwindow.h"
#include "forms/goodspicker.h"
#include "forms/linedialog.h"

class QLineEdit;
class QGridLayout;
class QPushButton;

class TF_Spxs : public TDocWindow
{
    Q_OBJECT
public:
    explicit TF_Spxs(QWidget* parent = nullptr);
    static TDocWindowSpec makeSpec();

    void formActivate() override;
    // "微信收款(F6)", "材料套料出库(F3)", "添加赠品" of the entry tab, "添加赠品" of the pending tab,
    // "添加(F8)" and "修改(F9)" of the customer panel.
    void btnWalletPayClick();
    void btnKitClick();
    void btnGiftClick();
    void btnPendingGiftClick();
    void btnCustomerAddClick();
    void btnCustomerModifyClick();
    QString customer() const { return m_partnerCode; }
    // "连续打印" of the pending tab or (document list only) the query tab: every listed sale
    // printed without preview
    void printAll(bool queryTab);

protected:
    TDocOutcome scanBarcode(const QString& code) override;
    void runPicker(const QString& pendingNumber) override;
    void runLineDialog(qint64 lineId, const QString& goods, bool pending) override;
    void setLineValue(qint64 lineId, const QString& field, const QString& typed, bool pending) override;
    void saveDocument() override;
    void openPendingLines(const QString& number, TSharedQuery* q) override;
    TDocOutcome wholeReturn(const QString& number) override;
    QMap<QString, QString> listPrintVariables(const QString& tpl, const QString& from, const QString& to) override;
    void printEntry(bool preview) override;
    void importLines() override;
    void resetEntryFields() override;
    void openEntryRows(const QString& number, TSharedQuery* q) override;
    bool paidFollowsOwed() override;
    void renumberEntry(TEntryDoc& doc) override;
    QString changeDocument(const QString& number) override;
    // the entry sale's number as the gift picker or the import left it in the hand-off slot
    void takeEntryNumberBack();

private:
    // the entry tab's customer and date, or those of the selected pending sale
    TSaleTarget entryTarget() const;
    // the header's date as the save stores it (with the time under cs_cs014)
    QString saveDateText() const;
    // set while a list of sales prints: an activation then only sets the font
    bool m_printingAll = false;
};

// 商品信息(商品销售): one sales line or basket row.
class TF_Spxs_Sele : public TLineDialog
{
    Q_OBJECT
public:
    TF_Spxs_Sele(TSaleLineMode mode, const QString& goods, qint64 rowId, const TSaleTarget& target, QWidget* parent);

    TCurrencyEdit* discountEdit() const { return m_discount; }
    TCurrencyEdit* costEdit() const { return m_cost; }
    QPushButton* priceChooserButton() const { return m_chooser; }
    // the price-level chooser beside the price
    void btnPriceClick();
    // "查看图片(F4)"
    void btnPictureClick();

protected:
    TLineDialogValues load() override;
    TDocOutcome save(const TLineDialogValues& v) override;
    void openHistory(TSharedQuery* q) override;
    QString historyQuery() const override { return QStringLiteral("Q_XsLs"); }
    double amountOf(double price, double qty) const override;
    bool pricesVisible() const override;
    void amountTypedBack(double amount, double price, double qty) override;
    void shown(const TLineDialogValues& v) override;
    std::optional<double> priceForUnit(const QString& unit) override;

private:
    TSaleLineMode m_mode;
    QString m_goods;
    qint64 m_rowId;
    TSaleTarget m_target;
    TSaleLineInit m_init;
    TCurrencyEdit* m_discount = nullptr;
    QLabel* m_discountCaption = nullptr;
    QLabel* m_discountHint = nullptr;
    TCurrencyEdit* m_cost = nullptr;
    QLabel* m_costCaption = nullptr;
    QPushButton* m_chooser = nullptr;
};

// The price-level chooser button ("…", btnPrice) put beside a line dialog's price field, its
// visibility for the operator, and a run of the chooser under the hand-off context ("spxs",
// "xsth"): the chosen price, or nothing when the chooser is off or left without a choice.
QPushButton* addPriceChooser(QDialog* dialog, QGridLayout* grid, TCurrencyEdit* price);
void showPriceChooser(QPushButton* chooser, TCurrencyEdit* price);
std::optional<double> runPriceChooser(QPushButton* chooser, TCurrencyEdit* price, const QString& goods,
                                      const QString& goodsName, const QString& context);

// 商品售价选择: the preset price and the five level prices of a goods item; a button beside a
// price, or a double-click on it, chooses it.
class TF_Price : public QDialog
{
    Q_OBJECT
public:
    TF_Price(const QString& goods, const QString& goodsName, QWidget* parent);
    bool chosen() const { return m_chosen; }
    double price() const { return m_price; }
    void choose(int level);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<double> m_levels;
    QList<TCurrencyEdit*> m_edits;
    bool m_chosen = false;
    double m_price = 0;
};

// 增加商品(商品销售): for the entry sale (pendingNumber empty) or a pending sale.
class TF_Spxs_Add : public TGoodsPicker
{
    Q_OBJECT
public:
    TF_Spxs_Add(TEntryDoc* entry, const QString& pendingNumber, const TSaleTarget& target, QWidget* parent);

protected:
    QList<QVariantList> goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                  const QString& sortField, bool desc, int offset, int limit) override;
    int goodsCount(const QString& search, bool partnerOnly, const QString& category) override;
    TDocOutcome addDirect(const QStringList& goods, double qty) override;
    bool confirmDuplicate(const QString& goods) override;
    void runLineDialog(const QString& goods, qint64 rowId) override;
    void setBasketValue(qint64 rowId, const QString& field, const QString& typed) override;
    TDocOutcome commit() override;

private:
    TSalePickerFilter filter(const QString& search, bool partnerOnly, const QString& category) const;
    QString target() const;
    TEntryDoc* m_entry;
    QString m_pending;
    TSaleTarget m_target;
};

// 单据审核确认 of a pending sale.
class TF_Spxs_Check : public TAuditDialog
{
    Q_OBJECT
public:
    TF_Spxs_Check(const QString& number, QWidget* parent);

protected:
    TAuditValues load() override;
    TDocOutcome audit(double paid, int settlement, const QString& note) override;

private:
    QString m_number;
};
