/*
 * Tests the helpers that fill a QComboBox from a table column and attach a key to each item, read
 * back with getComboKey. Every fill replaces the previous items and orders rows by the clause
 * passed to it. An optional blank item and an extra item are placed according to which helper is
 * used. The keyed variants give the extra item the key "-1"; the account-set, settlement-method
 * and unit helpers have their own rules for which rows appear and in what order.
 */
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/ui/keyedcombo.h"

#include <QComboBox>

namespace {

QStringList items(const QComboBox& c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

// Keys of all items as getComboKey returns them, so keyed lists can be compared in one go.
QStringList keys(const QComboBox& c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << getComboKey(&c, i);
    return out;
}

using KeyedComboTest = AccountDbTest;

TEST_F(KeyedComboTest, PlainListsWithEmptyAndExtraItems)
{
    QComboBox combo;
    // This item must vanish, because each fill starts from an empty list.
    combo.addItem(QStringLiteral("left over"));
    // The surrounding spaces check that item texts are trimmed.
    execSql(QStringLiteral("update jxc_color set color_name=' 红色 ' where color_sn='100001'"));
    fillComboBox(&combo, QStringLiteral("jxc_color"), QStringLiteral("color_name"), QStringLiteral("增加新颜色..."), true,
                 QStringLiteral("id"));
    // fillComboBox puts the blank item first and the extra item after it; fillCxComboBox below
    // swaps the two.
    EXPECT_EQ(items(combo), (QStringList{"", "增加新颜色...", "红色", "蓝色"}));

    fillCxComboBox(&combo, QStringLiteral("jxc_color"), QStringLiteral("color_name"), QStringLiteral("增加新颜色..."), true,
                   QStringLiteral("id"));
    EXPECT_EQ(items(combo), (QStringList{"增加新颜色...", "", "红色", "蓝色"}));

    // The last argument is the order clause, here reversing the rows.
    fillComboBox(&combo, QStringLiteral("jxc_color"), QStringLiteral("color_name"), QString(), false,
                 QStringLiteral("color_sn desc"));
    EXPECT_EQ(items(combo), (QStringList{"蓝色", "红色"}));

    execSql(QStringLiteral("delete from jxc_color"));
    fillComboBox(&combo, QStringLiteral("jxc_color"), QStringLiteral("color_name"), QStringLiteral("增加新颜色..."), false,
                 QStringLiteral("id"));
    // An empty table leaves only the items the arguments ask for.
    EXPECT_EQ(items(combo), (QStringList{"增加新颜色..."}));
    fillCxComboBox(&combo, QStringLiteral("jxc_color"), QStringLiteral("color_name"), QString(), true, QStringLiteral("id"));
    EXPECT_EQ(items(combo), (QStringList{""}));
}

TEST_F(KeyedComboTest, KeyedListsCarryTheCodes)
{
    QComboBox combo;
    fillKeyedCombo(&combo, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QStringLiteral("全部类型"),
                   QStringLiteral("id"), QStringLiteral("kt_sn"));
    EXPECT_EQ(items(combo), (QStringList{"全部类型", "零售客户", "一级", "二级", "三级", "四级", "五级"}));
    // The extra item carries the key "-1"; the table's items carry their kt_sn values.
    EXPECT_EQ(keys(combo), (QStringList{"-1", "1000", "1001", "1002", "1003", "1004", "1005"}));
    // Indexes past either end give an empty key instead of failing.
    EXPECT_EQ(getComboKey(&combo, 7), QString());
    EXPECT_EQ(getComboKey(&combo, -1), QString());

    fillKeyedCombo(&combo, QStringLiteral("jxc_role"), QStringLiteral("r_name"), QString(), QStringLiteral("id"),
                   QStringLiteral("r_sn"));
    // An empty extra caption adds no item.
    EXPECT_EQ(items(combo), (QStringList{"系统管理员"}));
    EXPECT_EQ(keys(combo), (QStringList{"100001"}));
}

TEST_F(KeyedComboTest, FilteredListsAndTheLastItem)
{
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_forbid) values ('100002','停用客户',1)"));
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_forbid) values ('100003','华东商行',0)"));
    QComboBox combo;
    fillKeyedComboWhere(&combo, QStringLiteral("jxc_khxx"), QStringLiteral("kh_name"), QStringLiteral("其他客户"),
                        QStringLiteral("where kh_forbid=0"), QStringLiteral("id"), QStringLiteral("kh_sn"));
    // The forbidden customer is filtered out, and the extra item comes last with the key "-1".
    EXPECT_EQ(items(combo), (QStringList{"普通客户", "华东商行", "其他客户"}));
    EXPECT_EQ(keys(combo), (QStringList{"100001", "100003", "-1"}));

