// The document window's pending tab: the saved documents not audited, their lines and the
// audit, change and delete of them.
#include "forms/docwindow_p.h"

// The tab has a search row, and a splitter with the documents above and the lines of the current
// one below. Buttons go into m_buttons under their plain names, where btn() and the click handlers
// check their enabled state. The page is returned without a parent.
QWidget* TDocWindow::buildPendingTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // a search field with its caption beside it, or above it where the row is short of room
    auto addField = [&](QLabel* caption, QLineEdit* field) {
        // By default the caption sits beside its field in the top row.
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
    // The partner box is always created, even when hidden, because searchPending reads it and
    // shownPartnerField falls back to it.
    auto* pendingPartnerLabel = new QLabel(cap(QStringLiteral("tghs2"), m_spec.partnerCaption), page);
    m_pendingPartner = namedEdit(page, nm(QStringLiteral("tghs2")), 32);
    filterTypedChars(m_pendingPartner);
    addField(pendingPartnerLabel, m_pendingPartner);
    pendingPartnerLabel->setVisible(m_spec.pendingPartnerFilter);
    m_pendingPartner->setVisible(m_spec.pendingPartnerFilter);
    m_pendingKey = namedEdit(page, nm(QStringLiteral("tkey")), 32);
    filterTypedChars(m_pendingKey);
    addField(new QLabel(cap(QStringLiteral("tkey"), QStringLiteral("单号或备注：")), page), m_pendingKey);
    // The pending tab's buttons work on saved documents and lists, not on the entry document, and
    // say so; 修改 may take or free the entry document's number, so it passes the gate.
    auto addBtn = [&](QHBoxLayout* l, const QString& name, const QString& text, std::function<void()> action,
                      TGate gate = TGate::None) {
        QPushButton* b = namedButton(page, nm(name), cap(name, text));
        m_buttons.insert(name, b);
        l->addWidget(b);
        onClick(b, std::move(action), gate);
        return b;
    };
    addBtn(top, QStringLiteral("btnSearch"), QStringLiteral("查询(F2)"), [this] { searchPending(); });
    addBtn(top, QStringLiteral("btnView"), QStringLiteral("查看单据"), [this] { previewDocument(currentPendingNumber()); });
    addBtn(top, QStringLiteral("btnDeleDoc"), QStringLiteral("删除单据"), [this] { btnDeleteDocClick(); });
    addBtn(top, QStringLiteral("btnAudit"), QStringLiteral("审核数据"), [this] { btnAuditAllClick(); });
    addBtn(top, QStringLiteral("btnChange"), QStringLiteral("修改"), [this] { btnChangeDocClick(); }, TGate::Entry);
    addBtn(top, QStringLiteral("btnPrintList"), QStringLiteral("打印"), [this] {
        // Printing needs rows and a pending template; otherwise the button does nothing.
        if (m_pendingGrid->rowCount() > 0 && !m_spec.tplPending.isEmpty())
            previewGridList(m_spec.tplPending, m_pendingGrid, listPrintVariables(m_spec.tplPending, QString(), QString()), this,
                            withheldPriceFields());
    });
    addBtn(top, QStringLiteral("btnExport"), QStringLiteral("导出"), [this] { m_pendingGrid->exportToExcel(); });
    top->addStretch();
    // closing passes its own gate (closeEvent)
    addBtn(top, QStringLiteral("btnExit2"), QStringLiteral("退出"), [this] { close(); });
    v->addLayout(top);

    auto* split = new QSplitter(Qt::Vertical, page);
    m_pendingSplit = split;
    m_pendingGrid = makeGrid(QStringLiteral("cxGridShdj"), m_spec.pendingColumns, split);
    auto* lower = new QWidget(split);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* lrow = new QHBoxLayout;
    // This label is filled by setShspList with the document number and its partner.
    m_pendingName = namedLabel(lower, QStringLiteral("ghsname"), QString());
    lrow->addWidget(m_pendingName, 1);
    // The coloured note appears only when the kind supplies one.
    if (!m_spec.pendingNote.isEmpty()) {
        QLabel* note = namedLabel(lower, QStringLiteral("lbNote"), m_spec.pendingNote);
        note->setStyleSheet(QStringLiteral("color: #1f5fa8;"));
        lrow->addWidget(note);
    }
    // The lines label is added only when cap yields text for it; the fallback passed is empty.
    if (const QString lines = cap(QStringLiteral("lbLines"), QString()); !lines.isEmpty())
        lrow->addWidget(namedLabel(lower, QStringLiteral("lbLines"), lines));
    addBtn(lrow, QStringLiteral("btnAddSp"), QStringLiteral("新增商品"), [this] { btnPendingAddClick(); });
    addBtn(lrow, QStringLiteral("btnModiSp"), QStringLiteral("修改商品"), [this] { btnPendingModifyClick(); });
    addBtn(lrow, QStringLiteral("btnDeleSp"), QStringLiteral("删除商品"), [this] { btnPendingDeleteLineClick(); });
    lv->addLayout(lrow);
    m_pendingLinesGrid = makeGrid(QStringLiteral("cxGridShsp"), m_spec.pendingLineColumns, lower);
    lv->addWidget(m_pendingLinesGrid);
    // Equal stretch factors split the height evenly between documents and lines.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    v->addWidget(split, 1);

    // Each change of the current document reloads its lines.
    connect(m_pendingGrid, &TGrid::currentRowChanged, this, &TDocWindow::pendingChanged);
    connect(m_pendingGrid, &TGrid::rowDoubleClicked, this, [this] { previewDocument(currentPendingNumber()); });
    // A double-click edits a line only where the kind enables the lines menu.
    if (m_spec.pendingLinesMenu)
        connect(m_pendingLinesGrid, &TGrid::rowDoubleClicked, this, &TDocWindow::btnPendingModifyClick);
    // The line's id is read from the edited row, not the current one.
    connect(m_pendingLinesGrid, &TGrid::cellEdited, this, [this](int row, const QString& field, const QVariant& value) {
        const qint64 id = m_pendingLinesGrid->value(row, QStringLiteral("id")).toLongLong();
        // the kind's write recomputes the document's amounts in its own transaction
        setLineValue(id, field, value.toString(), true);
        // The number is kept so the edited document and line can be made current again after the
        // list is read anew, which brings in its recomputed amounts.
        const QString number = currentPendingNumber();
        searchPending();
        m_pendingGrid->locate(QStringLiteral("gl_djh"), number);
        m_pendingLinesGrid->locate(QStringLiteral("id"), QString::number(id));
    });

    // Only the keys in pendingMenu appear, in its order; the actions are built all the same.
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
    // The menu item clicks the print button, so both share its check for rows and template.
    docAction(QStringLiteral("miPrintList"), QStringLiteral("打印(&Z)"), [this] { btn(QStringLiteral("btnPrintList"))->click(); });
    docAction(QStringLiteral("miExportList"), QStringLiteral("导出Excel表(&E)"), [this] { m_pendingGrid->exportToExcel(); });
    for (const QString& key : m_spec.pendingMenu)
        docMenu->addAction(docActions.value(key));
    // These actions are kept in m_actions whether or not the menu shows them; auditSelectedClick
    // reads miAuditOne's enabled state from there.
    m_actions.insert(QStringLiteral("miAuditOne"), docActions.value(QStringLiteral("miAuditOne")));
    m_actions.insert(QStringLiteral("miDeleDoc"), docActions.value(QStringLiteral("miDeleDoc")));
    m_actions.insert(QStringLiteral("miPrintList"), docActions.value(QStringLiteral("miPrintList")));
    connect(m_pendingGrid, &TGrid::contextMenuRequested, this, [docMenu](QPoint p) { docMenu->popup(p); });
    // The line actions are always registered in m_actions, but the menu pops up only where
    // pendingLinesMenu is set.
    auto* lineMenu = new QMenu(this);
    m_actions.insert(QStringLiteral("miAddSp"), lineMenu->addAction(cap(QStringLiteral("miAddSp"), QStringLiteral("增加商品(&X)")), this, &TDocWindow::btnPendingAddClick));
    m_actions.insert(QStringLiteral("miModiSp"), lineMenu->addAction(cap(QStringLiteral("miModiSp"), QStringLiteral("修改商品(&Y)")), this, &TDocWindow::btnPendingModifyClick));
    m_actions.insert(QStringLiteral("miDeleSp"), lineMenu->addAction(cap(QStringLiteral("miDeleSp"), QStringLiteral("删除商品 (&Z)")), this, &TDocWindow::btnPendingDeleteLineClick));
    if (m_spec.pendingLinesMenu)
        connect(m_pendingLinesGrid, &TGrid::contextMenuRequested, this, [lineMenu](QPoint p) { lineMenu->popup(p); });
    return page;
}

