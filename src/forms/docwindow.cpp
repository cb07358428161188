#include "forms/docwindow.h"

#include "core/inboundstats.h"
#include "core/prices.h"
#include "core/prompt.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/ui/columnformat.h"
#include "core/ui/keyedcombo.h"
#include "forms/docprint.h"
#include "widgets/dateedit.h"
#include "widgets/message.h"
#include "widgets/smallbutton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString firstOfMonth()
{
    const QDate d = QDate::currentDate();
    return QDate(d.year(), d.month(), 1).toString(kDateFormat);
}
} // namespace

TDocWindow::TDocWindow(const TDocKind& kind, const TDocWindowSpec& spec, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_spec(spec)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 640);
}

TDocWindow::~TDocWindow() = default;

QPushButton* TDocWindow::btn(const QString& name) const
{
    return m_buttons.value(name);
}

QString footerSumField(const TDocKind& kind, const TDocColumn& column)
{
    if (!column.footerSumOf.isEmpty())
        return column.footerSumOf;
    if (!kind.lineBaseQty.isEmpty() && column.field.compare(kind.lineQty, Qt::CaseInsensitive) == 0)
        return kind.lineBaseQty;
    return {};
}

TGrid* TDocWindow::makeGrid(const QString& name, const QList<TDocColumn>& cols, QWidget* parent)
{
    auto* g = new TGrid(parent);
    g->setObjectName(name);
    g->setReadOnly(true);
    g->setAutoColumnWidths(true);
    for (const TDocColumn& c : cols) {
        g->addColumn(c.field, c.caption, c.width,
                     c.format == TDocColumn::Format::None ? TGrid::ColumnKind::Text : TGrid::ColumnKind::Number);
        if (c.footer != TGrid::FooterKind::None)
            g->setFooter(c.field, c.footer, c.footerText);
        g->setFooterSumField(c.field, footerSumField(m_kind, c));
        if (c.editable && m_spec.inPlaceEdit) {
            g->setReadOnly(false);
            g->setColumnEditable(c.field, true);
        }
    }
    return g;
}

void TDocWindow::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cxPageControl1"));
    root->addWidget(m_tabs);
    QWidget* entry = buildEntryTab();
    entry->setObjectName(QStringLiteral("cxTab0"));
    m_tabs->addTab(entry, m_spec.tabCaptions.value(0));
    QWidget* pending = buildPendingTab();
    pending->setObjectName(QStringLiteral("cxTab1"));
    m_tabs->addTab(pending, m_spec.tabCaptions.value(1));
    QWidget* query = buildQueryTab();
    query->setObjectName(QStringLiteral("cxTab2"));
    m_tabs->addTab(query, m_spec.tabCaptions.value(2));
    buildPartnerPanel(entry);
    buildQueryPartnerPanel();
    // the status line: which number the last save wrote (the entry tab shows the next one)
    m_statusLine = new QLabel(this);
    m_statusLine->setObjectName(QStringLiteral("lblStatus"));
    root->addWidget(m_statusLine);

    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (!m_built)
            return;
        if (i == 1) {
            m_pendingPartner->clear();
            m_pendingKey->clear();
            searchPending();
        } else if (i == 2) {
            m_queryPartnerPanel->hide();
            m_queryPartner->clear();
            setQueryView(QueryView::DocList);
        }
        updateButtons();
    });

    // The window sees its keys before its controls.
    TKeyPreview* keys = TKeyPreview::of(this);
    keys->bind(Qt::Key_F5, [this] {
        if (partnerPanelOpen() && !m_spec.f5AlwaysSaves)
            takePartner();
        else if (m_queryPartnerPanel->isVisible())
            takeQueryPartner(QString());
        else
            btnSaveClick();
    });
    keys->bind(Qt::Key_F2, [this] {
        // the open partner panel's caption names F2: its search
        if (partnerPanelOpen()) {
            m_partnerSearch->setFocus();
            m_partnerSearch->selectAll();
        } else if (m_spec.f2RunsQuery) {
            if (m_tabs->isTabVisible(2))
                runQuery();
        } else if (m_tabs->currentIndex() == 0 || m_spec.pickerKeyOnEveryTab) {
            if (btn(QStringLiteral("btnOldGoods"))->isEnabled())
                btnOldGoodsClick();
        } else if (m_tabs->currentIndex() == 1) {
            searchPending();
        }
    });
    keys->bind(Qt::Key_F9, [this] {
        // without a new-goods button F9 modifies the panel's supplier even with the panel hidden
        if (partnerPanelOpen() || (!m_spec.newGoodsButton && !m_spec.modifyPartnerKeyNeedsPanel))
            btnPartnerModifyClick();
        else if (m_tabs->currentIndex() == 0 && btn(QStringLiteral("btnNewGoods"))->isEnabled()
                 && btn(QStringLiteral("btnNewGoods"))->isVisible())
            btnNewGoodsClick();
    });
    keys->bind(Qt::Key_F8, [this] {
        if (partnerPanelOpen())
            btnPartnerAddClick();
    });
    keys->bind(Qt::Key_Escape, [this] {
        if (partnerPanelOpen())
            m_partnerPanel->hide();
        else if (m_queryPartnerPanel->isVisible())
            m_queryPartnerPanel->hide();
        else
            close();
    });
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setObjectName(it.key());
    m_built = true;
}

