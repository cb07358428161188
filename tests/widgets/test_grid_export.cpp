// "导出" of the grid: the save dialog and its filter, both workbook kinds read back by our reader
// (Chinese text, numbers, dates, bands and footers), and the cases where nothing is written.
#include "widgets/grid.h"
#include "qtprint.h"

#include "common/accountdb.h"
#include "common/textrows.h"
#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "widgets/filedialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QHeaderView>
#include <QTableView>
#include <functional>

namespace {

// Each case gets the account database of AccountDbTest, three purchase rows flagged 'cj', and a
// scripted prompt that records every message the grid shows instead of opening a box.
class GridExportTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        // The base class runs first so the database exists before execSql inserts into it below.
        AccountDbTest::SetUp();
        gParams.cs_xsws = 2;
        gParams.cs_cbjs = 2;
        gParams.values[QStringLiteral("cs_hbfh")] = QStringLiteral("￥");
        // These rows make the footer numbers: quantities 10 + 2.5 + (-1) = 11.5 and amounts 25 +
        // 3086.25 + 0 = 3111.25. The third row has a double quote, an apostrophe, a negative
        // quantity and a zero price, and the second has an empty note, so quoting, signs and
        // blanks all reach the file.
        const QList<QVariantList> lines = {
            {QStringLiteral("CJ24030510001"), QStringLiteral("2024-03-05"), QStringLiteral("0001"), QStringLiteral("苹果"), 10.0, 2.5, 25.0, QStringLiteral("红富士")},
            {QStringLiteral("CJ24030510001"), QStringLiteral("2024-03-05"), QStringLiteral("0002"), QStringLiteral("香蕉"), 2.5, 1234.5, 3086.25, QString()},
            {QStringLiteral("CJ24030610001"), QStringLiteral("2024-03-06"), QStringLiteral("0003"), QStringLiteral("菠萝 \"特级\""), -1.0, 0.0, 0.0, QStringLiteral("退'货")},
        };
        // Values bind in order to the eight placeholders, and gl_flag is fixed to 'cj', the flag
        // that ledgerGrid's query selects on.
        for (const QVariantList& l : lines)
            execSql(QStringLiteral("insert into jxc_goodslist (gl_djh,gl_kdrq,g_sn,g_name,gl_sl,gl_dj,gl_zje,gl_note,gl_flag) values (?,?,?,?,?,?,?,?,'cj')"), l);
    }

    // Builds the grid shape that every export case shares: eight columns in a different order from
    // the table's fields, money and quantity formats, four footers, and then the query that loads
    // the fixture's rows. The caller owns the returned grid.
    std::unique_ptr<TGrid> ledgerGrid()
    {
        auto g = std::make_unique<TGrid>();
        g->resize(900, 300);
        g->addColumn(QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90, TGrid::ColumnKind::Date);
        g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
        g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 80);
        g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 150);
        g->addColumn(QStringLiteral("gl_dj"), QStringLiteral("单价"), 80);
        g->addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"), 80);
        g->addColumn(QStringLiteral("gl_zje"), QStringLiteral("总金额"), 90);
        g->addColumn(QStringLiteral("gl_note"), QStringLiteral("备注"), 120);
        // Price and amount take the money display format, and amount and quantity each also get a
        // footer format. In the first case the amount footer reads back as 合计：3,111.25 and the
        // quantity footer as 11.5.
        g->applyFormat(QStringList{QStringLiteral("gl_dj"), QStringLiteral("gl_zje")}, setMoneyColumnFormat);
        g->applyFormat(QStringLiteral("gl_zje"), setMoneyFooterFormat);
        g->applyFormat(QStringLiteral("gl_sl"), setQtyColumnFormat);
        g->applyFormat(QStringLiteral("gl_sl"), setQtyFooterFormat);
        // A Text footer shows only its label. Count shows the row count (3 here) and Sum shows the
        // column total, each placed after its label if it has one.
        g->setFooter(QStringLiteral("gl_djh"), TGrid::FooterKind::Text, QStringLiteral("记录数："));
        g->setFooter(QStringLiteral("gl_kdrq"), TGrid::FooterKind::Count);
        g->setFooter(QStringLiteral("gl_sl"), TGrid::FooterKind::Sum);
        g->setFooter(QStringLiteral("gl_zje"), TGrid::FooterKind::Sum, QStringLiteral("合计："));
        // The 'cj' argument binds to the placeholder. Ordering by id keeps the rows in insert
        // order, which every expected table depends on.
        g->openSql(QStringLiteral("select * from jxc_goodslist where gl_flag=? order by id"), {QStringLiteral("cj")});
        return g;
    }

    // This only returns a path and creates no folder. Each writing case creates the folder first,
    // which lets the empty-grid case check that a cancelled export made none.
    QString dir() const { return folder->file(QStringLiteral("export")); }

    // Messages the grid would show collect in prompt.messages and stay there for the whole case,
    // across loop iterations.
    ScriptedPrompt prompt;
    PromptScope promptScope{&prompt};
};

