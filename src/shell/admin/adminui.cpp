#include "shell/admin/adminui.h"

#include "core/session.h"
#include "widgets/typedfilter.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QUrl>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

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

void applyFormFont(QWidget* form)
{
    if (gParams.fontSize < 8 || gParams.fontSize > 12)
        return;
    QFont f = form->font();
    if (f.pointSize() != gParams.fontSize) {
        f.setPointSize(gParams.fontSize);
        form->setFont(f);
    }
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

void applyGridColumns(QTableView* grid, QAbstractItemModel* model, const QList<TGridColumn>& columns)
{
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
TDialogRunner& dialogRunner()
{
    static TDialogRunner r;
    return r;
}
TExternalOpener& externalOpener()
{
    static TExternalOpener o;
    return o;
}
} // namespace

int execDialog(QDialog* dialog)
{
    if (dialogRunner())
        return dialogRunner()(dialog);
    return dialog->exec();
}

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
    if (externalOpener()) {
        externalOpener()(urlOrPath);
        return;
    }
    const QUrl url = QFileInfo(urlOrPath).isAbsolute() ? QUrl::fromLocalFile(urlOrPath) : QUrl(urlOrPath);
    QDesktopServices::openUrl(url);
}

ExternalOpenerScope::ExternalOpenerScope(TExternalOpener opener) : m_prev(externalOpener())
{
    externalOpener() = std::move(opener);
}

ExternalOpenerScope::~ExternalOpenerScope()
{
    externalOpener() = m_prev;
}
