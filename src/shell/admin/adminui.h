#pragma once
// Small builders shared by the administration windows: named buttons, the form font of the
// loaded parameters, the typed-character filter of name and search edits, and list grids over
// the data module's shared queries.
#include "core/dbo.h"
#include "widgets/desktop.h"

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

QPushButton* namedButton(QWidget* parent, const QString& objectName, const QString& text);
QLabel* namedLabel(QWidget* parent, const QString& objectName, const QString& text);
QLineEdit* namedEdit(QWidget* parent, const QString& objectName, int maxLength, bool masked = false);

// Font size of every form: cs_cs031 + 8 of the loaded parameters, applied to the program's font
// (see applyProgramFontSize), so that every window, open or opened later, has that size.
void applyFormFont(QWidget* form);

// Drops ! " % & ' , = ? @ [ \ ] ^ as they are typed (or pasted).
void filterTypedChars(QLineEdit* edit);

struct TGridColumn
{
    QString field;
    QString caption; // "" = hidden
};

// A read-only list: every field of the model not listed is hidden; listed ones get captions.
QTableView* namedGrid(QWidget* parent, const QString& objectName);
void applyGridColumns(QTableView* grid, QAbstractItemModel* model, const QList<TGridColumn>& columns);
// Index of a field's column in a model whose header holds field names (-1 when missing).
int fieldColumn(const QAbstractItemModel* model, const QString& field);

// Shows a dialog modally and returns its result. Tests install a runner that drives the dialog
// (fills its fields, clicks its buttons) instead of entering a modal loop.
int execDialog(QDialog* dialog);
using TDialogRunner = std::function<int(QDialog*)>;
// Installs a runner for the lifetime of the object; the previous one comes back after.
class DialogRunnerScope
{
public:
    explicit DialogRunnerScope(TDialogRunner runner);
    ~DialogRunnerScope();
    DialogRunnerScope(const DialogRunnerScope&) = delete;
    DialogRunnerScope& operator=(const DialogRunnerScope&) = delete;

private:
    TDialogRunner m_prev;
};

// Opens a page or file with the desktop's default program (see widgets/desktop.h); without one
// the user is told the address. Tests install a recorder instead: it takes the page as given.
void openExternal(const QString& urlOrPath);
using TExternalOpener = std::function<void(const QString&)>;
class ExternalOpenerScope : public DesktopOpenerScope
{
public:
    explicit ExternalOpenerScope(TExternalOpener opener);
};

// 确定(F5) and 取消(Esc) at the right of a dialog's last row: 取消 and Esc close the dialog, F5
// clicks 确定 (the caller connects 确定 to its save).
struct TOkCancelRow
{
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* row = nullptr;
};
TOkCancelRow okCancelRow(QDialog* dialog);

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
