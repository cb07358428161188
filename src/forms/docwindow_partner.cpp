// The document window's partner panels: the entry tab's (with its add and modify buttons) and
// the one the pending and query tabs share.
#include "forms/docwindow_p.h"

#include "widgets/keys.h"

#include <QApplication>

namespace {

// A chooser's list shows the row that Enter or F5 takes: the first one after each filtering.
void firstRowCurrent(TGrid* grid)
{
    // With no rows nothing is made current; takePartner and takeQueryPartner check rowCount first,
    // so Enter on an empty list takes nothing and the panel stays open.
    if (grid->rowCount() > 0)
        grid->setCurrentRow(0);
}

// A chooser panel opens below its field, inside the widget it floats over: a field near that
// widget's right or bottom edge moves the panel in (above the field when there is no room below),
// so that its list and buttons show whole.
void placeBelow(QWidget* panel, const QWidget* field, QSize size)
{
    // Every coordinate below is in the panel's parent, the widget it floats over, so the panel
    // must already have a parent when this runs.
    const QWidget* area = panel->parentWidget();
    constexpr int margin = 4;
    // boundedTo keeps the smaller value in each dimension: over a 500x300 area the 560x320 panel
    // becomes 492x292, leaving the 4-pixel margin on every side.
    size = size.boundedTo(area->size() - QSize(2 * margin, 2 * margin));
    const QPoint top = field->mapTo(area, QPoint(0, 0));
    // The panel's top edge sits 2 pixels below the field's bottom edge.
    int y = top.y() + field->height() + 2;
    // A field at y 450 with height 24 in a 600-high area gives y 476, and 476+320 passes 596, so
    // the panel moves to 450-2-320 = 128; where neither side has room it stops at the margin and
    // may cover the field.
    if (y + size.height() > area->height() - margin)
        y = qMax(margin, top.y() - 2 - size.height());
    // The panel is left-aligned with the field, then pulled in: a field at x 500 in an 800-wide
    // area gives 800-560-4 = 236. Because the size was bounded first, the upper limit is never
    // below the margin, as qBound needs.
    const int x = qBound(margin, top.x(), area->width() - size.width() - margin);
    panel->setGeometry(QRect(QPoint(x, y), size));
}

// Both choosers use this size; placeBelow may shrink it to fit.
constexpr QSize kPartnerPanelSize(560, 320);

} // namespace

