// Export of a grid to .xlsx and .xls: the rows shown, the columns shown in their order, captions
// (and bands) above and the footer below.
#include "widgets/gridexport.h"

#include "core/db/pagedquery.h"
#include "core/common/prompt.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "widgets/filedialogs.h"
#include "widgets/grid_p.h"
#include "widgets/gridproxy.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTableView>

#include <algorithm>
#include <climits>

// The checks run in a fixed order, and the first match wins. A tick column is written as 1 or 0,
// even if it also has a display function. A lookup or display column is written as its shown text.
// Null is written as empty. Only after those does the numeric or non-numeric handling apply.
QVariant exportCellValue(const TGrid::Column& col, bool numeric, const QVariant& v, const QString& shown)
{
    // isTicked reads the raw value, so a tick column whose value is the text "true" is also
    // written as 1.
    if (col.kind == TGrid::ColumnKind::Check)
        return isTicked(v) ? 1 : 0;
    // The shown text is used even when the raw value is null, so whatever the formatter shows for
    // an empty value reaches the sheet.
    if (col.display || !col.lookup.isEmpty())
        return shown;
    if (v.isNull() || !v.isValid())
        return QVariant();
    if (numeric) {
        bool ok = false;
        // Text in a numeric column is trimmed before parsing. For example, " 3.50" becomes 3.5.
        // Text that does not parse, such as "n/a", falls back to text so that the cell is not
        // lost.
        const double d = isNumberType(v) ? v.toDouble(&ok) : v.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant(variantText(v));
    }
    // In a non-numeric column, values that already have a number type stay numbers, and everything
    // else is written as its text.
    return isNumberType(v) ? v : QVariant(variantText(v));
}

// Turns a display pattern into an Excel number format. Tracing "$#,##0.0# kg" gives prefix "$",
// thousands on, a forced integer digit, one forced and one optional decimal, and suffix " kg". The
// result is "$"#,##0.0#" kg". An empty pattern gives an empty format.
QString excelNumberFormat(const QString& pattern)
{
    if (pattern.isEmpty())
        return {};
    // the first section, outside quotes
    QString section;
    // Holds the opening quote character while inside quoted text and is null outside it. This way
    // a ';' inside quotes does not end the first section.
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            section += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            section += c;
            continue;
        }
        if (c == QLatin1Char(';'))
            break;
        section += c;
    }
    QString prefix;
    QString suffix;
    bool seenDigit = false;
    bool afterPoint = false;
    bool thousands = false;
    bool forcedInt = false;
    int decimals = 0;
    int forcedDecimals = 0;
    // Quote characters are dropped in this pass, so quoted literal text lands in the prefix or
    // suffix without them.
    for (QChar c : section) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            continue;
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (placeholder || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            // The first placeholder or point ends the prefix, and all later literal text goes to
            // the suffix instead.
            seenDigit = seenDigit || placeholder || c == QLatin1Char('.');
            if (c == QLatin1Char('.'))
                afterPoint = true;
            else if (c == QLatin1Char(',') && !afterPoint)
                thousands = true;
            else if (placeholder && afterPoint) {
                // forcedDecimals follows the last '0' after the point, so a '#' between zeros is
                // forced too. For example, ".0#0" gives 3 decimals, all 3 forced, and becomes
                // ".000".
                ++decimals;
                if (c == QLatin1Char('0'))
                    forcedDecimals = decimals;
            } else if (c == QLatin1Char('0'))
                forcedInt = true;
            // Clearing here keeps only the literal text after the last digit character. Text
            // between placeholders, such as the " x " in "0 x 0", is dropped.
            suffix.clear();
            continue;
        }
        if (!seenDigit)
            prefix += c;
        else
            suffix += c;
    }
    QString out;
    // Quote characters are stripped from the literal so that it stays one quoted run in the Excel
    // format.
    auto quoted = [](const QString& s) {
        QString q = s;
        q.replace(QLatin1Char('"'), QString());
        return QLatin1Char('"') + q + QLatin1Char('"');
    };
    if (!prefix.isEmpty())
        out += quoted(prefix);
    // The integer part is always one of four fixed forms, however many placeholders the pattern
    // had before the point.
    out += thousands ? (forcedInt ? QStringLiteral("#,##0") : QStringLiteral("#,###")) : (forcedInt ? QStringLiteral("0") : QStringLiteral("#"));
    if (decimals > 0)
        out += QLatin1Char('.') + QString(forcedDecimals, QLatin1Char('0')) + QString(decimals - forcedDecimals, QLatin1Char('#'));
    if (!suffix.isEmpty())
        out += quoted(suffix);
    return out;
}

