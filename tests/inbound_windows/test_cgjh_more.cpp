// The purchase receipt window beyond the main road: printing a receipt, the Excel import of
// lines, the change of date of a pending receipt, the pending tab's deletes and audit of all
// listed receipts, and what an operator without the purchase-price right sees.
#include "test_ledger_fixture.h"

#include "common/pgproxy.h"
#include "common/pgserver.h"

#include "core/documents/docentry.h"
#include "core/reports/inboundstats.h"
#include "core/ledger/posting.h"
#include "core/admin/oplog.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "core/common/numfmt.h"
#include "core/ui/columnformat.h"
#include "forms/formkit.h"
#include "inbound/cgjh.h"
#include "shell/mainform.h"
#include "shell/modules.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "platform/spreadsheet/sheetchild.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "widgets/dateedit.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTreeWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/types.h>

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kSupplierName = QStringLiteral("宁波紧固件制造厂");

class CgjhMoreTest : public LedgerTest
{
protected:
    // Two goods entered through the picker into the window's entry, shown with their totals.
    static void enterTwoLines(TF_Cgjh& w)
    {
        (void)pickerAddDirect({QStringLiteral("A001"), QStringLiteral("A002")}, 2, w.entryNumber());
        (void)commitBasket(&w.entryDoc());
        w.openGridViewData();
        w.updateBottomJe();
    }

    // F5 with the commit lost as what says and no server to ask afterwards: told as not known,
    // and the window unsure of its receipt.
    void saveWithCommitLost(TF_Cgjh& w, TestPgProxy& proxy, TestPgProxy::Lose what)
    {
        proxy.lose(what);
        proxy.refuseConnections(true);
        prompt.messages.clear();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&w), Qt::Key_F5);
        EXPECT_TRUE(proxy.lost());
        EXPECT_EQ(prompt.messages, QStringList{kCommitOutcomeUnknown});
        EXPECT_TRUE(w.saveOutcomeUnknown());
    }

    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        addSupplier(kSupplier, kSupplierName);
        addSupplier(QStringLiteral("200002"), QStringLiteral("苏州精密五金"));
        setParam(QStringLiteral("cs_cgdj"), 2);
        setParam(QStringLiteral("cs_shdj"), 0);
        gSession.canSeeJj = true;
        for (const char* sn : {"A001", "A002", "A003"}) {
            addGoods(QLatin1String(sn), QStringLiteral("螺丝") + QLatin1String(sn));
            execSql(QStringLiteral("update jxc_goods set g_jj=2.5 where g_sn=?"), {QLatin1String(sn)});
        }
    }
    void TearDown() override
    {
        resetReportUiHooks();
        LedgerTest::TearDown();
    }
    template <class T> static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static QString pdfText(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

} // namespace

TEST_F(CgjhMoreTest, PrintsTheEntryAndTheSavedReceiptWithTheTemplateOfThePriceRight)
{
    QDir().mkpath(programPath(QStringLiteral("report")));
    for (const char* f : {"cgjh.fr3", "cgjh2.fr3"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/resources/report/") + QLatin1String(f),
                                programPath(QStringLiteral("report/") + QLatin1String(f))));
    const QString pdf = folder->file(QStringLiteral("out.pdf"));
    int previews = 0;
    reportUiHooks().choosePdfFile = [&](QWidget*, const QString&) { return pdf; };
    reportUiHooks().execDialog = [&](QDialog& d) {
        ++previews;
        if (auto* p = qobject_cast<TReportPreview*>(&d))
            p->savePdf();
        return int(QDialog::Rejected);
    };

    TF_Cgjh w;
    w.show();
    const QString number = w.entryNumber();
    (void)pickerAddDirect({QStringLiteral("A001"), QStringLiteral("A002")}, 4, number);
    (void)commitBasket(&w.entryDoc());
    w.openGridViewData();
    w.updateBottomJe();
    child<QLineEdit>(&w, QStringLiteral("tnote"))->setText(QStringLiteral("窗口备注"));
    // preview before the save: the window's fields
    child<QPushButton>(&w, QStringLiteral("btnPrint"))->menu()->actions().at(1)->trigger();
    ASSERT_EQ(previews, 1);
    QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("螺丝A001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("窗口备注"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("20.00"))) << text.toStdString(); // the payable

    // saved, then previewed from the pending tab with the stored header
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    QFile::remove(pdf);
    child<QPushButton>(&w, QStringLiteral("btnView"))->click();
    EXPECT_EQ(previews, 2);
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("螺丝A002")));
    EXPECT_TRUE(text.contains(QStringLiteral("20.00")));

    // without the purchase-price right: cgjh2.fr3, no amounts
    gSession.canSeeJj = false;
    QFile::remove(pdf);
    child<QPushButton>(&w, QStringLiteral("btnView"))->click();
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("螺丝A002")));
    EXPECT_FALSE(text.contains(QStringLiteral("20.00"))) << text.toStdString();
    EXPECT_GE(getSqlValue(QStringLiteral("select count(*) from jxc_log where log_note like '打印采购进货单%'")).toInt(), 3);
}

TEST_F(CgjhMoreTest, ImportsLinesFromAWorkbookThroughTheWindow)
{
    TSheetData data;
    for (const char16_t* t : {u"商品编号", u"商品名称", u"单价", u"数量", u"备注"}) {
        TSheetColumn c;
        c.caption = QString::fromUtf16(t);
        data.columns << c;
    }
    data.rows = {{QStringLiteral("A001"), QStringLiteral("螺丝A001"), 3, 10, QStringLiteral("首批")},
                 {QStringLiteral("A002"), QStringLiteral("别的名字"), 2, 5, QString()},
                 {QStringLiteral("X999"), QStringLiteral("不存在"), 1, QString(), QString()},
                 {QStringLiteral("A003"), QStringLiteral("螺丝A003"), 1, 0, QString()}};
    const QString book = folder->file(QStringLiteral("进货.xlsx"));
    QString error;
    ASSERT_TRUE(writeXlsx(book, data, &error)) << error.toStdString();
    const QString junk = folder->file(QStringLiteral("junk.xlsx"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }

    TF_Cgjh w;
    w.show();
    FileDialogScope files;
    files.answers = {{true, junk, 1}, {true, book, 1}, {true, book, 1}};
    QStringList notes;
    DialogRunnerScope runner([&](QDialog* d) -> int {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Cgjh_Import"));
        auto* next = child<QPushButton>(d, QStringLiteral("btnNext"));
        child<QPushButton>(d, QStringLiteral("btnOpen"))->click();
        EXPECT_EQ(prompt.messages.last(), QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！\r\n\r\n"
                                                         "无法读取Excel文件“junk.xlsx”：文件不是Excel工作簿，或已损坏。"));
        EXPECT_FALSE(next->isEnabled());
        // without the program's own reader a good workbook fails too: that is what it says
        setSheetReaderProgram(QStringLiteral("/nonexistent/orv_sheetreader"));
        child<QPushButton>(d, QStringLiteral("btnOpen"))->click();
        setSheetReaderProgram(QString());
        EXPECT_EQ(prompt.messages.last(), QStringLiteral("本程序的工作簿读取程序不存在，不能进行导入操作！\r\n它应在："
                                                         "/nonexistent/orv_sheetreader\r\n请重新安装本程序。"));
        EXPECT_FALSE(next->isEnabled());
        child<QPushButton>(d, QStringLiteral("btnOpen"))->click();
        EXPECT_TRUE(next->isEnabled());
        next->click();
        TGrid* g = d->findChild<TGrid*>(QStringLiteral("cxGridImport"));
        for (int r = 0; r < g->rowCount(); ++r)
            notes << g->text(r, QStringLiteral("ts_note"));
        child<QPushButton>(d, QStringLiteral("btnImport"))->click();
        return d->result();
    });
    child<QPushButton>(&w, QStringLiteral("btnImport"))->click();
    EXPECT_EQ(notes, (QStringList{QStringLiteral("可顺利导入"), QStringLiteral("商品名称和编号不一致"),
                                  QStringLiteral("数量不能为空"), QStringLiteral("数量不能为零或负数")}));
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("导入完毕"))) << prompt.messages.last().toStdString();
    ASSERT_EQ(w.entryGrid()->rowCount(), 2);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,jh_dj,jh_sl,jh_zje,t_ph from jxc_jhsp where gl_djh=? order by id"), {w.entryNumber()}),
              (TableRows{{QStringLiteral("A001"), 3.0, 10.0, 30.0, QStringLiteral("首批")},
                         {QStringLiteral("A002"), 2.0, 5.0, 10.0, QString()}}));
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->value(), 40);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("0"));
}

