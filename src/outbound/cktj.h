#pragma once
// 出库统计表 (sales and department issues) and 退库统计表 (sales returns and department returns): the
// statistics window of the receipts configured for the outbound kinds, with customers and
// departments in the partner panel.
#include "inbound/statswindow.h"

class TF_Cktj : public TStatsWindow
{
    Q_OBJECT
public:
    explicit TF_Cktj(QWidget* parent = nullptr);
};

class TF_Cktktj : public TStatsWindow
{
    Q_OBJECT
public:
    explicit TF_Cktktj(QWidget* parent = nullptr);
};
