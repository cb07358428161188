/*
 * Validates and writes goods items of jxc_goods, together with the rows tied to them. This covers
 * the add and modify dialogs, single and batch deletes, batch edits, and the statements of the
 * goods list. An add dialog's extra units, barcodes and bill of materials wait as pending rows
 * under kPendingGoodsSn and the operator's name. saveNewGoods moves them to the new number, or
 * clearPendingGoodsRows drops them. Saves and deletes ask their questions before the transaction
 * begins, repeat inside it the checks another operator could have changed, and rename or remove
 * the goods picture only after the commit.
 */
#include "core/basicdata/goods.h"

#include "core/db/dbo.h"
#include "core/basicdata/goodsno.h"
#include "core/basicdata/goodspicture.h"
#include "core/basicdata/prices.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/common/rounding.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include <QDate>
#include <QSqlRecord>
#include <cmath>

namespace {

// A record whose unit or color is still one of these texts is refused: by the modify save always,
// and by the add check only for the add dialog.
const QString kNewUnitItem = QStringLiteral("增加新单位...");
const QString kNewColorItem = QStringLiteral("增加新颜色...");

QString op()
{
    // The operator's name scopes the pending rows, so each operator's unsaved units, barcodes and
    // bill of materials stay apart.
    return gSession.a_name;
}

bool exists(const QString& sql, const SqlArgs& args)
{
    // True when the statement returns at least one row; which columns it selects does not matter.
    return sqlFindsRow(sql, args);
}

// "column >= code and column < code + U+FFFF": the codes that begin with code, as an index
// range (a LIKE prefix cannot use the index under SQLite's case-insensitive LIKE).
QString prefixRange(const QString& column)
{
    return QStringLiteral(" and %1>=? and %1<? ").arg(column);
}
SqlArgs prefixArgs(const QString& code)
{
    // Example: code "01" gives the half-open range from "01" up to "01" followed by U+FFFF. That
    // range holds "01", "0101" and "01A" but not "02".
    return {code, code + QChar(0xFFFF)};
}

QString requiredFieldRefusal(const TGoodsRecord& r, TGoodsAddKind kind)
{
    // The checks run in this order, and only the first failure is reported.
    if (r.gc_name.trimmed().isEmpty())
        return QStringLiteral("类别名称必须填写！");
    if (r.g_sn.trimmed().isEmpty())
        return QStringLiteral("商品编号必须填写！");
    if (r.g_name.trimmed().isEmpty())
        return QStringLiteral("商品名称必须填写！");
    // The unit and color placeholder texts are tested only for the add dialog.
    if (kind == TGoodsAddKind::AddDialog) {
        if (r.dw_name.trimmed() == kNewUnitItem)
            return QStringLiteral("商品单位错误，请重新填写！");
        if (r.color_name.trimmed() == kNewColorItem)
            return QStringLiteral("商品颜色错误，请重新填写！");
    }
    return {};
}

QString supplierForNewGoods()
{
    const QString s = getDefaultGhsSn();
    // An empty default supplier code falls back to kBuiltinSupplier instead of being stored empty.
    return s.isEmpty() ? kBuiltinSupplier : s;
}

// The opening-stock row of a goods item from its goods row; the supplier's name when there is
// one, so that a goods item whose supplier is gone still gets its row.
void insertOpeningStockRow(const QString& sn, const QString& date)
{
    // The row is built by insert ... select from the goods row, so it must run after that row is
    // written. Quantity is g_kc, price g_jj, amount g_jj*g_kc and stock value g_pjjj*g_kc. The
    // date and operator are the two bound values before the number.
    execSql(QStringLiteral(
                "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,u_name,"
                "a_name,ck_sn,ck_name,ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,g_xlh,gl_note,gl_kc,"
                "gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph) "
                "select 'qc','',?,d.g_sn,d.g_name,d.g_jm,d.dw_name,d.g_jj,d.g_kc,d.g_jj*d.g_kc,0,'',?,'','',d.ghs_sn,"
                "coalesce((select g.ghs_name from jxc_ghsxx g where g.ghs_sn=d.ghs_sn order by g.id limit 1),''),"
                "d.gg_name,d.color_name,d.g_kc,'',0,'','期初数',d.g_kc,d.g_pjjj,d.g_pjjj*d.g_kc,'','',0,0,'' "
                "from jxc_goods d where d.g_sn=?"),
            {date, op(), sn});
}

// The pending extra barcodes and units of the operator go to the new goods item, except those
// whose barcode is taken already (or is the main barcode) and units without barcode named like
// the main unit. Those are marked with an empty g_sn and stay out of the copy.
void attachPendingUnitsAndBarcodes(const QString& n, const QString& mainBarcode, const QString& mainUnit)
{
    // These two tests decide which kinds of pending rows are processed. Without pending units, the
    // units copy and setGoodsSecondUnit are skipped.
    const bool hasBarcodes = exists(QStringLiteral("select 1 from jxc_goodstmp where g_sn=? and a_name=?"), {kPendingGoodsSn, op()});
    const bool hasUnits = exists(QStringLiteral("select 1 from jxc_goodsdwtmp where g_sn=? and a_name=?"), {kPendingGoodsSn, op()});
    if (hasBarcodes) {
        QList<QPair<qint64, QString>> rows;
        // The ids and barcodes are read into a list first; the updates run only after the read
        // loop, not while the query is being stepped.
        QSqlQuery q = selectRows(QStringLiteral("select id,g_sptm from jxc_goodstmp where g_sn=? and a_name=? order by id desc"),
                                 {kPendingGoodsSn, op()});
        while (q.next())
            rows << qMakePair(q.value(0).toLongLong(), variantText(q.value(1)));
        for (const auto& row : rows) {
            const QString& t = row.second;
            // A barcode counts as taken when any goods item, extra barcode, pending unit or stored
            // unit already has it.
            const bool taken = exists(QStringLiteral("select id from jxc_goods where g_sptm=? union select id from jxc_goodstm where g_sptm=? "
                                                     "union select id from jxc_goodsdwtmp where g_sptm=? union select id from jxc_goodsdw where g_sptm=?"),
                                      {t, t, t, t});
            // Marking sets g_sn to '', so the copy below, which selects by kPendingGoodsSn, skips
            // the row. The row itself stays in the pending table.
            if (taken || t == mainBarcode)
                execSql(QStringLiteral("update jxc_goodstmp set g_sn='' where id=?"), {row.first});
        }
    }
    if (hasUnits) {
        QList<std::tuple<qint64, QString, QString>> rows;
        QSqlQuery q = selectRows(QStringLiteral("select id,g_sptm,dw_name from jxc_goodsdwtmp where g_sn=? and a_name=? order by id desc"),
                                 {kPendingGoodsSn, op()});
        while (q.next())
            rows << std::make_tuple(q.value(0).toLongLong(), variantText(q.value(1)), variantText(q.value(2)));
        for (const auto& [id, t, unit] : rows) {
            bool leaveOut = false;
            // A unit with a barcode is left out when that barcode is the main one or already on a
            // goods item or extra barcode. A unit without a barcode is left out when its name
            // equals the main unit.
            if (!t.isEmpty())
                leaveOut = t == mainBarcode
                        || exists(QStringLiteral("select id from jxc_goods where g_sptm=? union select id from jxc_goodstm where g_sptm=?"), {t, t});
            else
                leaveOut = unit == mainUnit;
            if (leaveOut)
                execSql(QStringLiteral("update jxc_goodsdwtmp set g_sn='' where id=?"), {id});
        }
        // Only rows still under kPendingGoodsSn are copied, so this must follow the marking loop.
        // Ordering by id keeps the entry order.
        execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_lsj,g_scjj,g_cbj,g_pjjj) "
                               "select ?,dw_name,g_sptm,g_zhxs,g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_lsj,g_scjj,g_cbj,g_pjjj "
                               "from jxc_goodsdwtmp where g_sn=? and a_name=? order by id"),
                {n, kPendingGoodsSn, op()});
        setGoodsSecondUnit(n);
    }
    // Barcodes are copied after the units, and only those not marked above.
    if (hasBarcodes)
        execSql(QStringLiteral("insert into jxc_goodstm (g_sn,g_sptm,g_tmbz) select ?,g_sptm,g_tmbz from jxc_goodstmp "
                               "where g_sn=? and a_name=? order by id"),
                {n, kPendingGoodsSn, op()});
}

