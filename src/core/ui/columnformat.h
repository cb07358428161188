#pragma once
// Money and quantity formats of editors, grid columns and their footers, by the loaded
// decimals parameters (money cs_xsws, quantity cs_cbjs, totals cs_jews) and the currency
// sign cs_hbfh. Forms call these when they are activated. A setter does nothing when the
// decimals it uses lie outside 0 to 8.
#include "core/common/numfmt.h"

#include <QLineEdit>
#include <QString>

class QValidator;

inline const QString kCurrencyEditorKind = QStringLiteral("TcxCurrencyEditProperties");

// The number format of one grid column and of its footer sum, as the grid reads them.
struct TColumnFormat
{
    QString editorKind;     // kCurrencyEditorKind for money and quantity columns
    QString displayFormat;  // pattern of the cells (formatFloat)
    int decimalPlaces = -1; // decimals an editor in the cell accepts; -1 when not set
    QString footerFormat;   // pattern of the footer sum

    QString text(double value) const { return formatFloat(displayFormat, value); }
    QString footerText(double value) const { return formatFloat(footerFormat, value); }
};

// An amount editor: shows its value through displayFormat, and while it has the focus the
// plain number, accepting at most decimalPlaces decimals and maxInputLength characters. The
// number is selected whenever the edit takes the focus (by keys, by a click or when its dialog
// opens), so that what the clerk types replaces it; only a figure being typed stays as it is
// when its window is activated again. What it refuses of what the clerk types into it (a letter,
// a figure too long) it says in a hint (core/ui/inputrefusal.h); the number it shows without the
// focus is the program's, set in the display format, and never refused.
class TCurrencyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget* parent = nullptr);

    double value() const;
    void setValue(double value);
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& pattern);
    int decimalPlaces() const { return m_decimals; }
    void setDecimalPlaces(int decimals);
    int maxInputLength() const { return m_maxInput; }
    void setMaxInputLength(int length);

signals:
    void valueEdited(double value);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showValue();
    void updateValidator();
    bool m_clickFocused = false; // the press that gave the focus is being handled
    bool m_typed = false;        // the text was typed since the value was last set
    // why the last key or paste was refused
    QString refusal() const;
    QString m_lastTyped;
    double m_value = 0;
    QString m_format;
    int m_decimals = 2;
    int m_maxInput = 32767;
    bool m_editing = false;
    // judges what is typed: installed only while the clerk edits the plain number
    QValidator* m_validator = nullptr;
};

void setMoneyEditFormat(TCurrencyEdit* edit);
void setMoneyColumnFormat(TColumnFormat& column);
void setMoneyFooterFormat(TColumnFormat& column);
void setQtyEditFormat(TCurrencyEdit* edit);
void setQtyColumnFormat(TColumnFormat& column);
void setQtyFooterFormat(TColumnFormat& column);
// Columns of the banded grids: decimal places are left as they are; the money footer uses the
// money decimals, not the totals decimals.
void setMoneyBandedColumnFormat(TColumnFormat& column);
void setMoneyBandedFooterFormat(TColumnFormat& column);
void setQtyBandedColumnFormat(TColumnFormat& column);
void setQtyBandedFooterFormat(TColumnFormat& column);
