#pragma once
// "条码打印": the print list of barcode labels (goods and copies, kept between uses), the goods
// pane to pick from, printing through report/txm.fr3 and "条码设置" in the report designer.
#include "forms/listwindow.h"

class QLineEdit;
class QSpinBox;
class TGrid;
class TPagedQuery;

class TF_Tmdy : public TListWindow
{
    Q_OBJECT
public:
    explicit TF_Tmdy(QWidget* parent = nullptr);
    void formActivate() override;
    void btnAddClick4();
    void btnPrinClick();
    TGrid* goodsPane() const { return m_paneGrid; }

protected:
    void modifyRow() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showPane();
    void paneFilter();

    QLineEdit* m_sn = nullptr;
    QSpinBox* m_copies = nullptr;
    QWidget* m_pane = nullptr;
    TGrid* m_paneGrid = nullptr;
    TPagedQuery* m_paneList = nullptr;
};

// "条码数量": the copies of one listed goods item.
class TF_Tmdy_Modi : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Tmdy_Modi(const QString& sn, QWidget* parent = nullptr);
    void btnSaveClick();

private:
    QString m_sn;
    QSpinBox* m_copies;
};

// The goods window's "条码" button.
int execBarcodeLabelWindow(QWidget* parent);
