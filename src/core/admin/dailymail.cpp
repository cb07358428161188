#include "core/admin/dailymail.h"

#include "core/reports/stockquery.h"


namespace {

QString sheetSql(int flag)
{
    switch (flag) {
    case 0:
        // audited sales of known customers, per goods item, with the goods' current stock; the
        // quantity in the goods' base unit (ls_zsl), since lines in a case unit and in pieces mix
        return QStringLiteral(
            "select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from jxc_goods a,"
            "(select d.g_sn,sum(d.ls_zsl) as sl,sum(d.ls_zje) as zje from jxc_lsxssp d,jxc_lsxsd f,jxc_khxx e "
            "where f.kh_sn=e.kh_sn and d.gl_djh=f.gl_djh and f.ls_status=1 and f.ls_xsrq>=? and f.ls_xsrq<=? "
            "group by d.g_sn) b where a.g_sn=b.g_sn order by a.id");
    case 1:
        return QStringLiteral("select * from jxc_goodslist where gl_djh<>'' and gl_kdrq>=? and gl_kdrq<=? and "
                              "(gl_flag='xs' or gl_flag='ly') order by id desc");
    default:
        return QStringLiteral("select * from jxc_goodslist where gl_djh<>'' and gl_kdrq>=? and gl_kdrq<=? and "
                              "(gl_flag='cj' or gl_flag='sc') order by id desc");
    }
}

} // namespace

std::optional<TDailyMailSettings> dailyMailSettings()
{
    const std::optional<TRecord> r = readRecord(QStringLiteral("select * from jxc_email order by id limit 1"));
    if (!r)
        return std::nullopt;
    TDailyMailSettings s;
    s.kind = r->text(QStringLiteral("e_lx")).toInt();
    s.email = r->text(QStringLiteral("e_email")).trimmed();
    s.smtp = r->text(QStringLiteral("e_smtp"));
    s.code = r->text(QStringLiteral("e_sqpwd"));
    s.sentOn = r->text(QStringLiteral("e_date"));
    for (int i = 0; i < 4; ++i)
        s.sheets[i] = fromSql<bool>(r->value(QStringLiteral("e_fj%1").arg(i + 1)));
    return s;
}

void markDailyMailSent(const QString& day)
{
    TWriteUnit w({QStringLiteral("jxc_email")});
    PreparedSql(QStringLiteral("update jxc_email set e_date=?")).exec({day});
    w.commit();
}

QList<TRecord> dailyMailSheetRows(int sheet, const QDate& today)
{
    // the stock workbook is the stock query's list as the window shows it with no filter
    if (sheet == 3)
        return stockQueryRows();
    const QString yesterday = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const SqlArgs args{yesterday, yesterday + QStringLiteral(" 23:59:59")};
    return readRecords(sheetSql(sheet), args);
}
