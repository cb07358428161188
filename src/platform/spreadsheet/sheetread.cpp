// Reading the first sheet of a workbook as text: .xlsx through minizip and QXmlStreamReader,
// .xls through FreeXL.
#include "platform/spreadsheet/spreadsheet.h"

#include "core/dbo.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <freexl.h>
#include <unzip.h>

namespace {

QString fileLabel(const QString& path)
{
    return QStringLiteral("“") + QFileInfo(path).fileName() + QStringLiteral("”");
}

QString notWorkbookText(const QString& path)
{
    return QStringLiteral("无法读取Excel文件") + fileLabel(path)
        + QStringLiteral("：文件不是Excel工作簿，或已损坏。");
}

QString tooBigText(const QString& path)
{
    return QStringLiteral("无法读取Excel文件") + fileLabel(path)
        + QStringLiteral("：第一个工作表的数据区域过大，请删除表格以外多余的行和列后再导入。");
}

// ---------------------------------------------------------------------------------------------
// Sparse cells collected while reading, turned into dense rows at the end.

struct SparseSheet
{
    QMap<int, QMap<int, QString>> cells; // row -> column -> text (only non-empty texts)

    void set(int row, int col, const QString& text)
    {
        if (row < 0 || col < 0 || text.isEmpty())
            return;
        cells[row][col] = text;
    }

    // Dense rows from the first row holding a value to the last; leading empty columns are
    // dropped, every row is as wide as the widest. False when that table would be too big to
    // hold (a stray value far down or far right, such as one cell at XFD1048576).
    bool dense(QList<QStringList>& out) const
    {
        out.clear();
        if (cells.isEmpty())
            return true;
        int firstCol = INT_MAX;
        int lastCol = -1;
        for (auto r = cells.cbegin(); r != cells.cend(); ++r) {
            firstCol = std::min(firstCol, r.value().firstKey());
            lastCol = std::max(lastCol, r.value().lastKey());
        }
        const int firstRow = cells.firstKey();
        const int lastRow = cells.lastKey();
        const qint64 width = qint64(lastCol) - firstCol + 1;
        const qint64 height = qint64(lastRow) - firstRow + 1;
        if (width * height > kMaxCells)
            return false;
        out.reserve(height);
        for (int r = firstRow; r <= lastRow; ++r) {
            QStringList row;
            row.reserve(width);
            const auto it = cells.constFind(r);
            for (int c = firstCol; c <= lastCol; ++c)
                row << (it == cells.cend() ? QString() : it.value().value(c));
            out << row;
        }
        return true;
    }

    // About 100000 rows of 80 columns: far more than any import, and still fits in memory.
    static constexpr qint64 kMaxCells = 8'000'000;
};

// ---------------------------------------------------------------------------------------------
// Number formats that show dates or times.

bool isBuiltinDateFormat(int id)
{
    // 14-22 and 45-47 everywhere; 27-36 and 50-58 are the East Asian date and time formats.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58);
}

// A custom format shows a date or time when, outside quoted text, escapes and [..] parts
// (colours, locales, conditions), it holds one of the letters y m d h s.
bool isDateFormatCode(const QString& code)
{
    bool inQuote = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (inQuote) {
            if (ch == QLatin1Char('"'))
                inQuote = false;
            continue;
        }
        if (ch == QLatin1Char('"')) {
            inQuote = true;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            ++i; // escaped or padding character
        } else if (ch == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                return false;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // elapsed time [h] [mm] [ss]
            if (!inner.isEmpty() && (inner.at(0) == QLatin1Char('h') || inner.at(0) == QLatin1Char('m') || inner.at(0) == QLatin1Char('s'))
                && inner.count(inner.at(0)) == inner.size())
                return true;
            i = end;
        } else if (ch == QLatin1Char(';')) {
            break; // the first section decides
        } else {
            const QChar l = ch.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d') || l == QLatin1Char('h')
                || l == QLatin1Char('s'))
                return true;
            if (l == QLatin1Char('g') && code.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                i += 6;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// .xlsx

class ZipReader
{
public:
    explicit ZipReader(const QString& path)
    {
        m_zip = unzOpen64(QFile::encodeName(path).constData());
    }
    ~ZipReader()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    // Reads an entry whole; false when it is missing or damaged. Names compare
    // case-insensitively, as the package format asks.
    bool read(const QString& name, QByteArray& out)
    {
        out.clear();
        if (!m_zip)
            return false;
        QString n = name;
        if (n.startsWith(QLatin1Char('/')))
            n.remove(0, 1);
        if (unzLocateFile(m_zip, n.toUtf8().constData(), 2) != UNZ_OK)
            return false;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        QByteArray buf;
        buf.reserve(static_cast<qsizetype>(std::min<quint64>(info.uncompressed_size, 256u * 1024 * 1024)));
        char chunk[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(m_zip, chunk, sizeof chunk)) > 0)
            buf.append(chunk, got);
        const int closeRc = unzCloseCurrentFile(m_zip); // checks the CRC
        if (got < 0 || closeRc != UNZ_OK)
            return false;
        out = buf;
        return true;
    }

private:
    unzFile m_zip = nullptr;
};

// Resolves a relationship target against the folder of the part that owns it.
QString resolveTarget(const QString& baseFolder, const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = (baseFolder + target).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList out;
    for (const QString& p : parts) {
        if (p == QLatin1String(".."))
        {
            if (!out.isEmpty())
                out.removeLast();
        } else if (p != QLatin1String(".")) {
            out << p;
        }
    }
    return out.join(QLatin1Char('/'));
}

struct Relationship
{
    QString type;
    QString target;
};

QHash<QString, Relationship> readRelationships(const QByteArray& xml, const QString& baseFolder)
{
    QHash<QString, Relationship> rels;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship")) {
            const auto a = r.attributes();
            rels.insert(a.value(QLatin1String("Id")).toString(),
                        {a.value(QLatin1String("Type")).toString(),
                         resolveTarget(baseFolder, a.value(QLatin1String("Target")).toString())});
        }
    }
    return rels;
}

