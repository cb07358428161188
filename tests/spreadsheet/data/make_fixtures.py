#!/usr/bin/python3
"""Writes the workbooks the spreadsheet tests read, with tools other than our own writers, so
the reader is checked against files it did not make.

Run once with Debian's python3-openpyxl and python3-xlwt (/usr/bin/python3 make_fixtures.py);
the files are kept beside this script.

goods.xlsx / goods.xls  the same table in both formats: Chinese headers, empty cells, whole and
                        fractional numbers, a number shown as 0.00, the text "0.00", a date, a
                        date with a time, an empty row inside the table, and a second sheet
                        that must not be read.
handmade.xlsx           a package written by hand: inline strings, rich text runs with phonetic
                        readings, cells without a reference, a formula's text result, booleans,
                        a date by a built-in format and one by a custom Chinese format, leading
                        empty rows and columns, a second sheet first in the file but second in
                        the workbook.
awkward.xlsx /          what users' own workbooks hold: two empty rows above the headers, a
awkward.xls             13-digit barcode and an 18-digit number kept as numbers, negative,
                        percent, currency, accounting and scientific styles, a number and a
                        negative number under date styles, merged cells, booleans, a very long
                        text; in the .xlsx also formulas with and without cached results, an
                        error result, and the sheet to read saved as sheet2.xml but listed first
                        in the workbook.
stray.xlsx              a header, one row, and a stray value at XFD1048576.
"""
import datetime
import os
import re
import zipfile

import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))

HEADER = ["商品编号", "商品名称", "单位", "期初库存", "成本总额", "预设进价", "入库日期", "备注"]
ROWS = [
    ["0001", "苹果", "个", 10, 25, "0.00", datetime.date(2024, 3, 5), None],
    ["0002", "香蕉 Banana", None, 2.5, 0, None, datetime.datetime(2024, 3, 5, 14, 30, 0), "备注'引号"],
    [None] * 8,
    ["0004", None, "箱", -3, 1234567.891, 12.5, None, "x"],
]


def goods_xlsx():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "商品"
    ws.append(HEADER)
    for r, row in enumerate(ROWS, start=2):
        for c, v in enumerate(row, start=1):
            if v is None:
                continue
            cell = ws.cell(row=r, column=c, value=v)
            if isinstance(v, datetime.datetime):
                cell.number_format = "yyyy-mm-dd hh:mm:ss"
            elif isinstance(v, datetime.date):
                cell.number_format = "yyyy-mm-dd"
            elif c == 5 and v == 0:
                cell.number_format = "0.00"
    other = wb.create_sheet("其他")
    other["A1"] = "不应读取"
    other["B2"] = 99
    wb.save(os.path.join(HERE, "goods.xlsx"))


def goods_xls():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("商品")
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    datetime_style = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
    two_dec = xlwt.easyxf(num_format_str="0.00")
    for c, h in enumerate(HEADER):
        ws.write(0, c, h)
    for r, row in enumerate(ROWS, start=1):
        for c, v in enumerate(row):
            if v is None:
                continue
            if isinstance(v, datetime.datetime):
                ws.write(r, c, v, datetime_style)
            elif isinstance(v, datetime.date):
                ws.write(r, c, datetime.datetime(v.year, v.month, v.day), date_style)
            elif c == 4 and v == 0:
                ws.write(r, c, v, two_dec)
            else:
                ws.write(r, c, v)
    other = wb.add_sheet("其他")
    other.write(0, 0, "不应读取")
    wb.save(os.path.join(HERE, "goods.xls"))


CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheetA.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/worksheets/sheetB.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""

# The sheet listed first in the workbook is sheetB.xml (rId7), though sheetA.xml comes first
# in the package and has the lower relationship id.
WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets>
<sheet name="导入" sheetId="2" r:id="rId7"/>
<sheet name="第二页" sheetId="1" r:id="rId3"/>
</sheets>
</workbook>"""

WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheetA.xml"/>
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheetB.xml"/>
<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""

SHARED = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4">
<si><t>编号</t></si>
<si><r><t>名</t></r><r><rPr><b/></rPr><t xml:space="preserve">称 </t></r><rPh sb="0" eb="1"><t>ミョウ</t></rPh></si>
<si><t>日期</t><rPh sb="0" eb="2"><t>ヒヅケ</t></rPh></si>
<si><t xml:space="preserve">  前后空格  </t></si>
</sst>"""

# cellXfs: 0 general, 1 built-in date 14, 2 custom Chinese date 176, 3 custom number 177,
# 4 built-in time 20
STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="176" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="177" formatCode="&quot;数量&quot;#,##0.00_);[Red]\\(#,##0.00\\)"/></numFmts>
<fonts count="1"><font><sz val="11"/><name val="宋体"/></font></fonts>
<fills count="1"><fill><patternFill patternType="none"/></fill></fills>
<borders count="1"><border/></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="5">
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="176" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="177" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="20" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
</cellXfs>
</styleSheet>"""

SHEET_A = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>第二页不读</t></is></c></row></sheetData>
</worksheet>"""

