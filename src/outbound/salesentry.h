#pragma once
// Entry points of the sales window's gift and import dialogs, provided by the gift dialogs and
// the sales import. mode is the hand-off slot `mode` the gift line dialog works in ("spxs",
// "spxs_modish", "spxs_add", "spxs_modi"). Each returns the dialog's result.
class QWidget;
class QString;

int execGiftLineDialog(QWidget* parent, const QString& mode);
int execGiftPicker(QWidget* parent);
int execSaleImport(QWidget* parent);
