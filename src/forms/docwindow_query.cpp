// The document window's query tab: the audited documents, the summary and the detail, the lower
// list, the cancel of audit, the whole-document return and the list print.
#include "forms/docwindow_p.h"

// Builds the query page from three parts: a top row of view buttons, the date range with its
// period menu, the partner and key fields and the search button; a second row of actions on the
// current row; and a vertical splitter with the three view grids stacked above the lower caption
// and list. Each button is kept in m_buttons under the literal name passed to addBtn, not under
// what nm() returns.
QWidget* TDocWindow::buildQueryTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // The query tab's buttons read audited documents and lists and say that they touch no entry
    // document (整单退货 hands its document on and closes the window, whose close passes the gate).
    auto addBtn = [&](const QString& name, const QString& text, std::function<void()> action = {}) {
        QPushButton* b = namedButton(page, nm(name), cap(name, text));
        m_buttons.insert(name, b);
        top->addWidget(b);
        // A button made without an action, such as btnDate, has only the connections made for it
        // further down.
        if (action)
            onClick(b, std::move(action), TGate::None);
        return b;
    };
    addBtn(QStringLiteral("btnDjb"), QStringLiteral("单据表"), [this] { setQueryView(QueryView::DocList); });
    addBtn(QStringLiteral("btnHzb"), QStringLiteral("汇总表"), [this] { setQueryView(QueryView::Summary); });
    addBtn(QStringLiteral("btnMxb"), QStringLiteral("明细表"), [this] { setQueryView(QueryView::Detail); });
    top->addWidget(new QLabel(cap(QStringLiteral("tdate1"), QStringLiteral("日期："))));
    // Both date edits start at today, so the first query covers the current day only.
    m_from = new TDateEdit(QDate::currentDate(), page);
    m_from->setObjectName(QStringLiteral("tdate1"));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("至")));
    m_to = new TDateEdit(QDate::currentDate(), page);
    m_to->setObjectName(QStringLiteral("tdate2"));
    top->addWidget(m_to);
    // fitQueryRow moves widgets off the end of this row only until it reaches this button, so the
    // view buttons and the dates before it never wrap.
    QPushButton* range = addBtn(QStringLiteral("btnDate"), QString::fromUtf8(kMenuSign));
    // the skins' padding would cut its one sign
    makeSmallButton(range);
    makeDateMenuButton(range);
    // The menu is parented to the button, and the button's clicked signal pops it up below.
    auto* rangeMenu = new QMenu(range);
    // the window lives until the program ends: the period is counted from the day it is chosen
    const QStringList captions = dateMenuCaptions();
    for (int i = 0; i < captions.size(); ++i)
        rangeMenu->addAction(captions.at(i), this, [this, i] {
            const TDateRange r = dateMenuRange(i);
            setQueryRange(r.from, r.to);
            runQuery();
        });
    // The menu opens at the button's lower left corner, mapped to global coordinates as
    // QMenu::popup needs.
    connect(range, &QPushButton::clicked, this, [range, rangeMenu] { rangeMenu->popup(range->mapToGlobal(QPoint(0, range->height()))); });
    auto* queryPartnerLabel = new QLabel(cap(QStringLiteral("tghs3"), m_spec.partnerCaption));
    top->addWidget(queryPartnerLabel);
    // The partner edit is created even when the spec hides it, because runQuery and docRowChanged
    // read its trimmed text in every view.
    m_queryPartner = namedEdit(page, nm(QStringLiteral("tghs3")), 32);
    m_queryPartner->setMinimumWidth(140);
    filterTypedChars(m_queryPartner);
    top->addWidget(m_queryPartner);
    queryPartnerLabel->setVisible(m_spec.partnerField);
    m_queryPartner->setVisible(m_spec.partnerField);
    // The chooser button exists only when the spec asks for it; bindChooserKey ties the partner
    // edit to it.
    if (m_spec.queryPartnerButton) {
        auto* pick = new QToolButton(page);
        pick->setObjectName(QStringLiteral("btnGhs3"));
        pick->setText(QStringLiteral("…"));
        top->addWidget(pick);
        connect(pick, &QToolButton::clicked, this, &TDocWindow::chooseQueryPartner);
        bindChooserKey(m_queryPartner, pick);
    }
    // The key edit and its label exist only when the spec sets queryKey; pressing Enter in the
    // edit reruns the query.
    if (m_spec.queryKey) {
        top->addWidget(namedLabel(page, QStringLiteral("lDisp"), QStringLiteral("单据编号信息：")));
        m_queryKey = namedEdit(page, QStringLiteral("tkey3"), 32);
        m_queryKey->setMinimumWidth(120);
        filterTypedChars(m_queryKey);
        top->addWidget(m_queryKey);
        connect(m_queryKey, &QLineEdit::returnPressed, this, &TDocWindow::runQuery);
    }
    addBtn(QStringLiteral("btnQuery"), QStringLiteral("查询(F2)"), [this] { runQuery(); });
    // The stretch must stay the row's last item: fitQueryRow inserts before count() - 1 and takes
    // its candidate from count() - 2.
    top->addStretch();
    v->addLayout(top);
    // fitQueryRow moves widgets between the two rows remembered here.
    m_queryRow = top;
    top = new QHBoxLayout;
    m_queryRow2 = top;
    addBtn(QStringLiteral("btnView2"), QStringLiteral("查看单据"), [this] {
        // The number comes from the current view: the list's number field in the document list,
        // gl_djh of the summary's lower list, or gl_djh of the detail grid. An empty number means
        // there is no row, and nothing is previewed.
        const QString n = m_view == QueryView::DocList ? m_docGrid->currentText(m_spec.docListNumberField)
                                                        : (m_view == QueryView::Summary ? lowerGrid()->currentText(QStringLiteral("gl_djh"))
                                                                                        : m_detailGrid->currentText(QStringLiteral("gl_djh")));
        if (!n.isEmpty())
            previewDocument(n);
    });
    addBtn(QStringLiteral("btnUnpost"), QStringLiteral("取消审核"), [this] { btnUnpostClick(); });
    addBtn(QStringLiteral("btnReturn"), QStringLiteral("整单退货"), [this] { btnWholeReturnClick(); });
    addBtn(QStringLiteral("btnPrint2"), QStringLiteral("打印"), [this] { btnPrintListClick(); });
    // Export acts on whichever of the three grids the current view shows.
    addBtn(QStringLiteral("btnExport2"), QStringLiteral("导出"), [this] { queryGrid()->exportToExcel(); });
    top->addStretch();
    addBtn(QStringLiteral("btnExit3"), QStringLiteral("退出"), [this] { close(); });
    v->addLayout(top);

    auto* split = new QSplitter(Qt::Vertical, page);
    m_querySplit = split;
    // setQueryView picks the page by int(v), so the grids must be added in QueryView's order:
    // DocList, Summary, Detail.
    m_queryStack = new QStackedWidget(split);
    m_docGrid = makeGrid(QStringLiteral("cxGridDjb"), m_spec.docListColumns, m_queryStack);
    m_summaryGrid = makeGrid(QStringLiteral("cxGridHzb"), m_spec.summaryColumns, m_queryStack);
    m_detailGrid = makeGrid(QStringLiteral("cxGridMxb"), m_spec.detailColumns, m_queryStack);
    m_queryStack->addWidget(m_docGrid);
    m_queryStack->addWidget(m_summaryGrid);
    m_queryStack->addWidget(m_detailGrid);
    // This widget holds the caption and the lower grids; setQueryView hides it as a whole in the
    // detail view.
    auto* lower = new QWidget(split);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    m_lowerCaption = namedLabel(lower, QStringLiteral("gname"), QString());
    lv->addWidget(m_lowerCaption);
    m_lowerGrid = makeGrid(QStringLiteral("cxGridLower"), m_spec.lowerColumns, lower);
    lv->addWidget(m_lowerGrid);
    // The second lower grid is made only when the spec has columns for it. It starts hidden, and
    // in the summary view setQueryView shows it in place of m_lowerGrid.
    if (!m_spec.lowerSummaryColumns.isEmpty()) {
        m_lowerSummaryGrid = makeGrid(QStringLiteral("cxGridLower2"), m_spec.lowerSummaryColumns, lower);
        lv->addWidget(m_lowerSummaryGrid);
        m_lowerSummaryGrid->hide();
    }
    v->addWidget(split, 1);
    // A row change in the document list or the summary reloads the lower list. The detail grid is
    // not connected because the detail view has no lower list.
    connect(m_docGrid, &TGrid::currentRowChanged, this, &TDocWindow::docRowChanged);
    connect(m_summaryGrid, &TGrid::currentRowChanged, this, &TDocWindow::docRowChanged);
    connect(m_docGrid, &TGrid::rowDoubleClicked, this, [this] { previewDocument(m_docGrid->currentText(m_spec.docListNumberField)); });
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("查看单据(&Y)"), this, [this] { previewDocument(m_docGrid->currentText(m_spec.docListNumberField)); });
    // The unpost action is also kept under miUnpost in m_actions.
    m_actions.insert(QStringLiteral("miUnpost"), menu->addAction(QStringLiteral("取消审核(&Z)"), this, &TDocWindow::btnUnpostClick));
    connect(m_docGrid, &TGrid::contextMenuRequested, this, [menu](QPoint p) { menu->popup(p); });
    // the lower list and the ledger detail: their rows' documents
    for (TGrid* g : {m_lowerGrid, m_lowerSummaryGrid, m_detailGrid}) {
        if (!g)
            continue;
        auto* rows = new QMenu(this);
        rows->addAction(QStringLiteral("查看单据(&Y)"), this, [this, g] {
            // The row check keeps the menu from reading an empty grid. The double click below
            // needs no check, because previewDocument ignores an empty number.
            if (g->rowCount() > 0)
                previewDocument(g->currentText(QStringLiteral("gl_djh")));
        });
        // Unpost from these menus still goes through btnUnpostClick, which refuses outside the
        // document list with the spec's message.
        rows->addAction(QStringLiteral("取消审核(&Z)"), this, &TDocWindow::btnUnpostClick);
        connect(g, &TGrid::contextMenuRequested, this, [rows](QPoint p) { rows->popup(p); });
        connect(g, &TGrid::rowDoubleClicked, this, [this, g] { previewDocument(g->currentText(QStringLiteral("gl_djh"))); });
    }
    // The window's event filter sees this page's events.
    page->installEventFilter(this);
    return page;
}

