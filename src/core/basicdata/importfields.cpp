/*
 * Runs the three field-import wizards, for goods, suppliers and customers, against the workbook
 * sheet handed in. TFieldImport reads the target table's field catalogue from jxc_import, maps
 * workbook headers onto it by caption, lists the sheet rows that have a name, and writes the
 * selected rows when run is called. The calls follow the order addWorkbook, optional mapping
 * edits, buildRows, selection edits, then run. runGoods and runPartners each work inside one
 * transaction, checking rows against in-memory sets of existing values that grow as rows are
 * inserted, and drawing new codes from counters rather than from a query per row. Row outcomes are
 * gathered aside and copied onto the list only after the commit, and a DbError becomes a failed
 * run.
 */
#include "core/basicdata/importfields.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/basicdata/goods.h"
#include "core/basicdata/goodsno.h"
#include "core/ledger/ledger.h"
#include "core/basicdata/partners.h"
#include "core/basicdata/prices.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {

const QChar kQuote = QLatin1Char('\'');
const QChar kQuoteMark = QChar(0x2018); // ‘

// Every apostrophe becomes the typographic mark before a number or name is displayed or stored;
// for example, O'Neil becomes O‘Neil.
QString unquote(QString s)
{
    return s.replace(kQuote, kQuoteMark);
}

// Collects the first column of every row; duplicates collapse, and the set serves only membership
// checks.
QSet<QString> columnSet(const QString& sql)
{
    QSet<QString> set;
    QSqlQuery q = selectRows(sql);
    while (q.next())
        set.insert(variantText(q.value(0)));
    return set;
}

// A master code issued from one look-up and then counted on: the largest code + 1 (getNewSn)
// the first time, one more than the code before after that. Inside the run's transaction no one
// else can take a code meanwhile.
class CodeCounter
{
public:
    CodeCounter(const QString& table, const QString& column) : m_table(table), m_column(column) {}
    // After the first call, a code that does not parse as a number falls back to a fresh getNewSn
    // look-up. For example, a first code of 15 is followed by 16, then 17.
    QString next()
    {
        if (m_last.isEmpty()) {
            m_last = getNewSn(m_table, m_column);
        } else {
            bool ok = false;
            const qlonglong n = m_last.toLongLong(&ok);
            m_last = ok ? QString::number(n + 1) : getNewSn(m_table, m_column);
        }
        return m_last;
    }

private:
    QString m_table;
    QString m_column;
    // Stays empty until the first next(), which is what triggers the database look-up.
    QString m_last;
};

// getNewGoodsSn's rule (nextGoodsSnAfter, core/basicdata/goodsno.h) over the goods numbers of the category
// held in memory: one scan at the start, then every number the run inserts is noted. next() gives
// what getNewGoodsSn would give on the database as it stands, without a scan per row.
class GoodsSnSeries
{
public:
    explicit GoodsSnSeries(const QString& categoryId) : m_prefix(goodsSnPrefix(categoryId))
    {
        // Ordered by id, so m_last ends on the most recently inserted numeric goods number. The
        // rows already match the prefix, so note skips its own prefix check.
        QSqlQuery q = selectRows(QStringLiteral("select g_sn from jxc_goods where g_sn like ? order by id"), {m_prefix + QLatin1Char('%')});
        while (q.next())
            note(variantText(q.value(0)), false);
    }

    // A number just inserted (or found at the start).
    void note(const QString& sn, bool checkPrefix = true)
    {
        // Non-numeric numbers take no part in the series.
        if (!isNumericGoodsSn(sn))
            return;
        if (checkPrefix && !sn.startsWith(m_prefix))
            return;
        m_last = sn;
        // Keeps the largest number of each length. For numeric strings of equal length, string
        // order equals numeric order, so "10023" beats "10009".
        QString& best = m_largest[int(sn.size())];
        if (sn > best)
            best = sn;
    }

