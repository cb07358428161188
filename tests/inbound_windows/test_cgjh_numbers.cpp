// What a clerk reads in a new purchase receipt when two clerks enter receipts on one set: the
// number field and the amounts count his own lines only, never opening on another clerk's number;
// the lines he left unsaved come back at his next opening with their number and their date, however
// many receipts the other clerk saved meanwhile (left with the save declined, and on a server set
// left while the outcome of their save could not be found out).
#include "test_ledger_fixture.h"

#include "common/pgproxy.h"
#include "common/pgserver.h"

#include "core/admin/session.h"
#include "core/documents/docentry.h"
#include "core/documents/purchase.h"
#include "forms/formkit.h"
#include "inbound/cgjh.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kSupplierName = QStringLiteral("宁波紧固件制造厂");
const QString kZhang = QStringLiteral("张三");
const QString kLi = QStringLiteral("李四");

class CgjhNumbersTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        addSupplier(kSupplier, kSupplierName);
        setParam(QStringLiteral("cs_cgdj"), 2);
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_barcode"), 1);
        setParam(QStringLiteral("cs_zjews"), 0);
        setParam(QStringLiteral("cs_cgje"), 0); // the paid amount follows the payable
        gSession.canSeeJj = true;
        int n = 0;
        for (const double price : {2.0, 6.0, 5.0}) {
            const QString sn = QStringLiteral("A00%1").arg(++n);
            addGoods(sn, QStringLiteral("螺丝") + sn);
            execSql(QStringLiteral("update jxc_goods set g_jj=?,g_sptm=? where g_sn=?"), {price, QStringLiteral("690") + QString::number(n), sn});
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
    static void scan(TF_Cgjh& w, const QString& code)
    {
        auto* e = child<QLineEdit>(&w, QStringLiteral("tSptm"));
        e->setText(code);
        QTest::keyClick(e, Qt::Key_Return);
    }

public:
    // What the clerk reads: the number field, the date, the lines, the payable and paid amounts.
    struct Shown
    {
        QString number, date;
        int lines = 0;
        double payable = 0, paid = 0;
        bool operator==(const Shown&) const = default;
    };

protected:
    static Shown shown(TF_Cgjh& w)
    {
        return {child<QLabel>(&w, QStringLiteral("jsn"))->text(), child<TDateEdit>(&w, QStringLiteral("dateCg"))->dateText(),
                w.entryGrid()->rowCount(), child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->value(),
                child<TCurrencyEdit>(&w, QStringLiteral("tsfje"))->value()};
    }
    // 李四 at his machine: a receipt of one scanned goods item under number, saved unless keep.
    static QString otherClerkReceipt(const QString& number, const QString& code, bool save)
    {
        loginAs(kLi);
        TEntryDoc doc{number, numberDate(number)};
        EXPECT_TRUE(scanPurchaseBarcode(doc, code).ok);
        if (save) {
            EXPECT_TRUE(savePurchaseReceipt(doc, {kSupplierName, kSupplier, {}, {}, 1, 0}).outcome.ok);
        }
        loginAs(kZhang);
        return doc.number;
    }
};

void PrintTo(const CgjhNumbersTest::Shown& s, std::ostream* os)
{
    *os << qPrintable(QStringLiteral("%1 %2 lines %3 payable %4 paid %5").arg(s.number, s.date).arg(s.lines).arg(s.payable).arg(s.paid));
}

} // namespace

// 李四 has an unsaved ¥2 line under the next number when 张三 opens 采购入库: 张三's receipt starts
// under a number of its own with ¥0. 李四 then saves a ¥6 receipt under the number 张三 is shown (his
// machine took it at the same moment): F2 and Esc, and 张三 still reads ¥0; his own scan goes under
// a free number and counts alone; after his save the next receipt again starts empty.
TEST_F(CgjhNumbersTest, ANewReceiptCountsTheClerksOwnLinesOnly)
{
    const QString today = dayText(0);
    const QString his = otherClerkReceipt(provisionalNumber(purchaseReceiptKind(), today), QStringLiteral("6901"), false);

    TF_Cgjh w;
    w.show();
    const Shown opened = shown(w);
    EXPECT_NE(opened.number, his);
    EXPECT_EQ(opened, (Shown{w.entryNumber(), today, 0, 0, 0}));

    const QString saved = otherClerkReceipt(w.entryNumber(), QStringLiteral("6902"), true);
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

    scan(w, QStringLiteral("6903"));
    const Shown mine = shown(w);
    EXPECT_NE(mine.number, saved);
    EXPECT_NE(mine.number, his);
    EXPECT_FALSE(isSavedNumber(purchaseReceiptKind(), mine.number));
    EXPECT_EQ(mine, (Shown{w.entryNumber(), today, 1, 5, 5}));

    prompt.messages.clear();
    QTest::keyClick(focused(&w), Qt::Key_F5);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(rows(QStringLiteral("select a_name,j_yfje from jxc_jhd where gl_djh=?"), {mine.number}),
              (TableRows{{kZhang, 5.0}}));
    const Shown next = shown(w);
    EXPECT_FALSE(isSavedNumber(purchaseReceiptKind(), next.number));
    EXPECT_NE(next.number, his);
    EXPECT_EQ(next, (Shown{w.entryNumber(), today, 0, 0, 0}));
}

