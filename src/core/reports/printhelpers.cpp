/*
 * Builds what a printed document receives. getPrintLinesSql picks, by document kind, a select of
 * the document's lines joined to goods and categories; for sales and purchase receipts with a
 * rows-per-page parameter it first writes the operator's scratch rows into jxc_tempspxf and
 * left-joins the lines onto them, so the padded select only works after fillPrintRows has run in
 * the same call. The scratch rows and the log entry are written in one transaction.
 * setPrintVariables fills a text map from the company record, the document's header row (read
 * through RowValues), its partner or department row and, for sales and sales returns, the
 * customer's present balance.
 */
#include "core/reports/printhelpers.h"

#include "core/common/capital.h"
#include "core/documents/docentry.h"
#include "core/ledger/ledger.h"
#include "core/admin/rights.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"
#include "core/documents/stocktaking.h"

#include <QSqlQuery>
#include <QSqlRecord>


namespace {

// Maps cs_dysx to the order clause of the unpadded lines select, where a is the line and b the
// goods row; any other value adds no order clause.
QString orderOfLines(const QString& dysx)
{
    if (dysx == QLatin1String("0"))
        return QStringLiteral(" order by a.id");
    if (dysx == QLatin1String("1"))
        return QStringLiteral(" order by a.g_sn");
    if (dysx == QLatin1String("2"))
        return QStringLiteral(" order by b.g_name");
    return {};
}

// The padded counterpart: x is the scratch row and y the joined line, so "0" orders by the scratch
// row's own id rather than the line's.
QString orderOfPaddedLines(const QString& dysx)
{
    if (dysx == QLatin1String("0"))
        return QStringLiteral(" order by x.id");
    if (dysx == QLatin1String("1"))
        return QStringLiteral(" order by y.g_sn nulls first"); // the padding rows first, on either engine
    if (dysx == QLatin1String("2"))
        return QStringLiteral(" order by y.g_name nulls first");
    return {};
}

// Goods name with the barcode remark and the gift mark of a sales line.
const QString kSaleName = QStringLiteral("(coalesce(b.g_name,'')||coalesce(a.g_tmbz,'')||coalesce(a.t_zp,'')) as g_name");

// Rows per page of a padded kind: 0 when not padded.
int rowsPerPage(const QString& parameter)
{
    // Empty or "0" in the system parameter turns padding off.
    const QString text = gParams.value(parameter).trimmed();
    if (text.isEmpty() || text == QLatin1String("0"))
        return 0;
    bool ok = false;
    const int k = text.toInt(&ok);
    // Text that is not an integer aborts the print with DbError; a negative number is treated like
    // 0, so no padding.
    if (!ok)
        throw DbError(DbFault::General, QStringLiteral("每页打印行数“%1”不是有效的数字，请在系统参数中改正。").arg(text));
    return k > 0 ? k : 0;
}

// The operator's scratch rows: one per line in line order, then empty rows up to the next
// multiple of k.
void fillPrintRows(const QString& lineTable, const QString& djh, int k)
{
    // Each operator has their own scratch rows, keyed by a_name; the earlier print's rows are
    // deleted first, so only the latest print's rows remain.
    const QString op = gSession.a_name;
    execSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {op});
    // One scratch row per line of lineTable with the document number, rid holding the line's id; a
    // scratch row whose rid matches no line the later select keeps comes out with empty columns,
    // as the padding does.
    execSql(QStringLiteral("insert into jxc_tempspxf (rid,a_name) select id,? from %1 where gl_djh=? order by id")
                .arg(lineTable),
            {op, djh});
    const int count = getSqlValue(QStringLiteral("select count(*) as num from jxc_tempspxf where a_name=?"), {op}).toInt();
    // For example 23 lines with k = 10: rest 3, so 7 blank rows follow and the print has 30 rows.
    // With 20 lines, or with none, rest is 0 and nothing is added.
    const int rest = count % k;
    if (rest == 0)
        return;
    // One prepared insert, run once per blank row; blank rows carry rid 0.
    PreparedSql blank(QStringLiteral("insert into jxc_tempspxf (rid,a_name) values (0,?)"));
    for (int i = 0; i < k - rest; ++i)
        blank.exec({op});
}