TGoodsRecord recordFrom(const QSqlQuery& q)
{
    const QSqlRecord rec = q.record();
    // rec.indexOf gives -1 for a column the statement lacks. The value read is then invalid and
    // becomes empty text, 0 or false.
    auto t = [&](const char* f) { return variantText(q.value(rec.indexOf(QLatin1String(f)))); };
    auto d = [&](const char* f) { return q.value(rec.indexOf(QLatin1String(f))).toDouble(); };
    auto b = [&](const char* f) { return q.value(rec.indexOf(QLatin1String(f))).toInt() != 0; };
    TGoodsRecord r;
    r.id = q.value(rec.indexOf(QStringLiteral("id"))).toLongLong();
    r.gc_sn = t("gc_sn");
    r.gc_cid = t("gc_cid");
    r.gc_name = t("gc_name");
    r.g_sn = t("g_sn");
    r.g_name = t("g_name");
    r.gg_name = t("gg_name");
    r.dw_name = t("dw_name");
    r.g_sptm = t("g_sptm");
    r.color_name = t("color_name");
    r.hj_name = t("hj_name");
    r.g_sccs = t("g_sccs");
    r.g_bz = t("g_bz");
    r.g_jm = t("g_jm");
    r.g_jj = d("g_jj");
    r.g_sj = d("g_sj");
    r.g_sj1 = d("g_sj1");
    r.g_sj2 = d("g_sj2");
    r.g_sj3 = d("g_sj3");
    r.g_sj4 = d("g_sj4");
    r.g_sj5 = d("g_sj5");
    r.g_zdkc = q.value(rec.indexOf(QStringLiteral("g_zdkc"))).toInt();
    r.g_kc = d("g_kc");
    r.g_pjjj = d("g_pjjj");
    r.g_hyj = d("g_hyj");
    r.g_iszp = b("g_iszp");
    r.g_gdcbj = b("g_gdcbj");
    r.g_tssp = b("g_tssp");
    r.g_jy = b("g_jy");
    return r;
}

TGoodsRecord loadWhere(const QString& where, const SqlArgs& args)
{
    // The left join keeps goods whose category row is missing, with gc_name empty.
    QSqlQuery q = selectRows(QStringLiteral("select a.*,b.gc_name from jxc_goods a left join jxc_goodsclass b on a.gc_sn=b.gc_sn where ")
                                 + where + QStringLiteral(" limit 1"),
                             args);
    // No match returns a default record whose id is 0, which callers test.
    if (!q.next())
        return {};
    return recordFrom(q);
}

// The line tables of every document kind, searched for a goods item before it is deleted.
const QStringList& documentLineTables()
{
    // The seven line tables, searched in this order before the ledger.
    static const QStringList t = {
        QStringLiteral("jxc_jhsp"),   QStringLiteral("jxc_lsxssp"), QStringLiteral("jxc_thsp"),   QStringLiteral("jxc_xsthsp"),
        QStringLiteral("jxc_scrksp"), QStringLiteral("jxc_bmlysp"), QStringLiteral("jxc_kcpdsp"),
    };
    return t;
}

// The document number of the first document line or ledger movement naming the goods.
bool findGoodsDocument(const QString& sn, QString* djh, bool ledgerByFlag)
{
    for (const QString& table : documentLineTables()) {
        // Tables are tried in order and the first document number found wins; ordering by id gives
        // the earliest line in that table.
        QSqlQuery q = selectRows(QStringLiteral("select gl_djh from %1 where g_sn=? order by id limit 1").arg(table), {sn});
        if (q.next()) {
            *djh = variantText(q.value(0));
            return true;
        }
    }
    // ledgerByFlag chooses which ledger rows count. True skips opening rows (gl_flag 'qc'). False
    // skips rows without a document number, and that also covers the opening rows, because
    // insertOpeningStockRow writes an empty gl_djh.
    QSqlQuery q = selectRows(ledgerByFlag ? QStringLiteral("select gl_djh from jxc_goodslist where gl_flag<>'qc' and g_sn=? order by id limit 1")
                                          : QStringLiteral("select gl_djh from jxc_goodslist where gl_djh<>'' and g_sn=? order by id limit 1"),
                             {sn});
    if (q.next()) {
        *djh = variantText(q.value(0));
        return true;
    }
    // djh is left unchanged when nothing is found.
    return false;
}

