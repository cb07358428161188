/*
 * Validates and writes the extra units, extra barcodes and bill-of-materials lines of a goods
 * item, either as the current operator's pending rows (tagged with kPendingGoodsSn and the
 * operator in a_name) or as rows of a saved goods item. The TExtraRowMode read by
 * extraRowModeFromText chooses both the table and the duplicate checks that apply. The open*
 * functions point a shared query at the matching rows, load* reads one row back by id, and the
 * save, add, clear and delete calls return a TGoodsResult carrying either the refusal text or the
 * new id or row count. saveExtraUnit, saveExtraBarcode, addBomLine and copyBomFrom open a
 * TransactionGuard and commit only after every check and write, with refusals returning before the
 * commit; every delete asks through askYesNo first.
 */
#include "core/basicdata/goodsunits.h"

#include "core/db/dbo.h"
#include "core/basicdata/goods.h"
#include "core/basicdata/prices.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"

namespace {

const QString kNewUnitItem = QStringLiteral("增加新单位...");
const QString kBarcodeTaken = QStringLiteral("您添加的商品条码已经存在，不能重复添加！");
const QString kUnitTaken = QStringLiteral("您添加的单位已经存在，不能重复添加！");

// Every pending row and every pending lookup is keyed by this session name, so two operators
// adding goods at the same time each see only their own rows.
QString op()
{
    return gSession.a_name;
}

// True when the query returns at least one row; all the duplicate checks below go through it.
bool found(const QString& sql, const SqlArgs& args)
{
    return sqlFindsRow(sql, args);
}

// Pending modes work on the *tmp tables; the two saved modes work on the goods' own tables and
// also refresh the goods' second unit.
bool isPending(TExtraRowMode m)
{
    return m == TExtraRowMode::AddPending || m == TExtraRowMode::ModifyPending;
}

// Add modes insert a row and report lastInsertId; modify modes update the row whose id the dialog
// holds.
bool isAdd(TExtraRowMode m)
{
    return m == TExtraRowMode::AddPending || m == TExtraRowMode::AddSaved;
}

// The barcode is a main barcode, a unit barcode (other than unit row exceptUnitId) or an extra
// barcode (other than exceptCodeId) of saved goods.
bool savedBarcodeTaken(const QString& b, qint64 exceptUnitId, qint64 exceptCodeId)
{
    // The argument order matches the five placeholders: b, exceptUnitId, b, b, exceptCodeId. The
    // id exclusions let a modified row keep its own barcode; the jxc_goods branch has no
    // exclusion, so a main barcode always counts as taken.
    return found(QStringLiteral("select g_sptm from jxc_goodsdw where g_sptm=? and id<>? union select g_sptm from jxc_goods where g_sptm=? "
                                "union select g_sptm from jxc_goodstm where g_sptm=? and id<>?"),
                 {b, exceptUnitId, b, b, exceptCodeId});
}

} // namespace

// For an unknown text *mode is left untouched and false is returned; for example, "spxxgl_modi2"
// gives ModifySaved.
bool extraRowModeFromText(const QString& text, TExtraRowMode* mode)
{
    // Built once on the first call and then only read.
    static const QHash<QString, TExtraRowMode> modes = {
        {QStringLiteral("spxxgl_add"), TExtraRowMode::AddPending},
        {QStringLiteral("spxxgl_modi"), TExtraRowMode::ModifyPending},
        {QStringLiteral("spxxgl_add2"), TExtraRowMode::AddSaved},
        {QStringLiteral("spxxgl_modi2"), TExtraRowMode::ModifySaved},
    };
    if (!modes.contains(text))
        return false;
    *mode = modes.value(text);
    return true;
}

bool barcodeInUse(const QString& barcode)
{
    // Passing 0 for both exclusions makes every saved unit and extra-barcode row take part in the
    // check.
    return savedBarcodeTaken(barcode, 0, 0);
}

// ---- Extra units ------------------------------------------------------------------------------