// 张三 enters two lines dated two days ago and closes the window, declining the save; 李四 saves two
// receipts of that day meanwhile. 张三 opens 采购入库 again: his receipt is there, with its number,
// its date, its lines and its amounts, and F5 saves it as it is.
TEST_F(CgjhNumbersTest, LinesLeftUnsavedComeBackAfterAnotherClerkSaved)
{
    const QString day = dayText(-2);
    TF_Cgjh w;
    w.show();
    auto* date = child<TDateEdit>(&w, QStringLiteral("dateCg"));
    date->setDateText(day);
    emit date->editingFinished();
    scan(w, QStringLiteral("6901"));
    scan(w, QStringLiteral("6903"));
    const Shown left = shown(w);
    ASSERT_EQ(left, (Shown{w.entryNumber(), day, 2, 7, 7}));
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
        TEntryDoc doc = openingEntryDoc(purchaseReceiptKind(), day);
        loginAs(kZhang);
        otherClerkReceipt(doc.number, QStringLiteral("6902"), true);
    }
    ASSERT_NE(provisionalNumber(purchaseReceiptKind(), day), left.number);

    w.show();
    EXPECT_EQ(shown(w), left);
    prompt.messages.clear();
    QTest::keyClick(focused(&w), Qt::Key_F5);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(rows(QStringLiteral("select j_jhrq,j_yfje,a_name from jxc_jhd where gl_djh=?"), {left.number}),
              (TableRows{{day, 7.0, kZhang}}));
    EXPECT_EQ(shown(w), (Shown{w.entryNumber(), dayText(0), 0, 0, 0}));
}

// On a server set: F5 whose commit never reached the server, and the window closed while the server
// still cannot be asked, as its message says the lines stay. 李四 saves two receipts meanwhile; 张三's
// next opening shows his receipt, and F5 saves it once.
TEST_F(CgjhNumbersTest, LinesOfASaveNeverToldComeBackAfterAnotherClerkSaved)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(3000);
    TF_Cgjh w;
    w.show();
    scan(w, QStringLiteral("6901"));
    scan(w, QStringLiteral("6903"));
    const Shown left = shown(w);
    ASSERT_EQ(left, (Shown{w.entryNumber(), dayText(0), 2, 7, 7}));

    proxy.lose(TestPgProxy::Lose::Commit);
    proxy.refuseConnections(true);
    prompt.messages.clear();
    QTest::keyClick(focused(&w), Qt::Key_F5);
    ASSERT_TRUE(proxy.lost());
    EXPECT_EQ(prompt.messages, QStringList{kCommitOutcomeUnknown});
    prompt.messages.clear();
    {
        YesNoCancelScope answers;
        answers.defaultAnswer = TAnswer::No;
        w.close();
        EXPECT_TRUE(answers.questions.isEmpty());
    }
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.first().contains(QStringLiteral("下次打开本窗口时它们仍在")));
    proxy.refuseConnections(false);

    for (int i = 0; i < 2; ++i) {
        loginAs(kLi);
        TEntryDoc doc = openingEntryDoc(purchaseReceiptKind(), dayText(0));
        loginAs(kZhang);
        otherClerkReceipt(doc.number, QStringLiteral("6902"), true);
    }

    w.show();
    EXPECT_EQ(shown(w), left);
    prompt.messages.clear();
    QTest::keyClick(focused(&w), Qt::Key_F5);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(rows(QStringLiteral("select count(*),max(j_yfje) from jxc_jhd where gl_djh=?"), {left.number}),
              (TableRows{{1, 7.0}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhd")), QStringLiteral("3"));
}
