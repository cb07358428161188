// The figures a clerk types, and what the number fields say about them: after a question of a
// line dialog answered 否 the field to mend has the focus with its figure selected, so the next
// figure replaces it (9, not 509); the hint of a number field shows only for a key that field
// refused, never after a scan or a valid figure. Every key goes where the focus is
// (keyboard_kit.h); questions and messages are boxes that take the activation while they show.
#include "keyboard_kit.h"

#include "core/documents/sales.h"
#include "core/ui/columnformat.h"
#include "forms/docwindow.h"
#include "forms/linedialog.h"
#include "inbound/cgjh.h"
#include "inbound/cgth.h"
#include "outbound/bmly.h"
#include "outbound/bmlydialogs.h"
#include "outbound/bmth.h"
#include "outbound/salesgift.h"
#include "outbound/spxs.h"
#include "widgets/grid.h"

#include <QLineEdit>
#include <QToolTip>
#include <memory>
#include <string>
#include <utility>

using namespace kbd;

namespace {

// Every hint that shows while it lives (a hint already showing is closed first, so that each one
// is seen as it opens).
class HintWatch : public QObject
{
public:
    HintWatch()
    {
        closeHints();
        qApp->installEventFilter(this);
    }
    ~HintWatch() override { closeHints(); }
    QStringList shown;

    static void closeHints()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel"))
                w->hide();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->inherits("QTipLabel"))
            shown << QToolTip::text();
        return false;
    }
};

// One line dialog that asks before it saves its line: the figures typed (field, text) before F5,
// the answers to its questions (the last one 否), and the field it must go back to.
struct DeclineCase
{
    const char* name;
    std::function<TLineDialog*()> open;
    QList<std::pair<QString, QString>> typed;
    QList<bool> answers;
    QString question;
    QString mend;
};

const QString kGoods = QStringLiteral("A");
const QString kStockAsked = QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?");

std::string joined(const QStringList& texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// What the focused field holds.
std::string focusedText()
{
    const auto* e = qobject_cast<const QLineEdit*>(focused());
    return e ? e->text().toStdString() : std::string("<no field>");
}

TSaleTarget saleTarget()
{
    return {kCustomer, dayText(0)};
}

} // namespace

// 商品销售, as the clerk met it: 50 with 43 in stock, 否 to the question, then 9 is 9.
TEST_F(KeyboardTest, ADeclinedStockQuestionOfASaleLeavesTheQuantitySelected)
{
    TWindowedPrompt boxes;
    PromptScope scope(&boxes);
    goods(kGoods, 5, 9, QStringLiteral("6901"));
    addOpening(kGoods, dayText(-30), 43, 3.5);
    TF_Spxs w;
    activate(&w);
    KeyRunner run;
    run.on(QStringLiteral("F_Spxs_Add"), [](QDialog* d) {
        type(kGoods);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        if (d->isVisible())
            press(Qt::Key_F5);
    });
    run.on(QStringLiteral("F_Spxs_Sele"), [&boxes](QDialog* d) {
        ASSERT_EQ(focusName(), QStringLiteral("tsl"));
        type(QStringLiteral("50"));
        boxes.answers = {false};
        press(Qt::Key_F5);
        ASSERT_EQ(boxes.questions, QStringList{kStockAsked});
        boxes.giveBack();
        ASSERT_TRUE(d->isVisible());
        EXPECT_EQ(focusName(), QStringLiteral("tsl"));
        type(QStringLiteral("9"));
        EXPECT_EQ(focusedText(), "9") << "the declined 50 was typed on";
        // and again: 7 then 2 after a second 否 is 2
        type(QStringLiteral("0"));
        boxes.answers = {false};
        press(Qt::Key_F5);
        boxes.giveBack();
        type(QStringLiteral("7"));
        type(QStringLiteral("2"));
        EXPECT_EQ(focusedText(), "72");
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("9"));
        press(Qt::Key_F5);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    });
    press(Qt::Key_F2);
    ASSERT_EQ(run.seen, (QStringList{QStringLiteral("F_Spxs_Add"), QStringLiteral("F_Spxs_Sele")}));
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);
    EXPECT_EQ(w.entryGrid()->text(0, QStringLiteral("ls_sl")), QStringLiteral("9"));
    execSql(QStringLiteral("delete from jxc_lsxssp"));
    w.entryGrid()->close();
}

