#pragma once
// The list shape the administration windows not yet on the forms kit share; the general
// builders are in forms/formkit.h.
#include "core/dbo.h"
#include "forms/formkit.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractItemModel;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;
class TGrid;

// An administration list over a shared query of the data module: the 增加 / 修改 / 删除 / 退出
// row over a read-only grid, the list re-read whenever the window is shown, a double click
// modifying the row, and the query closed when the window closes or goes. The subclass adds
// its columns and the work of the three buttons.
class TAdminListForm : public QDialog
{
    Q_OBJECT
public:
    ~TAdminListForm() override;

    virtual void formActivate();
    virtual void btnAddClick() = 0;
    virtual void btnModiClick() = 0;
    virtual void btnDeleClick() = 0;

    int rowCount() const;
    // Field of the current row ("" when no row is current).
    QString currentText(const QString& field) const;

protected:
    TAdminListForm(const QString& queryName, const QString& sql, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Re-reads the list and makes its first row current.
    void reopen();
    // Binds the grid to the list once its columns are added.
    void bindList();

    QPointer<TSharedQuery> m_list;
    QString m_sql;
    TGrid* cxGridView = nullptr;
    QPushButton* btn_Add = nullptr;
    QPushButton* btn_Modi = nullptr;
    QPushButton* btn_Dele = nullptr;
    QPushButton* btn_Exit = nullptr;
    QVBoxLayout* m_root = nullptr;
};
