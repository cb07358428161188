#pragma once
// The goods windows' fixture: the goods core fixture (an account database, the administrator,
// a prompt answering Yes) plus two categories under the default one and a few goods, and
// helpers to find named controls and to trigger named menu items.
#include "goodsfixture.h"

#include "basicdata/goodsdialogs.h"
#include "basicdata/spxxgl.h"

#include "core/basicdata/goodstree.h"
#include "core/admin/session.h"
#include "widgets/grid.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class GoodsWindowTest : public GoodsTest
{
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        gSession.canSeeJj = true;
        // 默认类别 (1000) > 饮料 (1000100) > 果汁 (1000100100); 文具 (1001) at the top
        drinks = addClass(2, QStringLiteral("饮料"));
        juice = addClass(drinks, QStringLiteral("果汁"));
        stationery = addClass(1, QStringLiteral("文具"));
        addGoodsRow(QStringLiteral("A001"), QStringLiteral("可乐"), sn(drinks), QStringLiteral("6900001"), 5);
        addGoodsRow(QStringLiteral("A002"), QStringLiteral("橙汁"), sn(juice), QStringLiteral("6900002"), 7);
        addGoodsRow(QStringLiteral("B001"), QStringLiteral("铅笔"), sn(stationery), QStringLiteral("6900003"), 11);
        addGoodsRow(QStringLiteral("C001"), QStringLiteral("杂项"), QStringLiteral("1000"), QString(), 2);
        execSql(QStringLiteral("update jxc_goods set g_jm='KL' where g_sn='A001'"));
    }

    int addClass(int parentKey, const QString& name)
    {
        const TGoodsResult r = createGoodsClass(parentKey);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        const int key = r.value.toInt();
        EXPECT_TRUE(renameGoodsClassNode(key, name).ok);
        return key;
    }
    static QString sn(int key) { return goodsClassByKey(key).gc_sn; }

public:
    template <class T>
    static T* child(const QObject* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << "no control " << name.toStdString();
        return c;
    }
    static void click(const QObject* w, const QString& name)
    {
        auto* b = child<QAbstractButton>(w, name);
        ASSERT_NE(b, nullptr);
        b->click();
    }
    // The row of a goods number in a grid (all rows fetched), -1 when not shown.
    static int rowOfIn(TGrid* g, const QString& sn)
    {
        g->fetchAll();
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->text(r, QStringLiteral("g_sn")) == sn)
                return r;
        ADD_FAILURE() << "not listed: " << sn.toStdString();
        return -1;
    }
    static void trigger(const QMenu* m, const QString& name)
    {
        auto* a = child<QAction>(m, name);
        ASSERT_NE(a, nullptr);
        a->trigger();
    }

    int drinks = 0, juice = 0, stationery = 0;
};

// The goods window open on the fixture's goods.
class GoodsFormTest : public GoodsWindowTest
{
protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        form = std::make_unique<TF_Spxxgl>();
        form->formActivate();
    }
    void TearDown() override
    {
        setGoodsDialogStandIn({});
        form.reset();
        GoodsWindowTest::TearDown();
    }
    std::unique_ptr<TF_Spxxgl> form;
};
