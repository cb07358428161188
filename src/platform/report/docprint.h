#pragma once
// Previewing a stored document the way the core describes its print (TDocPrintJob): the lines
// opened in the shared Q_GoodsPrin for the data set "frxDBDataset1", the template of the report
// folder and the header variables; Q_GoodsPrin is closed again after the preview.
#include "core/purchase.h"

class QWidget;

// Nothing happens for an empty job (no template: no document of a kind that prints).
void previewDocPrintJob(const TDocPrintJob& job, QWidget* parent = nullptr);
