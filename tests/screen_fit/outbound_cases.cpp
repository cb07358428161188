/*
 * Builds the outbound document windows and the two price-chooser line dialogs for the screen-fit
 * tests.
 */
#include "screen_fit.h"

#include "outbound/bmly.h"
#include "outbound/bmth.h"
#include "outbound/spxs.h"
#include "outbound/xsth.h"

#include <QDate>

QList<WindowCase> outboundWindowCases()
{
    return {windowCase<TF_Spxs>("TF_Spxs"), windowCase<TF_Xsth>("TF_Xsth"), windowCase<TF_Bmly>("TF_Bmly"),
            windowCase<TF_Bmth>("TF_Bmth")};
}

QList<TDialogCase> priceChooserDialogCases(const QString& goods, const QString& customer)
{
    // The date is taken once, when the list is built, and copied into both lambdas along with
    // goods and customer.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    return {{"TF_Spxs_Sele",
             [=] {
                 auto d = std::make_unique<TF_Spxs_Sele>(TSaleLineMode::BasketAdd, goods, 0, TSaleTarget{customer, today}, nullptr);
                 // init() runs before the dialog is handed out, so the caller receives it already
                 // filled.
                 d->init();
                 return std::unique_ptr<QDialog>(std::move(d));
             }},
            {"TF_Xsth_Sele", [=] {
                 auto d = std::make_unique<TF_Xsth_Sele>(TReturnLineMode::BasketAdd, goods, 0, customer, today, nullptr);
                 d->init();
                 return std::unique_ptr<QDialog>(std::move(d));
             }}};
}