namespace {

// The operator's pending rows (no goods number) or the saved rows of a goods item.
void openOwnRows(const char* queryName, const QString& pendingTable, const QString& savedTable, const QString& goodsSn, TSharedQuery* q)
{
    // A null q falls back to the data module's query named queryName.
    TSharedQuery* target = q ? q : F_DataModule()->query(QString::fromLatin1(queryName));
    // An empty goods number means the add dialog, whose rows are pending and filtered by operator
    // and pending number; otherwise the saved table is filtered by the goods number. Both lists
    // are ordered by id, which is entry order.
    if (goodsSn.isEmpty())
        openQuery(target, QStringLiteral("select * from %1 where a_name=? and g_sn=? order by id").arg(pendingTable), {op(), kPendingGoodsSn});
    else
        openQuery(target, QStringLiteral("select * from %1 where g_sn=? order by id").arg(savedTable), {goodsSn});
}

} // namespace

void openExtraUnitList(const QString& goodsSn, TSharedQuery* q)
{
    openOwnRows("Q_GoodsDw", QStringLiteral("jxc_goodsdwtmp"), QStringLiteral("jxc_goodsdw"), goodsSn, q);
}

TExtraUnit loadExtraUnit(qint64 id, bool pending)
{
    // The column order of the select is the order of the index reads below.
    QSqlQuery q = selectRows(QStringLiteral("select id,g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_lsj from %1 where id=?")
                                 .arg(pending ? QStringLiteral("jxc_goodsdwtmp") : QStringLiteral("jxc_goodsdw")),
                             {id});
    TExtraUnit u;
    // A missing row gives a default TExtraUnit: id 0, g_zhxs 1 and all prices 0.
    if (!q.next())
        return u;
    u.id = q.value(0).toLongLong();
    u.g_sn = variantText(q.value(1));
    u.dw_name = variantText(q.value(2));
    u.g_sptm = variantText(q.value(3));
    u.g_zhxs = q.value(4).toDouble();
    u.g_jj = q.value(5).toDouble();
    u.g_sj = q.value(6).toDouble();
    u.g_sj1 = q.value(7).toDouble();
    u.g_sj2 = q.value(8).toDouble();
    u.g_sj3 = q.value(9).toDouble();
    u.g_sj4 = q.value(10).toDouble();
    u.g_sj5 = q.value(11).toDouble();
    u.g_lsj = q.value(12).toDouble();
    return u;
}

// Only the factor and the seven purchase and sale prices change; g_lsj and the other fields come
// from unit. For example, a factor of 12 with g.g_jj 2.5 and g.g_sj 4 gives g_jj 30 and g_sj 48,
// with no rounding.
TExtraUnit scaleExtraUnitPrices(const TExtraUnit& unit, double factor, const TExtraUnit& g)
{
    TExtraUnit u = unit;
    u.g_zhxs = factor;
    u.g_jj = factor * g.g_jj;
    u.g_sj = factor * g.g_sj;
    u.g_sj1 = factor * g.g_sj1;
    u.g_sj2 = factor * g.g_sj2;
    u.g_sj3 = factor * g.g_sj3;
    u.g_sj4 = factor * g.g_sj4;
    u.g_sj5 = factor * g.g_sj5;
    return u;
}

