#include "outbound/salesentry.h"

#include "core/admin/session.h"
#include "forms/formkit.h"
#include "outbound/salesgift.h"

namespace {
// The entry sale as the dialogs see it: its number and date; the number the dialogs leave goes
// back to the slot for the sales window.
TEntryDoc entrySale(const TSaleDialogTarget& t)
{
    TEntryDoc doc;
    doc.number = t.number;
    doc.date = t.target.date;
    return doc;
}
} // namespace

int execGiftLineDialog(QWidget* parent, const QString& mode)
{
    TSaleLineMode m;
    if (!saleLineModeFromText(mode, &m) || (m != TSaleLineMode::Entry && m != TSaleLineMode::Pending))
        return 0;
    const TSaleDialogTarget t = saleDialogTargetFromHandOff();
    TF_Spxs_Sele2 dlg(m, gHandOff.g_sn, gHandOff.dialogResult.toLongLong(), t.target, parent);
    dlg.init();
    return execDialog(&dlg);
}

int execGiftPicker(QWidget* parent)
{
    const TSaleDialogTarget t = saleDialogTargetFromHandOff();
    TEntryDoc doc = entrySale(t);
    TF_Spxs_Add2 picker(&doc, t, parent);
    picker.init();
    const int r = execDialog(&picker);
    if (!t.pending)
        gHandOff.payDjh = doc.number;
    return r;
}

int execSaleImport(QWidget* parent)
{
    const TSaleDialogTarget t = saleDialogTargetFromHandOff();
    TEntryDoc doc = entrySale(t);
    TF_Spxs_Import dlg(&doc, parent);
    dlg.init();
    const int r = execDialog(&dlg);
    gHandOff.payDjh = doc.number;
    return r;
}
