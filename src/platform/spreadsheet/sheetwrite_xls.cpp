// Writing one sheet as an Excel 97-2003 workbook: a BIFF8 "Workbook" stream inside a compound
// file. Only what a plain table needs: fonts, number formats, cell formats, one sheet with
// column widths, shared strings, numbers, merged band cells.
#include "platform/spreadsheet/sheetcells.h"
#include "platform/spreadsheet/spreadsheet.h"

#include "core/db/dbo.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace {

using sheetcells::Cell;

// ---------------------------------------------------------------------------------------------
// Little-endian byte building

class Bytes
{
public:
    // Every multi-byte value is appended little-endian, as both the BIFF8 records and the compound
    // file store them.
    void u8(quint8 v) { m_data.append(static_cast<char>(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
    }
    // The double's bit pattern is copied out and stored as eight little-endian bytes, the IEEE
    // layout a NUMBER record holds.
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
    }
    void raw(const QByteArray& b) { m_data.append(b); }
    void zeros(int n) { m_data.append(n, '\0'); }
    qsizetype size() const { return m_data.size(); }
    const QByteArray& data() const { return m_data; }
    QByteArray& data() { return m_data; }

private:
    QByteArray m_data;
};

// Characters up to U+00FF fit in one byte each.
bool fitsLatin1(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Characters of a string as BIFF8 stores them: one byte each when every character fits,
// else UTF-16LE. Returns the option flag (0 or 1).
quint8 appendChars(Bytes& b, const QString& s)
{
    if (fitsLatin1(s)) {
        for (QChar c : s)
            b.u8(static_cast<quint8>(c.unicode()));
        return 0;
    }
    for (QChar c : s)
        b.u16(c.unicode());
    return 1;
}

// XLUnicodeString (16-bit length), used by FORMAT.
void appendUnicodeString16(Bytes& b, const QString& s)
{
    // The length counts characters, so a wide string still gives its character count, not its byte
    // count.
    b.u16(static_cast<quint16>(s.size()));
    b.u8(fitsLatin1(s) ? 0 : 1);
    appendChars(b, s);
}

// ShortXLUnicodeString (8-bit length), used by FONT and BOUNDSHEET.
void appendUnicodeString8(Bytes& b, const QString& s)
{
    // Names are cut to 255 characters so the length fits the single length byte.
    const QString t = s.left(255);
    b.u8(static_cast<quint8>(t.size()));
    b.u8(fitsLatin1(t) ? 0 : 1);
    appendChars(b, t);
}

// This is the most data one BIFF8 record body may hold. buildSst splits the string table at this
// size.
constexpr int kMaxRecordData = 8224;
// A string in the string table may span two records but not more: FreeXL, which reads our
// files back, loses its place after a longer one. 8000 characters always fit in two.
constexpr int kMaxXlsText = 8000;

// The body length is cast to 16 bits, so bodies must stay within kMaxRecordData. buildSst splits
// its data to keep to that.
void record(Bytes& out, quint16 type, const Bytes& body)
{
    out.u16(type);
    out.u16(static_cast<quint16>(body.size()));
    out.raw(body.data());
}

void record(Bytes& out, quint16 type)
{
    out.u16(type);
    out.u16(0);
}

// ---------------------------------------------------------------------------------------------
// Record kinds

enum : quint16
{
    rtBOF = 0x0809,
    rtEOF = 0x000A,
    rtCODEPAGE = 0x0042,
    rtWINDOW1 = 0x003D,
    rtDATE1904 = 0x0022,
    rtFONT = 0x0031,
    rtFORMAT = 0x041E,
    rtXF = 0x00E0,
    rtSTYLE = 0x0293,
    rtBOUNDSHEET = 0x0085,
    rtSST = 0x00FC,
    rtCONTINUE = 0x003C,
    rtEXTSST = 0x00FF,
    rtDIMENSIONS = 0x0200,
    rtCOLINFO = 0x007D,
    rtDEFCOLWIDTH = 0x0055,
    rtWINDOW2 = 0x023E,
    rtLABELSST = 0x00FD,
    rtNUMBER = 0x0203,
    rtMERGEDCELLS = 0x00E5,
};

// kind selects the substream. The remaining fields are written as fixed values.
void bof(Bytes& out, quint16 kind)
{
    Bytes b;
    b.u16(0x0600);   // BIFF8
    b.u16(kind);     // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB);   // build
    b.u16(0x07CC);   // year
    b.u32(0x00000041);
    b.u32(0x00000006);
    record(out, rtBOF, b);
}

// Every font has the same size and face; only the weight and the attribute bit differ between
// normal and bold.
void font(Bytes& out, bool boldFont)
{
    Bytes b;
    b.u16(220);      // 11 pt in twips
    b.u16(boldFont ? 0x0001 : 0); // attributes (the bold bit, for readers that look at it)
    b.u16(0x7FFF);   // automatic colour
    b.u16(boldFont ? 700 : 400);
    b.u16(0);        // no super/subscript
    b.u8(0);         // no underline
    b.u8(0);         // family
    b.u8(134);       // GB2312 character set
    b.u8(0);
    appendUnicodeString8(b, QStringLiteral("宋体"));
    record(out, rtFONT, b);
}

// A style XF (the built-in styles) or a cell XF.
void xf(Bytes& out, quint16 fontIndex, quint16 formatIndex, bool style, quint8 horizontalAlign = 0)
{
    // horizontalAlign fills the low three bits of the alignment byte. 2 centres the text, as used
    // for band captions.
    Bytes b;
    b.u16(fontIndex);
    b.u16(formatIndex);
    // locked; a style XF has the style bit and no parent, a cell XF has the Normal style (0) as parent
    b.u16(style ? 0xFFF5 : 0x0001);
    b.u8(static_cast<quint8>(0x20 | (horizontalAlign & 0x07))); // bottom aligned
    b.u8(0);                                              // rotation
    b.u8(0);                                              // indent, shrink, reading order
    b.u8(style ? 0x00 : 0xFC);                            // attribute groups used
    b.u32(0);                                             // borders
    b.u32(0);                                             // border colours, no pattern
    b.u16(0x20C0);                                        // pattern colours: automatic
    record(out, rtXF, b);
}

// ---------------------------------------------------------------------------------------------
// Shared string table with its CONTINUE records and the EXTSST index

struct SstResult
{
    QByteArray bytes;     // SST and CONTINUE records, ready to place
    QByteArray extsst;    // the EXTSST record
};

// Lays the unique strings out in one SST record plus as many CONTINUE records as needed, and notes
// the position of every perBucket-th string for EXTSST. streamOffset is where the SST record will
// start in the Workbook stream. The stored positions are right only if the bytes are placed there
// unchanged.
SstResult buildSst(const QStringList& strings, quint32 totalRefs, qint64 streamOffset)
{
    const int unique = static_cast<int>(strings.size());
    // There are at least 8 strings per bucket, and more for large tables, so there are about 128
    // buckets or fewer. For example, 2000 strings give 2000 / 128 + 1 = 16 per bucket, which is
    // 125 buckets.
    const int perBucket = std::max(8, unique / 128 + 1);
    struct Bucket
    {
        quint32 streamPos;
        quint16 recordOffset;
    };
    QList<Bucket> buckets;

    Bytes out;
    Bytes cur;
    quint16 curType = rtSST;
    // The SST body opens with the total reference count and the unique count. The fit check below
    // treats these eight bytes as an empty record.
    cur.u32(totalRefs);
    cur.u32(static_cast<quint32>(unique));
    qint64 curRecordStart = streamOffset; // stream position of the current record's header

    auto flush = [&]() {
        record(out, curType, cur);
        // The next record header starts where the flushed data ends, and every later record is a
        // CONTINUE.
        curRecordStart = streamOffset + out.size();
        cur = Bytes();
        curType = rtCONTINUE;
    };

    for (int i = 0; i < unique; ++i) {
        const QString& s = strings.at(i);
        const bool wide = !fitsLatin1(s);
        const int charSize = wide ? 2 : 1;
        // A string that does not fit in what is left of the record starts a record of its own,
        // so that it spans two records at most.
        if (kMaxRecordData - cur.size() < 3 + charSize * s.size() && cur.size() > (curType == rtSST ? 8 : 0))
            flush();
        // A bucket points to the string's header: its absolute stream position, and its offset in
        // the current record counting the 4-byte record header.
        if (i % perBucket == 0)
            buckets.append({static_cast<quint32>(curRecordStart + 4 + cur.size()), static_cast<quint16>(4 + cur.size())});
        cur.u16(static_cast<quint16>(s.size()));
        cur.u8(wide ? 1 : 0);
        int pos = 0;
        while (pos < s.size()) {
            // room counts whole characters, so a wide string never splits between the two bytes of
            // one character.
            int room = static_cast<int>((kMaxRecordData - cur.size()) / charSize);
            if (room <= 0) {
                flush();
                cur.u8(wide ? 1 : 0); // a string continued in a CONTINUE record restates its width
                room = static_cast<int>((kMaxRecordData - cur.size()) / charSize);
            }
            // An 8500-character Latin-1 string starting a fresh CONTINUE gets a 3-byte header and
            // 8221 characters. The other 279 follow a width byte in the next record.
            const int n = std::min(room, static_cast<int>(s.size()) - pos);
            appendChars(cur, s.mid(pos, n));
            pos += n;
        }
    }
    // The last record is written even when empty, so an empty table still gives an SST with its
    // two counts.
    record(out, curType, cur);

    Bytes ext;
    // EXTSST holds the bucket size, then for each bucket the stream position, the offset within
    // the record and a reserved zero.
    ext.u16(static_cast<quint16>(perBucket));
    for (const auto& bk : buckets) {
        ext.u32(bk.streamPos);
        ext.u16(bk.recordOffset);
        ext.u16(0);
    }
    Bytes extRec;
    record(extRec, rtEXTSST, ext);
    return {out.data(), extRec.data()};
}

// ---------------------------------------------------------------------------------------------
// Compound file around the Workbook stream

constexpr quint32 kFreeSect = 0xFFFFFFFF;
// Special FAT values mark the end of a chain, a FAT sector and a DIFAT sector. kFreeSect marks an
// unused sector.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
// Sectors are 512 bytes. Streams under 4096 bytes go in 64-byte mini sectors inside the root
// entry's mini stream.
constexpr int kSector = 512;
constexpr int kMiniSector = 64;
constexpr int kMiniCutoff = 4096;

// Each entry is 128 bytes: the UTF-16 name padded to 64 bytes, its byte length, type, colour,
// siblings, child, class id, state, times, start, size and a zero. The root has the workbook as
// its only child.
void dirEntry(Bytes& b, const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    Bytes e;
    for (QChar c : name)
        e.u16(c.unicode());
    e.zeros(64 - static_cast<int>(e.size()));
    b.raw(e.data());
    // "Workbook" has 8 characters, giving (8 + 1) * 2 = 18 with the terminating zero. An unused
    // entry gives 0.
    b.u16(name.isEmpty() ? 0 : static_cast<quint16>((name.size() + 1) * 2));
    b.u8(type);
    b.u8(1); // black
    b.u32(kNoStream); // left sibling
    b.u32(kNoStream); // right sibling
    b.u32(child);
    b.zeros(16);      // CLSID
    b.u32(0);         // state bits
    b.zeros(16);      // creation and modification times
    b.u32(start);
    b.u32(size);
    b.u32(0);
}

void padTo(QByteArray& a, int multiple)
{
    const qsizetype rem = a.size() % multiple;
    if (rem)
        a.append(multiple - rem, '\0');
}

// Wraps the Workbook stream in a version-3 compound file with a 512-byte header. The sectors
// follow the plan below.
QByteArray compoundFile(const QByteArray& workbook)
{
    // A workbook under 4096 bytes goes in the mini stream. At 4096 bytes or more it uses ordinary
    // sectors.
    const bool mini = workbook.size() < kMiniCutoff;
    // Sector plan: [stream or mini stream] [mini FAT] [directory] [FAT] [DIFAT]
    QByteArray streamSectors = workbook;
    quint32 miniFatSectors = 0;
    QByteArray miniFat;
    quint32 rootSize = 0;
    if (mini) {
        // In the mini case, the workbook padded to 64 bytes is the mini stream, kept in ordinary
        // sectors from 0. A 1000-byte workbook uses 16 mini sectors, a 1024-byte mini stream and
        // two 512-byte sectors.
        const int miniCount = static_cast<int>((workbook.size() + kMiniSector - 1) / kMiniSector);
        padTo(streamSectors, kMiniSector);
        rootSize = static_cast<quint32>(streamSectors.size());
        Bytes mf;
        for (int i = 0; i < miniCount; ++i)
            mf.u32(i + 1 < miniCount ? static_cast<quint32>(i + 1) : kEndOfChain);
        miniFat = mf.data();
        // The mini FAT is padded to whole sectors. Slots past the chain are set free rather than
        // left at zero, since zero would link to mini sector 0.
        padTo(miniFat, kSector);
        // unused mini FAT entries are free
        for (qsizetype i = mf.size(); i < miniFat.size(); i += 4)
            qToLittleEndian(kFreeSect, miniFat.data() + i);
        miniFatSectors = static_cast<quint32>(miniFat.size() / kSector);
    }
    padTo(streamSectors, kSector);
    const auto dataSectors = static_cast<quint32>(streamSectors.size() / kSector);
    const quint32 dirSectors = 1;

    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // The FAT must cover its own sectors and the DIFAT's, so the sizes are recomputed until they
    // stop changing. A FAT sector holds 128 entries, the header lists 109 FAT sectors, and each
    // DIFAT sector lists 127 more. With 300 data sectors, the first pass totals 302 and needs 3
    // FAT sectors. The total 304 still needs 3, so the loop stops.
    for (;;) {
        const quint32 total = dataSectors + miniFatSectors + dirSectors + fatSectors + difatSectors;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    // With 3 data sectors and one mini FAT sector, the mini FAT is at 3, the directory at 4 and
    // the FAT at 5.
    const quint32 miniFatStart = dataSectors;
    const quint32 dirStart = miniFatStart + miniFatSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;

    // There are 128 slots per FAT sector. Slots past the last sector in use stay free.
    QList<quint32> fat(static_cast<qsizetype>(fatSectors) * 128, kFreeSect);
    auto chain = [&](quint32 first, quint32 count) {
        for (quint32 i = 0; i < count; ++i)
            fat[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
    };
    // The stream data, the mini FAT and the directory are each one contiguous chain. FAT and DIFAT
    // sectors get their special marks instead.
    chain(0, dataSectors);
    chain(miniFatStart, miniFatSectors);
    chain(dirStart, dirSectors);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = kFatSect;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = kDifSect;

    Bytes header;
    // The header is 512 bytes: signature, zeroed class id, format fields, sizes and starts of each
    // structure, then the first 109 FAT sector numbers.
    header.raw(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header.zeros(16);
    header.u16(0x003E);
    header.u16(0x0003);
    header.u16(0xFFFE);
    header.u16(0x0009);
    header.u16(0x0006);
    header.zeros(6);
    header.u32(0);                  // directory sectors (always 0 in version 3)
    header.u32(fatSectors);
    header.u32(dirStart);
    header.u32(0);                  // transaction signature
    header.u32(kMiniCutoff);
    header.u32(mini ? miniFatStart : kEndOfChain);
    header.u32(miniFatSectors);
    header.u32(difatSectors ? difatStart : kEndOfChain);
    header.u32(difatSectors);
    for (quint32 i = 0; i < 109; ++i)
        header.u32(i < fatSectors ? fatStart + i : kFreeSect);

    Bytes dir;
    // The root entry's start and size describe the mini stream; without one it has no chain and
    // size 0. The Workbook entry starts at 0 either way, meaning mini sector 0 or ordinary sector
    // 0.
    dirEntry(dir, QStringLiteral("Root Entry"), 5, 1, mini ? 0 : kEndOfChain, rootSize);
    dirEntry(dir, QStringLiteral("Workbook"), 2, kNoStream, mini ? 0 : 0, static_cast<quint32>(workbook.size()));
    // Two empty entries fill the directory sector, which holds four 128-byte entries.
    dirEntry(dir, QString(), 0, kNoStream, 0, 0);
    dirEntry(dir, QString(), 0, kNoStream, 0, 0);

    Bytes file;
    file.raw(header.data());
    file.raw(streamSectors);
    file.raw(miniFat);
    file.raw(dir.data());
    // The whole FAT is written, including the free slots past the last sector in use.
    for (quint32 v : fat)
        file.u32(v);
    // DIFAT sectors: the FAT sectors after the first 109, 127 to a sector, then the next link.
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 fatIndex = 109 + d * 127 + i;
            file.u32(fatIndex < fatSectors ? fatStart + fatIndex : kFreeSect);
        }
        // Each DIFAT sector ends with the number of the next one, or the end mark on the last.
        file.u32(d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
    }
    return file.data();
}

// ---------------------------------------------------------------------------------------------
// Number formats and cell formats of this sheet

class Formats
{
public:
    // Index of the cell XF for a font (0 normal, 1 bold) and number format text ("" general).
    quint16 cellXf(int fontKind, const QString& numberFormat, quint8 align = 0)
    {
        // XFs are shared by font, alignment and number format, so two calls to cellXf(0, "")
        // return the same index.
        const QString key = QString::number(fontKind) + QLatin1Char('|') + QString::number(align) + QLatin1Char('|') + numberFormat;
        auto it = m_xfIndex.find(key);
        if (it != m_xfIndex.end())
            return it.value();
        // Cell XFs come after the 15 style XFs, so the first cell XF requested, writeXls's
        // default, is 15.
        const auto index = static_cast<quint16>(15 + m_cellXfs.size());
        m_cellXfs.append({fontKind, formatIndex(numberFormat), align});
        m_xfIndex.insert(key, index);
        return index;
    }

    void write(Bytes& out) const
    {
        // Fonts 0-3 are the standard ones, index 4 is never written, 5 is the bold one.
        for (int i = 0; i < 4; ++i)
            font(out, false);
        font(out, true);
        // QMap iterates in key order, so FORMAT records come sorted by format text, each with the
        // index formatIndex gave it.
        for (auto it = m_formats.cbegin(); it != m_formats.cend(); ++it) {
            Bytes b;
            b.u16(it.value());
            appendUnicodeString16(b, it.key());
            record(out, rtFORMAT, b);
        }
        xf(out, 0, 0, true);
        // Style XFs 1 and 2 use font 1, XFs 3 and 4 use font 2, and XFs 5 to 14 use font 0.
        for (int i = 1; i < 15; ++i)
            xf(out, i < 3 ? 1 : (i < 5 ? 2 : 0), 0, true);
        for (const auto& c : m_cellXfs)
            xf(out, c.fontKind == 1 ? 5 : 0, c.format, false, c.align);
        Bytes st;
        st.u16(0x8000); // built-in style, XF 0
        st.u8(0);       // Normal
        st.u8(0xFF);
        record(out, rtSTYLE, st);
    }

private:
    quint16 formatIndex(const QString& fmt)
    {
        if (fmt.isEmpty())
            return 0;
        auto it = m_formats.find(fmt);
        if (it != m_formats.end())
            return it.value();
        // Custom formats are numbered from 164 in order of first use. An empty format is 0,
        // General.
        const auto index = static_cast<quint16>(164 + m_formats.size());
        m_formats.insert(fmt, index);
        return index;
    }

    struct CellXf
    {
        int fontKind;
        quint16 format;
        quint8 align;
    };
    QMap<QString, quint16> m_formats;
    QList<CellXf> m_cellXfs;
    QHash<QString, quint16> m_xfIndex;
};

} // namespace

// Checks the path and the sizes, then builds the cell records and the shared strings in one pass
// over the rows. It then builds the globals, then the sheet, and writes the compound file in one
// go.
bool writeXls(const QString& path, const TSheetData& data, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    const QString failed = QStringLiteral("导出Excel文件“") + QFileInfo(path).fileName() + QStringLiteral("”失败：");
    // The writer replaces the file whole: never over a database this program has open.
    if (isDatabaseOpenHere(path)) {
        *error = failed + QStringLiteral("该文件是正在使用的帐套数据库，不能覆盖，请另选文件名。");
        return false;
    }
    // The column count is the widest of the column list, any stored row and the footer. Rows from
    // a source are checked one by one below.
    const auto layout = sheetcells::layoutOf(data);
    int colCount = static_cast<int>(data.columns.size());
    for (const auto& r : data.rows)
        colCount = std::max(colCount, static_cast<int>(r.size()));
    colCount = std::max(colCount, static_cast<int>(data.footer.size()));
    const QString tooLarge = failed + QStringLiteral("xls格式最多65536行、256列，请导出为xlsx格式。");
    // rowCount counts only the stored data rows here. Rows from a source are limited in the sink.
    if (layout.rowCount > 65536 || colCount > 256) {
        *error = tooLarge;
        return false;
    }

    Formats formats;
    // The fixed XFs are requested first so their indexes are known before any cell. Each listed
    // column gets the XF of its number format, and extra columns share the default.
    const quint16 xfDefault = formats.cellXf(0, QString());
    const quint16 xfBold = formats.cellXf(1, QString());
    const quint16 xfBand = formats.cellXf(1, QString(), 2 /* centred */);
    const quint16 xfDate = formats.cellXf(0, QStringLiteral("yyyy-mm-dd"));
    const quint16 xfDateTime = formats.cellXf(0, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    QList<quint16> xfNumber;
    for (int c = 0; c < colCount; ++c)
        xfNumber << (c < data.columns.size() ? formats.cellXf(0, data.columns.at(c).numberFormat) : xfDefault);

    // Cells of the sheet, with the shared strings they use.
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    quint32 stringRefs = 0;
    // Every use counts as a reference for the SST total. Each distinct text is stored once,
    // indexed in order of first use.
    auto sst = [&](const QString& s) {
        ++stringRefs;
        auto it = stringIndex.find(s);
        if (it != stringIndex.end())
            return it.value();
        const auto idx = static_cast<quint32>(strings.size());
        strings << s;
        stringIndex.insert(s, idx);
        return idx;
    };
    Bytes cells;
    auto label = [&](int row, int col, const QString& text, quint16 xfIndex) {
        Bytes b;
        b.u16(static_cast<quint16>(row));
        b.u16(static_cast<quint16>(col));
        b.u16(xfIndex);
        // Texts are cut to kMaxXlsText before lookup, so two long texts that agree in their first
        // 8000 characters share one entry.
        b.u32(sst(text.left(kMaxXlsText)));
        record(cells, rtLABELSST, b);
    };
    auto number = [&](int row, int col, double v, quint16 xfIndex) {
        Bytes b;
        b.u16(static_cast<quint16>(row));
        b.u16(static_cast<quint16>(col));
        b.u16(xfIndex);
        b.f64(v);
        record(cells, rtNUMBER, b);
    };
    int lastRow = -1;
    int lastCol = -1;
    // lastRow and lastCol track the furthest cell written, for DIMENSIONS. -1 means nothing has
    // been written yet.
    auto used = [&](int row, int col) {
        lastRow = std::max(lastRow, row);
        lastCol = std::max(lastCol, col);
    };
    QList<std::array<quint16, 4>> merges;

    if (layout.bandRow >= 0) {
        for (const auto& band : data.bands) {
            // Bands with no columns, or starting outside the 256 xls columns, are skipped. A band
            // running past the edge is merged only up to column 255, so firstColumn 250 with 10
            // columns merges 250 to 255.
            if (band.columnCount <= 0 || band.firstColumn < 0 || band.firstColumn >= 256)
                continue;
            label(layout.bandRow, band.firstColumn, band.caption, xfBand);
            used(layout.bandRow, band.firstColumn);
            const int last = std::min(255, band.firstColumn + band.columnCount - 1);
            // A single-column band needs no merge.
            if (last > band.firstColumn) {
                merges.append({static_cast<quint16>(layout.bandRow), static_cast<quint16>(layout.bandRow),
                               static_cast<quint16>(band.firstColumn), static_cast<quint16>(last)});
                used(layout.bandRow, last);
            }
        }
    }
    if (layout.captionRow >= 0) {
        for (int c = 0; c < data.columns.size(); ++c) {
            if (data.columns.at(c).caption.isEmpty())
                continue;
            label(layout.captionRow, c, data.columns.at(c).caption, xfBold);
            used(layout.captionRow, c);
        }
    }
    auto writeRow = [&](int row, const QVariantList& values, bool footer) {
        for (int c = 0; c < values.size(); ++c) {
            // Only columns in the column list can be date columns. Cells beyond it are never read
            // as dates.
            const bool dateCol = c < data.columns.size() && data.columns.at(c).isDate;
            // Footer cells are never read as dates, even in a date column.
            const Cell cell = sheetcells::classify(values.at(c), dateCol && !footer);
            switch (cell.kind) {
            case Cell::Empty:
                continue;
            case Cell::Text:
                // Footer texts are bold. Footer numbers keep their column's format.
                label(row, c, cell.text, footer ? xfBold : xfDefault);
                break;
            case Cell::Number:
                number(row, c, cell.number, xfNumber.value(c, xfDefault));
                break;
            case Cell::Date:
                number(row, c, sheetcells::serialOf(cell.date, QTime()), xfDate);
                break;
            case Cell::DateTime:
                number(row, c, sheetcells::serialOf(cell.date, cell.time), xfDateTime);
                break;
            }
            used(row, c);
        }
    };
    // rows from a source are checked against the limits as they come
    const int lastDataRow = 65535 - (data.footer.isEmpty() ? 0 : 1);
    int written = 0;
    bool refused = false;
    const bool whole = sheetcells::forEachDataRow(data, [&](const QVariantList& values) {
        const int row = layout.firstDataRow + written;
        // Refusing here stops the source. forEachDataRow then reports refused, and the error says
        // the sheet is too large.
        if (row > lastDataRow || values.size() > 256)
            return false;
        writeRow(row, values, false);
        ++written;
        return true;
    }, &refused);
    // A stop that the sink did not cause means the source was cancelled.
    if (!whole) {
        *error = refused ? tooLarge : kSheetWriteCancelled;
        return false;
    }
    // The footer goes after the rows actually written, which for a row source is known only now.
    const auto done = sheetcells::withFooterAfter(layout, data, written);
    if (done.footerRow >= 0)
        writeRow(done.footerRow, data.footer, true);

    // Workbook globals up to the string table.
    Bytes globals;
    bof(globals, 0x0005);
    {
        Bytes b;
        b.u16(0x04B0); // UTF-16
        record(globals, rtCODEPAGE, b);
    }
    {
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(0x4000);
        b.u16(0x2000);
        b.u16(0x0038);
        b.u16(0);  // active tab
        b.u16(0);  // first visible tab
        b.u16(1);  // selected tabs
        b.u16(600);
        record(globals, rtWINDOW1, b);
    }
    {
        Bytes b;
        b.u16(0);
        record(globals, rtDATE1904, b);
    }
    formats.write(globals);
    // The first four bytes of BOUNDSHEET hold the sheet's stream offset, which is unknown until
    // the globals are complete, so its position is kept for patching.
    qsizetype boundSheetPos = globals.size();
    {
        Bytes b;
        b.u32(0); // patched below with the sheet's stream position
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        appendUnicodeString8(b, sheetcells::safeSheetName(data.sheetName));
        record(globals, rtBOUNDSHEET, b);
    }
    // The SST positions are absolute, so it is built with the offset where it will sit. The
    // globals start the stream.
    const SstResult sstRecords = buildSst(strings, stringRefs, globals.size());
    globals.raw(sstRecords.bytes);
    globals.raw(sstRecords.extsst);
    record(globals, rtEOF);
    // The sheet's BOF follows the globals' EOF directly, so its offset is the size of the globals.
    // The + 4 skips the record header.
    qToLittleEndian(static_cast<quint32>(globals.size()), globals.data().data() + boundSheetPos + 4);

    // The sheet.
    Bytes sheet;
    bof(sheet, 0x0010);
    {
        Bytes b;
        b.u16(8);
        record(sheet, rtDEFCOLWIDTH, b);
    }
    for (int c = 0; c < data.columns.size(); ++c) {
        Bytes b;
        b.u16(static_cast<quint16>(c));
        b.u16(static_cast<quint16>(c));
        // Widths are in characters, clamped to 0 to 255 and stored in 1/256 units, so a width of
        // 12.5 gives 3200.
        b.u16(static_cast<quint16>(std::clamp(data.columns.at(c).width, 0.0, 255.0) * 256));
        b.u16(xfDefault);
        b.u16(0);
        b.u16(0);
        record(sheet, rtCOLINFO, b);
    }
    {
        Bytes b;
        b.u32(0);
        // DIMENSIONS holds the first used row and column as 0 and one past the last. An empty
        // sheet gives 0 and 0.
        b.u32(static_cast<quint32>(lastRow + 1));
        b.u16(0);
        b.u16(static_cast<quint16>(lastCol + 1));
        b.u16(0);
        record(sheet, rtDIMENSIONS, b);
    }
    sheet.raw(cells.data());
    // At most 1026 ranges go in one MERGEDCELLS record: 2 + 1026 * 8 = 8210 bytes, within the
    // record limit.
    for (qsizetype i = 0; i < merges.size(); i += 1026) {
        Bytes b;
        const qsizetype n = std::min<qsizetype>(1026, merges.size() - i);
        b.u16(static_cast<quint16>(n));
        for (qsizetype k = 0; k < n; ++k) {
            const auto& m = merges.at(i + k);
            for (quint16 v : m)
                b.u16(v);
        }
        record(sheet, rtMERGEDCELLS, b);
    }
    {
        Bytes b;
        b.u16(0x06B6);
        b.u16(0);
        b.u16(0);
        b.u16(64);
        b.u16(0);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        record(sheet, rtWINDOW2, b);
    }
    record(sheet, rtEOF);

    // The stream is the globals followed by the sheet, which matches the offset patched into
    // BOUNDSHEET.
    QByteArray stream = globals.data();
    stream.append(sheet.data());

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = failed + QStringLiteral("无法写入文件（文件夹不存在、没有写权限或文件正被其他程序打开）。");
        return false;
    }
    const QByteArray file = compoundFile(stream);
    if (out.write(file) != file.size() || !out.commit()) {
        *error = failed + QStringLiteral("写入文件时出错。");
        return false;
    }
    return true;
}
