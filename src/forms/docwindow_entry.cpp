// The document window's entry tab: its layout, the lines of the document being entered, its
// totals, the save, the barcode entry and the date.
#include "forms/docwindow_p.h"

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
    // every button of the entry tab works on the entry document: behind the gate unless it says
    auto addBtn = [&](const QString& name, const QString& text, std::function<void()> action = {},
                      TGate gate = TGate::Entry) {
        QPushButton* b = namedButton(page, nm(name), cap(name, text));
        m_buttons.insert(name, b);
        buttons->addWidget(b);
        if (action)
            onClick(b, std::move(action), gate);
        return b;
    };
    addBtn(QStringLiteral("btnOldGoods"), QStringLiteral("老商品添加(F2)"), [this] { btnOldGoodsClick(); });
    addBtn(QStringLiteral("btnNewGoods"), QStringLiteral("新商品添加(F9)"), [this] { btnNewGoodsClick(); });
    addBtn(QStringLiteral("btnImport"), QStringLiteral("单据导入"), [this] {
        importLines();
        openGridViewData();
        updateBottomJe();
    });
    // what the kind never shows takes no room from the first layout on
    btn(QStringLiteral("btnNewGoods"))->setVisible(m_spec.newGoodsButton);
    btn(QStringLiteral("btnImport"))->setVisible(m_spec.importButton);
    addBtn(QStringLiteral("btnModi"), QStringLiteral("修改"), [this] { btnModifyLineClick(); });
    addBtn(QStringLiteral("btnDele"), QStringLiteral("删除"), [this] { btnDeleteLineClick(); });
    QPushButton* print = addBtn(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    auto* printMenu = new QMenu(print);
    printMenu->addAction(QStringLiteral("打印单据(&W)"), this, gated([this] { printEntry(false); }));
    printMenu->addAction(QStringLiteral("预览单据(&X)"), this, gated([this] { printEntry(true); }));
    print->setMenu(printMenu);
    buttons->addStretch();
    m_btnSave = addBtn(QStringLiteral("btnOK"), QStringLiteral("保存(F5)"), [this] { btnSaveClick(); });
    // closing passes the gate in its own way (closeEvent): the window closes while the outcome of
    // a save still cannot be found out, deleting nothing
    addBtn(QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"), [this] { close(); }, TGate::None);
    v->addLayout(buttons);

    m_entryGrid = makeGrid(QStringLiteral("cxGrid1DBTableView1"), m_spec.entryColumns, page);
    v->addWidget(m_entryGrid, 1);
    // Enter on a line opens it as a double-click does (not the Enter that ends a cell's typing)
    connect(m_entryGrid, &TGrid::rowDoubleClicked, this, gated([this] { btnModifyLineClick(); }));
    connect(m_entryGrid, &TGrid::enterPressed, this, [this](int row) {
        if (row >= 0)
            gated([this] { btnModifyLineClick(); })();
    });
    connect(m_entryGrid, &TGrid::cellEdited, this, [this](int row, const QString& field, const QVariant& value) {
        const qint64 id = m_entryGrid->value(row, QStringLiteral("id")).toLongLong();
        if (!passGate())
            return;
        setLineValue(id, field, value.toString(), false);
        openGridViewData();
        m_entryGrid->locate(QStringLiteral("id"), QString::number(id));
        updateBottomJe();
    });
    m_entryMenu = new QMenu(this);
    const auto entryAction = [this](const QString& key, const QString& text, void (TDocWindow::*slot)()) {
        m_actions.insert(key, m_entryMenu->addAction(cap(key, text), this, gated([this, slot] { (this->*slot)(); })));
    };
    if (!m_spec.barcodeEntry) // the menu of a kind without scanning starts with its add
        entryAction(QStringLiteral("miAdd"), QStringLiteral("新增商品(&U)"), &TDocWindow::btnOldGoodsClick);
    entryAction(QStringLiteral("miModi"), QStringLiteral("修改商品(&V)"), &TDocWindow::btnModifyLineClick);
    entryAction(QStringLiteral("miDele"), QStringLiteral("删除商品(&W)"), &TDocWindow::btnDeleteLineClick);
    if (m_spec.barcodeEntry)
        entryAction(QStringLiteral("miAdd"), QStringLiteral("新增商品(&U)"), &TDocWindow::btnOldGoodsClick);
    // showing or hiding the scan box touches no document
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
    connect(m_barcode, &QLineEdit::returnPressed, this, [this] {
        if (m_barcode->text().trimmed().isEmpty())
            return;
        // a scan the gate stops waits in the box, selected, for the next scan to replace it
        if (passGate([this] {
                m_barcode->selectAll();
                m_barcode->setFocus();
            }))
            barcodeEntered();
    });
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
    connect(partnerBtn, &QToolButton::clicked, this, &TDocWindow::choosePartner);
    bindChooserKey(m_partner, partnerBtn);
    connect(m_date, &QDateEdit::dateChanged, this, [this] { futureDateCheck(); });
    connect(m_date, &QDateEdit::editingFinished, this, &TDocWindow::dateLeft);
    return page;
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

void TDocWindow::printEntryJob(bool preview, const std::function<TDocPrintJob()>& job)
{
    if (m_entryGrid->rowCount() == 0)
        return;
    runDocPrintJob(job(), preview ? TPrintMode::Preview : TPrintMode::PrintDialog, this);
    updateButtons();
}

bool TDocWindow::saveWritten(const TDocOutcome& outcome, const QString& number)
{
    if (!outcome.ok && number.isEmpty()) {
        m_saveRefused = outcome.refusedWithMessage();
        if (outcome.refusedWithMessage()) {
            showMsg(outcome.message);
            // on to the field the message names, to mend it
            focusFieldNamedIn(m_tabs->widget(0), outcome.message);
        }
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
    saveEntryDocument();
}

bool TDocWindow::saveEntryDocument()
{
    if (!m_btnSave->isEnabled())
        return false;
    // a document the last save wrote after all is not saved a second time, and the date saved is
    // the one the field shows
    switch (runGate({})) {
    case TGateOutcome::Pass:
        break;
    case TGateOutcome::FoundSaved:
        return true;
    case TGateOutcome::Stopped:
        return false;
    }
    const TEntryDoc before = m_doc;
    const quint64 commits = committedTransactions();
    const TLostCommit lostBefore = lastUnknownCommit();
    m_saveRefused = false;
    try {
        saveDocument();
    } catch (const DbError& e) {
        if (committedTransactions() != commits) {
            // The commit's answer never came (or the save was written and what followed it
            // failed): whether the document is saved is found out before the window does anything
            // more with its entry document; until then nothing is written into or deleted from its
            // lines. The server is asked about the commit this save lost, if it lost one.
            const TLostCommit lost = lastUnknownCommit();
            const bool lostHere = lost.tx != lostBefore.tx || lost.pid != lostBefore.pid;
            TUnsureSave unsure;
            unsure.before = before;
            unsure.number = m_doc.number;
            unsure.commit = lostHere ? lost : TLostCommit();
            unsure.committedBefore = lostHere && committedTransactions() - commits >= 2;
            unsure.operatorName = gSession.a_name;
            m_unsureSave = unsure;
            m_btnSave->setEnabled(true);
            m_statusLine->setText(QStringLiteral("单据：%1 的保存结果未能确认").arg(m_doc.number));
            handleApplicationException(e);
            return false;
        }
        // Nothing was written: the window stays as it was before the save (its lines under
        // their number, the totals of those lines, the save ready to be tried again).
        m_doc = before;
        m_number->setText(m_doc.number);
        m_btnSave->setEnabled(true);
        updateButtons();
        handleApplicationException(e);
        return false;
    }
    return !m_saveRefused;
}

std::function<void()> TDocWindow::gated(std::function<void()> action, std::function<void()> stopped)
{
    return [this, action = std::move(action), stopped = std::move(stopped)] {
        if (passGate(stopped))
            action();
    };
}

void TDocWindow::onClick(QAbstractButton* button, std::function<void()> action, TGate gate)
{
    connect(button, &QAbstractButton::clicked, this, gate == TGate::Entry ? gated(std::move(action)) : std::move(action));
}

bool TDocWindow::passGate(const std::function<void()>& stopped)
{
    return runGate(stopped) == TGateOutcome::Pass;
}

TDocWindow::TGateOutcome TDocWindow::runGate(const std::function<void()>& stopped)
{
    TGateOutcome outcome = TGateOutcome::Stopped;
    try {
        if (m_unsureSave) {
            const TSaveFinding f = findOutUnsureSave(); // throws while the server cannot be reached
            switch (f.what) {
            case TSaveFinding::What::Unfinished:
                // the commit may yet come about: nothing is written meanwhile, the lines stay
                showMsg(QStringLiteral("数据库服务器还没有完成单据：%1 的保存，暂时无法确认它是否已经保存。\r\n\r\n"
                                       "本次操作没有进行，录入的商品仍然保留，请稍后再试。")
                            .arg(f.number));
                break;
            case TSaveFinding::What::Saved:
                // the action was meant for lines that are now a saved document's
                startAfterFoundSaved(f);
                outcome = TGateOutcome::FoundSaved;
                break;
            case TSaveFinding::What::NotSaved:
                takeBackUnsaved();
                outcome = TGateOutcome::Pass;
                break;
            }
        } else {
            outcome = TGateOutcome::Pass;
        }
        if (outcome == TGateOutcome::Pass)
            applyShownDate();
    } catch (const DbError& e) {
        handleApplicationException(e);
        outcome = TGateOutcome::Stopped;
    }
    if (outcome != TGateOutcome::Pass && stopped)
        stopped();
    return outcome;
}

TDocWindow::TSaveFinding TDocWindow::findOutUnsureSave() const
{
    const TUnsureSave& u = *m_unsureSave;
    TSaveFinding f;
    f.number = u.number;
    // the server's record of the transaction, not a header under the number: a commit still
    // waiting on the server has none yet, and a saved document may have been renumbered since
    const TCommitOutcome outcome = askCommitOutcome(u.commit);
    if (outcome == TCommitOutcome::Unknown) {
        f.what = TSaveFinding::What::Unfinished;
        return f;
    }
    // Not committed is the save's own commit, unless one of this save's went through before it
    // (the save then was written, and what was lost came after it, as an audit at once).
    if (outcome == TCommitOutcome::NotCommitted && !u.committedBefore)
        return f;
    for (const QString& n : {u.number, u.before.number}) {
        const TSavedState state = savedStateOf(m_kind, n);
        if (state != TSavedState::NotSaved) {
            f.what = TSaveFinding::What::Saved;
            f.number = n;
            f.state = state;
            return f;
        }
    }
    if (outcome == TCommitOutcome::Committed) {
        f.what = TSaveFinding::What::Saved;
        f.renumbered = true;
    }
    return f;
}

QString TDocWindow::foundSavedText(const TSaveFinding& f) const
{
    if (f.renumbered)
        return QStringLiteral("单据：%1 已经保存，不要重复录入。\r\n\r\n此后它已被改为其他单号或已被删除。").arg(f.number);
    if (f.state == TSavedState::Audited)
        return QStringLiteral("单据：%1 已经保存并审核，不要重复录入。").arg(f.number);
    return QStringLiteral("单据：%1 已经保存，可以在“%2”中查看，不要重复录入。").arg(f.number, m_spec.tabCaptions.value(1));
}

void TDocWindow::startAfterFoundSaved(const TSaveFinding& f)
{
    m_unsureSave.reset();
    // a date typed meanwhile is the next document's: nothing the clerk typed goes without a word
    const QString typed = m_date->dateText() != m_doc.date ? m_date->dateText() : QString();
    m_statusLine->setText(QStringLiteral("已保存单据：%1").arg(f.number));
    showMsg(foundSavedText(f));
    formActivate();
    if (!typed.isEmpty()) {
        {
            const QSignalBlocker b(m_date);
            m_date->setDateText(typed);
        }
        applyShownDate();
    }
}

void TDocWindow::takeBackUnsaved()
{
    const TUnsureSave unsure = *m_unsureSave;
    m_unsureSave.reset();
    // nothing was written: the lines are still the entry document's, under their number (after a
    // new opening, under the one that opening found them)
    if (unsure.sameOpening)
        m_doc = unsure.before;
    const QString line = m_entryGrid->rowCount() ? m_entryGrid->currentText(QStringLiteral("id")) : QString();
    m_btnSave->setEnabled(true);
    openGridViewData();
    if (!line.isEmpty())
        m_entryGrid->locate(QStringLiteral("id"), line);
    updateButtons();
    m_statusLine->setText(QStringLiteral("单据：%1 没有保存，可以重新保存").arg(m_doc.number));
}

void TDocWindow::applyShownDate()
{
    const QString date = m_date->dateText();
    if (date == m_doc.date)
        return;
    m_doc.date = date;
    m_lastDate = date;
    try {
        renumberEntry(m_doc);
    } catch (const DbError&) {
        // renumbering with the date is best effort; the save checks the number again
    }
    openGridViewData();
    updateBottomJe();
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

void TDocWindow::showTakenOver(const QString& partnerName, const QString& partner, const QString& note, double payable,
                               double paid)
{
    m_partner->setText(partnerName);
    m_partnerCode = partner;
    setPartnerSlot(partner);
    m_note->setText(note);
    m_payable->setValue(payable);
    m_paid->setValue(paid);
}

void TDocWindow::entryLineDeleted()
{
    if (m_spec.paidFollowsTotalAfterDelete)
        m_paid->setValue(m_payable->value());
}

void TDocWindow::saveFinished(const TDocOutcome& outcome, const QString& number)
{
    if (saveWritten(outcome, number))
        formActivate();
}

double TDocWindow::entryTotalOf(const QString& number)
{
    return m_spec.calls.entryTotal ? m_spec.calls.entryTotal(number) : entryTotal(m_kind, number);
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
    // nothing typed: the focus merely left the field
    if (m_date->dateText() == m_doc.date)
        return;
    // The gate applies the date when it passes. Stopped, the field keeps the typed date, selected,
    // and the next action that passes applies it before it does its work (a save saves it).
    passGate([this] {
        m_date->setFocus();
        m_date->selectAll();
    });
}
