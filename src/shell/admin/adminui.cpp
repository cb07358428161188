/*
 * Builders shared by the administration windows and the list window they build on. The helpers
 * make named widgets, choose and order grid columns by field name, and give dialogs an OK/Cancel
 * row. Modal dialogs and external opens go through replaceable hooks, so tests can drive them.
 * TAdminListForm fetches a shared query by name. It re-runs its SQL each time the program shows
 * the window, and closes the query when the window closes or is destroyed. Subclasses add their
 * columns and then call bindList.
 */
#include "shell/admin/adminui.h"

#include "core/prompt.h"
#include "core/session.h"
#include "widgets/appsetup.h"
#include "widgets/desktop.h"
#include "widgets/grid.h"
#include "widgets/keys.h"
#include "widgets/typedfilter.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QCloseEvent>
#include <QDir>
#include <QDialog>
#include <QFileInfo>
#include <QUrl>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

// Auto-default is off, so a focused button does not become the dialog's default and Enter does not
// click it.
QPushButton* namedButton(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

QLabel* namedLabel(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    return l;
}

// A maxLength of 0 or less keeps the edit's default limit; masked echoes the text as a password.
QLineEdit* namedEdit(QWidget* parent, const QString& objectName, int maxLength, bool masked)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// The form argument is not used: the size goes to the program font, so every window gets it.
void applyFormFont(QWidget*)
{
    // One size for every window: the program's font (a window's own font would not reach the
    // controls a style sheet has already polished).
    applyProgramFontSize(gParams.fontSize);
}

void filterTypedChars(QLineEdit* edit)
{
    installTypedCharFilter(edit);
}

QTableView* namedGrid(QWidget* parent, const QString& objectName)
{
    auto* g = new QTableView(parent);
    g->setObjectName(objectName);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(24);
    g->horizontalHeader()->setHighlightSections(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Lookup order: an SQL model's record by field name; a proxy recurses into its source; any other
// model matches horizontal headers by their Qt::UserRole text. A proxy with no source gives -1.
int fieldColumn(const QAbstractItemModel* model, const QString& field)
{
    if (const auto* sql = qobject_cast<const QSqlQueryModel*>(model))
        return sql->record().indexOf(field);
    // the list proxies here keep the columns of their source
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model))
        return proxy->sourceModel() ? fieldColumn(proxy->sourceModel(), field) : -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == field)
            return c;
    }
    return -1;
}

// Example: with columns [name "姓名", id "", code "编号"], id stays hidden, name moves to visual
// position 0 and code to 1. A field missing from the model is skipped and takes no position.
void applyGridColumns(QTableView* grid, QAbstractItemModel* model, const QList<TGridColumn>& columns)
{
    // The model is set only when it differs, so re-applying the columns to the same model does not
    // reset the view.
    if (grid->model() != model)
        grid->setModel(model);
    for (int c = 0; c < model->columnCount(); ++c)
        grid->setColumnHidden(c, true);
    QHeaderView* header = grid->horizontalHeader();
    int target = 0;
    for (const TGridColumn& col : columns) {
        const int c = fieldColumn(model, col.field);
        if (c < 0 || col.caption.isEmpty())
            continue;
        model->setHeaderData(c, Qt::Horizontal, col.caption);
        grid->setColumnHidden(c, false);
        header->moveSection(header->visualIndex(c), target++);
    }
}

namespace {
// A function-local static: one runner for the process, empty until a DialogRunnerScope installs
// one.
TDialogRunner& dialogRunner()
{
    static TDialogRunner r;
    return r;
}
} // namespace

int execDialog(QDialog* dialog)
{
    // An empty std::function tests false, so without a runner the dialog runs its own modal loop.
    if (dialogRunner())
        return dialogRunner()(dialog);
    return dialog->exec();
}

// The previous runner is kept before the new one is installed, so nested scopes restore in reverse
// order.
DialogRunnerScope::DialogRunnerScope(TDialogRunner runner) : m_prev(dialogRunner())
{
    dialogRunner() = std::move(runner);
}

DialogRunnerScope::~DialogRunnerScope()
{
    dialogRunner() = m_prev;
}

void openExternal(const QString& urlOrPath)
{
    // Without a program to open it the user learns where it is.
    openOnDesktop(urlOrPath, [urlOrPath] { showMsg(noBrowserText(QDir::toNativeSeparators(urlOrPath))); });
}

