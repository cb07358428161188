/*
 * Imports goods-related workbooks in two ways. Auxiliary units and bill-of-materials lines are
 * read and checked first into staged rows that each carry a status and message, and are later
 * written by applyStaged inside one transaction. Price and shelf updates are checked and written
 * row by row in a single pass by applyAtOnce. GoodsLookup supplies the name, unit, spec and colour
 * of a goods number to both paths. A cancel through the progress callback, or a DbError, returns
 * before commit, and a staged importer calls reset() only after a completed run.
 */
#include "core/basicdata/importgoods.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/ledger/ledger.h"
#include "core/admin/session.h"

#include <QSet>
#include <memory>
#include <QSqlQuery>

namespace {

// The goods fields the checks and the grids need, by number.
struct GoodsFacts
{
    // True whenever a row matched, even if its g_name is empty, so the BOM check can tell a
    // missing goods item from an unnamed one.
    bool exists = false;
    QString name;
    QString dw_name;
    QString gg_name;
    QString color_name;
};

// Wraps one prepared statement that is reused for every lookup of a read; when several rows share
// a g_sn, the one with the lowest id answers.
class GoodsLookup
{
public:
    GoodsLookup() : m_q(QStringLiteral("select g_name,dw_name,gg_name,color_name from jxc_goods where g_sn=? order by id limit 1")) {}
    GoodsFacts operator()(const QString& sn)
    {
        GoodsFacts f;
        QSqlQuery& q = m_q.run(sn);
        // With no match, every field stays empty and exists stays false.
        if (q.next()) {
            f.exists = true;
            f.name = variantText(q.value(0));
            f.dw_name = variantText(q.value(1));
            f.gg_name = variantText(q.value(2));
            f.color_name = variantText(q.value(3));
        }
        return f;
    }

private:
    PreparedSql m_q;
};

// 导入 of the importers that read first and apply later: NoData when nothing was read; otherwise
// begin() runs inside the one transaction and returns the writer of one staged row, which is
// called for every row in order; the summary counts rows, rows - failed and failed.
template <typename Row, typename Begin>
TImportRun applyStaged(const TStagedImport<Row>& staged, const TImportProgress& progress, Begin begin)
{
    // Rows include refused ones, so n counts every workbook record.
    const QList<Row>& rows = staged.rows();
    if (rows.isEmpty())
        return noDataImportRun();
    const int n = int(rows.size());
    try {
        // Checked before the transaction opens, so a cancel at 0 of n starts no transaction.
        if (importStopped(progress, 0, n))
            return cancelledImportRun();
        TransactionGuard tx;
        // begin() runs after the transaction starts, so its reads and the writer's prepared
        // statements all belong to it.
        auto write = begin();
        for (int i = 0; i < n; ++i) {
            if (importStoppedAtRow(progress, i, n))
                return cancelledImportRun();
            write(rows.at(i));
        }
        // A cancel after the last row still returns before commit, so nothing written by the loop
        // is kept.
        if (importStopped(progress, n, n))
            return cancelledImportRun();
        tx.commit();
    } catch (const DbError& e) {
        return failedImportRun(e.message());
    }
    TImportRun result;
    result.total = n;
    // Failures were counted when the sheet was read; for example, 10 rows with 3 refused give
    // imported 7, failed 3.
    result.failed = staged.failedCount();
    result.imported = n - result.failed;
    result.message = importSummaryText(result.total, result.imported, result.failed);
    return result;
}

} // namespace

// ---- Auxiliary units -----------------------------------------------------------------------------

