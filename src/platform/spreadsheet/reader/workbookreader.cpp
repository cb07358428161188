// Reading the first sheet of a workbook as text, in this process: .xlsx through minizip and
// QXmlStreamReader, part by part in small pieces and within the limits; .xls checked whole by
// xlscheck.cpp and then read through FreeXL, whose result must agree with the check.
#include "platform/spreadsheet/reader/workbookreader.h"

#include "core/common/numbertext.h"
#include "platform/spreadsheet/reader/xlscheck.h"
#include "platform/spreadsheet/spreadsheet.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <climits>
#include <cmath>
#include <freexl.h>
#include <unzip.h>

namespace {

QString fileLabel(const QString& path)
{
    return QStringLiteral("“") + QFileInfo(path).fileName() + QStringLiteral("”");
}

QString cannotRead(const QString& path)
{
    return QStringLiteral("无法读取Excel文件") + fileLabel(path) + QStringLiteral("：");
}

// ---------------------------------------------------------------------------------------------
// Sparse cells collected while reading, turned into dense rows at the end.

struct SparseSheet
{
    SparseSheet(qint64 maxChars, const TSheetRowsRead& rowsRead)
        : m_maxChars(maxChars), m_rowsRead(rowsRead)
    {
    }

    QMap<int, QMap<int, QString>> cells; // row -> column -> text (only non-empty texts)