QWidget* TDocWindow::buildEntryTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    auto* head = new QGridLayout;
    auto* partnerLabel = new QLabel(m_spec.partnerCaption);
    head->addWidget(partnerLabel, 0, 0);
    m_partner = namedEdit(page, nm(QStringLiteral("tghs")), 32);
    if (!m_spec.partnerHint.isEmpty())
        m_partner->setToolTip(m_spec.partnerHint);
    if (m_spec.entryTextFiltered)
        filterTypedChars(m_partner);
    auto* partnerRow = new QHBoxLayout;
    partnerRow->setSpacing(0);
    partnerRow->addWidget(m_partner);
    auto* partnerBtn = new QToolButton(page);
    m_partnerButton = partnerBtn;
    partnerBtn->setObjectName(nm(QStringLiteral("btnGhs")));
    partnerBtn->setText(QStringLiteral("…"));
    partnerRow->addWidget(partnerBtn);
    head->addLayout(partnerRow, 0, 1);
    if (!m_spec.partnerField) {
        for (QWidget* w : std::initializer_list<QWidget*>{partnerLabel, m_partner, partnerBtn})
            w->hide();
    }
    head->addWidget(new QLabel(cap(QStringLiteral("dateCg"), QStringLiteral("日期："))), 0, 2);
    m_date = new TDateEdit(QDate::currentDate(), page);
    m_date->setObjectName(QStringLiteral("dateCg"));
    // the date counts once it is typed whole, not at every digit
    m_date->setKeyboardTracking(false);
    head->addWidget(m_date, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("单号：")), 0, 4);
    m_number = namedLabel(page, m_spec.numberLabel, QString());
    m_number->setMinimumWidth(140);
    head->addWidget(m_number, 0, 5);
    m_extLabel = new QLabel(QStringLiteral("原始单号："), page);
    head->addWidget(m_extLabel, 0, 6);
    m_extNumber = namedEdit(page, QStringLiteral("tsn2"), 16);
    if (m_spec.entryTextFiltered)
        filterTypedChars(m_extNumber);
    head->addWidget(m_extNumber, 0, 7);
    head->setColumnStretch(1, 2);
    head->setColumnStretch(7, 1);
    v->addLayout(head);

    auto* buttons = new QHBoxLayout;
    auto addBtn = [&](const QString& name, const QString& text) {
        QPushButton* b = namedButton(page, nm(name), cap(name, text));
        m_buttons.insert(name, b);
        buttons->addWidget(b);
        return b;
    };
    connect(addBtn(QStringLiteral("btnOldGoods"), QStringLiteral("老商品添加(F2)")), &QPushButton::clicked, this,
            &TDocWindow::btnOldGoodsClick);
    connect(addBtn(QStringLiteral("btnNewGoods"), QStringLiteral("新商品添加(F9)")), &QPushButton::clicked, this,
            &TDocWindow::btnNewGoodsClick);
    connect(addBtn(QStringLiteral("btnImport"), QStringLiteral("单据导入")), &QPushButton::clicked, this,
            [this] { importLines(); openGridViewData(); updateBottomJe(); });
    // what the kind never shows takes no room from the first layout on
    btn(QStringLiteral("btnNewGoods"))->setVisible(m_spec.newGoodsButton);
    btn(QStringLiteral("btnImport"))->setVisible(m_spec.importButton);
    connect(addBtn(QStringLiteral("btnModi"), QStringLiteral("修改")), &QPushButton::clicked, this,
            &TDocWindow::btnModifyLineClick);
    connect(addBtn(QStringLiteral("btnDele"), QStringLiteral("删除")), &QPushButton::clicked, this,
            &TDocWindow::btnDeleteLineClick);
    QPushButton* print = addBtn(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    auto* printMenu = new QMenu(print);
    printMenu->addAction(QStringLiteral("打印单据(&W)"), this, [this] { printEntry(false); });
    printMenu->addAction(QStringLiteral("预览单据(&X)"), this, [this] { printEntry(true); });
    print->setMenu(printMenu);
    buttons->addStretch();
    m_btnSave = addBtn(QStringLiteral("btnOK"), QStringLiteral("保存(F5)"));
    connect(m_btnSave, &QPushButton::clicked, this, &TDocWindow::btnSaveClick);
    connect(addBtn(QStringLiteral("btnExit"), QStringLiteral("退出(Esc)")), &QPushButton::clicked, this, &QWidget::close);
    v->addLayout(buttons);

    m_entryGrid = makeGrid(QStringLiteral("cxGrid1DBTableView1"), m_spec.entryColumns, page);
    v->addWidget(m_entryGrid, 1);
    connect(m_entryGrid, &TGrid::rowDoubleClicked, this, [this] { btnModifyLineClick(); });
    connect(m_entryGrid, &TGrid::cellEdited, this, [this](int row, const QString& field, const QVariant& value) {
        const qint64 id = m_entryGrid->value(row, QStringLiteral("id")).toLongLong();
        setLineValue(id, field, value.toString(), false);
        openGridViewData();
        m_entryGrid->locate(QStringLiteral("id"), QString::number(id));
        updateBottomJe();
    });
    m_entryMenu = new QMenu(this);
    if (!m_spec.barcodeEntry) // the menu of a kind without scanning starts with its add
        m_actions.insert(QStringLiteral("miAdd"), m_entryMenu->addAction(cap(QStringLiteral("miAdd"), QStringLiteral("新增商品(&U)")), this, &TDocWindow::btnOldGoodsClick));
    m_actions.insert(QStringLiteral("miModi"), m_entryMenu->addAction(cap(QStringLiteral("miModi"), QStringLiteral("修改商品(&V)")), this, &TDocWindow::btnModifyLineClick));
    m_actions.insert(QStringLiteral("miDele"), m_entryMenu->addAction(cap(QStringLiteral("miDele"), QStringLiteral("删除商品(&W)")), this, &TDocWindow::btnDeleteLineClick));
    if (m_spec.barcodeEntry)
        m_actions.insert(QStringLiteral("miAdd"), m_entryMenu->addAction(cap(QStringLiteral("miAdd"), QStringLiteral("新增商品(&U)")), this, &TDocWindow::btnOldGoodsClick));
    m_toggleBarcode = m_entryMenu->addAction(QStringLiteral("隐藏条码输入面板(&Z)"), this, [this] {
        m_barcodePanel->setVisible(!m_barcodePanel->isVisible());
        updateButtons();
    });
    m_toggleBarcode->setVisible(m_spec.barcodeEntry);
    connect(m_entryGrid, &TGrid::contextMenuRequested, this, [this](QPoint p) { m_entryMenu->popup(p); });

    // The barcode panel floats over the lines.
    m_barcodePanel = new QFrame(m_entryGrid);
    m_barcodePanel->setObjectName(QStringLiteral("pnlTm"));
    m_barcodePanel->setFrameShape(QFrame::StyledPanel);
    m_barcodePanel->setAutoFillBackground(true);
    auto* bl = new QHBoxLayout(m_barcodePanel);
    bl->setContentsMargins(6, 4, 4, 4);
    bl->addWidget(new QLabel(QStringLiteral("条码："), m_barcodePanel));
    m_barcode = namedEdit(m_barcodePanel, QStringLiteral("tSptm"), 32);
    m_barcode->setMinimumWidth(180);
    bl->addWidget(m_barcode);
    auto* closeTm = new QToolButton(m_barcodePanel);
    closeTm->setText(QStringLiteral("×"));
    closeTm->setAutoRaise(true);
    bl->addWidget(closeTm);
    connect(closeTm, &QToolButton::clicked, this, [this] { m_barcodePanel->hide(); updateButtons(); });
    connect(m_barcode, &QLineEdit::returnPressed, this, &TDocWindow::barcodeEntered);
    m_barcodePanel->adjustSize();
    m_barcodePanel->setCursor(Qt::SizeAllCursor);
    m_barcodePanel->installEventFilter(this);

    auto* foot = new QGridLayout;
    foot->addWidget(new QLabel(cap(QStringLiteral("tnote"), QStringLiteral("备注："))), 0, 0);
    m_note = namedEdit(page, QStringLiteral("tnote"), 200);
    if (m_spec.entryTextFiltered)
        filterTypedChars(m_note);
    foot->addWidget(m_note, 0, 1, 1, 5);
    auto* payableLabel = new QLabel(cap(QStringLiteral("tyfje"), QStringLiteral("应付金额：")), page);
    foot->addWidget(payableLabel, 1, 0);
    m_payable = new TCurrencyEdit(page);
    m_payable->setObjectName(nm(QStringLiteral("tyfje")));
    m_payable->setReadOnly(true);
    foot->addWidget(m_payable, 1, 1);
    auto* paidLabel = new QLabel(cap(QStringLiteral("tsfje"), QStringLiteral("实付金额：")), page);
    foot->addWidget(paidLabel, 1, 2);
    m_paid = new TCurrencyEdit(page);
    m_paid->setObjectName(nm(QStringLiteral("tsfje")));
    foot->addWidget(m_paid, 1, 3);
    auto* settlementLabel = new QLabel(QStringLiteral("结算方式："), page);
    foot->addWidget(settlementLabel, 1, 4);
    m_settlement = new QComboBox(page);
    m_settlement->setObjectName(QStringLiteral("comJsfs"));
    foot->addWidget(m_settlement, 1, 5);
    m_settlementText = new QLabel(m_spec.settlementText, page);
    m_settlementText->setObjectName(QStringLiteral("lblJsfs"));
    foot->addWidget(m_settlementText, 1, 5);
    m_settlement->setVisible(m_spec.settlementText.isEmpty());
    m_settlementText->setVisible(!m_spec.settlementText.isEmpty());
    foot->setColumnStretch(1, 1);
    foot->setColumnStretch(3, 1);
    foot->setColumnStretch(5, 1);
    v->addLayout(foot);
    m_entryFoot = foot;
    if (!m_spec.paymentRow) {
        for (QWidget* w : std::initializer_list<QWidget*>{payableLabel, m_payable, paidLabel, m_paid, settlementLabel,
                                                          m_settlement, m_settlementText})
            w->hide();
    }
    if (!m_spec.totalCaption.isEmpty()) {
        // one total, no payment
        for (QWidget* w : std::initializer_list<QWidget*>{payableLabel, m_payable, settlementLabel, m_settlement})
            w->hide();
        paidLabel->setText(m_spec.totalCaption);
        m_paid->setReadOnly(true);
    }

    connect(m_partner, &QLineEdit::textEdited, this, [this](const QString& t) { showPartnerPanel(t.trimmed()); });
    connect(partnerBtn, &QToolButton::clicked, this, [this] { showPartnerPanel(QString()); });
    connect(m_date, &QDateEdit::dateChanged, this, [this] { futureDateCheck(); });
    connect(m_date, &QDateEdit::editingFinished, this, &TDocWindow::dateLeft);
    return page;
}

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
    if (m_spec.entryTextFiltered)
        filterTypedChars(m_partnerSearch);
    top->addWidget(m_partnerSearch, 1);
    m_partnerOrder = new QComboBox(m_partnerPanel);
    m_partnerOrder->setObjectName(QStringLiteral("comSx"));
    m_partnerOrder->addItems({QStringLiteral("编号顺序"), QStringLiteral("编号倒序")});
    top->addWidget(m_partnerOrder);
    m_partnerOrder->setVisible(m_spec.partnerOrderChoice);
    v->addLayout(top);
    m_partnerGrid = makeGrid(QStringLiteral("cxGridGhs"), m_spec.partnerColumns, m_partnerPanel);
    v->addWidget(m_partnerGrid, 1);
    auto* row = new QHBoxLayout;
    QPushButton* add = namedButton(m_partnerPanel, QStringLiteral("btnGhsAdd"), QStringLiteral("添加(F8)"));
    QPushButton* modi = namedButton(m_partnerPanel, QStringLiteral("btnGhsModi"), QStringLiteral("修改(F9)"));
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
    connect(ok, &QPushButton::clicked, this, &TDocWindow::takePartner);
    connect(exit, &QPushButton::clicked, m_partnerPanel, &QWidget::hide);
    connect(m_partnerGrid, &TGrid::rowDoubleClicked, this, &TDocWindow::takePartner);
    // Enter takes the partner as F5 does, from the list and from the fields that filter it;
    // Down goes from those fields into the list
    connect(m_partnerGrid, &TGrid::enterPressed, this, &TDocWindow::takePartner);
    m_partner->installEventFilter(this);
    m_partnerSearch->installEventFilter(this);
    connect(m_partnerSearch, &QLineEdit::textChanged, this, [this](const QString& t) {
        openPartners(m_partnerOrder->currentIndex() == 1, t.trimmed(), m_partnerGrid->query());
    });
    connect(m_partnerOrder, &QComboBox::currentIndexChanged, this, [this](int i) {
        openPartners(i == 1, m_partnerSearch->text().trimmed(), m_partnerGrid->query());
    });
    m_partnerPanel->hide();
}

namespace {
// The box layout (at any depth) that holds the widget.
QBoxLayout* rowOf(QLayout* layout, QWidget* w)
{
    if (!layout)
        return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(w) >= 0)
        return box;
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = rowOf(layout->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}
} // namespace

