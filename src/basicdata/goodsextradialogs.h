#pragma once
// The small dialogs of the goods dialogs' lists: an extra unit (TF_Spxxgl_Dw, "辅助单位设置"), an
// extra barcode (TF_Spxxgl_Tm, "一品多码设置") and a bill-of-materials line (TF_Spxxgl_Sele,
// "添加配料" / "修改配料"). Each is built from a field table, runs modally and writes through
// the goods core; the opener refreshes its list afterwards.
#include "core/basicdata/goodsunits.h"
#include "forms/fieldtable.h"

// What the opening goods dialog shows that the unit and barcode dialogs check against.
struct TExtraRowContext
{
    TExtraRowMode mode = TExtraRowMode::AddPending;
    qint64 rowId = 0;        // the row to change (modify modes)
    TExtraRowOwner owner;    // main unit, main barcode, goods number
    TExtraUnit goodsPrices;  // the add dialog's prices a new unit's factor scales
};

class TF_Spxxgl_Dw : public TEditDialog
{
    Q_OBJECT
public:
    TF_Spxxgl_Dw(const TExtraRowContext& context, QWidget* parent = nullptr);

protected:
    TOutcome save(const TRecord& values) override;

private:
    void fillUnits(const QString& select);
    void comDwChange();
    void factorEdited();
    TExtraRowContext m_ctx;
};

class TF_Spxxgl_Tm : public TEditDialog
{
    Q_OBJECT
public:
    TF_Spxxgl_Tm(const TExtraRowContext& context, QWidget* parent = nullptr);

protected:
    TOutcome save(const TRecord& values) override;

private:
    TExtraRowContext m_ctx;
};

// The line dialog: mode "add" adds the component in the slot g_sn under `context`, "modi"
// changes the quantity of line lineId.
class TF_Spxxgl_Sele : public TEditDialog
{
    Q_OBJECT
public:
    TF_Spxxgl_Sele(const QString& mode, const QString& component, const QString& context, qint64 lineId,
                   QWidget* parent = nullptr);

protected:
    TOutcome save(const TRecord& values) override;

private:
    QString m_mode, m_component, m_context;
    qint64 m_lineId = 0;
};

// The unit, colour and shelf lists the goods dialogs open for "增加新单位..." and their buttons.
// Their windows register here; the opener then refills its list and selects the name handed
// back ("" when nothing was chosen). Without a registered window the button says the function
// is not available yet.
#include "core/basicdata/goodsdict.h"
#include <functional>
using TGoodsDictListOpener = std::function<QString(QWidget* parent, TGoodsDict dict)>;
void setGoodsDictListOpener(TGoodsDictListOpener opener);
QString openGoodsDictList(QWidget* parent, TGoodsDict dict);