// The entry chooser is a child of over, so placeBelow fits it inside that widget; it stays hidden
// until showPartnerPanel.
void TDocWindow::buildPartnerPanel(QWidget* over)
{
    m_partnerPanel = new QFrame(over);
    m_partnerPanel->setObjectName(nm(QStringLiteral("pnlGhs")));
    m_partnerPanel->setFrameShape(QFrame::Box);
    m_partnerPanel->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(m_partnerPanel);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(cap(QStringLiteral("tGhsKey"), QStringLiteral("查找供货商(F2)：")), m_partnerPanel));
    m_partnerSearch = namedEdit(m_partnerPanel, nm(QStringLiteral("tGhsKey")), 32);
    // The search field gets filterTypedChars only where the kind asks for it.
    if (m_spec.entryTextFiltered)
        filterTypedChars(m_partnerSearch);
    top->addWidget(m_partnerSearch, 1);
    m_partnerOrder = new QComboBox(m_partnerPanel);
    m_partnerOrder->setObjectName(QStringLiteral("comSx"));
    m_partnerOrder->addItems({QStringLiteral("编号顺序"), QStringLiteral("编号倒序")});
    top->addWidget(m_partnerOrder);
    // In every openPartners call below, index 1 of this box means descending order.
    m_partnerOrder->setVisible(m_spec.partnerOrderChoice);
    v->addLayout(top);
    m_partnerGrid = makeGrid(QStringLiteral("cxGridGhs"), m_spec.partnerColumns, m_partnerPanel);
    v->addWidget(m_partnerGrid, 1);
    auto* row = new QHBoxLayout;
    QPushButton* add = namedButton(m_partnerPanel, QStringLiteral("btnGhsAdd"), QStringLiteral("添加(F8)"));
    QPushButton* modi = namedButton(m_partnerPanel, QStringLiteral("btnGhsModi"), QStringLiteral("修改(F9)"));
    // The buttons show only when the kind supplies the calls; their slots check again, so a call
    // that is missing does nothing.
    add->setVisible(bool(m_spec.addPartner));
    modi->setVisible(bool(m_spec.modifyPartner));
    row->addWidget(add);
    row->addWidget(modi);
    connect(add, &QPushButton::clicked, this, &TDocWindow::btnPartnerAddClick);
    connect(modi, &QPushButton::clicked, this, &TDocWindow::btnPartnerModifyClick);
    row->addStretch();
    QPushButton* ok = namedButton(m_partnerPanel, QStringLiteral("btnGhsOK"), QStringLiteral("确定(F5)"));
    QPushButton* exit = namedButton(m_partnerPanel, QStringLiteral("btnGhsExit"), QStringLiteral("退出(Esc)"));
    row->addWidget(ok);
    row->addWidget(exit);
    v->addLayout(row);
    // The OK button, a double-click and Enter all go through takePartner, so every way of choosing
    // sets the same field, code and focus.
    connect(ok, &QPushButton::clicked, this, &TDocWindow::takePartner);
    connect(exit, &QPushButton::clicked, this, &TDocWindow::hidePartnerPanel);
    connect(m_partnerGrid, &TGrid::rowDoubleClicked, this, &TDocWindow::takePartner);
    // Enter takes the partner as F5 does, from the list and from the fields that filter it; the
    // arrows move the list's row from those fields, where the typing stays
    connect(m_partnerGrid, &TGrid::enterPressed, this, &TDocWindow::takePartner);
    // The keys act only while partnerPanelOpen() holds, so the entry field keeps its usual keys
    // when the panel is closed.
    for (QLineEdit* field : {m_partner, m_partnerSearch})
        bindChooserListKeys(field, m_partnerGrid->view(), [this] { return partnerPanelOpen(); }, [this] { takePartner(); });
    // Each change of the search text reopens the list with the trimmed text and the current order,
    // and then puts the current row back on the first row.
    connect(m_partnerSearch, &QLineEdit::textChanged, this, [this](const QString& t) {
        openPartners(m_partnerOrder->currentIndex() == 1, t.trimmed(), m_partnerGrid->query());
        firstRowCurrent(m_partnerGrid);
    });
    // A change of order keeps the current search text.
    connect(m_partnerOrder, &QComboBox::currentIndexChanged, this, [this](int i) {
        openPartners(i == 1, m_partnerSearch->text().trimmed(), m_partnerGrid->query());
        firstRowCurrent(m_partnerGrid);
    });
    m_partnerPanel->hide();
}

// This runs the kind's add dialog with the window as its parent, then reloads the list.
void TDocWindow::btnPartnerAddClick()
{
    if (!m_spec.addPartner)
        return;
    m_spec.addPartner(this);
    {
        // the new supplier comes first
        const QSignalBlocker b(m_partnerOrder);
        // The blocker keeps currentIndexChanged from reopening the list; the explicit reopen below
        // does it once.
        m_partnerOrder->setCurrentIndex(1);
    }
    openPartners(m_partnerOrder->currentIndex() == 1, m_partnerSearch->text().trimmed(), m_partnerGrid->query());
    // The grid is given the shared query again, so that it shows the reopened data.
    m_partnerGrid->setModel(F_DataModule()->query(m_spec.qPartners));
}

void TDocWindow::btnPartnerModifyClick()
{
    // Column 0 of partnerColumns is the code and column 1 is the name, as takePartner uses them;
    // with no rows there is no code to modify.
    if (!m_spec.modifyPartner || m_partnerGrid->rowCount() == 0)
        return;
    const QString code = m_partnerGrid->currentText(m_spec.partnerColumns.value(0).field);
    m_spec.modifyPartner(code, this);
    openPartners(m_partnerOrder->currentIndex() == 1, m_partnerSearch->text().trimmed(), m_partnerGrid->query());
    m_partnerGrid->setModel(F_DataModule()->query(m_spec.qPartners));
    // After the reload, the same code is located again so the modified supplier stays current.
    m_partnerGrid->locate(m_spec.partnerColumns.value(0).field, code);
}

// ---- partner panel -----------------------------------------------------------------------------

void TDocWindow::showPartnerPanel(const QString& filter)
{
    // The panel is placed against the entry field before it is shown, and raised above its
    // siblings.
    placeBelow(m_partnerPanel, m_partner, kPartnerPanelSize);
    m_partnerPanel->show();
    m_partnerPanel->raise();
    {
        // Without the blocker, setText would fire the textChanged handler and open the list a
        // second time; it is opened once below, with the filter as given.
        const QSignalBlocker b(m_partnerSearch);
        m_partnerSearch->setText(filter);
    }
    openPartners(m_partnerOrder->currentIndex() == 1, filter, m_partnerGrid->query());
    m_partnerGrid->setModel(F_DataModule()->query(m_spec.qPartners));
    firstRowCurrent(m_partnerGrid);
}