// ---- pending tab ----------------------------------------------------------------------------------

QString TDocWindow::currentPendingNumber() const
{
    // An empty string means no document; every handler below stops on it.
    return m_pendingGrid->rowCount() ? m_pendingGrid->currentText(QStringLiteral("gl_djh")) : QString();
}

void TDocWindow::searchPending()
{
    // The current number is read before the reopen so it can be located again afterwards.
    const QString current = currentPendingNumber();
    TSharedQuery* q = F_DataModule()->query(m_spec.qPending);
    try {
        openPending(m_pendingPartner->text().trimmed(), m_pendingKey->text().trimmed(), q);
    } catch (const DbError&) {
        // the list shows that it could not be read, not an empty list
        m_pendingGrid->setModel(q);
        throw;
    }
    m_pendingGrid->setModel(q);
    if (!current.isEmpty())
        m_pendingGrid->locate(QStringLiteral("gl_djh"), current);
    // The lines, the name label and the buttons follow whichever row is current after the reload.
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
    // With no document, the lines query is closed and the label cleared, so the lower grid shows
    // nothing.
    if (number.isEmpty()) {
        q->close();
        m_pendingName->clear();
    } else {
        openPendingLines(number, q);
        // The label is the number, a space, then the partner: number A1 with partner X gives "A1
        // X".
        m_pendingName->setText(number + QLatin1Char(' ') + m_pendingGrid->currentText(m_spec.pendingPartnerField));
    }
    m_pendingLinesGrid->setModel(q);
    // The button states follow the new selection.
    updateButtons();
}

