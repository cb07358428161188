// Writing one sheet as an .xlsx workbook through libxlsxwriter.
#include "platform/spreadsheet/sheetcells.h"
#include "platform/spreadsheet/spreadsheet.h"

#include "core/db/dbo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace {

using sheetcells::Cell;

// libxlsxwriter stops at 32767 characters per cell.
QByteArray cellText(const QString& s)
{
    // The cut counts QString units, so a 40000-unit caption keeps its first 32767, and only then
    // is it encoded as UTF-8 for libxlsxwriter.
    return (s.size() > 32767 ? s.left(32767) : s).toUtf8();
}

// The workbook is written to a temporary file beside the target and put in its place once it is
// whole, so that a failed or cancelled export leaves neither a half-written file nor a damaged
// earlier one. Cells go to disk row by row (libxlsxwriter's constant memory mode): however many
// rows a list has, the writer holds one.
class XlsxBook
{
public:
    // The temporary name sits in the target's own folder, so replaceTarget renames within that
    // folder. If the temporary file cannot be opened, m_book stays null, and callers test book()
    // before anything else.
    explicit XlsxBook(const QString& path) : m_target(path), m_temp(QFileInfo(path).absolutePath() + QStringLiteral("/.orv-export-XXXXXX.xlsx"))
    {
        if (!m_temp.open())
            return;
        // The handle is closed so that libxlsxwriter can open the file by name itself. m_temp
        // keeps the name and still deletes the file when it is destroyed, unless replaceTarget has
        // turned that off.
        m_temp.close();
        m_path = QFile::encodeName(m_temp.fileName());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(m_path.constData(), &options);
    }
    ~XlsxBook()
    {
        // A null m_book means close() has already run, so the workbook is never closed twice.
        if (m_book)
            workbook_close(m_book); // only reached on a failure: the temporary file goes with m_temp
    }
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    lxw_workbook* book() const { return m_book; }
    // This writes the whole package to the temporary file and must come before replaceTarget.
    // Clearing m_book stops the destructor from closing it again.
    lxw_error close()
    {
        const lxw_error rc = workbook_close(m_book);
        m_book = nullptr;
        return rc;
    }
    // Puts the written file in the target's place.
    bool replaceTarget()
    {
        // An existing target is removed first, because QFile::rename does not overwrite an
        // existing file.
        if (QFile::exists(m_target) && !QFile::remove(m_target))
            return false;
        if (!m_temp.rename(m_target))
            return false;
        // After the rename, auto-removal is switched off so that m_temp's destructor does not
        // delete the file now standing at the target.
        m_temp.setAutoRemove(false);
        return true;
    }

    // workbook_add_format adds a new format on every call, so each distinct format text gets one
    // cached lxw_format. For example, 1000 number cells in a "#,##0.00" column share one format.
    // Empty text returns nullptr, which writes the number in general format.
    lxw_format* numberFormat(const QString& fmt)
    {
        if (fmt.isEmpty())
            return nullptr;
        auto it = m_numberFormats.find(fmt);
        if (it != m_numberFormats.end())
            return it.value();
        lxw_format* f = workbook_add_format(m_book);
        format_set_num_format(f, fmt.toUtf8().constData());
        m_numberFormats.insert(fmt, f);
        return f;
    }

private:
    QString m_target;
    QTemporaryFile m_temp;
    QByteArray m_path;
    lxw_workbook* m_book = nullptr;
    QHash<QString, lxw_format*> m_numberFormats;
};

} // namespace

