/*
 * Builds a list window from a TListSpec: a row of buttons wired by their role, an optional search
 * row, and a read-only grid over a paged query. Every non-spontaneous show applies rights and
 * column formats and reads the rows. Add, Modify and Delete go through the hooks, then read again
 * and find a row again by the select's key. The rows are reloaded in two ways: reread(), marked by
 * m_explicitRead, and change notices that reset the model, where the current key is kept before
 * the reset and located again on reloaded.
 */
#include "forms/listwindow.h"

#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/common/text.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// The usual button row; its entries give no key, so 增加 and 修改 get F8 and F9 in the constructor.
QList<TListButton> TListWindow::maintenanceButtons()
{
    return {
        {QStringLiteral("btn_Add"), QStringLiteral("增加"), TListButton::Role::Add},
        {QStringLiteral("btn_Modi"), QStringLiteral("修改"), TListButton::Role::Modify},
        {QStringLiteral("btn_Dele"), QStringLiteral("删除"), TListButton::Role::Delete},
        {QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit},
    };
}

TListWindow::TListWindow(const TListSpec& spec, QWidget* parent) : QDialog(parent), m_spec(spec)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.caption);
    resize(spec.size);

    auto* top = new QHBoxLayout;
    for (const TListButton& b : spec.buttons) {
        QAbstractButton* button = nullptr;
        // A menu button gets its own empty QMenu that opens on a click; buttonMenu hands it out so
        // the window can fill it.
        if (b.role == TListButton::Role::Menu) {
            auto* tool = new QToolButton(this);
            tool->setObjectName(b.objectName);
            tool->setText(b.caption);
            tool->setPopupMode(QToolButton::InstantPopup);
            tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
            tool->setMenu(new QMenu(tool));
            // as tall as its neighbours
            tool->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            button = tool;
        } else {
            button = namedButton(this, b.objectName, b.caption);
        }
        button->setMinimumWidth(kButtonMinWidth);
        top->addWidget(button);
        // Every button is stored by its objectName, which button(), buttonMenu() and applyRights
        // look up.
        m_buttons.insert(b.objectName, button);
        switch (b.role) {
        case TListButton::Role::Add:
            connect(button, &QAbstractButton::clicked, this, &TListWindow::btnAddClick);
            break;
        case TListButton::Role::Modify:
            connect(button, &QAbstractButton::clicked, this, &TListWindow::btnModiClick);
            // Double-clicking a row opens the modify hook only when the spec has a Modify button.
            m_modifies = true;
            break;
        case TListButton::Role::Delete:
            connect(button, &QAbstractButton::clicked, this, &TListWindow::btnDeleClick);
            break;
        case TListButton::Role::Exit:
            connect(button, &QAbstractButton::clicked, this, &QDialog::reject);
            break;
        case TListButton::Role::Other:
        case TListButton::Role::Menu:
            break;
        }
        // 增加 and 修改 have the program's keys unless the window gives them others
        int key = b.key;
        // With key 0, Add gets F8 and Modify gets F9; a button of another role with key 0 gets no
        // key.
        if (key == 0 && b.role == TListButton::Role::Add)
            key = Qt::Key_F8;
        else if (key == 0 && b.role == TListButton::Role::Modify)
            key = Qt::Key_F9;
        if (key != 0) {
            TKeyPreview::of(this)->bind(key, button);
            // the caption stays as it is; the key shows on the button beside it and in its hint
            if (!b.caption.contains(QKeySequence(key).toString(QKeySequence::NativeText)))
                showKeyOnButton(button, key);
            // The tooltip always carries the key; the mark on the button is skipped when the
            // caption already contains the key's text, for example a caption that already holds
            // "F9".
            button->setToolTip(b.caption + QStringLiteral("（") + QKeySequence(key).toString(QKeySequence::NativeText)
                               + QStringLiteral("）"));
        }
    }
    top->addStretch();

    m_root = new QVBoxLayout(this);
    m_root->addLayout(top);

    // lastOfTop is the last widget before the grid in tab order: the last button, or the search
    // button when there is a search row.
    QWidget* lastOfTop = spec.buttons.isEmpty() ? nullptr : m_buttons.value(spec.buttons.last().objectName);
    if (!spec.search.fields.isEmpty()) {
        m_searchEdit = namedEdit(this, spec.search.editName, spec.search.editLength);
        filterTypedChars(m_searchEdit);
        QPushButton* search = namedButton(this, spec.search.buttonName, spec.search.buttonCaption);
        m_buttons.insert(spec.search.buttonName, search);
        auto* row = new QHBoxLayout;
        if (!spec.search.label.isEmpty())
            row->addWidget(new QLabel(spec.search.label, this));
        row->addWidget(m_searchEdit, 1);
        row->addWidget(search);
        m_root->addLayout(row);
        connect(search, &QPushButton::clicked, this, &TListWindow::btnSearchClick);
        if (spec.search.key != 0)
            TKeyPreview::of(this)->bind(spec.search.key, search);
        // the search row comes between the buttons and the list when tabbing
        if (lastOfTop)
            setTabOrder(lastOfTop, m_searchEdit);
        setTabOrder(m_searchEdit, search);
        lastOfTop = search;
    }

    m_list = new TPagedQuery(this);
    m_grid = new TGrid(this);
    m_grid->setObjectName(spec.gridName);
    m_grid->setReadOnly(true);
    m_grid->setAutoColumnWidths(true);
    m_grid->setSortMode(TGrid::SortMode::Requery);
    for (const TListColumn& c : spec.columns) {
        m_grid->addColumn(c.field, c.caption, c.width, c.kind);
        if (c.hidden)
            m_grid->setColumnVisible(c.field, false);
        if (c.footer != TGrid::FooterKind::None)
            m_grid->setFooter(c.field, c.footer, c.footerText);
    }
    m_grid->setModel(m_list);
    m_root->addWidget(m_grid, 1);
    if (lastOfTop)
        setTabOrder(lastOfTop, m_grid);

    // A double-click outside the rows gives a negative row and is ignored.
    connect(m_grid, &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0 && m_modifies)
            btnModiClick();
    });
    // a re-read on a change notice keeps the row the user was on
    connect(m_list, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // An explicit read keeps its own key in reread(), so only a reset from a notice stores one
        // here.
        if (!m_explicitRead)
            m_keyBeforeReset = currentKey();
    });
    connect(m_list, &TPagedQuery::reloaded, this, &TListWindow::keepRowAcrossNotice);

    setEnterKey(this, TEnterKey::Ignore);
    bindEscClose(this);
}

