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
    if (sumX + sumW < content - 0.01)
        summary.objects << cell(sumX + sumW, content - sumX - sumW, 7, QString());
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

// ---------------------------------------------------------------------------- stock reports
// 进销存汇总表 (jxchzb.fr3) and 进销存明细表 (jxcmxb.fr3): the rows of the window's list under a data
// set of the file's own name, with the window's column groups above the captions.

namespace {

struct Col
{
    const char* group;   // the band above ("" for none)
    const char* caption;
    const char* field;   // "" for the line number
    double width;
    const char* format;  // "qty", "money" or ""
    bool sum;
};

struct Layout
{
    const char* name;
    const char* title;
    const char* heading;
    QList<Col> cols;
};

TRptObject text(double x, double y, double w, double h, const QString& s, double size)
{
    TRptObject o = textObj(x, y, w, h, s);
    o.fontSize = size;
    o.shrinkToFit = true;
    return o;
}

TRptTemplate stockList(const Layout& l)
{
    const QString ds = QString::fromLatin1(l.name);
    TRptTemplate t;
    t.title = QString::fromUtf8(l.title);
    t.page.landscape = true;
    const double width = t.page.contentWidth();
    t.variables << TRptVariable{QStringLiteral("date1"), QString()} << TRptVariable{QStringLiteral("date2"), QString()}
                << TRptVariable{QStringLiteral("comName"), QString()};
    TRptDataSetDecl decl;
    decl.name = ds;
    for (const Col& c : l.cols)
        if (*c.field)
            decl.fields << TRptField{QString::fromLatin1(c.field), QString::fromUtf8(c.caption),
                                     *c.format ? QStringLiteral("number") : QStringLiteral("text")};
    t.dataSets << decl;

    TRptBand header = band(TRptBandType::PageHeader, 22);
    TRptObject title = text(0, 0, width, 10, QString::fromUtf8(l.heading), 17);
    title.name = QStringLiteral("txtTitle");
    title.bold = true;
    title.hAlign = TRptHAlign::Center;
    header.objects << title;
    TRptObject range = text(0, 14, 180, 6, QStringLiteral("[comName]　日期：[date1] 至 [date2]"), 9.5);
    range.name = QStringLiteral("txtRange");
    header.objects << range;
    TRptObject printed = text(180, 14, width - 180, 6, QStringLiteral("打印日期：[Date]"), 9.5);
    printed.hAlign = TRptHAlign::Right;
    header.objects << printed;
    t.bands << header;

    // two rows of captions: the groups over the columns they hold, a column without a group
    // spanning both rows
    double scale = 0;
    for (const Col& c : l.cols)
        scale += c.width;
    scale = width / scale;
    TRptBand captions = band(TRptBandType::ColumnHeader, 12);
    TRptBand rows = band(TRptBandType::MasterData, 6.5);
    rows.dataSet = ds;
    TRptBand summary = band(TRptBandType::Summary, 8);
    double x = 0;
    double firstSum = -1;
    for (int i = 0; i < l.cols.size(); ++i) {
        const Col& c = l.cols[i];
        const double w = c.width * scale;
        const bool grouped = *c.group;
        if (grouped && (i == 0 || qstrcmp(l.cols[i - 1].group, c.group) != 0)) {
            double gw = 0;
            for (int j = i; j < l.cols.size() && qstrcmp(l.cols[j].group, c.group) == 0; ++j)
                gw += l.cols[j].width * scale;
            TRptObject g = cell(x, gw, 6, QString::fromUtf8(c.group));
            g.bold = true;
            g.hAlign = TRptHAlign::Center;
            g.fill = kHeaderFill;
            captions.objects << g;
        }
        TRptObject cap = cell(x, w, grouped ? 6 : 12, QString::fromUtf8(c.caption));
        cap.y = grouped ? 6 : 0;
        cap.bold = true;
        cap.hAlign = TRptHAlign::Center;
        cap.fill = kHeaderFill;
        captions.objects << cap;
        TRptObject value = cell(x, w, 6.5,
                                *c.field ? QStringLiteral("[%1.\"%2\"]").arg(ds, QLatin1String(c.field))
                                         : QStringLiteral("[Line#]"));
        value.fontSize = 8.5;
        if (*c.format) {
            value.hAlign = TRptHAlign::Right;
            value.format = QString::fromLatin1(c.format);
        } else if (!*c.field) {
            value.hAlign = TRptHAlign::Center;
        }
        rows.objects << value;
        if (c.sum) {
            if (firstSum < 0)
                firstSum = x;
            TRptObject s = text(x, 1, w, 6.5, QStringLiteral("[SUM(%1.\"%2\")]").arg(ds, QLatin1String(c.field)), 8.5);
            s.bold = true;
            s.hAlign = TRptHAlign::Right;
            s.format = QString::fromLatin1(c.format);
            summary.objects << s;
        }
        x += w;
    }
    TRptObject count = text(0, 1, firstSum > 0 ? firstSum : width, 6.5, QStringLiteral("记录数：[COUNT(%1)]").arg(ds), 9.5);
    count.name = QStringLiteral("txtCount");
    count.bold = true;
    summary.objects << count;
    t.bands << captions << rows << summary;

    TRptBand footer = band(TRptBandType::PageFooter, 7);
    TRptObject page = text(0, 1, width, 5, QStringLiteral("第 [Page#] 页，共 [TotalPages#] 页"), 8);
    page.hAlign = TRptHAlign::Center;
    page.color = kGrey;
    footer.objects << page;
    t.bands << footer;
    t.sortBands();
    return t;
}

const QList<Layout>& layouts()
{
    static const QList<Layout> l = {
        {"jxchzb", "进销存汇总表", "进 销 存 汇 总 表",
         {{"", "序号", "", 9, "", false},
          {"商品信息", "商品编号", "g_sn", 24, "", false},
          {"商品信息", "商品名称", "g_name", 43, "", false},
          {"商品信息", "单位", "dw_name", 11, "", false},
          {"商品信息", "规格型号", "gg_name", 22, "", false},
          {"商品信息", "类别名称", "gc_name", 20, "", false},
          {"上期结存", "数量", "gl_kc", 17, "qty", true},
          {"上期结存", "金额", "gl_kczje", 20, "money", true},
          {"本期入库", "数量", "rksl", 17, "qty", true},
          {"本期入库", "金额", "rkzje", 20, "money", true},
          {"本期出库", "数量", "cksl", 17, "qty", true},
          {"本期出库", "金额", "ckzje", 20, "money", true},
          {"期末存量", "数量", "glkc", 17, "qty", true},
          {"期末存量", "金额", "glkczje", 20, "money", true}}},
        {"jxcmxb", "进销存明细表", "进 销 存 明 细 表",
         {{"", "序号", "", 8, "", false},
          {"商品信息", "单据号", "gl_djh", 27, "", false},
          {"商品信息", "开单日期", "gl_kdrq", 18, "", false},
          {"商品信息", "商品编号", "g_sn", 19, "", false},
          {"商品信息", "商品名称", "g_name", 32, "", false},
          {"商品信息", "单据类型", "dnote", 18, "", false},
          {"上期", "数量", "gl_sqsl", 13, "qty", false},
          {"上期", "金额", "gl_sqje", 16, "money", false},
          {"入库", "单价", "rkdj", 13, "money", false},
          {"入库", "数量", "rksl", 13, "qty", true},
          {"入库", "金额", "rkje", 16, "money", true},
          {"出库", "单价", "ckdj", 13, "money", false},
          {"出库", "数量", "cksl", 13, "qty", true},
          {"出库", "金额", "ckje", 16, "money", true},
          {"结存", "数量", "gl_kc", 13, "qty", false},
          {"结存", "单价", "gl_pjjj", 13, "money", false},
          {"结存", "金额", "gl_kczje", 16, "money", false}}},
    };
    return l;
}

} // namespace

QStringList stockReportFiles()
{
    QStringList files;
    for (const Layout& l : layouts())
        files << QString::fromLatin1(l.name) + QStringLiteral(".fr3");
    return files;
}

bool stockReportTemplate(const QString& file, TRptTemplate* out)
{
    for (const Layout& l : layouts()) {
        if (file.compare(QString::fromLatin1(l.name) + QStringLiteral(".fr3"), Qt::CaseInsensitive) == 0) {
            *out = stockList(l);
            return true;
        }
    }
    return false;
}

QStringList shippedListReportFiles()
{
    return QStringList{QStringLiteral("khxx.fr3"), QStringLiteral("ghsxx.fr3")} + stockReportFiles();
}

bool shippedListReportTemplate(const QString& file, TRptTemplate* out)
{
    const QString f = file.toLower();
    if (f == QLatin1String("khxx.fr3"))
        *out = listReportTemplate(customers());
    else if (f == QLatin1String("ghsxx.fr3"))
        *out = listReportTemplate(suppliers());
    else
        return stockReportTemplate(file, out);
    return true;
}
