// Where Tab and the focus go: back to the field a refused line names, its figure to be typed
// over; past the choosers' "…" buttons; over a date in one step (its parts by Left and Right);
// never onto something that does not show; the scan box of 增加商品 before the fields it fills;
// the steps of the stocktaking import by their letters; and the note's caption of the department
// documents' change of date. Every key goes where the focus is (keyboard_kit.h).
#include "keyboard_kit.h"

#include "basicdata/spxxgl.h"
#include "core/ui/columnformat.h"
#include "forms/docwindow.h"
#include "inbound/cgjh.h"
#include "inbound/statswindow.h"
#include "outbound/bmly.h"
#include "outbound/bmth.h"
#include "outbound/cktj.h"
#include "outbound/spxs.h"
#include "shell/admin/xtcs.h"
#include "stock/djcx.h"
#include "stock/fhdzd.h"
#include "stock/jxchz.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>

using namespace kbd;

namespace {

QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("<none>");
    QString d = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        d += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    return d;
}

// The stops of one round of Tab from the focus on (the focus itself last, when the round closes).
QList<QWidget*> tabRound()
{
    QList<QWidget*> stops;
    QWidget* first = focused();
    for (int i = 0; i < 150 && first; ++i) {
        QWidget* before = focused();
        press(Qt::Key_Tab);
        if (!focused() || focused() == before)
            break; // (a field that keeps Tab for itself ends the round)
        stops << focused();
        if (focused() == first)
            break;
    }
    return stops;
}

bool isChooserButton(const QWidget* w)
{
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    return b && (b->text() == QStringLiteral("…") || b->text() == QStringLiteral("..."));
}

// A stop the clerk sees take the focus: shown, on screen, and not a bare frame or scrolling area
// around the controls (those show no focus at all).
bool showsItsFocus(QWidget* w)
{
    if (!w->isVisible() || w->visibleRegion().isEmpty())
        return false;
    if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return true;
    if (qobject_cast<QAbstractScrollArea*>(w))
        return false;
    const QMetaObject* m = w->metaObject();
    return m != &QWidget::staticMetaObject && m != &QFrame::staticMetaObject;
}

} // namespace

// A refused line: the message names the field (else the quantity), which has the focus with its
// figure selected when the dialog is active again, so the next figure replaces the refused one.
TEST_F(KeyboardTest, ARefusedLineGoesBackToTheFieldItNamesWithItsFigureSelected)
{
    TWindowedPrompt boxes;
    PromptScope scope(&boxes);

    // a department return of more than is left of the issue line
    addGoods(QStringLiteral("G1"), QStringLiteral("扳手"), 5);
    addOpening(QStringLiteral("G1"), dayText(-20), 500, 5);
    const QString issue = auditedDeptIssue(dayText(-3), {DocLine(QStringLiteral("G1"), 10, 0, 12)});
    const qint64 line = getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=?"), {issue}).toLongLong();
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=4 where id=?"), {line});
    {
        TF_Bmth_Sele d(TLineTarget::NewBasketRow, line, 0, nullptr);
        d.init();
        activate(&d);
        ASSERT_EQ(focusName(), QStringLiteral("tsl"));
        type(QStringLiteral("7"));
        press(Qt::Key_F5);
        EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("退回数量不能大于剩余数量！")});
        boxes.giveBack();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(focusName(), QStringLiteral("tsl"));
        type(QStringLiteral("6"));
        EXPECT_EQ(d.qtyEdit()->text(), QStringLiteral("6")) << "the refused 7 was typed on";
        press(Qt::Key_F5);
        EXPECT_EQ(boxes.messages.size(), 1);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }

    // a sale's line refused for its discount goes back to the discount, not to the quantity
    boxes.messages.clear();
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    addOpening(QStringLiteral("A"), dayText(-30), 50, 4);
    setParam(QStringLiteral("cs_jhzk"), 1);
    TF_Spxs w;
    activate(&w);
    KeyRunner run;
    run.on(QStringLiteral("F_Spxs_Add"), [](QDialog* d) {
        type(QStringLiteral("A"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        if (d->isVisible())
            press(Qt::Key_F5);
    });
    run.on(QStringLiteral("F_Spxs_Sele"), [&boxes](QDialog* d) {
        ASSERT_TRUE(tabTo(QStringLiteral("tdzl")));
        type(QStringLiteral("0"));
        press(Qt::Key_F5);
        EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("打折率错误，重新输入！")});
        boxes.giveBack();
        EXPECT_EQ(focusName(), QStringLiteral("tdzl"));
        type(QStringLiteral("1"));
        EXPECT_EQ(qobject_cast<QLineEdit*>(focused())->text(), QStringLiteral("1"));
        press(Qt::Key_F5);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    });
    press(Qt::Key_F2);
    EXPECT_EQ(run.seen, (QStringList{QStringLiteral("F_Spxs_Add"), QStringLiteral("F_Spxs_Sele")}));
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);
}