ExternalOpenerScope::ExternalOpenerScope(TExternalOpener opener)
    : DesktopOpenerScope([opener](const QUrl& url) {
          // A local-file URL reaches the recorder as a local path, any other URL as its full text;
          // the open is always reported as handled.
          opener(url.isLocalFile() ? url.toLocalFile() : url.toString());
          return true;
      })
{
}

// Only 取消 is connected here; 确定 gets just the F5 binding, and its click is left to the caller.
TOkCancelRow okCancelRow(QDialog* dialog)
{
    TOkCancelRow r;
    r.ok = namedButton(dialog, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    r.cancel = namedButton(dialog, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    QObject::connect(r.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    r.row = new QHBoxLayout;
    r.row->addStretch();
    r.row->addWidget(r.ok);
    r.row->addWidget(r.cancel);
    bindSaveKey(dialog, r.ok);
    bindEscClose(dialog);
    return r;
}

// ---------------------------------------------------------------------------------------------
// TAdminListForm

TAdminListForm::TAdminListForm(const QString& queryName, const QString& sql, QWidget* parent)
    : QDialog(parent), m_sql(sql)
{
    btn_Add = namedButton(this, QStringLiteral("btn_Add"), QStringLiteral("增加"));
    btn_Modi = namedButton(this, QStringLiteral("btn_Modi"), QStringLiteral("修改"));
    btn_Dele = namedButton(this, QStringLiteral("btn_Dele"), QStringLiteral("删除"));
    btn_Exit = namedButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    auto* top = new QHBoxLayout;
    for (QPushButton* b : {btn_Add, btn_Modi, btn_Dele, btn_Exit}) {
        b->setMinimumWidth(72);
        top->addWidget(b);
    }
    top->addStretch();

    // m_list is a QPointer, so the null checks below hold if the query object is deleted
    // elsewhere. The grid is bound later, by bindList.
    m_list = F_DataModule()->query(queryName);
    cxGridView = new TGrid(this);
    cxGridView->setObjectName(QStringLiteral("cxGridView"));
    cxGridView->setReadOnly(true);
    cxGridView->setAutoColumnWidths(true);

    m_root = new QVBoxLayout(this);
    m_root->addLayout(top);
    m_root->addWidget(cxGridView, 1);

    connect(btn_Add, &QPushButton::clicked, this, &TAdminListForm::btnAddClick);
    connect(btn_Modi, &QPushButton::clicked, this, &TAdminListForm::btnModiClick);
    connect(btn_Dele, &QPushButton::clicked, this, &TAdminListForm::btnDeleClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // A double click with a negative row is ignored.
    connect(cxGridView, &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            btnModiClick();
    });
    bindEscClose(this);
}

TAdminListForm::~TAdminListForm()
{
    // The grid is detached before the query closes, so it no longer refers to a closed query.
    cxGridView->setModel(nullptr);
    if (m_list)
        m_list->close();
}

void TAdminListForm::bindList()
{
    cxGridView->setModel(m_list);
}

void TAdminListForm::showEvent(QShowEvent* e)
{
    // Non-spontaneous shows come from the program showing the window, not from the window system
    // restoring it, so the list is re-read only then.
    if (!e->spontaneous())
        formActivate();
    QDialog::showEvent(e);
}

void TAdminListForm::closeEvent(QCloseEvent* e)
{
    if (m_list)
        m_list->close();
    QDialog::closeEvent(e);
}

void TAdminListForm::keyPressEvent(QKeyEvent* e)
{
    // Enter is swallowed before QDialog, which would otherwise click a default button or accept
    // the dialog.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // Enter (in a search box too) does not close the list
    QDialog::keyPressEvent(e);
}

void TAdminListForm::formActivate()
{
    applyFormFont(this);
    reopen();
}

void TAdminListForm::reopen()
{
    // The stored SQL is run again; the first row becomes current only when there is one.
    openQuery(m_list, m_sql);
    if (cxGridView->rowCount() > 0)
        cxGridView->setCurrentRow(0);
}

int TAdminListForm::rowCount() const
{
    return cxGridView->rowCount();
}

QString TAdminListForm::currentText(const QString& field) const
{
    // Returns an empty string when no row is current, without asking the grid for a field.
    return cxGridView->currentRow() < 0 ? QString() : cxGridView->currentText(field);
}
