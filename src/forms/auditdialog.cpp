#include "forms/auditdialog.h"

#include "core/common/prompt.h"
#include "core/ui/columnformat.h"
#include "core/ui/keyedcombo.h"
#include "forms/formkit.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAuditDialog::TAuditDialog(const QString& objectName, const QString& partnerCaption, const QString& payableCaption,
                           const QString& paidCaption, const QString& settlementKind, QWidget* parent)
    : QDialog(parent), m_settlementKind(settlementKind)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("单据审核确认"));
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("待审核单据信息"), this);
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("单据编号：")), 0, 0);
    g->addWidget(m_number = namedLabel(box, QStringLiteral("ldjh"), QString()), 0, 1, 1, 2);
    g->addWidget(new QLabel(partnerCaption), 1, 0);
    g->addWidget(m_partner = namedLabel(box, QStringLiteral("lghs"), QString()), 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("开单日期：")), 2, 0);
    g->addWidget(m_date = namedLabel(box, QStringLiteral("lrq"), QString()), 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("操  作  员：")), 3, 0);
    g->addWidget(m_author = namedLabel(box, QStringLiteral("lczy"), QString()), 3, 1, 1, 2);
    g->addWidget(m_payableCaption = new QLabel(payableCaption), 4, 0);
    m_payable = new TCurrencyEdit(box);
    m_payable->setObjectName(QStringLiteral("tyfje"));
    m_payable->setReadOnly(true);
    g->addWidget(m_payable, 4, 1);
    g->addWidget(m_paidCaption = new QLabel(paidCaption), 5, 0);
    m_paid = new TCurrencyEdit(box);
    m_paid->setObjectName(QStringLiteral("tsfje"));
    m_paid->setMaxInputLength(9);
    g->addWidget(m_paid, 5, 1);
    g->addWidget(m_paidUnit = new QLabel(QStringLiteral("元")), 5, 2);
    g->addWidget(new QLabel(QStringLiteral("结算方式：")), 6, 0);
    m_settlement = new QComboBox(box);
    m_settlement->setObjectName(QStringLiteral("comJsfs"));
    g->addWidget(m_settlement, 6, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("单据备注：")), 7, 0);
    m_note = namedEdit(box, QStringLiteral("tnote"), 200);
    filterTypedChars(m_note);
    g->addWidget(m_note, 7, 1, 1, 2);
    g->setColumnMinimumWidth(1, 200);
    root->addWidget(box);
    TOkCancelRow row = okCancelRow(this);
    m_ok = row.ok;
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setText(QStringLiteral("审核通过(F5)"));
    root->addLayout(row.row);
    connect(m_ok, &QPushButton::clicked, this, &TAuditDialog::btnOKClick);
}

TAuditDialog::~TAuditDialog() = default;

void TAuditDialog::setPricesVisible(bool visible)
{
    for (QWidget* w : {static_cast<QWidget*>(m_payable), static_cast<QWidget*>(m_paid), static_cast<QWidget*>(m_payableCaption),
                       static_cast<QWidget*>(m_paidCaption), static_cast<QWidget*>(m_paidUnit)})
        w->setVisible(visible);
}

void TAuditDialog::init()
{
    applyFormFont(this);
    m_ok->setEnabled(true);
    if (m_fixedSettlement.isEmpty()) {
        fillJsfsCombo(m_settlement, m_settlementKind);
    } else {
        m_settlement->clear();
        m_settlement->addItem(m_fixedSettlement);
        m_settlement->setEnabled(false);
    }
    const TAuditValues v = load();
    m_number->setText(v.number);
    m_partner->setText(v.partnerName);
    m_date->setText(v.date);
    m_author->setText(v.author);
    setMoneyEditFormat(m_payable);
    setMoneyEditFormat(m_paid);
    m_payable->setValue(v.payable);
    m_paid->setValue(v.paid);
    m_note->setText(v.note);
    m_settlement->setCurrentIndex(qBound(0, v.settlement, m_settlement->count() - 1));
    // the clerk fills the paid amount (the payable above it is read only)
    if (!m_paid->isHidden())
        m_paid->setFocus();
    else if (m_settlement->isEnabled())
        m_settlement->setFocus();
    else
        m_note->setFocus();
}

void TAuditDialog::btnOKClick()
{
    if (!m_ok->isEnabled())
        return;
    m_ok->setEnabled(false);
    QApplication::processEvents();
    TDocOutcome r = TDocOutcome::stopped();
    try {
        r = audit(m_paid->value(), m_settlement->currentIndex(), m_note->text());
    } catch (const DbError& e) {
        // The server stopped or fell silent: told, and the button works again for when it answers.
        // An audit that was written although its answer was lost is found audited then, and told.
        m_ok->setEnabled(true);
        handleApplicationException(e);
        return;
    }
    if (r.refusedWithMessage()) {
        showMsg(r.message);
        m_ok->setEnabled(true);
        return;
    }
    if (r.ok && r.value == QLatin1String("already"))
        showMsg(QStringLiteral("单据：%1 已经审核，不能重复审核！").arg(m_number->text()));
    accept();
}
