#pragma once
// The colour, unit and shelf lists the goods dialogs open ("颜色管理", "单位管理", "货架信息"):
// add, delete and pick an entry. Picking writes the entry back into the drop-down box of the
// dialog that opened the list (the parent), which names itself in gHandOff.callerForm.
#include "core/goodsdict.h"
#include "forms/listwindow.h"

class QComboBox;
class QLineEdit;

class TF_GoodsDict : public TListWindow
{
    Q_OBJECT
public:
    TF_GoodsDict(TGoodsDict dict, QWidget* parent = nullptr);
    // Refills the caller's box and selects the current entry in it.
    void setComValue();
    void btnOKClick();

protected:
    QVariant addRow() override;
    void deleteRow() override;

private:
    TGoodsDict m_dict;
};

// "颜色" / "增加单位" / "增加货架信息": the name of a new entry.
class TF_GoodsDict_Add : public QDialog
{
    Q_OBJECT
public:
    TF_GoodsDict_Add(TGoodsDict dict, QWidget* parent = nullptr);
    void saveValue();
    QString newCode() const { return m_code; }

private:
    TGoodsDict m_dict;
    QLineEdit* m_name;
    QString m_code;
};

// The caller's box for the dictionary ("comColor", "ComDw", "comHjxx") and the extra first item
// the caller shows; false when the caller takes nothing back from this dictionary.
bool goodsDictCallerBox(TGoodsDict dict, const QString& callerForm, QString* boxName, QString* extraItem);

// The goods dialogs' entry point: the list, modal, with parent as the caller.
int execGoodsDictWindow(QWidget* parent, TGoodsDict dict);