void TDocWindow::btnDeleteDocClick()
{
    const QString number = currentPendingNumber();
    // The enabled check also covers the menu route, which bypasses the button.
    if (number.isEmpty() || !btn(QStringLiteral("btnDeleDoc"))->isEnabled())
        return;
    const TDocOutcome r = deletePendingDocument(m_kind, number);
    if (r.refusedWithMessage())
        showMsg(r.message);
    // The list is read again whether the delete was done or refused.
    searchPending();
}

void TDocWindow::btnAuditAllClick()
{
    if (m_pendingGrid->rowCount() == 0)
        return;
    QStringList numbers;
    // fetchAll comes before the loop so that rowCount counts every row the query holds; every
    // listed document is audited, not only the selected one.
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
    // A single audit follows the menu action's enabled state.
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
    // An empty result means the change was refused or not saved.
    const QString saved = changeDocument(number);
    // read again after a refusal too (the document audited or deleted meanwhile): the tab as it is now
    searchPending();
    if (saved.isEmpty())
        return;
    // The saved number may differ from the old one, so the new number is the one located.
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
    // The dialog is built for the window's kind and partner source.
    TChangeDateDialog dlg(m_kind, m_spec.partnerSource, this);
    return runChangeDialog(dlg, number);
}

QString TDocWindow::runChangeDialog(TChangeDateDialog& dlg, const QString& number)
{
    // The handoff is cleared before the dialog runs, so a value left by an earlier dialog cannot
    // read as a save; the dialog sets it on a save.
    gHandOff.dateMode.clear();
    dlg.init(number, m_pendingGrid->currentText(m_kind.dateColumn), m_pendingGrid->currentText(m_spec.pendingPartnerField),
             m_pendingGrid->currentText(m_kind.noteColumn));
    execDialog(&dlg);
    if (gHandOff.dateMode.isEmpty())
        return QString();
    // It is cleared again so the next reader starts empty.
    gHandOff.dateMode.clear();
    return dlg.savedNumber();
}

void TDocWindow::btnPendingAddClick()
{
    const QString number = currentPendingNumber();
    if (number.isEmpty() || !btn(QStringLiteral("btnAddSp"))->isEnabled())
        return;
    // The picker runs in the pending list mode and the entry mode is restored after, because the
    // handoff is shared with the entry tab.
    gHandOff.listMode = m_spec.listModePending;
    runPicker(number);
    gHandOff.listMode = m_spec.listModeEntry;
    searchPending();
}

void TDocWindow::btnPendingModifyClick()
{
    if (m_pendingLinesGrid->rowCount() == 0 || !btn(QStringLiteral("btnModiSp"))->isEnabled())
        return;
    // The line's id and g_sn are taken before the dialog, and the id is used after the reload to
    // make that line current again.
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
    // the document's amounts follow in the delete's own transaction
    const TDocOutcome r = deletePendingLineAndRecompute(
        m_kind, m_pendingLinesGrid->currentValue(QStringLiteral("id")).toLongLong(), m_spec.calls.recomputePending);
    if (r.refusedWithMessage())
        showMsg(r.message);
    searchPending();
}

void TDocWindow::openPending(const QString& partner, const QString& key, TSharedQuery* q)
{
    // Without the kind's call, the query is left unopened.
    if (m_spec.calls.openPending)
        m_spec.calls.openPending(partner, key, q);
}

void TDocWindow::openPendingLines(const QString& number, TSharedQuery* q)
{
    if (m_spec.calls.openPendingLines)
        m_spec.calls.openPendingLines(number, q);
}

TDocOutcome TDocWindow::auditAll(const QStringList& numbers)
{
    // With no audit call, the kind gets TDocOutcome::stopped().
    return m_spec.calls.auditAll ? m_spec.calls.auditAll(numbers) : TDocOutcome::stopped();
}

void TDocWindow::runAuditDialog(const QString& number)
{
    // Without the kind's dialog, nothing happens, but the caller still reads the list again.
    if (m_spec.calls.auditDialog)
        m_spec.calls.auditDialog(number, this);
}