QPushButton* TDocWindow::addButtonBeside(const QString& neighbour, bool after, const QString& name, const QString& text)
{
    QPushButton* next = btn(neighbour);
    if (!next)
        next = findChild<QPushButton*>(neighbour);
    QBoxLayout* row = nullptr;
    for (QWidget* w = next->parentWidget(); w && !row; w = w == this ? nullptr : w->parentWidget())
        row = rowOf(w->layout(), next);
    QPushButton* b = namedButton(next->parentWidget(), name, text);
    m_buttons.insert(name, b);
    row->insertWidget(row->indexOf(next) + (after ? 1 : 0), b);
    return b;
}

QWidget* TDocWindow::buildPendingTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // a search field with its caption beside it, or above it where the row is short of room
    auto addField = [&](QLabel* caption, QLineEdit* field) {
        if (!m_spec.pendingCaptionsAbove) {
            top->addWidget(caption);
            top->addWidget(field);
            return;
        }
        auto* box = new QVBoxLayout;
        box->setSpacing(1);
        // a long caption above a short field may take two lines rather than widen the row
        caption->setWordWrap(true);
        box->addWidget(caption);
        box->addWidget(field);
        top->addLayout(box);
    };
    auto* pendingPartnerLabel = new QLabel(cap(QStringLiteral("tghs2"), m_spec.partnerCaption), page);
    m_pendingPartner = namedEdit(page, nm(QStringLiteral("tghs2")), 32);
    filterTypedChars(m_pendingPartner);
    addField(pendingPartnerLabel, m_pendingPartner);
    pendingPartnerLabel->setVisible(m_spec.pendingPartnerFilter);
    m_pendingPartner->setVisible(m_spec.pendingPartnerFilter);
    m_pendingKey = namedEdit(page, nm(QStringLiteral("tkey")), 32);
    filterTypedChars(m_pendingKey);
    addField(new QLabel(cap(QStringLiteral("tkey"), QStringLiteral("单号或备注：")), page), m_pendingKey);
    auto addBtn = [&](QHBoxLayout* l, const QString& name, const QString& text) {
        QPushButton* b = namedButton(page, nm(name), cap(name, text));
        m_buttons.insert(name, b);
        l->addWidget(b);
        return b;
    };
    connect(addBtn(top, QStringLiteral("btnSearch"), QStringLiteral("查询(F2)")), &QPushButton::clicked, this,
            &TDocWindow::searchPending);
    connect(addBtn(top, QStringLiteral("btnView"), QStringLiteral("查看单据")), &QPushButton::clicked, this,
            [this] { previewDocument(currentPendingNumber()); });
    connect(addBtn(top, QStringLiteral("btnDeleDoc"), QStringLiteral("删除单据")), &QPushButton::clicked, this,
            &TDocWindow::btnDeleteDocClick);
    connect(addBtn(top, QStringLiteral("btnAudit"), QStringLiteral("审核数据")), &QPushButton::clicked, this,
            &TDocWindow::btnAuditAllClick);
    connect(addBtn(top, QStringLiteral("btnChange"), QStringLiteral("修改")), &QPushButton::clicked, this,
            &TDocWindow::btnChangeDocClick);
    connect(addBtn(top, QStringLiteral("btnPrintList"), QStringLiteral("打印")), &QPushButton::clicked, this, [this] {
        if (m_pendingGrid->rowCount() > 0 && !m_spec.tplPending.isEmpty())
            previewGridList(m_spec.tplPending, m_pendingGrid, listPrintVariables(m_spec.tplPending, QString(), QString()), this,
                            withheldPriceFields());
    });
    connect(addBtn(top, QStringLiteral("btnExport"), QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { m_pendingGrid->exportToExcel(); });
    top->addStretch();
    connect(addBtn(top, QStringLiteral("btnExit2"), QStringLiteral("退出")), &QPushButton::clicked, this, &QWidget::close);
    v->addLayout(top);

    auto* split = new QSplitter(Qt::Vertical, page);
    m_pendingSplit = split;
    m_pendingGrid = makeGrid(QStringLiteral("cxGridShdj"), m_spec.pendingColumns, split);
    auto* lower = new QWidget(split);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* lrow = new QHBoxLayout;
    m_pendingName = namedLabel(lower, QStringLiteral("ghsname"), QString());
    lrow->addWidget(m_pendingName, 1);
    if (!m_spec.pendingNote.isEmpty()) {
        QLabel* note = namedLabel(lower, QStringLiteral("lbNote"), m_spec.pendingNote);
        note->setStyleSheet(QStringLiteral("color: #1f5fa8;"));
        lrow->addWidget(note);
    }
    if (const QString lines = cap(QStringLiteral("lbLines"), QString()); !lines.isEmpty())
        lrow->addWidget(namedLabel(lower, QStringLiteral("lbLines"), lines));
    connect(addBtn(lrow, QStringLiteral("btnAddSp"), QStringLiteral("新增商品")), &QPushButton::clicked, this,
            &TDocWindow::btnPendingAddClick);
    connect(addBtn(lrow, QStringLiteral("btnModiSp"), QStringLiteral("修改商品")), &QPushButton::clicked, this,
            &TDocWindow::btnPendingModifyClick);
    connect(addBtn(lrow, QStringLiteral("btnDeleSp"), QStringLiteral("删除商品")), &QPushButton::clicked, this,
            &TDocWindow::btnPendingDeleteLineClick);
    lv->addLayout(lrow);
    m_pendingLinesGrid = makeGrid(QStringLiteral("cxGridShsp"), m_spec.pendingLineColumns, lower);
    lv->addWidget(m_pendingLinesGrid);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    v->addWidget(split, 1);

    connect(m_pendingGrid, &TGrid::currentRowChanged, this, &TDocWindow::pendingChanged);
    connect(m_pendingGrid, &TGrid::rowDoubleClicked, this, [this] { previewDocument(currentPendingNumber()); });
    if (m_spec.pendingLinesMenu)
        connect(m_pendingLinesGrid, &TGrid::rowDoubleClicked, this, &TDocWindow::btnPendingModifyClick);
    connect(m_pendingLinesGrid, &TGrid::cellEdited, this, [this](int row, const QString& field, const QVariant& value) {
        const qint64 id = m_pendingLinesGrid->value(row, QStringLiteral("id")).toLongLong();
        setLineValue(id, field, value.toString(), true);
        const QString number = currentPendingNumber();
        recomputePending(number);
        searchPending();
        m_pendingGrid->locate(QStringLiteral("gl_djh"), number);
        m_pendingLinesGrid->locate(QStringLiteral("id"), QString::number(id));
    });

    auto* docMenu = new QMenu(this);
    QHash<QString, QAction*> docActions;
    auto docAction = [&](const QString& key, const QString& text, auto slot) {
        auto* a = new QAction(cap(key, text), docMenu);
        connect(a, &QAction::triggered, this, slot);
        docActions.insert(key, a);
    };
    docAction(QStringLiteral("miView"), QStringLiteral("查看单据(&Y)"), [this] { previewDocument(currentPendingNumber()); });
    docAction(QStringLiteral("miAuditOne"), QStringLiteral("单据审核(&W)"), [this] { auditSelectedClick(); });
    docAction(QStringLiteral("miDeleDoc"), QStringLiteral("删除单据(&Y)"), [this] { btnDeleteDocClick(); });
    docAction(QStringLiteral("miPrintList"), QStringLiteral("打印(&Z)"), [this] { btn(QStringLiteral("btnPrintList"))->click(); });
    docAction(QStringLiteral("miExportList"), QStringLiteral("导出Excel表(&E)"), [this] { m_pendingGrid->exportToExcel(); });
    for (const QString& key : m_spec.pendingMenu)
        docMenu->addAction(docActions.value(key));
    m_actions.insert(QStringLiteral("miAuditOne"), docActions.value(QStringLiteral("miAuditOne")));
    m_actions.insert(QStringLiteral("miDeleDoc"), docActions.value(QStringLiteral("miDeleDoc")));
    m_actions.insert(QStringLiteral("miPrintList"), docActions.value(QStringLiteral("miPrintList")));
    connect(m_pendingGrid, &TGrid::contextMenuRequested, this, [docMenu](QPoint p) { docMenu->popup(p); });
    auto* lineMenu = new QMenu(this);
    m_actions.insert(QStringLiteral("miAddSp"), lineMenu->addAction(cap(QStringLiteral("miAddSp"), QStringLiteral("增加商品(&X)")), this, &TDocWindow::btnPendingAddClick));
    m_actions.insert(QStringLiteral("miModiSp"), lineMenu->addAction(cap(QStringLiteral("miModiSp"), QStringLiteral("修改商品(&Y)")), this, &TDocWindow::btnPendingModifyClick));
    m_actions.insert(QStringLiteral("miDeleSp"), lineMenu->addAction(cap(QStringLiteral("miDeleSp"), QStringLiteral("删除商品 (&Z)")), this, &TDocWindow::btnPendingDeleteLineClick));
    if (m_spec.pendingLinesMenu)
        connect(m_pendingLinesGrid, &TGrid::contextMenuRequested, this, [lineMenu](QPoint p) { lineMenu->popup(p); });
    return page;
}