TEST_F(CgjhMoreTest, PendingTabChangesDeletesAndAuditsTheListedReceipts)
{
    const QString today = dayText(0);
    const QString r1 = newReceipt(today, kSupplier, {DocLine(QStringLiteral("A001"), 2, 5), DocLine(QStringLiteral("A002"), 1, 3)});
    const QString r2 = newReceipt(today, QStringLiteral("200002"), {DocLine(QStringLiteral("A003"), 4, 1)});
    const QString r3 = newReceipt(today, QStringLiteral("200002"), {DocLine(QStringLiteral("A001"), 1, 1)});
    execSql(QStringLiteral("update jxc_jhd set j_note='带走' where gl_djh=?"), {r3});

    TF_Cgjh w;
    w.show();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 3);

    // The supplier panel of the tab: a supplier taken from it filters the list; "全部供货商" lists all.
    auto* supplier = child<QLineEdit>(&w, QStringLiteral("tghs2"));
    QTest::keyClicks(supplier, QStringLiteral("200002"));
    ASSERT_TRUE(child<QWidget>(&w, QStringLiteral("pnlGhs2"))->isVisible());
    ASSERT_EQ(w.findChild<TGrid*>(QStringLiteral("cxGridGhs2"))->rowCount(), 1);
    child<QPushButton>(&w, QStringLiteral("btnGhs2OK"))->click();
    EXPECT_EQ(supplier->text(), QStringLiteral("苏州精密五金"));
    EXPECT_EQ(w.pendingGrid()->rowCount(), 2);
    QTest::keyClicks(supplier, QStringLiteral("x"));
    child<QCheckBox>(&w, QStringLiteral("chkAll"))->click();
    EXPECT_EQ(supplier->text(), QStringLiteral("全部供货商"));
    EXPECT_FALSE(child<QWidget>(&w, QStringLiteral("pnlGhs2"))->isVisible());
    EXPECT_EQ(w.pendingGrid()->rowCount(), 3);

    // Re-dated to three days ago with the other supplier: a number of that day, lines with it.
    ASSERT_TRUE(w.pendingGrid()->locate(QStringLiteral("gl_djh"), r1));
    const QString day = dayText(-3);
    QString proposed;
    DialogRunnerScope runner([&](QDialog* d) -> int {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_ModiDateJh"));
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("gldjh"))->text(), r1);
        auto* date = child<TDateEdit>(d, QStringLiteral("dateCg"));
        date->setDateText(day);
        emit date->editingFinished();
        proposed = child<QLabel>(d, QStringLiteral("gldjh"))->text();
        child<QComboBox>(d, QStringLiteral("comGhs"))->setCurrentText(QStringLiteral("苏州精密五金"));
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    child<QPushButton>(&w, QStringLiteral("btnChange"))->click();
    EXPECT_EQ(proposed.mid(2, 6), QDate::fromString(day, Qt::ISODate).toString(QStringLiteral("yyMMdd")));
    EXPECT_EQ(rows(QStringLiteral("select j_jhrq,ghs_sn from jxc_jhd where gl_djh=?"), {proposed}),
              (TableRows{{day, QStringLiteral("200002")}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {proposed}), QStringLiteral("2"));
    EXPECT_EQ(w.pendingGrid()->currentText(QStringLiteral("gl_djh")), proposed);

    // Deleting the last line of a receipt deletes the receipt.
    ASSERT_TRUE(w.pendingGrid()->locate(QStringLiteral("gl_djh"), r2));
    ASSERT_EQ(w.pendingLinesGrid()->rowCount(), 1);
    child<QPushButton>(&w, QStringLiteral("btnDeleSp"))->click();
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhd where gl_djh=?"), {r2}), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_log where log_note=?"),
                          {QStringLiteral("因删除单据的所有商品而删除采购进货单：") + r2}),
              QStringLiteral("1"));
    EXPECT_EQ(w.pendingGrid()->rowCount(), 2);

    // Audit all with a search in force audits only the listed receipt.
    child<QLineEdit>(&w, QStringLiteral("tkey"))->setText(QStringLiteral("带走"));
    child<QPushButton>(&w, QStringLiteral("btnSearch"))->click();
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    child<QPushButton>(&w, QStringLiteral("btnAudit"))->click();
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？")));
    EXPECT_EQ(getSqlValue(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {r3}), QStringLiteral("1"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {proposed}), QStringLiteral("0"));

    // Deleting a pending receipt.
    child<QLineEdit>(&w, QStringLiteral("tkey"))->clear();
    child<QPushButton>(&w, QStringLiteral("btnSearch"))->click();
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    child<QPushButton>(&w, QStringLiteral("btnDeleDoc"))->click();
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除“待审核”单据吗！"));
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnModiSp"))->isEnabled());
    expectLedgerConsistent();
}

TEST_F(CgjhMoreTest, WithoutThePurchasePriceRightNoPricesAreShown)
{
    gSession.canSeeJj = false;
    TF_Cgjh w;
    w.show();
    EXPECT_FALSE(w.entryGrid()->isColumnVisible(QStringLiteral("jh_dj")));
    EXPECT_FALSE(w.entryGrid()->isColumnVisible(QStringLiteral("jh_zje")));
    EXPECT_TRUE(w.entryGrid()->isColumnVisible(QStringLiteral("jh_sl")));
    EXPECT_FALSE(child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->isVisibleTo(&w));
    EXPECT_FALSE(child<TCurrencyEdit>(&w, QStringLiteral("tsfje"))->isVisibleTo(&w));
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnPrint2"))->isEnabled());
    // typed quotes and percent signs reach the note in the form the note is stored in
    auto* note = child<QLineEdit>(&w, QStringLiteral("tnote"));
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("a'b%c"));
    EXPECT_EQ(note->text(), QStringLiteral("a‘b％c"));
}

TEST_F(CgjhMoreTest, ClosingWithLinesAsksAndCancelKeepsTheWindow)
{
    TF_Cgjh w;
    w.show();
    (void)pickerAddDirect({QStringLiteral("A001")}, 1, w.entryNumber());
    (void)commitBasket(&w.entryDoc());
    w.openGridViewData();
    YesNoCancelScope answers;
    answers.answers = {TAnswer::Cancel};
    w.close();
    EXPECT_EQ(answers.questions, QStringList{QStringLiteral("当前单据还未保存，是否保存？")});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);
    // Reopened by the same operator: the lines left under the number come back with their total.
    answers.answers = {TAnswer::Cancel};
    w.hide();
    w.show();
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->value(), 2.5);
}

