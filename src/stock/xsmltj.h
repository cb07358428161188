#pragma once
// 销售毛利统计表: the statement window configured for its kind.
#include "stock/statementwindow.h"

class TF_Xsmltj : public TStatementWindow
{
    Q_OBJECT
public:
    explicit TF_Xsmltj(QWidget* parent = nullptr);
};