QString capitals(const QString& amountText)
{
    return getCapitalAmount(amountText);
}

// One row of a select read by column name; every field "" when there is no row.
class RowValues
{
public:
    // Only the first row of the result is kept; callers order by id with limit 1 so that it is the
    // earliest matching row.
    RowValues(const QString& sql, const SqlArgs& args)
    {
        QSqlQuery q = selectRows(sql, args);
        if (q.next()) {
            m_found = true;
            m_record = q.record();
        }
    }
    bool found() const { return m_found; }
    QString text(const QString& field) const
    {
        if (!m_found)
            return {};
        const QVariant v = m_record.value(field);
        // Doubles go through numberText; every other type goes through variantText.
        if (v.typeId() == QMetaType::Double)
            return numberText(v.toDouble()); // never "-0" or an exponent on a printed amount
        return variantText(v);
    }
    // 0.0 when there is no row, so amounts of a missing header compute as zero.
    double number(const QString& field) const { return m_found ? m_record.value(field).toDouble() : 0.0; }

private:
    bool m_found = false;
    QSqlRecord m_record;
};

// Always set, whatever the document kind.
void setCompany(QMap<QString, QString>& v)
{
    v[QStringLiteral("comName")] = gCompany.c_name;
    v[QStringLiteral("comTele")] = gCompany.c_tele;
    v[QStringLiteral("comLxr")] = gCompany.c_lxr;
    v[QStringLiteral("comAddress")] = gCompany.c_address;
}

void setSupplier(QMap<QString, QString>& v, const QString& code)
{
    // The first supplier row with the code; with none, the four supplier fields are empty.
    const RowValues g(QStringLiteral("select * from jxc_ghsxx where ghs_sn=? order by id limit 1"), {code});
    v[QStringLiteral("ghsName")] = g.text(QStringLiteral("ghs_name"));
    v[QStringLiteral("ghsLxr")] = g.text(QStringLiteral("ghs_lxr"));
    v[QStringLiteral("ghsTele")] = g.text(QStringLiteral("ghs_tele"));
    v[QStringLiteral("ghsAddress")] = g.text(QStringLiteral("ghs_address"));
}

// The note is read only when withNote is set, which is only for sales.
void setCustomer(QMap<QString, QString>& v, const QString& code, bool withNote)
{
    const RowValues c(QStringLiteral("select * from jxc_khxx where kh_sn=? order by id limit 1"), {code});
    v[QStringLiteral("khName")] = c.text(QStringLiteral("kh_name"));
    v[QStringLiteral("khLxr")] = c.text(QStringLiteral("kh_lxr"));
    v[QStringLiteral("khTele")] = c.text(QStringLiteral("kh_tele"));
    v[QStringLiteral("khAddress")] = c.text(QStringLiteral("kh_address"));
    if (withNote)
        v[QStringLiteral("khNote")] = c.text(QStringLiteral("kh_note"));
}

