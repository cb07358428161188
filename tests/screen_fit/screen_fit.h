#pragma once
// The document windows the screen-fit test measures, made by name. The outbound windows are made
// in a file of their own: their core headers and the inbound ones both declare return-line structs
// of the same name.
#include "forms/docwindow.h"

#include <QDialog>

#include <QList>
#include <functional>
#include <memory>
#include <ostream>

struct WindowCase
{
    const char* name;
    std::function<std::unique_ptr<TDocWindow>()> make;
};

template <class T> WindowCase windowCase(const char* name)
{
    return {name, [] { return std::unique_ptr<TDocWindow>(std::make_unique<T>()); }};
}

QList<WindowCase> outboundWindowCases();

// The line dialogs with the price chooser "…" beside their price (sales and sales return), for a
// new row of goods sold to customer, filled as their window fills them.
struct TDialogCase
{
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
};
QList<TDialogCase> priceChooserDialogCases(const QString& goods, const QString& customer);

inline void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

// The list and statement windows: one page each.
struct TListCase
{
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};
QList<TListCase> listWindowCases();

inline void PrintTo(const TListCase& c, std::ostream* os)
{
    *os << c.name;
}
