// What a clerk reads in a new sale when two clerks sell on one set: the number field and 应收/实收
// count his own lines only (a sale sums its lines without the pseudo goods, by its own total), never
// opening on another clerk's number; the lines he left unsaved come back at his next opening with
// their number and their date, however many sales the other clerk saved meanwhile.
#include "test_ledger_fixture.h"

#include "core/admin/session.h"
#include "core/documents/docentry.h"
#include "core/documents/sales.h"
#include "forms/formkit.h"
#include "outbound/spxs.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

const QString kCustomer = QStringLiteral("300001");
const QString kCustomerName = QStringLiteral("华联超市");
const QString kZhang = QStringLiteral("张三");
const QString kLi = QStringLiteral("李四");

class SpxsNumbersTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        addCustomer(kCustomer, kCustomerName);
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_kc"), 0);
        setParam(QStringLiteral("cs_zjews"), 0);
        setParam(QStringLiteral("cs_barcode"), 1);
        setParam(QStringLiteral("cs_xsje"), 0); // the received amount follows the amount owed
        gSession.canSeeJj = true;
        gSession.canSeeSj = true;
        int n = 0;
        for (const double price : {45.0, 6.0, 8.0}) {
            const QString sn = QStringLiteral("P%1").arg(++n);
            addGoods(sn, QStringLiteral("货品") + sn);
            execSql(QStringLiteral("update jxc_goods set g_sj=?,g_sptm=? where g_sn=?"), {price, QStringLiteral("69") + sn, sn});
            addOpening(sn, dayText(-30), 100, 2);
        }
        addTwoClerks();
        loginAs(kZhang);
    }
    template <class T> static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static QWidget* focused(QWidget* w) { return QApplication::focusWidget() ? QApplication::focusWidget() : w; }
    static void scan(TF_Spxs& w, const QString& code)
    {
        auto* e = child<QLineEdit>(&w, QStringLiteral("tSptm"));
        e->setText(code);
        QTest::keyClick(e, Qt::Key_Return);
    }

public:
    // What the clerk reads: the number field, the date, the lines, 应收金额 and 实收金额.
    struct Shown
    {
        QString number, date;
        int lines = 0;
        double owed = 0, received = 0;
        bool operator==(const Shown&) const = default;
    };

protected:
    static Shown shown(TF_Spxs& w)
    {
        return {child<QLabel>(&w, QStringLiteral("gldjh"))->text(), child<TDateEdit>(&w, QStringLiteral("dateCg"))->dateText(),
                w.entryGrid()->rowCount(), child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->value(),
                child<TCurrencyEdit>(&w, QStringLiteral("tssje"))->value()};
    }
    // 李四 at his machine: a sale of one scanned goods item under number, saved unless keep.
    static QString otherClerkSale(const QString& number, const QString& code, bool save)
    {
        loginAs(kLi);
        TEntryDoc doc{number, numberDate(number)};
        EXPECT_TRUE(scanSaleBarcode(doc, kCustomer, code).ok);
        if (save) {
            TSaleSaveInput in;
            in.customerName = kCustomerName;
            in.customer = kCustomer;
            in.settlement = 1;
            EXPECT_TRUE(saveSale(doc, in).outcome.ok);
        }
        loginAs(kZhang);
        return doc.number;
    }
};

void PrintTo(const SpxsNumbersTest::Shown& s, std::ostream* os)
{
    *os << qPrintable(QStringLiteral("%1 %2 lines %3 owed %4 received %5").arg(s.number, s.date).arg(s.lines).arg(s.owed).arg(s.received));
}

} // namespace