// Every line dialog that asks a question before it saves its line: declined, the field the
// question is about (the quantity for the stock, the price for a price below the cost) has the
// focus with its figure selected. (The lines of 采购入库, 生产入库, 销售退货, 部门退回 and 库存盘点
// ask nothing before they save: a figure they cannot take is refused.)
TEST_F(KeyboardTest, EveryDeclinedQuestionOfALineDialogLeavesTheFieldToMendSelected)
{
    goods(kGoods, 5, 9, QStringLiteral("6901"));
    addOpening(kGoods, dayText(-30), 43, 5);
    setParam(QStringLiteral("cs_kc"), 1); // a shortage is asked, not refused
    const QString qty = QStringLiteral("tsl");
    const QString salePrice = QStringLiteral("tgsj");
    const QList<DeclineCase> cases = {
        {"sale: the stock",
         [] { return new TF_Spxs_Sele(TSaleLineMode::BasketAdd, kGoods, 0, saleTarget(), nullptr); },
         {{qty, QStringLiteral("50")}}, {false}, kStockAsked, qty},
        {"sale: below the average purchase price",
         [] { return new TF_Spxs_Sele(TSaleLineMode::BasketAdd, kGoods, 0, saleTarget(), nullptr); },
         {{qty, QStringLiteral("2")}, {salePrice, QStringLiteral("4")}}, {false},
         QStringLiteral("打折后售价小于进价，继续销售吗?"), salePrice},
        {"sale: below the cost price",
         [] { return new TF_Spxs_Sele(TSaleLineMode::BasketAdd, kGoods, 0, saleTarget(), nullptr); },
         {{qty, QStringLiteral("2")}, {salePrice, QStringLiteral("4")}}, {true, false},
         QStringLiteral("该商品销售价格低于其成本价格，是否继续销售?"), salePrice},
        {"gift line: the stock",
         [] { return new TF_Spxs_Sele2(TSaleLineMode::BasketAdd, kGoods, 0, saleTarget(), nullptr); },
         {{qty, QStringLiteral("50")}}, {false},
         QStringLiteral("库存数量小于赠送数量，赠送后将产生负库存，继续赠送吗?"), qty},
        {"department issue: the stock",
         [] { return new TF_Bmly_Sele(TLineTarget::NewBasketRow, kGoods, 0, dayText(0), nullptr); },
         {{qty, QStringLiteral("50")}}, {false}, kStockAsked, qty},
        {"purchase return: the stock",
         [] { return new TF_Cgth_Sele(TLineTarget::NewBasketRow, kGoods, 0, kSupplier, nullptr); },
         {{qty, QStringLiteral("50")}}, {false},
         QStringLiteral("库存数量小于退货数量，退货后将产生负库存，继续退货吗?"), qty},
    };
    for (const DeclineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TWindowedPrompt boxes;
        PromptScope scope(&boxes);
        const std::unique_ptr<TLineDialog> d(c.open());
        d->init();
        activate(d.get());
        ASSERT_EQ(focusName(), qty);
        for (const auto& [field, text] : c.typed) {
            ASSERT_TRUE(tabTo(field)) << field.toStdString();
            type(text);
            ASSERT_EQ(focusedText(), text.toStdString());
        }
        boxes.answers = c.answers;
        press(Qt::Key_F5);
        ASSERT_EQ(boxes.questions.value(boxes.questions.size() - 1).toStdString(), c.question.toStdString())
            << joined(boxes.questions);
        EXPECT_EQ(joined(boxes.messages), "");
        boxes.giveBack();
        ASSERT_TRUE(d->isVisible()) << "the declined line was saved";
        EXPECT_EQ(focusName().toStdString(), c.mend.toStdString());
        type(QStringLiteral("9"));
        EXPECT_EQ(focusedText(), "9") << "the declined figure was typed on";
        d->hide();
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf")).toInt(), 0);
    }
}

