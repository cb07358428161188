// The settings every document window gives the frame, written out as text and compared with the
// stored record in doc_window_specs.txt: every column of every grid (field, caption, width, format,
// footer and the other members) and the spec's names, captions, rights and flags. The windows'
// column tables and shared settings are made by shared builders; this record pins that they still
// come out exactly as each window has them. ORV_RECORD_SPECS=1 writes the record anew (then read
// the diff).
#include "forms/docwindow.h"
#include "inbound/cgjh.h"
#include "inbound/cgth.h"
#include "inbound/scrk.h"
#include "outbound/bmly.h"
#include "outbound/bmth.h"
#include "outbound/spxs.h"
#include "outbound/xsth.h"
#include "stock/kcpd.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// The record is read from and written to the source tree rather than the build tree, so record
// mode rewrites the checked-in file that later runs compare against.
const QString kRecord = QStringLiteral(ORV_SOURCE_DIR "/tests/docwindow_specs/doc_window_specs.txt");

// Backslashes are doubled before newlines are turned into backslash-n. The reverse order would
// double the backslash just added. This keeps each text on one record line: a caption a, newline,
// b is written as "a\nb".
QString quoted(const QString& s)
{
    QString t = s;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

// Values the switch does not name fall through to "?" followed by the integer, so a new format
// shows up as a readable diff line instead of an empty field.
QString formatName(TDocColumn::Format f)
{
    switch (f) {
    case TDocColumn::Format::None:
        return QStringLiteral("none");
    case TDocColumn::Format::Money:
        return QStringLiteral("money");
    case TDocColumn::Format::Qty:
        return QStringLiteral("qty");
    }
    return QStringLiteral("?%1").arg(int(f));
}

// Same scheme as formatName: an unnamed footer kind is written as "?" plus its integer value.
QString footerName(TGrid::FooterKind k)
{
    switch (k) {
    case TGrid::FooterKind::None:
        return QStringLiteral("none");
    case TGrid::FooterKind::Sum:
        return QStringLiteral("sum");
    case TGrid::FooterKind::Count:
        return QStringLiteral("count");
    case TGrid::FooterKind::Text:
        return QStringLiteral("text");
    case TGrid::FooterKind::Custom:
        return QStringLiteral("custom");
    }
    return QStringLiteral("?%1").arg(int(k));
}

// Writes one header line with the count, then one line per column in list order, so reordering a
// window's columns changes the record even when no column changes. The " hidden=yes" suffix is
// added only for hidden columns, so visible columns carry no hidden field at all.
QStringList columnLines(const QString& name, const QList<TDocColumn>& cols)
{
    // For example, a three-column entry grid gives the line "  entryColumns: 3 columns".
    QStringList out{QStringLiteral("  %1: %2 columns").arg(name).arg(cols.size())};
    for (const TDocColumn& c : cols)
        out << QStringLiteral("    %1 %2 width=%3 format=%4 footer=%5 footerText=%6 editable=%7 param=%8 price=%9 "
                              "footerSumOf=%10")
                       .arg(c.field, quoted(c.caption))
                       .arg(c.width)
                       .arg(formatName(c.format), footerName(c.footer), quoted(c.footerText), yesNo(c.editable),
                            quoted(c.param), yesNo(c.price), quoted(c.footerSumOf))
                   + (c.hidden ? QStringLiteral(" hidden=yes") : QString());
    return out;
}

// QHash iteration order is unspecified and may differ between runs, so the keys are sorted first
// to keep the record's line order stable.
QStringList hashLines(const QString& name, const QHash<QString, QString>& h)
{
    QStringList keys = h.keys();
    std::sort(keys.begin(), keys.end());
    QStringList out{QStringLiteral("  %1: %2").arg(name).arg(keys.size())};
    for (const QString& k : keys)
        out << QStringLiteral("    %1 = %2").arg(k, quoted(h.value(k)));
    return out;
}

// Produces no spaces: {3,7} gives "[3,7]" and an empty list gives "[]".
QString intList(const QList<int>& l)
{
    QStringList s;
    for (int i : l)
        s << QString::number(i);
    return QLatin1Char('[') + s.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Each item is quoted, so an empty list "[]" and a list holding one empty text "[\"\"]" stay
// distinguishable.
QString textList(const QStringList& l)
{
    QStringList s;
    for (const QString& t : l)
        s << quoted(t);
    return QLatin1Char('[') + s.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The spec's plain data; the core calls and the partner maintenance functions are code, not data.
QStringList specLines(const QString& window, const TDocWindowSpec& s)
{
    // Each window's block opens with "== " plus its label. The test uses that prefix to name the
    // window of a differing line, and every other line here is indented by two spaces so it never
    // matches.
    QStringList out{QStringLiteral("== ") + window};
    // The three helpers share the same "  name = value" layout and differ only in how the value is
    // written: quoted text, yes/no, or a bare integer.
    const auto text = [&out](const char* name, const QString& v) {
        out << QStringLiteral("  %1 = %2").arg(QLatin1String(name), quoted(v));
    };
    const auto flag = [&out](const char* name, bool v) { out << QStringLiteral("  %1 = %2").arg(QLatin1String(name), yesNo(v)); };
    const auto number = [&out](const char* name, int v) { out << QStringLiteral("  %1 = %2").arg(QLatin1String(name)).arg(v); };
    text("objectName", s.objectName);
    text("caption", s.caption);
    out << QStringLiteral("  tabCaptions = ") + textList(s.tabCaptions);
    text("numberLabel", s.numberLabel);
    text("listModeEntry", s.listModeEntry);
    text("listModePending", s.listModePending);
    text("partnerCaption", s.partnerCaption);
    text("partnerAll", s.partnerAll);
    text("partnerCurrent", s.partnerCurrent);
    text("unpostOnlyInList", s.unpostOnlyInList);
    text("returnOnlyInList", s.returnOnlyInList);
    flag("entryTextFiltered", s.entryTextFiltered);
    text("pendingNote", s.pendingNote);
    flag("salePrices", s.salePrices);
    text("tplPending", s.tplPending);
    text("tplDocList", s.tplDocList);
    text("tplSummary", s.tplSummary);
    text("tplDetail", s.tplDetail);
    text("pendingPartnerField", s.pendingPartnerField);
    const TPartnerSource& p = s.partnerSource;
    // The seven partner-source members go on one line in this fixed order, so any change to the
    // source shows as a single differing line.
    out << QStringLiteral("  partnerSource = ")
               + textList({p.table, p.displayField, p.keyField, p.filter, p.caption, p.comboName, p.dialogName});
    number("rightOldGoods", s.rightOldGoods);
    number("rightNewGoods", s.rightNewGoods);
    number("rightAudit", s.rightAudit);
    number("rightUnpost", s.rightUnpost);
    number("rightDeleteDoc", s.rightDeleteDoc);
    number("rightPendingAdd", s.rightPendingAdd);
    number("rightQueryTab", s.rightQueryTab);
    number("rightPendingEdit", s.rightPendingEdit);
    out << QStringLiteral("  rightsReturn = ") + intList(s.rightsReturn);
    text("qEntry", s.qEntry);
    text("qPending", s.qPending);
    text("qPendingLines", s.qPendingLines);
    text("qDocList", s.qDocList);
    text("qSummary", s.qSummary);
    text("qDetail", s.qDetail);
    text("qLower", s.qLower);
    text("qPartners", s.qPartners);
    text("qLowerSummary", s.qLowerSummary);
    text("docListNumberField", s.docListNumberField);
    text("docListPartnerField", s.docListPartnerField);
    // Both hashes go through hashLines, so their entries are listed by sorted key whatever order
    // the spec filled them in.
    out << hashLines(QStringLiteral("objectNames"), s.objectNames);
    out << hashLines(QStringLiteral("captions"), s.captions);
    text("partnerHint", s.partnerHint);
    flag("barcodeEntry", s.barcodeEntry);
    flag("newGoodsButton", s.newGoodsButton);
    flag("importButton", s.importButton);
    flag("externalNumber", s.externalNumber);
    flag("inPlaceEdit", s.inPlaceEdit);
    flag("partnerOrderChoice", s.partnerOrderChoice);
    flag("pendingPartnerFilter", s.pendingPartnerFilter);
    flag("pendingCaptionsAbove", s.pendingCaptionsAbove);
    flag("queryKey", s.queryKey);
    flag("queryPartnerOnTyping", s.queryPartnerOnTyping);
    flag("queryPartnerButton", s.queryPartnerButton);
    text("totalCaption", s.totalCaption);
    text("settlementText", s.settlementText);
    flag("partnerLockedWithLines", s.partnerLockedWithLines);
    text("partnerChangeNote", s.partnerChangeNote);
    flag("keepsLastDate", s.keepsLastDate);
    flag("rangeFromLastMonth", s.rangeFromLastMonth);
    flag("f2RunsQuery", s.f2RunsQuery);
    flag("pickerKeyOnEveryTab", s.pickerKeyOnEveryTab);
    flag("f5AlwaysSaves", s.f5AlwaysSaves);
    flag("partnerField", s.partnerField);
    flag("paymentRow", s.paymentRow);
    out << QStringLiteral("  pendingMenu = ") + textList(s.pendingMenu);
    flag("pendingLinesMenu", s.pendingLinesMenu);
    flag("modifyPartnerKeyNeedsPanel", s.modifyPartnerKeyNeedsPanel);
    // The column tables come last and in this fixed order; each table starts with its own count
    // line.
    out << columnLines(QStringLiteral("entryColumns"), s.entryColumns);
    out << columnLines(QStringLiteral("pendingColumns"), s.pendingColumns);
    out << columnLines(QStringLiteral("pendingLineColumns"), s.pendingLineColumns);
    out << columnLines(QStringLiteral("docListColumns"), s.docListColumns);
    out << columnLines(QStringLiteral("summaryColumns"), s.summaryColumns);
    out << columnLines(QStringLiteral("detailColumns"), s.detailColumns);
    out << columnLines(QStringLiteral("lowerColumns"), s.lowerColumns);
    out << columnLines(QStringLiteral("lowerSummaryColumns"), s.lowerSummaryColumns);
    out << columnLines(QStringLiteral("partnerColumns"), s.partnerColumns);
    return out;
}

TEST(DocWindowSpecs, EveryWindowGivesTheRecordedSettings)
{
    // The list order fixes the order of blocks in the record. Production receipt and rework both
    // come from TProductionWindow::makeSpec, with false and true.
    const QList<std::pair<QString, TDocWindowSpec>> windows = {
        {QStringLiteral("采购入库 TF_Cgjh"), TF_Cgjh::makeSpec()},
        {QStringLiteral("采购退货 TF_Cgth"), TF_Cgth::makeSpec()},
        {QStringLiteral("生产入库 TProductionWindow"), TProductionWindow::makeSpec(false)},
        {QStringLiteral("次品返工 TProductionWindow"), TProductionWindow::makeSpec(true)},
        {QStringLiteral("部门领用 TF_Bmly"), TF_Bmly::makeSpec()},
        {QStringLiteral("部门退回 TF_Bmth"), TF_Bmth::makeSpec()},
        {QStringLiteral("商品销售 TF_Spxs"), TF_Spxs::makeSpec()},
        {QStringLiteral("顾客退货 TF_Xsth"), TF_Xsth::makeSpec()},
        {QStringLiteral("库存盘点 TF_Kcpd"), TF_Kcpd::makeSpec()},
    };
    QStringList record;
    for (const auto& [name, spec] : windows)
        record << specLines(name, spec);
    // Because of the trailing newline, splitting yields an empty last element, matching a record
    // file written by this same code.
    const QString actual = record.join(QLatin1Char('\n')) + QLatin1Char('\n');

    QFile f(kRecord);
    // Record mode writes the file and returns before comparing, so that run passes whatever the
    // settings are.
    if (qEnvironmentVariableIntValue("ORV_RECORD_SPECS") == 1) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(actual.toUtf8());
        return;
    }
    // When the record cannot be opened, the failure message names its path.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(kRecord);
    const QStringList expected = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    // the first difference is reported with its window, which a comparison of the whole texts would bury
    QString window;
    // The loop runs to the longer list. QStringList::value gives an empty string past the end, so
    // an extra or missing line is reported as a difference against an empty line rather than read
    // out of range.
    for (int i = 0; i < std::max(expected.size(), got.size()); ++i) {
        // The window is taken from the actual output, so the report names the block being produced
        // at the differing line.
        if (got.value(i).startsWith(QStringLiteral("== ")))
            window = got.value(i);
        // ASSERT_EQ stops at the first difference. The line number is 1-based, matching a text
        // editor's numbering of the record file.
        ASSERT_EQ(got.value(i).toStdString(), expected.value(i).toStdString())
            << "line " << i + 1 << " under " << window.toStdString();
    }
}

} // namespace