void TGoodsUnitImport::read(const TImportSheet& sheet)
{
    // Cleared so that reading a second workbook replaces the staged rows rather than adding to
    // them.
    m_rows.clear();
    GoodsLookup goods;
    // A barcode is taken if any of the three tables already uses it.
    PreparedSql barcode(QStringLiteral("select id from jxc_goods where g_sptm=? union select id from jxc_goodsdw where g_sptm=? "
                                       "union select id from jxc_goodstm where g_sptm=? limit 1"));
    // Matches when the unit named is the goods item's own base unit.
    PreparedSql baseUnit(QStringLiteral("select id from jxc_goods where g_sn=? and dw_name=? limit 1"));
    for (int r = 0; r < sheet.rowCount(); ++r) {
        TStagedUnitRow row;
        row.g_sn = sheet.cell(r, 0).trimmed();
        row.inputName = sheet.cell(r, 1).trimmed();
        row.dw_name = sheet.cell(r, 2).trimmed();
        row.factorText = sheet.cell(r, 3).trimmed();
        row.g_sptm = sheet.cell(r, 4).trimmed();
        bool numeric = false;
        row.ts_sl = importNumber(row.factorText, &numeric);
        const GoodsFacts g = goods(row.g_sn);
        row.g_name = g.name;
        row.gg_name = g.gg_name;
        row.color_name = g.color_name;

        // Each failing check overwrites status and message, so the last failing check decides. A
        // missing goods item with a typed name ends as kImportRowNameDiffers unless a later check
        // also fails.
        const auto set = [&](int status, const QString& message) {
            row.status = status;
            row.message = message;
        };
        set(kImportRowOk, kImportRowOkText);
        if (g.name.isEmpty())
            set(kImportRowRefused, QStringLiteral("商品不存在"));
        if (g.name != row.inputName)
            set(kImportRowNameDiffers, QStringLiteral("商品名称和编号不一致"));
        // Compared as numbers: "1.00" is 1 and "0.0" is 0.
        if (row.factorText.isEmpty() || (numeric && (row.ts_sl == 0 || row.ts_sl == 1)))
            set(kImportRowRefused, QStringLiteral("转换系数不能为0或1"));
        else if (!numeric)
            set(kImportRowRefused, QStringLiteral("转换系数必须为数字"));
        else if (row.ts_sl < 0)
            set(kImportRowRefused, QStringLiteral("转换系数不能为零或负数"));
        // A valid value means some id was found.
        if (!row.g_sptm.isEmpty() && barcode.value({row.g_sptm, row.g_sptm, row.g_sptm}).isValid())
            set(kImportRowRefused, QStringLiteral("商品条码已存在"));
        if (baseUnit.value({row.g_sn, row.dw_name}).isValid())
            set(kImportRowRefused, QStringLiteral("单位不能重复"));
        m_rows << row;
    }
    m_read = true;
}

// Rows that pass replace any goods unit of the same name and take the base item's prices
// multiplied by the factor.
TImportRun TGoodsUnitImport::apply(const TImportProgress& progress)
{
    const TImportRun result = applyStaged(*this, progress, [] {
        // The unit list is read once per run, inside the transaction, and then grows as new units
        // are added.
        QSet<QString> units;
        QSqlQuery q = selectRows(QStringLiteral("select dw_name from jxc_dw"));
        while (q.next())
            units.insert(variantText(q.value(0)));
        return [units = std::move(units), lastUnitCode = QString(),
                addUnit = std::make_unique<PreparedSql>(QStringLiteral("insert into jxc_dw (dw_sn,dw_name) values (?,?)")),
                remove = std::make_unique<PreparedSql>(QStringLiteral("delete from jxc_goodsdw where g_sn=? and dw_name=?")),
                insert = std::make_unique<PreparedSql>(QStringLiteral(
                    "insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_lsj,g_scjj,"
                    "g_cbj,g_pjjj) select b.g_sn,?,?,?,b.g_jj*?,b.g_sj*?,b.g_sj1*?,b.g_sj2*?,b.g_sj3*?,b.g_sj4*?,b.g_sj5*?,0,"
                    "b.g_scjj*?,b.g_cbj*?,b.g_pjjj*? from jxc_goods b where b.g_sn=? order by b.id limit 1"))](
                   const TStagedUnitRow& r) mutable {
            // Every unit the workbook names joins the unit list, whatever its row's status.
            if (!r.dw_name.isEmpty() && !units.contains(r.dw_name)) {
                // Only the first new unit asks getNewSn. Each later one takes the previous code
                // plus 1; for example, "12" then "13". A non-numeric code makes the next unit ask
                // getNewSn again.
                bool ok = false;
                const qlonglong last = lastUnitCode.toLongLong(&ok);
                lastUnitCode = ok ? QString::number(last + 1) : getNewSn(QStringLiteral("jxc_dw"), QStringLiteral("dw_sn"));
                addUnit->run(lastUnitCode, r.dw_name);
                units.insert(r.dw_name);
            }
            // Refused rows stop here, after their unit name has been added.
            if (r.status != kImportRowOk)
                return;
            // An existing unit of that name gives way to the imported one.
            remove->run(r.g_sn, r.dw_name);
            const double f = r.ts_sl;
            // The same factor scales each copied price, and g_lsj is set to 0. For example, factor
            // 12 with g_jj 2.5 gives 30.
            insert->run(r.dw_name, r.g_sptm, f, f, f, f, f, f, f, f, f, f, f, r.g_sn);
        };
    });
    // Staged rows are kept after a cancel or failure so the run can be repeated.
    if (result.done())
        reset();
    return result;
}

