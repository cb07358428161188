// The program's own registry of windows, as main() starts it: no button of the main window, no
// set-up button of the wizard and no opener a window calls is left without its window, so none
// of them can answer "功能尚未提供".
#include "common/accountdb.h"
#include "shelltest.h"

#include "basicdata/goodsextradialogs.h"
#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "shell/admin/guide.h"
#include "shell/mainbuttons.h"
#include "shell/modules.h"
#include "stock/kccx.h"
#include "widgets/grid.h"

#include <QDialog>
#include <QPushButton>
#include <memory>

namespace {

const QString kNotAvailable = QStringLiteral("功能尚未提供");

class RegistryTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        scope = std::make_unique<PromptScope>(&prompt);
        registerAllModules();
    }
    void TearDown() override
    {
        scope.reset();
        AccountDbTest::TearDown();
    }
    QStringList notAvailable() const { return prompt.messages.filter(kNotAvailable); }

    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> scope;
};

TEST_F(RegistryTest, EveryMainWindowButtonOpensARegisteredWindow)
{
    // what the main window does itself rather than through a window of the registry
    const QStringList ownActions = {QStringLiteral("btn_Login"), QStringLiteral("btn_Help"), QStringLiteral("btn_Tcxt")};
    int checked = 0;
    for (const TMainButton& b : mainButtons()) {
        if (ownActions.contains(b.objectName))
            continue;
        const TModuleEntry* e = findModule(b.moduleKey());
        EXPECT_TRUE(e && e->create) << b.objectName.toStdString() << " " << b.caption.toStdString() << " has no window";
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

TEST_F(RegistryTest, TheWizardsSetUpButtonsOpenTheirWindows)
{
    QStringList opened;
    DialogRunnerScope runner([&opened](QDialog* d) {
        opened << d->objectName();
        return int(QDialog::Rejected);
    });
    TF_Guide guide;
    guide.show();
    guide.showPage(4);
    const QStringList buttons = {QStringLiteral("btnSet1"), QStringLiteral("btnSet2"), QStringLiteral("btnSet3"),
                                 QStringLiteral("btnSet6"), QStringLiteral("btnSet7")};
    for (const QString& name : buttons) {
        auto* set = guide.findChild<QPushButton*>(name);
        ASSERT_NE(set, nullptr) << name.toStdString();
        set->click();
    }
    EXPECT_EQ(notAvailable(), QStringList());
    EXPECT_EQ(opened.size(), buttons.size()) << opened.join(QLatin1Char(',')).toStdString();
    guide.reject();
}

// 库存查询's 查看明细 and a double click on a row open the movement detail of that goods item.
TEST_F(RegistryTest, TheStockQueryOpensTheMovementDetail)
{
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,gc_cid,g_kc,g_zhxs,dw_name,dw_name2,g_jy,g_jj,g_sj,g_pjjj) "
                           "values ('R1','螺栓','LS','1000',2,5,1,'个','个',0,1,2,1)"));
    QStringList opened;
    DialogRunnerScope runner([&opened](QDialog* d) {
        opened << d->objectName() + QLatin1Char(':') + d->windowTitle() + QLatin1Char(':') + gHandOff.mxGoods;
        return int(QDialog::Rejected);
    });
    const TModuleEntry* entry = findModule(QStringLiteral("img_Menu3_Cangku"));
    ASSERT_TRUE(entry && entry->create);
    std::unique_ptr<QWidget> w(entry->create(nullptr));
    auto* query = qobject_cast<TF_Kccx*>(w.get());
    ASSERT_NE(query, nullptr);
    query->show();
    ASSERT_TRUE(query->grid()->locate(QStringLiteral("g_sn"), QStringLiteral("R1")));
    auto* detail = query->findChild<QPushButton*>(QStringLiteral("btn_Ckmx"));
    ASSERT_NE(detail, nullptr);
    detail->click();
    emit query->grid()->rowDoubleClicked(query->grid()->currentRow());
    EXPECT_EQ(notAvailable(), QStringList());
    const QString expected = QStringLiteral("F_Jxcmx:商品库存明细表(螺栓):R1");
    EXPECT_EQ(opened, (QStringList{expected, expected}));
    EXPECT_TRUE(gHandOff.mxGoods.isEmpty());
}

// The goods dialogs' colour, unit and shelf buttons open their lists.
TEST_F(RegistryTest, TheGoodsDialogsOpenTheirLists)
{
    QStringList opened;
    DialogRunnerScope runner([&opened](QDialog* d) {
        opened << d->objectName();
        return int(QDialog::Rejected);
    });
    QDialog caller;
    for (TGoodsDict dict : {TGoodsDict::Color, TGoodsDict::Unit, TGoodsDict::Shelf})
        (void)openGoodsDictList(&caller, dict);
    EXPECT_EQ(notAvailable(), QStringList());
    EXPECT_EQ(opened, (QStringList{QStringLiteral("F_Color"), QStringLiteral("F_Dwgl"), QStringLiteral("F_HJxx")}));
}

} // namespace