TEST_F(GridExportTest, BothFiltersWriteTheirKindAndReadBack)
{
    QDir().mkpath(dir());
    auto g = ledgerGrid();
    g->setColumnVisible(QStringLiteral("g_sn"), false);           // hidden columns stay out
    QHeaderView* h = g->view()->horizontalHeader();
    h->moveSection(h->visualIndex(g->columnIndex(QStringLiteral("gl_djh"))), 0); // in the order shown

    // Cells read back as plain values, so the price shows 2.5 rather than a formatted 2.50. The
    // footer row comes last, with empty cells under columns that have no footer.
    const QList<QStringList> expected = {
        L({"单据号", "开单日期", "商品名称", "单价", "数量", "总金额", "备注"}),
        L({"CJ24030510001", "2024-03-05", "苹果", "2.5", "10", "25", "红富士"}),
        L({"CJ24030510001", "2024-03-05", "香蕉", "1234.5", "2.5", "3086.25", ""}),
        L({"CJ24030610001", "2024-03-06", "菠萝 \"特级\"", "0", "-1", "0", "退'货"}),
        L({"记录数：", "3", "", "", "11.5", "合计：3,111.25", ""}),
    };
    // Filter 1 is the .xlsx entry and 2 the .xls entry of the single filter string checked below.
    // A fresh FileDialogScope for each pass starts its counters at zero.
    for (int filter : {1, 2}) {
        SCOPED_TRACE(filter);
        FileDialogScope files;
        const QString chosen = dir() + QStringLiteral("/采购明细") + QString::number(filter); // typed without an extension
        files.answers.append({true, chosen, filter});
        // exportToExcel asks for the path through the scripted dialog and consumes the answer
        // queued just above.
        ASSERT_TRUE(g->exportToExcel());
        EXPECT_EQ(files.asked, 1);
        EXPECT_EQ(files.askedFilters, QStringList{QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls")});
        // The export adds the chosen filter's ending to a name that was typed without one.
        const QString written = chosen + (filter == 1 ? QStringLiteral(".xlsx") : QStringLiteral(".xls"));
        ASSERT_TRUE(QFileInfo::exists(written)) << written.toStdString();
        QList<QStringList> rows;
        QString sheet;
        QString error;
        ASSERT_TRUE(readFirstSheetRows(written, rows, &sheet, &error)) << error.toStdString();
        EXPECT_EQ(rows, expected) << show(rows);
        // the file's own kind, not only its name
        QFile f(written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // xlsx is a ZIP archive that starts PK 03 04, and xls is an OLE compound file that starts
        // D0 CF 11 E0. This shows the writer followed the filter and not just the file name.
        const QByteArray magic = f.read(4);
        EXPECT_EQ(magic, filter == 1 ? QByteArray("PK\x03\x04") : QByteArray::fromHex("D0CF11E0"));
        // the clerk is told where the file went
        EXPECT_EQ(prompt.messages.value(filter - 1), QStringLiteral("文件已导出到：\n") + QDir::toNativeSeparators(written));
    }
    // Exactly one message per export, and nothing else was shown.
    EXPECT_EQ(prompt.messages.size(), 2);
}

// The save dialog starts in the documents folder (or the folder of the last export) with the
// window's caption as the file's name.
TEST_F(GridExportTest, TheDialogStartsWithTheWindowsNameInTheDocumentsOrLastFolder)
{
    QDir().mkpath(dir());
    auto g = ledgerGrid();
    // The caption has a slash and a trailing space. The proposed name below replaces the slash
    // with an underscore and drops the space.
    g->setWindowTitle(QStringLiteral("进销存明细/帐 "));
    // Works out the folder the dialog should start in: the documents location, or the home folder
    // when that is missing or not a folder.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QFileInfo(documents).isDir())
        documents = QDir::homePath();
    FileDialogScope files;
    // A cancel makes the export return false, but the proposed path is still recorded in
    // askedNames.
    files.answers.append({false, QString(), 1});
    EXPECT_FALSE(g->exportToExcel());
    EXPECT_EQ(files.askedNames, QStringList{QDir(documents).filePath(QStringLiteral("进销存明细_帐.xlsx"))});
    // A successful export into dir() makes it the last folder used. The third dialog, at index 2
    // of askedNames, then starts there with the same name built from the caption.
    files.answers.append({true, dir() + QStringLiteral("/one.xlsx"), 1});
    ASSERT_TRUE(g->exportToExcel());
    files.answers.append({false, QString(), 1});
    g->exportToExcel();
    EXPECT_EQ(files.askedNames.value(2), QDir(dir()).filePath(QStringLiteral("进销存明细_帐.xlsx")));
}

TEST_F(GridExportTest, TheChosenFilterDecidesTheEnding)
{
    QDir().mkpath(dir());
    auto g = ledgerGrid();
    struct Case
    {
        const char* typed;
        int filter;
        const char* written;
    };
    // A typed ending that differs from the filter's is replaced (a.xlsx under filter 2 becomes
    // a.xls). One that matches is kept in any letter case, and any other ending, such as .2024, is
    // kept with the filter's ending added. chooseSaveFile keeps any typed extension, but the
    // export makes the ending agree with the filter.
    const QList<Case> cases = {
        {"a.xlsx", 2, "a.xls"},
        {"b.xls", 1, "b.xlsx"},
        {"c.XLSX", 1, "c.XLSX"},
        {"d.2024", 1, "d.2024.xlsx"},
    };
    for (const Case& c : cases) {
        FileDialogScope files;
        files.answers.append({true, dir() + QLatin1Char('/') + QString::fromUtf8(c.typed), c.filter});
        ASSERT_TRUE(g->exportToExcel()) << c.typed;
        EXPECT_TRUE(QFileInfo::exists(dir() + QLatin1Char('/') + QString::fromUtf8(c.written))) << c.written;
    }
}

TEST_F(GridExportTest, AllRowsOfAFilteredOrLongListAreTheRowsShown)
{
    {
        // The 700 extra rows are inserted inside one transaction and committed once.
        TransactionGuard tx;
        for (int i = 0; i < 700; ++i)
            execSql(QStringLiteral("insert into jxc_goodslist (gl_djh,gl_kdrq,g_sn,g_name,gl_sl,gl_flag) values (?,?,?,?,?,'cj')"),
                    {QStringLiteral("CJ%1").arg(i), QStringLiteral("2024-01-01"), QStringLiteral("P%1").arg(i), QStringLiteral("批%1").arg(i), 1});
        tx.commit();
    }
    QDir().mkpath(dir());
    auto g = ledgerGrid();
    // The grid has loaded only part of the 703 rows, so the export has to fetch the rest itself.
    ASSERT_TRUE(g->canFetchMore()); // not all loaded yet
    const QString p = dir() + QStringLiteral("/all.xlsx");
    QString error;
    // In these calls the boolean matches the file's ending: true for .xlsx and false for .xls.
    // When false is returned, error holds the reason.
    ASSERT_TRUE(g->exportTo(p, true, &error)) << error.toStdString();
    TSheetTable t;
    ASSERT_TRUE(readFirstSheet(p, t, &error));
    // rowCount excludes the header: 3 fixture rows plus 700 plus the footer row make 704. Index
    // 702, the last data row, holds CJ699 (3 + 699).
    EXPECT_EQ(t.rowCount(), 703 + 1); // rows and the footer
    EXPECT_EQ(t.rows.at(702).value(t.fieldIndex(QStringLiteral("单据号"))), QStringLiteral("CJ699"));

    // Among the names only 苹果 contains 果, so the filtered export holds that one row plus the
    // footer, 2 rows in all.
    g->setContainsFilter({QStringLiteral("g_name")}, QStringLiteral("果"));
    const QString pf = dir() + QStringLiteral("/filtered.xls");
    ASSERT_TRUE(g->exportTo(pf, false, &error)) << error.toStdString();
    ASSERT_TRUE(readFirstSheet(pf, t, &error));
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.rows.at(0).value(t.fieldIndex(QStringLiteral("商品名称"))), QStringLiteral("苹果"));
}

TEST_F(GridExportTest, AnEmptyGridSaysThereIsNothingToExportAndACancelledDialogDoesNothing)
{
    auto g = ledgerGrid();
    FileDialogScope files;
    files.answers.append({false, QString(), 1}); // cancelled
    EXPECT_FALSE(g->exportToExcel());
    EXPECT_EQ(files.asked, 1);
    // A cancelled dialog writes nothing and does not even create the export folder.
    EXPECT_FALSE(QDir(dir()).exists());

    // The condition is always false, so the grid has no rows. The answer queued below stays unused
    // because the grid refuses before asking.
    g->openSql(QStringLiteral("select * from jxc_goodslist where 1>2"));
    files.answers.append({true, dir() + QStringLiteral("/x.xlsx"), 1});
    EXPECT_FALSE(g->exportToExcel());
    EXPECT_EQ(files.asked, 1); // no dialog for an empty grid
    // The earlier cancel added no message, so this is the only one.
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("没有可导出的数据！")});
}

