#include "platform/report/reportlayouts_accounts.h"

#include "platform/report/reportlayouts_lists.h"

namespace {

using C = TRptListColumn;

TRptListLayout registrationList(const QString& file)
{
    const bool customer = file == QLatin1String("yskdjb") || file == QLatin1String("skdjb");
    const bool settlement = file == QLatin1String("skdjb") || file == QLatin1String("fkdjb");
    const QString partnerField = customer ? QStringLiteral("kh_name") : QStringLiteral("ghs_name");
    const QString partnerCaption = customer ? QStringLiteral("客户名称") : QStringLiteral("供货商名称");
    QString title;
    QString amount;
    if (file == QLatin1String("yskdjb")) {
        title = QStringLiteral("应收款登记表");
        amount = QStringLiteral("应收金额");
    } else if (file == QLatin1String("yfkdjb")) {
        title = QStringLiteral("应付款登记表");
        amount = QStringLiteral("应付金额");
    } else if (file == QLatin1String("skdjb")) {
        title = QStringLiteral("收款登记表");
        amount = QStringLiteral("收款金额");
    } else {
        title = QStringLiteral("付款登记表");
        amount = QStringLiteral("付款金额");
    }
    TRptListLayout l;
    l.title = title;
    l.heading = title.split(QString()).join(QLatin1Char(' ')).trimmed();
    l.columns = {C{QStringLiteral("gl_djh"), QStringLiteral("单据编号"), 32}, C{QStringLiteral("k_rq"), QStringLiteral("开单日期"), 22},
                 C{partnerField, partnerCaption, 50},
                 C{settlement ? QStringLiteral("k_sfje") : QStringLiteral("k_yfje"), amount, 26, true}};
    if (settlement)
        l.columns << C{QStringLiteral("k_mlje"), QStringLiteral("抹零金额"), 22, true};
    l.columns << C{QStringLiteral("k_checker"), QStringLiteral("审核人"), 18} << C{QStringLiteral("a_name"), QStringLiteral("操作员"), 18}
              << C{QStringLiteral("k_note"), QStringLiteral("备注"), settlement ? 60.0 : 82.0};
    l.sumField = l.columns.at(3).field;
    l.sumCaption = QStringLiteral("合计：共 [COUNT(frxDBDataset1)] 条记录");
    if (settlement)
        l.moreSums = {QStringLiteral("k_mlje")};
    l.subHeading = QStringLiteral("[comName]　日期：[date1] 至 [date2]");
    l.variables = {QStringLiteral("comName"), QStringLiteral("date1"), QStringLiteral("date2")};
    return l;
}

TRptListLayout ledgerList(const QString& file)
{
    const bool customer = file == QLatin1String("yskmxb") || file == QLatin1String("yshzb");
    const bool summary = file == QLatin1String("yshzb") || file == QLatin1String("yfkhzb");
    const QString due = customer ? QStringLiteral("应收") : QStringLiteral("应付");
    const QString paid = customer ? QStringLiteral("已收") : QStringLiteral("已付");
    const QString code = customer ? QStringLiteral("客户编号") : QStringLiteral("供货商编号");
    const QString name = customer ? QStringLiteral("客户名称") : QStringLiteral("供货商名称");
    const QString nameField = customer ? QStringLiteral("kh_name") : QStringLiteral("ghs_name");
    TRptListLayout l;
    l.title = due + (summary ? QStringLiteral("款汇总表") : QStringLiteral("款明细表"));
    l.heading = l.title.split(QString()).join(QLatin1Char(' ')).trimmed();
    if (summary) {
        l.dataSet = QStringLiteral("frxDBDataset2");
        l.columns = {C{QStringLiteral("k_ghskh"), code, 24}, C{nameField, name, 73},
                     C{QStringLiteral("qcje"), QStringLiteral("期初") + due, 45, true},
                     C{QStringLiteral("yfje"), QStringLiteral("本期") + due, 45, true},
                     C{QStringLiteral("sfje"), QStringLiteral("本期") + paid, 45, true},
                     C{QStringLiteral("wfje"), QStringLiteral("期末") + due, 45, true}};
        l.sumField = QStringLiteral("qcje");
        l.moreSums = {QStringLiteral("yfje"), QStringLiteral("sfje"), QStringLiteral("wfje")};
    } else {
        l.dataSet = file;
        // the rows come ordered by partner: each partner's opening row, then its movements
        l.columns = {C{QStringLiteral("k_ghskh"), code, 18}, C{nameField, name, 36}, C{QStringLiteral("gl_djh"), QStringLiteral("单据号"), 30},
                     C{QStringLiteral("k_rq"), QStringLiteral("开单日期"), 20}, C{QStringLiteral("k_djtxt"), QStringLiteral("单据类型"), 28},
                     C{QStringLiteral("k_qcje"), QStringLiteral("期初") + due, 24, true},
                     C{QStringLiteral("k_yfje"), QStringLiteral("本期") + due, 24, true},
                     C{QStringLiteral("k_sfje"), QStringLiteral("本期") + paid, 24, true},
                     C{QStringLiteral("k_ljje"), QStringLiteral("期末") + due, 24, true}, C{QStringLiteral("k_note"), QStringLiteral("备注"), 49}};
        l.sumField = QStringLiteral("k_qcje");
        l.moreSums = {QStringLiteral("k_yfje"), QStringLiteral("k_sfje")};
    }
    l.sumCaption = QStringLiteral("合计：共 [COUNT(%1)] 条记录").arg(l.dataSet);
    l.subHeading = QStringLiteral("[comName]　日期：[date1] 至 [date2]");
    l.variables = {QStringLiteral("comName"), QStringLiteral("date1"), QStringLiteral("date2")};
    return l;
}

// ---- Vouchers --------------------------------------------------------------------------------

struct VoucherRow
{
    QString caption;
    QString value;
    bool money = false;
};

struct Voucher
{
    QString title;     // report name
    QString heading;   // printed title
    QString numberCaption;
    QString dateCaption;
    QString partnerField;
    QList<VoucherRow> rows;
};

TRptObject text(double x, double y, double w, double h, const QString& t, double size = 10.5)
{
    TRptObject o = reportTextObject(x, y, w, h, t);
    o.fontSize = size;
    o.shrinkToFit = true;
    return o;
}

QString field(const char* name)
{
    return QStringLiteral("[ysyfkd.\"%1\"]").arg(QLatin1String(name));
}

TRptTemplate voucherTemplate(const Voucher& v)
{
    TRptTemplate t;
    t.title = v.title;
    t.page.paper = QStringLiteral("A5");
    t.page.width = 148;
    t.page.height = 210;
    t.page.landscape = true;
    const double width = t.page.contentWidth(); // 190 mm
    t.variables = {TRptVariable{QStringLiteral("comName"), QString()}, TRptVariable{QStringLiteral("ysyfje"), QString()},
                   TRptVariable{QStringLiteral("yf"), QString()}};
    TRptDataSetDecl ds{QStringLiteral("ysyfkd"), {}};
    for (const char* f : {"gl_djh", "k_rq", "k_fkfs", "k_yfje", "k_sfje", "k_mlje", "k_note", "k_checker", "a_name"})
        ds.fields << TRptField{QString::fromLatin1(f), QString::fromLatin1(f),
                               QString::fromLatin1(f).startsWith(QLatin1String("k_")) && QString::fromLatin1(f).endsWith(QLatin1String("je"))
                                   ? QStringLiteral("number")
                                   : QStringLiteral("text")};
    ds.fields << TRptField{v.partnerField, v.partnerField};
    t.dataSets << ds;

    TRptBand title;
    title.type = TRptBandType::ReportTitle;
    TRptObject heading = text(0, 0, width, 11, v.heading, 18);
    heading.name = QStringLiteral("txtTitle");
    heading.bold = true;
    heading.hAlign = TRptHAlign::Center;
    title.objects << heading;
    title.objects << text(0, 14, width / 2, 6, v.numberCaption + field("gl_djh"));
    TRptObject date = text(width / 2, 14, width / 2, 6, v.dateCaption + field("k_rq"));
    date.hAlign = TRptHAlign::Right;
    title.objects << date;
    title.height = 22;

    // the registration's one row as a table of captions and values
    TRptBand body;
    body.type = TRptBandType::MasterData;
    body.dataSet = QStringLiteral("ysyfkd");
    double y = 0;
    const double capW = 42;
    for (const VoucherRow& r : v.rows) {
        TRptObject cap = text(0, y, capW, 9, r.caption);
        cap.frame = TRptFrame{true, true, true, true, 0.25};
        cap.hAlign = TRptHAlign::Center;
        cap.fill = QColor(0xF2, 0xF2, 0xF2);
        TRptObject val = text(capW, y, width - capW, 9, r.value);
        val.frame = TRptFrame{true, true, true, true, 0.25};
        if (r.money)
            val.format = QStringLiteral("money:sep");
        body.objects << cap << val;
        y += 9;
    }
    body.height = y;

    TRptBand signatures;
    signatures.type = TRptBandType::Summary;
    signatures.objects << text(0, 4, width / 3, 6, QStringLiteral("经办人：") + field("a_name"));
    signatures.objects << text(width / 3, 4, width / 3, 6, QStringLiteral("审核：") + field("k_checker"));
    TRptObject printed = text(2 * width / 3, 4, width / 3, 6, QStringLiteral("打印日期：[Date]"), 9);
    printed.hAlign = TRptHAlign::Right;
    signatures.objects << printed;
    signatures.height = 12;
    t.bands << title << body << signatures;
    t.sortBands();
    return t;
}

Voucher voucher(const QString& file)
{
    const QString customerName = field("kh_name");
    const QString supplierName = field("ghs_name");
    const QString company = QStringLiteral("[comName]");
    if (file == QLatin1String("ysyfysk"))
        return {QStringLiteral("客户欠款单"), QStringLiteral("客 户 欠  款  单"), QStringLiteral("欠款单号："), QStringLiteral("欠款日期："),
                QStringLiteral("kh_name"),
                {{QStringLiteral("欠款单位"), customerName}, {QStringLiteral("被欠款单位"), company},
                 {QStringLiteral("本次欠款金额"), field("k_yfje"), true}, {QStringLiteral("累计欠款"), QStringLiteral("[ysyfje]"), true},
                 {QStringLiteral("金额（大写）"), QStringLiteral("[yf]")}, {QStringLiteral("备注"), field("k_note")}}};
    if (file == QLatin1String("ysyfyfk"))
        return {QStringLiteral("欠款单"), QStringLiteral("欠  款  单"), QStringLiteral("欠款单号："), QStringLiteral("欠款日期："),
                QStringLiteral("ghs_name"),
                {{QStringLiteral("欠款单位"), company}, {QStringLiteral("被欠款单位"), supplierName},
                 {QStringLiteral("本次欠款金额"), field("k_yfje"), true}, {QStringLiteral("累计欠款"), QStringLiteral("[ysyfje]"), true},
                 {QStringLiteral("金额（大写）"), QStringLiteral("[yf]")}, {QStringLiteral("备注"), field("k_note")}}};
    if (file == QLatin1String("ysyfskd"))
        return {QStringLiteral("客户收款单"), QStringLiteral("收  款  单"), QStringLiteral("收款单号："), QStringLiteral("收款日期："),
                QStringLiteral("kh_name"),
                {{QStringLiteral("交款单位"), customerName}, {QStringLiteral("收款单位"), company},
                 {QStringLiteral("收款方式"), field("k_fkfs")}, {QStringLiteral("收款金额"), field("k_sfje"), true},
                 {QStringLiteral("抹零金额"), field("k_mlje"), true}, {QStringLiteral("金额（大写）"), QStringLiteral("[yf]")},
                 {QStringLiteral("当前欠款"), QStringLiteral("[ysyfje]"), true}, {QStringLiteral("备注"), field("k_note")}}};
    return {QStringLiteral("供货商付款单"), QStringLiteral("付  款  单"), QStringLiteral("付款单号："), QStringLiteral("付款日期："),
            QStringLiteral("ghs_name"),
            {{QStringLiteral("收款单位"), supplierName}, {QStringLiteral("付款单位"), company},
             {QStringLiteral("付款方式"), field("k_fkfs")}, {QStringLiteral("付款金额"), field("k_sfje"), true},
             {QStringLiteral("抹零金额"), field("k_mlje"), true}, {QStringLiteral("金额（大写）"), QStringLiteral("[yf]")},
             {QStringLiteral("当前欠款"), QStringLiteral("[ysyfje]"), true}, {QStringLiteral("备注"), field("k_note")}}};
}

} // namespace

QStringList accountsReportFiles()
{
    return {QStringLiteral("yskdjb.fr3"), QStringLiteral("yfkdjb.fr3"), QStringLiteral("skdjb.fr3"), QStringLiteral("fkdjb.fr3"),
            QStringLiteral("yskmxb.fr3"), QStringLiteral("yfkmxb.fr3"), QStringLiteral("yshzb.fr3"), QStringLiteral("yfkhzb.fr3"),
            QStringLiteral("ysyfysk.fr3"), QStringLiteral("ysyfyfk.fr3"), QStringLiteral("ysyfskd.fr3"), QStringLiteral("ysyffkd.fr3")};
}

bool accountsReportTemplate(const QString& file, TRptTemplate* out)
{
    QString f = file.toLower();
    if (!accountsReportFiles().contains(f))
        return false;
    f.chop(4);
    if (f.endsWith(QLatin1String("djb")))
        *out = listReportTemplate(registrationList(f));
    else if (f.endsWith(QLatin1String("mxb")) || f.endsWith(QLatin1String("hzb")))
        *out = listReportTemplate(ledgerList(f));
    else
        *out = voucherTemplate(voucher(f));
    return true;
}