// Removes a goods item with everything that belongs to it only (inside the caller's transaction).
void removeGoodsRows(const QString& sn)
{
    // Bill-of-materials rows are removed both where g_sn and where pl_gsn names the item. The
    // goods row itself goes last.
    execSql(QStringLiteral("delete from jxc_plxx where g_sn=? or pl_gsn=?"), {sn, sn});
    execSql(QStringLiteral("delete from jxc_goodslist where g_sn=?"), {sn});
    execSql(QStringLiteral("delete from jxc_goodsdw where g_sn=?"), {sn});
    execSql(QStringLiteral("delete from jxc_goodstm where g_sn=?"), {sn});
    execSql(QStringLiteral("delete from jxc_khbj where g_sn=?"), {sn});
    execSql(QStringLiteral("delete from jxc_tm where g_sn=?"), {sn});
    execSql(QStringLiteral("delete from jxc_goods where g_sn=?"), {sn});
}

QString countText(int n)
{
    return QString::number(n);
}

} // namespace

// ---- Numbers --------------------------------------------------------------------------------

QString goodsNumberFileNameError(const QString& sn)
{
    const QString t = sn.trimmed();
    // The number is trimmed first. Slashes, backslashes, any "..", and a leading dot are refused.
    // Example: "A/1" and ".x" are refused, "A.1" passes.
    if (t.contains(QLatin1Char('/')) || t.contains(QLatin1Char('\\')) || t.contains(QLatin1String(".."))
        || t.startsWith(QLatin1Char('.')))
        return kGoodsNumberPathRefusal;
    return {};
}

QString proposeGoodsNumber(const QString& gcCid)
{
    return getNewGoodsSn(gcCid);
}

QString proposeGoodsNumberFromName(const QString& name)
{
    return getPyCodeAnsi(name.trimmed());
}

bool applyScannedGoodsText(const QString& scanned, TGoodsRecord* r)
{
    // Splitting on single spaces keeps empty parts, so two spaces in a row change the count and
    // the text is rejected. Example: "X NAME SPEC MAKER CITY" gives name NAME, spec SPEC and
    // g_sccs "MAKER CITY"; the first part is ignored.
    const QStringList parts = scanned.trimmed().split(QLatin1Char(' '));
    if (parts.size() != 5)
        return false;
    r->g_name = parts.at(1);
    r->gg_name = parts.at(2);
    r->g_sccs = parts.at(3) + QLatin1Char(' ') + parts.at(4);
    return true;
}

double averageFromCostTotal(double costTotal, double stock)
{
    // Zero stock yields 0 instead of a division by zero. Negative stock divides normally.
    return stock == 0 ? 0 : costTotal / stock;
}

// ---- The add dialogs --------------------------------------------------------------------------

void clearPendingGoodsRows(TGoodsAddKind kind)
{
    // Pending bill-of-materials rows are cleared for both kinds. Pending units and barcodes are
    // cleared only for the add dialog, and then for every g_sn of the operator.
    TransactionGuard tx;
    execSql(QStringLiteral("delete from jxc_plxx where g_sn=? and a_name=?"), {kPendingGoodsSn, op()});
    if (kind == TGoodsAddKind::AddDialog) {
        execSql(QStringLiteral("delete from jxc_goodsdwtmp where a_name=?"), {op()});
        execSql(QStringLiteral("delete from jxc_goodstmp where a_name=?"), {op()});
    }
    tx.commit();
}

TGoodsRecord goodsCopySource(qint64 id)
{
    // An empty record comes back when the source is gone. The copy also has id 0 and a fresh
    // number for the source's category. Stock, barcode, average price and level prices are not
    // copied.
    const TGoodsRecord s = loadWhere(QStringLiteral("a.id=?"), {id});
    if (s.id == 0)
        return {};
    TGoodsRecord r;
    r.gc_cid = s.gc_cid;
    r.gc_sn = s.gc_sn;
    r.gc_name = s.gc_name;
    r.g_sn = getNewGoodsSn(s.gc_cid);
    r.g_name = s.g_name;
    r.gg_name = s.gg_name;
    r.dw_name = s.dw_name;
    r.color_name = s.color_name;
    r.hj_name = s.hj_name;
    r.g_zdkc = s.g_zdkc;
    r.g_jj = s.g_jj;
    r.g_sj = s.g_sj;
    r.g_sccs = s.g_sccs;
    r.g_bz = s.g_bz;
    return r;
}

double storedAveragePrice(double average, double presetPrice, TGoodsAddKind kind)
{
    // A zero average stores the preset price instead.
    if (average == 0)
        return presetPrice;
    // The add dialog uses roundMoney; the other kind rounds the decimal text below.
    if (kind == TGoodsAddKind::AddDialog)
        return roundMoney(average);
    // The sales windows' dialog rounds the value exactly as the double holds it, without the
    // small lift: 10.70 / 4 is held as 2.67499999... and gives 2.67.
    const int d = qBound(0, gParams.cs_xsws, 8);
    // Forty decimals of the absolute value are cut after d digits. The result is raised by one
    // unit of the last digit when the next digit is 5 or more, and the sign is restored. Example:
    // 1.25 with d=1 cuts to "1.2", the next digit is 5, so 1.3; -0.5 with d=0 gives -1.
    const QString digits = QString::number(std::fabs(average), 'f', 40);
    const int dot = digits.indexOf(QLatin1Char('.'));
    double r = digits.left(dot + 1 + d).toDouble();
    if (digits.at(dot + 1 + d) >= QLatin1Char('5'))
        r += std::pow(10.0, -d);
    // Formatting to d digits and reading back removes the binary error that adding the power of
    // ten leaves.
    r = QString::number(r, 'f', d).toDouble();
    return average < 0 ? -r : r;
}

TGoodsResult checkNewGoods(const TGoodsRecord& in, TGoodsAddKind kind)
{
    // Required fields come first, then the number's file-name check, then uniqueness. The
    // questions come last, and only for the add dialog.
    const QString refusal = requiredFieldRefusal(in, kind);
    if (!refusal.isEmpty())
        return TGoodsResult::refused(refusal);
    const QString n = in.g_sn.trimmed();
    const QString fileError = goodsNumberFileNameError(n);
    if (!fileError.isEmpty())
        return TGoodsResult::refused(fileError);
    // This read is outside any transaction, so saveNewGoods repeats it inside one.
    if (exists(QStringLiteral("select g_sn from jxc_goods where g_sn=?"), {n}))
        return TGoodsResult::refused(QStringLiteral("商品编号已经存在，请重新输入！"));
    if (kind == TGoodsAddKind::AddDialog) {
        const QString barcode = in.g_sptm.trimmed();
        // A duplicate barcode or name only asks. No stops without a message; Yes lets the save go
        // on.
        if (!barcode.isEmpty() && exists(QStringLiteral("select g_sn from jxc_goods where g_sptm=?"), {barcode})
            && !askYesNo(QStringLiteral("商品条码已经存在，确认输入吗？")))
            return TGoodsResult::stopped();
        if (in.nameAlert && exists(QStringLiteral("select g_name from jxc_goods where g_name=?"), {in.g_name.trimmed()})
            && !askYesNo(QStringLiteral("商品名称已经存在，确认输入吗？")))
            return TGoodsResult::stopped();
    }
    return TGoodsResult::done(n);
}

