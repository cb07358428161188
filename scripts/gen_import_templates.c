/* Writes the eight Excel import templates of the folder 模板文件:
 *   cc scripts/gen_import_templates.c $(pkg-config --cflags --libs xlsxwriter) -o /tmp/gen && /tmp/gen resources/模板文件
 * (scripts/gen_import_templates.sh does exactly that). The files are committed; run this again
 * only to change them.
 *
 * The first worksheet is what the importers read: its first row holds the captions (the field-
 * mapped wizards match them to the catalogue jxc_import; the positional importers read the
 * columns by position and skip that row), the rows below it are for the user's data. A second
 * worksheet "填写说明" explains each column; the importers never read it. Code columns (goods
 * numbers, barcodes, telephones) are formatted as text so that "0001" keeps its zeros. */
#include <stdio.h>
#include <string.h>
#include <xlsxwriter.h>

/* One column of a template; each array of them ends with an entry whose caption is NULL, where
   write_book's loop stops. */
struct column
{
    /* Written in the first row of the data sheet and again in the help sheet's row for this
       column. */
    const char* caption;
    /* Column width in libxlsxwriter's character units, set on the data sheet only. */
    double width;
    /* Nonzero gives the whole data column the "@" number format, so cells typed later are stored
       as text. */
    int text; /* formatted as text */
    /* The help sheet's explanation of this column. */
    const char* note;
    /* Arrays that list only four fields leave this zero, so only the stocktaking columns marked 1
       get red captions. */
    int required; /* caption in red: the importer refuses a row without it */
};

/* One workbook: its file name in the target folder, the intro sentence at the top of the help
   sheet, and its column list. */
struct book
{
    const char* file;
    const char* intro;
    const struct column* columns;
};

static const struct column goods[] = {
    {"商品编号", 14, 1, "商品的编号；导入时勾选“自动编号”则按所选类别自动编号，此列可不填"},
    {"商品名称", 24, 0, "必填；名称为空的行不会列出"},
    {"单位", 8, 0, "基本单位；单位表中没有的单位会自动加入"},
    {"规格型号", 14, 0, "最多 64 个字；规格表中没有的会自动加入"},
    {"颜色", 8, 0, "最多 64 个字；颜色表中没有的会自动加入"},
    {"预设进价", 10, 0, "数字；也作为商品的成本价"},
    {"预设售价", 10, 0, "数字"},
    {"一级价格", 10, 0, "数字"},
    {"二级价格", 10, 0, "数字"},
    {"三级价格", 10, 0, "数字"},
    {"四级价格", 10, 0, "数字"},
    {"五级价格", 10, 0, "数字"},
    {"所在库位", 10, 0, "货架（库位）名称"},
    {"成本均价", 10, 0, "数字；填了“成本总额”和“期初库存”时按 成本总额÷期初库存 计算"},
    {"成本总额", 10, 0, "数字"},
    {"最低库存", 10, 0, "数字"},
    {"期初库存", 10, 0, "数字；每个导入的商品都会写入一条期初数"},
    {"商品条码", 16, 1, "条码"},
    {"生产厂商", 16, 0, ""},
    {"备注", 20, 0, ""},
    {NULL, 0, 0, NULL}};

static const struct column suppliers[] = {
    {"供货商名称", 24, 0, "必填；已存在的供货商名称不能导入"},
    {"联系人", 10, 0, "最多 16 个字"},
    {"联系电话", 16, 1, "最多 32 个字"},
    {"期初应付", 10, 0, "数字：我方目前欠此供货商的货款；不为 0 时生成已审核的期初应付款"},
    {"供货商类型", 12, 0, "最多 16 个字；没有的类型会自动加入"},
    {"所属地区", 10, 0, "最多 16 个字；没有的地区会自动加入"},
    {"联系地址", 30, 0, "最多 128 个字"},
    {"备注", 20, 0, "最多 200 个字"},
    {NULL, 0, 0, NULL}};

