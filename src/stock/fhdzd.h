#pragma once
// 发货对帐单: the statement window configured for its kind.
#include "stock/statementwindow.h"

class TF_Fhdzd : public TStatementWindow
{
    Q_OBJECT
public:
    explicit TF_Fhdzd(QWidget* parent = nullptr);
};
