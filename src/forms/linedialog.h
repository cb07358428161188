#pragma once
// The line dialog of the document windows: the goods panel (read-only), price, quantity, unit,
// amount, remark and part number of one line, and the goods' latest lines of its kind below.
// A kind gives its caption and hooks (what the line holds when the dialog opens, how it is
// written, the history); the typing rules are the frame's: a change of price or quantity sets
// the amount, typing an amount sets the price, the quantity takes no minus sign.
#include "core/docentry.h"
#include "forms/formkit.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class TCurrencyEdit;
class TGrid;

struct TLineValues
{
    bool found = false;
    QString g_sn, g_name, gg_name, baseUnit, color_name, g_bz, g_sccs;
    double g_kc = 0;
    QStringList units;
    double price = 0;
    double qty = 0;
    QString unit;
    QString remark;
    QString partNo;
    QString orderNo;
    double amount = 0;
};

// What differs between the kinds' line dialogs besides their hooks: the history's columns, the
// price right, and whether the amount and part-number fields exist.
struct TLineDialogShape
{
    QString histDate = QStringLiteral("j_jhrq"), histDateCaption = QStringLiteral("供货日期");
    QString histPrice = QStringLiteral("jh_dj"), histPriceCaption = QStringLiteral("采购单价");
    QString histQty = QStringLiteral("jh_sl"), histAmount = QStringLiteral("jh_zje");
    bool salePrices = false; // prices shown by the sale-price right (else the purchase-price right)
    bool amountField = true;
    bool partNo = true;
    bool historyPicks = true; // a double-click on the history takes its price and quantity
    bool priceField = true;   // without it the line is quantity and remarks only (a gift)
    bool unitChoice = true;
    bool orderNo = false;     // the customer's order number tkhdh
};

class TLineDialog : public QDialog
{
    Q_OBJECT
public:
    ~TLineDialog() override;
    // Fills the fields from load(); the window calls it before running the dialog.
    void init();
    void btnOKClick();

    TCurrencyEdit* priceEdit() const { return m_price; }
    TCurrencyEdit* qtyEdit() const { return m_qty; }
    TCurrencyEdit* amountEdit() const { return m_amount; }
    QComboBox* unitCombo() const { return m_unit; }
    TGrid* historyGrid() const { return m_history; }

protected:
    TLineDialog(const QString& objectName, const QString& caption, const QString& priceCaption, QWidget* parent);

    virtual TLineValues load() = 0;
    // Writes the line; a refusal is shown and the dialog stays open.
    virtual TDocOutcome save(const TLineValues& v) = 0;
    virtual void openHistory(TSharedQuery* q) = 0;
    virtual QString historyQuery() const = 0;
    virtual double amountOf(double price, double qty) const = 0;
    // The price the dialog shows after the unit changed; NaN keeps the typed price.
    virtual double unitPrice(const QString& unit) const;
    // Before init: the kind's shape (the purchase shape by default).
    void setShape(const TLineDialogShape& shape);

private:
    void buildHistoryColumns();
    void priceOrQtyChanged();
    void amountTyped();

    QLabel *m_gsn, *m_gname, *m_ggname, *m_dw, *m_color, *m_bz, *m_sccs, *m_kc;
    QLabel* m_colorCaption;
    TCurrencyEdit* m_price = nullptr;
    TCurrencyEdit* m_qty = nullptr;
    TCurrencyEdit* m_amount = nullptr;
    QLabel* m_amountCaption = nullptr;
    QComboBox* m_unit = nullptr;
    QLabel* m_unitCaption = nullptr;
    QLineEdit* m_remark = nullptr;
    QLabel* m_remarkCaption = nullptr;
    QLineEdit* m_partNo = nullptr;
    QLabel* m_partCaption = nullptr;
    QLabel* m_priceCaption = nullptr;
    QLineEdit* m_orderNo = nullptr;
    QLabel* m_orderCaption = nullptr;
    TGrid* m_history = nullptr;
    QString m_goods;
    QString m_baseUnit;
    bool m_filled = false;
    TLineDialogShape m_shape;
};
