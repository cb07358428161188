#pragma once
// The goods dialogs as the goods main form and the document windows open them. Each reads its
// request from the hand-off slots (gHandOff: listMode, context, callerForm, mode ...) as its window
// sets them, runs modally and returns QDialog::Accepted when it saved something.
class QWidget;

int execGoodsAddDialog(QWidget* parent);    // TF_Spxxgl_Add ("增加商品")
int execGoodsModifyDialog(QWidget* parent); // TF_Spxxgl_Modi ("修改商品")

// The goods window opens the two dialogs through these. Tests put a stand-in in their place
// (modify false for the add dialog); an empty function goes back to the dialogs.
#include <functional>
using TGoodsDialogStandIn = std::function<int(QWidget* parent, bool modify)>;
void setGoodsDialogStandIn(TGoodsDialogStandIn standIn);
int openGoodsAddDialog(QWidget* parent);
int openGoodsModifyDialog(QWidget* parent);