QWidget* TDocWindow::buildQueryTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto addBtn = [&](const QString& name, const QString& text) {
        QPushButton* b = namedButton(page, nm(name), cap(name, text));
        m_buttons.insert(name, b);
        top->addWidget(b);
        return b;
    };
    connect(addBtn(QStringLiteral("btnDjb"), QStringLiteral("单据表")), &QPushButton::clicked, this,
            [this] { setQueryView(QueryView::DocList); });
    connect(addBtn(QStringLiteral("btnHzb"), QStringLiteral("汇总表")), &QPushButton::clicked, this,
            [this] { setQueryView(QueryView::Summary); });
    connect(addBtn(QStringLiteral("btnMxb"), QStringLiteral("明细表")), &QPushButton::clicked, this,
            [this] { setQueryView(QueryView::Detail); });
    top->addWidget(new QLabel(cap(QStringLiteral("tdate1"), QStringLiteral("日期："))));
    m_from = new TDateEdit(QDate::currentDate(), page);
    m_from->setObjectName(QStringLiteral("tdate1"));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("至")));
    m_to = new TDateEdit(QDate::currentDate(), page);
    m_to->setObjectName(QStringLiteral("tdate2"));
    top->addWidget(m_to);
    QPushButton* range = addBtn(QStringLiteral("btnDate"), QString::fromUtf8(kMenuSign));
    // the skins' padding would cut its one sign
    makeSmallButton(range);
    auto* rangeMenu = new QMenu(range);
    // the window lives until the program ends: the period is counted from the day it is chosen
    const QStringList captions = dateMenuCaptions();
    for (int i = 0; i < captions.size(); ++i)
        rangeMenu->addAction(captions.at(i), this, [this, i] {
            const TDateRange r = dateMenuRange(i);
            setQueryRange(r.from, r.to);
            runQuery();
        });
    connect(range, &QPushButton::clicked, this, [range, rangeMenu] { rangeMenu->popup(range->mapToGlobal(QPoint(0, range->height()))); });
    auto* queryPartnerLabel = new QLabel(cap(QStringLiteral("tghs3"), m_spec.partnerCaption));
    top->addWidget(queryPartnerLabel);
    m_queryPartner = namedEdit(page, nm(QStringLiteral("tghs3")), 32);
    m_queryPartner->setMinimumWidth(140);
    filterTypedChars(m_queryPartner);
    top->addWidget(m_queryPartner);
    queryPartnerLabel->setVisible(m_spec.partnerField);
    m_queryPartner->setVisible(m_spec.partnerField);
    if (m_spec.queryPartnerButton) {
        auto* pick = new QToolButton(page);
        pick->setObjectName(QStringLiteral("btnGhs3"));
        pick->setText(QStringLiteral("…"));
        top->addWidget(pick);
        connect(pick, &QToolButton::clicked, this, [this] { showQueryPartnerPanel(QString()); });
    }
    if (m_spec.queryKey) {
        top->addWidget(namedLabel(page, QStringLiteral("lDisp"), QStringLiteral("单据编号信息：")));
        m_queryKey = namedEdit(page, QStringLiteral("tkey3"), 32);
        m_queryKey->setMinimumWidth(120);
        filterTypedChars(m_queryKey);
        top->addWidget(m_queryKey);
        connect(m_queryKey, &QLineEdit::returnPressed, this, &TDocWindow::runQuery);
    }
    connect(addBtn(QStringLiteral("btnQuery"), QStringLiteral("查询(F2)")), &QPushButton::clicked, this, &TDocWindow::runQuery);
    top->addStretch();
    v->addLayout(top);
    m_queryRow = top;
    top = new QHBoxLayout;
    m_queryRow2 = top;
    connect(addBtn(QStringLiteral("btnView2"), QStringLiteral("查看单据")), &QPushButton::clicked, this, [this] {
        const QString n = m_view == QueryView::DocList ? m_docGrid->currentText(m_spec.docListNumberField)
                                                        : (m_view == QueryView::Summary ? lowerGrid()->currentText(QStringLiteral("gl_djh"))
                                                                                        : m_detailGrid->currentText(QStringLiteral("gl_djh")));
        if (!n.isEmpty())
            previewDocument(n);
    });
    connect(addBtn(QStringLiteral("btnUnpost"), QStringLiteral("取消审核")), &QPushButton::clicked, this, &TDocWindow::btnUnpostClick);
    connect(addBtn(QStringLiteral("btnReturn"), QStringLiteral("整单退货")), &QPushButton::clicked, this,
            &TDocWindow::btnWholeReturnClick);
    connect(addBtn(QStringLiteral("btnPrint2"), QStringLiteral("打印")), &QPushButton::clicked, this, &TDocWindow::btnPrintListClick);
    connect(addBtn(QStringLiteral("btnExport2"), QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { queryGrid()->exportToExcel(); });
    top->addStretch();
    connect(addBtn(QStringLiteral("btnExit3"), QStringLiteral("退出")), &QPushButton::clicked, this, &QWidget::close);
    v->addLayout(top);

    auto* split = new QSplitter(Qt::Vertical, page);
    m_querySplit = split;
    m_queryStack = new QStackedWidget(split);
    m_docGrid = makeGrid(QStringLiteral("cxGridDjb"), m_spec.docListColumns, m_queryStack);
    m_summaryGrid = makeGrid(QStringLiteral("cxGridHzb"), m_spec.summaryColumns, m_queryStack);
    m_detailGrid = makeGrid(QStringLiteral("cxGridMxb"), m_spec.detailColumns, m_queryStack);
    m_queryStack->addWidget(m_docGrid);
    m_queryStack->addWidget(m_summaryGrid);
    m_queryStack->addWidget(m_detailGrid);
    auto* lower = new QWidget(split);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    m_lowerCaption = namedLabel(lower, QStringLiteral("gname"), QString());
    lv->addWidget(m_lowerCaption);
    m_lowerGrid = makeGrid(QStringLiteral("cxGridLower"), m_spec.lowerColumns, lower);
    lv->addWidget(m_lowerGrid);
    if (!m_spec.lowerSummaryColumns.isEmpty()) {
        m_lowerSummaryGrid = makeGrid(QStringLiteral("cxGridLower2"), m_spec.lowerSummaryColumns, lower);
        lv->addWidget(m_lowerSummaryGrid);
        m_lowerSummaryGrid->hide();
    }
    v->addWidget(split, 1);
    connect(m_docGrid, &TGrid::currentRowChanged, this, &TDocWindow::docRowChanged);
    connect(m_summaryGrid, &TGrid::currentRowChanged, this, &TDocWindow::docRowChanged);
    connect(m_docGrid, &TGrid::rowDoubleClicked, this, [this] { previewDocument(m_docGrid->currentText(m_spec.docListNumberField)); });
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("查看单据(&Y)"), this, [this] { previewDocument(m_docGrid->currentText(m_spec.docListNumberField)); });
    m_actions.insert(QStringLiteral("miUnpost"), menu->addAction(QStringLiteral("取消审核(&Z)"), this, &TDocWindow::btnUnpostClick));
    connect(m_docGrid, &TGrid::contextMenuRequested, this, [menu](QPoint p) { menu->popup(p); });
    // the lower list and the ledger detail: their rows' documents
    for (TGrid* g : {m_lowerGrid, m_lowerSummaryGrid, m_detailGrid}) {
        if (!g)
            continue;
        auto* rows = new QMenu(this);
        rows->addAction(QStringLiteral("查看单据(&Y)"), this, [this, g] {
            if (g->rowCount() > 0)
                previewDocument(g->currentText(QStringLiteral("gl_djh")));
        });
        rows->addAction(QStringLiteral("取消审核(&Z)"), this, &TDocWindow::btnUnpostClick);
        connect(g, &TGrid::contextMenuRequested, this, [rows](QPoint p) { rows->popup(p); });
        connect(g, &TGrid::rowDoubleClicked, this, [this, g] { previewDocument(g->currentText(QStringLiteral("gl_djh"))); });
    }
    page->installEventFilter(this);
    return page;
}

void TDocWindow::fitQueryRow()
{
    QWidget* page = m_queryRow->parentWidget();
    // what went to the second row the last time comes back first (the font may have changed)
    for (QWidget* w : std::as_const(m_queryWrapped)) {
        m_queryRow2->removeWidget(w);
        m_queryRow->insertWidget(m_queryRow->count() - 1, w);
    }
    m_queryWrapped.clear();
    // The layouts above the page keep its old size until told (before the window is shown, no
    // layout request has run yet).
    auto sizeChanged = [this, page] {
        for (QWidget* w = page; w && w != this; w = w->parentWidget()) {
            if (w->layout())
                w->layout()->invalidate();
            w->updateGeometry();
        }
        layout()->invalidate();
    };
    sizeChanged();
    // The window's tab bar, frame and margins around its widest page (hidden pages count too:
    // their controls are not hidden).
    int widest = 0;
    for (int i = 0; i < m_tabs->count(); ++i)
        widest = qMax(widest, m_tabs->widget(i)->minimumSizeHint().width());
    const int around = qMax(0, minimumSizeHint().width() - widest);
    const QWidget* dates = btn(QStringLiteral("btnDate"));
    // On a narrow screen the row's last controls (a field with its label, the search button)
    // start the second row, in the same order; the view buttons and the dates stay.
    while (page->minimumSizeHint().width() + around > kSmallScreen.width()) {
        const int last = m_queryRow->count() - 2; // before the stretch
        QWidget* w = last >= 0 ? m_queryRow->itemAt(last)->widget() : nullptr;
        if (!w || w == dates)
            break;
        m_queryRow->removeWidget(w);
        m_queryRow2->insertWidget(0, w);
        m_queryWrapped.prepend(w);
        // a field goes with its label
        QWidget* before = last >= 1 ? m_queryRow->itemAt(last - 1)->widget() : nullptr;
        if (qobject_cast<QLabel*>(before) && !qobject_cast<QLabel*>(w)) {
            m_queryRow->removeWidget(before);
            m_queryRow2->insertWidget(0, before);
            m_queryWrapped.prepend(before);
        }
        sizeChanged();
    }
}

