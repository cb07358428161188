#!/usr/bin/python3
"""Writes the hostile workbooks the reader must refuse, from the fixture workbooks in
tests/spreadsheet/data, with nothing but the standard library:
    /usr/bin/python3 tests/hostile/data/make_corpus.py
The files are kept beside this script (a few KB each); test_hostile_files reads every one of them
and expects each to be refused. The decompression bombs are
not kept here: the test makes them when it runs (test_hostile_files.cpp, writeBomb).

.xlsx (from handmade.xlsx, whose first sheet holds shared strings, numbers and dates):
  truncated.xlsx          the file cut in half
  flipped.xlsx            20 bytes of the sheet's compressed data flipped
  crc.xlsx                the sheet stored unpacked, a date's digit changed after its checksum
  shared_index.xlsx       a shared-string cell pointing past the end of the table
  shared_text.xlsx        a shared-string cell whose index is no number
  missing_sheet.xlsx      the sheet part removed, its relationship kept
  missing_shared.xlsx     the shared-string part removed, its relationship kept
  missing_styles.xlsx     the styles part removed, its relationship kept
  missing_workbook.xlsx   xl/workbook.xml removed
  cut_sheet.xlsx          the sheet's XML cut off inside a row
  row_ref.xlsx            a row numbered "x"
  cell_ref.xlsx           a cell referenced as "4B"
  bad_rels.xlsx           the workbook's relationships not well formed
  entities.xlsx           a sheet with a document type declaring nested entities (a "billion
                          laughs") and using them in a cell
  external.xlsx           a sheet declaring an entity that names a file outside, used in a cell
.xls (from goods.xls and awkward.xls):
  truncated.xls           the file cut in half
  flipped.xls             20 bytes of the Workbook stream flipped
  sst_index.xls           a shared-string cell pointing past the end of the table
  sst_count.xls           the table claiming more strings than it holds
  sheet_name.xls          a sheet name longer than its record (FreeXL reads past it)
  label_len.xls           a text cell record claiming 200 bytes more text than it holds
  dimensions.xls          the sheet's size shrunk so its last row lies outside it (FreeXL drops it)
  fat_loop.xls            the Workbook stream's sector chain looping on itself
  difat.xls               a FAT sector listed in a header slot past the FAT's count
  no_stream.xls           the Workbook stream renamed
  stream_cut.xls          the Workbook stream shortened to end inside a record
  record_len.xls          a record longer than the largest BIFF8 record
  password.xls            a FILEPASS record in the globals (a protected workbook)
  date_loop.xls           a number of 2e9 in a date-and-time style: FreeXL counts the days to it
                          one at a time, seconds a cell
  chart_first.xls         a chart substream inside the sheet before its cells: every record is
                          sound, but FreeXL stops reading the sheet at the chart's end and
                          reports success without its cells; the reader finds them missing

Kept as found, not written here: workbooks made by flipping and overwriting bytes of goods.xls
and awkward.xls on which FreeXL 1.0.6 itself reads out of bounds or crashes (found with
AddressSanitizer; each is refused by the reader's own checks before FreeXL sees it):
  freexl_heap_overflow.xls     heap-buffer-overflow (a memcpy of 122428 bytes) in freexl_open
  freexl_iconv_underflow.xls   stack-buffer-underflow in iconv under freexl_open
  freexl_iconv_underflow2.xls  the same, by a damaged directory entry
  freexl_segv.xls              a read of unmapped memory (SEGV) in freexl_open

It also writes one sound workbook for the reading tests, tests/spreadsheet/data/formulas.xls:
goods.xls with formula cells in its empty fourth row (FreeXL does not read formulas; their last
values come from the reader's own check): 12.5, the text "hello" (in a STRING record), the error
#DIV/0! and the date 2024-03-05. The records they replace are page-setup records of the same
total size, so nothing else in the file moves.
"""
import io
import os
import random
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "spreadsheet", "data")


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def flip(data, start, end, count, seed):
    rnd = random.Random(seed)
    data = bytearray(data)
    for pos in rnd.sample(range(start, end), count):
        data[pos] ^= 0xFF
    return bytes(data)