TGoodsResult saveNewGoods(const TGoodsRecord& in, TGoodsAddKind kind)
{
    // checkNewGoods may ask questions, so it runs before the transaction opens.
    if (TGoodsResult checked = checkNewGoods(in, kind); !checked.ok)
        return checked;
    const QString n = in.g_sn.trimmed();
    const QString name = in.g_name.trimmed();
    const QString barcode = kind == TGoodsAddKind::AddDialog ? in.g_sptm.trimmed() : QString();

    // The short code comes from the trimmed name; only the add dialog cuts it to 32 characters.
    QString jm = getPyCodeAnsi(name);
    if (kind == TGoodsAddKind::AddDialog)
        jm = jm.left(32);
    double jj = in.g_jj;
    // Computed before jj may be replaced, so a zero average falls back to the original preset
    // price.
    const double pjjj = storedAveragePrice(in.g_pjjj, jj, kind);
    // Without a preset purchase price the add dialog takes the average price, as stored.
    if (kind == TGoodsAddKind::AddDialog && jj == 0 && in.g_pjjj != 0)
        jj = pjjj;
    const bool addDialog = kind == TGoodsAddKind::AddDialog;

    TransactionGuard tx;
    // Checked again inside the transaction: another operator may have taken the number.
    if (exists(QStringLiteral("select g_sn from jxc_goods where g_sn=?"), {n}))
        return TGoodsResult::refused(QStringLiteral("商品编号已经存在，请重新输入！"));
    // The values follow the placeholders one to one. jj fills g_jj, g_scjj and g_cbj, and dw_name
    // fills both dw_name2 and dw_name. Level prices and the fixed-cost flag are written only for
    // the add dialog; otherwise 0 is written.
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,dw_name2,g_jj,g_sj,g_zdkc,g_tjsp,g_sccs,g_bz,g_kc,g_scjj,g_cbj,"
                           "g_cgpl,g_xspl,g_jy,g_sptm,g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_clxs,g_dzll,g_tjqx,"
                           "g_dxdz,g_tj,g_hyj,hj_name,g_tssp,g_jgpl,g_plpl,g_iszp,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_gdcbj) values "
                           "(?,?,?,1,?,?,?,?,0,?,?,?,?,?,0,0,0,?,?,?,?,?,?,?,?,0,1,0,0,0,?,?,?,0,0,?,?,?,?,?,?,?)"),
            {n,
             storedText(name),
             jm,
             storedText(in.dw_name),
             jj,
             in.g_sj,
             in.g_zdkc,
             storedText(in.g_sccs.trimmed()),
             storedText(in.g_bz.trimmed()),
             in.g_kc,
             jj,
             jj,
             storedText(barcode),
             pjjj,
             supplierForNewGoods(),
             in.gc_cid.toInt(),
             storedText(in.gc_sn),
             storedText(in.dw_name),
             storedText(in.gg_name.trimmed()),
             storedText(in.color_name),
             in.g_hyj,
             storedText(in.hj_name),
             in.g_tssp ? 1 : 0,
             in.g_iszp ? 1 : 0,
             addDialog ? in.g_sj1 : 0.0,
             addDialog ? in.g_sj2 : 0.0,
             addDialog ? in.g_sj3 : 0.0,
             addDialog ? in.g_sj4 : 0.0,
             addDialog ? in.g_sj5 : 0.0,
             addDialog && in.g_gdcbj ? 1 : 0});

    // The operator's pending bill of materials becomes the new item's, or goes.
    if (in.g_tssp)
        execSql(QStringLiteral("update jxc_plxx set g_sn=? where g_sn=? and a_name=?"), {n, kPendingGoodsSn, op()});
    else
        execSql(QStringLiteral("delete from jxc_plxx where g_sn=? and a_name=?"), {kPendingGoodsSn, op()});

    QString date = QStringLiteral("");
    // The add dialog dates the opening row at 1 January five years before the current year; the
    // other kind leaves the date empty.
    if (addDialog)
        date = QString::number(QDate::currentDate().year() - 5) + QStringLiteral("-01-01");
    // Must follow the goods insert, since it selects from that row.
    insertOpeningStockRow(n, date);

    // Pending units and barcodes are attached only for the add dialog, in the same transaction.
    if (addDialog)
        attachPendingUnitsAndBarcodes(n, barcode, in.dw_name);
    tx.commit();
    // The value is the trimmed number as stored.
    return TGoodsResult::done(n);
}

// ---- The modify dialog ------------------------------------------------------------------------

TGoodsRecord loadGoods(const QString& sn)
{
    return loadWhere(QStringLiteral("a.g_sn=?"), {sn});
}

TGoodsRecord loadGoodsById(qint64 id)
{
    return loadWhere(QStringLiteral("a.id=?"), {id});
}

bool goodsStockEditable(const QString& sn)
{
    // Stock stays editable while no ledger row with a document number names the item. Opening
    // rows, whose gl_djh is empty, do not block it.
    return !exists(QStringLiteral("select g_sn from jxc_goodslist where gl_djh<>'' and g_sn=? limit 1"), {sn.trimmed()});
}

TGoodsModifyBase goodsModifyBase(const TGoodsRecord& opened)
{
    // A snapshot taken when the dialog opens. saveModifiedGoods compares the save against it to
    // spot a changed number or average price, and to know whether stock was editable.
    TGoodsModifyBase b;
    b.id = opened.id;
    b.g_sn = opened.g_sn;
    b.g_pjjj = opened.g_pjjj;
    b.stockEditable = goodsStockEditable(opened.g_sn);
    return b;
}

QList<QPair<QString, QString>> goodsNumberColumns()
{
    // Each pair is a table and a column that hold goods numbers. renameGoodsNumber builds its
    // statements from these fixed names only. jxc_plxx appears twice, once for each of its two
    // number columns.
    auto c = [](const char* t, const char* col) { return qMakePair(QString::fromLatin1(t), QString::fromLatin1(col)); };
    return {c("jxc_goodslist", "g_sn"), c("jxc_jhsp", "g_sn"),    c("jxc_thsp", "g_sn"),   c("jxc_lsxssp", "g_sn"),
            c("jxc_xsthsp", "g_sn"),    c("jxc_plxx", "g_sn"),    c("jxc_plxx", "pl_gsn"), c("jxc_scrksp", "g_sn"),
            c("jxc_bmlysp", "g_sn"),    c("jxc_kcpdsp", "g_sn"),  c("jxc_khbj", "g_sn"),   c("jxc_goodsdw", "g_sn"),
            c("jxc_goodstm", "g_sn")};
}