TEST_F(CgjhMoreTest, PickerListsByCategoryAndStaysPagedOnFiftyThousandGoods)
{
    // 50,000 goods, a few in a category of their own
    execSql(QStringLiteral("insert into jxc_goodsclass (gc_key,gc_pid,gc_cid,gc_sn,gc_name,gc_jm) "
                           "select max(gc_key)+1,1,max(gc_cid)+100,'9999','紧固件','JGJ' from jxc_goodsclass"));
    execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<50000) "
                           "insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,"
                           "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_dzll,g_hyj,g_gdcbj,g_sptm) "
                           "select 'P'||substr('00000'||i,-5),'批量商品'||i,'',1,1,0,0,0,0,i%97,0,0,0,'100001',2,"
                           "case when i<=7 then '9999' else '1000' end,'个','','',1,0,0,'' from n"));
    TF_Cgjh w;
    QElapsedTimer t;
    t.start();
    w.show();
    EXPECT_LT(t.elapsed(), 2000) << "opening the window";
    DialogRunnerScope runner([&](QDialog* d) -> int {
        auto* p = static_cast<TF_Cgjh_Add*>(d);
        EXPECT_LE(p->goodsGrid()->rowCount(), 400);
        EXPECT_EQ(p->goodsGrid()->footerText(QStringLiteral("g_name")), QStringLiteral("商品数：50003"));
        // the list tab: the first leaf of the tree and its goods
        p->goodsTabs()->setCurrentIndex(1);
        EXPECT_FALSE(p->categoryTree()->isHidden());
        if (!p->categoryTree()->currentItem()) {
            ADD_FAILURE() << "no category chosen";
            return QDialog::Rejected;
        }
        const QString code = p->categoryTree()->currentItem()->data(0, Qt::UserRole).toString();
        const int inCategory = getSqlValue(QStringLiteral("select count(*) from jxc_goods where gc_sn=? and g_jy=0 and g_sn<>'00000000'"),
                                           {code}).toInt();
        EXPECT_EQ(p->goodsModel()->total(), inCategory);
        // choosing the new category lists its seven goods
        for (QTreeWidgetItemIterator it(p->categoryTree()); *it; ++it)
            if ((*it)->text(0) == QStringLiteral("紧固件"))
                p->categoryTree()->setCurrentItem(*it);
        EXPECT_EQ(p->goodsGrid()->rowCount(), 7);
        // a search on the whole list
        p->goodsTabs()->setCurrentIndex(0);
        p->searchEdit()->setText(QStringLiteral("批量商品4999"));
        QTest::keyClick(p->searchEdit(), Qt::Key_Return); // without waiting for a pause in typing
        EXPECT_EQ(p->goodsModel()->total(), 11); // 4999 and 49990..49999
        return QDialog::Rejected;
    });
    t.restart();
    child<QPushButton>(&w, QStringLiteral("btnOldGoods"))->click();
    EXPECT_LT(t.elapsed(), 5000) << "the picker with its checks";
}

TEST_F(CgjhMoreTest, TheMainWindowsButtonOpensTheWindow)
{
    registerAllModules();
    const TModuleEntry* entry = findModule(QStringLiteral("btn_Menu1_Btn1"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->create);
    EXPECT_TRUE(entry->keep);
    EXPECT_TRUE(entry->allowed());
    std::unique_ptr<QWidget> w(entry->create(nullptr));
    EXPECT_NE(qobject_cast<TF_Cgjh*>(w.get()), nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购入库"));
}

TEST_F(CgjhMoreTest, ALaterDateIsAskedForAndARefusalKeepsTodayAndItsNumber)
{
    TF_Cgjh w;
    w.show();
    const QString today = w.entryNumber();
    auto* date = child<TDateEdit>(&w, QStringLiteral("dateCg"));
    const QDate later = QDate::currentDate().addDays(5);
    prompt.answers = {false};
    date->setDate(later);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("您选择的日期：") + later.toString(QStringLiteral("yyyy-MM-dd"))));
    emit date->editingFinished();
    EXPECT_EQ(date->date(), QDate::currentDate());
    EXPECT_EQ(w.entryNumber(), today);

    // accepted: asked once, the number follows the date
    prompt.answers = {true};
    date->setDate(later);
    emit date->editingFinished();
    EXPECT_EQ(prompt.questions.size(), 2);
    EXPECT_EQ(date->date(), later);
    EXPECT_EQ(w.entryNumber().mid(2, 6), later.toString(QStringLiteral("yyMMdd")));
}

TEST_F(CgjhMoreTest, InPlaceEditsAndSaveWithAuditAtOnce)
{
    setParam(QStringLiteral("cs_shdj"), 1);
    TF_Cgjh w;
    w.show();
    enterTwoLines(w);
    TGrid* g = w.entryGrid();
    ASSERT_EQ(g->rowCount(), 2);
    // typed into the grid: a quantity of 0 counts as 1, a price is taken as typed
    emit g->cellEdited(0, QStringLiteral("jh_sl"), QStringLiteral("0"));
    emit g->cellEdited(1, QStringLiteral("jh_dj"), QStringLiteral("4"));
    EXPECT_EQ(rows(QStringLiteral("select g_sn,jh_sl,jh_dj,jh_zje from jxc_jhsp where gl_djh=? order by id"), {w.entryNumber()}),
              (TableRows{{QStringLiteral("A001"), 1.0, 2.5, 2.5}, {QStringLiteral("A002"), 2.0, 4.0, 8.0}}));
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->value(), 10.5);

    // without a supplier the save is refused and nothing is written
    const QString number = w.entryNumber();
    child<QLineEdit>(&w, QStringLiteral("tghs"))->clear();
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("请选择供货商！"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhd")), QStringLiteral("0"));
    EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("btnOK"))->isEnabled());
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lblStatus"))->text(), QString());

    // saved and audited at once: in the query tab, not the pending one
    child<QLineEdit>(&w, QStringLiteral("tghs"))->setText(QStringLiteral("普通供货商"));
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    // the status line names the number saved, while the entry tab shows the next one
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lblStatus"))->text(), QStringLiteral("已保存单据：") + number);
    EXPECT_NE(w.entryNumber(), number);
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后将直接审核")));
    EXPECT_EQ(getSqlValue(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {number}), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A002")), 2);
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    w.tabs()->setCurrentIndex(1);
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    w.tabs()->setCurrentIndex(2);
    EXPECT_EQ(w.queryGrid()->rowCount(), 1);
}

