#pragma once
// The colour, unit and shelf lists the goods dialogs open ("颜色管理", "单位管理", "货架信息"):
// add, delete and pick an entry. Picking writes the entry back into the drop-down box of the
// dialog that opened the list (the parent), which names itself in gHandOff.callerForm.
#include "core/basicdata/goodsdict.h"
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
    // The name of the entry added last while the list was open (empty when none, or when it
    // was deleted again): what the caller keeps when the list is left without a pick.
    QString addedName() const { return m_added; }

protected:
    QVariant addRow() override;
    void deleteRow() override;

private:
    TGoodsDict m_dict;
    QString m_added;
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