    QString next() const
    {
        // The lookup returns an empty string for a length that has no number yet.
        return nextGoodsSnAfter(m_prefix, m_last, [this](int length) { return m_largest.value(length); });
    }

private:
    QString m_prefix;
    QString m_last;
    QHash<int, QString> m_largest;
};

// The goods fields of the catalogue, in seed order.
const char* const kGoodsFields[] = {"g_sn",  "g_name", "dw_name", "gg_name", "color_name", "g_jj",   "g_sj",
                                    "g_sj1", "g_sj2",  "g_sj3",   "g_sj4",   "g_sj5",      "hj_name", "g_pjjj",
                                    "g_hyj", "g_zdkc", "g_kc",    "g_sptm",  "g_sccs",     "g_bz"};

} // namespace

namespace {

// What differs between the three wizards.
struct KindInfo
{
    const char* table;
    // The column whose empty cell keeps a sheet row out of the list.
    const char* nameField;
    // A path relative to the program, returned by fieldImportTemplate.
    const char16_t* templateFile;
    const char16_t* rowsCaption; // %1: the number of rows listed
};

const KindInfo& kindInfo(TFieldImportKind kind)
{
    static const KindInfo goods{"jxc_goods", "g_name", u"模板文件/商品信息模板.xlsx", u"选择要导入的 商品资料（共%1条记录）"};
    static const KindInfo suppliers{"jxc_ghsxx", "ghs_name", u"模板文件/供货商模板.xlsx", u"选择要导入的 供货商资料（共%1条记录）"};
    static const KindInfo customers{"jxc_khxx", "kh_name", u"模板文件/客户模板.xlsx", u"选择要导入的 客户资料（共%1条记录）"};
    switch (kind) {
    case TFieldImportKind::Goods:
        return goods;
    case TFieldImportKind::Suppliers:
        return suppliers;
    case TFieldImportKind::Customers:
        break;
    }
    return customers;
}

} // namespace

QString fieldImportTemplate(TFieldImportKind kind)
{
    return QString::fromUtf16(kindInfo(kind).templateFile);
}

TFieldImport::TFieldImport(TFieldImportKind kind) : m_kind(kind) {}

QString TFieldImport::table() const
{
    return QLatin1String(kindInfo(m_kind).table);
}

QString TFieldImport::nameField() const
{
    return QLatin1String(kindInfo(m_kind).nameField);
}

const QList<TImportField>& TFieldImport::catalogue()
{
    // Read once per object and served from memory afterwards, in catalogue id order.
    if (!m_catalogueRead) {
        QSqlQuery q = selectRows(QStringLiteral("select i_fieldid,i_fieldname from jxc_import where i_tablename=? order by id"), {table()});
        while (q.next())
            m_catalogue << TImportField{variantText(q.value(0)), variantText(q.value(1))};
        m_catalogueRead = true;
    }
    return m_catalogue;
}

QString TFieldImport::fieldCaption(const QString& fieldId)
{
    // Returns the first field whose id matches, or an empty caption for an unknown id.
    for (const TImportField& f : catalogue())
        if (f.fieldId == fieldId)
            return f.caption;
    return {};
}

// For goods, gcCid drives the number series and is stored as an integer; it must be set before
// buildRows and run.
void TFieldImport::setCategory(const QString& gcCid, const QString& gcSn)
{
    m_gcCid = gcCid;
    m_gcSn = gcSn;
}

void TFieldImport::clearMapping()
{
    // Only the mapping is cleared; addWorkbook appends to it, so this must come before loading
    // another sheet.
    m_mapping.clear();
}

void TFieldImport::addWorkbook(const TImportSheet& sheet)
{
    for (const QString& header : sheet.fields) {
        TImportMapping m;
        m.excelField = header;
        // Each header is matched to the first catalogue field with exactly the same caption. An
        // unmatched header stays unselected with no field.
        for (const TImportField& f : catalogue())
            if (f.caption == header) {
                m.fieldId = f.fieldId;
                break;
            }
        m.selected = !m.fieldId.isEmpty();
        m_mapping << m;
    }
    m_sheet = sheet;
    m_hasSheet = true;
}

