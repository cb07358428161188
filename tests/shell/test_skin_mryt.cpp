// Skins, the tip of the day, the splash and the single running copy.
#include "common/accountdb.h"
#include "shelltest.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "shell/loading.h"
#include "shell/mryt.h"
#include "shell/singleinstance.h"
#include "shell/skin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

namespace {

// Filled by collectStyleWarnings only while it is the installed handler, and cleared before each
// skin, so a failure lists just that sheet's warnings.
QStringList g_styleWarnings;

// Keeps every message except debug output whose text mentions "style" in any letter case; info,
// warning and critical messages about a sheet all count against the skin.
void collectStyleWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && text.contains(QStringLiteral("style"), Qt::CaseInsensitive))
        g_styleWarnings << text;
}

// Reads one operator's stored skin from jxc_skin by a_name; the tests use it to see what was
// written, apart from what was applied.
QString skinOf(const QString& op)
{
    return getSqlValue(QStringLiteral("select skin_name from jxc_skin where a_name=?"), {op});
}

// Account database fixture with the skin files copied in as well, because setAdminSkin and
// changeSkin treat a skin whose file is absent as missing.
class SkinTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        copySkinFiles();
    }
};

} // namespace

TEST(SkinFiles, TwentySkinsEachAStyleSheetThatParses)
{
    EXPECT_EQ(skinNames().size(), 20);
    // iMaginary is the default the tests below expect whenever a skin is missing; its place in the
    // list is fixed at index 2.
    EXPECT_EQ(skinNames().indexOf(QStringLiteral("iMaginary")), 2);
    const QString dir = QStringLiteral(ORV_SOURCE_DIR) + QStringLiteral("/resources/skinfiles/");
    // A sample of widgets every window uses, so that each rule of the sheet gets parsed.
    QWidget sample;
    // The table, combo and button give the sheet's rules widgets to match while it is applied.
    auto* table = new QTableWidget(3, 3, &sample);
    auto* combo = new QComboBox(&sample);
    combo->addItem(QStringLiteral("项目"));
    new QPushButton(QStringLiteral("确定"), &sample);
    sample.show();
    for (const QString& name : skinNames()) {
        QFile f(dir + name + QStringLiteral(".qss"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString sheet = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(sheet.contains(QStringLiteral("#RzPanel_Top"))) << name.toStdString();
        g_styleWarnings.clear();
        // The handler is swapped in only around applying and polishing one sheet, and the old one
        // is restored before the check, so gtest's own output is not collected.
        QtMessageHandler old = qInstallMessageHandler(collectStyleWarnings);
        qApp->setStyleSheet(sheet);
        // Unpolish then polish forces the new sheet onto widgets already shown; processEvents lets
        // the repaint run, so warnings raised while painting are caught too.
        sample.style()->unpolish(&sample);
        sample.style()->polish(&sample);
        table->viewport()->update();
        QApplication::processEvents();
        qInstallMessageHandler(old);
        EXPECT_TRUE(g_styleWarnings.isEmpty()) << name.toStdString() << ": " << g_styleWarnings.join(QLatin1Char('\n')).toStdString();
    }
    // Clearing the application sheet keeps the last skin from carrying into later tests in the
    // same process.
    qApp->setStyleSheet(QString());
}

TEST_F(SkinTest, OperatorWithoutARowGetsTheDefault)
{
    // With jxc_skin empty, setAdminSkin falls back to iMaginary, applies it, and inserts exactly
    // one row, for admin; the count of 1 shows no row is made for anyone else.
    execSql(QStringLiteral("delete from jxc_skin"));
    EXPECT_EQ(setAdminSkin(), QStringLiteral("iMaginary"));
    EXPECT_EQ(skinOf(QStringLiteral("admin")), QStringLiteral("iMaginary"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_skin")), QStringLiteral("1"));
    EXPECT_EQ(currentSkin(), QStringLiteral("iMaginary"));
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

TEST_F(SkinTest, OperatorsStoredSkinIsApplied)
{
    // Only admin's row changes, so the sheet applied must be Pumpkin's file contents exactly.
    execSql(QStringLiteral("update jxc_skin set skin_name='Pumpkin' where a_name='admin'"));
    EXPECT_EQ(setAdminSkin(), QStringLiteral("Pumpkin"));
    QFile f(skinFilePath(QStringLiteral("Pumpkin")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8(f.readAll()));
}

// Pumpkin is stored for every operator, so removing its file sends all rows back to the default,
// the 张三 row as well as admin's, not only the current operator's.
TEST_F(SkinTest, MissingSkinFileResetsEveryOperatorToTheDefault)
{
    execSql(QStringLiteral("update jxc_skin set skin_name='Pumpkin'"));
    execSql(QStringLiteral("insert into jxc_skin (skin_name,a_name) values ('Sharp','张三')"));
    ASSERT_TRUE(QFile::remove(skinFilePath(QStringLiteral("Pumpkin"))));
    EXPECT_EQ(setAdminSkin(), QStringLiteral("iMaginary"));
    EXPECT_EQ(skinOf(QStringLiteral("admin")), QStringLiteral("iMaginary"));
    EXPECT_EQ(skinOf(QStringLiteral("张三")), QStringLiteral("iMaginary"));
    // A name that is not one of the list counts as missing, whatever files lie about.
    execSql(QStringLiteral("update jxc_skin set skin_name='../../etc/passwd'"));
    // changeSkin gives the default here even though the stored rows hold the same name.
    EXPECT_EQ(changeSkin(QStringLiteral("../../etc/passwd")), QStringLiteral("iMaginary"));
}

// Two rows hold different skins; startupSkin takes admin's Stardust, the row stored first, not
// 张三's Sharp inserted after it.
TEST_F(SkinTest, StartupSkinIsTheFirstStoredRow)
{
    execSql(QStringLiteral("update jxc_skin set skin_name='Stardust'"));
    execSql(QStringLiteral("insert into jxc_skin (skin_name,a_name) values ('Sharp','张三')"));
    EXPECT_EQ(startupSkin(), QStringLiteral("Stardust"));
}

TEST_F(SkinTest, SkinDialogAppliesAChoiceAtOnceAndStoresItOnlyOnOk)
{
    execSql(QStringLiteral("update jxc_skin set skin_name='Lilian' where a_name='admin'"));
    TF_Skin dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("更换皮肤"));
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("comSkin"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 20);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Lilian"));

    // Choosing in the combo applies the skin to the application at once but leaves jxc_skin alone;
    // closing without OK keeps the stored Lilian.
    combo->setCurrentIndex(combo->findText(QStringLiteral("Sharp")));
    EXPECT_EQ(currentSkin(), QStringLiteral("Sharp"));
    EXPECT_EQ(skinOf(QStringLiteral("admin")), QStringLiteral("Lilian")) << "nothing stored before OK";
    dialog.close();
    EXPECT_EQ(skinOf(QStringLiteral("admin")), QStringLiteral("Lilian"));

    // Showing the dialog again loads the stored choice into the combo, so the unsaved Sharp is
    // gone.
    dialog.show();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Lilian"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("Office2013White")));
    // OK hides the dialog and both stores and keeps applied the chosen skin.
    dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(skinOf(QStringLiteral("admin")), QStringLiteral("Office2013White"));
    EXPECT_EQ(currentSkin(), QStringLiteral("Office2013White"));
}

// ---------------------------------------------------------------------------------------------
// Tip of the day

class TipTest : public AccountDbTest
{
protected:
    // Ids of every tip in ascending order; the tests index this list as the order tips are shown
    // in.
    QList<qint64> ids()
    {
        QList<qint64> out;
        QSqlQuery q = selectRows(QStringLiteral("select id from jxc_mryt order by id"));
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }
    // Ids of tips flagged mr_state='1', joined by commas; the tests expect exactly one id, so only
    // one tip may carry the flag at a time.
    QString shownLast()
    {
        return getSqlValue(QStringLiteral("select group_concat(id) from jxc_mryt where mr_state='1'"));
    }
};

// Across days openingTip alternates between the first two tips: day 1 gives tip[0], day 2 tip[1],
// day 3 tip[0] again; the tip shown gets the flag and that day's date in mr_rq.
TEST_F(TipTest, OnceADayAlternatesBetweenTheFirstTwoTips)
{
    const QList<qint64> tip = ids();
    ASSERT_EQ(tip.size(), 6);
    EXPECT_EQ(openingTip(QStringLiteral("2024-03-01")), tip[0]);
    EXPECT_EQ(openingTip(QStringLiteral("2024-03-02")), tip[1]);
    EXPECT_EQ(openingTip(QStringLiteral("2024-03-03")), tip[0]);
    EXPECT_EQ(shownLast(), QString::number(tip[0]));
    EXPECT_EQ(getSqlValue(QStringLiteral("select mr_rq from jxc_mryt where id=?"), {tip[0]}), QStringLiteral("2024-03-03"));
}

TEST_F(TipTest, SecondOpeningOnOneDayShowsTheNextInTheOrder)
{
    const QList<qint64> tip = ids();
    // A second opening on the same day moves on to the next tip instead of repeating the first.
    EXPECT_EQ(openingTip(QStringLiteral("2024-03-01")), tip[0]);
    EXPECT_EQ(openingTip(QStringLiteral("2024-03-01")), tip[1]);
    // Paging marks tips as shown today. When the first in the order (tip 1, not shown last) was
    // shown today already, the second in the order comes.
    EXPECT_EQ(nextTip(tip[1], QStringLiteral("2024-03-01")), tip[2]);
    EXPECT_EQ(openingTip(QStringLiteral("2024-03-01")), tip[1]);
}

// Paging wraps at both ends: after the sixth tip comes the first, and before the first the sixth;
// only the tip last landed on (tip[2] after the final step) stays flagged.
TEST_F(TipTest, PagingWrapsRound)
{
    const QList<qint64> tip = ids();
    EXPECT_EQ(nextTip(tip[5], QStringLiteral("2024-03-01")), tip[0]);
    EXPECT_EQ(previousTip(tip[0], QStringLiteral("2024-03-01")), tip[5]);
    EXPECT_EQ(previousTip(tip[3], QStringLiteral("2024-03-01")), tip[2]);
    EXPECT_EQ(shownLast(), QString::number(tip[2]));
}

TEST_F(TipTest, DialogShowsPagesAndStoresTheStartFlagOnExit)
{
    // Setting cs_mryt to "1" in gParams makes the check box start ticked; the jxc_xtcs column is
    // what exit writes.
    gParams.values[QStringLiteral("cs_mryt")] = QStringLiteral("1");
    TF_Mryt dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("每日一贴"));
    auto* text = dialog.findChild<QLabel*>(QStringLiteral("lMsg"));
    auto* check = dialog.findChild<QCheckBox*>(QStringLiteral("chkDisp"));
    ASSERT_TRUE(text && check);
    EXPECT_EQ(check->text(), QStringLiteral("启动时显示"));
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("同一个操作员不可以同时在不同的机器上登录")));
    dialog.findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("商品的自动编号规则")));
    // The second click goes back past the opening tip and wraps to the one before it in the order,
    // whose full text is compared.
    dialog.findChild<QPushButton*>(QStringLiteral("btnPrev"))->click();
    dialog.findChild<QPushButton*>(QStringLiteral("btnPrev"))->click();
    EXPECT_EQ(text->text(), QStringLiteral("系统对商品成本价，采用加权平均算法! "));

    // The close box stores nothing; 退出 (or Esc) stores the box.
    check->setChecked(false);
    // The close box only hides: cs_mryt stays 1 though the box was unticked.
    dialog.close();
    EXPECT_EQ(getSqlValue(QStringLiteral("select cs_mryt from jxc_xtcs")), QStringLiteral("1"));
    dialog.show();
    check->setChecked(false);
    // Esc takes the 退出 path: the dialog hides and the unticked box is stored as 0.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(getSqlValue(QStringLiteral("select cs_mryt from jxc_xtcs")), QStringLiteral("0"));
}

