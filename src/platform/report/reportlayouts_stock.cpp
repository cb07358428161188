/*
 * Builds the list templates of the two stock reports from static column tables and finds them by
 * file name. Each Layout gives its data set name, title and heading, and a list of columns; each
 * column has an optional group band, a caption, a field, a relative width, a format and a flag
 * that sums it. build turns one Layout into a landscape template: date and company variables, a
 * data-set declaration, a page header, two rows of captions, one data row, a summary row with sums
 * and a record count, and a page-number footer. stockReportFiles and stockReportTemplate both walk
 * layouts(), so a file is listed and matched only if it has an entry in that table.
 */
#include "platform/report/reportlayouts_stock.h"

namespace {

const QColor kHeaderFill(0xEC, 0xEC, 0xEC);
const QColor kGrey(0x55, 0x55, 0x55);

// One column. An empty group makes its caption fill both caption rows. An empty field makes a
// line-number cell. A non-empty format makes the field a right-aligned number. sum adds a SUM cell
// under the column in the summary band.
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

// Every object made here shrinks its text to fit its box, so long captions and values stay within
// the scaled column widths.
TRptObject text(double x, double y, double w, double h, const QString& s, double size)
{
    TRptObject o;
    o.type = TRptObjectType::Text;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.text = s;
    o.fontSize = size;
    o.shrinkToFit = true;
    return o;
}

TRptObject framed(TRptObject o)
{
    o.frame = TRptFrame{true, true, true, true, 0.2};
    return o;
}

TRptBand band(TRptBandType type, double height)
{
    TRptBand b;
    b.type = type;
    b.height = height;
    return b;
}

TRptTemplate build(const Layout& l)
{
    // The layout's name is both the data set and the file's base name, so cells read as
    // "jxchzb"."g_sn" and the file is jxchzb.fr3.
    const QString ds = QString::fromLatin1(l.name);
    TRptTemplate t;
    t.title = QString::fromUtf8(l.title);
    t.page.landscape = true;
    const double width = t.page.contentWidth();
    t.variables << TRptVariable{QStringLiteral("date1"), QString()} << TRptVariable{QStringLiteral("date2"), QString()}
                << TRptVariable{QStringLiteral("comName"), QString()};
    TRptDataSetDecl decl;
    decl.name = ds;
    // The line-number column has no field and is left out of the declaration. A column with a
    // format is declared as "number", and every other column as "text".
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
    // The print date takes the room to the right of the 180 mm company and date-range text, up to
    // the content width.
    TRptObject printed = text(180, 14, width - 180, 6, QStringLiteral("打印日期：[Date]"), 9.5);
    printed.hAlign = TRptHAlign::Right;
    header.objects << printed;
    t.bands << header;

    // two rows of captions: the groups over the columns they hold, a column without a group
    // spanning both rows
    double scale = 0;
    // Widths are relative and are scaled to fill the content width. For jxchzb they add up to 277,
    // so the 43-wide name column gets 43/277 of the page.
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
        // A group box is drawn only at the first column of a run of adjacent columns with the same
        // group. Its width is the sum of that run. Two runs of the same group with another group
        // between them get separate boxes.
        if (grouped && (i == 0 || qstrcmp(l.cols[i - 1].group, c.group) != 0)) {
            double gw = 0;
            for (int j = i; j < l.cols.size() && qstrcmp(l.cols[j].group, c.group) == 0; ++j)
                gw += l.cols[j].width * scale;
            TRptObject g = framed(text(x, 0, gw, 6, QString::fromUtf8(c.group), 9));
            g.bold = true;
            g.hAlign = TRptHAlign::Center;
            g.fill = kHeaderFill;
            captions.objects << g;
        }
        // A grouped caption sits in the lower half (y 6, height 6) under its group box. An
        // ungrouped one spans the full 12 mm.
        TRptObject cap = framed(text(x, grouped ? 6 : 0, w, grouped ? 6 : 12, QString::fromUtf8(c.caption), 9));
        cap.bold = true;
        cap.hAlign = TRptHAlign::Center;
        cap.fill = kHeaderFill;
        captions.objects << cap;
        TRptObject cell = framed(text(x, 0, w, 6.5,
                                      *c.field ? QStringLiteral("[%1.\"%2\"]").arg(ds, QLatin1String(c.field))
                                               : QStringLiteral("[Line#]"),
                                      8.5));
        if (*c.format) {
            cell.hAlign = TRptHAlign::Right;
            cell.format = QString::fromLatin1(c.format);
        } else if (!*c.field) {
            cell.hAlign = TRptHAlign::Center;
        }
        rows.objects << cell;
        // Each sum sits at its column's x and width and uses the column's format. firstSum records
        // the x of the first summed column, and the record count stops there.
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
    // When no column is summed, firstSum stays -1 and the count spans the whole width.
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
    // Built once on first use. jxchzb sums all eight quantity and amount columns. jxcmxb sums only
    // the inbound and outbound quantities and amounts, because its opening, price and balance
    // columns are not summed.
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
    // The names come from the same table that stockReportTemplate matches against, so every listed
    // file can be built.
    for (const Layout& l : layouts())
        files << QString::fromLatin1(l.name) + QStringLiteral(".fr3");
    return files;
}

bool stockReportTemplate(const QString& file, TRptTemplate* out)
{
    for (const Layout& l : layouts()) {
        // The match ignores case, so "JXCHZB.FR3" selects jxchzb. Each call builds a new template,
        // and out is left untouched when nothing matches.
        if (file.compare(QString::fromLatin1(l.name) + QStringLiteral(".fr3"), Qt::CaseInsensitive) == 0) {
            *out = build(l);
            return true;
        }
    }
    return false;
}