TEST_F(CgjhMoreTest, PickerOnAPendingReceiptAndTheWholeReturnHandOff)
{
    const QString pending = newReceipt(dayText(0), kSupplier, {DocLine(QStringLiteral("A001"), 2, 5)});
    const QString audited = newReceipt(dayText(-1), kSupplier, {DocLine(QStringLiteral("A002"), 1, 3)});
    ASSERT_EQ(showAuditOutcome(auditPurchaseReceipt(audited)), AuditResult::Posted);

    TF_Cgjh w;
    w.show();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    DialogRunnerScope runner([&](QDialog* d) -> int {
        auto* p = static_cast<TF_Cgjh_Add*>(d);
        p->goodsGrid()->clearSelection();
        for (int r = 0; r < p->goodsGrid()->rowCount(); ++r)
            if (p->goodsGrid()->text(r, QStringLiteral("g_sn")) != QLatin1String("A002"))
                p->goodsGrid()->selectRow(r, true);
        p->defaultQtyEdit()->setValue(2);
        child<QPushButton>(d, QStringLiteral("btnAdd"))->click();
        // A001 is in the receipt already: asked once, No skips it
        EXPECT_EQ(prompt.questions.last(), QStringLiteral("该商品已添加，需要重复添加吗？"));
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    prompt.answers = {false};
    child<QPushButton>(&w, QStringLiteral("btnAddSp"))->click();
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 2); // A001 and A003
    EXPECT_EQ(rows(QStringLiteral("select j_yfje from jxc_jhd where gl_djh=?"), {pending}), (TableRows{{10.0 + 2 * 2.5}}));

    // whole return: only from the document list; the number goes to the slot and the window closes
    w.tabs()->setCurrentIndex(2);
    w.setQueryRange(dayText(-7), dayText(0));
    w.runQuery();
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    child<QPushButton>(&w, QStringLiteral("btnHzb"))->click();
    child<QPushButton>(&w, QStringLiteral("btnReturn"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("整单退货只能在单据表进行！"));
    child<QPushButton>(&w, QStringLiteral("btnDjb"))->click();
    child<QPushButton>(&w, QStringLiteral("btnReturn"))->click();
    EXPECT_EQ(gHandOff.returnDjh, audited);
    EXPECT_FALSE(w.isVisible());
}

namespace {

// The window lives until the program ends: its date menu counts from the day an item is chosen,
// not from the day the window was made (a window made before midnight, used after it).
TEST_F(CgjhMoreTest, TheDateMenuCountsFromTheDayAnItemIsChosen)
{
    QDate today(2026, 1, 31);
    setDateMenuToday([&today] { return today; });
    struct Restore
    {
        ~Restore() { setDateMenuToday({}); }
    } restore;
    TF_Cgjh w;
    w.show();
    today = QDate(2026, 2, 1);
    auto* button = child<QPushButton>(&w, QStringLiteral("btnDate"));
    ASSERT_NE(button, nullptr);
    auto* menu = button->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    const struct
    {
        const char* item;
        const char* from;
        const char* to;
    } cases[] = {
        {"今天(&T)", "2026-02-01", "2026-02-01"},  {"昨天(&U)", "2026-01-31", "2026-01-31"},
        {"最近七天(&W)", "2026-01-25", "2026-02-01"}, {"本月(&Y)", "2026-02-01", "2026-02-01"},
        {"上月(&Z)", "2026-01-01", "2026-01-31"},  {"所有时间(&A)", "2000-01-01", "9999-12-31"},
    };
    for (const auto& c : cases) {
        QAction* action = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QString::fromUtf8(c.item))
                action = a;
        ASSERT_NE(action, nullptr) << c.item;
        action->trigger();
        EXPECT_EQ(child<TDateEdit>(&w, QStringLiteral("tdate1"))->date().toString(QStringLiteral("yyyy-MM-dd")),
                  QString::fromLatin1(c.from))
            << c.item;
        EXPECT_EQ(child<TDateEdit>(&w, QStringLiteral("tdate2"))->date().toString(QStringLiteral("yyyy-MM-dd")),
                  QString::fromLatin1(c.to))
            << c.item;
    }
}

} // namespace

// The audit dialog shows its amounts in the money format of the lists ("¥220.80"); it opens on the
// paid field, which shows the plain number while it is typed in, as every amount field does.
TEST_F(CgjhMoreTest, TheAuditDialogShowsItsAmountsInTheMoneyFormat)
{
    const QString number = newReceipt(dayText(0), kSupplier, {DocLine(QStringLiteral("A001"), 8, 27.6)}, 1, 20);
    TF_Cgjh w;
    w.show();
    w.tabs()->setCurrentIndex(1);
    ASSERT_TRUE(w.pendingGrid()->locate(QStringLiteral("gl_djh"), number));
    int shown = 0;
    DialogRunnerScope runner([&](QDialog* d) {
        ++shown;
        d->show();
        d->activateWindow();
        QApplication::processEvents();
        auto* payable = child<TCurrencyEdit>(d, QStringLiteral("tyfje"));
        auto* paid = child<TCurrencyEdit>(d, QStringLiteral("tsfje"));
        EXPECT_EQ(payable->text(), formatFloat(moneyPattern(), 220.8));
        EXPECT_TRUE(paid->hasFocus());
        EXPECT_EQ(paid->text(), QStringLiteral("20"));
        // typing works on the plain number, and the field shows the money format after
        QTest::keyClick(paid, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(paid, QStringLiteral("30.5"));
        EXPECT_DOUBLE_EQ(paid->value(), 30.5);
        child<QLineEdit>(d, QStringLiteral("tnote"))->setFocus();
        EXPECT_EQ(paid->text(), formatFloat(moneyPattern(), 30.5));
        return int(QDialog::Rejected);
    });
    w.auditSelectedClick();
    EXPECT_EQ(shown, 1);
}

namespace {

// The count footer of a grid ("" when it has none).
QString countFooter(const TGrid* g)
{
    for (const QString& f : g->fields())
        if (g->footerText(f).startsWith(kRowCountCaption))
            return g->footerText(f);
    return {};
}

} // namespace

// F5 while the server is down: the save fails before anything is written, the clerk is told in
// the program's words and the window stays as it was (the lines, their total, the number, the save
// ready); 是 in the exit question says the same and keeps the window open; a pending list that
// cannot be read says so instead of showing no rows. Once the server is back the save goes through.
TEST_F(CgjhMoreTest, ASaveWhileTheServerIsDownLeavesTheWindowAsItWas)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    const QString serverGone = dbFaultText(DbFault::Unreachable);
    TF_Cgjh w;
    w.show();
    enterTwoLines(w);
    const QString number = w.entryNumber();
    auto* payable = child<TCurrencyEdit>(&w, QStringLiteral("tyfje"));
    auto* save = child<QPushButton>(&w, QStringLiteral("btnOK"));
    ASSERT_EQ(w.entryGrid()->rowCount(), 2);
    ASSERT_DOUBLE_EQ(payable->value(), 10);
    const auto expectAsBefore = [&] {
        EXPECT_EQ(w.entryGrid()->rowCount(), 2);
        EXPECT_DOUBLE_EQ(payable->value(), 10);
        EXPECT_EQ(w.entryNumber(), number);
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("jsn"))->text(), number);
        EXPECT_TRUE(save->isEnabled());
        EXPECT_TRUE(w.isVisible());
    };

    TestPgServer& server = TestPgServer::instance();
    server.adminSql(QStringLiteral("checkpoint")); // the test cluster commits without waiting for its disk
    server.stopServer();
    prompt.messages.clear();
    QWidget* focused = w.focusWidget() ? w.focusWidget() : &w;
    QTest::keyClick(focused, Qt::Key_F5);
    EXPECT_EQ(prompt.messages, QStringList{serverGone});
    expectAsBefore();

    // 是 in the exit question: the save is tried, fails, is told, and the window stays open
    {
        YesNoCancelScope answers;
        answers.answers = {TAnswer::Yes};
        prompt.messages.clear();
        w.close();
        EXPECT_EQ(answers.questions, QStringList{QStringLiteral("当前单据还未保存，是否保存？")});
        EXPECT_EQ(prompt.messages, QStringList{serverGone});
        expectAsBefore();
    }

    // the pending list cannot be read: it does not say that nothing is pending
    EXPECT_THROW(w.searchPending(), DbError);
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    EXPECT_EQ(countFooter(w.pendingGrid()), kRowCountCaption + kListNotRead);

    server.restartServer();
    prompt.messages.clear();
    QTest::keyClick(w.focusWidget() ? w.focusWidget() : static_cast<QWidget*>(&w), Qt::Key_F5);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {number}), QStringLiteral("2"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select j_yfje from jxc_jhd where gl_djh=?"), {number}), QStringLiteral("10"));
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    w.searchPending();
    EXPECT_EQ(w.pendingGrid()->rowCount(), 1);
    EXPECT_EQ(countFooter(w.pendingGrid()), kRowCountCaption + QStringLiteral("1"));
}

