#pragma once
// The document windows and print jobs of the kinds under test, by prefix. The inbound and the
// outbound kinds are made in two units, since their return cores are not included together.
#include "test_ledger_fixture.h"

#include "core/documents/purchase.h"
#include "forms/docwindow.h"
#include "forms/goodspicker.h"

#include <QString>
#include <memory>

// nullptr for a prefix of the other side
std::unique_ptr<TDocWindow> openInboundWindow(const QString& prefix);
std::unique_ptr<TDocWindow> openOutboundWindow(const QString& prefix);
// false for a prefix of the other side
bool inboundPrintJob(const QString& djh, TDocPrintJob* job);
bool outboundPrintJob(const QString& djh, TDocPrintJob* job);
// The goods picker of the kind's entry document (purchase: CJ; sale: XS); nullptr for another.
std::unique_ptr<TGoodsPicker> openInboundPicker(const QString& prefix, TEntryDoc* entry, const QString& partner);
std::unique_ptr<TGoodsPicker> openOutboundPicker(const QString& prefix, TEntryDoc* entry, const QString& partner);
// The window of any kind (CJ CT SC XS XT LY LT PD).
std::unique_ptr<TDocWindow> openKindWindow(const QString& prefix);

// The document windows' tests: questions answered yes, the windows' entry parameters (extra
// units on) and both price rights.
class KindWindowsTest : public LedgerTest
{
protected:
    void SetUp() override;
};