void TDocWindow::choosePartner()
{
    // the whole list, and the keys go to its search: typing filters it, the arrows move its row
    showPartnerPanel(QString());
    // The search field takes the focus, so typing narrows the list at once.
    m_partnerSearch->setFocus();
}

void TDocWindow::hidePartnerPanel()
{
    // The focus is read before hide(), because hiding the panel moves the focus out of it. The
    // partner field gets the focus back only when the focus was inside the panel.
    const bool hadKeys = m_partnerPanel->isAncestorOf(QApplication::focusWidget());
    m_partnerPanel->hide();
    if (hadKeys)
        m_partner->setFocus();
}

// A current row is forced to the first row when none is set, so F5 right after a filter takes that
// row.
void TDocWindow::takePartner()
{
    if (m_partnerGrid->rowCount() == 0)
        return;
    if (m_partnerGrid->currentRow() < 0)
        m_partnerGrid->setCurrentRow(0);
    // The old code is kept so the note appears only on a real change: choosing the same supplier
    // again shows nothing.
    const QString before = m_partnerCode;
    // This is read before the panel hides, for the same reason as in hidePartnerPanel.
    const bool hadKeys = m_partnerPanel->isAncestorOf(QApplication::focusWidget());
    // The name goes into the visible field and the code into m_partnerCode, which setPartnerSlot
    // then receives.
    m_partner->setText(m_partnerGrid->currentText(m_spec.partnerColumns.value(1).field));
    m_partnerCode = m_partnerGrid->currentText(m_spec.partnerColumns.value(0).field);
    setPartnerSlot(m_partnerCode);
    m_partnerPanel->hide();
    // The note needs a text from the kind, a changed code and lines already entered.
    if (!m_spec.partnerChangeNote.isEmpty() && before != m_partnerCode && m_entryGrid->rowCount() > 0)
        showMsg(m_spec.partnerChangeNote);
    // the panel had the focus: the goods come next
    if (m_barcodePanel->isVisibleTo(this))
        m_barcode->setFocus();
    else if (btn(QStringLiteral("btnOldGoods"))->isEnabled())
        btn(QStringLiteral("btnOldGoods"))->setFocus();
    else if (hadKeys)
        m_partner->setFocus();
}

// One panel, a child of the window, serves both the pending tab's box and the query tab's box;
// shownPartnerField picks the box it fills.
void TDocWindow::buildQueryPartnerPanel()
{
    m_queryPartnerPanel = new QFrame(this);
    m_queryPartnerPanel->setObjectName(QStringLiteral("pnlGhs2"));
    m_queryPartnerPanel->setFrameShape(QFrame::Box);
    m_queryPartnerPanel->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(m_queryPartnerPanel);
    auto* checks = new QHBoxLayout;
    auto* all = new QCheckBox(QStringLiteral("查询全部") + m_spec.partnerCaption.chopped(1), m_queryPartnerPanel);
    all->setObjectName(QStringLiteral("chkAll"));
    auto* current = new QCheckBox(QStringLiteral("查询当前列表中的") + m_spec.partnerCaption.chopped(1), m_queryPartnerPanel);
    current->setObjectName(QStringLiteral("chkCurrent"));
    checks->addWidget(all);
    checks->addWidget(current);
    checks->addStretch();
    v->addLayout(checks);
    m_queryPartnerGrid = makeGrid(QStringLiteral("cxGridGhs2"), m_spec.partnerColumns, m_queryPartnerPanel);
    v->addWidget(m_queryPartnerGrid, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = namedButton(m_queryPartnerPanel, QStringLiteral("btnGhs2OK"), QStringLiteral("确定(F5)"));
    QPushButton* exit = namedButton(m_queryPartnerPanel, QStringLiteral("btnGhs2Exit"), QStringLiteral("退出(Esc)"));
    row->addWidget(ok);
    row->addWidget(exit);
    v->addLayout(row);
    // Each of these three routes passes empty text, which makes takeQueryPartner take the name on
    // the grid's current row.
    connect(ok, &QPushButton::clicked, this, [this] { takeQueryPartner(QString()); });
    connect(exit, &QPushButton::clicked, m_queryPartnerPanel, &QWidget::hide);
    connect(m_queryPartnerGrid, &TGrid::rowDoubleClicked, this, [this] { takeQueryPartner(QString()); });
    connect(m_queryPartnerGrid, &TGrid::enterPressed, this, [this] { takeQueryPartner(QString()); });
    // Each checkbox acts as a button: it is unchecked at once so it never stays ticked, and the
    // kind's word goes into the box as the choice.
    connect(all, &QCheckBox::clicked, this, [this, all] {
        all->setChecked(false);
        takeQueryPartner(m_spec.partnerAll);
    });
    connect(current, &QCheckBox::clicked, this, [this, current] {
        current->setChecked(false);
        takeQueryPartner(m_spec.partnerCurrent);
    });
    // A box shows only when its word is set; with an empty word, takeQueryPartner would take the
    // grid's row instead.
    all->setVisible(!m_spec.partnerAll.isEmpty());
    current->setVisible(!m_spec.partnerCurrent.isEmpty());
    m_queryPartnerPanel->hide();
    // The registration order matters: shownPartnerField returns the first registered box inside
    // the current tab.
    bindQueryPartnerBox(m_pendingPartner, [this] { searchPending(); });
    bindQueryPartnerBox(m_queryPartner, [this] { runQuery(); });
}

// The box is kept with its search, so takeQueryPartner can run the right search. The list keys act
// only while the panel is open for this box.
void TDocWindow::bindQueryPartnerBox(QLineEdit* box, std::function<void()> search)
{
    m_queryPartnerBoxes.append({box, std::move(search)});
    bindChooserListKeys(
        box, m_queryPartnerGrid->view(),
        [this, box] { return m_queryPartnerPanel->isVisible() && box == shownPartnerField(); },
        [this] { takeQueryPartner(QString()); });
    // typing opens the panel where the kind says so, and narrows it once it is open
    connect(box, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited fires for typing only, not for setText, so a name put in by takeQueryPartner
        // does not reopen the panel.
        if (m_spec.queryPartnerOnTyping || m_queryPartnerPanel->isVisible())
            showQueryPartnerPanel(t.trimmed());
    });
}

