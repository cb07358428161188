/*
 * Checks how the global gParams settings shape the display, footer and editor formats that the
 * column and edit setters write. In the fixture's set(), the first argument drives money decimals,
 * the second quantity decimals, the third totals decimals and the fourth the currency sign. Each
 * setter reads gParams when it is called, so the tests call set() before the setters they mean to
 * affect. The last test puts a TCurrencyEdit in a real window to watch it switch between plain and
 * formatted text as focus comes and goes.
 */
#include "core/admin/session.h"
#include "core/ui/columnformat.h"

#include <QApplication>
#include <QValidator>
#include <gtest/gtest.h>

namespace {

class ColumnFormatTest : public ::testing::Test
{
protected:
    // Every test starts from two decimals everywhere and the ￥ sign. TearDown resets gParams
    // because it is global and would otherwise carry one test's values into the next.
    void SetUp() override { set(2, 2, 2, "￥"); }
    void TearDown() override { gParams = TSystemParameters(); }
    void set(int n, int q, int t, const char* sign)
    {
        gParams.cs_xsws = n;
        gParams.cs_cbjs = q;
        gParams.cs_jews = QString::number(t);
        gParams.values[QStringLiteral("cs_hbfh")] = QString::fromUtf8(sign);
    }
};

TEST_F(ColumnFormatTest, ColumnsAndFooters)
{
    set(2, 3, 4, "￥");
    TColumnFormat money, qty, bandedMoney, bandedQty;
    bandedMoney.decimalPlaces = 5;
    bandedQty.decimalPlaces = 6;
    setMoneyColumnFormat(money);
    setMoneyFooterFormat(money);
    setQtyColumnFormat(qty);
    setQtyFooterFormat(qty);
    setMoneyBandedColumnFormat(bandedMoney);
    setMoneyBandedFooterFormat(bandedMoney);
    setQtyBandedColumnFormat(bandedQty);
    setQtyBandedFooterFormat(bandedQty);

    EXPECT_EQ(money.editorKind, kCurrencyEditorKind);
    EXPECT_EQ(money.displayFormat, QStringLiteral("￥,0.00;-￥,0.00"));
    EXPECT_EQ(money.decimalPlaces, 2);
    EXPECT_EQ(money.footerFormat, QStringLiteral("#,0.0000;-#,0.0000")); // totals decimals
    EXPECT_EQ(money.text(-1234.5), QStringLiteral("-￥1,234.50"));
    EXPECT_EQ(money.footerText(1234.5), QStringLiteral("1,234.5000"));

    // The negative section drops the leading zero, which is why -0.25 comes out as "-.250" below.
    EXPECT_EQ(qty.displayFormat, QStringLiteral("#0.000;-#.000"));
    EXPECT_EQ(qty.decimalPlaces, 3);
    EXPECT_EQ(qty.text(-0.25), QStringLiteral("-.250"));
    EXPECT_EQ(qty.footerFormat, QStringLiteral("#0.000;-#.000"));

    EXPECT_EQ(bandedMoney.displayFormat, QStringLiteral("￥,0.00;-￥,0.00"));
    EXPECT_EQ(bandedMoney.decimalPlaces, 5); // left as it was
    EXPECT_EQ(bandedMoney.footerFormat, QStringLiteral("#,0.00;-#,0.00")); // money decimals
    EXPECT_EQ(bandedQty.displayFormat, QStringLiteral("#0.000;-#.000"));
    EXPECT_EQ(bandedQty.decimalPlaces, 6);

    set(2, 0, 2, "");
    TColumnFormat q0, bq0;
    setQtyColumnFormat(q0);
    setQtyFooterFormat(q0);
    setQtyBandedColumnFormat(bq0);
    setQtyBandedFooterFormat(bq0);
    EXPECT_EQ(q0.displayFormat, QStringLiteral("#0;-#0"));
    EXPECT_EQ(q0.text(0), QStringLiteral("0"));
    EXPECT_EQ(q0.footerFormat, QStringLiteral("#0;-#0"));
    // With zero quantity decimals the banded variants use "#;-#", so a zero shows as empty text,
    // while the plain ones keep "#0" and show "0".
    EXPECT_EQ(bq0.displayFormat, QStringLiteral("#;-#"));
    EXPECT_EQ(bq0.text(0), QString());
    EXPECT_EQ(bq0.footerFormat, QStringLiteral("#;-#"));
    TColumnFormat m;
    setMoneyColumnFormat(m);
    EXPECT_EQ(m.displayFormat, QStringLiteral("#,0.00;-#,0.00")); // no currency sign
}

TEST_F(ColumnFormatTest, OutOfRangeDecimalsChangeNothing)
{
    TColumnFormat c;
    c.displayFormat = QStringLiteral("keep");
    c.footerFormat = QStringLiteral("keep");
    set(9, -1, 9, "￥");
    setMoneyColumnFormat(c);
    setMoneyFooterFormat(c);
    setQtyColumnFormat(c);
    setQtyFooterFormat(c);
    setMoneyBandedColumnFormat(c);
    setQtyBandedFooterFormat(c);
    EXPECT_EQ(c.displayFormat, QStringLiteral("keep"));
    EXPECT_EQ(c.footerFormat, QStringLiteral("keep"));
    // The decimals end at -1 and the editor kind stays empty, since no setter applied anything.
    EXPECT_EQ(c.decimalPlaces, -1);
    EXPECT_TRUE(c.editorKind.isEmpty());

    // The edit setters likewise keep an existing display format when the decimals are out of
    // range.
    TCurrencyEdit edit;
    edit.setDisplayFormat(QStringLiteral("0.0"));
    setMoneyEditFormat(&edit);
    setQtyEditFormat(&edit);
    EXPECT_EQ(edit.displayFormat(), QStringLiteral("0.0"));
}

TEST_F(ColumnFormatTest, CurrencyEditors)
{
    set(0, 2, 2, "￥");
    TCurrencyEdit money;
    setMoneyEditFormat(&money);
    EXPECT_EQ(money.decimalPlaces(), 0);
    EXPECT_EQ(money.maxInputLength(), 13);
    money.setValue(1234.5);
    EXPECT_EQ(money.text(), QStringLiteral("￥1,235"));
    money.setValue(-3);
    EXPECT_EQ(money.text(), QStringLiteral("-￥3"));

    set(2, 0, 2, "￥");
    TCurrencyEdit qty;
    setQtyEditFormat(&qty);
    EXPECT_EQ(qty.maxInputLength(), 13);
    qty.setValue(0);
    EXPECT_EQ(qty.text(), QString()); // "#;-#" shows zero as empty text
    qty.setValue(12);
    EXPECT_EQ(qty.text(), QStringLiteral("12"));
}

TEST_F(ColumnFormatTest, EditingShowsThePlainNumberAndChecksTheInput)
{
    QWidget window;
    auto* edit = new TCurrencyEdit(&window);
    auto* other = new QLineEdit(&window);
    edit->move(0, 0);
    other->move(0, 40);
    setMoneyEditFormat(edit);
    edit->setValue(1234.5);
    window.show();
    // Activating the window lets setFocus give the edit real focus, which the ASSERT below depends
    // on.
    QApplication::setActiveWindow(&window);

    double edited = -1;
    QObject::connect(edit, &TCurrencyEdit::valueEdited, [&](double v) { edited = v; });
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    // On focus the currency sign and grouping are dropped, so the number can be typed directly.
    EXPECT_EQ(edit->text(), QStringLiteral("1234.5"));
    EXPECT_EQ(edit->maxLength(), 15); // n + 13 while typing

    // the validator refuses a third decimal and letters
    int pos = 0;
    QString typed = QStringLiteral("12.345");
    EXPECT_EQ(edit->validator()->validate(typed, pos), QValidator::Invalid);
    typed = QStringLiteral("12a");
    EXPECT_EQ(edit->validator()->validate(typed, pos), QValidator::Invalid);
    typed = QStringLiteral("-12.34");
    EXPECT_NE(edit->validator()->validate(typed, pos), QValidator::Invalid);

    // Moving focus away commits the typed text: value() and valueEdited both get -9876.5, and the
    // text goes back to the formatted form with two decimals.
    edit->setText(QStringLiteral("-9876.5"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(edit->value(), -9876.5);
    EXPECT_DOUBLE_EQ(edited, -9876.5);
    EXPECT_EQ(edit->text(), QStringLiteral("-￥9,876.50"));
}

} // namespace
