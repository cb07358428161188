// The purchase receipt road driven through the real windows: barcode scans, the line dialog in an
// extra unit, ten goods from the picker, a pending save, the audit through the confirmation
// dialog from the pending tab, the books it moves, the cancel of the audit from the query tab and
// a re-dated entry document.
#include "test_ledger_fixture.h"

#include "core/documents/docentry.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "inbound/cgjh.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kSupplierName = QStringLiteral("宁波紧固件制造厂");

// Each test starts from the ledger fixture with one supplier and the parameters below already set;
// the window is built only afterwards, inside the test.
class CgjhWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Every question is answered yes, so the pending-save question is accepted.
        prompt.defaultAnswer = true;
        addSupplier(kSupplier, kSupplierName);
        setParam(QStringLiteral("cs_cgdj"), 2);
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_fzdw"), 1);
        setParam(QStringLiteral("cs_barcode"), 1);
        setParam(QStringLiteral("cs_zjews"), 0);
        gSession.canSeeJj = true;
    }
    // The purchase price goes in g_jj; with no barcode given, g_sptm is set to an empty string.
    static void goods(const QString& sn, double price, const QString& barcode = QString())
    {
        addGoods(sn, QStringLiteral("商品") + sn);
        execSql(QStringLiteral("update jxc_goods set g_jj=?,g_sptm=? where g_sn=?"), {price, barcode, sn});
    }
    // A missing child is reported as a failure that names it, and the null pointer is still
    // returned.
    template <class T> static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Typing into tSptm and pressing Return is what a barcode scanner does.
    static void scan(TF_Cgjh& w, const QString& code)
    {
        auto* e = child<QLineEdit>(&w, QStringLiteral("tSptm"));
        e->setText(code);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

} // namespace