TGoodsResult saveExtraUnit(TExtraRowMode mode, const TExtraUnit& unit, const TExtraRowOwner& owner)
{
    // The trimmed name is used only for the checks below.
    const QString u = unit.dw_name.trimmed();
    // An empty barcode means the unit has none, and all barcode checks are skipped.
    const QString b = storedText(unit.g_sptm.trimmed());
    const qint64 i = unit.id;
    // The "new unit" list item counts as no unit at all.
    if (u.isEmpty() || u == kNewUnitItem)
        return TGoodsResult::refused(QStringLiteral("商品单位必须填写！"));
    // A zero or negative factor is refused before any query or transaction.
    if (unit.g_zhxs <= 0)
        return TGoodsResult::refused(QStringLiteral("转换系数必须大于0！"));

    TransactionGuard tx;
    // For AddSaved the goods number comes from the dialog; ModifySaved replaces it with the one
    // stored on the row.
    QString n = owner.goodsSn;
    switch (mode) {
    case TExtraRowMode::AddPending:
        // Barcode and unit duplicates are looked for only among this operator's pending units, not
        // among saved goods.
        if (u == owner.mainUnit.trimmed())
            return TGoodsResult::refused(QStringLiteral("辅助单位不能与主单位重复！"));
        if (!b.isEmpty() && found(QStringLiteral("select g_sptm from jxc_goodsdwtmp where g_sptm=? and a_name=?"), {b, op()}))
            return TGoodsResult::refused(kBarcodeTaken);
        if (found(QStringLiteral("select dw_name from jxc_goodsdwtmp where dw_name=? and a_name=?"), {u, op()}))
            return TGoodsResult::refused(kUnitTaken);
        break;
    // Excluding the row's own id lets an unchanged save pass.
    case TExtraRowMode::ModifyPending:
        if (!b.isEmpty() && found(QStringLiteral("select g_sptm from jxc_goodsdwtmp where g_sptm=? and a_name=? and id<>?"), {b, op(), i}))
            return TGoodsResult::refused(kBarcodeTaken);
        // Only the operator's own pending units: another operator's new goods is no concern here.
        if (found(QStringLiteral("select dw_name from jxc_goodsdwtmp where dw_name=? and a_name=? and id<>?"), {u, op(), i}))
            return TGoodsResult::refused(kUnitTaken);
        break;
    // The barcode is checked against the dialog's main barcode and every saved barcode; the unit
    // is checked against the main unit and the goods' other units.
    case TExtraRowMode::AddSaved:
        if (!b.isEmpty() && (b == owner.mainBarcode.trimmed() || savedBarcodeTaken(b, 0, 0)))
            return TGoodsResult::refused(kBarcodeTaken);
        if (u == owner.mainUnit.trimmed() || found(QStringLiteral("select dw_name from jxc_goodsdw where dw_name=? and g_sn=?"), {u, n}))
            return TGoodsResult::refused(kUnitTaken);
        break;
    case TExtraRowMode::ModifySaved:
        // The row's stored g_sn is read here, and row i is excluded from both the barcode check
        // and the unit check.
        n = getSqlValue(QStringLiteral("select g_sn from jxc_goodsdw where id=?"), {i});
        if (!b.isEmpty() && (b == owner.mainBarcode.trimmed() || savedBarcodeTaken(b, i, 0)))
            return TGoodsResult::refused(kBarcodeTaken);
        if (u == owner.mainUnit.trimmed()
            || found(QStringLiteral("select dw_name from jxc_goodsdw where dw_name=? and g_sn=? and id<>?"), {u, n, i}))
            return TGoodsResult::refused(kUnitTaken);
        break;
    }

    const QString table = isPending(mode) ? QStringLiteral("jxc_goodsdwtmp") : QStringLiteral("jxc_goodsdw");
    // g_jj appears four times to fill g_jj, g_cbj, g_scjj and g_pjjj. The order of the values must
    // match the column lists of both the insert and the update statement.
    const SqlArgs values{storedText(unit.dw_name), b, unit.g_zhxs, unit.g_jj, unit.g_jj, unit.g_jj, unit.g_jj, unit.g_sj,
                         unit.g_sj1,   unit.g_sj2, unit.g_sj3, unit.g_sj4, unit.g_sj5, unit.g_lsj};
    qint64 id = i;
    if (isAdd(mode)) {
        // A pending insert appends the pending goods number and the operator, matching the
        // ",a_name" column and extra placeholder added through %2 and %3. A saved insert appends
        // only n.
        SqlArgs args = values;
        if (mode == TExtraRowMode::AddPending)
            args << kPendingGoodsSn << op();
        else
            args << n;
        execSql(QStringLiteral("insert into %1 (dw_name,g_sptm,g_zhxs,g_jj,g_cbj,g_scjj,g_pjjj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_lsj,g_sn%2) "
                               "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?%3)")
                    .arg(table, mode == TExtraRowMode::AddPending ? QStringLiteral(",a_name") : QString(),
                         mode == TExtraRowMode::AddPending ? QStringLiteral(",?") : QString()),
                args);
        // The new row's id becomes the result value.
        id = lastInsertId();
    } else {
        SqlArgs args = values;
        // The row id fills the trailing where-id placeholder.
        args << i;
        execSql(QStringLiteral("update %1 set dw_name=?,g_sptm=?,g_zhxs=?,g_jj=?,g_cbj=?,g_scjj=?,g_pjjj=?,g_sj=?,g_sj1=?,g_sj2=?,g_sj3=?,"
                               "g_sj4=?,g_sj5=?,g_lsj=? where id=?")
                    .arg(table),
                args);
    }
    // Called inside the same transaction, so setGoodsSecondUnit sees the row just written. Pending
    // rows skip it because they have no goods yet.
    if (!isPending(mode))
        setGoodsSecondUnit(n);
    tx.commit();
    return TGoodsResult::done(QString::number(id));
}

