/*
 * Keeps the shared barcode print list in jxc_tm, expands it into one jxc_txm label row per copy
 * for printing, and selects the rows the label and price-tag reports read. addToLabelList,
 * setLabelCopies and removeFromLabelList maintain the list. fillLabelRows must run before
 * labelPrintRows, which reads what it wrote; both first make sure jxc_txm has its g_sn column.
 * Price-tag queries read goods joined to their category, with the company short name bound as a
 * constant column.
 */
#include "core/basicdata/labels.h"

#include "core/db/dbo.h"
#include "core/basicdata/goods.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include <QSqlError>

namespace {

// Databases made before label rows carried their goods number get the column on first use.
void ensureLabelGoodsColumn()
{
    // Checked on each call; once the column has been added the alter never runs again.
    if (!columnExists(QStringLiteral("jxc_txm"), QStringLiteral("g_sn")))
        execSql(QStringLiteral("alter table jxc_txm add column g_sn TEXT NULL"));
}

} // namespace

void openLabelList(TSharedQuery* q)
{
    // With no query passed, the data module's shared Q_Tm is opened; the inner join drops list
    // rows whose goods no longer exist.
    openQuery(q ? q : F_DataModule()->query(QStringLiteral("Q_Tm")),
              QStringLiteral("select a.*,b.g_name,b.g_sptm,b.g_sj from jxc_tm a,jxc_goods b where a.g_sn=b.g_sn order by a.id"));
}

void openLabelGoodsPane(TSharedQuery* q)
{
    // Leaves out the pseudo goods item, disabled goods (g_jy not 0) and goods whose barcode is
    // empty.
    openQuery(q ? q : F_DataModule()->query(QStringLiteral("Q_Goods8")),
              QStringLiteral("select g_sn,g_name,g_jm,g_sptm,g_sj from jxc_goods where g_sn<>? and g_jy=0 and g_sptm<>'' order by g_sn"),
              {kPseudoGoodsSn});
}

