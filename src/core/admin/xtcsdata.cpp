#include "core/admin/xtcsdata.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/db/schema.h"
#include "core/common/text.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

TXtcsFlag flag(const char* control, const char* column, const char* caption)
{
    return {QString::fromLatin1(control), QString::fromLatin1(column), QString::fromUtf8(caption)};
}

bool fieldBool(const QSqlRecord& r, const QString& column)
{
    const QVariant v = r.value(column);
    if (v.isNull())
        return false;
    const QString t = v.toString();
    return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

int fieldInt(const QSqlRecord& r, const QString& column)
{
    return int(r.value(column).toDouble());
}

// Integer of an edit's text; anything that is no number counts as 0.
int editInt(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString firstChars(const QString& text, int n)
{
    return text.left(n);
}

} // namespace

const QList<TXtcsFlag>& xtcsFlags()
{
    static const QList<TXtcsFlag> list = {
        flag("chkXgdj", "cs_xgdj", "销售时允许修改销售单价"),
        flag("chkKc", "cs_kc", "库存为零时允许采购退货、销售"),
        flag("chkCt", "cs_ct", "采购退货时只能退该供货商供应的商品"),
        flag("chkXt", "cs_xt", "销售退货时只能退向该客户销售过的商品"),
        flag("chkSpbh", "cs_spbh", "增加商品基本信息时按流水自动编号"),
        flag("chkPyjm", "cs_pyjm", "增加商品基本信息时按拼音简码编号"),
        flag("chkEmploy", "cs_employ", "采购时显示当前供货商历史信息"),
        flag("chkActivate", "cs_activate", "销售时显示当前客户历史信息"),
        flag("chkShdj", "cs_shdj", "单据保存后直接审核(选中后审核权限将被忽略)"),
        flag("chkDjzddy", "cs_djzddy", "销售单据保存时自动打印"),
        flag("chkDjzddycg", "cs_cs016", "采购单保存时自动打印"),
        flag("chkKhyfk", "cs_cs001", "客户预付款不足时给出提醒"),
        flag("chkJhzk", "cs_jhzk", "启用商品折扣功能"),
        flag("chkXsdhs", "cs_cs015", "销售单使用固定"),
        flag("chkCgdhs", "cs_cs019", "采购单使用固定"),
        flag("chkXscbj", "cs_cs002", "销售时允许修改销售成本价"),
        flag("chkJxchzje", "cs_cs023", "进销存汇总表显示差额"),
        flag("chkYs", "cs_ys", "在商品信息中加入颜色信息"),
        flag("chkHuojia", "cs_huojia", "在商品信息中加入货架信息"),
        flag("chkChandi", "cs_chandi", "在商品信息中加入产地信息"),
        flag("chkPossk", "cs_possk", "出入库时显示商品备注信息"),
        flag("chkTx", "cs_tx", "程序启动时弹出提醒窗口"),
        flag("chkMryt", "cs_mryt", "程序启动时显示每日一贴"),
        flag("chkTmzdsc", "cs_tmzdsc", "选择商品时，双击商品可以自动选择"),
        flag("chkBcqdy", "cs_bcqdy", "单据保存之前不能打印"),
        flag("chkHcj", "cs_hcj", "选择商品时，按回车键开始查询"),
        flag("chkDjpfj", "cs_cs013", "启用商品等级批发价(1--5级)"),
        flag("chkXstime", "cs_cs014", "销售单日期记录到分秒"),
        flag("chkFzdw", "cs_fzdw", "启用商品辅助单位、一品多码功能"),
        flag("chkFzdwsl", "cs_cs003", "商品库存中显示第一个辅助单位的数量"),
        flag("chkBarcode", "cs_barcode", "同一条码重复扫描时数量自动累加"),
        flag("chkYsdh", "cs_ysdh", "采购进货或销售时有原始单号"),
        flag("chkGhsKhlh", "cs_cs021", "启用供货商、客户料号"),
        flag("chkZjews", "cs_zjews", "合计金额保留"),
    };
    return list;
}

const QList<TXtcsChoice>& xtcsChoices()
{
    static const QList<TXtcsChoice> list = {
        {QStringLiteral("comCgdj"), QStringLiteral("cs_cgdj"), QStringLiteral("采购进货、采购退货的单价显示为："), QString(),
         {QStringLiteral("平均进价"), QStringLiteral("最近进价"), QStringLiteral("预设进价")}},
        {QStringLiteral("comXsdj"), QStringLiteral("cs_xsdj"), QStringLiteral("销售时默认销售价格显示为："), QString(),
         {QStringLiteral("预设售价"), QStringLiteral("该客户上次售价")}},
        {QStringLiteral("comDjrq"), QStringLiteral("cs_djrq"), QStringLiteral("采购、销售单据日期默认为"), QString(),
         {QStringLiteral("系统日期"), QStringLiteral("上单日期")}},
        {QStringLiteral("comDysx"), QStringLiteral("cs_dysx"), QStringLiteral("采购单、销售单商品打印顺序"), QString(),
         {QStringLiteral("默认顺序"), QStringLiteral("商品编号顺序"), QStringLiteral("商品名称顺序")}},
        {QStringLiteral("comXsjgts"), QStringLiteral("cs_xsjgts"), QStringLiteral("应收应付与实收实付之间的差额用"),
         QStringLiteral("平衡"), {QStringLiteral("平摊法"), QStringLiteral("优惠商品")}},
        {QStringLiteral("comActivatets"), QStringLiteral("cs_activatets"), QStringLiteral("支付方式默认为"), QString(),
         {QStringLiteral("实付结算"), QStringLiteral("余额记帐")}},
        {QStringLiteral("comCgje"), QStringLiteral("cs_cgje"), QStringLiteral("采购进货实付金额默认为"), QString(),
         {QStringLiteral("应付金额"), QStringLiteral("零")}},
        {QStringLiteral("comXsje"), QStringLiteral("cs_xsje"), QStringLiteral("商品销售实收金额默认为"), QString(),
         {QStringLiteral("应收金额"), QStringLiteral("零")}},
        {QStringLiteral("comFontSize"), QStringLiteral("cs_cs031"), QStringLiteral("界面字体大小："), QString(),
         {QStringLiteral("8号(最佳)"), QStringLiteral("9号"), QStringLiteral("10号"), QStringLiteral("11号(不推荐)"),
          QStringLiteral("12号(不推荐)")}},
    };
    return list;
}

TRecord loadXtcsValues()
{
    TRecord v;
    const auto put = [&v](const QString& column, const QVariant& value) { v.set(column, value); };
    if (const auto r = readRecord(QStringLiteral("select c_name,c_jc,c_tele,c_lxr,c_address from jxc_company order by id limit 1"))) {
        for (const QString& c : r->columns())
            put(c, r->text(c));
    }
    QSqlRecord r;
    {
        QSqlQuery q = selectRows(QStringLiteral("select * from jxc_xtcs order by id limit 1"));
        if (q.next())
            r = q.record();
    }
    if (!r.isEmpty()) {
        for (const TXtcsFlag& f : xtcsFlags())
            put(f.column, fieldBool(r, f.column) ? 1 : 0);
        for (const TXtcsChoice& c : xtcsChoices())
            put(c.column, fieldInt(r, c.column));
        for (const char* column : {"cs_xsws", "cs_cbjs", "cs_jews", "cs_cs005", "cs_cs006"})
            put(QString::fromLatin1(column), QString::number(fieldInt(r, QString::fromLatin1(column))));
        put(QStringLiteral("cs_zdzk"), numberText(r.value(QStringLiteral("cs_zdzk")).toDouble()));
        put(QStringLiteral("cs_hbfh"), variantText(r.value(QStringLiteral("cs_hbfh"))));
        put(QStringLiteral("cs_wxzf"), fieldBool(r, QStringLiteral("cs_wxzf")) ? 1 : 0);
        put(QStringLiteral("cs_mchid"), variantText(r.value(QStringLiteral("cs_mchid"))));
        put(QStringLiteral("cs_key"), variantText(r.value(QStringLiteral("cs_key"))));
        put(QStringLiteral("cs_gateway"), variantText(r.value(QStringLiteral("cs_gateway"))));
    }
    {
        QSqlQuery q = selectRows(QStringLiteral("select * from jxc_email order by id limit 1"));
        if (q.next()) {
            const QSqlRecord m = q.record();
            put(QStringLiteral("e_lx"), fieldInt(m, QStringLiteral("e_lx")));
            put(QStringLiteral("e_smtp"), variantText(m.value(QStringLiteral("e_smtp"))));
            put(QStringLiteral("e_sqpwd"), variantText(m.value(QStringLiteral("e_sqpwd"))));
            put(QStringLiteral("e_email"), variantText(m.value(QStringLiteral("e_email"))));
            for (int i = 1; i <= 4; ++i)
                put(QStringLiteral("e_fj%1").arg(i), fieldBool(m, QStringLiteral("e_fj%1").arg(i)) ? 1 : 0);
        }
    }
    return v;
}

QString validateMailSettings(int kind, const QString& smtp, const QString& code, const QString& email)
{
    if (kind == 0)
        return {};
    const QString address = email.trimmed();
    if (address.isEmpty())
        return QStringLiteral("邮箱地址必须输入！");
    if (!address.contains(QLatin1Char('@')) || !address.contains(QLatin1Char('.')))
        return QStringLiteral("邮箱地址不对，请重新输入！");
    if (kind == 1) {
        if (smtp.trimmed().isEmpty() || code.trimmed().isEmpty())
            return QStringLiteral("SMTP邮件服务器和邮箱授权密码必须输入！");
        if (!smtp.trimmed().contains(QLatin1Char('.')))
            return QStringLiteral("SMTP邮件服务器不正确，请重新输入！");
    }
    return {};
}

TOutcome validateXtcs(const TRecord& v)
{
    if (v.text(QStringLiteral("c_name")).trimmed().isEmpty() || v.text(QStringLiteral("c_jc")).trimmed().isEmpty())
        return TOutcome::refused(QStringLiteral("公司信息必须填写！"));
    return TOutcome::fromRefusal(validateMailSettings(v.value(QStringLiteral("e_lx")).toInt(), v.text(QStringLiteral("e_smtp")),
                                                      v.text(QStringLiteral("e_sqpwd")), v.text(QStringLiteral("e_email"))));
}

int forceDecimals(const QString& text)
{
    const int n = editInt(text);
    return n < 0 ? 0 : (n > 8 ? 8 : n);
}

void saveXtcsValues(TRecord& v)
{
    const auto text = [&v](const char* column) { return v.text(QString::fromLatin1(column)); };
    const auto on = [&v](const QString& column) { return fromSql<bool>(v.value(column)); };
    const int xsws = forceDecimals(text("cs_xsws"));
    const int cbjs = forceDecimals(text("cs_cbjs"));
    const int jews = forceDecimals(text("cs_jews"));
    v.set(QStringLiteral("cs_xsws"), QString::number(xsws));
    v.set(QStringLiteral("cs_cbjs"), QString::number(cbjs));
    v.set(QStringLiteral("cs_jews"), QString::number(jews));
    const QString employDate = getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs order by id limit 1"));

    TWriteUnit tx({QStringLiteral("jxc_company"), QStringLiteral("jxc_xtcs"), QStringLiteral("jxc_email")});

    execSql(QStringLiteral("update jxc_company set c_name=?,c_jc=?,c_tele=?,c_lxr=?,c_address=?"),
            {firstChars(safeTextLite(text("c_name").trimmed()), 64), firstChars(safeTextLite(text("c_jc").trimmed()), 16),
             safeTextLite(text("c_tele").trimmed()), safeTextLite(text("c_lxr").trimmed()),
             firstChars(safeTextLite(text("c_address").trimmed()), 128)});

    // The parameters row is replaced whole: columns the form does not show are left empty.
    TRecord row;
    for (const TXtcsFlag& f : xtcsFlags()) {
        bool flagOn = on(f.column);
        if (f.column == QLatin1String("cs_cs003"))
            flagOn = flagOn && on(QStringLiteral("cs_fzdw"));
        row.set(f.column, flagOn ? 1 : 0);
    }
    for (const TXtcsChoice& c : xtcsChoices())
        row.set(c.column, v.value(c.column).toInt());
    double zdzk = 0;
    if (on(QStringLiteral("cs_jhzk"))) {
        bool ok = false;
        zdzk = QLocale::c().toDouble(text("cs_zdzk").trimmed(), &ok);
        if (!ok || zdzk < 0)
            zdzk = 0;
    }
    row.set(QStringLiteral("cs_zdzk"), zdzk);
    row.set(QStringLiteral("cs_cs005"), on(QStringLiteral("cs_cs015")) ? editInt(text("cs_cs005")) : 0);
    row.set(QStringLiteral("cs_cs006"), on(QStringLiteral("cs_cs019")) ? editInt(text("cs_cs006")) : 0);
    row.set(QStringLiteral("cs_xsws"), xsws);
    row.set(QStringLiteral("cs_cbjs"), cbjs);
    row.set(QStringLiteral("cs_jews"), on(QStringLiteral("cs_zjews")) ? jews : 0);
    row.set(QStringLiteral("cs_hbfh"), text("cs_hbfh").trimmed());
    row.set(QStringLiteral("cs_employdate"), employDate);
    row.set(QStringLiteral("cs_wxzf"), on(QStringLiteral("cs_wxzf")) ? 1 : 0);
    row.set(QStringLiteral("cs_mchid"), text("cs_mchid").trimmed());
    row.set(QStringLiteral("cs_key"), text("cs_key").trimmed());
    row.set(QStringLiteral("cs_gateway"), text("cs_gateway").trimmed());

    execSql(QStringLiteral("delete from jxc_xtcs"));
    insertRecord(QStringLiteral("jxc_xtcs"), row);

    const int mailKind = v.value(QStringLiteral("e_lx")).toInt();
    const bool mailOn = mailKind != 0;
    bool fj[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        fj[i] = mailOn && on(QStringLiteral("e_fj%1").arg(i + 1));
        any = any || fj[i];
    }
    const SqlArgs mailArgs{text("e_smtp").trimmed(), text("e_sqpwd").trimmed(), text("e_email").trimmed(), mailKind,
                           fj[0] ? 1 : 0, fj[1] ? 1 : 0, fj[2] ? 1 : 0, fj[3] ? 1 : 0, (mailOn && any) ? 1 : 0};
    if (getSqlValue(QStringLiteral("select count(*) from jxc_email")).toInt() == 0) {
        execSql(QStringLiteral("insert into jxc_email (e_smtp,e_sqpwd,e_email,e_lx,e_fj1,e_fj2,e_fj3,e_fj4,e_send,"
                               "e_fj5,e_fj6,e_fj7,e_fj8,e_fj9,e_date) values (?,?,?,?,?,?,?,?,?,0,0,0,0,0,'')"),
                mailArgs);
    } else {
        execSql(QStringLiteral("update jxc_email set e_smtp=?,e_sqpwd=?,e_email=?,e_lx=?,e_fj1=?,e_fj2=?,e_fj3=?,e_fj4=?,"
                               "e_send=?,e_fj9=0,e_date=''"),
                mailArgs);
    }
    tx.commit();
}

void restoreDefaultParameters()
{
    const QString schemaDate = getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs order by id limit 1"));
    TransactionGuard tx;
    createXtcsTable();
    execSql(QStringLiteral("update jxc_xtcs set cs_employdate=?"), {schemaDate});
    tx.commit();
}

QString databaseSpaceText()
{
    double bytes = 0;
    if (const QString sizeSql = databaseSizeSql(sqlEngine(accountDb())); !sizeSql.isEmpty()) {
        bytes = getSqlValue(sizeSql).toDouble();
    } else {
        const QFileInfo file(accountDb().databaseName());
        bytes = file.exists() ? double(file.size()) : 0;
    }
    if (bytes <= 0)
        return {};
    const QString size = bytes >= 1024.0 * 1024.0 ? QString::number(bytes / (1024.0 * 1024.0), 'f', 2) + QStringLiteral(" MB")
                                                    : QString::number(bytes / 1024.0, 'f', 2) + QStringLiteral(" KB");
    return QStringLiteral("当前已用数据库空间为：") + size;
}
