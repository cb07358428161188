// The list window and the edit dialogs from field tables, on a small table of their own: what
// every maintenance window built on them does.
#include "common/accountdb.h"

#include "core/db/dialect.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/db/sqlquery.h"
#include "forms/fieldtable.h"
#include "forms/listwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// The "core" of the fixture table: the statements a window of ours would call.
TSelect thingList()
{
    // The select carries t_used although no column shows it, because deleteRefusal reads it
    // through currentText. Ordering by id keeps the rows in insert order, T001 to T030, which the
    // tests rely on for the first row. Naming kit_thing in tables is what the change-notice test
    // relies on: a committed write to kit_thing rereads the list, while a notice for jxc_dept does
    // not.
    TSelect s;
    s.sql = QStringLiteral("select id,t_sn,t_name,t_price,t_used,t_kind from kit_thing");
    s.order = {{QStringLiteral("id")}};
    s.tables = {QStringLiteral("kit_thing")};
    return s;
}

// An id below zero inserts a new row; any other id updates that row. The duplicate-name check
// leaves out the row's own id, so saving a row with its name unchanged is not refused. With id -1,
// every row is compared. For example, adding the name 物品3 while row 3 holds it returns the
// refusal, and nothing is written.
TOutcome saveThing(qint64 id, const TRecord& values)
{
    // The lookup yields a value only when some other row already has this name. In that case the
    // refusal returns before the write unit is opened.
    if (PreparedSql(QStringLiteral("select 1 from kit_thing where t_name=? and id<>?"))
            .optional<int>({values.value(QStringLiteral("t_name")), id}))
        return TOutcome::refused(QStringLiteral("名称不能重复！"));
    // The insert or update runs inside a write unit named for kit_thing. The change-notice test
    // shows that committing such a unit makes an open list of kit_thing read itself again.
    TWriteUnit w({QStringLiteral("kit_thing")});
    if (id < 0)
        insertRecord(QStringLiteral("kit_thing"), values);
    else
        updateRecord(QStringLiteral("kit_thing"), values, QStringLiteral("id=?"), {id});
    w.commit();
    return TOutcome::ok();
}

// These settings go with what the tests check. tsn and tname have both flags set; both are
// required, and typed quotes in tname become full-width. The price keeps 2 decimals, so 12.345 is
// stored as 12.35, and it ranges from 0 to 9999.99. The choice stores the index, so 特殊 saves 1.
// The check stores 1 when it is ticked.
const QList<TField> kThingFields = {
    {QStringLiteral("tsn"), QStringLiteral("t_sn"), QStringLiteral("编号："), TFieldKind::Text, 8, true, true},
    {QStringLiteral("tname"), QStringLiteral("t_name"), QStringLiteral("名称："), TFieldKind::Text, 16, true, true,
     QStringLiteral("名称不能为空！")},
    {QStringLiteral("tprice"), QStringLiteral("t_price"), QStringLiteral("单价："), TFieldKind::Number, 2, false, false,
     QString(), {}, 0, 9999.99, QStringLiteral("￥")},
    {QStringLiteral("comKind"), QStringLiteral("t_kind"), QStringLiteral("类别："), TFieldKind::Choice, 0, false, false,
     QString(), {QStringLiteral("普通"), QStringLiteral("特殊")}},
    {QStringLiteral("chkUsed"), QStringLiteral("t_used"), QStringLiteral("已使用"), TFieldKind::Check},
};

// An edit dialog built entirely from kThingFields. Its title is 增加 for a new row (id below zero)
// and 修改 otherwise; the modify test checks the second title.
class TF_ThingEdit : public TEditDialog
{
public:
    // The base takes the object name, the title, a caption and the field table. m_id is kept so
    // that save can pass it to saveThing.
    TF_ThingEdit(qint64 id, QWidget* parent)
        : TEditDialog({QStringLiteral("F_Thing_Edit"), id < 0 ? QStringLiteral("增加") : QStringLiteral("修改"),
                       QStringLiteral("信息"), kThingFields},
                      parent),
          m_id(id)
    {
        // For a new row the id is -1, which this select does not find in the fixture table, so the
        // fields keep their empty defaults. Otherwise the stored row fills the controls; the
        // modify test checks that row 20 loads 物品20 at 30.0.
        if (const auto r = readRecord(QStringLiteral("select * from kit_thing where id=?"), {id}))
            m_fields.load(*r);
    }

protected:
    // The dialog hands over the field values it has collected. The tests show that a refused
    // outcome leaves the dialog open and the dialog's result not Accepted.
    TOutcome save(const TRecord& values) override { return saveThing(m_id, values); }

private:
    // This is -1 for a row being added, or the key of the row being modified.
    qint64 m_id;
};

