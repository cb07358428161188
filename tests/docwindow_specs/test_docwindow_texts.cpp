// The texts every document window shows its clerk, through the real windows: the pending list's
// right-click menu, the entry tab's note caption, the label over the pending lines and the caption
// of the query tab's lower list (the document's number and its partner), and the sales detail's
// hidden 毛利率 column.
#include "test_ledger_fixture.h"

#include "core/admin/session.h"
#include "inbound/cgjh.h"
#include "inbound/cgth.h"
#include "inbound/scrk.h"
#include "outbound/bmly.h"
#include "outbound/bmth.h"
#include "outbound/spxs.h"
#include "outbound/xsth.h"
#include "stock/kcpd.h"
#include "widgets/grid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <functional>
#include <memory>

namespace {

// Every case starts from the same ledger: good A, supplier 200001 and customer 300001. A also gets
// an opening entry dated thirty days back with the values 100 and 10, so issues, returns and the
// stocktaking have stock to act on.
class DocWindowTextsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The fixture's prompt is set to answer yes, and both gSession flags are set before any
        // window is built.
        prompt.defaultAnswer = true;
        gSession.canSeeJj = true;
        gSession.canSeeSj = true;
        addGoods(QStringLiteral("A"), QStringLiteral("甲商品"), 10);
        addSupplier(QStringLiteral("200001"), QStringLiteral("一号供应商"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("一号客户"));
        addOpening(QStringLiteral("A"), dayText(-30), 100, 10);
    }
};

// The texts of the menu the pending documents' grid opens on a right click.
QStringList pendingMenuTexts(TDocWindow& w)
{
    // Emits the grid's signal directly instead of simulating a click. The menu is then looked up
    // as the active popup. If none opened, the sentinel list makes the following EXPECT_EQ show
    // "<no menu>".
    emit w.pendingGrid()->contextMenuRequested(w.pendingGrid()->mapToGlobal(QPoint(10, 10)));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return {QStringLiteral("<no menu>")};
    QStringList texts;
    // Separators are skipped, so the list holds only action texts, with their & accelerator marks
    // as written.
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    // The popup is hidden so it is not still the active popup when the next case opens its menu.
    menu->hide();
    return texts;
}

// Compares whole label texts exactly, spaces included. findChildren searches all descendants of
// the page.
bool hasLabel(const QWidget* page, const QString& text)
{
    for (const QLabel* l : page->findChildren<QLabel*>())
        if (l->text() == text)
            return true;
    return false;
}

} // namespace