static const struct column customers[] = {
    {"客户名称", 24, 0, "必填；已存在的客户名称不能导入"},
    {"联系人", 10, 0, "最多 16 个字"},
    {"联系电话", 16, 1, "最多 32 个字"},
    {"期初应收", 10, 0, "数字：此客户目前欠我方的货款；不为 0 时生成已审核的期初应收款"},
    {"客户类型", 12, 0, "零售客户、一级 … 五级；不认识的类型按零售客户导入"},
    {"所属地区", 10, 0, "最多 16 个字；没有的地区会自动加入"},
    {"联系地址", 30, 0, "最多 128 个字"},
    {"备注", 20, 0, "最多 200 个字"},
    {NULL, 0, 0, NULL}};

static const struct column units[] = {
    {"商品编号", 14, 1, "A 列：已经存在的商品编号"},
    {"商品名称", 24, 0, "B 列：须与该编号的商品名称一致"},
    {"单位", 8, 0, "C 列：辅助单位，不能与基本单位相同"},
    {"转换系数", 10, 0, "D 列：1 个辅助单位等于多少基本单位；不能为 0、1 或负数"},
    {"单位条码", 16, 1, "E 列：可不填；不能与已有的条码重复"},
    {NULL, 0, 0, NULL}};

static const struct column prices[] = {
    {"商品编号", 14, 1, "A 列：已经存在的商品编号"},
    {"商品名称", 24, 0, "B 列：仅供对照"},
    {"单价", 10, 0, "C 列：数字，不能为负数；导入到窗口中选择的单价"},
    {NULL, 0, 0, NULL}};

static const struct column shelves[] = {
    {"商品编号", 14, 1, "A 列：已经存在的商品编号"},
    {"商品名称", 24, 0, "B 列：不导入，仅供对照"},
    {"库位", 12, 0, "C 列：库位（货架）名称，不能为空"},
    {NULL, 0, 0, NULL}};

static const struct column bom[] = {
    {"配料商品编号", 16, 1, "A 列：已经存在的商品编号（配料）"},
    {"数量", 10, 0, "B 列：每个组合商品所需的配料数量，必须大于 0"},
    {NULL, 0, 0, NULL}};

static const struct column issue[] = {
    {"商品编号", 14, 1, "A 列：已经存在的商品编号"},
    {"商品名称", 24, 0, "B 列：应与该编号的商品名称一致；不一致时仍可导入，并给出提示"},
    {"数量", 10, 0, "C 列：领用数量，按商品的基本单位，必须大于 0"},
    {"备注", 24, 0, "D 列：可不填；该行商品的备注"},
    {NULL, 0, 0, NULL}};
static const struct column stocktaking[] = {
    {"盘点数量", 12, 0, "A 列：必填；清点出的实际数量，不能为负数", 1},
    {"商品编号", 16, 1, "B 列：必填；已经存在的商品编号，编号不正确的行不能导入", 1},
    {"商品名称", 24, 0, "C 列：可不填，不导入，仅供对照", 0},
    {NULL, 0, 0, NULL, 0}};

/* main writes these in this order and stops at the first one that fails, so later files are then
   left as they were. */
static const struct book books[] = {
    {"商品信息模板.xlsx", "商品信息导入模板：第一行为标题，请从第二行起填写，每次导入一个类别的商品。", goods},
    {"供货商模板.xlsx", "供货商导入模板：第一行为标题，请从第二行起填写。", suppliers},
    {"客户模板.xlsx", "客户导入模板：第一行为标题，请从第二行起填写。", customers},
    {"商品辅助单位模板.xlsx", "商品辅助单位导入模板：按列的位置读取，第一行为标题不导入。", units},
    {"商品单价模板.xlsx", "商品单价导入模板：按列的位置读取，第一行为标题不导入。", prices},
    {"商品库位信息模板.xlsx", "商品库位导入模板：按列的位置读取，第一行为标题不导入。", shelves},
    {"配料模板.xlsx", "配料导入模板：按列的位置读取，第一行为标题不导入。", bom},
    {"部门领用单模板.xlsx", "部门领用单导入模板：按列的位置读取，第一行为标题不导入；单价按商品的成本价计算。", issue},
    {"库存盘点模板.xlsx", "库存盘点导入模板：按列的位置读取，第一行为标题不导入；标题为红色的列必须填写。", stocktaking},
};

