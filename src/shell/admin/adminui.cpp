#include "shell/admin/adminui.h"

#include "core/session.h"
#include "widgets/grid.h"
#include "widgets/keys.h"
#include "widgets/typedfilter.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QCloseEvent>
#include <QDesktopServices>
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
    connect(cxGridView, &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            btnModiClick();
    });
    bindEscClose(this);
}

TAdminListForm::~TAdminListForm()
{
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
    return cxGridView->currentRow() < 0 ? QString() : cxGridView->currentText(field);
}
