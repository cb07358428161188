#include "platform/report/reportlayouts.h"

#include "platform/report/report.h"
#include "platform/report/reportcatalog.h"
#include "platform/report/reportlayouts_accounts.h"
#include "platform/report/reportlayouts_lists.h"

namespace {

const QString kDs = QStringLiteral("frxDBDataset1");
const QColor kHeaderFill(0xEC, 0xEC, 0xEC);
const QColor kNumberColor(0xB0, 0x00, 0x00);
const QColor kGrey(0x55, 0x55, 0x55);
constexpr double kContent = 190;  // A4 portrait with 10 mm margins

QString field(const QString& name)
{
    return QStringLiteral("[%1.\"%2\"]").arg(kDs, name);
}

QString sumOf(const QString& name)
{
    return QStringLiteral("[SUM(%1.\"%2\")]").arg(kDs, name);
}

// A small fluent wrapper so that a layout reads as a list of placed cells.
class Obj
{
public:
    Obj(TRptObjectType type, double x, double y, double w, double h, const QString& text = QString())
    {
        m_o.type = type;
        m_o.x = x;
        m_o.y = y;
        m_o.w = w;
        m_o.h = h;
        m_o.text = text;
    }
    Obj& name(const QString& n) { m_o.name = n; return *this; }
    Obj& size(double pt) { m_o.fontSize = pt; return *this; }
    Obj& bold() { m_o.bold = true; return *this; }
    Obj& center() { m_o.hAlign = TRptHAlign::Center; return *this; }
    Obj& right() { m_o.hAlign = TRptHAlign::Right; return *this; }
    Obj& top() { m_o.vAlign = TRptVAlign::Top; return *this; }
    Obj& bottom() { m_o.vAlign = TRptVAlign::Bottom; return *this; }
    Obj& frame() { m_o.frame = TRptFrame{true, true, true, true, 0.2}; return *this; }
    Obj& fill(const QColor& c) { m_o.fill = c; return *this; }
    Obj& color(const QColor& c) { m_o.color = c; return *this; }
    Obj& format(const QString& f) { m_o.format = f; return *this; }
    Obj& shrink() { m_o.shrinkToFit = true; return *this; }
    Obj& wrap() { m_o.wordWrap = true; return *this; }
    Obj& lineWidth(double w) { m_o.lineWidth = w; return *this; }
    Obj& barcode(const QString& type) { m_o.barcodeType = type; return *this; }
    operator TRptObject() const { return m_o; }

private:
    TRptObject m_o;
};

Obj text(double x, double y, double w, double h, const QString& t)
{
    return Obj(TRptObjectType::Text, x, y, w, h, t);
}

Obj hline(double x, double y, double w, double width = 0.2)
{
    return Obj(TRptObjectType::Line, x, y, w, 0).lineWidth(width);
}

TRptBand band(TRptBandType type, double height)
{
    TRptBand b;
    b.type = type;
    b.height = height;
    return b;
}

// ---------------------------------------------------------------------------- document forms

struct Column
{
    QString caption;
    double width;
    QString value;     // text of the cell, with its tags
    bool number = false;
    QString format;
    bool sum = false;  // totalled in the "合计" row
    QString fieldName; // the field summed
};

struct InfoCell
{
    QString text;
    double width;
};

struct DocLayout
{
    QString file;
    QString title;                     // as printed, spaced
    QString docTitle;                  // the report's name
    QList<QList<InfoCell>> info;       // partner / department rows under the title
    QList<Column> columns;
    QString rowsPerPage;
    QList<InfoCell> amountRow;         // amounts in figures and capitals
    QList<InfoCell> balanceRow;        // customer balances
    QList<InfoCell> signatures;
};

Column col(const QString& caption, double width, const QString& fieldName, const QString& fmt = QString(), bool sum = false)
{
    Column c;
    c.caption = caption;
    c.width = width;
    c.value = field(fieldName);
    c.fieldName = fieldName;
    c.format = fmt;
    c.number = !fmt.isEmpty();
    c.sum = sum;
    return c;
}

Column lineNo()
{
    Column c;
    c.caption = QStringLiteral("序号");
    c.width = 10;
    c.value = QStringLiteral("[Line#]");
    return c;
}

TRptTemplate buildDocument(const DocLayout& d)
{
    TRptTemplate t;
    t.title = d.docTitle;
    t.dataSets << TRptDataSetDecl{kDs, knownReportFields(d.file)};
    if (const TReportTemplateInfo* info = findReportTemplate(d.file))
        for (const QString& v : info->variables)
            t.variables << TRptVariable{v, QString()};

    // Page header: company, its contacts, the form's title with its number, the partner block.
    const double infoTop = 27;
    TRptBand header = band(TRptBandType::PageHeader, infoTop + 6 * d.info.size() + 1.5);
    header.objects << text(0, 0, kContent, 8, QStringLiteral("[comName]")).name(QStringLiteral("txtCompany")).size(15).bold().center().shrink();
    header.objects << text(0, 8, kContent, 5, QStringLiteral("地址：[comAddress]　　电话：[comTele]　　联系人：[comLxr]"))
                          .name(QStringLiteral("txtContact")).size(8).center().color(kGrey).shrink();
    header.objects << text(45, 13.5, 100, 10, d.title).name(QStringLiteral("txtTitle")).size(19).bold().center();
    header.objects << hline(67, 24.2, 56, 0.45) << hline(67, 25.1, 56, 0.2);
    header.objects << text(135, 17, 55, 6.5, QStringLiteral("No. ") + field(QStringLiteral("gl_djh")))
                          .name(QStringLiteral("txtNumber")).size(10.5).bold().right().color(kNumberColor);
    double y = infoTop;
    for (const QList<InfoCell>& row : d.info) {
        double x = 0;
        for (const InfoCell& c : row) {
            if (!c.text.isEmpty())
                header.objects << text(x, y, c.width, 6, c.text).size(9.5).shrink();
            x += c.width;
        }
        y += 6;
    }

    // Column header and data rows: one framed cell per column.
    TRptBand colHeader = band(TRptBandType::ColumnHeader, 8);
    TRptBand data = band(TRptBandType::MasterData, 7);
    data.dataSet = kDs;
    data.rowsPerPage = d.rowsPerPage;
    double x = 0;
    for (const Column& c : d.columns) {
        colHeader.objects << text(x, 0, c.width, 8, c.caption).size(9.5).bold().center().frame().fill(kHeaderFill).shrink();
        Obj cell = text(x, 0, c.width, 7, c.value).size(9).frame().shrink().format(c.format);
        if (c.number)
            cell.right();
        else if (c.caption == QStringLiteral("序号") || c.caption == QStringLiteral("单位"))
            cell.center();
        else
            cell.wrap();  // a long goods name takes a second line before its type gets smaller
        data.objects << cell;
        x += c.width;
    }

    // Summary: the totals row, amounts, balances, note and signatures.
    TRptBand summary = band(TRptBandType::Summary, 0);
    double firstSum = kContent;
    x = 0;
    for (const Column& c : d.columns) {
        if (c.sum) {
            firstSum = x;
            break;
        }
        x += c.width;
    }
    summary.objects << text(0, 0, firstSum, 7, QStringLiteral("合　　计")).name(QStringLiteral("txtTotalCaption")).size(9.5).bold().center().frame();
    x = 0;
    for (const Column& c : d.columns) {
        if (x >= firstSum) {
            Obj cell = text(x, 0, c.width, 7, c.sum ? sumOf(c.fieldName) : QString()).size(9).bold().frame().shrink();
            if (c.sum)
                cell.right().format(c.format);
            summary.objects << cell;
        }
        x += c.width;
    }
    y = 7;
    for (const QList<InfoCell>* row : {&d.amountRow, &d.balanceRow}) {
        if (row->isEmpty())
            continue;
        x = 0;
        for (const InfoCell& c : *row) {
            Obj cell = text(x, y, c.width, 7, c.text).size(9.5).frame().shrink();
            if (c.text.contains(QStringLiteral("大写")))
                cell.bold();
            else
                cell.format(QStringLiteral("money:sep"));
            summary.objects << cell;
            x += c.width;
        }
        y += 7;
    }
    summary.objects << text(0, y, kContent, 7, QStringLiteral("备　　注：[Note]")).name(QStringLiteral("txtNote")).size(9.5).frame().shrink();
    y += 7 + 3;
    x = 0;
    for (const InfoCell& c : d.signatures) {
        summary.objects << text(x, y, c.width, 6, c.text).size(9.5).shrink();
        x += c.width;
    }
    summary.height = y + 7;

    TRptBand footer = band(TRptBandType::PageFooter, 7);
    footer.objects << hline(0, 0.8, kContent, 0.15);
    footer.objects << text(0, 1.5, 70, 5, QStringLiteral("打印时间：[Date] [Time]")).size(7.5).color(kGrey);
    footer.objects << text(60, 1.5, 70, 5, QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页")).name(QStringLiteral("txtPage")).size(7.5).center().color(kGrey);
    footer.objects << text(130, 1.5, 60, 5, QStringLiteral("[comName]")).size(7.5).right().color(kGrey).shrink();

    t.bands << header << colHeader << data << summary << footer;
    return t;
}

QList<InfoCell> fourSignatures(const QString& a, const QString& b, const QString& c, const QString& d)
{
    return {{a, 47.5}, {b, 47.5}, {c, 47.5}, {d, 47.5}};
}

QList<Column> goodsColumns(bool prices, const QString& p, const QString& priceField, const QString& qtyCaption,
                           const QString& priceCaption, const QString& amountCaption)
{
    const QString money = QStringLiteral("money");
    const QString amount = QStringLiteral("money:sep");
    const QString qty = QStringLiteral("qty");
    if (prices)
        return {lineNo(),
                col(QStringLiteral("商品编号"), 24, QStringLiteral("g_sn")),
                col(QStringLiteral("商品名称"), 44, QStringLiteral("g_name")),
                col(QStringLiteral("规格型号"), 22, QStringLiteral("gg_name")),
                col(QStringLiteral("颜色"), 12, QStringLiteral("color_name")),
                col(QStringLiteral("单位"), 12, QStringLiteral("dw_name")),
                col(qtyCaption, 16, p + QStringLiteral("_sl"), qty, true),
                col(priceCaption, 17, priceField, money),
                col(amountCaption, 21, p + QStringLiteral("_zje"), amount, true),
                col(QStringLiteral("备注"), 12, QStringLiteral("t_ph"))};
    return {lineNo(),
            col(QStringLiteral("商品编号"), 26, QStringLiteral("g_sn")),
            col(QStringLiteral("商品名称"), 56, QStringLiteral("g_name")),
            col(QStringLiteral("规格型号"), 26, QStringLiteral("gg_name")),
            col(QStringLiteral("颜色"), 14, QStringLiteral("color_name")),
            col(QStringLiteral("单位"), 12, QStringLiteral("dw_name")),
            col(qtyCaption, 18, p + QStringLiteral("_sl"), qty, true),
            col(QStringLiteral("备注"), 28, QStringLiteral("t_ph"))};
}

DocLayout purchaseReceipt(bool prices)
{
    DocLayout d;
    d.file = prices ? QStringLiteral("cgjh.fr3") : QStringLiteral("cgjh2.fr3");
    d.title = QStringLiteral("采 购 入 库 单");
    d.docTitle = prices ? QStringLiteral("采购入库单") : QStringLiteral("采购入库单(无进价)");
    d.info = {{{QStringLiteral("供货单位：[ghsName]"), 100}, {QStringLiteral("联系人：[ghsLxr]"), 45}, {QStringLiteral("电话：[ghsTele]"), 45}},
              {{QStringLiteral("单位地址：[ghsAddress]"), 100}, {QStringLiteral("入库日期：[jhDate]"), 45}, {QStringLiteral("原始单号：[gldjh2]"), 45}}};
    d.columns = goodsColumns(prices, QStringLiteral("jh"), QStringLiteral("jh_dj"), QStringLiteral("数量"),
                             QStringLiteral("进价"), QStringLiteral("金额"));
    d.rowsPerPage = QStringLiteral("param:cs_cs006");
    if (prices)
        d.amountRow = {{QStringLiteral("应付金额（大写）：[yf]"), 110},
                       {QStringLiteral("应付：[xxyf]　实付：[xxsf]　优惠：[xxyh]"), 80}};
    d.signatures = fourSignatures(QStringLiteral("制单人：[aName]"), QStringLiteral("审核人：[checker]"),
                                  QStringLiteral("审核日期：[chkrq]"), QStringLiteral("供货商签字："));
    return d;
}

DocLayout purchaseReturn(bool prices)
{
    DocLayout d;
    d.file = prices ? QStringLiteral("cgth.fr3") : QStringLiteral("cgth2.fr3");
    d.title = QStringLiteral("采 购 退 货 单");
    d.docTitle = prices ? QStringLiteral("采购退货单") : QStringLiteral("采购退货单(无进价)");
    d.info = {{{QStringLiteral("供货单位：[ghsName]"), 100}, {QStringLiteral("联系人：[ghsLxr]"), 45}, {QStringLiteral("电话：[ghsTele]"), 45}},
              {{QStringLiteral("单位地址：[ghsAddress]"), 145}, {QStringLiteral("退货日期：[jhDate]"), 45}}};
    d.columns = goodsColumns(prices, QStringLiteral("th"), QStringLiteral("th_dj"), QStringLiteral("退货数量"),
                             QStringLiteral("单价"), QStringLiteral("金额"));
    if (prices)
        // The return's amounts are stored as negative payables, and print so.
        d.amountRow = {{QStringLiteral("应付金额（大写）：[yf]"), 95}, {QStringLiteral("实付金额（大写）：[sf]"), 95}};
    d.signatures = fourSignatures(QStringLiteral("审核人：[checker]"), QStringLiteral("审核日期：[chkrq]"),
                                  QStringLiteral("经手人："), QStringLiteral("供货商签字："));
    return d;
}

DocLayout sale(bool prices, const QString& file, const QString& title, const QString& docTitle)
{
    DocLayout d;
    d.file = file;
    d.title = title;
    d.docTitle = docTitle;
    d.info = {{{QStringLiteral("客户名称：[khName]"), 100}, {QStringLiteral("联系人：[khLxr]"), 45}, {QStringLiteral("电话：[khTele]"), 45}},
              {{QStringLiteral("客户地址：[khAddress]"), 100}, {QStringLiteral("销售日期：[jhDate]"), 45}, {QStringLiteral("原始单号：[gldjh2]"), 45}}};
    d.columns = goodsColumns(prices, QStringLiteral("ls"), QStringLiteral("sj"), QStringLiteral("数量"),
                             QStringLiteral("单价"), QStringLiteral("金额"));
    d.rowsPerPage = QStringLiteral("param:cs_cs005");
    if (prices) {
        d.amountRow = {{QStringLiteral("应收金额（大写）：[yf]"), 110},
                       {QStringLiteral("应收：[xxyf]　实收：[xxsf]　优惠：[xxyh]"), 80}};
        d.balanceRow = {{QStringLiteral("上次欠款：[khqk]"), 63}, {QStringLiteral("累计欠款：[ljqkje]"), 63},
                        {QStringLiteral("实收（大写）：[sf]"), 64}};
    }
    d.signatures = fourSignatures(QStringLiteral("制单人：[aName]"), QStringLiteral("审核人：[checker]"),
                                  QStringLiteral("审核日期：[chkrq]"), QStringLiteral("客户签收："));
    return d;
}

DocLayout salesReturn(bool prices)
{
    DocLayout d;
    d.file = prices ? QStringLiteral("xsth.fr3") : QStringLiteral("xsth4.fr3");
    d.title = QStringLiteral("顾 客 退 货 单");
    d.docTitle = prices ? QStringLiteral("顾客退货单") : QStringLiteral("顾客退货单(不含售价)");
    d.info = {{{QStringLiteral("客户名称：[khName]"), 100}, {QStringLiteral("联系人：[khLxr]"), 45}, {QStringLiteral("电话：[khTele]"), 45}},
              {{QStringLiteral("客户地址：[khAddress]"), 145}, {QStringLiteral("退货日期：[jhDate]"), 45}}};
    d.columns = goodsColumns(prices, QStringLiteral("th"), QStringLiteral("th_dj"), QStringLiteral("退货数量"),
                             QStringLiteral("单价"), QStringLiteral("金额"));
    if (prices) {
        d.amountRow = {{QStringLiteral("应退金额（大写）：[yf]"), 95}, {QStringLiteral("实退金额（大写）：[sf]"), 95}};
        d.balanceRow = {{QStringLiteral("上次欠款：[khqk]"), 95}, {QStringLiteral("累计欠款：[ljqkje]"), 95}};
    }
    d.signatures = fourSignatures(QStringLiteral("审核人：[checker]"), QStringLiteral("审核日期：[chkrq]"),
                                  QStringLiteral("经手人："), QStringLiteral("客户签字："));
    return d;
}

DocLayout departmentDoc(const QString& file, const QString& title, const QString& docTitle, const QString& deptLabel,
                        const QString& dateLabel, const QString& p, const QString& qtyCaption, const QList<InfoCell>& signatures,
                        bool issueNumber, bool prices = true)
{
    DocLayout d;
    d.file = file;
    d.title = title;
    d.docTitle = docTitle;
    d.info = {{{deptLabel + QStringLiteral("：[deName]"), 100}, {dateLabel + QStringLiteral("：[jhDate]"), 90}}};
    const QString qty = QStringLiteral("qty");
    if (!prices) {
        // the form for operators who may not see purchase prices: quantities only
        d.columns = issueNumber ? QList<Column>{lineNo(),
                                                col(QStringLiteral("商品编号"), 24, QStringLiteral("g_sn")),
                                                col(QStringLiteral("商品名称"), 50, QStringLiteral("g_name")),
                                                col(QStringLiteral("规格型号"), 24, QStringLiteral("gg_name")),
                                                col(QStringLiteral("单位"), 12, QStringLiteral("dw_name")),
                                                col(QStringLiteral("领用单号"), 30, QStringLiteral("gl_djh2")),
                                                col(qtyCaption, 18, p + QStringLiteral("_sl"), qty, true),
                                                col(QStringLiteral("备注"), 22, QStringLiteral("t_ph"))}
                                : goodsColumns(false, p, QString(), qtyCaption, QString(), QString());
        d.signatures = signatures;
        return d;
    }
    if (issueNumber) {
        d.columns = {lineNo(),
                     col(QStringLiteral("商品编号"), 22, QStringLiteral("g_sn")),
                     col(QStringLiteral("商品名称"), 40, QStringLiteral("g_name")),
                     col(QStringLiteral("规格型号"), 20, QStringLiteral("gg_name")),
                     col(QStringLiteral("单位"), 11, QStringLiteral("dw_name")),
                     col(QStringLiteral("领用单号"), 27, QStringLiteral("gl_djh2")),
                     col(qtyCaption, 15, p + QStringLiteral("_sl"), qty, true),
                     col(QStringLiteral("单位成本"), 15, p + QStringLiteral("_dj"), QStringLiteral("money")),
                     col(QStringLiteral("金额"), 18, p + QStringLiteral("_zje"), QStringLiteral("money:sep"), true),
                     col(QStringLiteral("备注"), 12, QStringLiteral("t_ph"))};
    } else {
        d.columns = goodsColumns(true, p, p + QStringLiteral("_dj"), qtyCaption, QStringLiteral("单位成本"),
                                 QStringLiteral("金额"));
    }
    d.amountRow = {{QStringLiteral("合计金额（大写）：") + QStringLiteral("[SUM(%1.\"%2_zje\")]").arg(kDs, p), 190}};
    d.signatures = signatures;
    return d;
}

TRptTemplate departmentTemplate(const DocLayout& d)
{
    TRptTemplate t = buildDocument(d);
    // The capitals of these forms are the lines' total, turned into words by the format.
    for (TRptObject& o : t.band(TRptBandType::Summary)->objects)
        if (o.text.contains(QStringLiteral("大写")))
            o.format = QStringLiteral("capital");
    return t;
}

DocLayout stocktaking()
{
    DocLayout d;
    d.file = QStringLiteral("kcpdd.fr3");
    d.title = QStringLiteral("库 存 盘 点 单");
    d.docTitle = QStringLiteral("库存盘点单");
    d.info = {{{QStringLiteral("盘点日期：[jhDate]"), 100}, {QString(), 90}}};
    const QString qty = QStringLiteral("qty");
    d.columns = {lineNo(),
                 col(QStringLiteral("商品编号"), 24, QStringLiteral("g_sn")),
                 col(QStringLiteral("商品名称"), 46, QStringLiteral("g_name")),
                 col(QStringLiteral("规格型号"), 22, QStringLiteral("gg_name")),
                 col(QStringLiteral("颜色"), 12, QStringLiteral("color_name")),
                 col(QStringLiteral("单位"), 12, QStringLiteral("dw_name")),
                 col(QStringLiteral("库存数量"), 18, QStringLiteral("kc_sl"), qty, true),
                 col(QStringLiteral("盘点数量"), 18, QStringLiteral("pd_sl"), qty, true),
                 col(QStringLiteral("差异数量"), 18, QStringLiteral("cysl"), qty, true),
                 col(QStringLiteral("货架"), 10, QStringLiteral("hj_name"))};
    d.signatures = fourSignatures(QStringLiteral("盘点人："), QStringLiteral("复核人："), QStringLiteral("仓库负责人："),
                                  QStringLiteral("日期："));
    return d;
}

// ---------------------------------------------------------------------------- label stock

TRptTemplate barcodeLabels()
{
    TRptTemplate t;
    t.title = QStringLiteral("商品条码标签");
    t.dataSets << TRptDataSetDecl{kDs, knownReportFields(QStringLiteral("txm.fr3"))};
    // A4 sheet of 3 x 8 labels of 63.5 x 33.9 mm, the common self-adhesive stock.
    t.page.left = 6.5;
    t.page.right = 6.5;
    t.page.top = 12.9;
    t.page.bottom = 12.9;
    TRptBand labels;
    labels.type = TRptBandType::LabelData;
    labels.dataSet = kDs;
    labels.columns = 3;
    labels.rows = 8;
    labels.labelWidth = 63.5;
    labels.labelHeight = 33.9;
    labels.height = 33.9;
    labels.gapX = 2.5;
    labels.gapY = 0;
    labels.objects << text(3, 1.5, 57.5, 5.5, field(QStringLiteral("g_name"))).name(QStringLiteral("txtName")).size(9.5).bold().center().shrink();
    labels.objects << text(3, 6.8, 57.5, 4, QStringLiteral("%1 %2 %3").arg(field(QStringLiteral("gg_name")), field(QStringLiteral("color_name")), field(QStringLiteral("dw_name"))))
                          .size(7).center().color(kGrey).shrink();
    labels.objects << Obj(TRptObjectType::Barcode, 6.5, 11.2, 50.5, 15.5, field(QStringLiteral("tm_code"))).name(QStringLiteral("barcode")).barcode(QStringLiteral("auto"));
    labels.objects << text(3, 27.2, 35, 5.5, QStringLiteral("零售价：¥") + field(QStringLiteral("g_sj"))).name(QStringLiteral("txtPrice")).size(9).bold().format(QStringLiteral("money")).shrink();
    labels.objects << text(38, 27.2, 22.5, 5.5, field(QStringLiteral("g_sn"))).size(7).right().color(kGrey).shrink();
    t.bands << labels;
    return t;
}

TRptTemplate priceTags()
{
    TRptTemplate t;
    t.title = QStringLiteral("商品标价签");
    t.dataSets << TRptDataSetDecl{kDs, knownReportFields(QStringLiteral("goodsprice.fr3"))};
    // Ten tags of 92 x 52 mm on an A4 sheet, cut along the gaps.
    TRptBand tags;
    tags.type = TRptBandType::LabelData;
    tags.dataSet = kDs;
    tags.columns = 2;
    tags.rows = 5;
    tags.labelWidth = 92;
    tags.labelHeight = 52;
    tags.height = 52;
    tags.gapX = 6;
    tags.gapY = 2.5;
    const QColor red(0xA8, 0x10, 0x10);
    const QColor white(Qt::white);
    TRptObject outline = Obj(TRptObjectType::Rect, 0, 0, 92, 52).lineWidth(0.5).color(red);
    tags.objects << outline;
    tags.objects << text(0, 0, 92, 8.5, QStringLiteral("[%1.\"company\"]　商品标价签").arg(kDs)).name(QStringLiteral("txtHead")).size(11).bold().center().fill(red).color(white).shrink();
    const auto row = [&](double y, const QString& label, const QString& value) {
        tags.objects << text(2, y, 16, 6, label).size(9).color(kGrey);
        tags.objects << text(18, y, 72, 6, value).size(9.5).shrink();
        tags.objects << Obj(TRptObjectType::Line, 18, y + 6, 72, 0).lineWidth(0.15).color(QColor(0xBB, 0xBB, 0xBB));
    };
    tags.objects << text(2, 9.5, 16, 7, QStringLiteral("品　名")).size(9).color(kGrey);
    tags.objects << text(18, 9.5, 72, 7, field(QStringLiteral("g_name"))).name(QStringLiteral("txtName")).size(12).bold().shrink();
    tags.objects << Obj(TRptObjectType::Line, 18, 16.5, 72, 0).lineWidth(0.15).color(QColor(0xBB, 0xBB, 0xBB));
    row(17, QStringLiteral("规　格"), QStringLiteral("%1　%2").arg(field(QStringLiteral("gg_name")), field(QStringLiteral("color_name"))));
    row(23.5, QStringLiteral("产　地"), field(QStringLiteral("g_sccs")));
    tags.objects << text(2, 30, 16, 6, QStringLiteral("单　位")).size(9).color(kGrey);
    tags.objects << text(18, 30, 22, 6, field(QStringLiteral("dw_name"))).size(9.5).shrink();
    tags.objects << text(40, 30, 14, 6, QStringLiteral("类　别")).size(9).color(kGrey);
    tags.objects << text(54, 30, 36, 6, field(QStringLiteral("gc_name"))).size(9.5).shrink();
    tags.objects << text(2, 37, 16, 12, QStringLiteral("零售价")).size(9).color(kGrey);
    tags.objects << text(16, 36.5, 40, 13, QStringLiteral("¥") + field(QStringLiteral("g_sj"))).name(QStringLiteral("txtPrice")).size(22).bold().color(red).format(QStringLiteral("money")).shrink();
    tags.objects << Obj(TRptObjectType::Barcode, 57, 37, 33, 13, field(QStringLiteral("g_sptm"))).name(QStringLiteral("barcode")).barcode(QStringLiteral("auto"));
    t.bands << tags;
    return t;
}

// ---------------------------------------------------------------------------- lists

// The goods list of the goods window: its rows as filtered there, A4 landscape.
TRptTemplate goodsList()
{
    const QString ds = QStringLiteral("frxDB_Goods");
    const auto of = [&](const char* name) { return QStringLiteral("[%1.\"%2\"]").arg(ds, QLatin1String(name)); };
    TRptTemplate t;
    t.title = QStringLiteral("商品信息表");
    t.page.landscape = true;
    t.variables << TRptVariable{QStringLiteral("goodsclass"), QString()};
    t.dataSets << TRptDataSetDecl{ds, knownReportFields(QStringLiteral("spxx.fr3"))};
    constexpr double width = 277;

    TRptBand header = band(TRptBandType::PageHeader, 22);
    header.objects << text(0, 0, width, 10, QStringLiteral("商 品 信 息 表")).name(QStringLiteral("txtTitle")).size(17).bold().center();
    header.objects << hline(113.5, 10.6, 50, 0.45);
    header.objects << text(0, 14, 180, 6, QStringLiteral("商品类别：[goodsclass]")).name(QStringLiteral("txtClass")).size(9.5).shrink();
    header.objects << text(180, 14, width - 180, 6, QStringLiteral("打印日期：[Date]")).size(9.5).right().shrink();
    t.bands << header;

    struct C
    {
        const char* caption;
        double w;
        QString value;
        int align; // 0 left (wrapped), 1 centre, 2 right
        const char* fmt;
    };
    const QList<C> cols = {
        {"序号", 10, QStringLiteral("[Line#]"), 1, ""},   {"商品编号", 28, of("g_sn"), 0, ""},
        {"商品名称", 60, of("g_name"), 0, ""},            {"商品类别", 28, of("gc_name"), 0, ""},
        {"规格型号", 34, of("gg_name"), 0, ""},           {"单位", 14, of("dw_name"), 1, ""},
        {"颜色", 16, of("color_name"), 0, ""},            {"当前库存", 22, of("g_kc"), 2, "qty"},
        {"预设售价", 22, of("g_sj"), 2, "money"},         {"产品产地", 25, of("g_sccs"), 0, ""},
        {"备注", 18, of("g_bz"), 0, ""},
    };
    TRptBand columns = band(TRptBandType::ColumnHeader, 8);
    TRptBand rows = band(TRptBandType::MasterData, 7);
    rows.dataSet = ds;
    double x = 0;
    for (const C& c : cols) {
        columns.objects << text(x, 0, c.w, 8, QString::fromUtf8(c.caption)).size(9.5).bold().center().shrink().frame().fill(kHeaderFill);
        Obj cell = text(x, 0, c.w, 7, c.value).size(9).shrink().frame();
        if (c.align == 0)
            cell.wrap();
        else if (c.align == 1)
            cell.center();
        else
            cell.right();
        if (*c.fmt)
            cell.format(QString::fromLatin1(c.fmt));
        rows.objects << cell;
        x += c.w;
    }
    t.bands << columns << rows;

    TRptBand summary = band(TRptBandType::Summary, 9);
    summary.objects << text(0, 1, 150, 7, QStringLiteral("商品合计：[COUNT(%1)] 种").arg(ds)).name(QStringLiteral("txtCount")).size(9.5).bold().shrink();
    summary.objects << text(150, 1, width - 150, 7, QStringLiteral("库存合计：[SUM(%1.\"g_kc\")]").arg(ds))
                           .name(QStringLiteral("txtStock")).size(9.5).bold().right().shrink().format(QStringLiteral("qty"));
    t.bands << summary;

    TRptBand footer = band(TRptBandType::PageFooter, 7);
    footer.objects << text(0, 1, width, 5, QStringLiteral("第 [Page#] 页，共 [TotalPages#] 页")).size(8).center().color(kGrey);
    t.bands << footer;
    return t;
}

// ---------------------------------------------------------------------------- purchase lists

// The lists of the document windows and statistics: their rows under the file's own name, landscape.
TRptTemplate documentList(const QString& file)
{
    const QString ds = QString(file).remove(QStringLiteral(".fr3"));
    struct C
    {
        const char* caption;
        double w;
        const char* field; // "" for the line number
        const char* fmt;   // "money", "qty" or "" (text)
        bool sum;
    };
    struct L
    {
        const char* file;
        const char* title;
        const char* heading;
        bool ranged;
        QList<C> cols;
    };
    // Widths add up to the landscape page's 277 mm.
    static const QList<L> layouts = {
        {"cgjhdsh", "待审核采购单", "待 审 核 采 购 单", false,
         {{"序号", 10, "", "", false},          {"单据编号", 34, "gl_djh", "", false},   {"开单日期", 22, "j_jhrq", "", false},
          {"供货商", 50, "ghs_name", "", false}, {"应付金额", 24, "j_yfje", "money", true}, {"实付金额", 24, "j_sfje", "money", true},
          {"优惠金额", 20, "j_yhje", "money", true}, {"未付金额", 24, "wfje", "money", true}, {"操作员", 18, "a_name", "", false},
          {"备注", 51, "j_note", "", false}}},
        {"cgjhdjb", "采购入库单据表", "[bTitle]", true,
         {{"序号", 10, "", "", false},          {"单据编号", 32, "djh", "", false},      {"开单日期", 20, "rq", "", false},
          {"供货商", 44, "ghs_name", "", false}, {"应付金额", 22, "yfje", "money", true},  {"实付金额", 22, "sfje", "money", true},
          {"优惠金额", 18, "yhje", "money", true}, {"未付金额", 22, "wfje", "money", true}, {"审核人", 16, "j_checker", "", false},
          {"审核日期", 20, "j_chkrq", "", false}, {"操作员", 16, "a_name", "", false},      {"备注", 35, "dnote", "", false}}},
        {"cgjhhzb", "采购入库汇总表", "采 购 入 库 汇 总 表", true,
         {{"序号", 10, "", "", false},           {"商品编号", 30, "g_sn", "", false},     {"商品名称", 66, "g_name", "", false},
          {"规格型号", 36, "gg_name", "", false}, {"单位", 14, "dw_name", "", false},      {"颜色", 16, "color_name", "", false},
          {"进货数量", 28, "sl", "qty", true},    {"进货金额", 30, "zje", "money", true},  {"当前库存", 24, "g_kc", "qty", false},
          {"备注", 23, "g_bz", "", false}}},
        {"cgjhmxb", "采购入库明细表", "采 购 入 库 明 细 表", true,
         {{"序号", 10, "", "", false},             {"日期", 20, "gl_kdrq", "", false},    {"单据编号", 32, "gl_djh", "", false},
          {"供货商", 36, "ghs_name", "", false},    {"商品编号", 26, "g_sn", "", false},    {"商品名称", 50, "g_name", "", false},
          {"单位", 12, "dw_name", "", false},       {"单价", 20, "gl_dj", "money", false}, {"数量", 20, "gl_sl", "qty", true},
          {"金额", 24, "gl_zje", "money", true},    {"备注", 27, "gl_note", "", false}}},
        {"cgthdsh", "采购退货待审核", "待 审 核 采 购 退 货 单", false,
         {{"序号", 10, "", "", false},           {"单据编号", 34, "gl_djh", "", false},    {"开单日期", 22, "th_thrq", "", false},
          {"供货商", 56, "ghs_name", "", false},  {"应收金额", 26, "th_yfje", "money", true}, {"实收金额", 26, "th_sfje", "money", true},
          {"未付金额", 26, "wfje", "money", true}, {"操作员", 20, "a_name", "", false},      {"备注", 57, "th_note", "", false}}},
        {"cgthdjb", "采购退货单据表", "采 购 退 货 单 据 表", true,
         {{"序号", 10, "", "", false},          {"单据编号", 32, "gl_djh", "", false},   {"开单日期", 20, "th_thrq", "", false},
          {"供货商", 46, "ghs_name", "", false}, {"应付金额", 24, "yfje", "money", true},  {"实付金额", 24, "sfje", "money", true},
          {"欠款金额", 24, "wfje", "money", true}, {"审核人", 18, "th_checker", "", false}, {"审核日期", 20, "th_chkrq", "", false},
          {"操作员", 18, "a_name", "", false},   {"备注", 41, "th_note", "", false}}},
        {"cgthhzb", "采购退货汇总表", "采 购 退 货 汇 总 表", true,
         {{"序号", 10, "", "", false},           {"商品编号", 30, "g_sn", "", false},     {"商品名称", 66, "g_name", "", false},
          {"规格型号", 36, "gg_name", "", false}, {"单位", 14, "dw_name", "", false},      {"颜色", 16, "color_name", "", false},
          {"退货数量", 28, "sl", "qty", true},    {"退货金额", 30, "zje", "money", true},  {"库存数量", 24, "g_kc", "qty", false},
          {"备注", 23, "g_bz", "", false}}},
        {"cgthmxb", "采购退货明细表", "采 购 退 货 明 细 表", true,
         {{"序号", 10, "", "", false},             {"日期", 20, "gl_kdrq", "", false},    {"单据编号", 32, "gl_djh", "", false},
          {"供货商", 36, "ghs_name", "", false},    {"商品编号", 26, "g_sn", "", false},    {"商品名称", 50, "g_name", "", false},
          {"单位", 12, "dw_name", "", false},       {"单价", 20, "gl_dj", "money", false}, {"数量", 20, "sl", "qty", true},
          {"金额", 24, "zje", "money", true},       {"备注", 27, "gl_note", "", false}}},
        {"scrkdsh", "生产入库待审核", "待 审 核 生 产 入 库 单", false,
         {{"序号", 10, "", "", false},           {"单据编号", 36, "gl_djh", "", false},      {"生产日期", 24, "sc_rq", "", false},
          {"生产成本", 30, "sc_yfje", "money", true}, {"生产部门", 50, "de_name", "", false}, {"操作员", 24, "a_name", "", false},
          {"备注", 103, "sc_note", "", false}}},
        {"sctkdsh", "生产退库待审核", "待 审 核 次 品 返 工 单", false,
         {{"序号", 10, "", "", false},           {"单据编号", 36, "gl_djh", "", false},      {"返工日期", 24, "sc_rq", "", false},
          {"返工成本", 30, "sc_yfje", "money", true}, {"返工部门", 50, "de_name", "", false}, {"操作员", 24, "a_name", "", false},
          {"备注", 103, "sc_note", "", false}}},
        {"scrkdjb", "生产入库单据表", "生 产 入 库 单 据 表", true,
         {{"序号", 10, "", "", false},         {"单据编号", 34, "gl_djh", "", false}, {"生产日期", 22, "sc_rq", "", false},
          {"生产数量", 26, "zsl", "qty", true}, {"生产成本", 28, "zje", "money", true}, {"生产部门", 40, "de_name", "", false},
          {"操作员", 20, "a_name", "", false},  {"审核人", 20, "sc_checker", "", false}, {"审核日期", 22, "sc_chkrq", "", false},
          {"备注", 55, "sc_note", "", false}}},
        {"sctkdjb", "生产退库单据表", "次 品 返 工 单 据 表", true,
         {{"序号", 10, "", "", false},         {"单据编号", 34, "gl_djh", "", false}, {"返工日期", 22, "sc_rq", "", false},
          {"返工数量", 26, "zsl", "qty", true}, {"返工成本", 28, "zje", "money", true}, {"返工部门", 40, "de_name", "", false},
          {"操作员", 20, "a_name", "", false},  {"审核人", 20, "sc_checker", "", false}, {"审核日期", 22, "sc_chkrq", "", false},
          {"备注", 55, "sc_note", "", false}}},
        {"scrkhzb", "生产入库汇总表", "生 产 入 库 汇 总 表", true,
         {{"序号", 10, "", "", false},           {"生产部门", 40, "de_name", "", false}, {"商品编号", 32, "g_sn", "", false},
          {"商品名称", 70, "g_name", "", false},  {"单位", 14, "dw_name", "", false},     {"规格型号", 36, "gg_name", "", false},
          {"颜色", 17, "color_name", "", false},  {"生产数量", 28, "zsl", "qty", true},   {"总成本", 30, "zje", "money", true}}},
        {"sctkhzb", "生产退库汇总表", "次 品 返 工 汇 总 表", true,
         {{"序号", 10, "", "", false},           {"返工部门", 40, "de_name", "", false}, {"商品编号", 32, "g_sn", "", false},
          {"商品名称", 70, "g_name", "", false},  {"单位", 14, "dw_name", "", false},     {"规格型号", 36, "gg_name", "", false},
          {"颜色", 17, "color_name", "", false},  {"返工数量", 28, "zsl", "qty", true},   {"总成本", 30, "zje", "money", true}}},
        {"scrkmxb", "生产入库明细表", "生 产 入 库 明 细 表", true,
         {{"序号", 10, "", "", false},          {"单据编号", 32, "gl_djh", "", false},  {"开单日期", 20, "gl_kdrq", "", false},
          {"商品编号", 26, "g_sn", "", false},   {"商品名称", 50, "g_name", "", false},  {"单位", 12, "dw_name", "", false},
          {"单价", 20, "gl_dj", "money", false}, {"数量", 20, "gl_sl", "qty", true},    {"总成本", 24, "gl_zje", "money", true},
          {"生产部门", 28, "ghs_name", "", false}, {"操作员", 16, "a_name", "", false}, {"备注", 19, "t_ph", "", false}}},
        {"sctkmxb", "生产退库明细表", "次 品 返 工 明 细 表", true,
         {{"序号", 10, "", "", false},          {"单据编号", 32, "gl_djh", "", false},  {"开单日期", 20, "gl_kdrq", "", false},
          {"商品编号", 26, "g_sn", "", false},   {"商品名称", 50, "g_name", "", false},  {"单位", 12, "dw_name", "", false},
          {"单价", 20, "gl_dj", "money", false}, {"数量", 20, "gl_sl", "qty", true},    {"总成本", 24, "gl_zje", "money", true},
          {"返工部门", 28, "ghs_name", "", false}, {"操作员", 16, "a_name", "", false}, {"备注", 19, "t_ph", "", false}}},
        {"rktjb", "入库统计表", "入 库 统 计 表", true,
         {{"序号", 10, "", "", false},           {"单据号", 32, "gl_djh", "", false},    {"入库日期", 20, "gl_kdrq", "", false},
          {"相关单位", 40, "ghs_name", "", false}, {"商品编号", 26, "g_sn", "", false},   {"商品名称", 55, "g_name", "", false},
          {"单价", 22, "gl_dj", "money", false},  {"数量", 22, "gl_sl", "qty", true},     {"总金额", 26, "gl_zje", "money", true},
          {"单位", 24, "dw_name", "", false}}},
        {"thtjb", "退货统计表", "退 货 统 计 表", true,
         {{"序号", 10, "", "", false},           {"单据号", 32, "gl_djh", "", false},    {"退货日期", 20, "gl_kdrq", "", false},
          {"相关单位", 40, "ghs_name", "", false}, {"商品编号", 26, "g_sn", "", false},   {"商品名称", 55, "g_name", "", false},
          {"单价", 22, "gl_dj", "money", false},  {"数量", 22, "gl_sl", "qty", true},     {"总金额", 26, "gl_zje", "money", true},
          {"单位", 24, "dw_name", "", false}}},
        {"bmlydsh", "部门领用待审核", "待 审 核 部 门 领 用 单", false,
         {{"序号", 10, "", "", false},           {"单据编号", 36, "gl_djh", "", false},     {"开单日期", 24, "ly_rq", "", false},
          {"总金额", 30, "ly_zje", "money", true}, {"部门名称", 50, "de_name", "", false}, {"操作员", 24, "a_name", "", false},
          {"备注", 103, "ly_note", "", false}}},
        {"bmlydjb", "部门领用单据表", "部 门 领 用 单 据 表", true,
         {{"序号", 10, "", "", false},           {"单据编号", 34, "gl_djh", "", false},    {"领用日期", 22, "ly_rq", "", false},
          {"总成本", 28, "zje", "money", true},   {"领用部门", 40, "de_name", "", false},   {"操作员", 20, "a_name", "", false},
          {"审核人", 20, "ly_checker", "", false}, {"审核日期", 22, "ly_chkrq", "", false}, {"备注", 81, "ly_note", "", false}}},
        {"bmlyhzb", "部门领用汇总表", "部 门 领 用 汇 总 表", true,
         {{"序号", 10, "", "", false},           {"领用部门", 40, "de_name", "", false}, {"商品编号", 32, "g_sn", "", false},
          {"商品名称", 70, "g_name", "", false},  {"单位", 14, "dw_name", "", false},     {"规格型号", 36, "gg_name", "", false},
          {"颜色", 17, "color_name", "", false},  {"总数量", 28, "zsl", "qty", true},     {"总成本", 30, "zje", "money", true}}},
        {"bmlymxb", "部门领用明细表", "部 门 领 用 明 细 表", true,
         {{"序号", 10, "", "", false},          {"单据编号", 32, "gl_djh", "", false},  {"领用日期", 20, "gl_kdrq", "", false},
          {"商品编号", 26, "g_sn", "", false},   {"商品名称", 50, "g_name", "", false},  {"单位", 12, "dw_name", "", false},
          {"单价", 20, "gl_dj", "money", false}, {"数量", 20, "gl_sl", "qty", true},    {"总成本", 24, "gl_zje", "money", true},
          {"领用部门", 28, "ghs_name", "", false}, {"操作员", 16, "a_name", "", false}, {"备注", 19, "t_ph", "", false}}},
        {"bmlyzhb", "部门领用综合表", "部 门 领 用 综 合 表", true,
         {{"序号", 10, "", "", false},           {"单据编号", 32, "gl_djh", "", false},   {"领用日期", 20, "ly_rq", "", false},
          {"商品编号", 26, "g_sn", "", false},    {"商品名称", 48, "g_name", "", false},   {"单位", 12, "dw_name", "", false},
          {"领用数量", 20, "ly_sl", "qty", true}, {"退回数量", 20, "ly_hhsl", "qty", true}, {"消耗数量", 20, "ly_qxsl", "qty", true},
          {"领用部门", 28, "de_name", "", false}, {"操作员", 16, "a_name", "", false},     {"单据备注", 25, "ly_note", "", false}}},
        {"bmthdsh", "部门退回待审核", "待 审 核 部 门 退 回 单", false,
         {{"序号", 10, "", "", false},           {"单据编号", 36, "gl_djh", "", false},   {"退回日期", 24, "ly_rq", "", false},
          {"总成本", 30, "zje", "money", true},   {"退回部门", 50, "de_name", "", false}, {"操作员", 24, "a_name", "", false},
          {"备注", 103, "ly_note", "", false}}},
        {"bmthdjb", "部门退回单据表", "部 门 退 回 单 据 表", true,
         {{"序号", 10, "", "", false},         {"单据编号", 34, "gl_djh", "", false}, {"退回日期", 22, "ly_rq", "", false},
          {"退回数量", 26, "zsl", "qty", true}, {"总成本", 28, "zje", "money", true}, {"退回部门", 40, "de_name", "", false},
          {"操作员", 20, "a_name", "", false},  {"审核人", 20, "ly_checker", "", false}, {"审核日期", 22, "ly_chkrq", "", false},
          {"备注", 55, "ly_note", "", false}}},
        {"bmthhzb", "部门退回汇总表", "部 门 退 回 汇 总 表", true,
         {{"序号", 10, "", "", false},           {"退回部门", 40, "de_name", "", false}, {"商品编号", 32, "g_sn", "", false},
          {"商品名称", 70, "g_name", "", false},  {"单位", 14, "dw_name", "", false},     {"规格型号", 36, "gg_name", "", false},
          {"颜色", 17, "color_name", "", false},  {"退回数量", 28, "zsl", "qty", true},   {"总成本", 30, "zje", "money", true}}},
        {"bmthmxb", "部门退回明细表", "部 门 退 回 明 细 表", true,
         {{"序号", 10, "", "", false},          {"单据编号", 32, "gl_djh", "", false},  {"退回日期", 20, "gl_kdrq", "", false},
          {"商品编号", 26, "g_sn", "", false},   {"商品名称", 50, "g_name", "", false},  {"单位", 12, "dw_name", "", false},
          {"单价", 20, "gl_dj", "money", false}, {"数量", 20, "gl_sl", "qty", true},    {"总成本", 24, "gl_zje", "money", true},
          {"退回部门", 28, "ghs_name", "", false}, {"操作员", 16, "a_name", "", false}, {"备注", 19, "t_ph", "", false}}},
        {"cktjb", "出库统计表", "出 库 统 计 表", true,
         {{"序号", 10, "", "", false},           {"单据号", 32, "gl_djh", "", false},    {"出库日期", 20, "gl_kdrq", "", false},
          {"相关单位", 40, "ghs_name", "", false}, {"商品编号", 26, "g_sn", "", false},   {"商品名称", 55, "g_name", "", false},
          {"单价", 22, "gl_dj", "money", false},  {"数量", 22, "gl_sl", "qty", true},     {"总金额", 26, "gl_zje", "money", true},
          {"单位", 24, "dw_name", "", false}}},
        {"tktjb", "退库统计表", "退 库 统 计 表", true,
         {{"序号", 10, "", "", false},           {"单据号", 32, "gl_djh", "", false},    {"退库日期", 20, "gl_kdrq", "", false},
          {"相关单位", 40, "ghs_name", "", false}, {"商品编号", 26, "g_sn", "", false},   {"商品名称", 55, "g_name", "", false},
          {"单价", 22, "gl_dj", "money", false},  {"数量", 22, "gl_sl", "qty", true},     {"总金额", 26, "gl_zje", "money", true},
          {"单位", 24, "dw_name", "", false}}},
        {"shdzd", "收货对帐单", "收 货 对 帐 单", true,
         {{"序号", 10, "", "", false},           {"单据号", 32, "gl_djh", "", false},    {"开单日期", 20, "gl_kdrq", "", false},
          {"相关单位", 40, "ghs_name", "", false}, {"商品编号", 26, "g_sn", "", false},   {"商品名称", 52, "g_name", "", false},
          {"单价", 22, "gl_dj", "money", false},  {"数量", 22, "gl_sl", "qty", true},     {"总金额", 26, "gl_zje", "money", true},
          {"备注", 27, "t_ph", "", false}}},
        {"fhdzd", "发货对帐单", "[title]", true,
         {{"序号", 10, "", "", false},           {"单据号", 32, "gl_djh", "", false},    {"出库日期", 20, "gl_kdrq", "", false},
          {"相关单位", 40, "ghs_name", "", false}, {"商品编号", 26, "g_sn", "", false},   {"商品名称", 52, "g_name", "", false},
          {"单价", 22, "gl_dj", "money", false},  {"数量", 22, "gl_sl", "qty", true},     {"总金额", 26, "gl_zje", "money", true},
          {"备注", 27, "t_ph", "", false}}},
        {"xsmldjb", "销售毛利单据表", "销 售 毛 利 单 据 表", true,
         {{"序号", 10, "", "", false},           {"单据号", 30, "gl_djh", "", false},    {"销售日期", 20, "gl_kdrq", "", false},
          {"客户名称", 36, "ghs_name", "", false}, {"商品编号", 22, "g_sn", "", false},   {"商品名称", 40, "g_name", "", false},
          {"数量", 18, "gl_sl", "qty", true},     {"成本额", 22, "gl_zcb", "money", true}, {"销售额", 22, "gl_zje", "money", true},
          {"毛利", 22, "gl_lr", "money", true},   {"利润率", 15, "lrl", "num:2", false},   {"备注", 20, "t_ph", "", false}}},
        {"xsmlhzb", "销售毛利汇总表", "销 售 毛 利 汇 总 表", true,
         {{"序号", 10, "", "", false},           {"客户名称", 44, "kh_name", "", false}, {"商品编号", 26, "g_sn", "", false},
          {"商品名称", 52, "g_name", "", false},  {"单位", 14, "dw_name", "", false},     {"销售数量", 24, "zsl", "qty", true},
          {"销售成本", 26, "glzcb", "money", true}, {"销售额", 26, "zje", "money", true}, {"毛利", 26, "zlr", "money", true},
          {"利润率", 29, "lrl", "num:2", false}}},
        {"fhcbdjb", "发货成本单据表", "[title]", true,
         {{"序号", 10, "", "", false},           {"单据号", 32, "gl_djh", "", false},    {"出库日期", 20, "gl_kdrq", "", false},
          {"相关单位", 40, "ghs_name", "", false}, {"商品编号", 24, "g_sn", "", false},   {"商品名称", 47, "g_name", "", false},
          {"成本价", 22, "gl_cbj", "money", false}, {"数量", 20, "gl_sl", "qty", true},   {"总金额", 24, "gl_zje", "money", true},
          {"总成本", 24, "gl_zcb", "money", true}, {"备注", 14, "t_ph", "", false}}},
        {"fhcbhzb", "发货成本汇总表", "发 货 成 本 汇 总 表", true,
         {{"序号", 10, "", "", false},           {"相关单位", 50, "ghs_name", "", false}, {"商品编号", 30, "g_sn", "", false},
          {"商品名称", 70, "g_name", "", false},  {"单位", 16, "dw_name", "", false},      {"规格型号", 35, "gg_name", "", false},
          {"数量", 32, "zsl", "qty", true},       {"成本", 34, "zje", "money", true}}},
        {"kccx", "库存查询表", "商 品 库 存 查 询 表", false,
         {{"序号", 10, "", "", false},           {"商品编号", 28, "g_sn", "", false},    {"商品名称", 60, "g_name", "", false},
          {"商品类别", 30, "gc_name", "", false}, {"单位", 14, "dw_name", "", false},     {"产品规格", 30, "gg_name", "", false},
          {"当前库存", 24, "g_kc", "qty", true},  {"成本价", 24, "g_pjjj", "money", false}, {"库存金额", 29, "kcpjje", "money", true},
          {"最低库存", 28, "g_zdkc", "qty", false}}},
        {"kcbjb", "库存报警表", "库 存 报 警 表", false,
         {{"序号", 10, "", "", false},           {"商品编号", 36, "g_sn", "", false},    {"商品名称", 80, "g_name", "", false},
          {"单位", 20, "dw_name", "", false},     {"规格型号", 45, "gg_name", "", false}, {"颜色", 26, "color_name", "", false},
          {"当前库存", 30, "kc", "qty", false},   {"最低库存", 30, "g_zdkc", "qty", false}}},
        {"spxsdsh", "销售审核单据清单", "销 售 审 核 单 据 清 单", false,
         {{"序号", 10, "", "", false},           {"单据号", 34, "gl_djh", "", false},     {"开单日期", 28, "ls_xsrq", "", false},
          {"客户名称", 56, "kh_name", "", false}, {"应收金额", 26, "ls_yfje", "money", true}, {"实收金额", 26, "ls_sfje", "money", true},
          {"未付金额", 24, "wfje", "money", true}, {"操作员", 20, "a_name", "", false},     {"备注", 53, "ls_note", "", false}}},
        {"spxsdjb", "销售单据表", "[bTitle]", true,
         {{"序号", 10, "", "", false},          {"单据号", 32, "djh", "", false},        {"日期", 20, "rq", "", false},
          {"客户名称", 44, "kh_name", "", false}, {"应收金额", 22, "yfje", "money", true},  {"实收金额", 22, "sfje", "money", true},
          {"优惠金额", 18, "yhje", "money", true}, {"欠款金额", 22, "wfje", "money", true}, {"审核人", 16, "ls_checker", "", false},
          {"审核日期", 20, "ls_chkrq", "", false}, {"操作员", 16, "a_name", "", false},     {"备注", 35, "dnote", "", false}}},
        {"spxshzb", "商品销售汇总表", "商 品 销 售 汇 总 表", true,
         {{"序号", 10, "", "", false},           {"商品编号", 30, "g_sn", "", false},     {"商品名称", 66, "g_name", "", false},
          {"规格型号", 36, "gg_name", "", false}, {"单位", 14, "dw_name", "", false},      {"颜色", 16, "color_name", "", false},
          {"销售数量", 28, "sl", "qty", true},    {"销售金额", 30, "zje", "money", true},  {"库存数量", 24, "g_kc", "qty", false},
          {"备注", 23, "g_bz", "", false}}},
        {"spxsmxb", "商品销售明细表", "商 品 销 售 明 细 表", true,
         {{"序号", 10, "", "", false},             {"开单日期", 20, "gl_kdrq", "", false}, {"单据号", 32, "gl_djh", "", false},
          {"客户名称", 36, "ghs_name", "", false},  {"商品编号", 24, "g_sn", "", false},    {"商品名称", 39, "g_name", "", false},
          {"单位", 12, "dw_name", "", false},       {"单价", 20, "gl_dj", "money", false}, {"数量", 20, "gl_sl", "qty", true},
          {"总金额", 24, "gl_zje", "money", true},  {"毛利", 20, "lr", "money", true},     {"备注", 20, "gl_note", "", false}}},
        {"xsthdsh", "待审核退货单", "待 审 核 退 货 单", false,
         {{"序号", 10, "", "", false},           {"单据号", 34, "gl_djh", "", false},     {"开单日期", 28, "th_xsrq", "", false},
          {"客户名称", 60, "kh_name", "", false}, {"应付金额", 28, "th_yfje", "money", true}, {"实付金额", 28, "th_sfje", "money", true},
          {"欠款金额", 26, "wfje", "money", true}, {"操作员", 20, "a_name", "", false},     {"备注", 43, "th_note", "", false}}},
        {"xsthdjb", "顾客退货单据表", "顾 客 退 货 单 据 表", true,
         {{"序号", 10, "", "", false},           {"单据号", 32, "gl_djh", "", false},     {"开单日期", 22, "th_xsrq", "", false},
          {"客户名称", 48, "kh_name", "", false}, {"应付金额", 24, "yfje", "money", true},  {"实付金额", 24, "sfje", "money", true},
          {"欠款金额", 24, "wfje", "money", true}, {"审核人", 18, "th_checker", "", false}, {"审核日期", 22, "th_chkrq", "", false},
          {"操作员", 18, "a_name", "", false},    {"备注", 35, "th_note", "", false}}},
        {"xsthhzb", "顾客退货汇总表", "顾 客 退 货 汇 总 表", true,
         {{"序号", 10, "", "", false},           {"商品编号", 30, "g_sn", "", false},     {"商品名称", 66, "g_name", "", false},
          {"规格型号", 36, "gg_name", "", false}, {"单位", 14, "dw_name", "", false},      {"颜色", 16, "color_name", "", false},
          {"退货数量", 28, "sl", "qty", true},    {"退货金额", 30, "zje", "money", true},  {"库存数量", 24, "g_kc", "qty", false},
          {"备注", 23, "g_bz", "", false}}},
        {"xsthmxb", "顾客退货明细表", "顾 客 退 货 明 细 表", true,
         {{"序号", 10, "", "", false},             {"销售日期", 20, "gl_kdrq", "", false}, {"单据号", 32, "gl_djh", "", false},
          {"客户名称", 36, "ghs_name", "", false},  {"商品编号", 26, "g_sn", "", false},    {"商品名称", 50, "g_name", "", false},
          {"单位", 12, "dw_name", "", false},       {"单价", 20, "gl_dj", "money", false}, {"数量", 20, "sl", "qty", true},
          {"总金额", 24, "zje", "money", true},     {"备注", 27, "gl_note", "", false}}},
        {"kcpddsh", "库存盘点待审核", "待 审 核 盘 点 单", false,
         {{"序号", 10, "", "", false},             {"单据编号", 36, "gl_djh", "", false},   {"盘点日期", 24, "pd_rq", "", false},
          {"盘点数量", 28, "pd_sl", "qty", true},   {"库存数量", 28, "kc_sl", "qty", true},  {"差异数量", 28, "cysl", "qty", true},
          {"操作员", 24, "a_name", "", false},      {"备注", 99, "pd_note", "", false}}},
        {"kcpddjb", "库存盘点单据表", "库 存 盘 点 单 据 表", true,
         {{"序号", 10, "", "", false},             {"单据编号", 34, "gl_djh", "", false},   {"盘点日期", 22, "pd_rq", "", false},
          {"盘点数量", 26, "pd_sl", "qty", true},   {"库存数量", 26, "kc_sl", "qty", true},  {"差异数量", 26, "cysl", "qty", true},
          {"操作员", 20, "a_name", "", false},      {"审核人", 20, "pd_checker", "", false}, {"审核日期", 22, "pd_chkrq", "", false},
          {"备注", 71, "pd_note", "", false}}},
        {"kcpdmxb", "库存盘点明细表", "库 存 盘 点 明 细 表", true,
         {{"序号", 10, "", "", false},             {"单据编号", 32, "gl_djh", "", false},   {"盘点日期", 20, "pd_rq", "", false},
          {"商品编号", 24, "g_sn", "", false},      {"商品名称", 46, "g_name", "", false},   {"单位", 12, "dw_name", "", false},
          {"规格型号", 22, "gg_name", "", false},   {"盘点数量", 21, "pd_sl", "qty", true},  {"库存数量", 21, "kc_sl", "qty", true},
          {"差异数量", 21, "cysl", "qty", true},    {"核算单价", 22, "g_pjjj", "money", false}, {"盈亏金额", 26, "ykje", "money", true}}},
    };
    const L* layout = &layouts.first();
    for (const L& l : layouts)
        if (ds == QLatin1String(l.file))
            layout = &l;
    const QString title = QString::fromUtf8(layout->title);
    const QString heading = QString::fromUtf8(layout->heading);
    const bool ranged = layout->ranged;
    const QList<C>& cols = layout->cols;
    const auto of = [&](const char* f) { return QStringLiteral("[%1.\"%2\"]").arg(ds, QLatin1String(f)); };
    TRptTemplate t;
    t.title = title;
    t.page.landscape = true;
    constexpr double width = 277;
    if (ds == QLatin1String("cgjhdjb"))
        t.variables << TRptVariable{QStringLiteral("bTitle"), QStringLiteral("供货商采购业务单据表")};
    if (ds == QLatin1String("spxsdjb"))
        t.variables << TRptVariable{QStringLiteral("bTitle"), QStringLiteral("所有客户销售单据")};
    if (ds == QLatin1String("fhdzd") || ds == QLatin1String("fhcbdjb"))
        t.variables << TRptVariable{QStringLiteral("title"), title};
    if (ds == QLatin1String("kccx"))
        t.variables << TRptVariable{QStringLiteral("goodsclass"), QString()};
    if (ranged)
        t.variables << TRptVariable{QStringLiteral("date1"), QString()} << TRptVariable{QStringLiteral("date2"), QString()};
    TRptDataSetDecl decl;
    decl.name = ds;
    for (const C& c : cols)
        if (*c.field)
            decl.fields << TRptField{QString::fromLatin1(c.field), QString::fromUtf8(c.caption),
                                     *c.fmt ? QStringLiteral("number") : QStringLiteral("text")};
    t.dataSets << decl;

    TRptBand header = band(TRptBandType::PageHeader, 22);
    header.objects << text(0, 0, width, 10, heading).name(QStringLiteral("txtTitle")).size(17).bold().center();
    header.objects << hline(103.5, 10.6, 70, 0.45);
    const QString range = ds == QLatin1String("kccx") ? QStringLiteral("[comName]　商品类别：[goodsclass]")
                          : ranged                    ? QStringLiteral("[comName]　日期：[date1] 至 [date2]")
                                                      : QStringLiteral("[comName]");
    header.objects << text(0, 14, 180, 6, range)
                          .name(QStringLiteral("txtRange")).size(9.5).shrink();
    header.objects << text(180, 14, width - 180, 6, QStringLiteral("打印日期：[Date]")).size(9.5).right().shrink();
    t.variables << TRptVariable{QStringLiteral("comName"), QString()};
    t.bands << header;

    TRptBand columns = band(TRptBandType::ColumnHeader, 8);
    TRptBand rows = band(TRptBandType::MasterData, 7);
    rows.dataSet = ds;
    TRptBand summary = band(TRptBandType::Summary, 9);
    summary.objects << text(0, 1, 60, 7, QStringLiteral("记录数：[COUNT(%1)]").arg(ds)).name(QStringLiteral("txtCount")).size(9.5).bold().shrink();
    double x = 0;
    for (const C& c : cols) {
        columns.objects << text(x, 0, c.w, 8, QString::fromUtf8(c.caption)).size(9.5).bold().center().shrink().frame().fill(kHeaderFill);
        Obj cell = text(x, 0, c.w, 7, *c.field ? of(c.field) : QStringLiteral("[Line#]")).size(9).shrink().frame();
        if (*c.fmt)
            cell.right().format(QString::fromLatin1(c.fmt));
        else if (!*c.field)
            cell.center();
        else
            cell.wrap();
        rows.objects << cell;
        if (c.sum)
            summary.objects << text(x, 1, c.w, 7, QStringLiteral("[SUM(%1.\"%2\")]").arg(ds, QLatin1String(c.field)))
                                   .size(9).bold().right().shrink().format(QString::fromLatin1(c.fmt));
        x += c.w;
    }
    t.bands << columns << rows << summary;
    TRptBand footer = band(TRptBandType::PageFooter, 7);
    footer.objects << text(0, 1, width, 5, QStringLiteral("第 [Page#] 页，共 [TotalPages#] 页")).size(8).center().color(kGrey);
    t.bands << footer;
    return t;
}

// The list templates of the document windows and statistics, all laid out by documentList.
const QStringList& documentListFiles()
{
    static const QStringList lists = {
        QStringLiteral("cgjhdsh.fr3"), QStringLiteral("cgjhdjb.fr3"), QStringLiteral("cgjhhzb.fr3"), QStringLiteral("cgjhmxb.fr3"),
        QStringLiteral("cgthdsh.fr3"), QStringLiteral("cgthdjb.fr3"), QStringLiteral("cgthhzb.fr3"), QStringLiteral("cgthmxb.fr3"),
        QStringLiteral("scrkdsh.fr3"), QStringLiteral("scrkdjb.fr3"), QStringLiteral("scrkhzb.fr3"), QStringLiteral("scrkmxb.fr3"),
        QStringLiteral("sctkdsh.fr3"), QStringLiteral("sctkdjb.fr3"), QStringLiteral("sctkhzb.fr3"), QStringLiteral("sctkmxb.fr3"),
        QStringLiteral("rktjb.fr3"),   QStringLiteral("thtjb.fr3"),
        QStringLiteral("bmlydsh.fr3"), QStringLiteral("bmlydjb.fr3"), QStringLiteral("bmlyhzb.fr3"), QStringLiteral("bmlymxb.fr3"),
        QStringLiteral("bmlyzhb.fr3"),
        QStringLiteral("shdzd.fr3"),   QStringLiteral("fhdzd.fr3"),   QStringLiteral("xsmldjb.fr3"), QStringLiteral("xsmlhzb.fr3"),
        QStringLiteral("fhcbdjb.fr3"), QStringLiteral("fhcbhzb.fr3"), QStringLiteral("kccx.fr3"),    QStringLiteral("kcbjb.fr3"),
        QStringLiteral("spxsdsh.fr3"), QStringLiteral("spxsdjb.fr3"), QStringLiteral("spxshzb.fr3"), QStringLiteral("spxsmxb.fr3"),
        QStringLiteral("xsthdsh.fr3"), QStringLiteral("xsthdjb.fr3"), QStringLiteral("xsthhzb.fr3"), QStringLiteral("xsthmxb.fr3"),
        QStringLiteral("bmthdsh.fr3"), QStringLiteral("bmthdjb.fr3"), QStringLiteral("bmthhzb.fr3"), QStringLiteral("bmthmxb.fr3"),
        QStringLiteral("cktjb.fr3"),   QStringLiteral("tktjb.fr3"),
        QStringLiteral("kcpddsh.fr3"), QStringLiteral("kcpddjb.fr3"), QStringLiteral("kcpdmxb.fr3")};
    return lists;
}

// The department and production forms; each ships with its cost ("scrkd.fr3") and, for operators
// who may not see purchase prices, without it ("scrkd2.fr3"). The write-off form (部门报废单) is
// only previewed by the document query.
struct DeptForm
{
    const char16_t* base;
    QString title, docTitle, deptLabel, dateLabel, prefix, qtyCaption, signature3, signature4;
    bool issueNumber;
};

const QList<DeptForm>& deptForms()
{
    static const QList<DeptForm> forms = {
        {u"scrkd", QStringLiteral("生 产 入 库 单"), QStringLiteral("生产入库单"), QStringLiteral("生产部门"), QStringLiteral("入库日期"),
         QStringLiteral("sc"), QStringLiteral("入库数量"), QStringLiteral("生产负责人："), QStringLiteral("仓库签收："), false},
        {u"sctkd", QStringLiteral("次 品 返 工 单"), QStringLiteral("次品返工单"), QStringLiteral("返工部门"), QStringLiteral("返工日期"),
         QStringLiteral("sc"), QStringLiteral("返工数量"), QStringLiteral("返工负责人："), QStringLiteral("仓库发货："), false},
        {u"bmlyd", QStringLiteral("部 门 领 用 单"), QStringLiteral("部门领用单"), QStringLiteral("领用部门"), QStringLiteral("领用日期"),
         QStringLiteral("ly"), QStringLiteral("领用数量"), QStringLiteral("领用人："), QStringLiteral("仓库发货："), false},
        {u"bmthd", QStringLiteral("部 门 退 回 单"), QStringLiteral("部门退回单"), QStringLiteral("退回部门"), QStringLiteral("退回日期"),
         QStringLiteral("ly"), QStringLiteral("退回数量"), QStringLiteral("退回人："), QStringLiteral("仓库签收："), true},
        {u"bmbfd", QStringLiteral("部 门 报 废 单"), QStringLiteral("部门报废单"), QStringLiteral("报废部门"), QStringLiteral("报废日期"),
         QStringLiteral("ly"), QStringLiteral("报废数量"), QStringLiteral("经手人："), QStringLiteral("仓库签收："), false},
    };
    return forms;
}

const DeptForm* deptFormOf(const QString& file)
{
    for (const DeptForm& form : deptForms()) {
        const QString base = QString::fromUtf16(form.base);
        if (file == base + QStringLiteral(".fr3") || file == base + QStringLiteral("2.fr3"))
            return &form;
    }
    return nullptr;
}

QStringList deptFormFiles()
{
    QStringList files;
    for (const DeptForm& form : deptForms())
        files << QString::fromUtf16(form.base) + QStringLiteral(".fr3") << QString::fromUtf16(form.base) + QStringLiteral("2.fr3");
    return files;
}

} // namespace

QStringList shippedReportFiles()
{
    return QStringList{QStringLiteral("cgjh.fr3"),  QStringLiteral("cgjh2.fr3"), QStringLiteral("cgth.fr3"),  QStringLiteral("cgth2.fr3"),
                       QStringLiteral("spxs.fr3"),  QStringLiteral("spxs4.fr3"),
                       QStringLiteral("xsth.fr3"),  QStringLiteral("xsth4.fr3"),
                       QStringLiteral("kcpdd.fr3"), QStringLiteral("txm.fr3"),   QStringLiteral("goodsprice.fr3"),
                       QStringLiteral("spxx.fr3")}
           + deptFormFiles() + documentListFiles() + shippedListReportFiles() + accountsReportFiles();
}

bool shippedReportTemplate(const QString& file, TRptTemplate* out)
{
    const QString f = file.toLower();
    if (f == QLatin1String("cgjh.fr3") || f == QLatin1String("cgjh2.fr3"))
        *out = buildDocument(purchaseReceipt(f == QLatin1String("cgjh.fr3")));
    else if (f == QLatin1String("cgth.fr3") || f == QLatin1String("cgth2.fr3"))
        *out = buildDocument(purchaseReturn(f == QLatin1String("cgth.fr3")));
    else if (f == QLatin1String("spxs.fr3"))
        *out = buildDocument(sale(true, f, QStringLiteral("商 品 销 售 单"), QStringLiteral("商品销售单")));
    else if (f == QLatin1String("spxs4.fr3"))
        *out = buildDocument(sale(false, f, QStringLiteral("商 品 销 售 单"), QStringLiteral("销售单(不含售价)")));
    else if (f == QLatin1String("xsth.fr3") || f == QLatin1String("xsth4.fr3"))
        *out = buildDocument(salesReturn(f == QLatin1String("xsth.fr3")));
    else if (const DeptForm* form = deptFormOf(f))
        *out = departmentTemplate(departmentDoc(f, form->title, form->docTitle + (f.endsWith(QLatin1String("2.fr3")) ? QStringLiteral("(无成本)") : QString()),
                                                form->deptLabel, form->dateLabel, form->prefix, form->qtyCaption,
                                                fourSignatures(QStringLiteral("审核人：[checker]"), QStringLiteral("审核日期：[chkrq]"),
                                                               form->signature3, form->signature4),
                                                form->issueNumber, !f.endsWith(QLatin1String("2.fr3"))));
    else if (f == QLatin1String("kcpdd.fr3"))
        *out = buildDocument(stocktaking());
    else if (f == QLatin1String("txm.fr3"))
        *out = barcodeLabels();
    else if (f == QLatin1String("goodsprice.fr3"))
        *out = priceTags();
    else if (f == QLatin1String("spxx.fr3"))
        *out = goodsList();
    else if (documentListFiles().contains(f))
        *out = documentList(f);
    else if (!shippedListReportTemplate(f, out) && !accountsReportTemplate(f, out))
        return false;
    out->sortBands();
    return true;
}

TRptTemplate builtinSalesTemplate(bool withPrices)
{
    TRptTemplate t = buildDocument(sale(withPrices, withPrices ? QStringLiteral("spxs.fr3") : QStringLiteral("spxs4.fr3"),
                                        QStringLiteral("商品销售单"), QStringLiteral("商品销售单")));
    t.sortBands();
    return t;
}
