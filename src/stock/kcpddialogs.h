#pragma once
// The stocktaking window's dialogs: the quantity dialog (one counted quantity), the goods picker
// (goods with their stock into the basket, then into the sheet), the Excel import of counted
// quantities and the change of a pending sheet's date.
#include "core/documents/stocktaking.h"
#include "forms/changedatedialog.h"
#include "forms/goodspicker.h"
#include "forms/lineimport.h"
#include "forms/linedialog.h"

// "盘点商品设置": the counted quantity of an entry or pending line or of a basket row.
class TF_Kcpd_Sele : public TLineDialog
{
    Q_OBJECT
public:
    TF_Kcpd_Sele(TStocktakingTarget target, const QString& goods, qint64 rowId, QWidget* parent);

protected:
    TLineDialogValues load() override;
    TDocOutcome save(const TLineDialogValues& v) override;
    void openHistory(TSharedQuery*) override {}
    QString historyQuery() const override { return QString(); }
    double amountOf(double, double) const override { return 0; }
    void shown(const TLineDialogValues& v) override;

private:
    TStocktakingTarget m_target;
    QString m_goods;
    qint64 m_rowId;
    double m_bookQty = 0; // the stock shown when the dialog opened
};

// "盘点商品添加": goods with their stock into the entry sheet (pendingNumber empty) or a pending sheet.
class TF_Kcpd_Add : public TGoodsPicker
{
    Q_OBJECT
public:
    TF_Kcpd_Add(TEntryDoc* entry, const QString& pendingNumber, QWidget* parent);
    // init() and what the stocktaking shows differently once the lists are loaded.
    void prepare();

protected:
    QList<QVariantList> goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                  const QString& sortField, bool desc, int offset, int limit) override;
    int goodsCount(const QString& search, bool partnerOnly, const QString& category) override;
    TDocOutcome addDirect(const QStringList& goods, double qty) override;
    bool confirmDuplicate(const QString& goods) override;
    void runLineDialog(const QString& goods, qint64 rowId) override;
    void openBasket(TSharedQuery* q) override { openStocktakingBasket(q); }
    TDocOutcome commit() override { return commitStocktakingBasket(m_pending.isEmpty() ? m_entry : nullptr, m_pending); }

private:
    QString targetNumber() const { return m_pending.isEmpty() ? m_entry->number : m_pending; }
    TEntryDoc* m_entry;
    QString m_pending;
};

// "盘点数据导入": counted quantities (column A) of goods numbers (column B) into the entry sheet.
class TF_Kcpd_Import : public TLineImportDialog
{
    Q_OBJECT
public:
    TF_Kcpd_Import(TEntryDoc* doc, QWidget* parent);

protected:
    TDocOutcome stage(const QList<QStringList>& dataRows, TLineImportRun* run) override
    {
        return stageStocktakingImport(dataRows, run);
    }
    void openStaging(TSharedQuery* q) override { openStocktakingStaging(q); }
    TDocOutcome commit(const TLineImportRun& run) override { return commitStocktakingImport(*m_doc, run); }

private:
    TEntryDoc* m_doc;
};

// "修改开单日期" of a pending stocktaking sheet: the date only, with the number of that date.
class TF_ModiDate : public TChangeDateDialog
{
    Q_OBJECT
public:
    explicit TF_ModiDate(QWidget* parent);

protected:
    TDocOutcome saveChange(const QString& number, const QString& date, const QString&, const QString&) override
    {
        return changeStocktakingDate(openNumber(), number, date);
    }
};