void TDocWindow::setVisible(bool visible)
{
    // before the layout gives the window its minimum size: a window wider than the screen
    // would not shrink again
    if (visible && m_built) {
        fitQueryRow();
        m_widthShown = width();
    }
    QDialog::setVisible(visible);
}

// ---- activation --------------------------------------------------------------------------------

void TDocWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Each opening starts a new document; the modal dialogs the window opens do not show it again.
    if (!e->spontaneous()) {
        formActivate();
        // The layout sized the window before the activation hid what this operator and these
        // parameters do not show: grown past its size for that, it goes back to what it needs.
        layout()->activate();
        if (width() > m_widthShown && !isMaximized())
            resize(qMax(minimumSizeHint().width(), m_widthShown), height());
    }
}

void TDocWindow::resetEntryFields()
{
    m_partner->setText(getDefaultGhsName());
    m_partnerCode = getDefaultGhsSn();
    gHandOff.ghs_sn = m_partnerCode;
    m_note->clear();
    m_extNumber->clear();
    m_payable->setValue(0);
    m_paid->setValue(0);
    fillJsfsCombo(m_settlement, QStringLiteral("cg"));
    m_settlement->setCurrentIndex(qMax(0, gParams.value(QStringLiteral("cs_activatets")).toInt()));
}

void TDocWindow::setPartnerSlot(const QString& code)
{
    gHandOff.ghs_sn = code;
}

void TDocWindow::formActivate()
{
    applyFormFont(this);
    m_btnSave->setEnabled(true);
    if (m_printMarker) {
        m_printMarker = false;
        return;
    }
    const bool ext = m_spec.externalNumber && gParams.on(QStringLiteral("cs_ysdh"));
    m_extNumber->clear();
    m_extNumber->setVisible(ext);
    m_extLabel->setVisible(ext);
    if (m_spec.rangeFromLastMonth) {
        const QDate last = QDate::currentDate().addMonths(-1);
        setQueryRange(QDate(last.year(), last.month(), 1).toString(kDateFormat), todayText());
    } else {
        setQueryRange(firstOfMonth(), todayText());
    }
    gHandOff.newGoods.clear();
    gHandOff.listMode = m_spec.listModeEntry;
    m_tabs->setCurrentIndex(0);

    const QString rc = m_kind.rightsColumn;
    // position 0: the kind guards nothing with it
    auto right = [&rc](int p) { return p == 0 || checkRight(rc, p); };
    btn(QStringLiteral("btnNewGoods"))->setEnabled(right(m_spec.rightNewGoods) && right(m_spec.rightOldGoods));
    btn(QStringLiteral("btnOldGoods"))->setEnabled(right(m_spec.rightOldGoods));
    btn(QStringLiteral("btnImport"))->setEnabled(right(m_spec.rightOldGoods));
    btn(QStringLiteral("btnAudit"))->setEnabled(right(m_spec.rightAudit));
    m_actions.value(QStringLiteral("miAuditOne"))->setEnabled(right(m_spec.rightAudit));
    btn(QStringLiteral("btnUnpost"))->setEnabled(right(m_spec.rightUnpost));
    m_actions.value(QStringLiteral("miUnpost"))->setEnabled(right(m_spec.rightUnpost));
    btn(QStringLiteral("btnDeleDoc"))->setEnabled(right(m_spec.rightDeleteDoc));
    m_actions.value(QStringLiteral("miDeleDoc"))->setEnabled(right(m_spec.rightDeleteDoc));
    btn(QStringLiteral("btnChange"))->setEnabled(right(m_spec.rightPendingEdit));
    bool ret = false;
    for (int p : m_spec.rightsReturn)
        ret = ret || right(p);
    btn(QStringLiteral("btnReturn"))->setVisible(!m_spec.rightsReturn.isEmpty());
    btn(QStringLiteral("btnReturn"))->setEnabled(ret);
    m_tabs->setTabVisible(2, right(m_spec.rightQueryTab));

    m_partnerPanel->hide();
    resetEntryFields();
    btn(QStringLiteral("btnNewGoods"))->setVisible(m_spec.newGoodsButton);
    btn(QStringLiteral("btnImport"))->setVisible(m_spec.importButton);
    const bool scan = m_spec.barcodeEntry && btn(QStringLiteral("btnOldGoods"))->isEnabled();
    m_barcodePanel->setVisible(scan);
    m_toggleBarcode->setEnabled(scan);
    m_toggleBarcode->setVisible(m_spec.barcodeEntry);
    showRepeatScanState();

    // Optional columns and the purchase-price right.
    const bool prices = m_spec.salePrices ? gSession.canSeeSj : gSession.canSeeJj;
    for (TGrid* g : {m_entryGrid, m_pendingGrid, m_pendingLinesGrid, m_docGrid, m_summaryGrid, m_detailGrid, m_lowerGrid,
                     m_lowerSummaryGrid}) {
        if (!g)
            continue;
        for (const QString& f : g->fields()) {
            bool show = true;
            if (f == QLatin1String("color_name"))
                show = gParams.on(QStringLiteral("cs_ys"));
            else if (f == QLatin1String("gl_djh2"))
                show = ext;
            else if (f == QLatin1String("t_lh") || f == QLatin1String("t_khdh"))
                show = gParams.on(QStringLiteral("cs_cs021"));
            else if (f == QLatin1String("t_ph")) {
                const QString v = gParams.value(QStringLiteral("cs_possk"));
                show = v != QLatin1String("0") && v != QLatin1String("False");
            }
            g->setColumnVisible(f, show);
        }
    }
    auto hidePrices = [prices](TGrid* g, const QList<TDocColumn>& cols) {
        for (const TDocColumn& c : cols)
            if ((c.price && !prices) || (!c.param.isEmpty() && !gParams.on(c.param)))
                g->setColumnVisible(c.field, false);
    };
    hidePrices(m_entryGrid, m_spec.entryColumns);
    hidePrices(m_pendingGrid, m_spec.pendingColumns);
    hidePrices(m_pendingLinesGrid, m_spec.pendingLineColumns);
    hidePrices(m_docGrid, m_spec.docListColumns);
    hidePrices(m_summaryGrid, m_spec.summaryColumns);
    hidePrices(m_detailGrid, m_spec.detailColumns);
    hidePrices(m_lowerGrid, m_spec.lowerColumns);
    if (m_lowerSummaryGrid)
        hidePrices(m_lowerSummaryGrid, m_spec.lowerSummaryColumns);
    m_payable->setVisible(m_spec.paymentRow && prices && m_spec.totalCaption.isEmpty());
    m_paid->setVisible(m_spec.paymentRow && prices);
    btn(QStringLiteral("btnPrint2"))->setEnabled(prices);

    // The date: today, or with cs_djrq "1" the previous document's date within one opening.
    if (m_spec.keepsLastDate && gParams.value(QStringLiteral("cs_djrq")) == QLatin1String("1")
        && gHandOff.menuOpen != QLatin1String("0") && !m_lastDate.isEmpty()) {
        const QSignalBlocker b(m_date);
        m_date->setDateText(m_lastDate);
    } else {
        const QSignalBlocker b(m_date);
        m_date->setDate(QDate::currentDate());
    }
    if (m_spec.keepsLastDate && gParams.value(QStringLiteral("cs_djrq")) == QLatin1String("1"))
        gHandOff.menuOpen.clear();
    m_lastDate = m_date->dateText();
    m_doc = {provisionalNumber(m_kind, m_lastDate), m_lastDate};
    m_number->setText(m_doc.number);
    const bool tookOver = takeOver();
    openGridViewData();
    if (!tookOver)
        updateBottomJe();

    if (m_spec.partnerField) {
        openPartners(m_partnerOrder->currentIndex() == 1, QString(), nullptr);
        m_partnerGrid->setModel(F_DataModule()->query(m_spec.qPartners));
    }
    applyFormats();
    updateButtons();
    focusEntryStart();
}

void TDocWindow::focusEntryStart()
{
    // where the next document starts: the scan box, else the partner of a new document, else
    // the goods button
    QWidget* to = nullptr;
    if (m_barcodePanel->isVisibleTo(this))
        to = m_barcode;
    else if (m_spec.partnerField && m_partner->isEnabled() && m_partner->isVisibleTo(this) && m_entryGrid->rowCount() == 0
             && m_partnerCode.isEmpty())
        to = m_partner;
    else if (btn(QStringLiteral("btnOldGoods"))->isEnabled())
        to = btn(QStringLiteral("btnOldGoods"));
    else
        to = m_entryGrid;
    to->setFocus();
}