TListWindow::~TListWindow()
{
    // Detaches the grid from m_list before the window's children are deleted.
    m_grid->setModel(nullptr);
}

void TListWindow::showEvent(QShowEvent* e)
{
    // Only a show that the program itself causes runs formActivate, so rights, formats and the
    // read are redone each time the window is opened.
    if (!e->spontaneous())
        formActivate();
    QDialog::showEvent(e);
}

void TListWindow::closeEvent(QCloseEvent* e)
{
    // The query is closed on every close of the window, and the next show reads it again.
    m_list->close();
    QDialog::closeEvent(e);
}

void TListWindow::applyRights()
{
    for (const TListButton& b : m_spec.buttons) {
        // Buttons with no rightColumn keep the visibility they have.
        if (!b.rightColumn.isEmpty())
            m_buttons.value(b.objectName)->setVisible(checkRight(b.rightColumn, b.rightPosition));
    }
}

void TListWindow::formActivate()
{
    applyFormFont(this);
    applyRights();
    for (const TListColumn& c : m_spec.columns) {
        if (c.format)
            m_grid->applyFormat(c.field, c.format);
    }
    reread();
    // what is typed first goes into the search, else the keys move in the list
    if (!focusWidget() || !focusWidget()->isVisibleTo(this)) {
        if (m_searchEdit && m_searchEdit->isVisibleTo(this))
            m_searchEdit->setFocus();
        else
            m_grid->setFocus();
    }
}

