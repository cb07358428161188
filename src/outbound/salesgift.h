#pragma once
// The sales window's gift line dialog "商品信息(商品赠送)", gift goods picker "增加商品(商品赠送)"
// and line import "销售单数据导入": the kit's line dialog, goods picker and positional import
// configured with the gift and import calls of core/documents/sales.h.
#include "core/documents/sales.h"
#include "forms/goodspicker.h"
#include "forms/linedialog.h"
#include "forms/lineimport.h"

// The sale the dialogs write into: its number (entry or pending) and the customer and date that
// cost its lines.
struct TSaleDialogTarget
{
    bool pending = false;
    QString number;
    TSaleTarget target;
};
// From the hand-off slots the sales window sets (see outbound/salesentry.h).
TSaleDialogTarget saleDialogTargetFromHandOff();

class TF_Spxs_Sele2 : public TLineDialog
{
    Q_OBJECT
public:
    TF_Spxs_Sele2(TSaleLineMode mode, const QString& goods, qint64 rowId, const TSaleTarget& target, QWidget* parent);

protected:
    TLineDialogValues load() override;
    TDocOutcome save(const TLineDialogValues& v) override;
    void openHistory(TSharedQuery* q) override;
    QString historyQuery() const override { return QStringLiteral("Q_XsLs"); }
    double amountOf(double, double) const override { return 0; }
    bool pricesVisible() const override;

private:
    TSaleLineMode m_mode;
    QString m_goods;
    qint64 m_rowId;
    TSaleTarget m_target;
    double m_stock = 0;
};

class TF_Spxs_Add2 : public TGoodsPicker
{
    Q_OBJECT
public:
    TF_Spxs_Add2(TEntryDoc* entry, const TSaleDialogTarget& target, QWidget* parent);

protected:
    QList<QVariantList> goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                  const QString& sortField, bool desc, int offset, int limit) override;
    int goodsCount(const QString& search, bool partnerOnly, const QString& category) override;
    TDocOutcome addDirect(const QStringList& goods, double qty) override;
    bool confirmDuplicate(const QString& goods) override;
    void runLineDialog(const QString& goods, qint64 rowId) override;
    // "添加新商品(&W)": a new goods item, then straight into the gift line dialog
    void runNewGoods() override;
    TDocOutcome commit() override;

private:
    TSalePickerFilter filter(const QString& search, const QString& category) const;
    TEntryDoc* m_entry;
    TSaleDialogTarget m_target;
};

class TF_Spxs_Import : public TLineImportDialog
{
    Q_OBJECT
public:
    TF_Spxs_Import(TEntryDoc* doc, QWidget* parent);

protected:
    TDocOutcome stage(const QList<QStringList>& dataRows, TLineImportRun* run) override { return stageSaleImport(dataRows, run); }
    void openStaging(TSharedQuery* q) override { openSaleImportStaging(q); }
    TDocOutcome commit(const TLineImportRun& run) override { return commitSaleImport(*m_doc, run); }

private:
    TEntryDoc* m_doc;
};