// The customer's balance before (khqk) and after (ljqkje) the document. The present balance is
// the starting point whatever the document's date; a document in settlement mode 1 moves it.
void setBalances(QMap<QString, QString>& v, const RowValues& h, const QString& prefix)
{
    // Without a header row both balances print empty rather than the current balance.
    if (!h.found()) {
        v[QStringLiteral("khqk")] = QString();
        v[QStringLiteral("ljqkje")] = QString();
        return;
    }
    // getBalance's result is read as a number; a value that does not convert counts as 0.
    const double balance = getBalance(h.text(QStringLiteral("kh_sn")), QStringLiteral("kh")).toDouble();
    const double due = h.number(prefix + QStringLiteral("_yfje"));
    const double paid = h.number(prefix + QStringLiteral("_sfje"));
    const QString status = h.text(prefix + QStringLiteral("_status"));
    const QString mode = h.text(prefix + QStringLiteral("_jsfs"));
    // Worked example: balance 500, due 300, paid 100. Mode 1, status 0: before 500, after 700.
    // Mode 1, status 1: before 300, after 500. Any other mode or status leaves both at 500.
    double before = balance;
    double after = balance;
    if (mode == QLatin1String("1")) {
        if (status == QLatin1String("0"))
            after = balance + due - paid;
        else if (status == QLatin1String("1"))
            before = balance - due + paid;
    }
    // Both values are rounded with roundTotal before they become text.
    v[QStringLiteral("khqk")] = numberText(roundTotal(before));
    v[QStringLiteral("ljqkje")] = numberText(roundTotal(after));
}

// Capitals of an amount column, optionally turned round (sales returns print positive amounts).
QString amountCapitals(const RowValues& h, const QString& field, bool negate)
{
    // No header gives an empty text rather than the capitals of zero.
    if (!h.found())
        return {};
    if (!negate)
        return capitals(h.text(field));
    // Negation goes through the number: -120.5 becomes 120.5 and only then is written in capitals.
    return capitals(numberText(-1 * h.number(field)));
}

} // namespace