// A maintenance list over kit_thing. Its hooks open the edit dialog, refuse the deletion of used
// rows and delete by key.
class TF_Things : public TListWindow
{
public:
    // The t_sn column has a Count footer, so with 30 rows the footer reads 数量：30. The clear button
    // goes in at index 3, among the standard maintenance buttons, and is tied to the role column
    // qtcz. The rights test shows it hidden for a role whose qtcz is fifteen 1s. The quick search
    // matches t_name and t_sn.
    static TListSpec makeSpec()
    {
        TListSpec s;
        s.objectName = QStringLiteral("F_Things");
        s.caption = QStringLiteral("物品");
        s.columns = {{QStringLiteral("t_sn"), QStringLiteral("编号"), 80, TGrid::ColumnKind::Text, nullptr,
                      TGrid::FooterKind::Count, QStringLiteral("数量：")},
                     {QStringLiteral("t_name"), QStringLiteral("名称"), 160},
                     {QStringLiteral("t_price"), QStringLiteral("单价"), 80, TGrid::ColumnKind::Number}};
        s.query = &thingList;
        s.buttons = maintenanceButtons();
        s.buttons.insert(3, {QStringLiteral("btn_Clear"), QStringLiteral("清空"), TListButton::Role::Other, 0,
                             QStringLiteral("qtcz"), 16});
        s.search.fields = {QStringLiteral("t_name"), QStringLiteral("t_sn")};
        s.search.label = QStringLiteral("查询：");
        s.deleteQuestion = QStringLiteral("确定删除吗？");
        return s;
    }
    // The whole spec is built before the base constructor runs, so the list starts out with its
    // columns, buttons and query.
    TF_Things() : TListWindow(makeSpec()) {}

protected:
    // The return value is the key of the row the list should land on after it reads again. An
    // empty QVariant means the dialog was cancelled. max(id) is taken as the new row, because the
    // ids come from an autoincrement column; the add test finds X1 current afterwards.
    QVariant addRow() override
    {
        TF_ThingEdit dlg(-1, this);
        if (execDialog(&dlg) != QDialog::Accepted)
            return {};
        return PreparedSql(QStringLiteral("select max(id) from kit_thing")).value();
    }
    // The dialog opens at the current key. The modify test shows the list rereads and stays on the
    // same key, with the changed name shown.
    void modifyRow() override
    {
        TF_ThingEdit dlg(currentKey().toLongLong(), this);
        execDialog(&dlg);
    }
    // Only rows whose t_used reads "1" are refused; in the fixture that is only T002. The delete
    // test shows that a refusal appears as a message and no question is asked.
    TOutcome deleteRefusal() override
    {
        return currentText(QStringLiteral("t_used")) == QLatin1String("1") ? TOutcome::refused(QStringLiteral("已使用，不能删除！"))
                                                                           : TOutcome::ok();
    }
    // The delete test shows this runs only after the delete question is answered yes. A first
    // answer of no leaves all 30 rows.
    void deleteRow() override
    {
        TWriteUnit w({QStringLiteral("kit_thing")});
        PreparedSql(QStringLiteral("delete from kit_thing where id=?")).exec({currentKey()});
        w.commit();
    }
};

// Each test starts from a fresh account database with a kit_thing table of 30 rows and an
// activated list. Prompts go to a scripted prompt that records messages and questions and hands
// out answers.
class FormsKitTest : public AccountDbTest
{
protected:
    // The prompt scope is set up before anything can show a message. Row i gets t_sn T plus i
    // padded to three digits (T001), the name 物品i and the price i*1.5, so T020 costs 30.0 and T030
    // costs the most at 45.0. Only row 2 has t_used set.
    void SetUp() override
    {
        AccountDbTest::SetUp();
        scope = std::make_unique<PromptScope>(&prompt);
        execSql(QStringLiteral("create table kit_thing (id integer primary key autoincrement, t_sn text, t_name text, "
                               "t_price real, t_used integer default 0, t_kind integer default 0)"));
        for (int i = 1; i <= 30; ++i)
            execSql(QStringLiteral("insert into kit_thing (t_sn,t_name,t_price,t_used) values (?,?,?,?)"),
                    {QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("物品%1").arg(i), i * 1.5, i == 2 ? 1 : 0});
        // formActivate is what reads the list. The list is made after the rows are inserted, so
        // its first reading already has all 30.
        list = std::make_unique<TF_Things>();
        list->formActivate();
    }
    // Teardown runs in reverse of setup: the list goes first, then the prompt scope, then the
    // database.
    void TearDown() override
    {
        list.reset();
        scope.reset();
        AccountDbTest::TearDown();
    }
    // Finds a descendant control by object name. If none exists, it records a failed expectation
    // naming the control and returns null.
    template <class T>
    static T* child(const QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << "no control " << name;
        return c;
    }
    // Runs the dialog the list opens: fill, then OK; returns whether it closed saved.
    bool runEdit(const std::function<void()>& open, const std::function<void(TF_ThingEdit*)>& fill)
    {
        // The dialog runner takes the place of showing the dialog modally. It fills the fields,
        // clicks OK and returns the dialog's result as the exec result. When a required field is
        // empty or the save is refused, the OK click does not accept, so accepted stays false.
        bool accepted = false;
        DialogRunnerScope run([&](QDialog* d) {
            auto* dlg = dynamic_cast<TF_ThingEdit*>(d);
            EXPECT_NE(dlg, nullptr);
            fill(dlg);
            child<QPushButton>(d, "btnOK")->click();
            accepted = d->result() == QDialog::Accepted;
            return d->result();
        });
        // open is whichever list action creates the dialog. The runner scope must already exist
        // when it runs.
        open();
        return accepted;
    }
    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> scope;
    std::unique_ptr<TF_Things> list;
};