TGoodsResult deleteExtraUnit(qint64 id, bool pending)
{
    // Declining the prompt returns stopped() before any transaction is opened.
    if (!askYesNo(QStringLiteral("您确定要删除该辅助单位吗！")))
        return TGoodsResult::stopped();
    TransactionGuard tx;
    if (pending) {
        // The a_name filter means an id that belongs to another operator deletes nothing.
        execSql(QStringLiteral("delete from jxc_goodsdwtmp where id=? and a_name=?"), {id, op()});
    } else {
        // g_sn is read before the delete, because the row is gone afterwards. An empty result,
        // when no such row exists, skips setGoodsSecondUnit.
        const QString n = getSqlValue(QStringLiteral("select g_sn from jxc_goodsdw where id=?"), {id});
        execSql(QStringLiteral("delete from jxc_goodsdw where id=?"), {id});
        if (!n.isEmpty())
            setGoodsSecondUnit(n);
    }
    tx.commit();
    return TGoodsResult::done();
}

// ---- Extra barcodes ---------------------------------------------------------------------------

void openExtraBarcodeList(const QString& goodsSn, TSharedQuery* q)
{
    // Same selection rule as the unit list, over the barcode tables and the Q_GoodsTmp query.
    openOwnRows("Q_GoodsTmp", QStringLiteral("jxc_goodstmp"), QStringLiteral("jxc_goodstm"), goodsSn, q);
}

TExtraBarcode loadExtraBarcode(qint64 id, bool pending)
{
    QSqlQuery q = selectRows(QStringLiteral("select id,g_sn,g_sptm,g_tmbz from %1 where id=?")
                                 .arg(pending ? QStringLiteral("jxc_goodstmp") : QStringLiteral("jxc_goodstm")),
                             {id});
    TExtraBarcode b;
    // A missing row gives id 0 and empty texts.
    if (q.next()) {
        b.id = q.value(0).toLongLong();
        b.g_sn = variantText(q.value(1));
        b.g_sptm = variantText(q.value(2));
        b.g_tmbz = variantText(q.value(3));
    }
    return b;
}