// Everything up to commit runs inside one TransactionGuard, so the scratch rows and the log entry
// are written together; an unknown kind returns before writeLog and commit.
PrintLinesQuery getPrintLinesSql(const QString& djh, const QString& kind)
{
    const QString dysx = gParams.value(QStringLiteral("cs_dysx"));
    const QString op = gSession.a_name;
    PrintLinesQuery out;
    QString log;

    TransactionGuard tx;
    if (kind == QLatin1String("XS")) {
        log = QStringLiteral("打印商品销售单");
        // rowsPerPage may throw here, before any scratch row is written.
        const int k = rowsPerPage(QStringLiteral("cs_cs005"));
        if (k > 0) {
            fillPrintRows(QStringLiteral("jxc_lsxssp"), djh, k);
            // The inner select keeps only lines with ls_dzl > 0; args follow the placeholders, the
            // document number of the inner select first and then the operator of the outer where.
            out.sql = QStringLiteral("select y.* from jxc_tempspxf x left join (select a.*,") + kSaleName
                      + QStringLiteral(",b.gg_name,b.color_name,a.ls_dj*ls_dzl as sj,b.g_sccs,b.hj_name,b.g_bz,c.gc_name,"
                                       "b.g_sj5,b.dw_name2,b.g_zhxs as zhxs2,b.g_kc from jxc_lsxssp a,jxc_goods b,"
                                       "jxc_goodsclass c where a.ls_dzl>0 and a.g_sn=b.g_sn and b.gc_sn=c.gc_sn "
                                       "and a.gl_djh=?) y on x.rid=y.id where x.a_name=? ")
                      + orderOfPaddedLines(dysx);
            out.args = {djh, op};
        } else {
            // Without padding there is no ls_dzl filter, so every line of the document is listed;
            // sj is the line's price times ls_dzl.
            out.sql = QStringLiteral("select a.*,") + kSaleName
                      + QStringLiteral(",b.gg_name,b.color_name,a.ls_dj*ls_dzl as sj,b.g_sccs,b.hj_name,b.g_bz,c.gc_name,"
                                       "b.g_sj5,b.dw_name2,b.g_zhxs as zhxs2,b.g_kc from jxc_lsxssp a,jxc_goods b,"
                                       "jxc_goodsclass c where a.g_sn=b.g_sn and b.gc_sn=c.gc_sn and a.gl_djh=? ")
                      + orderOfLines(dysx);
            out.args = {djh};
        }
    } else if (kind == QLatin1String("CJ")) {
        log = QStringLiteral("打印采购进货单");
        const int k = rowsPerPage(QStringLiteral("cs_cs006"));
        if (k > 0) {
            fillPrintRows(QStringLiteral("jxc_jhsp"), djh, k);
            // Padded purchase receipt: only lines with a goods number are joined onto the scratch
            // rows.
            out.sql = QStringLiteral("select y.* from jxc_tempspxf x left join (select a.*,b.g_name,b.gg_name,"
                                     "b.color_name,b.g_sccs,b.hj_name,b.g_bz,c.gc_name from jxc_jhsp a,jxc_goods b,"
                                     "jxc_goodsclass c where a.g_sn=b.g_sn and a.g_sn<>'' and b.gc_sn=c.gc_sn "
                                     "and a.gl_djh=?) y on x.rid=y.id where x.a_name=? ")
                      + orderOfPaddedLines(dysx);
            out.args = {djh, op};
        } else {
            out.sql = QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name,b.g_sccs,b.hj_name,b.g_bz,c.gc_name "
                                     "from jxc_jhsp a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and a.g_sn<>'' "
                                     "and b.gc_sn=c.gc_sn and a.gl_djh=? ")
                      + orderOfLines(dysx);
            out.args = {djh};
        }
    } else if (kind == QLatin1String("XT")) {
        log = QStringLiteral("打印顾客退货单");
        // Sales returns always print in line order and are never padded, whatever cs_dysx says.
        out.sql = QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name,b.g_sccs,b.hj_name,b.g_bz,c.gc_name,b.g_sj5 "
                                 "from jxc_xsthsp a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and b.gc_sn=c.gc_sn "
                                 "and a.gl_djh=? order by a.id");
        out.args = {djh};
    } else if (kind == QLatin1String("CT")) {
        log = QStringLiteral("打印采购退货单");
        out.sql = QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name,b.g_sccs,b.hj_name,b.g_bz,b.g_sccs,c.gc_name "
                                 "from jxc_thsp a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and a.g_sn<>'' "
                                 "and b.gc_sn=c.gc_sn and a.gl_djh=? order by a.id");
        out.args = {djh};
    } else if (kind == QLatin1String("PD")) {
        log = QStringLiteral("打印库存盘点单");
        // Stocktaking lines take their columns from stocktakingLineColumns and come out newest
        // line first.
        out.sql = QStringLiteral("select %1,b.g_name,b.dw_name,b.gg_name,b.color_name,b.hj_name "
                                 "from jxc_kcpdsp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? order by a.id desc")
                      .arg(stocktakingLineColumns());
        out.args = {djh};
    } else if (kind == QLatin1String("SC") || kind == QLatin1String("ST")) {
        // Production receipts and returns share the jxc_scrksp lines; only the log text tells them
        // apart. Department issue and return below do the same over jxc_bmlysp.
        log = kind == QLatin1String("SC") ? QStringLiteral("打印生产入库单") : QStringLiteral("打印生产退回单");
        out.sql = QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name,b.g_sccs,b.hj_name,b.g_bz,c.gc_name "
                                 "from jxc_scrksp a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn "
                                 "and b.gc_sn=c.gc_sn and a.gl_djh=? order by a.id");
        out.args = {djh};
    } else if (kind == QLatin1String("LY") || kind == QLatin1String("LT")) {
        log = kind == QLatin1String("LY") ? QStringLiteral("打印部门领用单") : QStringLiteral("打印部门退回单");
        out.sql = QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name,b.hj_name,b.g_bz,c.gc_name "
                                 "from jxc_bmlysp a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn "
                                 "and b.gc_sn=c.gc_sn and a.gl_djh=? order by a.id");
        out.args = {djh};
    } else {
        return {}; // not a kind that prints lines
    }
    writeLog(log);
    tx.commit();
    // After commit: when the document kind declares a base-quantity field, a template sum of the
    // line quantity adds that base field instead, and dw_name is named as the unit column.
    if (const TDocKind* k = findDocKind(kind); k && !k->lineBaseQty.isEmpty()) {
        out.sumFields.insert(k->lineQty, k->lineBaseQty);
        out.unitField = QStringLiteral("dw_name");
    }
    return out;
}