void renameGoodsNumber(const QString& o, const QString& n)
{
    for (const auto& [table, column] : goodsNumberColumns())
        execSql(QStringLiteral("update %1 set %2=? where %2=?").arg(table, column), {n, o});
}

TGoodsResult saveModifiedGoods(const TGoodsRecord& in, const TGoodsModifyBase& base)
{
    // These checks mirror requiredFieldRefusal but test the number before the category. They apply
    // the unit and color placeholder tests to every modify.
    if (in.g_sn.trimmed().isEmpty())
        return TGoodsResult::refused(QStringLiteral("商品编号必须填写！"));
    if (in.gc_name.trimmed().isEmpty())
        return TGoodsResult::refused(QStringLiteral("类别名称必须填写！"));
    if (in.g_name.trimmed().isEmpty())
        return TGoodsResult::refused(QStringLiteral("商品名称必须填写！"));
    if (in.dw_name.trimmed() == kNewUnitItem)
        return TGoodsResult::refused(QStringLiteral("商品单位错误，请重新填写！"));
    if (in.color_name.trimmed() == kNewColorItem)
        return TGoodsResult::refused(QStringLiteral("商品颜色错误，请重新填写！"));
    const QString n = in.g_sn.trimmed();
    const QString o = base.g_sn;
    const qint64 id = base.id;
    // The file-name check applies only to a changed number, so keeping an existing number never
    // triggers it.
    if (n != o) {
        const QString fileError = goodsNumberFileNameError(n);
        if (!fileError.isEmpty())
            return TGoodsResult::refused(fileError);
    }
    // id<>? excludes the item itself, so keeping its own number is not a duplicate.
    if (exists(QStringLiteral("select g_sn from jxc_goods where g_sn=? and id<>?"), {n, id}))
        return TGoodsResult::refused(QStringLiteral("商品编号已存在！"));
    const QString barcode = in.g_sptm.trimmed();
    if (!barcode.isEmpty() && exists(QStringLiteral("select g_sn from jxc_goods where g_sptm=? and id<>?"), {barcode, id})
        && !askYesNo(QStringLiteral("商品条码已经存在，确认输入吗？")))
        return TGoodsResult::stopped();
    const QString name = in.g_name.trimmed();
    if (in.nameAlert && exists(QStringLiteral("select g_sn from jxc_goods where g_name=? and id<>?"), {name, id})
        && !askYesNo(QStringLiteral("商品名称已经存在，确认修改吗？")))
        return TGoodsResult::stopped();

    // The modify save always uses the add dialog's rounding.
    const double pjjj = storedAveragePrice(in.g_pjjj, in.g_jj, TGoodsAddKind::AddDialog);
    const QString spec = in.gg_name.trimmed();
    const QString color = in.color_name.trimmed();

    TransactionGuard tx;
    // Re-read inside the transaction. A deleted item is refused, and old supplies the current
    // name, unit, spec and color that the ledger updates below replace.
    const TGoodsRecord old = loadGoodsById(id);
    if (old.id == 0)
        return TGoodsResult::refused(QStringLiteral("该商品已经不存在！"));
    if (exists(QStringLiteral("select g_sn from jxc_goods where g_sn=? and id<>?"), {n, id}))
        return TGoodsResult::refused(QStringLiteral("商品编号已存在！"));
    // Stock posted since the dialog opened disables the field: its value is then never written.
    const bool stockEditable = base.stockEditable && goodsStockEditable(o);
    // No unit chosen (the box emptied by a unit list left without a pick) keeps the goods' unit:
    // an empty one would also be written over the unit of its ledger rows.
    const QString unit = in.dw_name.trimmed().isEmpty() ? old.dw_name : in.dw_name;
    // The g_kc expression takes two values: first the editability flag (1 or 0), then the new
    // stock, so stock is written only when editable. g_sn becomes n here, before the other tables
    // are renamed.
    execSql(QStringLiteral("update jxc_goods set gc_cid=?,gc_sn=?,g_name=?,g_jm=?,g_sptm=?,gg_name=?,dw_name=?,color_name=?,g_zdkc=?,"
                           "g_jj=?,g_scjj=?,g_pjjj=?,g_sj=?,g_sccs=?,g_bz=?,g_sj1=?,g_sj2=?,g_sj3=?,g_sj4=?,g_sj5=?,"
                           "g_kc=case when ?<>0 then ? else g_kc end,hj_name=?,g_tssp=?,g_hyj=?,g_sn=?,g_iszp=?,g_gdcbj=? where id=?"),
            {in.gc_cid.toInt(), storedText(in.gc_sn), name, getPyCodeAnsi(name).left(32), storedText(barcode), storedText(spec), storedText(unit),
             storedText(in.color_name), in.g_zdkc, in.g_jj, in.g_jj, pjjj, in.g_sj, storedText(in.g_sccs.trimmed()), storedText(in.g_bz.trimmed()), in.g_sj1,
             in.g_sj2, in.g_sj3, in.g_sj4, in.g_sj5, stockEditable ? 1 : 0, in.g_kc, storedText(in.hj_name), in.g_tssp ? 1 : 0, in.g_hyj, n,
             in.g_iszp ? 1 : 0,
             in.g_gdcbj ? 1 : 0, id});
    writeLog(QStringLiteral("修改商品，原商品信息，编号：") + old.g_sn + QStringLiteral("，名称：") + old.g_name + QStringLiteral("，规格型号：")
             + old.gg_name + QStringLiteral("。新商品信息，编号：") + n + QStringLiteral("，名称：") + name + QStringLiteral("，规格型号：") + spec
             + QStringLiteral("。"));
    // Without the bill-of-materials flag, the item's bill rows are deleted under the old number,
    // before any rename.
    if (!in.g_tssp)
        execSql(QStringLiteral("delete from jxc_plxx where g_sn=?"), {o});
    if (stockEditable) {
        // With editable stock, an existing opening row is updated to the new quantity and prices;
        // otherwise one is created.
        if (exists(QStringLiteral("select g_sn from jxc_goodslist where gl_flag='qc' and g_sn=?"), {o})) {
            const double k = in.g_kc;
            const double j = in.g_jj;
            execSql(QStringLiteral("update jxc_goodslist set gl_sl=?,gl_dj=?,gl_zje=?,gl_sysl=?,gl_kc=?,gl_pjjj=?,gl_kczje=? "
                                   "where gl_flag='qc' and g_sn=?"),
                    {k, j, j * k, k, k, pjjj, pjjj * k, o});
        } else {
            // The goods row already carries n, so the insert finds it. The later rename of o to n
            // does not touch this row.
            insertOpeningStockRow(n, QStringLiteral("2010-01-01"));
        }
    }
    // Renames every listed table, the ledger included, so the ledger updates after it can select
    // by n.
    if (n != o)
        renameGoodsNumber(o, n);
    setGoodsSecondUnit(n);
    // Only ledger rows still holding the old value change; rows with other values keep theirs. The
    // unit, spec and color updates below follow the same rule.
    if (old.g_name != name)
        execSql(QStringLiteral("update jxc_goodslist set g_name=? where g_name=? and g_sn=?"), {name, old.g_name, n});
    if (old.dw_name != unit)
        execSql(QStringLiteral("update jxc_goodslist set dw_name=? where dw_name=? and g_sn=?"), {storedText(unit), old.dw_name, n});
    // A changed average price goes to the latest ledger row (latest gl_kdrq, then highest id), and
    // its stock value is recomputed. Example: gl_kc 4 and price 2.5 give gl_kczje 10.
    if (pjjj != base.g_pjjj) {
        const QString last = getSqlValue(QStringLiteral("select id from jxc_goodslist where g_sn=? order by gl_kdrq desc,id desc limit 1"), {n});
        if (!last.isEmpty())
            execSql(QStringLiteral("update jxc_goodslist set gl_pjjj=?,gl_kczje=gl_kc*? where id=?"), {pjjj, pjjj, last.toLongLong()});
    }
    if (old.gg_name != spec)
        execSql(QStringLiteral("update jxc_goodslist set gg_name=? where gg_name=? and g_sn=?"), {storedText(spec), old.gg_name, n});
    if (old.color_name != color)
        execSql(QStringLiteral("update jxc_goodslist set color_name=? where color_name=? and g_sn=?"), {storedText(color), old.color_name, n});
    // The picture rename follows the commit, so a save that fails before the commit leaves the
    // picture under the old number.
    tx.commit();
    // The picture goes with its goods number.
    if (n != o)
        renameGoodsPicture(o, n);
    return TGoodsResult::done(n);
}

