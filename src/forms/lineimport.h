#pragma once
// The positional import of document lines from the first sheet of a workbook, in two steps:
// "第一步：准备导入数据" reads and checks every row into the operator's staging rows, "选择要导入的
// 商品" shows them with their check (correct, importable with a remark, not importable) and
// "导入(F5)" moves the importable ones into the document. A kind gives the hooks: staging, the
// staging list and the commit; the template it offers lies under 模板文件.
#include "core/documents/lineimport.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;
class TGrid;

class TLineImportDialog : public QDialog
{
    Q_OBJECT
public:
    ~TLineImportDialog() override;
    void init();
    void btnOpenClick();
    void btnNextClick();
    void btnPrevClick();
    void btnImportClick();
    TGrid* stagingGrid() const { return m_grid; }
    const TLineImportRun& run() const { return m_run; }

protected:
    // templateFile: the workbook under 模板文件 the link opens; statusField: the staging column of
    // the check code; stagingQuery: the shared query of the staging list
    TLineImportDialog(const QString& objectName, const QString& caption, const QString& templateFile,
                      const QString& statusField, const QString& stagingQuery, QWidget* parent);
    virtual TDocOutcome stage(const QList<QStringList>& dataRows, TLineImportRun* run) = 0;
    virtual void openStaging(TSharedQuery* q) = 0;
    // value: the result text to show
    virtual TDocOutcome commit(const TLineImportRun& run) = 0;
    // Empties the staging table (the shared one of the goods imports by default).
    virtual void clearStaging();
    // The kind's own instructions of the first step (its workbook's columns).
    void setInstructions(const QString& text);
    // The usual instructions with the kind's columns, in their order, and their rules
    // ("商品编号、商品名称、单价、数量、备注，数量必须大于0" by default).
    void setColumnsText(const QString& columns);
    // The kind's own title of the second step and the caption before its legend ("" none).
    void setStepTwoTexts(const QString& title, const QString& legendCaption);
    // N and P go to the next step and back as 下一步(&N) and 上一步(&P) do (Alt+N and Alt+P do
    // anyway), for the kinds that take the plain letters.
    void bindStepKeys();

private:
    QLabel* m_notes = nullptr;
    QLabel* m_stepTwoTitle = nullptr;
    QLabel* m_legendCaption = nullptr;
    QString m_template;
    QString m_stagingQuery;
    QStackedWidget* m_steps = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_prev = nullptr;
    TGrid* m_grid = nullptr;
    TLineImportRun m_run;
};