void TDocWindow::applyFormats()
{
    auto apply = [](TGrid* g, const QList<TDocColumn>& cols) {
        for (const TDocColumn& c : cols) {
            if (c.format == TDocColumn::Format::Money) {
                g->applyFormat(c.field, setMoneyColumnFormat);
                g->applyFormat(c.field, setMoneyFooterFormat);
            } else if (c.format == TDocColumn::Format::Qty) {
                g->applyFormat(c.field, setQtyColumnFormat);
                g->applyFormat(c.field, setQtyFooterFormat);
            }
        }
    };
    apply(m_entryGrid, m_spec.entryColumns);
    apply(m_pendingGrid, m_spec.pendingColumns);
    apply(m_pendingLinesGrid, m_spec.pendingLineColumns);
    apply(m_docGrid, m_spec.docListColumns);
    apply(m_summaryGrid, m_spec.summaryColumns);
    apply(m_detailGrid, m_spec.detailColumns);
    apply(m_lowerGrid, m_spec.lowerColumns);
    if (m_lowerSummaryGrid)
        apply(m_lowerSummaryGrid, m_spec.lowerSummaryColumns);
    setMoneyEditFormat(m_payable);
    setMoneyEditFormat(m_paid);
}

// ---- state --------------------------------------------------------------------------------------

TDocState TDocWindow::stateOf(const QString& number) const
{
    if (number == m_doc.number && m_tabs->currentIndex() == 0)
        return TDocState::New;
    return m_tabs->currentIndex() == 2 ? TDocState::Audited : TDocState::Pending;
}

void TDocWindow::updateButtons()
{
    // New document: line buttons only with lines; print unless printing comes after the save.
    const bool lines = m_entryGrid->rowCount() > 0;
    btn(QStringLiteral("btnModi"))->setVisible(lines);
    btn(QStringLiteral("btnDele"))->setVisible(lines);
    btn(QStringLiteral("btnPrint"))->setVisible(lines && !gParams.on(QStringLiteral("cs_bcqdy")));
    if (m_spec.partnerLockedWithLines) {
        // the supplier is fixed as soon as the document has a line
        m_partner->setEnabled(!lines);
        m_partnerButton->setEnabled(!lines);
        m_partnerButton->setVisible(!lines);
    }
    m_actions.value(QStringLiteral("miModi"))->setEnabled(lines);
    m_actions.value(QStringLiteral("miDele"))->setEnabled(lines);
    m_actions.value(QStringLiteral("miAdd"))->setEnabled(btn(QStringLiteral("btnOldGoods"))->isEnabled());
    m_toggleBarcode->setText(m_barcodePanel->isVisible() ? QStringLiteral("隐藏条码输入面板(&Z)")
                                                         : QStringLiteral("显示条码输入面板(&Z)"));

    // Pending documents: the line buttons need a document; adding needs its right, deleting
    // follows the document delete right.
    const bool pending = m_pendingGrid->rowCount() > 0;
    const bool add = pending && (m_spec.rightPendingAdd == 0 || checkRight(m_kind.rightsColumn, m_spec.rightPendingAdd));
    const bool dele = pending && btn(QStringLiteral("btnDeleDoc"))->isEnabled();
    const bool edit = pending && (m_spec.rightPendingEdit == 0 || checkRight(m_kind.rightsColumn, m_spec.rightPendingEdit));
    btn(QStringLiteral("btnAddSp"))->setEnabled(add);
    btn(QStringLiteral("btnModiSp"))->setEnabled(edit);
    btn(QStringLiteral("btnDeleSp"))->setEnabled(dele);
    m_actions.value(QStringLiteral("miAddSp"))->setEnabled(add);
    m_actions.value(QStringLiteral("miModiSp"))->setEnabled(edit);
    m_actions.value(QStringLiteral("miDeleSp"))->setEnabled(dele);
    m_pendingLinesGrid->setReadOnly(!edit);

    // Audited documents: print with the price right only.
    btn(QStringLiteral("btnExport2"))->setEnabled(true);
}

bool TDocWindow::partnerPanelOpen() const
{
    return m_partnerPanel->isVisible();
}

// ---- entry tab ----------------------------------------------------------------------------------

void TDocWindow::openGridViewData()
{
    TSharedQuery* q = F_DataModule()->query(m_spec.qEntry);
    openEntryRows(m_doc.number, q);
    m_entryGrid->setModel(q);
    m_number->setText(m_doc.number);
}

void TDocWindow::updateBottomJe()
{
    const double total = entryTotalOf(m_doc.number);
    m_payable->setValue(total);
    if (!m_spec.totalCaption.isEmpty() || paidFollowsOwed())
        m_paid->setValue(total);
    updateButtons();
    entryTotalsChanged();
}

void TDocWindow::openEntryRows(const QString& number, TSharedQuery* q)
{
    openEntryLines(m_kind, number, q);
}

bool TDocWindow::paidFollowsOwed()
{
    return gParams.value(QStringLiteral("cs_cgje")) == QLatin1String("0");
}

bool TDocWindow::saveWritten(const TDocOutcome& outcome, const QString& number)
{
    if (!outcome.ok && number.isEmpty()) {
        if (outcome.refusedWithMessage())
            showMsg(outcome.message);
        m_btnSave->setEnabled(true);
        openGridViewData();
        return false;
    }
    if (outcome.refusedWithMessage())
        showMsg(outcome.message);
    if (!number.isEmpty())
        m_statusLine->setText(QStringLiteral("已保存单据：%1").arg(number));
    return true;
}

void TDocWindow::btnSaveClick()
{
    if (!m_btnSave->isEnabled())
        return;
    saveDocument();
}

void TDocWindow::btnOldGoodsClick()
{
    gHandOff.listMode = m_spec.listModeEntry;
    runPicker(QString());
    openGridViewData();
    updateBottomJe();
}

void TDocWindow::btnNewGoodsClick()
{
    runNewGoods();
    openGridViewData();
    updateBottomJe();
}

void TDocWindow::btnModifyLineClick()
{
    if (m_entryGrid->rowCount() == 0)
        return;
    const qint64 id = m_entryGrid->currentValue(QStringLiteral("id")).toLongLong();
    gHandOff.listMode = m_spec.listModeEntry;
    runLineDialog(id, m_entryGrid->currentText(QStringLiteral("g_sn")), false);
    openGridViewData();
    m_entryGrid->locate(QStringLiteral("id"), QString::number(id));
    updateBottomJe();
}

void TDocWindow::btnDeleteLineClick()
{
    if (m_entryGrid->rowCount() == 0)
        return;
    const TDocOutcome r = deleteLine(m_entryGrid->currentValue(QStringLiteral("id")).toLongLong());
    if (r.refusedWithMessage())
        showMsg(r.message);
    openGridViewData();
    updateBottomJe();
    if (r.ok)
        entryLineDeleted();
}

void TDocWindow::saveFinished(const TDocOutcome& outcome, const QString& number)
{
    if (saveWritten(outcome, number))
        formActivate();
}

double TDocWindow::entryTotalOf(const QString& number)
{
    return entryTotal(m_kind, number);
}

void TDocWindow::btnPartnerAddClick()
{
    if (!m_spec.addPartner)
        return;
    m_spec.addPartner(this);
    {
        // the new supplier comes first
        const QSignalBlocker b(m_partnerOrder);
        m_partnerOrder->setCurrentIndex(1);
    }
    openPartners(m_partnerOrder->currentIndex() == 1, m_partnerSearch->text().trimmed(), m_partnerGrid->query());
    m_partnerGrid->setModel(F_DataModule()->query(m_spec.qPartners));
}

void TDocWindow::btnPartnerModifyClick()
{
    if (!m_spec.modifyPartner || m_partnerGrid->rowCount() == 0)
        return;
    const QString code = m_partnerGrid->currentText(m_spec.partnerColumns.value(0).field);
    m_spec.modifyPartner(code, this);
    openPartners(m_partnerOrder->currentIndex() == 1, m_partnerSearch->text().trimmed(), m_partnerGrid->query());
    m_partnerGrid->setModel(F_DataModule()->query(m_spec.qPartners));
    m_partnerGrid->locate(m_spec.partnerColumns.value(0).field, code);
}

void TDocWindow::barcodeEntered()
{
    const QString code = m_barcode->text().trimmed();
    if (code.isEmpty())
        return;
    const TDocOutcome r = scanBarcode(code);
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (r.ok || !r.refusedWithMessage()) {
        openGridViewData();
        if (r.ok)
            m_entryGrid->locate(QStringLiteral("id"), r.value);
        updateBottomJe();
    }
    // ready for the next scan: a taken code goes, one that was not taken stays selected so that
    // the next scan replaces it instead of being appended to it
    if (r.ok)
        m_barcode->clear();
    else
        m_barcode->selectAll();
    m_barcode->setFocus();
}

void TDocWindow::showRepeatScanState()
{
    // the clerk sees at the box whether a repeated scan adds up or makes a new line
    const bool adds = gParams.on(QStringLiteral("cs_barcode"));
    m_barcode->setPlaceholderText(adds ? QStringLiteral("重复扫描：数量累加") : QStringLiteral("重复扫描：新增一行"));
    m_barcode->setToolTip(QStringLiteral("同一条码重复扫描时数量自动累加：")
                          + (adds ? QStringLiteral("已启用") : QStringLiteral("未启用"))
                          + QStringLiteral("（系统设置 → 系统参数）"));
}

void TDocWindow::futureDateCheck()
{
    const QString q = futureDateQuestion(m_date->dateText());
    if (q.isEmpty() || m_date->dateText() == m_futureAccepted)
        return;
    if (askYesNoDestructive(q)) {
        m_futureAccepted = m_date->dateText();
    } else {
        const QSignalBlocker b(m_date);
        m_date->setDate(QDate::currentDate());
    }
}