QString TFieldImport::mappingCaption() const
{
    return QStringLiteral("请选择要导入的字段（共%1个字段）").arg(m_sheet.columnCount());
}

// Ignored for an out-of-range row or one that is not selected, so a field can be chosen only after
// the row is selected.
void TFieldImport::setMappingField(int row, const QString& fieldId)
{
    if (row >= 0 && row < m_mapping.size() && m_mapping[row].selected)
        m_mapping[row].fieldId = fieldId;
}

bool TFieldImport::mappingEditable(int row) const
{
    return row >= 0 && row < m_mapping.size() && m_mapping.at(row).selected;
}

void TFieldImport::setMappingSelected(int row, bool selected)
{
    if (row < 0 || row >= m_mapping.size())
        return;
    m_mapping[row].selected = selected;
    // Unselecting also forgets the field, so columnOf stops finding this column.
    if (!selected)
        m_mapping[row].fieldId.clear();
}

QString TFieldImport::columnOf(const QString& fieldId) const
{
    QString column;
    // When two headers map to the same field, the later one wins; an empty fieldId never matches.
    for (const TImportMapping& m : m_mapping)
        if (!fieldId.isEmpty() && m.fieldId == fieldId)
            column = m.excelField;
    return column;
}

// Rebuilds the listed rows from the sheet; any earlier selection, image and status are lost.
void TFieldImport::buildRows(bool selectAll)
{
    m_rows.clear();
    const QString nameColumn = columnOf(nameField());
    const QString numberColumn = m_kind == TFieldImportKind::Goods ? columnOf(QStringLiteral("g_sn")) : QString();
    qlonglong running = 0;
    bool runningOk = false;
    // Auto-numbering previews consecutive numbers from getNewGoodsSn. For example, 1001 gives
    // 1001, 1002 and 1003, and running advances on every sheet row, listed or not.
    if (m_kind == TFieldImportKind::Goods && m_autoNumber) {
        try {
            running = getNewGoodsSn(m_gcCid).toLongLong(&runningOk);
        } catch (const DbError&) {
            runningOk = false; // the category's numbers are used up: the preview shows none, 导入 says why
        }
    }
    for (int r = 0; r < m_sheet.rowCount(); ++r) {
        const QString name = nameColumn.isEmpty() ? QString() : m_sheet.value(r, nameColumn);
        TImportListedRow row;
        row.record = r;
        row.selected = selectAll;
        if (m_kind == TFieldImportKind::Goods) {
            // The preview number is the running value, or the row's mapped number cell when
            // numbering is by hand.
            QString number = m_autoNumber ? (runningOk ? QString::number(running) : QString())
                                          : (numberColumn.isEmpty() ? QString() : m_sheet.value(r, numberColumn));
            if (number.isEmpty())
                number = QStringLiteral("------");
            // Builds "[number]name", with the name trimmed and cut to 64 characters, and quotes
            // replaced in both parts.
            row.display = QLatin1Char('[') + unquote(number) + QLatin1Char(']') + unquote(name.trimmed().left(64));
            if (m_autoNumber)
                ++running;
        } else {
            row.display = name;
        }
        // Only rows with a name are listed; record keeps the sheet index, so a listed index and a
        // sheet row can differ.
        if (!name.isEmpty())
            m_rows << row;
    }
}

QString TFieldImport::rowsCaption() const
{
    return QString::fromUtf16(kindInfo(m_kind).rowsCaption).arg(m_rows.size());
}

void TFieldImport::setRowSelected(int row, bool selected)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row].selected = selected;
}

void TFieldImport::setAllSelected(bool selected)
{
    for (TImportListedRow& r : m_rows)
        r.selected = selected;
}

TImportRun TFieldImport::run(const TImportProgress& progress)
{
    // An empty list returns before any transaction; a DbError from either run ends the run with
    // its message.
    if (m_rows.isEmpty())
        return noDataImportRun();
    try {
        return m_kind == TFieldImportKind::Goods ? runGoods(progress) : runPartners(progress);
    } catch (const DbError& e) {
        return failedImportRun(e.message());
    }
}