// A list that could not be read (its count says 未能读取) is no empty list: its export says so
// and writes no file, whether it was read whole or a page at a time, and whether its own reading
// failed or the rows its search gathers first could not be gathered.
TEST_F(GridExportTest, AListThatCouldNotBeReadIsNotExported)
{
    QDir().mkpath(dir());
    // One paged model serves both the second and third cases and outlives each grid.
    TPagedQuery paged;
    const struct
    {
        const char* how;
        std::function<void(TGrid*)> fail;
    } cases[] = {
        {"a list read whole",
         [](TGrid* g) { g->openSql(QStringLiteral("select gl_djh,gl_kdrq,g_sn,g_name,no_such_column from jxc_goodslist")); }},
        {"a list read a page at a time",
         [&paged](TGrid* g) {
             // The unknown column makes the paged query fail when it is opened.
             TSelect s;
             s.sql = QStringLiteral("select id,gl_djh,gl_kdrq,g_sn,g_name,no_such_column from jxc_goodslist");
             s.order = {{QStringLiteral("id")}};
             paged.setSelect(s);
             g->setModel(&paged);
             paged.open();
         }},
        {"a search whose rows could not be gathered",
         [&paged](TGrid* g) {
             g->setModel(&paged);
             // The gathering function throws as an unreachable server would, before any select
             // exists.
             paged.gatherSelect([]() -> TSelect { throw DbError(DbFault::Unreachable, dbFaultText(DbFault::Unreachable)); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts from a grid that did read its 3 rows, so the refusal below comes from
        // the failure and not from an empty list.
        auto g = ledgerGrid();
        ASSERT_EQ(g->rowCount(), 3);
        EXPECT_THROW(c.fail(g.get()), DbError);
        // The failure shows in the count footer on the date column, whose text then ends with
        // kListNotRead.
        ASSERT_TRUE(g->footerText(QStringLiteral("gl_kdrq")).endsWith(kListNotRead))
            << g->footerText(QStringLiteral("gl_kdrq")).toStdString();
        // Messages from earlier cases are dropped so each case checks only its own.
        prompt.messages.clear();
        FileDialogScope files;
        const QString path = dir() + QStringLiteral("/未读.xlsx");
        files.answers.append({true, path, 1});
        EXPECT_FALSE(g->exportToExcel());
        EXPECT_EQ(files.asked, 0) << "no file asked for";
        EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("列表未能读取，不能导出：请在数据库服务器恢复后重新查询。")});
        QString error;
        // exportTo with a given path refuses in the same way without any dialog and puts
        // kNotReadNoExport in error.
        EXPECT_FALSE(g->exportTo(path, true, &error));
        EXPECT_EQ(error, kNotReadNoExport);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(GridExportTest, AFailedWriteIsShown)
{
    auto g = ledgerGrid();
    FileDialogScope files;
    // The parent folders do not exist and the export does not create them. The write fails, the
    // call returns false, and one message containing 失败 is shown.
    files.answers.append({true, folder->file(QStringLiteral("no/such/folder/out.xls")), 2});
    EXPECT_FALSE(g->exportToExcel());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.at(0).contains(QStringLiteral("失败"))) << prompt.messages.at(0).toStdString();
}

TEST_F(GridExportTest, BandsAndTickColumnsAreExported)
{
    QDir().mkpath(dir());
    // A bare grid with no footers, so the file ends after the data rows.
    auto g = std::make_unique<TGrid>();
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"));
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"));
    g->addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"), 60, TGrid::ColumnKind::Number);
    g->addColumn(QStringLiteral("gl_zje"), QStringLiteral("金额"), 60, TGrid::ColumnKind::Number);
    // The query computes done as 1 when the quantity is above zero, so the third row (quantity -1)
    // gets 0.
    g->addColumn(QStringLiteral("done"), QStringLiteral("选"), 30, TGrid::ColumnKind::Check);
    // The lookup turns the stored 'cj' into 采购 in the file.
    g->addColumn(QStringLiteral("kind"), QStringLiteral("类别")).lookup = {{QStringLiteral("cj"), QStringLiteral("采购")}};
    g->columnsChanged();
    // Bands go above the header. Each band's title sits over its first column, with empty cells
    // over its other columns and over any column that belongs to no band.
    g->addBand(QStringLiteral("商品信息"), {QStringLiteral("g_sn"), QStringLiteral("g_name")});
    g->addBand(QStringLiteral("本期入库"), {QStringLiteral("gl_sl"), QStringLiteral("gl_zje")});
    g->openSql(QStringLiteral("select g_sn,g_name,gl_sl,gl_zje,case when gl_sl>0 then 1 else 0 end as done,gl_flag as kind from jxc_goodslist order by id"));
    const QString p = dir() + QStringLiteral("/bands.xls");
    QString error;
    ASSERT_TRUE(g->exportTo(p, false, &error)) << error.toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(readFirstSheetRows(p, rows, nullptr, &error));
    // Codes such as 0001 keep their leading zeros as text, and the tick column is written as 1 or
    // 0.
    const QList<QStringList> expected = {
        L({"商品信息", "", "本期入库", "", "", ""}),
        L({"商品编号", "商品名称", "数量", "金额", "选", "类别"}),
        L({"0001", "苹果", "10", "25", "1", "采购"}),
        L({"0002", "香蕉", "2.5", "3086.25", "1", "采购"}),
        L({"0003", "菠萝 \"特级\"", "-1", "0", "0", "采购"}),
    };
    EXPECT_EQ(rows, expected) << show(rows);
}

TEST(GridExcelFormat, DisplayPatternsBecomeExcelFormats)
{
    // Only the positive section before ';' is kept. ',0' grouping becomes '#,##0', '#0' becomes
    // '0', literal text such as ￥ or 元 is quoted, and an empty pattern gives an empty format.
    const QList<QPair<const char*, const char*>> cases = {
        {"", ""},
        {"￥,0.00;-￥,0.00", "\"￥\"#,##0.00"},
        {"#,0.00;-#,0.00", "#,##0.00"},
        {"#0.00;-#.00", "0.00"},
        {"#;-#", "#"},
        {"#0;-#0", "0"},
        {"0.0##", "0.0##"},
        {"#,0", "#,##0"},
        {"0.00元", "0.00\"元\""},
    };
    for (const auto& [pattern, excel] : cases)
        EXPECT_EQ(excelNumberFormat(QString::fromUtf8(pattern)), QString::fromUtf8(excel)) << pattern;
}

} // namespace
