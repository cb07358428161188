#include "platform/report/reporttemplate.h"

#include "platform/report/reportformat.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

const QString kRootTag = QStringLiteral("Report");
const QString kFormatVersion = QStringLiteral("1");

struct PaperDef
{
    const char* name;
    double width;
    double height;
};

const PaperDef kPapers[] = {
    {"A4", 210, 297},
    {"A5", 148, 210},
    {"B5", 176, 250},
    {"Letter", 215.9, 279.4},
};

const TRptBandType kBandOrder[] = {
    TRptBandType::ReportTitle, TRptBandType::PageHeader, TRptBandType::ColumnHeader, TRptBandType::MasterData,
    TRptBandType::LabelData,   TRptBandType::Summary,    TRptBandType::PageFooter,
};

const TRptObjectType kObjectTypes[] = {
    TRptObjectType::Text, TRptObjectType::Line, TRptObjectType::Rect, TRptObjectType::Image, TRptObjectType::Barcode,
};

QString num(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString boolText(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QString hAlignName(TRptHAlign a)
{
    switch (a) {
    case TRptHAlign::Center: return QStringLiteral("center");
    case TRptHAlign::Right: return QStringLiteral("right");
    case TRptHAlign::Left: break;
    }
    return QStringLiteral("left");
}

QString vAlignName(TRptVAlign a)
{
    switch (a) {
    case TRptVAlign::Top: return QStringLiteral("top");
    case TRptVAlign::Bottom: return QStringLiteral("bottom");
    case TRptVAlign::Center: break;
    }
    return QStringLiteral("center");
}

QString frameText(const TRptFrame& f)
{
    if (f.left && f.top && f.right && f.bottom)
        return QStringLiteral("all");
    QString s;
    if (f.left)
        s += u'l';
    if (f.top)
        s += u't';
    if (f.right)
        s += u'r';
    if (f.bottom)
        s += u'b';
    return s;
}

// Reads one template; every complaint carries the line it is about.
class Parser
{
public:
    explicit Parser(const QByteArray& xml) : m_xml(xml) {}

    bool parse(TRptTemplate* out, QString* error)
    {
        TRptTemplate tpl;
        bool sawRoot = false;
        while (!m_xml.atEnd() && m_error.isEmpty()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) {
                if (sawRoot || m_xml.name() != kRootTag) {
                    fail(QStringLiteral("不是报表模板（根元素应为 <%1>，实为 <%2>）").arg(kRootTag, m_xml.name().toString()));
                    break;
                }
                sawRoot = true;
                readRoot(&tpl);
            }
        }
        if (m_error.isEmpty() && m_xml.hasError())
            failAt(m_xml.lineNumber(), QStringLiteral("XML 格式错误：%1").arg(m_xml.errorString()));
        if (m_error.isEmpty() && !sawRoot)
            fail(QStringLiteral("文件中没有报表模板"));
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return false;
        }
        *out = tpl;
        return true;
    }

private:
    void failAt(qint64 line, const QString& text)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("报表模板格式错误（第 %1 行）：%2").arg(line).arg(text);
    }
    void fail(const QString& text) { failAt(m_xml.lineNumber(), text); }

    bool checkAttributes(const QStringList& allowed)
    {
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            if (!allowed.contains(a.name().toString())) {
                fail(QStringLiteral("元素 <%1> 有未知的属性“%2”").arg(m_xml.name().toString(), a.name().toString()));
                return false;
            }
        }
        return true;
    }

    QString attr(const QString& name, const QString& def = QString()) const
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        return a.hasAttribute(name) ? a.value(name).toString() : def;
    }

    double number(const QString& name, double def)
    {
        const QString t = attr(name);
        if (t.isNull())
            return def;
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            fail(QStringLiteral("属性“%1”应为数字，实为“%2”").arg(name, t));
            return def;
        }
        return v;
    }

    int integer(const QString& name, int def)
    {
        const QString t = attr(name);
        if (t.isNull())
            return def;
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        if (!ok) {
            fail(QStringLiteral("属性“%1”应为整数，实为“%2”").arg(name, t));
            return def;
        }
        return v;
    }

    bool boolean(const QString& name, bool def)
    {
        const QString t = attr(name).trimmed().toLower();
        if (t.isNull() || t.isEmpty())
            return def;
        if (t == QLatin1String("1") || t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("0") || t == QLatin1String("false"))
            return false;
        fail(QStringLiteral("属性“%1”应为 1 或 0，实为“%2”").arg(name, t));
        return def;
    }

    QColor color(const QString& name, const QColor& def)
    {
        const QString t = attr(name).trimmed();
        if (t.isEmpty())
            return def;
        const QColor c = QColor::fromString(t);
        if (!c.isValid()) {
            fail(QStringLiteral("属性“%1”不是颜色：“%2”").arg(name, t));
            return def;
        }
        return c;
    }

    void unknownElement()
    {
        fail(QStringLiteral("未知的元素 <%1>").arg(m_xml.name().toString()));
    }

    // Text of an element that may hold nothing but text.
    QString elementText()
    {
        const QString tag = m_xml.name().toString();
        const QString t = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.error() == QXmlStreamReader::UnexpectedElementError)
            fail(QStringLiteral("元素 <%1> 只能包含文字").arg(tag));
        else if (m_xml.hasError())
            fail(QStringLiteral("XML 格式错误：%1").arg(m_xml.errorString()));
        return t;
    }

    void skipEmpty()
    {
        // Elements without content: anything inside them is unknown.
        while (m_error.isEmpty() && m_xml.readNextStartElement())
            unknownElement();
    }

    void readRoot(TRptTemplate* tpl)
    {
        if (!checkAttributes({QStringLiteral("version"), QStringLiteral("title")}))
            return;
        const QString version = attr(QStringLiteral("version"));
        if (version != kFormatVersion) {
            fail(QStringLiteral("不支持的模板版本“%1”").arg(version));
            return;
        }
        tpl->title = attr(QStringLiteral("title"));
        QSet<QString> seen;
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            const QString tag = m_xml.name().toString();
            if (seen.contains(tag)) {
                fail(QStringLiteral("元素 <%1> 重复").arg(tag));
                return;
            }
            seen.insert(tag);
            if (tag == QLatin1String("Page"))
                readPage(&tpl->page);
            else if (tag == QLatin1String("Variables"))
                readVariables(tpl);
            else if (tag == QLatin1String("DataSets"))
                readDataSets(tpl);
            else if (tag == QLatin1String("Bands"))
                readBands(tpl);
            else
                unknownElement();
        }
    }

    void readPage(TRptPage* page)
    {
        if (!checkAttributes({"paper", "width", "height", "orientation", "left", "top", "right", "bottom", "font", "fontSize"}))
            return;
        page->paper = attr(QStringLiteral("paper"), QStringLiteral("A4"));
        double w = 0, h = 0;
        if (page->paper.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0) {
            page->paper = QStringLiteral("custom");
            w = number(QStringLiteral("width"), 0);
            h = number(QStringLiteral("height"), 0);
            if (m_error.isEmpty() && (w < 10 || h < 10 || w > 2000 || h > 2000)) {
                fail(QStringLiteral("自定义纸张的宽和高应在 10 到 2000 毫米之间"));
                return;
            }
        } else if (!paperSize(page->paper, &w, &h)) {
            fail(QStringLiteral("未知的纸张“%1”").arg(page->paper));
            return;
        }
        page->width = w;
        page->height = h;
        const QString o = attr(QStringLiteral("orientation"), QStringLiteral("portrait"));
        if (o != QLatin1String("portrait") && o != QLatin1String("landscape")) {
            fail(QStringLiteral("纸张方向应为 portrait 或 landscape，实为“%1”").arg(o));
            return;
        }
        page->landscape = o == QLatin1String("landscape");
        page->left = number(QStringLiteral("left"), 10);
        page->top = number(QStringLiteral("top"), 10);
        page->right = number(QStringLiteral("right"), 10);
        page->bottom = number(QStringLiteral("bottom"), 10);
        page->fontFamily = attr(QStringLiteral("font"), kReportDefaultFont);
        page->fontSize = number(QStringLiteral("fontSize"), 10);
        if (!m_error.isEmpty())
            return;
        if (std::min({page->left, page->top, page->right, page->bottom}) < 0 || page->contentWidth() < 5 ||
            page->contentHeight() < 5) {
            fail(QStringLiteral("页边距不合适：纸张上没有可打印的地方"));
            return;
        }
        if (page->fontSize <= 0 || page->fontSize > 200) {
            fail(QStringLiteral("字号应在 0 到 200 之间"));
            return;
        }
        skipEmpty();
    }

    void readVariables(TRptTemplate* tpl)
    {
        if (!checkAttributes({}))
            return;
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("Variable")) {
                unknownElement();
                return;
            }
            if (!checkAttributes({"name", "default"}))
                return;
            TRptVariable v;
            v.name = attr(QStringLiteral("name")).trimmed();
            v.value = attr(QStringLiteral("default"));
            if (v.name.isEmpty()) {
                fail(QStringLiteral("变量没有名称"));
                return;
            }
            if (tpl->variableIndex(v.name) >= 0) {
                fail(QStringLiteral("变量“%1”重复").arg(v.name));
                return;
            }
            tpl->variables.append(v);
            skipEmpty();
        }
    }

    void readDataSets(TRptTemplate* tpl)
    {
        if (!checkAttributes({}))
            return;
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("DataSet")) {
                unknownElement();
                return;
            }
            if (!checkAttributes({"name"}))
                return;
            TRptDataSetDecl ds;
            ds.name = attr(QStringLiteral("name")).trimmed();
            if (ds.name.isEmpty()) {
                fail(QStringLiteral("数据集没有名称"));
                return;
            }
            if (tpl->dataSet(ds.name)) {
                fail(QStringLiteral("数据集“%1”重复").arg(ds.name));
                return;
            }
            while (m_error.isEmpty() && m_xml.readNextStartElement()) {
                if (m_xml.name() != QLatin1String("Field")) {
                    unknownElement();
                    return;
                }
                if (!checkAttributes({"name", "caption", "type"}))
                    return;
                TRptField f;
                f.name = attr(QStringLiteral("name")).trimmed();
                f.caption = attr(QStringLiteral("caption"));
                f.type = attr(QStringLiteral("type"), QStringLiteral("text"));
                if (f.name.isEmpty()) {
                    fail(QStringLiteral("数据集“%1”中有字段没有名称").arg(ds.name));
                    return;
                }
                if (f.type != QLatin1String("text") && f.type != QLatin1String("number") && f.type != QLatin1String("date")) {
                    fail(QStringLiteral("字段类型应为 text、number 或 date，实为“%1”").arg(f.type));
                    return;
                }
                ds.fields.append(f);
                skipEmpty();
            }
            tpl->dataSets.append(ds);
        }
    }

    void readBands(TRptTemplate* tpl)
    {
        if (!checkAttributes({}))
            return;
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            const QString tag = m_xml.name().toString();
            const TRptBandType* type = std::find_if(std::begin(kBandOrder), std::end(kBandOrder),
                                                    [&](TRptBandType t) { return bandTypeTag(t) == tag; });
            if (type == std::end(kBandOrder)) {
                unknownElement();
                return;
            }
            if (tpl->band(*type)) {
                fail(QStringLiteral("区域 <%1> 重复").arg(tag));
                return;
            }
            TRptBand band;
            band.type = *type;
            QStringList allowed{QStringLiteral("height")};
            if (*type == TRptBandType::MasterData)
                allowed << QStringLiteral("dataSet") << QStringLiteral("rowsPerPage");
            if (*type == TRptBandType::LabelData)
                allowed << QStringLiteral("dataSet") << QStringLiteral("columns") << QStringLiteral("rows")
                        << QStringLiteral("labelWidth") << QStringLiteral("labelHeight") << QStringLiteral("gapX")
                        << QStringLiteral("gapY");
            if (!checkAttributes(allowed))
                return;
            band.height = number(QStringLiteral("height"), 8);
            band.dataSet = attr(QStringLiteral("dataSet")).trimmed();
            band.rowsPerPage = attr(QStringLiteral("rowsPerPage")).trimmed();
            band.columns = integer(QStringLiteral("columns"), 1);
            band.rows = integer(QStringLiteral("rows"), 1);
            band.labelWidth = number(QStringLiteral("labelWidth"), 50);
            band.labelHeight = number(QStringLiteral("labelHeight"), 30);
            band.gapX = number(QStringLiteral("gapX"), 0);
            band.gapY = number(QStringLiteral("gapY"), 0);
            if (!m_error.isEmpty())
                return;
            if (band.type == TRptBandType::LabelData) {
                if (band.columns < 1 || band.rows < 1 || band.columns > 50 || band.rows > 100 || band.labelWidth <= 0 ||
                    band.labelHeight <= 0 || band.gapX < 0 || band.gapY < 0) {
                    fail(QStringLiteral("标签区的行数、列数和标签尺寸应大于 0"));
                    return;
                }
                band.height = band.labelHeight;
            } else if (band.height <= 0) {
                fail(QStringLiteral("区域 <%1> 的高度应大于 0").arg(tag));
                return;
            }
            if (!band.rowsPerPage.isEmpty() && !band.rowsPerPage.startsWith(QLatin1String("param:"))) {
                bool ok = false;
                const int n = band.rowsPerPage.toInt(&ok);
                if (!ok || n < 0) {
                    fail(QStringLiteral("每页行数应为整数或 param:参数名，实为“%1”").arg(band.rowsPerPage));
                    return;
                }
            }
            if (band.isData() && tpl->dataBand()) {
                fail(QStringLiteral("一个报表只能有一个数据区"));
                return;
            }
            readObjects(&band);
            tpl->bands.append(band);
        }
        tpl->sortBands();
    }

    void readObjects(TRptBand* band)
    {
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            const QString tag = m_xml.name().toString();
            const TRptObjectType* type = std::find_if(std::begin(kObjectTypes), std::end(kObjectTypes),
                                                      [&](TRptObjectType t) { return objectTypeTag(t) == tag; });
            if (type == std::end(kObjectTypes)) {
                unknownElement();
                return;
            }
            TRptObject o;
            o.type = *type;
            QStringList allowed{"name", "x", "y", "w", "h"};
            switch (o.type) {
            case TRptObjectType::Text:
                allowed << "font" << "size" << "bold" << "italic" << "underline" << "align" << "valign" << "wrap"
                        << "shrink" << "format" << "color" << "fill" << "frame" << "frameWidth";
                break;
            case TRptObjectType::Line: allowed << "lineWidth" << "color" << "dashed"; break;
            case TRptObjectType::Rect: allowed << "lineWidth" << "color" << "fill" << "dashed"; break;
            case TRptObjectType::Image: allowed << "file" << "keepAspect"; break;
            case TRptObjectType::Barcode: allowed << "type" << "showText" << "font" << "size"; break;
            }
            if (!checkAttributes(allowed))
                return;
            o.name = attr(QStringLiteral("name"));
            o.x = number(QStringLiteral("x"), 0);
            o.y = number(QStringLiteral("y"), 0);
            o.w = number(QStringLiteral("w"), 30);
            o.h = number(QStringLiteral("h"), 6);
            o.fontFamily = attr(QStringLiteral("font"));
            o.fontSize = number(QStringLiteral("size"), 0);
            o.bold = boolean(QStringLiteral("bold"), false);
            o.italic = boolean(QStringLiteral("italic"), false);
            o.underline = boolean(QStringLiteral("underline"), false);
            o.wordWrap = boolean(QStringLiteral("wrap"), false);
            o.shrinkToFit = boolean(QStringLiteral("shrink"), false);
            o.format = attr(QStringLiteral("format"));
            o.color = color(QStringLiteral("color"), QColor(Qt::black));
            o.fill = color(QStringLiteral("fill"), QColor());
            o.lineWidth = number(QStringLiteral("lineWidth"), 0.2);
            o.dashed = boolean(QStringLiteral("dashed"), false);
            o.frame.width = number(QStringLiteral("frameWidth"), 0.2);
            o.barcodeType = attr(QStringLiteral("type"), QStringLiteral("auto"));
            o.showText = boolean(QStringLiteral("showText"), true);
            o.keepAspect = boolean(QStringLiteral("keepAspect"), true);
            if (o.type == TRptObjectType::Image)
                o.text = attr(QStringLiteral("file"));

            const QString align = attr(QStringLiteral("align"), QStringLiteral("left"));
            if (align == QLatin1String("left"))
                o.hAlign = TRptHAlign::Left;
            else if (align == QLatin1String("center"))
                o.hAlign = TRptHAlign::Center;
            else if (align == QLatin1String("right"))
                o.hAlign = TRptHAlign::Right;
            else
                fail(QStringLiteral("水平对齐应为 left、center 或 right，实为“%1”").arg(align));
            const QString valign = attr(QStringLiteral("valign"), QStringLiteral("center"));
            if (valign == QLatin1String("top"))
                o.vAlign = TRptVAlign::Top;
            else if (valign == QLatin1String("center"))
                o.vAlign = TRptVAlign::Center;
            else if (valign == QLatin1String("bottom"))
                o.vAlign = TRptVAlign::Bottom;
            else
                fail(QStringLiteral("垂直对齐应为 top、center 或 bottom，实为“%1”").arg(valign));
            const QString frame = attr(QStringLiteral("frame")).trimmed();
            if (frame == QLatin1String("all")) {
                o.frame.left = o.frame.top = o.frame.right = o.frame.bottom = true;
            } else {
                for (QChar c : frame) {
                    if (c == u'l')
                        o.frame.left = true;
                    else if (c == u't')
                        o.frame.top = true;
                    else if (c == u'r')
                        o.frame.right = true;
                    else if (c == u'b')
                        o.frame.bottom = true;
                    else {
                        fail(QStringLiteral("边框应由 l、t、r、b 组成或为 all，实为“%1”").arg(frame));
                        break;
                    }
                }
            }
            if (o.type == TRptObjectType::Barcode) {
                const QString t = o.barcodeType.trimmed().toLower();
                if (t != QLatin1String("auto") && t != QLatin1String("code128") && t != QLatin1String("ean13"))
                    fail(QStringLiteral("条码类型应为 auto、code128 或 ean13，实为“%1”").arg(o.barcodeType));
            }
            if (m_error.isEmpty() && !isValidReportFormat(o.format))
                fail(QStringLiteral("未知的显示格式“%1”").arg(o.format));
            if (m_error.isEmpty() && o.type != TRptObjectType::Line && (o.w < 0 || o.h < 0))
                fail(QStringLiteral("对象的宽和高不能为负数"));
            if (m_error.isEmpty() && (o.lineWidth < 0 || o.frame.width < 0 || o.fontSize < 0))
                fail(QStringLiteral("线宽和字号不能为负数"));
            if (!m_error.isEmpty())
                return;
            if (o.type == TRptObjectType::Text || o.type == TRptObjectType::Barcode)
                o.text = elementText();
            else
                skipEmpty();
            band->objects.append(o);
        }
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

} // namespace