    // False once the texts together pass the character limit. A shared string costs nothing
    // here, but every cell that uses it is a copy of its own in the answer.
    bool set(int row, int col, const QString& text)
    {
        if (row < 0 || col < 0 || text.isEmpty())
            return true;
        m_chars += text.size();
        if (m_chars > m_maxChars)
            return false;
        const qsizetype before = cells.size();
        cells[row][col] = text;
        if (cells.size() != before && m_rowsRead)
            m_rowsRead(cells.size());
        return true;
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

private:
    qint64 m_maxChars;
    TSheetRowsRead m_rowsRead;
    qint64 m_chars = 0;
};

// ---------------------------------------------------------------------------------------------
// .xlsx: a package of parts, each read in pieces of 64 KiB.

class Package
{
public:
    Package(const QString& path, const TSheetReadLimits& limits)
        : m_limits(limits)
    {
        m_zip = unzOpen64(QFile::encodeName(path).constData());
    }
    ~Package()
    {
        if (m_partOpen)
            unzCloseCurrentFile(m_zip);
        if (m_zip)
            unzClose(m_zip);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    enum class Open
    {
        Ok,
        Missing,
        Bad,     // damaged, or bigger than the limit says before a byte of it is unpacked
    };

    // Opens a part for reading. Names compare case-insensitively, as the package format asks.
    Open open(const QString& name)
    {
        closePart();
        if (!m_zip)
            return Open::Bad;
        QString n = name;
        if (n.startsWith(QLatin1Char('/')))
            n.remove(0, 1);
        if (n.isEmpty() || unzLocateFile(m_zip, n.toUtf8().constData(), 2) != UNZ_OK)
            return Open::Missing;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return Open::Bad;
        // minizip unpacks no more than the size the archive states, so a part stated within the
        // limit stays within it; one stated past it is refused here, unread.
        if (info.uncompressed_size > quint64(m_limits.maxPartBytes)
            || m_total + qint64(info.uncompressed_size) > m_limits.maxTotalBytes
            || (info.uncompressed_size > quint64(m_limits.ratioFloorBytes)
                && info.uncompressed_size / std::max<quint64>(info.compressed_size, 1) > quint64(m_limits.maxRatio))) {
            m_overLimit = true;
            return Open::Bad;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return Open::Bad;
        m_partOpen = true;
        m_partBytes = 0;
        return Open::Ok;
    }

    // The next piece of the open part: bytes read, 0 at its end (its checksum then checked), -1
    // when it is damaged or past a limit.
    int read(char* buf, int size)
    {
        if (!m_partOpen)
            return -1;
        const int got = unzReadCurrentFile(m_zip, buf, size);
        if (got < 0)
            return -1;
        if (got == 0)
            return closePart() ? 0 : -1;
        m_partBytes += got;
        m_total += got;
        if (m_partBytes > m_limits.maxPartBytes || m_total > m_limits.maxTotalBytes) {
            m_overLimit = true;
            return -1;
        }
        return got;
    }

    const TSheetReadLimits& limits() const { return m_limits; }
    // A part was refused for its unpacked size or its packing, not for damage: the workbook is
    // too large rather than unreadable.
    bool overLimit() const { return m_overLimit; }

private:
    bool closePart()
    {
        if (!m_partOpen)
            return true;
        m_partOpen = false;
        return unzCloseCurrentFile(m_zip) == UNZ_OK; // checks the CRC
    }

    const TSheetReadLimits& m_limits;
    unzFile m_zip = nullptr;
    bool m_partOpen = false;
    qint64 m_partBytes = 0;
    qint64 m_total = 0;
    bool m_overLimit = false;
};

// One XML part of the package, parsed as it is unpacked: the reader is given a piece at a time
// and never holds more than the token it is in. A part that is damaged, cut short, not well
// formed, past a limit, or that goes on for maxTokenBytes without a complete token fails.
class XmlPart
{
public:
    explicit XmlPart(Package& package)
        : m_package(package)
    {
    }

    Package::Open open(const QString& name)
    {
        m_failed = false;
        m_eof = false;
        m_sinceToken = 0;
        m_r.clear();
        return m_package.open(name);
    }

    QXmlStreamReader& xml() { return m_r; }
    bool failed() const { return m_failed; }

    // The next token; Invalid once anything failed. A package part has no business with a
    // document type or entities of its own: either fails the part (no entity expansion, nothing
    // left unresolved in a text).
    QXmlStreamReader::TokenType next()
    {
        while (!m_failed) {
            const auto t = m_r.readNext();
            if (!m_r.hasError()) {
                m_sinceToken = 0;
                if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
                    break;
                return t;
            }
            if (m_r.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_eof || !refill())
                break;
        }
        m_failed = true;
        return QXmlStreamReader::Invalid;
    }

    // The text of the current element (after its start), up to its end.
    bool elementText(QString& out)
    {
        out.clear();
        int depth = 0;
        for (;;) {
            const auto t = next();
            if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument)
                return false;
            if (t == QXmlStreamReader::Characters && depth == 0)
                out += m_r.text();
            else if (t == QXmlStreamReader::StartElement)
                ++depth;
            else if (t == QXmlStreamReader::EndElement && depth-- == 0)
                return true;
        }
    }

    // Gives every token up to the end of the document to `step` (false from it fails the part),
    // then reads the rest; true when the whole part was sound.
    template <typename Step>
    bool walk(Step step)
    {
        for (;;) {
            const auto t = next();
            if (t == QXmlStreamReader::Invalid)
                return false;
            if (t == QXmlStreamReader::EndDocument)
                return finish();
            if (!step(t))
                return false;
        }
    }

    // Reads to the end of the document; true when the whole part was sound.
    bool finish()
    {
        for (;;) {
            const auto t = next();
            if (t == QXmlStreamReader::Invalid)
                return false;
            if (t == QXmlStreamReader::EndDocument)
                break;
        }
        // What is left after the document may only be blanks, and the checksum must hold.
        char buf[65536];
        while (!m_eof) {
            const int got = m_package.read(buf, sizeof buf);
            if (got < 0)
                return false;
            if (got == 0)
                m_eof = true;
            for (int i = 0; i < got; ++i) {
                if (!QChar::isSpace(uchar(buf[i])))
                    return false;
            }
        }
        return true;
    }

private:
    bool refill()
    {
        char buf[65536];
        const int got = m_package.read(buf, sizeof buf);
        if (got < 0)
            return false;
        if (got == 0) {
            m_eof = true;
            return true;
        }
        m_sinceToken += got;
        if (m_sinceToken > m_package.limits().maxTokenBytes)
            return false;
        m_r.addData(QByteArray(buf, got));
        return true;
    }

    Package& m_package;
    QXmlStreamReader m_r;
    bool m_failed = false;
    bool m_eof = false;
    qint64 m_sinceToken = 0;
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

// The relationships of a part; false when the relationship part is there but unreadable.
bool readRelationships(XmlPart& part, const QString& relsName, const QString& baseFolder,
                       QHash<QString, Relationship>& rels, bool& present)
{
    rels.clear();
    const auto opened = part.open(relsName);
    present = opened != Package::Open::Missing;
    if (opened != Package::Open::Ok)
        return !present;
    return part.walk([&](QXmlStreamReader::TokenType t) {
        if (t == QXmlStreamReader::StartElement && part.xml().name() == QLatin1String("Relationship")) {
            const auto a = part.xml().attributes();
            if (a.value(QLatin1String("TargetMode")) != QLatin1String("External"))
                rels.insert(a.value(QLatin1String("Id")).toString(),
                            {a.value(QLatin1String("Type")).toString(),
                             resolveTarget(baseFolder, a.value(QLatin1String("Target")).toString())});
        }
        return true;
    });
}

QString folderOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Text of an <si> or <is> element: its <t> children and the <t> of its runs; phonetic
// readings (<rPh>) are not part of the text.
bool readStringItem(XmlPart& part, QString& text)
{
    const QString endName = part.xml().name().toString();
    text.clear();
    int phonetic = 0;
    for (;;) {
        const auto tok = part.next();
        if (tok == QXmlStreamReader::Invalid || tok == QXmlStreamReader::EndDocument)
            return false;
        if (tok == QXmlStreamReader::StartElement) {
            if (part.xml().name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (part.xml().name() == QLatin1String("t")) {
                QString t;
                if (!part.elementText(t))
                    return false;
                if (phonetic == 0)
                    text += t;
            }
        } else if (tok == QXmlStreamReader::EndElement) {
            if (part.xml().name() == QLatin1String("rPh"))
                --phonetic;
            else if (part.xml().name() == endName)
                return true;
        }
    }
}

bool readSharedStrings(XmlPart& part, QStringList& out, qint64 maxStrings, bool* tooBig)
{
    out.clear();
    return part.walk([&](QXmlStreamReader::TokenType t) {
        if (t != QXmlStreamReader::StartElement || part.xml().name() != QLatin1String("si"))
            return true;
        QString s;
        if (!readStringItem(part, s))
            return false;
        if (out.size() >= maxStrings) {
            *tooBig = true;
            return false;
        }
        out << s;
        return true;
    });
}

// For each cell style (index into cellXfs): whether it shows a date or time.
bool readDateStyles(XmlPart& part, QList<bool>& dateStyles)
{
    QHash<int, QString> customFormats;
    dateStyles.clear();
    bool inCellXfs = false;
    return part.walk([&](QXmlStreamReader::TokenType tok) {
        const auto& r = part.xml();
        if (tok == QXmlStreamReader::StartElement) {
            if (r.name() == QLatin1String("numFmt")) {
                const auto a = r.attributes();
                customFormats.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (r.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && r.name() == QLatin1String("xf")) {
                const int id = r.attributes().value(QLatin1String("numFmtId")).toInt();
                const auto custom = customFormats.constFind(id);
                dateStyles << (custom != customFormats.cend() ? sheettext::isDateFormatCode(custom.value())
                                                              : sheettext::isBuiltinDateFormat(id));
            }
        } else if (tok == QXmlStreamReader::EndElement && r.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
        return true;
    });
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

// Reads the cells of a sheet part. False when the part is unreadable or a cell cannot be read
// as what it says it is (a shared string that is not in the table, a row or cell reference
// that is no reference); then *tooBig when the sheet has more cells or text than the limits.
bool readSheetXml(XmlPart& part, const QStringList& shared, const QList<bool>& dateStyles, bool date1904,
                  SparseSheet& sheet, qint64 maxCells, bool* tooBig)
{
    int rowIndex = -1;
    int colIndex = -1;
    qint64 cells = 0;
    return part.walk([&](QXmlStreamReader::TokenType tok) {
        if (tok != QXmlStreamReader::StartElement)
            return true;
        const auto& r = part.xml();
        if (r.name() == QLatin1String("row")) {
            const auto rAttr = r.attributes().value(QLatin1String("r"));
            if (rAttr.isEmpty()) {
                ++rowIndex;
            } else {
                bool ok = false;
                const int n = rAttr.toInt(&ok);
                if (!ok || n < 1 || n > 1048576)
                    return false;
                rowIndex = n - 1;
            }
            colIndex = -1;
        } else if (r.name() == QLatin1String("c")) {
            if (++cells > maxCells) {
                *tooBig = true;
                return false;
            }
            const auto a = r.attributes();
            const auto ref = a.value(QLatin1String("r"));
            if (ref.isEmpty()) {
                ++colIndex;
            } else if (!parseCellRef(ref, rowIndex, colIndex)) {
                return false;
            }
            if (rowIndex < 0 || colIndex < 0 || colIndex > 16383)
                return false;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString raw;
            QString text;
            bool haveInline = false;
            for (;;) {
                const auto t2 = part.next();
                if (t2 == QXmlStreamReader::Invalid || t2 == QXmlStreamReader::EndDocument)
                    return false;
                if (t2 == QXmlStreamReader::StartElement) {
                    if (part.xml().name() == QLatin1String("v")) {
                        if (!part.elementText(raw))
                            return false;
                    } else if (part.xml().name() == QLatin1String("is")) {
                        if (!readStringItem(part, text))
                            return false;
                        haveInline = true;
                    } else {
                        QString skipped; // a formula, or anything else inside the cell
                        if (!part.elementText(skipped))
                            return false;
                    }
                } else if (t2 == QXmlStreamReader::EndElement && part.xml().name() == QLatin1String("c")) {
                    break;
                }
            }
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int idx = raw.trimmed().toInt(&ok);
                if (!ok || idx < 0 || idx >= shared.size())
                    return false;
                text = shared.at(idx);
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
            if (!sheet.set(rowIndex, colIndex, text)) {
                *tooBig = true;
                return false;
            }
            return true;
        }
        return true;
    });
}

// Reads a part that may be left out when no relationship names it: false when it is named but
// missing, or damaged, or unreadable.
template <typename Read>
bool readOptionalPart(XmlPart& part, const QString& name, bool named, Read read)
{
    switch (part.open(name)) {
    case Package::Open::Ok:
        return read();
    case Package::Open::Missing:
        return !named;
    case Package::Open::Bad:
        break;
    }
    return false;
}

bool readXlsx(const QString& path, QList<QStringList>& rows, QString* sheetName, QString* error,
              const TSheetReadLimits& limits, const TSheetRowsRead& rowsRead)
{
    Package zip(path, limits);
    if (!zip.isOpen()) {
        *error = sheetmsg::notWorkbook(path);
        return false;
    }
    XmlPart part(zip);
    QHash<QString, Relationship> rels;
    bool present = false;
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (!readRelationships(part, QStringLiteral("_rels/.rels"), QString(), rels, present)) {
        *error = sheetmsg::notWorkbook(path);
        return false;
    }
    for (const auto& rel : rels) {
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = rel.target;
    }
    if (part.open(workbookPart) != Package::Open::Ok) {
        *error = sheetmsg::notWorkbook(path);
        return false;
    }
    QString firstSheetId;
    QString firstSheetName;
    bool date1904 = false;
    const bool workbookRead = part.walk([&](QXmlStreamReader::TokenType t) {
        if (t != QXmlStreamReader::StartElement)
            return true;
        const auto& r = part.xml();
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
        return true;
    });
    if (!workbookRead) {
        *error = sheetmsg::notWorkbook(path);
        return false;
    }
    const QString wbFolder = folderOf(workbookPart);
    const QString relsPart = wbFolder + QStringLiteral("_rels/") + workbookPart.mid(wbFolder.size()) + QStringLiteral(".rels");
    QString sheetPart;
    // Without relationships to say otherwise, the usual places; a part a relationship names must
    // be there, one only guessed at may be missing.
    QString sharedPart = wbFolder + QStringLiteral("sharedStrings.xml");
    QString stylesPart = wbFolder + QStringLiteral("styles.xml");
    bool sharedNamed = false;
    bool stylesNamed = false;
    if (!readRelationships(part, relsPart, wbFolder, rels, present)) {
        *error = sheetmsg::notWorkbook(path);
        return false;
    }
    if (rels.contains(firstSheetId))
        sheetPart = rels.value(firstSheetId).target;
    for (const auto& rel : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings"))) {
            sharedPart = rel.target;
            sharedNamed = true;
        } else if (rel.type.endsWith(QLatin1String("/styles"))) {
            stylesPart = rel.target;
            stylesNamed = true;
        }
    }
    if (firstSheetId.isEmpty() || sheetPart.isEmpty()) {
        *error = sheetmsg::noSheet(path);
        return false;
    }
    QStringList shared;
    QList<bool> dateStyles;
    // past the limit of cells, of text, of unpacked size or of packing: told as too large, not
    // as damaged
    bool tooBig = false;
    if (!readOptionalPart(part, sharedPart, sharedNamed, [&] { return readSharedStrings(part, shared, limits.maxCells, &tooBig); })
        || !readOptionalPart(part, stylesPart, stylesNamed, [&] { return readDateStyles(part, dateStyles); })) {
        *error = tooBig || zip.overLimit() ? sheetmsg::tooBig(path) : sheetmsg::notWorkbook(path);
        return false;
    }
    SparseSheet sheet(limits.maxTextChars, rowsRead);
    if (part.open(sheetPart) != Package::Open::Ok
        || !readSheetXml(part, shared, dateStyles, date1904, sheet, limits.maxCells, &tooBig)) {
        *error = tooBig || zip.overLimit() ? sheetmsg::tooBig(path) : sheetmsg::notWorkbook(path);
        return false;
    }
    if (!sheet.dense(rows)) {
        *error = sheetmsg::tooBig(path);
        return false;
    }
    if (sheetName)
        *sheetName = firstSheetName;
    return true;
}

// ---------------------------------------------------------------------------------------------
// .xls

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

bool readXls(const QString& path, QList<QStringList>& rows, QString* sheetName, QString* error,
             const TSheetReadLimits& limits, const TSheetRowsRead& rowsRead)
{
    QByteArray bytes;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = sheetmsg::cannotOpen(path, f.exists());
            return false;
        }
        if (f.size() > limits.maxFileBytes) {
            *error = sheetmsg::notWorkbook(path);
            return false;
        }
        bytes = f.readAll();
    }
    const TXlsCheck check = checkXlsFile(bytes, limits);
    if (check.status == TXlsCheck::Encrypted) {
        *error = sheetmsg::password(path);
        return false;
    }
    if (check.status != TXlsCheck::Ok) {
        *error = check.status == TXlsCheck::TooBig ? sheetmsg::tooBig(path) : sheetmsg::notWorkbook(path);
        return false;
    }

    // FreeXL reads the very bytes that were checked: a private copy, not the user's file, which
    // could change in between.
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
        *error = sheetmsg::cannotOpen(path, true);
        return false;
    }
    bytes = QByteArray();
    FreexlHandle h;
    int rc = freexl_open(QFile::encodeName(copy.fileName()).constData(), &h.handle);
    if (rc != FREEXL_OK) {
        *error = rc == FREEXL_BIFF_OBFUSCATED ? sheetmsg::password(path) : sheetmsg::notWorkbook(path);
        return false;
    }
    unsigned int sheets = 0;
    // (The check found a sheet: FreeXL finding none is FreeXL reading the file otherwise.)
    if (freexl_get_info(h.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        *error = sheetmsg::notWorkbook(path);
        return false;
    }
    unsigned int password = 0;
    if (freexl_get_info(h.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        *error = sheetmsg::password(path);
        return false;
    }
    const char* name = nullptr;
    QString freexlName;
    if (freexl_get_worksheet_name(h.handle, 0, &name) == FREEXL_OK && name)
        freexlName = QString::fromUtf8(name);
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_select_active_worksheet(h.handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(h.handle, &rowCount, &colCount) != FREEXL_OK
        || rowCount != check.rows || colCount != check.columns || freexlName != check.firstSheetName) {
        *error = sheetmsg::notWorkbook(path);
        return false;
    }
    // Every cell FreeXL gives must be one the check found, with the same shared text, and every
    // cell the check found must come back: a reading that fell short is refused.
    SparseSheet sheet(limits.maxTextChars, rowsRead);
    qsizetype matched = 0;
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(h.handle, r, c, &cell) != FREEXL_OK) {
                *error = sheetmsg::notWorkbook(path);
                return false;
            }
            if (cell.type == FREEXL_CELL_NULL)
                continue;
            const quint32 key = xlsCellKey(r, c);
            if (!std::binary_search(check.valueCells.cbegin(), check.valueCells.cend(), key)) {
                *error = sheetmsg::notWorkbook(path);
                return false;
            }
            ++matched;
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = plainNumberText(cell.value.double_value);
                break;
            case FREEXL_CELL_SST_TEXT:
                text = QString::fromUtf8(cell.value.text_value);
                if (text != check.sharedTextCells.value(key)) {
                    *error = sheetmsg::notWorkbook(path);
                    return false;
                }
                break;
            case FREEXL_CELL_TEXT:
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
                *error = sheetmsg::notWorkbook(path);
                return false;
            }
            if (!sheet.set(static_cast<int>(r), c, text)) {
                *error = sheetmsg::tooBig(path);
                return false;
            }
        }
    }
    if (matched != check.valueCells.size()) {
        *error = sheetmsg::notWorkbook(path);
        return false;
    }
    for (auto it = check.formulaCells.cbegin(); it != check.formulaCells.cend(); ++it) {
        if (!std::binary_search(check.valueCells.cbegin(), check.valueCells.cend(), it.key())
            && !sheet.set(static_cast<int>(it.key() >> 16), static_cast<int>(it.key() & 0xFFFF), it.value())) {
            *error = sheetmsg::tooBig(path);
            return false;
        }
    }
    if (!sheet.dense(rows)) {
        rows.clear();
        *error = sheetmsg::tooBig(path);
        return false;
    }
    if (sheetName)
        *sheetName = freexlName;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

namespace sheettext {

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

} // namespace sheettext

namespace sheetmsg {

QString notWorkbook(const QString& path)
{
    return cannotRead(path) + QStringLiteral("文件不是Excel工作簿，或已损坏。");
}

QString tooBig(const QString& path)
{
    return cannotRead(path) + QStringLiteral("第一个工作表的数据区域过大，请删除表格以外多余的行和列后再导入。");
}

QString noSheet(const QString& path)
{
    return cannotRead(path) + QStringLiteral("工作簿中没有工作表。");
}

QString password(const QString& path)
{
    return cannotRead(path) + QStringLiteral("工作簿设有密码保护。");
}

QString cannotOpen(const QString& path, bool exists)
{
    return QStringLiteral("无法打开Excel文件") + fileLabel(path) + QStringLiteral("：")
        + (exists ? QStringLiteral("文件无法读取（可能正被其他程序占用）。") : QStringLiteral("文件不存在。"));
}

QString timedOut(const QString& path)
{
    return cannotRead(path) + QStringLiteral("读取时间过长，文件可能已损坏或数据过多。");
}

QString noReader(const QString& path, const QString& program)
{
    return cannotRead(path) + QStringLiteral("找不到读取程序“") + program + QStringLiteral("”，请重新安装本程序。");
}

QString cancelled(const QString& path)
{
    return QStringLiteral("已取消读取Excel文件") + fileLabel(path) + QStringLiteral("。");
}

} // namespace sheetmsg

QString plainNumberText(double value)
{
    return positionalNumberText(value);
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

namespace {

struct LimitField
{
    const char* name;
    qint64 TSheetReadLimits::*field;
};

const LimitField kLimitFields[] = {
    {"part-bytes", &TSheetReadLimits::maxPartBytes},   {"total-bytes", &TSheetReadLimits::maxTotalBytes},
    {"ratio-floor", &TSheetReadLimits::ratioFloorBytes}, {"ratio", &TSheetReadLimits::maxRatio},
    {"token-bytes", &TSheetReadLimits::maxTokenBytes}, {"cells", &TSheetReadLimits::maxCells},
    {"file-bytes", &TSheetReadLimits::maxFileBytes},   {"memory", &TSheetReadLimits::memoryBytes},
    {"text-chars", &TSheetReadLimits::maxTextChars},
};

} // namespace

QList<QByteArray> limitArguments(const TSheetReadLimits& limits)
{
    QList<QByteArray> out;
    for (const LimitField& f : kLimitFields)
        out << QByteArray(f.name) + '=' + QByteArray::number(limits.*(f.field));
    out << QByteArrayLiteral("timeout-ms=") + QByteArray::number(limits.timeoutMs);
    return out;
}

bool parseLimitArgument(const QByteArray& argument, TSheetReadLimits& limits)
{
    const int eq = argument.indexOf('=');
    if (eq <= 0)
        return false;
    const QByteArray name = argument.left(eq);
    bool ok = false;
    const qint64 value = argument.mid(eq + 1).toLongLong(&ok);
    if (!ok || value <= 0)
        return false;
    if (name == "timeout-ms") {
        if (value > INT_MAX)
            return false;
        limits.timeoutMs = static_cast<int>(value);
        return true;
    }
    for (const LimitField& f : kLimitFields) {
        if (name == f.name) {
            limits.*(f.field) = value;
            return true;
        }
    }
    return false;
}

bool readWorkbookHere(const QString& path, QList<QStringList>& rows, QString* sheetName, QString* error,
                      const TSheetReadLimits& limits, const TSheetRowsRead& rowsRead)
{
    QString dummy;
    if (!error)
        error = &dummy;
    rows.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = sheetmsg::cannotOpen(path, f.exists());
        return false;
    }
    const QByteArray magic = f.read(8);
    f.close();
    bool ok = false;
    if (magic.startsWith("PK\x03\x04"))
        ok = readXlsx(path, rows, sheetName, error, limits, rowsRead);
    else if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        ok = readXls(path, rows, sheetName, error, limits, rowsRead);
    else
        *error = sheetmsg::notWorkbook(path);
    if (!ok) {
        rows.clear();
        if (sheetName)
            sheetName->clear();
    }
    return ok;
}