bool writeXlsx(const QString& path, const TSheetData& data, QString* error)
{
    // Pointing error at a local when the caller passes null lets every later step assign *error
    // without a check.
    QString dummy;
    if (!error)
        error = &dummy;
    const QString failed = QStringLiteral("导出Excel文件“") + QFileInfo(path).fileName() + QStringLiteral("”失败：");
    // The writer replaces the file whole: never over a database this program has open.
    if (isDatabaseOpenHere(path)) {
        *error = failed + QStringLiteral("该文件是正在使用的帐套数据库，不能覆盖，请另选文件名。");
        return false;
    }
    // Each limit is checked before any file is created, so a refusal here leaves nothing on disk.
    if (data.columns.size() > 16384) {
        *error = failed + QStringLiteral("列数超过Excel的上限。");
        return false;
    }
    const auto layout = sheetcells::layoutOf(data);
    if (layout.rowCount > 1048576) {
        *error = failed + QStringLiteral("行数超过Excel的上限。");
        return false;
    }
    if (!QFileInfo(path).absoluteDir().exists()) {
        *error = failed + QStringLiteral("文件夹不存在。");
        return false;
    }
    XlsxBook xb(path);
    // Null when the temporary file could not be made or workbook_new_opt failed.
    if (!xb.book()) {
        *error = failed + QStringLiteral("无法创建文件。");
        return false;
    }
    lxw_workbook* wb = xb.book();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetcells::safeSheetName(data.sheetName).toUtf8().constData());
    if (!ws) {
        *error = failed + QStringLiteral("无法创建工作表。");
        return false;
    }
    // These formats are created once for the workbook and shared by every cell that uses them.
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* bandFmt = workbook_add_format(wb);
    format_set_bold(bandFmt);
    format_set_align(bandFmt, LXW_ALIGN_CENTER);
    lxw_format* dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "yyyy-mm-dd");
    lxw_format* dateTimeFmt = workbook_add_format(wb);
    format_set_num_format(dateTimeFmt, "yyyy-mm-dd hh:mm:ss");

    const int colCount = static_cast<int>(data.columns.size());
    for (int c = 0; c < colCount; ++c)
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), data.columns.at(c).width, nullptr);

    // In constant memory mode rows must reach the writer in rising order. That is why the band
    // row, the caption row, the data rows and the footer are written in that sequence.
    if (layout.bandRow >= 0) {
        for (const auto& band : data.bands) {
            // Bands with no columns or a negative start are skipped. firstColumn 2 with
            // columnCount 3 merges columns 2 to 4, while a one-column band is written as a plain
            // cell rather than a one-cell merge.
            if (band.columnCount <= 0 || band.firstColumn < 0)
                continue;
            const auto first = static_cast<lxw_col_t>(band.firstColumn);
            const auto last = static_cast<lxw_col_t>(band.firstColumn + band.columnCount - 1);
            const QByteArray text = cellText(band.caption);
            if (first == last)
                worksheet_write_string(ws, static_cast<lxw_row_t>(layout.bandRow), first, text.constData(), bandFmt);
            else
                worksheet_merge_range(ws, static_cast<lxw_row_t>(layout.bandRow), first,
                                      static_cast<lxw_row_t>(layout.bandRow), last, text.constData(), bandFmt);
        }
    }
    if (layout.captionRow >= 0) {
        for (int c = 0; c < colCount; ++c)
            worksheet_write_string(ws, static_cast<lxw_row_t>(layout.captionRow), static_cast<lxw_col_t>(c),
                                   cellText(data.columns.at(c).caption).constData(), bold);
    }

    auto writeRow = [&](lxw_row_t row, const QVariantList& values, bool footer) {
        // Values beyond the defined columns are dropped, but with no columns every value is
        // written. For example, 5 values and 3 columns give 3 cells, while 5 values and 0 columns
        // give 5.
        const int n = std::min(static_cast<int>(values.size()), colCount > 0 ? colCount : static_cast<int>(values.size()));
        for (int c = 0; c < n; ++c) {
            // Only defined columns can be date columns, and footer values are never turned into
            // dates, so footer text stays text.
            const bool dateCol = c < colCount && data.columns.at(c).isDate;
            const Cell cell = sheetcells::classify(values.at(c), dateCol && !footer);
            const auto col = static_cast<lxw_col_t>(c);
            switch (cell.kind) {
            case Cell::Empty:
                break;
            case Cell::Text:
                worksheet_write_string(ws, row, col, cellText(cell.text).constData(), footer ? bold : nullptr);
                break;
            case Cell::Number:
                worksheet_write_number(ws, row, col, cell.number,
                                       c < colCount ? xb.numberFormat(data.columns.at(c).numberFormat) : nullptr);
                break;
            case Cell::Date:
            case Cell::DateTime: {
                // A Date cell carries no valid time, so it is written at midnight, and the seconds
                // field takes a double.
                lxw_datetime dt{cell.date.year(), cell.date.month(), cell.date.day(), cell.time.isValid() ? cell.time.hour() : 0,
                                cell.time.isValid() ? cell.time.minute() : 0,
                                cell.time.isValid() ? static_cast<double>(cell.time.second()) : 0.0};
                worksheet_write_datetime(ws, row, col, &dt, cell.kind == Cell::Date ? dateFmt : dateTimeFmt);
                break;
            }
            }
        }
    };

    // the last sheet row leaves room for the footer
    const qint64 lastDataRow = 1048575 - (data.footer.isEmpty() ? 0 : 1);
    // This counts the data rows handed over so far. The footer is placed after them.
    qint64 written = 0;
    bool refused = false;
    // Returning false from the sink makes forEachDataRow stop and report a refusal in refused.
    // With a footer and firstDataRow 2, data fills 0-based rows 2 to 1048574, which is 1048573
    // rows, and the next row is refused.
    const bool whole = sheetcells::forEachDataRow(data, [&](const QVariantList& values) {
        const qint64 row = layout.firstDataRow + written;
        if (row > lastDataRow)
            return false;
        writeRow(static_cast<lxw_row_t>(row), values, false);
        ++written;
        return true;
    }, &refused);
    if (!whole) {
        *error = refused ? failed + QStringLiteral("行数超过Excel的上限。") : kSheetWriteCancelled;
        return false;
    }
    // withFooterAfter gives the footer's row from the count of rows actually written. footerRow is
    // negative when there is no footer.
    const auto done = sheetcells::withFooterAfter(layout, data, written);
    if (done.footerRow >= 0)
        writeRow(static_cast<lxw_row_t>(done.footerRow), data.footer, true);

    // Only a workbook that closed without error is moved to the target.
    const lxw_error rc = xb.close();
    if (rc != LXW_NO_ERROR || !xb.replaceTarget()) {
        *error = failed + (rc == LXW_NO_ERROR || rc == LXW_ERROR_CREATING_XLSX_FILE || rc == LXW_ERROR_CREATING_TMPFILE
                               ? QStringLiteral("无法写入文件（文件夹不存在、没有写权限或文件正被其他程序打开）。")
                               : QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return true;
}

bool writeWorkbook(const QString& path, TWorkbookKind kind, const TSheetData& data, QString* error)
{
    // Any kind other than Xlsx is written by writeXls.
    return kind == TWorkbookKind::Xlsx ? writeXlsx(path, data, error) : writeXls(path, data, error);
}