namespace {

QWidget* focusedIn(QWidget* w)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : w;
}

} // namespace

// F5 on a server whose answer to the commit never comes and that cannot be asked afterwards: the
// receipt may or may not be saved. The window says so, and before it writes anything again it
// asks the books once the server answers. Here the commit was written: every action the clerk
// takes then (a scan, 修改, 删除, closing with 否 or 是) is told that the receipt is saved, starts the
// next receipt and leaves the saved header and lines exactly as they are; closing while the
// server still cannot be asked deletes nothing.
TEST_F(CgjhMoreTest, ASaveWhoseAnswerNeverCameIsFoundSavedAndNothingChangesIt)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(3000);
    execSql(QStringLiteral("update jxc_goods set g_sptm=g_sn"));
    const auto receiptRows = [](const QString& number) {
        return documentRows(QStringLiteral("jxc_jhd"), QStringLiteral("jxc_jhsp"), number);
    };

    TF_Cgjh w;
    w.show();
    // two lines, F5, and the answer to the commit lost with no server to ask: the number saved
    const auto unknownSave = [&] {
        enterTwoLines(w);
        const QString number = w.entryNumber();
        saveWithCommitLost(w, proxy, TestPgProxy::Lose::CommitAnswer);
        EXPECT_EQ(w.statusLine()->text(), QStringLiteral("单据：%1 的保存结果未能确认").arg(number));
        EXPECT_EQ(w.entryGrid()->rowCount(), 2);
        return number;
    };
    const auto savedText = [](const QString& number) {
        return QStringLiteral("单据：%1 已经保存，可以在“待审核采购单”中查看，不要重复录入。").arg(number);
    };

    // closing before the server answers: told, nothing deleted
    {
        const QString number = unknownSave();
        YesNoCancelScope answers;
        answers.defaultAnswer = TAnswer::No;
        prompt.messages.clear();
        w.close();
        EXPECT_TRUE(answers.questions.isEmpty()) << "no question whose 否 would delete";
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_TRUE(prompt.messages.first().startsWith(QStringLiteral("仍然无法与数据库服务器联系，不能确认单据：%1 是否已经保存").arg(number)));
        EXPECT_FALSE(w.isVisible());
        proxy.refuseConnections(false);
        const TableRows saved = receiptRows(number);
        ASSERT_EQ(saved.size(), 3) << "its header and its two lines";
        // opened again, the window starts the next receipt: the saved one does not come back
        w.show();
        EXPECT_NE(w.entryNumber(), number);
        EXPECT_EQ(w.entryGrid()->rowCount(), 0);
        EXPECT_EQ(receiptRows(number), saved);
    }

    // closing with the close question answered: it is never asked, the receipt being found saved
    const auto closeAnswering = [&](TAnswer answer) {
        YesNoCancelScope answers;
        answers.defaultAnswer = answer;
        w.close();
        EXPECT_TRUE(answers.questions.isEmpty());
    };
    // once the server answers, each next action finds the receipt saved
    const struct
    {
        const char* action;
        std::function<void()> run;
        bool closes;
    } actions[] = {
        {"a scan",
         [&] {
             auto* scan = child<QLineEdit>(&w, QStringLiteral("tSptm"));
             scan->setFocus();
             QTest::keyClicks(scan, QStringLiteral("A003"));
             QTest::keyClick(scan, Qt::Key_Return);
             EXPECT_EQ(scan->text(), QStringLiteral("A003")) << "the code waits for the next receipt";
         },
         false},
        {"修改",
         [&] {
             DialogRunnerScope runner([](QDialog* d) -> int {
                 ADD_FAILURE() << "a line dialog on a saved receipt: " << qPrintable(d->objectName());
                 return int(QDialog::Rejected);
             });
             child<QPushButton>(&w, QStringLiteral("btnModi"))->click();
         },
         false},
        {"删除", [&] { child<QPushButton>(&w, QStringLiteral("btnDele"))->click(); }, false},
        {"否 in the close question", [&] { closeAnswering(TAnswer::No); }, true},
        {"是 in the close question", [&] { closeAnswering(TAnswer::Yes); }, true},
        {"F5",
         [&] { QTest::keyClick(focusedIn(&w), Qt::Key_F5); },
         false},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.action);
        const QString number = unknownSave();
        proxy.refuseConnections(false);
        const TableRows saved = receiptRows(number);
        ASSERT_EQ(saved.size(), 3);
        prompt.messages.clear();
        a.run();
        EXPECT_EQ(prompt.messages, QStringList{savedText(number)});
        EXPECT_FALSE(w.saveOutcomeUnknown());
        EXPECT_EQ(receiptRows(number), saved);
        EXPECT_EQ(w.isVisible(), !a.closes);
        if (a.closes)
            w.show();
        EXPECT_NE(w.entryNumber(), number);
        EXPECT_EQ(w.entryGrid()->rowCount(), 0);
        // opened again after closing, the status line starts empty: the save was told at the close
        EXPECT_EQ(w.statusLine()->text(), a.closes ? QString() : QStringLiteral("已保存单据：%1").arg(number));
    }
    // every receipt is saved once, pending, with its two lines
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhd")), QStringLiteral("7"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp")), QStringLiteral("14"));
    w.tabs()->setCurrentIndex(1);
    EXPECT_EQ(w.pendingGrid()->rowCount(), 7);
}

