#include "platform/report/reportlayouts_lists.h"

namespace {

const QString kDs = QStringLiteral("frxDBDataset1");
const QColor kHeaderFill(0xEC, 0xEC, 0xEC);
const QColor kGrey(0x55, 0x55, 0x55);

TRptObject textObj(double x, double y, double w, double h, const QString& text)
{
    TRptObject o;
    o.type = TRptObjectType::Text;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.text = text;
    return o;
}

TRptObject cell(double x, double w, double h, const QString& text)
{
    TRptObject o = textObj(x, 0, w, h, text);
    o.frame = TRptFrame{true, true, true, true, 0.2};
    o.fontSize = 9;
    o.shrinkToFit = true;
    return o;
}

TRptBand band(TRptBandType type, double height)
{
    TRptBand b;
    b.type = type;
    b.height = height;
    return b;
}

} // namespace

TRptTemplate listReportTemplate(const TRptListLayout& l)
{
    TRptTemplate t;
    t.title = l.title;
    t.page.landscape = true;
    const double content = t.page.contentWidth(); // 277 mm
    const QString kDs = l.dataSet.isEmpty() ? ::kDs : l.dataSet;
    TRptDataSetDecl ds{kDs, {}};
    for (const TRptListColumn& c : l.columns)
        ds.fields << TRptField{c.field, c.caption, c.money ? QStringLiteral("number") : QStringLiteral("text")};
    t.dataSets << ds;
    for (const QString& v : l.variables)
        t.variables << TRptVariable{v, QString()};

    TRptBand header = band(TRptBandType::PageHeader, 16);
    TRptObject heading = textObj(0, 0, content, 10, l.heading);
    heading.name = QStringLiteral("txtTitle");
    heading.fontSize = 16;
    heading.bold = true;
    heading.hAlign = TRptHAlign::Center;
    header.objects << heading;
    if (!l.subHeading.isEmpty()) {
        TRptObject sub = textObj(0, 10.5, content, 5, l.subHeading);
        sub.fontSize = 8.5;
        sub.color = kGrey;
        header.objects << sub;
    }
    TRptObject printed = textObj(0, 10.5, content, 5,
                                 l.printTime ? QStringLiteral("打印日期：[Date] [Time]") : QStringLiteral("打印日期：[Date]"));
    printed.fontSize = 8.5;
    printed.hAlign = TRptHAlign::Right;
    printed.color = kGrey;
    header.objects << printed;
    t.bands << header;

    TRptBand captions = band(TRptBandType::ColumnHeader, 8);
    TRptBand rows = band(TRptBandType::MasterData, 7);
    rows.dataSet = kDs;
    TRptBand summary = band(TRptBandType::Summary, 7);
    double x = 0;
    double sumX = -1;
    double sumW = 0;
    double widthSum = 0;
    for (const TRptListColumn& c : l.columns)
        widthSum += c.width;
    const double scale = content / widthSum;
    const QString moneyFormat = l.moneyFormat.isEmpty() ? QStringLiteral("money:sep") : l.moneyFormat;
    for (const TRptListColumn& c : l.columns) {
        const double w = c.width * scale;
        TRptObject cap = cell(x, w, 8, c.caption);
        cap.fontSize = 9.5;
        cap.bold = true;
        cap.hAlign = TRptHAlign::Center;
        cap.fill = kHeaderFill;
        captions.objects << cap;
        TRptObject value = cell(x, w, 7, QStringLiteral("[%1.\"%2\"]").arg(kDs, c.field));
        if (c.money) {
            value.hAlign = TRptHAlign::Right;
            value.format = moneyFormat;
        } else {
            value.wordWrap = true;
        }
        rows.objects << value;
        if (c.field == l.sumField) {
            sumX = x;
            sumW = w;
        }
        x += w;
    }
    const QString summaryText =
        l.sumCaption.isEmpty() ? QStringLiteral("合计：共 [COUNT(%1)] 条记录").arg(kDs) : l.sumCaption;
    TRptObject count = cell(0, sumX, 7, summaryText);
    count.bold = true;
    count.fontSize = 9.5;
    summary.objects << count;
    TRptObject total = cell(sumX, sumW, 7, QStringLiteral("[SUM(%1.\"%2\")]").arg(kDs, l.sumField));
    total.bold = true;
    total.hAlign = TRptHAlign::Right;
    total.format = moneyFormat;
    summary.objects << total;
    if (!l.moreSums.isEmpty()) {
        // every column after the first total: its own total, or an empty cell
        double cx = 0;
        for (const TRptListColumn& c : l.columns) {
            const double w = c.width * scale;
            if (cx > sumX + 0.01) {
                TRptObject more = cell(cx, w, 7, l.moreSums.contains(c.field)
                                                     ? QStringLiteral("[SUM(%1.\"%2\")]").arg(kDs, c.field)
                                                     : QString());
                more.bold = true;
                more.hAlign = TRptHAlign::Right;
                more.format = moneyFormat;
                summary.objects << more;
            }
            cx += w;
        }
    } else if (sumX + sumW < content - 0.01) {
        summary.objects << cell(sumX + sumW, content - sumX - sumW, 7, QString());
    }
    t.bands << captions << rows << summary;

    TRptBand footer = band(TRptBandType::PageFooter, 7);
    TRptObject line;
    line.type = TRptObjectType::Line;
    line.x = 0;
    line.y = 0.8;
    line.w = content;
    line.h = 0;
    line.lineWidth = 0.15;
    footer.objects << line;
    TRptObject page = textObj(0, 1.5, content, 5, QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页"));
    page.name = QStringLiteral("txtPage");
    page.fontSize = 7.5;
    page.hAlign = TRptHAlign::Center;
    page.color = kGrey;
    footer.objects << page;
    t.bands << footer;
    t.sortBands();
    return t;
}

namespace {

TRptListLayout customers()
{
    return {QStringLiteral("客户信息表"),
            QStringLiteral("客 户 信 息 表"),
            {{QStringLiteral("kh_sn"), QStringLiteral("编号"), 16, false},
             {QStringLiteral("kh_name"), QStringLiteral("客户名称"), 46, false},
             {QStringLiteral("kh_lxr"), QStringLiteral("联系人"), 18, false},
             {QStringLiteral("kh_tele"), QStringLiteral("联系电话"), 26, false},
             {QStringLiteral("ktname"), QStringLiteral("客户类型"), 18, false},
             {QStringLiteral("z_name"), QStringLiteral("所属地区"), 18, false},
             {QStringLiteral("kh_lwje"), QStringLiteral("我方应收金额"), 24, true},
             {QStringLiteral("kh_address"), QStringLiteral("联系地址"), 60, false},
             {QStringLiteral("kh_note"), QStringLiteral("备注"), 51, false}},
            QStringLiteral("kh_lwje")};
}

TRptListLayout suppliers()
{
    return {QStringLiteral("供货商信息表"),
            QStringLiteral("供 货 商 信 息 表"),
            {{QStringLiteral("ghs_sn"), QStringLiteral("编号"), 16, false},
             {QStringLiteral("ghs_name"), QStringLiteral("供货商名称"), 46, false},
             {QStringLiteral("ghs_lxr"), QStringLiteral("联系人"), 18, false},
             {QStringLiteral("ghs_tele"), QStringLiteral("联系电话"), 26, false},
             {QStringLiteral("gt_name"), QStringLiteral("供货商类型"), 20, false},
             {QStringLiteral("z_name"), QStringLiteral("所属地区"), 18, false},
             {QStringLiteral("ghs_lwje"), QStringLiteral("我方应付金额"), 24, true},
             {QStringLiteral("ghs_address"), QStringLiteral("联系地址"), 60, false},
             {QStringLiteral("ghs_note"), QStringLiteral("备注"), 49, false}},
            QStringLiteral("ghs_lwje")};
}

} // namespace

TRptObject reportTextObject(double x, double y, double w, double h, const QString& text)
{
    return textObj(x, y, w, h, text);
}

QStringList shippedListReportFiles()
{
    return {QStringLiteral("khxx.fr3"), QStringLiteral("ghsxx.fr3")};
}

bool shippedListReportTemplate(const QString& file, TRptTemplate* out)
{
    const QString f = file.toLower();
    if (f == QLatin1String("khxx.fr3"))
        *out = listReportTemplate(customers());
    else if (f == QLatin1String("ghsxx.fr3"))
        *out = listReportTemplate(suppliers());
    else
        return false;
    return true;
}