// Checks what an opened list shows: 30 rows with T001 current, the count footer, and the minimum
// button width. btnSearch2 is held only to a width of at least zero.
TEST_F(FormsKitTest, ListOpensWithItsColumnsFooterAndFirstRow)
{
    EXPECT_EQ(list->objectName(), QStringLiteral("F_Things"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("物品"));
    EXPECT_EQ(list->rowCount(), 30);
    EXPECT_EQ(list->currentText(QStringLiteral("t_sn")), QStringLiteral("T001"));
    EXPECT_EQ(list->grid()->footerText(QStringLiteral("t_sn")), QStringLiteral("数量：30"));
    for (const char* name : {"btn_Add", "btn_Modi", "btn_Dele", "btn_Exit", "btnSearch2"})
        EXPECT_GE(child<QPushButton>(list.get(), name)->minimumWidth(), name == std::string("btnSearch2") ? 0 : kButtonMinWidth);
}

// The values entered are read back from the table: the price rounded to 2 decimals, the choice
// index, and the tick as 1. The list reads 31 rows and lands on X1 through the key that addRow
// returns.
TEST_F(FormsKitTest, AddSavesThroughTheFieldTableAndFindsTheNewRow)
{
    ASSERT_TRUE(runEdit([this] { list->btnAddClick(); }, [](TF_ThingEdit* d) {
        d->fields().control<QLineEdit>(QStringLiteral("tsn"))->setText(QStringLiteral("X1"));
        d->fields().control<QLineEdit>(QStringLiteral("tname"))->setText(QStringLiteral("新物品"));
        d->fields().control<QDoubleSpinBox>(QStringLiteral("tprice"))->setValue(12.345);
        d->fields().control<QComboBox>(QStringLiteral("comKind"))->setCurrentIndex(1);
        d->fields().control<QCheckBox>(QStringLiteral("chkUsed"))->setChecked(true);
    }));
    const auto r = readRecord(QStringLiteral("select * from kit_thing where t_sn='X1'"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text(QStringLiteral("t_name")), QStringLiteral("新物品"));
    EXPECT_EQ(r->text(QStringLiteral("t_price")), QStringLiteral("12.35")); // two decimals
    EXPECT_EQ(r->text(QStringLiteral("t_kind")), QStringLiteral("1"));
    EXPECT_EQ(r->text(QStringLiteral("t_used")), QStringLiteral("1"));
    EXPECT_EQ(list->rowCount(), 31);
    EXPECT_EQ(list->currentText(QStringLiteral("t_sn")), QStringLiteral("X1"));
    EXPECT_EQ(list->grid()->footerText(QStringLiteral("t_sn")), QStringLiteral("数量：31"));
}

// Sorting by price descending reads the rows again in that order, so T030 (45.0) comes first and
// T001 (1.5) last. Sorting with an empty field returns to the select's own order by id.
TEST_F(FormsKitTest, AHeaderSortReadsTheListAgainInThatOrder)
{
    list->grid()->sortBy(QStringLiteral("t_price"), Qt::DescendingOrder);
    EXPECT_EQ(list->rowCount(), 30);
    EXPECT_EQ(list->grid()->text(0, QStringLiteral("t_sn")), QStringLiteral("T030"));
    EXPECT_EQ(list->grid()->text(29, QStringLiteral("t_sn")), QStringLiteral("T001"));
    EXPECT_EQ(list->list()->effectiveOrder().first().field, QStringLiteral("t_price"));
    list->grid()->sortBy(QString()); // back to the list's own order
    EXPECT_EQ(list->grid()->text(0, QStringLiteral("t_sn")), QStringLiteral("T001"));
}

// Each case needs its own message and must write nothing. Blanks only in the name count as empty,
// and a duplicate name brings saveThing's refusal.
TEST_F(FormsKitTest, RequiredFieldsAndRefusalsKeepTheDialogOpen)
{
    const struct
    {
        const char* sn;
        const char* name;
        const char* message;
    } cases[] = {
        {"", "甲", "编号必须填写！"},       // the caption's own text
        {"X2", "  ", "名称不能为空！"},     // a text of its own; blanks count as empty
        {"X2", "物品3", "名称不能重复！"}, // the save's refusal
    };
    // Each case starts with a cleared message list, so exactly one message per case is expected.
    for (const auto& c : cases) {
        prompt.messages.clear();
        EXPECT_FALSE(runEdit([this] { list->btnAddClick(); }, [&](TF_ThingEdit* d) {
            d->fields().setValue(QStringLiteral("tsn"), QString::fromUtf8(c.sn));
            d->fields().setValue(QStringLiteral("tname"), QString::fromUtf8(c.name));
        })) << c.message;
        EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.message)});
    }
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from kit_thing")), QStringLiteral("30"));
    EXPECT_EQ(list->currentText(QStringLiteral("t_sn")), QStringLiteral("T001"));
}