double TRptBand::pageHeight() const
{
    if (type == TRptBandType::LabelData)
        return rows * labelHeight + (rows - 1) * gapY;
    return height;
}

const TRptBand* TRptTemplate::band(TRptBandType type) const
{
    for (const TRptBand& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

TRptBand* TRptTemplate::band(TRptBandType type)
{
    for (TRptBand& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

const TRptBand* TRptTemplate::dataBand() const
{
    for (const TRptBand& b : bands)
        if (b.isData())
            return &b;
    return nullptr;
}

const TRptDataSetDecl* TRptTemplate::dataSet(const QString& name) const
{
    for (const TRptDataSetDecl& d : dataSets)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

int TRptTemplate::variableIndex(const QString& name) const
{
    for (int i = 0; i < variables.size(); ++i)
        if (variables.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TRptTemplate::setVariable(const QString& name, const QString& value)
{
    const int i = variableIndex(name);
    if (i >= 0)
        variables[i].value = value;
    else
        variables.append(TRptVariable{name, value});
}

void TRptTemplate::sortBands()
{
    for (TRptBand& b : bands)
        if (b.type == TRptBandType::LabelData)
            b.height = b.labelHeight;
    std::stable_sort(bands.begin(), bands.end(), [](const TRptBand& a, const TRptBand& b) {
        const auto pos = [](TRptBandType t) { return std::find(std::begin(kBandOrder), std::end(kBandOrder), t) - std::begin(kBandOrder); };
        return pos(a.type) < pos(b.type);
    });
}

bool paperSize(const QString& paper, double* width, double* height)
{
    for (const PaperDef& p : kPapers) {
        if (paper.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            *width = p.width;
            *height = p.height;
            return true;
        }
    }
    return false;
}

QStringList paperNames()
{
    QStringList names;
    for (const PaperDef& p : kPapers)
        names << QString::fromLatin1(p.name);
    names << QStringLiteral("custom");
    return names;
}

QString bandTypeTag(TRptBandType type)
{
    switch (type) {
    case TRptBandType::ReportTitle: return QStringLiteral("ReportTitle");
    case TRptBandType::PageHeader: return QStringLiteral("PageHeader");
    case TRptBandType::ColumnHeader: return QStringLiteral("ColumnHeader");
    case TRptBandType::MasterData: return QStringLiteral("MasterData");
    case TRptBandType::LabelData: return QStringLiteral("LabelData");
    case TRptBandType::Summary: return QStringLiteral("Summary");
    case TRptBandType::PageFooter: return QStringLiteral("PageFooter");
    }
    return QString();
}

QString bandTypeCaption(TRptBandType type)
{
    switch (type) {
    case TRptBandType::ReportTitle: return QStringLiteral("报表标题");
    case TRptBandType::PageHeader: return QStringLiteral("页眉");
    case TRptBandType::ColumnHeader: return QStringLiteral("列标题");
    case TRptBandType::MasterData: return QStringLiteral("数据区");
    case TRptBandType::LabelData: return QStringLiteral("标签区");
    case TRptBandType::Summary: return QStringLiteral("合计区");
    case TRptBandType::PageFooter: return QStringLiteral("页脚");
    }
    return QString();
}

QString objectTypeTag(TRptObjectType type)
{
    switch (type) {
    case TRptObjectType::Text: return QStringLiteral("Text");
    case TRptObjectType::Line: return QStringLiteral("Line");
    case TRptObjectType::Rect: return QStringLiteral("Rect");
    case TRptObjectType::Image: return QStringLiteral("Image");
    case TRptObjectType::Barcode: return QStringLiteral("Barcode");
    }
    return QString();
}

QString objectTypeCaption(TRptObjectType type)
{
    switch (type) {
    case TRptObjectType::Text: return QStringLiteral("文本");
    case TRptObjectType::Line: return QStringLiteral("线条");
    case TRptObjectType::Rect: return QStringLiteral("矩形");
    case TRptObjectType::Image: return QStringLiteral("图片");
    case TRptObjectType::Barcode: return QStringLiteral("条码");
    }
    return QString();
}

bool parseTemplate(const QByteArray& xml, TRptTemplate* out, QString* error)
{
    Parser p(xml);
    return p.parse(out, error);
}

QByteArray serializeTemplate(const TRptTemplate& tpl)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(kRootTag);
    w.writeAttribute(QStringLiteral("version"), kFormatVersion);
    if (!tpl.title.isEmpty())
        w.writeAttribute(QStringLiteral("title"), tpl.title);

    const TRptPage& p = tpl.page;
    w.writeStartElement(QStringLiteral("Page"));
    w.writeAttribute(QStringLiteral("paper"), p.paper);
    if (p.paper == QLatin1String("custom")) {
        w.writeAttribute(QStringLiteral("width"), num(p.width));
        w.writeAttribute(QStringLiteral("height"), num(p.height));
    }
    w.writeAttribute(QStringLiteral("orientation"), p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("left"), num(p.left));
    w.writeAttribute(QStringLiteral("top"), num(p.top));
    w.writeAttribute(QStringLiteral("right"), num(p.right));
    w.writeAttribute(QStringLiteral("bottom"), num(p.bottom));
    w.writeAttribute(QStringLiteral("font"), p.fontFamily);
    w.writeAttribute(QStringLiteral("fontSize"), num(p.fontSize));
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Variables"));
    for (const TRptVariable& v : tpl.variables) {
        w.writeStartElement(QStringLiteral("Variable"));
        w.writeAttribute(QStringLiteral("name"), v.name);
        w.writeAttribute(QStringLiteral("default"), v.value);
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("DataSets"));
    for (const TRptDataSetDecl& d : tpl.dataSets) {
        w.writeStartElement(QStringLiteral("DataSet"));
        w.writeAttribute(QStringLiteral("name"), d.name);
        for (const TRptField& f : d.fields) {
            w.writeStartElement(QStringLiteral("Field"));
            w.writeAttribute(QStringLiteral("name"), f.name);
            if (!f.caption.isEmpty())
                w.writeAttribute(QStringLiteral("caption"), f.caption);
            if (f.type != QLatin1String("text"))
                w.writeAttribute(QStringLiteral("type"), f.type);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    const TRptObject def;
    w.writeStartElement(QStringLiteral("Bands"));
    TRptTemplate sorted = tpl;
    sorted.sortBands();
    for (const TRptBand& b : sorted.bands) {
        w.writeStartElement(bandTypeTag(b.type));
        if (b.type != TRptBandType::LabelData)
            w.writeAttribute(QStringLiteral("height"), num(b.height));
        if (b.isData())
            w.writeAttribute(QStringLiteral("dataSet"), b.dataSet);
        if (b.type == TRptBandType::MasterData && !b.rowsPerPage.isEmpty())
            w.writeAttribute(QStringLiteral("rowsPerPage"), b.rowsPerPage);
        if (b.type == TRptBandType::LabelData) {
            w.writeAttribute(QStringLiteral("columns"), QString::number(b.columns));
            w.writeAttribute(QStringLiteral("rows"), QString::number(b.rows));
            w.writeAttribute(QStringLiteral("labelWidth"), num(b.labelWidth));
            w.writeAttribute(QStringLiteral("labelHeight"), num(b.labelHeight));
            w.writeAttribute(QStringLiteral("gapX"), num(b.gapX));
            w.writeAttribute(QStringLiteral("gapY"), num(b.gapY));
        }
        for (const TRptObject& o : b.objects) {
            w.writeStartElement(objectTypeTag(o.type));
            if (!o.name.isEmpty())
                w.writeAttribute(QStringLiteral("name"), o.name);
            w.writeAttribute(QStringLiteral("x"), num(o.x));
            w.writeAttribute(QStringLiteral("y"), num(o.y));
            w.writeAttribute(QStringLiteral("w"), num(o.w));
            w.writeAttribute(QStringLiteral("h"), num(o.h));
            const bool isText = o.type == TRptObjectType::Text;
            const bool isBarcode = o.type == TRptObjectType::Barcode;
            if (isText || isBarcode) {
                if (!o.fontFamily.isEmpty())
                    w.writeAttribute(QStringLiteral("font"), o.fontFamily);
                if (o.fontSize != def.fontSize)
                    w.writeAttribute(QStringLiteral("size"), num(o.fontSize));
            }
            if (isText) {
                if (o.bold)
                    w.writeAttribute(QStringLiteral("bold"), boolText(o.bold));
                if (o.italic)
                    w.writeAttribute(QStringLiteral("italic"), boolText(o.italic));
                if (o.underline)
                    w.writeAttribute(QStringLiteral("underline"), boolText(o.underline));
                if (o.hAlign != def.hAlign)
                    w.writeAttribute(QStringLiteral("align"), hAlignName(o.hAlign));
                if (o.vAlign != def.vAlign)
                    w.writeAttribute(QStringLiteral("valign"), vAlignName(o.vAlign));
                if (o.wordWrap)
                    w.writeAttribute(QStringLiteral("wrap"), boolText(o.wordWrap));
                if (o.shrinkToFit)
                    w.writeAttribute(QStringLiteral("shrink"), boolText(o.shrinkToFit));
                if (!o.format.isEmpty())
                    w.writeAttribute(QStringLiteral("format"), o.format);
                if (o.frame.any())
                    w.writeAttribute(QStringLiteral("frame"), frameText(o.frame));
                if (o.frame.width != def.frame.width)
                    w.writeAttribute(QStringLiteral("frameWidth"), num(o.frame.width));
            }
            if (isText || o.type == TRptObjectType::Line || o.type == TRptObjectType::Rect) {
                if (o.color != def.color)
                    w.writeAttribute(QStringLiteral("color"), o.color.name());
            }
            if ((isText || o.type == TRptObjectType::Rect) && o.fill.isValid())
                w.writeAttribute(QStringLiteral("fill"), o.fill.name());
            if (o.type == TRptObjectType::Line || o.type == TRptObjectType::Rect) {
                if (o.lineWidth != def.lineWidth)
                    w.writeAttribute(QStringLiteral("lineWidth"), num(o.lineWidth));
                if (o.dashed)
                    w.writeAttribute(QStringLiteral("dashed"), boolText(o.dashed));
            }
            if (o.type == TRptObjectType::Image) {
                w.writeAttribute(QStringLiteral("file"), o.text);
                if (o.keepAspect != def.keepAspect)
                    w.writeAttribute(QStringLiteral("keepAspect"), boolText(o.keepAspect));
            }
            if (isBarcode) {
                w.writeAttribute(QStringLiteral("type"), o.barcodeType);
                if (o.showText != def.showText)
                    w.writeAttribute(QStringLiteral("showText"), boolText(o.showText));
            }
            if (isText || isBarcode)
                w.writeCharacters(o.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

TRptLoadStatus loadTemplateFile(const QString& path, TRptTemplate* out, QString* error)
{
    QFile f(path);
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("报表模板文件不存在：%1").arg(QFileInfo(path).fileName());
        return TRptLoadStatus::Missing;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("报表模板文件无法读取：%1（%2）").arg(QFileInfo(path).fileName(), f.errorString());
        return TRptLoadStatus::Invalid;
    }
    TRptTemplate tpl;
    QString err;
    if (!parseTemplate(f.readAll(), &tpl, &err)) {
        if (error)
            *error = QStringLiteral("%1\n%2").arg(QFileInfo(path).fileName(), err);
        return TRptLoadStatus::Invalid;
    }
    *out = tpl;
    return TRptLoadStatus::Loaded;
}

bool saveTemplateFile(const QString& path, const TRptTemplate& tpl, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("报表模板无法保存：%1（%2）").arg(QFileInfo(path).fileName(), f.errorString());
        return false;
    }
    f.write(serializeTemplate(tpl));
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("报表模板无法保存：%1（%2）").arg(QFileInfo(path).fileName(), f.errorString());
        return false;
    }
    return true;
}