TEST_F(TipTest, EmptyTipTableShowsNoTip)
{
    // With no tips, hasTips is false, openingTip gives 0, and the dialog shows an empty text with
    // paging disabled and current() at 0.
    execSql(QStringLiteral("delete from jxc_mryt"));
    EXPECT_FALSE(hasTips());
    EXPECT_EQ(openingTip(QStringLiteral("2024-03-01")), 0);
    TF_Mryt dialog;
    dialog.show();
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("lMsg"))->text().isEmpty());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("btnNext"))->isEnabled());
    EXPECT_EQ(dialog.current(), 0);
}

// ---------------------------------------------------------------------------------------------
// Start

TEST(Splash, StepsThroughItsTextsAndClosesOnTheThirdTick)
{
    // Built with 20; the elapsed check below needs at least 55 ms for its three steps, matching
    // ticks of about 20 ms each.
    TF_Loading splash(nullptr, 20);
    QStringList texts;
    QTimer watch;
    // Polled every 2 ms, well under a tick, so each distinct message is recorded once and in
    // order.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (texts.isEmpty() || texts.last() != splash.message())
            texts << splash.message();
    });
    watch.start(2);
    QElapsedTimer t;
    t.start();
    // exec runs its own event loop, which also drives the watch timer; the third tick closes the
    // splash with Accepted.
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    EXPECT_GE(t.elapsed(), 55);
    EXPECT_EQ(splash.step(), 3);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("正在装载系统......"), QStringLiteral("正在设置环境参数......"),
                                  QStringLiteral("系统即将启动......")}));
    EXPECT_EQ(splash.windowTitle(), gProduct.shortBrand + QStringLiteral("Orvanta管理系统"));
}

TEST(SingleInstance, SecondCopyForTheSameFolderIsRefused)
{
    // Two separate folders: the lock is held per program folder, not per machine.
    QTemporaryDir a;
    QTemporaryDir b;
    TSingleInstance first(a.path());
    ASSERT_TRUE(first.acquire());
    TSingleInstance second(a.path());
    // While first holds the lock on folder a, any further acquire for a fails; b is independent.
    EXPECT_FALSE(second.acquire());
    TSingleInstance other(b.path());
    EXPECT_TRUE(other.acquire()) << "another program folder runs its own copy";
}