// Calls fn once per shown row, in the order shown. fn receives an accessor that reads a value by
// source column and returns false to stop. progress may be empty; when set, it gets the rows done
// and the total and returns false to cancel. The result is false whenever fn or progress stopped
// the walk.
bool TGrid::forEachShownRow(const std::function<bool(const TSourceValue& valueAt)>& fn, const TExportProgress& progress) const
{
    // A paged list is read afresh a page at a time, each page handed on before the next is read,
    // so a list of any length costs a page of memory; other models hold their rows already.
    const auto* paged = qobject_cast<const TPagedQuery*>(m_source.data());
    // Streaming page by page is only possible when neither the quick filter nor the client sort is
    // on. Both of those need the model's rebuilt row list, which only the second path below uses.
    if (paged && paged->isActive() && !m_model->filtered() && m_model->clientSortColumn < 0) {
        const qint64 total = paged->totalCount();
        qint64 done = 0;
        if (progress && !progress(done, total))
            return false;
        return paged->forEachPage([&](const QVector<QVector<QVariant>>& page) {
            for (const QVector<QVariant>& values : page) {
                if (!fn([&values](int sourceColumn) { return values.value(sourceColumn); }))
                    return false;
            }
            done += page.size();
            // Taking the larger of total and done keeps the total from falling below the rows
            // already handed on, in case the list has grown since it was counted.
            return !progress || progress(done, std::max(total, done));
        });
    }
    // Every source row must be loaded first, because the model only lists rows that have been
    // fetched.
    const_cast<TGrid*>(this)->fetchAll();
    for (int r = 0; r < rowCount(); ++r) {
        const int sr = m_model->sourceRow(r);
        // Going through sourceRow applies the model's filter and sort order, and the accessor
        // reads the raw edit value.
        if (!fn([this, sr](int sourceColumn) { return m_model->sourceValue(sr, sourceColumn); }))
            return false;
    }
    return true;
}

bool TGrid::exportTo(const QString& path, bool xlsx, QString* error, const TExportProgress& progress) const
{
    // no rows and no count of a list that was not read: they would stand for an empty list
    if (sourceReadFailed()) {
        if (error)
            *error = kNotReadNoExport;
        return false;
    }
    TSheetData data;
    data.sheetName = QStringLiteral("Sheet1");
    QList<int> cols; // grid columns in the order shown
    // Walking by visual index writes the columns in the order the user arranged them, and hidden
    // sections are skipped.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical))
            cols << logical;
    }
    // The lower bound of 1 keeps the division below away from zero.
    const int charWidth = std::max(1, m_view->fontMetrics().averageCharWidth());
    for (int c : cols) {
        const Column& col = *m_columns.at(c);
        TSheetColumn sc;
        sc.caption = col.caption;
        // The width is given in character units. For example, a 200 px column with an 8 px average
        // character is 25, or 22.5 for a text column. The result is clamped to between 4 and 80.
        sc.width = std::clamp(double(m_header->sectionSize(c)) / charWidth * (col.kind == ColumnKind::Text ? 0.9 : 1.0), 4.0, 80.0);
        sc.numberFormat = isNumericColumn(c) ? excelNumberFormat(col.format.displayFormat) : QString();
        sc.isDate = col.kind == ColumnKind::Date;
        data.columns << sc;
    }
    // A band spans from the leftmost to the rightmost shown position of its fields, including any
    // columns between them. For example, fields at positions 2 and 4 give first 2 and a count of
    // 3. A band with none of its fields shown is left out.
    for (const Band& b : m_bands) {
        int first = INT_MAX;
        int last = -1;
        for (const QString& f : b.fields) {
            // A field that is not among the shown columns is not found in cols and gives -1, so it
            // is skipped.
            const int pos = static_cast<int>(cols.indexOf(columnIndex(f)));
            if (pos >= 0) {
                first = std::min(first, pos);
                last = std::max(last, pos);
            }
        }
        if (last >= 0)
            data.bands.append({b.caption, first, last - first + 1});
    }
    QList<int> sourceCols;
    for (int c : cols)
        sourceCols << m_model->sourceColumn(c);
    // Captures cols and sourceCols by reference, so it is only usable while this call is running,
    // which includes the writeWorkbook call below.
    data.rowSource = [&](const TSheetRowSink& sink) {
        return forEachShownRow(
            [&](const TSourceValue& valueAt) {
                QVariantList row;
                row.reserve(cols.size());
                for (int i = 0; i < cols.size(); ++i) {
                    const int c = cols.at(i);
                    // A grid column with no source field passes a null value. exportCellValue can
                    // still write shown text for it, if the column has a display function.
                    const QVariant v = sourceCols.at(i) < 0 ? QVariant() : valueAt(sourceCols.at(i));
                    row << exportCellValue(*m_columns.at(c), isNumericColumn(c), v, formatValue(c, v));
                }
                return sink(row);
            },
            progress);
    };
    // The footer row has one entry per exported column, empty where a column has no footer. It is
    // only attached if at least one column has a footer.
    bool anyFooter = false;
    QVariantList footer;
    for (int c : cols) {
        const Column& col = *m_columns.at(c);
        if (col.footerKind == FooterKind::None) {
            footer << QVariant();
            continue;
        }
        anyFooter = true;
        // A Sum or Count footer without a caption is written as a bare number so that the
        // spreadsheet cell stays numeric. Every other footer is written as its text.
        if (col.footerKind == FooterKind::Sum && col.footerText.isEmpty())
            footer << footerSum(col);
        else if (col.footerKind == FooterKind::Count && col.footerText.isEmpty())
            footer << totalRowCount();
        else
            footer << footerValueText(c);
    }
    if (anyFooter)
        data.footer = footer;
    return writeWorkbook(path, xlsx ? TWorkbookKind::Xlsx : TWorkbookKind::Xls, data, error);
}

