#include "basicdata/goodsdialogs.h"

namespace {
TGoodsDialogStandIn& standIn()
{
    static TGoodsDialogStandIn s;
    return s;
}
} // namespace

void setGoodsDialogStandIn(TGoodsDialogStandIn s)
{
    standIn() = std::move(s);
}

int openGoodsAddDialog(QWidget* parent)
{
    return standIn() ? standIn()(parent, false) : execGoodsAddDialog(parent);
}

int openGoodsModifyDialog(QWidget* parent)
{
    return standIn() ? standIn()(parent, true) : execGoodsModifyDialog(parent);
}
