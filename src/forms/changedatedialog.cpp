/*
 * Edits the date, partner and note of a pending document in a modal dialog. The constructor lays
 * out the fields and wires the date field. init loads one document and records its opening number
 * and date. Leaving the date field, or saving, asks numberForDate for the number that goes with
 * the date shown, and btnSaveClick hands the fields to saveChange. Both are virtual, so a derived
 * kind can change how numbers are proposed and saved. init must run before either, because both
 * rely on the opening number and date it stores.
 */
#include "forms/changedatedialog.h"

#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/ui/keyedcombo.h"
#include "forms/formkit.h"
#include "widgets/dateedit.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TChangeDateDialog::TChangeDateDialog(const TDocKind& kind, const TPartnerSource& partners, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_partners(partners)
{
    setObjectName(partners.dialogName);
    setWindowTitle(QStringLiteral("修改开单日期"));
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("单号：")), 0, 0);
    m_number = namedLabel(this, QStringLiteral("gldjh"), QString());
    g->addWidget(m_number, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("开单日期：")), 1, 0);
    m_date = new TDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("dateCg"));
    // Without keyboard tracking, dateChanged fires when editing ends rather than on every typed
    // digit, so the future-date question below is asked once per edit.
    m_date->setKeyboardTracking(false);
    g->addWidget(m_date, 1, 1);
    auto* partnerCaption = new QLabel(partners.caption);
    g->addWidget(partnerCaption, 2, 0);
    m_partner = new QComboBox(this);
    m_partner->setObjectName(partners.comboName);
    m_partner->setMinimumWidth(240);
    g->addWidget(m_partner, 2, 1);
    m_noteCaption = new QLabel(QStringLiteral("单据备注："));
    g->addWidget(m_noteCaption, 3, 0, Qt::AlignTop);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("tnote"));
    m_note->setMaximumHeight(80);
    g->addWidget(m_note, 3, 1);
    if (partners.table.isEmpty()) {
        // a kind without a partner (stocktaking) changes the date only
        for (QWidget* w : std::initializer_list<QWidget*>{partnerCaption, m_partner, m_noteCaption, m_note})
            w->hide();
    }
    root->addLayout(g);
    TOkCancelRow row = okCancelRow(this);
    row.ok->setObjectName(QStringLiteral("btnOK"));
    row.ok->setText(QStringLiteral("保存(F5)"));
    row.cancel->setText(QStringLiteral("退出(Esc)"));
    root->addLayout(row.row);
    connect(row.ok, &QPushButton::clicked, this, &TChangeDateDialog::btnSaveClick);
    // A non-empty question means the date needs confirming. If the operator declines, the date
    // goes back to today with signals blocked, so resetting it does not ask the question again.
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        const QString q = futureDateQuestion(m_date->dateText());
        if (!q.isEmpty() && !askYesNoDestructive(q)) {
            const QSignalBlocker b(m_date);
            m_date->setDate(QDate::currentDate());
        }
    });
    connect(m_date, &QDateEdit::editingFinished, this, &TChangeDateDialog::dateLeft);
}

TChangeDateDialog::~TChangeDateDialog()
{
    // Without this, editingFinished emitted during teardown would still reach dateLeft.
    disconnect(m_date, nullptr, this, nullptr);
}

void TChangeDateDialog::init(const QString& number, const QString& date, const QString& partnerName, const QString& note)
{
    applyFormFont(this);
    m_openNumber = number;
    m_openDate = date;
    m_saved.clear();
    m_number->setText(number);
    {
        // Blocked so that loading the document's own date does not raise the future-date question.
        const QSignalBlocker b(m_date);
        m_date->setDateText(date);
    }
    if (!m_partners.table.isEmpty())
        fillKeyedComboWhere(m_partner, m_partners.table, m_partners.displayField, QString(), m_partners.filter,
                            QStringLiteral("id"), m_partners.keyField);
    // a partner no longer in the list (disabled) shows the first one
    const int at = m_partner->findText(partnerName);
    // With the name missing, findText gives -1. m_firstWhenMissing true selects row 0; false
    // leaves no row, and the save then sends an empty partner key.
    m_partner->setCurrentIndex(m_firstWhenMissing ? qMax(0, at) : at);
    m_note->setPlainText(note);
}

void TChangeDateDialog::setNoteCaption(const QString& caption)
{
    m_noteCaption->setText(caption);
}

void TChangeDateDialog::dateLeft()
{
    m_number->setText(numberForDate(m_date->dateText()));
}

QString TChangeDateDialog::numberForDate(const QString& date)
{
    return proposeNumberForDate(m_openNumber, m_openDate, date);
}

TDocOutcome TChangeDateDialog::saveChange(const QString& number, const QString& date, const QString& partner,
                                          const QString& note)
{
    return changePendingDocument(m_kind, m_openNumber, number, date, partner, note);
}

void TChangeDateDialog::btnSaveClick()
{
    // The date may still have focus without editingFinished having fired, so the number is
    // refreshed here to match the date that is saved.
    dateLeft();
    const TDocOutcome r = saveChange(m_number->text(), m_date->dateText(),
                                     m_partner->currentIndex() < 0 ? QString() : getComboKey(m_partner, m_partner->currentIndex()),
                                     m_note->toPlainText().trimmed());
    if (r.refusedWithMessage()) {
        showMsg(r.message);
        // a document audited or deleted meanwhile cannot be changed at all
        if (r.stale) {
            reject();
            return;
        }
        // Any other refusal names the field at fault: the dialog stays open with focus there.
        focusFieldNamedIn(this, r.message);
        return;
    }
    // A failure without a message keeps the dialog open and silent.
    if (!r.ok)
        return;
    // savedNumber returns this after accept; dateMode is set in the shared hand-off before the
    // dialog closes.
    m_saved = r.value;
    gHandOff.dateMode = QStringLiteral("1");
    accept();
}