// Moves the first row's trailing controls to the start of the second row until the page, plus the
// window's frame around it, fits kSmallScreen's width. Each call first puts back what the last
// call moved, so it always starts from the full row.
void TDocWindow::fitQueryRow()
{
    QWidget* page = m_queryRow->parentWidget();
    // what went to the second row the last time comes back first (the font may have changed)
    for (QWidget* w : std::as_const(m_queryWrapped)) {
        m_queryRow2->removeWidget(w);
        // Inserting before the stretch in m_queryWrapped's order restores the original order,
        // because the list was built by prepending.
        m_queryRow->insertWidget(m_queryRow->count() - 1, w);
    }
    m_queryWrapped.clear();
    // The layouts above the page keep its old size until told (before the window is shown, no
    // layout request has run yet).
    auto sizeChanged = [this, page] {
        // The walk goes from the page up to the window, excluding the window itself, whose own
        // layout is invalidated after the loop.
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
    // The width the window adds around its widest page. For example, a window minimum of 1100 with
    // a widest page of 1000 gives 100; the value is clamped at 0.
    const int around = qMax(0, minimumSizeHint().width() - widest);
    const QWidget* dates = btn(QStringLiteral("btnDate"));
    // On a narrow screen the row's last controls (a field with its label, the search button)
    // start the second row, in the same order; the view buttons and the dates stay.
    while (page->minimumSizeHint().width() + around > kSmallScreen.width()) {
        // With 12 items in the row, the stretch is index 11 and the candidate is index 10.
        const int last = m_queryRow->count() - 2; // before the stretch
        QWidget* w = last >= 0 ? m_queryRow->itemAt(last)->widget() : nullptr;
        // The loop also stops when the item is not a widget (a spacer or layout returns null from
        // widget()), or when the row is empty.
        if (!w || w == dates)
            break;
        m_queryRow->removeWidget(w);
        // Inserting at the front and prepending keeps the first row's order. If the search button,
        // the key edit and its label move in turn, the second row reads label, edit, button.
        m_queryRow2->insertWidget(0, w);
        m_queryWrapped.prepend(w);
        // a field goes with its label
        QWidget* before = last >= 1 ? m_queryRow->itemAt(last - 1)->widget() : nullptr;
        // Only a non-label widget pulls its label along. When btnQuery moves, the widget before it
        // is the key edit, so the edit stays until the next pass, which then takes its label with
        // it.
        if (qobject_cast<QLabel*>(before) && !qobject_cast<QLabel*>(w)) {
            m_queryRow->removeWidget(before);
            m_queryRow2->insertWidget(0, before);
            m_queryWrapped.prepend(before);
        }
        // The row is re-laid out so the next minimumSizeHint in the loop test reflects the move.
        sizeChanged();
    }
}

// ---- query tab ------------------------------------------------------------------------------------

TGrid* TDocWindow::lowerGrid() const
{
    // In the summary view this returns the lower summary grid when it exists; otherwise it returns
    // m_lowerGrid.
    return m_view == QueryView::Summary && m_lowerSummaryGrid ? m_lowerSummaryGrid : m_lowerGrid;
}

TGrid* TDocWindow::queryGrid() const
{
    return m_view == QueryView::DocList ? m_docGrid : (m_view == QueryView::Summary ? m_summaryGrid : m_detailGrid);
}

void TDocWindow::setQueryRange(const QString& from, const QString& to)
{
    // The texts go to TDateEdit as given; runQuery reads them back through dateText().
    m_from->setDateText(from);
    m_to->setDateText(to);
}

void TDocWindow::setQueryView(QueryView v)
{
    // m_view must be set before runQuery, which picks the grid, the query name and the calls by
    // it.
    m_view = v;
    m_queryStack->setCurrentIndex(int(v));
    // This hides the whole lower part, caption included, in the detail view.
    m_lowerGrid->parentWidget()->setVisible(v != QueryView::Detail);
    if (m_lowerSummaryGrid) {
        m_lowerGrid->setVisible(v != QueryView::Summary);
        m_lowerSummaryGrid->setVisible(v == QueryView::Summary);
    }
    runQuery();
}

// Clears the current grid's filter, opens the query named for the view through the spec's calls,
// using the date range and the trimmed partner, and then shows it in the grid. docRowChanged then
// reloads the lower list for the new current row.
void TDocWindow::runQuery()
{
    TGrid* g = queryGrid();
    g->clearFilter();
    const QString name = m_view == QueryView::DocList ? m_spec.qDocList
                                                      : (m_view == QueryView::Summary ? m_spec.qSummary : m_spec.qDetail);
    // The query object comes from the data module by name. Each view has its own name, so the
    // three grids keep their own models.
    TSharedQuery* q = F_DataModule()->query(name);
    openQueryView(m_view, m_from->dateText(), m_to->dateText(), m_queryPartner->text().trimmed(), q);
    g->setModel(q);
    docRowChanged();
}

void TDocWindow::docRowChanged()
{
    // The summary view uses qLowerSummary when the spec names one; every other case uses qLower.
    TSharedQuery* q = F_DataModule()->query(m_view == QueryView::Summary && !m_spec.qLowerSummary.isEmpty()
                                                ? m_spec.qLowerSummary
                                                : m_spec.qLower);
    TGrid* lower = lowerGrid();
    // In the detail view, or when the upper grid has no rows, the lower query is closed and the
    // caption cleared. The query is still set as the lower grid's model so the grid drops its old
    // rows.
    if (m_view == QueryView::Detail || queryGrid()->rowCount() == 0) {
        q->close();
        m_lowerCaption->clear();
        lower->setModel(q);
        return;
    }
    if (m_view == QueryView::DocList) {
        const QString n = m_docGrid->currentText(m_spec.docListNumberField);
        // The caption is the lowerDocList caption, the number, the gname separator (two blanks in
        // return specs) and the partner. Number N with partner P reads prefix + N + "  " + P.
        m_lowerCaption->setText(cap(QStringLiteral("lowerDocList"), QString()) + n + cap(QStringLiteral("gname"), QStringLiteral(" "))
                                + m_docGrid->currentText(m_spec.docListPartnerField));
        openLowerRows(m_view, n, m_from->dateText(), m_to->dateText(), m_queryPartner->text().trimmed(), q);
    } else {
        m_lowerCaption->setText(cap(QStringLiteral("lowerSummary"), QString()) + m_summaryGrid->currentText(QStringLiteral("g_name")));
        // In the summary view, the lower rows are keyed by the current goods' g_sn and limited by
        // the same dates and partner as the summary.
        openLowerRows(m_view, m_summaryGrid->currentText(QStringLiteral("g_sn")), m_from->dateText(), m_to->dateText(),
                      m_queryPartner->text().trimmed(), q);
    }
    lower->setModel(q);
}

void TDocWindow::btnUnpostClick()
{
    // Unpost works only in the document list, since only there is the current row a whole
    // document.
    if (m_view != QueryView::DocList) {
        showMsg(m_spec.unpostOnlyInList);
        return;
    }
    // The enabled check lets the context menu actions obey the button's state.
    if (m_docGrid->rowCount() == 0 || !btn(QStringLiteral("btnUnpost"))->isEnabled())
        return;
    // The result is cleared first so that a stale "ok" from an earlier unpost cannot trigger a
    // refresh. The list is requeried only when this unpost sets "ok".
    gHandOff.unpostResult.clear();
    unpost(m_docGrid->currentText(m_spec.docListNumberField));
    if (gHandOff.unpostResult == QLatin1String("ok"))
        runQuery();
}

void TDocWindow::btnWholeReturnClick()
{
    // Unlike unpost, the enabled check comes before the view check, so a disabled button shows no
    // message.
    if (!btn(QStringLiteral("btnReturn"))->isEnabled())
        return;
    if (m_view != QueryView::DocList) {
        showMsg(m_spec.returnOnlyInList);
        return;
    }
    if (m_docGrid->rowCount() == 0)
        return;
    // Any message the refusal carries is shown. On success the window closes, which is the hand-on
    // that the query tab's comment describes.
    const TDocOutcome r = wholeReturn(m_docGrid->currentText(m_spec.docListNumberField));
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (r.ok)
        close();
}

QStringList TDocWindow::withheldPriceFields() const
{
    // Sale windows test canSeeSj and other windows test canSeeJj. When the user may see prices,
    // the list stays empty.
    const bool prices = m_spec.salePrices ? gSession.canSeeSj : gSession.canSeeJj;
    QStringList out;
    if (prices)
        return out;
    // Every price column of all eight column lists is collected once. A field in both entryColumns
    // and docListColumns appears a single time.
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
    // Each view has its own template. A view without a template, or a grid with no rows, prints
    // nothing.
    const QString tpl = m_view == QueryView::DocList ? m_spec.tplDocList
                                                     : (m_view == QueryView::Summary ? m_spec.tplSummary : m_spec.tplDetail);
    if (tpl.isEmpty() || queryGrid()->rowCount() == 0)
        return;
    // The withheld price fields go to the preview with the current grid and the variables for the
    // template and date range.
    previewGridList(tpl, queryGrid(), listPrintVariables(tpl, m_from->dateText(), m_to->dateText()), this,
                    withheldPriceFields());
}

void TDocWindow::openQueryView(QueryView v, const QString& from, const QString& to, const QString& partner,
                               TSharedQuery* q)
{
    // Without queryCalls, q is left as it was and runQuery still sets it as the model.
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

// key is a document number in the document list and a goods g_sn in the summary.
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

void TDocWindow::unpost(const QString& number)
{
    // Without an unpost call, gHandOff.unpostResult stays cleared and btnUnpostClick does not
    // requery.
    if (m_spec.calls.unpost)
        m_spec.calls.unpost(number);
}

void TDocWindow::previewDocument(const QString& number)
{
    // An empty number (no current row) or a spec without a preview job does nothing; otherwise the
    // job runs in preview mode, owned by this window.
    if (number.isEmpty() || !m_spec.calls.previewJob)
        return;
    runDocPrintJob(m_spec.calls.previewJob(number), TPrintMode::Preview, this);
}

QMap<QString, QString> TDocWindow::listPrintVariables(const QString& tpl, const QString& from, const QString& to)
{
    // With no callback, the list print gets an empty variable map.
    return m_spec.calls.listPrintVariables ? m_spec.calls.listPrintVariables(tpl, from, to) : QMap<QString, QString>{};
}