TGoodsResult saveExtraBarcode(TExtraRowMode mode, const TExtraBarcode& code, const TExtraRowOwner& owner)
{
    // The barcode and the note are both trimmed and passed through storedText before being checked
    // and stored.
    const QString b = storedText(code.g_sptm.trimmed());
    const QString t = storedText(code.g_tmbz.trimmed());
    const qint64 i = code.id;
    // An empty barcode is refused before the transaction is opened.
    if (b.isEmpty())
        return TGoodsResult::refused(QStringLiteral("商品条码不能为空！"));
    TransactionGuard tx;
    bool taken = false;
    switch (mode) {
    case TExtraRowMode::AddPending:
        // every operator's pending barcodes: two new goods must not share an extra barcode
        taken = found(QStringLiteral("select g_sptm from jxc_goodstmp where g_sptm=?"), {b});
        break;
    case TExtraRowMode::ModifyPending:
        // There is no a_name filter here, so the row's own id is the only exclusion across every
        // operator's pending barcodes.
        taken = found(QStringLiteral("select g_sptm from jxc_goodstmp where g_sptm=? and id<>?"), {b, i});
        break;
    case TExtraRowMode::AddSaved:
        // Checks against the dialog's main barcode and every saved main, unit and extra barcode.
        taken = b == owner.mainBarcode.trimmed() || savedBarcodeTaken(b, 0, 0);
        break;
    case TExtraRowMode::ModifySaved:
        // Row i is excluded only from the extra-barcode table; unit barcodes are all compared.
        taken = b == owner.mainBarcode.trimmed() || savedBarcodeTaken(b, 0, i);
        break;
    }
    if (taken)
        return TGoodsResult::refused(kBarcodeTaken);
    qint64 id = i;
    switch (mode) {
    case TExtraRowMode::AddPending:
        // Pending rows carry the pending goods number and the operator; saved rows carry
        // owner.goodsSn.
        execSql(QStringLiteral("insert into jxc_goodstmp (g_sn,g_sptm,g_tmbz,a_name) values (?,?,?,?)"), {kPendingGoodsSn, b, t, op()});
        id = lastInsertId();
        break;
    case TExtraRowMode::AddSaved:
        execSql(QStringLiteral("insert into jxc_goodstm (g_sn,g_sptm,g_tmbz) values (?,?,?)"), {owner.goodsSn, b, t});
        id = lastInsertId();
        break;
    case TExtraRowMode::ModifyPending:
        // Only the barcode and the note change; the row keeps its g_sn.
        execSql(QStringLiteral("update jxc_goodstmp set g_sptm=?,g_tmbz=? where id=?"), {b, t, i});
        break;
    case TExtraRowMode::ModifySaved:
        execSql(QStringLiteral("update jxc_goodstm set g_sptm=?,g_tmbz=? where id=?"), {b, t, i});
        break;
    }
    tx.commit();
    return TGoodsResult::done(QString::number(id));
}

TGoodsResult deleteExtraBarcode(qint64 id, bool pending)
{
    if (!askYesNo(QStringLiteral("您确定要删除该条码吗！")))
        return TGoodsResult::stopped();
    // Pending deletes are limited to the operator's own rows; this delete runs without a
    // TransactionGuard.
    if (pending)
        execSql(QStringLiteral("delete from jxc_goodstmp where id=? and a_name=?"), {id, op()});
    else
        execSql(QStringLiteral("delete from jxc_goodstm where id=?"), {id});
    return TGoodsResult::done();
}

// ---- Bill of materials ------------------------------------------------------------------------

namespace {

// Pending lines belong to the operator who entered them; a saved goods item's lines to all.
QString ownLines(const QString& context, SqlArgs* args)
{
    // The operator argument is appended after whatever args already holds, so the returned
    // condition must be placed after every placeholder the caller has already written.
    if (context == kPendingGoodsSn) {
        *args << op();
        return QStringLiteral(" and a_name=?");
    }
    return {};
}

} // namespace

TBomComponentInfo bomComponentInfo(const QString& sn)
{
    TBomComponentInfo i;
    QSqlQuery q = selectRows(QStringLiteral("select g_sn,g_name,gg_name,dw_name,g_sccs,color_name,g_kc,g_bz from jxc_goods where g_sn=?"), {sn});
    // For an unknown number, found stays false, the texts stay empty and g_kc stays 0.
    if (!q.next())
        return i;
    i.found = true;
    i.g_sn = variantText(q.value(0));
    i.g_name = variantText(q.value(1));
    i.gg_name = variantText(q.value(2));
    i.dw_name = variantText(q.value(3));
    i.g_sccs = variantText(q.value(4));
    i.color_name = variantText(q.value(5));
    i.g_kc = q.value(6).toDouble();
    i.g_bz = variantText(q.value(7));
    return i;
}

void openBomLines(const QString& context, TSharedQuery* q)
{
    SqlArgs args{context};
    // The inner join to jxc_goods drops any line whose component has no goods row.
    QString sql = QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name from jxc_plxx a,jxc_goods b where a.pl_gsn=b.g_sn and a.g_sn=?");
    // Pending lines are limited to the operator's own.
    if (context == kPendingGoodsSn) {
        sql += QStringLiteral(" and a.a_name=?");
        args << op();
    }
    openQuery(q ? q : F_DataModule()->query(QStringLiteral("Q_Plxx")), sql + QStringLiteral(" order by a.id"), args);
}