// The same loss where the commit never reached the server: nothing was saved. Found out at the next
// action, the lines are the entry receipt's again under their number (the scan goes on them) and
// the save works; closed before the server answers, the lines come back at the next opening.
TEST_F(CgjhMoreTest, ASaveWhoseCommitNeverArrivedLeavesTheLinesToSaveAgain)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(3000);
    execSql(QStringLiteral("update jxc_goods set g_sptm=g_sn"));

    TF_Cgjh w;
    w.show();

    enterTwoLines(w);
    const QString number = w.entryNumber();
    saveWithCommitLost(w, proxy, TestPgProxy::Lose::Commit);
    proxy.refuseConnections(false);
    prompt.messages.clear();
    auto* scan = child<QLineEdit>(&w, QStringLiteral("tSptm"));
    scan->setFocus();
    QTest::keyClicks(scan, QStringLiteral("A003"));
    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_FALSE(w.saveOutcomeUnknown());
    EXPECT_EQ(w.statusLine()->text(), QStringLiteral("单据：%1 没有保存，可以重新保存").arg(number));
    EXPECT_EQ(w.entryNumber(), number);
    EXPECT_EQ(w.entryGrid()->rowCount(), 3);
    EXPECT_TRUE(getSqlValue(QStringLiteral("select id from jxc_jhd where gl_djh=?"), {number}).isEmpty());
    QTest::keyClick(focusedIn(&w), Qt::Key_F5);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from jxc_jhd a join jxc_jhsp b on b.gl_djh=a.gl_djh where a.gl_djh=?"),
                   {number}),
              (TableRows{{3}}));
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);

    // closed while the server still cannot be asked: the lines stay and come back
    enterTwoLines(w);
    const QString second = w.entryNumber();
    saveWithCommitLost(w, proxy, TestPgProxy::Lose::Commit);
    {
        YesNoCancelScope answers;
        answers.defaultAnswer = TAnswer::No;
        w.close();
        EXPECT_TRUE(answers.questions.isEmpty());
    }
    EXPECT_FALSE(w.isVisible());
    proxy.refuseConnections(false);
    w.show();
    EXPECT_EQ(w.entryNumber(), second);
    EXPECT_EQ(w.entryGrid()->rowCount(), 2);
    prompt.messages.clear();
    QTest::keyClick(focusedIn(&w), Qt::Key_F5);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {second}), (TableRows{{2}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhd")), QStringLiteral("2"));
}

// 审核通过(F5) of the audit dialog while the server is stopped, and while its answer to the commit
// is lost with no server to ask: the failure is told, the button works again, and pressed again once
// the server answers it posts the receipt, or tells that it is already audited; the receipt is
// posted once either way.
TEST_F(CgjhMoreTest, TheAuditDialogWorksAgainAfterAFailureAndNeverPostsTwice)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(3000);
    const struct
    {
        const char* fault;
        std::function<void()> fail;
        std::function<void()> answer;
        QString failure;
        QStringList secondPress;
    } cases[] = {
        {"the server stopped",
         [] {
             TestPgServer::instance().adminSql(QStringLiteral("checkpoint"));
             TestPgServer::instance().stopServer();
         },
         [] { TestPgServer::instance().restartServer(); }, dbFaultText(DbFault::Unreachable), {}},
        {"the answer to the commit lost",
         [&] {
             proxy.lose(TestPgProxy::Lose::CommitAnswer);
             proxy.refuseConnections(true);
         },
         [&] { proxy.refuseConnections(false); }, kCommitOutcomeUnknown, {QStringLiteral("已经审核")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const QString number = newReceipt(dayText(0), kSupplier, {DocLine(QStringLiteral("A001"), 2, 5)}, 1, 10);
        TF_Cgjh w;
        w.show();
        w.tabs()->setCurrentIndex(1);
        ASSERT_TRUE(w.pendingGrid()->locate(QStringLiteral("gl_djh"), number));
        int result = -1;
        DialogRunnerScope runner([&](QDialog* d) {
            auto* ok = child<QPushButton>(d, QStringLiteral("btnOK"));
            c.fail();
            prompt.messages.clear();
            ok->click();
            EXPECT_EQ(prompt.messages, QStringList{c.failure});
            EXPECT_TRUE(ok->isEnabled()) << "usable again for when the server answers";
            c.answer();
            prompt.messages.clear();
            ok->click();
            EXPECT_EQ(prompt.messages.size(), c.secondPress.size());
            for (int i = 0; i < prompt.messages.size() && i < c.secondPress.size(); ++i)
                EXPECT_TRUE(prompt.messages.at(i).contains(c.secondPress.at(i))) << qPrintable(prompt.messages.at(i));
            result = d->result();
            return result;
        });
        prompt.answers = {true}; // 您确定要审核当前选中的单据吗！
        w.auditSelectedClick();
        EXPECT_EQ(result, int(QDialog::Accepted));
        EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), number), QStringLiteral("1"));
        EXPECT_EQ(documentLedger(number).size(), 1) << "posted once";
    }
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A001")), 4);
    expectLedgerConsistent();
}

namespace {

// The server process of the program's account connection stopped as by a server whose process
// hangs (SIGSTOP): its transaction stays open and no signal ends it until it goes on. It goes on
// when the test ends, whatever happens.
struct HungServerProcess
{
    qint64 pid = 0;
    void resume()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGCONT);
        pid = 0;
    }
    ~HungServerProcess() { resume(); }
};

QString savedReceiptText(const QString& number)
{
    return QStringLiteral("单据：%1 已经保存，可以在“待审核采购单”中查看，不要重复录入。").arg(number);
}

QString yyMMdd(const QString& date)
{
    return QDate::fromString(date, Qt::ISODate).toString(QStringLiteral("yyMMdd"));
}

} // namespace

// A date typed while the outcome of a save cannot be found out is not lost: the field keeps it,
// selected, and the next action that passes the gate applies it first. Not saved, F5 saves the
// receipt dated as the field shows, under a number of that day; saved, the clerk is told, and the
// next receipt starts on the typed date.
TEST_F(CgjhMoreTest, ADateTypedWhileTheOutcomeCannotBeFoundOutIsKeptAndSavedAsShown)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(3000);
    const QString typed = dayText(-1);
    TF_Cgjh w;
    w.show();
    auto* date = child<TDateEdit>(&w, QStringLiteral("dateCg"));
    const struct
    {
        const char* loss;
        TestPgProxy::Lose what;
        bool saved;
    } cases[] = {
        {"the commit never arrived", TestPgProxy::Lose::Commit, false},
        {"the answer to the commit lost", TestPgProxy::Lose::CommitAnswer, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loss);
        execSql(QStringLiteral("delete from jxc_jhd"));
        execSql(QStringLiteral("delete from jxc_jhsp"));
        w.close();
        w.show();
        ASSERT_EQ(date->dateText(), dayText(0));
        enterTwoLines(w);
        const QString number = w.entryNumber();
        saveWithCommitLost(w, proxy, c.what);

        prompt.messages.clear();
        date->setFocus();
        date->setDateText(typed);
        emit date->editingFinished();
        EXPECT_EQ(prompt.messages, QStringList{dbFaultText(DbFault::Unreachable)});
        EXPECT_EQ(date->dateText(), typed);
        EXPECT_EQ(date->findChild<QLineEdit*>()->selectedText(), date->text()) << "the typed date selected";
        EXPECT_TRUE(w.saveOutcomeUnknown());

        proxy.refuseConnections(false);
        prompt.messages.clear();
        QTest::keyClick(focusedIn(&w), Qt::Key_F5);
        if (c.saved) {
            EXPECT_EQ(prompt.messages, QStringList{savedReceiptText(number)});
            EXPECT_EQ(rows(QStringLiteral("select gl_djh,j_jhrq from jxc_jhd")), (TableRows{{number, dayText(0)}}));
            // the next receipt starts on the date the clerk typed
            EXPECT_EQ(date->dateText(), typed);
            EXPECT_EQ(w.entryNumber().mid(2, 6), yyMMdd(typed));
            EXPECT_EQ(w.entryGrid()->rowCount(), 0);
        } else {
            EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
            const TableRows saved = rows(QStringLiteral("select a.gl_djh,a.j_jhrq,count(*) from jxc_jhd a join jxc_jhsp b "
                                                        "on b.gl_djh=a.gl_djh group by a.gl_djh,a.j_jhrq"));
            ASSERT_EQ(saved.size(), 1);
            EXPECT_EQ(saved.first().at(0).toString().mid(2, 6), yyMMdd(typed));
            EXPECT_EQ(saved.first().at(1).toString(), typed) << "saved as the field showed";
            EXPECT_EQ(saved.first().at(2).toInt(), 2);
        }
    }
}

