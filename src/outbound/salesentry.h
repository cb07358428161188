#pragma once
// The sales window's dialogs for gift lines and the line import, opened through these entry points
// so that the window needs none of their classes. Each reads its request from gHandOff:
//   listMode  "xs" for the entry sale, "sh" for a pending sale;
//   payDjh    the sale's number: the entry sale's provisional number ("xs") or the pending sale's;
//             after the gift picker or the import wrote into the entry sale it holds the number the
//             entry sale has now (it moves off a number another operator uses);
//   kh_sn     the entry sale's customer ("xs"; a pending sale brings its own);
//   mode      the gift line dialog's target: "spxs" an entry line, "spxs_modish" a pending line;
//   g_sn      the goods of that line, and dialogResult its id.
// Each returns the dialog's result (QDialog::Accepted after a write).
#include <QString>

class QWidget;

int execGiftLineDialog(QWidget* parent, const QString& mode);
int execGiftPicker(QWidget* parent);
int execSaleImport(QWidget* parent);