TSelect labelListSelect()
{
    TSelect s;
    // The same rows as openLabelList for a paged grid, ordered and keyed by the list row's id.
    s.sql = QStringLiteral("select a.id,a.g_sn,a.tm_sl,b.g_name,b.g_sptm,b.g_sj from jxc_tm a join jxc_goods b on a.g_sn=b.g_sn");
    s.order = {{QStringLiteral("id"), false, false}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_tm"), QStringLiteral("jxc_goods")};
    return s;
}

TSelect labelGoodsPaneSelect()
{
    TSelect s;
    s.sql = QStringLiteral("select id,g_sn,g_name,g_jm,g_sptm,g_sj from jxc_goods where g_sn<>? and g_jy=0 and g_sptm<>''");
    s.args = {kPseudoGoodsSn};
    s.order = {{QStringLiteral("g_sn"), false, false}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_goods")};
    return s;
}

TGoodsResult addToLabelList(const QString& goodsSn, const QString& copies)
{
    const QString t = goodsSn.trimmed();
    if (t.isEmpty())
        return TGoodsResult::refused(QStringLiteral("请输入商品编号！"));
    // The number as typed; a number stored in its sanitised form is found too.
    QString sn = getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=?"), {t});
    if (sn.isEmpty())
        sn = getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=?"), {safeText(t)});
    if (sn.isEmpty())
        return TGoodsResult::refused(QStringLiteral("系统中没有所查询的商品，请核对后输入！"));
    bool ok = false;
    // "3" passes; "0", "-2", "2.5" and "" are refused, the decimal because toInt fails on it.
    const int n = copies.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return TGoodsResult::refused(QStringLiteral("打印数量必须是大于0的整数！"));
    // Asked before the write begins: no transaction waits on an operator's answer.
    const bool listed = sqlFindsRow(QStringLiteral("select g_sn from jxc_tm where g_sn=?"), {sn});
    if (listed && !askYesNo(QStringLiteral("商品编号已经存在，是否累加条码数量？")))
        return TGoodsResult::stopped();
    // Only the update-or-insert runs inside the transaction, after every refusal and question
    // above.
    TransactionGuard tx;
    // Another operator may have listed the goods meanwhile: the copies then add up all the same.
    if (execSql(QStringLiteral("update jxc_tm set tm_sl=tm_sl+? where g_sn=?"), {n, sn}) == 0)
        execSql(QStringLiteral("insert into jxc_tm (g_sn,tm_sl) values (?,?)"), {sn, n});
    tx.commit();
    // Returns the goods number as stored, which may be the sanitised form rather than the typed
    // text.
    return TGoodsResult::done(sn);
}

TGoodsResult setLabelCopies(const QString& goodsSn, int copies)
{
    // Zero is accepted and the goods item stays listed; fillLabelRows then writes no label for it.
    if (copies < 0)
        return TGoodsResult::refused(QStringLiteral("数量不能小于0！"));
    // A goods number that is not listed matches no row and changes nothing.
    execSql(QStringLiteral("update jxc_tm set tm_sl=? where g_sn=?"), {copies, goodsSn});
    return TGoodsResult::done(QString::number(copies));
}

int labelCopies(const QString& goodsSn)
{
    // The stored count is read as a number and truncated to an int.
    return int(getSqlDouble(QStringLiteral("select tm_sl from jxc_tm where g_sn=?"), {goodsSn}));
}

TGoodsResult removeFromLabelList(const QString& goodsSn)
{
    // The question comes first; No returns stopped with nothing deleted.
    if (!askYesNo(QStringLiteral("您确定要删除选中的商品条码吗？")))
        return TGoodsResult::stopped();
    execSql(QStringLiteral("delete from jxc_tm where g_sn=?"), {goodsSn});
    return TGoodsResult::done();
}

int fillLabelRows()
{
    // The column is added before the transaction opens, outside it.
    ensureLabelGoodsColumn();
    TransactionGuard tx;
    // The old label rows are cleared inside the same transaction as the new ones are written.
    execSql(QStringLiteral("delete from jxc_txm"));
    QList<std::tuple<QString, QString, int>> rows;
    {
        // The whole list is read into memory, so the select is finished before the prepared insert
        // starts running.
        QSqlQuery q = selectRows(QStringLiteral("select a.g_sn,b.g_sptm,a.tm_sl from jxc_tm a,jxc_goods b where a.g_sn=b.g_sn order by a.id"));
        while (q.next())
            rows << std::make_tuple(variantText(q.value(0)), variantText(q.value(1)), int(q.value(2).toDouble()));
    }
    int written = 0;
    QSqlQuery ins(accountDb());
    ins.prepare(QStringLiteral("insert into jxc_txm (tm_code,g_sn) values (?,?)"));
    // A list entry with 3 copies binds and executes the insert 3 times, giving 3 rows with the
    // same barcode and goods number; an entry with 0 copies gives none.
    for (const auto& [sn, code, copies] : rows) {
        for (int i = 0; i < copies; ++i) {
            ins.addBindValue(code);
            ins.addBindValue(sn);
            // A failed insert throws, so the commit below is never reached.
            if (!ins.exec())
                throw sqlFailure(ins);
            ++written;
        }
    }
    tx.commit();
    return written;
}

QSqlQuery labelPrintRows()
{
    ensureLabelGoodsColumn();
    // Joins on the label row's own g_sn, so each label finds its goods even when barcodes repeat
    // or are empty.
    return selectRows(QStringLiteral("select a.*,b.g_sn,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sj from jxc_txm a,jxc_goods b "
                                     "where a.g_sn=b.g_sn order by a.id"));
}

QSqlQuery priceTagRowsForGoods(qint64 goodsId)
{
    // A goods item whose category code has no jxc_goodsclass row yields no tag.
    return selectRows(QStringLiteral("select a.*,b.gc_name,? as company from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and a.id=?"),
                      {gCompany.c_jc, goodsId});
}

QSqlQuery priceTagRowsForList(const QString& searchText, const QString& categoryCode, bool showDisabled)
{
    // The pseudo goods item is always excluded.
    QString sql = QStringLiteral("select a.*,b.gc_name,? as company from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and a.g_sn<>? ");
    SqlArgs args{gCompany.c_jc, kPseudoGoodsSn};
    const QString u = searchText.trimmed();
    // A search text takes precedence: when it is present, categoryCode is ignored.
    if (!u.isEmpty()) {
        sql += QStringLiteral(" and (a.g_name like ? escape '\\' or a.g_sn like ? escape '\\' or a.g_jm like ? escape '\\' "
                              "or a.gg_name like ? escape '\\') ");
        // The same contains-pattern is bound once for each of the four compared columns; the
        // backslash escape clause goes with the pattern sqlLikeContains builds.
        for (int i = 0; i < 4; ++i)
            args << sqlLikeContains(u);
    } else if (!categoryCode.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=? ");
        args << categoryCode;
    }
    // Disabled goods are filtered out in either branch unless showDisabled.
    if (!showDisabled)
        sql += QStringLiteral(" and a.g_jy=0 ");
    return selectRows(sql + QStringLiteral(" order by a.g_sn"), args);
}
