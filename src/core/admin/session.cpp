/*
 * Holds the single instance of each piece of shared state and fills it from the open account
 * database. loadSystemParameters runs in a fixed order: the company row, then the jxc_xtcs row
 * column by column, then clamping and deriving the decimal counts, then rights-based template
 * names, the jxc_backup copy and the mail flag. The parameter and mail reads catch DbError and
 * keep or reset their values. The company and backup reads do not catch it here. gParams is
 * overwritten field by field rather than rebuilt, so a reload keeps any parameter that a row fails
 * to supply.
 */
#include "core/admin/session.h"

#include "core/db/dbo.h"
#include "core/admin/rights.h"

#include <QDate>
#include <QSqlRecord>

TProductInfo gProduct;
TSessionInfo gSession;
TCompanyInfo gCompany;
TSystemParameters gParams;
TReportTemplates gTemplates;
TBackupSettings gBackup;
TFormHandOff gHandOff;

QString TSystemParameters::value(const QString& column) const
{
    return values.value(column);
}

bool TSystemParameters::on(const QString& column) const
{
    // A column absent from the loaded row reads as "", so it counts as off.
    return isParamOn(values.value(column));
}

bool isParamOn(const QString& text)
{
    // For example "1", "True" or "-1" are on, while "", "0" and "False" are off. The comparison is
    // exact text.
    return !text.isEmpty() && text != QLatin1String("0") && text != QLatin1String("False");
}

void setProductInfo()
{
    gProduct.webSite = QStringLiteral("https://www.brelvik.example");
    gProduct.telephone = QStringLiteral("400-000-0000");
    gProduct.companyName = QStringLiteral("Brelvik软件有限公司");
    gProduct.brandName = QStringLiteral("Brelvik软件");
    gProduct.shortBrand = QStringLiteral("Brelvik");
    gProduct.version = QStringLiteral("2022V1");
}

namespace {

// Columns of jxc_xtcs in the order they are loaded; a column that fails stops the load, and
// that and every later parameter keep their earlier values.
enum class Kind { Text, Int, FontSize };
struct ParamCol
{
    const char* name;
    Kind kind;
};

// The Int branch below treats every Int column other than cs_xsws as cs_cbjs. FontSize is used by
// cs_cs031 alone.
const ParamCol kParamOrder[] = {
    {"cs_cgdj", Kind::Text}, {"cs_xsdj", Kind::Text}, {"cs_xgdj", Kind::Text}, {"cs_kc", Kind::Text},
    {"cs_ysdh", Kind::Text}, {"cs_spbh", Kind::Text}, {"cs_hcj", Kind::Text}, {"cs_ct", Kind::Text},
    {"cs_xt", Kind::Text}, {"cs_shdj", Kind::Text}, {"cs_tx", Kind::Text}, {"cs_mryt", Kind::Text},
    {"cs_djrq", Kind::Text}, {"cs_dysx", Kind::Text}, {"cs_cs001", Kind::Text}, {"cs_cs002", Kind::Text},
    {"cs_hbfh", Kind::Text}, {"cs_cs013", Kind::Text}, {"cs_cs014", Kind::Text}, {"cs_cs005", Kind::Text},
    {"cs_cs021", Kind::Text}, {"cs_cs006", Kind::Text}, {"cs_bcqdy", Kind::Text}, {"cs_cs016", Kind::Text},
    {"cs_djzddy", Kind::Text}, {"cs_tmzdsc", Kind::Text}, {"cs_barcode", Kind::Text}, {"cs_zjews", Kind::Text},
    {"cs_jews", Kind::Text}, {"cs_xsws", Kind::Int}, {"cs_cbjs", Kind::Int}, {"cs_pyjm", Kind::Text},
    {"cs_possk", Kind::Text}, {"cs_ys", Kind::Text}, {"cs_huojia", Kind::Text}, {"cs_chandi", Kind::Text},
    {"cs_xsjgts", Kind::Text}, {"cs_activatets", Kind::Text}, {"cs_activate", Kind::Text}, {"cs_employ", Kind::Text},
    {"cs_cs031", Kind::FontSize}, {"cs_cs023", Kind::Text}, {"cs_wxzf", Kind::Text}, {"cs_mchid", Kind::Text},
    {"cs_key", Kind::Text}, {"cs_cgje", Kind::Text}, {"cs_xsje", Kind::Text}, {"cs_fzdw", Kind::Text},
    {"cs_cs003", Kind::Text}, {"cs_jhzk", Kind::Text}, {"cs_zdzk", Kind::Text}, {"cs_gateway", Kind::Text},
};

// Bit columns come back as 1/0; text columns as they are.
QString fieldText(const QSqlRecord& rec, int idx)
{
    return variantText(rec.value(idx));
}

void loadCompany()
{
    // Only the first row is read. c starts empty, so a database with no company row clears what an
    // earlier set left in gCompany.
    QSqlQuery& q = openSelect(QStringLiteral("select * from jxc_company"));
    TCompanyInfo c;
    if (q.next()) {
        const QSqlRecord r = q.record();
        c.c_name = fieldText(r, r.indexOf(QStringLiteral("c_name")));
        c.c_tele = fieldText(r, r.indexOf(QStringLiteral("c_tele")));
        c.c_lxr = fieldText(r, r.indexOf(QStringLiteral("c_lxr")));
        c.c_address = fieldText(r, r.indexOf(QStringLiteral("c_address")));
        c.c_jc = fieldText(r, r.indexOf(QStringLiteral("c_jc")));
    }
    q.finish();
    gCompany = c;
}

void loadParameterRow()
{
    QSqlQuery* q = nullptr;
    try {
        // A missing table or failed select leaves every parameter as it was.
        q = &openSelect(QStringLiteral("select * from jxc_xtcs"));
    } catch (const DbError&) {
        return;
    }
    if (!q->next()) {
        q->finish();
        return;
    }
    const QSqlRecord r = q->record();
    for (const ParamCol& col : kParamOrder) {
        const QString name = QString::fromLatin1(col.name);
        const int idx = r.indexOf(name);
        // The loop stops at the first missing column rather than skipping it.
        if (idx < 0)
            break; // an older database: this and every later parameter keep their values
        const QString text = fieldText(r, idx);
        switch (col.kind) {
        case Kind::Text:
            gParams.values[name] = text;
            if (name == QLatin1String("cs_jews"))
                gParams.cs_jews = text;
            break;
        case Kind::Int:
            gParams.values[name] = text;
            if (name == QLatin1String("cs_xsws"))
                gParams.cs_xsws = int(text.toDouble());
            else
                gParams.cs_cbjs = int(text.toDouble());
            break;
        case Kind::FontSize:
            gParams.values[name] = text;
            // Stored as an offset from 8: "2" gives 10, and "" gives 8.
            gParams.fontSize = int(text.toDouble()) + 8;
            break;
        }
    }
    q->finish();
}

} // namespace