// The range starts at 0 to 1 until the first callback sets the real total. With auto-close and
// auto-reset off, reaching the maximum neither hides the dialog nor clears a cancel in the middle
// of an export.
TRowProgress::TRowProgress(QWidget* parent, const QString& label)
    : m_bar(std::make_unique<QProgressDialog>(label, QStringLiteral("取消"), 0, 1, parent))
{
    m_bar->setObjectName(QStringLiteral("ProgressRows"));
    m_bar->setWindowTitle(kTitleInfo);
    m_bar->setWindowModality(Qt::WindowModal);
    m_bar->setMinimumDuration(400);
    m_bar->setAutoClose(false);
    m_bar->setAutoReset(false);
    m_bar->setValue(0);
}

TRowProgress::~TRowProgress() = default;

TGrid::TExportProgress TRowProgress::callback()
{
    QProgressDialog* bar = m_bar.get();
    return [bar](qint64 done, qint64 total) {
        // QProgressDialog takes int values, so the total is clamped to between 1 and INT_MAX. A
        // total of 0 therefore gives a 0 to 1 range rather than 0 to 0.
        const int max = static_cast<int>(std::clamp<qint64>(total, 1, INT_MAX));
        if (bar->maximum() != max)
            bar->setMaximum(max);
        bar->setValue(static_cast<int>(std::min<qint64>(done, max)));
        // The export runs on the UI thread, so without processing events here the dialog would
        // never paint and a cancel click would never register.
        QApplication::processEvents();
        // Returning false tells the row walker to stop, which ends the export.
        return !bar->wasCanceled();
    };
}

void TRowProgress::finish()
{
    // This close is needed because auto-close is off.
    m_bar->close();
}

bool TGrid::exportToExcel()
{
    if (sourceReadFailed()) {
        showMsg(kNotReadNoExport);
        return false;
    }
    if (rowCount() == 0) {
        showMsg(kNothingToExport);
        return false;
    }
    const TFileChoice choice = chooseSaveFile(window(), kExcelFilter, exportStartPath(window(), QStringLiteral("xlsx")),
                                              QStringLiteral("导出"));
    if (!choice.accepted)
        return false;
    // Filter index 1 is taken as xlsx, and any other index writes xls.
    const bool xlsx = choice.filterIndex == 1;
    QString path = choice.path;
    // The kind follows the chosen filter; a name typed with the other workbook ending gets
    // this one instead, any other name gets it added.
    const QString ext = xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls");
    const QString suffix = QFileInfo(path).suffix().toLower();
    // For example, with the xlsx filter, "report.xls" becomes "report.xlsx" while "report.csv"
    // becomes "report.csv.xlsx".
    if (suffix != ext) {
        if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx"))
            path.chop(suffix.size() + 1);
        path += QLatin1Char('.') + ext;
    }
    // a long list shows how far the writing is, with 取消 (which leaves no file)
    TRowProgress bar(window(), QStringLiteral("正在导出数据，请稍候……"));
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = exportTo(path, xlsx, &error, bar.callback());
    // The cursor is restored and the dialog closed before any message box, so neither is left
    // showing over it.
    QApplication::restoreOverrideCursor();
    bar.finish();
    // A cancel comes back as a failure with kSheetWriteCancelled, which is passed over without a
    // message.
    if (ok)
        exportWritten(path);
    else if (error != kSheetWriteCancelled)
        showMsg(error);
    return ok;
}