// ---- Deleting ---------------------------------------------------------------------------------

QString goodsDocumentNumber(const QString& sn)
{
    QString djh;
    // Uses the single-delete rule, so opening rows do not count. An empty result means no document
    // was found.
    findGoodsDocument(sn, &djh, false);
    return djh;
}

TGoodsResult deleteGoods(const QString& sn)
{
    // The built-in item is refused before any lookup.
    if (sn == kPseudoGoodsSn)
        return TGoodsResult::refused(QStringLiteral("该商品为系统内置商品，不能删除！"));
    QString djh;
    if (findGoodsDocument(sn, &djh, false))
        return TGoodsResult::refused(QStringLiteral("该商品已发生过业务，单据号：") + djh + QStringLiteral(" 不能删除！"));
    if (!askYesNo(QStringLiteral("您确定要删除该商品信息吗！")))
        return TGoodsResult::stopped();
    TransactionGuard tx;
    // Checked again inside the transaction, since a document may have been saved while the
    // question was open.
    if (findGoodsDocument(sn, &djh, false))
        return TGoodsResult::refused(QStringLiteral("该商品已发生过业务，单据号：") + djh + QStringLiteral(" 不能删除！"));
    removeGoodsRows(sn);
    tx.commit();
    // The picture is removed only after the row deletions are committed.
    removeGoodsPicture(sn);
    return TGoodsResult::done(sn);
}

TGoodsBatchDeleteResult deleteGoodsBatch(const QStringList& sns)
{
    TGoodsBatchDeleteResult res;
    // One question covers the whole selection. No returns with asked false and nothing deleted.
    if (!askYesNo(QStringLiteral("您确定要删除选中商品信息吗！")))
        return res;
    res.asked = true;
    for (const QString& sn : sns) {
        // The name is read only for the report line; a missing item gives an empty name.
        const QString name = getSqlValue(QStringLiteral("select g_name from jxc_goods where g_sn=?"), {sn});
        const QString head = QStringLiteral("商品编号：") + sn + QStringLiteral(" 商品名称：") + name;
        if (sn == kPseudoGoodsSn) {
            res.lines << head + QStringLiteral("  为系统内置商品，不能删除！");
            continue;
        }
        // Each item has its own transaction, so a refused item leaves the items already deleted as
        // they are.
        TransactionGuard tx;
        QString djh;
        // The batch passes true, so opening rows are excluded by flag rather than by an empty
        // document number, unlike the single delete.
        if (findGoodsDocument(sn, &djh, true)) {
            res.lines << head + QStringLiteral("  已发生过业务，单据号：") + djh + QStringLiteral(" 不能删除！");
            continue;
        }
        removeGoodsRows(sn);
        tx.commit();
        removeGoodsPicture(sn);
        ++res.deleted;
    }
    // The summary counts only deleted items; refusals appear as lines.
    res.summary = QStringLiteral("成功删除：") + countText(res.deleted) + QStringLiteral("  个商品信息。");
    return res;
}

// ---- Batch operations -------------------------------------------------------------------------

TGoodsResult setGoodsCategory(const QList<qint64>& ids, const QString& gcSn)
{
    if (gcSn.isEmpty())
        return TGoodsResult::refused(QStringLiteral("请选择商品类别！"));
    // The category's gc_cid is read once, and an unknown code is refused like an empty one.
    const QString cid = getSqlValue(QStringLiteral("select gc_cid from jxc_goodsclass where gc_sn=?"), {gcSn});
    if (cid.isEmpty())
        return TGoodsResult::refused(QStringLiteral("请选择商品类别！"));
    TransactionGuard tx;
    int n = 0;
    // n adds the counts execSql returns, so ids no longer present do not count.
    for (qint64 id : ids)
        n += execSql(QStringLiteral("update jxc_goods set gc_sn=?,gc_cid=? where id=?"), {gcSn, cid.toInt(), id});
    tx.commit();
    return TGoodsResult::done(countText(n));
}