namespace {

// The outcome of each listed row, written back only when the run commits.
struct RowOutcome
{
    // The icon state to show on the listed row.
    int image;
    QString status;
};

// Counts a listed row into the run; false for one the operator left unselected, which keeps its
// listed image and status and counts as cancelled.
bool takeRow(const TImportListedRow& row, TImportRun& result, QList<RowOutcome>& outcomes)
{
    // total counts every listed row, including the unselected ones.
    ++result.total;
    if (row.selected)
        return true;
    ++result.cancelled;
    outcomes << RowOutcome{row.image, row.status};
    return false;
}

// The end of a run that went through every row: the progress callback's last word, the commit,
// the outcomes written back to the row list (only now, so a run that fails or is cancelled
// leaves the list as it was) and the summary.
TImportRun finishRun(TransactionGuard& tx, const TImportProgress& progress, const QList<RowOutcome>& outcomes,
                     TImportRun result, QList<TImportListedRow>& rows)
{
    // outcomes holds exactly one entry per listed row, because every path through the row loops
    // appends one: unselected, failed or imported.
    const int n = int(rows.size());
    // A last progress check at n of n can still cancel, before the commit.
    if (importStopped(progress, n, n))
        return cancelledImportRun();
    tx.commit();
    for (int i = 0; i < n; ++i) {
        rows[i].image = outcomes.at(i).image;
        rows[i].status = outcomes.at(i).status;
    }
    // For example, a total of 10 with 2 cancelled and 6 imported gives 2 failed.
    result.failed = result.total - result.cancelled - result.imported;
    result.message = importSummaryText(result.total, result.imported, result.failed, result.cancelled);
    return result;
}

} // namespace