// Tab walks every tab of the windows with choosers past their "…" buttons (the box opens its
// chooser with F4); every date field is the program's, and takes one Tab.
TEST_F(KeyboardTest, TabPassesTheChoosersButtonsOnEveryTab)
{
    struct Case
    {
        const char* name;
        std::function<TDocWindow*()> make;
        QString box; // the box before a "…" on the first tab ("" none)
    };
    const QList<Case> cases = {
        {"采购入库", [] { return new TF_Cgjh; }, QStringLiteral("tghs")},
        {"顾客退货", [] { return newSalesReturnWindow(); }, QStringLiteral("tkh")},
        {"部门领用", [] { return new TF_Bmly; }, QString()},
        {"部门退回", [] { return new TF_Bmth; }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TDocWindow> w(c.make());
        activate(w.get());
        int choosers = 0;
        for (int tab = 0; tab < w->tabs()->count(); ++tab) {
            SCOPED_TRACE(w->tabs()->tabText(tab).toStdString());
            if (tab > 0)
                press(Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(w->tabs()->currentIndex(), tab) << "Ctrl+Tab did not reach the tab from " << describe(focused()).toStdString();
            if (w->tabs()->currentIndex() != tab) {
                w->tabs()->setCurrentIndex(tab); // (on to the next tab all the same)
                w->tabs()->currentWidget()->nextInFocusChain()->setFocus();
            }
            if (!focused())
                continue;
            for (QWidget* s : tabRound()) {
                EXPECT_FALSE(isChooserButton(s)) << describe(s).toStdString() << " is a Tab stop";
                if (auto* date = qobject_cast<QDateTimeEdit*>(s)) {
                    EXPECT_NE(qobject_cast<TDateEdit*>(date), nullptr) << describe(s).toStdString();
                }
            }
            for (QAbstractButton* b : w->tabs()->currentWidget()->findChildren<QAbstractButton*>())
                choosers += isChooserButton(b) && b->isVisible();
        }
        EXPECT_GT(choosers, 0) << "no chooser seen";
        if (!c.box.isEmpty()) {
            // from the box Tab goes on to the next control, and F4 still opens the chooser
            press(Qt::Key_Tab, Qt::ControlModifier);
            ASSERT_EQ(w->tabs()->currentIndex(), 0);
            ASSERT_TRUE(tabTo(c.box, true));
            press(Qt::Key_F4);
            EXPECT_TRUE(w->partnerPanelOpen());
            press(Qt::Key_Escape);
        }
        w->close();
    }

    // the department field of 待退回单据查询: Tab goes from it to the search box
    TF_Bmth returns;
    activate(&returns);
    returns.tabs()->setCurrentIndex(3);
    QWidget* dept = returns.findChild<QWidget*>(QStringLiteral("tBmmc4"));
    dept->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), dept);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("tKey4"));
}

// A date field takes one Tab, Shift+Tab goes back out of it, Left and Right go from part to part.
TEST_F(KeyboardTest, ADateIsOneTabAndItsPartsAreLeftAndRight)
{
    TF_Cgjh w;
    activate(&w);
    press(Qt::Key_Tab, Qt::ControlModifier);
    press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(w.tabs()->currentIndex(), 2);
    auto* from = w.findChild<TDateEdit*>(QStringLiteral("tdate1"));
    auto* to = w.findChild<TDateEdit*>(QStringLiteral("tdate2"));
    from->setDate(QDate(2025, 12, 1));
    to->setDate(QDate(2025, 12, 31));
    ASSERT_TRUE(tabTo(QStringLiteral("tdate1")));
    auto selected = [] { return qobject_cast<QAbstractSpinBox*>(focused())->findChild<QLineEdit*>()->selectedText(); };
    EXPECT_EQ(selected(), QStringLiteral("2025"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), to) << "Tab stayed in the first date";
    press(Qt::Key_Tab);
    EXPECT_NE(focused(), to) << "Tab stayed in the second date";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), to);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focused(), from);

    // the parts, entered from behind at the day: day, month, year, and no further either way
    EXPECT_EQ(selected(), QStringLiteral("01"));
    for (const QString& part : {QStringLiteral("12"), QStringLiteral("2025"), QStringLiteral("2025")}) {
        press(Qt::Key_Left);
        EXPECT_EQ(selected(), part);
        EXPECT_EQ(focused(), from);
    }
    press(Qt::Key_Right);
    EXPECT_EQ(selected(), QStringLiteral("12"));
    type(QStringLiteral("11")); // (a whole month goes on to the day)
    for (const QString& part : {QStringLiteral("01"), QStringLiteral("11"), QStringLiteral("2025")}) {
        press(part == QStringLiteral("01") ? Qt::Key_Right : Qt::Key_Left);
        EXPECT_EQ(selected(), part);
    }
    type(QStringLiteral("2024"));
    press(Qt::Key_Tab);
    EXPECT_EQ(from->dateText(), QStringLiteral("2024-11-01"));
    EXPECT_EQ(focused(), to);
}

