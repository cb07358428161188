#pragma once
// The goods dialogs as the goods main form and the document windows open them. Each reads its
// request from the hand-off slots (gHandOff: listMode, context, callerForm, mode ...) as its window
// sets them, runs modally and returns QDialog::Accepted when it saved something.
class QWidget;

// TF_Spxxgl_Add ("增加商品"). listMode "cgjh" hides the opening stock; with newGoods "cgjh" the
// dialog closes after one save and leaves the new number in newGoods; listMode "spxxgl" with an
// id in context starts as a copy of that goods item.
int execGoodsAddDialog(QWidget* parent);
// TF_Spxxgl_Modi ("修改商品") for the goods whose number is in mode; after a save mode holds the
// (possibly new) number.
int execGoodsModifyDialog(QWidget* parent);
// TF_Cgjh_Goods_Add ("增加商品") of the sales windows' gift picker: after a save the slot g_sn
// holds the new number, else it is empty.
int execSalesNewGoodsDialog(QWidget* parent);

// The goods window opens the two dialogs through these. Tests put a stand-in in their place
// (modify false for the add dialog); an empty function goes back to the dialogs.
#include <functional>
using TGoodsDialogStandIn = std::function<int(QWidget* parent, bool modify)>;
void setGoodsDialogStandIn(TGoodsDialogStandIn standIn);
int openGoodsAddDialog(QWidget* parent);
int openGoodsModifyDialog(QWidget* parent);
