#pragma once
// The list window: a row of buttons over a read-only grid of a list the core describes
// (core/db/pagedquery.h), an optional quick-search row between them, and the usual work of a
// maintenance list: 增加 / 修改 / 删除 / 退出, a double click modifying (where there is a 修改
// button), the row found again by its key after a save, a refusal shown before a delete, the
// rights of the buttons, and the list re-read when the window is shown and when a change notice
// names one of its tables.
// Enter never closes it; Esc does.
//
// A window is a configuration of it:
//   TListSpec spec;
//   spec.objectName = "F_Role";
//   spec.caption = "角色管理";
//   spec.size = {560, 420};
//   spec.columns = {{"r_sn", "角色编号", 120, TGrid::ColumnKind::Text, nullptr, TGrid::FooterKind::Count, "记录数："},
//                   {"r_name", "角色名称", 300}};
//   spec.query = &roleList;                       // a core function returning TSelect
//   spec.buttons = TListWindow::maintenanceButtons();
//   spec.deleteQuestion = "您确定要删除选中的角色吗？";
//   class TF_Role : public TListWindow {
//       TF_Role(QWidget* parent) : TListWindow(roleListSpec(), parent) {}
//       QVariant addRow() override;               // runs the add dialog, returns the new row's key
//       TOutcome modifyRefusal() override;        // why the current row may not be modified
//       void modifyRow() override;                // runs the modify dialog on the current row
//       TOutcome deleteRefusal() override;        // why the current row may not go
//       void deleteRow() override;                // deletes it (a core function)
//   };
// A dialog the window opens takes its mode and keys as constructor arguments (TF_Admin_Modi(id));
// the hand-off slots are set only where other windows read them.
#include "core/db/pagedquery.h"
#include "core/db/sqlquery.h"
#include "forms/formkit.h"
#include "widgets/grid.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QMenu;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// A button of the top row.
struct TListButton
{
    enum class Role
    {
        Add,    // btnAddClick
        Modify, // btnModiClick
        Delete, // btnDeleClick
        Exit,   // closes the window
        Other,  // connected by the window (button(name))
        Menu    // a button that drops down a menu; the window adds its items (buttonMenu(name))
    };
    QString objectName;
    QString caption;
    Role role = Role::Other;
    int key = 0; // a function key that clicks it (0 = none: 增加 and 修改 still take F8 and F9)
    // The right the button needs (column of jxc_role, 1-based position); without it the button
    // is hidden. An empty column needs no right.
    QString rightColumn;
    int rightPosition = 0;
};

// A column of the grid.
struct TListColumn
{
    QString field;
    QString caption;
    int width = 80;
    TGrid::ColumnKind kind = TGrid::ColumnKind::Text;
    // Number format (a setter of core/ui/columnformat.h), applied at each activation, since the
    // decimals parameters may change in between.
    void (*format)(TColumnFormat&) = nullptr;
    TGrid::FooterKind footer = TGrid::FooterKind::None;
    QString footerText;
    bool hidden = false; // in the grid, not shown (its field still read)
};

// The quick-search row: an edit and its button; the list keeps the rows where any of the fields
// contains the typed text (any case). No fields, no row.
struct TQuickSearch
{
    QStringList fields;
    QString label;
    QString editName = QStringLiteral("tkey");
    int editLength = 32;
    QString buttonName = QStringLiteral("btnSearch2");
    QString buttonCaption = QStringLiteral("查询(F2)");
    int key = Qt::Key_F2;
    // The form the list's names are stored in (safeText when none), so that the key compares
    // with them as the user typed it: a name saved through safeTextLite keeps its ( ) + - /.
    QString (*storedForm)(const QString&) = nullptr;
};

struct TListSpec
{
    QString objectName;
    QString caption;
    QSize size{720, 480};
    QString gridName = QStringLiteral("cxGridView");
    QList<TListColumn> columns;
    // The list's statement, asked at every re-read (so a window's filters take part). The
    // statement's key is the column a row is found again by. A window whose statement reads
    // its own controls sets it with setQuery once they exist.
    std::function<TSelect()> query;
    QList<TListButton> buttons;
    TQuickSearch search;
    // Asked (信息提醒, Yes/No) before a row is deleted; "" deletes without asking. The row is
    // gone for good, so No is the box's default answer.
    QString deleteQuestion;
    // Re-reads keep the current row (found again by its key) instead of going to the first.
    bool keepRow = false;
};

class TListWindow : public QDialog
{
    Q_OBJECT
public:
    // 增加 / 修改 / 删除 / 退出, no rights of their own.
    static QList<TListButton> maintenanceButtons();

    ~TListWindow() override;

    // At every showing: the form font, the rights of the buttons, the column formats, the list
    // re-read with its first row current.
    virtual void formActivate();
    void btnAddClick();
    void btnModiClick();
    void btnDeleClick();
    void btnSearchClick();

    // Reads the list again (the current row becomes the first).
    void reread();
    int rowCount() const;
    // Rows of the whole list, loaded or not.
    int totalRowCount() const;
    // Field of the current row ("" when no row is current).
    QString currentText(const QString& field) const;
    QVariant currentKey() const;
    // Makes the row whose key (or the given field) has the value current; false when none.
    bool locateKey(const QVariant& key);
    bool locate(const QString& field, const QString& text);

    TGrid* grid() const { return m_grid; }
    TPagedQuery* list() const { return m_list; }
    QAbstractButton* button(const QString& objectName) const;
    QMenu* buttonMenu(const QString& objectName) const;
    QLineEdit* searchEdit() const { return m_searchEdit; }
    const TListSpec& spec() const { return m_spec; }

protected:
    explicit TListWindow(const TListSpec& spec, QWidget* parent = nullptr);

    // The hooks a window fills; the kit shows refusals, re-reads and finds the row again.
    // Runs the add dialog; the key of the row it saved (found after the re-read), or an invalid
    // value to stay on the first row.
    virtual QVariant addRow() { return {}; }
    // Why the current row may not be modified (checked before the dialog opens).
    virtual TOutcome modifyRefusal() { return TOutcome::ok(); }
    // Runs the modify dialog on the current row.
    virtual void modifyRow() {}
    // Why the current row may not be deleted (shown before the question).
    virtual TOutcome deleteRefusal() { return TOutcome::ok(); }
    virtual void deleteRow() {}

    void setQuery(std::function<TSelect()> query) { m_spec.query = std::move(query); }

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // The window's own rows go here (a filter row), between the buttons and the grid.
    QVBoxLayout* m_root = nullptr;

private:
    void applyRights();
    void keepRowAcrossNotice();

    TListSpec m_spec;
    TGrid* m_grid = nullptr;
    TPagedQuery* m_list = nullptr;
    QHash<QString, QAbstractButton*> m_buttons;
    QLineEdit* m_searchEdit = nullptr;
    bool m_modifies = false; // a 修改 button: a double click modifies too
    bool m_explicitRead = false;
    QVariant m_keyBeforeReset;
};
