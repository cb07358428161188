// The colour, unit and shelf lists: adding, deleting, and writing the choice back into the
// drop-down box of the dialog that opened them.
#include "goodswindowfixture.h"

#include "basicdata/goodsdialogs.h"
#include "basicdata/goodsdictwin.h"
#include "forms/formkit.h"
#include "shell/modules.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

namespace {

class DictWindowTest : public GoodsWindowTest
{
protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        caller = std::make_unique<QDialog>();
        for (const char* n : {"comColor", "ComDw", "comHjxx"}) {
            auto* c = new QComboBox(caller.get());
            c->setObjectName(QString::fromLatin1(n));
        }
        gHandOff.callerForm = QStringLiteral("spxxgl_add");
    }
    void TearDown() override
    {
        gHandOff.clear();
        caller.reset();
        GoodsWindowTest::TearDown();
    }
    QComboBox* box(const char* name) const { return child<QComboBox>(caller.get(), QString::fromLatin1(name)); }
    // "增加" with the name typed into the add dialog.
    static void addEntry(TF_GoodsDict& w, const QString& name)
    {
        DialogRunnerScope runner([&](QDialog* d) {
            child<QLineEdit>(d, QStringLiteral("tname"))->setText(name);
            click(d, QStringLiteral("btnSave"));
            return d->result();
        });
        click(&w, QStringLiteral("btnAdd"));
    }
    std::unique_ptr<QDialog> caller;
};

TEST_F(DictWindowTest, NewColoursGetSerialCodesAndLandInTheCallersBox)
{
    TF_GoodsDict w(TGoodsDict::Color, caller.get());
    w.formActivate();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("颜色管理"));
    const int before = count(QStringLiteral("select count(*) from jxc_color"));
    const int lastCode = value(QStringLiteral("select max(color_sn) from jxc_color")).toInt();
    addEntry(w, QStringLiteral("紫色"));
    EXPECT_EQ(box("comColor")->currentText(), QStringLiteral("紫色"));
    addEntry(w, QStringLiteral("蓝'绿"));
    EXPECT_EQ(rowsText(QStringLiteral("select color_sn||color_name from jxc_color order by id desc limit 2")),
              QStringLiteral("%1蓝‘绿,%2紫色").arg(lastCode ? lastCode + 2 : 100002).arg(lastCode ? lastCode + 1 : 100001));
    EXPECT_EQ(box("comColor")->currentText(), QStringLiteral("蓝‘绿"));
    EXPECT_EQ(box("comColor")->count(), before + 2); // no extra item for the goods dialogs
    addEntry(w, QStringLiteral("  "));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("颜色名称必须填写！"));
}

TEST_F(DictWindowTest, UnitIsWrittenBackOnlyWhenPicked)
{
    TF_GoodsDict w(TGoodsDict::Unit, caller.get());
    w.formActivate();
    addEntry(w, QStringLiteral("箱"));
    EXPECT_EQ(box("ComDw")->count(), 0); // adding a unit does not write back
    ASSERT_TRUE(w.locate(QStringLiteral("name"), QStringLiteral("箱")));
    click(&w, QStringLiteral("btnOK"));
    EXPECT_EQ(box("ComDw")->itemText(0), QStringLiteral("增加新单位..."));
    EXPECT_EQ(box("ComDw")->currentText(), QStringLiteral("箱"));
}

