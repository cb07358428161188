#include "core/ui/columnformat.h"

#include "core/admin/session.h"
#include "core/ui/inputrefusal.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QKeyEvent>
#include <algorithm>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

bool inRange(int decimals)
{
    return decimals >= 0 && decimals <= 8;
}

int money()
{
    return gParams.cs_xsws;
}

int qty()
{
    return gParams.cs_cbjs;
}

int totals()
{
    return gParams.totalDecimals();
}

// An amount editor with the decimals and display pattern of its setting; decimals outside 0..8
// leave it as it is.
void formatEdit(TCurrencyEdit* edit, int decimals, QString (*pattern)())
{
    if (!edit || !inRange(decimals))
        return;
    edit->setDecimalPlaces(decimals);
    edit->setMaxInputLength(decimals + 13);
    edit->setDisplayFormat(pattern());
}

// A column edited as an amount and shown in the pattern, with the decimals as its places or not.
void formatNumberColumn(TColumnFormat& column, int decimals, QString (*pattern)(), bool setPlaces)
{
    if (!inRange(decimals))
        return;
    column.editorKind = kCurrencyEditorKind;
    column.displayFormat = pattern();
    if (setPlaces)
        column.decimalPlaces = decimals;
}

void formatFooter(TColumnFormat& column, int decimals, QString (*pattern)())
{
    if (inRange(decimals))
        column.footerFormat = pattern();
}

// The editor holds at most the digits its decimals allow.
QString plainText(double value, int decimals)
{
    QString t = QString::number(value, 'f', decimals);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

} // namespace

TCurrencyEdit::TCurrencyEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    updateValidator();
    showValue();
    sayRefusedInput(this, [this] { return refusal(); });
}

void TCurrencyEdit::keyPressEvent(QKeyEvent* e)
{
    m_lastTyped = e->text();
    QLineEdit::keyPressEvent(e);
    m_lastTyped.clear();
}

QString TCurrencyEdit::refusal() const
{
    // (a paste has no key: a full field then refused it for its length)
    const bool letter = std::any_of(m_lastTyped.begin(), m_lastTyped.end(), [](QChar c) {
        return !c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-');
    });
    if (!letter && text().size() >= maxLength())
        return QStringLiteral("最多只能输入%1位数字").arg(maxLength());
    if (m_decimals <= 0)
        return QStringLiteral("只能输入整数");
    return QStringLiteral("只能输入数字，最多%1位小数").arg(m_decimals);
}

double TCurrencyEdit::value() const
{
    if (m_editing)
        return text().toDouble();
    return m_value;
}

void TCurrencyEdit::setValue(double value)
{
    m_value = value;
    m_typed = false;
    showValue();
}

void TCurrencyEdit::setDisplayFormat(const QString& pattern)
{
    m_format = pattern;
    showValue();
}

void TCurrencyEdit::setDecimalPlaces(int decimals)
{
    m_decimals = decimals;
    updateValidator();
    showValue();
}

void TCurrencyEdit::setMaxInputLength(int length)
{
    m_maxInput = length;
    if (m_editing)
        setMaxLength(length);
}

void TCurrencyEdit::focusInEvent(QFocusEvent* e)
{
    // a read-only amount is never typed into: it keeps the money format with the focus too
    if (isReadOnly()) {
        QLineEdit::focusInEvent(e);
        return;
    }
    // selected whole while the window was away (a refused figure, to be typed over)
    const bool wholeSelected = hasSelectedText() && selectedText() == text();
    m_editing = true;
    setMaxLength(m_maxInput);
    showValue();
    // the plain number is what the validator judges: the clerk's keys from now on
    setValidator(m_validator);
    QLineEdit::focusInEvent(e);
    // the value is there to be typed over, however the focus came; a figure the clerk was
    // typing when the window lost the focus (or a popup opened) is gone on with instead
    const bool back = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    if (!(back && m_typed) || wholeSelected)
        selectAll();
    m_clickFocused = e->reason() == Qt::MouseFocusReason;
}

void TCurrencyEdit::mousePressEvent(QMouseEvent* e)
{
    QLineEdit::mousePressEvent(e);
    // the click that brought the focus would put the cursor where it fell
    if (m_clickFocused && !isReadOnly())
        selectAll();
}

void TCurrencyEdit::mouseMoveEvent(QMouseEvent* e)
{
    if (m_clickFocused)
        return;
    QLineEdit::mouseMoveEvent(e);
}

void TCurrencyEdit::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    m_clickFocused = false;
}

void TCurrencyEdit::focusOutEvent(QFocusEvent* e)
{
    m_clickFocused = false;
    if (!m_editing) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    const double typed = text().toDouble();
    m_editing = false;
    // the shown form (sign, separators) is the program's, not typed: no validator refuses it (that
    // would say the field's hint for nothing the clerk typed), and it may be longer than the input
    setValidator(nullptr);
    setMaxLength(32767);
    const bool changed = typed != m_value;
    m_value = typed;
    showValue();
    QLineEdit::focusOutEvent(e);
    if (changed)
        emit valueEdited(m_value);
}

void TCurrencyEdit::showValue()
{
    if (m_editing)
        setText(plainText(m_value, m_decimals));
    else
        setText(m_format.isEmpty() ? plainText(m_value, m_decimals) : formatFloat(m_format, m_value));
}

void TCurrencyEdit::updateValidator()
{
    const QString decimals = m_decimals > 0 ? QStringLiteral("(\\.\\d{0,%1})?").arg(m_decimals) : QString();
    QValidator* old = m_validator;
    m_validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*") + decimals), this);
    setValidator(m_editing ? m_validator : nullptr);
    delete old;
}

void setMoneyEditFormat(TCurrencyEdit* edit)
{
    formatEdit(edit, money(), &moneyPattern);
}

void setMoneyColumnFormat(TColumnFormat& column)
{
    formatNumberColumn(column, money(), &moneyPattern, true);
}

void setMoneyFooterFormat(TColumnFormat& column)
{
    formatFooter(column, totals(), &moneyFooterPattern);
}

void setQtyEditFormat(TCurrencyEdit* edit)
{
    formatEdit(edit, qty(), &qtyEditPattern);
}

void setQtyColumnFormat(TColumnFormat& column)
{
    formatNumberColumn(column, qty(), &qtyColumnPattern, true);
}

void setQtyFooterFormat(TColumnFormat& column)
{
    formatFooter(column, qty(), &qtyColumnPattern);
}

void setMoneyBandedColumnFormat(TColumnFormat& column)
{
    // the banded lists keep their columns' own decimal places
    formatNumberColumn(column, money(), &moneyPattern, false);
}

void setMoneyBandedFooterFormat(TColumnFormat& column)
{
    formatFooter(column, money(), &moneyBandedFooterPattern);
}

void setQtyBandedColumnFormat(TColumnFormat& column)
{
    formatNumberColumn(column, qty(), &qtyEditPattern, false);
}

void setQtyBandedFooterFormat(TColumnFormat& column)
{
    formatFooter(column, qty(), &qtyEditPattern);
}