bool printVariablesClearFirst(const QString& kind)
{
    // These four kinds empty the map before filling it; the rest keep what the caller put in.
    return kind == QLatin1String("cgjh") || kind == QLatin1String("cgth") || kind == QLatin1String("spxs")
           || kind == QLatin1String("xsth");
}

// The company fields are set for every kind; a kind not handled below gets only those.
void setPrintVariables(QMap<QString, QString>& variables, const QString& djh, const QString& kind)
{
    QMap<QString, QString>& v = variables;
    if (printVariablesClearFirst(kind))
        v.clear();
    setCompany(v);

    if (kind == QLatin1String("cgjh")) {
        // With no matching header row every header field, the supplier fields and the capitals
        // come out empty.
        const RowValues h(QStringLiteral("select * from jxc_jhd where gl_djh=? order by id limit 1"), {djh});
        v[QStringLiteral("jhDate")] = h.text(QStringLiteral("j_jhrq"));
        v[QStringLiteral("Note")] = h.text(QStringLiteral("j_note"));
        v[QStringLiteral("checker")] = h.text(QStringLiteral("j_checker"));
        v[QStringLiteral("chkrq")] = h.text(QStringLiteral("j_chkrq"));
        v[QStringLiteral("xxyh")] = h.text(QStringLiteral("j_yhje"));
        v[QStringLiteral("xxyf")] = h.text(QStringLiteral("j_yfje"));
        v[QStringLiteral("xxsf")] = h.text(QStringLiteral("j_sfje"));
        v[QStringLiteral("aName")] = h.text(QStringLiteral("a_name"));
        v[QStringLiteral("gldjh2")] = h.text(QStringLiteral("gl_djh2"));
        setSupplier(v, h.text(QStringLiteral("ghs_sn")));
        v[QStringLiteral("yf")] = amountCapitals(h, QStringLiteral("j_yfje"), false);
        v[QStringLiteral("sf")] = amountCapitals(h, QStringLiteral("j_sfje"), false);
    } else if (kind == QLatin1String("cgth")) {
        // The purchase return sets no discount, amount, operator or second-number fields, unlike
        // the receipt.
        const RowValues h(QStringLiteral("select * from jxc_thd where gl_djh=? order by id limit 1"), {djh});
        v[QStringLiteral("jhDate")] = h.text(QStringLiteral("th_thrq"));
        v[QStringLiteral("Note")] = h.text(QStringLiteral("th_note"));
        v[QStringLiteral("checker")] = h.text(QStringLiteral("th_checker"));
        v[QStringLiteral("chkrq")] = h.text(QStringLiteral("th_chkrq"));
        setSupplier(v, h.text(QStringLiteral("ghs_sn")));
        // a purchase return prints its stored negative amounts
        v[QStringLiteral("yf")] = amountCapitals(h, QStringLiteral("th_yfje"), false);
        v[QStringLiteral("sf")] = amountCapitals(h, QStringLiteral("th_sfje"), false);
    } else if (kind == QLatin1String("spxs")) {
        // The prefix "ls" makes setBalances read ls_yfje, ls_sfje, ls_status and ls_jsfs from this
        // header.
        const RowValues h(QStringLiteral("select * from jxc_lsxsd where gl_djh=? order by id limit 1"), {djh});
        v[QStringLiteral("jhDate")] = h.text(QStringLiteral("ls_xsrq"));
        v[QStringLiteral("Note")] = h.text(QStringLiteral("ls_note"));
        v[QStringLiteral("xxyh")] = h.text(QStringLiteral("ls_yhje"));
        v[QStringLiteral("xxyf")] = h.text(QStringLiteral("ls_yfje"));
        v[QStringLiteral("xxsf")] = h.text(QStringLiteral("ls_sfje"));
        v[QStringLiteral("aName")] = h.text(QStringLiteral("a_name"));
        v[QStringLiteral("checker")] = h.text(QStringLiteral("ls_checker"));
        v[QStringLiteral("chkrq")] = h.text(QStringLiteral("ls_chkrq"));
        v[QStringLiteral("gldjh2")] = h.text(QStringLiteral("gl_djh2"));
        v[QStringLiteral("yf")] = amountCapitals(h, QStringLiteral("ls_yfje"), false);
        v[QStringLiteral("sf")] = amountCapitals(h, QStringLiteral("ls_sfje"), false);
        setBalances(v, h, QStringLiteral("ls"));
        setCustomer(v, h.text(QStringLiteral("kh_sn")), true);
    } else if (kind == QLatin1String("xsth")) {
        // Same header reading as a sale but with prefix "th" and without the customer's note.
        const RowValues h(QStringLiteral("select * from jxc_xsthd where gl_djh=? order by id limit 1"), {djh});
        v[QStringLiteral("jhDate")] = h.text(QStringLiteral("th_xsrq"));
        v[QStringLiteral("Note")] = h.text(QStringLiteral("th_note"));
        v[QStringLiteral("checker")] = h.text(QStringLiteral("th_checker"));
        v[QStringLiteral("chkrq")] = h.text(QStringLiteral("th_chkrq"));
        setCustomer(v, h.text(QStringLiteral("kh_sn")), false);
        // a sales return prints its amounts turned positive
        v[QStringLiteral("yf")] = amountCapitals(h, QStringLiteral("th_yfje"), true);
        v[QStringLiteral("sf")] = amountCapitals(h, QStringLiteral("th_sfje"), true);
        setBalances(v, h, QStringLiteral("th"));
    } else if (kind == QLatin1String("scrk")) {
        // The inner join to the department means a header whose department code has no jxc_dept
        // row finds no row, and all its fields print empty.
        const RowValues h(QStringLiteral("select a.*,c.de_name from jxc_scrkd a,jxc_dept c where a.de_sn=c.de_sn "
                                         "and a.gl_djh=? order by a.id limit 1"),
                          {djh});
        v[QStringLiteral("jhDate")] = h.text(QStringLiteral("sc_rq"));
        v[QStringLiteral("deName")] = h.text(QStringLiteral("de_name"));
        v[QStringLiteral("checker")] = h.text(QStringLiteral("sc_checker"));
        v[QStringLiteral("chkrq")] = h.text(QStringLiteral("sc_chkrq"));
        v[QStringLiteral("Note")] = h.text(QStringLiteral("sc_note"));
    } else if (kind == QLatin1String("bmly")) {
        const RowValues h(QStringLiteral("select a.*,c.de_name from jxc_bmlyd a,jxc_dept c where a.de_sn=c.de_sn "
                                         "and a.gl_djh=? order by a.id limit 1"),
                          {djh});
        v[QStringLiteral("jhDate")] = h.text(QStringLiteral("ly_rq"));
        v[QStringLiteral("deName")] = h.text(QStringLiteral("de_name"));
        v[QStringLiteral("checker")] = h.text(QStringLiteral("ly_checker"));
        v[QStringLiteral("chkrq")] = h.text(QStringLiteral("ly_chkrq"));
        v[QStringLiteral("Note")] = h.text(QStringLiteral("ly_note"));
    } else if (kind == QLatin1String("kcpd")) {
        // Stocktaking sets only the date and the note.
        const RowValues h(QStringLiteral("select * from jxc_kcpd where gl_djh=? order by id limit 1"), {djh});
        v[QStringLiteral("jhDate")] = h.text(QStringLiteral("pd_rq"));
        v[QStringLiteral("Note")] = h.text(QStringLiteral("pd_note"));
    }
}