// Every Tab stop shows: in 系统参数 from the first Tab after Ctrl+Tab on; in 增加商品 the scan box
// comes before the name, model and maker it fills, not after 保存 and 退出.
TEST_F(KeyboardTest, EveryTabStopShowsAndTheScanBoxComesBeforeTheFieldsItFills)
{
    TF_Xtcs settings;
    activate(&settings);
    auto* pages = settings.findChild<QTabWidget*>(QStringLiteral("cxPage"));
    for (int page = 0; page < pages->count(); ++page) {
        SCOPED_TRACE(pages->tabText(page).toStdString());
        if (page > 0)
            press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(pages->currentIndex(), page);
        const QList<QWidget*> stops = tabRound();
        ASSERT_FALSE(stops.isEmpty());
        for (QWidget* s : stops)
            EXPECT_TRUE(showsItsFocus(s)) << describe(s).toStdString();
    }

    TF_Spxxgl list;
    activate(&list);
    KeyRunner run;
    run.on(QStringLiteral("F_Spxxgl_Add"), [](QDialog* d) {
        ASSERT_EQ(focusName(), QStringLiteral("g_name"));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focusName(), QStringLiteral("tewm"));
        // a scan fills the name and stays for the next one; Tab goes on to the name
        type(QStringLiteral("KB"));
        press(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("g_name"));
        const QList<QWidget*> stops = tabRound();
        QStringList names;
        for (QWidget* s : stops) {
            names << s->objectName();
            EXPECT_TRUE(showsItsFocus(s)) << describe(s).toStdString();
        }
        // (the round ends where it began, at the name)
        ASSERT_EQ(names.count(QStringLiteral("tewm")), 1) << names.join(QLatin1Char(' ')).toStdString();
        const int scanBox = names.indexOf(QStringLiteral("tewm"));
        EXPECT_EQ(names.value(scanBox - 1), QStringLiteral("g_sn")) << names.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(names.value(scanBox + 1), QStringLiteral("g_name"));
        press(Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    press(Qt::Key_F8);
    EXPECT_EQ(run.seen, QStringList{QStringLiteral("F_Spxxgl_Add")});
}

// 修改 on the pending tab of a department or production document captions the note "备         注："
// (the purchase's keeps "单据备注："); the caption stands beside the note it names.
TEST_F(KeyboardTest, TheDepartmentChangeOfDateCaptionsItsNote)
{
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    addOpening(QStringLiteral("A"), dayText(-30), 50, 4);
    (void)newReceipt(dayText(-1), kSupplier, {{QStringLiteral("A"), 1, 5}});
    struct Case
    {
        const char* name;
        std::function<TDocWindow*()> make;
        QString dialog, caption;
    };
    const QList<Case> cases = {
        {"部门领用", [] { return new TF_Bmly; }, QStringLiteral("F_ModiDateLy"), QStringLiteral("备         注：")},
        {"采购入库", [] { return new TF_Cgjh; }, QStringLiteral("F_ModiDateJh"), QStringLiteral("单据备注：")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TDocWindow> w(c.make());
        activate(w.get());
        if (QString(c.name) == QStringLiteral("部门领用")) {
            // one issue saved, pending
            KeyRunner lines;
            lines.on(QStringLiteral("F_Bmly_Add"), [](QDialog* d) {
                type(QStringLiteral("A"));
                press(Qt::Key_Return);
                press(Qt::Key_Return);
                if (d->isVisible())
                    press(Qt::Key_F5);
            });
            lines.on(QStringLiteral("F_Bmly_Sele"), [](QDialog* d) {
                type(QStringLiteral("3"));
                for (int i = 0; i < 10 && d->isVisible(); ++i)
                    press(Qt::Key_Return);
            });
            press(Qt::Key_F2);
            ASSERT_EQ(w->entryGrid()->rowCount(), 1);
            press(Qt::Key_F5);
        }
        press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(w->tabs()->currentIndex(), 1);
        ASSERT_GT(w->pendingGrid()->rowCount(), 0);
        KeyRunner run;
        run.on(c.dialog, [&c](QDialog* d) {
            auto* note = d->findChild<QPlainTextEdit*>(QStringLiteral("tnote"));
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(fieldNamedIn(d, QStringLiteral("备注")), note);
            QStringList captions;
            for (const QLabel* l : d->findChildren<QLabel*>())
                captions << l->text();
            EXPECT_TRUE(captions.contains(c.caption)) << captions.join(QLatin1Char('|')).toStdString();
            press(Qt::Key_Escape);
        });
        ASSERT_TRUE(tabTo(w->btn(QStringLiteral("btnChange"))->objectName()));
        press(Qt::Key_Space);
        EXPECT_EQ(run.seen, QStringList{c.dialog});
        w->close();
    }
}

// A window destroyed while shown, without close (a test that stopped half-way, the program's
// end): the focus leaving its changed date, a chooser open, does not reach the window's members,
// and the next window works on.
TEST_F(KeyboardTest, AWindowDestroyedWhileShownLeavesTheProgramSound)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto w = std::make_unique<TF_Cgjh>();
        activate(w.get());
        auto* date = w->findChild<TDateEdit*>(QStringLiteral("dateCg"));
        ASSERT_NE(date, nullptr);
        date->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Up);
        ASSERT_EQ(focused(), date);
        ASSERT_TRUE(tabTo(QStringLiteral("tghs"), true));
        press(Qt::Key_F4);
        EXPECT_TRUE(w->partnerPanelOpen());
        date->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        ASSERT_EQ(focused(), date);
        w.reset();

        TF_Bmly next;
        activate(&next);
        press(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(next.tabs()->currentIndex(), 1);
        next.close();
    }
}

// The report windows' and the query tabs' "▼" date menus are no Tab stops: Tab goes from one date
// to the other and on, and reaches both dates.
TEST_F(KeyboardTest, TabPassesTheDateMenusButReachesTheDates)
{
    struct Case
    {
        const char* name;
        std::function<QWidget*()> make;
        int tab; // the document window's tab (-1 a report window)
    };
    const QList<Case> cases = {
        {"入库统计", [] { return new TF_Rktj; }, -1},
        {"出库统计", [] { return new TF_Cktj; }, -1},
        {"单据查询", [] { return new TF_Djcx; }, -1},
        {"进销存汇总表", [] { return new TF_Jxchz; }, -1},
        {"发货对账单", [] { return new TF_Fhdzd; }, -1},
        {"采购入库查询", [] { return new TF_Cgjh; }, 2},
        {"部门领用综合查询", [] { return new TF_Bmly; }, 3},
        {"部门退回待退回单据查询", [] { return new TF_Bmth; }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> w(c.make());
        activate(w.get());
        QWidget* page = w.get();
        if (c.tab >= 0) {
            auto* doc = static_cast<TDocWindow*>(w.get());
            for (int i = 0; i < c.tab; ++i)
                press(Qt::Key_Tab, Qt::ControlModifier);
            ASSERT_EQ(doc->tabs()->currentIndex(), c.tab);
            page = doc->tabs()->currentWidget();
        }
        QList<QWidget*> dates;
        for (TDateEdit* d : page->findChildren<TDateEdit*>())
            if (d->isVisible())
                dates << d;
        int menus = 0;
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            menus += b->isVisible() && b->text() == QStringLiteral("▼");
        ASSERT_EQ(dates.size(), 2);
        ASSERT_EQ(menus, 1);
        dates.first()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focused(), dates.first());
        const QList<QWidget*> stops = tabRound();
        for (QWidget* s : stops) {
            const auto* b = qobject_cast<QAbstractButton*>(s);
            EXPECT_FALSE(b && b->text() == QStringLiteral("▼")) << describe(s).toStdString() << " is a Tab stop";
        }
        EXPECT_TRUE(stops.contains(dates.first()) && stops.contains(dates.last()));
        // from the first date Tab goes to the second
        ASSERT_FALSE(stops.isEmpty());
        EXPECT_EQ(stops.first(), dates.last()) << describe(stops.first()).toStdString();
    }
}

// The buttons a kind adds to the entry tab's row (材料套料领用, 添加赠品, 材料套料出库) are Tab stops
// where they stand among the frame's, left to right, before the lines and the totals.
// The sales line dialog's fields are Tab stops in the order they stand, row by row: 打折率, in the
// third row, before 确定(F5) and 退出(Esc) (it came after them), the order number, the cost and the
// picture button of the rows below it too; then the history and the buttons. The price chooser
// "…" is no stop.
TEST_F(KeyboardTest, TheSalesLineDialogTabsThroughItsFieldsAsTheyStand)
{
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    addOpening(QStringLiteral("A"), dayText(-30), 50, 4);
    // every field shown: discount, units, remark, part and order numbers, the amount, the cost
    for (const char* on : {"cs_jhzk", "cs_fzdw", "cs_possk", "cs_cs021", "cs_xgdj", "cs_cs002"})
        setParam(QLatin1String(on), 1);
    TF_Spxs_Sele d(TSaleLineMode::BasketAdd, QStringLiteral("A"), 0, TSaleTarget{kCustomer, dayText(0)}, nullptr);
    d.init();
    activate(&d);
    ASSERT_EQ(focusName(), QStringLiteral("tsl")) << "it opens on the quantity";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), QStringLiteral("tgsj"));
    QStringList walked{focusName()};
    for (QWidget* stop : tabRound()) {
        // the history takes the focus in its view
        const auto* grid = qobject_cast<const TGrid*>(stop->parentWidget());
        walked << (grid ? grid->objectName() : stop->objectName());
    }
    const QStringList expected = {QStringLiteral("tgsj"), QStringLiteral("tsl"),  QStringLiteral("comDw"),
                                  QStringLiteral("tzje"), QStringLiteral("tnote"), QStringLiteral("tlh"),
                                  QStringLiteral("tdzl"), QStringLiteral("tkhdh"), QStringLiteral("tcbj"),
                                  QStringLiteral("btnPic"), QStringLiteral("cxGridLs"), QStringLiteral("btnOK"),
                                  QStringLiteral("btnCancel"), QStringLiteral("tgsj")};
    EXPECT_EQ(walked, expected) << "Tab walked " << walked.join(QLatin1Char(' ')).toStdString();
    d.reject();
}

