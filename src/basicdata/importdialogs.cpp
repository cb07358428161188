/*
 * Opens each importer window modally for its kind and turns the outcome into a dialog code.
 * runImport ignores what execDialog returns and answers Accepted only when the window reports that
 * rows were imported. So closing with 取消 after a successful import still returns Accepted.
 */
#include "basicdata/importdialogs.h"

#include "basicdata/importwin.h"
#include "forms/formkit.h"

namespace {
template <typename W>
int runImport(W& window)
{
    execDialog(&window);
    return window.imported() ? QDialog::Accepted : QDialog::Rejected;
}
} // namespace

int execGoodsImportWizard(QWidget* parent)
{
    TFieldImportWizard w(TFieldImportKind::Goods, parent);
    return runImport(w);
}

int execSupplierImportWizard(QWidget* parent)
{
    TFieldImportWizard w(TFieldImportKind::Suppliers, parent);
    return runImport(w);
}

int execCustomerImportWizard(QWidget* parent)
{
    TFieldImportWizard w(TFieldImportKind::Customers, parent);
    return runImport(w);
}

int execGoodsUnitImport(QWidget* parent)
{
    TPositionalImport w(TPositionalImport::Kind::Units, QString(), parent);
    return runImport(w);
}

int execGoodsPriceImport(QWidget* parent)
{
    TPositionalImport w(TPositionalImport::Kind::Prices, QString(), parent);
    return runImport(w);
}

int execGoodsShelfImport(QWidget* parent)
{
    TPositionalImport w(TPositionalImport::Kind::Shelves, QString(), parent);
    return runImport(w);
}

// Only the bill-of-materials import receives a kit number; the other positional importers are
// given an empty string.
int execBomImport(QWidget* parent, const QString& kitSn)
{
    TPositionalImport w(TPositionalImport::Kind::Bom, kitSn, parent);
    return runImport(w);
}
