#include "core/ui/columnformat.h"

#include "core/session.h"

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
    updateValidator();
    showValue();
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
    m_editing = true;
    setMaxLength(m_maxInput);
    showValue();
    QLineEdit::focusInEvent(e);
}

void TCurrencyEdit::focusOutEvent(QFocusEvent* e)
{
    if (!m_editing) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    const double typed = text().toDouble();
    m_editing = false;
    setMaxLength(32767); // the shown form (sign, separators) may be longer than the input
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
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*") + decimals), this));
}

void setMoneyEditFormat(TCurrencyEdit* edit)
{
    if (!edit || !inRange(money()))
        return;
    edit->setDecimalPlaces(money());
    edit->setMaxInputLength(money() + 13);
    edit->setDisplayFormat(moneyPattern());
}

void setMoneyColumnFormat(TColumnFormat& column)
{
    if (!inRange(money()))
        return;
    column.editorKind = kCurrencyEditorKind;
    column.displayFormat = moneyPattern();
    column.decimalPlaces = money();
}

void setMoneyFooterFormat(TColumnFormat& column)
{
    if (!inRange(totals()))
        return;
    column.footerFormat = moneyFooterPattern();
}

void setQtyEditFormat(TCurrencyEdit* edit)
{
    if (!edit || !inRange(qty()))
        return;
    edit->setDecimalPlaces(qty());
    edit->setMaxInputLength(qty() + 13);
    edit->setDisplayFormat(qtyEditPattern());
}

void setQtyColumnFormat(TColumnFormat& column)
{
    if (!inRange(qty()))
        return;
    column.editorKind = kCurrencyEditorKind;
    column.displayFormat = qtyColumnPattern();
    column.decimalPlaces = qty();
}

void setQtyFooterFormat(TColumnFormat& column)
{
    if (!inRange(qty()))
        return;
    column.footerFormat = qtyColumnPattern();
}

void setMoneyBandedColumnFormat(TColumnFormat& column)
{
    if (!inRange(money()))
        return;
    column.editorKind = kCurrencyEditorKind;
    column.displayFormat = moneyPattern();
}

void setMoneyBandedFooterFormat(TColumnFormat& column)
{
    if (!inRange(money()))
        return;
    column.footerFormat = moneyBandedFooterPattern();
}

void setQtyBandedColumnFormat(TColumnFormat& column)
{
    if (!inRange(qty()))
        return;
    column.editorKind = kCurrencyEditorKind;
    column.displayFormat = qtyEditPattern();
}

void setQtyBandedFooterFormat(TColumnFormat& column)
{
    if (!inRange(qty()))
        return;
    column.footerFormat = qtyEditPattern();
}