// Row 20 loads its stored name and the price 20*1.5. After the change the list finds the row again
// by its key, not by its position.
TEST_F(FormsKitTest, ModifyLoadsTheRowAndFindsItAgainByKey)
{
    ASSERT_TRUE(list->locate(QStringLiteral("t_sn"), QStringLiteral("T020")));
    ASSERT_TRUE(runEdit([this] { list->btnModiClick(); }, [](TF_ThingEdit* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改"));
        EXPECT_EQ(d->fields().value(QStringLiteral("tname")).toString(), QStringLiteral("物品20"));
        EXPECT_DOUBLE_EQ(d->fields().value(QStringLiteral("tprice")).toDouble(), 30.0);
        d->fields().setValue(QStringLiteral("tname"), QStringLiteral("改过"));
    }));
    EXPECT_EQ(getSqlValue(QStringLiteral("select t_name from kit_thing where t_sn='T020'")), QStringLiteral("改过"));
    EXPECT_EQ(list->currentText(QStringLiteral("t_sn")), QStringLiteral("T020"));
    EXPECT_EQ(list->currentText(QStringLiteral("t_name")), QStringLiteral("改过"));

    // a double click modifies too
    int opened = 0;
    // A rejected result is enough here; the check is only that a double click opened the modify
    // dialog once.
    DialogRunnerScope run([&](QDialog*) {
        ++opened;
        return int(QDialog::Rejected);
    });
    emit list->grid()->rowDoubleClicked(list->grid()->currentRow());
    EXPECT_EQ(opened, 1);
}

// T002 is the only used row, so it is refused without a question. For T003 the scripted answers
// are no and then yes: the first click leaves 30 rows, and the second deletes the row and leaves
// 29.
TEST_F(FormsKitTest, DeleteShowsTheRefusalOrAsksFirst)
{
    ASSERT_TRUE(list->locate(QStringLiteral("t_sn"), QStringLiteral("T002")));
    list->btnDeleClick();
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("已使用，不能删除！")});
    EXPECT_TRUE(prompt.questions.isEmpty());

    ASSERT_TRUE(list->locate(QStringLiteral("t_sn"), QStringLiteral("T003")));
    prompt.answers = {false, true};
    list->btnDeleClick();
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from kit_thing")), QStringLiteral("30"));
    list->btnDeleClick();
    EXPECT_EQ(prompt.questions, (QStringList{QStringLiteral("确定删除吗？"), QStringLiteral("确定删除吗？")}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from kit_thing where t_sn='T003'")), QStringLiteral("0"));
    EXPECT_EQ(list->rowCount(), 29);
}

TEST_F(FormsKitTest, QuickSearchAndTheTypedCharacterFilter)
{
    // The list is shown, because F2 reaches the search only through a button that is visible.
    list->show(); // F2 clicks a button that is shown
    auto* key = list->searchEdit();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->objectName(), QStringLiteral("tkey"));
    const struct
    {
        const char* key;
        int rows;
    } cases[] = {{"物品1", 11}, {"t01", 10}, {"  ", 30}, {"zzz", 0}, {"T0_1", 0}};
    for (const auto& c : cases) {
        key->setText(QString::fromUtf8(c.key));
        QTest::keyClick(list.get(), Qt::Key_F2);
        EXPECT_EQ(list->rowCount(), c.rows) << c.key;
        EXPECT_EQ(list->grid()->footerText(QStringLiteral("t_sn")), QStringLiteral("数量：%1").arg(c.rows));
    }
    key->clear();
    key->setFocus();
    // quote and percent go in as the names are stored (safeText's full-width forms), ^ not at all
    QTest::keyClicks(key, QStringLiteral("a'b%c^"));
    EXPECT_EQ(key->text(), QStringLiteral("a‘b％c"));

    // the edit dialog's filtered fields change them as well, the others keep them
    DialogRunnerScope run([](QDialog* d) {
        auto* dlg = dynamic_cast<TF_ThingEdit*>(d);
        QTest::keyClicks(dlg->fields().control<QLineEdit>(QStringLiteral("tname")), QStringLiteral("x'y"));
        EXPECT_EQ(dlg->fields().value(QStringLiteral("tname")).toString(), QStringLiteral("x‘y"));
        return int(QDialog::Rejected);
    });
    list->btnAddClick();
}

