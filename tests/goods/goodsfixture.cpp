/*
 * Gives the goods tests a prepared account database and a scripted prompt. SetUp builds the
 * database through the base fixture, then installs the prompt with Yes as its default answer
 * through a PromptScope. TearDown releases that scope before the base teardown, the reverse of the
 * order SetUp used. The helpers write goods rows by SQL and read single values back.
 */
#include "goodsfixture.h"

#include "core/db/dbo.h"



void GoodsTest::SetUp()
{
    AccountDbTest::SetUp();
    prompt.defaultAnswer = true;
    promptScope = std::make_unique<PromptScope>(&prompt);
}

void GoodsTest::TearDown()
{
    promptScope.reset();
    AccountDbTest::TearDown();
}

void GoodsTest::addGoodsRow(const QString& sn, const QString& name, const QString& gcSn, const QString& barcode, double stock)
{
    // The number is also stored as the short code g_jm, and both unit names are 个 with factor 1.
    // gc_cid comes from a scalar subquery on the category code, so a code with no category row
    // leaves it null.
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,gc_cid,g_sptm,g_kc,g_zhxs,dw_name,dw_name2,g_jy,g_jj,g_sj,g_pjjj) "
                           "values (?,?,?,?,(select gc_cid from jxc_goodsclass where gc_sn=?),?,?,1,'个','个',0,1,2,1)"),
            {sn, name, sn, gcSn, gcSn, barcode, stock});
}

TGoodsRecord GoodsTest::newRecord(const QString& sn, const QString& name) const
{
    TGoodsRecord r;
    r.gc_sn = QStringLiteral("1000");
    r.gc_cid = QStringLiteral("2");
    r.gc_name = QStringLiteral("默认类别");
    r.g_sn = sn;
    r.g_name = name;
    r.dw_name = QStringLiteral("台");
    return r;
}

QString GoodsTest::value(const QString& sql, const SqlArgs& args) const
{
    return getSqlValue(sql, args);
}

int GoodsTest::count(const QString& sql, const SqlArgs& args) const
{
    return getSqlValue(sql, args).toInt();
}
