#pragma once
// 今日事件提醒: goods below their minimum stock (商品库存量报警) and, for an operator with the
// receivables right, customers whose latest balance is not settled (我方收款提醒), with the
// customer panel that narrows the second list to one customer.
#include <QDialog>

class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TGrid;
class TPartnerPanel;
class TPagedQuery;

class TF_Kcbj : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Kcbj(QWidget* parent = nullptr);
    ~TF_Kcbj() override;

    void formActivate();
    void btnSearch1Click(); // goods
    void btnSearch2Click(); // receivables
    void btn_PrinClick();
    void btn_Export1Click();
    void btn_Export2Click();
    // The customer panel: typing narrows it, the small button shows it whole.
    void tKhNameKeyUp();
    void btnKhSeleClick();
    void btnKhOKClick();
    void btnAllKhClick();
    void btnKhExitClick();

    TGrid* goodsGrid() const { return cxGrid3View; }
    TGrid* receivablesGrid() const { return cxGrid1View; }
    TGrid* customerGrid() const { return cxGridKh; }
    QTabWidget* tabs() const { return m_tabs; }
    bool customerPanelShown() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void escPressed();
    void f2Pressed();

    QTabWidget* m_tabs = nullptr;
    QWidget* m_goodsTab = nullptr;
    QWidget* m_receivablesTab = nullptr;
    QLineEdit* tkey = nullptr;
    TGrid* cxGrid3View = nullptr;
    TPagedQuery* Q_Kcbj = nullptr;
    QLineEdit* tKhName = nullptr;
    QToolButton* btnKhSele = nullptr;
    TGrid* cxGrid1View = nullptr;
    TPagedQuery* Q_Sjtx1 = nullptr;
    TPartnerPanel* RzPanelKh = nullptr;
    TGrid* cxGridKh = nullptr;
    TPagedQuery* Q_Khxx = nullptr;
};