// Return in the list's search box leaves the list open, and Escape closes it. In the edit dialog,
// Return moves the focus from tsn to tname without closing, and Escape closes the dialog as
// rejected.
TEST_F(FormsKitTest, EnterNeverClosesEscDoesAndEnterMovesOnInEditDialogs)
{
    list->show();
    QApplication::setActiveWindow(list.get());
    list->searchEdit()->setFocus();
    QTest::keyClick(list->searchEdit(), Qt::Key_Return);
    EXPECT_TRUE(list->isVisible());
    QTest::keyClick(list->searchEdit(), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());

    // A dialog with no parent and id -1, shown directly rather than through the runner, so real
    // key events reach it.
    TF_ThingEdit dlg(-1, nullptr);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    auto* sn = dlg.fields().control<QLineEdit>(QStringLiteral("tsn"));
    sn->setFocus();
    QTest::keyClick(sn, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dlg.fields().control(QStringLiteral("tname")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// The right is read again at each activation. A role whose qtcz is fifteen 1s hides the clear
// button; switching back to role 100001 shows it again.
TEST_F(FormsKitTest, ButtonsWithARightShowOnlyWithIt)
{
    auto* clear = child<QPushButton>(list.get(), "btn_Clear");
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,qtcz) values ('100002','查看','111111111111111')"));
    gSession.r_sn = QStringLiteral("100002");
    list->formActivate();
    EXPECT_TRUE(clear->isHidden());
    gSession.r_sn = QStringLiteral("100001");
    list->formActivate();
    EXPECT_FALSE(clear->isHidden());
}

// Saving through saveThing stands in for another window writing to kit_thing. The list reads 31
// rows and stays on T010.
TEST_F(FormsKitTest, AChangeNoticeReReadsTheListAndKeepsTheRow)
{
    ASSERT_TRUE(list->locate(QStringLiteral("t_sn"), QStringLiteral("T010")));
    // another window changed the table
    ASSERT_TRUE(saveThing(-1, [] {
        TRecord r;
        r.set(QStringLiteral("t_sn"), QStringLiteral("Z9"));
        r.set(QStringLiteral("t_name"), QStringLiteral("别处加的"));
        return r;
    }()));
    EXPECT_EQ(list->rowCount(), 31);
    EXPECT_EQ(list->currentText(QStringLiteral("t_sn")), QStringLiteral("T010"));
    // a notice about another table reads nothing
    execSql(QStringLiteral("insert into kit_thing (t_sn) values ('silent')"));
    TChangeNotices::post({QStringLiteral("jxc_dept")});
    EXPECT_EQ(list->rowCount(), 31);
}

// A list whose search gathers its rows before the list reads them (a work table the search fills).
class TF_GatheredThings : public TF_Things
{
public:
    // Replaces the list's query with one that throws an unreachable-server DbError while
    // serverAway is set, and otherwise returns the normal select.
    TF_GatheredThings()
    {
        setQuery([this] {
            if (serverAway)
                throw DbError(DbFault::Unreachable, dbFaultText(DbFault::Unreachable));
            return thingList();
        });
    }
    // While this is true, every reading of the list fails.
    bool serverAway = false;
};

// A search whose rows cannot be gathered does not leave the rows of the search before on the
// screen as if they were its own: the list is empty and its count says it was not read, until a
// search goes through again.
TEST_F(FormsKitTest, AListWhoseRowsCannotBeGatheredSaysItWasNotRead)
{
    // After the failed reading, the list holds no rows, has no current text, and its count footer
    // shows kListNotRead after the caption. The next successful reread brings back 30 rows and
    // 数量：30.
    TF_GatheredThings w;
    w.formActivate();
    ASSERT_EQ(w.rowCount(), 30);
    ASSERT_EQ(w.grid()->footerText(QStringLiteral("t_sn")), QStringLiteral("数量：30"));
    w.serverAway = true;
    EXPECT_THROW(w.reread(), DbError);
    EXPECT_EQ(w.rowCount(), 0);
    EXPECT_TRUE(w.currentText(QStringLiteral("t_sn")).isEmpty());
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("t_sn")), QStringLiteral("数量：") + kListNotRead);
    w.serverAway = false;
    w.reread();
    EXPECT_EQ(w.rowCount(), 30);
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("t_sn")), QStringLiteral("数量：30"));
}

