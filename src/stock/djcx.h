#pragma once
// 单据查询: the audited stock documents of a period with the goods lines of the selected one,
// narrowed by a text in the number or the note, and the document's preview.
#include "forms/listwindow.h"

class QLabel;
class TDateEdit;

class TF_Djcx : public TListWindow
{
    Q_OBJECT
public:
    explicit TF_Djcx(QWidget* parent = nullptr);
    ~TF_Djcx() override;

    void formActivate() override;
    void btnSearch3Click();
    void btnChakan2Click();
    // Lists the lines of the current document (none and an empty label without one).
    void showLines();

    TGrid* linesGrid() const { return cxGrid2View; }
    QMenu* dateMenu() const { return m_dateMenu; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QLineEdit* tname = nullptr;
    TDateEdit* tdate1 = nullptr;
    TDateEdit* tdate2 = nullptr;
    QMenu* m_dateMenu = nullptr;
    QLabel* m_linesLabel = nullptr;
    QWidget* m_linesPanel = nullptr;
    TGrid* cxGrid2View = nullptr;
    TPagedQuery* Q_Djcx2 = nullptr;
    // the search the list shows
    QString m_searchFrom;
    QString m_searchTo;
    QString m_searchKey;
};
