#pragma once
// The Excel importers of the basic data as the goods, customer and supplier windows and the
// goods dialogs open them. Each runs modally and returns QDialog::Accepted when it imported rows.
#include <QString>

class QWidget;

int execGoodsImportWizard(QWidget* parent);    // TF_Spxxgl_Import
int execSupplierImportWizard(QWidget* parent); // the supplier import
int execCustomerImportWizard(QWidget* parent); // the customer import
int execGoodsUnitImport(QWidget* parent);      // TF_Spxxgl_ImportFzdw
int execGoodsPriceImport(QWidget* parent);     // TF_Spxxgl_ImportDj
int execGoodsShelfImport(QWidget* parent);     // TF_Spxxgl_ImportKw
int execBomImport(QWidget* parent, const QString& kitSn); // the bill-of-materials import of a kit