TImportRun TFieldImport::runGoods(const TImportProgress& progress)
{
    // The column of each goods field ("" when not mapped: read as an empty cell).
    QHash<QString, QString> column;
    // Every known goods field gets an entry, so the lookups below never miss.
    for (const char* f : kGoodsFields)
        column.insert(QLatin1String(f), columnOf(QLatin1String(f)));
    const auto mapped = [&](const char* f) { return !column.value(QLatin1String(f)).isEmpty(); };

    const int n = int(m_rows.size());
    // Checked before any transaction or look-up, so a cancel here costs nothing.
    if (importStopped(progress, 0, n))
        return cancelledImportRun();

    TransactionGuard tx;
    QString supplier = getDefaultGhsSn();
    if (supplier.isEmpty()) // every supplier disabled: the built-in one, so the opening row has its partner
        supplier = kBuiltinPartnerSn;
    // The supplier's name is copied onto each opening-stock ledger row.
    const QString supplierName = getSqlValue(QStringLiteral("select ghs_name from jxc_ghsxx where ghs_sn=? order by id limit 1"), {supplier});
    // Names are collected only when they must be unique; numbers are always collected.
    QSet<QString> numbers = columnSet(QStringLiteral("select g_sn from jxc_goods"));
    QSet<QString> names;
    if (m_uniqueNames)
        names = columnSet(QStringLiteral("select g_name from jxc_goods"));
    QSet<QString> units = columnSet(QStringLiteral("select dw_name from jxc_dw"));
    QSet<QString> specs = columnSet(QStringLiteral("select gg_name from jxc_ggxh"));
    QSet<QString> colours = columnSet(QStringLiteral("select color_name from jxc_color"));
    CodeCounter unitCodes(QStringLiteral("jxc_dw"), QStringLiteral("dw_sn"));
    CodeCounter specCodes(QStringLiteral("jxc_ggxh"), QStringLiteral("gg_sn"));
    CodeCounter colourCodes(QStringLiteral("jxc_color"), QStringLiteral("color_sn"));
    GoodsSnSeries series(m_gcCid);

    // price fills g_jj, g_scjj and g_cbj; cost fills g_pjjj; value fills g_hyj; the constants fill
    // the remaining columns. The order of the 27 run arguments must follow the placeholder order.
    PreparedSql insertGoods(QStringLiteral(
        "insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,dw_name,dw_name2,g_jj,g_scjj,g_cbj,g_pjjj,g_hyj,g_kc,g_sj,g_sj1,g_sj2,"
        "g_sj3,g_sj4,g_sj5,g_zdkc,g_sccs,g_bz,g_sptm,hj_name,gg_name,color_name,ghs_sn,gc_cid,gc_sn,g_tjsp,g_cgpl,g_xspl,g_jy,"
        "g_gdcbj,g_clxs,g_tjqx,g_dxdz,g_tj,g_yjlx,g_tssp,g_dzll,g_tym) values (?,?,?,1,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
        "?,?,0,0,0,0,0,0,0,0,0,0,0,1,'')"));
    // One opening-stock row per imported goods item, flagged 'qc'. Its arguments run from the date
    // through the operator, in the order of the placeholders.
    PreparedSql insertLedger(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,gl_sysl,gl_kc,"
        "gl_zje,gl_pjjj,gl_kczje,ghs_sn,ghs_name,a_name,gl_note,gl_lr,gl_dqkc,gl_sqsl,gl_sqje,u_name,ck_sn,ck_name,gl_fdmc,g_xlh,"
        "gl_checker,gl_chkrq,t_ph) values ('qc','',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'期初数',0,0,0,0,'','','','','','','','')"));
    PreparedSql insertUnit(QStringLiteral("insert into jxc_dw (dw_sn,dw_name) values (?,?)"));
    PreparedSql insertSpec(QStringLiteral("insert into jxc_ggxh (gg_sn,gg_name) values (?,?)"));
    PreparedSql insertColour(QStringLiteral("insert into jxc_color (color_sn,color_name) values (?,?)"));

    // The opening rows are dated January 1st of the year five years before the current one.
    const QString openingDate = QStringLiteral("%1-01-01").arg(QDate::currentDate().year() - 5);
    const QString op = gSession.a_name;
    // A non-numeric category id is stored as 0.
    const QVariant gcCid = m_gcCid.toInt();
    const QVariant none; // "no value": NULL

    QList<RowOutcome> outcomes;
    outcomes.reserve(n);
    TImportRun result;
    // The series' first free number is taken before any row is read.
    QString current = series.next();
    for (int i = 0; i < n; ++i) {
        if (importStoppedAtRow(progress, i, n))
            return cancelledImportRun();
        const TImportListedRow& row = m_rows.at(i);
        if (!takeRow(row, result, outcomes))
            continue;
        const auto raw = [&](const char* f) {
            const QString c = column.value(QLatin1String(f));
            return c.isEmpty() ? QString() : m_sheet.value(row.record, c);
        };
        const auto cell = [&](const char* f) { return raw(f).trimmed(); };
        const auto fail = [&](const QString& text) { outcomes << RowOutcome{kImportRowFailed, text}; };

        const QString numberCell = cell("g_sn");
        // With auto-numbering and a filled number cell, current keeps the value counted up after
        // the previous insert; in every other case it is taken afresh from the series, which
        // already knows the numbers inserted so far.
        if (!(mapped("g_sn") && !numberCell.isEmpty()))
            current = series.next();
        const QString name = cell("g_name");
        if (name.isEmpty()) {
            fail(QStringLiteral("导入失败,商品名称不能为空!"));
            continue;
        }
        if (!m_autoNumber) {
            // By hand, the cell's number is used, or the series' next one when the cell is empty.
            // It is refused if it exists in the database or earlier in this run.
            current = unquote(numberCell.isEmpty() ? series.next() : numberCell);
            if (numbers.contains(current)) {
                fail(QStringLiteral("导入失败,商品编号已经存在!"));
                continue;
            }
            // the number names the goods picture file: no path from a workbook
            if (!goodsNumberFileNameError(current).isEmpty()) {
                fail(QStringLiteral("导入失败,商品编号不能包含“/”、“\\”或“..”,也不能以“.”开头!"));
                continue;
            }
        }
        // The stored name is cut to 128 characters; the uniqueness check runs only when
        // m_uniqueNames is set.
        const QString storedName = unquote(name.left(128));
        if (m_uniqueNames && names.contains(unquote(name))) {
            fail(QStringLiteral("导入失败,商品名称已经存在!"));
            continue;
        }

        // Numbers, compared as numbers: "0.00" is zero.
        QString notNumber;
        // An empty cell counts as 0. Only the first unparsable field, in call order, is named. For
        // example, a bad stock cell and a bad purchase price report the stock caption, because it
        // is read first.
        const auto number = [&](const char* f, const char16_t* caption) {
            bool ok = true;
            const QString t = cell(f);
            const double v = t.isEmpty() ? 0 : importNumber(t, &ok);
            if (!ok && notNumber.isEmpty())
                notNumber = QString::fromUtf16(caption);
            return v;
        };
        double cost = number("g_pjjj", u"成本均价");
        double value = number("g_hyj", u"成本总额");
        const double qty = number("g_kc", u"期初库存");
        double price = number("g_jj", u"预设进价");
        const double sj = number("g_sj", u"预设售价");
        const double sj1 = number("g_sj1", u"一级价格");
        const double sj2 = number("g_sj2", u"二级价格");
        const double sj3 = number("g_sj3", u"三级价格");
        const double sj4 = number("g_sj4", u"四级价格");
        const double sj5 = number("g_sj5", u"五级价格");
        const double minStock = number("g_zdkc", u"最低库存");
        if (!notNumber.isEmpty()) {
            fail(QStringLiteral("导入失败,%1必须为数字!").arg(notNumber));
            continue;
        }
        // For example, value 100 and qty 8 give cost roundMoney(12.5). Then a zero price takes the
        // cost, and a zero value with a nonzero cost and qty becomes qty times cost. When cost and
        // price are both 0, both stay 0.
        if (value != 0 && qty != 0)
            cost = roundMoney(value / qty);
        if (cost == 0)
            cost = price;
        if (price == 0)
            price = cost;
        if (cost != 0 && qty != 0 && value == 0)
            value = qty * cost;

        // The unit is used as the cell holds it; spec and colour are trimmed and cut to 64
        // characters.
        const QString unit = raw("dw_name");
        const QString spec = cell("gg_name").left(64);
        const QString colour = cell("color_name").left(64);
        const QString sn = current;
        // getPyCodeAnsi of the stored name, cut to 32 characters.
        const QString jm = getPyCodeAnsi(storedName).left(32);
        // Unmapped optional columns are stored as NULL rather than as an empty text.
        insertGoods.run(sn, storedName, jm, unit, unit, price, price, price, cost, value, qty, sj,
                        sj1, sj2, sj3, sj4, sj5, mapped("g_zdkc") ? QVariant(minStock) : none,
                        mapped("g_sccs") ? QVariant(cell("g_sccs")) : none, mapped("g_bz") ? QVariant(cell("g_bz")) : none,
                        cell("g_sptm"), raw("hj_name"), mapped("gg_name") ? QVariant(spec) : none,
                        mapped("color_name") ? QVariant(colour) : none, supplier, gcCid, m_gcSn);
        // New unit, spec and colour values get a code from their counter and join their set, so a
        // later row does not insert them again.
        if (!unit.isEmpty() && !units.contains(unit)) {
            insertUnit.run(unitCodes.next(), unit);
            units.insert(unit);
        }
        if (!spec.isEmpty() && !specs.contains(spec)) {
            insertSpec.run(specCodes.next(), spec);
            specs.insert(spec);
        }
        if (!colour.isEmpty() && !colours.contains(colour)) {
            insertColour.run(colourCodes.next(), colour);
            colours.insert(colour);
        }
        // gl_zje is rounded with roundTotal, while gl_kczje is cost times qty as computed.
        insertLedger.run(openingDate, sn, storedName, jm, unit,
                         mapped("gg_name") ? QVariant(spec) : none, mapped("color_name") ? QVariant(colour) : none, price, qty,
                         qty, qty, roundTotal(price * qty), cost, cost * qty, supplier, supplierName, op);
        // Later rows of this run see this number and name, and the series continues after it.
        numbers.insert(sn);
        names.insert(storedName);
        series.note(sn);
        // Auto-numbering counts on from the number just used.
        if (m_autoNumber) {
            bool ok = false;
            const qlonglong v = current.toLongLong(&ok);
            if (ok)
                current = QString::number(v + 1);
        }
        outcomes << RowOutcome{kImportRowImported, QStringLiteral("导入成功")};
        ++result.imported;
    }
    return finishRun(tx, progress, outcomes, result, m_rows);
}