// --- footers of long lists -------------------------------------------------------------------

// Lines in their own units: t_qty counts in t_unit, t_baseqty in the base unit.
TSelect lineList()
{
    // t_qty is counted in t_unit and t_baseqty in base units. The select has no t_extra or t_gone,
    // which the footer test relies on.
    TSelect s;
    s.sql = QStringLiteral("select id,t_sn,t_price,t_qty,t_baseqty,t_unit from kit_line");
    s.order = {{QStringLiteral("id")}};
    s.tables = {QStringLiteral("kit_line")};
    return s;
}

// A list whose footer sums the price, the quantity by its base (the lines are in several units)
// and a column its select does not give; the window itself declares the price and a field that is
// gone, as windows written before the grid told its sums do.
class TF_Lines : public TListWindow
{
public:
    // t_extra has a Sum footer but is missing from the select, so its sum stays 0. The count
    // footer uses kRowCountCaption, so footerText is that caption followed by the count.
    static TListSpec makeSpec()
    {
        using K = TGrid::ColumnKind;
        using F = TGrid::FooterKind;
        TListSpec s;
        s.objectName = QStringLiteral("F_Lines");
        s.caption = QStringLiteral("明细");
        s.columns = {{QStringLiteral("t_sn"), QStringLiteral("编号"), 80, K::Text, nullptr, F::Count, kRowCountCaption},
                     {QStringLiteral("t_price"), QStringLiteral("金额"), 80, K::Number, nullptr, F::Sum},
                     {QStringLiteral("t_qty"), QStringLiteral("数量"), 80, K::Number, nullptr, F::Sum},
                     {QStringLiteral("t_unit"), QStringLiteral("单位"), 40},
                     {QStringLiteral("t_extra"), QStringLiteral("其他"), 80, K::Number, nullptr, F::Sum}};
        s.query = &lineList;
        s.buttons = {{QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit}};
        s.search.fields = {QStringLiteral("t_sn")};
        return s;
    }
    TF_Lines() : TListWindow(makeSpec())
    {
        // With this setting the t_qty footer is summed from t_baseqty when the rows are in
        // different units, and it gets a tooltip. The second footer test shows that rows in a
        // single unit sum their own t_qty with no tooltip.
        grid()->setFooterSumField(QStringLiteral("t_qty"), QStringLiteral("t_baseqty"), QStringLiteral("t_unit"));
        // t_price already has a Sum footer, and t_gone is not in the select. The footer test shows
        // sum(q.t_price) appears only once and t_gone not at all.
        list()->setSumFields({QStringLiteral("t_price"), QStringLiteral("t_gone")});
    }
};

// Totals computed from the table for comparison with the footers: the row count and the sums of
// price, quantity and base quantity.
struct LineTotals
{
    int count = 0;
    double price = 0;
    double qty = 0;
    double baseQty = 0;
};

class ListFootersTest : public AccountDbTest
{
protected:
    // IsSkipped returning true leaves the table uncreated. Column types come from the dialect of
    // the engine in use. In row i, t_sn is L plus i padded to four digits, the price is i*0.25 and
    // the quantity is i%7. Every third row is a 箱 of 12: i=3 has qty 3 and baseqty 36, while i=4
    // has 4 and 4.
    void SetUp() override
    {
        AccountDbTest::SetUp();
        if (IsSkipped())
            return;
        const SqlEngine e = sqlEngine(accountDb());
        execSql(QStringLiteral("create table kit_line (id %1, t_sn %2, t_price %3, t_qty %3, t_baseqty %3, t_unit %2)")
                    .arg(dialectColumnType(QStringLiteral("counter"), e), dialectColumnType(QStringLiteral("text"), e),
                         dialectColumnType(QStringLiteral("numeric(18,2)"), e)));
        // All 1500 inserts go through a single prepared statement inside one transaction, which
        // commits once at the end.
        TransactionGuard tx;
        PreparedSql add(QStringLiteral("insert into kit_line (t_sn,t_price,t_qty,t_baseqty,t_unit) values (?,?,?,?,?)"));
        for (int i = 1; i <= 1500; ++i) {
            const bool box = i % 3 == 0;
            add.exec({QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0')), i * 0.25, double(i % 7),
                      double(i % 7) * (box ? 12 : 1), box ? QStringLiteral("箱") : QStringLiteral("个")});
        }
        tx.commit();
    }

