#pragma once
// What a clerk reads in a new document of an entry window when two clerks enter documents of its
// kind on one set: the number field and the amounts count his own lines only, never opening on
// another clerk's number; the lines he left unsaved come back at his next opening with their number
// and their date, however many documents the other clerk saved meanwhile. The scenarios are written
// once here, for each window by its profile P (see TEntryNumbersTest); its test file names the tests.
// Needs test_ledger_fixture.h (tests/core) on the include path.
#include "test_ledger_fixture.h"

#include "common/gui/windowdrive.h"
#include "common/pgproxy.h"
#include "common/pgserver.h"

#include "core/admin/session.h"
#include "core/documents/docentry.h"
#include "forms/formkit.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// A goods item of the profile: its number, name, price (purchase or sale price) and barcode.
struct TEntryGoods
{
    QString sn, name;
    double price = 0;
    QString barcode;
};

// The other clerk's unsaved line, the line he saves under the number the clerk is shown, the clerk's
// own scan and the amount it counts.
struct TNewDocCase
{
    QString hisCode, savedCode, myCode;
    double myAmount = 0;
};

// The clerk's two lines left unsaved (dated dayOffset, where the day matters), their amount, and the
// code of the documents the other clerk saves meanwhile.
struct TLeftLinesCase
{
    int dayOffset = 0;
    QString firstCode, secondCode;
    double amount = 0;
    QString otherCode;
};

// What the clerk reads: the number field, the date, the lines, the amount due (应付/应收) and the
// amount settled with it (实付/实收).
struct TEntryShown
{
    QString number, date;
    int lines = 0;
    double due = 0, settled = 0;
    bool operator==(const TEntryShown&) const = default;
};

inline void PrintTo(const TEntryShown& s, std::ostream* os)
{
    *os << qPrintable(QStringLiteral("%1 %2 lines %3 due %4 settled %5").arg(s.number, s.date).arg(s.lines).arg(s.due).arg(s.settled));
}