// An extra box with its own button: the button opens the whole list, and bindChooserKey links the
// box to that button.
void TDocWindow::addQueryPartnerBox(QLineEdit* box, QAbstractButton* chooser, std::function<void()> search)
{
    bindQueryPartnerBox(box, std::move(search));
    connect(chooser, &QAbstractButton::clicked, this, &TDocWindow::chooseQueryPartner);
    bindChooserKey(box, chooser);
}

// With two registered boxes on one tab, the first one wins.
QLineEdit* TDocWindow::shownPartnerField() const
{
    // the box on the tab shown (the pending tab's when none is)
    for (const auto& [box, search] : m_queryPartnerBoxes)
        if (m_tabs->currentWidget()->isAncestorOf(box))
            return box;
    return m_pendingPartner;
}

void TDocWindow::showQueryPartnerPanel(const QString& filter)
{
    // The panel is placed against the box on the tab that is shown.
    placeBelow(m_queryPartnerPanel, shownPartnerField(), kPartnerPanelSize);
    m_queryPartnerPanel->show();
    m_queryPartnerPanel->raise();
    // the words that stand for no supplier filter nothing
    const QString f = filter == m_spec.partnerAll || filter == m_spec.partnerCurrent ? QString() : filter;
    openPartners(false, f, m_queryPartnerGrid->query());
    m_queryPartnerGrid->setModel(F_DataModule()->query(m_spec.qPartners));
    firstRowCurrent(m_queryPartnerGrid);
}

void TDocWindow::chooseQueryPartner()
{
    // the whole list; the field's text selected, so what is typed next replaces it and narrows
    showQueryPartnerPanel(QString());
    // The box that has just been resolved again gets the focus, and its text is selected.
    QLineEdit* field = shownPartnerField();
    field->setFocus();
    field->selectAll();
}

// A non-empty text, which is the all or current word, is taken as it is. Empty text means the
// grid's current row, and with no rows the panel stays open.
void TDocWindow::takeQueryPartner(const QString& text)
{
    QString name = text;
    if (name.isEmpty()) {
        if (m_queryPartnerGrid->rowCount() == 0)
            return;
        name = m_queryPartnerGrid->currentText(m_spec.partnerColumns.value(1).field);
    }
    QLineEdit* box = shownPartnerField();
    box->setText(name);
    m_queryPartnerPanel->hide();
    // The search for the box just filled is found by pointer and run, so the tab's list follows
    // the choice at once.
    for (const auto& [b, search] : m_queryPartnerBoxes)
        if (b == box)
            search();
}

// Without the kind's call, the query is left as it was.
void TDocWindow::openPartners(bool descending, const QString& filter, TSharedQuery* q)
{
    if (m_spec.calls.openPartners)
        m_spec.calls.openPartners(descending, filter, q);
}