// 李四 has an unsaved ¥45 line under the next sales number when 张三 opens 商品销售: 张三's sale starts
// under a number of its own with ¥0 owed. 李四 then saves a ¥6 sale under the number 张三 is shown:
// F2 and Esc, and 张三 still reads ¥0; his own scan counts alone; after his save the next sale again
// starts empty.
TEST_F(SpxsNumbersTest, ANewSaleCountsTheClerksOwnLinesOnly)
{
    const QString today = dayText(0);
    const QString his = otherClerkSale(provisionalNumber(saleKind(), today), QStringLiteral("69P1"), false);

    TF_Spxs w;
    w.show();
    const Shown opened = shown(w);
    EXPECT_NE(opened.number, his);
    EXPECT_EQ(opened, (Shown{w.entryNumber(), today, 0, 0, 0}));

    const QString saved = otherClerkSale(w.entryNumber(), QStringLiteral("69P2"), true);
    EXPECT_EQ(saved, opened.number);
    {
        int pickers = 0;
        DialogRunnerScope runner([&](QDialog*) {
            ++pickers;
            return int(QDialog::Rejected);
        });
        QTest::keyClick(focused(&w), Qt::Key_F2);
        EXPECT_EQ(pickers, 1);
    }
    EXPECT_EQ(shown(w), opened);

    scan(w, QStringLiteral("69P3"));
    const Shown mine = shown(w);
    EXPECT_NE(mine.number, saved);
    EXPECT_NE(mine.number, his);
    EXPECT_FALSE(isSavedNumber(saleKind(), mine.number));
    EXPECT_EQ(mine, (Shown{w.entryNumber(), today, 1, 8, 8}));

    prompt.messages.clear();
    QTest::keyClick(focused(&w), Qt::Key_F5);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(rows(QStringLiteral("select a_name,ls_yfje from jxc_lsxsd where gl_djh=?"), {mine.number}),
              (TableRows{{kZhang, 8.0}}));
    const Shown next = shown(w);
    EXPECT_FALSE(isSavedNumber(saleKind(), next.number));
    EXPECT_NE(next.number, his);
    EXPECT_EQ(next, (Shown{w.entryNumber(), today, 0, 0, 0}));
}

// 张三 sells two goods dated yesterday and closes the window, declining the save; 李四 saves two sales
// of that day meanwhile. 张三 opens 商品销售 again: his sale is there, with its number, its date, its
// lines and its amounts, and F5 saves it as it is.
TEST_F(SpxsNumbersTest, LinesLeftUnsavedComeBackAfterAnotherClerkSaved)
{
    const QString day = dayText(-1);
    TF_Spxs w;
    w.show();
    auto* date = child<TDateEdit>(&w, QStringLiteral("dateCg"));
    date->setDateText(day);
    emit date->editingFinished();
    scan(w, QStringLiteral("69P2"));
    scan(w, QStringLiteral("69P3"));
    const Shown left = shown(w);
    ASSERT_EQ(left, (Shown{w.entryNumber(), day, 2, 14, 14}));
    {
        YesNoCancelScope answers;
        answers.answers = {TAnswer::Yes};
        prompt.answers = {false}; // the save's own confirmation declined
        w.close();
        EXPECT_EQ(answers.questions, QStringList{QStringLiteral("当前单据还未保存，是否保存？")});
    }
    ASSERT_FALSE(w.isVisible());

    for (int i = 0; i < 2; ++i) {
        loginAs(kLi);
        TEntryDoc doc = openingEntryDoc(saleKind(), day);
        loginAs(kZhang);
        otherClerkSale(doc.number, QStringLiteral("69P1"), true);
    }
    ASSERT_NE(provisionalNumber(saleKind(), day), left.number);

    w.show();
    EXPECT_EQ(shown(w), left);
    prompt.messages.clear();
    QTest::keyClick(focused(&w), Qt::Key_F5);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(rows(QStringLiteral("select substr(ls_xsrq,1,10),ls_yfje,a_name from jxc_lsxsd where gl_djh=?"), {left.number}),
              (TableRows{{day, 14.0, kZhang}}));
    EXPECT_EQ(shown(w), (Shown{w.entryNumber(), dayText(0), 0, 0, 0}));
}