# Table from B3: row 3 headers, rows 4-6 data (row 5 without cell references), row 7 empty
# but present, nothing after.
SHEET_B = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<dimension ref="B3:F7"/>
<sheetData>
<row r="3"><c r="B3" t="s"><v>0</v></c><c r="C3" t="s"><v>1</v></c><c r="D3" t="s"><v>2</v></c><c r="E3" t="inlineStr"><is><t>数量</t></is></c><c r="F3" t="inlineStr"><is><r><t>备</t></r><r><t>注</t></r></is></c></row>
<row r="4"><c r="B4" t="inlineStr"><is><t>A-1</t></is></c><c r="C4" t="s"><v>3</v></c><c r="D4" s="1"><v>45356</v></c><c r="E4" s="3"><v>10</v></c><c r="F4" t="str"><f>CONCATENATE("甲","乙")</f><v>甲乙</v></c></row>
<row r="5"><c t="inlineStr"/><c t="inlineStr"><is><t>B-2</t></is></c><c t="b"><v>1</v></c><c s="2"><v>45357.5</v></c><c><v>2.50</v></c><c t="b"><v>0</v></c></row>
<row r="6"><c r="B6" t="inlineStr"><is><t>C-3</t></is></c><c r="D6" s="4"><v>0.75</v></c><c r="E6"><v>1E-3</v></c><c r="F6" t="e"><v>#N/A</v></c></row>
<row r="7"><c r="C7" s="1"/></row>
</sheetData>
</worksheet>"""


def handmade_xlsx():
    path = os.path.join(HERE, "handmade.xlsx")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/worksheets/sheetA.xml", SHEET_A)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/sharedStrings.xml", SHARED)
        z.writestr("xl/styles.xml", STYLES)
        z.writestr("xl/worksheets/sheetB.xml", SHEET_B)


AWKWARD_HEADER = ["编号", "金额", "比例", "说明", "启用", "合计"]
# name, value, number format
AWKWARD_VALUES = [
    ("big", 6901234567890, None),
    ("huge", 123456789012345678, None),
    ("neg", -1234.5, '#,##0.00;[Red]-#,##0.00'),
    ("pct", 0.15, "0%"),
    ("cur", 1234.5, '"￥"#,##0.00;"￥"\\-#,##0.00'),
    ("cur2", 99.9, "[$¥-804]#,##0.00"),
    ("acc", 5, '_ "￥"* #,##0.00_ ;_ "￥"* \\-#,##0.00_ ;_ "￥"* "-"??_ ;_ @_ '),
    ("sci", 1.5e-10, "0.00E+00"),
    ("dateish", 45356, "yyyy/m/d"),
    ("neg0", -0.5, "0.00;(0.00)"),
    ("negdate", -1, "yyyy-mm-dd"),
]


def awkward_xlsx():
    wb = openpyxl.Workbook()
    spare = wb.active
    spare.title = "备用"
    spare["A1"] = "不应读取"
    ws = wb.create_sheet("导入")
    ws.merge_cells("A1:B1")  # merged, but empty
    for c, h in enumerate(AWKWARD_HEADER, start=1):
        ws.cell(row=3, column=c, value=h)
    for r, (name, value, fmt) in enumerate(AWKWARD_VALUES, start=4):
        ws.cell(row=r, column=1, value=name)
        cell = ws.cell(row=r, column=2, value=value)
        if fmt:
            cell.number_format = fmt
    ws["E4"] = True
    ws["E5"] = False
    ws["C4"] = "合并"
    ws.merge_cells("C4:C5")
    ws["D6"] = "长" * 32767
    for ref in ("F4", "F5", "F6", "F7"):
        ws[ref] = "=0"  # replaced below by formulas as a spreadsheet program saves them
    path = os.path.join(HERE, "awkward.xlsx")
    wb.save(path)
    formulas = {
        "F4": '<c r="F4"><f>B4*2</f><v>13802469135780</v></c>',
        "F5": '<c r="F5"><f>B5+1</f></c>',  # never calculated: no cached result
        "F6": '<c r="F6" t="str"><f>A6&amp;"x"</f><v>negx</v></c>',
        "F7": '<c r="F7" t="e"><f>1/0</f><v>#DIV/0!</v></c>',
    }
    with zipfile.ZipFile(path) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    sheet = parts["xl/worksheets/sheet2.xml"].decode("utf-8")
    for ref, xml in formulas.items():
        sheet, n = re.subn(r'<c r="%s"[^>]*>.*?</c>' % ref, xml, sheet, count=1)
        assert n == 1, ref
    parts["xl/worksheets/sheet2.xml"] = sheet.encode("utf-8")
    # the user moved the sheet to the front: listed first, still saved as sheet2.xml
    book = parts["xl/workbook.xml"].decode("utf-8")
    entries = re.findall(r"<sheet [^>]*/>", book)
    assert len(entries) == 2
    book = book.replace(entries[0] + entries[1], entries[1] + entries[0])
    parts["xl/workbook.xml"] = book.encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def awkward_xls():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("导入")
    for c, h in enumerate(AWKWARD_HEADER[:5]):
        ws.write(2, c, h)
    # not "negdate": FreeXL turns a negative number under a date style into a made-up date
    for r, (name, value, fmt) in enumerate(AWKWARD_VALUES[:-1], start=3):
        ws.write(r, 0, name)
        ws.write(r, 1, value, xlwt.easyxf(num_format_str=fmt) if fmt else xlwt.Style.default_style)
    ws.write(3, 4, True)
    ws.write(4, 4, False)
    ws.write_merge(3, 4, 2, 2, "合并")
    ws.write(5, 3, "长" * 8000)
    wb.add_sheet("备用").write(0, 0, "不应读取")
    wb.save(os.path.join(HERE, "awkward.xls"))


def stray_xlsx():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"] = "编号"
    ws["A2"] = "x"
    ws["XFD1048576"] = "多余"
    wb.save(os.path.join(HERE, "stray.xlsx"))


if __name__ == "__main__":
    goods_xlsx()
    goods_xls()
    handmade_xlsx()
    awkward_xlsx()
    awkward_xls()
    stray_xlsx()
