#pragma once
// The goods dialogs as the goods main form and the document windows open them. Each reads its
// request from the hand-off slots (gHandOff: listMode, context, callerForm, mode ...) as its window
// sets them, runs modally and returns QDialog::Accepted when it saved something.
class QWidget;

int execGoodsAddDialog(QWidget* parent);    // TF_Spxxgl_Add ("增加商品")
int execGoodsModifyDialog(QWidget* parent); // TF_Spxxgl_Modi ("修改商品")