void TDocWindow::dateLeft()
{
    const QString date = m_date->dateText();
    if (date == m_doc.date)
        return;
    m_doc.date = date;
    m_lastDate = date;
    try {
        renumberEntry(m_doc);
    } catch (const DbError&) {
        // renumbering on leaving the date is best effort; the save checks the number again
    }
    openGridViewData();
    updateBottomJe();
}

void TDocWindow::closeEvent(QCloseEvent* e)
{
    if (m_entryGrid->rowCount() > 0) {
        switch (askYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"))) {
        case TAnswer::Yes:
            // the save asks its own confirmation; declined or refused, the lines stay under the
            // number and come back at the next opening
            btnSaveClick();
            break;
        case TAnswer::No:
            discardEntryLines(m_kind, m_doc.number);
            openGridViewData();
            break;
        case TAnswer::Cancel:
            e->ignore();
            return;
        }
    }
    for (const QString& n : {m_spec.qEntry, m_spec.qPending, m_spec.qPendingLines, m_spec.qDocList, m_spec.qSummary,
                             m_spec.qDetail, m_spec.qLower, m_spec.qPartners})
        if (!n.isEmpty())
            F_DataModule()->query(n)->close();
    QDialog::closeEvent(e);
}

void TDocWindow::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (!m_built)
        return;
    // The barcode panel 16 from the left, low over the lines; the lower lists of the pending and
    // query tabs get a fixed share of a short window and half of what a tall one has left.
    m_barcodePanel->adjustSize();
    const int h = height();
    const int top = h <= 650 ? 388 : m_tabs->widget(0)->height() - 150;
    const QPoint inGrid = m_entryGrid->mapFrom(m_tabs->widget(0), QPoint(16, top));
    m_barcodePanel->move(16, qBound(0, inGrid.y(), qMax(0, m_entryGrid->height() - m_barcodePanel->height())));
    const int lower = h <= 650 ? 245 : (h - 260) / 2;
    for (QSplitter* s : {m_pendingSplit, m_querySplit}) {
        const int total = s->height();
        if (total > lower)
            s->setSizes({total - lower, lower});
    }
}

bool TDocWindow::eventFilter(QObject* watched, QEvent* event)
{
    // the font may have changed while the window was open
    if (event->type() == QEvent::Show && m_queryRow && watched == m_queryRow->parentWidget())
        fitQueryRow();
    if ((watched == m_partner || watched == m_partnerSearch) && event->type() == QEvent::KeyPress
        && partnerPanelOpen()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takePartner();
            return true;
        }
        if (key == Qt::Key_Down && m_partnerGrid->rowCount() > 0) {
            if (m_partnerGrid->currentRow() < 0)
                m_partnerGrid->setCurrentRow(0);
            m_partnerGrid->setFocus();
            return true;
        }
    }
    // The barcode panel floats over the lines: dragging it moves it out of the way.
    if (watched == m_barcodePanel) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_dragFrom = static_cast<QMouseEvent*>(event)->position().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            const QPoint p = m_barcodePanel->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint() - m_dragFrom);
            const QRect area = m_barcodePanel->parentWidget()->rect();
            m_barcodePanel->move(qBound(0, p.x(), qMax(0, area.width() - m_barcodePanel->width())),
                                 qBound(0, p.y(), qMax(0, area.height() - m_barcodePanel->height())));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- partner panel -----------------------------------------------------------------------------

void TDocWindow::showPartnerPanel(const QString& filter)
{
    m_partnerPanel->setGeometry(m_partner->mapTo(m_tabs->widget(0), QPoint(0, m_partner->height())).x(),
                                m_partner->mapTo(m_tabs->widget(0), QPoint(0, m_partner->height())).y() + 2, 560, 320);
    m_partnerPanel->show();
    m_partnerPanel->raise();
    {
        const QSignalBlocker b(m_partnerSearch);
        m_partnerSearch->setText(filter);
    }
    openPartners(m_partnerOrder->currentIndex() == 1, filter, m_partnerGrid->query());
    m_partnerGrid->setModel(F_DataModule()->query(m_spec.qPartners));
}

void TDocWindow::takePartner()
{
    if (m_partnerGrid->rowCount() == 0)
        return;
    if (m_partnerGrid->currentRow() < 0)
        m_partnerGrid->setCurrentRow(0);
    const QString before = m_partnerCode;
    m_partner->setText(m_partnerGrid->currentText(m_spec.partnerColumns.value(1).field));
    m_partnerCode = m_partnerGrid->currentText(m_spec.partnerColumns.value(0).field);
    setPartnerSlot(m_partnerCode);
    m_partnerPanel->hide();
    if (!m_spec.partnerChangeNote.isEmpty() && before != m_partnerCode && m_entryGrid->rowCount() > 0)
        showMsg(m_spec.partnerChangeNote);
    // the panel had the focus: the goods come next
    if (m_barcodePanel->isVisibleTo(this))
        m_barcode->setFocus();
    else if (btn(QStringLiteral("btnOldGoods"))->isEnabled())
        btn(QStringLiteral("btnOldGoods"))->setFocus();
}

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
    connect(ok, &QPushButton::clicked, this, [this] { takeQueryPartner(QString()); });
    connect(exit, &QPushButton::clicked, m_queryPartnerPanel, &QWidget::hide);
    connect(m_queryPartnerGrid, &TGrid::rowDoubleClicked, this, [this] { takeQueryPartner(QString()); });
    connect(m_queryPartnerGrid, &TGrid::enterPressed, this, [this] { takeQueryPartner(QString()); });
    connect(all, &QCheckBox::clicked, this, [this, all] {
        all->setChecked(false);
        takeQueryPartner(m_spec.partnerAll);
    });
    connect(current, &QCheckBox::clicked, this, [this, current] {
        current->setChecked(false);
        takeQueryPartner(m_spec.partnerCurrent);
    });
    all->setVisible(!m_spec.partnerAll.isEmpty());
    current->setVisible(!m_spec.partnerCurrent.isEmpty());
    m_queryPartnerPanel->hide();
    if (m_spec.queryPartnerOnTyping)
        for (QLineEdit* e : {m_pendingPartner, m_queryPartner})
            connect(e, &QLineEdit::textEdited, this, [this](const QString& t) { showQueryPartnerPanel(t.trimmed()); });
}

QLineEdit* TDocWindow::shownPartnerField() const
{
    return m_tabs->currentIndex() == 2 ? m_queryPartner : m_pendingPartner;
}

void TDocWindow::showQueryPartnerPanel(const QString& filter)
{
    QLineEdit* field = shownPartnerField();
    const QPoint at = field->mapTo(this, QPoint(0, field->height() + 2));
    m_queryPartnerPanel->setGeometry(at.x(), at.y(), 560, 320);
    m_queryPartnerPanel->show();
    m_queryPartnerPanel->raise();
    // the words that stand for no supplier filter nothing
    const QString f = filter == m_spec.partnerAll || filter == m_spec.partnerCurrent ? QString() : filter;
    openPartners(false, f, m_queryPartnerGrid->query());
    m_queryPartnerGrid->setModel(F_DataModule()->query(m_spec.qPartners));
}

void TDocWindow::takeQueryPartner(const QString& text)
{
    QString name = text;
    if (name.isEmpty()) {
        if (m_queryPartnerGrid->rowCount() == 0)
            return;
        name = m_queryPartnerGrid->currentText(m_spec.partnerColumns.value(1).field);
    }
    shownPartnerField()->setText(name);
    m_queryPartnerPanel->hide();
    if (m_tabs->currentIndex() == 2)
        runQuery();
    else
        searchPending();
}

// ---- pending tab ----------------------------------------------------------------------------------

QString TDocWindow::currentPendingNumber() const
{
    return m_pendingGrid->rowCount() ? m_pendingGrid->currentText(QStringLiteral("gl_djh")) : QString();
}

void TDocWindow::searchPending()
{
    const QString current = currentPendingNumber();
    TSharedQuery* q = F_DataModule()->query(m_spec.qPending);
    openPending(m_pendingPartner->text().trimmed(), m_pendingKey->text().trimmed(), q);
    m_pendingGrid->setModel(q);
    if (!current.isEmpty())
        m_pendingGrid->locate(QStringLiteral("gl_djh"), current);
    setShspList();
    m_pendingGrid->setFocus();
}

void TDocWindow::pendingChanged()
{
    setShspList();
}

void TDocWindow::setShspList()
{
    const QString number = currentPendingNumber();
    TSharedQuery* q = F_DataModule()->query(m_spec.qPendingLines);
    if (number.isEmpty()) {
        q->close();
        m_pendingName->clear();
    } else {
        openPendingLines(number, q);
        m_pendingName->setText(number + QLatin1Char(' ') + m_pendingGrid->currentText(m_spec.pendingPartnerField));
    }
    m_pendingLinesGrid->setModel(q);
    updateButtons();
}

void TDocWindow::btnDeleteDocClick()
{
    const QString number = currentPendingNumber();
    if (number.isEmpty() || !btn(QStringLiteral("btnDeleDoc"))->isEnabled())
        return;
    const TDocOutcome r = deletePendingDocument(m_kind, number);
    if (r.refusedWithMessage())
        showMsg(r.message);
    searchPending();
}