// A scan in 采购入库 and 部门领用, with the amounts shown and for a clerk whose role hides them:
// no number field says anything; a letter typed into one still does.
TEST_F(KeyboardTest, AScanShowsNoHintOfTheNumberFields)
{
    goods(kGoods, 5, 9, QStringLiteral("6901"));
    addOpening(kGoods, dayText(-30), 43, 5);
    struct Window
    {
        const char* name;
        std::function<TDocWindow*()> open;
        QString lines;
    };
    const QList<Window> windows = {
        {"采购入库", [] { return new TF_Cgjh; }, QStringLiteral("jxc_jhsp")},
        {"部门领用", [] { return new TF_Bmly; }, QStringLiteral("jxc_bmlysp")},
    };
    for (const bool amountsSeen : {true, false}) {
        gSession.canSeeJj = amountsSeen;
        for (const Window& c : windows) {
            SCOPED_TRACE(std::string(c.name) + (amountsSeen ? "" : ", amounts hidden"));
            const std::unique_ptr<TDocWindow> w(c.open());
            activate(w.get());
            HintWatch hints;
            scanKeys(QStringLiteral("6901"));
            scanKeys(QStringLiteral("6901"));
            EXPECT_EQ(joined(prompt.messages), "");
            EXPECT_EQ(w->entryGrid()->rowCount(), 1);
            EXPECT_EQ(focusName(), QStringLiteral("tSptm"));
            EXPECT_EQ(joined(hints.shown), "");
            if (amountsSeen) {
                // a letter in the amount paid is refused, and said (部门领用's total there is
                // read only)
                auto* paid = w->findChild<TCurrencyEdit*>(QStringLiteral("tsfje"));
                ASSERT_NE(paid, nullptr);
                if (paid->isVisible() && !paid->isReadOnly()) {
                    ASSERT_TRUE(tabTo(QStringLiteral("tsfje")));
                    type(QStringLiteral("x"));
                    EXPECT_EQ(hints.shown.value(0).left(4).toStdString(), "只能输入") << joined(hints.shown);
                }
            }
            execSql(QStringLiteral("delete from ") + c.lines);
            w->entryGrid()->close();
        }
    }
}

// 部门退回's line dialog: a valid 6 says nothing; a letter is refused and says so.
TEST_F(KeyboardTest, AValidFigureShowsNoHintAndALetterDoes)
{
    addGoods(QStringLiteral("G1"), QStringLiteral("扳手"), 5);
    addOpening(QStringLiteral("G1"), dayText(-20), 500, 5);
    const QString issue = auditedDeptIssue(dayText(-3), {DocLine(QStringLiteral("G1"), 10, 0, 12)});
    const qint64 line = getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=?"), {issue}).toLongLong();
    for (const bool amountsSeen : {true, false}) {
        SCOPED_TRACE(amountsSeen ? "amounts shown" : "amounts hidden");
        gSession.canSeeJj = amountsSeen;
        TF_Bmth_Sele d(TLineTarget::NewBasketRow, line, 0, nullptr);
        d.init();
        activate(&d);
        ASSERT_EQ(focusName(), QStringLiteral("tsl"));
        HintWatch hints;
        type(QStringLiteral("6"));
        EXPECT_EQ(d.qtyEdit()->text(), QStringLiteral("6"));
        EXPECT_EQ(joined(hints.shown), "");
        type(QStringLiteral("x"));
        EXPECT_EQ(d.qtyEdit()->text(), QStringLiteral("6"));
        ASSERT_EQ(hints.shown.size(), 1) << joined(hints.shown);
        EXPECT_EQ(hints.shown.value(0).left(4).toStdString(), "只能输入") << joined(hints.shown);
        // and the price, typed into: 4 says nothing, a letter does
        if (amountsSeen) {
            hints.shown.clear();
            HintWatch::closeHints();
            ASSERT_TRUE(tabTo(QStringLiteral("tgpjjj"), true));
            type(QStringLiteral("4"));
            EXPECT_EQ(joined(hints.shown), "");
            type(QStringLiteral("y"));
            EXPECT_EQ(hints.shown.size(), 1) << joined(hints.shown);
        }
        d.hide();
    }
}
