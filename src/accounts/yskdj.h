/*
 * Two thin windows, each fixing TRegWindow to one kind and one object name; all their behaviour
 * comes from TRegWindow.
 */
#pragma once
// 应收款登记 (customers) and 应付款登记 (suppliers): the registration windows.
#include "accounts/regwindow.h"

class TF_Yskdj : public TRegWindow
{
    Q_OBJECT
public:
    explicit TF_Yskdj(QWidget* parent = nullptr) : TRegWindow(TRegKind::Receivable, QStringLiteral("F_Yskdj"), parent) {}
};

class TF_Yfkdj : public TRegWindow
{
    Q_OBJECT
public:
    explicit TF_Yfkdj(QWidget* parent = nullptr) : TRegWindow(TRegKind::Payable, QStringLiteral("F_Yfkdj"), parent) {}
};