void TListWindow::reread()
{
    if (!m_spec.query)
        return;
    // A key is kept only when the spec asks for it; when it is not found again, the cursor stays
    // on row 0.
    const QVariant keep = m_spec.keepRow ? currentKey() : QVariant();
    // The flag is set around the read so the reset handlers skip it, and the catch clears it
    // before rethrowing so later notices are still handled.
    m_explicitRead = true;
    try {
        // a search whose rows could not be gathered does not leave the rows of the one before
        m_list->gatherSelect(m_spec.query);
        m_list->open();
    } catch (...) {
        m_explicitRead = false;
        throw;
    }
    m_explicitRead = false;
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentRow(0);
    if (keep.isValid())
        locateKey(keep);
}

void TListWindow::keepRowAcrossNotice()
{
    // Nothing happens for an explicit read or when there was no current row before the reset.
    if (m_explicitRead || !m_keyBeforeReset.isValid())
        return;
    locateKey(m_keyBeforeReset);
    // Emptied after use, so a later reload without a reset does not jump back to that row.
    m_keyBeforeReset = QVariant();
}

void TListWindow::btnAddClick()
{
    // addRow returns the key of the new row, or an invalid value, which leaves the cursor where
    // reread() put it.
    const QVariant key = addRow();
    reread();
    if (key.isValid())
        locateKey(key);
}

void TListWindow::btnModiClick()
{
    if (m_grid->currentRow() < 0)
        return;
    const QVariant key = currentKey();
    // A false outcome means a refusal: its reason is shown and modifyRow is not called.
    const TOutcome refusal = modifyRefusal();
    if (!refusal) {
        showMsg(refusal.reason());
        return;
    }
    modifyRow();
    reread();
    locateKey(key);
}

void TListWindow::btnDeleClick()
{
    if (m_grid->currentRow() < 0)
        return;
    const TOutcome refusal = deleteRefusal();
    if (!refusal) {
        showMsg(refusal.reason());
        return;
    }
    // An empty deleteQuestion deletes without asking.
    if (!m_spec.deleteQuestion.isEmpty() && !askYesNoDestructive(m_spec.deleteQuestion))
        return;
    deleteRow();
    reread();
}

void TListWindow::btnSearchClick()
{
    if (!m_searchEdit)
        return;
    // stored names went through the same replacements when they were saved
    const QString key = m_searchEdit->text().trimmed();
    // The spec's storedForm is used when it has one, else safeText, so the key matches names as
    // they were stored.
    m_list->setSearch(m_spec.search.fields, m_spec.search.storedForm ? m_spec.search.storedForm(key) : safeText(key));
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentRow(0);
}

int TListWindow::rowCount() const
{
    return m_grid->rowCount();
}

int TListWindow::totalRowCount() const
{
    return m_grid->totalRowCount();
}

QString TListWindow::currentText(const QString& field) const
{
    return m_grid->currentRow() < 0 ? QString() : m_grid->currentText(field);
}

QVariant TListWindow::currentKey() const
{
    // Gives an invalid value when there is no current row; reread() and the notice handler then
    // locate nothing.
    return m_grid->currentRow() < 0 ? QVariant() : m_grid->currentValue(m_list->select().key);
}

bool TListWindow::locateKey(const QVariant& key)
{
    // The key is matched as text, through variantText, against the select's key field.
    return m_grid->locate(m_list->select().key, variantText(key));
}

bool TListWindow::locate(const QString& field, const QString& text)
{
    return m_grid->locate(field, text);
}

QAbstractButton* TListWindow::button(const QString& objectName) const
{
    return m_buttons.value(objectName);
}

QMenu* TListWindow::buttonMenu(const QString& objectName) const
{
    auto* tool = qobject_cast<QToolButton*>(m_buttons.value(objectName));
    // Gives nullptr for a name that is not a menu button or is not known.
    return tool ? tool->menu() : nullptr;
}
