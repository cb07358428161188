// The document window frame: construction, activation, the state of the buttons, the keys and the
// close question. Each tab and the partner panels live in a docwindow_*.cpp of their own.
#include "forms/docwindow_p.h"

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

TDocWindow::~TDocWindow()
{
    // A window destroyed while still shown is hidden by QDialog after this object's members are
    // gone: the focus leaving its controls then (the date's editingFinished ...) must not reach them.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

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

TGrid* TDocWindow::makeGrid(const QString& name, const QList<TDocColumn>& cols, QWidget* parent, bool autoWidths)
{
    auto* g = new TGrid(parent);
    g->setObjectName(name);
    g->setReadOnly(true);
    g->setAutoColumnWidths(autoWidths);
    for (const TDocColumn& c : cols) {
        g->addColumn(c.field, c.caption, c.width,
                     c.format == TDocColumn::Format::None ? TGrid::ColumnKind::Text : TGrid::ColumnKind::Number);
        if (c.footer != TGrid::FooterKind::None)
            g->setFooter(c.field, c.footer, c.footerText);
        g->setFooterSumField(c.field, footerSumField(m_kind, c), QStringLiteral("dw_name"));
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
        // the panel belongs to a box of the tab left
        m_queryPartnerPanel->hide();
        if (i == 1) {
            m_pendingPartner->clear();
            m_pendingKey->clear();
            searchPending();
        } else if (i == 2) {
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
            m_btnSave->click(); // through the button: behind its gate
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
            btn(QStringLiteral("btnOldGoods"))->click();
        } else if (m_tabs->currentIndex() == 1) {
            searchPending();
        }
    });
    keys->bind(Qt::Key_F9, [this] {
        // without a new-goods button F9 modifies the panel's supplier even with the panel hidden
        if (partnerPanelOpen() || (!m_spec.newGoodsButton && !m_spec.modifyPartnerKeyNeedsPanel))
            btnPartnerModifyClick();
        else if (m_tabs->currentIndex() == 0 && btn(QStringLiteral("btnNewGoods"))->isVisible())
            btn(QStringLiteral("btnNewGoods"))->click();
    });
    keys->bind(Qt::Key_F8, [this] {
        if (partnerPanelOpen())
            btnPartnerAddClick();
    });
    keys->bind(Qt::Key_Escape, [this] {
        if (partnerPanelOpen())
            hidePartnerPanel();
        else if (m_queryPartnerPanel->isVisible())
            m_queryPartnerPanel->hide();
        else
            close();
    });
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setObjectName(it.key());
    m_built = true;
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

QPushButton* TDocWindow::addButtonBeside(const QString& neighbour, bool after, const QString& name, const QString& text,
                                         std::function<void()> action, TGate gate)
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
    // made last, it would come last in the Tab order, after the window's totals
    if (after) {
        setTabOrder(next, b);
    } else {
        QWidget* before = next->previousInFocusChain();
        while (before != next && before->focusPolicy() == Qt::NoFocus)
            before = before->previousInFocusChain();
        if (before != next)
            setTabOrder(before, b);
    }
    onClick(b, std::move(action), gate);
    return b;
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
        m_opening = true;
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
    const QString name = getDefaultGhsName(); // the name is read before the code
    resetPartnerAndAmounts(name, getDefaultGhsSn());
    m_extNumber->clear();
    fillJsfsCombo(m_settlement, QStringLiteral("cg"));
    m_settlement->setCurrentIndex(qMax(0, gParams.value(QStringLiteral("cs_activatets")).toInt()));
}

void TDocWindow::resetPartnerAndAmounts(const QString& partnerName, const QString& partner)
{
    m_partner->setText(partnerName);
    m_partnerCode = partner;
    setPartnerSlot(partner);
    m_note->clear();
    m_payable->setValue(0);
    m_paid->setValue(0);
}

void TDocWindow::saveEntry(const std::function<TDocSaveResult(TEntryDoc&)>& save)
{
    m_btnSave->setEnabled(false);
    const TDocSaveResult r = save(m_doc);
    saveFinished(r.outcome, r.number);
}

TDocWindow::TPartnerFields TDocWindow::partnerFields() const
{
    return {m_partner->text().trimmed(), m_partnerCode, m_date->dateText(), m_note->text(), m_payable->value(),
            m_paid->value()};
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
    if (std::exchange(m_opening, false) || m_statusOperator != gSession.a_name)
        startStatusForOpening();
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
            if (c.hidden || (c.price && !prices) || (!c.param.isEmpty() && !gParams.on(c.param)))
                g->setColumnVisible(c.field, false);
    };
    forEachListGrid(hidePrices);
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
    // The operator's lines that no saved document holds come back, under their number and its
    // date; a whole document handed over for return starts a document of its own, and they come
    // back after it.
    m_doc = openingEntryDoc(m_kind, m_date->dateText(), gHandOff.returnDjh.isEmpty());
    if (m_doc.date != m_date->dateText()) {
        const QSignalBlocker b(m_date);
        m_date->setDateText(m_doc.date);
    }
    m_lastDate = m_doc.date;
    // read from the books as they are now: a document the last save wrote has the number before
    // this one, and lines it did not write come back under it
    m_number->setText(m_doc.number);
    if (std::exchange(m_notSavedAtOpening, false))
        m_statusLine->setText(QStringLiteral("单据：%1 没有保存，可以重新保存").arg(m_doc.number));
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

