// Checks an .xls file (compound file, BIFF5/BIFF8 records) before FreeXL reads it.
#include "platform/spreadsheet/reader/xlscheck.h"

#include "platform/spreadsheet/spreadsheet.h"

#include <QSet>
#include <QVector>

#include <cstring>

namespace {

// Marks the last sector of a chain in the FAT. A chain ends only at this value; every other entry
// must be a sector number.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// Marks an unused slot. The header's FAT list and the DIFAT sectors must hold this value in every
// slot past the stated FAT sector count.
constexpr quint32 kFreeSect = 0xFFFFFFFF;
// A directory link (left, right or child) that points to no entry. Any other link value must be
// the index of an entry inside the directory.
constexpr quint32 kNoStream = 0xFFFFFFFF;

// Records FreeXL interprets, and those around formula results.
enum : quint16
{
    rtFORMULA = 0x0006,
    rtEOF = 0x000A,
    rtFILEPASS = 0x002F,
    rtCONTINUE = 0x003C,
    rtCODEPAGE = 0x0042,
    rtBOUNDSHEET = 0x0085,
    rtDATEMODE = 0x0022,
    rtMULRK = 0x00BD,
    rtMULBLANK = 0x00BE,
    rtRSTRING = 0x00D6,
    rtXF = 0x00E0,
    rtSST = 0x00FC,
    rtLABELSST = 0x00FD,
    rtBLANK = 0x0201,
    rtDIMENSIONS = 0x0200,
    rtNUMBER = 0x0203,
    rtLABEL = 0x0204,
    rtBOOLERR = 0x0205,
    rtSTRING = 0x0207,
    rtARRAY = 0x0221,
    rtTABLE = 0x0236,
    rtRK = 0x027E,
    rtFORMAT = 0x041E,
    rtSHRFMLA = 0x04BC,
    rtBOF = 0x0809,
};

// Thrown by fail and caught only in checkXlsFile. It carries the status to report (Damaged unless
// the call gives another) and a short reason.
struct Failure
{
    TXlsCheck::Status status;
    QString why;
};

// Every check in this file ends here on failure. The stack unwinds to checkXlsFile, so a check
// never has to return an error code.
[[noreturn]] void fail(const QString& why, TXlsCheck::Status status = TXlsCheck::Damaged)
{
    throw Failure{status, why};
}

// Reads a little-endian 16-bit value. The caller must already know that two bytes exist at p.
quint16 u16(const uchar* p)
{
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

quint32 u32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Builds the 8 little-endian bytes into one 64-bit pattern, highest byte first, then copies it
// into an IEEE double. The memcpy reinterprets the bits without a cast.
double f64(const uchar* p)
{
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    double d = 0;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// Reads count characters at p. When wide is set, each character is a two-byte little-endian UTF-16
// unit; otherwise each is one Latin-1 byte. The caller must check beforehand that count or 2*count
// bytes lie inside the data.
QString charsText(const uchar* p, qint64 count, bool wide)
{
    if (!wide)
        return QString::fromLatin1(reinterpret_cast<const char*>(p), count);
    QString s(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        s[i] = QChar(u16(p + 2 * i));
    return s;
}

// ---------------------------------------------------------------------------------------------
// The compound file: the Workbook stream, every sector of the way checked to lie in the file and
// belong to one chain only.

class CompoundFile
{
public:
    // Keeps only a pointer to the file's bytes, so the QByteArray must stay alive while this
    // object is used.
    CompoundFile(const QByteArray& file)
        : m_d(reinterpret_cast<const uchar*>(file.constData()))
        , m_size(file.size())
    {
    }

    // The calls must come in this order. The header sets the sector size and count, the FAT is
    // read with them, and the directory chain is followed through the FAT.
    QByteArray workbookStream()
    {
        readHeader();
        readFat();
        return findWorkbook();
    }

private:
    // The header fills the first sector-sized block, so sector s starts one block later. With
    // 512-byte sectors, sector 0 starts at 512 and sector 3 at 2048. Callers pass only sectors
    // that claim has accepted, or entries inside such a chain.
    const uchar* sector(quint32 s) const { return m_d + (qint64(s) + 1) * m_sectorSize; }

    // Every FAT, DIFAT, directory, mini FAT, mini stream and Workbook sector goes through this one
    // map of used sectors. A sector that appears in two chains, or twice in one chain, is
    // therefore refused.
    void claim(quint32 s, const char* what)
    {
        if (s >= m_sectorCount)
            fail(QStringLiteral("%1 sector %2 outside the file").arg(QLatin1String(what)).arg(s));
        if (m_used[s])
            fail(QStringLiteral("%1 sector %2 used twice").arg(QLatin1String(what)).arg(s));
        m_used[s] = true;
    }

    // Fixes m_sectorSize and m_sectorCount. Everything after it needs these two values.
    void readHeader()
    {
        static const uchar sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (m_size < 512 || std::memcmp(m_d, sig, 8) != 0)
            fail(QStringLiteral("no compound file header"));
        if (u16(m_d + 0x1C) != 0xFFFE)
            fail(QStringLiteral("byte order"));
        const quint16 shift = u16(m_d + 0x1E);
        if (shift != 9 && shift != 12)
            fail(QStringLiteral("sector size"));
        if (u16(m_d + 0x20) != 6 || u32(m_d + 0x38) != 4096)
            fail(QStringLiteral("mini sector size or cutoff"));
        // A shift of 9 gives 512-byte sectors and a shift of 12 gives 4096-byte sectors. No other
        // sizes are accepted.
        m_sectorSize = 1 << shift;
        if (m_size < m_sectorSize * 2)
            fail(QStringLiteral("no sector after the header"));
        // Counts the whole sectors after the header. A trailing partial sector is dropped, so a
        // 3000-byte file with 512-byte sectors has 3000/512 - 1 = 4 sectors.
        m_sectorCount = static_cast<quint32>(std::min<qint64>(m_size / m_sectorSize - 1, 0x7FFFFFFF));
        m_used = QVector<bool>(m_sectorCount, false);
    }

    void readFat()
    {
        // FAT sector count, first DIFAT sector and DIFAT sector count, all taken from the header.
        const quint32 numFat = u32(m_d + 0x2C);
        const quint32 firstDifat = u32(m_d + 0x44);
        const quint32 numDifat = u32(m_d + 0x48);
        if (numFat == 0 || numFat > m_sectorCount)
            fail(QStringLiteral("FAT sector count %1").arg(numFat));
        QList<quint32> fatSectors;
        // FreeXL reads every header entry that is not free as a FAT sector, so the unused ones
        // must be free.
        for (int i = 0; i < 109; ++i) {
            // The header lists the first 109 FAT sectors. Each one is claimed, so it must lie in
            // the file and be used only once.
            const quint32 v = u32(m_d + 0x4C + 4 * i);
            if (quint32(i) < numFat) {
                claim(v, "FAT");
                fatSectors << v;
            } else if (v != kFreeSect) {
                fail(QStringLiteral("stray FAT entry in the header"));
            }
        }
        // Only a FAT of more than 109 sectors needs DIFAT sectors to list the rest. With 109 or
        // fewer, a nonzero DIFAT count is refused.
        if (numFat > 109) {
            // The last four bytes of each DIFAT sector point to the next DIFAT sector, so a
            // 512-byte sector lists 127 FAT sectors.
            const quint32 per = m_sectorSize / 4 - 1;
            if (numDifat == 0 || numDifat > m_sectorCount)
                fail(QStringLiteral("DIFAT sector count"));
            quint32 s = firstDifat;
            for (quint32 k = 0; k < numDifat; ++k) {
                claim(s, "DIFAT");
                const uchar* p = sector(s);
                for (quint32 j = 0; j < per; ++j) {
                    const quint32 v = u32(p + 4 * j);
                    if (quint32(fatSectors.size()) < numFat) {
                        claim(v, "FAT");
                        fatSectors << v;
                    } else if (v != kFreeSect) {
                        fail(QStringLiteral("stray FAT entry in the DIFAT"));
                    }
                }
                // The next-pointer is read after the last counted DIFAT sector too, but it is
                // never followed.
                s = u32(p + 4 * per);
            }
            if (quint32(fatSectors.size()) != numFat)
                fail(QStringLiteral("DIFAT lists too few FAT sectors"));
        } else if (numDifat != 0) {
            fail(QStringLiteral("DIFAT sectors without need"));
        }
        const int perSector = m_sectorSize / 4;
        // Builds one flat table in which the entry at index s gives the sector after s. With
        // 512-byte sectors, each FAT sector adds 128 entries.
        m_fat.resize(qsizetype(numFat) * perSector);
        for (quint32 i = 0; i < numFat; ++i) {
            const uchar* p = sector(fatSectors.at(i));
            for (int j = 0; j < perSector; ++j)
                m_fat[qsizetype(i) * perSector + j] = u32(p + 4 * j);
        }
    }

    // The sectors of a chain; each is claimed, so a loop or two chains sharing a sector fail.
    QList<quint32> chain(quint32 start, const char* what)
    {
        // For example, a chain whose FAT entries run 5 to 9 to end-of-chain returns the sectors 5
        // and 9.
        QList<quint32> out;
        quint32 s = start;
        while (s != kEndOfChain) {
            // Catches free and special values, and any number beyond the FAT, before they can be
            // used as an index. The claim that follows also rejects numbers beyond the file.
            if (s >= quint32(m_fat.size()))
                fail(QStringLiteral("%1 chain leaves the FAT").arg(QLatin1String(what)));
            claim(s, what);
            out << s;
            s = m_fat.at(s);
        }
        return out;
    }

    // Copies the first size bytes of the chain's sectors. A chain longer than it needs is allowed;
    // its extra sectors were still claimed.
    QByteArray gather(const QList<quint32>& sectors, qint64 size, const char* what)
    {
        // Rounds up to whole sectors. For example, 5000 bytes in 512-byte sectors need 10 sectors,
        // and the last one gives 5000 - 9*512 = 392 bytes.
        const qint64 needed = (size + m_sectorSize - 1) / m_sectorSize;
        if (sectors.size() < needed)
            fail(QStringLiteral("%1 chain shorter than its size").arg(QLatin1String(what)));
        QByteArray out;
        out.reserve(size);
        for (qint64 i = 0; i < needed; ++i)
            out.append(reinterpret_cast<const char*>(sector(sectors.at(i))),
                       std::min<qint64>(m_sectorSize, size - i * m_sectorSize));
        return out;
    }

    QByteArray findWorkbook()
    {
        // The directory chain starts at the sector that the header gives at offset 0x30.
        const QList<quint32> dirSectors = chain(u32(m_d + 0x30), "directory");
        if (dirSectors.isEmpty())
            fail(QStringLiteral("no directory"));
        // Directory entries are 128 bytes each, so there are 4 per 512-byte sector and 32 per
        // 4096-byte sector.
        const int perSector = m_sectorSize / 128;
        const qint64 count = qint64(dirSectors.size()) * perSector;
        // Finds entry i by choosing the sector of the directory chain that holds it, then the slot
        // within that sector.
        auto entry = [&](qint64 i) { return sector(dirSectors.at(i / perSector)) + (i % perSector) * 128; };
        // Entry 0 must be the root storage, which is type 5. Its start and size describe the mini
        // stream used further down.
        if (entry(0)[0x42] != 5)
            fail(QStringLiteral("no root entry"));
        qint64 workbook = -1;
        qint64 book = -1;
        for (qint64 i = 0; i < count; ++i) {
            const uchar* e = entry(i);
            const quint8 type = e[0x42];
            // A type of 0 marks an unused slot. Such a slot is skipped without any further check.
            if (type == 0)
                continue;
            if (type > 5)
                fail(QStringLiteral("directory entry type"));
            // The name length is in bytes and includes the closing null. "Workbook" therefore has
            // length 18, which gives 18/2 - 1 = 8 characters.
            const quint16 nameLen = u16(e + 0x40);
            if (nameLen < 2 || nameLen > 64 || nameLen % 2 != 0)
                fail(QStringLiteral("directory entry name"));
            // Checks the left, right and child links at 0x44, 0x48 and 0x4C.
            for (int k = 0x44; k <= 0x4C; k += 4) {
                const quint32 link = u32(e + k);
                if (link != kNoStream && link >= count)
                    fail(QStringLiteral("directory link"));
            }
            // Only stream entries (type 2) can hold the workbook; storages and other kinds are
            // skipped here.
            if (type != 2)
                continue;
            const QString name = charsText(e, nameLen / 2 - 1, true);
            if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0) {
                if (workbook >= 0)
                    fail(QStringLiteral("two Workbook streams"));
                workbook = i;
            } else if (name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0) {
                book = i;
            }
        }
        // A "Workbook" stream is used before a "Book" stream. Two "Workbook" entries are refused,
        // while a later "Book" entry replaces an earlier one.
        const qint64 which = workbook >= 0 ? workbook : book;
        if (which < 0)
            fail(QStringLiteral("no Workbook stream"));
        const uchar* e = entry(which);
        const quint32 start = u32(e + 0x74);
        // Only the low 32 bits of the size are read.
        const qint64 size = u32(e + 0x78);
        if (size < 8)
            fail(QStringLiteral("empty Workbook stream"));
        // Streams of 4096 bytes or more are stored in regular sectors. The header check fixed this
        // cutoff at 4096.
        if (size >= 4096)
            return gather(chain(start, "Workbook"), size, "Workbook");

        // A small stream lives in the mini stream, in 64-byte sectors listed by the mini FAT.
        const uchar* root = entry(0);
        // The root entry's start and size are those of the mini stream's container, which is a
        // regular chain.
        const qint64 rootSize = u32(root + 0x78);
        const QByteArray mini = gather(chain(u32(root + 0x74), "mini stream"), rootSize, "mini stream");
        const QList<quint32> miniFatSectors = chain(u32(m_d + 0x3C), "mini FAT");
        // The chain of mini FAT sectors must be exactly as long as the count the header gives at
        // offset 0x40.
        if (quint32(miniFatSectors.size()) != u32(m_d + 0x40))
            fail(QStringLiteral("mini FAT sector count"));
        QVector<quint32> miniFat;
        for (quint32 s : miniFatSectors) {
            for (int j = 0; j < m_sectorSize / 4; ++j)
                miniFat << u32(sector(s) + 4 * j);
        }
        // Kept apart from m_used because mini sector numbers index the 64-byte pieces of the mini
        // stream, not the file's sectors.
        QVector<bool> usedMini(miniFat.size(), false);
        QByteArray out;
        quint32 s = start;
        // Stops as soon as size bytes have been gathered, whether or not the chain has reached its
        // end. For example, a 200-byte stream takes 4 mini sectors, and the last gives 8 bytes.
        while (out.size() < size) {
            // Refuses a mini sector number outside the mini FAT, one already used (which would be
            // a loop), or one whose 64 bytes lie past the mini stream.
            if (s >= quint32(miniFat.size()) || usedMini.at(s) || (qint64(s) + 1) * 64 > mini.size())
                fail(QStringLiteral("mini stream chain"));
            usedMini[s] = true;
            out.append(mini.constData() + qint64(s) * 64, std::min<qint64>(64, size - out.size()));
            s = miniFat.at(s);
        }
        return out;
    }

    const uchar* m_d;
    qint64 m_size;
    int m_sectorSize = 512;
    quint32 m_sectorCount = 0;
    QVector<bool> m_used;
    QVector<quint32> m_fat;
};

// ---------------------------------------------------------------------------------------------
// The records of the Workbook stream.

class BiffWalk
{
public:
    // Holds pointers into the stream, so the stream must outlive the walk. Results are written
    // straight into out, which checkXlsFile resets if the walk fails.
    BiffWalk(const QByteArray& stream, const TSheetReadLimits& limits, TXlsCheck& out)
        : m_d(reinterpret_cast<const uchar*>(stream.constData()))
        , m_n(stream.size())
        , m_limits(limits)
        , m_out(out)
    {
    }

    // Checks the opening BOF before the loop, then walks every record from position 0. This means
    // the first BOF also goes through record(), which sets the depth to 1 and the substream count
    // to 1, the globals.
    void run()
    {
        if (m_n < 4 || u16(m_d) != rtBOF)
            fail(QStringLiteral("the stream does not start with BOF"));
        const quint16 firstLen = u16(m_d + 2);
        if (firstLen < 8 || 4 + firstLen > m_n)
            fail(QStringLiteral("first BOF"));
        // The BOF body holds the BIFF version at offset 0 and the substream kind at offset 2. The
        // value 0x0005 marks the workbook globals.
        const quint16 version = u16(m_d + 4);
        if (version == 0x0600)
            m_biff8 = true;
        else if (version == 0x0500)
            m_biff8 = false;
        else
            fail(QStringLiteral("BIFF version %1").arg(version, 0, 16));
        if (u16(m_d + 6) != 0x0005)
            fail(QStringLiteral("the first substream is not the workbook globals"));
        m_out.biff8 = m_biff8;
        // Largest record body accepted. The same bound is applied to CONTINUE records of the SST
        // and to records read ahead after a FORMULA.
        m_maxLen = m_biff8 ? 8224 : 2080;

        qint64 pos = 0;
        while (pos < m_n) {
            // Fewer than 4 bytes cannot hold a record header, so these bytes must all be zero,
            // like padding.
            if (m_n - pos < 4) {
                requireZeros(pos);
                break;
            }
            const quint16 type = u16(m_d + pos);
            const quint16 len = u16(m_d + pos + 2);
            // A zero type with a zero length between substreams is taken as the start of padding,
            // and the rest of the stream must be zeros.
            if (m_depth == 0 && type == 0 && len == 0) {
                requireZeros(pos); // padding after the last substream
                break;
            }
            if (len > m_maxLen)
                fail(QStringLiteral("record %1 of %2 bytes at %3").arg(type, 0, 16).arg(len).arg(pos));
            if (pos + 4 + len > m_n)
                fail(QStringLiteral("record %1 runs past the stream at %2").arg(type, 0, 16).arg(pos));
            // Between substreams only a BOF may begin a new one.
            if (m_depth == 0 && type != rtBOF)
                fail(QStringLiteral("record %1 outside a substream at %2").arg(type, 0, 16).arg(pos));
            record(type, m_d + pos + 4, len, pos);
            pos += 4 + len;
        }
        if (m_depth != 0)
            fail(QStringLiteral("the stream ends inside a substream"));
        // At least one BOUNDSHEET is needed, and a substream must begin at the offset the first
        // BOUNDSHEET gives.
        if (m_sheetOffsets.isEmpty())
            fail(QStringLiteral("no sheet"));
        if (!m_sawFirstSheet)
            fail(QStringLiteral("the first sheet's substream is not where BOUNDSHEET says"));
        // Every value cell is stored once, because the set holds each key only once. The keys are
        // handed out in ascending order.
        m_out.valueCells = QList<quint32>(m_valueCells.cbegin(), m_valueCells.cend());
        std::sort(m_out.valueCells.begin(), m_out.valueCells.end());
    }

private:
    // Any nonzero byte from pos to the end of the stream fails the check.
    void requireZeros(qint64 pos)
    {
        for (qint64 i = pos; i < m_n; ++i) {
            if (m_d[i] != 0)
                fail(QStringLiteral("bytes after the last substream"));
        }
    }

    // Checks a record's length against its fixed part. Without this check, the fixed reads that
    // follow could run past the record.
    static void need(quint16 len, int min, const char* what)
    {
        if (len < min)
            fail(QStringLiteral("short %1 record").arg(QLatin1String(what)));
    }

    // A BIFF8 string inside one record: cch, flags, optional run count and extension size, the
    // characters. Returns the text; *end is just past the characters.
    QString unicodeString(const uchar* body, quint16 len, int at, int cchSize, int* end = nullptr)
    {
        // For example, take cch = 3 with flags 0x09 (two-byte characters plus a run count). The
        // characters start at at + cchSize + 1 + 2 and take 6 bytes. Only the characters are
        // checked to lie in the record; the runs and extension data after them are not.
        if (at + cchSize + 1 > len)
            fail(QStringLiteral("string header past its record"));
        const int cch = cchSize == 2 ? u16(body + at) : body[at];
        const quint8 flags = body[at + cchSize];
        // The flags may hold only the bits 0x01 (two-byte characters), 0x04 (extension size) and
        // 0x08 (run count).
        if (flags & ~0x0D)
            fail(QStringLiteral("string flags"));
        int off = at + cchSize + 1 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
        const int bytes = cch * ((flags & 0x01) ? 2 : 1);
        if (off + bytes > len)
            fail(QStringLiteral("string past its record"));
        if (end)
            *end = off + bytes;
        return charsText(body + off, cch, flags & 0x01);
    }

    // Checks one record, where pos is the record's header offset in the stream. Cells are counted
    // and collected only for the first sheet's top level, through cell(). Records of any other
    // type pass unchecked.
    void record(quint16 type, const uchar* body, quint16 len, qint64 pos)
    {
        switch (type) {
        case rtBOF:
            need(len, 8, "BOF");
            if (u16(body) != (m_biff8 ? 0x0600 : 0x0500))
                fail(QStringLiteral("substream of another BIFF version"));
            // Each BOF opens a substream, and each EOF closes one. Charts can nest substreams
            // inside a sheet, and nesting past 4 is refused.
            if (++m_depth > 4)
                fail(QStringLiteral("substreams nested too deep"));
            if (m_depth == 1) {
                ++m_substream;
                // The first sheet is the top-level substream whose BOF sits exactly at the first
                // BOUNDSHEET offset. Requiring a substream count above 1 keeps the globals from
                // matching.
                m_inFirstSheet = m_substream > 1 && !m_sheetOffsets.isEmpty() && pos == m_sheetOffsets.first();
                if (m_inFirstSheet)
                    m_sawFirstSheet = true;
            }
            break;
        case rtEOF:
            if (--m_depth == 0)
                m_inFirstSheet = false;
            break;
        // No break follows, because fail never returns.
        case rtFILEPASS:
            fail(QStringLiteral("password"), TXlsCheck::Encrypted);
        case rtCODEPAGE:
            need(len, 2, "CODEPAGE");
            break;
        case rtDATEMODE:
            need(len, 2, "DATEMODE");
            // Only the value 1 selects the 1904 date system. The value in force when a later
            // FORMULA is read decides how that formula's date is written.
            m_date1904 = u16(body) == 1;
            break;
        case rtBOUNDSHEET: {
            if (!inGlobals())
                fail(QStringLiteral("BOUNDSHEET outside the globals"));
            need(len, 8, "BOUNDSHEET");
            // The name length is at body offset 6. BIFF8 adds a flag byte at offset 7 before the
            // characters, while BIFF5 starts the characters at offset 7.
            const int cch = body[6];
            if (cch == 0)
                fail(QStringLiteral("sheet without a name"));
            QString name;
            if (m_biff8) {
                // FreeXL takes any flags other than 0 as two bytes a character.
                if (body[7] > 1 || 8 + cch * (body[7] ? 2 : 1) > len)
                    fail(QStringLiteral("sheet name past its record"));
                name = charsText(body + 8, cch, body[7]);
            } else {
                if (7 + cch > len)
                    fail(QStringLiteral("sheet name past its record"));
                name = QString::fromLatin1(reinterpret_cast<const char*>(body + 7), cch);
            }
            // The stream position of the sheet's BOF. run() later compares it with the position of
            // each top-level BOF.
            const quint32 offset = u32(body);
            if (offset >= m_n)
                fail(QStringLiteral("sheet offset past the stream"));
            if (m_sheetOffsets.isEmpty())
                m_out.firstSheetName = name;
            m_sheetOffsets << offset;
            break;
        }
        case rtFORMAT: {
            if (m_biff8) {
                need(len, 5, "FORMAT");
                if (u16(body + 2) == 0)
                    fail(QStringLiteral("empty FORMAT"));
                // The BIFF8 body is a 16-bit format number followed by a string with a two-byte
                // length at offset 2. A later FORMAT with the same number replaces the earlier
                // one.
                m_formats.insert(u16(body), unicodeString(body, len, 2, 2));
            } else {
                need(len, 3, "FORMAT");
                if (3 + body[2] > len)
                    fail(QStringLiteral("FORMAT past its record"));
                m_formats.insert(u16(body), QString::fromLatin1(reinterpret_cast<const char*>(body + 3), body[2]));
            }
            break;
        }
        case rtXF:
            // FreeXL numbers every XF record it meets, in any substream, and keeps 8192 of them
            // but looks up any number below its count; Excel writes at most 4050.
            need(len, m_biff8 ? 20 : 16, "XF");
            // The number of an XF is its position in this list, counted over every XF in the
            // stream. The value stored is the format number at body offset 2.
            m_xfFormats << u16(body + 2);
            if (m_xfFormats.size() > 4050)
                fail(QStringLiteral("more than 4050 XF records"));
            break;
        case rtSST:
            // Exactly one SST is allowed, only in BIFF8 and only in the globals. It must come
            // before any LABELSST, which is checked against the strings read so far.
            if (!m_biff8 || !inGlobals() || m_haveSst)
                fail(QStringLiteral("unexpected SST"));
            sharedStrings(body, len, pos);
            break;
        case rtDIMENSIONS: {
            need(len, m_biff8 ? 14 : 10, "DIMENSIONS");
            const quint32 r0 = m_biff8 ? u32(body) : u16(body);
            const quint32 r1 = m_biff8 ? u32(body + 4) : u16(body + 2);
            const quint16 c0 = u16(body + (m_biff8 ? 8 : 4));
            const quint16 c1 = u16(body + (m_biff8 ? 10 : 6));
            // Treats r1 and c1 as one past the last row and column, which is how cell() compares
            // against them. Every DIMENSIONS record is range-checked, but only the first sheet's
            // top-level record sets the size.
            if (r0 > r1 || c0 > c1 || r1 > 65536 || c1 > 256)
                fail(QStringLiteral("DIMENSIONS %1..%2 x %3..%4").arg(r0).arg(r1).arg(c0).arg(c1));
            if (m_inFirstSheet && m_depth == 1) {
                if (m_haveDimensions)
                    fail(QStringLiteral("DIMENSIONS twice"));
                m_haveDimensions = true;
                m_out.rows = r1;
                m_out.columns = c1;
            }
            break;
        }
        case rtLABELSST:
            if (!m_biff8)
                fail(QStringLiteral("LABELSST in BIFF5"));
            need(len, 10, "LABELSST");
            // The shared string index at body offset 6 must name a string already read from the
            // SST.
            if (u32(body + 6) >= quint32(m_strings.size()))
                fail(QStringLiteral("shared string %1 of %2").arg(u32(body + 6)).arg(m_strings.size()));
            if (cell(body)) {
                const quint32 key = xlsCellKey(u16(body), u16(body + 2));
                m_valueCells.insert(key);
                m_out.sharedTextCells.insert(key, m_strings.at(u32(body + 6)));
            }
            break;
        case rtLABEL:
            need(len, 8, "LABEL");
            if (u16(body + 6) == 0)
                fail(QStringLiteral("empty LABEL"));
            // BIFF8 text is checked through unicodeString and its value thrown away. BIFF5 text
            // has a two-byte length followed by one byte per character.
            if (m_biff8)
                unicodeString(body, len, 6, 2);
            else if (8 + u16(body + 6) > len)
                fail(QStringLiteral("LABEL past its record"));
            if (cell(body))
                m_valueCells.insert(xlsCellKey(u16(body), u16(body + 2)));
            break;
        case rtRSTRING:
            // FreeXL does not read this old kind of text cell: its text would be lost.
            need(len, 8, "RSTRING");
            if (cell(body))
                fail(QStringLiteral("RSTRING cell"));
            break;
        case rtNUMBER:
            need(len, 14, "NUMBER");
            // The date check runs for every NUMBER in every substream, before cell() decides
            // whether the cell is collected.
            dateNumber(u16(body + 4), f64(body + 6));
            if (cell(body))
                m_valueCells.insert(xlsCellKey(u16(body), u16(body + 2)));
            break;
        case rtRK:
            need(len, 10, "RK");
            dateNumber(u16(body + 4), rkNumber(u32(body + 6)));
            if (cell(body))
                m_valueCells.insert(xlsCellKey(u16(body), u16(body + 2)));
            break;
        case rtBOOLERR:
            need(len, 8, "BOOLERR");
            if (cell(body))
                m_valueCells.insert(xlsCellKey(u16(body), u16(body + 2)));
            break;
        case rtMULRK: {
            need(len, 12, "MULRK");
            // A MULRK holds the row, the first column, 6 bytes of XF and RK per cell, and then the
            // last column. For example, a length of 24 gives 3 cells, so the last-column field
            // must equal first + 2.
            const int count = (len - 6) / 6;
            const quint16 first = u16(body + 2);
            if ((len - 6) % 6 != 0 || u16(body + len - 2) != first + count - 1)
                fail(QStringLiteral("MULRK length"));
            for (int i = 0; i < count; ++i)
                dateNumber(u16(body + 4 + 6 * i), rkNumber(u32(body + 6 + 6 * i)));
            if (m_inFirstSheet && m_depth == 1) {
                for (int i = 0; i < count; ++i) {
                    // Builds a row and column pair in cell-record layout, so that cell() checks
                    // each column like a single cell record.
                    uchar at[4] = {body[0], body[1], uchar((first + i) & 0xFF), uchar((first + i) >> 8)};
                    if (cell(at))
                        m_valueCells.insert(xlsCellKey(u16(body), first + i));
                }
            }
            break;
        }
        case rtBLANK:
            // Blank cells are only checked for length. They are neither counted against maxCells
            // nor collected as values.
            need(len, 6, "BLANK");
            break;
        case rtMULBLANK:
            need(len, 6, "MULBLANK");
            break;
        case rtFORMULA:
            need(len, 20, "FORMULA");
            // pos + 4 + len is where the record after the FORMULA begins. That is where formula()
            // looks for the STRING holding a text result.
            if (cell(body))
                formula(body, pos + 4 + len);
            break;
        default:
            break;
        }
    }

    // True only at the top level of the first substream, the workbook globals.
    bool inGlobals() const { return m_depth == 1 && m_substream == 1; }

    // If bit 1 is set, the upper 30 bits are a signed integer; otherwise they are the high bits of
    // a double whose low 32 bits are zero. Bit 0 then divides by 100. For example, (123 << 2) | 3
    // gives 1.23.
    static double rkNumber(quint32 rk)
    {
        double v = 0;
        if (rk & 0x02) {
            v = static_cast<qint32>(rk) >> 2;
        } else {
            const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
            std::memcpy(&v, &bits, sizeof v);
        }
        return (rk & 0x01) ? v / 100 : v;
    }

    // FreeXL turns a number in a date style into a date by counting the days one at a time:
    // a serial past the year 9999 (which no spreadsheet shows as a date) would keep it busy for
    // seconds a cell. Its own idea of a date style is followed here.
    void dateNumber(quint16 xf, double value)
    {
        // Values at or below the threshold return early, and so does NaN, since the comparison is
        // false. So does an XF number the list does not reach.
        if (!(value > 2958465) || xf >= m_xfFormats.size())
            return;
        const int fmt = m_xfFormats.at(xf);
        bool date = (fmt >= 14 && fmt <= 17) || fmt == 22;
        // Built-in formats 18 to 21 and 45 to 47 are never taken as dates here. A custom code
        // counts as a date when it holds y and m, or m and d, in any case. So "yyyy-mm-dd" is a
        // date, while "mm:ss" is not.
        if (!date && !(fmt >= 18 && fmt <= 21) && !(fmt >= 45 && fmt <= 47) && m_formats.contains(fmt)) {
            const QString code = m_formats.value(fmt).toLower();
            const bool y = code.contains(QLatin1Char('y'));
            const bool m = code.contains(QLatin1Char('m'));
            const bool d = code.contains(QLatin1Char('d'));
            date = (y && m) || (m && d);
        }
        if (date)
            fail(QStringLiteral("a date past the year 9999"));
    }

    // A cell record of the first sheet (not of a chart inside it): true to collect it, after
    // checking it lies inside the sheet's DIMENSIONS (FreeXL drops a cell outside them).
    bool cell(const uchar* body)
    {
        // Records of other sheets, and of charts nested inside the first sheet, are checked but
        // not collected.
        if (!m_inFirstSheet || m_depth != 1)
            return false;
        if (!m_haveDimensions)
            fail(QStringLiteral("a cell before DIMENSIONS"));
        const quint16 row = u16(body);
        const quint16 col = u16(body + 2);
        if (row >= m_out.rows || col >= m_out.columns)
            fail(QStringLiteral("cell %1,%2 outside DIMENSIONS").arg(row).arg(col));
        // Counts every collected cell, including each column of a MULRK, and refuses as too big
        // once the count passes maxCells.
        if (++m_cells > m_limits.maxCells)
            fail(QStringLiteral("too many cells"), TXlsCheck::TooBig);
        return true;
    }

    // The shared string table: the SST record and the CONTINUE records after it.
    void sharedStrings(const uchar* body, quint16 len, qint64 pos)
    {
        // Gathers the SST body and the CONTINUE records right after it without moving the main
        // walk. The main walk meets those CONTINUE records later and lets them pass through its
        // default case.
        m_haveSst = true;
        QList<QPair<const uchar*, int>> parts{{body, len}};
        for (qint64 p = pos + 4 + len; p + 4 <= m_n && u16(m_d + p) == rtCONTINUE;) {
            const quint16 l = u16(m_d + p + 2);
            if (l > m_maxLen || p + 4 + l > m_n)
                fail(QStringLiteral("CONTINUE of the SST past the stream"));
            parts.append({m_d + p + 4, l});
            p += 4 + l;
        }
        need(len, 8, "SST");
        // Offset 0 holds the total number of uses and offset 4 the number of distinct strings.
        // Only the distinct strings are parsed.
        const quint32 unique = u32(body + 4);
        // FreeXL gives up on more than 1048576 strings.
        if (unique > 1024 * 1024 || unique > m_limits.maxCells)
            fail(QStringLiteral("%1 shared strings").arg(unique), TXlsCheck::TooBig);
        int part = 0;
        int off = 8;
        // True while n more bytes fit in the current part. It is used to keep each header field
        // from being split across records.
        auto have = [&](int n) { return off + n <= parts.at(part).second; };
        auto nextPart = [&]() {
            if (++part >= parts.size())
                fail(QStringLiteral("the SST ends early"));
            off = 0;
        };
        m_strings.reserve(unique);
        for (quint32 i = 0; i < unique; ++i) {
            // A string that begins exactly at the end of a part starts in the next one.
            if (off == parts.at(part).second)
                nextPart();
            if (!have(3))
                fail(QStringLiteral("string header split across records"));
            const uchar* p = parts.at(part).first;
            const int cch = u16(p + off);
            const quint8 flags = p[off + 2];
            off += 3;
            if (flags & ~0x0D)
                fail(QStringLiteral("string flags"));
            if (cch == 0)
                fail(QStringLiteral("empty shared string"));
            qint64 skip = 0;
            if (flags & 0x08) {
                if (!have(2))
                    fail(QStringLiteral("string header split across records"));
                skip += 4 * qint64(u16(p + off));
                off += 2;
            }
            if (flags & 0x04) {
                if (!have(4))
                    fail(QStringLiteral("string header split across records"));
                skip += u32(p + off);
                off += 4;
            }
            bool wide = flags & 0x01;
            QString text;
            int remaining = cch;
            int splits = 0;
            // Takes as many whole characters as the part still holds. For example, 10 two-byte
            // characters with 6 bytes left take 3 here. The next part's first byte then sets the
            // width for the remaining 7.
            while (remaining > 0) {
                const int size = wide ? 2 : 1;
                const int avail = parts.at(part).second - off;
                const int n = std::min(remaining, avail / size);
                text += charsText(parts.at(part).first + off, n, wide);
                off += n * size;
                remaining -= n;
                if (remaining > 0) {
                    // An odd byte left over from two-byte characters means a character would be
                    // split across records, so it is refused.
                    if (off != parts.at(part).second)
                        fail(QStringLiteral("a character split across records"));
                    // FreeXL loses its place in a string over more than two records.
                    if (++splits > 1)
                        fail(QStringLiteral("a shared string over more than two records"));
                    nextPart();
                    if (!have(1))
                        fail(QStringLiteral("empty CONTINUE"));
                    // Each CONTINUE that carries on a string opens with its own flag byte. Bit 0
                    // of that byte chooses the width for the rest of the string.
                    wide = parts.at(part).first[off] & 0x01;
                    ++off;
                }
            }
            // Formatting runs and phonetic data: skipped. FreeXL follows them into one next
            // record at most, and not after a string that was itself split.
            int crossings = 0;
            // For example, 2 runs and an extension of 10 bytes give 4*2 + 10 = 18 bytes to step
            // over.
            while (skip > 0) {
                const qint64 avail = parts.at(part).second - off;
                const qint64 k = std::min(skip, avail);
                off += static_cast<int>(k);
                skip -= k;
                if (skip > 0) {
                    if (++crossings > 1 || splits > 0)
                        fail(QStringLiteral("string formatting across records"));
                    nextPart();
                }
            }
            m_strings << text;
        }
    }

    // A formula cell's last value: a number, or a text in the STRING record that follows.
    void formula(const uchar* body, qint64 next)
    {
        // Records the result text under the cell's key. A cell whose result is empty (kind 3) is
        // stored with an empty text.
        const quint32 key = xlsCellKey(u16(body), u16(body + 2));
        const uchar* v = body + 6;
        QString text;
        // The result field takes the 8 bytes from body offset 6. When its last two bytes are both
        // 0xFF it holds no number; instead byte 0 gives the kind and byte 2 the value.
        if (v[6] == 0xFF && v[7] == 0xFF) {
            switch (v[0]) {
            case 0: // text in a STRING record, after any shared or array formula records
                // Shared, array and table formula records may come between the FORMULA and its
                // STRING. Any other record in that place is refused.
                while (next + 4 <= m_n) {
                    const quint16 t = u16(m_d + next);
                    const quint16 l = u16(m_d + next + 2);
                    if (l > m_maxLen || next + 4 + l > m_n)
                        fail(QStringLiteral("record after FORMULA past the stream"));
                    if (t == rtSHRFMLA || t == rtARRAY || t == rtTABLE) {
                        next += 4 + l;
                        continue;
                    }
                    if (t != rtSTRING)
                        fail(QStringLiteral("text formula without STRING"));
                    const uchar* s = m_d + next + 4;
                    if (m_biff8) {
                        int end = 0;
                        text = unicodeString(s, l, 0, 2, &end);
                    } else {
                        need(l, 2, "STRING");
                        if (2 + u16(s) > l)
                            fail(QStringLiteral("STRING past its record"));
                        // A BIFF5 formula text with a byte of 0x80 or more is refused.
                        for (int i = 0; i < u16(s); ++i) {
                            if (s[2 + i] >= 0x80)
                                fail(QStringLiteral("BIFF5 formula text beyond ASCII"));
                        }
                        text = QString::fromLatin1(reinterpret_cast<const char*>(s + 2), u16(s));
                    }
                    break;
                }
                // This is reached only when the stream ended before any STRING record.
                if (next + 4 > m_n)
                    fail(QStringLiteral("text formula without STRING"));
                break;
            case 1:
                text = v[2] ? QStringLiteral("1") : QStringLiteral("0");
                break;
            case 2:
                text = errorText(v[2]);
                break;
            case 3:
                break;
            default:
                fail(QStringLiteral("formula value kind"));
            }
        } else {
            const double number = f64(v);
            const quint16 xf = u16(body + 4);
            // An XF beyond the list falls back to format 0. The text is then a date, written with
            // the workbook's date system, if the format is a built-in date format or a custom code
            // read as a date.
            const int fmt = xf < m_xfFormats.size() ? m_xfFormats.at(xf) : 0;
            const bool date = sheettext::isBuiltinDateFormat(fmt)
                || (m_formats.contains(fmt) && sheettext::isDateFormatCode(m_formats.value(fmt)));
            text = date ? serialDateText(number, m_date1904) : plainNumberText(number);
        }
        m_out.formulaCells.insert(key, text);
    }

    // Maps the error code to its usual text. Unknown codes come back as "#N/A", like 0x2A.
    static QString errorText(quint8 code)
    {
        switch (code) {
        case 0x00: return QStringLiteral("#NULL!");
        case 0x07: return QStringLiteral("#DIV/0!");
        case 0x0F: return QStringLiteral("#VALUE!");
        case 0x17: return QStringLiteral("#REF!");
        case 0x1D: return QStringLiteral("#NAME?");
        case 0x24: return QStringLiteral("#NUM!");
        case 0x2A: return QStringLiteral("#N/A");
        default: return QStringLiteral("#N/A");
        }
    }

    const uchar* m_d;
    qint64 m_n;
    const TSheetReadLimits& m_limits;
    TXlsCheck& m_out;
    bool m_biff8 = true;
    int m_maxLen = 8224;
    // Current depth of substream nesting. It is 0 between substreams and 1 at a sheet's top level.
    int m_depth = 0;
    // Number of top-level substreams begun so far. The value 1 is the globals.
    int m_substream = 0;
    bool m_inFirstSheet = false;
    bool m_sawFirstSheet = false;
    bool m_haveDimensions = false;
    bool m_haveSst = false;
    bool m_date1904 = false;
    // Cells collected from the first sheet so far, compared against maxCells.
    qint64 m_cells = 0;
    // Each BOUNDSHEET offset in stream order. Only the first is used to find the first sheet.
    QList<quint32> m_sheetOffsets;
    // Distinct SST strings in order, indexed by LABELSST.
    QStringList m_strings;
    // The format number of each XF, in the order the XF records occur.
    QList<quint16> m_xfFormats;
    QHash<int, QString> m_formats;
    // Keys of the first sheet's cells that hold a value. Formula cells go into formulaCells
    // instead.
    QSet<quint32> m_valueCells;
};

} // namespace

// Returns Ok with the findings, or a failure status with its reason. Any exception other than
// Failure is not caught here.
TXlsCheck checkXlsFile(const QByteArray& file, const TSheetReadLimits& limits)
{
    TXlsCheck out;
    try {
        // The whole file is in memory already, so its size is checked first and an oversized file
        // is refused as too big before any parsing.
        if (file.size() > limits.maxFileBytes)
            fail(QStringLiteral("file too big"), TXlsCheck::TooBig);
        const QByteArray stream = CompoundFile(file).workbookStream();
        BiffWalk(stream, limits, out).run();
        out.status = TXlsCheck::Ok;
    } catch (const Failure& f) {
        // Drops every partial finding, so a refused file reports only its status and reason.
        out = TXlsCheck();
        out.status = f.status;
        out.why = f.why;
    }
    return out;
}