/* Builds one workbook and returns 0 when libxlsxwriter closes it without error, 1 otherwise. */
static int write_book(const char* folder, const struct book* b)
{
    char path[4096];
    /* The folder comes straight from the command line; the file name is appended after a slash. */
    snprintf(path, sizeof path, "%s/%s", folder, b->file);
    lxw_workbook_options options = {0};
    lxw_workbook* wb = workbook_new_opt(path, &options);
    if (!wb)
        return 1;
    lxw_doc_properties props = {0};
    /* The file name doubles as the document title. */
    props.title = (char*)b->file;
    props.author = (char*)"Orvanta";
    props.created = 1640995200; /* 2022-01-01: the same bytes on every run */
    workbook_set_properties(wb, &props);

    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_bg_color(head, 0xDDEBF7);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_align(head, LXW_ALIGN_CENTER);
    /* A separate format object with the same look as head plus a red font, used for captions of
       required columns. */
    lxw_format* headRequired = workbook_add_format(wb);
    format_set_bold(headRequired);
    format_set_bg_color(headRequired, 0xDDEBF7);
    format_set_border(headRequired, LXW_BORDER_THIN);
    format_set_align(headRequired, LXW_ALIGN_CENTER);
    format_set_font_color(headRequired, LXW_COLOR_RED);
    lxw_format* text = workbook_add_format(wb);
    format_set_num_format(text, "@");
    lxw_format* wrap = workbook_add_format(wb);
    format_set_text_wrap(wrap);
    format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);

    /* Added first, so it is the first worksheet, the one the importers read. */
    lxw_worksheet* data = workbook_add_worksheet(wb, "Sheet1");
    lxw_worksheet* help = workbook_add_worksheet(wb, "填写说明");
    /* Help sheet layout: intro in A1, an empty row, the header row in row 3, then one row per
       column starting at row 4. */
    worksheet_write_string(help, 0, 0, b->intro, NULL);
    worksheet_write_string(help, 2, 0, "列", head);
    worksheet_write_string(help, 2, 1, "标题", head);
    worksheet_write_string(help, 2, 2, "说明", head);
    worksheet_set_column(help, 0, 0, 6, NULL);
    worksheet_set_column(help, 1, 1, 14, NULL);
    /* The wrapping, top-aligned format applies to the whole notes column, so long notes stay
       readable in the 70-wide column. */
    worksheet_set_column(help, 2, 2, 70, wrap);
    for (int c = 0; b->columns[c].caption; ++c) {
        const struct column* col = &b->columns[c];
        /* The column format sets the width and text type for every cell below; the caption cell
           gets its own header format, which overrides it for row 1. */
        worksheet_set_column(data, (lxw_col_t)c, (lxw_col_t)c, col->width, col->text ? text : NULL);
        worksheet_write_string(data, 0, (lxw_col_t)c, col->caption, col->required ? headRequired : head);
        /* Column c's letter: c = 3 gives "D", written at help row 3 + 3 = 6, the seventh row.
           Single letters cover up to 26 columns; goods has 20. */
        char letter[4] = {(char)('A' + c), 0};
        worksheet_write_string(help, (lxw_row_t)(3 + c), 0, letter, NULL);
        worksheet_write_string(help, (lxw_row_t)(3 + c), 1, col->caption, NULL);
        worksheet_write_string(help, (lxw_row_t)(3 + c), 2, col->note, NULL);
    }
    /* Freezes the caption row so it stays visible while the user scrolls through data. */
    worksheet_freeze_panes(data, 1, 0);
    /* The workbook opens on the data sheet rather than the help sheet. */
    worksheet_activate(data);
    /* workbook_close writes the file and frees the workbook, so it is called on success and on
       failure alike. */
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}

int main(int argc, char** argv)
{
    /* Exactly one argument, the output folder, which must already exist for the writes to succeed. */
    if (argc != 2) {
        fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    for (size_t i = 0; i < sizeof books / sizeof books[0]; ++i)
        if (write_book(argv[1], &books[i])) {
            fprintf(stderr, "%s: cannot write\n", books[i].file);
            return 1;
        }
    return 0;
}