TEST_F(CgjhWindowTest, TheRoadThroughTheWindows)
{
    goods(QStringLiteral("A"), 5, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 8, QStringLiteral("6902"));
    goods(QStringLiteral("C"), 2);
    // C has no barcode of its own, only its unit 箱 with barcode 6903, factor 12 and price 20, so 2
    // 箱 are 24 pieces.
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_scjj,g_pjjj) values ('C','箱','6903',12,20,20,20)"));
    // An opening stock of 10 at 4 for A, so two received at 5 give 12 in stock at (10 × 4 + 2 × 5)
    // / 12 = 4.1667, shown as 4.17.
    addOpening(QStringLiteral("A"), dayText(-30), 10, 4);
    // G01 to G10 cost 1 to 10, which sum to 55; at three each they give 165.
    for (int i = 1; i <= 10; ++i)
        goods(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')), i);

    TF_Cgjh w;
    w.show();
    // The number is read before any line exists, so it is the number the saved receipt gets.
    const QString first = w.entryNumber();
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("jsn"))->text(), first);
    TGrid* lines = w.entryGrid();

    // Two scans of one code raise its line; an unknown code is refused.
    scan(w, QStringLiteral("6901"));
    scan(w, QStringLiteral("6901"));
    scan(w, QStringLiteral("6902"));
    scan(w, QStringLiteral("nope"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    // A appears once with quantity 2 and B once; the unknown code added no line.
    ASSERT_EQ(lines->rowCount(), 2);
    EXPECT_EQ(lines->text(0, QStringLiteral("jh_sl")), QStringLiteral("2"));
    EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("btnModi"))->isVisibleTo(&w));

    // The picker: C through the line dialog in the unit 箱, then ten goods at once.
    int lineDialogs = 0;
    // Each modal dialog the window opens is handed to this callback instead of running its own
    // loop; any other dialog fails the test and is rejected.
    DialogRunnerScope runner([&](QDialog* d) -> int {
        if (d->objectName() == QLatin1String("F_Cgjh_Sele")) {
            ++lineDialogs;
            auto* unit = child<QComboBox>(d, QStringLiteral("comDw"));
            unit->setCurrentText(QStringLiteral("箱"));
            // typed as a clerk types them: the amount follows
            auto* price = child<TCurrencyEdit>(d, QStringLiteral("tgpjjj"));
            price->setFocus();
            price->selectAll();
            QTest::keyClicks(price, QStringLiteral("20"));
            auto* qty = child<TCurrencyEdit>(d, QStringLiteral("tsl"));
            qty->setFocus();
            qty->selectAll();
            QTest::keyClicks(qty, QStringLiteral("2"));
            EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tzje"))->value(), 40);
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        if (d->objectName() == QLatin1String("F_Cgjh_Add")) {
            auto* picker = static_cast<TF_Cgjh_Add*>(d);
            TGrid* g = picker->goodsGrid();
            // 13 goods: A, B, C and G01 to G10.
            EXPECT_EQ(g->rowCount(), 13);
            EXPECT_EQ(g->footerText(QStringLiteral("g_name")), QStringLiteral("商品数：13"));
            // Selecting only C and pressing Add opens the line dialog, which the check after the
            // click counts as one.
            g->locate(QStringLiteral("g_sn"), QStringLiteral("C"));
            g->clearSelection();
            g->selectRow(g->currentRow(), false);
            child<QPushButton>(d, QStringLiteral("btnAdd"))->click();
            g->clearSelection();
            for (int r = 0; r < g->rowCount(); ++r)
                if (g->text(r, QStringLiteral("g_sn")).startsWith(QLatin1Char('G')))
                    g->selectRow(r, true);
            picker->defaultQtyEdit()->setValue(3);
            child<QPushButton>(d, QStringLiteral("btnAdd"))->click();
            // C plus the ten G goods make 11 basket rows.
            EXPECT_EQ(picker->basketGrid()->rowCount(), 11);
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        if (d->objectName() == QLatin1String("F_Cgjh_Check")) {
            child<TCurrencyEdit>(d, QStringLiteral("tsfje"))->setValue(200);
            child<QComboBox>(d, QStringLiteral("comJsfs"))->setCurrentIndex(1);
            child<QLineEdit>(d, QStringLiteral("tnote"))->setText(QStringLiteral("已核对"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
        return QDialog::Rejected;
    });
    child<QPushButton>(&w, QStringLiteral("btnOldGoods"))->click();
    EXPECT_EQ(lineDialogs, 1);
    ASSERT_EQ(lines->rowCount(), 13);
    EXPECT_EQ(rows(QStringLiteral("select jh_sl,jh_zsl,dw_name,jh_zje from jxc_jhsp where g_sn='C'")),
              (TableRows{{2.0, 24.0, QStringLiteral("箱"), 40.0}}));
    // A 2 × 5, B 1 × 8, C 2 × 20 and the ten G goods 3 × 55, so 223.
    const double total = 10 + 8 + 40 + 3 * 55;
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->value(), total);

    // The supplier from the panel, then a pending save.
    auto* supplier = child<QLineEdit>(&w, QStringLiteral("tghs"));
    supplier->clear();
    // Typing part of the supplier code opens the panel; with one supplier in the books, its OK
    // button picks 200001.
    QTest::keyClicks(supplier, QStringLiteral("2000"));
    EXPECT_TRUE(w.partnerPanelOpen());
    child<QPushButton>(&w, QStringLiteral("btnGhsOK"))->click();
    EXPECT_EQ(supplier->text(), kSupplierName);
    child<QComboBox>(&w, QStringLiteral("comJsfs"))->setCurrentIndex(1);
    child<TCurrencyEdit>(&w, QStringLiteral("tsfje"))->setValue(150);
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后处于“未审核”状态")));
    EXPECT_EQ(rows(QStringLiteral("select ghs_sn,j_yfje,j_status,j_jsfs from jxc_jhd where gl_djh=?"), {first}),
              (TableRows{{kSupplier, total, 0, 1}}));
    EXPECT_EQ(lines->rowCount(), 0); // the next document starts
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnModi"))->isVisibleTo(&w));

    // Pending tab: the receipt and its lines; audited through the confirmation dialog.
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 13);
    // The action opens the confirmation dialog handled above, which sets the paid amount to 200
    // and note 已核对.
    child<QAction>(&w, QStringLiteral("miAuditOne"))->trigger();
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("select j_status,j_checker,j_sfje,j_note from jxc_jhd where gl_djh=?"), {first}),
              (TableRows{{1, QStringLiteral("admin"), 200.0, QStringLiteral("已核对")}}));
    EXPECT_EQ(rows(QStringLiteral("select count(*),sum(gl_sl),sum(gl_zje) from jxc_goodslist where gl_djh=? and gl_flag='cj'"), {first}),
              (TableRows{{13, 2.0 + 1 + 24 + 30, total}}));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 12);
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("A")), 4.17);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("C")), 24);
    // 223 owed less the 200 paid at audit leaves 23.
    EXPECT_DOUBLE_EQ(supplierBalance(kSupplier), total - 200);

    // Query tab: cancel of the audit only from the document list.
    w.tabs()->setCurrentIndex(2);
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    EXPECT_EQ(w.lowerGrid()->rowCount(), 13);
    // In the summary view, cancelling the audit is refused with a message; it works only after
    // btnDjb returns to the document list.
    child<QPushButton>(&w, QStringLiteral("btnHzb"))->click();
    child<QPushButton>(&w, QStringLiteral("btnUnpost"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("取消审核只能在单据表进行！"));
    child<QPushButton>(&w, QStringLiteral("btnDjb"))->click();
    child<QPushButton>(&w, QStringLiteral("btnUnpost"))->click();
    EXPECT_EQ(w.queryGrid()->rowCount(), 0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {first}), QStringLiteral("0"));
    // Cancelling the audit takes back the two A received, and the supplier balance returns to 0.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 10);
    EXPECT_DOUBLE_EQ(supplierBalance(kSupplier), 0);
    expectLedgerConsistent();

    // A new entry document re-dated: its lines move to the number of the new day.
    w.tabs()->setCurrentIndex(0);
    scan(w, QStringLiteral("6902"));
    const QString next = w.entryNumber();
    auto* date = child<TDateEdit>(&w, QStringLiteral("dateCg"));
    // The date only takes effect on editingFinished, which is emitted here since setDate alone
    // does not end an edit.
    date->setDate(QDate::currentDate().addDays(-3));
    emit date->editingFinished();
    const QString moved = w.entryNumber();
    EXPECT_NE(moved, next);
    // Characters 2 to 7 of the number are the yyMMdd of the document date, so the number changes
    // with the day.
    EXPECT_EQ(moved.mid(2, 6), QDate::currentDate().addDays(-3).toString(QStringLiteral("yyMMdd")));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {moved}), QStringLiteral("1"));
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);

    // Closing with unsaved lines answered No discards them.
    YesNoCancelScope answers;
    // No is the only scripted answer to the close question, so the unsaved line under the new
    // number is deleted.
    answers.answers = {TAnswer::No};
    w.close();
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {moved}), QStringLiteral("0"));
}