    // What the footers must show, added up here from the rows whose number contains key.
    static LineTotals expected(const QString& key, const QString& where = QString())
    {
        LineTotals t;
        for (const TRecord& r : readRecords(QStringLiteral("select t_sn,t_price,t_qty,t_baseqty from kit_line") + where)) {
            if (!r.text(QStringLiteral("t_sn")).contains(key, Qt::CaseInsensitive))
                continue;
            ++t.count;
            t.price += r.value(QStringLiteral("t_price")).toDouble();
            t.qty += r.value(QStringLiteral("t_qty")).toDouble();
            t.baseQty += r.value(QStringLiteral("t_baseqty")).toDouble();
        }
        return t;
    }

    // The statements step sends, as the program wrote them.
    static QStringList sentBy(const std::function<void()>& step)
    {
        QStringList sent;
        const TStatementWatcher previous = setStatementWatcher([&sent](const QString& sql) { sent << sql.simplified(); });
        step();
        setStatementWatcher(previous);
        return sent;
    }

    // Keeps the statements that contain text, ignoring case.
    static QStringList containing(const QStringList& statements, const QString& text)
    {
        QStringList out;
        for (const QString& s : statements)
            if (s.contains(text, Qt::CaseInsensitive))
                out << s;
        return out;
    }
};

// The count and every footer sum the grid shows are read in one statement at each reading from the
// start, whoever declared them, and none on a further page; a footer field the select does not give
// breaks nothing and sums to nothing.
TEST_F(ListFootersTest, FootersAreReadWithTheCountAtTheSearchOnly)
{
    // Four readings, each expected to send exactly one count statement. That statement carries the
    // sum of the price and the sum of t_baseqty once each, and no other sum statement is sent. The
    // footers match the table's own totals for the search shown, while fewer rows than that are
    // loaded.
    TF_Lines w;
    TGrid* g = w.grid();
    const struct
    {
        const char* reading;
        QString key; // the search the list then shows
        std::function<void()> step;
    } readings[] = {
        {"opening", QString(), [&w] { w.formActivate(); }},
        {"search", QStringLiteral("L0"),
         [&w] {
             w.searchEdit()->setText(QStringLiteral("L0"));
             w.btnSearchClick();
         }},
        // the current row stays first, where the list keeps it
        {"re-sort", QStringLiteral("L0"), [g] { g->sortBy(QStringLiteral("t_price"), Qt::AscendingOrder); }},
        {"notice", QStringLiteral("L0"),
         [] {
             execSql(QStringLiteral("insert into kit_line (t_sn,t_price,t_qty,t_baseqty,t_unit) values ('L0999x',1.5,2,24,'箱')"));
             TChangeNotices::post({QStringLiteral("kit_line")});
         }},
    };
    // The readings run in order against the same window, so the re-sort and the notice keep the L0
    // search set by the second reading.
    for (const auto& r : readings) {
        SCOPED_TRACE(r.reading);
        const QStringList sent = sentBy(r.step);
        const QStringList totals = containing(sent, QStringLiteral("count("));
        ASSERT_EQ(totals.size(), 1) << sent.join(u'\n').toStdString();
        const QString& count = totals.first();
        for (const char* sum : {"sum(q.t_price)", "sum(q.t_baseqty)"})
            EXPECT_EQ(count.count(QLatin1String(sum)), 1) << sum << " in " << count.toStdString();
        // the unit's own quantity is not what a paged list shows; the others are not its columns
        for (const char* absent : {"t_qty)", "t_gone", "t_extra"})
            EXPECT_FALSE(count.contains(QLatin1String(absent))) << absent << " in " << count.toStdString();
        EXPECT_EQ(containing(sent, QStringLiteral("sum(")).join(u'\n').toStdString(), count.toStdString());

        const LineTotals want = expected(r.key);
        EXPECT_EQ(w.totalRowCount(), want.count);
        EXPECT_EQ(g->footerText(QStringLiteral("t_sn")), kRowCountCaption + QString::number(want.count));
        EXPECT_NEAR(g->sum(QStringLiteral("t_price")), want.price, 1e-6);
        EXPECT_NEAR(g->footerText(QStringLiteral("t_qty")).toDouble(), want.baseQty, 1e-6);
        EXPECT_EQ(g->sum(QStringLiteral("t_extra")), 0.0);
        EXPECT_FALSE(g->footerToolTip(QStringLiteral("t_qty")).isEmpty()); // by the base units
        ASSERT_LT(w.rowCount(), want.count) << "the list must have further pages";
    }

    // scrolled to the end: pages, and nothing summed or counted again
    const LineTotals want = expected(QStringLiteral("L0"));
    QAbstractItemModel* shown = g->view()->model();
    int pages = 0;
    while (shown->canFetchMore(QModelIndex())) {
        const QStringList sent = sentBy([shown] { shown->fetchMore(QModelIndex()); });
        ASSERT_FALSE(sent.isEmpty());
        for (const QString& s : sent)
            EXPECT_TRUE(s.startsWith(QLatin1String("select q.*"))) << s.toStdString();
        EXPECT_NEAR(g->sum(QStringLiteral("t_price")), want.price, 1e-6);
        ++pages;
    }
    EXPECT_GE(pages, 1);
    EXPECT_EQ(w.rowCount(), want.count);
    EXPECT_EQ(g->footerText(QStringLiteral("t_sn")), kRowCountCaption + QString::number(want.count));
    EXPECT_NEAR(g->footerText(QStringLiteral("t_qty")).toDouble(), want.baseQty, 1e-6);
}