// ---- Prices and shelves --------------------------------------------------------------------------

namespace {

// One entry of the price drop-down: its caption, the jxc_goods column it writes, and whether it is
// a wholesale level.
struct PriceChoice
{
    const char16_t* caption;
    const char* column;
    bool level;
};

// The array order is the drop-down order.
const PriceChoice kPriceChoices[] = {
    {u"预设售价", "g_sj", false},     {u"预设进价", "g_jj", false},     {u"一级批发价", "g_sj1", true},
    {u"二级批发价", "g_sj2", true},   {u"三级批发价", "g_sj3", true},   {u"四级批发价", "g_sj4", true},
    {u"五级批发价", "g_sj5", true},
};

// The shared walk of 打开并导入: check() gives the status and message of a row (and the value to
// write), write() writes a row that passed.
template <typename Check, typename Write>
TImportResultRun applyAtOnce(const TImportSheet& sheet, const TImportProgress& progress, Check check, Write write)
{
    TImportResultRun out;
    const int n = sheet.rowCount();
    try {
        // A cancel before the first row returns without opening the transaction.
        if (importStopped(progress, 0, n)) {
            out.run = cancelledImportRun();
            return out;
        }
        TransactionGuard tx;
        // Existence is checked inside the transaction, so a goods number is looked up against the
        // data as the run sees it.
        PreparedSql exists(QStringLiteral("select 1 from jxc_goods where g_sn=? limit 1"));
        QList<TImportResultRow> rows;
        int imported = 0;
        for (int r = 0; r < n; ++r) {
            if (importStoppedAtRow(progress, r, n)) {
                out.run = cancelledImportRun();
                return out;
            }
            TImportResultRow row;
            row.g_sn = sheet.cell(r, 0).trimmed();
            const bool found = exists.value({row.g_sn}).isValid();
            // check() must set row.status; only kImportRowOk rows are written and counted.
            check(sheet, r, found, row);
            if (row.status == kImportRowOk) {
                write(sheet, r, row);
                ++imported;
            }
            rows << row;
        }
        if (importStopped(progress, n, n)) {
            out.run = cancelledImportRun();
            return out;
        }
        tx.commit();
        // Result rows are handed out only after commit, so a cancelled run returns none.
        out.rows = rows;
        out.run.total = n;
        out.run.imported = imported;
        // Failed counts every row that was not written, refused ones included.
        out.run.failed = n - imported;
        out.run.message = importSummaryText(n, imported, n - imported);
    } catch (const DbError& e) {
        out.run = failedImportRun(e.message());
        // On a database error, no row outcomes are reported.
        out.rows.clear();
    }
    return out;
}

} // namespace

QStringList priceImportChoices()
{
    QStringList list;
    // The five wholesale levels are listed only while parameter cs_cs013 is on.
    const bool levels = gParams.on(QStringLiteral("cs_cs013"));
    for (const PriceChoice& c : kPriceChoices)
        if (!c.level || levels)
            list << QString::fromUtf16(c.caption);
    return list;
}

QString priceImportColumn(const QString& choice)
{
    for (const PriceChoice& c : kPriceChoices)
        if (choice == QString::fromUtf16(c.caption))
            return QLatin1String(c.column);
    // An unknown caption gives "", which importGoodsPrices turns into a failed run.
    return {};
}

