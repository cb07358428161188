#pragma once
// The two buttons at the bottom right of the small goods dialogs: the first does the work (and
// F5 clicks it where the dialog has that key), the second and Esc close the dialog.
#include <QString>

class QDialog;
class QPushButton;
class QVBoxLayout;

QPushButton* saveExitRow(QDialog* dialog, QVBoxLayout* layout, const QString& okName, const QString& okCaption,
                         const QString& exitCaption = QStringLiteral("退出(Esc)"), bool f5 = true);