// The profile P of a window:
//   Window                         the window class
//   kind()                         its document kind
//   setUp()                        its partner and its own parameters (after the shared ones), by
//                                  the fixture's helpers (the profile is the fixture's friend)
//   goods, priceColumn, stocked    three goods with their price in that column; stocked: with
//                                  opening stock
//   numberLabel, settledEdit       the number label and the 实付/实收 field
//   header, amountColumn, dateColumn   the header table, its amount due and its date as a day
//   scanOnOtherMachine(doc, code), saveOnOtherMachine(doc)   the other clerk's line and save
//   newDoc, left                   the codes and amounts of the scenarios
template <class P> class TEntryNumbersTest : public LedgerTest
{
    friend P;

protected:
    static inline const QString kZhang = QStringLiteral("张三");
    static inline const QString kLi = QStringLiteral("李四");
    using Window = typename P::Window;
    using Shown = TEntryShown;

    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_zjews"), 0);
        setParam(QStringLiteral("cs_barcode"), 1);
        gSession.canSeeJj = true;
        P::setUp();
        for (const TEntryGoods& g : P::goods) {
            addGoods(g.sn, g.name);
            execSql(QStringLiteral("update jxc_goods set %1=?,g_sptm=? where g_sn=?").arg(P::priceColumn), {g.price, g.barcode, g.sn});
            if (P::stocked)
                addOpening(g.sn, dayText(-30), 100, 2);
        }
        addTwoClerks();
        loginAs(kZhang);
    }
    static QWidget* focused(QWidget* w) { return QApplication::focusWidget() ? QApplication::focusWidget() : w; }
    static Shown shown(Window& w)
    {
        return {child<QLabel>(&w, P::numberLabel)->text(), child<TDateEdit>(&w, QStringLiteral("dateCg"))->dateText(),
                w.entryGrid()->rowCount(), child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->value(),
                child<TCurrencyEdit>(&w, P::settledEdit)->value()};
    }
    // 李四 at his machine: a document of one scanned goods item under number, saved when save.
    static QString otherClerkDoc(const QString& number, const QString& code, bool save)
    {
        loginAs(kLi);
        TEntryDoc doc{number, numberDate(number)};
        EXPECT_TRUE(P::scanOnOtherMachine(doc, code));
        if (save) {
            EXPECT_TRUE(P::saveOnOtherMachine(doc));
        }
        loginAs(kZhang);
        return doc.number;
    }
    // The other clerk opens the kind's entry tab on day twice, saving a document each time.
    static void otherClerkSavesTwo(const QString& day)
    {
        for (int i = 0; i < 2; ++i) {
            loginAs(kLi);
            TEntryDoc doc = openingEntryDoc(P::kind(), day);
            loginAs(kZhang);
            otherClerkDoc(doc.number, P::left.otherCode, true);
        }
    }
    // F5 with no message.
    void saveQuietly(Window& w)
    {
        prompt.messages.clear();
        QTest::keyClick(focused(&w), Qt::Key_F5);
        EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    }

    // The other clerk has an unsaved line under the next number when the clerk opens the window:
    // his document starts under a number of its own with ¥0. The other clerk then saves a document
    // under the number the clerk is shown (his machine took it at the same moment): F2 and Esc, and
    // the clerk still reads ¥0; his own scan goes under a free number and counts alone; after his
    // save the next document again starts empty.
    void newDocumentCountsTheClerksOwnLinesOnly()
    {
        const TNewDocCase& c = P::newDoc;
        const QString today = dayText(0);
        const QString his = otherClerkDoc(provisionalNumber(P::kind(), today), c.hisCode, false);

        Window w;
        w.show();
        const Shown opened = shown(w);
        EXPECT_NE(opened.number, his);
        EXPECT_EQ(opened, (Shown{w.entryNumber(), today, 0, 0, 0}));

        const QString saved = otherClerkDoc(w.entryNumber(), c.savedCode, true);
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

        scan(&w, c.myCode);
        const Shown mine = shown(w);
        EXPECT_NE(mine.number, saved);
        EXPECT_NE(mine.number, his);
        EXPECT_FALSE(isSavedNumber(P::kind(), mine.number));
        EXPECT_EQ(mine, (Shown{w.entryNumber(), today, 1, c.myAmount, c.myAmount}));

        saveQuietly(w);
        EXPECT_EQ(rows(QStringLiteral("select a_name,%1 from %2 where gl_djh=?").arg(P::amountColumn, P::header), {mine.number}),
                  (TableRows{{kZhang, c.myAmount}}));
        const Shown next = shown(w);
        EXPECT_FALSE(isSavedNumber(P::kind(), next.number));
        EXPECT_NE(next.number, his);
        EXPECT_EQ(next, (Shown{w.entryNumber(), today, 0, 0, 0}));
    }

    // The clerk enters two lines dated dayOffset and closes the window, declining the save; the other
    // clerk saves two documents of that day meanwhile. The clerk opens the window again: his
    // document is there, with its number, its date, its lines and its amounts, and F5 saves it as it
    // is.
    void linesLeftUnsavedComeBackAfterAnotherClerkSaved()
    {
        const TLeftLinesCase& c = P::left;
        const QString day = dayText(c.dayOffset);
        Window w;
        w.show();
        auto* date = child<TDateEdit>(&w, QStringLiteral("dateCg"));
        date->setDateText(day);
        emit date->editingFinished();
        scan(&w, c.firstCode);
        scan(&w, c.secondCode);
        const Shown left = shown(w);
        ASSERT_EQ(left, (Shown{w.entryNumber(), day, 2, c.amount, c.amount}));
        {
            YesNoCancelScope answers;
            answers.answers = {TAnswer::Yes};
            prompt.answers = {false}; // the save's own confirmation declined
            w.close();
            EXPECT_EQ(answers.questions, QStringList{QStringLiteral("当前单据还未保存，是否保存？")});
        }
        ASSERT_FALSE(w.isVisible());

        otherClerkSavesTwo(day);
        ASSERT_NE(provisionalNumber(P::kind(), day), left.number);

        w.show();
        EXPECT_EQ(shown(w), left);
        saveQuietly(w);
        EXPECT_EQ(rows(QStringLiteral("select %1,%2,a_name from %3 where gl_djh=?").arg(P::dateColumn, P::amountColumn, P::header),
                       {left.number}),
                  (TableRows{{day, c.amount, kZhang}}));
        EXPECT_EQ(shown(w), (Shown{w.entryNumber(), dayText(0), 0, 0, 0}));
    }

    // On a server set: F5 whose commit never reached the server, and the window closed while the
    // server still cannot be asked, as its message says the lines stay. The other clerk saves two
    // documents meanwhile; the clerk's next opening shows his document, and F5 saves it once.
    void linesOfASaveNeverToldComeBackAfterAnotherClerkSaved()
    {
        if (!testOnPostgres())
            GTEST_SKIP() << "a set of books on a server";
        const TLeftLinesCase& c = P::left;
        TestPgProxy& proxy = throughProxy(3000);
        Window w;
        w.show();
        scan(&w, c.firstCode);
        scan(&w, c.secondCode);
        const Shown left = shown(w);
        ASSERT_EQ(left, (Shown{w.entryNumber(), dayText(0), 2, c.amount, c.amount}));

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

        otherClerkSavesTwo(dayText(0));

        w.show();
        EXPECT_EQ(shown(w), left);
        saveQuietly(w);
        EXPECT_EQ(rows(QStringLiteral("select count(*),max(%1) from %2 where gl_djh=?").arg(P::amountColumn, P::header), {left.number}),
                  (TableRows{{1, c.amount}}));
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from %1").arg(P::header)), QStringLiteral("3"));
    }
};