TGoodsResult setGoodsMinimumStock(const QList<qint64>& ids, double value)
{
    if (!askYesNo(QStringLiteral("您确定要修改选中商品的最低库存吗！")))
        return TGoodsResult::stopped();
    // The column holds whole numbers.
    const qint64 whole = qint64(roundTo(value, 0));
    TransactionGuard tx;
    for (qint64 id : ids)
        execSql(QStringLiteral("update jxc_goods set g_zdkc=? where id=?"), {whole, id});
    tx.commit();
    // The count is the number of ids given, not the number of rows changed.
    TGoodsResult r = TGoodsResult::done(countText(int(ids.size())));
    r.message = QStringLiteral("成功修改：") + countText(int(ids.size())) + QStringLiteral("  个商品信息。");
    return r;
}

TGoodsResult setGoodsLevelPrice(const QString& target, const QString& base, double factor, const QString& gcSn)
{
    static const QHash<QString, QString> targets = {
        {QStringLiteral("一级批发价"), QStringLiteral("g_sj1")}, {QStringLiteral("二级批发价"), QStringLiteral("g_sj2")},
        {QStringLiteral("三级批发价"), QStringLiteral("g_sj3")}, {QStringLiteral("四级批发价"), QStringLiteral("g_sj4")},
        {QStringLiteral("五级批发价"), QStringLiteral("g_sj5")}, {QStringLiteral("预设售价"), QStringLiteral("g_sj")},
    };
    static const QHash<QString, QString> bases = {
        {QStringLiteral("预设售价"), QStringLiteral("g_sj")},    {QStringLiteral("一级批发价"), QStringLiteral("g_sj1")},
        {QStringLiteral("二级批发价"), QStringLiteral("g_sj2")}, {QStringLiteral("三级批发价"), QStringLiteral("g_sj3")},
        {QStringLiteral("四级批发价"), QStringLiteral("g_sj4")}, {QStringLiteral("五级批发价"), QStringLiteral("g_sj5")},
        {QStringLiteral("预设进价"), QStringLiteral("g_jj")},    {QStringLiteral("上次进价"), QStringLiteral("g_scjj")},
        {QStringLiteral("成本均价"), QStringLiteral("g_pjjj")},
    };
    // Unknown labels map to empty strings and are refused, so only column names from these two
    // maps reach the statement text.
    const QString t = targets.value(target);
    const QString b = bases.value(base);
    if (t.isEmpty() || b.isEmpty())
        return TGoodsResult::refused(QStringLiteral("请选择批发价级别和计算依据！"));
    // Example: target 一级批发价, base 预设进价 and factor 1.2 give "update jxc_goods set g_sj1=g_jj*?"
    // with 1.2 bound. Without a category, every goods row is updated, disabled ones included.
    QString sql = QStringLiteral("update jxc_goods set %1=%2*?").arg(t, b);
    SqlArgs args{factor};
    if (!gcSn.isEmpty()) {
        sql += QStringLiteral(" where gc_sn=?");
        args << gcSn;
    }
    TransactionGuard tx;
    const int n = execSql(sql, args);
    tx.commit();
    return TGoodsResult::done(countText(n));
}

TGoodsResult setGoodsShortCode(qint64 id, const QString& code)
{
    // The code is trimmed and upper-cased before safeTextLite and written by a single update, with
    // no transaction.
    const QString c = safeTextLite(code.trimmed().toUpper());
    execSql(QStringLiteral("update jxc_goods set g_jm=? where id=?"), {c, id});
    return TGoodsResult::done(c);
}

void setGoodsDisabled(qint64 id, bool disabled)
{
    // Disabling applies to any id; enabling never applies to the kPseudoGoodsSn item.
    if (disabled)
        execSql(QStringLiteral("update jxc_goods set g_jy=1 where id=?"), {id});
    else
        execSql(QStringLiteral("update jxc_goods set g_jy=0 where g_sn<>? and id=?"), {kPseudoGoodsSn, id});
}

TGoodsResult toggleGoodsDisabled(const QList<qint64>& ids)
{
    if (!askYesNo(QStringLiteral("您的操作将禁用选中的所有商品，\r\n\r\n已禁用的商品将会解除禁用。\r\n\r\n确认吗？")))
        return TGoodsResult::stopped();
    TransactionGuard tx;
    for (qint64 id : ids) {
        // Each item flips its own state. In a mixed selection, enabled items become disabled and
        // disabled ones enabled, under setGoodsDisabled's rule for the kPseudoGoodsSn item.
        const bool disabled = getSqlValue(QStringLiteral("select g_jy from jxc_goods where id=?"), {id}).toInt() != 0;
        setGoodsDisabled(id, !disabled);
    }
    tx.commit();
    return TGoodsResult::done(countText(int(ids.size())));
}

TGoodsResult setGoodsFixedCost(const QList<qint64>& ids, bool on)
{
    const QString question = on ? QStringLiteral("您的操作将选中的商品预设进价作为销售成本价，确定修改吗？")
                                : QStringLiteral("您的操作将取消选中的商品预设进价作为销售成本价，确定修改吗？");
    if (!askYesNo(question))
        return TGoodsResult::stopped();
    TransactionGuard tx;
    int n = 0;
    // on writes 1 and off writes 0; n counts the rows execSql reports.
    for (qint64 id : ids)
        n += execSql(QStringLiteral("update jxc_goods set g_gdcbj=? where id=?"), {on ? 1 : 0, id});
    tx.commit();
    TGoodsResult r = TGoodsResult::done(countText(n));
    r.message = (on ? QStringLiteral("成功设置：") : QStringLiteral("成功取消：")) + countText(n)
              + QStringLiteral("  个商品预设进价作为销售成本价。");
    return r;
}

// ---- The goods list ---------------------------------------------------------------------------

namespace {

QString searchCondition(const QString& alias)
{
    QStringList parts;
    // One like-condition per column, six in all, joined by or. Callers must append six arguments
    // in the same order.
    for (const char* c : {"g_sn", "g_name", "g_jm", "g_sptm", "gg_name", "color_name"})
        parts << alias + QString::fromLatin1(c) + QStringLiteral(" like ? escape '\\'");
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(") ");
}

QString orderClause(const TGoodsListFilter& f, bool filtered)
{
    // The sort field comes from the caller. Only "fzkc" (the unrounded stock in the second unit),
    // "gc_name", id or a column the schema lists for jxc_goods enters the statement; anything else
    // falls back to the number.
    QString field = f.sortField.trimmed();
    QString expr;
    // Example: an empty field sorts by a.g_sn, or by a.g_sn||'' when a search text is set.
    if (field.isEmpty())
        expr = filtered ? QStringLiteral("a.g_sn||''") : QStringLiteral("a.g_sn");
    else if (field == QLatin1String("fzkc"))
        expr = QStringLiteral("a.g_kc/a.g_zhxs");
    else if (field == QLatin1String("gc_name"))
        expr = QStringLiteral("b.gc_name");
    else if (const TTableDef* def = findTableDef(QStringLiteral("jxc_goods")); def && (def->hasColumn(field) || field == QLatin1String("id")))
        expr = QStringLiteral("a.") + field;
    else
        expr = filtered ? QStringLiteral("a.g_sn||''") : QStringLiteral("a.g_sn");
    return QStringLiteral(" order by ") + expr + (f.sortDescending ? QStringLiteral(" desc") : QString());
}

} // namespace

