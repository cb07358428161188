#pragma once
// 收货对帐单: the statement window configured for its kind.
#include "stock/statementwindow.h"

class TF_Shdzd : public TStatementWindow
{
    Q_OBJECT
public:
    explicit TF_Shdzd(QWidget* parent = nullptr);
};