// The pending tab's 修改 after a save whose outcome was not known finds out first. Saved: the clerk
// is told, the change dialog does not open and nothing moves. Not saved: the change is made and the
// lines stay the entry receipt's, saved by the next F5 (should the changed receipt take the entry
// receipt's number, they move on to a free one).
TEST_F(CgjhMoreTest, ThePendingTabsChangeFindsOutFirst)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(3000);
    const auto receiptRows = [](const QString& number) {
        return documentRows(QStringLiteral("jxc_jhd"), QStringLiteral("jxc_jhsp"), number);
    };
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "not saved");
        execSql(QStringLiteral("delete from jxc_jhd"));
        execSql(QStringLiteral("delete from jxc_jhsp"));
        const QString pending = newReceipt(dayText(-3), kSupplier, {DocLine(QStringLiteral("A003"), 1, 4)});
        TF_Cgjh w;
        w.show();
        enterTwoLines(w);
        const QString number = w.entryNumber();
        saveWithCommitLost(w, proxy, saved ? TestPgProxy::Lose::CommitAnswer : TestPgProxy::Lose::Commit);
        proxy.refuseConnections(false);
        const TableRows before = receiptRows(pending);

        w.tabs()->setCurrentIndex(1);
        ASSERT_TRUE(w.pendingGrid()->locate(QStringLiteral("gl_djh"), pending));
        int dialogs = 0;
        QString changedTo;
        DialogRunnerScope runner([&](QDialog* d) -> int {
            ++dialogs;
            auto* field = child<TDateEdit>(d, QStringLiteral("dateCg"));
            field->setDateText(dayText(0));
            emit field->editingFinished();
            changedTo = child<QLabel>(d, QStringLiteral("gldjh"))->text();
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        });
        prompt.messages.clear();
        child<QPushButton>(&w, QStringLiteral("btnChange"))->click();
        EXPECT_FALSE(w.saveOutcomeUnknown());
        if (saved) {
            EXPECT_EQ(prompt.messages, QStringList{savedReceiptText(number)});
            EXPECT_EQ(dialogs, 0) << "the change is not done";
            EXPECT_EQ(receiptRows(pending), before);
            EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {number}), QStringLiteral("2"));
            EXPECT_NE(w.entryNumber(), number);
            EXPECT_EQ(w.entryGrid()->rowCount(), 0);
        } else {
            EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
            ASSERT_EQ(dialogs, 1);
            EXPECT_EQ(rows(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {changedTo}), (TableRows{{1}}));
            EXPECT_EQ(w.entryGrid()->rowCount(), 2) << "the lines are still the entry receipt's";
            w.tabs()->setCurrentIndex(0);
            const QString entry = w.entryNumber();
            QTest::keyClick(focusedIn(&w), Qt::Key_F5);
            EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
            EXPECT_EQ(rows(QStringLiteral("select count(*) from jxc_jhd a join jxc_jhsp b on b.gl_djh=a.gl_djh "
                                          "where a.gl_djh=?"),
                           {entry}),
                      (TableRows{{2}}));
        }
        w.close();
    }
}

// A commit that reached the server while its process hangs is neither committed nor rolled back:
// the server says so, and the window tells the clerk that the server has not finished that save;
// nothing is written (a scan, F5), the scanned code stays selected in the box. Once the process
// goes on (and the transaction ends unwritten) the next action finds out and goes on.
TEST_F(CgjhMoreTest, ACommitTheServerHasNotFinishedIsToldSoAndNothingIsWritten)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(3000);
    execSql(QStringLiteral("update jxc_goods set g_sptm=g_sn"));
    TF_Cgjh w;
    w.show();
    enterTwoLines(w);
    const QString number = w.entryNumber();
    HungServerProcess hung;
    const qint64 pid = getSqlValue(QStringLiteral("select pg_backend_pid()")).toLongLong();
    ASSERT_GT(pid, 0);
    // the server process hangs as the commit comes, and the program hears nothing back
    proxy.atLoss([&hung, pid] {
        hung.pid = pid;
        ::kill(pid_t(pid), SIGSTOP);
    });
    saveWithCommitLost(w, proxy, TestPgProxy::Lose::Commit);
    ASSERT_EQ(hung.pid, pid);
    proxy.refuseConnections(false);
    // nothing may wait for the set's write lock the hung transaction holds: a wait is given up
    struct BusyWaitScope
    {
        int saved = writeBusyWait();
        ~BusyWaitScope() { setWriteBusyWait(saved); }
    } busyWait;
    setWriteBusyWait(2000);
    prompt.defaultAnswer = false;

    const QString unfinished = QStringLiteral("数据库服务器还没有完成单据：%1 的保存，暂时无法确认它是否已经保存。\r\n\r\n"
                                              "本次操作没有进行，录入的商品仍然保留，请稍后再试。")
                                   .arg(number);
    auto* scan = child<QLineEdit>(&w, QStringLiteral("tSptm"));
    scan->setFocus();
    QTest::keyClicks(scan, QStringLiteral("A003"));
    prompt.messages.clear();
    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_EQ(prompt.messages, QStringList{unfinished});
    EXPECT_EQ(scan->text(), QStringLiteral("A003"));
    EXPECT_EQ(scan->selectedText(), QStringLiteral("A003"));
    prompt.messages.clear();
    QTest::keyClick(focusedIn(&w), Qt::Key_F5);
    EXPECT_EQ(prompt.messages, QStringList{unfinished});
    EXPECT_TRUE(w.saveOutcomeUnknown());
    EXPECT_EQ(w.statusLine()->text(), QStringLiteral("单据：%1 的保存结果未能确认").arg(number));
    EXPECT_EQ(w.entryGrid()->rowCount(), 2);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhd")), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {number}), QStringLiteral("2"));

    // the process goes on and ends at the request made meanwhile: its transaction is rolled back
    hung.resume();
    prompt.defaultAnswer = true;
    QTRY_COMPARE_WITH_TIMEOUT(getSqlValue(QStringLiteral("select count(*) from pg_stat_activity where pid=?"), {pid}),
                              QStringLiteral("0"), 30000);
    prompt.messages.clear();
    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_FALSE(w.saveOutcomeUnknown());
    EXPECT_EQ(w.entryNumber(), number);
    EXPECT_EQ(w.entryGrid()->rowCount(), 3);
    QTest::keyClick(focusedIn(&w), Qt::Key_F5);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from jxc_jhd a join jxc_jhsp b on b.gl_djh=a.gl_djh where a.gl_djh=?"),
                   {number}),
              (TableRows{{3}}));
}