void TDocWindow::startStatusForOpening()
{
    m_statusOperator = gSession.a_name;
    // another operator's save is not this operator's to find out, nor their lines to hold back
    if (m_unsureSave && m_unsureSave->operatorName != gSession.a_name)
        m_unsureSave.reset();
    m_statusLine->clear();
    if (!m_unsureSave)
        return;
    // The window closed before the outcome of a save could be found out: found out now, before
    // the new entry document is read from the books.
    m_unsureSave->sameOpening = false;
    const QString unsure = QStringLiteral("单据：%1 的保存结果未能确认").arg(m_unsureSave->number);
    try {
        const TSaveFinding f = findOutUnsureSave();
        switch (f.what) {
        case TSaveFinding::What::Unfinished:
            // still waiting: the first action on the entry document finds out
            m_statusLine->setText(unsure);
            return;
        case TSaveFinding::What::Saved:
            m_unsureSave.reset();
            m_statusLine->setText(QStringLiteral("已保存单据：%1").arg(f.number));
            showMsg(foundSavedText(f));
            return;
        case TSaveFinding::What::NotSaved:
            // told once the opening has found the lines (formActivate)
            m_unsureSave.reset();
            m_notSavedAtOpening = true;
            return;
        }
    } catch (const DbError&) {
        // the server cannot be asked yet: the first action on the entry document finds out
        m_statusLine->setText(unsure);
    }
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

void TDocWindow::forEachListGrid(const std::function<void(TGrid*, const QList<TDocColumn>&)>& f) const
{
    f(m_entryGrid, m_spec.entryColumns);
    f(m_pendingGrid, m_spec.pendingColumns);
    f(m_pendingLinesGrid, m_spec.pendingLineColumns);
    f(m_docGrid, m_spec.docListColumns);
    f(m_summaryGrid, m_spec.summaryColumns);
    f(m_detailGrid, m_spec.detailColumns);
    f(m_lowerGrid, m_spec.lowerColumns);
    if (m_lowerSummaryGrid)
        f(m_lowerSummaryGrid, m_spec.lowerSummaryColumns);
}

void applyColumnFormats(TGrid* g, const QList<TDocColumn>& cols)
{
    for (const TDocColumn& c : cols) {
        if (c.format == TDocColumn::Format::Money) {
            g->applyFormat(c.field, setMoneyColumnFormat);
            g->applyFormat(c.field, setMoneyFooterFormat);
        } else if (c.format == TDocColumn::Format::Qty) {
            g->applyFormat(c.field, setQtyColumnFormat);
            g->applyFormat(c.field, setQtyFooterFormat);
        }
    }
}

void TDocWindow::applyFormats()
{
    forEachListGrid(&applyColumnFormats);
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

void TDocWindow::closeEvent(QCloseEvent* e)
{
    // Closing passes the gate in its own way: found saved, the window closes (there is nothing of
    // it to ask about); not saved, the close question follows; while the outcome still cannot be
    // found out the window closes all the same and deletes nothing. The next opening finds out.
    if (m_unsureSave) {
        QString why;
        try {
            const TSaveFinding f = findOutUnsureSave();
            switch (f.what) {
            case TSaveFinding::What::Saved:
                startAfterFoundSaved(f);
                break;
            case TSaveFinding::What::NotSaved:
                takeBackUnsaved();
                break;
            case TSaveFinding::What::Unfinished:
                why = QStringLiteral("数据库服务器还没有完成单据：%1 的保存，不能确认它是否已经保存。");
                break;
            }
        } catch (const DbError&) {
            why = QStringLiteral("仍然无法与数据库服务器联系，不能确认单据：%1 是否已经保存。");
        }
        if (!why.isEmpty()) {
            // Not known yet: nothing is deleted, and lines that were not saved come back at the
            // next opening.
            showMsg(why.arg(m_unsureSave->number)
                    + QStringLiteral("\r\n\r\n录入的商品不会删除：如果单据没有保存，下次打开本窗口时它们仍在；"
                                     "如果已经保存，可以在“%1”中查看。")
                          .arg(m_spec.tabCaptions.value(1)));
            closeLists();
            QDialog::closeEvent(e);
            return;
        }
    }
    if (m_entryGrid->rowCount() > 0) {
        switch (askYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"))) {
        case TAnswer::Yes:
            // The save asks its own confirmation; declined, the lines stay under the number and
            // come back at the next opening. Refused or failed, the clerk was told why and the
            // window stays open with the lines.
            if (!saveEntryDocument()) {
                e->ignore();
                return;
            }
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
    closeLists();
    QDialog::closeEvent(e);
}

void TDocWindow::closeLists()
{
    for (const QString& n : {m_spec.qEntry, m_spec.qPending, m_spec.qPendingLines, m_spec.qDocList, m_spec.qSummary,
                             m_spec.qDetail, m_spec.qLower, m_spec.qPartners})
        if (!n.isEmpty())
            F_DataModule()->query(n)->close();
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