QString folderOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Text of an <si> or <is> element: its <t> children and the <t> of its runs; phonetic
// readings (<rPh>) are not part of the text.
QString readStringItem(QXmlStreamReader& r)
{
    const QString endName = r.name().toString();
    QString text;
    int phonetic = 0;
    while (!r.atEnd()) {
        const auto tok = r.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            if (r.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (r.name() == QLatin1String("t") && phonetic == 0)
                text += r.readElementText();
        } else if (tok == QXmlStreamReader::EndElement) {
            if (r.name() == QLatin1String("rPh"))
                --phonetic;
            else if (r.name() == endName)
                break;
        }
    }
    return text;
}

QStringList readSharedStrings(const QByteArray& xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("si"))
            out << readStringItem(r);
    }
    return out;
}

// For each cell style (index into cellXfs): whether it shows a date or time.
QList<bool> readDateStyles(const QByteArray& xml)
{
    QHash<int, QString> customFormats;
    QList<bool> dateStyles;
    QXmlStreamReader r(xml);
    bool inCellXfs = false;
    while (!r.atEnd()) {
        const auto tok = r.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            if (r.name() == QLatin1String("numFmt")) {
                const auto a = r.attributes();
                customFormats.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (r.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && r.name() == QLatin1String("xf")) {
                const int id = r.attributes().value(QLatin1String("numFmtId")).toInt();
                const auto custom = customFormats.constFind(id);
                dateStyles << (custom != customFormats.cend() ? isDateFormatCode(custom.value()) : isBuiltinDateFormat(id));
            }
        } else if (tok == QXmlStreamReader::EndElement && r.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return dateStyles;
}

// "AB12" -> column 27, row 11 (both from 0); false when the text is no cell reference.
bool parseCellRef(QStringView ref, int& row, int& col)
{
    int i = 0;
    int c = 0;
    while (i < ref.size() && i < 4 && ref.at(i).toUpper() >= QLatin1Char('A') && ref.at(i).toUpper() <= QLatin1Char('Z')) {
        c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    // At most three letters (XFD is the last column), so the column number cannot overflow.
    if (i == 0 || i > 3 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > 1048576)
        return false;
    row = r - 1;
    col = c - 1;
    return true;
}

QString isoDateCellText(const QString& iso)
{
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    if (dt.isValid())
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                         : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : iso;
}

bool readSheetXml(const QByteArray& xml, const QStringList& shared, const QList<bool>& dateStyles, bool date1904,
                  SparseSheet& sheet)
{
    QXmlStreamReader r(xml);
    int rowIndex = -1;
    int colIndex = -1;
    while (!r.atEnd()) {
        const auto tok = r.readNext();
        if (tok != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("row")) {
            const auto rAttr = r.attributes().value(QLatin1String("r"));
            rowIndex = rAttr.isEmpty() ? rowIndex + 1 : rAttr.toInt() - 1;
            colIndex = -1;
        } else if (r.name() == QLatin1String("c")) {
            const auto a = r.attributes();
            int cr = 0;
            int cc = 0;
            if (parseCellRef(a.value(QLatin1String("r")), cr, cc)) {
                rowIndex = cr;
                colIndex = cc;
            } else {
                ++colIndex;
            }
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString raw;
            QString text;
            bool haveInline = false;
            while (!r.atEnd()) {
                const auto t2 = r.readNext();
                if (t2 == QXmlStreamReader::StartElement) {
                    if (r.name() == QLatin1String("v"))
                        raw = r.readElementText();
                    else if (r.name() == QLatin1String("is")) {
                        text = readStringItem(r);
                        haveInline = true;
                    }
                } else if (t2 == QXmlStreamReader::EndElement && r.name() == QLatin1String("c")) {
                    break;
                }
            }
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int idx = raw.trimmed().toInt(&ok);
                text = ok && idx >= 0 && idx < shared.size() ? shared.at(idx) : QString();
            } else if (type == QLatin1String("inlineStr")) {
                if (!haveInline)
                    text = raw;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                text = raw;
            } else if (type == QLatin1String("b")) {
                text = raw.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
            } else if (type == QLatin1String("d")) {
                text = isoDateCellText(raw.trimmed());
            } else if (!raw.isEmpty()) {
                bool ok = false;
                const double v = raw.trimmed().toDouble(&ok);
                if (!ok)
                    text = raw;
                else if (style >= 0 && style < dateStyles.size() && dateStyles.at(style))
                    text = serialDateText(v, date1904);
                else
                    text = plainNumberText(v);
            }
            sheet.set(rowIndex, colIndex, text);
        }
    }
    return !r.hasError();
}

bool readXlsx(const QString& path, QList<QStringList>& rows, QString* sheetName, QString* error)
{
    ZipReader zip(path);
    if (!zip.isOpen()) {
        *error = notWorkbookText(path);
        return false;
    }
    QByteArray xml;
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (zip.read(QStringLiteral("_rels/.rels"), xml)) {
        const auto rels = readRelationships(xml, QString());
        for (const auto& rel : rels) {
            if (rel.type.endsWith(QLatin1String("/officeDocument")))
                workbookPart = rel.target;
        }
    }
    if (!zip.read(workbookPart, xml)) {
        *error = notWorkbookText(path);
        return false;
    }
    QString firstSheetId;
    QString firstSheetName;
    bool date1904 = false;
    {
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (r.name() == QLatin1String("workbookPr")) {
                const auto v = r.attributes().value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (r.name() == QLatin1String("sheet") && firstSheetId.isEmpty()) {
                const auto a = r.attributes();
                firstSheetName = a.value(QLatin1String("name")).toString();
                for (const auto& attr : a) {
                    if (attr.name() == QLatin1String("id"))
                        firstSheetId = attr.value().toString();
                }
            }
        }
    }
    const QString wbFolder = folderOf(workbookPart);
    QString relsPart = wbFolder + QStringLiteral("_rels/") + workbookPart.mid(wbFolder.size()) + QStringLiteral(".rels");
    QString sheetPart;
    QString sharedPart = wbFolder + QStringLiteral("sharedStrings.xml");
    QString stylesPart = wbFolder + QStringLiteral("styles.xml");
    if (zip.read(relsPart, xml)) {
        const auto rels = readRelationships(xml, wbFolder);
        if (rels.contains(firstSheetId))
            sheetPart = rels.value(firstSheetId).target;
        for (const auto& rel : rels) {
            if (rel.type.endsWith(QLatin1String("/sharedStrings")))
                sharedPart = rel.target;
            else if (rel.type.endsWith(QLatin1String("/styles")))
                stylesPart = rel.target;
        }
    }
    if (firstSheetId.isEmpty() || sheetPart.isEmpty()) {
        *error = QStringLiteral("无法读取Excel文件") + fileLabel(path) + QStringLiteral("：工作簿中没有工作表。");
        return false;
    }
    QStringList shared;
    if (zip.read(sharedPart, xml))
        shared = readSharedStrings(xml);
    QList<bool> dateStyles;
    if (zip.read(stylesPart, xml))
        dateStyles = readDateStyles(xml);
    if (!zip.read(sheetPart, xml)) {
        *error = notWorkbookText(path);
        return false;
    }
    SparseSheet sheet;
    if (!readSheetXml(xml, shared, dateStyles, date1904, sheet)) {
        *error = notWorkbookText(path);
        return false;
    }
    if (!sheet.dense(rows)) {
        *error = tooBigText(path);
        return false;
    }
    if (sheetName)
        *sheetName = firstSheetName;
    return true;
}

// ---------------------------------------------------------------------------------------------
// .xls

QString freexlErrorText(const QString& path, int rc)
{
    if (rc == FREEXL_BIFF_OBFUSCATED)
        return QStringLiteral("无法读取Excel文件") + fileLabel(path) + QStringLiteral("：工作簿设有密码保护。");
    return notWorkbookText(path);
}

class FreexlHandle
{
public:
    ~FreexlHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

bool readXls(const QString& path, QList<QStringList>& rows, QString* sheetName, QString* error)
{
    FreexlHandle h;
    int rc = freexl_open(QFile::encodeName(path).constData(), &h.handle);
    if (rc != FREEXL_OK) {
        *error = freexlErrorText(path, rc);
        return false;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(h.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        *error = QStringLiteral("无法读取Excel文件") + fileLabel(path) + QStringLiteral("：工作簿中没有工作表。");
        return false;
    }
    unsigned int password = 0;
    if (freexl_get_info(h.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        *error = freexlErrorText(path, FREEXL_BIFF_OBFUSCATED);
        return false;
    }
    const char* name = nullptr;
    if (freexl_get_worksheet_name(h.handle, 0, &name) == FREEXL_OK && name && sheetName)
        *sheetName = QString::fromUtf8(name);
    if (freexl_select_active_worksheet(h.handle, 0) != FREEXL_OK) {
        *error = notWorkbookText(path);
        return false;
    }
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_worksheet_dimensions(h.handle, &rowCount, &colCount) != FREEXL_OK) {
        *error = notWorkbookText(path);
        return false;
    }
    SparseSheet sheet;
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(h.handle, r, c, &cell);
            if (rc != FREEXL_OK)
                continue;
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = plainNumberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_DATETIME:
                text = QString::fromUtf8(cell.value.text_value);
                if (text.endsWith(QLatin1String(" 00:00:00")))
                    text.chop(9);
                break;
            default:
                break;
            }
            sheet.set(static_cast<int>(r), c, text);
        }
    }
    if (!sheet.dense(rows)) {
        rows.clear();
        if (sheetName)
            sheetName->clear();
        *error = tooBigText(path);
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

int TSheetTable::fieldIndex(const QString& field) const
{
    return fields.indexOf(field);
}

QString TSheetTable::value(int row, const QString& field) const
{
    const int col = fieldIndex(field);
    if (col < 0 || row < 0 || row >= rows.size())
        return {};
    return rows.at(row).value(col);
}

QString plainNumberText(double value)
{
    // 15 significant digits, as a spreadsheet keeps and shows them (an 18-digit number typed
    // into a cell is kept as its first 15 digits), in the program's positional notation.
    return numberText(value);
}

QString serialDateText(double serial, bool date1904)
{
    // A spreadsheet shows no date for a negative serial or one past the year 9999 (it fills the
    // cell with #); such a value in a date-styled cell is read as the number it is.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return plainNumberText(serial);
    // Whole seconds, rounded, so 0.99999999 of a day does not show as 23:59:59.
    const qint64 totalSeconds = std::llround(serial * 86400.0);
    qint64 days = totalSeconds / 86400;
    qint64 secs = totalSeconds % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(secs));
    if (days == 0 && secs != 0)
        return time.toString(QStringLiteral("HH:mm:ss"));
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const QDate date = base.addDays(days);
    if (secs == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

bool readFirstSheetRows(const QString& path, QList<QStringList>& rows, QString* sheetName, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    rows.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开Excel文件") + fileLabel(path) + QStringLiteral("：")
            + (f.exists() ? QStringLiteral("文件无法读取（可能正被其他程序占用）。") : QStringLiteral("文件不存在。"));
        return false;
    }
    const QByteArray magic = f.read(8);
    f.close();
    if (magic.startsWith("PK\x03\x04"))
        return readXlsx(path, rows, sheetName, error);
    if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return readXls(path, rows, sheetName, error);
    *error = notWorkbookText(path);
    return false;
}

bool readFirstSheet(const QString& path, TSheetTable& table, QString* error)
{
    table = TSheetTable();
    QList<QStringList> rows;
    if (!readFirstSheetRows(path, rows, &table.sheetName, error))
        return false;
    if (rows.isEmpty())
        return true;
    table.fields = rows.takeFirst();
    for (int i = 0; i < table.fields.size(); ++i) {
        if (table.fields.at(i).isEmpty())
            table.fields[i] = QStringLiteral("F") + QString::number(i + 1);
    }
    table.rows = rows;
    return true;
}