void openBomGoodsPane(bool finishedOnly, TSharedQuery* q)
{
    // The pseudo goods number is excluded and only rows with g_jy=0 are offered; finishedOnly
    // further requires g_tssp<>0. Rows are ordered by goods number.
    openQuery(q ? q : F_DataModule()->query(QStringLiteral("Q_Goods1")),
              QStringLiteral("select * from jxc_goods where g_sn<>? and g_jy=0%1 order by g_sn")
                  .arg(finishedOnly ? QStringLiteral(" and g_tssp<>0") : QString()),
              {kPseudoGoodsSn});
}

TGoodsResult addBomLine(const QString& context, const QString& component, double quantity)
{
    // Rejects a non-positive quantity and a product listed as its own component.
    if (quantity <= 0)
        return TGoodsResult::refused(QStringLiteral("配料数量必须大于0，重新输入！"));
    if (component == context)
        return TGoodsResult::refused(QStringLiteral("该配料信息不能加入！"));
    TransactionGuard tx;
    // The argument order is component, context, then the operator that ownLines may append.
    SqlArgs args{component, context};
    const QString own = ownLines(context, &args);
    // A component may appear only once in a list, and the check stays within the operator's own
    // lines when the list is pending.
    if (found(QStringLiteral("select pl_gsn from jxc_plxx where pl_gsn=? and g_sn=?") + own, args))
        return TGoodsResult::refused(QStringLiteral("配料信息已存在，不能加入！"));
    // a_name is written on saved lines too, but only pending lookups filter by it.
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values (?,?,?,?)"), {context, component, quantity, op()});
    const qint64 id = lastInsertId();
    tx.commit();
    return TGoodsResult::done(QString::number(id));
}

TGoodsResult modifyBomLine(qint64 lineId, double quantity)
{
    if (quantity <= 0)
        return TGoodsResult::refused(QStringLiteral("配料数量必须大于0，重新输入！"));
    // The update is by id alone, with no owner filter and no transaction.
    execSql(QStringLiteral("update jxc_plxx set pl_sl=? where id=?"), {quantity, lineId});
    return TGoodsResult::done();
}

double bomLineQuantity(qint64 lineId)
{
    return getSqlDouble(QStringLiteral("select pl_sl from jxc_plxx where id=?"), {lineId});
}

TGoodsResult deleteBomLine(qint64 lineId)
{
    if (!askYesNo(QStringLiteral("您确定要删除当前选中的配料吗！")))
        return TGoodsResult::stopped();
    execSql(QStringLiteral("delete from jxc_plxx where id=?"), {lineId});
    return TGoodsResult::done();
}

TGoodsResult clearBomLines(const QString& context)
{
    if (!askYesNo(QStringLiteral("您的操作将删除当前产品的全部配料，确认吗？")))
        return TGoodsResult::stopped();
    SqlArgs args{context};
    const QString own = ownLines(context, &args);
    // The result value is the count that execSql returns for the delete.
    const int n = execSql(QStringLiteral("delete from jxc_plxx where g_sn=?") + own, args);
    return TGoodsResult::done(QString::number(n));
}

TGoodsResult copyBomFrom(const QString& context, const QString& product)
{
    // The arguments are: the target list's number, the operator stamped on the copies, the source
    // product, and the target again for the subquery, followed by the operator from ownLines for
    // that subquery. The source product's lines are read for every operator.
    SqlArgs args{context, op(), product, context};
    const QString own = ownLines(context, &args);
    TransactionGuard tx;
    // The not-in subquery skips components the target list already has. For example, if P has A, B
    // and C and the list already holds B, then only A and C are copied, and n is 2.
    const int n = execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) select ?,pl_gsn,pl_sl,pl_note,? from jxc_plxx "
                                         "where g_sn=? and pl_gsn not in (select pl_gsn from jxc_plxx where g_sn=?")
                              + own + QStringLiteral(") order by id"),
                          args);
    tx.commit();
    return TGoodsResult::done(QString::number(n));
}