// The columns of the goods list: those the window shows, the short code its quick filter
// searches, and id and gc_sn for its actions (the goods table has some seventy; reading all of
// them for 50,000 goods costs three times the query itself). Dialogs read a goods item whole
// with loadGoods.
const QString& goodsListColumns()
{
    // Built once on first use and reused afterwards.
    static const QString cols = [] {
        QStringList c;
        for (const char* name : {"id", "g_sn", "g_name", "g_jm", "hj_name", "gc_sn", "dw_name", "gg_name", "g_zdkc", "g_kc", "dw_name2",
                                 "g_zhxs", "g_iszp", "g_jy", "g_jj", "g_sj", "g_sptm", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5",
                                 "g_gdcbj", "color_name", "g_sccs", "g_bz"})
            c << QStringLiteral("a.") + QLatin1String(name);
        return c.join(QLatin1Char(','));
    }();
    return cols;
}

// The list's statement without its order.
static QPair<QString, SqlArgs> goodsListBody(const TGoodsListFilter& f)
{
    // Placeholders are bound in this order: fzkc's rounding digits, kPseudoGoodsSn when disabled
    // items are hidden, the six search patterns, then the two bounds of the category range. The
    // tiny addend lets a quotient held just below a half round up.
    QString sql = QStringLiteral("select ") + goodsListColumns()
                + QStringLiteral(",b.gc_name,round(a.g_kc/a.g_zhxs+0.000000001,?) as fzkc from jxc_goods a "
                                 "join jxc_goodsclass b on a.gc_sn=b.gc_sn where 1=1 ");
    SqlArgs args{gParams.cs_cbjs};
    if (!f.showDisabled) {
        // with a category, "+" keeps the planner on the category's range instead of the pickers'
        // (g_jy, ...) index, which would read every enabled goods item
        sql += f.categoryCode.isEmpty() ? QStringLiteral(" and a.g_jy=0 and a.g_sn<>? ")
                                        : QStringLiteral(" and +a.g_jy=0 and a.g_sn<>? ");
        args << kPseudoGoodsSn;
    }
    // The search text is trimmed and upper-cased, and all six columns get the same contains
    // pattern.
    const QString t = f.searchText.trimmed().toUpper();
    if (!t.isEmpty()) {
        sql += searchCondition(QStringLiteral("a."));
        for (int i = 0; i < 6; ++i)
            args << sqlLikeContains(t);
    }
    if (!f.categoryCode.isEmpty()) {
        sql += prefixRange(QStringLiteral("a.gc_sn"));
        args << prefixArgs(f.categoryCode);
    }
    return {sql, args};
}

static QPair<QString, SqlArgs> goodsListStatement(const TGoodsListFilter& f)
{
    // Only a search text counts as filtered; a category filter alone keeps the plain number order.
    auto [sql, args] = goodsListBody(f);
    // A filtered list is a few rows out of a scan of the whole table: the scan goes faster in
    // table order and the few rows are sorted afterwards ("||''" keeps the number index out).
    sql += orderClause(f, !f.searchText.trimmed().isEmpty());
    return {sql, args};
}

TSelect goodsListSelect(const TGoodsListFilter& f)
{
    const auto [sql, args] = goodsListBody(f);
    TSelect s;
    s.sql = sql;
    s.args = args;
    // The paged statement carries no order in its text. It is sorted by g_sn through s.order, in
    // the filter's direction, whatever sortField holds.
    s.order = {{QStringLiteral("g_sn"), f.sortDescending, false}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_goods"), QStringLiteral("jxc_goodsclass")};
    return s;
}

QSqlQuery selectGoodsList(const TGoodsListFilter& f)
{
    const auto [sql, args] = goodsListStatement(f);
    return selectRows(sql, args);
}

void openGoodsList(const TGoodsListFilter& f, TSharedQuery* q)
{
    const auto [sql, args] = goodsListStatement(f);
    // With no query given, the data module's "Q_Goods" query is opened.
    openQuery(q ? q : F_DataModule()->query(QStringLiteral("Q_Goods")), sql, args);
}

double goodsStockTotal(const QString& searchText, const QString& categoryCode)
{
    // The total covers only goods with g_jy=0, whatever showDisabled says, and it does not exclude
    // kPseudoGoodsSn. Search and category work as in the list, without a table alias.
    QString sql = categoryCode.isEmpty() ? QStringLiteral("select sum(g_kc) as gkc from jxc_goods where g_jy=0 ")
                                         : QStringLiteral("select sum(g_kc) as gkc from jxc_goods where +g_jy=0 ");
    SqlArgs args;
    const QString t = searchText.trimmed().toUpper();
    if (!t.isEmpty()) {
        sql += searchCondition(QString());
        for (int i = 0; i < 6; ++i)
            args << sqlLikeContains(t);
    }
    if (!categoryCode.isEmpty()) {
        sql += prefixRange(QStringLiteral("gc_sn"));
        args << prefixArgs(categoryCode);
    }
    return getSqlDouble(sql, args);
}

bool sqlFindsRow(const QString& sql, const SqlArgs& args)
{
    QSqlQuery q = selectRows(sql, args);
    // True when at least one row comes back.
    return q.next();
}

QString sqlLikeEscaped(const QString& text)
{
    QString t = cutSearchText(text);
    // Backslashes are doubled first, so the backslashes added before % and _ next are not doubled
    // again. Example: "5%_a" becomes "5\%\_a", which searchCondition's escape '\\' reads
    // literally.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return t;
}

QString sqlLikeContains(const QString& text)
{
    // Example: "ab" becomes "%ab%".
    return QLatin1Char('%') + sqlLikeEscaped(text) + QLatin1Char('%');
}

QString sqlLikePrefix(const QString& text)
{
    // Example: "ab" becomes "ab%".
    return sqlLikeEscaped(text) + QLatin1Char('%');
}
