// The barcode label window: the print list, its copies, and printing through the report module.
#include "goodswindowfixture.h"

#include "basicdata/tmdy.h"
#include "core/basicdata/labels.h"
#include "forms/formkit.h"
#include "platform/report/report.h"
#include "widgets/grid.h"

#include <QLineEdit>
#include <QSpinBox>

namespace {

// Every test starts from a newly built TF_Tmdy that has already run formActivate on the goods
// fixture's data. TearDown clears the report UI hooks so that an execDialog replaced by a print
// test does not carry into the next test.
class TmdyTest : public GoodsWindowTest
{
protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        form = std::make_unique<TF_Tmdy>();
        form->formActivate();
    }
    void TearDown() override
    {
        resetReportUiHooks();
        form.reset();
        GoodsWindowTest::TearDown();
    }
    // Fills the goods number and copies, then clicks the add button the way a user would, so
    // refusals show up in prompt.messages and questions in prompt.questions.
    void add(const QString& sn, int copies)
    {
        child<QLineEdit>(form.get(), QStringLiteral("tgsn"))->setText(sn);
        child<QSpinBox>(form.get(), QStringLiteral("tsl"))->setValue(copies);
        click(form.get(), QStringLiteral("btnAdd"));
    }
    std::unique_ptr<TF_Tmdy> form;
};

// Trace: A001 ×2 is added, B001 ×0 is refused, B001 ×1 is added (2 rows), and A001 ×3 again asks
// before adding up, giving 2 + 3 = 5. An unknown number and an empty number are both refused.
TEST_F(TmdyTest, PrintListAddsAccumulatesAndRefuses)
{
    add(QStringLiteral("A001"), 2);
    add(QStringLiteral("B001"), 0);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("打印数量必须是大于0的整数！"));
    add(QStringLiteral("B001"), 1);
    EXPECT_EQ(form->rowCount(), 2);
    add(QStringLiteral("A001"), 3); // answered Yes: added up
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("商品编号已经存在，是否累加条码数量？"));
    EXPECT_EQ(value(QStringLiteral("select tm_sl from jxc_tm where g_sn='A001'")), QStringLiteral("5"));
    add(QStringLiteral("ZZZ"), 1);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("系统中没有所查询的商品，请核对后输入！"));
    add(QString(), 1);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("请输入商品编号！"));
    // The footer total of tm_sl is 5 (A001) + 1 (B001) = 6. The refused entries added nothing.
    EXPECT_TRUE(form->grid()->footerText(QStringLiteral("tm_sl")).contains(QLatin1Char('6')));
}

TEST_F(TmdyTest, GoodsPaneOffersEnabledGoodsWithBarcodeAndPicksByDoubleClick)
{
    auto* sn = child<QLineEdit>(form.get(), QStringLiteral("tgsn"));
    sn->setText(QStringLiteral("690"));
    // setText does not emit textEdited, so the signal is emitted by hand to make the window react
    // as it would to typing.
    emit sn->textEdited(sn->text());
    TGrid* pane = form->goodsPane();
    EXPECT_TRUE(child<QWidget>(form.get(), QStringLiteral("RzPanel_Goods"))->isVisibleTo(form.get()));
    pane->fetchAll();
    EXPECT_EQ(pane->rowCount(), 3); // C001 has no barcode
    ASSERT_TRUE(pane->locate(QStringLiteral("g_sn"), QStringLiteral("B001")));
    emit pane->rowDoubleClicked(pane->currentRow());
    EXPECT_EQ(sn->text(), QStringLiteral("B001"));
    EXPECT_FALSE(child<QWidget>(form.get(), QStringLiteral("RzPanel_Goods"))->isVisibleTo(form.get()));
}

// The copies dialog opened by btn_Modi is driven inside the runner. It starts at the row's 2
// copies, refuses -1 with a message and keeps the dialog open, then saves 0. Zero is accepted
// here, unlike in add, which needs more than 0.
TEST_F(TmdyTest, CopiesDialogRefusesNegative)
{
    add(QStringLiteral("A001"), 2);
    DialogRunnerScope runner([&](QDialog* d) {
        auto* tsl = child<QSpinBox>(d, QStringLiteral("tsl"));
        EXPECT_EQ(tsl->value(), 2);
        tsl->setValue(-1);
        click(d, QStringLiteral("btnSave"));
        EXPECT_EQ(prompt.messages.last(), QStringLiteral("数量不能小于0！"));
        tsl->setValue(0);
        click(d, QStringLiteral("btnSave"));
        return d->result();
    });
    click(form.get(), QStringLiteral("btn_Modi"));
    EXPECT_EQ(value(QStringLiteral("select tm_sl from jxc_tm where g_sn='A001'")), QStringLiteral("0"));
}

TEST_F(TmdyTest, PrintWritesOneLabelPerCopyAndPreviews)
{
    add(QStringLiteral("A001"), 2);
    add(QStringLiteral("A002"), 1);
    // A002 is set to 0 copies directly in the data. Printing then writes 2 (A001) + 0 (A002) + 1
    // (B001) = 3 label rows into jxc_txm.
    ASSERT_TRUE(setLabelCopies(QStringLiteral("A002"), 0).ok); // nothing printed for it
    add(QStringLiteral("B001"), 1);
    int previews = 0;
    // Replaces the report's modal preview with a counter that returns Accepted, so printing runs
    // without showing a window.
    reportUiHooks().execDialog = [&](QDialog&) { return ++previews, int(QDialog::Accepted); };
    click(form.get(), QStringLiteral("btn_Prin"));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_txm")), 3);
    // the print list stays
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_tm")), 3);
}

// The row count of 0 shows the deletion went ahead after the confirmation question was answered by
// the prompt fixture.
TEST_F(TmdyTest, DeleteAsksAndRemovesTheRow)
{
    add(QStringLiteral("A001"), 2);
    click(form.get(), QStringLiteral("btn_Dele"));
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除选中的商品条码吗？"));
    EXPECT_EQ(form->rowCount(), 0);
}

} // namespace
