#pragma once
// Small builders shared by the administration windows: named buttons, the form font of the
// loaded parameters, the typed-character filter of name and search edits, and list grids over
// the data module's shared queries.
#include <QList>
#include <functional>
#include <QString>

class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

QPushButton* namedButton(QWidget* parent, const QString& objectName, const QString& text);
QLabel* namedLabel(QWidget* parent, const QString& objectName, const QString& text);
QLineEdit* namedEdit(QWidget* parent, const QString& objectName, int maxLength, bool masked = false);

// Font size of every form: cs_cs031 + 8 of the loaded parameters.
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

class QDialog;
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

// Opens a page or file with the desktop's default program; tests install a recorder instead.
void openExternal(const QString& urlOrPath);
using TExternalOpener = std::function<void(const QString&)>;
class ExternalOpenerScope
{
public:
    explicit ExternalOpenerScope(TExternalOpener opener);
    ~ExternalOpenerScope();
    ExternalOpenerScope(const ExternalOpenerScope&) = delete;
    ExternalOpenerScope& operator=(const ExternalOpenerScope&) = delete;

private:
    TExternalOpener m_prev;
};
