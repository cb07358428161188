/*
 * Both windows are thin shells over TRegWindow: each passes only its registration kind and object
 * name, and the shared design does the rest.
 */
#pragma once
// 收款登记 (customer receipts) and 付款登记 (supplier payments).
#include "accounts/regwindow.h"

class TF_Ysksk : public TRegWindow
{
    Q_OBJECT
public:
    explicit TF_Ysksk(QWidget* parent = nullptr) : TRegWindow(TRegKind::Receipt, QStringLiteral("F_Ysksk"), parent) {}
};

class TF_Yfkfk : public TRegWindow
{
    Q_OBJECT
public:
    explicit TF_Yfkfk(QWidget* parent = nullptr) : TRegWindow(TRegKind::Payment, QStringLiteral("F_Yfkfk"), parent) {}
};