TEST_F(DocWindowTextsTest, EveryKindsMenusCaptionsAndLowerListCaption)
{
    const QString today = dayText(0);
    // The run of spaces is part of the caption and must match exactly.
    const QString note = QStringLiteral("备         注：");
    struct Case
    {
        const char* name;
        std::function<TDocWindow*()> make;
        std::function<QString()> document; // an audited document of the kind
        QStringList menu;                  // the pending documents' right-click menu
        QString noteCaption;               // "" where the window's own is not at issue
        QString lowerCaption;              // %1: the document's number
        QString linesLabel;                // over the pending lines ("" for none)
    };
    // Filled by the department issue case and used by the department return case. The return case
    // therefore depends on running after the issue case in the list below.
    QString issue;
    // Audits the new document and passes its number through, so the case yields an audited
    // document like the other helpers.
    const auto posted = [](const QString& n) {
        audit(n);
        return n;
    };
    const QList<Case> cases = {
        {"purchase receipt", [] { return new TF_Cgjh; },
         [&] { return posted(newReceipt(today, QStringLiteral("200001"), {{QStringLiteral("A"), 5, 10}})); },
         {QStringLiteral("单据审核(&W)"), QStringLiteral("删除单据(&Y)"), QStringLiteral("打印(&Z)"), QStringLiteral("导出Excel表(&E)")},
         QString(), QStringLiteral("%1 一号供应商"), QString()},
        {"purchase return", [] { return new TF_Cgth; },
         [&] { return posted(newPurchaseReturn(today, QStringLiteral("200001"), {{QStringLiteral("A"), 1, 10}})); },
         {QStringLiteral("查看单据(&Y)"), QStringLiteral("审核单据(&Z)")}, note, QStringLiteral("单据的详细信息：%1  一号供应商"), QString()},
        {"production receipt", [] { return new TF_Scrk; },
         [&] { return auditedProduction(QStringLiteral("SC"), today, {{QStringLiteral("A"), 1, 10}}); },
         {QStringLiteral("查看单据(&Y)"), QStringLiteral("审核单据(&Z)")}, note, QStringLiteral("%1 生产部"),
         QStringLiteral("单据详细信息：")},
        {"production return", [] { return new TF_Sctk; },
         [&] { return auditedProduction(QStringLiteral("ST"), today, {{QStringLiteral("A"), 1, 10}}); },
         {QStringLiteral("查看单据(&Y)"), QStringLiteral("审核单据(&Z)")}, note, QStringLiteral("%1 生产部"),
         QStringLiteral("单据详细信息：")},
        {"sale", [] { return new TF_Spxs; },
         [&] { return posted(newSale(today, QStringLiteral("300001"), {{QStringLiteral("A"), 2, 30}})); },
         {QStringLiteral("查看单据(&X)"), QStringLiteral("单据审核(&W)"), QStringLiteral("删除单据(&Y)"), QStringLiteral("打印(&Z)"),
          QStringLiteral("导出Excel表(&E)")},
         note, QStringLiteral("单据的详细信息：%1 一号客户"), QString()},
        {"sales return", [] { return new TF_Xsth; },
         [&] { return posted(newSalesReturn(today, QStringLiteral("300001"), {{QStringLiteral("A"), 1, 30}})); },
         {QStringLiteral("查看单据(&Y)"), QStringLiteral("审核单据(&Z)")}, note, QStringLiteral("%1  一号客户"), QString()},
        {"department issue", [] { return new TF_Bmly; },
         [&] {
             issue = auditedDeptIssue(today, {{QStringLiteral("A"), 2}});
             return issue;
         },
         {QStringLiteral("查看单据(&Y)"), QStringLiteral("单据审核(&Z)")}, note, QStringLiteral("%1 设备部"), QString()},
        {"department return", [] { return new TF_Bmth; },
         [&] { return auditedDeptReturn(today, issue, {{QStringLiteral("A"), 1}}); },
         {QStringLiteral("查看单据(&Y)"), QStringLiteral("单据审核(&Z)")}, note, QStringLiteral("%1 设备部"), QString()},
        {"stocktaking", [] { return new TF_Kcpd; },
         [&] { return auditedStocktaking(today, {{QStringLiteral("A"), 90}}); },
         {QStringLiteral("查看单据(&X)"), QStringLiteral("删除单据(&Y)"), QStringLiteral("审核单据(&Z)")}, note,
         QStringLiteral("%1 ") + today, QStringLiteral("单据详细信息：")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document exists before the window is created and shown.
        const QString number = c.document();
        // HasFatalFailure catches an ASSERT that failed inside a helper called by document(),
        // since such an ASSERT returns only from that helper.
        ASSERT_FALSE(HasFatalFailure());
        // The unique_ptr deletes each case's window at the end of its iteration.
        std::unique_ptr<TDocWindow> w(c.make());
        w->show();
        QApplication::setActiveWindow(w.get());
        QWidget* entry = w->tabs()->widget(0);
        if (!c.noteCaption.isEmpty()) {
            EXPECT_TRUE(hasLabel(entry, c.noteCaption)) << "the note's caption";
        }
        // Tab 1 holds the pending documents; tab 2 is the query tab.
        w->tabs()->setCurrentIndex(1);
        EXPECT_EQ(pendingMenuTexts(*w), c.menu);
        // Only whether linesLabel is empty is checked; the label looked for is always the fixed
        // text.
        EXPECT_EQ(hasLabel(w->tabs()->widget(1), QStringLiteral("单据详细信息：")), !c.linesLabel.isEmpty())
            << "the label over the pending lines";
        w->tabs()->setCurrentIndex(2);
        ASSERT_GE(w->queryGrid()->rowCount(), 1);
        // The query grid names its number field djh in some windows and gl_djh in others; the test
        // uses whichever the grid has. Locating the row selects this case's document for the lower
        // caption.
        ASSERT_TRUE(w->queryGrid()->locate(w->queryGrid()->fields().contains(QStringLiteral("djh")) ? QStringLiteral("djh")
                                                                                                   : QStringLiteral("gl_djh"),
                                           number));
        // For production, "%1 生产部" becomes the document number, one space, then 生产部. Cases with
        // two spaces must match that exactly.
        EXPECT_EQ(w->lowerCaption()->text(), c.lowerCaption.arg(number));
        if (QByteArray(c.name) == "sale") {
            // the detail's 毛利率 is read but never shown
            auto* detail = w->findChild<TGrid*>(QStringLiteral("cxGridMxb"));
            ASSERT_NE(detail, nullptr);
            ASSERT_NE(detail->column(QStringLiteral("lrl")), nullptr);
            EXPECT_EQ(detail->column(QStringLiteral("lrl"))->caption, QStringLiteral("毛利率"));
            // lrl must exist with its caption yet stay hidden, while lr next to it stays visible.
            EXPECT_FALSE(detail->isColumnVisible(QStringLiteral("lrl")));
            EXPECT_TRUE(detail->isColumnVisible(QStringLiteral("lr")));
        }
        // The window is closed before the unique_ptr deletes it at the end of the iteration.
        w->close();
    }
}
