#include "platform/report/report.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "platform/report/reportpreview.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QWidget>

namespace {

const char* const kSystemFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};

TReportUiHooks makeDefaultHooks()
{
    TReportUiHooks h;
    h.execDialog = [](QDialog& d) { return d.exec(); };
    h.printDialog = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dlg(&printer, parent);
        dlg.setWindowTitle(QStringLiteral("打印"));
        return dlg.exec() == QDialog::Accepted;
    };
    h.choosePdfFile = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("导出PDF"), suggested, QStringLiteral("PDF 文件 (*.pdf)"));
    };
    h.defaultPrinter = [](QPrinter& printer) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return false;
        printer.setPrinterName(info.printerName());
        return printer.isValid();
    };
    return h;
}

void setupPageLayout(QPagedPaintDevice& dev, const TRptPage& page)
{
    // QPageSize keeps sizes portrait; the orientation turns the sheet.
    const QPageSize size(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    dev.setPageLayout(QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

} // namespace

void ensureReportFonts()
{
    static bool done = false;
    if (done || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    done = true;
    QStringList files;
    const QDir own(programPath(QStringLiteral("fonts")));
    for (const QFileInfo& fi : own.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.ttc"), QStringLiteral("*.otf")}, QDir::Files))
        files << fi.absoluteFilePath();
    for (const char* f : kSystemFonts)
        files << QString::fromLatin1(f);
    for (const QString& f : files) {
        if (QFontDatabase::families().contains(kReportDefaultFont))
            break;
        if (QFileInfo::exists(f))
            QFontDatabase::addApplicationFont(f);
    }
}

TReportUiHooks& reportUiHooks()
{
    static TReportUiHooks hooks = makeDefaultHooks();
    return hooks;
}

void resetReportUiHooks()
{
    reportUiHooks() = makeDefaultHooks();
}

TReport::TReport()
{
    ensureReportFonts();
}

TReport::~TReport() = default;

bool TReport::load(const QString& path, QString* error)
{
    m_tpl = TRptTemplate();
    m_engine.reset();
    m_path = path;
    m_variables.clear();
    m_variablesCleared = false;
    TRptTemplate tpl;
    QString err;
    m_status = loadTemplateFile(path, &tpl, &err);
    if (m_status == TRptLoadStatus::Loaded)
        m_tpl = tpl;
    if (error)
        *error = err;
    return m_status == TRptLoadStatus::Loaded;
}

void TReport::setTemplate(const TRptTemplate& tpl)
{
    m_tpl = tpl;
    m_status = TRptLoadStatus::Loaded;
    m_engine.reset();
}

void TReport::clear()
{
    m_tpl = TRptTemplate();
    m_status = TRptLoadStatus::Missing;
    m_path.clear();
    m_dataSets.clear();
    m_variables.clear();
    m_variablesCleared = false;
    m_engine.reset();
}

void TReport::setDataSet(const QString& name, const TReportDataSet& rows)
{
    m_dataSets.insert(name, rows);
    m_engine.reset();
}

void TReport::setDataSet(const QString& name, QSqlQuery& query)
{
    setDataSet(name, TReportDataSet::fromQuery(query));
}

void TReport::setDataSet(const QString& name, QSqlQueryModel& model)
{
    setDataSet(name, TReportDataSet::fromModel(model));
}

void TReport::removeDataSet(const QString& name)
{
    for (auto it = m_dataSets.begin(); it != m_dataSets.end();) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            it = m_dataSets.erase(it);
        else
            ++it;
    }
    m_engine.reset();
}

bool TReport::hasDataSet(const QString& name) const
{
    for (auto it = m_dataSets.begin(); it != m_dataSets.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TReport::setVariable(const QString& name, const QString& value)
{
    // One entry per name whatever its case, as the template's names are matched.
    for (auto it = m_variables.begin(); it != m_variables.end();) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            it = m_variables.erase(it);
        else
            ++it;
    }
    m_variables.insert(name, value);
    m_engine.reset();
}

void TReport::setVariables(const QMap<QString, QString>& values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        setVariable(it.key(), it.value());
}

void TReport::clearVariables()
{
    m_variables.clear();
    m_variablesCleared = true;
    m_engine.reset();
}

QString TReport::variable(const QString& name) const
{
    for (auto it = m_variables.begin(); it != m_variables.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    if (!m_variablesCleared) {
        const int i = m_tpl.variableIndex(name);
        if (i >= 0)
            return m_tpl.variables.at(i).value;
    }
    return QString();
}

QMap<QString, QString> TReport::effectiveVariables() const
{
    QMap<QString, QString> vars;
    if (m_variablesCleared)
        for (const TRptVariable& v : m_tpl.variables)
            vars.insert(v.name, QString());
    for (auto it = m_variables.begin(); it != m_variables.end(); ++it)
        vars.insert(it.key(), it.value());
    return vars;
}

const TReportEngine& TReport::prepare()
{
    if (!m_engine)
        m_engine = std::make_unique<TReportEngine>(m_tpl, m_dataSets, effectiveVariables(),
                                                   m_printTime.isValid() ? m_printTime : QDateTime::currentDateTime());
    return *m_engine;
}

int TReport::pageCount()
{
    return prepare().pageCount();
}

QStringList TReport::warnings()
{
    const TReportEngine& e = prepare();
    // Warnings about fields come while painting: run every page once.
    for (int i = 0; i < e.pageCount(); ++i)
        for (const TRptBand& b : m_tpl.bands)
            for (const TRptObject& o : b.objects)
                if (o.type == TRptObjectType::Text || o.type == TRptObjectType::Barcode)
                    e.evaluate(o.text, o.format, b.isData() ? 0 : -1, i);
    return e.warnings();
}

bool TReport::exportPdf(const QString& path, QString* error)
{
    if (isDatabaseOpenHere(path)) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1\r\n\r\n该文件是正在使用的帐套数据库，不能覆盖，请另选文件名。")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    const TReportEngine& e = prepare();
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Orvanta"));
    writer.setTitle(m_tpl.title);
    setupPageLayout(writer, m_tpl.page);
    QPainter p;
    if (!p.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    for (int i = 0; i < e.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        e.paintPage(p, i);
    }
    if (!p.end()) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool TReport::printTo(QPrinter& printer)
{
    const TReportEngine& e = prepare();
    printer.setFullPage(true);
    setupPageLayout(printer, m_tpl.page);
    printer.setDocName(m_tpl.title.isEmpty() ? QFileInfo(m_path).completeBaseName() : m_tpl.title);
    int first = 0;
    int last = e.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(0, printer.fromPage() - 1);
        last = std::min(last, std::max(first, printer.toPage() - 1));
    }
    QPainter p;
    if (!p.begin(&printer))
        return false;
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        e.paintPage(p, i);
    }
    return p.end();
}

bool TReport::print(bool withDialog, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    setupPageLayout(printer, m_tpl.page);
    if (withDialog) {
        printer.setFromTo(1, std::max(1, pageCount()));
        if (!reportUiHooks().printDialog(printer, parent))
            return false;
    } else if (!reportUiHooks().defaultPrinter(printer)) {
        showMsg(QStringLiteral("没有找到可以使用的打印机，请先安装并设置默认打印机！"));
        return false;
    }
    if (!printTo(printer)) {
        showMsg(QStringLiteral("打印失败：打印机无法开始打印。"));
        return false;
    }
    return true;
}

int TReport::preview(QWidget* parent, const QString& caption)
{
    TReportPreview dlg(this, parent);
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    return reportUiHooks().execDialog(dlg);
}