    // no filter: no last item
    fillKeyedComboWhere(&combo, QStringLiteral("jxc_khxx"), QStringLiteral("kh_name"), QStringLiteral("其他客户"), QString(),
                        QStringLiteral("id"), QStringLiteral("kh_sn"));
    // Without a filter the extra caption is dropped even though one is passed, and all three rows
    // show.
    EXPECT_EQ(keys(combo), (QStringList{"100001", "100002", "100003"}));

    // a value in the filter is bound
    fillKeyedComboWhere(&combo, QStringLiteral("jxc_khxx"), QStringLiteral("kh_name"), QString(),
                        QStringLiteral("where kh_name=?"), QStringLiteral("id"), QStringLiteral("kh_sn"),
                        {QStringLiteral("华东商行")});
    // The trailing list is bound to the ? in the filter.
    EXPECT_EQ(keys(combo), (QStringList{"100003"}));
}

TEST_F(KeyedComboTest, AccountSetsDefaultFirstDisabledLeftOut)
{
    // Account sets live in the registry database, so it is connected and its tables are created
    // first.
    F_DataModule()->connectRegistryDb();
    createRegistryTables();
    execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname) values "
                             "('100002','分公司',0,0,'jxc_100002.mdb'),('100003','旧帐套',0,1,'jxc_100003.mdb')"));
    // make the built-in set the last row, so the order is not the insertion order
    execSqlZT(QStringLiteral("update jxc_xtzt set id=99 where zt_sn='100001'"));
    QComboBox combo;
    // 总帐套 comes first although its id of 99 is the highest, the disabled 旧帐套 is left out, and each
    // key is the zt_dbname value.
    fillZtCombo(&combo, QStringLiteral("jxc_xtzt"), QStringLiteral("zt_name"), QStringLiteral("id"), QStringLiteral("zt_dbname"));
    EXPECT_EQ(items(combo), (QStringList{"总帐套", "分公司"}));
    EXPECT_EQ(getComboKey(&combo, 0), QStringLiteral("jxc.mdb"));
    EXPECT_EQ(getComboKey(&combo, 1), QStringLiteral("jxc_100002.mdb"));
}

TEST_F(KeyedComboTest, SettlementMethods)
{
    QComboBox combo;
    const struct
    {
        const char* kind;
        QStringList items;
    } cases[] = {{"cg", {"按实付款结算", "余款记入应付帐"}}, {"xs", {"按实付款结算", "余款记入应收帐"}}, {"kc", {"按实付款结算"}}};
    for (const auto& c : cases) {
        fillJsfsCombo(&combo, QString::fromLatin1(c.kind));
        EXPECT_EQ(items(combo), c.items) << c.kind;
        EXPECT_EQ(getComboKey(&combo, 0), QStringLiteral("1"));
        if (combo.count() > 1) {
            EXPECT_EQ(getComboKey(&combo, 1), QStringLiteral("2"));
        }
    }
}

TEST_F(KeyedComboTest, UnitsOfAGoodsItem)
{
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name) values ('G1','螺丝','个')"));
    // The duplicate 箱 checks that each unit is listed once.
    for (const char* u : {"箱", "盒", "箱"})
        execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_zhxs) values ('G1',?,12)"), {QString::fromUtf8(u)});
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_zhxs) values ('G2','吨',1000)"));
    QComboBox combo;
    // With cs_fzdw at "0" only the unit from the jxc_goods row is listed; at "1" the item's
    // jxc_goodsdw units follow, without G2's.
    gParams.values[QStringLiteral("cs_fzdw")] = QStringLiteral("0");
    fillUnitCombo(&combo, QStringLiteral("G1"));
    EXPECT_EQ(items(combo), (QStringList{"个"}));
    gParams.values[QStringLiteral("cs_fzdw")] = QStringLiteral("1");
    fillUnitCombo(&combo, QStringLiteral("G1"));
    EXPECT_EQ(items(combo), (QStringList{"个", "箱", "盒"}));
    // A code with no jxc_goods row gets an empty list, with no base unit either.
    fillUnitCombo(&combo, QStringLiteral("G9"));
    EXPECT_EQ(items(combo), QStringList());
}

} // namespace
