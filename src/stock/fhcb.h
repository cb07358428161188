#pragma once
// 发货成本统计: the statement window configured for its kind.
#include "stock/statementwindow.h"

class TF_Fhcb : public TStatementWindow
{
    Q_OBJECT
public:
    explicit TF_Fhcb(QWidget* parent = nullptr);
};