TImportRun TFieldImport::runPartners(const TImportProgress& progress)
{
    const bool customers = m_kind == TFieldImportKind::Customers;
    // The prefix builds every column name, for example kh_name or ghs_lwje.
    const QString p = customers ? QStringLiteral("kh") : QStringLiteral("ghs");
    const QString typeField = customers ? QStringLiteral("kt_name") : QStringLiteral("gt_name");
    const auto col = [&](const QString& suffix) { return columnOf(p + suffix); };
    const QString cName = col(QStringLiteral("_name"));
    const QString cContact = col(QStringLiteral("_lxr"));
    const QString cTele = col(QStringLiteral("_tele"));
    const QString cBalance = col(QStringLiteral("_lwje"));
    const QString cAddress = col(QStringLiteral("_address"));
    const QString cNote = col(QStringLiteral("_note"));
    const QString cType = columnOf(typeField);
    const QString cRegion = columnOf(QStringLiteral("z_name"));
    const QString who = customers ? QStringLiteral("客户") : QStringLiteral("供货商");
    const QString balanceCaption = customers ? QStringLiteral("期初应收") : QStringLiteral("期初应付");
    const QString registrationNote = customers ? QStringLiteral("导入时应收款") : QStringLiteral("导入时应付款");

    const int n = int(m_rows.size());
    if (importStopped(progress, 0, n))
        return cancelledImportRun();

    TransactionGuard tx;
    // For customers, the retail type's name serves as the default type.
    const QString retailName = customers ? getSqlValue(QStringLiteral("select kt_name from jxc_khtype where kt_sn=? order by id limit 1"),
                                                       {kRetailCustomerType})
                                         : QString();
    QSet<QString> names = columnSet(QStringLiteral("select %1_name from %2").arg(p, table()));
    QHash<QString, QString> typeCodes; // customer type name -> code (the first by id)
    QSet<QString> supplierTypes;
    if (customers) {
        // Read newest first, so QHash::insert leaves the oldest code for a repeated name.
        QSqlQuery q = selectRows(QStringLiteral("select kt_name,kt_sn from jxc_khtype order by id desc"));
        while (q.next())
            typeCodes.insert(variantText(q.value(0)), variantText(q.value(1)));
    } else {
        supplierTypes = columnSet(QStringLiteral("select gt_name from jxc_ghstype"));
    }
    QSet<QString> regions = columnSet(QStringLiteral("select z_name from jxc_zone"));
    // Partner codes are drawn from the table's own _sn column.
    CodeCounter partnerCodes(table(), p + QStringLiteral("_sn"));
    CodeCounter typeCodesCounter(QStringLiteral("jxc_ghstype"), QStringLiteral("gt_sn"));
    CodeCounter regionCodes(QStringLiteral("jxc_zone"), QStringLiteral("z_sn"));
    TOpeningRegistrar registrar(customers ? TPartnerKind::Customer : TPartnerKind::Supplier);

    PreparedSql insertPartner(
        customers ? QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kt_name,z_name,"
                                   "kh_default,kh_forbid,kh_lwje,kt_sn,kh_pl) values (?,?,?,?,?,?,?,?,?,0,0,?,?,0)")
                  : QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_note,gt_name,"
                                   "z_name,ghs_default,ghs_forbid,ghs_lwje,ghs_pl) values (?,?,?,?,?,?,?,?,?,0,0,?,0)"));
    PreparedSql insertSupplierType(QStringLiteral("insert into jxc_ghstype (gt_sn,gt_name,gt_default) values (?,?,0)"));
    PreparedSql insertRegion(QStringLiteral("insert into jxc_zone (z_sn,z_name,z_jm,z_default) values (?,?,?,0)"));

    const QVariant none;
    QList<RowOutcome> outcomes;
    outcomes.reserve(n);
    TImportRun result;
    for (int i = 0; i < n; ++i) {
        if (importStoppedAtRow(progress, i, n))
            return cancelledImportRun();
        const TImportListedRow& row = m_rows.at(i);
        if (!takeRow(row, result, outcomes))
            continue;
        const auto raw = [&](const QString& c) { return c.isEmpty() ? QString() : m_sheet.value(row.record, c); };
        // A mapped text trimmed and cut; "no value" when the column is not mapped.
        const auto text = [&](const QString& c, int max) { return c.isEmpty() ? none : QVariant(raw(c).trimmed().left(max)); };
        const auto fail = [&](const QString& t) { outcomes << RowOutcome{kImportRowFailed, t}; };

        // The name is trimmed and cut before the uniqueness check, so names that differ only
        // beyond the cut count as the same.
        const QString name = raw(cName).trimmed().left(kPartnerNameMax);
        if (name.isEmpty()) {
            fail(QStringLiteral("导入失败,%1名称不能为空!").arg(who));
            continue;
        }
        if (names.contains(name)) {
            fail(QStringLiteral("导入失败,%1已经存在!").arg(who));
            continue;
        }
        bool balanceOk = true;
        // An empty balance is 0; any other value must parse as a number.
        const double balance = importNumber(raw(cBalance).isEmpty() ? QStringLiteral("0") : raw(cBalance), &balanceOk);
        if (!balanceOk) {
            fail(QStringLiteral("导入失败,%1必须为数字!").arg(balanceCaption));
            continue;
        }
        // The code is drawn only after every check passes, so failed rows consume no code.
        const QString sn = partnerCodes.next();
        const QString jm = getPyCodeAnsi(name);
        if (customers) {
            // An unknown or empty customer type falls back to the retail type; no new customer
            // types are created.
            QString typeSn = kRetailCustomerType;
            QString typeName = retailName;
            if (!cType.isEmpty()) {
                const QString t = raw(cType).trimmed().left(16);
                if (typeCodes.contains(t)) {
                    typeSn = typeCodes.value(t);
                    typeName = t;
                }
            }
            insertPartner.run(sn, name, jm, text(cContact, 16), text(cTele, 32), text(cAddress, 128), text(cNote, 200), typeName,
                              text(cRegion, 16), balance, typeSn);
        } else {
            insertPartner.run(sn, name, jm, text(cContact, 16), text(cTele, 32), text(cAddress, 128), text(cNote, 200),
                              text(cType, 16), text(cRegion, 16), balance);
            // A supplier type is stored as text, and a new type name is added to jxc_ghstype once.
            const QString t = raw(cType).trimmed().left(16);
            if (!t.isEmpty() && !supplierTypes.contains(t)) {
                insertSupplierType.run(typeCodesCounter.next(), t);
                supplierTypes.insert(t);
            }
        }
        // Only a nonzero balance is handed to the registrar, with the kind's note.
        if (balance != 0)
            registrar.write(sn, balance, registrationNote);
        const QString region = raw(cRegion).trimmed().left(16);
        // A new region is added once, with getPyCodeAnsi of its name.
        if (!region.isEmpty() && !regions.contains(region)) {
            insertRegion.run(regionCodes.next(), region, getPyCodeAnsi(region));
            regions.insert(region);
        }
        // Later rows with the same name fail as duplicates.
        names.insert(name);
        outcomes << RowOutcome{kImportRowImported, QStringLiteral("导入成功")};
        ++result.imported;
    }
    return finishRun(tx, progress, outcomes, result, m_rows);
}
