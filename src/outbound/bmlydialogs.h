#pragma once
// The dialogs of the department issue window: the line dialog "领用商品设置", the goods picker
// "领用商品添加" and the Excel import "部门领用单数据导入". Each is the document kit's shape
// configured with the issue's calls of core/documents/deptissue.h: lines priced at cost and tested against
// the stock. Also what the issue window and the return window (outbound/bmth.h), which works on
// the issue tables, share: their frame settings, line-dialog hand-off and own lists.
#include "core/documents/deptissue.h"
#include "core/db/schema.h"
#include "forms/formkit.h"
#include "forms/goodspicker.h"
#include "forms/linedialog.h"
#include "forms/lineimport.h"
#include "inbound/deptwindow.h"

#include <utility>

// Gives the kit's controls the names the issue's windows know them by (from -> to; a missing one
// is passed over).
void renameChildren(QObject* root, const QList<std::pair<const char*, const char*>>& names);
// The frame settings the issue and the return window start from: the department frame with the
// shared queries of the issue tables, which hold the returns too, the department maintenance
// behind 添加(F8) opened as the issue window's, and the names and captions both give the frame's
// department key, audit and unpost controls.
TDocWindowSpec deptIssueTablesSpec();
// The hand-off the issue's and the return's line dialogs read while they run: the mode of the
// target (bmly the entry line, bmly_modi2 a pending line, bmly_add a new and bmly_modi a basket
// row) and the key of the goods or the issue line; the end clears both.
void beginDeptLineHandOff(TLineTarget target, const QString& key);
void endDeptLineHandOff();
// Runs the line dialog Dialog(target, args...) under that hand-off.
template <class Dialog, class... Args>
void execDeptLineDialog(TLineTarget target, const QString& key, Args&&... args)
{
    beginDeptLineHandOff(target, key);
    Dialog dlg(target, std::forward<Args>(args)...);
    dlg.init();
    execDialog(&dlg);
    endDeptLineHandOff();
}

// 领用商品设置: one entry or pending line, or a basket row of the picker, at the goods' cost on
// costDate (the entry's date, or the pending issue's).
class TF_Bmly_Sele : public TLineDialog
{
    Q_OBJECT
public:
    TF_Bmly_Sele(TLineTarget target, const QString& goods, qint64 rowId, const QString& costDate, QWidget* parent);
    // "查看图片(F4)"
    void btnPicClick();

protected:
    TLineDialogValues load() override;
    TDocOutcome save(const TLineDialogValues& v) override;
    void openHistory(TSharedQuery*) override {}
    QString historyQuery() const override { return QString(); }
    double amountOf(double price, double qty) const override { return amountByTotals(price * qty); }
    std::optional<double> priceForUnit(const QString& unit) override;

private:
    TLineTarget m_target;
    QString m_goods;
    qint64 m_rowId;
    QString m_costDate;
};

// 领用商品添加: goods at their cost into the entry issue (pendingNumber empty) or a pending issue.
class TF_Bmly_Add : public TDeptGoodsPicker
{
    Q_OBJECT
public:
    TF_Bmly_Add(TEntryDoc* entry, const QString& pendingNumber, QWidget* parent);

protected:
    QList<QVariantList> goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                  const QString& sortField, bool desc, int offset, int limit) override;
    int goodsCount(const QString& search, bool partnerOnly, const QString& category) override;
    TDocOutcome addDirect(const QStringList& goods, double qty) override;
    void runLineDialog(const QString& goods, qint64 rowId) override;
    TDocOutcome commit() override { return commitDeptIssueBasket(m_entry, m_pending); }

private:
    QString costDate() const;
    TEntryDoc* m_entry;
    QString m_pending;
};

// 部门领用单数据导入: lines of the entry issue from the first sheet of a workbook.
class TF_Bmly_Import : public TLineImportDialog
{
    Q_OBJECT
public:
    TF_Bmly_Import(TEntryDoc* doc, QWidget* parent);

protected:
    TDocOutcome stage(const QList<QStringList>& dataRows, TLineImportRun* run) override
    {
        return stageDeptIssueImport(dataRows, m_doc->date, run);
    }
    void openStaging(TSharedQuery* q) override { openDeptIssueImportStaging(q); }
    TDocOutcome commit(const TLineImportRun& run) override { return commitDeptIssueImport(*m_doc, run); }

private:
    TEntryDoc* m_doc;
};
