#pragma once
// 客户报价: one customer's quoted prices, with the goods panel to quote from and the dialog that
// adds or changes a quote (rules in core/basicdata/pricelist.h).
#include "forms/listwindow.h"

#include <QDialog>

class QDoubleSpinBox;
class QFrame;
class QLineEdit;
class TPagedQuery;

class TF_Khbj : public TListWindow
{
    Q_OBJECT
public:
    TF_Khbj(const QString& khSn, const QString& khName, QWidget* parent = nullptr);
    void formActivate() override;
    void btnSele1Click();  // shows the goods panel
    void btnOK2Click();    // quotes the goods item of the panel
    void btnGExitClick();
    QFrame* goodsPanel() const { return RzPanel_Goods; }
    TGrid* goodsGrid() const { return cxGridGoodsView; }

protected:
    void modifyRow() override;
    void deleteRow() override;

private:
    QString m_khSn;
    QLineEdit* tname1 = nullptr;
    QFrame* RzPanel_Goods = nullptr;
    TGrid* cxGridGoodsView = nullptr;
    TPagedQuery* m_goods = nullptr;
};

// 添加报价 / 修改报价: one quote.
class TF_Khbj_Sele : public QDialog
{
    Q_OBJECT
public:
    // quoteId 0: a new quote of the goods item for the customer.
    TF_Khbj_Sele(const QString& khSn, const QString& gSn, qint64 quoteId, QWidget* parent = nullptr);
    bool btnOKClick();

private:
    QString m_khSn;
    QString m_gSn;
    qint64 m_quoteId;
    QDoubleSpinBox* tbj = nullptr;
    QLineEdit* tnote = nullptr;
};
