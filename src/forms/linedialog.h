#pragma once
// The line dialog of the document windows: the goods panel (read-only), price, quantity, unit,
// amount, remark and part number of one line, and the goods' latest lines of its kind below.
// A kind gives its caption and hooks (what the line holds when the dialog opens, how it is
// written, the history); the typing rules are the frame's: a change of price or quantity sets
// the amount, typing an amount sets the price, the quantity takes no minus sign.
#include "core/documents/docentry.h"
#include "core/admin/session.h"
#include "forms/formkit.h"

#include <QDialog>
#include <QStringList>
#include <optional>
#include <utility>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class TCurrencyEdit;
class TGrid;

struct TLineDialogValues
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

// The goods panel of a kind's line-dialog start as the dialog shows it (goods: the code asked
// for, shown when the start has none).
template <class Init>
TLineDialogValues lineGoodsOf(const Init& i, const QString& goods)
{
    TLineDialogValues v;
    v.found = i.found;
    v.g_sn = i.g_sn.isEmpty() ? goods : i.g_sn;
    v.g_name = i.g_name;
    v.gg_name = i.gg_name;
    v.baseUnit = i.baseUnit;
    v.color_name = i.color_name;
    v.g_bz = i.g_bz;
    v.g_sccs = i.g_sccs;
    v.g_kc = i.g_kc;
    return v;
}
// A start with the fields of a purchase or sales line (core/documents/purchase.h, core/documents/sales.h).
template <class Init>
TLineDialogValues lineValuesOf(const Init& i, const QString& goods)
{
    TLineDialogValues v = lineGoodsOf(i, goods);
    v.units = i.units;
    v.price = i.price;
    v.qty = i.qty;
    v.unit = i.unit;
    v.remark = i.remark;
    v.partNo = i.partNo;
    v.amount = i.amount;
    return v;
}

// A return line as the dialog's values give it: the goods, price, quantity, unit and remark.
TReturnLineInput returnLineInputOf(const QString& goods, const TLineDialogValues& v);

// Runs the line dialog Dialog(args...) of a window or picker: the hand-off slots mode (which
// line the dialog serves) and g_sn (its goods) are set while it runs and emptied after it closed.
template <class Dialog, class... Args>
void execLineDialog(const QString& mode, const QString& goods, Args&&... args)
{
    gHandOff.mode = mode;
    gHandOff.g_sn = goods;
    Dialog dlg(std::forward<Args>(args)...);
    dlg.init();
    execDialog(&dlg);
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
}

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
    QLineEdit* orderNoEdit() const { return m_orderNo; }

protected:
    TLineDialog(const QString& objectName, const QString& caption, const QString& priceCaption, QWidget* parent);

    virtual TLineDialogValues load() = 0;
    // Writes the line; a refusal is shown and the dialog stays open, as it does after a question
    // answered No (either way on the field to mend, its figure selected), unless the refusal is
    // stale (the line's document audited or deleted meanwhile): then the dialog closes.
    virtual TDocOutcome save(const TLineDialogValues& v) = 0;
    virtual void openHistory(TSharedQuery* q) = 0;
    virtual QString historyQuery() const = 0;
    virtual double amountOf(double price, double qty) const = 0;
    // The price of a unit the clerk chose ("" for the base unit; nullopt: a change of unit keeps
    // the price).
    virtual std::optional<double> priceForUnit(const QString& /*unit*/) { return std::nullopt; }
    // A dialog of price, quantity, unit and remark only: no amount, no part number, no typing
    // rules and no taking over a history line.
    void setPlainEntry();

    // Kinds whose lines have no part number or no history of earlier lines; lines of quantity
    // without a price (a gift) or without a choice of unit; lines with the customer's order
    // number (tkhdh).
    bool m_hasPartNo = true;
    bool m_hasHistory = true;
    bool m_hasPrice = true;
    bool m_hasUnitChoice = true;
    bool m_hasOrderNo = false;

    // What differs for a kind beyond the hooks above: the grid of input fields (its own fields
    // go from row 2 on), the history's columns, who sees prices, where a typed amount goes back
    // to, and what the kind shows once the values are in.
    QGridLayout* fieldGrid() const { return m_fieldGrid; }
    QLabel* orderNoCaption() const { return m_orderCaption; }
    QLabel* amountCaption() const { return m_amountCaption; }
    struct THistoryColumns
    {
        QString date, dateCaption, price, priceCaption, qty, amount;
        bool takesQty = true; // a double-click takes the row's quantity as well as its price
    };
    void setHistoryColumns(const THistoryColumns& c);
    virtual bool pricesVisible() const;
    virtual void amountTypedBack(double amount, double price, double qty);
    virtual void shown(const TLineDialogValues& /*v*/) {}
    // recompute the amount after the kind changed a field
    void priceOrQtyChanged();
    // what a field holds as typed (the amount follows every key, F5 saves without leaving it)
    static double typedValue(const TCurrencyEdit* e);

private:
    void amountTyped();
    void orderTabStops();
    THistoryColumns m_hist;
    QGridLayout* m_fieldGrid = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;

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
    bool m_plain = false;
};