TEST_F(DictWindowTest, DefaultShelfStaysAndAnotherGoesWithItsNeighbourPicked)
{
    TF_GoodsDict w(TGoodsDict::Shelf, caller.get());
    w.formActivate();
    addEntry(w, QStringLiteral("A区"));
    addEntry(w, QStringLiteral("B区"));
    ASSERT_TRUE(w.locate(QStringLiteral("sn"), kDefaultShelfSn));
    click(&w, QStringLiteral("btnDele"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("默认货架不能删除！"));
    ASSERT_TRUE(w.locate(QStringLiteral("name"), QStringLiteral("A区")));
    click(&w, QStringLiteral("btnDele"));
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除该货架信息吗！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_hjxx where hj_name='A区'")), 0);
    click(&w, QStringLiteral("btnOK"));
    EXPECT_EQ(box("comHjxx")->currentText(), w.currentText(QStringLiteral("name")));
    EXPECT_FALSE(box("comHjxx")->currentText().isEmpty());
    EXPECT_EQ(box("comHjxx")->findText(QStringLiteral("A区")), -1);
}

TEST_F(DictWindowTest, OtherCallersGetNothingBack)
{
    gHandOff.callerForm = QStringLiteral("somewhere");
    TF_GoodsDict w(TGoodsDict::Color, caller.get());
    w.formActivate();
    addEntry(w, QStringLiteral("绿色"));
    click(&w, QStringLiteral("btnOK"));
    EXPECT_EQ(box("comColor")->count(), 0);
}

// A colour added from the goods dialog's list is the goods' colour at once, and a unit added
// after "增加新单位..." emptied the unit is taken too: both stay chosen when the list is left without
// a pick (退出 or Esc). A shelf is taken only by a pick: the shelf chosen before stays. Opening the
// colour or shelf list again and leaving it without adding anything keeps what the box showed.
TEST_F(DictWindowTest, AnEntryAddedFromTheGoodsDialogStaysChosenWhenTheListIsLeft)
{
    registerGoodsModules(); // the program's own opener of the lists
    caller.reset();
    gHandOff.clear();
    gHandOff.listMode = QStringLiteral("spxxgl");
    struct Case
    {
        const char* list;
        const char* box;
        const char* name;
        bool esc; // else 退出
    };
    const Case cases[] = {
        {"F_Color", "comColor", "湖蓝", false}, {"F_Color", "comColor", "橄榄绿", true},
        {"F_Dwgl", "ComDw", "打", false},       {"F_Dwgl", "ComDw", "卷", true},
        {"F_HJxx", "comHjxx", "C区", false},    {"F_HJxx", "comHjxx", "D区", true},
    };
    const QString shelfBefore = QStringLiteral("默认货架");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString list = QString::fromLatin1(c.list);
        const QString name = QString::fromUtf8(c.name);
        bool adding = true;
        QStringList shown;
        auto openList = [&](QDialog* d) {
            if (list == QLatin1String("F_Dwgl")) {
                auto* dw = child<QComboBox>(d, QStringLiteral("ComDw"));
                dw->setCurrentIndex(dw->findText(QStringLiteral("增加新单位...")));
                emit dw->activated(dw->currentIndex());
            } else {
                click(d, list == QLatin1String("F_Color") ? QStringLiteral("btnColor") : QStringLiteral("btnGgxh"));
            }
            shown << child<QComboBox>(d, QString::fromLatin1(c.box))->currentText();
        };
        DialogRunnerScope runner([&](QDialog* d) {
            const QString n = d->objectName();
            if (n == QLatin1String("F_Spxxgl_Add")) {
                if (list == QLatin1String("F_HJxx"))
                    child<QComboBox>(d, QStringLiteral("comHjxx"))->setCurrentText(shelfBefore);
                openList(d);
                adding = false;
                // the unit list opens from the box's own "增加新单位..." item, which replaces the choice
                if (list != QLatin1String("F_Dwgl"))
                    openList(d);
                else
                    shown << shown.last();
                d->reject();
            } else if (n == list) {
                if (adding)
                    click(d, QStringLiteral("btnAdd"));
                if (c.esc) {
                    d->show();
                    QApplication::setActiveWindow(d);
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus ? focus : d, Qt::Key_Escape);
                } else {
                    click(d, QStringLiteral("btnExit"));
                }
                EXPECT_FALSE(d->isVisible());
            } else if (n.endsWith(QLatin1String("_Add"))) {
                child<QLineEdit>(d, QStringLiteral("tname"))->setText(name);
                click(d, QStringLiteral("btnSave"));
            } else {
                ADD_FAILURE() << "unexpected dialog " << n.toStdString();
            }
            return d->result();
        });
        execGoodsAddDialog(nullptr);
        const QString kept = list == QLatin1String("F_HJxx") ? shelfBefore : name;
        EXPECT_EQ(shown, (QStringList{kept, kept}));
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(QLatin1Char('|')).toStdString();
    }
}

// The sales windows' new-goods dialog offers "增加新货架..." in its shelf box: a shelf added in the
// list it opens and left with Esc leaves the shelf chosen before; one picked with 确定 is taken.
TEST_F(DictWindowTest, ASalesNewGoodsShelfIsTakenOnlyByAPick)
{
    execSql(QStringLiteral("update jxc_xtcs set cs_huojia=1"));
    loadSystemParameters();
    registerGoodsModules();
    caller.reset();
    gHandOff.clear();
    for (const bool pick : {false, true}) {
        SCOPED_TRACE(pick ? "确定" : "Esc");
        const QString added = pick ? QStringLiteral("F区") : QStringLiteral("E区");
        QString before;
        QString after;
        DialogRunnerScope runner([&](QDialog* d) {
            const QString n = d->objectName();
            if (n == QLatin1String("F_Cgjh_Goods_Add")) {
                auto* shelf = child<QComboBox>(d, QStringLiteral("comHjxx"));
                before = shelf->currentText();
                d->show();
                QApplication::setActiveWindow(d);
                shelf->setFocus();
                // "增加新货架...", the item above the shelf, reached with the keys
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
                after = shelf->currentText();
                d->reject();
            } else if (n == QLatin1String("F_HJxx")) {
                click(d, QStringLiteral("btnAdd"));
                d->show();
                QApplication::setActiveWindow(d);
                if (pick) {
                    EXPECT_TRUE(static_cast<TF_GoodsDict*>(d)->locate(QStringLiteral("name"), added));
                    click(d, QStringLiteral("btnOK"));
                } else {
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus ? focus : d, Qt::Key_Escape);
                }
            } else if (n == QLatin1String("F_Hjxx_Add")) {
                child<QLineEdit>(d, QStringLiteral("tname"))->setText(added);
                click(d, QStringLiteral("btnSave"));
            } else {
                ADD_FAILURE() << "unexpected dialog " << n.toStdString();
            }
            return d->result();
        });
        execSalesNewGoodsDialog(nullptr);
        EXPECT_EQ(before, QStringLiteral("默认货架"));
        EXPECT_EQ(after, pick ? added : before);
    }
}

} // namespace