void TDocWindow::btnAuditAllClick()
{
    if (m_pendingGrid->rowCount() == 0)
        return;
    QStringList numbers;
    m_pendingGrid->fetchAll();
    for (int r = 0; r < m_pendingGrid->rowCount(); ++r)
        numbers << m_pendingGrid->text(r, QStringLiteral("gl_djh"));
    const TDocOutcome out = auditAll(numbers);
    if (out.refusedWithMessage())
        showMsg(out.message);
    searchPending();
}

void TDocWindow::auditSelectedClick()
{
    const QString number = currentPendingNumber();
    if (number.isEmpty() || !m_actions.value(QStringLiteral("miAuditOne"))->isEnabled())
        return;
    runAuditDialog(number);
    searchPending();
}

void TDocWindow::btnChangeDocClick()
{
    const QString number = currentPendingNumber();
    if (number.isEmpty() || !btn(QStringLiteral("btnChange"))->isEnabled())
        return;
    const QString saved = changeDocument(number);
    if (saved.isEmpty())
        return;
    searchPending();
    m_pendingGrid->locate(QStringLiteral("gl_djh"), saved);
    setShspList();
    // the renumbered document may have taken or freed the entry document's number
    try {
        m_doc.date = m_date->dateText();
        renumberEntry(m_doc);
    } catch (const DbError&) {
    }
    openGridViewData();
    updateBottomJe();
}

QString TDocWindow::changeDocument(const QString& number)
{
    TChangeDateDialog dlg(m_kind, m_spec.partnerSource, this);
    return runChangeDialog(dlg, number);
}

QString TDocWindow::runChangeDialog(TChangeDateDialog& dlg, const QString& number)
{
    gHandOff.dateMode.clear();
    dlg.init(number, m_pendingGrid->currentText(m_kind.dateColumn), m_pendingGrid->currentText(m_spec.pendingPartnerField),
             m_pendingGrid->currentText(m_kind.noteColumn));
    execDialog(&dlg);
    if (gHandOff.dateMode.isEmpty())
        return QString();
    gHandOff.dateMode.clear();
    return dlg.savedNumber();
}

void TDocWindow::btnPendingAddClick()
{
    const QString number = currentPendingNumber();
    if (number.isEmpty() || !btn(QStringLiteral("btnAddSp"))->isEnabled())
        return;
    gHandOff.listMode = m_spec.listModePending;
    runPicker(number);
    gHandOff.listMode = m_spec.listModeEntry;
    searchPending();
}

void TDocWindow::btnPendingModifyClick()
{
    if (m_pendingLinesGrid->rowCount() == 0 || !btn(QStringLiteral("btnModiSp"))->isEnabled())
        return;
    const qint64 id = m_pendingLinesGrid->currentValue(QStringLiteral("id")).toLongLong();
    gHandOff.listMode = m_spec.listModePending;
    runLineDialog(id, m_pendingLinesGrid->currentText(QStringLiteral("g_sn")), true);
    gHandOff.listMode = m_spec.listModeEntry;
    searchPending();
    m_pendingLinesGrid->locate(QStringLiteral("id"), QString::number(id));
}

void TDocWindow::btnPendingDeleteLineClick()
{
    if (m_pendingLinesGrid->rowCount() == 0 || !btn(QStringLiteral("btnDeleSp"))->isEnabled())
        return;
    const QString number = currentPendingNumber();
    const TDocOutcome r = deletePendingLine(m_kind, m_pendingLinesGrid->currentValue(QStringLiteral("id")).toLongLong());
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (r.ok && r.value == QLatin1String("kept"))
        recomputePending(number);
    searchPending();
}

// ---- query tab ------------------------------------------------------------------------------------

TGrid* TDocWindow::lowerGrid() const
{
    return m_view == QueryView::Summary && m_lowerSummaryGrid ? m_lowerSummaryGrid : m_lowerGrid;
}

TGrid* TDocWindow::queryGrid() const
{
    return m_view == QueryView::DocList ? m_docGrid : (m_view == QueryView::Summary ? m_summaryGrid : m_detailGrid);
}

void TDocWindow::setQueryRange(const QString& from, const QString& to)
{
    m_from->setDateText(from);
    m_to->setDateText(to);
}

void TDocWindow::setQueryView(QueryView v)
{
    m_view = v;
    m_queryStack->setCurrentIndex(int(v));
    m_lowerGrid->parentWidget()->setVisible(v != QueryView::Detail);
    if (m_lowerSummaryGrid) {
        m_lowerGrid->setVisible(v != QueryView::Summary);
        m_lowerSummaryGrid->setVisible(v == QueryView::Summary);
    }
    runQuery();
}

void TDocWindow::runQuery()
{
    TGrid* g = queryGrid();
    g->clearFilter();
    const QString name = m_view == QueryView::DocList ? m_spec.qDocList
                                                      : (m_view == QueryView::Summary ? m_spec.qSummary : m_spec.qDetail);
    TSharedQuery* q = F_DataModule()->query(name);
    openQueryView(m_view, m_from->dateText(), m_to->dateText(), m_queryPartner->text().trimmed(), q);
    g->setModel(q);
    docRowChanged();
}

void TDocWindow::docRowChanged()
{
    TSharedQuery* q = F_DataModule()->query(m_view == QueryView::Summary && !m_spec.qLowerSummary.isEmpty()
                                                ? m_spec.qLowerSummary
                                                : m_spec.qLower);
    TGrid* lower = lowerGrid();
    if (m_view == QueryView::Detail || queryGrid()->rowCount() == 0) {
        q->close();
        m_lowerCaption->clear();
        lower->setModel(q);
        return;
    }
    if (m_view == QueryView::DocList) {
        const QString n = m_docGrid->currentText(m_spec.docListNumberField);
        m_lowerCaption->setText(cap(QStringLiteral("lowerDocList"), QString()) + n + cap(QStringLiteral("gname"), QStringLiteral(" "))
                                + m_docGrid->currentText(m_spec.docListPartnerField));
        openLowerRows(m_view, n, m_from->dateText(), m_to->dateText(), m_queryPartner->text().trimmed(), q);
    } else {
        m_lowerCaption->setText(cap(QStringLiteral("lowerSummary"), QString()) + m_summaryGrid->currentText(QStringLiteral("g_name")));
        openLowerRows(m_view, m_summaryGrid->currentText(QStringLiteral("g_sn")), m_from->dateText(), m_to->dateText(),
                      m_queryPartner->text().trimmed(), q);
    }
    lower->setModel(q);
}

void TDocWindow::btnUnpostClick()
{
    if (m_view != QueryView::DocList) {
        showMsg(m_spec.unpostOnlyInList);
        return;
    }
    if (m_docGrid->rowCount() == 0 || !btn(QStringLiteral("btnUnpost"))->isEnabled())
        return;
    gHandOff.unpostResult.clear();
    unpost(m_docGrid->currentText(m_spec.docListNumberField));
    if (gHandOff.unpostResult == QLatin1String("ok"))
        runQuery();
}

void TDocWindow::btnWholeReturnClick()
{
    if (!btn(QStringLiteral("btnReturn"))->isEnabled())
        return;
    if (m_view != QueryView::DocList) {
        showMsg(m_spec.returnOnlyInList);
        return;
    }
    if (m_docGrid->rowCount() == 0)
        return;
    const TDocOutcome r = wholeReturn(m_docGrid->currentText(m_spec.docListNumberField));
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (r.ok)
        close();
}

QStringList TDocWindow::withheldPriceFields() const
{
    const bool prices = m_spec.salePrices ? gSession.canSeeSj : gSession.canSeeJj;
    QStringList out;
    if (prices)
        return out;
    for (const QList<TDocColumn>* cols :
         {&m_spec.entryColumns, &m_spec.pendingColumns, &m_spec.pendingLineColumns, &m_spec.docListColumns,
          &m_spec.summaryColumns, &m_spec.detailColumns, &m_spec.lowerColumns, &m_spec.lowerSummaryColumns})
        for (const TDocColumn& c : *cols)
            if (c.price && !out.contains(c.field))
                out << c.field;
    return out;
}

void TDocWindow::btnPrintListClick()
{
    if (!btn(QStringLiteral("btnPrint2"))->isEnabled())
        return;
    const QString tpl = m_view == QueryView::DocList ? m_spec.tplDocList
                                                     : (m_view == QueryView::Summary ? m_spec.tplSummary : m_spec.tplDetail);
    if (tpl.isEmpty() || queryGrid()->rowCount() == 0)
        return;
    previewGridList(tpl, queryGrid(), listPrintVariables(tpl, m_from->dateText(), m_to->dateText()), this,
                    withheldPriceFields());
}

void TDocWindow::openQueryView(QueryView v, const QString& from, const QString& to, const QString& partner,
                               TSharedQuery* q)
{
    if (!m_spec.queryCalls)
        return;
    const TDocQueryCalls& c = *m_spec.queryCalls;
    switch (v) {
    case QueryView::DocList:
        c.docList(from, to, partner, q);
        break;
    case QueryView::Summary:
        c.summary(from, to, partner, q);
        break;
    case QueryView::Detail:
        c.detail(from, to, partner, q);
        break;
    }
}

void TDocWindow::openLowerRows(QueryView v, const QString& key, const QString& from, const QString& to,
                               const QString& partner, TSharedQuery* q)
{
    if (!m_spec.queryCalls)
        return;
    // the document list shows the document's own lines, the summary the goods' ledger rows
    if (v == QueryView::DocList)
        m_spec.queryCalls->docLines(key, q);
    else
        m_spec.queryCalls->goodsRows(key, from, to, partner, q);
}