# ---------------------------------------------------------------------------------------------
# .xlsx


def parts(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return [(i.filename, z.read(i.filename)) for i in z.infolist()]


def package(items, stored=()):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, content in items:
            method = zipfile.ZIP_STORED if name in stored else zipfile.ZIP_DEFLATED
            z.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), content, compress_type=method)
    return out.getvalue()


def edited(items, name, change):
    return [(n, change(c) if n == name else c) for n, c in items]


def without(items, name):
    return [(n, c) for n, c in items if n != name]


def xlsx_corpus():
    goods = fixture("handmade.xlsx")
    items = parts(goods)
    sheet = "xl/worksheets/sheetB.xml"
    assert any(n == sheet for n, _ in items), [n for n, _ in items]
    text = dict(items)[sheet].decode()

    write("truncated.xlsx", goods[: len(goods) // 2])

    with zipfile.ZipFile(io.BytesIO(goods)) as z:
        info = z.getinfo(sheet)
    header = info.header_offset
    name_len, extra_len = struct.unpack_from("<HH", goods, header + 26)
    data_start = header + 30 + name_len + extra_len
    write("flipped.xlsx", flip(goods, data_start, data_start + info.compress_size, 20, 9))

    plain = package(items, stored=(sheet,))
    pos = plain.index(b"<v>45356</v>") + 3
    crc = bytearray(plain)
    crc[pos] = ord("5")
    write("crc.xlsx", bytes(crc))

    def first_shared(change):
        def f(content):
            s = content.decode()
            i = s.index('t="s"')
            j = s.index("<v>", i) + 3
            k = s.index("</v>", j)
            return (s[:j] + change + s[k:]).encode()

        return f

    write("shared_index.xlsx", package(edited(items, sheet, first_shared("9999"))))
    write("shared_text.xlsx", package(edited(items, sheet, first_shared("abc"))))
    write("missing_sheet.xlsx", package(without(items, sheet)))
    write("missing_shared.xlsx", package(without(items, "xl/sharedStrings.xml")))
    write("missing_styles.xlsx", package(without(items, "xl/styles.xml")))
    write("missing_workbook.xlsx", package(without(items, "xl/workbook.xml")))
    cut = text.index("</row>") + 20
    write("cut_sheet.xlsx", package(edited(items, sheet, lambda c: text[:cut].encode())))
    write("row_ref.xlsx", package(edited(items, sheet, lambda c: text.replace('<row r="4"', '<row r="x"', 1).encode())))
    write("cell_ref.xlsx", package(edited(items, sheet, lambda c: text.replace('r="B4"', 'r="4B"', 1).encode())))
    write("bad_rels.xlsx", package(edited(items, "xl/_rels/workbook.xml.rels", lambda c: c[: len(c) // 2])))

    def with_dtd(dtd, cell_text):
        def f(content):
            s = content.decode()
            head = s.index("?>") + 2
            s = s[:head] + "\n" + dtd + s[head:]
            return s.replace("<t>A-1</t>", "<t>" + cell_text + "</t>", 1).encode()

        return f

    laughs = "".join(
        '<!ENTITY l%d "%s">' % (i, ("&l%d;" % (i - 1)) * 10 if i else "lol") for i in range(10)
    )
    write("entities.xlsx", package(edited(items, sheet, with_dtd("<!DOCTYPE worksheet [" + laughs + "]>", "&l9;"))))
    write("external.xlsx", package(edited(items, sheet, with_dtd('<!DOCTYPE worksheet [<!ENTITY x SYSTEM "file:///etc/passwd">]>', "&x;"))))


# ---------------------------------------------------------------------------------------------
# .xls: a compound file whose Workbook stream lies in whole sectors


class Xls:
    def __init__(self, data):
        self.d = bytearray(data)
        self.ss = 1 << struct.unpack_from("<H", self.d, 0x1E)[0]
        nfat = struct.unpack_from("<I", self.d, 0x2C)[0]
        self.fat_sectors = [struct.unpack_from("<I", self.d, 0x4C + 4 * i)[0] for i in range(nfat)]
        self.fat = []
        for s in self.fat_sectors:
            self.fat += struct.unpack_from("<%dI" % (self.ss // 4), self.d, (s + 1) * self.ss)
        self.entries = []
        for s in self.chain(struct.unpack_from("<I", self.d, 0x30)[0]):
            for k in range(self.ss // 128):
                e = (s + 1) * self.ss + 128 * k
                n = struct.unpack_from("<H", self.d, e + 0x40)[0]
                self.entries.append((self.d[e : e + max(n - 2, 0)].decode("utf-16le"), e))
        self.entry = dict(self.entries)["Workbook"]
        self.size = struct.unpack_from("<I", self.d, self.entry + 0x78)[0]
        self.sectors = self.chain(struct.unpack_from("<I", self.d, self.entry + 0x74)[0])

    def chain(self, s):
        out = []
        while s != 0xFFFFFFFE:
            out.append(s)
            s = self.fat[s]
        return out

    def at(self, pos):
        """File offset of a stream offset."""
        return (self.sectors[pos // self.ss] + 1) * self.ss + pos % self.ss

    def stream(self):
        return bytes(self.d[self.at(p)] for p in range(self.size))

    def records(self):
        s = self.stream()
        pos = 0
        out = []
        while pos + 4 <= len(s):
            t, n = struct.unpack_from("<HH", s, pos)
            if t == 0 and n == 0:
                break
            out.append((t, n, pos))
            pos += 4 + n
        return out

    def find(self, rtype, index=0):
        return [r for r in self.records() if r[0] == rtype][index]

    def put16(self, pos, value):
        for i, b in enumerate(struct.pack("<H", value)):
            self.d[self.at(pos + i)] = b

    def put32(self, pos, value):
        for i, b in enumerate(struct.pack("<I", value)):
            self.d[self.at(pos + i)] = b

    def get16(self, pos):
        return self.d[self.at(pos)] | (self.d[self.at(pos + 1)] << 8)

    def bytes(self):
        return bytes(self.d)


def xls_corpus():
    goods = fixture("goods.xls")
    write("truncated.xls", goods[: len(goods) // 2])

    x = Xls(goods)
    write("flipped.xls", flip(goods, x.at(0), x.at(x.size - 1), 20, 9))

    x = Xls(goods)
    _, _, pos = x.find(0x00FD)
    x.put32(pos + 4 + 6, 9999)
    write("sst_index.xls", x.bytes())

    x = Xls(goods)
    _, _, pos = x.find(0x00FC)
    x.put32(pos + 4 + 4, x.get16(pos + 4 + 4) + 5)
    write("sst_count.xls", x.bytes())

    x = Xls(goods)
    _, _, pos = x.find(0x0085)
    x.d[x.at(pos + 4 + 6)] = 200
    write("sheet_name.xls", x.bytes())

    # A text cell record: the fixture has none, so a LABELSST is turned into a LABEL whose text
    # length says 200 characters while the record holds four bytes of it.
    x = Xls(goods)
    _, n, pos = x.find(0x00FD)
    x.put16(pos, 0x0204)
    x.put16(pos + 4 + 6, 200)
    x.d[x.at(pos + 4 + 8)] = 0
    write("label_len.xls", x.bytes())

    x = Xls(goods)
    dims = [r for r in x.records() if r[0] == 0x0200][0]
    pos = dims[2]
    rows = struct.unpack_from("<I", x.stream(), pos + 4 + 4)[0]
    x.put32(pos + 4 + 4, rows - 1)
    write("dimensions.xls", x.bytes())

    x = Xls(goods)
    second = x.sectors[1]
    fat_pos = (x.fat_sectors[second // (x.ss // 4)] + 1) * x.ss + 4 * (second % (x.ss // 4))
    struct.pack_into("<I", x.d, fat_pos, x.sectors[0])
    write("fat_loop.xls", x.bytes())

    x = Xls(goods)
    struct.pack_into("<I", x.d, 0x4C + 4 * 108, 3)
    write("difat.xls", x.bytes())

    x = Xls(goods)
    struct.pack_into("<8s", x.d, x.entry, "Wxrkbook".encode("utf-16le")[:8])
    write("no_stream.xls", x.bytes())

    x = Xls(goods)
    last_label = [r for r in x.records() if r[0] == 0x00FD][-1]
    struct.pack_into("<I", x.d, x.entry + 0x78, last_label[2] + 6)
    write("stream_cut.xls", x.bytes())

    x = Xls(goods)
    _, _, pos = x.find(0x0203)
    x.put16(pos + 2, 9000)
    write("record_len.xls", x.bytes())

    # The NUMBER cell with the date and time (row 2, column 6) set to 2e9.
    x = Xls(goods)
    pos = [r[2] for r in x.records() if r[0] == 0x0203 and struct.unpack_from("<HH", x.stream(), r[2] + 4) == (2, 6)][0]
    for k, b in enumerate(struct.pack("<d", 2e9)):
        x.d[x.at(pos + 4 + 6 + k)] = b
    write("date_loop.xls", x.bytes())

    # An empty chart substream (BOF, EOF) in place of two page-margin records of the same size.
    x = Xls(goods)
    records = x.records()
    i = [k for k, r in enumerate(records) if r[0] == 0x0026][0]
    pos = records[i][2]
    size = records[i + 1][2] + 4 + records[i + 1][1] - pos
    chart = struct.pack("<HHHH", 0x0809, 16, 0x0600, 0x0020) + bytes(12) + struct.pack("<HH", 0x000A, 0)
    assert len(chart) == size
    for k, b in enumerate(chart):
        x.d[x.at(pos + k)] = b
    write("chart_first.xls", x.bytes())

    # FILEPASS in place of the globals' WRITEACCESS record (0x005C), same length.
    x = Xls(goods)
    _, _, pos = x.find(0x005C)
    x.put16(pos, 0x002F)
    write("password.xls", x.bytes())


def formulas_fixture():
    x = Xls(fixture("goods.xls"))
    records = x.records()

    def span(types):
        """Stream offset and total size of consecutive records of these types, in this order."""
        for i in range(len(records) - len(types) + 1):
            if [r[0] for r in records[i : i + len(types)]] == types:
                first = records[i][2]
                last = records[i + len(types) - 1]
                return first, last[2] + 4 + last[1] - first
        raise LookupError(types)

    def put(pos, data):
        for i, b in enumerate(data):
            x.d[x.at(pos + i)] = b

    def formula(row, col, xf, value, size):
        cce = size - 4 - 22
        assert cce >= 1
        body = struct.pack("<HHH", row, col, xf) + value + struct.pack("<HIH", 0, 0, cce) + bytes(cce)
        return struct.pack("<HH", 0x0006, len(body)) + body

    def filled(size, *records):
        data = b"".join(records)
        assert len(data) == size, (len(data), size)
        return data

    pos, size = span([0x0026, 0x0027, 0x0028])
    put(pos, filled(size, formula(3, 0, 17, struct.pack("<d", 12.5), size)))
    pos, size = span([0x00A1, 0x0012])
    text = "hello".encode("latin-1")
    string = struct.pack("<HHHB", 0x0207, 3 + len(text), len(text), 0) + text
    put(pos, filled(size, formula(3, 1, 17, bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF]), size - len(string)), string))
    pos, size = span([0x0014, 0x0015, 0x0083, 0x0084])
    put(pos, filled(size, formula(3, 2, 17, bytes([2, 0, 0x07, 0, 0, 0, 0xFF, 0xFF]), size)))
    pos, size = span([0x002A, 0x002B, 0x0082, 0x001B, 0x001A])
    put(pos, filled(size, formula(3, 6, 18, struct.pack("<d", 45356.0), size)))
    with open(os.path.join(FIXTURES, "formulas.xls"), "wb") as f:
        f.write(x.bytes())


if __name__ == "__main__":
    xlsx_corpus()
    xls_corpus()
    formulas_fixture()