TImportResultRun importGoodsPrices(const TImportSheet& sheet, const QString& choice, const TImportProgress& progress)
{
    const QString column = priceImportColumn(choice);
    if (column.isEmpty()) {
        TImportResultRun out;
        out.run = failedImportRun(QStringLiteral("未知的单价“%1”。").arg(choice));
        return out;
    }
    // The column name is one of the seven of kPriceChoices, never a typed text.
    PreparedSql update(QStringLiteral("update jxc_goods set %1=? where g_sn=?").arg(column));
    return applyAtOnce(
        sheet, progress,
        [](const TImportSheet& s, int r, bool found, TImportResultRow& row) {
            // Column 0 is the goods number, column 1 the name, and column 2 the price.
            row.name = s.cell(r, 1).trimmed();
            row.value = s.cell(r, 2).trimmed();
            bool numeric = false;
            // The first failing condition, in this order, gives the message; for example, an empty
            // price on an unknown number reports "商品不存在".
            const double v = importNumber(row.value, &numeric);
            row.status = kImportRowRefused;
            if (!found)
                row.message = QStringLiteral("商品不存在");
            else if (row.value.isEmpty())
                row.message = QStringLiteral("单价不能为空");
            else if (!numeric)
                row.message = QStringLiteral("单价必须为数字");
            else if (v < 0)
                row.message = QStringLiteral("单价不能为负数");
            else {
                row.status = kImportRowOk;
                row.message = kImportRowOkText;
            }
        },
        [&update](const TImportSheet&, int, const TImportResultRow& row) { update.run(importNumber(row.value, nullptr), row.g_sn); });
}

TImportResultRun importGoodsShelves(const TImportSheet& sheet, const TImportProgress& progress)
{
    PreparedSql update(QStringLiteral("update jxc_goods set hj_name=? where g_sn=?"));
    return applyAtOnce(
        sheet, progress,
        [](const TImportSheet& s, int r, bool found, TImportResultRow& row) {
            // Column 2 holds the shelf name, and column 1 is not read.
            row.name = s.cell(r, 2).trimmed();
            row.status = kImportRowRefused;
            if (!found)
                row.message = QStringLiteral("商品不存在");
            else if (row.name.isEmpty())
                row.message = QStringLiteral("库位不能为空");
            else {
                row.status = kImportRowOk;
                row.message = kImportRowOkText;
            }
        },
        [&update](const TImportSheet&, int, const TImportResultRow& row) { update.run(row.name, row.g_sn); });
}

// ---- Bill of materials ---------------------------------------------------------------------------

TBomImport::TBomImport(const QString& kitSn) : m_kit(kitSn) {}

void TBomImport::read(const TImportSheet& sheet)
{
    m_rows.clear();
    GoodsLookup goods;
    // Finds a line of this kit that already uses the component.
    PreparedSql line(QStringLiteral("select pl_gsn from jxc_plxx where g_sn=? and pl_gsn=? limit 1"));
    for (int r = 0; r < sheet.rowCount(); ++r) {
        TStagedBomRow row;
        row.g_sn = sheet.cell(r, 0).trimmed();
        row.qtyText = sheet.cell(r, 1).trimmed();
        bool numeric = false;
        row.ts_sl = importNumber(row.qtyText, &numeric);
        const GoodsFacts g = goods(row.g_sn);
        row.g_name = g.name;
        row.dw_name = g.dw_name;
        row.gg_name = g.gg_name;

        const auto set = [&](int status, const QString& message) {
            row.status = status;
            row.message = message;
        };
        set(kImportRowOk, kImportRowOkText);
        // Later failing checks replace this message, so the self-reference check has the last
        // word.
        if (line.value({m_kit, row.g_sn}).isValid())
            set(kImportRowRefused, QStringLiteral("该配料已存在"));
        if (!g.exists)
            set(kImportRowRefused, QStringLiteral("商品不存在"));
        if (row.qtyText.isEmpty())
            set(kImportRowRefused, QStringLiteral("数量不能为空"));
        else if (!numeric)
            set(kImportRowRefused, QStringLiteral("数量必须为数字"));
        else if (!(row.ts_sl > 0))
            set(kImportRowRefused, QStringLiteral("数量不能为零或负数"));
        // An empty number is not compared with the kit, so it ends as "商品不存在" rather than as a
        // self-reference.
        if (!row.g_sn.isEmpty() && row.g_sn == m_kit)
            set(kImportRowRefused, QStringLiteral("该配料信息不能加入"));
        m_rows << row;
    }
    m_read = true;
}

TImportRun TBomImport::apply(const TImportProgress& progress)
{
    const TImportRun result = applyStaged(*this, progress, [this] {
        // The operator name is read once when the run begins and is stored on each inserted line.
        return [kit = m_kit, op = gSession.a_name,
                insert = std::make_unique<PreparedSql>(
                    QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values (?,?,?,?)"))](const TStagedBomRow& r) {
            // Refused rows write nothing but still count as failed in the summary.
            if (r.status == kImportRowOk)
                insert->run(kit, r.g_sn, r.ts_sl, op);
        };
    });
    // As with units, the staged rows survive a cancel or failure.
    if (result.done())
        reset();
    return result;
}