// A receipt saved although the answer to its commit was lost, and re-dated by another clerk
// before the window's next action (its number is then another): the server's record of the
// commit tells that it was saved, so the scan is not taken and nothing changes.
TEST_F(CgjhMoreTest, ASavedReceiptRedatedBeforeTheNextActionIsToldSaved)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(3000);
    execSql(QStringLiteral("update jxc_goods set g_sptm=g_sn"));
    TF_Cgjh w;
    w.show();
    enterTwoLines(w);
    const QString number = w.entryNumber();
    saveWithCommitLost(w, proxy, TestPgProxy::Lose::CommitAnswer);
    proxy.refuseConnections(false);
    // another clerk moves it to three days ago, under a number of that day
    const QString moved = QStringLiteral("CJ") + yyMMdd(dayText(-3)) + number.mid(8);
    for (const char* table : {"jxc_jhd", "jxc_jhsp"})
        execSql(QStringLiteral("update %1 set gl_djh=? where gl_djh=?").arg(QLatin1String(table)), {moved, number});
    execSql(QStringLiteral("update jxc_jhd set j_jhrq=? where gl_djh=?"), {dayText(-3), moved});
    const TableRows saved = documentRows(QStringLiteral("jxc_jhd"), QStringLiteral("jxc_jhsp"), moved);
    ASSERT_EQ(saved.size(), 3);

    auto* scan = child<QLineEdit>(&w, QStringLiteral("tSptm"));
    scan->setFocus();
    QTest::keyClicks(scan, QStringLiteral("A003"));
    prompt.messages.clear();
    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_EQ(prompt.messages,
              QStringList{QStringLiteral("单据：%1 已经保存，不要重复录入。\r\n\r\n此后它已被改为其他单号或已被删除。").arg(number)});
    EXPECT_FALSE(w.saveOutcomeUnknown());
    EXPECT_EQ(scan->text(), QStringLiteral("A003")) << "the code waits for the next receipt";
    EXPECT_EQ(documentRows(QStringLiteral("jxc_jhd"), QStringLiteral("jxc_jhsp"), moved), saved);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp")), QStringLiteral("2"));
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    EXPECT_EQ(w.statusLine()->text(), QStringLiteral("已保存单据：%1").arg(number));
}

// Closed while the server still cannot be asked, the window leaves the program able to work: the
// window opened from the main window's button, its save told as not known, closed with Esc, the
// main window's reading of the settings after it failing while the server is away; once the
// server is back the next piece of work (the window opened again from its button, another
// window, a list, a save) works at the first try.
TEST_F(CgjhMoreTest, TheNextPieceOfWorkAfterClosingAnUnsureWindowWorksAtOnce)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(3000);
    registerInboundModules();
    gSession.loggedIn = QStringLiteral("1");
    // runs inside the modal loop of the window the main window's button opens
    const auto inWindow = [](std::function<void(TF_Cgjh&)> f) {
        QTimer::singleShot(0, [f] {
            auto* w = qobject_cast<TF_Cgjh*>(QApplication::activeModalWidget());
            if (!w) {
                ADD_FAILURE() << "the window did not open";
                return;
            }
            f(*w);
            if (w->isVisible())
                QTest::keyClick(w, Qt::Key_Escape);
        });
    };
    const struct
    {
        const char* work;
        std::function<void(TF_MainForm&)> run;
    } works[] = {
        {"the window opened again",
         [&](TF_MainForm& form) {
             int rows = -1;
             inWindow([&rows](TF_Cgjh& w) { rows = w.entryGrid()->rowCount(); });
             form.buttonClick(QStringLiteral("btn_Menu1_Btn1"));
             EXPECT_EQ(rows, 0) << "the saved receipt's lines are not the new receipt's";
         }},
        {"another window",
         [](TF_MainForm&) {
             TF_Cgjh other;
             other.show();
             other.close();
         }},
        {"a list",
         [](TF_MainForm&) {
             TF_Cgjh other;
             other.show();
             other.tabs()->setCurrentIndex(1);
             EXPECT_EQ(countFooter(other.pendingGrid()),
                       kRowCountCaption + getSqlValue(QStringLiteral("select count(*) from jxc_jhd")));
             other.close();
         }},
        {"a save",
         [](TF_MainForm&) {
             TF_Cgjh other;
             other.show();
             enterTwoLines(other);
             const QString n = other.entryNumber();
             // the main window has the focus: the key goes to the window itself
             QTest::keyClick(other.focusWidget() ? other.focusWidget() : static_cast<QWidget*>(&other), Qt::Key_F5);
             EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhd where gl_djh=?"), {n}), QStringLiteral("1"));
             other.close();
         }},
    };
    for (const auto& work : works) {
        SCOPED_TRACE(work.work);
        TF_MainForm form;
        form.show();
        QString number;
        inWindow([&](TF_Cgjh& w) {
            enterTwoLines(w);
            number = w.entryNumber();
            saveWithCommitLost(w, proxy, TestPgProxy::Lose::CommitAnswer);
            prompt.messages.clear();
        });
        form.buttonClick(QStringLiteral("btn_Menu1_Btn1"));
        ASSERT_FALSE(number.isEmpty());
        // the close told that it could not find out, and the main window that the server is away
        ASSERT_EQ(prompt.messages.size(), 2) << qPrintable(prompt.messages.join(QLatin1Char('|')));
        EXPECT_TRUE(prompt.messages.at(0).startsWith(QStringLiteral("仍然无法与数据库服务器联系")));
        EXPECT_EQ(prompt.messages.at(1), dbFaultText(DbFault::Unreachable));
        proxy.refuseConnections(false);
        prompt.messages.clear();
        try {
            work.run(form);
        } catch (const DbError& e) {
            ADD_FAILURE() << "failed at the first try: " << qPrintable(e.message());
        }
        // what the opening found out may be told; a failure is not
        for (const QString& m : std::as_const(prompt.messages))
            EXPECT_EQ(m, savedReceiptText(number));
    }
}

// The status line tells only what belongs to the operator and the opening of the window: a
// reopened window starts with it empty, also after a change of operator; a window closed before
// the outcome of its save could be found out finds it out at its next opening and says it truly.
TEST_F(CgjhMoreTest, TheStatusLineTellsOnlyThisOperatorsWorkOfThisOpening)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(3000);
    addTwoClerks();
    TF_Cgjh w;
    w.show();
    QLabel* status = w.statusLine();

    // a save told in this opening, not in the next one, nor to the next operator
    for (const QString& next : {QStringLiteral("admin"), QStringLiteral("张三")}) {
        SCOPED_TRACE(qPrintable(next));
        enterTwoLines(w);
        const QString number = w.entryNumber();
        QTest::keyClick(focusedIn(&w), Qt::Key_F5);
        EXPECT_EQ(status->text(), QStringLiteral("已保存单据：%1").arg(number));
        w.close();
        loginAs(next);
        w.show();
        EXPECT_EQ(status->text(), QString());
    }
    loginAs(QStringLiteral("admin"));

    // closed while the server cannot be asked: the next opening finds out and says so
    enterTwoLines(w);
    const QString number = w.entryNumber();
    saveWithCommitLost(w, proxy, TestPgProxy::Lose::CommitAnswer);
    w.close();
    proxy.refuseConnections(false);
    prompt.messages.clear();
    w.show();
    EXPECT_EQ(prompt.messages, QStringList{savedReceiptText(number)});
    EXPECT_EQ(status->text(), QStringLiteral("已保存单据：%1").arg(number));
    EXPECT_FALSE(w.saveOutcomeUnknown());
    EXPECT_NE(w.entryNumber(), number);

    // not saved: the lines are back and the status line says so
    enterTwoLines(w);
    const QString second = w.entryNumber();
    saveWithCommitLost(w, proxy, TestPgProxy::Lose::Commit);
    w.close();
    proxy.refuseConnections(false);
    prompt.messages.clear();
    w.show();
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(status->text(), QStringLiteral("单据：%1 没有保存，可以重新保存").arg(second));
    EXPECT_EQ(w.entryNumber(), second);
    EXPECT_EQ(w.entryGrid()->rowCount(), 2);

    // another operator opening the window is not told of admin's save
    enterTwoLines(w);
    saveWithCommitLost(w, proxy, TestPgProxy::Lose::CommitAnswer);
    w.close();
    proxy.refuseConnections(false);
    loginAs(QStringLiteral("李四"));
    prompt.messages.clear();
    w.show();
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(status->text(), QString());
    EXPECT_FALSE(w.saveOutcomeUnknown());
}
