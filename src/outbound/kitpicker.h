#pragma once
// 商品套料选择: a kit item (a goods item made of components) and the number of kits. The sales
// window ("spxs") and the department issue ("bmly") write one line per component themselves.
#include "core/documents/sales.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class TCurrencyEdit;
class TGrid;
class TPagedRowsModel;

struct TKitChoice
{
    bool chosen = false;
    QString kit;
    QString kitName;
    double qty = 0;
};

class TF_Spxs_Clsele : public QDialog
{
    Q_OBJECT
public:
    TF_Spxs_Clsele(const QString& mode, QWidget* parent);
    void init();
    void btnOKClick();
    // a kit row chosen: its labels and components
    void setPlxx();

    TGrid* kitGrid() const { return m_kits; }
    TGrid* componentGrid() const { return m_components; }
    TCurrencyEdit* qtyEdit() const { return m_qty; }
    TKitChoice choice() const;

private:
    QString m_mode;
    QList<TKitRow> m_rows;
    TGrid* m_kits = nullptr;
    TGrid* m_components = nullptr;
    TPagedRowsModel* m_kitModel = nullptr;
    TPagedRowsModel* m_componentModel = nullptr;
    QLineEdit* m_key = nullptr;
    QLabel* m_gsn = nullptr;
    QLabel* m_gname = nullptr;
    TCurrencyEdit* m_qty = nullptr;
    bool m_chosen = false;
};

// Shows the kit picker modally; chosen when "确定(F5)" took a kit (context "ok").
TKitChoice execKitPicker(QWidget* parent, const QString& mode);