void loadSystemParameters()
{
    loadCompany();
    loadParameterRow();

    bool ok = false;
    // cs_jews must parse as an integer in 0..8, else it becomes "2". For example "9" or "x" both
    // become "2".
    const int jews = gParams.cs_jews.toInt(&ok);
    if (gParams.cs_jews.isEmpty() || !ok || jews < 0 || jews > 8)
        gParams.cs_jews = QStringLiteral("2");
    if (gParams.cs_xsws < 0 || gParams.cs_xsws > 8)
        gParams.cs_xsws = 2;
    if (gParams.cs_cbjs < 0 || gParams.cs_cbjs > 8)
        gParams.cs_cbjs = 2;
    // When cs_zjews is off, totals use the money decimals: cs_xsws 3 makes cs_jews "3". This runs
    // after the clamps, so the copied value is already in range.
    if (!gParams.on(QStringLiteral("cs_zjews")))
        gParams.cs_jews = QString::number(gParams.cs_xsws);
    // Keeps the raw map in step with the derived value, so value("cs_jews") and totalDecimals
    // agree.
    gParams.values[QStringLiteral("cs_jews")] = gParams.cs_jews;

    gSession.canSeeJj = checkRight(QStringLiteral("qtcz"), 12);
    gSession.canSeeSj = checkRight(QStringLiteral("qtcz"), 13);
    // Without the right checked for canSeeSj, the "4" variants of both templates are used.
    gTemplates.spxsTemplate = gSession.canSeeSj ? QStringLiteral("spxs.fr3") : QStringLiteral("spxs4.fr3");
    gTemplates.xsthTemplate = gSession.canSeeSj ? QStringLiteral("xsth.fr3") : QStringLiteral("xsth4.fr3");

    {
        QSqlQuery& q = openSelect(QStringLiteral("select * from jxc_backup"));
        // A fresh object, so an empty jxc_backup table resets gBackup to 0 and "".
        TBackupSettings b;
        if (q.next()) {
            const QSqlRecord r = q.record();
            // Hours beyond any sensible interval are kept in range of an int (the timer caps them).
            b.back_sj = int(qBound(-1.0, r.value(QStringLiteral("back_sj")).toDouble(), 1000000.0));
            b.back_auto = fieldText(r, r.indexOf(QStringLiteral("back_auto")));
            b.back_exit = fieldText(r, r.indexOf(QStringLiteral("back_exit")));
            // Both stored forms, "True" and "1", end up as "1" for later comparisons.
            if (b.back_auto == QLatin1String("True"))
                b.back_auto = QStringLiteral("1");
            if (b.back_exit == QLatin1String("True"))
                b.back_exit = QStringLiteral("1");
        }
        q.finish();
        gBackup = b;
    }

    // Not due unless the row below proves it.
    gParams.mailDue = QStringLiteral("0");
    try {
        QSqlQuery& q = openSelect(QStringLiteral("select e_send,e_date from jxc_email"));
        if (q.next()) {
            const QString send = variantText(q.value(0));
            const QString date = variantText(q.value(1));
            // The dates compare as yyyy-MM-dd text, so a stored date sorts earlier only when it is
            // an earlier day in that form. An empty e_date also sorts first and counts as due.
            if (isParamOn(send) && date < QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
                gParams.mailDue = QStringLiteral("1");
        }
        q.finish();
    } catch (const DbError&) {
        // Any database error leaves mail not due.
        gParams.mailDue = QStringLiteral("0");
    }
}
