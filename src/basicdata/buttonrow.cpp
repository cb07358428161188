/*
 * Lays out the right-aligned button pair and wires only its closing side; the caller connects the
 * returned first button to the actual work.
 */
#include "basicdata/buttonrow.h"

#include "forms/formkit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton* saveExitRow(QDialog* dialog, QVBoxLayout* layout, const QString& okName, const QString& okCaption,
                         const QString& exitCaption, bool f5)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = namedButton(dialog, okName, okCaption);
    QPushButton* exit = namedButton(dialog, QStringLiteral("btnExit"), exitCaption);
    row->addWidget(ok);
    row->addWidget(exit);
    layout->addLayout(row);
    if (f5)
        TKeyPreview::of(dialog)->bind(Qt::Key_F5, ok);
    bindEscClose(dialog);
    // Exit rejects, so exec() reports the dialog as cancelled.
    QObject::connect(exit, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}