// A list read whole into a shared query but shown a part at a time (on the file engine): its count
// and footer figures (the quantity by the lines' own unit when they share one, by the base
// otherwise) are read in one statement at the opening, not again while the view fetches the rest;
// fetched whole, they are the rows' own sums.
TEST_F(ListFootersTest, AListReadWholeReadsItsFootersOnceAtItsOpening)
{
    // A bare grid opened on a full select. In the every-unit case the quantity footer is the base
    // sum and has a tooltip; in the 个-only case it is t_qty's own sum with no tooltip.
    const struct
    {
        const char* rows;
        QString where;
        bool oneUnit;
    } cases[] = {
        {"every unit", QString(), false},
        {"one unit", QStringLiteral(" where t_unit='个'"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        TGrid g;
        g.addColumn(QStringLiteral("t_sn"), QStringLiteral("编号"));
        g.addColumn(QStringLiteral("t_price"), QStringLiteral("金额"), 80, TGrid::ColumnKind::Number);
        g.addColumn(QStringLiteral("t_qty"), QStringLiteral("数量"), 80, TGrid::ColumnKind::Number);
        g.setFooter(QStringLiteral("t_sn"), TGrid::FooterKind::Count, kRowCountCaption);
        g.setFooter(QStringLiteral("t_price"), TGrid::FooterKind::Sum);
        g.setFooter(QStringLiteral("t_qty"), TGrid::FooterKind::Sum);
        g.setFooterSumField(QStringLiteral("t_qty"), QStringLiteral("t_baseqty"), QStringLiteral("t_unit"));
        const LineTotals want = expected(QString(), c.where);
        const double qty = c.oneUnit ? want.qty : want.baseQty;

        const QStringList opening =
            sentBy([&] { g.openSql(QStringLiteral("select * from kit_line") + c.where + QStringLiteral(" order by id")); });
        // a server tells the size of a result, and the view takes every row at once: nothing to read
        const bool fetching = g.canFetchMore();
        ASSERT_EQ(fetching, !isPostgres(accountDb()));
        const QStringList totals = containing(opening, QStringLiteral("count("));
        ASSERT_EQ(totals.size(), fetching ? 1 : 0) << opening.join(u'\n').toStdString();
        EXPECT_EQ(containing(opening, QStringLiteral("sum(")), totals);
        EXPECT_EQ(g.totalRowCount(), want.count);
        EXPECT_EQ(g.footerText(QStringLiteral("t_sn")), kRowCountCaption + QString::number(want.count));
        EXPECT_NEAR(g.sum(QStringLiteral("t_price")), want.price, 1e-6);
        EXPECT_NEAR(g.footerText(QStringLiteral("t_qty")).toDouble(), qty, 1e-6);
        EXPECT_EQ(g.footerToolTip(QStringLiteral("t_qty")).isEmpty(), c.oneUnit);

        // Fetching the rest sends no statements at all, and the footers stay at their opening
        // values.
        while (g.canFetchMore()) {
            const QStringList sent = sentBy([&g] { g.view()->model()->fetchMore(QModelIndex()); });
            EXPECT_TRUE(sent.isEmpty()) << sent.join(u'\n').toStdString();
            EXPECT_EQ(g.footerText(QStringLiteral("t_sn")), kRowCountCaption + QString::number(want.count));
            EXPECT_NEAR(g.footerText(QStringLiteral("t_qty")).toDouble(), qty, 1e-6);
        }
        EXPECT_EQ(g.rowCount(), want.count);
        EXPECT_NEAR(g.sum(QStringLiteral("t_price")), want.price, 1e-6);
        EXPECT_NEAR(g.footerText(QStringLiteral("t_qty")).toDouble(), qty, 1e-6);
    }
}

} // namespace