TEST_F(KeyboardTest, TheEntryTabsButtonsAreTabStopsInTheirRowsOrder)
{
    setParam(QStringLiteral("cs_wxzf"), 1);
    setParam(QStringLiteral("cs_mchid"), QStringLiteral("1900000001"));
    setParam(QStringLiteral("cs_key"), QStringLiteral("k"));
    struct Case
    {
        const char* name;
        std::function<TDocWindow*()> make;
        QStringList added; // the kind's own buttons of the row
    };
    const QList<Case> cases = {
        {"部门领用", [] { return new TF_Bmly; }, {QStringLiteral("btnAddNew")}},
        {"商品销售", [] { return new TF_Spxs; }, {QStringLiteral("btnTlck"), QStringLiteral("btnZp"), QStringLiteral("btnWxfk")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TDocWindow> w(c.make());
        activate(w.get());
        QPushButton* first = w->btn(QStringLiteral("btnOldGoods"));
        ASSERT_TRUE(first->isEnabled());
        // the row's buttons that take the focus, by their place from the left
        QList<QWidget*> row;
        for (QPushButton* b : first->parentWidget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            if (b->isVisible() && b->isEnabled() && b->y() == first->y() && (b->focusPolicy() & Qt::TabFocus))
                row << b;
        std::sort(row.begin(), row.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        for (const QString& name : c.added)
            ASSERT_TRUE(row.contains(w->btn(name))) << name.toStdString() << " not in the row";
        ASSERT_EQ(row.first(), first);

        first->setFocus(Qt::TabFocusReason);
        QList<QWidget*> stops = tabRound();
        stops.prepend(first);
        QStringList walked;
        for (QWidget* s : stops.mid(0, row.size()))
            walked << s->objectName();
        QStringList expected;
        for (QWidget* b : row)
            expected << b->objectName();
        EXPECT_EQ(walked, expected) << "Tab walked " << walked.join(QLatin1Char(' ')).toStdString();
        w->close();
    }
}
